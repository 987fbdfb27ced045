// A private Firebird server for the tests that need TCP: its own root folder,
// security database, lock folder and a free port on 127.0.0.1, so it needs no
// system service and never meets another instance. Started by the test that
// owns it and killed at its end.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "pasta_temporaria.h"

namespace fiscalis::teste {

class ServidorTeste {
  public:
    // SUPERVISOR's password on this server: not the ERP's fixed one, so that a
    // run must read the scrambled PASSWORDS of lumar.ini to get in.
    static constexpr const char* kSenha = "Segredo-TCP-1";

    // False, with the reason, where the server package is missing.
    static bool Disponivel(std::string* motivo = nullptr);

    ServidorTeste();  // prepares the root and starts the server
    ~ServidorTeste();
    ServidorTeste(const ServidorTeste&) = delete;
    ServidorTeste& operator=(const ServidorTeste&) = delete;

    int Porta() const { return porta_; }
    // The location a client gives for a database file: "127.0.0.1/port:path".
    std::string Local(const std::filesystem::path& banco) const;

    void Inicia();
    void Mata();      // SIGKILL, as a crash or a pulled cable would
    void Suspende();  // SIGSTOP: alive but answering nothing
    void Continua();  // SIGCONT

  private:
    PastaTemporaria raiz_;
    int porta_ = 0;
    pid_t pid_ = -1;
};

}  // namespace fiscalis::teste
