#pragma once

#include <string>
#include <string_view>

namespace fiscalis {

// The four-character entry code of a CFOP: EA10 ... EA99 for entries, SP10 ...
// SP99 for exits, OP00 for anything else. The comparison is exact: no
// trimming, no points removed.
std::string ClassificaCFOP(std::string_view cfop);

}  // namespace fiscalis
