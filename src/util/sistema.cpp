#include "util/sistema.h"

#include <system_error>

namespace fiscalis {

std::filesystem::path PastaDoExecutavel() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

}  // namespace fiscalis
