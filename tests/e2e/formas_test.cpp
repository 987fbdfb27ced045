// The children of the period read once per family give the same file, byte
// for byte, as the ERP's own statements run once per parent.
#include <gtest/gtest.h>

#include "banco_teste.h"
#include "db/conecta_banco.h"
#include "geracao_teste.h"
#include "sef/geracao.h"
#include "sef/progresso.h"

namespace fiscalis {
namespace {

using teste::LeArquivo;

// A demo month of the ERP in `pasta`, and the connection to it.
void BancoDemo(const teste::PastaTemporaria& pasta, Conexao& conexao) {
    const auto banco = pasta / "demo.fdb";
    teste::CriaBancoDemo(banco, FISCALIS_ERP_DEMO, 2);
    teste::ConfiguraEmbutida(conexao, banco);
}

TEST(Formas, PorFamiliaIgualAPorPaiNoMesDeDemonstracao) {
    teste::PastaTemporaria pasta;
    teste::GravaContabilista(pasta.Caminho());
    Conexao conexao;
    BancoDemo(pasta, conexao);
    for (const auto tipo : {TipoArquivo::EDoc, TipoArquivo::SEF})
        for (const int ipi : {0, 1}) {
            SCOPED_TRACE(static_cast<int>(tipo) * 10 + ipi);
            auto p = teste::ParametrosDoMesDemo(tipo, pasta.Caminho());
            p.cbxIPI = ipi;
            const auto familia = GeraArquivo(conexao, p, pasta / "familia.txt");
            p.consultasPorPai = true;
            const auto porPai = GeraArquivo(conexao, p, pasta / "pai.txt");
            ASSERT_TRUE(familia.gerado && porPai.gerado) << familia.erro << porPai.erro;
            EXPECT_FALSE(familia.ComProblemas());
            EXPECT_GT(familia.totalLinhas, 1000);
            EXPECT_TRUE(LeArquivo(pasta / "familia.txt") == LeArquivo(pasta / "pai.txt"));
        }
}

// A cancel in the middle of the coupons stops at the next coupon: the gauge
// moves no further.
TEST(Cancelamento, NoMeioDosCuponsParaNoCupomSeguinte) {
    teste::PastaTemporaria pasta;
    Conexao conexao;
    BancoDemo(pasta, conexao);
    struct Observador : ObservadorProgresso {
        bool cupons = false, cancelar = false;
        int depois = 0;  // gauge moves after the cancel
        void Etapa(const std::string& texto) override {
            cupons = texto.find("Cupons Fiscais") != std::string::npos;
        }
        void Gauge(int posicao, int maximo) override {
            if (!cupons || maximo <= 0) return;
            if (cancelar)
                ++depois;
            else if (posicao * 10 >= maximo)
                cancelar = true;  // a tenth of the coupons written
        }
        bool ProcessaMensagens() override { return cancelar; }
    } observador;
    const auto r =
        GeraArquivo(conexao, teste::ParametrosDoMesDemo(TipoArquivo::EDoc, pasta.Caminho()),
                    pasta / "a.txt", &observador);
    EXPECT_TRUE(observador.cancelar);
    EXPECT_TRUE(r.cancelado) << r.erro;
    EXPECT_LE(observador.depois, 1);
    EXPECT_FALSE(std::filesystem::exists(pasta / "a.txt"));
}

}  // namespace
}  // namespace fiscalis
