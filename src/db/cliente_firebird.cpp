#include "db/cliente_firebird.h"

#include <firebird/Interface.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "db/erro_banco.h"
#include "util/sistema.h"
#include "util/win1252.h"

namespace fiscalis {

namespace {

std::mutex gMutex;
std::filesystem::path gPasta;
std::string gBiblioteca = kNomeBibliotecaFirebird;

using FuncaoMaster = Firebird::IMaster* (*)();

}  // namespace

void ClienteFirebird::DefineBiblioteca(std::string nome) {
    std::lock_guard trava(gMutex);
    gBiblioteca = std::move(nome);
}

std::string ClienteFirebird::Biblioteca() {
    std::lock_guard trava(gMutex);
    return gBiblioteca;
}

std::optional<std::string> ClienteFirebird::Localiza(const std::filesystem::path& pasta) {
    const std::string nome = Biblioteca();
    std::error_code ec;
    const auto aoLado = pasta / nome;
    if (std::filesystem::exists(aoLado, ec)) return aoLado.string();
    std::string erro;
    if (void* h = CarregaBiblioteca(nome, erro)) {
        DescarregaBiblioteca(h);
        return nome;
    }
    return std::nullopt;
}

void ClienteFirebird::DefinePastaExecutavel(const std::filesystem::path& pasta) {
    std::lock_guard trava(gMutex);
    gPasta = pasta;
}

namespace {

// The settings of the embedded engine that keep a run's memory flat: the sort
// cache (64 MB by default) and the page cache (2 048 pages). They are the
// engine's own settings, read from firebird.conf in its root folder, which
// this program keeps beside the user's cache (a new folder whenever they
// change, since an existing one is kept); a server over the network keeps
// what its administrator set. Sorts beyond 1 MB go to the engine's temporary
// files, which cost no measurable time on a large store's month.
constexpr const char* kConfiguracao =
    "# Fiscalis: the embedded engine's settings (written by the program).\n"
    "TempCacheLimit = 1M\n"
    "DefaultDbCachePages = 256\n";

std::filesystem::path RaizDoPacote() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib", ec)) {
        const auto raiz = e.path() / "firebird" / "3.0";
        if (std::filesystem::exists(raiz / "plugins" / "libEngine12.so", ec)) return raiz;
    }
    return {};
}

// Copies what the engine needs into `destino`, which it then uses as its
// root; the plugins are the package's own. False when it cannot be done, and
// the engine then runs with the package's settings.
bool MontaRaiz(const std::filesystem::path& pacote, const std::filesystem::path& destino) {
    std::error_code ec;
    if (std::filesystem::exists(destino / "firebird.conf", ec) &&
        std::filesystem::exists(destino / "intl" / "libfbintl.so", ec))
        return true;
    const auto temporaria = destino.string() + ".~" + std::to_string(IdDoProcesso());
    std::filesystem::remove_all(temporaria, ec);
    std::filesystem::create_directories(std::filesystem::path(temporaria) / "intl", ec);
    if (ec) return false;
    const auto copia = [&](const std::filesystem::path& de, const std::filesystem::path& para) {
        std::filesystem::copy_file(std::filesystem::canonical(de, ec), para, ec);
    };
    std::filesystem::create_directory_symlink(pacote / "plugins",
                                              std::filesystem::path(temporaria) / "plugins", ec);
    // The character sets must be copies: through a link the engine does not find them.
    copia(pacote / "intl" / "libfbintl.so",
          std::filesystem::path(temporaria) / "intl/libfbintl.so");
    copia(pacote / "intl" / "fbintl.conf", std::filesystem::path(temporaria) / "intl/fbintl.conf");
    copia(pacote / "firebird.msg", std::filesystem::path(temporaria) / "firebird.msg");
    copia(pacote / "plugins.conf", std::filesystem::path(temporaria) / "plugins.conf");
    {
        std::ofstream conf(std::filesystem::path(temporaria) / "firebird.conf");
        conf << kConfiguracao;
    }
    if (!std::filesystem::exists(std::filesystem::path(temporaria) / "intl/libfbintl.so", ec)) {
        std::filesystem::remove_all(temporaria, ec);
        return false;
    }
    std::filesystem::rename(temporaria, destino, ec);
    if (ec) std::filesystem::remove_all(temporaria, ec);  // another process made it first
    return std::filesystem::exists(destino / "firebird.conf", ec);
}

