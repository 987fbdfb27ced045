// Block 0's reference tables: participants, items, natures, notes and the
// coupons linked to sales documents.
#include <gtest/gtest.h>

#include "geracao_teste.h"

namespace fiscalis {
namespace {

using teste::Campos;
using teste::LinhasDe;

class Bloco0 : public ::testing::Test, public teste::GeracaoTeste {
  protected:
    // Each test starts with the issuer already inserted, before its own rows are added.
    Bloco0() { InsereEmitente(); }
    std::vector<std::string> GeraLinhas(TipoArquivo tipo, const std::string& reg) {
        // Runs the full generation for the file type; the lines are then filtered to register reg.
        const auto r = Gera(Base(tipo));
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; the lines are still returned for the checks that follow.
        EXPECT_TRUE(r.gerado) << r.erro;
        // Block 0's own problems; the bare documents here lack what blocks C
        // and E would name (their dates).
        for (const auto& p : r.problemas)
            if (p.consulta[0] != 'C' && p.consulta[0] != 'E') ADD_FAILURE() << TextoProblema(p);
        return LinhasDe(Linhas(), reg);
    }
};

TEST_F(Bloco0, Participantes) {
    banco.Executa(R"(
        insert into TB_CIDADE_SIS values (3550308, 'São Paulo', 'SP');
        insert into TB_CLIENTE (ID_CLIENTE, NOME, ID_CIDADE) values (0, 'CONSUMIDOR', 3550308);
        insert into TB_CLIENTE (ID_CLIENTE, NOME, COD_PAIS, IE, IM, ID_CIDADE)
          values (7, '  João da Silva ', '1058', 'ISENTO', '12.3', 2611606);
        insert into TB_CLI_PF values (7, '529.982.247-25');
        insert into TB_CLIENTE (ID_CLIENTE, NOME, IE, ID_CIDADE)
          values (123456789, 'Hotel Mar', '1234567890123456', 2611606);
        insert into TB_CLI_PJ values (123456789, '11.222.333/0001-81');
        insert into TB_FORNECEDOR (ID_FORNEC, NOME, CNPJ, CPF, ID_CIDADE)
          values (15, 'Produtor Rural', '', '111.444.777-35', 2611606);
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, DT_EMISSAO) values (1, 0, '55', '2024-01-05');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, DT_EMISSAO) values (2, 7, '55', '2024-01-06');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, DT_EMISSAO) values (3, 7, '1', '2024-01-07');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, DT_EMISSAO) values (4, 123456789, '4', '2024-01-08');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, DT_EMISSAO) values (5, 123456789, '2D', '2024-01-08');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, DT_ENTRADA) values (1, 15, '57', '2024-01-09');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, DT_ENTRADA) values (2, 15, '55', '2024-02-01');
    )");
    // Customer 7 and supplier 15 each have two documents, and customer 123456789 has two of
    // different models, yet each is expected only once.
    auto linhas = GeraLinhas(TipoArquivo::EDoc, "0150");
    // The lines are sorted so the comparison does not depend on the order in which they are
    // written.
    std::sort(linhas.begin(), linhas.end());
    // Expected derivations: the participant ID is padded or cut to its last 7 digits, then C or F
    // is added (123456789 gives 3456789C). 1058 becomes 01058, and the name is trimmed. CPF and
    // CNPJ keep only their digits, and the empty CNPJ leaves the CPF. IE 'ISENTO' gives an empty
    // field, the 16-digit IE is cut to 14, and IM '12.3' gives 123.
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          // Whatever the customer's city, name and state are fixed.
                          "|0150|0000000C|Cliente nota fiscal inutilizada|01058||||PE|||3550308|||",
                          "|0150|0000007C|João da Silva|01058||52998224725||PE|||2611606|123||",
                          "|0150|0000015F|Produtor Rural|01058||11144477735||PE|||2611606|||",
                          "|0150|3456789C|Hotel Mar|01058|11222333000181|||PE|12345678901234||"
                          "2611606|||",
                      }));
}

TEST_F(Bloco0, SemDocumentosDosModelosNaoHaParticipantes) {
    banco.Executa(
        "insert into TB_CLIENTE (ID_CLIENTE, NOME) values (1, 'X');"
        "insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, DT_EMISSAO) values (1, 1, "
        "'2D', '2024-01-05')");
    // Customer 1's only document has model '2D', and no 0150 line is expected for it.
    EXPECT_TRUE(GeraLinhas(TipoArquivo::SEF, "0150").empty());
}

