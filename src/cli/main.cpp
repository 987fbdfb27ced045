// fiscalis-cli: the command-line front end on the same engine as the wizard.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "db/conecta_banco.h"
#include "db/senha.h"
#include "sef/diario.h"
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

// Set by the termination handler while a generation runs; ProgressoTerminal hands it back to the
// engine through ProcessaMensagens as the cancel request.
std::atomic<bool> gInterrompido{false};
// Non-null only while ComandoGerar holds a connection. The termination handler reads it to choose
// between ending the program at once and cancelling the run.
std::atomic<Conexao*> gConexao{nullptr};

// The requests to end the program (Ctrl+C, a closed terminal, SIGTERM) are
// the program's: during a run they become its cancel, interrupting a statement
// that waits on the server; outside a run they end the program at once.
void AssumeSinais() {
    // With no connection registered, std::_Exit ends the process without destructors or atexit
    // handlers. Otherwise the request only raises the flag and asks the connection to cancel the
    // statement in progress.
    AssumePedidosDeTermino([](int codigoDeSaida) {
        Conexao* conexao = gConexao.load();
        if (!conexao) std::_Exit(codigoDeSaida);
        gInterrompido = true;
        conexao->Cancela();
    });
}

// A progress bar on a terminal; nothing otherwise.
class ProgressoTerminal : public ObservadorProgresso {
  public:
    // When ativo is false every draw is skipped, as with --quieto or when stderr is not a
    // terminal; Conclui then prints nothing either.
    explicit ProgressoTerminal(bool ativo) : ativo_(ativo) {}
    // If the run ends without Conclui, for example by an exception, the partly drawn bar is erased
    // so later messages start on a clean line.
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
    // Returns true once a termination request has arrived during the run.
    bool ProcessaMensagens() override { return gInterrompido != 0; }

  private:
    void Desenha() {
        if (!ativo_) return;
        constexpr int kLargura = 30;
        // The product is taken in 64 bits so large counts cannot overflow; for example, 3 of 8
        // gives 37, and a maximum of 0 shows 0%.
        const int pct = maximo_ > 0 ? static_cast<int>(100LL * posicao_ / maximo_) : 0;
        // For example, 37% of 30 cells gives 11 '#' and 19 '.'.
        const int cheio = pct * kLargura / 100;
        // The stage text is cut to what the terminal has left, so the bar
        // never wraps and always redraws in place.
        const int colunas = ColunasDoTerminal();
        // The fixed part is '[', 30 cells, "] ", "NNN%" and a space, 38 characters, hence kLargura
        // + 8. One more column is kept free, so an 80-column terminal leaves 41 characters for the
        // stage text.
        const int resta = colunas - (kLargura + 8) - 1;
        const std::string texto = resta > 0 ? Esquerda(etapa_, resta) : std::string();
        // "\r\033[K" returns to the start of the line and erases it, so each call overwrites the
        // previous bar.
        std::fprintf(stderr, "\r\033[K[%s%s] %3d%% %s", std::string(cheio, '#').c_str(),
                     std::string(kLargura - cheio, '.').c_str(), pct, texto.c_str());
        std::fflush(stderr);
        desenhou_ = true;
    }

  public:
    // One last line that stays: the bar's end.
    void Conclui(const std::string& texto) {
        // Nothing is printed if the bar was never drawn, so quiet or redirected runs get no
        // closing line.
        if (!desenhou_) return;
        etapa_ = texto;
        // Setting both to 1 makes the final bar show 100% whatever the last gauge was.
        posicao_ = maximo_ = 1;
        Desenha();
        std::fputs("\n", stderr);
        // Cleared so that the destructor does not erase the line just finished.
        desenhou_ = false;
    }

  private:
    bool ativo_;
    bool desenhou_ = false;
    std::string etapa_;
    int posicao_ = 0, maximo_ = 100;
};

// The raw option texts. An empty string means the option was not given, and MontaParametros then
// falls back to SEF.INI or to a computed default. temIndicador records whether --indicador
// appeared, because its value 0 is also the default.
struct OpcoesGerar {
    std::string tipo, inicio, fim, data, finalidade, ipi, responsavel, cpf, assinante, saida, pasta,
        banco, senha, log;
    int indicador = 0;
    bool temIndicador = false;
    bool quieto = false;
};

