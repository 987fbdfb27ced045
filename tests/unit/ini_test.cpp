/*
 * Checks ArquivoIni over files written into a temporary folder. Le matches sections and keys
 * whatever their case and falls back to a default. Grava rewrites the whole file in Windows-1252,
 * keeping the lines and sections it did not touch. A failed write, or a folder in the file's
 * place, raises ErroArquivo.
 */
#include "util/ini.h"

#include <gtest/gtest.h>

#include "pasta_temporaria.h"

namespace fiscalis {
namespace {

using teste::GravaArquivo;
using teste::LeArquivo;
using teste::PastaTemporaria;

TEST(Ini, LeSemDiferencaDeCaixaEComPadrao) {
    PastaTemporaria pasta;
    // Windows-1252 bytes with CR LF line ends come back as UTF-8 text, as the expected values
    // below show.
    GravaArquivo(pasta / "SEF.INI",
                 "[CONF]\r\nRESP=Jos\xE9\r\nIPI=1\r\n[Contabilista]\r\nEndere\xE7o=Rua A\r\n");
    ArquivoIni ini(pasta / "SEF.INI");
    EXPECT_EQ(ini.Le("conf", "resp"), "José");
    EXPECT_EQ(ini.Le("CONF", "IPI"), "1");
    EXPECT_EQ(ini.Le("CONTABILISTA", "Endereço"), "Rua A");
    EXPECT_EQ(ini.Le("CONF", "LOCAL", "padrão"), "padrão");
    // A missing file is not an error: every key reads as the given default.
    EXPECT_EQ(ArquivoIni(pasta / "nao-existe.ini").Le("CONF", "RESP", "x"), "x");
}

TEST(Ini, GravaUmaChaveEGuardaORestoEmWin1252) {
    PastaTemporaria pasta;
    GravaArquivo(pasta / "lumar.ini", "; do ERP\n[FB]\nDatabase=/dados/erp.fdb\n[OUTRA]\nX=1\n");
    ArquivoIni ini(pasta / "lumar.ini");
    // The section is named in another case than the file's [FB], and the read below still finds
    // the key under FB.
    ini.Grava("fb", "PASSWORDS", "123");
    // Writes several keys of a section that the file lacks in one call.
    ini.Grava("CONTABILISTA", {{"Nome", "Conceição"}, {"Endereço", "Rua B"}});
    EXPECT_EQ(ini.Le("FB", "Database"), "/dados/erp.fdb");
    EXPECT_EQ(ini.Le("FB", "PASSWORDS"), "123");
    EXPECT_EQ(ini.Le("OUTRA", "X"), "1");
    EXPECT_EQ(ini.Le("CONTABILISTA", "Nome"), "Conceição");
    const std::string bytes = LeArquivo(pasta / "lumar.ini");
    EXPECT_NE(bytes.find("Endere\xE7o=Rua B"), std::string::npos);
    EXPECT_NE(bytes.find("Concei\xE7\xE3o"), std::string::npos);
    // The comment line at the top survives the rewrite.
    EXPECT_NE(bytes.find("; do ERP"), std::string::npos);
}

TEST(Ini, FalhaDeGravacaoDeixaOArquivoComoEstava) {
    PastaTemporaria pasta;
    // A folder where the file should be: no write can succeed, even as root.
    std::filesystem::create_directory(pasta / "SEF.INI");
    EXPECT_THROW(ArquivoIni(pasta / "SEF.INI").Grava("CONF", "RESP", "x"), ErroArquivo);
    EXPECT_TRUE(std::filesystem::is_directory(pasta / "SEF.INI"));
    // No temporary file is left beside the target after the failed write.
    EXPECT_FALSE(std::filesystem::exists(pasta / "SEF.INI.tmp"));
}

TEST(Ini, Utf8ComOuSemMarcaEPastaNoLugar) {
    PastaTemporaria pasta;
    for (const std::string marca : {"", "\xEF\xBB\xBF"}) {
        GravaArquivo(pasta / "SEF.INI", marca +
                                            "[CONF]\nRESP=Maria José da Silva\n"
                                            "[CONTABILISTA]\nEndereço=Rua Ç\n");
        ArquivoIni ini(pasta / "SEF.INI");
        EXPECT_EQ(ini.Le("CONF", "RESP"), "Maria José da Silva");
        EXPECT_EQ(ini.Le("CONTABILISTA", "Endereço"), "Rua Ç");
        // Written back in Windows-1252, whole, with the system's line ends.
        ini.Grava("CONF", "IPI", "1");
        std::string bytes = LeArquivo(pasta / "SEF.INI");
        // Dropping every CR makes the checks hold whatever line end the system writes.
        std::erase(bytes, '\r');
        // rfind at position 0 tests that the file starts with this text, so the byte order mark is
        // gone and IPI follows RESP inside CONF.
        EXPECT_EQ(bytes.rfind("[CONF]\nRESP=Maria Jos\xE9 da Silva\nIPI=1\n", 0), 0u) << bytes;
        EXPECT_NE(bytes.find("Endere\xE7o=Rua \xC7\n"), std::string::npos) << bytes;
    }
    // Reading a folder in the file's place raises ErroArquivo, where a missing file does not.
    std::filesystem::create_directory(pasta / "pasta.ini");
    try {
        ArquivoIni(pasta / "pasta.ini").Le("CONF", "RESP");
        FAIL();
    } catch (const ErroArquivo& e) {
        EXPECT_NE(std::string(e.what()).find("é uma pasta"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace fiscalis
