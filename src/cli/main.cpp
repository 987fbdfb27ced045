// fiscalis-cli: the command-line front end on the same engine as the wizard.
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "db/conecta_banco.h"
#include "db/senha.h"
#include "sef/geracao.h"
#include "sef/verificador.h"
#include "util/cpfcnpj.h"
#include "util/ini.h"
#include "util/sistema.h"
#include "util/texto.h"

namespace fiscalis {
namespace {

// Exit codes of `gerar`.
constexpr int kGerado = 0, kGeradoComProblemas = 1, kNaoGerado = 2;

std::atomic<bool> gInterrompido{false};
std::atomic<Conexao*> gConexao{nullptr};

// SIGINT, SIGTERM and SIGHUP are the program's: blocked in every thread (the
// database client's too, which would otherwise shut its connections down on
// its own) and taken by one thread that turns them into the run's cancel,
// interrupting a statement that waits on the server. Outside a run they end
// the program at once.
void AssumeSinais() {
    sigset_t sinais;
    sigemptyset(&sinais);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sinais, s);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::thread([sinais] {
        for (;;) {
            int sinal = 0;
            if (sigwait(&sinais, &sinal) != 0) continue;
            Conexao* conexao = gConexao.load();
            if (!conexao) std::_Exit(128 + sinal);
            gInterrompido = true;
            conexao->Cancela();
        }
    }).detach();
}

// A progress bar on a terminal; nothing otherwise.
class ProgressoTerminal : public ObservadorProgresso {
  public:
    explicit ProgressoTerminal(bool ativo) : ativo_(ativo) {}
    ~ProgressoTerminal() override {
        if (desenhou_) std::fputs("\r\033[K", stderr);
    }
    void Etapa(const std::string& texto) override {
        etapa_ = texto;
        Desenha();
    }
    void Gauge(int posicao, int maximo) override {
        posicao_ = posicao;
        maximo_ = maximo;
        Desenha();
    }
    bool ProcessaMensagens() override { return gInterrompido != 0; }

