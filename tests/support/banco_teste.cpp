/*
 * Builds and drives the ERP test databases through the Firebird client. ModeloERP makes one
 * template per process, or takes it from the environment, and BancoTeste and CriaBancoDemo each
 * start from a copy of it. BancoTeste attaches lazily as SYSDBA. Executa splits a script on
 * semicolons outside quotes and runs each piece through ExecutaUm, which gives every statement its
 * own transaction that is committed or rolled back. Fecha detaches so another process can open the
 * file, and the next statement attaches again through Abre.
 */
#include "banco_teste.h"
#include "geracao_teste.h"

#include <firebird/Interface.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "db/cliente_firebird.h"
#include "util/texto.h"

namespace fiscalis::teste {

namespace {

// A status vector for one call, disposed with it.
struct Status : Firebird::ThrowStatusWrapper {
    // The wrapper makes a failed client call throw FbException; the destructor disposes the status
    // vector once that call is done.
    Status() : ThrowStatusWrapper(ClienteFirebird::Instancia().Master()->getStatus()) {}
    ~Status() { dispose(); }
};

std::string Mensagem(const Firebird::FbException& e) {
    return ClienteFirebird::Instancia().Mensagem(e.getStatus());
}

}  // namespace

std::filesystem::path Fonte() {
    return FISCALIS_FONTE;
}

std::filesystem::path ModeloERP() {
    // An environment value is used only when it names an existing path; an empty value or a
    // missing file falls through to building the template here.
    if (const char* env = std::getenv("FISCALIS_ERP_TEMPLATE"); env && *env) {
        std::error_code ec;
        if (std::filesystem::exists(env, ec)) return env;
    }
    static std::once_flag uma;
    static PastaTemporaria* pasta = nullptr;
    // call_once builds the template at most once per process, even across threads; if the command
    // fails, the exception leaves the flag unset, so a later call tries again.
    std::call_once(uma, [] {
        pasta = new PastaTemporaria();  // lives until the process ends
        const auto destino = *pasta / "erp-modelo.fdb";
        const std::string comando = "'" + (Fonte() / "erp" / "criar-banco").string() + "' '" +
                                    destino.string() + "' >/dev/null";
        if (std::system(comando.c_str()) != 0) throw std::runtime_error("erp/criar-banco falhou");
    });
    return *pasta / "erp-modelo.fdb";
}

BancoTeste::BancoTeste() : arquivo_(pasta_ / "erp.fdb") {
    // copy_file with default options throws if the target already exists.
    std::filesystem::copy_file(ModeloERP(), arquivo_);
}

void BancoTeste::Abre() {
    // Returns at once when already attached, so every ExecutaUm can call this first.
    if (anexo_) return;
    auto& cliente = ClienteFirebird::Instancia();
    Status st;
    auto* dpb = cliente.Util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    try {
        anexo_ = cliente.Provider()->attachDatabase(&st, arquivo_.c_str(),
                                                    dpb->getBufferLength(&st), dpb->getBuffer(&st));
    } catch (const Firebird::FbException& e) {
        // The builder is disposed on both paths, and the client's message is rethrown as
        // runtime_error.
        dpb->dispose();
        throw std::runtime_error("banco de teste: " + Mensagem(e));
    }
    dpb->dispose();
}

void CriaBancoDemo(const std::filesystem::path& banco, const std::string& gerador, int fator) {
    std::filesystem::copy_file(ModeloERP(), banco);
    const std::string comando = "'" + gerador + "' '" + banco.string() + "' --fator " +
                                std::to_string(fator) + " >/dev/null";
    if (std::system(comando.c_str()) != 0)
        throw std::runtime_error("banco de teste: falhou: " + comando);
}

void BancoTeste::Fecha() {
    if (!anexo_) return;
    Status st;
    try {
        anexo_->detach(&st);
    } catch (...) {
        anexo_->release();
    }
    anexo_ = nullptr;
}

BancoTeste::~BancoTeste() {
    Fecha();
}

void BancoTeste::ExecutaUm(const std::string& sql) {
    Abre();
    Status st;
    Firebird::ITransaction* tr = anexo_->startTransaction(&st, 0, nullptr);
    try {
        anexo_->execute(&st, tr, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
        tr->commit(&st);
    } catch (const Firebird::FbException& e) {
        // The message is taken before the rollback, so a failing rollback cannot replace the
        // original error.
        const std::string msg = Mensagem(e);
        try {
            tr->rollback(&st);
        } catch (...) {
            tr->release();
        }
        throw std::runtime_error("banco de teste: " + msg + "\n" + sql);
    }
}

void BancoTeste::Executa(const std::string& sql) {
    std::string atual;
    bool emAspas = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A "--" outside quotes skips up to the newline, and the newline itself is skipped too:
        // "a;--x\nb" runs "a" and then "b".
        if (!emAspas && c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') ++i;  // a comment to the line's end
            continue;
        }
        // A doubled quote toggles twice, so an escaped quote leaves the state inside the string.
        if (c == '\'') emAspas = !emAspas;
        if (c == ';' && !emAspas) {
            if (!TiraEspacos(atual).empty()) ExecutaUm(TiraEspacos(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
    // A last statement with no closing ";" still runs.
    if (!TiraEspacos(atual).empty()) ExecutaUm(TiraEspacos(atual));
}

void BancoTeste::ExecutaArquivo(const std::filesystem::path& arquivo) {
    Executa(LeArquivo(arquivo));
}

void BancoTeste::Configura(Conexao& conexao) const {
    ConfiguraEmbutida(conexao, arquivo_);
}

}  // namespace fiscalis::teste
