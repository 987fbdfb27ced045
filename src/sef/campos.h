// Field forms that several records share.
#pragma once

#include <string>
#include <string_view>

#include "util/texto.h"

namespace fiscalis {

// Participant and item codes: the last 8 of "00000000" and the text.
inline std::string CodigoOito(std::string_view texto) {
    return Direita("00000000" + std::string(texto), 8);
}

// The ERP's payment indicator in the file's terms: 1 gives 2, 2 gives 0,
// anything else 1.
inline std::string IndicadorPagamento(std::string_view erp) {
    return erp == "1" ? "2" : (erp == "2" ? "0" : "1");
}

// Status codes by which the use of an electronic invoice was denied.
inline bool UsoDenegado(std::string_view statusNfe) {
    return statusNfe == "110" || statusNfe == "301" || statusNfe == "302";
}

}  // namespace fiscalis
