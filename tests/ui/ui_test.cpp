// The desktop program, offscreen, against a real database; dialogs answered
// by a script.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <deque>

#include "banco_teste.h"
#include "geracao_teste.h"
#include "ui/dialogos.h"
#include "ui/form_contabilista.h"
#include "ui/form_padrao.h"
#include "ui/form_principal.h"
#include "util/ini.h"

using namespace fiscalis;

namespace {

// Dialogs answered by script: each call is recorded in a vector and answered from a preset field
// that the test sets beforehand.
class Roteiro : public Dialogos {
  public:
    struct Dito {
        QString texto;
        Tipo tipo;
    };
    std::vector<Dito> mensagens;
    std::vector<QString> perguntas;
    // Answers for CaixaMensagem in order; once the queue is empty, every further question gets
    // kNao.
    std::deque<int> respostas;
    // What Salvar returns; when empty, the save dialog counts as cancelled.
    std::optional<QString> arquivo;
    // Counts Salvar calls, so a test can show that generation stopped before the save dialog.
    int salvarChamado = 0;

    void Mensagem(QWidget*, const QString& texto, Tipo tipo) override {
        mensagens.push_back({texto, tipo});
    }
    int CaixaMensagem(QWidget*, const QString& texto, const QString&, int) override {
        perguntas.push_back(texto);
        if (respostas.empty()) return kNao;
        const int r = respostas.front();
        respostas.pop_front();
        return r;
    }
    std::optional<QString> Salvar(QWidget*, const QString&, const QString&, const QString&,
                                  const QString&) override {
        ++salvarChamado;
        return arquivo;
    }
    std::optional<QString> Pasta(QWidget*, const QString&) override { return std::nullopt; }
    struct Escolhido {
        QString texto, titulo;
        Tipo tipo;
        QStringList botoes;
    };
    std::vector<Escolhido> escolhas;
    // Returned by each Escolha; geracaoComProblemasEBancoInacessivel sets 0 to choose "Abrir
    // pasta".
    int botao = 1;  // "OK"
    std::vector<QString> pastasAbertas;
    int Escolha(QWidget*, const QString& texto, const QString& titulo, Tipo tipo,
                const QStringList& botoes) override {
        escolhas.push_back({texto, titulo, tipo, botoes});
        return botao;
    }
    void AbrePasta(const QString& pasta) override { pastasAbertas.push_back(pasta); }
    // Exact text match against any recorded message, whatever its type.
    bool Disse(const QString& texto) const {
        for (const auto& m : mensagens)
            if (m.texto == texto) return true;
        return false;
    }
};

// The window's "today". October 2019 gives the default period of 01/10 to 31/10/2019 and the
// inventory date of 31/12/2018 that the tests check.
const QDate kHoje(2019, 10, 7);

}  // namespace

class TesteUi : public QObject {
    Q_OBJECT

    std::unique_ptr<teste::BancoTeste> banco;
    std::unique_ptr<Conexao> conexao;
    std::unique_ptr<teste::PastaTemporaria> pasta;
    Roteiro roteiro;

    // Each window gets a clock returning kHoje, so the default dates do not depend on when the
    // tests run. The window is shown so the visibility checks hold.
    std::unique_ptr<TForm_Principal> Janela() {
        auto f =
            std::make_unique<TForm_Principal>(*conexao, pasta->Caminho(), [] { return kHoje; });
        f->show();
        return f;
    }
    // Steps 2 and 3 as a clerk fills them: a valid CPF, the signer, a folder.
    void Preenche(TForm_Principal* f) {
        f->medtCPF->setText(QStringLiteral("52998224725"));
        // Index 14 is saved as COD_ASS 14 and reads back as "900 - Contador" (see
        // sefIniDepoisDoDialogoCancelado).
        f->cbxCod_Assinante->setCurrentIndex(14);
        f->edtLocal->setText(QString::fromStdString(pasta->Caminho().string()));
    }
    // One city, code 2611606 in the given state, and the declarant that lives there. The window's
    // PE-only check reads this state.
    void Emitente(const char* uf) {
        banco->Executa(
            std::string("insert into TB_CIDADE_SIS values (2611606, 'Cidade', '") + uf + "');" +
            "insert into TB_EMITENTE (ID_EMITENTE, NOME, CNPJ, ID_CIDADE, CONTATO) values (1, "
            "'Loja', '11222333000181', 2611606, 'Maria Contato')");
    }

