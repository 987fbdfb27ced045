// Unusual but legal ERP data: long identifiers, shared registers, missing
// dates, unmasked CNPJs and codes the ERP holds more than once.
#include <gtest/gtest.h>

#include <set>

#include "geracao_teste.h"
#include "sef/verificador.h"

namespace fiscalis {
namespace {

using teste::Campos;
using teste::LinhasDe;

// Every test here starts with the declarant already inserted. The tests then add their own rows
// and read the file back through Arquivo and Apontado.
class DadosIncomuns : public ::testing::Test, public teste::GeracaoTeste {
  protected:
    DadosIncomuns() { InsereEmitente(); }

    // The file, which must be the same whether the children are read once per
    // family or once per parent.
    std::vector<std::string> Arquivo(TipoArquivo tipo) {
        // The first run reads children once per parent and writes por-pai.txt. Its result is
        // discarded, and only its bytes are kept for the comparison below.
        auto p = Base(tipo);
        p.consultasPorPai = true;
        Gera(p, "por-pai.txt");
        // r keeps the second, default run, so Apontado and ComProblemas see only that run's
        // problems.
        r = Gera(Base(tipo));
        EXPECT_TRUE(r.gerado) << r.erro;
        EXPECT_TRUE(teste::EstruturaCorreta(pasta / "saida.txt"));
        // Byte-for-byte equality of the two files is what shows that the two ways of reading
        // children agree.
        EXPECT_TRUE(teste::LeArquivo(pasta / "saida.txt") ==
                    teste::LeArquivo(pasta / "por-pai.txt"));
        return Linhas();
    }

    // The run's problem of `codigo` that names `exemplo`.
    bool Apontado(const std::string& codigo, const std::string& exemplo) const {
        // Looks at each problem whose statement code equals codigo. It returns true at the first
        // example that matches exemplo exactly, so a prefix or a different code never counts.
        for (const auto& p : r.problemas)
            if (p.consulta == codigo)
                for (const auto& e : p.exemplos)
                    if (e == exemplo) return true;
        return false;
    }

