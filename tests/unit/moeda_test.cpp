/*
 * Checks Moeda, a fixed-point amount held in ten-thousandths, and the text formatting around it.
 * FormataValor rounds ties away from zero at the asked number of places, while DeTexto, DeEscalado
 * and Divide round ties to the even neighbour at the fourth place. Text that is not one number,
 * and values past the int64 range, raise ErroConversao.
 */
#include "util/moeda.h"

#include <gtest/gtest.h>

#include <clocale>

namespace fiscalis {
namespace {

TEST(FormataValor, TabelaDeCasos) {
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    // Ties go away from zero for either sign: 2,675 gives 2,68 and -2,675 gives -2,68, and 0,125
    // gives 0,13 rather than the even 0,12. A negative that rounds to zero prints with no sign.
    const Caso casos[] = {
        {"1234,5", "1234,50"},
        {"1234.5", "1234,50"},
        {"0", "0,00"},
        {"", "0,00"},
        {"-3", "-3,00"},
        {"2,675", "2,68"},
        {"-2,675", "-2,68"},
        {"0,125", "0,13"},
        {"0,004", "0,00"},
        {"-0,004", "0,00"},
        {"1000000", "1000000,00"},
        {"-0,5", "-0,50"},
        {"99999999,999", "100000000,00"},
        {"0,005", "0,01"},
        {"-0,005", "-0,01"},
        {"1,005", "1,01"},
        {"1,0049999", "1,00"},
        {"9,995", "10,00"},
        {"922337203685477,5807", "922337203685477,58"},
        {" 7 ", "7,00"},
        {"+1", "1,00"},
    };
    for (const auto& c : casos) EXPECT_EQ(FormataValor(c.entrada, ',', 2), c.saida) << c.entrada;
}

TEST(FormataValor, OutrasCasasESeparador) {
    EXPECT_EQ(FormataValor("2,5", ',', 4), "2,5000");
    EXPECT_EQ(FormataValor("2,5", '.', 2), "2.50");
    // With zero places no separator is written: 2,5 rounds to 3 and -2,4 to -2.
    EXPECT_EQ(FormataValor("2,5", ',', 0), "3");
    EXPECT_EQ(FormataValor("-2,4", ',', 0), "-2");
}

TEST(FormataValor, TextoQueNaoENumeroFalha) {
    // Mixed or repeated separators, a lone sign or separator, a trailing letter and an inner blank
    // all throw.
    for (const char* t : {"1.234,5", "abc", "1,2,3", "-", ",", "12a", "1 2"})
        EXPECT_THROW(FormataValor(t, ',', 2), ErroConversao) << t;
}

TEST(FormataValor, NaoDependeDoLocaleDoProcesso) {
    const char* anterior = std::setlocale(LC_NUMERIC, nullptr);
    const std::string guardado = anterior ? anterior : "C";
    // The checks run only when one of these locales is installed; the saved LC_NUMERIC name is
    // restored either way.
    if (std::setlocale(LC_NUMERIC, "pt_BR.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(FormataValor("1234.5", ',', 2), "1234,50");
        EXPECT_EQ(FormataValor(Moeda::DeTexto("2,5")), "2,50");
    }
    std::setlocale(LC_NUMERIC, guardado.c_str());
}

TEST(Moeda, DeTextoArredondaParaOParNaQuartaCasa) {
    struct Caso {
        const char* texto;
        std::int64_t decimilesimos;
    };
    // 0,00015 is 1,5 ten-thousandths and goes to the even 2, while 0,00005 is 0,5 and goes to 0;
    // the largest text maps exactly to INT64_MAX.
    const Caso casos[] = {
        {"1", 10000},         {"-3", -30000},
        {"1234,5", 12345000}, {"0,00005", 0},
        {"0,00015", 2},       {"0,000151", 2},
        {"-0,00015", -2},     {"2,49995", 25000},
        {"1e2", 1000000},     {"922337203685477,5807", INT64_MAX},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Moeda::DeTexto(c.texto).Decimilesimos(), c.decimilesimos) << c.texto;
    // Just past the largest amount that fits.
    EXPECT_THROW(Moeda::DeTexto("922337203685478"), ErroConversao);
    EXPECT_THROW(Moeda::DeTexto("x"), ErroConversao);
}

TEST(Moeda, DeEscaladoConverteQualquerEscala) {
    EXPECT_EQ(Moeda::DeEscalado(15, 1).Texto(), "1,5");
    EXPECT_EQ(Moeda::DeEscalado(123456789, 8).Texto(), "1,2346");  // 1,23456789
    EXPECT_EQ(Moeda::DeEscalado(125, 6).Decimilesimos(), 1);       // 0,000125 -> 0,0001
    // 125 at scale 6 is 1,25 ten-thousandths and 135 is 1,35, so both fall to 1 with no tie
    // involved.
    EXPECT_EQ(Moeda::DeEscalado(135, 6).Decimilesimos(), 1);       // 0,000135 -> 0,0001
    EXPECT_EQ(Moeda::DeEscalado(-150, 6).Decimilesimos(), -2);     // ties to even
    EXPECT_EQ(Moeda::DeEscalado(7, 0).Texto(), "7");
    // At scale 0 the value must be multiplied by 10000 to become ten-thousandths, which overflows.
    EXPECT_THROW(Moeda::DeEscalado(INT64_MAX, 0), ErroConversao);
}

TEST(Moeda, ProdutosEQuocientesExatos) {
    const auto m = [](const char* t) { return Moeda::DeTexto(t); };
    EXPECT_EQ(Divide(m("10"), m("3")).Texto(), "3,3333");
    EXPECT_EQ(FormataValor(Divide(m("10"), m("3"))), "3,33");
    EXPECT_EQ(Multiplica(m("3,3333"), m("3")).Texto(), "9,9999");
    // The product keeps four places, 9,9999, and only the two-place format rounds it up to 10,00.
    EXPECT_EQ(FormataValor(Multiplica(m("3,3333"), m("3"))), "10,00");
    EXPECT_EQ(MultiplicaDivide(m("100"), m("5"), m("100")).Texto(), "5");
    EXPECT_EQ(MultiplicaDivide(m("100"), m("17"), m("100")).Texto(), "17");
    EXPECT_EQ(Divide(m("0,0001"), m("2")).Decimilesimos(), 0);  // 0,00005 -> even
    EXPECT_EQ(Divide(m("0,0003"), m("2")).Decimilesimos(), 2);  // 0,00015 -> even
    // Division by zero raises std::domain_error, not ErroConversao.
    EXPECT_THROW(Divide(m("1"), m("0")), std::domain_error);
}

TEST(Moeda, TextoEOperacoes) {
    EXPECT_EQ(Moeda().Texto(), "0");
    EXPECT_EQ(Moeda::DeTexto("-0,5").Texto(), "-0,5");
    const Moeda total = Moeda::DeTexto("100") + Moeda::DeTexto("5") + Moeda::DeTexto("2") +
                        Moeda::DeTexto("1") - Moeda::DeTexto("8");
    EXPECT_EQ(FormataValor(total), "100,00");
    EXPECT_EQ(FormataQuatroDecimais(Moeda::DeTexto("2,5")), "2,5000");
    EXPECT_EQ(FormataQuatroDecimais(Moeda::DeTexto("3")), "3,0000");
    // Addition past INT64_MAX raises instead of wrapping.
    EXPECT_THROW(Moeda::DeDecimilesimos(INT64_MAX) + Moeda::DeDecimilesimos(1), ErroConversao);
}

}  // namespace
}  // namespace fiscalis