TEST_F(Bloco0, ItensDosDocumentos) {
    banco.Executa(R"(
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM, COD_LST) values ('1234', ' Arroz ', '10063021', NULL);
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM, COD_LST) values ('7891000100103', 'Notebook', '84713012', '');
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM, COD_LST) values ('S1', 'Instalação', '99', '14.01');
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM, COD_LST) values ('S2', 'Consultoria', '', '123456');
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM) values ('FRETE', 'Frete', '');
        insert into TB_NFVENDA (ID_NFVENDA, NF_MODELO, DT_EMISSAO) values (1, '55', '2024-01-05');
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, ID_IDENTIFICADOR) values (1, 1, '1234');
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, ID_IDENTIFICADOR) values (2, 1, '7891000100103');
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, ID_IDENTIFICADOR) values (3, 1, 'S1');
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, ID_IDENTIFICADOR) values (4, 1, 'S2');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, NF_MODELO, DT_ENTRADA) values (1, '57', '2024-01-05');
        insert into TB_NFC_ITEM (ID_NFCITEM, ID_NFCOMPRA, ID_IDENTIFICADOR) values (1, 1, 'FRETE');
    )");
    // Identifiers are left-padded with zeros or cut to their last 8 characters (7891000100103
    // gives 00100103), and descriptions are trimmed. NCM keeps its first two characters, but '99'
    // gives an empty field. The service code loses its dot and keeps its last four digits (123456
    // gives 3456). FRETE, used only on a model-57 purchase, gets no line.
    EXPECT_EQ(GeraLinhas(TipoArquivo::EDoc, "0200"),
              (std::vector<std::string>{"|0200|00001234|Arroz|10||", "|0200|00100103|Notebook|84||",
                                        "|0200|000000S1|Instalação||1401|",
                                        "|0200|000000S2|Consultoria||3456|"}));
}

TEST_F(Bloco0, ItensDoInventario) {
    banco.Executa(R"(
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM, COD_LST) values ('1', 'Com estoque', '84713012', '14.01');
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM) values ('2', 'Zerado', '10063021');
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM) values ('3', 'Negativo', '10063021');
        insert into TB_EST_PRODUTO (ID_IDENTIFICADOR, DESCRICAO, COD_NCM) values ('4', 'Depois', '10063021');
        insert into TB_EST_MOVIMENTO values (1, '1', '2023-06-01', 5, 2);
        insert into TB_EST_MOVIMENTO values (2, '2', '2023-06-01', 5, 2);
        insert into TB_EST_MOVIMENTO values (3, '2', '2023-07-01', -5, NULL);
        insert into TB_EST_MOVIMENTO values (4, '3', '2023-06-01', -1, 2);
        insert into TB_EST_MOVIMENTO values (5, '4', '2024-01-02', 9, 2);
    )");
    // Only product 1 is expected. Product 2's quantities cancel out (5 and -5), product 3's sum to
    // -1, and product 4's only movement is dated 2024-01-02, after all the others.
    EXPECT_EQ(GeraLinhas(TipoArquivo::Inventario, "0200"),
              std::vector<std::string>{"|0200|00000001|Com estoque|84||"});
}

TEST_F(Bloco0, NaturezasUmaLinhaCada) {
    banco.Executa(R"(
        insert into TB_NATUREZA values (5, 'Venda');
        insert into TB_NATUREZA values (12, 'Compra');
        insert into TB_NATUREZA values (1234, 'Remessa');
        insert into TB_NFVENDA (ID_NFVENDA, ID_NATUREZA, NF_MODELO, DT_EMISSAO) values (1, 5, '55', '2024-01-05');
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, CFOP) values (1, 1, '5102');
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, CFOP) values (2, 1, '5405');
        insert into TB_NFVENDA (ID_NFVENDA, ID_NATUREZA, NF_MODELO, DT_EMISSAO) values (2, 1234, '55', '2024-01-05');
        insert into TB_NFV_ITEM (ID_NFVITEM, ID_NFVENDA, CFOP) values (3, 2, '5949');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_NATUREZA, NF_MODELO, DT_ENTRADA) values (1, 12, '55', '2024-01-05');
        insert into TB_NFC_ITEM (ID_NFCITEM, ID_NFCOMPRA, CFOP) values (1, 1, '1102');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_NATUREZA, NF_MODELO, DT_ENTRADA) values (2, 12, '28', '2024-01-05');
    )");
    const auto linhas = GeraLinhas(TipoArquivo::SEF, "0400");
    // Nature 5 is used by a sale with two CFOPs, and nature 12 by two purchases of different
    // models, yet each gives exactly one line.
    ASSERT_EQ(linhas.size(), 3u);
    // Only the prefix is checked here, and the nature code is left-padded to three digits.
    EXPECT_EQ(linhas[0].rfind("|0400|005|Venda|SP10|", 0), 0u);  // one line, two CFOPs
    EXPECT_EQ(linhas[1], "|0400|012|Compra|EA10|");
    // 1234 is cut to its last three digits, 234.
    EXPECT_EQ(linhas[2], "|0400|234|Remessa|SP99|");
}