  private:
    void Desenha() {
        if (!ativo_) return;
        constexpr int kLargura = 30;
        const int pct = maximo_ > 0 ? static_cast<int>(100LL * posicao_ / maximo_) : 0;
        const int cheio = pct * kLargura / 100;
        std::fprintf(stderr, "\r\033[K[%s%s] %3d%% %s", std::string(cheio, '#').c_str(),
                     std::string(kLargura - cheio, '.').c_str(), pct, etapa_.c_str());
        std::fflush(stderr);
        desenhou_ = true;
    }
    bool ativo_;
    bool desenhou_ = false;
    std::string etapa_;
    int posicao_ = 0, maximo_ = 100;
};

struct OpcoesGerar {
    std::string tipo, inicio, fim, data, finalidade, ipi, responsavel, cpf, assinante, saida, pasta,
        banco, senha;
    int indicador = 0;
    bool quieto = false;
};

[[noreturn]] void Recusa(const std::string& mensagem) {
    std::cerr << mensagem << '\n';
    std::exit(kNaoGerado);
}

DataHora LeDataOuRecusa(const std::string& texto, const char* opcao) {
    const auto d = LeData(texto);
    if (!d)
        Recusa(std::string("Data inválida em ") + opcao + ": \"" + texto + "\" (use dd/mm/aaaa).");
    return *d;
}

// The wizard's answers, with the defaults that SEF.INI remembers.
Parametros MontaParametros(const OpcoesGerar& o) {
    Parametros p;
    const auto tipo = TipoDaOpcao(o.tipo);
    if (!tipo) Recusa("Tipo de arquivo desconhecido: " + o.tipo + " (lfpd01, lfpd05 ou lfpd12).");
    p.tipo = *tipo;
    p.sAtual = o.pasta.empty() ? std::filesystem::current_path() : std::filesystem::path(o.pasta);
    const ArquivoIni sef(p.sAtual / "SEF.INI");
    const auto conf = [&](const char* chave) { return sef.Le("CONF", chave); };

    p.edtResponsavel = o.responsavel.empty() ? conf("RESP") : o.responsavel;
    const std::string cpf = o.cpf.empty() ? conf("CPF") : o.cpf;
    if (!ValidaCPFCNPJ(SomenteNumeros(cpf)) || SomenteNumeros(cpf).size() != 11)
        Recusa("CPF inválido!");
    p.medtCPF = FormataCPFCNPJ(TiraEspacos(SomenteNumeros(cpf)));

    if (!o.assinante.empty()) {
        for (const char* item : kItensCodAssinante)
            if (std::string(item).rfind(o.assinante + " ", 0) == 0) p.cbxCod_Assinante = item;
        if (p.cbxCod_Assinante.empty())
            Recusa("Código de qualificação do assinante desconhecido: " + o.assinante);
    } else if (const auto indice = conf("COD_ASS"); !indice.empty()) {
        try {
            const int i = std::stoi(indice);
            if (i >= 0 && i < static_cast<int>(kItensCodAssinante.size()))
                p.cbxCod_Assinante = kItensCodAssinante[static_cast<std::size_t>(i)];
        } catch (const std::exception&) {
            Recusa("SEF.INI: COD_ASS não é um número: \"" + indice + "\"");
        }
    }

    if (o.ipi.empty()) {
        p.cbxIPI = conf("IPI") == "0" ? 0 : 1;
    } else if (o.ipi == "sim" || o.ipi == "0") {
        p.cbxIPI = 0;
    } else if (o.ipi == "nao" || o.ipi == "não" || o.ipi == "1") {
        p.cbxIPI = 1;
    } else {
        Recusa("--ipi aceita sim ou nao.");
    }
    if (o.finalidade.empty() || o.finalidade == "original")
        p.cbxFinalidade = 0;
    else if (o.finalidade == "substituto")
        p.cbxFinalidade = 1;
    else
        Recusa("--finalidade aceita original ou substituto.");
    if (o.indicador < 0 || o.indicador > 3) Recusa("--indicador aceita 0, 1, 2 ou 3.");
    p.cbxIndicadorDTInv = o.indicador;

    const DataHora hoje = DataHora::Agora();
    int ano, mes, dia;
    hoje.Decompoe(ano, mes, dia);
    if (p.Inventario()) {
        p.dtpInicial =
            o.data.empty() ? DataHora::DeData(ano - 1, 12, 31) : LeDataOuRecusa(o.data, "--data");
        p.dtpFinal = p.dtpInicial;
    } else {
        p.dtpInicial =
            o.inicio.empty() ? DataHora::DeData(ano, mes, 1) : LeDataOuRecusa(o.inicio, "--inicio");
        p.dtpFinal = o.fim.empty() ? DataHora::DeData(ano, mes, DiasNoMes(ano, mes))
                                   : LeDataOuRecusa(o.fim, "--fim");
        if (p.dtpFinal < p.dtpInicial) Recusa("A data final é anterior à inicial.");
    }
    if (IndicadorInventarioInvalido(p)) Recusa(kMensagemIndicadorInventario);
    return p;
}

std::filesystem::path Destino(const OpcoesGerar& o, const Parametros& p) {
    std::filesystem::path destino = o.saida;
    if (destino.empty()) {
        const std::string local = ArquivoIni(p.sAtual / "SEF.INI").Le("CONF", "LOCAL");
        destino = std::filesystem::path(local.empty() ? p.sAtual.string() : local) /
                  Descricao(p.tipo).nomeArquivo;
    }
    if (!destino.has_extension()) destino += ".txt";  // as the save dialog does
    return std::filesystem::absolute(destino);
}

void ConfiguraBanco(Conexao& conexao, const OpcoesGerar& o) {
    if (o.banco.empty()) {
        const auto r = ConectaBanco(conexao, kUsuarioERP, kSenhaPadraoERP, PastaDoExecutavel());
        if (!r.Configurada()) Recusa(r.mensagem + (r.detalhe.empty() ? "" : "\n" + r.detalhe));
    } else {
        conexao.DefineParametro("Database", o.banco);
        conexao.DefineParametro("User_Name", kUsuarioERP);
        conexao.DefineParametro("Password", kSenhaPadraoERP);
        conexao.DefineParametro("SQLDialect", "3");
        conexao.DefineParametro("RoleName", "RDB$ADMIN");
    }
    if (!o.senha.empty()) conexao.DefineParametro("Password", o.senha);
}

void ImprimeProblemas(const ResultadoGeracao& r) {
    if (!r.ComProblemas()) return;
    std::cout << "Problemas";
    if (!r.sErros.empty()) std::cout << " (registros: " << r.sErros << ")";
    std::cout << ":\n";
    for (const auto& p : r.problemas) {
        std::cout << "  - " << TextoProblema(p) << '\n';
        if (!p.sql.empty()) std::cout << "      " << p.sql << '\n';
    }
}

int ComandoGerar(const OpcoesGerar& o) {
    const Parametros p = MontaParametros(o);
    const auto destino = Destino(o, p);
    TDM dm;
    DefineConexaoPadrao(&dm.SQLConnPrincipal);
    gConexao = &dm.SQLConnPrincipal;
    struct Solta {
        ~Solta() { gConexao = nullptr; }
    } solta;
    ConfiguraBanco(dm.SQLConnPrincipal, o);

    ResultadoGeracao r;
    {
        ProgressoTerminal progresso(!o.quieto && isatty(STDERR_FILENO));
        r = GeraArquivo(dm.SQLConnPrincipal, p, destino, &progresso);
    }
    if (!r.gerado) {
        std::cerr << (r.cancelado ? "Geração cancelada" : "Arquivo não gerado") << ": " << r.erro
                  << '\n';
        if (!r.cancelado) ImprimeProblemas(r);
        std::cerr << "Nenhum arquivo foi gravado em " << destino.string() << ".\n";
        return kNaoGerado;
    }
    std::cout << "Arquivo: " << r.arquivo.string() << '\n'
              << TextoPeriodo(p) << '\n'
              << "Linhas por registro:\n";
    for (const auto& [codigo, n] : r.linhasPorRegistro)
        std::cout << "  " << codigo << std::string(8, ' ').substr(0, 8 - codigo.size()) << n
                  << '\n';
    std::cout << "  total   " << r.totalLinhas << '\n';
    ImprimeProblemas(r);
    if (r.ComProblemas()) {
        std::cout << "Arquivo gerado COM PROBLEMAS: confira a lista acima antes de entregá-lo.\n";
        return kGeradoComProblemas;
    }
    std::cout << "Arquivo gerado com sucesso.\n";
    return kGerado;
}

int ComandoVerificar(const std::string& arquivo) {
    std::vector<ProblemaArquivo> problemas;
    try {
        problemas = VerificaArquivo(arquivo);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    for (const auto& p : problemas) {
        if (p.linha)
            std::cout << arquivo << ":" << p.linha << ": " << p.mensagem << '\n';
        else
            std::cout << arquivo << ": " << p.mensagem << '\n';
    }
    if (problemas.empty()) {
        std::cout << arquivo << ": estrutura correta.\n";
        return 0;
    }
    std::cout << arquivo << ": " << problemas.size() << " problema(s).\n";
    return 1;
}

int ComandoSenha(const std::string& senha, const std::string& ini) {
    const std::string guardada = EmbaralhaSenha(senha);
    if (ini.empty()) {
        std::cout << guardada << '\n';
        return 0;
    }
    ArquivoIni(ini).Grava("FB", "PASSWORDS", guardada);
    std::cout << "Senha gravada em " << ini << " (seção FB, chave PASSWORDS).\n";
    return 0;
}

}  // namespace
}  // namespace fiscalis