// std::exit ends the process with kNaoGerado without unwinding the caller's stack.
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
    // Lowercased first, so "LFPD05" is accepted like "lfpd05".
    const auto tipo = TipoDaOpcao(Minusculas(o.tipo));
    if (!tipo) Recusa("Tipo de arquivo desconhecido: " + o.tipo + " (lfpd01, lfpd05 ou lfpd12).");
    p.tipo = *tipo;
    // An option of another kind would be silently ignored: refused instead.
    if (p.Inventario() && (!o.inicio.empty() || !o.fim.empty()))
        Recusa("--inicio e --fim não valem para o LFPD 12: use --data (e --indicador).");
    if (!p.Inventario() && (!o.data.empty() || o.temIndicador))
        Recusa("--data e --indicador valem só para o LFPD 12: use --inicio e --fim.");
    // The working folder: --pasta, or else the current directory. SEF.INI and the default log are
    // looked up there.
    p.sAtual = o.pasta.empty() ? std::filesystem::current_path() : std::filesystem::path(o.pasta);
    const ArquivoIni sef(p.sAtual / "SEF.INI");
    const auto conf = [&](const char* chave) { return sef.Le("CONF", chave); };

    p.edtResponsavel = o.responsavel.empty() ? conf("RESP") : o.responsavel;
    const std::string cpf = o.cpf.empty() ? conf("CPF") : o.cpf;
    // SomenteNumeros keeps only digits, so the result is empty when neither --cpf nor the CPF key
    // holds any.
    if (SomenteNumeros(cpf).empty())
        Recusa(
            "CPF do responsável não informado: use --cpf ou grave a chave CPF na seção CONF "
            "do SEF.INI de " +
            p.sAtual.string() + ".");
    // Exactly 11 digits are required, so a CNPJ is refused here even when its check digits are
    // valid.
    if (!ValidaCPFCNPJ(SomenteNumeros(cpf)) || SomenteNumeros(cpf).size() != 11)
        Recusa("CPF inválido!");
    p.medtCPF = FormataCPFCNPJ(TiraEspacos(SomenteNumeros(cpf)));

    if (!o.assinante.empty()) {
        // Each item starts with its code; adding a space to the prefix keeps "90" from matching an
        // item that starts with "900".
        for (const char* item : kItensCodAssinante)
            if (std::string(item).rfind(o.assinante + " ", 0) == 0) p.cbxCod_Assinante = item;
        if (p.cbxCod_Assinante.empty())
            Recusa("Código de qualificação do assinante desconhecido: " + o.assinante);
    } else if (const auto indice = conf("COD_ASS"); !indice.empty()) {
        // SEF.INI stores the list index rather than the code. An index out of range leaves the
        // code empty without complaint, and only text that std::stoi cannot read at all is
        // refused.
        try {
            const int i = std::stoi(indice);
            if (i >= 0 && i < static_cast<int>(kItensCodAssinante.size()))
                p.cbxCod_Assinante = kItensCodAssinante[static_cast<std::size_t>(i)];
        } catch (const std::exception&) {
            Recusa("SEF.INI: COD_ASS não é um número: \"" + indice + "\"");
        }
    }

    if (o.ipi.empty()) {
        // Index 0 means "sim" and 1 means "nao". Without --ipi, any SEF.INI value other than "0",
        // an absent key included, gives "nao".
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
    // Checked for every kind, even though it is only used for LFPD 12; the default 0 always
    // passes.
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
        // One date alone stands for its month: --inicio ends at its month's
        // end, --fim starts at its month's first day.
        if (!o.inicio.empty()) {
            p.dtpInicial = LeDataOuRecusa(o.inicio, "--inicio");
            p.dtpInicial.Decompoe(ano, mes, dia);
        } else if (!o.fim.empty()) {
            LeDataOuRecusa(o.fim, "--fim").Decompoe(ano, mes, dia);
        }
        // ano and mes hold the --inicio date, or else the --fim date, or else today. So --fim
        // 15/03/2026 alone gives 01/03/2026 to 15/03/2026, and --inicio 10/02/2024 alone runs to
        // 29/02/2024.
        if (o.inicio.empty()) p.dtpInicial = DataHora::DeData(ano, mes, 1);
        p.dtpFinal = o.fim.empty() ? DataHora::DeData(ano, mes, DiasNoMes(ano, mes))
                                   : LeDataOuRecusa(o.fim, "--fim");
        if (p.dtpFinal < p.dtpInicial) Recusa("A data final é anterior à inicial.");
        int anoFim, mesFim, diaFim;
        p.dtpFinal.Decompoe(anoFim, mesFim, diaFim);
        // Decomposed again so that ano and mes surely describe the start date before the month
        // comparison.
        p.dtpInicial.Decompoe(ano, mes, dia);
        if (ano != anoFim || mes != mesFim)
            std::cerr << "Aviso: o período " << p.dtpInicial.FormataBR() << " a "
                      << p.dtpFinal.FormataBR()
                      << " abrange mais de um mês; o arquivo do SEF II é mensal.\n";
    }
    // Runs after the dates are set, so the check sees the final parameters.
    if (IndicadorInventarioInvalido(p)) Recusa(kMensagemIndicadorInventario);
    return p;
}

