// Block C: documents, complements, consumer notes and coupons.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include <map>

#include "geracao_teste.h"
#include "sef/verificador.h"

namespace fiscalis {
namespace {

using teste::Campos;
using teste::LinhasDe;

// The lines whose field `campo` (0 is the record code) equals `valor`.
std::vector<std::string> Com(const std::vector<std::string>& linhas, std::size_t campo,
                             const std::string& valor) {
    std::vector<std::string> r;
    for (const auto& l : linhas) {
        const auto c = Campos(l);
        // A line with fewer than campo + 1 fields is skipped rather than indexed, so a short
        // record never matches. Matching is exact: Com(c300, 2, "DEFGHIJK") keeps only C300 lines
        // whose field 2 is exactly that text.
        if (c.size() > campo && c[campo] == valor) r.push_back(l);
    }
    return r;
}

// Fixture shared by the block C tests. Each test starts with the issuer inserted, fills tables
// through banco, calls Arquivo, and then inspects the returned lines and resultado.
class BlocoC : public ::testing::Test, public teste::GeracaoTeste {
  protected:
    BlocoC() { InsereEmitente(); }
    // Generates the EDoc file twice and expects both files to be identical: first with
    // consultasPorPai set into por-pai.txt, then in the default form into saida.txt. Only the
    // second run's result is kept in resultado, so later checks of failures and problems describe
    // the default form. ipi goes into cbxIPI; the expectations below show that 0 writes the IPI
    // values and 1 leaves those fields empty.
    std::vector<std::string> Arquivo(int ipi = 0) {
        auto p = Base(TipoArquivo::EDoc);
        p.cbxIPI = ipi;
        p.consultasPorPai = true;  // the ERP's own per-parent statements give the same file
        Gera(p, "por-pai.txt");
        p.consultasPorPai = false;
        resultado = Gera(p);
        EXPECT_TRUE(teste::LeArquivo(pasta / "saida.txt") ==
                    teste::LeArquivo(pasta / "por-pai.txt"));
        // The error text is streamed only when the check fails, to show why the file was not
        // generated.
        EXPECT_TRUE(resultado.gerado) << resultado.erro;
        EXPECT_TRUE(teste::EstruturaCorreta(pasta / "saida.txt"));
        // The structure check runs before the lines are returned, so a malformed file is reported
        // even when every line check in the test passes.
        return Linhas();
    }
    ResultadoGeracao resultado;
};

// With no data the block still has its opening and closing records: C001 carries 1, and C990
// counts the block's two lines, C001 and C990 themselves.
TEST_F(BlocoC, PeriodoVazio) {
    const auto linhas = Arquivo();
    EXPECT_FALSE(resultado.ComFalhas());
    EXPECT_EQ(LinhasDe(linhas, "C001"), std::vector<std::string>{"|C001|1|"});
    EXPECT_EQ(LinhasDe(linhas, "C990"), std::vector<std::string>{"|C990|2|"});
}

// One coupon alone turns C001 to 0, and no C020 is written because there are no notes.
TEST_F(BlocoC, SoCuponsAbremOBloco) {
    banco.Executa(
        "insert into TB_IFS values (1, 'BE01', 1);"
        "insert into TB_CUPOM (ID_CUPOM, ID_IFS, COO, DT_CUPOM, VLR_TOTAL) values (1, 1, 10, "
        "'2024-01-15', 5);"
        "insert into TB_CUPOM_ITEM (ID_ITEMCUP, ID_CUPOM, NUM_ITEM, ID_IDENTIF, VLR_UNIT, "
        "QTD_ITEM, COD_TOTALP) values (1, 1, 1, 'A', 5, 1, 'I1')");
    const auto linhas = Arquivo();
    EXPECT_EQ(LinhasDe(linhas, "C001"), std::vector<std::string>{"|C001|0|"});
    EXPECT_TRUE(LinhasDe(linhas, "C020").empty());
    EXPECT_EQ(LinhasDe(linhas, "C600").size(), 1u);
}

// With other documents in the block, the coupons' statement runs only when
// their turn comes; its failure is still the coupons' error, reported.
TEST_F(BlocoC, CuponsDepoisDeOutrosDocumentos) {
    banco.Executa(
        "insert into TB_IFS values (1, 'BE01', 1);"
        "insert into TB_CUPOM (ID_CUPOM, ID_IFS, COO, DT_CUPOM, VLR_TOTAL) values (1, 1, 10, "
        "'2024-01-15', 5);"
        "insert into TB_CUPOM_ITEM (ID_ITEMCUP, ID_CUPOM, NUM_ITEM, ID_IDENTIF, VLR_UNIT, "
        "QTD_ITEM, COD_TOTALP) values (1, 1, 1, 'A', 5, 1, 'I1');"
        "insert into TB_CLIENTE (ID_CLIENTE, NOME) values (8, 'Sem documento');"
        "insert into TB_NFMANUAL values (2, 8, '02', 'D1', 101, '2024-01-16', '02');"
        "insert into TB_NFMANUAL_ITEM values (4, 2, 'X1', 1, 10, 0, 0, 0, 0, 10, 17, -1, '000', "
        "'5102')");
    auto linhas = Arquivo();
    EXPECT_FALSE(resultado.ComFalhas());
    EXPECT_EQ(LinhasDe(linhas, "C001"), std::vector<std::string>{"|C001|0|"});
    // One C550 for the manual note and one C600 for the coupon, which comes after the other
    // document.
    EXPECT_EQ(LinhasDe(linhas, "C550").size(), 1u);
    EXPECT_EQ(LinhasDe(linhas, "C600").size(), 1u);

    // Dropping the view makes the coupons' statement fail in both forms. sErros then holds ",
    // C600" with its leading comma and space, the C550 already written stays, and no C600 appears.
    banco.Executa("drop view V_SEF_C600");
    linhas = Arquivo();
    EXPECT_TRUE(resultado.ComFalhas());
    EXPECT_EQ(resultado.sErros, ", C600");
    EXPECT_EQ(LinhasDe(linhas, "C001"), std::vector<std::string>{"|C001|0|"});
    EXPECT_EQ(LinhasDe(linhas, "C550").size(), 1u);
    EXPECT_TRUE(LinhasDe(linhas, "C600").empty());
}

TEST_F(BlocoC, Documentos) {
    banco.Executa(R"(
        insert into TB_CLIENTE (ID_CLIENTE, NOME, ID_CIDADE) values (123, 'Cliente', 2611606);
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, ID_NATUREZA, NF_MODELO, NF_SERIE, NF_NUMERO, DT_EMISSAO, DT_SAIDA,
          STATUS, STATUS_NFE, IND_PGTO, TIPO_FRETE, VLR_TOTAL, VLR_DESC, VLR_FRETE, VLR_SEGURO, VLR_DESPESAS,
          VLR_BC_ICMS, VLR_ICMS, VLR_BC_ICMS_ST, VLR_ICMS_ST, VLR_IPI, VLR_ISS, CHV_NFE)
          values (1, 123, 5, '55', '1', 1, '2024-01-10', '2024-01-10', 'N', '100', '0', '0',
                  100, 8, 10, 2, 1, 90, 16.2, 20, 3, 5, 0, '2624');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, ID_NATUREZA, NF_MODELO, NF_SERIE, NF_NUMERO, DT_EMISSAO,
          STATUS, STATUS_NFE, IND_PGTO, TIPO_FRETE, VLR_TOTAL, VLR_FRETE)
          values (2, 123, 1234, '1', '1234', 2, '2024-01-10', 'N', '302', '1', '1', 50, 10);
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, NF_SERIE, NF_NUMERO, DT_EMISSAO, STATUS,
          STATUS_NFE, IND_PGTO, VLR_TOTAL, VLR_ISS)
          values (3, 123, '1B', '', 3, '2024-01-10', 'C', '100', '2', 500, 0.01);
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, NF_NUMERO, DT_EMISSAO, STATUS)
          values (4, 123, '2D', 4, '2024-01-10', 'X');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, NF_NUMERO, DT_EMISSAO, STATUS, IND_PGTO)
          values (5, 123, '2D', 5, '2024-01-10', 'N', NULL);
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_SERIE, NF_NUMERO, DT_EMISSAO, DT_ENTRADA, STATUS)
          values (1, 15, '55', '7', 6, NULL, '2024-01-12', 'N');
    )");
    // Each expectation is checked under both IPI settings. In the first document only field 26
    // changes: "5,00" with 0, empty with 1.
    for (int ipi : {0, 1}) {
        const auto c020 = LinhasDe(Arquivo(ipi), "C020");
        ASSERT_EQ(c020.size(), 5u);  // status X is never written
        // Lines are keyed by field 7, the document number: sales 1, 2, 3 and 5, and the purchase
        // numbered 6.
        std::map<std::string, std::vector<std::string>> por;
        for (const auto& l : c020) por[Campos(l)[7]] = Campos(l);
        const auto& um = por["1"];
        // Field 13 is 113,00: VLR_TOTAL 100 plus freight 10, insurance 2 and expenses 1, with
        // TIPO_FRETE 0. Client 123 becomes 0000123C, natureza 5 becomes 005, and IND_PGTO 0
        // becomes 1.
        EXPECT_EQ(um, (std::vector<std::string>{"C020",     "1",        "0",
                                                "0000123C", "55",       "00",
                                                "001",      "1",        "2624",
                                                "",         "10012024", "005",
                                                "1",        "113,00",   "8,00",
                                                "0,00",     "100,00",   "10,00",
                                                "2,00",     "1,00",     "0,00",
                                                "90,00",    "16,20",    "20,00",
                                                "3,00",     "",         ipi == 0 ? "5,00" : "",
                                                ""}));
        // Model 1 is padded to 01. Series and natureza 1234 both keep their last three characters,
        // 234, and IND_PGTO 1 becomes 2.
        const auto& dois = por["2"];
        EXPECT_EQ(dois[4], "01");
        EXPECT_EQ(dois[5], "80");  // N, but the use was denied
        EXPECT_EQ(dois[6], "234");
        EXPECT_EQ(dois[10], "");  // no exit date
        EXPECT_EQ(dois[11], "234");
        EXPECT_EQ(dois[12], "2");
        EXPECT_EQ(dois[13], "50,00");  // freight of type 1 is not in the value
        EXPECT_EQ(dois[17], "10,00");
        // Status C gives situation 90, the empty series gives 00, and IND_PGTO 2 gives 0.
        const auto& tres = por["3"];
        EXPECT_EQ(tres[4], "1B");
        EXPECT_EQ(tres[5], "90");
        EXPECT_EQ(tres[6], "00");
        EXPECT_EQ(tres[12], "0");
        EXPECT_EQ(tres[20], "500,00");  // ISS 0,01: operations subject to ISS
        // Model 2D is written 02, and a NULL IND_PGTO gives 1, the same as IND_PGTO 0 in the first
        // document.
        EXPECT_EQ(por["5"][4], "02");
        EXPECT_EQ(por["5"][12], "1");
        // The purchase has 0 and 1 in its first two fields where the sales have 1 and 0. Supplier
        // 15 becomes 0000015F, and field 10 takes DT_ENTRADA.
        const auto& compra = por["6"];
        EXPECT_EQ(compra[1], "0");
        EXPECT_EQ(compra[2], "1");
        EXPECT_EQ(compra[3], "0000015F");
        EXPECT_EQ(compra[9], "");  // another issuer, no emission date: a problem of the run
        EXPECT_EQ(compra[10], "12012024");
    }
    // Only the document with ISS has a C040, here without items and withholding.
    EXPECT_EQ(LinhasDe(Linhas(), "C040"), std::vector<std::string>{"|C040|2611606|0,00|0,00|||"});
}

