// The platform layer's Linux side.
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "util/sistema.h"

namespace fiscalis {

// --- Places -----------------------------------------------------------------

std::filesystem::path PastaDoExecutavel() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

namespace {

std::filesystem::path PastaXdg(const char* variavel, const char* padrao) {
    if (const char* xdg = std::getenv(variavel); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / padrao;
    return {};
}

}  // namespace

std::filesystem::path PastaDeConfiguracao() {
    return PastaXdg("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path PastaDeCache() {
    auto cache = PastaXdg("XDG_CACHE_HOME", ".cache");
    if (cache.empty())
        cache = std::filesystem::temp_directory_path() / ("fiscalis-" + std::to_string(getuid()));
    return cache;
}

bool PodeGravarNaPasta(const std::filesystem::path& pasta, std::string& motivo) {
    if (::access(pasta.c_str(), W_OK) == 0) return true;
    motivo = MensagemDoSistema(errno);
    return false;
}

// --- Errors -----------------------------------------------------------------

std::string MensagemDoSistema(const std::error_code& erro) {
    return MensagemDoSistema(erro.value());  // errno in either category
}

// --- Time -------------------------------------------------------------------

std::tm HoraLocal(std::time_t instante) {
    std::tm local{};
    localtime_r(&instante, &local);
    return local;
}

// --- Processes and the environment --------------------------------------------

long IdDoProcesso() {
    return static_cast<long>(getpid());
}

bool ProcessoTerminou(long id) {
    return id > 0 && ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

void DefineVariavelSeAusente(const char* nome, const std::string& valor) {
    setenv(nome, valor.c_str(), 0);
}

// --- Shared libraries -------------------------------------------------------

const char* const kNomeBibliotecaFirebird = "libfbclient.so.2";

void* CarregaBiblioteca(const std::string& caminho, std::string& erro) {
    void* h = dlopen(caminho.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!h) {
        const char* e = dlerror();
        erro = e ? e : "erro desconhecido";
    }
    return h;
}

void DescarregaBiblioteca(void* biblioteca) {
    if (biblioteca) dlclose(biblioteca);
}

void* SimboloDaBiblioteca(void* biblioteca, const char* nome) {
    return dlsym(biblioteca, nome);
}

// --- Signals and the terminal -----------------------------------------------

// SIGINT, SIGTERM and SIGHUP are blocked in every thread (the database
// client's too, which would otherwise shut its connections down on its own)
// and taken by one thread with sigwait.
void AssumePedidosDeTermino(std::function<void(int)> aoPedir) {
    sigset_t sinais;
    sigemptyset(&sinais);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sinais, s);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::thread([sinais, aoPedir = std::move(aoPedir)] {
        for (;;) {
            int sinal = 0;
            if (sigwait(&sinais, &sinal) != 0) continue;
            aoPedir(128 + sinal);
        }
    }).detach();
}

bool ErroPadraoEhTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

int ColunasDoTerminal() {
    winsize w{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 ? w.ws_col : 80;
}

// --- Text encoding ----------------------------------------------------------

namespace {

// One iconv descriptor per thread and direction; opening one is costly and the
// file output converts every line.
class Conversor {
  public:
    Conversor(const char* para, const char* de) : cd_(iconv_open(para, de)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv não converte ") + de + " para " + para);
    }
    ~Conversor() { iconv_close(cd_); }
    Conversor(const Conversor&) = delete;
    Conversor& operator=(const Conversor&) = delete;

    // Converts as much as it can; returns how many input bytes were consumed.
    std::size_t Converte(std::string_view entrada, std::string& saida) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(entrada.data());
        std::size_t inLeft = entrada.size();
        char buf[4096];
        while (inLeft > 0) {
            char* out = buf;
            std::size_t outLeft = sizeof buf;
            const std::size_t r = iconv(cd_, &in, &inLeft, &out, &outLeft);
            saida.append(buf, static_cast<std::size_t>(out - buf));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) break;
        }
        return entrada.size() - inLeft;
    }

  private:
    iconv_t cd_;
};

std::size_t TamanhoSequenciaUtf8(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2) return 2;
    return 1;
}

}  // namespace

std::string ConverteParaWin1252(std::string_view utf8) {
    thread_local Conversor conversor("WINDOWS-1252", "UTF-8");
    std::string saida;
    saida.reserve(utf8.size());
    while (!utf8.empty()) {
        utf8.remove_prefix(conversor.Converte(utf8, saida));
        if (utf8.empty()) break;
        // An unmappable character or a broken sequence: one "?" for it.
        saida += '?';
        std::size_t n = TamanhoSequenciaUtf8(static_cast<unsigned char>(utf8[0]));
        for (std::size_t i = 1; i < n; ++i)
            if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) n = i;
        utf8.remove_prefix(std::min(n, utf8.size()));
    }
    return saida;
}

