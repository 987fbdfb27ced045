// fiscalis-cli end to end: the options, the wizard's checks, SEF.INI's
// defaults, the exit codes and `verificar`, on a real database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/wait.h>
#include <chrono>
#include <thread>

#include <cstdio>

#include "db/conecta_banco.h"
#include "geracao_teste.h"
#include "util/texto.h"
#include "util/win1252.h"

namespace fiscalis {
namespace {

// codigo is the exit status, or -1 when the process did not exit normally.
struct Saida {
    int codigo;
    std::string texto;  // stdout and stderr
};

// Runs fiscalis-cli through the shell from inside pasta, with stderr merged into stdout.
// FISCALIS_CLI is a string literal joined at compile time. The output is read until fread returns
// 0.
Saida Roda(const std::string& argumentos, const std::filesystem::path& pasta) {
    const std::string comando =
        "cd '" + pasta.string() + "' && '" FISCALIS_CLI "' " + argumentos + " 2>&1";
    FILE* p = popen(comando.c_str(), "r");
    std::string texto;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) texto.append(buf, n);
    const int status = pclose(p);
    // pclose's status is decoded with the wait macros, so a child killed by a signal gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, texto};
}

class Cli : public ::testing::Test, public teste::GeracaoTeste {
  protected:
    // Every CLI test starts from the sample rows.
    Cli() { banco.ExecutaArquivo(teste::Fonte() / "tests" / "data" / "amostra.sql"); }
    Saida Gerar(const std::string& argumentos) {
        banco.Fecha();  // fiscalis-cli opens the file with its own embedded engine
        return Roda("gerar --quieto --banco '" + banco.Arquivo().string() + "' " + argumentos,
                    pasta.Caminho());
    }
};

// A full run with every option given on the command line. Its output must then pass verificar with
// no problem.
TEST_F(Cli, GeraEVerifica) {
    const auto r = Gerar(
        "--tipo lfpd05 --inicio 01/01/2024 --fim 31/01/2024 --cpf 52998224725 "
        "--responsavel 'Fulano' --assinante 900 --saida lfpd05");
    EXPECT_EQ(r.codigo, 0) << r.texto;
    EXPECT_NE(r.texto.find("Arquivo gerado com sucesso."), std::string::npos) << r.texto;
    ASSERT_TRUE(std::filesystem::exists(pasta / "lfpd05.txt"));  // ".txt" added
    const auto linhas = Linhas("lfpd05.txt");
    // Field 3 of 0005 is the --assinante value 900, next to --responsavel and --cpf.
    EXPECT_EQ(teste::LinhasDe(linhas, "0005").at(0).rfind("|0005|Fulano|900|52998224725|", 0), 0u);
    const auto v = Roda("verificar lfpd05.txt", pasta.Caminho());
    EXPECT_EQ(v.codigo, 0) << v.texto;
    EXPECT_NE(v.texto.find("nenhum problema encontrado"), std::string::npos) << v.texto;
}

// Responsible person, CPF, IPI and output folder all come from SEF.INI's [CONF]. With no --saida,
// the file is named after the kind inside LOCAL. The INI bytes are Windows-1252 (\xE9 é, \xE1 á),
// and the expected line reads them as "José Responsável".
TEST_F(Cli, PadroesDoSEFINI) {
    std::filesystem::create_directory(pasta / "saida");
    teste::GravaArquivo(pasta / "SEF.INI",
                        "[CONF]\r\nRESP=Jos\xE9 Respons\xE1vel\r\n"
                        "CPF=529.982.247-25\r\nCOD_ASS=14\r\nIPI=0\r\n"
                        "LOCAL=" +
                            (pasta / "saida").string() + "\r\n" + teste::kContabilista);
    const auto r = Gerar("--tipo lfpd01 --inicio 01/01/2024 --fim 31/01/2024");
    EXPECT_EQ(r.codigo, 0) << r.texto;
    const auto linhas = teste::LinhasDoArquivo(pasta / "saida" / "LFPD 01 - eDoc Extrato.txt");
    EXPECT_EQ(teste::LinhasDe(linhas, "0005").at(0).rfind("|0005|José Responsável|900|", 0), 0u);
    EXPECT_EQ(teste::Campos(teste::LinhasDe(linhas, "0030").at(0))[16], "0");  // IPI "0 - Sim"
}

// Each bad combination must exit 2, print its message and write no x.txt. 52998224724 differs from
// the valid 52998224725 only in its check digit, and 31/02 is a day that does not exist.
TEST_F(Cli, ChecagensDoAssistente) {
    struct Caso {
        std::string argumentos;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"--tipo lfpd05 --cpf 52998224724", "CPF inválido!"},
        {"--tipo lfpd05", "CPF do responsável não informado: use --cpf ou grave a chave CPF"},
        {"--tipo lfpd12 --cpf 52998224725 --inicio 01/01/2024 --fim 31/01/2024",
         "--inicio e --fim não valem para o LFPD 12"},
        {"--tipo lfpd01 --cpf 52998224725 --data 31/12/2023 --indicador 3",
         "--data e --indicador valem só para o LFPD 12"},
        {"--tipo lfpd01 --cpf 52998224725 --indicador 0", "valem só para o LFPD 12"},
        {"--tipo lfpd05 --cpf 52998224725 --inicio 01/02/2024 --fim 31/01/2024",
         "A data final é anterior à inicial."},
        {"--cpf 52998224725", "--tipo é obrigatório"},
        {"--tipo lfpd05 --cpf 52998224725 --indicador x", "Use --help"},
        {"--tipo lfpd12 --cpf 52998224725 --data 31/12/2023 --indicador 2",
         "Quando o indicador da data do inventário for 2 ou 3 a data do inventário deve ser "
         "diferente de 31/12."},
        {"--tipo lfpd13 --cpf 52998224725", "Tipo de arquivo desconhecido"},
        {"--tipo lfpd05 --cpf 52998224725 --inicio 31/02/2024", "Data inválida"},
    };
    for (const auto& c : casos) {
        const auto r = Gerar(c.argumentos + " --saida x.txt");
        EXPECT_EQ(r.codigo, 2) << c.argumentos;
        EXPECT_NE(r.texto.find(c.mensagem), std::string::npos) << r.texto;
        EXPECT_FALSE(std::filesystem::exists(pasta / "x.txt"));
    }
}

