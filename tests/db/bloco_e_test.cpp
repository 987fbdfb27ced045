// Block E: book entries, daily summaries, reductions, utility and transport
// purchases.
#include <gtest/gtest.h>

#include <map>

#include "geracao_teste.h"
#include "sef/verificador.h"

namespace fiscalis {
namespace {

using teste::Campos;
using teste::LinhasDe;

// Fixture for the block E tests. As in block C, it generates the SEF file in both forms and
// expects the same bytes; here it also expects no failures and returns only the lines starting
// with |E.
class BlocoE : public ::testing::Test, public teste::GeracaoTeste {
  protected:
    BlocoE() { InsereEmitente(); }
    // ipi defaults to 1, which leaves the IPI fields empty; passing 0 fills them.
    std::vector<std::string> Arquivo(int ipi = 1) {
        auto p = Base(TipoArquivo::SEF);
        p.cbxIPI = ipi;
        p.consultasPorPai = true;  // the ERP's own per-parent statements give the same file
        Gera(p, "por-pai.txt");
        p.consultasPorPai = false;
        resultado = Gera(p);
        EXPECT_TRUE(teste::LeArquivo(pasta / "saida.txt") ==
                    teste::LeArquivo(pasta / "por-pai.txt"));
        EXPECT_TRUE(resultado.gerado) << resultado.erro;
        EXPECT_FALSE(resultado.ComFalhas());
        EXPECT_TRUE(teste::EstruturaCorreta(pasta / "saida.txt"));
        std::vector<std::string> e;
        for (const auto& l : Linhas())
            if (l.rfind("|E", 0) == 0) e.push_back(l);
        return e;
    }
    ResultadoGeracao resultado;
};

TEST_F(BlocoE, PeriodoVazio) {
    // An empty period gives E001 with 1 and an E990 counting those two lines.
    EXPECT_EQ(Arquivo(), (std::vector<std::string>{"|E001|1|", "|E990|2|"}));
}

TEST_F(BlocoE, UmDocumentoComDoisGrupos) {
    banco.Executa(R"(
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, NF_SERIE, NF_NUMERO, DT_EMISSAO, DT_SAIDA,
          STATUS, STATUS_NFE, CHV_NFE, IND_PGTO, VLR_TOTAL, VLR_BC_ICMS, VLR_ICMS, VLR_ISS)
          values (1, 123, '1', '1', 77, '2024-01-10', '2024-01-11', 'N', '100', 'K1', '0', 500, 100, 18, 0.01);
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, NUM_ITEM, VLR_TOTAL, CFOP, VLR_BC_ICMS, ALIQ_ICMS, VLR_ICMS)
          values (1, 1, 1, 100, '5102', 100, 18, 18);
        insert into TB_NFV_ITEM_ISS (ID_NFVITEM, ALIQ_ISS, VLR_ISS) values (1, 5, 2.5);
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, NUM_ITEM, VLR_TOTAL, CFOP) values (2, 1, 2, 400, '5102');
    )");
    // The document gives one E020 and two E025, so E990 counts 5 together with E001 and itself.
    const auto e = Arquivo();
    EXPECT_EQ(e.front(), "|E001|1|");
    // Participant 123 becomes 0000123C, model 1 becomes 01, and the date written is DT_SAIDA,
    // 11012024.
    EXPECT_EQ(LinhasDe(e, "E020"),
              std::vector<std::string>{"|E020|1|0|0000123C|01|00|1|77|K1||11012024||SP10||1|"
                                       "500,00|500,00|100,00|18,00|0,00|||||||||||"});
    // The two E025 lines are sorted so their order does not matter. Only the first item has ISS
    // (2,50) and ICMS values; the second has an empty aliquota.
    auto e025 = LinhasDe(e, "E025");
    std::sort(e025.begin(), e025.end());
    EXPECT_EQ(e025, (std::vector<std::string>{
                        "|E025|100,00|2,50|5102|100,00|18,00|18,00|0,00|0,00|||||||||",
                        "|E025|400,00|0,00|5102|0,00||0,00|0,00|0,00|||||||||"}));
    EXPECT_EQ(e.back(), "|E990|5|");
}

