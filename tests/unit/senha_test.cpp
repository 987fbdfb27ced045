#include "db/senha.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace fiscalis {
namespace {

TEST(Senha, IdaEVolta) {
    for (const char* senha : {"c95e7780", "a", "Ação-Ü ß", "masterkey", "123 456", "€uro",
                              "0123456789012345678901234567890123456789012345678901234567890123"}) {
        const std::string guardada = EmbaralhaSenha(senha);
        EXPECT_EQ(guardada.size() % 5, 0u);
        EXPECT_EQ(guardada.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(DesembaralhaSenha(guardada), senha) << senha;
    }
}

TEST(Senha, OUltimoGrupoDaOPrimeiroCaractere) {
    const std::string ab = EmbaralhaSenha("ab");
    EXPECT_EQ(DesembaralhaSenha(ab.substr(0, 5) + ab.substr(5)), "ab");
    // Two groups: k=0 holds 'b', k=1 holds 'a'; n=2.
    EXPECT_EQ(std::stoi(ab.substr(0, 5)), 'b' * 347 + 31 * 1 + 7 * 2);
    EXPECT_EQ(std::stoi(ab.substr(5, 5)), 'a' * 347 + 31 * 2 + 7 * 2);
}

TEST(Senha, LeituraParaNoPrimeiroGrupoInvalido) {
    const std::string abc = EmbaralhaSenha("abc");
    EXPECT_EQ(DesembaralhaSenha(""), "");
    EXPECT_EQ(DesembaralhaSenha(abc + "12"), "abc");  // a shorter rest is ignored
    EXPECT_EQ(DesembaralhaSenha("1234"), "");
    // Groups after the first are read with the whole count; a bad one stops there.
    std::string quebrada = abc;
    quebrada[7] = 'x';
    EXPECT_EQ(DesembaralhaSenha(quebrada), "c");
    EXPECT_EQ(DesembaralhaSenha("abcde"), "");
}

TEST(Senha, EmbaralharRecusa) {
    EXPECT_THROW(EmbaralhaSenha(""), std::invalid_argument);
    EXPECT_THROW(EmbaralhaSenha("日本"), std::invalid_argument);
    EXPECT_THROW(EmbaralhaSenha(std::string(65, 'a')), std::invalid_argument);
}

}  // namespace
}  // namespace fiscalis