TEST_F(Cli, ArquivoComProblemasSaiCom1ESemArquivoCom2) {
    // Without V_SEF_0400 the statement QRYREG0400 fails, so the file is written but flagged, and
    // the exit code is 1.
    banco.Executa("drop view V_SEF_0400");
    const auto r = Gerar(
        "--tipo lfpd05 --inicio 01/01/2024 --fim 31/01/2024 --cpf 52998224725 "
        "--saida a.txt");
    EXPECT_EQ(r.codigo, 1) << r.texto;
    EXPECT_NE(r.texto.find("COM PROBLEMAS"), std::string::npos);
    EXPECT_NE(r.texto.find("QRYREG0400"), std::string::npos) << r.texto;
    EXPECT_NE(r.texto.find("V_SEF_0400"), std::string::npos);
    EXPECT_EQ(r.texto.find("sucesso"), std::string::npos);
    // The run is logged beside SEF.INI, problems and all, never the password.
    EXPECT_NE(r.texto.find("Registro da geração: " + (pasta / "fiscalis.log").string()),
              std::string::npos)
        << r.texto;
    // The log is Windows-1252 and is decoded before searching. It must hold the start, the problem
    // and the end, and never kSenhaPadraoERP.
    const std::string log = DeWin1252(teste::LeArquivo(pasta / "fiscalis.log"));
    for (const char* trecho :
         {"início: LFPD 05", "banco ", "problema: QRYREG0400", "fim: gravado com problemas"})
        EXPECT_NE(log.find(trecho), std::string::npos) << trecho << "\n" << log;
    EXPECT_EQ(log.find(kSenhaPadraoERP), std::string::npos);

    // Without its declarant no kind of file is written.
    banco.Executa("drop view V_EMITENTE");

    // With V_EMITENTE dropped, even the inventory kind exits 2 and writes nothing.
    const auto inv = Gerar("--tipo lfpd12 --data 30/06/2024 --cpf 52998224725 --saida b.txt");
    EXPECT_EQ(inv.codigo, 2) << inv.texto;
    EXPECT_NE(inv.texto.find("Arquivo não gerado"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pasta / "b.txt"));
}

