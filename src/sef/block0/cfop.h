#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fiscalis {

// The four-character entry code of a CFOP: EA10 ... EA99 for entries, SP10 ...
// SP99 for exits, OP00 for anything else. The comparison is exact: no
// trimming, no points removed.
std::string ClassificaCFOP(std::string_view cfop);

// Whether the CFOP stands in the table above.
bool CFOPDaTabela(std::string_view cfop);

// Every entry code the table gives, and OP00.
const std::vector<std::string>& CodigosDeLancamento();

}  // namespace fiscalis
