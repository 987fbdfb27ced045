// Writes rows into an ERP database: the demo generator's only way in. The
// program itself never writes; this tool is not part of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IMessageMetadata;
}  // namespace Firebird

namespace fiscalis::demo {

using Valor = std::optional<std::string>;  // nothing is NULL; text the server converts

class Escritor {
  public:
    explicit Escritor(const std::filesystem::path& banco);
    ~Escritor();

    // A prepared INSERT into `tabela` with `colunas`, executed once per row.
    class Insercao {
      public:
        void operator()(const std::vector<Valor>& valores);

      private:
        friend class Escritor;
        Insercao(Escritor& e, std::string sql, std::size_t colunas);
        Escritor& e_;
        std::string sql_;
        std::size_t colunas_;
        Firebird::IStatement* comando_ = nullptr;
        Firebird::IMessageMetadata* meta_ = nullptr;
        std::vector<unsigned char> buffer_;
    };

    Insercao Prepara(const std::string& tabela, const std::vector<std::string>& colunas);
    void Executa(const std::string& sql);
    // Commits now and then, so that a big load keeps its undo log small.
    void Linha();
    void Confirma();
    std::size_t Linhas() const { return linhas_; }

  private:
    Firebird::ITransaction* Transacao();
    Firebird::IAttachment* anexo_ = nullptr;
    Firebird::ITransaction* transacao_ = nullptr;
    std::size_t linhas_ = 0;
    std::vector<Insercao*> insercoes_;
};

}  // namespace fiscalis::demo
