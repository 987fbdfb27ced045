/*
 * Converts between the program's UTF-8 and Windows-1252 bytes, taking a shortcut for pure ASCII,
 * which is the same in both encodings, and handing anything else to ConverteParaWin1252 or
 * ConverteDeWin1252. Utf8Valido decodes each sequence to check its form and value.
 */
#include "util/win1252.h"

#include "util/sistema.h"

namespace fiscalis {

namespace {

bool SoAscii(std::string_view t) {
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string ParaWin1252(std::string_view utf8) {
    return SoAscii(utf8) ? std::string(utf8) : ConverteParaWin1252(utf8);
}

std::string DeWin1252(std::string_view bytes) {
    return SoAscii(bytes) ? std::string(bytes) : ConverteDeWin1252(bytes);
}

bool Utf8Valido(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t n;
        unsigned minimo;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // A 110xxxxx lead takes one continuation byte, and its value must reach 0x80; C0 80,
            // for example, is an overlong encoding of 0 and is rejected.
            n = 1, minimo = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, minimo = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, minimo = 0x10000, cp = c & 0x07;
        } else {
            // A stray continuation byte, or a byte from F8 upwards, cannot start a sequence.
            return false;
        }
        // The n continuation bytes must all fit inside the text, so a two-byte lead as the final
        // byte fails here.
        if (i + n >= bytes.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode's end are not UTF-8.
        if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace fiscalis
