// Record 0150: the participants of the period's documents.
#pragma once

#include "db/consulta.h"
#include "sef/contexto.h"

namespace fiscalis {

class Participantes {
  public:
    explicit Participantes(ContextoGeracao& ctx)
        : ctx_(ctx), QRYREG0150(ctx.conexao, "QRYREG0150") {}
    void pRegistro0150();

  private:
    ContextoGeracao& ctx_;
    Consulta QRYREG0150;
};

}  // namespace fiscalis
