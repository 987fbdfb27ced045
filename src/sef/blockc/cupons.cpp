// C600 to C615: the fiscal coupons, their service lines, items and item taxes.
#include "sef/blockc/bloco_c.h"
#include "sef/campos.h"
#include "util/texto.h"

#include <map>
#include <stdexcept>
#include <string_view>
#include <tuple>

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

// Service rows only: the inner select keeps items whose third code character is 'S' or whose code
// is SN, SF or SI, and the condition adds that they are not cancelled. Rows are grouped by
// totaliser and rate, so one C605 line comes out per pair.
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

// One row per item of a coupon, grouped by every item column including num_item. pRegistroC615
// later uses num_item, with the coupon id, as its key. Discounts come from the left-joined
// discount table, so an item without one gets a null sum there.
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

// The streamed C610 also brings what a coupon's totals need, summed over the
// same rows the ERP's totals statement groups: its groups (item, totaliser,
// cancelled) are unions of C610's, so its sums are sums of these. The
// apportioning divides row by row inside its sum, as the totals statement
// does, and is cast to cents only over the whole group.
#define FISCALIS_PARTE(COLUNA_CUPOM, SINAL)                                                     \
    "sum(cast(((cast(coalesce(tci.vlr_unit,0) * coalesce(tci.qtd_item,0) as numeric(18,2))) - " \
    "coalesce(tda.vlr_desc, 0)) * coalesce(tcu." COLUNA_CUPOM                                   \
    ", 0) as numeric(18,2)) /cast(tcu.vlr_total" SINAL "coalesce(tcu." COLUNA_CUPOM             \
    ", 0)as numeric(18,2)))"

// The total columns are spliced in just before the text's own " from tb_cupom tcu", so the select
// list grows while the joins and grouping stay those of kC610. If that marker were missing from
// kC610.campos, find would return npos and insert would throw std::out_of_range during static
// initialisation.
const std::string kC610ComTotaisCampos =
    std::string(kC610.campos)
        .insert(std::string_view(kC610.campos).find(" from tb_cupom tcu"),
                ", sum(tci.vlr_unit * tci.qtd_item) as VLR_PRODUTO, sum(coalesce(tcu.vlr_total,0)) "
                "as SOMA_TOTAL, " FISCALIS_PARTE("vlr_desc", "+") " as PARTE_DESC, " FISCALIS_PARTE(
                    "vlr_acres", "-") " as PARTE_ACRE");

// Same key, parent filter, condition and grouping as kC610; only the field text differs. That text
// points into kC610ComTotaisCampos, which must be initialised first, as it is by being defined
// above it in the same file.
const TextoDosFilhos kC610ComTotais = {kC610ComTotaisCampos.c_str(),
                                       kC610.chave,
                                       kC610.chaveGrupo,
                                       kC610.pai,
                                       kC610.condicao,
                                       kC610.grupo};

#undef FISCALIS_PARTE
#undef FISCALIS_RATEIO

// Firebird's casts to fewer decimals round half away from zero.
std::int64_t ArredondaAfastando(std::int64_t valor, std::int64_t divisor) {
    // C++ division truncates toward zero, so the remainder keeps the sign of valor, and doubling
    // it against the divisor rounds halves outward. With divisor 100: 150 gives q 1, remainder 50,
    // result 2; -150 gives q -1, remainder -50, result -2; 149 stays 1. The divisor must be
    // positive.
    const std::int64_t q = valor / divisor, resto = valor % divisor;
    if (resto * 2 >= divisor) return q + 1;
    if (resto * 2 <= -divisor) return q - 1;
    return q;
}
// Drops the last two digits of the Decimilesimos count with that rounding, as the totals
// statement's cast to two decimals does: 123450 becomes 123500, and 123449 becomes 123400.
Moeda Centavos(Moeda m) {
    return Moeda::DeDecimilesimos(ArredondaAfastando(m.Decimilesimos(), 100) * 100);
}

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

// A service totaliser has 'S' as its third or its first character, so SN, SF and SI qualify by
// their first. The same test picks the service column of C600 and the CFOP and CST of C610.
bool Servico(const std::string& codigo) {
    return CaractereEm(codigo, 2) == 'S' || CaractereEm(codigo, 0) == 'S';
}

// One group of the ERP's coupon totals statement: the item's value and ICMS
// under one totaliser, cancelled or not.
struct TotalDoItem {
    // codigo decides the C600 column, while a true cancelado sends the value to the cancelled
    // column whatever the code.
    std::string codigo;
    bool cancelado = false;
    Moeda valor, icms;
};

