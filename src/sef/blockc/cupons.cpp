// C600 to C615: the fiscal coupons, their service lines, items and item taxes.
#include "sef/blockc/bloco_c.h"
#include "sef/campos.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

// Each item's share of the coupon's discount and surcharge, as the database
// computes it (two decimals).
#define FISCALIS_RATEIO(COLUNA_CUPOM, SINAL)                                                    \
    "case when sum(coalesce(tcu.vlr_total,0)) > 0 then cast(sum(cast(((cast(coalesce(tci."      \
    "vlr_unit,0) * coalesce(tci.qtd_item,0) as numeric(18,2))) - coalesce(tda.vlr_desc, 0)) * " \
    "coalesce(tcu." COLUNA_CUPOM ", 0) as numeric(18,2)) /cast(tcu.vlr_total" SINAL             \
    "coalesce(tcu." COLUNA_CUPOM                                                                \
    ", 0)as numeric(18,2))) as numeric(18,2)) else "                                            \
    "sum(coalesce(tcu.vlr_total,0)) end"

// The children of a coupon, read for the period's coupons at once (see
// sef/filhos.h): its item totals, its service groups (C605), its items (C610)
// and an item's service values (C615).
constexpr TextoDosFilhos kTotaisCupom = {
    "tci.id_identif, cast(sum(tci.vlr_unit * tci.qtd_item) as numeric(18,2)) as VLR_ITEM, "
    "sum(tda.vlr_desc) as DESC_ITEM, tci.cod_totalp, tci.item_cancel, " FISCALIS_RATEIO(
        "vlr_desc", "+") " as VLR_DESC_RAT, " FISCALIS_RATEIO("vlr_acres", "-") " as VLR_ACRE_RAT, "
    "sum(tci.vlr_icm) as VLR_ICMS from tb_cupom tcu inner join tb_cupom_item tci on tcu.id_cupom "
    "= tci.id_cupom left join tb_cupom_item_desc tda on tci.id_itemcup = tda.id_itemcup",
    "tcu.id_cupom",
    "tcu.id_cupom",
    "tcu.id_cupom = ?",
    "",
    "tci.id_identif, tci.cod_totalp, tci.item_cancel"};

constexpr TextoDosFilhos kC605 = {
    "tci.cod_totalp, sum(tci.vlr_unit * tci.qtd_item) as VLR_TOTAL, tci.ali_icm from tb_cupom tcu "
    "inner join (select vlr_unit, qtd_item, ali_icm, cod_totalp, id_cupom, item_cancel from "
    "tb_cupom_item where (substring(cod_totalp from 3 for 1) = 'S') or (cod_totalp = 'SN') or "
    "(cod_totalp = 'SF') or (cod_totalp = 'SI')) tci  on tcu.id_cupom = tci.id_cupom",
    "tcu.id_cupom",
    "tcu.id_cupom",
    "tcu.id_cupom = ?",
    " and tci.item_cancel = 'N'",
    "tci.cod_totalp, tci.ali_icm"};

constexpr TextoDosFilhos kC610 = {
    "tci.id_identif, tci.uni_medida, sum(tci.vlr_unit) as VLR_UNIT, tci.qtd_item, "
    "sum(tda.vlr_desc) as DESC_ITEM, tci.cst, case when tci.cst = '060' and tci.cod_totalp = "
    "'F1' then '5405' else coalesce('5102', tci.cfop) end as CFOP, tci.ali_icm, "
    "sum(tci.vlr_icm) as VLR_ICMS, tci.cod_totalp, " FISCALIS_RATEIO(
        "vlr_desc", "+") " as DESC_RAT, " FISCALIS_RATEIO("vlr_acres", "-") " as ACRE_RAT, "
    "tci.item_cancel, tci.num_item from tb_cupom tcu inner join tb_cupom_item tci on "
    "tcu.id_cupom = tci.id_cupom left join tb_cupom_item_desc tda on tci.id_itemcup = "
    "tda.id_itemcup",
    "tcu.id_cupom",
    "tcu.id_cupom",
    "tcu.id_cupom = ?",
    "",
    "tci.id_identif, tci.qtd_item, tci.uni_medida, tci.cst, tci.cfop, tci.ali_icm, "
    "tci.cod_totalp, tci.item_cancel, tci.num_item"};

#undef FISCALIS_RATEIO

// An inner join where the ERP's text has a left one: the conditions on the
// item already drop every coupon without items, so the rows are the same, and
// the server no longer reads every coupon of the database for each item.
constexpr TextoDosFilhos kC615 = {
    "sum(tci.vlr_unit *  tci.qtd_item) as VLR_TOTAL, sum(tda.vlr_desc) as DESC_ITEM, "
    "tci.ali_icm, sum(tci.vlr_icm) as VLR_ICMS, tci.cod_totalp from tb_cupom tcu inner join "
    "tb_cupom_item tci on tcu.id_cupom = tci.id_cupom left join tb_cupom_item_desc tda on "
    "tci.id_itemcup = tda.id_itemcup",
    "tci.id_cupom, tci.num_item",
    "tci.id_cupom, tci.num_item",
    "tci.id_cupom = ? and tci.num_item = ?",
    " and ((substring(tci.cod_totalp from 3 for 1) = 'S') or (tci.cod_totalp = 'SN') or "
    "(tci.cod_totalp = 'SI') or (tci.cod_totalp = 'SF'))",
    "tci.qtd_item, tci.ali_icm, tci.cod_totalp"};