TEST_F(BlocoE, SituacoesParticipantesModelosEIPI) {
    banco.Executa(R"(
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, NF_NUMERO, DT_EMISSAO, DT_SAIDA, STATUS, STATUS_NFE, CHV_NFE, IND_PGTO)
          values (2, 1, '55', 2, '2024-01-10', '2024-01-10', 'C', '100', 'K2', '2');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, NF_NUMERO, DT_EMISSAO, DT_SAIDA, STATUS, STATUS_NFE, CHV_NFE)
          values (3, 1, '55', 3, '2024-01-10', '2024-01-10', 'X', '100', 'K3');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, NF_NUMERO, DT_EMISSAO, DT_SAIDA, STATUS, STATUS_NFE, CHV_NFE,
          VLR_IPI, VLR_BC_IPI)
          values (4, 1, '55', 4, '2024-01-10', '2024-01-10', 'N', '301', 'K4', 10, 100);
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, NUM_ITEM, VLR_TOTAL, CFOP, VLR_IPI, VLR_BC_IPI)
          values (4, 4, 1, 100, '5102', 10, 100);
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, NF_NUMERO, DT_EMISSAO, DT_SAIDA, STATUS, STATUS_NFE, IND_PGTO)
          values (5, 1, '55', 5, '2024-01-10', '2024-01-10', 'N', '100', '');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_NUMERO, DT_EMISSAO, DT_ENTRADA, STATUS, IND_PGTO)
          values (1, 123456789, '1A', 6, '2024-01-05', '2024-01-08', 'N', '1');
        insert into TB_NFC_ITEM (ID_NFCITEM, ID_NFCOMPRA, NUM_ITEM, VLR_TOTAL, CFOP, CANCELADO) values (1, 1, 1, 30, '1102', 'S');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_NUMERO, DT_ENTRADA, STATUS)
          values (2, 9, '55', 7, '2024-01-08', 'S');
    )");
    for (int ipi : {0, 1}) {
        const auto e = Arquivo(ipi);
        std::map<std::string, std::vector<std::string>> por;  // by number (field 8)
        // Lines are keyed by number: sales 2 to 5 and purchase 6. Sale 3, with status X, is
        // written here, unlike block C's status X.
        for (const auto& l : LinhasDe(e, "E020")) por[Campos(l)[7]] = Campos(l);
        ASSERT_EQ(por.size(), 5u);  // the purchase under review is left out
        // Situation (6), key (9), entry code (13), payment (15).
        const auto campos = [&](const std::string& n) {
            const auto& f = por[n];
            return std::vector<std::string>{f[5], f[8], f[12], f[14]};
        };
        // Status C gives 90 with the key kept, and IND_PGTO 2 gives 0. Status X gives 81 with the
        // key cleared, STATUS_NFE 301 gives 80, and a NULL or empty IND_PGTO gives 1.
        EXPECT_EQ(campos("2"), (std::vector<std::string>{"90", "K2", "OP00", "0"}));
        EXPECT_EQ(campos("3"), (std::vector<std::string>{"81", "", "OP00", "1"}));
        EXPECT_EQ(campos("4"), (std::vector<std::string>{"80", "K4", "OP00", "1"}));
        EXPECT_EQ(campos("5")[3], "1");
        // Supplier 123456789 keeps its last seven digits, giving 3456789F, and model 1A is written
        // 01. Field 9 is DT_EMISSAO, and IND_PGTO 1 gives 2.
        const auto& compra = por["6"];
        EXPECT_EQ(std::vector<std::string>(compra.begin() + 1, compra.begin() + 5),
                  (std::vector<std::string>{"0", "1", "3456789F", "01"}));
        EXPECT_EQ(compra[9], "05012024");
        EXPECT_EQ(compra[14], "2");
        // IPI, fields 26 and 27 of E020 and 12 and 13 of E025.
        const std::vector<std::string> ipiE020 = {por["4"][25], por["4"][26], por["5"][25],
                                                  por["5"][26]};
        // Sale 5 has no IPI, so with ipi 0 it gets 0,00 rather than empty fields.
        EXPECT_EQ(ipiE020, ipi == 0 ? (std::vector<std::string>{"100,00", "10,00", "0,00", "0,00"})
                                    : (std::vector<std::string>{"", "", "", ""}));
        // The only E025 lines are the purchase's cancelled item, written with CFOP 0000, and sale
        // 4's item.
        for (const auto& l : LinhasDe(e, "E025")) {
            const auto f = Campos(l);
            if (f[3] == "0000") {       // the cancelled item of the purchase
                EXPECT_EQ(f[15], "0");  // entry side, from the CFOP 1102
                EXPECT_EQ(f[11], ipi == 0 ? "0,00" : "");
            } else {
                EXPECT_EQ(f[3], "5102");
                EXPECT_EQ(f[15], "");
                EXPECT_EQ(f[11], ipi == 0 ? "100,00" : "");
                EXPECT_EQ(f[12], ipi == 0 ? "10,00" : "");
            }
        }
    }
}

