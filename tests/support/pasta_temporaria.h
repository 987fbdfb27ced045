#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>

namespace fiscalis::teste {

// A fresh folder in the system's temporary folder, removed with everything in it at the end.
class PastaTemporaria {
  public:
    PastaTemporaria();
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& Caminho() const { return caminho_; }
    std::filesystem::path operator/(const std::string& nome) const { return caminho_ / nome; }

    // How many entries the folder holds: a test sees what a run left behind.
    std::size_t Entradas() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(caminho_), {}));
    }

  private:
    std::filesystem::path caminho_;
};

// Writes bytes to a file (no conversion).
void GravaArquivo(const std::filesystem::path& caminho, const std::string& bytes);
std::string LeArquivo(const std::filesystem::path& caminho);

}  // namespace fiscalis::teste
