#pragma once

#include <filesystem>
#include <string>

namespace fiscalis {

// The folder of the running executable: lumar.ini and the Firebird client
// library are looked for there.
std::filesystem::path PastaDoExecutavel();

// A system error (errno) in the clerk's language: "permissão negada", "não há
// espaço no disco"... The C library's own text for the rare others.
std::string MensagemDoSistema(int erro);

}  // namespace fiscalis