  private slots:
    // A fresh database, connection, folder and script for each test. The script is assigned over
    // the old one rather than replaced, so DefineDialogos gets the address of the same member each
    // time.
    void init() {
        banco = std::make_unique<teste::BancoTeste>();
        conexao = std::make_unique<Conexao>();
        banco->Configura(*conexao);
        pasta = std::make_unique<teste::PastaTemporaria>();
        roteiro = Roteiro();
        DefineDialogos(&roteiro);
    }
    // The connection goes first, before the database it points at, then the folder with everything
    // left in it.
    void cleanup() {
        conexao.reset();
        banco.reset();
        pasta.reset();
    }

    // A new window's defaults: the title from the declarant's state, the fixed size and the
    // contact as the responsible person. Also an empty CPF mask, no signer, the current folder as
    // destination, and kHoje's month as the period.
    void primeiraExecucao() {
        Emitente("PE");
        auto f = Janela();
        QCOMPARE(f->windowTitle(),
                 QStringLiteral("SEF - Sistema de Escrituração Fiscal - Pernambuco"));
        QCOMPARE(f->size(), QSize(590, 300));
        QCOMPARE(f->edtResponsavel->text(), QStringLiteral("Maria Contato"));
        QCOMPARE(f->medtCPF->displayText(), QStringLiteral("   .   .   -  "));
        QCOMPARE(f->cbxCod_Assinante->currentIndex(), -1);
        QCOMPARE(f->cbxFinalidade->currentText(), QStringLiteral("Arquivo original"));
        QCOMPARE(f->cbxIPI->currentText(), QStringLiteral("1 - Não"));
        QCOMPARE(f->edtLocal->text(), QDir::currentPath());
        QCOMPARE(f->dtpInicial->date(), QDate(2019, 10, 1));
        QCOMPARE(f->dtpFinal->date(), QDate(2019, 10, 31));
        QVERIFY(f->rbEDoc->isChecked());
        QVERIFY(roteiro.mensagens.empty());
    }

    // A declarant outside PE is reported, and its contact is not filled in.
    void declaranteForaDePE() {
        Emitente("SP");
        auto f = Janela();
        QVERIFY(roteiro.Disse(QStringLiteral("Executável de uso exclusivo para PE.")));
        QCOMPARE(f->edtResponsavel->text(), QString());
    }

    // A database file that does not exist at start-up brings no message.
    void bancoForaDoArSemMensagem() {
        conexao->DefineParametro("Database", (pasta->Caminho() / "sumiu.fdb").string());
        auto f = Janela();
        QVERIFY(roteiro.mensagens.empty());
    }

    // In inventory mode, step 4 shows one date, 31/12 of the year before kHoje, the indicator at
    // its first item, and Avancar disabled. Going back restores the normal label, leaves
    // 31/10/2019 as the start date and enables Avancar again.
    void inventarioEVoltar() {
        auto f = Janela();
        Preenche(f.get());
        f->rbInventario->setChecked(true);
        for (int i = 0; i < 3; ++i) f->btnAvancarClick();
        QCOMPARE(f->Passo(), 4);
        QVERIFY(!f->btnAvancar->isEnabled());
        QCOMPARE(f->lblDataInicial->text(), QStringLiteral("Data do Inventário"));
        QCOMPARE(f->dtpInicial->date(), QDate(2018, 12, 31));
        QVERIFY(!f->dtpFinal->isVisible());
        QVERIFY(f->cbxIndicadorDTInv->isVisible());
        QCOMPARE(f->cbxIndicadorDTInv->currentIndex(), 0);
        f->btnVoltarClick();
        QCOMPARE(f->Passo(), 3);
        QCOMPARE(f->lblDataInicial->text(), QStringLiteral("Data Inicial:"));
        QCOMPARE(f->dtpInicial->date(), QDate(2019, 10, 31));
        QVERIFY(f->btnAvancar->isEnabled());
        f->btnVoltarClick();
        f->btnVoltarClick();
        QCOMPARE(f->Passo(), 1);
        // A changed date is reset by Voltar even on step 1, where the step itself does not move.
        f->dtpInicial->setDate(QDate(2000, 1, 1));
        f->btnVoltarClick();  // on step 1 only the dates
        QCOMPARE(f->Passo(), 1);
        QCOMPARE(f->dtpInicial->date(), QDate(2019, 10, 31));
    }

