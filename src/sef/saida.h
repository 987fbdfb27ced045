// The output file: record lines written through a buffer to an unnamed file in
// the target's folder, given a name and renamed over the target only when the
// file is complete. A run that fails, is cancelled or is killed leaves no
// partial file and an existing file of the same name untouched. The target
// keeps the permissions of the file it replaces; a symbolic link has the file
// it points to replaced. Two runs on one target at once: the second is refused.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "util/encerra.h"
#include "util/sistema.h"

namespace fiscalis {

// Writing the output failed (full device, no permission...). Ends the run
// whatever writer meets it.
class ErroSaida : public std::runtime_error, public EncerraGeracao {
  public:
    using std::runtime_error::runtime_error;
};

class ArquivoSaida {
  public:
    // Throws ErroSaida before anything is written: the target is a folder, the
    // folder is missing or not writable, another run writes the same target.
    explicit ArquivoSaida(std::filesystem::path destino);
    ~ArquivoSaida();
    ArquivoSaida(const ArquivoSaida&) = delete;
    ArquivoSaida& operator=(const ArquivoSaida&) = delete;

    // "|REG|f1|...|fn|" and CR LF, in Windows-1252. A "|" or any control
    // character inside a value becomes a blank, so that no value breaks its line.
    void Linha(std::string_view registro, std::initializer_list<std::string_view> campos);
    void Linha(std::string_view registro, const std::vector<std::string>& campos);

    // Flushes, syncs and renames over the target.
    void Conclui();

    std::size_t Linhas() const { return linhas_; }
    const std::filesystem::path& Destino() const { return destino_; }

  private:
    void Acrescenta(std::string_view registro, const std::string_view* campos, std::size_t n);
    void Esvazia();
    [[noreturn]] void Falha(const ErroDoSistema& erro);

    std::filesystem::path destino_;  // the file itself, a link resolved
    std::unique_ptr<TravaDeNome> trava_;
    std::unique_ptr<ArquivoProvisorio> arquivo_;
    std::string linha_;
    std::string buffer_;
    std::size_t linhas_ = 0;
};

}  // namespace fiscalis
