// Saves a picture of each wizard step, of the accountant form and of the
// progress panel, for review (scripts/screenshots).
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <iostream>
#include <string>

#include "db/conecta_banco.h"
#include "ui/dialogos.h"
#include "ui/form_contabilista.h"
#include "ui/form_principal.h"

using namespace fiscalis;

namespace {

// Output folder taken from the second argument; every picture is saved there as its name plus
// .png.
QString gPasta;

// Processes pending events first, so text and layout set just before are painted into the grab. It
// then prints each file's path on standard output.
void Salva(QWidget* w, const char* nome) {
    QApplication::processEvents();
    const QString arquivo = gPasta + '/' + QString::fromLatin1(nome) + ".png";
    w->grab().save(arquivo);
    std::cout << arquivo.toStdString() << '\n';
}

// The save dialog's moment: the progress panel is up; picture it, then cancel
// (or, once asked to, write the file). Messages are pictured, not waited on.
class Captura : public DialogosQt {
  public:
    // The window whose progress widgets are staged; main points it at the second window before
    // that one runs.
    TForm_Principal* janela = nullptr;
    std::optional<QString> destino;  // where the next run writes; none cancels
    int mensagens = 0;

    std::optional<QString> Salvar(QWidget*, const QString&, const QString&, const QString&,
                                  const QString&) override {
        // With a destination set, the run goes on and writes there. Otherwise this moment of the
        // run is used to stage and picture the progress panel.
        if (destino) return destino;
        janela->lblArquivo->setText(QStringLiteral("Gerando arquivo LFPD 01 - eDoc Extrato"));
        janela->lblArquivo->show();
        janela->lblGerando->setText(QStringLiteral("Gerando registros dos Cupons Fiscais..."));
        // A fixed value, so the bar shows as partly filled in the picture.
        janela->GaugeProgresso->setValue(42);
        Salva(janela, "6-gerando");
        // Returning nullopt cancels the save, so this run stops after the picture.
        return std::nullopt;
    }
    int Escolha(QWidget* dono, const QString& texto, const QString& titulo, Tipo tipo,
                const QStringList& botoes) override {
        // A real message box is built only to be pictured, with each given button added as an
        // accept role. A warning is saved as 9-com-problemas, anything else as 8-gerado.
        QMessageBox caixa(tipo == Tipo::Aviso ? QMessageBox::Warning : QMessageBox::Information,
                          titulo, texto, QMessageBox::NoButton, dono);
        for (const auto& b : botoes) caixa.addButton(b, QMessageBox::AcceptRole);
        Mostra(caixa, tipo == Tipo::Aviso ? "9-com-problemas" : "8-gerado");
        // Returns button 1 at once, without waiting for a click.
        return 1;
    }
    void Mensagem(QWidget* dono, const QString& texto, Tipo tipo) override {
        QMessageBox caixa(tipo == Tipo::Aviso ? QMessageBox::Warning : QMessageBox::Information,
                          QApplication::applicationName(), texto, QMessageBox::Ok, dono);
        // A running counter numbers the pictures, so several messages do not overwrite one file.
        Mostra(caixa, ("10-mensagem-" + std::to_string(++mensagens)).c_str());
    }
    // Every yes/no question is answered kSim.
    int CaixaMensagem(QWidget*, const QString&, const QString&, int) override { return kSim; }
    void AbrePasta(const QString&) override {}

  private:
    void Mostra(QMessageBox& caixa, const char* nome) {
        caixa.show();
        Salva(&caixa, nome);
        caixa.close();
    }
};

// Waits for the run on its worker thread, the window's events flowing.
void Espera(TForm_Principal& f) {
    // Gerando turns false when the worker ends. Events keep flowing meanwhile, so the results
    // reach the window and its final dialogs go through Captura.
    while (f.Gerando()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    QApplication::processEvents();
}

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

    // The second argument is the folder where the window keeps SEF.INI, as the UI tests show; here
    // it is the current folder.
    TForm_Principal f(conexao, QDir::currentPath().toStdString());
    captura.janela = &f;
    f.show();
    Salva(&f, "1-tipo");
    // Each Avancar click moves one wizard step, and a picture is taken after each.
    f.btnAvancarClick();
    Salva(&f, "2-responsavel");
    f.btnAvancarClick();
    Salva(&f, "3-finalidade");
    f.btnAvancarClick();
    Salva(&f, "4-periodo");
    // One step back, the inventory choice, and forward again give the inventory form of the date
    // step.
    f.btnVoltarClick();
    f.rbInventario->setChecked(true);
    f.btnAvancarClick();
    Salva(&f, "5-inventario");
    {
        // Scoped, so the form is closed and destroyed before the wizard goes on.
        TForm_Contabilista form(conexao, QDir::currentPath().toStdString(), &f);
        form.show();
        Salva(&form, "7-contabilista");
    }
    // Back again and switched to eDoc. This run reaches Salvar with no destination, which pictures
    // the progress panel and cancels.
    f.btnVoltarClick();
    f.rbEDoc->setChecked(true);
    f.btnAvancarClick();
    f.btnGerarClick();

    // A file written: the final message with its path.
    QTemporaryDir saida;
    // From here on, Salvar returns this path, so the SEF run writes the file and the success
    // message is pictured.
    captura.destino = saida.filePath(QStringLiteral("LFPD 05.txt"));
    f.rbSEF->setChecked(true);
    for (int i = 0; i < 3; ++i) f.btnAvancarClick();
    f.btnGerarClick();
    // Waits until the worker is done, so the final message has been pictured before the next
    // window opens.
    Espera(f);
    // The same without an accountant: the run says what is missing.
    QTemporaryDir semContabilista;
    {
        // Its folder holds no SEF.INI, so there is no accountant and no saved fields; the CPF,
        // signer and destination are typed in below.
        TForm_Principal g(conexao, semContabilista.path().toStdString());
        captura.janela = &g;
        g.show();
        // The same CPF and signer index the UI tests use to pass step 2.
        g.medtCPF->setText(QStringLiteral("52998224725"));
        g.cbxCod_Assinante->setCurrentIndex(14);
        g.edtLocal->setText(saida.path());
        g.rbSEF->setChecked(true);
        for (int i = 0; i < 3; ++i) g.btnAvancarClick();
        g.btnGerarClick();
        Espera(g);
    }
    // The accountant form warns of a city the ERP's table lacks.
    {
        // Parented to the first window, which still exists. A city missing from the ERP's table
        // makes OK raise the warning, which Mensagem pictures.
        TForm_Contabilista form(conexao, semContabilista.path().toStdString(), &f);
        form.show();
        form.edtNome->setText(QStringLiteral("Ana Beatriz"));
        form.edtCPF->setText(QStringLiteral("111.444.777-35"));
        form.edtCRC->setText(QStringLiteral("PE-012345/O-7"));
        form.cbxEstado->setEditText(QStringLiteral("PE"));
        form.cbxCidade->setEditText(QStringLiteral("Atlântida"));
        form.edtFone->setText(QStringLiteral("81 3421-0000"));
        form.edtEmail->setText(QStringLiteral("ana@contabilidade.com.br"));
        form.btnOKClick();
    }
    return 0;
}