    // Overwritten by every call of Arquivo, so after two calls it holds only the later file's run.
    ResultadoGeracao r;
};

// Two reductions of one register on one day, and a second register numbered
// 1: each reduction is one E060 line with its own E065 lines.
TEST_F(DadosIncomuns, DuasReducoesDoMesmoCaixaNoDia) {
    // Reductions 10 and 11 belong to register 1 on the same day. Reduction 12 belongs to register
    // 2. The expected CRZ values 50, 51 and 9 and amounts 100, 200 and 400 match the fifth and
    // last values of each row. The only coupon is sold on register 1.
    banco.Executa(R"(
        insert into TB_IFS values (1, 'BE01', 1);
        insert into TB_IFS values (2, 'BE02', 1);
        insert into TB_REDUCAOZ values (10, 1, '2024-01-15', 2, 50, 100, 110, 0, 100, 100);
        insert into TB_REDUCAOZ values (11, 1, '2024-01-15', 2, 51, 111, 120, 100, 300, 200);
        insert into TB_REDUCAOZ values (12, 2, '2024-01-15', 7, 9, 1, 5, 0, 400, 400);
        insert into TB_REDUCAOZ_TOTALP values (10, '01T1700', 60);
        insert into TB_REDUCAOZ_TOTALP values (10, 'F1', 40);
        insert into TB_REDUCAOZ_TOTALP values (11, '01T1700', 150);
        insert into TB_REDUCAOZ_TOTALP values (11, 'F1', 50);
        insert into TB_REDUCAOZ_TOTALP values (12, '01T1700', 300);
        insert into TB_REDUCAOZ_TOTALP values (12, 'I1', 100);
        insert into TB_CUPOM (ID_CUPOM, ID_IFS, COO, DT_CUPOM, VLR_TOTAL) values (1, 1, 100, '2024-01-15', 1);
        insert into TB_CUPOM_ITEM (ID_ITEMCUP, ID_CUPOM, NUM_ITEM, VLR_UNIT, QTD_ITEM, CFOP, ALI_ICM, COD_TOTALP)
          values (1, 1, 1, 1, 1, '5102', 17, '01T1700');
    )");
    const auto linhas = Arquivo(TipoArquivo::SEF);
    EXPECT_FALSE(r.ComProblemas());
    // Keeps E060 and E065 lines in file order, so an E065 can be checked to follow its own
    // reduction.
    std::vector<std::string> e06;
    for (const auto& l : linhas)
        if (l.rfind("|E06", 0) == 0) e06.push_back(l);
    // CRZ (field 6) and gross amount (field 12) of each E060, each line of
    // E065 right after its reduction.
    std::multiset<std::string> reducoes;
    for (std::size_t i = 0; i < e06.size(); ++i) {
        // Campos puts the record code at index 0, so field 6 is f[5] and field 12 is f[11].
        const auto f = Campos(e06[i]);
        if (f[0] != "E060") continue;
        // A multiset of "CRZ:amount" keys compares without depending on the order of the
        // reductions, and it still counts a repeated key twice.
        reducoes.insert(f[5] + ":" + f[11]);
        if (f[5] == "50" || f[5] == "51") {  // register 1 sold the coupon: one E065 each
            // Keeps i + 1 inside e06 before the next line is read.
            ASSERT_LT(i + 1, e06.size());
            EXPECT_EQ(Campos(e06[i + 1])[0], "E065");
        }
    }
    EXPECT_EQ(reducoes, (std::multiset<std::string>{"50:100,00", "51:200,00", "9:400,00"}));
    // Two E065 lines in all, one for each reduction of register 1, so reduction 9 gets none.
    EXPECT_EQ(LinhasDe(linhas, "E065").size(), 2u);
}

// A date the ERP left empty is an empty field and a problem naming the
// document, never 30121899.
TEST_F(DadosIncomuns, DatasVazias) {
    // Four documents without the date the test expects to be empty: 7 and 9 and 10 as purchases
    // (suffix C) and 8 as a sale (suffix V). The problems name them this way.
    banco.Executa(R"(
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_NUMERO, DT_ENTRADA, STATUS)
          values (7, 1, '55', 7, '2024-01-12', 'N');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, NF_NUMERO, DT_EMISSAO, STATUS)
          values (8, 1, '55', 8, '2024-01-10', 'N');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_NUMERO, DT_ENTRADA, STATUS)
          values (9, 1, '06', 9, '2024-01-13', 'N');
        insert into TB_NFCOMPRA (ID_NFCOMPRA, ID_FORNEC, NF_MODELO, NF_NUMERO, DT_ENTRADA, STATUS)
          values (10, 1, '57', 10, '2024-01-14', 'N');
    )");
    const auto edoc = Arquivo(TipoArquivo::EDoc);
    // Field 8 holds the document number here, so only document 7's C020 line is checked for an
    // empty field 10.
    for (const auto& l : LinhasDe(edoc, "C020"))
        if (Campos(l)[7] == "7") {
            EXPECT_EQ(Campos(l)[9], "") << l;
        }
    EXPECT_TRUE(Apontado("C020", "documento 7C"));

    // Every SEF line is scanned for the literal the test's comment names, wherever it might
    // appear.
    const auto sef = Arquivo(TipoArquivo::SEF);
    for (const auto& l : sef) EXPECT_EQ(l.find("30121899"), std::string::npos) << l;
    // Exactly one line of each record is required before index 13 or 11 of it is read.
    ASSERT_EQ(LinhasDe(sef, "E100").size(), 1u);
    EXPECT_EQ(Campos(LinhasDe(sef, "E100")[0])[13], "");
    ASSERT_EQ(LinhasDe(sef, "E120").size(), 1u);
    EXPECT_EQ(Campos(LinhasDe(sef, "E120")[0])[11], "");
    // Each record names the documents it met: E020 both the purchase and the sale, E100 and E120
    // one purchase each.
    EXPECT_TRUE(Apontado("E020", "documento 7C"));
    EXPECT_TRUE(Apontado("E020", "documento 8V"));
    EXPECT_TRUE(Apontado("E100", "documento 9C"));
    EXPECT_TRUE(Apontado("E120", "documento 10C"));
    EXPECT_TRUE(r.ComProblemas());
}