bool Servico(const std::string& codigo) {
    return CaractereEm(codigo, 2) == 'S' || CaractereEm(codigo, 0) == 'S';
}

}  // namespace

std::string BlocoC::SQLC600() {
    return "select ID_CUPOM, IND_CANCEL, COO, CPF, CNPJ, sum(VLR_TOTAL) as VLR_TOTAL, "
           "sum(VLR_DESC) as VLR_DESC, sum(VLR_ACRE) as VLR_ACRE, CAIXA, FABRICACAO, CRZ, "
           "CRO, sum(VLR_ICMS) as VLR_ICMS, COD_TOTALP, sum(VLR_ITEM) as VLR_ITEM, "
           "sum(VLR_DESC_RAT) as VLR_DESC_RAT, sum(VLR_ACRE_RAT) as VLR_ACRE_RAT, DT_CUPOM "
           "from V_SEF_C600 where DT_CUPOM between " +
           ctx_.Periodo() +
           "group by ID_CUPOM, IND_CANCEL, COO, CPF, CNPJ, CAIXA, FABRICACAO, CRZ, CRO, "
           "COD_TOTALP, DT_CUPOM order by ID_CUPOM";
}

void BlocoC::pRegistroC600() {
    auto& q = QRYREGC600;
    // C001 opened the coupons' rows: whether there were any decided the
    // block's indicator.
    if (q.Fim()) return;
    ctx_.IniciaEtapa("Gerando registros dos Cupons Fiscais...", iCupons_);
    const std::string periodo = "tcu.dt_cupom between " + ctx_.Periodo();
    const bool porPai = ctx_.p.consultasPorPai;
    filhosTotais_.Abre(kTotaisCupom, periodo, porPai);
    filhosC605_.Abre(kC605, periodo, porPai);
    filhosC610_.Abre(kC610, periodo, porPai);
    filhosC615_.Abre(kC615, periodo, porPai);
    while (!q.Fim()) {
        const bool cancelado = q.Coluna("IND_CANCEL").Texto() == "S";
        const std::string situacao = cancelado ? "90" : "00";
        sCF_Cancel_ = cancelado ? "S" : "N";
        // The coupon's own values come from its first row.
        const std::string id = q.Coluna("ID_CUPOM").Texto();
        const std::vector<std::string> cabecalho = {SomenteNumeros(q.Coluna("CPF").Texto()),
                                                    SomenteNumeros(q.Coluna("CNPJ").Texto()),
                                                    "2D",
                                                    situacao,
                                                    q.Coluna("CAIXA").Texto(),
                                                    q.Coluna("FABRICACAO").Texto(),
                                                    q.Coluna("CRO").Texto(),
                                                    q.Coluna("CRZ").Texto(),
                                                    q.Coluna("COO").Texto(),
                                                    q.Coluna("DT_CUPOM").Data().FormataDDMMAAAA(),
                                                    cancelado ? "OP00" : "SP10",
                                                    FormataValor(q.Coluna("VLR_TOTAL").Moeda())};
        const Moeda desconto = q.Coluna("VLR_DESC").Moeda();
        const Moeda acrescimo = q.Coluna("VLR_ACRE").Moeda();
        while (!q.Fim() && q.Coluna("ID_CUPOM").Texto() == id) q.Proximo();

        Moeda cancelados, isentos, substituicao, naoTributados, servicos, tributados, icms;
        auto& t = QRYTOTAISCUPOM;
        for (filhosTotais_.Seleciona(id); filhosTotais_.Tem(); filhosTotais_.Proximo()) {
            const Moeda v = t.Coluna("VLR_ITEM").Moeda() + t.Coluna("VLR_ACRE_RAT").Moeda() -
                            (t.Coluna("DESC_ITEM").Moeda() + t.Coluna("VLR_DESC_RAT").Moeda());
            const std::string codigo = t.Coluna("COD_TOTALP").Texto();
            if (t.Coluna("ITEM_CANCEL").Texto() == "S")
                cancelados += v;
            else if (codigo == "I1")
                isentos += v;
            else if (codigo == "F1")
                substituicao += v;
            else if (codigo == "N1")
                naoTributados += v;
            else if (Servico(codigo))
                servicos += v;
            else if (CaractereEm(codigo, 2) == 'T') {
                tributados += v;
                icms += t.Coluna("VLR_ICMS").Moeda();
            }
        }
        if (cancelados < Moeda()) cancelados = Moeda();

        std::vector<std::string> campos = cabecalho;
        for (const Moeda m : {cancelados, desconto, acrescimo, servicos, tributados, icms, isentos,
                              naoTributados, substituicao})
            campos.push_back(FormataValor(m));
        ctx_.Registro(ctx_.qt.iQt_C600, "C600", campos);
        if (servicos > Moeda()) pRegistroC605(id);
        pRegistroC610(id);
        ctx_.GaugeProgresso.Avanca();
        ctx_.ProcessaMensagens();
    }
    for (auto* f : {&filhosTotais_, &filhosC605_, &filhosC610_, &filhosC615_}) f->Fecha();
}

