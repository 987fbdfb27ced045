// Field forms that several records share.
#pragma once

#include <string>
#include <string_view>

#include "db/consulta.h"
#include "sef/contexto.h"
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

// A document's date. One the ERP left empty is written empty, never as
// 30121899, and is named among the run's problems so that the clerk can mend
// the document before sending the file.
inline std::string DataDoDocumento(ContextoGeracao& ctx, const Campo& data,
                                   std::string_view registro, std::string_view qual,
                                   const std::string& documento) {
    if (!data.Nulo()) return data.Data().FormataDDMMAAAA();
    ctx.Aviso(registro, "documento sem " + std::string(qual) + " no ERP: o campo sai vazio",
              "documento " + documento);
    return {};
}

}  // namespace fiscalis
