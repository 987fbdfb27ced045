/*
 * Conexao keeps its parameters under upper-cased names and attaches lazily, on the first Anexo or
 * Transacao call. It holds one read-only transaction at a time, in snapshot or read-committed
 * mode. While attached, a watcher thread wakes every 100 ms and reads when the current Chamada
 * began. It turns a user cancel into a server cancel, escalating to an abort after a second, and
 * it aborts remote calls that run past paciencia_. Errors become cancel, lost-connection or
 * generic ErroBanco exceptions. Problema records are merged by query and SQL.
 */
#include "db/conexao.h"

#include <firebird/Interface.h>

#include <cctype>

#include "db/cliente_firebird.h"
#include "db/consulta.h"
#include "db/erro_banco.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

// Not owned; the destructor clears it when the connection being destroyed is the default.
Conexao* gPadrao = nullptr;

}  // namespace

// An empty string has no colon and counts as local before front() is reached. "localhost:/x.fdb"
// has its colon at 9, so it is remote; "C:\\x\\y.fdb" has a letter, then a colon at 1, then a
// backslash, so it is local.
bool CaminhoLocal(const std::string& banco) {
    // "host:path", "host/port:path" and "inet://host/path" go to a server;
    // "/x/y.fdb", "y.fdb" and a Windows drive "C:\\x\\y.fdb" are local.
    const auto doisPontos = banco.find(':');
    if (doisPontos == std::string::npos) return true;
    // A leading '/' or '.' means local even with a later colon, as in "./a:b.fdb".
    if (banco.front() == '/' || banco.front() == '.') return true;
    const bool unidade = doisPontos == 1 && std::isalpha(static_cast<unsigned char>(banco[0])) &&
                         (banco.size() == 2 || banco[2] == '\\' || banco[2] == '/');
    return unidade;
}

namespace {}  // namespace

// Two entries match on the same query and, when p has SQL, the same SQL; without SQL, both must
// lack SQL and share the message. A match adds the counts and takes examples only up to
// kExemplosPorProblema, dropping the rest.
void AcrescentaProblema(std::vector<Problema>& lista, Problema p) {
    for (auto& q : lista) {
        const bool mesmo =
            q.consulta == p.consulta &&
            (p.sql.empty() ? q.sql.empty() && q.mensagem == p.mensagem : q.sql == p.sql);
        if (!mesmo) continue;
        q.ocorrencias += p.ocorrencias;
        for (auto& e : p.exemplos)
            if (q.exemplos.size() < kExemplosPorProblema) q.exemplos.push_back(std::move(e));
        return;
    }
    if (p.exemplos.size() > kExemplosPorProblema) p.exemplos.resize(kExemplosPorProblema);
    lista.push_back(std::move(p));
}

// With query "X", message "m", 5 occurrences and examples a and b, the result is "X: m (5 vezes:
// a, b, ...)". One occurrence with example a gives "X: m (a)".
std::string TextoProblema(const Problema& p) {
    std::string t = p.consulta + ": " + p.mensagem;
    if (p.ocorrencias > 1 || !p.exemplos.empty()) {
        t += " (";
        if (p.ocorrencias > 1) t += std::to_string(p.ocorrencias) + " vezes";
        for (std::size_t i = 0; i < p.exemplos.size(); ++i)
            t += (i == 0 ? (p.ocorrencias > 1 ? ": " : "") : ", ") + p.exemplos[i];
        if (p.ocorrencias > static_cast<int>(p.exemplos.size()) && !p.exemplos.empty())
            t += ", ...";
        t += ")";
    }
    return t;
}

void DefineConexaoPadrao(Conexao* conexao) {
    gPadrao = conexao;
}
Conexao* ConexaoPadrao() {
    return gPadrao;
}

// Names are upper-cased, so setting "DriverId" later overwrites this value.
Conexao::Conexao() {
    parametros_["DRIVERID"] = "FB";
}

// Desconecta errors are swallowed so the destructor never throws; the wrapper is dropped before
// the raw status it wraps is disposed.
Conexao::~Conexao() {
    try {
        Desconecta();
    } catch (...) {
    }
    if (status_) status_.reset();
    if (statusBruto_) statusBruto_->dispose();
    if (gPadrao == this) gPadrao = nullptr;
}

void Conexao::DefineParametro(std::string_view nome, std::string valor) {
    parametros_[Maiusculas(nome)] = std::move(valor);
}

std::string Conexao::Parametro(std::string_view nome) const {
    const auto it = parametros_.find(Maiusculas(nome));
    return it == parametros_.end() ? std::string() : it->second;
}

std::string Conexao::MensagemDoServidor(const std::exception& e) const {
    if (const auto* fb = dynamic_cast<const Firebird::FbException*>(&e))
        return ClienteFirebird::Instancia().Mensagem(fb->getStatus());
    return e.what();
}

// Created on first use, which loads the client library; Conecta and Transacao pass status_ on by
// raw pointer.
Firebird::ThrowStatusWrapper& Conexao::Status() {
    if (!status_) {
        statusBruto_ = ClienteFirebird::Instancia().Master()->getStatus();
        status_ = std::make_unique<Firebird::ThrowStatusWrapper>(statusBruto_);
    }
    return *status_;
}

