// C550 and C560: the manual consumer sales notes and their item groups.
#include "sef/block0/cfop.h"
#include "sef/blockc/bloco_c.h"
#include "sef/campos.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

// The item groups of a note (C560), read for all the period's notes at once
// (see sef/filhos.h).
constexpr TextoDosFilhos kC560 = {
    "tmi.id_identificador, tes.uni_medida, tmi.qtd_item, sum(tmi.vlr_total) as VLR_TOTAL, "
    "sum(tmi.vlr_baseicm) as VLR_BC_ICMS, tmi.cst, tmi.cfop, tmi.aliq_icm, sum(tmi.vlr_baseicm) "
    "as VLR_BC_ICMS, sum(tmi.vlr_icm) as VLR_ICMS, sum(tmi.vlr_desc) as VLR_DESC from "
    "tb_nfmanual tnm left join tb_nfmanual_item tmi on tnm.id_nfmanual = tmi.id_nfmanual left "
    "join tb_est_produto tep on tep.id_identificador = tmi.id_identificador left join "
    "tb_est_identificador tei on tei.id_identificador = tmi.id_identificador left join "
    "tb_estoque tes on tes.id_estoque = tei.id_estoque",
    "tnm.id_nfmanual",
    "tnm.id_nfmanual",
    "tnm.id_nfmanual = ?",
    " and tmi.vlr_total > 0",
    "tmi.id_identificador, tes.uni_medida, tmi.qtd_item, tmi.cst, tmi.cfop, tmi.aliq_icm"};

}  // namespace

// Writes one C550 line per row of the note query and, right after it, that note's C560 lines. The
// count that C001 left in the same query sizes the progress stage. The query is then reopened on
// the same object, replacing that count. The C560 reader is opened for the whole period before the
// loop and closed after it, so C560 must only be called between those two steps.
void BlocoC::pRegistroC550() {
    auto& q = QRYREGC550;
    // C001 left the count of the period's note items here.
    const auto qtd = q.Coluna("QTD").Inteiro();
    // The stage is started even for a count of zero. The early return then skips both queries and
    // the opening of the C560 reader, so the reader's open and close calls stay paired.
    ctx_.IniciaEtapa("Gerando registros das Notas Fiscais Manuais...", static_cast<int>(qtd));
    if (qtd <= 0) return;
    // The filter on tmi.vlr_total sits in the where clause of a left join. A note with no item of
    // positive total has null there, fails the test and gives no row. Grouping by tmi.cfop splits
    // a note into one row per CFOP.
    AbreConsulta(
        q,
        "select tnm.id_nfmanual, tnm.nf_serie, tnm.nf_numero, tnm.dt_emissao, tnm.situacao, "
        "tpf.cpf, tpj.cnpj, sum(tmi.vlr_total) as VLR_TOTAL, sum(tmi.vlr_baseicm) as VLR_BC_ICMS, "
        "tmi.cfop, sum(tmi.vlr_icm) as VLR_ICMS, sum(tmi.vlr_desc) as VLR_DESC, "
        "sum(tmi.vlr_frete) as VLR_FRETE, sum(tmi.vlr_seguro) as VLR_SEGURO, sum(tmi.vlr_outras) "
        "as VLR_OUTRAS from tb_nfmanual tnm left join tb_nfmanual_item tmi on tnm.id_nfmanual = "
        "tmi.id_nfmanual left join tb_cliente tcli on tcli.id_cliente = tnm.id_cliente left join "
        "tb_cli_pf tpf on tcli.id_cliente = tpf.id_cliente left join tb_cli_pj tpj on "
        "tcli.id_cliente = tpj.id_cliente where tnm.dt_emissao between " +
            ctx_.Periodo() +
            "and tmi.vlr_total > 0 group by tnm.id_nfmanual, tnm.nf_serie, tnm.nf_numero, "
            "tnm.dt_emissao, tnm.situacao, tpf.cpf, tpj.cnpj, tmi.cfop");
    // A note of two CFOPs has two C550 lines, each with all its items: kept.
    filhosC560_.Abre(kC560, "tnm.dt_emissao between " + ctx_.Periodo(), ctx_.p.consultasPorPai);
    for (; !q.Fim(); q.Proximo()) {
        const Moeda total = q.Coluna("VLR_TOTAL").Moeda();
        const Moeda desconto = q.Coluna("VLR_DESC").Moeda();
        // The document value adds freight, insurance and other charges to the items' total and
        // takes off the discount. For example, a total of 100,00 with freight 10,00, insurance
        // 0,00, other charges 5,00 and discount 15,00 gives 100,00.
        const Moeda valor = total + q.Coluna("VLR_FRETE").Moeda() + q.Coluna("VLR_SEGURO").Moeda() +
                            q.Coluna("VLR_OUTRAS").Moeda() - desconto;
        const Moeda icms = q.Coluna("VLR_ICMS").Moeda();
        // A negative ICMS sum zeroes both the ICMS base field and the ICMS field. For example, an
        // ICMS of -3,00 with a base of 50,00 writes 0,00 for both.
        const bool negativo = icms < Moeda();
        // CPF and CNPJ are reduced to their digits, and the row's CFOP is written through
        // ClassificaCFOP. The value field carries the computed value, while a later field carries
        // the bare items' total.
        ctx_.Registro(
            ctx_.qt.iQt_C550, "C550",
            {SomenteNumeros(q.Coluna("CPF").Texto()), SomenteNumeros(q.Coluna("CNPJ").Texto()),
             "02", q.Coluna("SITUACAO").Texto(), "D", "1", q.Coluna("NF_NUMERO").Texto(),
             q.Coluna("DT_EMISSAO").Data().FormataDDMMAAAA(),
             ClassificaCFOP(q.Coluna("CFOP").Texto()), FormataValor(valor), FormataValor(desconto),
             "0,00", FormataValor(total),
             FormataValor(negativo ? Moeda() : q.Coluna("VLR_BC_ICMS").Moeda()),
             FormataValor(negativo ? Moeda() : icms), ""});
        // This must run before q.Proximo(), while q still sits on this note's row, because the id
        // is read from it.
        pRegistroC560(q.Coluna("ID_NFMANUAL").Texto());
        ctx_.GaugeProgresso.Avanca();
        ctx_.ProcessaMensagens();
    }
    // This is reached only when the reader was opened above.
    filhosC560_.Fecha();
}

