#include "sef/verificador.h"

#include <gtest/gtest.h>

#include "util/texto.h"

namespace fiscalis {
namespace {

// A small, correct LFPD 05 file.
std::string Bom() {
    return "|0000|LFPD|01012024|31012024|Concei\xE7\xE3o|11222333000181|PE|032141840|2611606|"
           "|||2000|0|20|Brasil|||||\r\n"
           "|0001|0|\r\n"
           "|0005|Fulano|900|52998224725|||||||||||\r\n"
           "|0030|1|5|9|2|1|1|1|1|1|9|0||0|0|1|1||\r\n"
           "|0100||||||||||||||||||\r\n"
           "|0990|6|\r\n"
           "|E001|1|\r\n"
           "|E990|2|\r\n"
           "|9001|0|\r\n"
           "|9900|0000|1|\r\n|9900|0001|1|\r\n|9900|0005|1|\r\n|9900|0030|1|\r\n"
           "|9900|0100|1|\r\n|9900|0990|1|\r\n|9900|E001|1|\r\n|9900|E990|1|\r\n"
           "|9900|9001|1|\r\n|9900|9900|12|\r\n|9900|9990|1|\r\n|9900|9999|1|\r\n"
           "|9990|15|\r\n"
           "|9999|23|\r\n";
}

TEST(Verificador, ArquivoBomPassa) {
    EXPECT_TRUE(VerificaConteudo(Bom()).empty());
}

TEST(Verificador, CadaDefeitoEApontado) {
    struct Caso {
        const char* nome;
        std::string conteudo;
        std::size_t linha;
        const char* trecho;
    };
    const std::string bom = Bom();
    const Caso casos[] = {
        {"9900 errado", Substitui(bom, "|9900|0005|1|", "|9900|0005|2|"), 12, "9900 informa 2"},
        {"sem 9999", bom.substr(0, bom.size() - 10), 0, "9999 ausente"},
        {"campo a mais", Substitui(bom, "|0001|0|", "|0001|0||"), 2, "0001 com 2 campos"},
        {"só LF", Substitui(bom, "|0001|0|\r\n", "|0001|0|\n"), 2, "sem CR"},
        {"ç em UTF-8", Substitui(bom, "Concei\xE7\xE3o", "Concei\xC3\xA7\xC3\xA3o"), 1, "UTF-8"},
        {"0990 errado", Substitui(bom, "|0990|6|", "|0990|7|"), 6, "0990 informa 7"},
        {"E990 errado", Substitui(bom, "|E990|2|", "|E990|3|"), 8, "E990 informa 3"},
        {"9990 errado", Substitui(bom, "|9990|15|", "|9990|14|"), 22, "9990 informa 14"},
        {"9999 errado", Substitui(bom, "|9999|23|", "|9999|22|"), 23, "9999 informa 22"},
        {"registro desconhecido", Substitui(bom, "|E001|1|", "|E002|1|"), 7, "desconhecido"},
        {"sem barra", Substitui(bom, "|0001|0|", "0001|0|"), 2, "começar e terminar"},
        {"bloco errado", Substitui(Substitui(bom, "|E001|1|", "|C001|1|"), "|E990|2|", "|C990|2|"),
         7, "bloco C num arquivo de conteúdo 20"},
        {"bloco sem abertura", Substitui(bom, "|E001|1|\r\n", ""), 7,
         "começar com o registro E001"},
        {"sem o bloco do tipo",
         Substitui(Substitui(Substitui(Substitui(bom, "|E001|1|\r\n", ""), "|E990|2|\r\n", ""),
                             "|9900|E001|1|\r\n|9900|E990|1|\r\n", ""),
                   "|9900|9900|12|", "|9900|9900|10|"),
         0, "falta o bloco E"},
    };
    for (const auto& c : casos) {
        const auto problemas = VerificaConteudo(c.conteudo);
        ASSERT_FALSE(problemas.empty()) << c.nome;
        bool achou = false;
        for (const auto& p : problemas)
            if (p.linha == c.linha && p.mensagem.find(c.trecho) != std::string::npos) achou = true;
        EXPECT_TRUE(achou) << c.nome << ": " << problemas[0].linha << " " << problemas[0].mensagem;
    }
}

TEST(Verificador, CadaCaractereDeControleDaLinha) {
    const auto problemas =
        VerificaConteudo(Substitui(Bom(), "|Fulano|", std::string("|Fu\tla\x1a\x7fno|")));
    std::vector<std::string> controles;
    for (const auto& p : problemas)
        if (p.linha == 3) controles.push_back(p.mensagem);
    EXPECT_EQ(controles,
              (std::vector<std::string>{"caractere de controle (código 9) na coluna 9",
                                        "caractere de controle (código 26) na coluna 12",
                                        "caractere de controle (código 127) na coluna 13"}));
}

}  // namespace
}  // namespace fiscalis
