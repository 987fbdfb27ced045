// Block H: the stock inventory at one date, per item, per item type and, for
// IPI taxpayers, per NCM code.
#pragma once

#include <string>

#include "db/consulta.h"
#include "sef/contexto.h"

namespace fiscalis {

class BlocoH {
  public:
    explicit BlocoH(ContextoGeracao& ctx);

    void pBlocoH();
    void pRegistroH001();
    void pRegistroH020();
    void pRegistroH030();
    void pRegistroH040();
    void pRegistroH050();
    void pRegistroH060();
    void pRegistroH990();

    const std::string& sMovH() const { return sMovH_; }
    Moeda rTotal_Inv() const { return rTotal_Inv_; }

  private:
    std::string Procedimento() const;
    ContextoGeracao& ctx_;
    Consulta QRYREGINV;
    std::string sTipo_Item_;
    std::string sMovH_ = "1";
    Moeda rTotal_Inv_;
};

// The inventory's item type code: 6 gives 2, 2 gives 5, 7 gives 8, 99 gives 9.
std::string TipoDoItem(const std::string& tipo);

}  // namespace fiscalis