// Writes the item groups of one note from the rows that filhosC560_ selects for its id. n numbers
// the groups from 1 and restarts on each call, so each C550 line's groups are numbered from 1.
void BlocoC::pRegistroC560(const std::string& id) {
    auto& q = QRYREGC560;
    filhosC560_.Seleciona(id);
    for (int n = 1; filhosC560_.Tem(); filhosC560_.Proximo(), ++n) {
        const Moeda aliquota = q.Coluna("ALIQ_ICM").Moeda();
        // Only a positive rate counts as taxed. A zero or negative rate writes an empty rate field
        // and zero for both the ICMS base and the ICMS.
        const bool tributado = aliquota > Moeda();
        const Moeda total = q.Coluna("VLR_TOTAL").Moeda();
        const Moeda desconto = q.Coluna("VLR_DESC").Moeda();
        // The net field is the group's total less its discount. For example, 50,00 less 5,00 gives
        // 45,00.
        ctx_.Registro(
            ctx_.qt.iQt_C560, "C560",
            {std::to_string(n), CodigoOito(q.Coluna("ID_IDENTIFICADOR").Texto()),
             q.Coluna("UNI_MEDIDA").Texto(), FormataValor(total),
             FormataValor(q.Coluna("QTD_ITEM").Moeda()), FormataValor(desconto), "0,00",
             FormataValor(total - desconto), q.Coluna("CST").Texto(), q.Coluna("CFOP").Texto(),
             FormataValor(tributado ? q.Coluna("VLR_BC_ICMS").Moeda() : Moeda()),
             tributado ? FormataValor(aliquota) : "",
             FormataValor(tributado ? q.Coluna("VLR_ICMS").Moeda() : Moeda())});
    }
}

}  // namespace fiscalis