TEST_F(BlocoC, ItensEISS) {
    banco.Executa(R"(
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM) values ('ABCDEFGHIJK', 'Serviço', '99');
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM) values ('3', 'Com IPI', '84713012');
        insert into TB_NFVENDA (ID_NFVENDA, NF_MODELO, NF_NUMERO, DT_EMISSAO, STATUS, VLR_TOTAL, VLR_ISS)
          values (10, '55', 10, '2024-01-10', 'N', 117, 0.5);
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, ID_IDENTIFICADOR, UNI_MEDIDA, QTD, VLR_TOTAL, CST, CFOP)
          values (1, 10, 'ABCDEFGHIJK', 'UN', 3, 10, '041', '5933');
        insert into TB_NFV_ITEM_ISS values (1, 10, 5, 0.5, 0.15);
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, ID_IDENTIFICADOR, UNI_MEDIDA, QTD, VLR_TOTAL, CST, CFOP)
          values (2, 10, '2', 'UN', 0, 7, '000', '5102');
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, ID_IDENTIFICADOR, UNI_MEDIDA, QTD, VLR_TOTAL, CST, CFOP,
          VLR_BC_ICMS, ALIQ_ICMS, VLR_ICMS, ALIQ_IPI, VLR_BC_IPI, VLR_IPI)
          values (3, 10, '3', 'UN', 1, 100, '000', '5102', 100, 18, 18, 10, 100, 10);
        insert into TB_NFVENDA (ID_NFVENDA, NF_MODELO, NF_NUMERO, DT_EMISSAO, STATUS) values (11, '55', 11, '2024-01-11', 'N');
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, ID_IDENTIFICADOR, QTD, VLR_TOTAL) values (4, 11, '3', 1, 1);
        insert into TB_NFCOMPRA (ID_NFCOMPRA, NF_MODELO, NF_NUMERO, DT_EMISSAO, DT_ENTRADA, STATUS, VLR_TOTAL) values (2, '55', 12, '2024-01-11', '2024-01-12', 'N', 5);
        insert into TB_NFC_ITEM (ID_NFCITEM, ID_NFCOMPRA, ID_IDENTIFICADOR, QTD, VLR_TOTAL) values (5, 2, '3', 1, 5);
        insert into TB_NFC_ITEM_ISS values (5, 5, 5, 0.25);
    )");
    for (int ipi : {0, 1}) {
        const auto linhas = Arquivo(ipi);
        EXPECT_FALSE(resultado.ComFalhas());
        const auto c300 = LinhasDe(linhas, "C300");
        ASSERT_EQ(c300.size(), 5u);
        // The 11-character code ABCDEFGHIJK is written with its last eight characters, DEFGHIJK.
        // The unit value 3,33 is the total 10 divided by the quantity 3, and the NCM 99 appears
        // only when ipi is 0.
        const auto servico = Com(c300, 2, "DEFGHIJK").at(0);
        EXPECT_EQ(servico.substr(servico.find("|DEFGHIJK|")),
                  "|DEFGHIJK|UN|3,33|3,00|0,00|0,00|10,00|" + std::string(ipi == 0 ? "99" : "") +
                      "|041|5933|0,00||0,00|0,00||0,00||||");
        // A zero quantity: unit value 0,00, and the document goes on.
        EXPECT_EQ(Campos(Com(c300, 2, "00000002").at(0))[4], "0,00");
        // Product 3 is in three items (document 10, document 11 and the purchase), so the line is
        // picked by its value 100,00 in field 8. Field 13 holds ALIQ_ICMS 18.
        const auto ipiLinha = Campos(Com(Com(c300, 8, "100,00"), 2, "00000003").at(0));
        EXPECT_EQ(ipiLinha[13], "18,00");
        // From field 18 on, the line carries the VLR_BC_IPI 100, ALIQ_IPI 10 and VLR_IPI 10 values
        // when ipi is 0, and empty fields when it is 1.
        const std::vector<std::string> camposIPI(ipiLinha.begin() + 18, ipiLinha.end());
        const std::vector<std::string> esperados =
            ipi == 0 ? std::vector<std::string>{"100,00", "10,00", "10,00"}
                     : std::vector<std::string>{"", "", ""};
        EXPECT_EQ(camposIPI, esperados);
        // Numbers restart with every document.
        std::vector<std::string> numeros;
        // There are five C300 lines: document 10 numbers its items 1 to 3, while document 11 and
        // the purchase each have an item 1. Sorted, that gives 1, 1, 1, 2, 3.
        for (const auto& l : c300) numeros.push_back(Campos(l)[1]);
        std::sort(numeros.begin(), numeros.end());
        EXPECT_EQ(numeros, (std::vector<std::string>{"1", "1", "1", "2", "3"}));
        // C310 finds the item by its whole code; purchases have neither C040 nor C310.
        EXPECT_EQ(LinhasDe(linhas, "C310"), std::vector<std::string>{"|C310||10,00|5,00|0,50|"});
        EXPECT_EQ(LinhasDe(linhas, "C040"), std::vector<std::string>{"|C040||10,00|0,50||0,15|"});
    }
}

