/*
 * Tests Consulta, a named query on a Conexao, against a test database that BancoTeste creates and
 * points the connection at. AbreConsulta reports a refused command by returning false and adding a
 * Problema to the connection. AbreConsultaCDS instead throws ErroBanco, and it keeps all rows so
 * they can be counted and read again. Columns are fetched by name and converted to text, integers,
 * Moeda in ten-thousandths or DataHora, and null values read as empty or zero. Further tests cover
 * parameters, long text, the read-only transaction, snapshots, an unreachable database and the
 * server clock.
 */
#include "db/consulta.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "banco_teste.h"
#include "db/erro_banco.h"
#include "util/texto.h"

namespace fiscalis {
namespace {

// banco is declared first, so it is built before conexao and destroyed after it. The constructor
// then points conexao at the test database.
class ConsultaTeste : public ::testing::Test {
  protected:
    ConsultaTeste() { banco.Configura(conexao); }
    teste::BancoTeste banco;
    Conexao conexao;
};

TEST_F(ConsultaTeste, ComandoRecusadoDevolveFalsoERegistraAMensagemDoServidor) {
    Consulta q(conexao, "QRYREG0150");
    // A first successful open shows that a failing reopen also drops the earlier result.
    ASSERT_TRUE(AbreConsulta(q, "select 1 as A from RDB$SUP"));
    bool aberta = true;
    // The failure comes back as false, not as an exception.
    EXPECT_NO_THROW(aberta = AbreConsulta(q, "select X from V_NAO_EXISTE"));
    EXPECT_FALSE(aberta);
    EXPECT_TRUE(q.Fim());
    EXPECT_FALSE(q.Aberta());
    EXPECT_THROW(q.Coluna("A"), ErroBanco);  // a closed query holds no row
    // The Problema keeps the query's name, the SQL and the server's message. TomaProblemas hands
    // the list over and empties it.
    ASSERT_EQ(conexao.Problemas().size(), 1u);
    const Problema& p = conexao.Problemas()[0];
    EXPECT_EQ(p.consulta, "QRYREG0150");
    EXPECT_EQ(p.sql, "select X from V_NAO_EXISTE");
    EXPECT_NE(p.mensagem.find("V_NAO_EXISTE"), std::string::npos) << p.mensagem;
    EXPECT_EQ(conexao.TomaProblemas().size(), 1u);
    EXPECT_TRUE(conexao.Problemas().empty());
}

// The embedded engine runs with the program's own settings (its page cache of
// 256 pages, not the package's 2 048): they keep a run's memory flat.
TEST_F(ConsultaTeste, MotorEmbutidoComAsConfiguracoesDoPrograma) {
    // With FIREBIRD set, the engine reads the settings under that root, so the page count could
    // differ.
    if (std::getenv("FIREBIRD")) GTEST_SKIP() << "FIREBIRD definido: a raiz do usuário vale";
    Consulta q(conexao, "QRY");
    ASSERT_TRUE(AbreConsulta(q, "select MON$PAGE_BUFFERS as P from MON$DATABASE"));
    EXPECT_EQ(q.Coluna("P").Inteiro(), 256);
}

TEST_F(ConsultaTeste, ReabrirComOutroTextoRodaONovo) {
    Consulta q(conexao, "QRY");
    ASSERT_TRUE(AbreConsulta(q, "select 1 as A from RDB$SUP"));
    EXPECT_EQ(q.Coluna("a").Inteiro(), 1);  // names without regard to case
    // Reopening with different text replaces the column list: B now resolves to the first B, and A
    // no longer exists.
    ASSERT_TRUE(AbreConsulta(q, "select 2 as B, 3 as B from RDB$SUP"));
    EXPECT_EQ(q.Coluna("B").Inteiro(), 2);  // the first of equal names
    EXPECT_THROW(q.Coluna("A"), ErroBanco);
    // After Fecha there is no row to read.
    q.Fecha();
    EXPECT_THROW(q.Coluna("B"), ErroBanco);
}

TEST_F(ConsultaTeste, ParametrosReexecutamOMesmoComando) {
    banco.Executa(
        "insert into TB_CIDADE_SIS values (1, 'Recife', 'PE');"
        "insert into TB_CIDADE_SIS values (2, 'Olinda', 'PE');"
        "insert into TB_CIDADE_SIS values (3, 'Olho d''Água', 'AL');");
    Consulta q(conexao, "QRYCIDADES");
    const std::string sql = "select NOME from TB_CIDADE_SIS where SIGLA_UF = ? order by NOME";
    // Reopens the same statement with a new parameter value and collects NOME in the order the
    // server returns.
    const auto nomes = [&](const std::string& uf) {
        EXPECT_TRUE(AbreConsulta(q, sql, {uf}));
        std::vector<std::string> r;
        for (; !q.Fim(); q.Proximo()) r.push_back(q.Coluna("NOME").Texto());
        return r;
    };
    EXPECT_EQ(nomes("PE"), (std::vector<std::string>{"Olinda", "Recife"}));
    EXPECT_EQ(nomes("AL"), (std::vector<std::string>{"Olho d'Água"}));
    // Running PE again after AL still finds both rows.
    EXPECT_EQ(nomes("PE").size(), 2u);
    // A longer value than any before rebuilds the parameter buffer.
    EXPECT_TRUE(
        AbreConsulta(q, "select NOME from TB_CIDADE_SIS where NOME = ?", {std::string(50, 'x')}));
    EXPECT_TRUE(q.Fim());
    // After the buffer is rebuilt, a shorter value still binds and matches.
    EXPECT_TRUE(AbreConsulta(q, "select NOME from TB_CIDADE_SIS where NOME = ?", {"Olinda"}));
    EXPECT_EQ(q.Coluna("NOME").Texto(), "Olinda");
}

TEST_F(ConsultaTeste, LinhasGuardadasSabemQuantasSaoERelem) {
    banco.Executa(
        "insert into TB_CIDADE_SIS values (1, 'A', 'PE');"
        "insert into TB_CIDADE_SIS values (2, 'B', 'PE');"
        "insert into TB_CIDADE_SIS values (3, 'C', 'PE');");
    Consulta cds(conexao, "cdsREG0200_INV");
    // AbreConsultaCDS keeps all rows, so the count is known at once and Primeiro can return to the
    // first row after the loop.
    AbreConsultaCDS(cds, "select ID_CIDADE from TB_CIDADE_SIS order by ID_CIDADE");
    EXPECT_EQ(cds.QuantidadeLinhas(), 3u);
    std::int64_t soma = 0;
    // The loop adds 1 + 2 + 3 = 6.
    for (; !cds.Fim(); cds.Proximo()) soma += cds.Coluna("ID_CIDADE").Inteiro();
    cds.Primeiro();
    EXPECT_EQ(cds.Coluna("ID_CIDADE").Inteiro(), 1);
    EXPECT_EQ(soma, 6);
    // Unlike AbreConsulta, a refused command here throws.
    EXPECT_THROW(AbreConsultaCDS(cds, "select nada from lugar_nenhum"), ErroBanco);
}

TEST_F(ConsultaTeste, ValoresDeCadaTipo) {
    banco.Executa(R"(
        create table T_TIPOS (
          N184 NUMERIC(18,4), N182 NUMERIC(18,2), N41 NUMERIC(4,1), N93 NUMERIC(9,3),
          I INTEGER, S SMALLINT, B BIGINT, D DOUBLE PRECISION,
          V VARCHAR(20), C CHAR(4), VN VARCHAR(10) CHARACTER SET NONE,
          DT DATE, TS TIMESTAMP, TM TIME, BL BLOB SUB_TYPE TEXT);
        insert into T_TIPOS values (-1234.5678, 99.99, -12.5, 1.005, 42, -7, 9000000000, 0.1,
          'Conceição', 'ab', x'63E7E3', '2024-02-29', '2024-01-31 13:05:09.1234',
          '23:59:58', 'nota longa ç');
        insert into T_TIPOS (I) values (NULL);
    )");
    Consulta q(conexao, "QRYTIPOS");
    // In Firebird a product's scale is the sum of the scales (4 + 2 = 6), so -1234,5678 × 99,99 =
    // -123444,434322, which Moeda keeps as -123444,4343. Division keeps scale 2, so 99,99 / 3 =
    // 33,33, and the cast rounds -1234,5678 to -1234,57.
    ASSERT_TRUE(
        AbreConsulta(q,
                     "select T.*, N184 * N182 as PRODUTO, N182 / 3 as QUOCIENTE, "
                     "cast(N184 as numeric(18,2)) as N2 from T_TIPOS T order by I nulls last"));
    struct Caso {
        const char* coluna;
        const char* texto;
        std::int64_t moeda;  // ten-thousandths
    };
    // Text uses a comma and the column's own scale. Moeda multiplies by 10 000, so 99,99 becomes
    // 999900 and 1,005 becomes 10050.
    const Caso casos[] = {
        {"N184", "-1234,5678", -12345678},
        {"N182", "99,99", 999900},
        {"N41", "-12,5", -125000},
        {"N93", "1,005", 10050},
        {"I", "42", 420000},
        {"S", "-7", -70000},
        {"B", "9000000000", 90000000000000},
        {"D", "0,1", 1000},
        {"PRODUTO", "-123444,434322", -1234444343},  // scale 6: rounded to 4 decimals
        {"QUOCIENTE", "33,33", 333300},
        {"N2", "-1234,57", -12345700},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(q.Coluna(c.coluna).Texto(), c.texto) << c.coluna;
        EXPECT_EQ(q.Coluna(c.coluna).Moeda().Decimilesimos(), c.moeda) << c.coluna;
    }
    EXPECT_EQ(q.Coluna("I").Inteiro(), 42);
    EXPECT_EQ(q.Coluna("V").Texto(), "Conceição");
    EXPECT_EQ(q.Coluna("C").Texto(), "ab");    // CHAR padding removed
    EXPECT_EQ(q.Coluna("VN").Texto(), "cçã");  // no character set: Windows-1252 bytes
    EXPECT_EQ(q.Coluna("BL").Texto(), "nota longa ç");
    EXPECT_EQ(q.Coluna("DT").Data(), DataHora::DeData(2024, 2, 29));
    EXPECT_EQ(q.Coluna("DT").Texto(), "29/02/2024");
    // The fraction of a second is kept in the value but left out of the text.
    EXPECT_EQ(q.Coluna("TS").Data(), DataHora::DeDataHora(2024, 1, 31, 13, 5, 9, 1234));
    EXPECT_EQ(q.Coluna("TS").Texto(), "31/01/2024 13:05:09");
    EXPECT_EQ(q.Coluna("TM").Texto(), "23:59:58");
    // A date has no Moeda form and raises ErroBanco, while text that is not a number raises
    // ErroConversao.
    EXPECT_THROW(q.Coluna("DT").Moeda(), ErroBanco);
    EXPECT_THROW(q.Coluna("V").Moeda(), ErroConversao);

    q.Proximo();  // the row of nulls
    ASSERT_FALSE(q.Fim());
    for (const char* c : {"N184", "I", "D", "V", "C", "VN", "DT", "TS", "BL", "PRODUTO"}) {
        EXPECT_TRUE(q.Coluna(c).Nulo()) << c;
        EXPECT_EQ(q.Coluna(c).Texto(), "") << c;
    }
    // The other readers turn null into zero: an empty Moeda, the integer 0, and the zero date,
    // which formats as 30/12/1899.
    EXPECT_EQ(q.Coluna("N184").Moeda(), Moeda());
    EXPECT_EQ(q.Coluna("I").Inteiro(), 0);
    EXPECT_TRUE(q.Coluna("DT").Data().Zero());
    EXPECT_EQ(q.Coluna("DT").Data().FormataDDMMAAAA(), "30121899");
    q.Proximo();
    EXPECT_TRUE(q.Fim());
}

// Longer than a UTF-8 connection can carry in a VARCHAR (8 191 characters).
TEST_F(ConsultaTeste, TextoLongoLidoInteiro) {
    // rpad fills T to 19 000 characters starting with 'ç', and 'fim' follows, so T holds 19 003
    // characters; because ç takes two bytes in UTF-8, it holds more bytes than that.
    banco.Executa(
        "create table LONGO (T varchar(20000), C char(9000));"
        "insert into LONGO values ('ç', 'x');"
        "update LONGO set T = rpad(T, 19000, 'a') || 'fim', C = rpad('', 9000, 'x')");
    Consulta q(conexao, "QRYLONGO");
    ASSERT_TRUE(AbreConsulta(q, "select T, C, T || '!' as U from LONGO"))
        << conexao.Problemas()[0].mensagem;
    const std::string t = q.Coluna("T").Texto();
    // ContaCaracteres counts characters, not bytes.
    EXPECT_EQ(ContaCaracteres(t), 19003u);
    EXPECT_EQ(t.substr(0, 3), "ça");
    EXPECT_EQ(t.substr(t.size() - 3), "fim");
    // A CHAR(9000) filled with x has no padding to strip.
    EXPECT_EQ(q.Coluna("C").Texto().size(), 9000u);
    // The server-side concatenation is read whole as well: 19 003 + 1 = 19 004.
    EXPECT_EQ(ContaCaracteres(q.Coluna("U").Texto()), 19004u);
}

TEST_F(ConsultaTeste, ConsultaAbertaSemLinhasLeNulos) {
    Consulta q(conexao, "QRY");
    // An open query with no rows reads empty text and zero, where a closed query throws.
    ASSERT_TRUE(AbreConsulta(q, "select NOME, ID_CIDADE from TB_CIDADE_SIS"));
    EXPECT_TRUE(q.Fim());
    EXPECT_EQ(q.Coluna("NOME").Texto(), "");
    EXPECT_EQ(q.Coluna("ID_CIDADE").Inteiro(), 0);
}

TEST_F(ConsultaTeste, OProgramaNaoEscreveNoBanco) {
    Consulta q(conexao, "QRY");
    // The connection's transaction is read-only, so a write is refused and logged even inside an
    // execute block.
    EXPECT_FALSE(AbreConsulta(q,
                              "execute block returns (X integer) as begin "
                              "insert into RDB$SUP values (2); X = 1; suspend; end"));
    ASSERT_EQ(conexao.Problemas().size(), 1u);
    EXPECT_NE(conexao.Problemas()[0].mensagem.find("read-only"), std::string::npos)
        << conexao.Problemas()[0].mensagem;
}

TEST_F(ConsultaTeste, InstantaneoVeOBancoComoEstavaNoInicio) {
    Consulta q(conexao, "QRY");
    const auto conta = [&] {
        EXPECT_TRUE(AbreConsulta(q, "select count(*) as QTD from TB_CIDADE_SIS"));
        return q.Coluna("QTD").Inteiro();
    };
    // While the snapshot lasts, rows committed afterwards through banco stay invisible to this
    // connection.
    conexao.IniciaInstantaneo();
    EXPECT_EQ(conta(), 0);
    banco.Executa("insert into TB_CIDADE_SIS values (1, 'Recife', 'PE')");
    EXPECT_EQ(conta(), 0);
    conexao.EncerraInstantaneo();
    EXPECT_EQ(conta(), 1);  // outside a run each statement sees the latest commits
}

TEST_F(ConsultaTeste, BancoInacessivelDizPorQueETentaDeNovo) {
    Conexao outra;
    banco.Configura(outra);
    // These are the same settings except for a database file that does not exist.
    outra.DefineParametro("Database", (banco.Pasta() / "nao-existe.fdb").string());
    Consulta q(outra, "QRYEMITENTE");
    EXPECT_FALSE(AbreConsulta(q, "select UF from V_EMITENTE"));
    ASSERT_EQ(outra.Problemas().size(), 1u);
    const std::string msg = outra.Problemas()[0].mensagem;
    EXPECT_NE(msg.find("Não foi possível conectar ao banco de dados"), std::string::npos) << msg;
    EXPECT_NE(msg.find("nao-existe.fdb"), std::string::npos) << msg;
    // Correcting the parameter is enough: the same Consulta connects on its next open.
    outra.DefineParametro("Database", banco.Arquivo().string());
    EXPECT_TRUE(AbreConsulta(q, "select UF from V_EMITENTE"));
}

TEST_F(ConsultaTeste, RelogioDoServidor) {
    const DataHora antes = DataHora::Agora();
    // 'D' gives the server's date at midnight, 'H' gives only the time of day in whole seconds,
    // and any other letter gives both.
    const DataHora d = DataHoraServidor(&conexao, 'D');
    const DataHora h = DataHoraServidor(&conexao, 'H');
    const DataHora tudo = DataHoraServidor(&conexao, 'X');
    EXPECT_EQ(d.DecimilisDoDia(), 0);
    EXPECT_LE(std::abs(d.Dias() - antes.Dias()), 1);
    EXPECT_EQ(h.Dias(), 0);
    EXPECT_EQ(h.DecimilisDoDia() % 10000, 0);  // whole seconds
    EXPECT_LE(std::abs(tudo.Dias() - antes.Dias()), 1);
    // An empty DataHora yields the server's date in ISO form; a given date loses its time.
    EXPECT_EQ(DataSQL(DataHora(), &conexao), d.FormataISO());
    EXPECT_EQ(DataSQL(DataHora::DeDataHora(2024, 2, 29, 18, 0, 0), &conexao), "2024-02-29");
}

TEST_F(ConsultaTeste, RelogioSemRDBSUPEOdaEstacao) {
    // With RDB$SUP emptied, every kind returns the workstation's full date and time, and no
    // problem is recorded.
    banco.Executa("delete from RDB$SUP");
    for (char tipo : {'D', 'H', 'X'}) {
        const DataHora antes = DataHora::Agora();
        const DataHora r = DataHoraServidor(&conexao, tipo);
        const DataHora depois = DataHora::Agora();
        EXPECT_GE(r, antes) << tipo;  // the workstation's date and time, whatever the kind
        EXPECT_LE(r, depois) << tipo;
    }
    EXPECT_TRUE(conexao.Problemas().empty());
}

}  // namespace
}  // namespace fiscalis