TEST_F(Bloco0, NotasComplementaresECuponsVinculados) {
    banco.Executa(R"(
        insert into TB_NFVENDA (ID_NFVENDA, NF_MODELO, DT_EMISSAO) values (1, '55', '2024-01-05');
        insert into TB_NFVENDA (ID_NFVENDA, NF_MODELO, DT_EMISSAO) values (2, '55', '2024-01-05');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, NF_MODELO, DT_EMISSAO, DT_ENTRADA) values (1, '55', '2024-01-04', '2024-01-05');
        insert into TB_NF_OBS values (1, 1, NULL, '3', 'A');
        insert into TB_NF_OBS values (2, 1, NULL, '4', 'B');
        insert into TB_NF_OBS values (3, 1, NULL, '5', 'C');
        insert into TB_NF_OBS values (4, 2, NULL, '7', 'depois');
        insert into TB_NF_OBS values (5, 2, NULL, '2', 'Entrega|balcão');
        insert into TB_NF_OBS values (6, NULL, 1, '123456', 'Mercadoria conferida');
        insert into TB_IFS values (1, 'BE0910', 3);
        insert into TB_REDUCAOZ (ID_CONTADZ, ID_IFS, DT_MOVTO, CRO, CRZ) values (1, 1, '2024-01-04', 2, 77);
        insert into TB_CUPOM (ID_CUPOM, ID_IFS, COO, DT_CUPOM, VLR_TOTAL) values (1, 1, 501, '2024-01-04', 30);
        insert into TB_CUPOM (ID_CUPOM, ID_IFS, COO, DT_CUPOM, VLR_TOTAL) values (2, 1, 502, '2024-01-04', 10);
        insert into TB_CUPOM_ITEM (ID_ITEMCUP, ID_CUPOM, VLR_ICM) values (1, 1, 2.5);
        insert into TB_CUPOM_ITEM (ID_ITEMCUP, ID_CUPOM, VLR_ICM) values (2, 1, 1);
        insert into TB_CUPOM_ITEM (ID_ITEMCUP, ID_CUPOM, VLR_ICM) values (3, 2, -1.25);
        insert into TB_CUPOM_NFVENDA values (1, 1);
        insert into TB_CUPOM_NFVENDA values (2, 1);
    )");
    // Note 4 gets a 250-character text built here rather than written out in the SQL, so sale 2's
    // joined notes go past 255 characters.
    banco.Executa("update TB_NF_OBS set DESCRICAO = '" + std::string(250, 'x') +
                  "' where ID_OBS = 4");
    // Calls Gera directly instead of GeraLinhas, because two registers are filtered at once and no
    // problem at all is allowed.
    const auto r = Gera(Base(TipoArquivo::EDoc));
    ASSERT_TRUE(r.gerado);
    EXPECT_FALSE(r.ComFalhas());
    std::vector<std::string> notas;
    // The lines are kept in file order, and the indexes below rely on the purchase's 0450 coming
    // first and sale 2's coming last.
    for (const auto& l : Linhas())
        if (l.rfind("|0450|", 0) == 0 || l.rfind("|0470|", 0) == 0) notas.push_back(l);
    // 1C: no coupons; 1V: three one-letter notes, no 0450, its two coupons all
    // the same; 2V: code from its first note, "|" gone, cut to 255 characters.
    const std::string longo = "Entrega balcão " + std::string(240, 'x');
    ASSERT_EQ(notas.size(), 4u);
    // The purchase's note code 123456 keeps its last four digits after the letter C.
    EXPECT_EQ(notas[0], "|0450|C3456|Mercadoria conferida|");
    std::vector<std::string> cupons = {notas[1], notas[2]};
    // The two coupon lines are sorted because the test does not fix their relative order.
    std::sort(cupons.begin(), cupons.end());
    // Coupon 501's items, 2.5 and 1, add up to 3,50 in the last field. Coupon 502's -1.25 appears
    // as 1,25 in the field before it. The date is written as day, month, year.
    EXPECT_EQ(cupons[0], "|0470|2D|3|BE0910|2|77|501|04012024|30,00|0,00|3,50|");
    EXPECT_EQ(cupons[1], "|0470|2D|3|BE0910|2|77|502|04012024|10,00|1,25|0,00|");
    EXPECT_EQ(notas[3], "|0450|V0002|" + longo + "|");
}

}  // namespace
}  // namespace fiscalis
