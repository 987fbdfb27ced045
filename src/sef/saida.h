// The output file: record lines written through a buffer to a temporary file
// beside the target, renamed over the target only when the file is complete.
// A run that fails or is cancelled leaves no partial file and an existing file
// of the same name untouched.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fiscalis {

// Writing the output failed (full device, no permission...). Ends the run
// whatever writer meets it.
class ErroSaida : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ArquivoSaida {
  public:
    explicit ArquivoSaida(std::filesystem::path destino);
    ~ArquivoSaida();
    ArquivoSaida(const ArquivoSaida&) = delete;
    ArquivoSaida& operator=(const ArquivoSaida&) = delete;

    // "|REG|f1|...|fn|" and CR LF, in Windows-1252. A "|", CR or LF inside a
    // value becomes a blank, so that no value breaks its line.
    void Linha(std::string_view registro, std::initializer_list<std::string_view> campos);
    void Linha(std::string_view registro, const std::vector<std::string>& campos);

    // Flushes, syncs and renames over the target.
    void Conclui();

    std::size_t Linhas() const { return linhas_; }
    const std::filesystem::path& Destino() const { return destino_; }
    const std::filesystem::path& Temporario() const { return temporario_; }

  private:
    void Acrescenta(std::string_view registro, const std::string_view* campos, std::size_t n);
    void Esvazia();
    [[noreturn]] void Falha(const std::string& oque, int erro);

    std::filesystem::path destino_;
    std::filesystem::path temporario_;
    int fd_ = -1;
    bool concluido_ = false;
    std::string linha_;
    std::string buffer_;
    std::size_t linhas_ = 0;
};

}  // namespace fiscalis