TEST_F(BlocoE, ResumosDiariosDasNotasManuais) {
    banco.Executa(R"(
        insert into TB_NFMANUAL values (1, 1, '02', 'D1', 100, '2024-01-10', '00');
        insert into TB_NFMANUAL_ITEM values (1, 1, 'A', 1, 10, 0, 0, 0, 0, 10, 17, 1.7, '000', '5102');
        insert into TB_NFMANUAL values (2, 1, '02', 'D1', 101, '2024-01-10', '02');
        insert into TB_NFMANUAL_ITEM values (2, 2, 'A', 1, 20, 0, 0, 0, 0, 20, 17, 3.4, '000', '5102');
        insert into TB_NFMANUAL values (3, 1, '02', 'D2', 103, '2024-01-10', '00');
        insert into TB_NFMANUAL_ITEM values (3, 3, 'A', 1, 30, 0, 0, 0, 0, 30, 17, 5.1, '000', '5102');
        insert into TB_NFMANUAL_ITEM values (4, 3, 'B', 1, 5, 0, 0, 0, 0, 5, 17, -1, '000', '5102');
        insert into TB_NFMANUAL values (4, 1, '02', 'D1', 104, '2024-01-11', '00');
        insert into TB_NFMANUAL values (5, 1, '02', 'D1', 105, '2024-01-12', '00');
        insert into TB_NFMANUAL_ITEM values (5, 5, 'A', 1, 8, 0, 0, 0, 0, 0, 0, 0, '040', '5102');
    )");
    std::vector<std::string> resumos;
    for (const auto& l : Arquivo())
        if (l.rfind("|E05", 0) == 0) resumos.push_back(l);
    // On 10 January, notes 100 to 103 of series D1 and D2 give one E050 with series D2. Its 45,00
    // is 10 + 30 + 5, leaving out note 101 (situation 02), and 6,80 is 1,70 + 5,10. Note 104 has
    // no items and gets zeros; note 105's item, with base 0, gets an E055 with an empty aliquota.
    EXPECT_EQ(resumos, (std::vector<std::string>{
                           "|E050|02||D2||100|103|10012024|SP10||45,00|40,00|6,80||||",
                           "|E055|65,00|5102|65,00|17,00|9,20||||",
                           "|E050|02||D1||104|104|11012024|SP10||0,00|0,00|0,00||||",  // no items
                           "|E050|02||D1||105|105|12012024|SP10||8,00|0,00|0,00||||",
                           "|E055|8,00|5102|0,00||0,00||||",
                       }));
}