std::filesystem::path Destino(const OpcoesGerar& o, const Parametros& p) {
    std::filesystem::path destino = o.saida;
    std::error_code ec;
    // A folder given as --saida gets the kind's file name inside it.
    if (!destino.empty() && (!destino.has_filename() || std::filesystem::is_directory(destino, ec)))
        destino /= Descricao(p.tipo).nomeArquivo;
    if (destino.empty()) {
        // The LOCAL key of SEF.INI, or else the working folder, receives the kind's default file
        // name.
        const std::string local = ArquivoIni(p.sAtual / "SEF.INI").Le("CONF", "LOCAL");
        destino = std::filesystem::path(local.empty() ? p.sAtual.string() : local) /
                  Descricao(p.tipo).nomeArquivo;
    }
    // For example, "saida" becomes "saida.txt", while "saida.csv" is left as it is.
    if (!destino.has_extension()) destino += ".txt";  // as the save dialog does
    destino = std::filesystem::absolute(destino);
    // Resolves "." and ".." and the parts that already exist; on error the plain absolute path is
    // used instead.
    const auto canonico = std::filesystem::weakly_canonical(destino, ec);
    return ec ? destino : canonico;
}

void ConfiguraBanco(Conexao& conexao, const OpcoesGerar& o) {
    if (o.banco.empty()) {
        // Without --banco, the database comes from lumar.ini, found the same way the desktop
        // program finds it; an unusable configuration ends the program with its message and
        // detail.
        const auto r = ConectaBanco(conexao, kUsuarioERP, kSenhaPadraoERP, PastaDoExecutavel());
        if (!r.Configurada()) Recusa(r.mensagem + (r.detalhe.empty() ? "" : "\n" + r.detalhe));
    } else {
        // With --banco, the connection parameters are set directly and lumar.ini is not read.
        conexao.DefineParametro("Database", o.banco);
        conexao.DefineParametro("User_Name", kUsuarioERP);
        conexao.DefineParametro("Password", kSenhaPadraoERP);
        conexao.DefineParametro("SQLDialect", "3");
        conexao.DefineParametro("RoleName", "RDB$ADMIN");
    }
    // --senha overrides the password in either case.
    if (!o.senha.empty()) conexao.DefineParametro("Password", o.senha);
}

// The checker's findings in the written file, one line per kind.
void ImprimeConferencia(const ResultadoGeracao& r) {
    if (r.conferencia.empty()) return;
    std::cout << "Conferência do arquivo: " << r.ErrosNaConferencia() << " erro(s), "
              << ContaAvisos(r.conferencia) << " aviso(s):\n";
    for (const auto& g : AgrupaProblemas(r.conferencia))
        std::cout << "  - " << g.TextoComGravidade() << '\n';
}

