#include "util/sistema.h"

#include <cerrno>
#include <cstring>

#include <system_error>

namespace fiscalis {

std::filesystem::path PastaDoExecutavel() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

std::string MensagemDoSistema(int erro) {
    switch (erro) {
        case EACCES:
        case EPERM:
            return "permissão negada";
        case ENOENT:
            return "arquivo ou pasta inexistente";
        case ENOSPC:
            return "não há espaço livre no disco";
        case EDQUOT:
            return "a cota de disco do usuário acabou";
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

}  // namespace fiscalis
