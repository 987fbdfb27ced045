// fiscalis.log: what each run did, appended in the working folder (or where
// the user asks), for the clerk and for support. Never the password.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "sef/geracao.h"
#include "sef/parametros.h"

namespace fiscalis {

// Past this size the log is renamed fiscalis.log.1 (the older copy goes) and
// a new one begins.
inline constexpr std::uintmax_t kTamanhoMaximoDiario = 1024 * 1024;

class Diario {
  public:
    explicit Diario(std::filesystem::path arquivo) : arquivo_(std::move(arquivo)) {}
    const std::filesystem::path& Arquivo() const { return arquivo_; }

    // The run's start: the parameters and the database's location.
    void Inicio(const Parametros& p, const std::string& banco,
                const std::filesystem::path& destino);
    // The end: lines per record, problems, the outcome and how long it took.
    void Fim(const ResultadoGeracao& r);

  private:
    void Acrescenta(const std::string& texto);
    std::filesystem::path arquivo_;
    std::chrono::steady_clock::time_point inicio_{};
};

}  // namespace fiscalis
