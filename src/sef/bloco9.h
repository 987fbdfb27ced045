// Block 9: one count line per record type present, the block's own count and
// the file's.
#pragma once

#include "sef/contexto.h"

namespace fiscalis {

class Bloco9 {
  public:
    explicit Bloco9(ContextoGeracao& ctx) : ctx_(ctx) {}

    void pBloco9();
    void pRegistro9001();
    void pRegistro9900();
    void pRegistro9990();
    void pRegistro9999();
    void pReg9900(int iReg, const std::string& sReg);

  private:
    ContextoGeracao& ctx_;
};

}  // namespace fiscalis