// What a clerk types: the kind in capitals, one date for a month, a folder
// as the target, a period over two months.
TEST_F(Cli, ComoOUsuarioDigita) {
    // "LFPD05" in capitals is accepted. --inicio alone runs to the month's end, 31012024. A folder
    // given as --saida gets the kind's default name.
    std::filesystem::create_directory(pasta / "destino");
    auto r = Gerar(
        "--tipo LFPD05 --cpf 52998224725 --responsavel Fulano --inicio 01/01/2024 "
        "--saida destino/");
    EXPECT_EQ(r.codigo, 0) << r.texto;
    const auto arquivo = pasta / "destino" / "LFPD 05 - LA ICMS IPI.txt";
    ASSERT_TRUE(std::filesystem::exists(arquivo)) << r.texto;
    EXPECT_NE(r.texto.find("Arquivo: " + arquivo.string()), std::string::npos) << r.texto;
    EXPECT_EQ(teste::LinhasDoArquivo(arquivo).at(0).rfind("|0000|LFPD|01012024|31012024|", 0), 0u);
    // --fim alone starts on the first of its month: 01022024 to 15022024. The run overwrites the
    // same default file.
    r = Gerar(
        "--tipo lfpd05 --cpf 52998224725 --responsavel Fulano --fim 15/02/2024 --saida destino");
    EXPECT_EQ(r.codigo, 0) << r.texto;
    EXPECT_EQ(teste::LinhasDoArquivo(arquivo).at(0).rfind("|0000|LFPD|01022024|15022024|", 0), 0u);
    // 01/01 to 29/02 spans two months and is refused with the message checked.
    r = Gerar("--tipo lfpd05 --cpf 52998224725 --inicio 01/01/2024 --fim 29/02/2024 --saida x");
    EXPECT_NE(r.texto.find("abrange mais de um mês"), std::string::npos) << r.texto;
}

// On a narrow terminal the bar stays on one line, redrawn in place, and ends
// with one line of its own.
TEST_F(Cli, BarraDeProgressoCabeNoTerminal) {
    banco.Fecha();
    // script -qec runs the CLI under a pseudo-terminal 40 columns wide. Without --quieto the bar
    // is drawn.
    const std::string comando =
        "cd '" + pasta.Caminho().string() +
        "' && script -qec \"stty cols 40; '" FISCALIS_CLI "' gerar --banco '" +
        banco.Arquivo().string() +
        "' --tipo lfpd05 --cpf 52998224725 --responsavel Fulano --inicio 01/01/2024 --saida "
        "barra.txt\" /dev/null";
    FILE* p = popen(comando.c_str(), "r");
    std::string texto;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) texto.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << texto;
    texto = Substitui(texto, "\033[K", "");  // the erase before each redraw
    // The bar starts at the first "\r[" and runs to the next LF, or to the end of the output if
    // there is none.
    const auto inicio = texto.find("\r[");
    ASSERT_NE(inicio, std::string::npos) << texto;
    const std::string barra = texto.substr(inicio, texto.find('\n', inicio) - inicio);
    std::size_t desenhos = 0;
    // The bar is split at each CR. Every non-empty piece is one redraw and must fit in 40
    // characters.
    for (std::size_t a = 0, b; a < barra.size(); a = b + 1) {
        b = barra.find('\r', a);
        if (b == std::string::npos) b = barra.size();
        const std::string trecho = barra.substr(a, b - a);
        if (trecho.empty()) continue;
        ++desenhos;
        EXPECT_LE(ContaCaracteres(trecho), 40u) << trecho;
    }
    // More than one redraw shows the bar was redrawn in place, and "100%" shows the last draw was
    // reached.
    EXPECT_GT(desenhos, 1u);
    EXPECT_NE(barra.find("100%"), std::string::npos) << barra;  // the final line
}

// --version, --help, an unknown option and a missing file to verify. Only the last two exit 2.
TEST_F(Cli, AjudaVersaoEErrosEmPortugues) {
    auto r = Roda("--version", pasta.Caminho());
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.texto.rfind("fiscalis-cli ", 0), 0u) << r.texto;
    r = Roda("gerar --help", pasta.Caminho());
    EXPECT_EQ(r.codigo, 0);
    for (const char* trecho : {"Uso:", "Opções:", "OBRIGATÓRIO", "Saída: 0", "Exemplo:"})
        EXPECT_NE(r.texto.find(trecho), std::string::npos) << trecho << "\n" << r.texto;
    r = Roda("gerar --tipo lfpd01 --nao-existe", pasta.Caminho());
    EXPECT_EQ(r.codigo, 2);
    EXPECT_NE(r.texto.find("Argumento não esperado"), std::string::npos) << r.texto;
    r = Roda("verificar nao-existe.txt", pasta.Caminho());
    EXPECT_EQ(r.codigo, 2);
    EXPECT_NE(r.texto.find("Arquivo não encontrado: " + (pasta / "nao-existe.txt").string()),
              std::string::npos)
        << r.texto;
}

