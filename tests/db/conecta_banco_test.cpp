/*
 * Tests how ConectaBanco prepares a Conexao. It looks for the Firebird client library, then for
 * lumar.ini in a list of folders, and reads the FB section's Database and PASSWORDS keys into
 * connection parameters while leaving the connection closed. When the library, the file or the key
 * is missing it returns Situacao::Encerrar with a message naming the path it checked, and it
 * returns FalhaGravacao when lumar.ini cannot be written. Each test works in its own temporary
 * folder, passed as the executable's folder. The client library name is global state, so any test
 * that changes it sets it back.
 */
#include "db/conecta_banco.h"

#include <gtest/gtest.h>

#include "db/cliente_firebird.h"
#include "db/senha.h"
#include "pasta_temporaria.h"
#include "util/ini.h"
#include "util/sistema.h"

namespace fiscalis {
namespace {

using Situacao = ResultadoConectaBanco::Situacao;
using teste::GravaArquivo;
using teste::PastaTemporaria;

// Only the executable's folder, as the ERP installs the program.
ResultadoConectaBanco Conecta(Conexao& c, const PastaTemporaria& pasta) {
    // The same folder is both the executable's folder and the only place searched for lumar.ini.
    return ConectaBanco(c, kUsuarioERP, kSenhaPadraoERP, pasta.Caminho(), {pasta.Caminho()});
}

TEST(ConectaBanco, SemBibliotecaClienteEncerra) {
    PastaTemporaria pasta;
    // The library name is global, so it is put back right after the call and before any check,
    // which lets later tests load the real client.
    ClienteFirebird::DefineBiblioteca("libfbclient-ausente.so.2");
    Conexao c;
    const auto r = Conecta(c, pasta);
    ClienteFirebird::DefineBiblioteca(kNomeBibliotecaFirebird);
    EXPECT_EQ(r.situacao, Situacao::Encerrar);
    // The message gives the full path inside the executable's folder, which is where the library
    // was looked for.
    EXPECT_EQ(r.mensagem,
              "Arquivo não encontrado: " + (pasta / "libfbclient-ausente.so.2").string() +
                  "\nEntre em contato com o suporte técnico.");
}

TEST(ConectaBanco, BibliotecaAoLadoDoExecutavelVemPrimeiro) {
    PastaTemporaria pasta;
    // An empty file is enough, so Localiza goes by the file being there, not by its content.
    GravaArquivo(pasta / kNomeBibliotecaFirebird, "");
    EXPECT_EQ(ClienteFirebird::Localiza(pasta.Caminho()),
              (pasta / kNomeBibliotecaFirebird).string());
}

TEST(ConectaBanco, SemLumarIniNemLumarFdbEncerra) {
    PastaTemporaria pasta;
    Conexao c;
    const auto r = Conecta(c, pasta);
    EXPECT_EQ(r.situacao, Situacao::Encerrar);
    EXPECT_EQ(r.mensagem,
              "Arquivo não encontrado na pasta do sistema: " + (pasta / "lumar.ini").string() +
                  "\nEntre em contato com o suporte técnico.");
}

TEST(ConectaBanco, ComLumarFdbCriaOLumarIniEPedeOCaminho) {
    PastaTemporaria pasta;
    // A database file beside the program makes ConectaBanco write a lumar.ini instead of stopping
    // at the missing file.
    GravaArquivo(pasta / "lumar.fdb", "");
    const std::string esperada =
        "Caminho do banco de dados não encontrado no arquivo " + (pasta / "lumar.ini").string() +
        "\nEntre em contato com o suporte técnico.\n\nSessão: FB Chave: DATABASE";
    for (int vez = 0; vez < 2; ++vez) {  // the next start says the same
        Conexao c;
        const auto r = Conecta(c, pasta);
        EXPECT_EQ(r.situacao, Situacao::Encerrar);
        EXPECT_EQ(r.mensagem, esperada);
    }
    // The written file holds only the FB section and an empty Database key, and the second run
    // read that empty key and still reported it as missing.
    EXPECT_EQ(teste::LeArquivo(pasta / "lumar.ini"), "[FB]\nDatabase=\n");
}

TEST(ConectaBanco, LumarIniQueNaoPodeSerGravado) {
    PastaTemporaria pasta;
    GravaArquivo(pasta / "lumar.fdb", "");
    std::filesystem::create_directory(pasta / "lumar.ini");  // no write can succeed there
    Conexao c;
    const auto r = Conecta(c, pasta);
    // A write failure is a situation of its own, with the system's reason in detalhe.
    EXPECT_EQ(r.situacao, Situacao::FalhaGravacao);
    EXPECT_EQ(r.mensagem, "Não foi possível gravar o parâmetro");
    EXPECT_FALSE(r.detalhe.empty());
}

TEST(ConectaBanco, SemChaveDatabaseEncerraNomeandoSecaoEChave) {
    PastaTemporaria pasta;
    // The section exists but has no Database key, and the message still ends by naming the section
    // and the key.
    GravaArquivo(pasta / "lumar.ini", "[FB]\nOUTRA=1\n");
    Conexao c;
    const auto r = Conecta(c, pasta);
    EXPECT_EQ(r.situacao, Situacao::Encerrar);
    EXPECT_NE(r.mensagem.find("\n\nSessão: FB Chave: DATABASE"), std::string::npos);
}

TEST(ConectaBanco, ConfiguraAConexaoSemAbrir) {
    struct Caso {
        std::string passwords;
        std::string senha;
    };
    // PASSWORDS holds the password in the form EmbaralhaSenha gives; a missing or unreadable value
    // falls back to the fixed password.
    const Caso casos[] = {
        {"", "c95e7780"},  // key missing: the fixed password
        {EmbaralhaSenha("Segredo-ção"), "Segredo-ção"},
        {"xyz12", "c95e7780"},  // not digits: empty, so the fixed one
    };
    for (const auto& caso : casos) {
        PastaTemporaria pasta;
        // The section and key names are lowercase here and are still read.
        std::string ini = "[fb]\ndatabase=servidor:/dados/LUMAR.FDB\n";
        if (!caso.passwords.empty()) ini += "PASSWORDS=" + caso.passwords + "\n";
        GravaArquivo(pasta / "lumar.ini", ini);
        Conexao c;
        const auto r = Conecta(c, pasta);
        EXPECT_TRUE(r.Configurada()) << r.mensagem;
        EXPECT_EQ(c.Parametro("Database"), "servidor:/dados/LUMAR.FDB");
        EXPECT_EQ(c.Parametro("Password"), caso.senha);
        // None of these four is in lumar.ini here, so ConectaBanco sets them itself.
        EXPECT_EQ(c.Parametro("User_Name"), "SUPERVISOR");
        EXPECT_EQ(c.Parametro("RoleName"), "RDB$ADMIN");
        EXPECT_EQ(c.Parametro("SQLDialect"), "3");
        EXPECT_EQ(c.Parametro("DriverID"), "FB");
        // Configuring only sets parameters; nothing is opened.
        EXPECT_FALSE(c.Conectada());
    }
}

// lumar.ini as the ERP's own programs read it.
TEST(ConectaBanco, LumarIniComoOWindowsLe) {
    // In these cases the quotes around the value are dropped, CRLF endings and a leading UTF-8
    // byte order mark are accepted, letter case and blanks around '=' are ignored, and a repeated
    // key keeps its first value.
    const struct {
        const char* caso;
        std::string ini;
    } casos[] = {
        {"aspas", "[FB]\r\nDatabase=\"C:\\ERP\\LUMAR.FDB\"\r\n"},
        {"aspas simples", "[FB]\nDatabase='C:\\ERP\\LUMAR.FDB'\n"},
        {"chave repetida: vale a primeira", "[FB]\nDatabase=C:\\ERP\\LUMAR.FDB\nDatabase=x\n"},
        {"minúsculas e brancos", "[fb]\ndatabase = C:\\ERP\\LUMAR.FDB\n"},
        {"marca UTF-8", "\xEF\xBB\xBF[FB]\r\nDatabase=C:\\ERP\\LUMAR.FDB\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PastaTemporaria pasta;
        GravaArquivo(pasta / "lumar.ini", c.ini);
        Conexao conexao;
        const auto r = Conecta(conexao, pasta);
        EXPECT_TRUE(r.Configurada()) << r.mensagem;
        EXPECT_EQ(conexao.Parametro("Database"), "C:\\ERP\\LUMAR.FDB");
    }
}

TEST(ConectaBanco, LocalOuServidor) {
    const struct {
        const char* banco;
        bool local;
    } casos[] = {
        {"/dados/erp.fdb", true},
        {"erp.fdb", true},
        {"C:\\ERP\\LUMAR.FDB", true},
        {"c:/erp/lumar.fdb", true},
        {"servidor:/dados/erp.fdb", false},
        {"127.0.0.1/3051:/dados/erp.fdb", false},
        {"servidor:C:\\ERP\\LUMAR.FDB", false},
        {"inet://servidor/dados/erp.fdb", false},
    };
    for (const auto& c : casos) EXPECT_EQ(CaminhoLocal(c.banco), c.local) << c.banco;

    // No server there: the network's message, not the embedded engine's.
    Conexao conexao;
    // Nothing listens on port 1 of the loopback address, so the connection must fail, and its
    // message must name the remote database instead of coming from the embedded engine.
    conexao.DefineParametro("Database", "127.0.0.1/1:/dados/erp.fdb");
    conexao.DefineParametro("User_Name", "SYSDBA");
    try {
        conexao.Conecta();
        // This is reached only if Conecta returns without throwing.
        FAIL();
    } catch (const std::exception& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.find("motor embutido"), std::string::npos) << m;
        EXPECT_NE(m.find("127.0.0.1/1:/dados/erp.fdb"), std::string::npos) << m;
    }
}

// Installed apart from the ERP: the executable's folder, then the working
// folder, then the user's configuration; the first lumar.ini found wins, and
// the message names every place looked at.
TEST(ConectaBanco, OndeOLumarIniEProcurado) {
    PastaTemporaria raiz;
    const auto exe = raiz / "exe", trabalho = raiz / "trabalho", config = raiz / "config";
    for (const auto& p : {exe, trabalho, config}) std::filesystem::create_directories(p);
    const struct {
        std::vector<std::filesystem::path> com;
        std::string banco;
    } casos[] = {
        {{exe, trabalho, config}, "exe"},
        {{trabalho, config}, "trabalho"},
        {{config}, "config"},
    };
    // Each case clears all three folders and writes lumar.ini only in the listed ones, with
    // Database named after its folder, so the value read shows which file won.
    for (const auto& c : casos) {
        // remove returns false for an absent file instead of throwing, so the first pass needs no
        // check.
        for (const auto& p : {exe, trabalho, config}) std::filesystem::remove(p / "lumar.ini");
        for (const auto& p : c.com)
            GravaArquivo(p / "lumar.ini", "[FB]\nDatabase=" + p.filename().string() + ".fdb\n");
        Conexao conexao;
        const auto r =
            ConectaBanco(conexao, kUsuarioERP, kSenhaPadraoERP, exe, {exe, trabalho, config});
        EXPECT_TRUE(r.Configurada()) << r.mensagem;
        EXPECT_EQ(conexao.Parametro("Database"), c.banco + ".fdb");
    }
    // With no lumar.ini anywhere, the message lists all three paths searched.
    for (const auto& p : {exe, trabalho, config}) std::filesystem::remove(p / "lumar.ini");
    Conexao conexao;
    const auto r =
        ConectaBanco(conexao, kUsuarioERP, kSenhaPadraoERP, exe, {exe, trabalho, config});
    EXPECT_EQ(r.situacao, Situacao::Encerrar);
    for (const auto& p : {exe, trabalho, config})
        EXPECT_NE(r.mensagem.find((p / "lumar.ini").string()), std::string::npos) << r.mensagem;
    // LocaisDoLumarIni builds the search order from the executable's folder: it starts there and
    // ends in a folder named fiscalis.
    EXPECT_EQ(LocaisDoLumarIni(exe).front(), exe);
    EXPECT_EQ(LocaisDoLumarIni(exe).back().filename(), "fiscalis");
}

}  // namespace
}  // namespace fiscalis
