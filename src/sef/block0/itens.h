// Record 0200: the items of the period's documents or, for the inventory, the
// items in stock at the inventory date.
#pragma once

#include "db/consulta.h"
#include "sef/contexto.h"

namespace fiscalis {

class Itens {
  public:
    explicit Itens(ContextoGeracao& ctx)
        : ctx_(ctx),
          QRYREG0200(ctx.conexao, "QRYREG0200"),
          cdsREG0200_INV(ctx.conexao, "cdsREG0200_INV") {}
    void pRegistro0200();

  private:
    void Documentos();
    void Inventario();
    ContextoGeracao& ctx_;
    Consulta QRYREG0200;
    Consulta cdsREG0200_INV;
};

// The genre of an item: the NCM's first two digits, none for "99".
std::string GeneroDoItem(const std::string& ncm);

}  // namespace fiscalis
