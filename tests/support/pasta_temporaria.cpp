#include "pasta_temporaria.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fiscalis::teste {

PastaTemporaria::PastaTemporaria() {
    std::string modelo = (std::filesystem::temp_directory_path() / "fiscalis-XXXXXX").string();
    if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
    caminho_ = modelo;
}

PastaTemporaria::~PastaTemporaria() {
    std::error_code ec;
    // A test may have made the folder read-only.
    std::filesystem::permissions(caminho_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(caminho_, ec);
}

void GravaArquivo(const std::filesystem::path& caminho, const std::string& bytes) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("não gravou " + caminho.string());
}

std::string LeArquivo(const std::filesystem::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw std::runtime_error("não abriu " + caminho.string());
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace fiscalis::teste