// The coupon's totals from its C610 rows, value for value what the totals
// statement gives: each group's product summed at eight decimals and cast to
// cents, its apportioned discount and surcharge summed and cast to cents
// (or, for a coupon whose total is not positive, the sum of that total), its
// item discounts and ICMS summed.
std::vector<TotalDoItem> TotaisDosItens(const std::vector<ItemCupom>& itens) {
    // Running sums of one group. produto stays a raw integer at eight decimals, so it is rounded
    // once over the whole group, as the statement's cast does.
    struct Soma {
        std::int64_t produto = 0;  // eight decimals
        Moeda desconto, somaTotal, parteDesconto, parteAcrescimo, icms;
    };
    // Keyed like the statement's grouping (item, totaliser, cancelled), so each entry matches one
    // of its rows. operator[] creates zeroed sums on a key's first item.
    std::map<std::tuple<std::string, std::string, std::string>, Soma> grupos;
    for (const auto& i : itens) {
        auto& g = grupos[{i.identificador, i.codigo, i.cancelado}];
        // The compiler builtin reports a wrapped sum instead of letting it pass, so an overflowing
        // coupon ends with an exception rather than a wrong total.
        if (__builtin_add_overflow(g.produto, i.produto, &g.produto))
            throw std::overflow_error("cupom: valor dos itens grande demais");
        g.desconto += i.descontoItem;
        g.somaTotal += i.somaTotal;
        g.parteDesconto += i.parteDesconto;
        g.parteAcrescimo += i.parteAcrescimo;
        g.icms += i.icms;
    }
    std::vector<TotalDoItem> r;
    for (const auto& [chave, g] : grupos) {
        // This is the group's summed coupon total, which the statement's case tests against zero.
        const bool positivo = g.somaTotal > Moeda();
        // Eight decimals are reduced to two, then multiplied by 100 for the four-decimal count.
        // For 1234567890 (12.34567890), q is 1234 and the remainder 567890; doubled it is 1135780,
        // which is at least 1000000, so the result is 1235, that is 12.35.
        const Moeda item = Moeda::DeDecimilesimos(ArredondaAfastando(g.produto, 1000000) * 100);
        // When the summed total is not positive, the statement's else branch returns that sum
        // itself, and the same value is taken for both discount and surcharge.
        const Moeda rateioDesconto = positivo ? Centavos(g.parteDesconto) : g.somaTotal;
        const Moeda rateioAcrescimo = positivo ? Centavos(g.parteAcrescimo) : g.somaTotal;
        // Same arithmetic as the per-parent branch of pRegistroC600: product plus apportioned
        // surcharge, less the item and apportioned discounts. The totaliser and cancelled flag
        // come from the map key.
        r.push_back({std::get<1>(chave), std::get<2>(chave) == "S",
                     item + rateioAcrescimo - (g.desconto + rateioDesconto), g.icms});
    }
    return r;
}

}  // namespace

// Grouped per coupon and totaliser, so a coupon can span several rows. Ordering by ID_CUPOM keeps
// them together, which pRegistroC600 relies on to skip all of a coupon's rows at once.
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

