/*
 * Checks the text helpers: digit extraction, left and right cuts counted in characters, trimming
 * and SQL quoting.
 */
#include "util/texto.h"

#include <gtest/gtest.h>

namespace fiscalis {
namespace {

TEST(Texto, SomenteNumeros) {
    EXPECT_EQ(SomenteNumeros("12.345.678/0001-95"), "12345678000195");
    EXPECT_EQ(SomenteNumeros("abc"), "");
    EXPECT_EQ(SomenteNumeros(""), "");
    // Only the ASCII digits 0 to 9 are kept.
    EXPECT_EQ(SomenteNumeros(" 1 a²2³ "), "12");  // superscripts are not digits
}

TEST(Texto, DireitaEEsquerdaContamCaracteres) {
    struct Caso {
        const char* texto;
        std::size_t n;
        const char* direita;
        const char* esquerda;
    };
    // Counts are in characters, not bytes: the last two of "açãoé" are "oé". A count past the
    // length gives the whole text.
    const Caso casos[] = {
        {"abcdef", 8, "abcdef", "abcdef"},
        {"abcdef", 6, "abcdef", "abcdef"},
        {"abcdef", 3, "def", "abc"},
        {"abcdef", 0, "", ""},
        {"", 3, "", ""},
        {"açãoé", 2, "oé", "aç"},
        {"00000000123C", 8, "0000123C", "00000000"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Direita(c.texto, c.n), c.direita) << c.texto << " " << c.n;
        EXPECT_EQ(Esquerda(c.texto, c.n), c.esquerda) << c.texto << " " << c.n;
    }
}

TEST(Texto, TiraEspacosGuardaOsDeDentro) {
    EXPECT_EQ(TiraEspacos("  Rua das Flores \t\r\n"), "Rua das Flores");
    // Control characters at either end are trimmed like blanks.
    EXPECT_EQ(TiraEspacos("\x01x\x1f"), "x");
    EXPECT_EQ(TiraEspacos("   "), "");
    EXPECT_EQ(TiraEspacos(" ção "), "ção");
}

TEST(Texto, AspasSQLDobraAsAspas) {
    EXPECT_EQ(AspasSQL("Olho d'Água"), "'Olho d''Água'");
    EXPECT_EQ(AspasSQL(""), "''");
    // Each single quote is doubled and the whole is wrapped in quotes, so a quote in the input
    // cannot end the literal.
    EXPECT_EQ(AspasSQL("'; drop table x; --"), "'''; drop table x; --'");
}

}  // namespace
}  // namespace fiscalis
