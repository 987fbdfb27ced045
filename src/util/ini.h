// Windows INI files (SEF.INI, lumar.ini): section and key names without regard
// to case, values as text, one key read or written at a time with the rest of
// the file kept, bytes in Windows-1252.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fiscalis {

class ErroArquivo : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ArquivoIni {
  public:
    explicit ArquivoIni(std::filesystem::path caminho) : caminho_(std::move(caminho)) {}

    const std::filesystem::path& Caminho() const { return caminho_; }
    bool Existe() const;

    // The key's value (UTF-8), or `padrao` when the file, the section or the key
    // is missing.
    std::string Le(std::string_view secao, std::string_view chave,
                   std::string_view padrao = {}) const;

    // Writes keys of one section, in order, keeping everything else in the
    // file. Throws ErroArquivo when the file cannot be written; the file on
    // disk is then unchanged.
    void Grava(std::string_view secao, std::string_view chave, std::string_view valor);
    void Grava(std::string_view secao,
               const std::vector<std::pair<std::string, std::string>>& valores);

  private:
    std::filesystem::path caminho_;
};

}  // namespace fiscalis