TEST_F(Cli, VerificarApontaALinha) {
    // A 0000 with a single field and a 9999.
    teste::GravaArquivo(pasta / "ruim.txt", "|0000|LFPD|\r\n|9999|1|\r\n");
    const auto r = Roda("verificar ruim.txt", pasta.Caminho());
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.texto.find("ruim.txt:1: erro: registro 0000 com 1 campos"), std::string::npos)
        << r.texto;
    EXPECT_EQ(Roda("verificar nao-existe.txt", pasta.Caminho()).codigo, 2);

    const auto json = Roda("verificar --json ruim.txt", pasta.Caminho());
    EXPECT_EQ(json.codigo, 1);
    // The JSON output carries the same fault with its severity, line and message.
    for (const char* trecho : {"\"erros\": 7", "\"gravidade\": \"erro\"", "\"linha\": 1",
                               "\"mensagem\": \"registro 0000 com 1 campos; o leiaute tem 19\""})
        EXPECT_NE(json.texto.find(trecho), std::string::npos) << trecho << "\n" << json.texto;
}

// Warnings do not fail a file; --avisos shows them.
TEST_F(Cli, AvisosSoComAvisos) {
    const auto r = Gerar(
        "--tipo lfpd05 --inicio 01/01/2024 --fim 31/01/2024 --cpf 52998224725 "
        "--responsavel 'Fulano' --saida lfpd05");
    ASSERT_TRUE(std::filesystem::exists(pasta / "lfpd05.txt")) << r.texto;
    // The accountant taken out: a warning, not an error.
    std::string texto = teste::LeArquivo(pasta / "lfpd05.txt");
    const auto inicio = texto.find("|0100|");
    // Replaces the 0100 line up to its CR and keeps the line ending.
    texto.replace(inicio, texto.find('\r', inicio) - inicio, "|0100|" + std::string(17, '|'));
    teste::GravaArquivo(pasta / "lfpd05.txt", texto);
    const auto sem = Roda("verificar lfpd05.txt", pasta.Caminho());
    EXPECT_EQ(sem.codigo, 0) << sem.texto;
    EXPECT_NE(sem.texto.find("0 erro(s), 1 aviso(s) (use --avisos para vê-los)"), std::string::npos)
        << sem.texto;
    const auto com = Roda("verificar --avisos lfpd05.txt", pasta.Caminho());
    EXPECT_EQ(com.codigo, 0);
    EXPECT_NE(com.texto.find("lfpd05.txt:5: aviso: contabilista não informado"), std::string::npos)
        << com.texto;
}

}  // namespace
}  // namespace fiscalis

