/*
 * Builds a throwaway Firebird server root in a temporary folder, creates its security database and
 * users with isql-fb, and runs the server binary as a child process on 127.0.0.1. The constructor
 * lays out the root and writes a firebird.conf that names a port the kernel has just handed out,
 * plus IPC names derived from that port. It then calls Inicia, which forks, execs the server with
 * a three-variable environment and polls until the port accepts. Mata, Suspende and Continua
 * signal the child through pid_. pid_ is -1 before the fork and again once Mata has reaped the
 * child.
 */
#include "servidor_teste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace fiscalis::teste {

namespace {

constexpr const char* kServidor = "/usr/sbin/firebird";
constexpr const char* kPacote = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
constexpr const char* kSeguranca = "/usr/share/firebird/3.0/security.sql";

// Binds to port 0 on loopback so the kernel picks an unused port, reads the number back with
// getsockname and closes the socket. The number is only written into firebird.conf.
int PortaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        ::close(s);
        throw std::runtime_error("servidor de teste: nenhuma porta livre");
    }
    ::close(s);
    return ntohs(a.sin_port);
}

// True when a TCP connect to the loopback port succeeds, which means the server is listening.
bool Atende(int porta) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Runs through the shell; any nonzero status, including a failing isql-fb, throws with the full
// command text.
void Roda(const std::string& comando) {
    if (std::system(comando.c_str()) != 0)
        throw std::runtime_error("servidor de teste: falhou: " + comando);
}

}  // namespace

bool ServidorTeste::Disponivel(std::string* motivo) {
    if (::access(kServidor, X_OK) == 0 && ::access(kSeguranca, R_OK) == 0) return true;
    if (motivo) *motivo = "pacote firebird3.0-server ausente (scripts/setup o instala)";
    return false;
}

ServidorTeste::ServidorTeste() {
    const auto r = raiz_.Caminho();
    const std::string pacote = kPacote;
    porta_ = PortaLivre();
    std::filesystem::create_directories(r / "intl");
    std::filesystem::create_directories(r / "lock");
    std::filesystem::create_symlink(pacote + "/plugins", r / "plugins");
    std::filesystem::copy_file(pacote + "/firebird.msg", r / "firebird.msg");
    // The character sets must be copies: through a link the server does not find them.
    std::filesystem::copy_file(pacote + "/intl/libfbintl.so", r / "intl/libfbintl.so");
    std::filesystem::copy_file(pacote + "/intl/fbintl.conf", r / "intl/fbintl.conf");
    GravaArquivo(r / "plugins.conf", LeArquivo(pacote + "/plugins.conf"));
    GravaArquivo(r / "databases.conf", "");
    // Deriving the IPC and pipe names from the port gives each instance names of its own, in line
    // with its own port.
    const std::string nome = "fiscalis_teste_" + std::to_string(porta_);
    GravaArquivo(r / "firebird.conf",
                 "RemoteServicePort = " + std::to_string(porta_) +
                     "\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = " +
                     (r / "security3.fdb").string() +
                     "\nServerMode = Super\nAuthServer = Srp\nUserManager = Srp\nIpcName = " +
                     nome + "\nRemotePipeName = " + nome + "\n");
    // Prefix for the isql-fb commands, pointing them at this root and lock folder rather than the
    // system's.
    const std::string ambiente =
        "FIREBIRD='" + r.string() + "' FIREBIRD_LOCK='" + (r / "lock").string() + "' ";
    // Puts a create database statement in front of the packaged script, so isql builds the
    // security database at this root's path before running the script's definitions.
    GravaArquivo(r / "seguranca.sql", "create database '" + (r / "security3.fdb").string() +
                                          "' user SYSDBA;\n" + LeArquivo(kSeguranca));
    Roda(ambiente + "isql-fb -q -i '" + (r / "seguranca.sql").string() + "' >/dev/null");
    GravaArquivo(r / "usuarios.sql",
                 "create or alter user SYSDBA password 'masterkey' using plugin Srp;\n"
                 "create or alter user SUPERVISOR password '" +
                     std::string(kSenha) + "' using plugin Srp;\ncommit;\n");
    // Connects to the security database file directly as SYSDBA, so it needs no running server. It
    // sets both passwords, SUPERVISOR's to kSenha.
    Roda(ambiente + "isql-fb -q -user SYSDBA -i '" + (r / "usuarios.sql").string() + "' '" +
         (r / "security3.fdb").string() + "' >/dev/null");
    Inicia();
}

ServidorTeste::~ServidorTeste() {
    Mata();
}

std::string ServidorTeste::Local(const std::filesystem::path& banco) const {
    return "127.0.0.1/" + std::to_string(porta_) + ":" + banco.string();
}

void ServidorTeste::Inicia() {
    // Built before the fork, so the child only points into strings that already exist and
    // allocates nothing.
    const std::string raiz = "FIREBIRD=" + raiz_.Caminho().string();
    const std::string trava = "FIREBIRD_LOCK=" + (raiz_ / "lock").string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        char* const argv[] = {const_cast<char*>(kServidor), nullptr};
        // The server sees only these three variables: the root, the lock folder and a fixed PATH,
        // and nothing else from the test's environment.
        char* const envp[] = {const_cast<char*>(raiz.c_str()), const_cast<char*>(trava.c_str()),
                              const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), nullptr};
        ::execve(kServidor, argv, envp);
        ::_exit(127);
    }
    // Polls up to 200 times every 50 ms, about 10 seconds. A child that has already exited ends
    // the wait early, and in both cases Mata reaps it before the throw.
    for (int i = 0; i < 200; ++i) {
        if (Atende(porta_)) return;
        int estado = 0;
        // WNOHANG lets the loop check for an exited child without blocking.
        if (::waitpid(pid_, &estado, WNOHANG) == pid_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Mata();
    throw std::runtime_error("servidor de teste: não atendeu na porta " + std::to_string(porta_));
}

// The server ignores SIGTERM in some states: SIGKILL, and wait for it.
void ServidorTeste::Mata() {
    // Does nothing once the child is reaped, so the destructor after an explicit Mata sends no
    // signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Does nothing when no child is running; Continua below undoes it.
void ServidorTeste::Suspende() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void ServidorTeste::Continua() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

}  // namespace fiscalis::teste
