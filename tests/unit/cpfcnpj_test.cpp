#include "util/cpfcnpj.h"

#include <gtest/gtest.h>

namespace fiscalis {
namespace {

TEST(CPFCNPJ, Validacao) {
    struct Caso {
        const char* texto;
        bool valido;
    };
    const Caso casos[] = {
        {"52998224725", true},        // CPF, bare digits
        {"529.982.247-25", true},     // with mask
        {"  529.982.247-25 ", true},  // with blanks around
        {"11222333000181", true},     // CNPJ, bare
        {"11.222.333/0001-81", true},
        {"11111111111", false},  // eleven equal digits add up but are refused
        {"00000000000", false},
        {"00000000000000", false},  // fourteen zeros
        {"11111111111111", false},  // fails on its check digits
        {"529982247", false},
        {"529982247251", false},   // 12 digits
        {"5299822472512", false},  // 13 digits
        {"52998224724", false},    // first check digit right, second wrong
        {"52998224735", false},    // first wrong
        {"11222333000182", false},
        {"", false},
        {"abc", false},
    };
    for (const auto& c : casos) EXPECT_EQ(ValidaCPFCNPJ(c.texto), c.valido) << c.texto;
}

TEST(CPFCNPJ, Mascaras) {
    EXPECT_EQ(FormataCPFCNPJ("11222333000181"), "11.222.333/0001-81");
    EXPECT_EQ(FormataCPFCNPJ("52998224725"), "529.982.247-25");
    EXPECT_EQ(FormataCPFCNPJ("1234"), "123.4.-");
    EXPECT_EQ(FormataCPFCNPJ("123456789012"), "123.456.789-01");
    EXPECT_EQ(FormataCPFCNPJ(""), "");
}

}  // namespace
}  // namespace fiscalis
