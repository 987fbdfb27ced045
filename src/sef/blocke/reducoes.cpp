// E060 and E065: one entry per daily reduction of a coupon register, and its
// values by CFOP and rate.
#include <stdexcept>

#include "sef/blocke/bloco_e.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

// Runs once per reduction, with ID_CONTADRZ bound. Totalizer F1 is reported under CFOP 5405, and a
// null CFOP becomes 5102. I1 and N1 merge into "I_N". Discounts add the item and coupon discounts.
constexpr const char* kSQLE065 =
    "select case when COD_TOTALP = 'F1' then '5405' else coalesce(CFOP, '5102') end as CFOP, "
    "ALIQ_ICMS, sum(cast(VLR_UNIT as numeric(18,4))) as VLR_UNIT, sum(VLR_DESC+DESC_CUPOM) as "
    "VLR_DESC, sum(ACRE_CUPOM) as ACRE_CUPOM, case when COD_TOTALP = 'I1' or COD_TOTALP = 'N1' "
    "then 'I_N' else COD_TOTALP end as COD_TOTALP from V_SEF_E065 where ID_CONTADRZ = ? group "
    "by CFOP, ALIQ_ICMS, COD_TOTALP";

}  // namespace

// The count query sizes the stage, and then the same query object is reopened with the rows. Each
// pass of the outer loop handles one reduction: the inner loop uses up the consecutive rows with
// the same ID_CONTADZ, adds up their totalizers, and then writes one E060 followed by its E065
// lines.
void BlocoE::pRegistroE060() {
    auto& q = QRYREGE060;
    const std::string filtro =
        "where DT_MOVTO between " + ctx_.Periodo() + "and VLR_PARCIAL > 0 and VLR_TOTAL_BRUTO > 0 ";
    AbreConsulta(q, "select count(ID_CONTADZ) as QTD from V_SEF_E060 " + filtro);
    ctx_.IniciaEtapa("Gerando registros referentes aos cupons fiscais...",
                     static_cast<int>(q.Coluna("QTD").Inteiro()));
    // By reduction too: two reductions of one register on a day (or two
    // registers with one number) must not interleave their totalizers.
    AbreConsulta(q,
                 "select ID_CONTADZ, CRZ, CRO, FABRICACAO, CAIXA, DT_MOVTO, COO_INICIAL, "
                 "COO_FINAL, VLR_TOTAL_INI, VLR_TOTAL_FIM, VLR_TOTAL_BRUTO, COD_TOTALP, "
                 "VLR_PARCIAL from V_SEF_E060 " +
                     filtro + "order by DT_MOVTO, CAIXA, ID_CONTADZ");
    while (!q.Fim()) {
        // The totals are reset for each reduction because they are members that E065 and the
        // public getters read after this E060 is written.
        rICMS_E060_ = rST_E060_ = Moeda();
        Moeda cancelamentos, descontos, iss, isentos, naoTributados, icms;
        const Moeda acrescimos;  // the increments column stays at zero
        const std::string id = q.Coluna("ID_CONTADZ").Texto();
        const std::vector<std::string> cabecalho = {
            "2D",
            q.Coluna("CAIXA").Texto(),
            q.Coluna("FABRICACAO").Texto(),
            q.Coluna("CRO").Texto(),
            q.Coluna("CRZ").Texto(),
            q.Coluna("DT_MOVTO").Data().FormataDDMMAAAA(),
            q.Coluna("COO_INICIAL").Texto(),
            q.Coluna("COO_FINAL").Texto(),
            FormataValor(q.Coluna("VLR_TOTAL_INI").Moeda()),
            FormataValor(q.Coluna("VLR_TOTAL_FIM").Moeda())};
        // The header fields and the gross total are taken from the reduction's first row, before
        // the inner loop moves on.
        const Moeda bruto = q.Coluna("VLR_TOTAL_BRUTO").Moeda();
        while (!q.Fim() && q.Coluna("ID_CONTADZ").Texto() == id) {
            const std::string codigo = q.Coluna("COD_TOTALP").Texto();
            const Moeda parcial = q.Coluna("VLR_PARCIAL").Moeda();
            const std::string inicio = Esquerda(codigo, 2);
            // The order of the tests matters. Cancellations are tested before the two-letter
            // prefixes, and F1, I1 and N1 are matched exactly before the character tests, so those
            // codes never fall into the ISS or ICMS branches. A code that matches no branch adds
            // to no total.
            if (Esquerda(codigo, 5) == "Can-T" || Esquerda(codigo, 5) == "Can-S") {
                cancelamentos += parcial;
            } else if (inicio == "AT" || inicio == "AS") {
                // increments are not booked
            } else if (inicio == "DT" || inicio == "DS") {
                descontos += parcial;
            } else if (codigo == "F1") {
                rST_E060_ += parcial;
            } else if (codigo == "I1") {
                isentos += parcial;
            } else if (codigo == "N1") {
                naoTributados += parcial;
            } else if (CaractereEm(codigo, 2) == 'S' || CaractereEm(codigo, 1) == 'S') {
                iss += parcial;
            } else if (CaractereEm(codigo, 2) == 'T') {
                rICMS_E060_ += parcial;
                // The rate is written in the code's 4th and 5th characters.
                const std::string taxa = codigo.substr(3, 2);
                Moeda aliquota;
                try {
                    // A rate that is not two characters long, or that fails to convert, stops the
                    // generation. The error names the reduction and the totalizer code.
                    if (taxa.size() != 2) throw ErroConversao(taxa);
                    aliquota = Moeda::DeTexto(taxa);
                } catch (const ErroConversao&) {
                    throw std::runtime_error(
                        "Redução Z " + id + ": o totalizador \"" + codigo +
                        "\" não traz a alíquota nos caracteres 4 e 5; corrija-o no ERP.");
                }
                icms += MultiplicaDivide(parcial, aliquota, Moeda::DeInteiro(100));
            }
            q.Proximo();
            ctx_.GaugeProgresso.Avanca();
        }
        // The net value takes discounts, cancellations and ISS from the gross. For example, a
        // gross of 1000,00 with discounts 50,00, cancellations 30,00 and ISS 20,00 gives 900,00.
        const Moeda liquido = bruto - (descontos + cancelamentos + iss);
        std::vector<std::string> campos = cabecalho;
        // The eleven values go into the record in this fixed order after the header, and a final
        // empty field closes the record.
        for (const Moeda m : {bruto, cancelamentos, descontos, acrescimos, iss, liquido,
                              rICMS_E060_, icms, isentos, naoTributados, rST_E060_})
            campos.push_back(FormataValor(m));
        campos.emplace_back();
        ctx_.Registro(ctx_.qt.iQt_E060, "E060", campos);
        // E065 must follow at once, while rICMS_E060_ and rST_E060_ still hold this reduction's
        // totals.
        pRegistroE065(id);
        ctx_.ProcessaMensagens();
    }
}

// Each E065 row's value comes from the reduction's totals, not from the row's own sums. A taxed
// row gets the whole ICMS base at its own rate, an F1 row gets the tax-substitution total, and any
// other row gets zero. For example, a base of 500,00 at a rate of 12 gives an ICMS of 60,00.
void BlocoE::pRegistroE065(const std::string& id) {
    auto& q = QRYREGE065;
    AbreConsulta(q, kSQLE065, {id});
    for (; !q.Fim(); q.Proximo()) {
        const Moeda aliquota = q.Coluna("ALIQ_ICMS").Moeda();
        Moeda valor, icms;
        if (aliquota > Moeda()) {
            // Every taxed row carries the reduction's whole base, at its own rate.
            valor = rICMS_E060_;
            icms = MultiplicaDivide(aliquota, rICMS_E060_, Moeda::DeInteiro(100));
        } else if (q.Coluna("COD_TOTALP").Texto() == "F1") {
            valor = rST_E060_;
        }
        ctx_.Registro(ctx_.qt.iQt_E065, "E065",
                      {q.Coluna("CFOP").Texto(), FormataValor(valor), FormataValor(aliquota),
                       FormataValor(icms), ""});
    }
}

}  // namespace fiscalis