int main(int argc, char** argv) {
    using namespace fiscalis;
    AssumeSinais();  // before any thread exists, so that every thread inherits the mask
    CLI::App app{"Fiscalis: arquivos SEF II (LFPD 01, 05 e 12) a partir do banco do ERP."};
    app.require_subcommand(1);

    OpcoesGerar g;
    auto* gerar = app.add_subcommand("gerar", "Gera um arquivo SEF II.");
    gerar
        ->add_option("--tipo", g.tipo,
                     "lfpd01 (eDoc Extrato), lfpd05 (Livros ICMS/IPI) ou lfpd12 (Inventário)")
        ->required();
    gerar->add_option("--inicio", g.inicio,
                      "Data inicial dd/mm/aaaa (padrão: 1º dia do mês atual)");
    gerar->add_option("--fim", g.fim, "Data final dd/mm/aaaa (padrão: último dia do mês atual)");
    gerar->add_option("--data", g.data,
                      "LFPD 12: data do inventário (padrão: 31/12 do ano anterior)");
    gerar->add_option("--indicador", g.indicador,
                      "LFPD 12: indicador da data do inventário, 0 a 3");
    gerar->add_option("--finalidade", g.finalidade, "original (padrão) ou substituto");
    gerar->add_option("--ipi", g.ipi,
                      "Operações sujeitas ao IPI: sim ou nao (padrão: SEF.INI, senão nao)");
    gerar->add_option("--responsavel", g.responsavel, "Nome do responsável (padrão: SEF.INI)");
    gerar->add_option("--cpf", g.cpf, "CPF do responsável (padrão: SEF.INI)");
    gerar->add_option("--assinante", g.assinante,
                      "Código de qualificação do assinante, como 900 (padrão: SEF.INI)");
    gerar->add_option("--saida", g.saida,
                      "Arquivo a gravar (padrão: nome do tipo na pasta LOCAL do SEF.INI)");
    gerar->add_option("--pasta", g.pasta,
                      "Pasta de trabalho, onde está o SEF.INI (padrão: a atual)");
    gerar->add_option("--banco", g.banco,
                      "Banco do ERP (padrão: o do lumar.ini ao lado do programa)");
    gerar->add_option("--senha", g.senha, "Senha do usuário SUPERVISOR (padrão: a do lumar.ini)");
    gerar->add_flag("--quieto", g.quieto, "Sem barra de progresso");

    std::string arquivo;
    auto* verificar =
        app.add_subcommand("verificar", "Confere a estrutura de um arquivo SEF II, sem o banco.");
    verificar->add_option("arquivo", arquivo, "O arquivo a conferir")->required();

    std::string senha, ini;
    auto* cmdSenha = app.add_subcommand(
        "senha", "Embaralha uma senha no formato da chave PASSWORDS do lumar.ini.");
    cmdSenha->add_option("senha", senha, "A senha do usuário SUPERVISOR.")->required();
    cmdSenha->add_option("--gravar", ini, "Grava a senha neste lumar.ini (seção FB).");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    try {
        if (*gerar) return ComandoGerar(g);
        if (*verificar) return ComandoVerificar(arquivo);
        if (*cmdSenha) return ComandoSenha(senha, ini);
    } catch (const std::exception& e) {
        std::cerr << "fiscalis-cli: " << e.what() << '\n';
        return 2;
    }
    return 2;
}
