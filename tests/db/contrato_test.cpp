// Every statement the program sends prepares and runs against the ERP
// database that erp/ builds: the contract is complete before any writer uses it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "banco_teste.h"
#include "db/consulta.h"
#include "util/texto.h"

namespace fiscalis {
namespace {

// One line of the contract: the name reported with every failure, and the statement, which may
// still hold {…} markers for Preenche.
struct Comando {
    std::string nome;
    std::string sql;
};

// Reads tests/data/contrato.sql. Blank lines and lines starting with '#' are skipped. Every other
// line splits at its first tab into name and statement. A line without a tab makes tab npos, so
// tab + 1 wraps to 0 and the whole line becomes both name and statement.
std::vector<Comando> LeComandos() {
    std::ifstream f(teste::Fonte() / "tests" / "data" / "contrato.sql");
    std::vector<Comando> r;
    for (std::string linha; std::getline(f, linha);) {
        if (linha.empty() || linha[0] == '#') continue;
        const auto tab = linha.find('\t');
        r.push_back({linha.substr(0, tab), linha.substr(tab + 1)});
    }
    return r;
}

// The values a writer splices in, as it quotes them.
std::string Preenche(std::string sql) {
    static const std::map<std::string, std::string> valores = {
        {"{INI}", AspasSQL("2024-01-01")},
        {"{FIM}", AspasSQL("2024-01-31")},
        {"{DATA}", AspasSQL("2024-01-31")},
        {"{ID_NOTA}", AspasSQL("1V")},
        {"{ID_NOTA_C}", AspasSQL("2C")},
        {"{ITEM}", AspasSQL("SERV1")},
        {"{ID_NFMANUAL}", "1"},
        {"{ID_CUPOM}", "1"},
        {"{ID_CUPOM_Q}", AspasSQL("1")},
        {"{NUM_ITEM_Q}", AspasSQL("2")},
        {"{DIA_PONTOS}", AspasSQL("2024.01.15")},
        {"{ID_CONTADZ_Q}", AspasSQL("1")},
    };
    // Each marker keeps its braces, so {ID_NOTA} can never match inside {ID_NOTA_C}, and the order
    // in which the map replaces markers does not change the result.
    for (const auto& [marca, valor] : valores) sql = Substitui(sql, marca, valor);
    return sql;
}

// The parameter picks the database: false leaves it empty, and true loads amostra.sql first.
class Contrato : public ::testing::TestWithParam<bool> {};

TEST_P(Contrato, TodosOsComandosRodam) {
    const auto comandos = LeComandos();
    // A missing or truncated contract file reads as few or no commands, and this floor catches
    // that before anything runs.
    ASSERT_GE(comandos.size(), 43u);
    teste::BancoTeste banco;
    if (GetParam()) banco.ExecutaArquivo(teste::Fonte() / "tests" / "data" / "amostra.sql");
    Conexao conexao;
    banco.Configura(conexao);
    Consulta q(conexao, "QRYCONTRATO");
    for (const auto& c : comandos) {
        const std::string sql = Preenche(c.sql);
        // A '{' left over is a marker Preenche lacks. The assertion ends the test before that
        // statement runs.
        ASSERT_EQ(sql.find('{'), std::string::npos) << c.nome << ": marca sem valor";
        EXPECT_TRUE(AbreConsulta(q, sql)) << c.nome;
        std::size_t linhas = 0;
        while (!q.Fim()) {
            // Every column of every row is read as text, so a value that fails to convert also
            // surfaces, not only a statement that fails to prepare.
            for (const auto& coluna : q.NomesColunas()) (void)q.Coluna(coluna).Texto();
            ++linhas;
            q.Proximo();
        }
        // With the sample rows every statement finds something to read.
        if (GetParam() && c.nome.find("count") == std::string::npos) {
            // Statements whose name holds "count" are left out of this check.
            EXPECT_GT(linhas, 0u) << c.nome;
        }
    }
    // Problems the connection gathered along the way are reported at the end, each with its
    // statement's name, message and SQL.
    for (const auto& p : conexao.Problemas())
        ADD_FAILURE() << p.consulta << ": " << p.mensagem << "\n" << p.sql;
}

INSTANTIATE_TEST_SUITE_P(BancoVazioEComAmostra, Contrato, ::testing::Bool());

}  // namespace
}  // namespace fiscalis
