#include "db/cliente_firebird.h"

#include <dlfcn.h>
#include <firebird/Interface.h>

#include <mutex>

#include "db/erro_banco.h"
#include "util/sistema.h"

namespace fiscalis {

namespace {

std::mutex gMutex;
std::filesystem::path gPasta;

using FuncaoMaster = Firebird::IMaster* (*)();

}  // namespace

std::optional<std::string> ClienteFirebird::Localiza(const std::filesystem::path& pasta) {
    std::error_code ec;
    const auto aoLado = pasta / kBiblioteca;
    if (std::filesystem::exists(aoLado, ec)) return aoLado.string();
    if (void* h = dlopen(kBiblioteca, RTLD_NOW | RTLD_GLOBAL)) {
        dlclose(h);
        return std::string(kBiblioteca);
    }
    return std::nullopt;
}

void ClienteFirebird::DefinePastaExecutavel(const std::filesystem::path& pasta) {
    std::lock_guard trava(gMutex);
    gPasta = pasta;
}

ClienteFirebird& ClienteFirebird::Instancia() {
    static ClienteFirebird* instancia = nullptr;
    std::lock_guard trava(gMutex);
    if (instancia) return *instancia;

    const auto pasta = gPasta.empty() ? PastaDoExecutavel() : gPasta;
    const auto caminho = Localiza(pasta);
    if (!caminho)
        throw ErroBanco("Arquivo não encontrado: " + (pasta / kBiblioteca).string() +
                        "\nEntre em contato com o suporte técnico.");
    void* h = dlopen(caminho->c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!h) throw ErroBanco("Não foi possível carregar " + *caminho + ": " + dlerror());
    auto funcao = reinterpret_cast<FuncaoMaster>(dlsym(h, "fb_get_master_interface"));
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
    return buf;
}

}  // namespace fiscalis
