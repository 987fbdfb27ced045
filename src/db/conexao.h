// The one database connection (SQLConnPrincipal on the data module TDM).
// Every transaction it starts is read-only: the program cannot write to the
// ERP's database, by construction.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatus;
class ThrowStatusWrapper;
}  // namespace Firebird

namespace fiscalis {

class Consulta;

// A statement that failed, with the server's message.
struct Problema {
    std::string consulta;  // the query object's name, or the writer's code
    std::string sql;
    std::string mensagem;
};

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

    // Statements that failed since the last TomaProblemas.
    void RegistraProblema(Problema p) { problemas_.push_back(std::move(p)); }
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
};

// The data module: owns the connection.
class TDM {
  public:
    Conexao SQLConnPrincipal;
};

// The program-wide default connection used by routines given none.
void DefineConexaoPadrao(Conexao* conexao);
Conexao* ConexaoPadrao();

}  // namespace fiscalis
