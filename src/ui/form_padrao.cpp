#include "ui/form_padrao.h"

#include <QFont>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWheelEvent>

#include "ui/dialogos.h"

namespace fiscalis {

namespace {

// The wheel as the arrow keys: away from the user is Up, towards is Down,
// delivered to the widget with the focus.
class FiltroRoda : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::Wheel) return QObject::eventFilter(objeto, evento);
        auto* roda = static_cast<QWheelEvent*>(evento);
        QWidget* alvo = QApplication::focusWidget();
        if (!alvo) return true;
        const int tecla = roda->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down;
        QKeyEvent pressiona(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(alvo, &pressiona);
        QKeyEvent solta(QEvent::KeyRelease, tecla, Qt::NoModifier);
        QApplication::sendEvent(alvo, &solta);
        return true;
    }
};

}  // namespace

void TrataErro(const QString& mensagem) {
    if (mensagem.contains(QStringLiteral("date")))
        Mensagem(QStringLiteral("Data inválida."), Dialogos::Tipo::Informacao);
    else
        Mensagem(mensagem, Dialogos::Tipo::Erro);
}

AplicacaoFiscalis::AplicacaoFiscalis(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Fiscalis"));
    // One font for every window of the program.
    setFont(QFont(QStringLiteral("Arial"), 9));
    InstalaTraducoes(*this);
}

bool InstalaTraducoes(QApplication& app) {
    // Dates, the calendar and Qt's own dialogs (save, folder) speak the
    // clerk's language whatever the system's locale.
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    auto* qt = new QTranslator(&app);
    // Beside the executable first (a Windows installation), then Qt's own.
    const bool carregada =
        qt->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations")) ||
        qt->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (carregada)
        app.installTranslator(qt);
    else
        delete qt;
    return carregada;
}

bool AplicacaoFiscalis::notify(QObject* destino, QEvent* evento) {
    try {
        return QApplication::notify(destino, evento);
    } catch (const std::exception& e) {
        TrataErro(QString::fromUtf8(e.what()));
    } catch (...) {
        TrataErro(QStringLiteral("Erro desconhecido."));
    }
    return true;
}

void TFormPadraoPrincipal::FormCreate() {
    static FiltroRoda* filtro = nullptr;
    if (!filtro) {
        filtro = new FiltroRoda(qApp);
        qApp->installEventFilter(filtro);
    }
}

}  // namespace fiscalis
