// Times one generation run on an ERP database and reports wall time, CPU time,
// lines and the process's peak memory. bench/rodar drives it over demo
// databases of growing size, embedded and over TCP.
//
// --forma familia   the program's way: each family of children read once
// --forma porpai    the ERP's own statements, one run per parent
// --forma verificar the check every run makes of its file, alone, on the file
//                   a run left at --saida
// --forma piso      the floor: the same joined rows streamed once, ungrouped,
//                   and nothing written (what no form can go below)
#include <sys/resource.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "db/conecta_banco.h"
#include "db/consulta.h"
#include "geracao_teste.h"
#include "sef/geracao.h"
#include "sef/progresso.h"
#include "sef/verificador.h"
#include "servidor_teste.h"

namespace {

using namespace fiscalis;

// The rows each kind reads, ungrouped: documents, their items, coupons and
// their items, notes, reductions, utility bills, the reference tables.
std::vector<std::string> ConsultasDoPiso(TipoArquivo tipo, const std::string& p) {
    if (tipo == TipoArquivo::EDoc)
        return {
            "select * from V_SEF_0150 where DATA between " + p,
            "select * from V_SEF_0200 where DATA between " + p,
            "select * from V_SEF_0400 where DATA between " + p,
            "select * from V_EFD_0450 where DATA between " + p,
            "select * from V_SEF_C020 where DT_VERIFICAR between " + p,
            "select C.* from V_SEF_C300 C join V_SEF_C020 D on D.ID_NOTA = C.ID_NOTA where "
            "D.DT_VERIFICAR between " +
                p,
            "select tnm.*, tmi.* from tb_nfmanual tnm join tb_nfmanual_item tmi on "
            "tmi.id_nfmanual = tnm.id_nfmanual where tnm.dt_emissao between " +
                p,
            "select * from V_SEF_C600 where DT_CUPOM between " + p,
            "select tcu.id_cupom, tci.*, tda.vlr_desc from tb_cupom tcu join tb_cupom_item tci on "
            "tci.id_cupom = tcu.id_cupom left join tb_cupom_item_desc tda on tda.id_itemcup = "
            "tci.id_itemcup where tcu.dt_cupom between " +
                p,
        };
    if (tipo == TipoArquivo::SEF)
        return {
            "select * from V_SEF_0150 where DATA between " + p,
            "select * from V_SEF_0400 where DATA between " + p,
            "select * from V_EFD_0450 where DATA between " + p,
            "select * from V_SEF_E020 where DT_VERIFICAR between " + p,
            "select E.* from V_SEF_E025 E join V_SEF_E020 D on D.ID_NOTA = E.ID_NOTA where "
            "D.DT_VERIFICAR between " +
                p,
            "select tnm.*, tmi.* from tb_nfmanual tnm join tb_nfmanual_item tmi on "
            "tmi.id_nfmanual = tnm.id_nfmanual where tnm.dt_emissao between " +
                p,
            "select * from V_SEF_E060 where DT_MOVTO between " + p,
            "select E.* from V_SEF_E065 E join TB_REDUCAOZ Z on Z.ID_CONTADZ = E.ID_CONTADRZ "
            "where Z.DT_MOVTO between " +
                p,
            "select tnc.*, tnci.* from tb_nfcompra tnc left join tb_nfc_item tnci on "
            "tnci.id_nfcompra = tnc.id_nfcompra where tnc.dt_entrada between " +
                p,
        };
    return {"select * from SP_SINTEGRA_74(" + p.substr(0, p.find(" and")) + ")"};
}

}  // namespace

