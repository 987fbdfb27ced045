#pragma once

#include <filesystem>

namespace fiscalis {

// The folder of the running executable: lumar.ini and the Firebird client
// library are looked for there.
std::filesystem::path PastaDoExecutavel();

}  // namespace fiscalis
