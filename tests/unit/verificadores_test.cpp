/*
 * Unit tests for the fiscal validators: the 44-digit access key and the fields read from it, IBGE
 * municipality codes, and Pernambuco state registrations in both formats, each tried on good
 * values and near misses.
 */
#include "util/verificadores.h"

#include <gtest/gtest.h>

namespace fiscalis {
namespace {

TEST(Verificadores, ChaveDeAcesso) {
    const std::string boa = "26261111222333000181550010000001231000001235";
    EXPECT_TRUE(ChaveDeAcessoValida(boa));
    // Changing only the final check digit must fail the key.
    EXPECT_FALSE(ChaveDeAcessoValida(boa.substr(0, 43) + "6"));
    // A missing digit, or a letter in place of one, also fails.
    EXPECT_FALSE(ChaveDeAcessoValida(boa.substr(0, 43)));
    EXPECT_FALSE(ChaveDeAcessoValida(boa.substr(0, 42) + "A5"));
    // Remainders 0 and 1 give the digit 0.
    EXPECT_TRUE(ChaveDeAcessoValida("26240111444777000161550020000005551000005554"));
    const auto partes = PartesDe(boa);
    EXPECT_EQ(partes.modelo, "55");
    EXPECT_EQ(partes.serie, "001");
    EXPECT_EQ(partes.numero, "000000123");
}

TEST(Verificadores, Municipio) {
    for (const char* bom : {"2611606", "2604106", "3550308", "5300108", "2611533"})
        EXPECT_TRUE(MunicipioValido(bom)) << bom;  // 2611533 is one of IBGE's exceptions
    // Rejects a wrong check digit, six or eight digits, a letter and the empty string.
    for (const char* ruim : {"2611607", "261160", "26116060", "26116a6", ""})
        EXPECT_FALSE(MunicipioValido(ruim)) << ruim;
}

TEST(Verificadores, InscricaoEstadualDePernambuco) {
    // e-Fisco (9 digits) and the older CACEPE (14).
    for (const char* boa : {"032141840", "18100100000049"})
        EXPECT_TRUE(InscricaoEstadualPEValida(boa)) << boa;
    for (const char* ruim : {"032141841", "032141850", "18100100000048", "03214184", ""})
        EXPECT_FALSE(InscricaoEstadualPEValida(ruim)) << ruim;
}

}  // namespace
}  // namespace fiscalis
