// Records 0400 (operation natures), 0450 (complementary notes) and 0470 (the
// coupons linked to a sales document).
#pragma once

#include "db/consulta.h"
#include "sef/contexto.h"
#include "sef/filhos.h"

namespace fiscalis {

class Naturezas {
  public:
    explicit Naturezas(ContextoGeracao& ctx)
        : ctx_(ctx),
          QRYREG0400(ctx.conexao, "QRYREG0400"),
          QRYREG0450(ctx.conexao, "QRYREG0450"),
          QRYREG0470(ctx.conexao, "QRYREG0470"),
          filhos0470_(QRYREG0470, Filhos::Modo::Indexada, Filhos::Chave::Texto, {"ID_NOTA"}) {
        // A failure of the per-document 0470 statement is reported under this label, since its
        // parameter is a document's ID_NOTA.
        QRYREG0470.DefineRotulo("documento");
    }
    void pRegistro0400();
    void pRegistro0450();
    void pRegistro0470(const std::string& sID_Nota);

  private:
    ContextoGeracao& ctx_;
    Consulta QRYREG0400;
    Consulta QRYREG0450;
    Consulta QRYREG0470;
    // Declared after QRYREG0470, which it is built on: members are constructed in declaration
    // order, so the query exists when filhos0470_ is made.
    Filhos filhos0470_;
};

}  // namespace fiscalis