void BlocoC::pRegistroC605(const std::string& id) {
    auto& q = QRYREGC605;
    Moeda si, sn;
    for (filhosC605_.Seleciona(id); filhosC605_.Tem(); filhosC605_.Proximo()) {
        const Moeda total = q.Coluna("VLR_TOTAL").Moeda();
        const Moeda imposto =
            -MultiplicaDivide(total, q.Coluna("ALI_ICM").Moeda(), Moeda::DeInteiro(100));
        const std::string codigo = q.Coluna("COD_TOTALP").Texto();
        if (codigo == "SN")
            sn = total;
        else if (codigo == "SI")
            si = total;
        ctx_.Registro(ctx_.qt.iQt_C605, "C605",
                      {"0,00", "0,00", "0,00", FormataValor(total), FormataValor(imposto),
                       FormataValor(si), FormataValor(sn)});
    }
}

void BlocoC::pRegistroC610(const std::string& id) {
    auto& q = QRYREGC610;
    filhosC610_.Seleciona(id);
    for (int n = 1; filhosC610_.Tem(); filhosC610_.Proximo(), ++n) {
        const Moeda unitario = q.Coluna("VLR_UNIT").Moeda();
        const Moeda quantidade = q.Coluna("QTD_ITEM").Moeda();
        const Moeda desconto = q.Coluna("DESC_ITEM").Moeda() + q.Coluna("DESC_RAT").Moeda();
        const Moeda acrescimo = q.Coluna("ACRE_RAT").Moeda();
        const Moeda valor = Multiplica(unitario, quantidade) + acrescimo - desconto;
        const std::string codigo = q.Coluna("COD_TOTALP").Texto();
        Moeda isento = codigo == "I1" ? valor : Moeda();
        Moeda naoTributado = codigo == "N1" ? valor : Moeda();
        Moeda substituicao = codigo == "F1" ? valor : Moeda();
        const Moeda aliquota = q.Coluna("ALI_ICM").Moeda();
        const bool tributado = aliquota > Moeda();
        Moeda base = tributado ? valor : Moeda();
        const Moeda icms = tributado ? q.Coluna("VLR_ICMS").Moeda() : Moeda();
        std::string cfop = sCF_Cancel_ == "S" ? "0000" : q.Coluna("CFOP").Texto();
        std::string cst = q.Coluna("CST").Texto();
        if (Servico(codigo)) {
            cfop = "5933";
            cst = "041";
        }
        if (q.Coluna("ITEM_CANCEL").Texto() == "S") {
            cfop = "0000";
            base = isento = naoTributado = substituicao = Moeda();
        }
        ctx_.Registro(
            ctx_.qt.iQt_C610, "C610",
            {std::to_string(n), CodigoOito(q.Coluna("ID_IDENTIF").Texto()),
             q.Coluna("UNI_MEDIDA").Texto(), FormataValor(unitario), FormataValor(quantidade),
             FormataValor(desconto), FormataValor(acrescimo), FormataValor(valor), cst, cfop,
             FormataValor(base), FormataValor(tributado ? aliquota : Moeda()), FormataValor(icms),
             FormataValor(isento), FormataValor(naoTributado), FormataValor(substituicao)});
        if (cfop == "5933") pRegistroC615(id, q.Coluna("NUM_ITEM").Texto());
    }
}

void BlocoC::pRegistroC615(const std::string& id, const std::string& item) {
    auto& q = QRYREGC615;
    Moeda si, sn;
    for (filhosC615_.Seleciona({id, item}); filhosC615_.Tem(); filhosC615_.Proximo()) {
        const Moeda total = q.Coluna("VLR_TOTAL").Moeda();
        const std::string codigo = q.Coluna("COD_TOTALP").Texto();
        if (CaractereEm(codigo, 2) != 'S') {
            if (codigo == "SN")
                sn = total;
            else if (codigo == "SI")
                si = total;
        }
        ctx_.Registro(
            ctx_.qt.iQt_C615, "C615",
            {FormataValor(total), FormataValor(-q.Coluna("ALI_ICM").Moeda()),
             FormataValor(-q.Coluna("VLR_ICMS").Moeda()), FormataValor(si), FormataValor(sn)});
    }
}

}  // namespace fiscalis
