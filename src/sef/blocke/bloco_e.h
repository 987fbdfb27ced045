// Block E of the LFPD 05 file: the entries of the ICMS and IPI books.
#pragma once

#include <string>

#include "db/consulta.h"
#include "sef/contexto.h"
#include "sef/filhos.h"

namespace fiscalis {

class BlocoE {
  public:
    explicit BlocoE(ContextoGeracao& ctx);

    void pBlocoE();
    void pRegistroE001();
    void pRegistroE020();
    void pRegistroE025(const std::string& sID_Nota);
    void pRegistroE050();
    void pRegistroE055(DataHora dia);
    void pRegistroE060();
    void pRegistroE065(const std::string& id);
    void pRegistroE100();
    void pRegistroE105(const std::string& sID_Nota);
    void pRegistroE120();
    void pRegistroE990();

    Moeda rICMS_E060() const { return rICMS_E060_; }
    Moeda rST_E060() const { return rST_E060_; }

  private:
    ContextoGeracao& ctx_;
    Consulta QRYREGE020, QRYREGE025, QRYREGE050, QRYREGE055, QRYREGE060, QRYREGE065, QRYREGE100,
        QRYREGE105, QRYREGE120;
    // The children of the period's documents and days, each family read once.
    Filhos filhosE025_, filhosE055_, filhosE105_;
    // The taxed and the tax-substitution totals of the reduction just written.
    Moeda rICMS_E060_, rST_E060_;
};

// The model code of block E: the last two of "00" and the model's digits.
std::string ModeloBlocoE(const std::string& modelo);

// Situation of a utility or transport purchase: C gives 02, X gives 81.
std::string SituacaoCompra(const std::string& status);

}  // namespace fiscalis
