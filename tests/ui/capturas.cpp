// Saves a picture of each wizard step, of the accountant form and of the
// progress panel, for review (scripts/screenshots).
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <iostream>

#include "db/conecta_banco.h"
#include "ui/dialogos.h"
#include "ui/form_contabilista.h"
#include "ui/form_principal.h"

using namespace fiscalis;

namespace {

QString gPasta;

void Salva(QWidget* w, const char* nome) {
    QApplication::processEvents();
    const QString arquivo = gPasta + '/' + QString::fromLatin1(nome) + ".png";
    w->grab().save(arquivo);
    std::cout << arquivo.toStdString() << '\n';
}

// The save dialog's moment: the progress panel is up; picture it, then cancel.
class Captura : public DialogosQt {
  public:
    TForm_Principal* janela = nullptr;
    std::optional<QString> Salvar(QWidget*, const QString&, const QString&, const QString&,
                                  const QString&) override {
        janela->lblArquivo->setText(QStringLiteral("Gerando arquivo LFPD 01 - eDoc Extrato"));
        janela->lblArquivo->show();
        janela->lblGerando->setText(QStringLiteral("Gerando registros dos Cupons Fiscais..."));
        janela->GaugeProgresso->setValue(42);
        Salva(janela, "6-gerando");
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char** argv) {
    AplicacaoFiscalis app(argc, argv);
    if (argc < 3) {
        std::cerr << "uso: fiscalis-capturas BANCO.fdb PASTA\n";
        return 2;
    }
    gPasta = QString::fromLocal8Bit(argv[2]);
    Conexao conexao;
    conexao.DefineParametro("Database", argv[1]);
    conexao.DefineParametro("User_Name", kUsuarioERP);
    conexao.DefineParametro("Password", kSenhaPadraoERP);
    conexao.DefineParametro("RoleName", "RDB$ADMIN");
    DefineConexaoPadrao(&conexao);
    Captura captura;
    DefineDialogos(&captura);

    TForm_Principal f(conexao, QDir::currentPath().toStdString());
    captura.janela = &f;
    f.show();
    Salva(&f, "1-tipo");
    f.btnAvancarClick();
    Salva(&f, "2-responsavel");
    f.btnAvancarClick();
    Salva(&f, "3-finalidade");
    f.btnAvancarClick();
    Salva(&f, "4-periodo");
    f.btnVoltarClick();
    f.rbInventario->setChecked(true);
    f.btnAvancarClick();
    Salva(&f, "5-inventario");
    {
        TForm_Contabilista form(conexao, QDir::currentPath().toStdString(), &f);
        form.show();
        Salva(&form, "7-contabilista");
    }
    f.btnVoltarClick();
    f.rbEDoc->setChecked(true);
    f.btnAvancarClick();
    f.btnGerarClick();
    return 0;
}