    void caixaDoCPF() {
        auto f = Janela();
        roteiro.mensagens.clear();   // the declarant check of an empty database
        QVERIFY(!f->medtCPFExit());  // empty
        f->medtCPF->setText(QStringLiteral("52998224724"));
        f->btnAvancarClick();
        QVERIFY(!f->medtCPFExit());
        f->btnAvancarClick();  // refused: the wizard stays with the box
        QCOMPARE(f->Passo(), 2);
        // Three messages in all, the first of them an error, and the wizard stays on step 2.
        QCOMPARE(roteiro.mensagens.size(), std::size_t(3));
        QCOMPARE(roteiro.mensagens[0].texto, QStringLiteral("CPF inválido!"));
        QVERIFY(roteiro.mensagens[0].tipo == Dialogos::Tipo::Erro);
        f->medtCPF->setText(QStringLiteral("52998224725"));
        QVERIFY(f->medtCPFExit());
        // A valid CPF passes the exit check and is reformatted with dots and a dash.
        QCOMPARE(f->medtCPF->text(), QStringLiteral("529.982.247-25"));
    }

    // Indicator index 2 with the inventory date is refused with a message before the save dialog,
    // before any run starts, and before SEF.INI is written.
    void indicadorEm3112NaoGera() {
        auto f = Janela();
        Preenche(f.get());
        f->rbInventario->setChecked(true);
        for (int i = 0; i < 3; ++i) f->btnAvancarClick();
        f->cbxIndicadorDTInv->setCurrentIndex(2);
        f->btnGerarClick();
        QVERIFY(roteiro.Disse(QString::fromUtf8(kMensagemIndicadorInventario)));
        QCOMPARE(roteiro.salvarChamado, 0);
        QVERIFY(!f->Gerando());
        QVERIFY(!std::filesystem::exists(pasta->Caminho() / "SEF.INI"));
    }

    // The wizard's fields are saved in SEF.INI's CONF section before the save dialog opens, so a
    // cancelled dialog still leaves them. The next window reads them back.
    void sefIniDepoisDoDialogoCancelado() {
        auto f = Janela();
        f->edtResponsavel->setText(QStringLiteral("José"));
        f->medtCPF->setText(QStringLiteral("52998224725"));
        f->cbxCod_Assinante->setCurrentIndex(14);
        f->cbxIPI->setCurrentIndex(0);
        const QString local = QString::fromStdString(pasta->Caminho().string());
        f->edtLocal->setText(local);
        roteiro.arquivo.reset();  // the save dialog is cancelled
        f->btnGerarClick();
        // A cancelled save returns to step 1 without asking whether to generate another file.
        QCOMPARE(f->Passo(), 1);
        QVERIFY(roteiro.perguntas.empty());
        const ArquivoIni ini(pasta->Caminho() / "SEF.INI");
        QCOMPARE(QString::fromStdString(ini.Le("CONF", "RESP")), QStringLiteral("José"));
        QCOMPARE(QString::fromStdString(ini.Le("CONF", "CPF")), QStringLiteral("529.982.247-25"));
        QCOMPARE(QString::fromStdString(ini.Le("CONF", "COD_ASS")), QStringLiteral("14"));
        QCOMPARE(QString::fromStdString(ini.Le("CONF", "IPI")), QStringLiteral("0"));
        QCOMPARE(QString::fromStdString(ini.Le("CONF", "LOCAL")), local);
        auto outra = Janela();  // read back at the next start
        QCOMPARE(outra->edtResponsavel->text(), QStringLiteral("José"));
        QCOMPARE(outra->cbxCod_Assinante->currentText(), QStringLiteral("900 - Contador"));
        QCOMPARE(outra->cbxIPI->currentIndex(), 0);
        QCOMPARE(outra->edtLocal->text(), local);
    }