void PreparaMotorEmbutido() {
    if (std::getenv("FIREBIRD")) return;  // the user's own root wins
    const auto pacote = RaizDoPacote();
    if (pacote.empty()) return;
    const auto cache = PastaDeCache();
    if (cache.empty()) return;
    const auto raiz = cache / "fiscalis" / "firebird-3.0-v2";
    std::error_code ec;
    std::filesystem::create_directories(raiz.parent_path(), ec);
    if (MontaRaiz(pacote, raiz)) DefineVariavelSeAusente("FIREBIRD", raiz.string());
}

}  // namespace

ClienteFirebird& ClienteFirebird::Instancia() {
    static std::mutex mutexInstancia;
    static ClienteFirebird* instancia = nullptr;
    std::lock_guard trava(mutexInstancia);
    if (instancia) return *instancia;
    PreparaMotorEmbutido();  // before the library reads its settings

    std::filesystem::path pasta;
    {
        std::lock_guard travaPasta(gMutex);
        pasta = gPasta.empty() ? PastaDoExecutavel() : gPasta;
    }
    const auto caminho = Localiza(pasta);
    if (!caminho)
        throw ErroBanco("Arquivo não encontrado: " + (pasta / Biblioteca()).string() +
                        "\nEntre em contato com o suporte técnico.");
    std::string erro;
    void* h = CarregaBiblioteca(*caminho, erro);
    if (!h) throw ErroBanco("Não foi possível carregar " + *caminho + ": " + erro);
    auto funcao = reinterpret_cast<FuncaoMaster>(SimboloDaBiblioteca(h, "fb_get_master_interface"));
    if (!funcao) throw ErroBanco(*caminho + " não é uma biblioteca cliente do Firebird.");

    // Kept for the life of the process: the client library does not like
    // being unloaded while its threads run.
    auto* c = new ClienteFirebird();
    c->biblioteca_ = h;
    c->master_ = funcao();
    c->util_ = c->master_->getUtilInterface();
    c->provider_ = c->master_->getDispatcher();
    instancia = c;
    return *instancia;
}

std::string ClienteFirebird::Mensagem(Firebird::IStatus* status) const {
    char buf[2048];
    util_->formatStatus(buf, sizeof buf, status);
    // Names the server quotes come in the connection's Windows-1252.
    const std::string texto = buf;
    return Utf8Valido(texto) ? texto : DeWin1252(texto);
}

bool StatusTemCodigo(const void* vetorStatus, long codigo) {
    const auto* v = static_cast<const intptr_t*>(vetorStatus);
    for (std::size_t i = 0; v && v[i] != isc_arg_end;) {
        if (v[i] == isc_arg_cstring) {
            i += 3;
            continue;
        }
        if (v[i] == isc_arg_gds && v[i + 1] == codigo) return true;
        i += 2;
    }
    return false;
}

void LancaErroDoStatus(const void* vetorStatus, const std::string& mensagem) {
    static constexpr ISC_STATUS kPerdida[] = {
        isc_network_error, isc_net_read_err,  isc_net_write_err,       isc_net_connect_err,
        isc_att_shutdown,  isc_shutdown,      isc_lost_db_connection,  isc_unavailable,
        isc_shutinprog,    isc_bad_db_handle, isc_net_server_shutdown, isc_connect_reject};
    if (StatusTemCodigo(vetorStatus, isc_cancelled)) throw ErroOperacaoCancelada(mensagem);
    for (const ISC_STATUS codigo : kPerdida)
        if (StatusTemCodigo(vetorStatus, codigo))
            throw ErroConexaoPerdida(
                "A conexão com o banco de dados foi perdida; nenhum arquivo foi gravado. "
                "Mensagem do servidor: " +
                mensagem);
    throw ErroBanco(mensagem);
}

}  // namespace fiscalis
