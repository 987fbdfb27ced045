// Runs over TCP to a real Firebird server: the same file as the embedded run,
// and a server that dies or stops answering in the middle of a run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "banco_teste.h"
#include "db/conecta_banco.h"
#include "db/senha.h"
#include "geracao_teste.h"
#include "sef/geracao.h"
#include "servidor_teste.h"

namespace fiscalis {
namespace {

using teste::LeArquivo;
using teste::ServidorTeste;

class Servidor : public ::testing::Test {
  protected:
    void SetUp() override {
        teste::GravaContabilista(pasta.Caminho());
        std::string motivo;
        ASSERT_TRUE(ServidorTeste::Disponivel(&motivo)) << motivo;
    }

    // A demo month of the ERP in its own file.
    std::filesystem::path BancoDemo(const std::string& nome) {
        const auto banco = pasta / nome;
        teste::CriaBancoDemo(banco, FISCALIS_ERP_DEMO);
        return banco;
    }

    Parametros Base(TipoArquivo tipo) const {
        return teste::ParametrosDoMesDemo(tipo, pasta.Caminho());
    }

    // The connection as the ERP's lumar.ini configures it, password and all.
    void PeloLumarIni(Conexao& c, const std::string& local, const std::string& senha) {
        const auto pastaIni = pasta / "erp";
        std::filesystem::create_directories(pastaIni);
        teste::GravaArquivo(pastaIni / "lumar.ini", "[FB]\r\nDatabase=" + local + "\r\nPASSWORDS=" +
                                                        EmbaralhaSenha(senha) + "\r\n");
        ASSERT_TRUE(ConectaBanco(c, kUsuarioERP, kSenhaPadraoERP, pastaIni).Configurada());
    }

    teste::PastaTemporaria pasta;
};

TEST_F(Servidor, PeloServidorOMesmoArquivoQueEmbutido) {
    const auto banco = BancoDemo("erp.fdb");
    std::filesystem::copy_file(banco, pasta / "servidor.fdb");  // one file, one engine
    ServidorTeste servidor;
    for (const auto tipo : {TipoArquivo::EDoc, TipoArquivo::SEF, TipoArquivo::Inventario}) {
        Conexao embutida;
        teste::ConfiguraEmbutida(embutida, banco);
        const auto a = GeraArquivo(embutida, Base(tipo), pasta / "embutido.txt");
        ASSERT_TRUE(a.gerado) << a.erro;
        Conexao tcp;
        PeloLumarIni(tcp, servidor.Local(pasta / "servidor.fdb"), ServidorTeste::kSenha);
        const auto b = GeraArquivo(tcp, Base(tipo), pasta / "tcp.txt");
        ASSERT_TRUE(b.gerado) << b.erro;
        EXPECT_FALSE(b.ComProblemas());
        EXPECT_GT(b.totalLinhas, 20);
        EXPECT_EQ(LeArquivo(pasta / "embutido.txt"), LeArquivo(pasta / "tcp.txt"));
    }
    Conexao errada;
    PeloLumarIni(errada, servidor.Local(pasta / "servidor.fdb"), "outra");
    const auto r = GeraArquivo(errada, Base(TipoArquivo::SEF), pasta / "errada.txt");
    EXPECT_FALSE(r.gerado);
    EXPECT_NE(r.erro.find("Não foi possível conectar"), std::string::npos) << r.erro;
    EXPECT_NE(r.erro.find("password"), std::string::npos) << r.erro;
    EXPECT_FALSE(std::filesystem::exists(pasta / "errada.txt"));
}

// Does something to the server when the run reaches a stage.
class NaEtapa : public ObservadorProgresso {
  public:
    NaEtapa(std::string etapa, std::function<void()> acao)
        : etapa_(std::move(etapa)), acao_(std::move(acao)) {}
    void Etapa(const std::string& texto) override {
        if (!feito_ && texto.find(etapa_) != std::string::npos) {
            feito_ = true;
            acao_();
        }
    }
    bool ProcessaMensagens() override { return cancelar; }
    std::atomic<bool> cancelar{false};

  private:
    std::string etapa_;
    std::function<void()> acao_;
    bool feito_ = false;
};

// A lost connection is not a statement's problem: the run ends, no file, and
// the file that was there stays.
TEST_F(Servidor, ServidorQueMorreNoMeioNaoDeixaArquivo) {
    const auto banco = BancoDemo("erp.fdb");
    const struct {
        TipoArquivo tipo;
        const char* etapa;
    } casos[] = {
        {TipoArquivo::EDoc, "Cupons Fiscais"},
        {TipoArquivo::SEF, "cupons fiscais"},
        {TipoArquivo::Inventario, "Gerando registros de inventário"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.etapa);
        ServidorTeste servidor;
        Conexao conexao;
        PeloLumarIni(conexao, servidor.Local(banco), ServidorTeste::kSenha);
        teste::GravaArquivo(pasta / "anterior.txt", "anterior");
        NaEtapa matador(c.etapa, [&] { servidor.Mata(); });
        const auto r = GeraArquivo(conexao, Base(c.tipo), pasta / "anterior.txt", &matador);
        EXPECT_FALSE(r.gerado);
        EXPECT_NE(r.erro.find("A conexão com o banco de dados foi perdida"), std::string::npos)
            << r.erro;
        EXPECT_EQ(LeArquivo(pasta / "anterior.txt"), "anterior");
    }
}

// A server that stops answering: the run gives up after its patience, and a
// cancel while it waits is honoured without waiting that long.
TEST_F(Servidor, ServidorParadoEsgotaAPacienciaOuECancelado) {
    const auto banco = BancoDemo("erp.fdb");
    ServidorTeste servidor;
    {
        Conexao conexao;
        PeloLumarIni(conexao, servidor.Local(banco), ServidorTeste::kSenha);
        conexao.DefinePaciencia(std::chrono::milliseconds(1500));
        NaEtapa parada("Cupons Fiscais", [&] { servidor.Suspende(); });
        const auto r = GeraArquivo(conexao, Base(TipoArquivo::EDoc), pasta / "a.txt", &parada);
        EXPECT_FALSE(r.gerado);
        EXPECT_FALSE(r.cancelado);
        EXPECT_NE(r.erro.find("não respondeu em 1 segundos"), std::string::npos) << r.erro;
        EXPECT_FALSE(std::filesystem::exists(pasta / "a.txt"));
    }
    servidor.Mata();
    servidor.Inicia();
    {
        Conexao conexao;
        PeloLumarIni(conexao, servidor.Local(banco), ServidorTeste::kSenha);
        conexao.DefinePaciencia(std::chrono::minutes(5));
        std::thread cancela;
        std::chrono::steady_clock::time_point pedido;
        NaEtapa parada("Cupons Fiscais", [&] {
            servidor.Suspende();
            cancela = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                pedido = std::chrono::steady_clock::now();
                conexao.Cancela();
            });
        });
        const auto r = GeraArquivo(conexao, Base(TipoArquivo::EDoc), pasta / "b.txt", &parada);
        const auto espera = std::chrono::steady_clock::now() - pedido;
        cancela.join();
        EXPECT_TRUE(r.cancelado) << r.erro;
        EXPECT_TRUE(r.problemas.empty());
        EXPECT_FALSE(std::filesystem::exists(pasta / "b.txt"));
        // Far below the five minutes of patience: the cancel cut the wait.
        EXPECT_LT(espera, std::chrono::seconds(30));
    }
}

}  // namespace
}  // namespace fiscalis