    // Invalid-date errors in either wording become "Data inválida."; any other text is shown
    // unchanged as an error.
    void tratadorDeErros() {
        TrataErro(QStringLiteral("Could not update the record"));
        TrataErro(QStringLiteral("'32/13/2019' is not a valid date"));
        TrataErro(QStringLiteral("Date out of range"));
        QCOMPARE(roteiro.mensagens.size(), std::size_t(3));
        QCOMPARE(roteiro.mensagens[0].texto, QStringLiteral("Data inválida."));
        QCOMPARE(roteiro.mensagens[1].texto, QStringLiteral("Data inválida."));
        QCOMPARE(roteiro.mensagens[2].texto, QStringLiteral("Date out of range"));
        QVERIFY(roteiro.mensagens[2].tipo == Dialogos::Tipo::Erro);
    }

    void rodaComoSetas() {
        auto f = Janela();
        Preenche(f.get());
        f->btnAvancarClick();
        f->btnAvancarClick();
        f->activateWindow();
        f->cbxFinalidade->setFocus();
        // Focus arrives through the event loop, so the check retries until it does.
        QTRY_VERIFY(f->cbxFinalidade->hasFocus());
        const auto roda = [&](int delta) {
            QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(f->cbxFinalidade, &e);
        };
        roda(-120);  // towards the user: the next item
        QCOMPARE(f->cbxFinalidade->currentIndex(), 1);
        roda(120);  // away: the previous one
        QCOMPARE(f->cbxFinalidade->currentIndex(), 0);
    }

    void contabilistaPrimeiroUso() {
        banco->Executa(
            "insert into TB_CIDADE_SIS values (1200401, 'Rio Branco', 'AC');"
            "insert into TB_CIDADE_SIS values (2611606, 'Recife', 'PE');"
            "insert into TB_CIDADE_SIS values (2609600, 'Olinda', 'PE');"
            "insert into TB_CIDADE_SIS values (2700000, 'Olho d''Água', 'AL');");
        TForm_Contabilista f(*conexao, pasta->Caminho());
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("Dados do contabilista"));
        QCOMPARE(f.edtNome->text(), QString());
        QCOMPARE(f.edtCod_ass->text(), QStringLiteral("900"));
        QCOMPARE(f.cbxEstado->count(), 27 + 3);  // the fixed list, then the table's states
        QCOMPARE(f.cbxEstado->currentText(), QStringLiteral("AC"));
        QCOMPARE(f.cbxCidade->count(), 1);
        QCOMPARE(f.cbxCidade->itemText(0), QStringLiteral("Rio Branco"));

        // After typing, select-all and clearing, then typing pe again, the box shows the state
        // upper-cased as PE.
        f.cbxEstadoEnter();
        QTest::keyClicks(f.cbxEstado->lineEdit(), QStringLiteral("pe"));
        f.cbxEstado->lineEdit()->selectAll();
        f.cbxEstado->lineEdit()->setText(QStringLiteral(""));
        QTest::keyClicks(f.cbxEstado->lineEdit(), QStringLiteral("pe"));
        QCOMPARE(f.cbxEstado->currentText(), QStringLiteral("PE"));
        f.cbxCidade->setEditText(QStringLiteral("Rio Branco"));
        // Leaving the state box reloads the cities for PE (two rows) and clears a city that
        // belongs to another state.
        f.cbxEstadoExit();
        QCOMPARE(f.cbxCidade->count(), 2);
        QCOMPARE(f.cbxCidade->currentText(), QString());

