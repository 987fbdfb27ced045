/*
 * Creates and removes the per-test scratch folder, and reads and writes whole files byte for byte.
 * The constructor tries up to 100 names in the system temporary folder, each made from the process
 * id and a random number below 10^9, and keeps the first one it creates fresh. The destructor
 * first gives the owner full rights back, then removes the whole tree. It uses the error-code
 * overloads, so a failure leaves the folder behind instead of throwing.
 */
#include "pasta_temporaria.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "util/sistema.h"

namespace fiscalis::teste {

PastaTemporaria::PastaTemporaria() {
    std::random_device aleatorio;
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        const auto nome = "fiscalis-" + std::to_string(IdDoProcesso()) + "-" +
                          std::to_string(aleatorio() % 1000000000u);
        caminho_ = std::filesystem::temp_directory_path() / nome;
        // create_directory returns false when the name already exists, so a folder left by another
        // run is never reused; that is why the loop tries again.
        if (std::filesystem::create_directory(caminho_)) return;
    }
    throw std::runtime_error("não foi possível criar uma pasta temporária");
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
    // Checked after the write, so a failure to open the file and a short write both throw.
    if (!f) throw std::runtime_error("não gravou " + caminho.string());
}

std::string LeArquivo(const std::filesystem::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw std::runtime_error("não abriu " + caminho.string());
    // Reads to end of file; an empty file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace fiscalis::teste