// With a total and a freight of 900000000000000 each, the kept run must record exactly one
// problem, for C020, and list C020 once in sErros. Its message must name the document as 20V.
TEST_F(BlocoC, ErroNumDocumentoDizQualEUmaVez) {
    banco.Executa(
        "insert into TB_NFVENDA (ID_NFVENDA, NF_MODELO, NF_NUMERO, DT_EMISSAO, STATUS, "
        "TIPO_FRETE, VLR_TOTAL, VLR_FRETE) values (20, '55', 20, '2024-01-10', 'N', '0', "
        "900000000000000, 900000000000000)");
    Arquivo();
    EXPECT_TRUE(resultado.ComProblemas());
    EXPECT_EQ(resultado.sErros, ", C020");
    ASSERT_EQ(resultado.problemas.size(), 1u);
    EXPECT_EQ(resultado.problemas[0].consulta, "C020");
    EXPECT_NE(resultado.problemas[0].mensagem.find("documento 20V"), std::string::npos)
        << resultado.problemas[0].mensagem;
}

TEST_F(BlocoC, NotasDeConsumidor) {
    banco.Executa(R"(
        insert into TB_CLIENTE (ID_CLIENTE, NOME) values (7, 'Pessoa');
        insert into TB_CLI_PF values (7, '529.982.247-25');
        insert into TB_CLIENTE (ID_CLIENTE, NOME) values (8, 'Sem documento');
        insert into TB_ESTOQUE values (1, 'KG', 1);
        insert into TB_EST_IDENTIFICADOR values ('X1', 1);
        insert into TB_NFMANUAL values (1, 7, '02', 'D1', 100, '2024-01-15', '00');
        insert into TB_NFMANUAL_ITEM values (1, 1, 'X1', 2, 100, 8, 5, 2, 1, 100, 17, 17, '000', '5102');
        insert into TB_NFMANUAL_ITEM values (2, 1, 'X2', 1, 50, 5, 0, 0, 0, 50, 0, 3, '060', '5405');
        insert into TB_NFMANUAL_ITEM values (3, 1, 'X3', 1, 0, 0, 0, 0, 0, 0, 0, 0, '000', '5102');
        insert into TB_NFMANUAL values (2, 8, '02', 'D1', 101, '2024-01-16', '02');
        insert into TB_NFMANUAL_ITEM values (4, 2, 'X1', 1, 10, 0, 0, 0, 0, 10, 17, -1, '000', '5102');
    )");
    const auto linhas = Arquivo();
    EXPECT_FALSE(resultado.ComFalhas());
    const auto c550 = LinhasDe(linhas, "C550");
    // Note 100 has items on CFOPs 5102 and 5405, and note 101 on 5102 only.
    ASSERT_EQ(c550.size(), 3u);  // the first note has two CFOPs
    // This is the CFOP 5102 group of note 100: field 10 is X1's 100 plus X3's 0. The punctuated
    // document from TB_CLI_PF is written as digits only.
    EXPECT_EQ(Com(c550, 10, "100,00").at(0),
              "|C550|52998224725||02|00|D|1|100|15012024|SP10|100,00|8,00|0,00|100,00|100,00|"
              "17,00||");
    // In the 5405 group, field 10 is X2's 50 less its 5 discount, 45,00, while field 14 keeps
    // 50,00.
    EXPECT_EQ(Campos(Com(c550, 10, "45,00").at(0))[14], "50,00");
    // Note 101's client has no document, so both participant fields are empty. Its item's ICMS of
    // -1 leaves fields 14 and 15 at 0,00, although the item's base is 10.
    EXPECT_EQ(Com(c550, 7, "101").at(0),
              "|C550|||02|02|D|1|101|16012024|SP10|10,00|0,00|0,00|10,00|0,00|0,00||");
    // Every C550 line of a note is followed by all of the note's item groups.
    std::vector<std::string> blocoC;
    // Record and code are joined so the count below shows X2's group written under each of note
    // 100's two C550 lines.
    for (const auto& l : linhas)
        if (l.rfind("|C5", 0) == 0) blocoC.push_back(Campos(l)[0] + ":" + Campos(l)[2]);
    EXPECT_EQ(std::count(blocoC.begin(), blocoC.end(), "C560:000000X2"), 2);
    const auto c560 = LinhasDe(linhas, "C560");
    EXPECT_EQ(Com(c560, 2, "000000X2").at(0),
              "|C560|2|000000X2||50,00|1,00|5,00|0,00|45,00|060|5405|0,00||0,00|");
    // X1 is in both notes; the value 100,00 picks note 100's line, where 92,00 is 100 less the 8
    // discount.
    EXPECT_EQ(Com(Com(c560, 2, "000000X1"), 4, "100,00").at(0),
              "|C560|1|000000X1|KG|100,00|2,00|8,00|0,00|92,00|000|5102|100,00|17,00|17,00|");
}