class Reducoes : public BlocoE {
  protected:
    // A reduction with its totalizers, and the coupon items its E065 reads.
    void Reducao(int id, const std::string& bruto,
                 const std::vector<std::pair<std::string, std::string>>& totalizadores,
                 const std::vector<std::pair<std::string, std::string>>& itens = {}) {
        // Printer and reduction share the id, and the serial is BE0 followed by it. Every
        // reduction has the same date and counters, with totals 1000 and 1167 and the given bruto.
        std::string sql = "insert into TB_IFS values (" + std::to_string(id) + ", 'BE0" +
                          std::to_string(id) + "', " + std::to_string(id) + ");" +
                          "insert into TB_REDUCAOZ values (" + std::to_string(id) + ", " +
                          std::to_string(id) + ", '2024-01-15', 2, 50, 100, 110, 1000, 1167, " +
                          bruto + ");";
        for (const auto& [codigo, valor] : totalizadores)
            sql += "insert into TB_REDUCAOZ_TOTALP values (" + std::to_string(id) + ", '" + codigo +
                   "', " + valor + ");";
        // The coupon is inserted only when there are items. Each item has unit value and quantity
        // 1, and an id of id * 100 + n, which is unique across reductions while n stays below 100.
        if (!itens.empty())
            sql += "insert into TB_CUPOM (ID_CUPOM, ID_IFS, COO, DT_CUPOM, VLR_TOTAL) values (" +
                   std::to_string(id) + ", " + std::to_string(id) + ", 100, '2024-01-15', 1);";
        int n = 0;
        for (const auto& [codigo, aliquota] : itens) {
            ++n;
            sql +=
                "insert into TB_CUPOM_ITEM (ID_ITEMCUP, ID_CUPOM, NUM_ITEM, VLR_UNIT, QTD_ITEM, "
                "CFOP, ALI_ICM, COD_TOTALP) values (" +
                std::to_string(id * 100 + n) + ", " + std::to_string(id) + ", " +
                std::to_string(n) + ", 1, 1, '5102', " + aliquota + ", '" + codigo + "');";
        }
        banco.Executa(sql);
    }
};

TEST_F(Reducoes, TotalizadoresEValoresPorAliquota) {
    // In reduction 1's E060, 160,00 is the bruto 167 less Can-T's 5 and DT's 2. 17,00 is 17% of
    // the 100 under 01T1700, followed by I1's 10 and F1's 50.
    Reducao(1, "167", {{"01T1700", "100"}, {"F1", "50"}, {"I1", "10"}, {"Can-T", "5"}, {"DT", "2"}},
            {{"01T1700", "17"}, {"F1", "0"}, {"I1", "0"}});
    Reducao(2, "100", {{"AS", "3"}, {"DS", "4"}, {"FS1", "5"}, {"01S0500", "6"}, {"XYZ", "7"}});
    Reducao(3, "200", {{"01T1700", "100"}, {"02T0700", "100"}},
            {{"01T1700", "17"}, {"02T0700", "7"}});
    const auto e = Arquivo();
    const auto e060 = LinhasDe(e, "E060");
    ASSERT_EQ(e060.size(), 3u);
    EXPECT_EQ(e060[0],
              "|E060|2D|1|BE01|2|50|15012024|100|110|1000,00|1167,00|167,00|5,00|2,00|0,00|0,00|"
              "160,00|100,00|17,00|10,00|0,00|50,00||");
    // 85,00 is the bruto 100 less DS's 4 and the ISS of 5 + 6 = 11.
    const auto dois = Campos(e060[1]);
    // AS adds nothing, DS is a discount, FS1 and 01S0500 are ISS, XYZ nothing.
    EXPECT_EQ(std::vector<std::string>(dois.begin() + 11, dois.begin() + 17),
              (std::vector<std::string>{"100,00", "0,00", "4,00", "0,00", "11,00", "85,00"}));
    // Reduction 3 sums its two taxed totalizers, 100 + 100 = 200, and their ICMS, 17 + 7 = 24.
    const auto tres = Campos(e060[2]);
    EXPECT_EQ(tres[17], "200,00");
    EXPECT_EQ(tres[18], "24,00");

    // Each E065 goes under the last E060 seen; the counter starts at -1, so the first E060 brings
    // it to 0.
    std::vector<std::vector<std::string>> e065PorReducao(3);
    int atual = -1;
    for (const auto& l : e) {
        if (l.rfind("|E060|", 0) == 0) ++atual;
        if (l.rfind("|E065|", 0) == 0) e065PorReducao[static_cast<std::size_t>(atual)].push_back(l);
    }
    // Reduction 1 gives one E065 per item totalizer: 01T1700 on 5102, F1 on 5405 with 50,00 and no
    // tax, and I1 on 5102 with zeros.
    auto um = e065PorReducao[0];
    std::sort(um.begin(), um.end());
    EXPECT_EQ(um, (std::vector<std::string>{"|E065|5102|0,00|0,00|0,00||",  // I1 as I_N
                                            "|E065|5102|100,00|17,00|17,00||",
                                            "|E065|5405|50,00|0,00|0,00||"}));
    // Reduction 2 was inserted without coupon items, so it has no E065.
    EXPECT_TRUE(e065PorReducao[1].empty());
    auto duas = e065PorReducao[2];
    std::sort(duas.begin(), duas.end());
    // Each of reduction 3's E065 lines carries 200,00; 34,00 and 14,00 are 17% and 7% of it.
    EXPECT_EQ(duas, (std::vector<std::string>{"|E065|5102|200,00|17,00|34,00||",
                                              "|E065|5102|200,00|7,00|14,00||"}));
}

