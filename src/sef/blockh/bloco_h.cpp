/*
 * Writes block H, the stock inventory at the start date, from one query over the inventory
 * procedure. H001 opens QRYREGINV with its rows kept, so that H020 can total the VPRC_TOTAL column
 * and H030 can walk the same rows again for one line per item. H040 repeats the total held in
 * rTotal_Inv_. H050 and H060 then reopen the same Consulta with grouped statements, so they must
 * come after H030. sMovH_, set by H001, decides whether any of the detail lines are written.
 */
#include "sef/blockh/bloco_h.h"
#include "sef/campos.h"

#include "util/texto.h"

namespace fiscalis {

// Any code not tested here passes through as it is: "0" stays "0" and "4" stays "4".
std::string TipoDoItem(const std::string& tipo) {
    if (tipo == "6") return "2";
    if (tipo == "2") return "5";
    if (tipo == "7") return "8";
    if (tipo == "99") return "9";
    return tipo;
}

BlocoH::BlocoH(ContextoGeracao& ctx) : ctx_(ctx), QRYREGINV(ctx.conexao, "QRYREGINV") {}

std::string BlocoH::Procedimento() const {
    // The statement tail that H001 and H050 share: only rows with a positive current quantity at
    // the start date. It ends in a space because callers append sTipo_Item_ and their grouping
    // right after it.
    return "from SP_SINTEGRA_74(" + ctx_.DataLiteral(ctx_.p.dtpInicial) + ") where VQTD_ATUAL > 0 ";
}

void BlocoH::pBlocoH() {
    pRegistroH001();
    // "0" means H001 found rows. With an empty result only H001 and H990 are written. H060 is also
    // skipped unless cbxIPI is 0.
    if (sMovH_ == "0") {
        pRegistroH020();
        pRegistroH030();
        pRegistroH040();
        pRegistroH050();
        if (ctx_.p.cbxIPI == 0) pRegistroH060();
    }
    pRegistroH990();
}

void BlocoH::pRegistroH001() {
    ctx_.ProcessaMensagens();
    ctx_.IniciaEtapa("Gerando registros de inventário...", ctx_.iTotalRegInv);
    // With cbxIPI 0 the filter takes types 0, 1, 2, 3, 4, 6, 7 and 99; otherwise it takes only 0,
    // 7 and 99. H050 and H060 reuse this string, so their sums cover the same items as H030.
    sTipo_Item_ = ctx_.p.cbxIPI == 0
                      ? " and ((VTIPO_ITEM = 0) or (VTIPO_ITEM = 1) or (VTIPO_ITEM = 6) or "
                        "(VTIPO_ITEM = 3) or (VTIPO_ITEM = 4) or (VTIPO_ITEM = 2) or (VTIPO_ITEM = "
                        "7) or (VTIPO_ITEM = 99)) "
                      : " and ((VTIPO_ITEM = 0) or (VTIPO_ITEM = 7) or (VTIPO_ITEM = 99)) ";
    // Kept: H020 sums the rows and H030 walks them again.
    QRYREGINV.DefineArmazenaLinhas(true);
    AbreConsulta(QRYREGINV,
                 "select VID_IDENTIF, sum(VQTD_ATUAL) as VQTD_ATUAL, sum(VPRC_CUSTO) as "
                 "VPRC_CUSTO, sum(cast(VQTD_ATUAL * VPRC_CUSTO as numeric(18, 4))) as VPRC_TOTAL, "
                 "VCOD_NCM, VUNI_MEDIDA, VTIPO_ITEM " +
                     Procedimento() + sTipo_Item_ +
                     "group by VID_IDENTIF, VCOD_NCM, VUNI_MEDIDA, VTIPO_ITEM");
    // "1" when the query returned no rows, "0" otherwise; H020 and pBlocoH test it.
    sMovH_ = QRYREGINV.Fim() ? "1" : "0";
    ctx_.Registro(ctx_.qt.iQt_H001, "H001", {sMovH_});
}

void BlocoH::pRegistroH020() {
    if (sMovH_ != "0") return;
    // The total restarts from an empty Moeda, so a second call does not add to the last run's
    // total.
    rTotal_Inv_ = Moeda();
    // Rewinds first, so the sum never depends on where the cursor was left.
    for (QRYREGINV.Primeiro(); !QRYREGINV.Fim(); QRYREGINV.Proximo()) {
        rTotal_Inv_ += QRYREGINV.Coluna("VPRC_TOTAL").Moeda();
        ctx_.GaugeProgresso.Avanca();
        ctx_.ProcessaMensagens();
    }
    // The indicator, the date and the total, followed by eight empty fields. Registro rejects the
    // line if the count differs from the layout.
    ctx_.Registro(ctx_.qt.iQt_H020, "H020",
                  {std::to_string(ctx_.p.cbxIndicadorDTInv), ctx_.p.dtpInicial.FormataDDMMAAAA(),
                   FormataValor(rTotal_Inv_), "", "", "", "", "", "", "", ""});
}

void BlocoH::pRegistroH030() {
    auto& q = QRYREGINV;
    // H020 left the cursor at the end. Without this rewind the loop would write no H030 line.
    q.Primeiro();
    // The gauge goes back to zero with the same maximum, the inventory row count that block 0
    // stored.
    ctx_.IniciaEtapa("Gerando registros de inventário (H030)...", ctx_.iTotalRegInv);
    for (; !q.Fim(); q.Proximo()) {
        // "0000001E" is the same code that the inventory file's single 0150 line gives the
        // declarant. CodigoOito pads the item code, so "123" is written as "00000123".
        ctx_.Registro(ctx_.qt.iQt_H030, "H030",
                      {"0", "0000001E", TipoDoItem(q.Coluna("VTIPO_ITEM").Texto()),
                       q.Coluna("VCOD_NCM").Texto(), CodigoOito(q.Coluna("VID_IDENTIF").Texto()),
                       q.Coluna("VUNI_MEDIDA").Texto(),
                       // Four decimals, always with ",": the state's validator wants it.
                       FormataQuatroDecimais(q.Coluna("VPRC_CUSTO").Moeda()),
                       FormataQuatroDecimais(q.Coluna("VQTD_ATUAL").Moeda()),
                       FormataValor(q.Coluna("VPRC_TOTAL").Moeda()), "", "", "", "", "", ""});
        ctx_.GaugeProgresso.Avanca();
        ctx_.ProcessaMensagens();
    }
}

void BlocoH::pRegistroH040() {
    // Reuses the total from H020, so H040 always equals the H020 value.
    ctx_.Registro(ctx_.qt.iQt_H040, "H040", {"0", FormataValor(rTotal_Inv_)});
    ctx_.GaugeProgresso.Avanca();
}

void BlocoH::pRegistroH050() {
    ctx_.IniciaEtapa("Gerando registros de inventário (H050)...", 5);
    auto& q = QRYREGINV;
    // Reopening the query discards the item rows that H030 walked. This is why H050 must run after
    // H030.
    AbreConsulta(q, "select sum(VQTD_ATUAL * VPRC_CUSTO) as VPRC_CUSTO, VTIPO_ITEM " +
                        Procedimento() + sTipo_Item_ + "group by VTIPO_ITEM");
    for (; !q.Fim(); q.Proximo()) {
        ctx_.Registro(ctx_.qt.iQt_H050, "H050",
                      {TipoDoItem(q.Coluna("VTIPO_ITEM").Texto()),
                       FormataValor(q.Coluna("VPRC_CUSTO").Moeda())});
        ctx_.GaugeProgresso.Avanca();
    }
}

void BlocoH::pRegistroH060() {
    ctx_.IniciaEtapa("Gerando registros de inventário (H060)...", 100);
    auto& q = QRYREGINV;
    // This builds its own tail instead of calling Procedimento, to add VCOD_NCM <> '' so that
    // items without a code don't form a group with an empty NCM.
    AbreConsulta(q,
                 "select sum(VQTD_ATUAL * VPRC_CUSTO) as VPRC_CUSTO, VCOD_NCM from "
                 "SP_SINTEGRA_74(" +
                     ctx_.DataLiteral(ctx_.p.dtpInicial) +
                     ") where VQTD_ATUAL > 0 and VCOD_NCM <> '' " + sTipo_Item_ +
                     "group by VCOD_NCM");
    for (; !q.Fim(); q.Proximo()) {
        ctx_.Registro(ctx_.qt.iQt_H060, "H060",
                      {q.Coluna("VCOD_NCM").Texto(), FormataValor(q.Coluna("VPRC_CUSTO").Moeda())});
        ctx_.GaugeProgresso.Avanca();
    }
}

void BlocoH::pRegistroH990() {
    auto& q = ctx_.qt;
    // The +1 is the H990 line itself. With no rows, H001 is 1 and the other counters are still 0,
    // so the total is 2.
    q.iQt_BlocoH = q.iQt_H001 + q.iQt_H020 + q.iQt_H030 + q.iQt_H040 + q.iQt_H050 + q.iQt_H060 + 1;
    ctx_.Registro(q.iQt_H990, "H990", {std::to_string(q.iQt_BlocoH)});
}

}  // namespace fiscalis
