/*
 * Checks ClassificaCFOP against a tab-separated table and a list of edge cases. In the table, each
 * line that is not a comment holds a code, a tab and the CFOPs that map to it, and each CFOP's
 * first appearance must classify to that line's code.
 */
#include "sef/block0/cfop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace fiscalis {
namespace {

TEST(ClassificaCFOP, CadaCFOPDaTabela) {
    std::ifstream f(FISCALIS_FONTE "/tests/data/cfop.txt");
    ASSERT_TRUE(f);
    std::set<std::string> vistos;
    std::size_t total = 0;
    for (std::string linha; std::getline(f, linha);) {
        // Blank lines and lines opening with '#' carry no mapping.
        if (linha.empty() || linha[0] == '#') continue;
        const auto tab = linha.find('\t');
        const std::string codigo = linha.substr(0, tab);
        std::istringstream cfops(linha.substr(tab + 1));
        for (std::string cfop; cfops >> cfop;) {
            ++total;
            // A CFOP listed again keeps the code of its first row.
            if (!vistos.insert(cfop).second) continue;
            EXPECT_EQ(ClassificaCFOP(cfop), codigo) << cfop;
        }
    }
    // Counts every CFOP read, repeats included, so a table cut short fails here even if every
    // check above passed.
    EXPECT_GT(total, 500u);
}

TEST(ClassificaCFOP, CasosDeBorda) {
    struct Caso {
        const char* cfop;
        const char* codigo;
    };
    // Anything other than exactly four digits, such as a dot, a blank on either side, an empty
    // text or a fifth digit, must fall to OP00.
    const Caso casos[] = {
        {"5102", "SP10"}, {"1102", "EA10"},  {"1926", "EA65"},  {"7949", "SP99"},
        {"5603", "SP91"}, {"2915", "EA30"},  {"2917", "EA30"},  {"2920", "EA30"},
        {"2923", "EA30"},  // open codes
        {"2908", "OP00"}, {"2924", "OP00"},  {"5654", "OP00"},  {"6654", "SP10"},
        {"1908", "EA50"}, {"5.102", "OP00"}, {" 5102", "OP00"}, {"5102 ", "OP00"},
        {"", "OP00"},     {"51020", "OP00"},
    };
    for (const auto& c : casos) EXPECT_EQ(ClassificaCFOP(c.cfop), c.codigo) << "'" << c.cfop << "'";
}

}  // namespace
}  // namespace fiscalis
