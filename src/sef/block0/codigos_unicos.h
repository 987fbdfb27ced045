// A reference table (0150, 0200, 0400, 0450) holds each code once. ERP rows
// that differ only where the line does not look (a second address, a second
// stock row) give the same line, written once; rows of one code that would
// give another line keep the first and name the code among the run's
// problems, since the state refuses a file with a code twice.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sef/contexto.h"

namespace fiscalis {

class CodigosUnicos {
  public:
    // `rotulo` names a code in the problem ("item"); `divergencia` says what
    // was found ("item com duas descrições no ERP; ...").
    CodigosUnicos(ContextoGeracao& ctx, std::string registro, std::string rotulo,
                  std::string divergencia)
        : ctx_(ctx),
          registro_(std::move(registro)),
          rotulo_(std::move(rotulo)),
          divergencia_(std::move(divergencia)) {}

    // True when the line of `codigo` is to be written now.
    bool Novo(const std::string& codigo, const std::vector<std::string>& campos) {
        // A hash of the line is enough to tell it again; tables of many
        // thousands of items stay small.
        std::string linha;
        for (const auto& c : campos) (linha += c) += '|';
        const std::size_t h = std::hash<std::string>{}(linha);
        const auto [it, novo] = vistos_.emplace(codigo, Visto{h, false});
        if (novo) return true;
        if (it->second.linha != h && !it->second.apontado) {
            ctx_.Aviso(registro_, divergencia_, rotulo_ + " " + codigo);
            it->second.apontado = true;
        }
        return false;
    }

  private:
    ContextoGeracao& ctx_;
    std::string registro_, rotulo_, divergencia_;
    struct Visto {
        std::size_t linha;
        bool apontado;
    };
    std::unordered_map<std::string, Visto> vistos_;
};

}  // namespace fiscalis
