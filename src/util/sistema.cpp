// The platform layer's parts that read the same on every system.
#include "util/sistema.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fiscalis {

// Maps common errno values to fixed Portuguese texts, with several codes sharing one text; any
// other code falls back to the C library's strerror text.
std::string MensagemDoSistema(int erro) {
    switch (erro) {
        case EACCES:
        case EPERM:
            return "permissão negada";
        case ENOENT:
            return "arquivo ou pasta inexistente";
        case ENOSPC:
            return "não há espaço livre no disco";
#ifdef EDQUOT  // not on Windows
        case EDQUOT:
            return "a cota de disco do usuário acabou";
#endif
        case EROFS:
            return "o disco só permite leitura";
        case EEXIST:
            return "já existe";
        case EISDIR:
            return "é uma pasta";
        case ENOTDIR:
            return "um dos nomes do caminho não é uma pasta";
        case EFBIG:
            return "o arquivo passou do tamanho permitido";
        case EIO:
            return "erro de leitura ou gravação no disco";
        case ENAMETOOLONG:
            return "nome longo demais";
        case EMFILE:
        case ENFILE:
            return "arquivos abertos demais";
        case EBUSY:
        case ETXTBSY:
            return "em uso por outro programa";
        default:
            return std::strerror(erro);
    }
}

namespace {
// Shared by every thread of the process, so two names made in one process differ in their suffix
// until the counter wraps.
std::atomic<unsigned> gSequencia{0};
}  // namespace

std::filesystem::path NomeProvisorio(const std::filesystem::path& destino) {
    auto nome = destino;
    // Example: "x.txt" in process 42 with the counter at 0 gives "x.txt.~42-0.tmp".
    nome += ".~" + std::to_string(IdDoProcesso()) + "-" + std::to_string(gSequencia++) + ".tmp";
    return nome;
}

void RemoveProvisoriosOrfaos(const std::filesystem::path& destino) {
    std::error_code ec;
    const std::string prefixo = destino.filename().string() + ".~";
    // A missing or unreadable folder sets ec and leaves the loop without entries.
    for (const auto& e : std::filesystem::directory_iterator(destino.parent_path(), ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(prefixo, 0) != 0 || n.size() < 4 || n.substr(n.size() - 4) != ".tmp") continue;
        if (n.find('-', prefixo.size()) == std::string::npos) continue;
        // The digits after ".~" are read as the owner's process id. A file is removed only when
        // that process is known to be gone, so files of live processes, this one included, stay. A
        // failed removal is ignored.
        if (ProcessoTerminou(std::atol(n.substr(prefixo.size()).c_str())))
            std::filesystem::remove(e.path(), ec);
    }
}

}  // namespace fiscalis