std::string ConverteDeWin1252(std::string_view bytes) {
    thread_local Conversor conversor("UTF-8", "WINDOWS-1252");
    std::string saida;
    saida.reserve(bytes.size() + bytes.size() / 2);
    while (!bytes.empty()) {
        bytes.remove_prefix(conversor.Converte(bytes, saida));
        if (bytes.empty()) break;
        // 0x81, 0x8D, 0x8F, 0x90, 0x9D: same code point, as Latin-1 has it.
        const unsigned char c = static_cast<unsigned char>(bytes[0]);
        saida += static_cast<char>(0xC0 | (c >> 6));
        saida += static_cast<char>(0x80 | (c & 0x3F));
        bytes.remove_prefix(1);
    }
    return saida;
}

// --- Replacing a file -------------------------------------------------------

namespace {

[[noreturn]] void Falha(const char* acao, int erro) {
    throw ErroDoSistema(acao, MensagemDoSistema(erro));
}

}  // namespace

struct ArquivoProvisorio::Estado {
    std::filesystem::path destino;
    int fd = -1;
    bool semNome = false;              // an unnamed file, linked in place at the end
    std::filesystem::path temporario;  // otherwise its name while written
    bool concluido = false;
};

ArquivoProvisorio::ArquivoProvisorio(const std::filesystem::path& destino)
    : estado_(std::make_unique<Estado>()) {
    auto& e = *estado_;
    e.destino = destino;
    RemoveProvisoriosOrfaos(destino);
    // Unnamed while written: a process killed on the way leaves nothing.
    e.fd = ::open(destino.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    e.semNome = e.fd >= 0;
    // File systems without unnamed files get a name that the next run
    // removes if this process dies.
    for (int tentativa = 0; tentativa < 100 && e.fd < 0; ++tentativa) {
        e.temporario = NomeProvisorio(destino);
        e.fd = ::open(e.temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (e.fd < 0 && errno != EEXIST) break;
    }
    if (e.fd < 0) Falha("criar", errno);
}

ArquivoProvisorio::~ArquivoProvisorio() {
    auto& e = *estado_;
    if (e.fd >= 0) ::close(e.fd);
    if (!e.concluido && !e.semNome && !e.temporario.empty()) ::unlink(e.temporario.c_str());
}

void ArquivoProvisorio::Grava(const char* dados, std::size_t tamanho) {
    const int fd = estado_->fd;
    while (tamanho > 0) {
        const ssize_t n = ::write(fd, dados, tamanho);
        if (n < 0) {
            if (errno == EINTR) continue;
            Falha("gravar", errno);
        }
        dados += n;
        tamanho -= static_cast<std::size_t>(n);
    }
}

void ArquivoProvisorio::Substitui() {
    auto& e = *estado_;
    // The file replaced keeps its permissions (and its owner, where we may).
    struct stat anterior {};
    if (::stat(e.destino.c_str(), &anterior) == 0) {
        ::fchmod(e.fd, anterior.st_mode & 07777);
        if (::fchown(e.fd, anterior.st_uid, anterior.st_gid) != 0) {
            // only root may give a file away; the group and mode stay ours
        }
    }
    if (::fsync(e.fd) != 0) Falha("gravar", errno);
    if (e.semNome) {
        // linkat cannot replace a file: a name first, then the rename.
        for (int tentativa = 0; tentativa < 100; ++tentativa) {
            e.temporario = NomeProvisorio(e.destino);
            const std::string proprio = "/proc/self/fd/" + std::to_string(e.fd);
            if (::linkat(AT_FDCWD, proprio.c_str(), AT_FDCWD, e.temporario.c_str(),
                         AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST) Falha("gravar", errno);
        }
        e.semNome = false;  // from here the name must go if the rest fails
    }
    const int fd = e.fd;
    e.fd = -1;
    if (::close(fd) != 0) Falha("gravar", errno);
    if (::rename(e.temporario.c_str(), e.destino.c_str()) != 0) Falha("substituir", errno);
    e.concluido = true;
}

// An abstract socket bound for as long as the lock is held; the kernel frees
// it however the process ends.
TravaDeNome::TravaDeNome(const std::string& nome) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;  // no lock to be had: the run goes on alone
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    const std::size_t n = std::min(nome.size(), sizeof endereco.sun_path - 1);
    std::memcpy(endereco.sun_path + 1, nome.data(), n);
    const auto tamanho = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0) {
        const int erro = errno;
        ::close(fd);
        obtida_ = erro != EADDRINUSE;
        return;
    }
    recurso_ = fd;
}

TravaDeNome::~TravaDeNome() {
    if (recurso_ >= 0) ::close(static_cast<int>(recurso_));
}

}  // namespace fiscalis
