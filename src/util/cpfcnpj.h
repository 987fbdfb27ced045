// Check digits and masks of CPF (11 digits) and CNPJ (14 digits).
#pragma once

#include <string>
#include <string_view>

namespace fiscalis {

// True when the digits of the text (masks and blanks are ignored) form a
// valid CPF or CNPJ.
bool ValidaCPFCNPJ(std::string_view texto);

// 14 characters get the CNPJ mask 99.999.999/9999-99; any other length the CPF
// mask 999.999.999-99, with missing positions left empty and characters after
// the eleventh dropped. An empty text stays empty.
std::string FormataCPFCNPJ(std::string_view texto);

}  // namespace fiscalis