void ImprimeProblemas(const ResultadoGeracao& r) {
    // Prints nothing when ComFalhas reports no failures; each problem's SQL, when present, goes on
    // an indented line below it.
    if (!r.ComFalhas()) return;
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
    // Registered before ConfiguraBanco, so a request that arrives while connecting already cancels
    // instead of ending the process. solta is declared after dm, so the pointer is cleared on
    // every exit from this function before the connection is destroyed.
    gConexao = &dm.SQLConnPrincipal;
    struct Solta {
        ~Solta() { gConexao = nullptr; }
    } solta;
    ConfiguraBanco(dm.SQLConnPrincipal, o);

    // The log defaults to fiscalis.log in the working folder; Inicio records the run before
    // generation starts.
    Diario diario(o.log.empty() ? p.sAtual / "fiscalis.log" : std::filesystem::path(o.log));
    diario.Inicio(p, dm.SQLConnPrincipal.Parametro("Database"), destino);
    ResultadoGeracao r;
    {
        // The inner scope destroys the bar before any result is printed, so no message lands on a
        // half-drawn line.
        ProgressoTerminal progresso(!o.quieto && ErroPadraoEhTerminal());
        r = GeraArquivo(dm.SQLConnPrincipal, p, destino, &progresso);
        progresso.Conclui(r.gerado ? "Arquivo gravado."
                                   : (r.cancelado ? "Cancelado." : "Não gerado."));
    }
    // The log records the outcome whether or not a file was written.
    diario.Fim(r);
    if (!r.gerado) {
        std::cerr << (r.cancelado ? "Geração cancelada" : "Arquivo não gerado") << ": " << r.erro
                  << '\n';
        // A cancelled run prints neither the problem list nor the log path.
        if (!r.cancelado) ImprimeProblemas(r);
        if (!r.cancelado) std::cerr << "Registro da geração: " << diario.Arquivo().string() << '\n';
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
    ImprimeConferencia(r);
    // A written file with problems exits with 1; a clean file exits with 0, and warnings from the
    // checker alone do not change that.
    if (r.ComProblemas()) {
        std::cout << "Arquivo gerado COM PROBLEMAS: confira a lista acima antes de entregá-lo.\n";
        std::cout << "Registro da geração: " << diario.Arquivo().string() << '\n';
        return kGeradoComProblemas;
    }
    std::cout << (r.conferencia.empty() ? "Arquivo gerado com sucesso.\n"
                                        : "Arquivo gerado com sucesso; confira os avisos acima.\n");
    return kGerado;
}

// Findings in JSON, for other tools: one object per finding, texts in UTF-8.
void ImprimeJson(const std::string& arquivo, const std::vector<ProblemaArquivo>& problemas,
                 bool avisos) {
    nlohmann::json lista = nlohmann::json::array();
    for (const auto& p : problemas) {
        // Warnings are left out of the list unless requested, but the counts below still include
        // them.
        if (p.gravidade == Gravidade::Aviso && !avisos) continue;
        nlohmann::json j = {{"linha", p.linha},
                            {"gravidade", NomeDaGravidade(p.gravidade)},
                            {"mensagem", p.mensagem}};
        if (!p.registro.empty()) j["registro"] = p.registro;
        // A positive field number ties the finding to one field, so its name and value are emitted
        // with it.
        if (p.campo > 0) {
            j["campo"] = p.campo;
            j["nome_campo"] = p.nomeCampo;
            j["valor"] = p.valor;
        }
        if (!p.detalhe.empty()) j["detalhe"] = p.detalhe;
        if (p.ocorrencias > 1) j["ocorrencias"] = p.ocorrencias;
        lista.push_back(std::move(j));
    }
    const nlohmann::json saida = {{"arquivo", arquivo},
                                  {"erros", ContaErros(problemas)},
                                  {"avisos", ContaAvisos(problemas)},
                                  {"problemas", std::move(lista)}};
    // Invalid UTF-8 in a text is replaced with U+FFFD instead of making dump throw.
    std::cout << saida.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

int ComandoVerificar(const std::string& arquivo, bool avisos, bool json) {
    std::error_code ec;
    // The error_code overloads keep a failed check from throwing; any failure counts as "not a
    // regular file".
    if (!std::filesystem::is_regular_file(arquivo, ec)) {
        std::cerr << (std::filesystem::exists(arquivo, ec) ? "Não é um arquivo: "
                                                           : "Arquivo não encontrado: ")
                  << std::filesystem::absolute(arquivo).string() << '\n';
        return 2;
    }
    std::vector<ProblemaArquivo> problemas;
    try {
        problemas = VerificaArquivo(arquivo);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    const auto erros = ContaErros(problemas);
    const auto nAvisos = ContaAvisos(problemas);
    if (json) {
        ImprimeJson(arquivo, problemas, avisos);
        // The exit code depends only on errors, never on warnings, in JSON and text mode alike.
        return erros ? 1 : 0;
    }
    for (const auto& p : problemas) {
        if (p.gravidade == Gravidade::Aviso && !avisos) continue;
        std::cout << arquivo;
        if (p.linha) std::cout << ":" << p.linha;
        std::cout << ": " << NomeDaGravidade(p.gravidade) << ": " << p.Texto() << '\n';
    }
    std::cout << arquivo << ": ";
    if (erros == 0 && nAvisos == 0)
        std::cout << "nenhum problema encontrado.\n";
    else
        std::cout << erros << " erro(s), " << nAvisos << " aviso(s)"
                  << (nAvisos && !avisos ? " (use --avisos para vê-los)" : "") << ".\n";
    return erros ? 1 : 0;
}

// CLI11's own texts, in the clerk's language.
std::string MensagemDeErro(const CLI::App* app, const CLI::Error& e) {
    std::string texto = e.what();
    const auto troca = [&](const std::string& de, const std::string& para) {
        // The search resumes after the inserted text, so a replacement that contains the searched
        // text is not matched again.
        for (auto pos = texto.find(de); pos != std::string::npos; pos = texto.find(de, pos))
            texto.replace(pos, de.size(), para), pos += para.size();
    };
    // Order matters: the longer phrase must be replaced before " is required", and "arguments to"
    // before "argument to".
    troca("A subcommand is required", "Falta o comando: gerar, verificar ou senha");
    troca(" is required", " é obrigatório");
    troca("The following arguments were not expected:", "Argumentos não esperados:");
    troca("The following argument was not expected:", "Argumento não esperado:");
    troca("requires at least", "pede ao menos");
    troca("Expected at least", "Esperado ao menos");
    troca("arguments to", "argumentos para");
    troca("argument to", "argumento para");
    troca("got", "recebidos");
    troca("Could not convert:", "Valor inválido:");
    troca("Value", "Valor");
    troca("could not be converted to", "não é um");
    troca("INT", "número");
    troca("Run with --help for more information.", "");
    return texto + "\nUse --help para ver as opções de " + app->get_name() + ".\n";
}

void TraduzAjuda(CLI::App& app) {
    auto formato = std::make_shared<CLI::Formatter>();
    formato->label("Usage", "Uso");
    formato->label("OPTIONS", "OPÇÕES");
    formato->label("SUBCOMMAND", "COMANDO");
    formato->label("SUBCOMMANDS", "COMANDOS");
    formato->label("POSITIONALS", "ARGUMENTOS");
    formato->label("REQUIRED", "OBRIGATÓRIO");
    formato->label("TEXT", "TEXTO");
    formato->label("INT", "NÚMERO");
    formato->label("Options", "Opções");
    formato->label("Subcommands", "Comandos");
    formato->label("Positionals", "Argumentos");
    app.formatter(formato);
    // New options join the "Opções" group, so the help lists them under the translated heading.
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
    // FISCALIS_VERSAO is concatenated with the string literal, so it must be a string-literal
    // macro.
    app.set_version_flag("--versao,--version", "fiscalis-cli " FISCALIS_VERSAO,
                         "Mostra a versão e sai");
    app.failure_message(MensagemDeErro);
    app.footer(
        "Use fiscalis-cli COMANDO --help para as opções de cada comando.\n"
        "Exemplo: fiscalis-cli gerar --tipo lfpd01 --inicio 01/11/2026 --fim 30/11/2026 --cpf "
        "529.982.247-25");
}

int ComandoSenha(const std::string& senha, const std::string& ini) {
    // Without --gravar, the scrambled text is only printed, for pasting into lumar.ini by hand.
    const std::string guardada = EmbaralhaSenha(senha);
    if (ini.empty()) {
        std::cout << guardada << '\n';
        return 0;
    }
    // Writes it to section FB, key PASSWORDS, which ConectaBanco reads.
    ArquivoIni(ini).Grava("FB", "PASSWORDS", guardada);
    std::cout << "Senha gravada em " << ini << " (seção FB, chave PASSWORDS).\n";
    return 0;
}

}  // namespace
}  // namespace fiscalis

int main(int argc, char** argv) {
    using namespace fiscalis;
    AssumeSinais();  // before any thread exists, so that every thread inherits the mask
    CLI::App app{"Fiscalis: arquivos SEF II (LFPD 01, 05 e 12) a partir do banco do ERP.",
                 "fiscalis-cli"};
    TraduzAjuda(app);
    // Exactly one subcommand must be given; none, or more than one, is a parse error.
    app.require_subcommand(1);
    // "/x" is a path, never an option, on Windows too.
    app.allow_windows_style_options(false);

    OpcoesGerar g;
    auto* gerar = app.add_subcommand("gerar", "Gera um arquivo SEF II.");
    gerar
        ->add_option("--tipo", g.tipo,
                     "lfpd01 (eDoc Extrato), lfpd05 (Livros ICMS/IPI) ou lfpd12 (Inventário)")
        ->required();
    gerar->add_option("--inicio", g.inicio,
                      "Data inicial dd/mm/aaaa (padrão: 1º dia do mês atual; sem --fim, o "
                      "período vai até o fim do mês dessa data)");
    gerar->add_option("--fim", g.fim,
                      "Data final dd/mm/aaaa (padrão: último dia do mês atual; sem --inicio, o "
                      "período começa no 1º dia do mês dessa data)");
    gerar->add_option("--data", g.data,
                      "LFPD 12: data do inventário (padrão: 31/12 do ano anterior)");
    // The option is kept so that its count can tell, after parsing, whether --indicador was given.
    auto* indicador = gerar->add_option("--indicador", g.indicador,
                                        "LFPD 12: indicador da data do inventário, 0 a 3");
    gerar->add_option("--finalidade", g.finalidade, "original (padrão) ou substituto");
    gerar->add_option("--ipi", g.ipi,
                      "Operações sujeitas ao IPI: sim ou nao (padrão: SEF.INI, senão nao)");
    gerar->add_option("--responsavel", g.responsavel, "Nome do responsável (padrão: SEF.INI)");
    gerar->add_option("--cpf", g.cpf, "CPF do responsável (padrão: SEF.INI)");
    gerar->add_option("--assinante", g.assinante,
                      "Código de qualificação do assinante, como 900 (padrão: SEF.INI)");
    gerar->add_option("--saida", g.saida,
                      "Arquivo a gravar, ou pasta onde gravá-lo com o nome do tipo (padrão: nome "
                      "do tipo na pasta LOCAL do SEF.INI)");
    gerar->add_option("--pasta", g.pasta,
                      "Pasta de trabalho, onde está o SEF.INI (padrão: a atual)");
    gerar->add_option("--banco", g.banco,
                      "Banco do ERP (padrão: o do lumar.ini ao lado do programa, senão na pasta "
                      "atual, senão em " +
                          (PastaDeConfiguracao() / "fiscalis").string() + ")");
    gerar->add_option("--senha", g.senha, "Senha do usuário SUPERVISOR (padrão: a do lumar.ini)");
    gerar->add_option("--log", g.log,
                      "Registro das gerações (padrão: fiscalis.log na pasta de trabalho)");
    gerar->add_flag("--quieto", g.quieto, "Sem barra de progresso");
    gerar->footer(
        "Saída: 0 gravado sem problemas; 1 gravado com problemas (listados); 2 não gravado "
        "(com o motivo; nada fica no destino).\n"
        "Exemplo: fiscalis-cli gerar --tipo lfpd05 --inicio 01/11/2026 --fim 30/11/2026 "
        "--cpf 529.982.247-25");

    std::string arquivo;
    auto* verificar = app.add_subcommand("verificar",
                                         "Confere um arquivo SEF II como o programa da SEFAZ, sem "
                                         "o banco: estrutura, cada campo e as referências.");
    bool avisos = false, json = false;
    verificar->add_option("arquivo", arquivo, "O arquivo a conferir")->required();
    verificar->add_flag("--avisos", avisos, "Mostra também os avisos (o que convém conferir)");
    verificar->add_flag("--json", json, "Lista os problemas em JSON, para outros programas");
    verificar->footer(
        "Saída: 0 sem erros; 1 com erros (listados com a linha, o registro e o campo); 2 "
        "arquivo ausente ou ilegível.\nExemplo: fiscalis-cli verificar --avisos \"LFPD 05 - LA "
        "ICMS IPI.txt\"");

    std::string senha, ini;
    auto* cmdSenha = app.add_subcommand(
        "senha", "Embaralha uma senha no formato da chave PASSWORDS do lumar.ini.");
    cmdSenha->add_option("senha", senha, "A senha do usuário SUPERVISOR.")->required();
    cmdSenha->add_option("--gravar", ini, "Grava a senha neste lumar.ini (seção FB).");
    cmdSenha->footer("Exemplo: fiscalis-cli senha SEGREDO --gravar lumar.ini");

    for (auto* comando : {gerar, verificar, cmdSenha}) {
        comando->group("Comandos");
        // The help flag of each subcommand is moved into the same translated group as its other
        // options.
        if (auto* ajuda = comando->get_help_ptr()) ajuda->group("Opções");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, the version or the translated error. --help and --version
        // return 0, and every parse error maps to exit code 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    // Read after parsing, because only then does the count reflect the command line.
    g.temIndicador = indicador->count() > 0;
    try {
        if (*gerar) return ComandoGerar(g);
        if (*verificar) return ComandoVerificar(arquivo, avisos, json);
        if (*cmdSenha) return ComandoSenha(senha, ini);
    } catch (const std::exception& e) {
        std::cerr << "fiscalis-cli: " << e.what() << '\n';
        return 2;
    }
    return 2;
}