// Walks the coupon statement and, for each coupon, reads its items, derives the C600 totals and
// writes C600, then its C605 and C610 lines, with C615 under C610. The child readers are opened
// once for the period before the loop and closed after it.
void BlocoC::pRegistroC600() {
    auto& q = QRYREGC600;
    // C001 may already have opened the coupons; AbreCupons is called here only otherwise. An empty
    // or failed statement ends the step before any child query is opened.
    if (!cuponsAbertos_ && !AbreCupons()) return;
    if (q.Fim()) return;
    ctx_.IniciaEtapa("Gerando registros dos Cupons Fiscais...", iCupons_);
    const std::string periodo = "tcu.dt_cupom between " + ctx_.Periodo();
    const bool porPai = ctx_.p.consultasPorPai;
    // Streamed, the coupons' totals come with C610's rows: one pass over the
    // month's items less, and one sort less held by the engine.
    if (porPai) filhosTotais_.Abre(kTotaisCupom, periodo, porPai);
    filhosC605_.Abre(kC605, periodo, porPai);
    // The period text carries the total columns that LeItensDoCupom reads when comTotais is set.
    // The per-parent text is plain kC610, matching the false comTotais passed in that mode.
    filhosC610_.Abre(DoPeriodo(kC610ComTotais, periodo), PorPai(kC610), porPai);
    filhosC615_.Abre(kC615, periodo, porPai);
    while (!q.Fim()) {
        // sCF_Cancel_ outlives this header because pRegistroC610 reads it to set the CFOP of every
        // item of a cancelled coupon.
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
        // Discount and surcharge come from the first row as well, like the header. The loop below
        // then skips every remaining row of the coupon, so the values of its other totaliser rows
        // are not added.
        const Moeda desconto = q.Coluna("VLR_DESC").Moeda();
        const Moeda acrescimo = q.Coluna("VLR_ACRE").Moeda();
        while (!q.Fim() && q.Coluna("ID_CUPOM").Texto() == id) q.Proximo();

        // Items are read before the C600 line is written because the streamed totals come from
        // them. pRegistroC610 then writes them from itensCupom_ without reading again.
        LeItensDoCupom(id, !porPai);
        std::vector<TotalDoItem> totais;
        // Per-parent mode runs the totals statement for this coupon; streamed mode recomputes the
        // same values from the item rows already in memory.
        if (porPai) {
            // The ERP's own statement, coupon by coupon.
            auto& t = QRYTOTAISCUPOM;
            for (filhosTotais_.Seleciona(id); filhosTotais_.Tem(); filhosTotais_.Proximo())
                totais.push_back(
                    {t.Coluna("COD_TOTALP").Texto(), t.Coluna("ITEM_CANCEL").Texto() == "S",
                     t.Coluna("VLR_ITEM").Moeda() + t.Coluna("VLR_ACRE_RAT").Moeda() -
                         (t.Coluna("DESC_ITEM").Moeda() + t.Coluna("VLR_DESC_RAT").Moeda()),
                     t.Coluna("VLR_ICMS").Moeda()});
        } else {
            totais = TotaisDosItens(itensCupom_);
        }
        // The order of the tests decides the column: cancelled wins over any code, then I1, F1 and
        // N1, then services. Only a code whose third character is 'T' adds value and ICMS to the
        // taxed columns. Codes matching none are left out of C600.
        Moeda cancelados, isentos, substituicao, naoTributados, servicos, tributados, icms;
        for (const auto& t : totais) {
            if (t.cancelado)
                cancelados += t.valor;
            else if (t.codigo == "I1")
                isentos += t.valor;
            else if (t.codigo == "F1")
                substituicao += t.valor;
            else if (t.codigo == "N1")
                naoTributados += t.valor;
            else if (Servico(t.codigo))
                servicos += t.valor;
            else if (CaractereEm(t.codigo, 2) == 'T') {
                tributados += t.valor;
                icms += t.icms;
            }
        }
        // A cancelled group can carry a negative value after discounts; the column is kept at zero
        // or above.
        if (cancelados < Moeda()) cancelados = Moeda();

        std::vector<std::string> campos = cabecalho;
        // This order is the order of the C600 columns that follow the header.
        for (const Moeda m : {cancelados, desconto, acrescimo, servicos, tributados, icms, isentos,
                              naoTributados, substituicao})
            campos.push_back(FormataValor(m));
        ctx_.Registro(ctx_.qt.iQt_C600, "C600", campos);
        // C605 is written only when services add up to more than zero. C610 always follows, and
        // the gauge moves once per coupon.
        if (servicos > Moeda()) pRegistroC605(id);
        pRegistroC610(id);
        ctx_.GaugeProgresso.Avanca();
        ctx_.ProcessaMensagens();
    }
    for (auto* f : {&filhosTotais_, &filhosC605_, &filhosC610_, &filhosC615_}) f->Fecha();
}

