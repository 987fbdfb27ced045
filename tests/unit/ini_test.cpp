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
    GravaArquivo(pasta / "SEF.INI",
                 "[CONF]\r\nRESP=Jos\xE9\r\nIPI=1\r\n[Contabilista]\r\nEndere\xE7o=Rua A\r\n");
    ArquivoIni ini(pasta / "SEF.INI");
    EXPECT_EQ(ini.Le("conf", "resp"), "José");
    EXPECT_EQ(ini.Le("CONF", "IPI"), "1");
    EXPECT_EQ(ini.Le("CONTABILISTA", "Endereço"), "Rua A");
    EXPECT_EQ(ini.Le("CONF", "LOCAL", "padrão"), "padrão");
    EXPECT_EQ(ArquivoIni(pasta / "nao-existe.ini").Le("CONF", "RESP", "x"), "x");
}

TEST(Ini, GravaUmaChaveEGuardaORestoEmWin1252) {
    PastaTemporaria pasta;
    GravaArquivo(pasta / "lumar.ini", "; do ERP\n[FB]\nDatabase=/dados/erp.fdb\n[OUTRA]\nX=1\n");
    ArquivoIni ini(pasta / "lumar.ini");
    ini.Grava("fb", "PASSWORDS", "123");
    ini.Grava("CONTABILISTA", {{"Nome", "Conceição"}, {"Endereço", "Rua B"}});
    EXPECT_EQ(ini.Le("FB", "Database"), "/dados/erp.fdb");
    EXPECT_EQ(ini.Le("FB", "PASSWORDS"), "123");
    EXPECT_EQ(ini.Le("OUTRA", "X"), "1");
    EXPECT_EQ(ini.Le("CONTABILISTA", "Nome"), "Conceição");
    const std::string bytes = LeArquivo(pasta / "lumar.ini");
    EXPECT_NE(bytes.find("Endere\xE7o=Rua B"), std::string::npos);
    EXPECT_NE(bytes.find("Concei\xE7\xE3o"), std::string::npos);
    EXPECT_NE(bytes.find("; do ERP"), std::string::npos);
}

TEST(Ini, FalhaDeGravacaoDeixaOArquivoComoEstava) {
    PastaTemporaria pasta;
    // A folder where the file should be: no write can succeed, even as root.
    std::filesystem::create_directory(pasta / "SEF.INI");
    EXPECT_THROW(ArquivoIni(pasta / "SEF.INI").Grava("CONF", "RESP", "x"), ErroArquivo);
    EXPECT_TRUE(std::filesystem::is_directory(pasta / "SEF.INI"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "SEF.INI.tmp"));
}

}  // namespace
}  // namespace fiscalis