// CNPJ or CPF by the number of digits, masked or not.
TEST_F(DadosIncomuns, CNPJComESemMascara) {
    // Two legal-entity customers, one unmasked and one masked, and two individual customers, one
    // unmasked and one masked. Each customer has one sale, so each appears in 0150.
    banco.Executa(R"(
        insert into TB_CLIENTE (ID_CLIENTE, NOME, ID_CIDADE) values (1, 'Sem máscara', 2611606);
        insert into TB_CLI_PJ values (1, '11222333000181');
        insert into TB_CLIENTE (ID_CLIENTE, NOME, ID_CIDADE) values (2, 'Com máscara', 2611606);
        insert into TB_CLI_PJ values (2, '11.444.777/0001-61');
        insert into TB_CLIENTE (ID_CLIENTE, NOME, ID_CIDADE) values (3, 'Pessoa', 2611606);
        insert into TB_CLI_PF values (3, '52998224725');
        insert into TB_CLIENTE (ID_CLIENTE, NOME, ID_CIDADE) values (4, 'Pessoa mascarada', 2611606);
        insert into TB_CLI_PF values (4, '529.982.247-25');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, DT_EMISSAO) values (1, 1, '55', '2024-01-05');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, DT_EMISSAO) values (2, 2, '55', '2024-01-05');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, DT_EMISSAO) values (3, 3, '55', '2024-01-05');
        insert into TB_NFVENDA (ID_NFVENDA, ID_CLIENTE, NF_MODELO, DT_EMISSAO) values (4, 4, '55', '2024-01-05');
    )");
    // Maps the participant code to its CNPJ and CPF fields. A code with no line reads as two empty
    // strings, and that fails every check below, since each expects one field filled.
    std::map<std::string, std::pair<std::string, std::string>> por;
    for (const auto& l : LinhasDe(Arquivo(TipoArquivo::EDoc), "0150"))
        por[Campos(l)[1]] = {Campos(l)[4], Campos(l)[5]};
    // The code is the customer id padded to seven digits plus C. The masks are stripped to digits.
    EXPECT_EQ(por["0000001C"], std::make_pair(std::string("11222333000181"), std::string()));
    EXPECT_EQ(por["0000002C"], std::make_pair(std::string("11444777000161"), std::string()));
    EXPECT_EQ(por["0000003C"], std::make_pair(std::string(), std::string("52998224725")));
    EXPECT_EQ(por["0000004C"], std::make_pair(std::string(), std::string("52998224725")));
}

// A reference table holds each code once: rows that give one line are one
// line; rows that disagree keep the first (sorted by the statement's columns)
// and name the code.
TEST_F(DadosIncomuns, CadaCodigoUmaVezNasTabelas) {
    // Both views are replaced by views over plain tables, so duplicate codes can be inserted. 1C
    // repeats with only the address changed, and the address is not in the 0150 line. 2C repeats
    // with two names. 2002 has two descriptions. 3003 repeats identically. T_INV repeats 5
    // identically and 6 with two descriptions.
    banco.Executa(R"(
        create table T0150 (COD varchar(20), NOME varchar(60), ENDERECO varchar(60));
        drop view V_SEF_0150;
        create view V_SEF_0150 (COD_PARTICIPANTE, NOME, COD_PAIS, CNPJ, CPF, IE, IM, COD_MUN, UF,
          CEP, ENDERECO, NUM, COMPL, BAIRRO, FONE, FAX, MODELO, DATA) as
          select COD, NOME, cast('1058' as varchar(5)), cast('11.222.333/0001-81' as varchar(18)),
            cast(null as varchar(14)), cast(null as varchar(20)), cast(null as varchar(20)),
            2611606, cast('PE' as varchar(2)), cast(null as varchar(10)), ENDERECO,
            cast(null as varchar(10)), cast(null as varchar(30)), cast(null as varchar(40)),
            cast(null as varchar(15)), cast(null as varchar(15)), cast('55' as varchar(5)),
            date '2024-01-10' from T0150;
        insert into T0150 values ('1C', 'Ana', 'Rua A');
        insert into T0150 values ('1C', 'Ana', 'Rua B');
        insert into T0150 values ('2C', 'Bia Ltda', 'Rua C');
        insert into T0150 values ('2C', 'Bia', 'Rua C');
        create table T0200 (ID varchar(20), DESCRICAO varchar(60));
        drop view V_SEF_0200;
        create view V_SEF_0200 (IDENTIFICADOR, DESCRICAO, COD_NCM, COD_LST, NF_MODELO, DATA) as
          select ID, DESCRICAO, cast('10063021' as varchar(10)), cast(null as varchar(10)),
            cast('55' as varchar(5)), date '2024-01-10' from T0200;
        insert into T0200 values ('2002', 'Arroz tipo 1');
        insert into T0200 values ('2002', 'Arroz');
        insert into T0200 values ('3003', 'Feijão');
        insert into T0200 values ('3003', 'Feijão');
        create table T_INV (ID varchar(20), DESCRICAO varchar(60));
        insert into T_INV values ('5', 'Sal');
        insert into T_INV values ('6', 'Óleo');
        insert into T_INV values ('5', 'Sal');
        insert into T_INV values ('6', 'Oleo de soja');
    )");
    // Stock kept in two places: the procedure gives an item once per place.
    banco.ExecutaComando(R"(
        alter procedure SP_SINTEGRA_74 (PDATA DATE)
        returns (VID_IDENTIF VARCHAR(20), VDESCRICAO VARCHAR(120), VQTD_ATUAL NUMERIC(18,4),
          VPRC_CUSTO NUMERIC(18,4), VCOD_NCM VARCHAR(10), VUNI_MEDIDA VARCHAR(6), VTIPO_ITEM INTEGER)
        as begin
          for select ID, DESCRICAO from T_INV into :VID_IDENTIF, :VDESCRICAO do begin
            VQTD_ATUAL = 1; VPRC_CUSTO = 2; VCOD_NCM = '25010020'; VUNI_MEDIDA = 'UN'; VTIPO_ITEM = 0;
            suspend;
          end
        end)");

    // 2C keeps "Bia", which sorts ahead of "Bia Ltda". 2002 keeps "Arroz", which sorts ahead of
    // "Arroz tipo 1". The identical rows of 1C and 3003 collapse to one line each.
    const auto edoc = Arquivo(TipoArquivo::EDoc);
    EXPECT_EQ(
        LinhasDe(edoc, "0150"),
        (std::vector<std::string>{"|0150|0000001C|Ana|01058|11222333000181|||PE|||2611606|||",
                                  "|0150|0000002C|Bia|01058|11222333000181|||PE|||2611606|||"}));
    EXPECT_EQ(LinhasDe(edoc, "0200"), (std::vector<std::string>{"|0200|00002002|Arroz|10||",
                                                                "|0200|00003003|Feijão|10||"}));
    // Only the codes whose rows disagree are named. Rows that give identical lines raise nothing.
    EXPECT_TRUE(Apontado("0150", "participante 0000002C"));
    EXPECT_FALSE(Apontado("0150", "participante 0000001C"));
    EXPECT_TRUE(Apontado("0200", "item 00002002"));
    EXPECT_FALSE(Apontado("0200", "item 00003003"));

    // The inventory's 0200 comes from SP_SINTEGRA_74. The expected lines show "Oleo de soja" kept
    // ahead of "Óleo" for item 6.
    const auto inv = Arquivo(TipoArquivo::Inventario);
    EXPECT_EQ(
        LinhasDe(inv, "0200"),
        (std::vector<std::string>{"|0200|00000005|Sal|25||", "|0200|00000006|Oleo de soja|25||"}));
    EXPECT_TRUE(Apontado("0200", "item 00000006"));
    EXPECT_FALSE(Apontado("0200", "item 00000005"));
}