// Lists this coupon's non-cancelled service groups from kC605. si and sn live outside the loop, so
// once an SN or SI row has been seen its total repeats on every later line: rows SN 10,00 then SI
// 5,00 give (si 0,00, sn 10,00), then (5,00, 10,00).
void BlocoC::pRegistroC605(const std::string& id) {
    auto& q = QRYREGC605;
    Moeda si, sn;
    for (filhosC605_.Seleciona(id); filhosC605_.Tem(); filhosC605_.Proximo()) {
        const Moeda total = q.Coluna("VLR_TOTAL").Moeda();
        // The tax is the group total times its rate over 100, with the sign flipped: a total of
        // 200,00 at rate 5 gives -10,00.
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

// The coupon's C610 rows, read before its C600 line: the streamed form takes
// the coupon's totals from them.
void BlocoC::LeItensDoCupom(const std::string& id, bool comTotais) {
    // itensCupom_ is cleared per coupon, so it holds only the items of id when pRegistroC610
    // iterates it afterwards.
    auto& q = QRYREGC610;
    itensCupom_.clear();
    for (filhosC610_.Seleciona(id); filhosC610_.Tem(); filhosC610_.Proximo()) {
        ItemCupom i;
        i.identificador = q.Coluna("ID_IDENTIF").Texto();
        i.unidade = q.Coluna("UNI_MEDIDA").Texto();
        i.cst = q.Coluna("CST").Texto();
        i.cfop = q.Coluna("CFOP").Texto();
        i.codigo = q.Coluna("COD_TOTALP").Texto();
        i.cancelado = q.Coluna("ITEM_CANCEL").Texto();
        i.numero = q.Coluna("NUM_ITEM").Texto();
        i.unitario = q.Coluna("VLR_UNIT").Moeda();
        i.quantidade = q.Coluna("QTD_ITEM").Moeda();
        i.descontoItem = q.Coluna("DESC_ITEM").Moeda();
        i.descontoRateio = q.Coluna("DESC_RAT").Moeda();
        i.acrescimoRateio = q.Coluna("ACRE_RAT").Moeda();
        i.aliquota = q.Coluna("ALI_ICM").Moeda();
        i.icms = q.Coluna("VLR_ICMS").Moeda();
        // Only the streamed statement has these columns. In per-parent mode they stay at their
        // defaults, and TotaisDosItens is not called.
        if (comTotais) {
            int escala = 0;
            // VLR_PRODUTO is taken as its raw scaled integer. TotaisDosItens divides it by 1000000
            // on the premise of eight decimals, so any other scale is refused rather than misread
            // by a power of ten.
            const std::int64_t produto = q.Coluna("VLR_PRODUTO").Escalado(escala);
            if (escala != 8)
                throw ErroBanco("QRYREGC610: VLR_PRODUTO com " + std::to_string(escala) +
                                " casas decimais; eram esperadas 8");
            i.produto = produto;
            i.somaTotal = q.Coluna("SOMA_TOTAL").Moeda();
            i.parteDesconto = q.Coluna("PARTE_DESC").Moeda();
            i.parteAcrescimo = q.Coluna("PARTE_ACRE").Moeda();
        }
        itensCupom_.push_back(std::move(i));
    }
}

// Writes one C610 line per item, numbered from 1 within the coupon, and C615 lines beneath service
// items.
void BlocoC::pRegistroC610(const std::string& id) {
    int n = 1;
    for (const auto& i : itensCupom_) {
        const Moeda desconto = i.descontoItem + i.descontoRateio;
        // Example: unit 10,00, quantity 3, item discount 1,00, apportioned discount 0,50 and
        // surcharge 0,20 give 30,00 + 0,20 - 1,50 = 28,70.
        const Moeda valor = Multiplica(i.unitario, i.quantidade) + i.acrescimoRateio - desconto;
        Moeda isento = i.codigo == "I1" ? valor : Moeda();
        Moeda naoTributado = i.codigo == "N1" ? valor : Moeda();
        Moeda substituicao = i.codigo == "F1" ? valor : Moeda();
        // Taxed is decided by a positive rate, not by the totaliser code. A zero rate blanks the
        // base, rate and ICMS.
        const bool tributado = i.aliquota > Moeda();
        Moeda base = tributado ? valor : Moeda();
        const Moeda icms = tributado ? i.icms : Moeda();
        // The overrides run in order. A cancelled coupon first sets 0000, a service item then
        // takes 5933 and CST 041 regardless, and a cancelled item finally forces 0000 and zeroes
        // the base, exempt, non-taxed and substitution values.
        std::string cfop = sCF_Cancel_ == "S" ? "0000" : i.cfop;
        std::string cst = i.cst;
        if (Servico(i.codigo)) {
            cfop = "5933";
            cst = "041";
        }
        if (i.cancelado == "S") {
            cfop = "0000";
            base = isento = naoTributado = substituicao = Moeda();
        }
        ctx_.Registro(
            ctx_.qt.iQt_C610, "C610",
            {std::to_string(n++), CodigoOito(i.identificador), i.unidade, FormataValor(i.unitario),
             FormataValor(i.quantidade), FormataValor(desconto), FormataValor(i.acrescimoRateio),
             FormataValor(valor), cst, cfop, FormataValor(base),
             FormataValor(tributado ? i.aliquota : Moeda()), FormataValor(icms),
             FormataValor(isento), FormataValor(naoTributado), FormataValor(substituicao)});
        // C615 follows only items that kept 5933, so cancelled service items get none. NUM_ITEM,
        // with the coupon id, selects the item's rows.
        if (cfop == "5933") pRegistroC615(id, i.numero);
    }
}

// Writes the service values of one item, selected by coupon id and item number in the order of the
// reader's key columns. si and sn persist across rows as in pRegistroC605, and the rate and ICMS
// are written negated.
void BlocoC::pRegistroC615(const std::string& id, const std::string& item) {
    auto& q = QRYREGC615;
    Moeda si, sn;
    for (filhosC615_.Seleciona({id, item}); filhosC615_.Tem(); filhosC615_.Proximo()) {
        const Moeda total = q.Coluna("VLR_TOTAL").Moeda();
        const std::string codigo = q.Coluna("COD_TOTALP").Texto();
        // Only codes whose third character is not 'S' are tested for SN and SI here.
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