namespace fiscalis {
namespace {

// The demo month, as scripts/demo makes it: every file passes `verificar`, and
// no run meets a problem.
TEST(Demo, OsTresArquivosDoMesPassamNaVerificacao) {
    // Builds the demo database with erp/criar-banco and fills it with the demo program. The three
    // kinds of file must then be generated and verified with exit 0 each.
    teste::PastaTemporaria pasta;
    const auto banco = pasta / "demo.fdb";
    ASSERT_EQ(std::system(("'" + (teste::Fonte() / "erp" / "criar-banco").string() + "' '" +
                           banco.string() + "' >/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("'" FISCALIS_ERP_DEMO "' '" + banco.string() + "'").c_str()), 0);
    teste::GravaContabilista(pasta.Caminho());
    const std::string comum =
        "gerar --quieto --banco '" + banco.string() + "' --cpf 52998224725 --responsavel Fulano ";
    const std::vector<std::pair<std::string, std::string>> arquivos = {
        {"lfpd01.txt", "--tipo lfpd01 --inicio 01/11/2026 --fim 30/11/2026 --ipi sim"},
        {"lfpd05.txt", "--tipo lfpd05 --inicio 01/11/2026 --fim 30/11/2026"},
        {"lfpd12.txt", "--tipo lfpd12 --data 31/12/2025 --ipi sim"},
    };
    for (const auto& [nome, opcoes] : arquivos) {
        const auto r = Roda(comum + opcoes + " --saida " + nome, pasta.Caminho());
        EXPECT_EQ(r.codigo, 0) << r.texto;
        const auto v = Roda("verificar " + nome, pasta.Caminho());
        EXPECT_EQ(v.codigo, 0) << v.texto;
    }
    const auto inventario = teste::LinhasDoArquivo(pasta / "lfpd12.txt");
    // The inventory must have more than 10 H030 lines and at least one H060.
    EXPECT_GT(teste::LinhasDe(inventario, "H030").size(), 10u);
    EXPECT_FALSE(teste::LinhasDe(inventario, "H060").empty());
}

// A customer's CNPJ and an invoice's key gone wrong in the ERP: the run still
// writes the file, and names both before the clerk sends it.
TEST(Demo, ARodadaApontaOQueOERPTemDeErrado) {
    // A fresh database file is replaced by the demo one.
    teste::BancoTeste banco;
    banco.Fecha();
    std::filesystem::remove(banco.Arquivo());
    teste::CriaBancoDemo(banco.Arquivo(), FISCALIS_ERP_DEMO);
    // Sets the first customer with a sale and a CNPJ to a CNPJ whose last digit differs from the
    // valid one. It also gives the first keyed sale a different 44th character: '0' if it was '9',
    // else '9'.
    banco.Executa(
        "update TB_CLI_PJ set CNPJ = '11.222.333/0001-82' where ID_CLIENTE = (select "
        "min(V.ID_CLIENTE) from TB_NFVENDA V join TB_CLI_PJ P on P.ID_CLIENTE = V.ID_CLIENTE);"
        "update TB_NFVENDA set CHV_NFE = substring(CHV_NFE from 1 for 43) || "
        "iif(substring(CHV_NFE from 44 for 1) = '9', '0', '9') where ID_NFVENDA = (select "
        "min(ID_NFVENDA) from TB_NFVENDA where CHV_NFE is not null)");
    banco.Fecha();
    const auto& pasta = banco.Pasta();
    teste::GravaContabilista(pasta.Caminho());
    const auto r = Roda("gerar --quieto --banco '" + banco.Arquivo().string() +
                            "' --cpf 52998224725 --responsavel Fulano --tipo lfpd01 --inicio "
                            "01/11/2026 --fim 30/11/2026 --saida lfpd01",
                        pasta.Caminho());
    // Exit 1, yet the file exists. Both faults are named with their record, field and line.
    EXPECT_EQ(r.codigo, 1) << r.texto;
    EXPECT_TRUE(std::filesystem::exists(pasta / "lfpd01.txt"));
    for (const char* achado :
         {"erro: registro 0150, campo 5 (CNPJ): CNPJ com dígito verificador errado — linha ",
          "erro: registro C020, campo 9 (CHV_NFE): chave de acesso com dígito verificador errado "
          "— linha ",
          "Arquivo gerado COM PROBLEMAS"})
        EXPECT_NE(r.texto.find(achado), std::string::npos) << achado << "\n" << r.texto;
}

// The signals are the program's: a run stopped by any of them ends as a
// cancel, with no file, and never as the database client's own shutdown.
TEST(Sinais, InterrompemAGeracaoSemArquivo) {
    teste::PastaTemporaria pasta;
    const auto banco = pasta / "demo.fdb";
    // A demo database, and an earlier a.txt that every signal must leave intact.
    teste::CriaBancoDemo(banco, FISCALIS_ERP_DEMO, 10);
    teste::GravaArquivo(pasta / "a.txt", "anterior");
    for (const int sinal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sinal);
        const auto log = pasta / "saida.log";
        const pid_t filho = fork();
        if (filho == 0) {
            // The child sends stdout and stderr to saida.log, truncated for each signal.
            // _exit(127) runs only if execl fails.
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            execl(FISCALIS_CLI, FISCALIS_CLI, "gerar", "--quieto", "--banco", banco.c_str(),
                  "--cpf", "52998224725", "--tipo", "lfpd01", "--inicio", "01/11/2026", "--fim",
                  "30/11/2026", "--saida", (pasta / "a.txt").c_str(), nullptr);
            _exit(127);
        }
        // The 600 ms wait lets the run start before the signal arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        kill(filho, sinal);
        int estado = 0;
        waitpid(filho, &estado, 0);
        const std::string texto = teste::LeArquivo(log);
        // The child must exit normally with code 2, not die of the signal.
        ASSERT_TRUE(WIFEXITED(estado)) << texto;
        EXPECT_EQ(WEXITSTATUS(estado), 2) << texto;
        EXPECT_NE(texto.find("Geração cancelada"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("shutdown"), std::string::npos) << texto;
        EXPECT_EQ(teste::LeArquivo(pasta / "a.txt"), "anterior");
        // Three entries, demo.fdb, a.txt and saida.log, so the cancelled run left no file of its
        // own.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.Caminho()), {}), 3);
    }
}

}  // namespace
}  // namespace fiscalis
