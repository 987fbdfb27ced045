#include "sef/saida.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>

#include "util/sistema.h"
#include "util/win1252.h"

namespace fiscalis {

namespace {

constexpr std::size_t kTamanhoBuffer = 1 << 16;
std::atomic<unsigned> gSequencia{0};

void AcrescentaCampo(std::string& linha, std::string_view valor) {
    for (char c : valor) {
        const auto u = static_cast<unsigned char>(c);
        linha += (c == '|' || u < 32 || u == 127) ? ' ' : c;
    }
}

std::string Nome(const std::filesystem::path& p) {
    return p.filename().string();
}

// "x.txt.~PID-N.tmp": the name of a file while this process writes it.
std::filesystem::path NomeTemporario(const std::filesystem::path& destino) {
    auto nome = destino;
    nome += ".~" + std::to_string(getpid()) + "-" + std::to_string(gSequencia++) + ".tmp";
    return nome;
}

// Named temporary files of runs that died before they ended
// ("x.txt.~PID-N.tmp" whose process is gone).
void RemoveRestosDeRunsMortos(const std::filesystem::path& destino) {
    std::error_code ec;
    const std::string prefixo = Nome(destino) + ".~";
    for (const auto& e : std::filesystem::directory_iterator(destino.parent_path(), ec)) {
        const std::string n = Nome(e.path());
        if (n.rfind(prefixo, 0) != 0 || n.size() < 4 || n.substr(n.size() - 4) != ".tmp") continue;
        const auto traco = n.find('-', prefixo.size());
        if (traco == std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::atol(n.substr(prefixo.size()).c_str()));
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove(e.path(), ec);
    }
}

}  // namespace

ArquivoSaida::ArquivoSaida(std::filesystem::path destino) : destino_(std::move(destino)) {
    std::error_code ec;
    if (destino_.filename().empty() || std::filesystem::is_directory(destino_, ec))
        throw ErroSaida("O destino " + destino_.string() +
                        " é uma pasta; informe o nome do arquivo a gerar.");
    // A link has the file it points to replaced, not the link itself.
    if (std::filesystem::is_symlink(destino_, ec)) {
        const auto alvo = std::filesystem::weakly_canonical(destino_, ec);
        if (!ec) destino_ = alvo;
    }
    if (destino_.is_relative()) destino_ = std::filesystem::absolute(destino_, ec);
    const auto pasta = destino_.parent_path();
    if (!std::filesystem::is_directory(pasta, ec))
        throw ErroSaida("Não foi possível criar o arquivo " + destino_.string() + ": a pasta " +
                        pasta.string() + " não existe.");
    Trava();
    RemoveRestosDeRunsMortos(destino_);

    // Unnamed while written: a process killed on the way leaves nothing.
    fd_ = ::open(pasta.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    semNome_ = fd_ >= 0;
    // File systems without unnamed files get a name that the next run
    // removes if this process dies.
    for (int tentativa = 0; tentativa < 100 && fd_ < 0; ++tentativa) {
        temporario_ = NomeTemporario(destino_);
        fd_ = ::open(temporario_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int erro = errno;
        if (fdTrava_ >= 0) ::close(fdTrava_);
        throw ErroSaida("Não foi possível criar o arquivo " + destino_.string() + ": " +
                        MensagemDoSistema(erro));
    }
    buffer_.reserve(kTamanhoBuffer);
}

// One run per target: an abstract socket named after the target's path is
// bound for the whole run. The kernel frees it however the process ends, so no
// lock file is ever left behind.
void ArquivoSaida::Trava() {
    const std::string nome =
        "fiscalis-saida-" + std::to_string(std::hash<std::string>{}(destino_.string()));
    fdTrava_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fdTrava_ < 0) return;  // no lock to be had: the run goes on alone
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    std::memcpy(endereco.sun_path + 1, nome.data(), nome.size());
    const auto tamanho = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nome.size());
    if (::bind(fdTrava_, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0) {
        const int erro = errno;
        ::close(fdTrava_);
        fdTrava_ = -1;
        if (erro == EADDRINUSE)
            throw ErroSaida("Outro processo está gerando este arquivo (" + destino_.string() +
                            "); aguarde o fim dele ou escolha outro nome.");
    }
}

ArquivoSaida::~ArquivoSaida() {
    if (fd_ >= 0) ::close(fd_);
    if (!concluido_ && !semNome_ && !temporario_.empty()) ::unlink(temporario_.c_str());
    if (fdTrava_ >= 0) ::close(fdTrava_);
}

void ArquivoSaida::Falha(const std::string& oque, int erro) {
    throw ErroSaida("Não foi possível " + oque + " o arquivo " + destino_.string() + ": " +
                    MensagemDoSistema(erro));
}

void ArquivoSaida::Acrescenta(std::string_view registro, const std::string_view* campos,
                              std::size_t n) {
    linha_.clear();
    linha_ += '|';
    linha_ += registro;
    linha_ += '|';
    for (std::size_t i = 0; i < n; ++i) {
        AcrescentaCampo(linha_, campos[i]);
        linha_ += '|';
    }
    buffer_ += ParaWin1252(linha_);
    buffer_ += "\r\n";
    ++linhas_;
    if (buffer_.size() >= kTamanhoBuffer) Esvazia();
}

void ArquivoSaida::Linha(std::string_view registro,
                         std::initializer_list<std::string_view> campos) {
    Acrescenta(registro, campos.begin(), campos.size());
}

void ArquivoSaida::Linha(std::string_view registro, const std::vector<std::string>& campos) {
    std::vector<std::string_view> vistas(campos.begin(), campos.end());
    Acrescenta(registro, vistas.data(), vistas.size());
}

void ArquivoSaida::Esvazia() {
    const char* p = buffer_.data();
    std::size_t resta = buffer_.size();
    while (resta > 0) {
        const ssize_t n = ::write(fd_, p, resta);
        if (n < 0) {
            if (errno == EINTR) continue;
            Falha("gravar", errno);
        }
        p += n;
        resta -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void ArquivoSaida::Conclui() {
    Esvazia();
    // The file replaced keeps its permissions (and its owner, where we may).
    struct stat anterior {};
    if (::stat(destino_.c_str(), &anterior) == 0) {
        ::fchmod(fd_, anterior.st_mode & 07777);
        if (::fchown(fd_, anterior.st_uid, anterior.st_gid) != 0) {
            // only root may give a file away; the group and mode stay ours
        }
    }
    if (::fsync(fd_) != 0) Falha("gravar", errno);
    if (semNome_) {
        // linkat cannot replace a file: a name first, then the rename.
        for (int tentativa = 0; tentativa < 100; ++tentativa) {
            temporario_ = NomeTemporario(destino_);
            const std::string proprio = "/proc/self/fd/" + std::to_string(fd_);
            if (::linkat(AT_FDCWD, proprio.c_str(), AT_FDCWD, temporario_.c_str(),
                         AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST) Falha("gravar", errno);
        }
        semNome_ = false;  // from here the name must go if the rest fails
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Falha("gravar", errno);
    if (::rename(temporario_.c_str(), destino_.c_str()) != 0) Falha("substituir", errno);
    concluido_ = true;
    ::close(fdTrava_);
    fdTrava_ = -1;
}

}  // namespace fiscalis
