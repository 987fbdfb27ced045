// The output file's guarantees that rest on POSIX itself: a full device,
// a killed process, permissions and symbolic links.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "pasta_temporaria.h"
#include "sef/saida.h"

namespace fiscalis {
namespace {

using teste::LeArquivo;
using teste::PastaTemporaria;

// A file size limit stands in for a full device: write() fails with EFBIG.
void GravaAlemDoLimite(const PastaTemporaria& pasta) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limite{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limite);
    bool falhou = false;
    try {
        ArquivoSaida s(pasta / "a.txt");
        for (int i = 0; i < 100000; ++i) s.Linha("C600", {"x"});
        s.Conclui();
    } catch (const ErroSaida& e) {
        falhou = std::string(e.what()).find("a.txt") != std::string::npos;
    }
    std::exit(falhou && pasta.Entradas() == 0 ? 0 : 1);
}

TEST(ArquivoSaida, GravacaoQueFalhaNaoDeixaNada) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PastaTemporaria pasta;
    EXPECT_EXIT(GravaAlemDoLimite(pasta), ::testing::ExitedWithCode(0), "");
}

// Whatever kills the process, nothing half-written is left under a name; a
// name left by a dead run of another kind is removed by the next run.
TEST(ArquivoSaida, ProcessoMortoNaoDeixaNada) {
    PastaTemporaria pasta;
    teste::GravaArquivo(pasta / "a.txt", "anterior");
    for (const int sinal : {SIGKILL, SIGHUP, SIGQUIT}) {
        const pid_t filho = fork();
        if (filho == 0) {
            ArquivoSaida s(pasta / "a.txt");
            for (int i = 0; i < 100000; ++i) s.Linha("C600", {"x"});
            signal(sinal, SIG_DFL);
            raise(sinal);
            _exit(0);
        }
        int estado = 0;
        waitpid(filho, &estado, 0);
        EXPECT_TRUE(WIFSIGNALED(estado));
        EXPECT_EQ(pasta.Entradas(), 1u);
    }
    // A dead process's name (its pid is the child's, gone now).
    const pid_t morto = fork();
    if (morto == 0) _exit(0);
    waitpid(morto, nullptr, 0);
    const auto resto = pasta / ("a.txt.~" + std::to_string(morto) + "-0.tmp");
    teste::GravaArquivo(resto, "resto");
    ArquivoSaida(pasta / "a.txt").Conclui();
    EXPECT_FALSE(std::filesystem::exists(resto));
    EXPECT_EQ(pasta.Entradas(), 1u);
}

TEST(ArquivoSaida, SubstituiGuardandoPermissoesESeguindoOLink) {
    PastaTemporaria pasta;
    teste::GravaArquivo(pasta / "real.txt", "anterior");
    std::filesystem::permissions(pasta / "real.txt", std::filesystem::perms(0640));
    std::filesystem::create_symlink(pasta / "real.txt", pasta / "link.txt");
    {
        ArquivoSaida s(pasta / "link.txt");
        s.Linha("9999", {"1"});
        s.Conclui();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(pasta / "link.txt"));
    EXPECT_EQ(LeArquivo(pasta / "real.txt"), "|9999|1|\r\n");
    EXPECT_EQ(std::filesystem::status(pasta / "real.txt").permissions(),
              std::filesystem::perms(0640));
    EXPECT_EQ(pasta.Entradas(), 2u);
}

}  // namespace
}  // namespace fiscalis
