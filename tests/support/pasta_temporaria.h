#pragma once

#include <filesystem>
#include <string>

namespace fiscalis::teste {

// A fresh folder under /tmp, removed with everything in it at the end.
class PastaTemporaria {
  public:
    PastaTemporaria();
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& Caminho() const { return caminho_; }
    std::filesystem::path operator/(const std::string& nome) const { return caminho_ / nome; }

  private:
    std::filesystem::path caminho_;
};

// Writes bytes to a file (no conversion).
void GravaArquivo(const std::filesystem::path& caminho, const std::string& bytes);
std::string LeArquivo(const std::filesystem::path& caminho);

}  // namespace fiscalis::teste