        // Required fields: the message, nothing saved.
        f.btnOKClick();
        QVERIFY(
            roteiro.Disse(QStringLiteral("É necessário o preenchimento dos campos obrigatórios.")));
        QVERIFY(!std::filesystem::exists(pasta->Caminho() / "SEF.INI"));

        // An empty CNPJ is accepted, an empty CPF is not.
        QVERIFY(f.edtCNPJExit());
        QVERIFY(!f.edtCPFExit());
        f.edtCNPJ->setText(QStringLiteral("11222333000181"));
        QVERIFY(f.edtCNPJExit());
        // A valid CNPJ is accepted and formatted on exit.
        QCOMPARE(f.edtCNPJ->text(), QStringLiteral("11.222.333/0001-81"));

        // The Up arrow moves forward, like Enter and Down.
        QApplication::setActiveWindow(&f);
        f.edtNome->setFocus();
        QTRY_VERIFY(f.edtNome->hasFocus());
        QTest::keyClick(f.edtNome, Qt::Key_Up);
        QVERIFY(f.edtCPF->hasFocus());

        // A city with an apostrophe finds its code and is saved.
        f.edtNome->setText(QStringLiteral("Ana"));
        f.edtCPF->setText(QStringLiteral("529.982.247-25"));
        f.edtCRC->setText(QStringLiteral("PE-1"));
        f.cbxEstado->setEditText(QStringLiteral("AL"));
        f.cbxCidade->setEditText(QStringLiteral("Olho d'Água"));
        f.edtFone->setText(QStringLiteral("81 3333-4444"));
        f.edtEmail->setText(QStringLiteral("ana@x.com"));
        f.btnOKClick();
        // OK looks up the city's code by name and state. The seed SQL doubles the apostrophe, but
        // the name matches as typed.
        QCOMPARE(f.edtMunicipio->text(), QStringLiteral("2700000"));
        const ArquivoIni ini(pasta->Caminho() / "SEF.INI");
        QCOMPARE(QString::fromStdString(ini.Le("CONTABILISTA", "Municipio")),
                 QStringLiteral("2700000"));
        QCOMPARE(QString::fromStdString(ini.Le("CONTABILISTA", "Cidade")),
                 QStringLiteral("Olho d'Água"));
        QCOMPARE(QString::fromStdString(ini.Le("CONTABILISTA", "COD_ASS")), QStringLiteral("900"));
        // A city that exists brings no not-found warning.
        for (const auto& m : roteiro.mensagens)
            QVERIFY(!m.texto.contains(QStringLiteral("não foi encontrada")));
        roteiro.mensagens.clear();
        // A city the ERP's table lacks is saved with a warning.
        f.cbxCidade->setEditText(QStringLiteral("Atlântida"));
        f.btnOKClick();
        // Exactly one message this time, and it is a warning, not an error.
        QCOMPARE(roteiro.mensagens.size(), std::size_t(1));
        QVERIFY(roteiro.mensagens[0].tipo == Dialogos::Tipo::Aviso);
        QVERIFY(roteiro.mensagens[0].texto.contains(QStringLiteral("não foi encontrada")));
    }

    // Runs a full SEF generation twice, answering Yes and then No to "generate another". It then
    // runs the command-line program on the same database and period and requires the two files to
    // be byte-identical.
    void geracaoCompletaIgualAoCli() {
        Emitente("PE");
        teste::GravaContabilista(pasta->Caminho());
        for (int resposta : {Dialogos::kSim, Dialogos::kNao}) {
            auto f = Janela();
            Preenche(f.get());
            f->rbSEF->setChecked(true);
            f->medtCPF->setText(QStringLiteral("52998224725"));
            f->cbxCod_Assinante->setCurrentIndex(14);
            f->dtpInicial->setDate(QDate(2024, 1, 1));
            f->dtpFinal->setDate(QDate(2024, 1, 31));
            for (int i = 0; i < 3; ++i) f->btnAvancarClick();
            // A path with no extension; the expected gui.txt below shows the window adds .txt.
            roteiro.arquivo = QString::fromStdString((pasta->Caminho() / "gui").string());
            roteiro.respostas = {resposta};
            f->btnGerarClick();
            // The run happens on a worker thread: right after the click the window is busy and
            // Voltar is disabled.
            QVERIFY(f->Gerando());
            QVERIFY(!f->btnVoltar->isEnabled());
            // Waits up to 20 s for the worker to finish.
            QTRY_VERIFY_WITH_TIMEOUT(!f->Gerando(), 20000);
            // The file by its full path, then the question.
            QCOMPARE(roteiro.escolhas.back().texto,
                     QStringLiteral("Arquivo gerado com sucesso:\n") +
                         QString::fromStdString((pasta->Caminho() / "gui.txt").string()));
            QVERIFY(roteiro.escolhas.back().botoes.contains(QStringLiteral("Abrir pasta")));
            QCOMPARE(roteiro.perguntas.back(), QStringLiteral("Deseja gerar outro arquivo?"));
            if (resposta == Dialogos::kNao) {
                QVERIFY(!f->isVisible());  // the window closed
            } else {
                // Yes resets the wizard to step 1 and eDoc, with the start date back in kHoje's
                // month while the end date keeps 31/01/2024.
                QCOMPARE(f->Passo(), 1);
                QVERIFY(f->rbEDoc->isChecked());
                QCOMPARE(f->dtpInicial->date(), QDate(2019, 10, 1));
                QCOMPARE(f->dtpFinal->date(), QDate(2024, 1, 31));
            }
        }
        // The connection and the database are closed before the command-line program opens the
        // same file.
        conexao->Desconecta();
        banco->Fecha();
        // FISCALIS_CLI is a string literal joined to its neighbours at compile time; the command
        // runs inside the test folder, so cli.txt lands next to gui.txt.
        const std::string cli =
            "cd '" + pasta->Caminho().string() +
            "' && '" FISCALIS_CLI
            "' gerar --quieto --tipo lfpd05 --inicio 01/01/2024 --fim 31/01/2024 --banco '" +
            banco->Arquivo().string() + "' --saida cli.txt >/dev/null";
        QCOMPARE(std::system(cli.c_str()), 0);
        QCOMPARE(teste::LeArquivo(pasta->Caminho() / "gui.txt"),
                 teste::LeArquivo(pasta->Caminho() / "cli.txt"));
    }

    void geracaoComProblemasEBancoInacessivel() {
        Emitente("PE");
        // Without this view, the run lists it among its problems but still writes the file.
        banco->Executa("drop view V_SEF_0400");
        // And a municipality code the ERP got wrong, which the file's check finds.
        banco->Executa(
            "insert into TB_CIDADE_SIS values (2611607, 'Errada', 'PE');"
            "update TB_EMITENTE set ID_CIDADE = 2611607");
        teste::GravaContabilista(pasta->Caminho());
        auto f = Janela();
        f->rbSEF->setChecked(true);
        Preenche(f.get());
        for (int i = 0; i < 3; ++i) f->btnAvancarClick();
        roteiro.arquivo = QString::fromStdString((pasta->Caminho() / "problemas.txt").string());
        roteiro.respostas = {Dialogos::kSim};
        roteiro.botao = 0;  // "Abrir pasta"
        f->btnGerarClick();
        QTRY_VERIFY_WITH_TIMEOUT(!f->Gerando(), 20000);
        // A warning, its problems, what to do, the folder opened on request.
        const auto& aviso = roteiro.escolhas.back();
        QVERIFY(aviso.tipo == Dialogos::Tipo::Aviso);
        QCOMPARE(aviso.titulo, QStringLiteral("Arquivo gerado com problemas"));
        QVERIFY(aviso.texto.contains(QStringLiteral("V_SEF_0400")));
        QVERIFY(aviso.texto.contains(QStringLiteral("corrija no ERP os registros apontados")));
        QVERIFY(aviso.texto.contains(
            QStringLiteral("Conferência do arquivo:\n- erro: registro 0000, campo 9 (COD_MUN): "
                           "código do município com dígito verificador errado — linha 1\n")));
        QVERIFY(!aviso.texto.contains(QStringLiteral("sucesso")));
        QVERIFY(!aviso.texto.contains(QStringLiteral(": , ")));
        // Choosing "Abrir pasta" opened the output's folder, exactly once.
        QCOMPARE(roteiro.pastasAbertas,
                 std::vector<QString>{QString::fromStdString(pasta->Caminho().string())});
        QCOMPARE(roteiro.perguntas.back(), QStringLiteral("Deseja gerar outro arquivo?"));
        roteiro.botao = 1;

        // The database out of reach: the server's message, and no file.
        conexao->Desconecta();
        // A missing file after the disconnect makes the next run fail to connect.
        conexao->DefineParametro("Database", (pasta->Caminho() / "sumiu.fdb").string());
        roteiro.mensagens.clear();
        f->rbSEF->setChecked(true);
        for (int i = 0; i < 3; ++i) f->btnAvancarClick();
        roteiro.arquivo = QString::fromStdString((pasta->Caminho() / "sem-banco.txt").string());
        f->btnGerarClick();
        QTRY_VERIFY_WITH_TIMEOUT(!f->Gerando(), 20000);
        QCOMPARE(roteiro.mensagens.size(), std::size_t(1));
        QVERIFY(roteiro.mensagens[0].texto.contains(QStringLiteral("Não foi possível conectar")));
        QVERIFY(roteiro.mensagens[0].tipo == Dialogos::Tipo::Erro);
        QVERIFY(!std::filesystem::exists(pasta->Caminho() / "sem-banco.txt"));
        // After the failure the window stays on step 4, ready for another try.
        QCOMPARE(f->Passo(), 4);
    }

    // What would make a wrong file is refused with the dates kept.
    void periodoInvertidoOuDeDoisMeses() {
        auto f = Janela();
        Preenche(f.get());
        for (int i = 0; i < 3; ++i) f->btnAvancarClick();
        QCOMPARE(f->Passo(), 4);
        // Reversed dates are refused with a message, with no save dialog and the dates kept.
        f->dtpInicial->setDate(QDate(2026, 12, 1));
        f->dtpFinal->setDate(QDate(2026, 11, 30));
        f->btnGerarClick();
        QVERIFY(roteiro.Disse(QStringLiteral("A data final é anterior à inicial.")));
        QCOMPARE(roteiro.salvarChamado, 0);
        QCOMPARE(f->Passo(), 4);
        QCOMPARE(f->dtpInicial->date(), QDate(2026, 12, 1));
        QCOMPARE(f->dtpFinal->date(), QDate(2026, 11, 30));
        // A range spanning two months asks first; no answer is queued, so the question gets kNao
        // and nothing runs.
        f->dtpFinal->setDate(QDate(2027, 1, 15));
        f->btnGerarClick();  // answered No
        QCOMPARE(roteiro.perguntas.back(),
                 QStringLiteral("O período de 01/12/2026 a 15/01/2027 abrange mais de um mês. "
                                "Gerar assim mesmo?"));
        QCOMPARE(roteiro.salvarChamado, 0);
        QVERIFY(!f->Gerando());
    }

    // Step 2 needs a CPF and a signer. Step 3 needs the folder to exist and offers to create it,
    // missing parents included.
    void responsavelEPastaAntesDeAvancar() {
        auto f = Janela();
        f->btnAvancarClick();
        f->btnAvancarClick();  // no CPF at all
        QCOMPARE(f->Passo(), 2);
        QVERIFY(roteiro.Disse(QStringLiteral("CPF inválido!")));
        f->medtCPF->setText(QStringLiteral("52998224725"));
        f->btnAvancarClick();  // no signer
        QCOMPARE(f->Passo(), 2);
        QVERIFY(roteiro.Disse(QStringLiteral("Informe o código de qualificação do assinante.")));
        f->cbxCod_Assinante->setCurrentIndex(14);
        f->btnAvancarClick();
        QCOMPARE(f->Passo(), 3);
        // Two levels that do not exist yet, so the creation on Yes has to make both.
        const auto nova = pasta->Caminho() / "nova" / "pasta";
        f->edtLocal->setText(QString::fromStdString(nova.string()));
        f->btnAvancarClick();  // "não existe. Deseja criá-la?" answered No
        QCOMPARE(f->Passo(), 3);
        QVERIFY(roteiro.perguntas.back().contains(QStringLiteral("não existe. Deseja criá-la?")));
        QVERIFY(!std::filesystem::exists(nova));
        roteiro.respostas = {Dialogos::kSim};
        f->btnAvancarClick();
        QCOMPARE(f->Passo(), 4);
        QVERIFY(std::filesystem::is_directory(nova));
    }

    // A click into a date and the digits typed replace the part clicked.
    void digitarDataDepoisDeClicar() {
        auto f = Janela();
        Preenche(f.get());
        for (int i = 0; i < 3; ++i) f->btnAvancarClick();
        QApplication::setActiveWindow(f.get());
        auto* linha = f->dtpInicial->findChild<QLineEdit*>();
        QVERIFY(linha);
        f->dtpInicial->setDate(QDate(2019, 10, 1));
        // A click at x=4, in the first section of the date, followed by 15, makes the start date
        // 15/10/2019.
        QTest::mouseClick(linha, Qt::LeftButton, Qt::NoModifier, QPoint(4, linha->height() / 2));
        QCoreApplication::processEvents();  // the clerk types after the click
        QTest::keyClicks(linha, QStringLiteral("15"));
        QCOMPARE(f->dtpInicial->date(), QDate(2019, 10, 15));
    }

    void dialogosDoQtEmPortugues() {
        // With the translations installed, Qt's own button texts come out in Portuguese and the
        // default locale is pt_BR.
        QVERIFY(InstalaTraducoes(*qApp));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Cancelar"));
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    }

    void cancelarNaoDeixaArquivo() {
        // The database is closed so the demo program can fill its file with the data for November
        // 2026, the period chosen below.
        banco->Fecha();
        const std::string demo =
            "'" FISCALIS_ERP_DEMO "' '" + banco->Arquivo().string() + "' --fator 3";
        QCOMPARE(std::system(demo.c_str()), 0);
        auto f = Janela();
        Preenche(f.get());
        f->dtpInicial->setDate(QDate(2026, 11, 1));
        f->dtpFinal->setDate(QDate(2026, 11, 30));
        for (int i = 0; i < 3; ++i) f->btnAvancarClick();
        roteiro.arquivo = QString::fromStdString((pasta->Caminho() / "cancelado.txt").string());
        roteiro.respostas = {Dialogos::kSim};  // "Deseja cancelar a geração do arquivo?"
        f->btnGerarClick();
        // Cancel right after the start: the queued kSim confirms it, and the label changes before
        // the worker stops.
        f->btnCancelarClick();
        QCOMPARE(f->lblGerando->text(), QStringLiteral("Cancelando..."));  // at once
        QTRY_VERIFY_WITH_TIMEOUT(!f->Gerando(), 20000);
        // The window's last result records the cancellation.
        QVERIFY(f->UltimoResultado().cancelado);
        QVERIFY(roteiro.Disse(QStringLiteral("Geração cancelada. Nenhum arquivo foi gravado.")));
        QVERIFY(!std::filesystem::exists(pasta->Caminho() / "cancelado.txt"));
        // Nothing but the log, which says so.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(pasta->Caminho()), {}), 1);
        QVERIFY(teste::LeArquivo(pasta->Caminho() / "fiscalis.log").find("fim: cancelado") !=
                std::string::npos);
        // Cancelling keeps the window open.
        QVERIFY(f->isVisible());
    }
};

// Creates the application and runs each private slot as a test, with init before and cleanup after
// each one.
QTEST_MAIN(TesteUi)
#include "ui_test.moc"