int main(int argc, char** argv) {
    std::string banco, tipo = "lfpd01", inicio = "01/11/2026", fim = "30/11/2026",
                       data = "31/12/2025", saida = "/tmp/fiscalis-bench.txt", forma = "familia";
    bool tcp = false, mostraEtapas = false;
    CLI::App app{"Mede uma geração de arquivo SEF II."};
    app.add_option("--banco", banco, "O banco do ERP")->required();
    app.add_option("--tipo", tipo, "lfpd01, lfpd05 ou lfpd12");
    app.add_option("--inicio", inicio);
    app.add_option("--fim", fim);
    app.add_option("--data", data, "Data do inventário");
    app.add_option("--saida", saida);
    app.add_option("--forma", forma, "familia, porpai, piso ou verificar");
    app.add_flag("--tcp", tcp, "Por TCP, num servidor Firebird próprio em 127.0.0.1");
    app.add_flag("--etapas", mostraEtapas, "O tempo de cada etapa");
    CLI11_PARSE(app, argc, argv);

    Parametros p;
    p.tipo = TipoDaOpcao(tipo).value_or(TipoArquivo::EDoc);
    p.dtpInicial = *LeData(p.Inventario() ? data : inicio);
    p.dtpFinal = *LeData(p.Inventario() ? data : fim);
    p.medtCPF = "529.982.247-25";
    p.edtResponsavel = "Maria José da Silva";
    // A working folder of its own, with an accountant: the run is a clean one.
    teste::PastaTemporaria pastaDeTrabalho;
    teste::GravaContabilista(pastaDeTrabalho.Caminho());
    p.sAtual = pastaDeTrabalho.Caminho();
    p.consultasPorPai = forma == "porpai";

    // The server is started before the clock: it is not part of the run.
    std::unique_ptr<teste::ServidorTeste> servidor;
    Conexao conexao;
    conexao.DefineParametro("Database", banco);
    conexao.DefineParametro("User_Name", kUsuarioERP);
    conexao.DefineParametro("Password", kSenhaPadraoERP);
    conexao.DefineParametro("RoleName", "RDB$ADMIN");
    if (tcp) {
        servidor = std::make_unique<teste::ServidorTeste>();
        conexao.DefineParametro("Database", servidor->Local(std::filesystem::absolute(banco)));
        conexao.DefineParametro("Password", teste::ServidorTeste::kSenha);
    }

    // With --etapas, how long each stage took, to see where the time goes.
    struct Etapas : ObservadorProgresso {
        std::string atual;
        std::chrono::steady_clock::time_point desde = std::chrono::steady_clock::now();
        void Fecha() {
            if (atual.empty()) return;
            const double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            std::fprintf(stderr, "  %8.2f s %7.1f MiB  %s\n", s, u.ru_maxrss / 1024.0,
                         atual.c_str());
        }
        void Etapa(const std::string& texto) override {
            if (texto == atual) return;
            Fecha();
            atual = texto;
            desde = std::chrono::steady_clock::now();
        }
    } etapas;

    rusage antes{};
    getrusage(RUSAGE_SELF, &antes);
    const auto inicioRelogio = std::chrono::steady_clock::now();
    long linhas = 0;
    if (forma == "verificar") {
        const auto achados = VerificaArquivo(saida);
        if (ContaErros(achados) > 0) {
            std::cerr << "o arquivo tem erros\n";
            return 1;
        }
        linhas = static_cast<long>(std::count(
            std::istreambuf_iterator<char>(std::ifstream(saida, std::ios::binary).rdbuf()),
            std::istreambuf_iterator<char>(), '\n'));
    } else if (forma == "piso") {
        const std::string periodo =
            "'" + p.dtpInicial.FormataISO() + "' and '" + p.DataFinal().FormataISO() + "'";
        conexao.IniciaInstantaneo();
        Consulta q(conexao, "QRYPISO");
        for (const auto& sql : ConsultasDoPiso(p.tipo, periodo)) {
            q.Abre(sql);
            for (; !q.Fim(); q.Proximo()) ++linhas;
        }
        q.Fecha();
        conexao.EncerraInstantaneo();
    } else {
        const auto r = GeraArquivo(conexao, p, saida, mostraEtapas ? &etapas : nullptr);
        if (mostraEtapas) etapas.Fecha();
        if (!r.gerado || r.ComProblemas()) {
            std::cerr << "falhou: " << r.erro << '\n';
            for (const auto& pr : r.problemas) std::cerr << TextoProblema(pr) << '\n';
            for (const auto& g : AgrupaProblemas(r.conferencia)) std::cerr << g.Texto() << '\n';
            return 1;
        }
        linhas = r.totalLinhas;
    }
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicioRelogio).count();
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    const auto cpu = [](const rusage& u) {
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    // tipo, conexão, forma, tempo, CPU, linhas, memória: one line, for bench/rodar.
    std::printf("%-7s %-8s %-8s %8.2f s %8.2f s cpu %9ld linhas %7.1f MiB\n", tipo.c_str(),
                tcp ? "tcp" : "embutido", forma.c_str(), segundos, cpu(uso) - cpu(antes), linhas,
                uso.ru_maxrss / 1024.0);
    return 0;
}
