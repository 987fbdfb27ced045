// Checks a SEF II file's structure without the database: line form, record
// codes and field counts, block order and counts, block 9's totals, bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fiscalis {

struct ProblemaArquivo {
    std::size_t linha;  // 1-based; 0 for the file as a whole
    std::string mensagem;
};

std::vector<ProblemaArquivo> VerificaConteudo(std::string_view bytes);
// Throws std::runtime_error when the file cannot be read.
std::vector<ProblemaArquivo> VerificaArquivo(const std::filesystem::path& arquivo);

// Number of fields after the record code, or -1 for an unknown code.
int CamposDoRegistro(std::string_view codigo);

}  // namespace fiscalis