// Generation is called directly because Arquivo would expect success. The aliquota 01TAB00 must
// stop the run with an error naming reduction 7 and the code, and saida.txt must keep its earlier
// content.
TEST_F(Reducoes, AliquotaIlegivelParaORunSemDeixarArquivo) {
    Reducao(7, "100", {{"01TAB00", "100"}});
    teste::GravaArquivo(pasta / "saida.txt", "anterior");
    const auto r = Gera(Base(TipoArquivo::SEF));
    EXPECT_FALSE(r.gerado);
    EXPECT_NE(r.erro.find("Redução Z 7"), std::string::npos) << r.erro;
    EXPECT_NE(r.erro.find("01TAB00"), std::string::npos) << r.erro;
    EXPECT_EQ(teste::LeArquivo(pasta / "saida.txt"), "anterior");
}

TEST_F(BlocoE, ContasDeConsumoEConhecimentos) {
    banco.Executa(R"(
        insert into TB_ESTOQUE values (1, 'UN', 1);
        insert into TB_ESTOQUE values (2, 'UN', 2);
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO) values ('P1', 'Energia');
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO) values ('P2', 'Demanda');
        insert into TB_EST_IDENTIFICADOR values ('P1', 1);
        insert into TB_EST_IDENTIFICADOR values ('P2', 2);
        insert into TB_TAXA_UF values ('PE', 1, 18);
        insert into TB_TAXA_UF values ('PE', 2, 12);
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_SERIE, NF_NUMERO, DT_EMISSAO, DT_ENTRADA, STATUS)
          values (1, 15, '06', 'U', 500, '2024-01-02', '2024-01-03', 'N');
        insert into TB_NFC_ITEM (ID_NFCITEM, ID_NFCOMPRA, ID_IDENTIFICADOR, VLR_TOTAL, CFOP) values (1, 1, 'P1', 100, '1253');
        insert into TB_NFC_ITEM_ICMS values (1, 100, 18, 18);
        insert into TB_NFC_ITEM (ID_NFCITEM, ID_NFCOMPRA, ID_IDENTIFICADOR, VLR_TOTAL, CFOP) values (2, 1, 'P2', 50, '1252');
        insert into TB_NFC_ITEM_ICMS values (2, 50, 12, 6);
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_NUMERO, DT_EMISSAO, DT_ENTRADA, STATUS)
          values (2, 15, '06', 501, '2024-01-02', '2024-01-03', 'C');
        insert into TB_NFC_ITEM (ID_NFCITEM, ID_NFCOMPRA, ID_IDENTIFICADOR, VLR_TOTAL, CFOP) values (3, 2, 'P1', 10, '1253');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_NUMERO, DT_EMISSAO, DT_ENTRADA, STATUS)
          values (3, 15, '21', 502, '2024-01-02', '2024-01-03', 'X');
        insert into TB_NFC_ITEM (ID_NFCITEM, ID_NFCOMPRA, ID_IDENTIFICADOR, VLR_TOTAL, CFOP) values (4, 3, 'P1', 20, '1303');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_NUMERO, DT_EMISSAO, DT_ENTRADA, STATUS)
          values (4, 15, '22', 503, '2024-01-02', '2024-01-03', 'N');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_SERIE, NF_NUMERO, DT_EMISSAO, DT_ENTRADA, STATUS, NFE_ORIGEM)
          values (5, 15, '57', '1', 600, '2024-01-04', '2024-01-05', 'N', 'CHAVE57');
        insert into TB_NFC_ITEM (ID_NFCITEM, ID_NFCOMPRA, ID_IDENTIFICADOR, VLR_TOTAL, CFOP) values (5, 5, 'P1', 70, '1352');
        insert into TB_NFC_ITEM_ICMS values (5, 70, 18, 12.6);
        insert into TB_NFC_ITEM (ID_NFCITEM, ID_NFCOMPRA, ID_IDENTIFICADOR, VLR_TOTAL, CFOP) values (6, 5, 'P2', 30, '1352');
    )");
    const auto e = Arquivo();
    std::vector<std::string> e1;  // E100 and E105, in order
    for (const auto& l : e)
        if (l.rfind("|E10", 0) == 0) e1.push_back(l);
    const std::vector<std::string> e105 = {"|E105|100,00|0,00|1253|100,00|18,00|18,00|0,00||||",
                                           "|E105|50,00|0,00|1252|50,00|12,00|6,00|0,00||||"};
    const auto posicao = [&](const std::string& inicio) {
        return std::find_if(e1.begin(), e1.end(),
                            [&](const auto& l) { return l.rfind(inicio, 0) == 0; });
    };
    // The bill with two CFOPs: two E100 lines, each followed by the document's E105 lines.
    for (const char* cfop : {"EA10||100,00", "EA10||50,00"}) {
        const auto it = std::find_if(e1.begin(), e1.end(), [&](const auto& l) {
            return l.find("|500|") != std::string::npos && l.find(cfop) != std::string::npos;
        });
        ASSERT_NE(it, e1.end()) << cfop;
        std::vector<std::string> seguintes(it + 1, it + 3);
        std::sort(seguintes.begin(), seguintes.end());
        EXPECT_EQ(seguintes, e105);
    }
    EXPECT_EQ(*posicao("|E100|0|1|0000015F||06|00||U|||500|0|02012024|03012024|EA10||100,00||"),
              "|E100|0|1|0000015F||06|00||U|||500|0|02012024|03012024|EA10||100,00||100,00|18,00||"
              "|||");
    // Cancelled: 02 and no E105; voided: 81 with its E105.
    const auto cancelada = posicao("|E100|0|1|0000015F||06|02|");
    ASSERT_NE(cancelada, e1.end());
    EXPECT_EQ((cancelada + 1 == e1.end() || (cancelada + 1)->rfind("|E100|", 0) == 0), true);
    // Model 21 with status X gets 81 and keeps its E105 of 20,00.
    const auto inutilizada = posicao("|E100|0|1|0000015F||21|81|");
    ASSERT_NE(inutilizada, e1.end());
    EXPECT_EQ((inutilizada + 1)->rfind("|E105|20,00|", 0), 0u);
    // Model 22 without items is still written, with OP00 and zero values.
    EXPECT_NE(
        posicao("|E100|0|1|0000015F||22|00|||||503|0|02012024|03012024|OP00||0,00||0,00|0,00|"),
        e1.end());
    // The model 57 purchase gives one E120 per item, both with CFOP 1352. P1's line has 70,00 with
    // 18,00 and 12,60; P2's, which has no ICMS row, has 30,00 with aliquota 12,00 and zero base
    // and ICMS.
    auto e120 = LinhasDe(e, "E120");
    std::sort(e120.begin(), e120.end());
    EXPECT_EQ(e120,
              (std::vector<std::string>{
                  "|E120|0|1|0000015F||57|00|1||600|CHAVE57|04012024|05012024|EA70|||30,00|1352|"
                  "0,00|12,00|0,00|0,00||||",
                  "|E120|0|1|0000015F||57|00|1||600|CHAVE57|04012024|05012024|EA70|||70,00|1352|"
                  "70,00|18,00|12,60|0,00||||"}));
}

}  // namespace
}  // namespace fiscalis
