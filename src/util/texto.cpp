/*
 * Text helpers where character counts and the character-based cuts Direita and Esquerda skip UTF-8
 * continuation bytes, so each ASCII or lead byte counts as one character. The other routines work
 * byte by byte and act only on ASCII values. Nothing here checks that the UTF-8 is well formed, so
 * malformed input is counted by the same lead-byte rule.
 */
#include "util/texto.h"

#include <algorithm>

namespace fiscalis {

namespace {

// A byte of the form 10xxxxxx continues a multi-byte UTF-8 character and never starts one.
bool ContinuacaoUtf8(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Byte offset of the character at index `indice` (or the text's size).
std::size_t DeslocamentoDoCaractere(std::string_view texto, std::size_t indice) {
    std::size_t contados = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (ContinuacaoUtf8(static_cast<unsigned char>(texto[i]))) continue;
        // Only lead bytes are compared with indice: in "ção", index 1 is byte 2 and index 2 is
        // byte 4, since 'ç' and 'ã' take two bytes each.
        if (contados == indice) return i;
        ++contados;
    }
    // An index at or past the character count gives the size, so substr then keeps everything or
    // nothing.
    return texto.size();
}

}  // namespace

std::string SomenteNumeros(std::string_view texto) {
    std::string digitos;
    for (char c : texto)
        if (c >= '0' && c <= '9') digitos += c;
    return digitos;
}

bool SoDigitos(std::string_view texto) {
    return !texto.empty() &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::size_t ContaCaracteres(std::string_view texto) {
    std::size_t n = 0;
    for (char c : texto)
        if (!ContinuacaoUtf8(static_cast<unsigned char>(c))) ++n;
    return n;
}

std::string Direita(std::string_view texto, std::size_t n) {
    const std::size_t total = ContaCaracteres(texto);
    // Example: "ação" has 4 characters; with n = 2 the cut starts at character 2, which is byte 3,
    // giving "ão".
    if (total <= n) return std::string(texto);
    return std::string(texto.substr(DeslocamentoDoCaractere(texto, total - n)));
}

std::string Esquerda(std::string_view texto, std::size_t n) {
    // No length check is needed, because past the end the offset is the size and the whole text is
    // kept.
    return std::string(texto.substr(0, DeslocamentoDoCaractere(texto, n)));
}

std::string TiraEspacos(std::string_view texto) {
    // Any byte up to 32 counts as blank, so tabs, newlines and control bytes go too; UTF-8 bytes
    // are 0x80 or above and stay.
    auto branco = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t inicio = 0, fim = texto.size();
    while (inicio < fim && branco(texto[inicio])) ++inicio;
    while (fim > inicio && branco(texto[fim - 1])) --fim;
    return std::string(texto.substr(inicio, fim - inicio));
}

std::string TiraEspacosDireita(std::string_view texto) {
    std::size_t fim = texto.size();
    while (fim > 0 && texto[fim - 1] == ' ') --fim;
    return std::string(texto.substr(0, fim));
}

std::string Maiusculas(std::string_view texto) {
    std::string r(texto);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string Minusculas(std::string_view texto) {
    std::string r(texto);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string AspasSQL(std::string_view texto) {
    std::string r = "'";
    for (char c : texto) {
        // Each quote is doubled, so O'Brien becomes 'O''Brien'.
        if (c == '\'') r += '\'';
        r += c;
    }
    r += '\'';
    return r;
}

std::string Substitui(std::string_view texto, std::string_view de, std::string_view para) {
    // An empty pattern would match at every position without advancing, so the text is returned
    // unchanged.
    if (de.empty()) return std::string(texto);
    std::string r;
    std::size_t pos = 0;
    while (true) {
        const std::size_t achado = texto.find(de, pos);
        if (achado == std::string_view::npos) break;
        r.append(texto.substr(pos, achado - pos));
        r.append(para);
        // The search resumes after the match, so inserted text is never rescanned: replacing "a"
        // by "aa" in "aa" gives "aaaa" and stops.
        pos = achado + de.size();
    }
    r.append(texto.substr(pos));
    return r;
}

}  // namespace fiscalis
