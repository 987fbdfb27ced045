// Configures the connection from the ERP's lumar.ini.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

// Where lumar.ini is looked for, in order: beside the executable (as the ERP
// installs it), the working folder, then the user's configuration folder
// (~/.config/fiscalis; %APPDATA%/fiscalis on Windows). The first found wins.
std::vector<std::filesystem::path> LocaisDoLumarIni(const std::filesystem::path& pastaExecutavel);

// Checks the client library beside the executable in `pasta` (or the system's),
// finds lumar.ini in `locais` (LocaisDoLumarIni by default) and sets the
// connection's parameters. Does not open the connection.
ResultadoConectaBanco ConectaBanco(Conexao& conexao, const std::string& usuario,
                                   const std::string& senha, const std::filesystem::path& pasta,
                                   std::vector<std::filesystem::path> locais = {});

}  // namespace fiscalis
