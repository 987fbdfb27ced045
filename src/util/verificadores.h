// Check digits of the codes a fiscal file carries besides CPF and CNPJ: the
// NF-e/CT-e access key, the IBGE municipality code and Pernambuco's state
// registration. Each takes the field's text as written (digits only).
#pragma once

#include <string_view>

namespace fiscalis {

// 44 digits whose last is the modulo-11 check digit of the other 43.
bool ChaveDeAcessoValida(std::string_view chave);

// Parts of an access key: state (2), year and month (4), issuer's CNPJ (14),
// model (2), series (3), number (9), emission type (1), code (8), digit (1).
struct PartesDaChave {
    std::string_view modelo, serie, numero;
};
PartesDaChave PartesDe(std::string_view chave);  // the key must have 44 characters

// 7 digits whose last is the IBGE check digit of the first six; the few codes
// that IBGE issued with another digit are accepted as they are.
bool MunicipioValido(std::string_view codigo);

// Pernambuco's state registration: 9 digits (e-Fisco, two check digits) or 14
// (the older CACEPE, one check digit).
bool InscricaoEstadualPEValida(std::string_view ie);

}  // namespace fiscalis
