// Windows-1252, the code page of the files the state's validator reads and of
// the ERP's INI files. Inside the program text is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace fiscalis {

// A character that Windows-1252 lacks (or a byte that is not UTF-8) becomes "?".
std::string ParaWin1252(std::string_view utf8);

// Every byte maps to a character: the five bytes Windows-1252 leaves undefined
// keep their Latin-1 code points, so nothing read is lost.
std::string DeWin1252(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (plain ASCII is).
bool Utf8Valido(std::string_view bytes);

}  // namespace fiscalis
