// The one database connection (SQLConnPrincipal on the data module TDM).
// Every transaction it starts is read-only: the program cannot write to the
// ERP's database, by construction.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatus;
class ThrowStatusWrapper;
}  // namespace Firebird

namespace fiscalis {

class Consulta;

// A statement that failed, with the server's message, or a record the ERP
// holds in a form the file cannot take. The same problem met again (one
// statement failing for every document) is kept once, with how often it
// happened and the first few rows it happened for.
struct Problema {
    Problema() = default;
    Problema(std::string c, std::string s, std::string m, std::vector<std::string> e = {})
        : consulta(std::move(c)),
          sql(std::move(s)),
          mensagem(std::move(m)),
          exemplos(std::move(e)) {}
    std::string consulta;  // the query object's name, or the writer's code
    std::string sql;
    std::string mensagem;
    std::vector<std::string> exemplos;  // "documento 20V", "redução 31"
    int ocorrencias = 1;
};

// How many rows a grouped problem names.
inline constexpr std::size_t kExemplosPorProblema = 5;

// Adds `p` to `lista`, or counts it on the problem already there: the same
// query object and statement (the server's wording may vary with the value),
// or the same writer and message.
void AcrescentaProblema(std::vector<Problema>& lista, Problema p);

// "QRYREGC300: <message> (1000 vezes: documento 20V, documento 21V, ...)".
std::string TextoProblema(const Problema& p);

class Conexao {
  public:
    Conexao();
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Named parameters: DriverID, Database, User_Name, Password, SQLDialect,
    // RoleName. Names without regard to case.
    void DefineParametro(std::string_view nome, std::string valor);
    std::string Parametro(std::string_view nome) const;

    bool Conectada() const { return anexo_ != nullptr; }
    // Attaches when not attached yet; throws ErroBanco with the server's text.
    void Conecta();
    void Desconecta();

    // One consistent read-only snapshot from the first query of a run to its
    // last, so that counts and rows agree. Outside it, each statement sees the
    // latest commits.
    void IniciaInstantaneo();
    void EncerraInstantaneo();
    bool EmInstantaneo() const { return instantaneo_; }

    // Interrupts the call waiting on the server, from any thread: asks the
    // server to cancel it and, when it does not answer within a second, cuts
    // the connection. Every later call fails as cancelled until
    // LimpaCancelamento.
    void Cancela();
    void LimpaCancelamento();
    bool Cancelada() const { return cancelada_; }

    // How long one call may wait on a server over the network before the
    // connection is given up (a server stopped, a network hung): 10 minutes
    // unless set, as the first row of a large month's sorted family may take
    // minutes. The embedded engine hangs on nothing and has no such limit.
    void DefinePaciencia(std::chrono::milliseconds paciencia) { paciencia_ = paciencia; }

    // Marks a call to the server for the watchdog; a call begun after a cancel
    // fails at once.
    class Chamada {
      public:
        explicit Chamada(Conexao& c);
        ~Chamada();
        Chamada(const Chamada&) = delete;
        Chamada& operator=(const Chamada&) = delete;

      private:
        Conexao& c_;
    };

    // The error of a failed call: cancelled, the server gone or out of
    // patience, or the statement's own.
    [[noreturn]] void LancaErro(const void* vetorStatus, const std::string& mensagem) const;

    // Statements that failed since the last TomaProblemas.
    void RegistraProblema(Problema p) { AcrescentaProblema(problemas_, std::move(p)); }
    const std::vector<Problema>& Problemas() const { return problemas_; }
    std::vector<Problema> TomaProblemas();

    // For the query objects.
    Firebird::IAttachment* Anexo();
    Firebird::ITransaction* Transacao();
    Firebird::ThrowStatusWrapper& Status();
    unsigned Geracao() const { return geracao_; }
    void Registra(Consulta* c) { consultas_.insert(c); }
    void Desregistra(Consulta* c) { consultas_.erase(c); }
    std::string MensagemDoServidor(const std::exception& e) const;

  private:
    void EncerraTransacao();

    std::map<std::string, std::string> parametros_;
    Firebird::IStatus* statusBruto_ = nullptr;
    std::unique_ptr<Firebird::ThrowStatusWrapper> status_;
    Firebird::IAttachment* anexo_ = nullptr;
    Firebird::ITransaction* transacao_ = nullptr;
    bool instantaneo_ = false;
    unsigned geracao_ = 0;
    std::set<Consulta*> consultas_;
    std::vector<Problema> problemas_;

    // The watchdog: a thread that looks at the call in progress.
    void Vigia();
    void ParaVigia();
    std::atomic<bool> cancelada_{false};
    std::atomic<bool> esgotada_{false};
    std::atomic<std::int64_t> ocupadaDesde_{0};  // steady clock, ms; 0 when idle
    std::atomic<std::int64_t> canceladaEm_{0};
    std::chrono::milliseconds paciencia_{std::chrono::minutes(10)};
    bool remota_ = false;
    std::mutex mutexVigia_;
    std::condition_variable acordaVigia_;
    bool fimVigia_ = false;
    std::thread vigia_;
};

// The data module: owns the connection.
class TDM {
  public:
    Conexao SQLConnPrincipal;
};

// A database location the embedded engine opens, not a server's.
bool CaminhoLocal(const std::string& banco);

// The program-wide default connection used by routines given none.
void DefineConexaoPadrao(Conexao* conexao);
Conexao* ConexaoPadrao();

}  // namespace fiscalis
