// Block 0: the declarant, the person responsible, the profile, the accountant,
// the reference tables and the block's count.
#pragma once

#include <string>

#include "db/consulta.h"
#include "sef/block0/itens.h"
#include "sef/block0/naturezas.h"
#include "sef/block0/participantes.h"
#include "sef/contexto.h"

namespace fiscalis {

class Bloco0 {
  public:
    explicit Bloco0(ContextoGeracao& ctx);

    // sArq: "EDOC", "SEF" or "INV".
    void pBlocoZero(const std::string& sArq);

    void pRegistro0000(const std::string& sCod);
    void pRegistro0001();
    void pRegistro0005();
    void pRegistro0030(const std::string& sInd);
    void pRegistro0100();
    // The one 0150 line of the inventory file: the declarant itself.
    void pRegistro0150Declarante();
    void pRegistro0990();

  private:
    ContextoGeracao& ctx_;
    Consulta QRYEMITENTE;
    Participantes participantes_;
    Itens itens_;
    Naturezas naturezas_;
};

}  // namespace fiscalis
