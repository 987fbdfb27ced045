#include "util/win1252.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace fiscalis {

namespace {

// One iconv descriptor per thread and direction; opening one is costly and the
// file output converts every line.
class Conversor {
  public:
    Conversor(const char* para, const char* de) : cd_(iconv_open(para, de)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv não converte ") + de + " para " + para);
    }
    ~Conversor() { iconv_close(cd_); }
    Conversor(const Conversor&) = delete;
    Conversor& operator=(const Conversor&) = delete;

    // Converts as much as it can; returns how many input bytes were consumed.
    std::size_t Converte(std::string_view entrada, std::string& saida) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(entrada.data());
        std::size_t inLeft = entrada.size();
        char buf[4096];
        while (inLeft > 0) {
            char* out = buf;
            std::size_t outLeft = sizeof buf;
            const std::size_t r = iconv(cd_, &in, &inLeft, &out, &outLeft);
            saida.append(buf, static_cast<std::size_t>(out - buf));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) break;
        }
        return entrada.size() - inLeft;
    }

  private:
    iconv_t cd_;
};

bool SoAscii(std::string_view t) {
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::size_t TamanhoSequenciaUtf8(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2) return 2;
    return 1;
}

}  // namespace

std::string ParaWin1252(std::string_view utf8) {
    if (SoAscii(utf8)) return std::string(utf8);
    thread_local Conversor conversor("WINDOWS-1252", "UTF-8");
    std::string saida;
    saida.reserve(utf8.size());
    while (!utf8.empty()) {
        utf8.remove_prefix(conversor.Converte(utf8, saida));
        if (utf8.empty()) break;
        // An unmappable character or a broken sequence: one "?" for it.
        saida += '?';
        std::size_t n = TamanhoSequenciaUtf8(static_cast<unsigned char>(utf8[0]));
        for (std::size_t i = 1; i < n; ++i)
            if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) n = i;
        utf8.remove_prefix(std::min(n, utf8.size()));
    }
    return saida;
}

std::string DeWin1252(std::string_view bytes) {
    if (SoAscii(bytes)) return std::string(bytes);
    thread_local Conversor conversor("UTF-8", "WINDOWS-1252");
    std::string saida;
    saida.reserve(bytes.size() + bytes.size() / 2);
    while (!bytes.empty()) {
        bytes.remove_prefix(conversor.Converte(bytes, saida));
        if (bytes.empty()) break;
        // 0x81, 0x8D, 0x8F, 0x90, 0x9D: same code point, as Latin-1 has it.
        const unsigned char c = static_cast<unsigned char>(bytes[0]);
        saida += static_cast<char>(0xC0 | (c >> 6));
        saida += static_cast<char>(0x80 | (c & 0x3F));
        bytes.remove_prefix(1);
    }
    return saida;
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
            n = 1, minimo = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, minimo = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, minimo = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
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
