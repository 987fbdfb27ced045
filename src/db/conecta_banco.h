// Configures the connection from the ERP's lumar.ini beside the executable.
#pragma once

#include <filesystem>
#include <string>

#include "db/conexao.h"

namespace fiscalis {

inline constexpr const char* kUsuarioERP = "SUPERVISOR";
inline constexpr const char* kSenhaPadraoERP = "c95e7780";

struct ResultadoConectaBanco {
    enum class Situacao {
        Configurada,   // parameters set; the connection opens at the first query
        Encerrar,      // the ERP's files are missing: show the message and end
        FalhaGravacao  // lumar.ini could not be created: the message, then `detalhe`
    };
    Situacao situacao = Situacao::Configurada;
    std::string mensagem;
    std::string detalhe;
    bool Configurada() const { return situacao == Situacao::Configurada; }
};

// Checks the client library and lumar.ini in `pasta` and sets the connection's
// parameters. Does not open the connection.
ResultadoConectaBanco ConectaBanco(Conexao& conexao, const std::string& usuario,
                                   const std::string& senha, const std::filesystem::path& pasta);

}  // namespace fiscalis
