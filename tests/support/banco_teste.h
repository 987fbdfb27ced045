// Real ERP databases for the engine tests: a template is built once per test
// run from erp/ and each test works on its own copy, into which it inserts the
// few rows it needs.
#pragma once

#include <filesystem>
#include <string>

#include "db/conexao.h"
#include "pasta_temporaria.h"

namespace Firebird {
class IAttachment;
}

namespace fiscalis::teste {

// The source tree (erp/, tests/data/).
std::filesystem::path Fonte();

// The template database: FISCALIS_ERP_TEMPLATE when CTest's fixture built it,
// otherwise built once by this process.
std::filesystem::path ModeloERP();

// A demo month of the ERP at `banco`: the template filled by the demo's
// generator (the executable at `gerador`). Throws when it fails.
void CriaBancoDemo(const std::filesystem::path& banco, const std::string& gerador, int fator = 1);

class BancoTeste {
  public:
    BancoTeste();
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    const std::filesystem::path& Arquivo() const { return arquivo_; }
    const PastaTemporaria& Pasta() const { return pasta_; }

    // Runs statements as the database owner and commits: tests may write,
    // the program may not. Statements are separated by ";"; "--" starts a
    // comment. No procedure bodies here.
    void Executa(const std::string& sql);
    void ExecutaArquivo(const std::filesystem::path& arquivo);
    // One statement as it stands, ";" and all: a procedure's new body.
    void ExecutaComando(const std::string& sql) { ExecutaUm(sql); }

    // Lets another process open the file: the embedded engine holds it
    // exclusively while attached. The next Executa attaches again.
    void Fecha();

    // Sets the connection's parameters as ConectaBanco would for this file.
    void Configura(Conexao& conexao) const;

  private:
    void Abre();
    void ExecutaUm(const std::string& sql);
    PastaTemporaria pasta_;
    std::filesystem::path arquivo_;
    Firebird::IAttachment* anexo_ = nullptr;
};

}  // namespace fiscalis::teste
