// The children of the period read once per family give the same file, byte
// for byte, as the ERP's own statements run once per parent.
#include <gtest/gtest.h>

#include "banco_teste.h"
#include "db/conecta_banco.h"
#include "sef/geracao.h"

namespace fiscalis {
namespace {

using teste::LeArquivo;

Parametros Base(TipoArquivo tipo, const std::filesystem::path& pasta, int ipi) {
    Parametros p;
    p.tipo = tipo;
    p.dtpInicial = tipo == TipoArquivo::Inventario ? DataHora::DeData(2025, 12, 31)
                                                   : DataHora::DeData(2026, 11, 1);
    p.dtpFinal = DataHora::DeData(2026, 11, 30);
    p.medtCPF = "529.982.247-25";
    p.cbxIPI = ipi;
    p.sAtual = pasta;
    return p;
}

TEST(Formas, PorFamiliaIgualAPorPaiNoMesDeDemonstracao) {
    teste::PastaTemporaria pasta;
    const auto banco = pasta / "demo.fdb";
    std::filesystem::copy_file(teste::ModeloERP(), banco);
    ASSERT_EQ(
        std::system(
            ("'" FISCALIS_ERP_DEMO "' '" + banco.string() + "' --fator 2 >/dev/null").c_str()),
        0);
    Conexao conexao;
    conexao.DefineParametro("Database", banco.string());
    conexao.DefineParametro("User_Name", kUsuarioERP);
    conexao.DefineParametro("Password", kSenhaPadraoERP);
    conexao.DefineParametro("RoleName", "RDB$ADMIN");
    for (const auto tipo : {TipoArquivo::EDoc, TipoArquivo::SEF})
        for (const int ipi : {0, 1}) {
            SCOPED_TRACE(static_cast<int>(tipo) * 10 + ipi);
            auto p = Base(tipo, pasta.Caminho(), ipi);
            const auto familia = GeraArquivo(conexao, p, pasta / "familia.txt");
            p.consultasPorPai = true;
            const auto porPai = GeraArquivo(conexao, p, pasta / "pai.txt");
            ASSERT_TRUE(familia.gerado && porPai.gerado) << familia.erro << porPai.erro;
            EXPECT_FALSE(familia.ComProblemas());
            EXPECT_GT(familia.totalLinhas, 1000);
            EXPECT_TRUE(LeArquivo(pasta / "familia.txt") == LeArquivo(pasta / "pai.txt"));
        }
}

}  // namespace
}  // namespace fiscalis