// The same problem met for every document is one line with its count; a
// statement that fails for every reduction too.
TEST_F(DadosIncomuns, ProblemaRepetidoEUmaLinhaComAContagem) {
    // 1000 sales of the same date, each raising the same E020 problem.
    std::string sql;
    for (int i = 1; i <= 1000; ++i)
        sql +=
            "insert into TB_NFVENDA (ID_NFVENDA, NF_MODELO, NF_NUMERO, DT_EMISSAO, STATUS) "
            "values (" +
            std::to_string(i) + ", '55', " + std::to_string(i) + ", '2024-01-10', 'N');";
    // Three registers, each with one reduction on the same day.
    for (int i = 1; i <= 3; ++i)
        sql += "insert into TB_IFS values (" + std::to_string(i) + ", 'BE', " + std::to_string(i) +
               ");insert into TB_REDUCAOZ values (" + std::to_string(i) + ", " + std::to_string(i) +
               ", '2024-01-15', 2, 50, 100, 110, 0, 100, 100);insert into TB_REDUCAOZ_TOTALP "
               "values (" +
               std::to_string(i) + ", '01T1700', 100);";
    // Dropping V_SEF_E065 makes the E065 statement fail once for each of the three reductions.
    banco.Executa(sql + "drop view V_SEF_E065;");
    Arquivo(TipoArquivo::SEF);
    // 1000 occurrences and 3 failures collapse into exactly two problems, in the order first met.
    ASSERT_EQ(r.problemas.size(), 2u);
    const auto& datas = r.problemas[0];
    EXPECT_EQ(datas.consulta, "E020");
    EXPECT_EQ(datas.ocorrencias, 1000);
    // Examples stop at kExemplosPorProblema, while ocorrencias still counts every occurrence.
    ASSERT_EQ(datas.exemplos.size(), kExemplosPorProblema);
    const std::string texto = TextoProblema(datas);
    EXPECT_NE(texto.find("(1000 vezes: documento "), std::string::npos) << texto;
    // The trailing ", ...)" marks that there were more occurrences than examples shown.
    EXPECT_NE(texto.find(", ...)"), std::string::npos) << texto;
    const auto& reducoes = r.problemas[1];
    EXPECT_EQ(reducoes.consulta, "QRYREGE065");
    EXPECT_EQ(reducoes.ocorrencias, 3);
    // Each failing reduction is named by its id.
    EXPECT_EQ(reducoes.exemplos, (std::vector<std::string>{"redução 1", "redução 2", "redução 3"}));
}

}  // namespace
}  // namespace fiscalis
