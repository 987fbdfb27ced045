// Times one generation run on an ERP database and reports wall time, lines,
// lines per second and the process's peak memory. bench/rodar drives it over
// demo databases of growing size.
#include <sys/resource.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "db/conecta_banco.h"
#include "sef/geracao.h"
#include "sef/progresso.h"

int main(int argc, char** argv) {
    using namespace fiscalis;
    std::string banco, tipo = "lfpd01", inicio = "01/11/2026", fim = "30/11/2026",
                       data = "31/12/2025", saida = "/tmp/fiscalis-bench.txt";
    CLI::App app{"Mede uma geração de arquivo SEF II."};
    app.add_option("--banco", banco, "O banco do ERP")->required();
    app.add_option("--tipo", tipo, "lfpd01, lfpd05 ou lfpd12");
    app.add_option("--inicio", inicio);
    app.add_option("--fim", fim);
    app.add_option("--data", data, "Data do inventário");
    app.add_option("--saida", saida);
    bool mostraEtapas = false;
    app.add_flag("--etapas", mostraEtapas, "O tempo de cada etapa");
    CLI11_PARSE(app, argc, argv);

    Parametros p;
    p.tipo = TipoDaOpcao(tipo).value_or(TipoArquivo::EDoc);
    p.dtpInicial = *LeData(p.Inventario() ? data : inicio);
    p.dtpFinal = *LeData(p.Inventario() ? data : fim);
    p.medtCPF = "529.982.247-25";
    p.sAtual = std::filesystem::temp_directory_path();

    Conexao conexao;
    conexao.DefineParametro("Database", banco);
    conexao.DefineParametro("User_Name", kUsuarioERP);
    conexao.DefineParametro("Password", kSenhaPadraoERP);
    conexao.DefineParametro("RoleName", "RDB$ADMIN");

    // With --etapas, how long each stage took, to see where the time goes.
    struct Etapas : ObservadorProgresso {
        bool ativo = false;
        std::string atual;
        std::chrono::steady_clock::time_point desde = std::chrono::steady_clock::now();
        void Fecha() {
            if (!ativo || atual.empty()) return;
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - desde)
                                 .count();
            std::fprintf(stderr, "  %8.2f s  %s\n", s, atual.c_str());
        }
        void Etapa(const std::string& texto) override {
            if (texto == atual) return;
            Fecha();
            atual = texto;
            desde = std::chrono::steady_clock::now();
        }
    } etapas;
    etapas.ativo = mostraEtapas;

    const auto inicioRelogio = std::chrono::steady_clock::now();
    const auto r = GeraArquivo(conexao, p, saida, &etapas);
    etapas.Fecha();
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicioRelogio).count();
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    if (!r.gerado || r.ComProblemas()) {
        std::cerr << "falhou: " << r.erro << '\n';
        for (const auto& pr : r.problemas) std::cerr << pr.consulta << ": " << pr.mensagem << '\n';
        return 1;
    }
    std::printf("%-7s %10.2f s %10d linhas %10.0f linhas/s %8.1f MiB\n", tipo.c_str(), segundos,
                r.totalLinhas, r.totalLinhas / segundos, uso.ru_maxrss / 1024.0);
    return 0;
}
