// Text routines shared by the record writers. Texts are UTF-8; positions and
// lengths count characters (code points), not bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fiscalis {

// Keeps the ASCII digits, in order; everything else is dropped.
std::string SomenteNumeros(std::string_view texto);

// Whether the text is one or more ASCII digits and nothing else.
bool SoDigitos(std::string_view texto);

// The last n characters, or the whole text when it is not longer than n.
std::string Direita(std::string_view texto, std::size_t n);

// The first n characters, or the whole text when it is not longer than n.
std::string Esquerda(std::string_view texto, std::size_t n);

// Without leading and trailing blanks and control characters (code 32 or below).
std::string TiraEspacos(std::string_view texto);

// Trailing blanks only: fixed-width CHAR columns arrive padded.
std::string TiraEspacosDireita(std::string_view texto);

std::size_t ContaCaracteres(std::string_view texto);

// ASCII upper case; column and key names only.
std::string Maiusculas(std::string_view texto);
std::string Minusculas(std::string_view texto);

// A text as an SQL string literal: between single quotes, inner quotes doubled.
// Everything spliced into SQL goes through here.
std::string AspasSQL(std::string_view texto);

// The character at 0-based position i, or '\0' past the end (codes such as
// totalizers are tested by position).
inline char CaractereEm(std::string_view texto, std::size_t i) {
    return i < texto.size() ? texto[i] : '\0';
}

// Replaces every occurrence of `de` by `para`.
std::string Substitui(std::string_view texto, std::string_view de, std::string_view para);

}  // namespace fiscalis
