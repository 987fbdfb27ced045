// Block C of the LFPD 01 file: invoices with their complements and items,
// manual consumer sales notes, fiscal coupons with their items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/consulta.h"
#include "sef/contexto.h"
#include "sef/filhos.h"

namespace fiscalis {

// One C610 row of a coupon, read ahead of the coupon's C600 line. The last
// four are what the coupon's totals need (streamed form only).
struct ItemCupom {
    std::string identificador, unidade, cst, cfop, codigo, cancelado, numero;
    Moeda unitario, quantidade, descontoItem, descontoRateio, acrescimoRateio, aliquota, icms;
    std::int64_t produto = 0;  // Σ unit value × quantity, eight decimals
    Moeda somaTotal, parteDesconto, parteAcrescimo;
};

class BlocoC {
  public:
    explicit BlocoC(ContextoGeracao& ctx);

    void pBlocoC();
    void pRegistroC001();
    void pRegistroC020();
    void pRegistroC040(const std::string& sID_Nota);
    void pRegistroC300(const std::string& sID_Nota);
    void pRegistroC310(const std::string& item, const std::string& sID_Nota);
    void pRegistroC550();
    void pRegistroC560(const std::string& id);
    void pRegistroC600();
    void pRegistroC605(const std::string& id);
    void pRegistroC610(const std::string& id);
    void pRegistroC615(const std::string& id, const std::string& item);
    void pRegistroC990();

    const std::string& sMovC() const { return sMovC_; }

  private:
    void Documento();
    void LeItensDoCupom(const std::string& id, bool comTotais);
    bool AbreCupons();
    ContextoGeracao& ctx_;
    Consulta QRYREGC020, QRYREGC040, QRYREGC300, QRYREGC310, QRYREGC550, QRYREGC560, QRYREGC600,
        QRYREGC605, QRYREGC610, QRYREGC615;
    // A coupon's item totals. Its own object, so that it and C610's statement
    // each stay prepared across the coupons instead of replacing each other.
    Consulta QRYTOTAISCUPOM;
    // The children of the period's documents, notes and coupons, each family
    // read once.
    Filhos filhosC040_, filhosC300_, filhosC310_, filhosC560_, filhosTotais_, filhosC605_,
        filhosC610_, filhosC615_;
    std::string sMovC_ = "1";
    // The current document's indicators, handed from C020 to its complements.
    std::string sES_, sPT_, sSit_, sID_Nota_;
    std::string sCF_Cancel_ = "N";
    int iCupons_ = 0;                    // the period's coupons, for the gauge
    bool cuponsAbertos_ = false;         // C600's statement was run (by C001 or C600)
    std::vector<ItemCupom> itensCupom_;  // the current coupon's C610 rows
    std::string SQLC600();
};

// A model code: "1B" as it is, otherwise the last two of "00" and the digits.
std::string CodigoModelo(const std::string& modelo);

}  // namespace fiscalis