// A run on an empty database must still announce the manual notes step and leave the last gauge at
// (0, 0).
TEST_F(BlocoC, SemNotasAEtapaEOGaugeSaoReiniciados) {
    // Observer that records every step text and every gauge pair reported during the run.
    struct Etapas : ObservadorProgresso {
        std::vector<std::string> textos;
        std::vector<std::pair<int, int>> gauges;
        void Etapa(const std::string& t) override { textos.push_back(t); }
        void Gauge(int p, int m) override { gauges.emplace_back(p, m); }
    } etapas;
    // GeraArquivo is called directly, so neither the per-parent comparison nor the fixture's
    // structure check runs here.
    const auto r = GeraArquivo(conexao, Base(TipoArquivo::EDoc), pasta / "a.txt", &etapas);
    ASSERT_TRUE(r.gerado);
    EXPECT_NE(std::find(etapas.textos.begin(), etapas.textos.end(),
                        "Gerando registros das Notas Fiscais Manuais..."),
              etapas.textos.end());
    EXPECT_EQ(etapas.gauges.back(), std::make_pair(0, 0));
}

// Coupons drawn at random, with the values that make rounding hard (four
// decimals everywhere, one item several times, discounts and surcharges to
// apportion, totals that are not positive): the streamed form, which takes a
// coupon's totals from its C610 rows, writes the same bytes as the ERP's own
// statements.
TEST_F(BlocoC, CuponsSorteadosIguaisNasDuasFormas) {
    // A fixed seed draws the same coupons on every run, so a failure can be reproduced.
    std::mt19937 sorte(20261213);
    // Returns a uniform integer in [a, b], both ends included.
    const auto entre = [&](long long a, long long b) {
        return std::uniform_int_distribution<long long>(a, b)(sorte);
    };
    // Writes a value in ten-thousandths as a decimal with four places: -12345 gives -1.2345 and 5
    // gives 0.0005.
    const auto valor = [](long long decimilesimos) {
        const long long a = decimilesimos < 0 ? -decimilesimos : decimilesimos;
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%lld.%04lld", decimilesimos < 0 ? "-" : "", a / 10000,
                      a % 10000);
        return std::string(buf);
    };
    const char* codigos[] = {"01T1700", "02T1200", "F1", "I1", "N1", "SI", "SN", "01S0500", "CAN"};
    std::string sql =
        "insert into TB_IFS values (1, 'BE0910', 3);"
        "insert into TB_REDUCAOZ (ID_CONTADZ, ID_IFS, DT_MOVTO, CRO, CRZ) values (1, 1, "
        "'2024-01-15', 2, 50);";
    int item = 0;
    for (int cupom = 1; cupom <= 300; ++cupom) {
        std::string itensSql;
        long long soma = 0;  // the items' value, in ten-thousandths
        const int itens = static_cast<int>(entre(1, 6));
        for (int n = 1; n <= itens; ++n) {
            ++item;
            const std::string codigo = codigos[entre(0, 8)];
            // Codes containing T get an aliquota of 170000, that is 17.0000; all others get 0.
            const long long aliquota = codigo.find('T') != std::string::npos ? 170000 : 0;
            // The unit value ranges from 0.0001 to 99.9999 and the quantity from 0.0001 to 2.9999.
            const long long unitario = entre(1, 999999), quantidade = entre(1, 29999);
            // Both factors are in ten-thousandths, so dividing their product by 10000 keeps soma
            // in ten-thousandths, truncated. For example, 12345 times 20000 adds 24690, that is
            // 2.4690.
            soma += unitario * quantidade / 10000;
            // Few item codes and repeated item numbers: groups that merge.
            itensSql += "insert into TB_CUPOM_ITEM values (" + std::to_string(item) + ", " +
                        std::to_string(cupom) + ", " + std::to_string(entre(0, 4) == 0 ? 1 : n) +
                        ", 'X" + std::to_string(entre(1, 3)) + "', 'UN', " + valor(unitario) +
                        ", " + valor(quantidade) + ", '000', '5102', " + valor(aliquota) + ", " +
                        valor(entre(0, 99999)) + ", '" + codigo + "', '" +
                        (entre(0, 7) == 0 ? "S" : "N") + "');";
            // One item in four gets a discount row between 0.0001 and 0.9999.
            if (entre(0, 3) == 0)
                itensSql += "insert into TB_CUPOM_ITEM_DESC values (" + std::to_string(item) +
                            ", " + valor(entre(1, 9999)) + ");";
        }
        // Discounts and surcharges to apportion; some totals not positive,
        // never one the apportioning would divide by zero.
        long long desconto = entre(0, 2) == 0 ? 0 : entre(0, soma / 5);
        // Two coupons in three get a discount of up to a fifth of soma; one in four gets a
        // surcharge of up to a tenth.
        long long acrescimo = entre(0, 3) == 0 ? entre(0, soma / 10) : 0;
        long long total = soma - desconto + acrescimo;
        const long long sorteio = entre(0, 19);
        // One coupon in twenty gets a negative total, from -10 to -50.
        if (sorteio == 0) total = -entre(100000, 500000);
        // Another one in twenty gets a zero total with a discount larger than the surcharge by 1
        // to 5.
        if (sorteio == 1) {
            total = 0;
            acrescimo = entre(100, 5000);
            desconto = acrescimo + entre(10000, 50000);
        }
        // A value passes only when its magnitude is at least 50 ten-thousandths. The loop adds
        // 1.0000 to the total until both total plus discount and total minus surcharge pass. For
        // example, a zero total with no discount and no surcharge ends at 1.0000.
        const auto centavos = [](long long v) { return (v < 0 ? -v : v) >= 50; };
        while (!centavos(total + desconto) || !centavos(total - acrescimo)) total += 10000;
        // COO is 1000 plus the coupon number, one coupon in ten is flagged S, and each coupon's
        // items follow its own insert.
        sql += "insert into TB_CUPOM values (" + std::to_string(cupom) + ", 1, " +
               std::to_string(1000 + cupom) + ", '2024-01-15', '" + (entre(0, 9) == 0 ? "S" : "N") +
               "', '', '', " + valor(total) + ", " + valor(desconto) + ", " + valor(acrescimo) +
               ");" + itensSql;
    }
    banco.Executa(sql);
    const auto linhas = Arquivo();  // compares the two forms byte for byte
    EXPECT_FALSE(resultado.ComFalhas());
    // One C600 per drawn coupon, 300 in all.
    EXPECT_EQ(LinhasDe(linhas, "C600").size(), 300u);
}