// Does nothing while already attached.
void Conexao::Conecta() {
    if (anexo_) return;
    auto& cliente = ClienteFirebird::Instancia();
    Status();
    const std::string banco = Parametro("Database");
    Firebird::IXpbBuilder* dpb = nullptr;
    try {
        dpb = cliente.Util()->getXpbBuilder(status_.get(), Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(status_.get(), isc_dpb_user_name, Parametro("User_Name").c_str());
        dpb->insertString(status_.get(), isc_dpb_password, Parametro("Password").c_str());
        if (const auto papel = Parametro("RoleName"); !papel.empty())
            dpb->insertString(status_.get(), isc_dpb_sql_role_name, papel.c_str());
        // Windows-1252, the ERP's own: a text then costs a byte a character,
        // so texts up to 32 765 characters are read whole (a UTF-8 connection
        // stops at 8 191), and the file cannot carry other characters anyway.
        dpb->insertString(status_.get(), isc_dpb_lc_ctype, "WIN1252");
        // An empty parameter falls back to dialect 3.
        const auto dialeto = Parametro("SQLDialect");
        dpb->insertInt(status_.get(), isc_dpb_sql_dialect,
                       dialeto.empty() ? 3 : std::stoi(dialeto));
        anexo_ = cliente.Provider()->attachDatabase(status_.get(), banco.c_str(),
                                                    dpb->getBufferLength(status_.get()),
                                                    dpb->getBuffer(status_.get()));
        dpb->dispose();
    } catch (const Firebird::FbException& e) {
        // Null when getXpbBuilder itself failed.
        if (dpb) dpb->dispose();
        std::string msg = cliente.Mensagem(e.getStatus());
        // Without the embedded engine a local path falls through to the
        // loopback provider, whose message points at a network.
        if (CaminhoLocal(banco) &&
            msg.find("Unable to complete network request") != std::string::npos)
            msg =
                "o motor embutido do Firebird não foi encontrado (pacote firebird3.0-server-core). "
                "Mensagem do servidor: " +
                msg;
        // The embedded engine opens a file for one process only.
        else if (CaminhoLocal(banco) &&
                 StatusTemCodigo(e.getStatus()->getErrors(), isc_already_opened))
            msg =
                "o banco de dados está em uso por outro programa (o servidor Firebird ou outra "
                "geração em andamento). Para lê-lo enquanto o ERP trabalha, informe em lumar.ini "
                "o banco pelo servidor, por exemplo localhost:" +
                banco + ". Mensagem do servidor: " + msg;
        // Every failure to attach is rethrown as ErroBanco naming the path; cancel and
        // lost-connection codes are not told apart here.
        throw ErroBanco("Não foi possível conectar ao banco de dados " + banco + ": " + msg);
    }
    // Set only after a successful attach. fimVigia_ must be false before the thread starts, or
    // after a reconnect the watcher would exit at once.
    ++geracao_;
    remota_ = !CaminhoLocal(banco);
    fimVigia_ = false;
    vigia_ = std::thread([this] { Vigia(); });
}

namespace {

std::int64_t AgoraMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The connection counts as busy from construction to destruction, so the watcher can time the
// call; a pending cancel refuses new calls at once.
Conexao::Chamada::Chamada(Conexao& c) : c_(c) {
    if (c_.cancelada_) throw ErroOperacaoCancelada("Geração cancelada pelo usuário.");
    c_.ocupadaDesde_ = AgoraMs();
}

Conexao::Chamada::~Chamada() {
    c_.ocupadaDesde_ = 0;
}

void Conexao::Cancela() {
    // Wakes the watcher now rather than at its next 100 ms tick. The flag stays set until
    // LimpaCancelamento, so every later Chamada throws.
    canceladaEm_ = AgoraMs();
    cancelada_ = true;
    acordaVigia_.notify_all();
}

// Must run before the connection is reused after a cancel or timeout; otherwise LancaErro keeps
// reporting the old cause.
void Conexao::LimpaCancelamento() {
    cancelada_ = false;
    esgotada_ = false;
}

void Conexao::LancaErro(const void* vetorStatus, const std::string& mensagem) const {
    // Flags set by Cancela and Vigia win over the status vector's codes, so an abort reports its
    // cause and not the error the server returned for it.
    if (cancelada_) throw ErroOperacaoCancelada("Geração cancelada pelo usuário.");
    if (esgotada_)
        throw ErroConexaoPerdida(
            "O servidor do banco de dados não respondeu em " +
            std::to_string(paciencia_.count() / 1000) +
            " segundos; a conexão foi encerrada e nenhum arquivo foi gravado. Mensagem: " +
            mensagem);
    LancaErroDoStatus(vetorStatus, mensagem);
}

// Runs while attached. A cancel first asks the server to stop the call; a
// server that does not answer (stopped, or the network hung) has the
// connection cut on the client's side, which no wait can outlast.
void Conexao::Vigia() {
    auto& cliente = ClienteFirebird::Instancia();
    // A status object of its own, since this thread runs beside calls that use status_; disposed
    // when the loop ends.
    Firebird::IStatus* bruto = cliente.Master()->getStatus();
    Firebird::CheckStatusWrapper st(bruto);
    std::int64_t chamada = 0, pedidoEm = 0;
    bool pedido = false, cortado = false;
    std::unique_lock trava(mutexVigia_);
    while (!fimVigia_) {
        acordaVigia_.wait_for(trava, std::chrono::milliseconds(100));
        if (fimVigia_) break;
        const std::int64_t desde = ocupadaDesde_;
        // A call that started at 5000 and is followed by one starting at 9000 resets pedido and
        // cortado, so each call gets its own raise-then-abort.
        if (desde != chamada) {  // another call, or none
            chamada = desde;
            pedido = cortado = false;
        }
        // Idle, or already aborted: nothing more to do for this call.
        if (desde == 0 || cortado) continue;
        const std::int64_t agora = AgoraMs();
        if (cancelada_) {
            // The first tick after a cancel sends fb_cancel_raise. If the call still runs 1000 ms
            // later, fb_cancel_abort cuts the connection.
            if (!pedido) {
                anexo_->cancelOperation(&st, fb_cancel_raise);
                pedido = true;
                pedidoEm = agora;
            } else if (agora - pedidoEm >= 1000) {
                anexo_->cancelOperation(&st, fb_cancel_abort);
                cortado = true;
            }
        } else if (remota_ && agora - desde >= paciencia_.count()) {
            esgotada_ = true;
            anexo_->cancelOperation(&st, fb_cancel_abort);
            cortado = true;
        }
    }
    bruto->dispose();
}

void Conexao::ParaVigia() {
    // No-op when no watcher runs. fimVigia_ is set under the mutex so the watcher's wait cannot
    // miss it.
    if (!vigia_.joinable()) return;
    {
        std::lock_guard trava(mutexVigia_);
        fimVigia_ = true;
    }
    acordaVigia_.notify_all();
    vigia_.join();
}

void Conexao::EncerraTransacao() {
    if (!transacao_) return;
    // Each registered query's cursor is freed before the commit. A failed commit releases the
    // handle instead, and either way the next Transacao starts afresh.
    for (Consulta* c : consultas_) c->LiberaCursor();
    try {
        transacao_->commit(status_.get());
    } catch (const Firebird::FbException&) {
        transacao_->release();
    }
    transacao_ = nullptr;
}

void Conexao::Desconecta() {
    if (!anexo_) return;
    // The watcher stops first because it calls cancelOperation on anexo_. Query resources and the
    // transaction go before the detach, and snapshot mode is reset.
    ParaVigia();
    for (Consulta* c : consultas_) c->LiberaRecursos();
    EncerraTransacao();
    try {
        anexo_->detach(status_.get());
    } catch (const Firebird::FbException&) {
        anexo_->release();
    }
    anexo_ = nullptr;
    instantaneo_ = false;
}

Firebird::IAttachment* Conexao::Anexo() {
    Conecta();
    return anexo_;
}

Firebird::ITransaction* Conexao::Transacao() {
    if (transacao_) return transacao_;
    Conecta();
    auto& cliente = ClienteFirebird::Instancia();
    Firebird::IXpbBuilder* tpb =
        cliente.Util()->getXpbBuilder(status_.get(), Firebird::IXpbBuilder::TPB, nullptr, 0);
    try {
        tpb->insertTag(status_.get(), isc_tpb_read);
        // Read-only and nowait in both modes: concurrency (one snapshot) while instantaneo_ is
        // set, otherwise read committed with record versions.
        if (instantaneo_) {
            tpb->insertTag(status_.get(), isc_tpb_concurrency);
        } else {
            tpb->insertTag(status_.get(), isc_tpb_read_committed);
            tpb->insertTag(status_.get(), isc_tpb_rec_version);
        }
        tpb->insertTag(status_.get(), isc_tpb_nowait);
        transacao_ = anexo_->startTransaction(status_.get(), tpb->getBufferLength(status_.get()),
                                              tpb->getBuffer(status_.get()));
        tpb->dispose();
    } catch (const Firebird::FbException& e) {
        tpb->dispose();
        // Routed through LancaErroDoStatus, so a lost connection here surfaces as
        // ErroConexaoPerdida.
        LancaErroDoStatus(e.getStatus()->getErrors(),
                          "Não foi possível iniciar a leitura do banco de dados: " +
                              cliente.Mensagem(e.getStatus()));
    }
    return transacao_;
}

void Conexao::IniciaInstantaneo() {
    // Ends the current transaction so that the next Transacao opens a snapshot shared by every
    // read until EncerraInstantaneo.
    EncerraTransacao();
    instantaneo_ = true;
}

void Conexao::EncerraInstantaneo() {
    if (!instantaneo_) return;
    EncerraTransacao();
    instantaneo_ = false;
}

std::vector<Problema> Conexao::TomaProblemas() {
    // Hands over the accumulated problems and leaves the list empty.
    std::vector<Problema> r;
    r.swap(problemas_);
    return r;
}

}  // namespace fiscalis
