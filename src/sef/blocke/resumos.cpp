// E050 and E055: one summary a day of the manual invoices, by CFOP and rate.
#include "sef/blocke/bloco_e.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

// A day's groups of the manual invoices (E055), read for the whole period at
// once (see sef/filhos.h).
constexpr TextoDosFilhos kE055 = {
    "tmi.cfop, case when tmi.aliq_icm > 0 then tmi.aliq_icm else 0 end as ALIQ_ICM, "
    "sum(tmi.vlr_total) as VLR_TOTAL, sum(case when tmi.aliq_icm < 0 then 0 else tmi.vlr_baseicm "
    "end) as VL_BC_ICMS, sum(case when tmi.aliq_icm < 0 then 0 else tmi.vlr_icm end) as "
    "VLR_ICMS from tb_nfmanual tnm inner join tb_nfmanual_item tmi on tnm.id_nfmanual = "
    "tmi.id_nfmanual",
    "tnm.dt_emissao",
    "tnm.dt_emissao",
    "tnm.dt_emissao = ?",
    "",
    "tmi.cfop, tmi.aliq_icm"};

}  // namespace

// The rows come one per note and are ordered by date and then number. The outer loop handles one
// day at a time, and the inner loop uses up that day's rows.
void BlocoE::pRegistroE050() {
    auto& q = QRYREGE050;
    AbreConsulta(q,
                 "select count(tnm.nf_numero) as QTD from tb_nfmanual tnm left join "
                 "tb_nfmanual_item tmi on tnm.id_nfmanual = tmi.id_nfmanual where "
                 "tnm.dt_emissao between " +
                     ctx_.Periodo());
    ctx_.IniciaEtapa("Gerando registros referentes as notas fiscais manuais...",
                     static_cast<int>(q.Coluna("QTD").Inteiro()));
    // Items with a negative ICMS add zero to the base and to the ICMS, but their totals are still
    // summed.
    AbreConsulta(q,
                 "select tnm.nf_modelo, tnm.nf_serie, tnm.nf_numero, tnm.dt_emissao, "
                 "tnm.situacao, sum(tmi.vlr_total) as VLR_TOTAL, sum(case when tmi.vlr_icm < 0 "
                 "then 0 else tmi.vlr_baseicm end) as VLR_BC_ICMS, sum(case when tmi.vlr_icm < 0 "
                 "then 0 else tmi.vlr_icm end) as VLR_ICMS from tb_nfmanual tnm left join "
                 "tb_nfmanual_item tmi on tnm.id_nfmanual = tmi.id_nfmanual where "
                 "tnm.dt_emissao between " +
                     ctx_.Periodo() +
                     "group by tnm.nf_modelo, tnm.nf_serie, tnm.nf_numero, tnm.dt_emissao, "
                     "tnm.situacao order by tnm.dt_emissao, tnm.nf_numero");
    // The E055 groups of the whole period are opened once, before the loop.
    filhosE055_.Abre(kE055, "tnm.dt_emissao between " + ctx_.Periodo(), ctx_.p.consultasPorPai);
    while (!q.Fim()) {
        // The day stays a date: no round trip through text and a date format.
        const DataHora dia = q.Coluna("DT_EMISSAO").Data();
        // The first number comes from the day's first row and the last number from its last row.
        // The series written is the one on the day's last row.
        const std::string primeiro = q.Coluna("NF_NUMERO").Texto();
        std::string serie, ultimo;
        Moeda total, base, icms;
        while (!q.Fim() && q.Coluna("DT_EMISSAO").Data() == dia) {
            serie = q.Coluna("NF_SERIE").Texto();
            // Notes in situation "02" still count toward the number range and the progress, but
            // their values are left out of the day's totals.
            if (q.Coluna("SITUACAO").Texto() != "02") {
                total += q.Coluna("VLR_TOTAL").Moeda();
                base += q.Coluna("VLR_BC_ICMS").Moeda();
                icms += q.Coluna("VLR_ICMS").Moeda();
            }
            ultimo = q.Coluna("NF_NUMERO").Texto();
            ctx_.GaugeProgresso.Avanca();
            q.Proximo();
        }
        ctx_.Registro(ctx_.qt.iQt_E050, "E050",
                      {"02", "", serie, "", primeiro, ultimo, dia.FormataDDMMAAAA(), "SP10", "",
                       FormataValor(total), FormataValor(base), FormataValor(icms), "", "", ""});
        // The progress moves one step for each row and one more step for each day.
        ctx_.GaugeProgresso.Avanca();
        // q has already moved past the day's rows, so the date is passed in and not read back from
        // q.
        pRegistroE055(dia);
    }
}

void BlocoE::pRegistroE055(DataHora dia) {
    auto& q = QRYREGE055;
    // The day is looked up by its ISO text. In kE055, a negative rate reads as 0, and its items
    // add zero to the base and to the ICMS. A zero rate leaves the rate field empty.
    for (filhosE055_.Seleciona(dia.FormataISO()); filhosE055_.Tem(); filhosE055_.Proximo()) {
        const Moeda aliquota = q.Coluna("ALIQ_ICM").Moeda();
        ctx_.Registro(ctx_.qt.iQt_E055, "E055",
                      {FormataValor(q.Coluna("VLR_TOTAL").Moeda()), q.Coluna("CFOP").Texto(),
                       FormataValor(q.Coluna("VL_BC_ICMS").Moeda()),
                       aliquota > Moeda() ? FormataValor(aliquota) : "",
                       FormataValor(q.Coluna("VLR_ICMS").Moeda()), "", "", ""});
    }
}

}  // namespace fiscalis
