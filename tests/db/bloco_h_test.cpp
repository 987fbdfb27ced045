// Block H: the inventory at one date.
#include <gtest/gtest.h>

#include "geracao_teste.h"
#include "sef/verificador.h"

namespace fiscalis {
namespace {

using teste::Campos;
using teste::LinhasDe;

class BlocoH : public ::testing::Test, public teste::GeracaoTeste {
  protected:
    // The emitter row is inserted in the constructor, so every test, and every file generated
    // within it, starts with one.
    BlocoH() { InsereEmitente(); }
    // Generates an inventory file with the given IPI indicator (cbxIPI) and fails the test unless
    // it was generated without problems and with a correct structure. It returns only the block H
    // lines, in file order.
    std::vector<std::string> BlocoDoArquivo(int ipi) {
        auto p = Base(TipoArquivo::Inventario);
        p.cbxIPI = ipi;
        const auto r = Gera(p);
        EXPECT_TRUE(r.gerado) << r.erro;
        EXPECT_FALSE(r.ComProblemas());
        EXPECT_TRUE(teste::EstruturaCorreta(pasta / "saida.txt"));
        std::vector<std::string> h;
        // rfind from position 0 matches only a prefix, so this keeps the lines that start with |H.
        for (const auto& l : Linhas())
            if (l.rfind("|H", 0) == 0) h.push_back(l);
        return h;
    }
    // An item with its type, NCM and one stock entry before the inventory date.
    void Item(const std::string& codigo, int tipo, const std::string& ncm, const char* qtd,
              const char* custo) {
        // The counter is static, so movement ids keep rising across every test in the run and each
        // inserted movement gets a new key.
        static int movimento = 0;
        // The quantity and cost are spliced in unquoted, as SQL numbers. The movement is dated
        // 2023-01-10, before the 31/12/2023 inventory date seen in H020.
        banco.Executa(
            "insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM, "
            "TIPO_ITEM) values ('" +
            codigo + "', 'Item " + codigo + "', '" + ncm + "', " + std::to_string(tipo) +
            ");"
            "insert into TB_EST_MOVIMENTO values (" +
            std::to_string(++movimento) + ", '" + codigo + "', '2023-01-10', " + qtd + ", " +
            custo + ")");
    }
};

TEST_F(BlocoH, SemItensSoAberturaEFechamento) {
    // A zero quantity leaves nothing to list, so H001 carries indicator 1 and H990 counts just its
    // two lines.
    Item("1", 0, "10063021", "0", "5");  // nothing in stock
    EXPECT_EQ(BlocoDoArquivo(1), (std::vector<std::string>{"|H001|1|", "|H990|2|"}));
}

TEST_F(BlocoH, TiposPorIndicadorDeIPI) {
    Item("10", 0, "10063021", "3", "2.5");
    Item("11", 1, "84713012", "1", "10");
    Item("12", 2, "48191000", "2", "1");
    Item("16", 6, "39232190", "4", "0.25");
    Item("17", 7, "48025610", "5", "1");
    Item("99", 99, "", "1", "3");
    struct Caso {
        int ipi;
        std::vector<std::string> tipos;  // H030 field 4, in item order
        std::size_t h060;
    };
    // With IPI 1 only three of the six items reach H030. With IPI 0 all six do, and the item types
    // 2, 6 and 7 come out as 5, 2 and 8.
    const Caso casos[] = {
        {1, {"0", "8", "9"}, 0},
        {0, {"0", "1", "5", "2", "8", "9"}, 5},  // the item without NCM has no H060
    };
    for (const auto& c : casos) {
        const auto h = BlocoDoArquivo(c.ipi);
        auto h030 = LinhasDe(h, "H030");
        // Sorting by field 5, the zero-padded item code, gives item order whatever order the lines
        // were written in; the padding makes string order match numeric order.
        std::sort(h030.begin(), h030.end(),
                  [](const auto& a, const auto& b) { return Campos(a)[5] < Campos(b)[5]; });
        std::vector<std::string> tipos;
        for (const auto& l : h030) tipos.push_back(Campos(l)[3]);
        EXPECT_EQ(tipos, c.tipos) << "IPI " << c.ipi;
        EXPECT_EQ(LinhasDe(h, "H060").size(), c.h060);
        // H990 counts every block H line, itself included.
        EXPECT_EQ(h.back(), "|H990|" + std::to_string(h.size()) + "|");
        if (c.h060) {
            EXPECT_EQ(Campos(h[h.size() - 2])[0], "H060");  // after H050
        }
    }
}

TEST_F(BlocoH, ValoresETotais) {
    Item("1234", 0, "10063021", "3", "2.5");
    Item("2", 0, "10063021", "1.5", "3.3333");
    const auto h = BlocoDoArquivo(1);
    const auto h030 = LinhasDe(h, "H030");
    ASSERT_EQ(h030.size(), 2u);
    const auto um = std::find_if(h030.begin(), h030.end(),
                                 [](const auto& l) { return Campos(l)[5] == "00001234"; });
    ASSERT_NE(um, h030.end());
    // Quantity and unit cost keep four decimals and the value two, with commas as separators: 3 ×
    // 2,5 = 7,50.
    EXPECT_EQ(*um, "|H030|0|0000001E|0|10063021|00001234||2,5000|3,0000|7,50|||||||");
    // 1,5 × 3,3333 = 4,99995, cast to four decimals by the database: 5,0000 -> 5,00.
    EXPECT_EQ(LinhasDe(h, "H020").at(0), "|H020|0|31122023|12,50|||||||||");
    // H040 and H050 repeat the H020 total: 7,50 + 5,00 = 12,50.
    EXPECT_EQ(LinhasDe(h, "H040").at(0), "|H040|0|12,50|");
    EXPECT_EQ(LinhasDe(h, "H050").at(0), "|H050|0|12,50|");
    // The seven lines are H001, H020, two H030, H040, H050 and H990.
    EXPECT_EQ(h.back(), "|H990|7|");
}

TEST_F(BlocoH, CadaArquivoComSeuTotal) {
    Item("1", 0, "10063021", "2", "10");
    EXPECT_EQ(LinhasDe(BlocoDoArquivo(1), "H040").at(0), "|H040|0|20,00|");
    // Each generation reads the database as it is at that moment, so one more unit at 10 takes the
    // total from 20,00 to 30,00.
    banco.Executa("insert into TB_EST_MOVIMENTO values (100, '1', '2023-02-01', 1, 10)");
    EXPECT_EQ(LinhasDe(BlocoDoArquivo(1), "H040").at(0), "|H040|0|30,00|");
}

}  // namespace
}  // namespace fiscalis
