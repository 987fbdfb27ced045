/*
 * Checks ArquivoSaida, which writes pipe-delimited lines with CR LF ends and lets the named file
 * appear only on Conclui, plus block 9's counts and the clamping done by BarraProgresso. The
 * output tests read the finished file's bytes and count the folder's entries to show that no
 * temporary file was left.
 */
#include "sef/saida.h"

#include <gtest/gtest.h>

#include "pasta_temporaria.h"
#include "sef/bloco9.h"
#include "sef/contexto.h"

namespace fiscalis {
namespace {

using teste::LeArquivo;
using teste::PastaTemporaria;

TEST(ArquivoSaida, LinhaEmWin1252ComValoresSaneados) {
    PastaTemporaria pasta;
    {
        ArquivoSaida s(pasta / "a.txt");
        s.Linha("0150",
                {"Jo\u00e3o ₽", "a|b", "c\r\nd", "", std::string("t\tn\0f\f\x1a\x7fz", 9)});
        s.Linha("9999", std::vector<std::string>{"2"});
        EXPECT_FALSE(std::filesystem::exists(pasta / "a.txt"));  // not before it is complete
        s.Conclui();
    }
    EXPECT_EQ(LeArquivo(pasta / "a.txt"), "|0150|Jo\xE3o ?|a b|c  d||t n f   z|\r\n|9999|2|\r\n");
    EXPECT_EQ(pasta.Entradas(), 1u);
}

TEST(ArquivoSaida, SemConcluirNaoDeixaNadaEGuardaOAnterior) {
    PastaTemporaria pasta;
    teste::GravaArquivo(pasta / "a.txt", "anterior");
    {
        ArquivoSaida s(pasta / "a.txt");
        for (int i = 0; i < 100000; ++i) s.Linha("C600", {"x"});  // past the buffer
    }
    EXPECT_EQ(LeArquivo(pasta / "a.txt"), "anterior");
    EXPECT_EQ(pasta.Entradas(), 1u);
}

TEST(ArquivoSaida, PastaComoDestinoEDuasGeracoesNoMesmoArquivoSaoRecusadas) {
    PastaTemporaria pasta;
    std::filesystem::create_directory(pasta / "pasta.txt");
    try {
        ArquivoSaida s(pasta / "pasta.txt");
        ADD_FAILURE();
    } catch (const ErroSaida& e) {
        EXPECT_NE(std::string(e.what()).find("é uma pasta"), std::string::npos) << e.what();
    }
    ArquivoSaida primeira(pasta / "a.txt");
    try {
        // While the first writer is still open, a second one on the same name is refused.
        ArquivoSaida segunda(pasta / "a.txt");
        ADD_FAILURE();
    } catch (const ErroSaida& e) {
        EXPECT_NE(std::string(e.what()).find("Outro processo está gerando este arquivo"),
                  std::string::npos)
            << e.what();
    }
    primeira.Conclui();
    ArquivoSaida(pasta / "a.txt").Conclui();  // free again once the first ended
}

TEST(Bloco9, OrdemDasContagensE0470Antes0450) {
    PastaTemporaria pasta;
    Conexao conexao;  // block 9 reads no database
    ArquivoSaida saida(pasta / "b.txt");
    ContextoGeracao ctx(conexao, Parametros{}, saida, nullptr);
    ctx.qt.iQt_0000 = ctx.qt.iQt_0001 = ctx.qt.iQt_0005 = ctx.qt.iQt_0030 = ctx.qt.iQt_0100 = 1;
    ctx.qt.iQt_0450 = 2;
    ctx.qt.iQt_0470 = 3;
    ctx.qt.iQt_0990 = 1;
    ctx.qt.iQt_C020 = 4;
    ctx.qt.iQt_Bloco0 = 10;
    ctx.qt.iQt_BlocoC = 5;
    Bloco9(ctx).pBloco9();
    saida.Conclui();
    // 9900 lists 0470 before 0450 and counts 13 kinds, itself included. 9990 is 16 (9001, the 13
    // lines of 9900, 9990, 9999), and 9999 is 10 + 5 + 16 = 31.
    EXPECT_EQ(LeArquivo(pasta / "b.txt"),
              "|9001|0|\r\n|9900|0000|1|\r\n|9900|0001|1|\r\n|9900|0005|1|\r\n|9900|0030|1|\r\n"
              "|9900|0100|1|\r\n|9900|0470|3|\r\n|9900|0450|2|\r\n|9900|0990|1|\r\n"
              "|9900|C020|4|\r\n|9900|9001|1|\r\n|9900|9900|13|\r\n|9900|9990|1|\r\n"
              "|9900|9999|1|\r\n|9990|16|\r\n|9999|31|\r\n");
}

TEST(BarraProgresso, PosicaoSempreDentroDoMaximo) {
    BarraProgresso g;
    g.DefineMaximo(5);
    g.DefinePosicao(7);
    // The position stays between 0 and the maximum, and lowering the maximum pulls it down; with a
    // maximum of 0, Avanca leaves it at 0.
    EXPECT_EQ(g.Posicao(), 5);
    g.DefineMaximo(3);
    EXPECT_EQ(g.Posicao(), 3);
    g.DefinePosicao(-1);
    EXPECT_EQ(g.Posicao(), 0);
    g.DefineMaximo(0);
    g.Avanca();
    EXPECT_EQ(g.Posicao(), 0);
}

}  // namespace
}  // namespace fiscalis
