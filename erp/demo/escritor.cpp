/*
 * Opens one Firebird attachment to an ERP database and writes through a single transaction that is
 * started lazily and shared by every statement. Prepara turns a table and its column list into an
 * Insercao, a prepared INSERT whose parameters are all nullable UTF8 text, so the server converts
 * each value to its column's type. Each row an Insercao executes calls Linha, which commits after
 * every 50 000 rows. Confirma commits and drops the transaction, and the next statement starts a
 * fresh one. Firebird errors become std::runtime_error carrying the SQL or a context, and work not
 * committed is rolled back when the Escritor is destroyed.
 */
#include "escritor.h"

#include <firebird/Interface.h>

#include <cstring>
#include <stdexcept>

#include "db/cliente_firebird.h"

namespace fiscalis::demo {

namespace {

// Takes a status object from the Firebird master interface. The wrapper throws FbException on
// error, and the destructor returns the status.
struct Status : Firebird::ThrowStatusWrapper {
    Status() : ThrowStatusWrapper(ClienteFirebird::Instancia().Master()->getStatus()) {}
    ~Status() { dispose(); }
};

[[noreturn]] void Falha(const Firebird::FbException& e, const std::string& contexto) {
    throw std::runtime_error(contexto + ": " +
                             ClienteFirebird::Instancia().Mensagem(e.getStatus()));
}

// The declared byte length of every parameter; any longer text is cut to this many bytes.
constexpr unsigned kTamanho = 255;

}  // namespace

Escritor::Escritor(const std::filesystem::path& banco) {
    auto& c = ClienteFirebird::Instancia();
    Status st;
    try {
        auto* dpb = c.Util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        // The parameter block carries a user name and the connection charset, but no password.
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        anexo_ = c.Provider()->attachDatabase(&st, banco.c_str(), dpb->getBufferLength(&st),
                                              dpb->getBuffer(&st));
        dpb->dispose();
    } catch (const Firebird::FbException& e) {
        Falha(e, "Não foi possível abrir " + banco.string());
    }
}

Escritor::~Escritor() {
    Status st;
    try {
        // Rolls back rather than commits, so only work that went through Confirma is kept. Errors
        // are swallowed because this runs in a destructor.
        if (transacao_) transacao_->rollback(&st);
        if (anexo_) anexo_->detach(&st);
    } catch (...) {
    }
}

Firebird::ITransaction* Escritor::Transacao() {
    if (!transacao_) {
        Status st;
        transacao_ = anexo_->startTransaction(&st, 0, nullptr);
    }
    return transacao_;
}

void Escritor::Executa(const std::string& sql) {
    Status st;
    try {
        anexo_->execute(&st, Transacao(), 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    } catch (const Firebird::FbException& e) {
        Falha(e, sql);
    }
}

void Escritor::Linha() {
    // The counter keeps growing across commits, so Linhas reports the whole load, and every 50
    // 000th row commits.
    if (++linhas_ % 50000 == 0) Confirma();
}

void Escritor::Confirma() {
    if (!transacao_) return;
    Status st;
    try {
        transacao_->commit(&st);
    } catch (const Firebird::FbException& e) {
        Falha(e, "commit");
    }
    // Cleared so that the next Transacao call starts a new transaction.
    transacao_ = nullptr;
}

Escritor::Insercao Escritor::Prepara(const std::string& tabela,
                                     const std::vector<std::string>& colunas) {
    std::string sql = "insert into " + tabela + " (";
    std::string marcas;
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        // For columns {A, B} this builds: insert into T (A, B) values (?, ?).
        sql += (i ? ", " : "") + colunas[i];
        marcas += i ? ", ?" : "?";
    }
    sql += ") values (" + marcas + ")";
    return Insercao(*this, sql, colunas.size());
}

Escritor::Insercao::Insercao(Escritor& e, std::string sql, std::size_t colunas)
    : e_(e), sql_(std::move(sql)), colunas_(colunas) {
    Status st;
    try {
        comando_ = e_.anexo_->prepare(&st, e_.Transacao(), 0, sql_.c_str(), 3, 0);
        auto* b = ClienteFirebird::Instancia().Master()->getMetadataBuilder(
            &st, static_cast<unsigned>(colunas_));
        for (unsigned i = 0; i < colunas_; ++i) {
            b->setType(&st, i, SQL_VARYING + 1);  // nullable
            b->setLength(&st, i, kTamanho);
            b->setCharSet(&st, i, 4);  // UTF8
        }
        meta_ = b->getMetadata(&st);
        b->release();
        // A zero-filled buffer sized for the whole message, reused for every row.
        buffer_.assign(meta_->getMessageLength(&st), 0);
    } catch (const Firebird::FbException& e) {
        Falha(e, sql_);
    }
}

void Escritor::Insercao::operator()(const std::vector<Valor>& valores) {
    if (valores.size() != colunas_) throw std::logic_error("colunas: " + sql_);
    Status st;
    try {
        for (unsigned i = 0; i < colunas_; ++i) {
            unsigned char* p = buffer_.data() + meta_->getOffset(&st, i);
            // The null indicator is -1 for an empty optional and 0 otherwise; a null value writes
            // no data.
            const std::int16_t nulo = valores[i] ? 0 : -1;
            std::memcpy(buffer_.data() + meta_->getNullOffset(&st, i), &nulo, sizeof nulo);
            if (!valores[i]) continue;
            const auto n =
                static_cast<std::uint16_t>(std::min<std::size_t>(valores[i]->size(), kTamanho));
            // VARCHAR layout: a 2-byte length followed by the bytes.
            std::memcpy(p, &n, sizeof n);
            std::memcpy(p + 2, valores[i]->data(), n);
        }
        comando_->execute(&st, e_.Transacao(), meta_, buffer_.data(), nullptr, nullptr);
    } catch (const Firebird::FbException& e) {
        Falha(e, sql_);
    }
    // Reached only when execute succeeded, because Falha throws; a failed row is never counted.
    e_.Linha();
}

}  // namespace fiscalis::demo
