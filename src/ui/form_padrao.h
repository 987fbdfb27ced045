// The application frame: the program-wide handlers (the mouse wheel works as
// the arrow keys; errors nothing else handled reach one dialog) and the date
// format.
#pragma once

#include <QApplication>
#include <QWidget>
#include <exception>

namespace fiscalis {

inline constexpr const char* kFormatoData = "dd/MM/yyyy";

// The error handler: a text with "date" gives "Data inválida.", anything else
// its own text in an error dialog.
void TrataErro(const QString& mensagem);

// Routes exceptions that escape an event handler to TrataErro, so that the
// program goes on with its message loop.
// Brazilian Portuguese for Qt's own texts and the dates; false when Qt's
// translations are missing (package qt6-translations-l10n).
bool InstalaTraducoes(QApplication& app);

class AplicacaoFiscalis : public QApplication {
  public:
    AplicacaoFiscalis(int& argc, char** argv);
    bool notify(QObject* destino, QEvent* evento) override;
};

class TFormPadraoPrincipal : public QWidget {
  public:
    explicit TFormPadraoPrincipal(QWidget* pai = nullptr) : QWidget(pai) {}

  protected:
    // Installs the handlers for the whole application.
    void FormCreate();
};

}  // namespace fiscalis