TEST_F(BlocoC, Cupons) {
    banco.Executa(R"(
        insert into TB_IFS values (1, 'BE0910', 3);
        insert into TB_REDUCAOZ (ID_CONTADZ, ID_IFS, DT_MOVTO, CRO, CRZ) values (1, 1, '2024-01-15', 2, 50);
        insert into TB_CUPOM values (1, 1, 100, '2024-01-15', 'N', '529.982.247-25', '', 134, 0, 0);
        insert into TB_CUPOM_ITEM values (1, 1, 1, 'A1', 'UN', 3.3333, 3, '000', '5102', 17, 1.7, '01T1700', 'N');
        insert into TB_CUPOM_ITEM values (2, 1, 2, 'A2', 'UN', 100, 1, '041', '5933', 5, 0, 'SI', 'N');
        insert into TB_CUPOM_ITEM values (3, 1, 3, 'A3', 'UN', 20, 1, '041', '5933', 2, 1.5, 'SN', 'N');
        insert into TB_CUPOM_ITEM values (4, 1, 4, 'A4', 'UN', 7, 1, '090', '5102', 0, 0, 'CAN', 'N');
        insert into TB_CUPOM_ITEM values (5, 1, 5, 'A5', 'UN', 4, 1, '040', '5102', 0, 0, 'I1', 'N');
        insert into TB_CUPOM_ITEM values (6, 1, 6, 'A6', 'UN', 5, 2, '060', '5102', 0, 0, 'F1', 'N');
        insert into TB_CUPOM_ITEM values (7, 1, 7, 'A7', 'UN', 1, 1, '041', '5102', 0, 0, 'N1', 'N');
        insert into TB_CUPOM_ITEM values (8, 1, 8, 'A8', 'UN', 10, 1, '000', '5102', 17, 1.7, '01T1700', 'S');
        insert into TB_CUPOM_ITEM values (9, 1, 9, 'A9', 'UN', 3, 1, '041', '5933', 5, 0, '01S0500', 'S');
        insert into TB_CUPOM values (2, 1, 101, '2024-01-15', 'S', '', '', 15, 0, 0);
        insert into TB_CUPOM_ITEM values (10, 2, 1, 'B1', 'UN', 5, 1, '000', '5102', 17, 0.85, '01T1700', 'N');
        insert into TB_CUPOM_ITEM values (11, 2, 2, 'B2', 'UN', 10, 1, '041', '5933', 5, 0, '01S0500', 'N');
        insert into TB_CUPOM values (3, 1, 102, '2024-01-15', 'N', '', '11.222.333/0001-81', 5, 0, 0);
        insert into TB_CUPOM_ITEM values (12, 3, 1, 'C1', 'UN', 1, 1, '000', '5102', 0, 0, 'I1', 'S');
        insert into TB_CUPOM_ITEM_DESC values (12, 3);
        insert into TB_CUPOM_ITEM values (13, 3, 2, 'C2', 'UN', 5, 1, '040', '5102', 0, 0, 'I1', 'N');
    )");
    const auto linhas = Arquivo();
    EXPECT_FALSE(resultado.ComFalhas());
    const auto c600 = LinhasDe(linhas, "C600");
    ASSERT_EQ(c600.size(), 3u);  // one line per coupon, however many totalizer rows
    // In the first coupon, 13,00 is A8's 10 plus A9's 3, the two items flagged S, and 120,00 is
    // A2's 100 plus A3's 20. The values 10,00, 1,70, 4,00, 1,00 and the final 10,00 match A1, A1's
    // ICMS, A5, A7 and A6.
    EXPECT_EQ(c600[0],
              "|C600|52998224725||2D|00|3|BE0910|2|50|100|15012024|SP10|134,00|13,00|0,00|0,00|"
              "120,00|10,00|1,70|4,00|1,00|10,00|");
    // The second coupon, flagged S, gets situation 90 and OP00 where the first has 00 and SP10.
    EXPECT_EQ(c600[1],
              "|C600|||2D|90|3|BE0910|2|50|101|15012024|OP00|15,00|0,00|0,00|0,00|10,00|5,00|"
              "0,85|0,00|0,00|0,00|");
    EXPECT_EQ(Campos(c600[2])[14], "0,00");  // cancelled items worth less than nothing
    // The third coupon's punctuated document is written as digits only.
    EXPECT_EQ(Campos(c600[2])[2], "11222333000181");

    std::vector<std::string> cupom1;  // the first coupon's lines, in order
    // Collects the lines after this coupon's C600 up to the next C600 or the end of the file.
    for (auto it = std::find(linhas.begin(), linhas.end(), c600[0]) + 1;
         it != linhas.end() && it->rfind("|C600|", 0) != 0; ++it)
        cupom1.push_back(*it);
    EXPECT_EQ(LinhasDe(cupom1, "C605"),
              (std::vector<std::string>{"|C605|0,00|0,00|0,00|100,00|-5,00|100,00|0,00|",
                                        "|C605|0,00|0,00|0,00|20,00|-0,40|100,00|20,00|"}));
    const auto c610 = LinhasDe(cupom1, "C610");
    ASSERT_EQ(c610.size(), 9u);
    // The unit value 3.3333 is written 3,33, and the item value, 3 times 3.3333 = 9.9999, is
    // written 10,00.
    EXPECT_EQ(Com(c610, 2, "000000A1").at(0),
              "|C610|1|000000A1|UN|3,33|3,00|0,00|0,00|10,00|000|5102|10,00|17,00|1,70|0,00|0,00|"
              "0,00|");
    EXPECT_EQ(Campos(Com(c610, 2, "000000A2").at(0))[10], "5933");
    EXPECT_EQ(Campos(Com(c610, 2, "000000A2").at(0))[9], "041");
    // A6's F1 totalizer turns its CFOP 5102 into 5405, and field 16 carries its 10,00.
    EXPECT_EQ(Campos(Com(c610, 2, "000000A6").at(0))[10], "5405");
    EXPECT_EQ(Campos(Com(c610, 2, "000000A6").at(0))[16], "10,00");
    // A8, flagged S, keeps its aliquota and ICMS but gets CFOP 0000 and a base of 0,00.
    EXPECT_EQ(Com(c610, 2, "000000A8").at(0),
              "|C610|8|000000A8|UN|10,00|1,00|0,00|0,00|10,00|000|0000|0,00|17,00|1,70|0,00|0,00|"
              "0,00|");
    EXPECT_EQ(Campos(Com(c610, 2, "000000A9").at(0))[10], "0000");  // no C615 for it
    EXPECT_EQ(LinhasDe(cupom1, "C615"),
              (std::vector<std::string>{"|C615|100,00|-5,00|0,00|100,00|0,00|",
                                        "|C615|20,00|-2,00|-1,50|0,00|20,00|"}));
    // The cancelled coupon: its goods get 0000, its service keeps 5933 and its C615.
    std::vector<std::string> cupom2;
    for (auto it = std::find(linhas.begin(), linhas.end(), c600[1]) + 1;
         it != linhas.end() && it->rfind("|C600|", 0) != 0; ++it)
        cupom2.push_back(*it);
    EXPECT_EQ(Campos(Com(LinhasDe(cupom2, "C610"), 2, "000000B1").at(0))[10], "0000");
    EXPECT_EQ(Campos(Com(LinhasDe(cupom2, "C610"), 2, "000000B2").at(0))[10], "5933");
    EXPECT_EQ(LinhasDe(cupom2, "C615").size(), 1u);
    // The single C605 of the cancelled coupon matches B2's 10,00 at aliquota 5, written with
    // -0,50.
    EXPECT_EQ(LinhasDe(cupom2, "C605"),
              std::vector<std::string>{"|C605|0,00|0,00|0,00|10,00|-0,50|0,00|0,00|"});
}

}  // namespace
}  // namespace fiscalis
