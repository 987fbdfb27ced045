// E100 with E105, and E120: utility bills and transport documents.
#include "sef/block0/cfop.h"
#include "sef/blocke/bloco_e.h"
#include "sef/campos.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

// The E100 query and the E105 child query share this model list, so both read the same bills.
// Models "6" and "06" are both listed.
const std::string kModelosE100 =
    "((tnc.nf_modelo = '6') or (tnc.nf_modelo = '06') or (tnc.nf_modelo = '21') or "
    "(tnc.nf_modelo = '22') or (tnc.nf_modelo = '28') or (tnc.nf_modelo = '29'))";

// A utility bill's groups (E105), read for the period's bills at once (see
// sef/filhos.h), with E100's own filter.
constexpr TextoDosFilhos kE105 = {
    "sum(tnci.vlr_total) as VLR_TOTAL, sum(tnci.vlr_desc) as VLR_DESC, sum(ticm.vlr_bc_icms) as "
    "VLR_BC_ICMS, sum(ticm.vlr_icms) as VLR_ICMS, sum(tiss.vlr_bc_iss) as VLR_BC_ISS, "
    "sum(tst.vlr_st) as VLR_ST, tnci.cfop, (select * from sp_retorna_taxa_uf( (select sigla_uf "
    "from tb_emitente left join tb_cidade_sis on tb_emitente.id_cidade=tb_cidade_sis.id_cidade), "
    " tes.id_cti)) from tb_nfcompra tnc left join tb_nfc_item tnci on tnc.id_nfcompra = "
    "tnci.id_nfcompra left join tb_nfc_item_icms ticm on tnci.id_nfcitem = ticm.id_nfcitem left "
    "join tb_nfc_item_st tst on tnci.id_nfcitem = tst.id_nfcitem left join tb_nfc_item_iss tiss "
    "on tnci.id_nfcitem = tiss.id_nfcitem left join tb_est_produto tep on tep.id_identificador = "
    "tnci.id_identificador left join tb_est_identificador tei on tei.id_identificador = "
    "tnci.id_identificador left join tb_estoque tes on tes.id_estoque = tei.id_estoque",
    "tnc.id_nfcompra||'C' as ID_NOTA",
    "tnc.id_nfcompra",
    "tnc.id_nfcompra||'C' = cast(? as varchar(64))",
    "",
    "tnci.cfop, tes.id_cti"};

}  // namespace

// "X" gives 81 and "C" gives 02. Any other status, empty included, gives 00.
std::string SituacaoCompra(const std::string& status) {
    if (status == "X") return "81";
    return status == "C" ? "02" : "00";
}

// The rows are grouped by bill and by CFOP, so a bill with items of two CFOPs gives two E100
// lines. Both lines call E105 with the same ID_NOTA. The 'F' and 'C' suffixes turn the supplier
// and bill ids into text keys.
void BlocoE::pRegistroE100() {
    auto& q = QRYREGE100;
    AbreConsulta(
        q,
        "select tnc.id_fornec||'F' as ID_FORNEC, tnc.status, tnc.nf_serie, tnc.nf_numero, "
        "sum(tnci.vlr_total) as VLR_TOTAL, sum(tnci.vlr_desc) as VLR_DESC, sum(ticm.vlr_bc_icms) "
        "as VLR_BC_ICMS, tnci.cfop,  sum(ticm.vlr_icms) as VLR_ICMS, sum(tiss.vlr_bc_iss) as "
        "VLR_BC_ISS, sum(tst.vlr_st) as VLR_ST, tnc.nf_modelo, tnc.dt_entrada, tnc.dt_emissao, "
        "tnc.id_nfcompra||'C' as ID_NOTA from tb_nfcompra tnc left join tb_nfc_item tnci on "
        "tnc.id_nfcompra = tnci.id_nfcompra left join tb_nfc_item_icms ticm on tnci.id_nfcitem = "
        "ticm.id_nfcitem left join tb_nfc_item_st tst on tnci.id_nfcitem = tst.id_nfcitem left "
        "join tb_nfc_item_iss tiss on tnci.id_nfcitem = tiss.id_nfcitem where tnc.dt_entrada "
        "between " +
            ctx_.Periodo() + "and " + kModelosE100 +
            " group by "
            "tnc.id_fornec, tnc.status, tnc.nf_serie, tnc.nf_numero, tnci.cfop, tnc.dt_entrada, "
            "tnc.dt_emissao, tnc.nf_modelo, tnc.id_nfcompra");
    // The child filter repeats the same entry-date period and model list as the parent query.
    filhosE105_.Abre(kE105, "tnc.dt_entrada between " + ctx_.Periodo() + "and " + kModelosE100,
                     ctx_.p.consultasPorPai);
    for (; !q.Fim(); q.Proximo(), ctx_.GaugeProgresso.Avanca()) {
        const std::string situacao = SituacaoCompra(q.Coluna("STATUS").Texto());
        ctx_.Registro(ctx_.qt.iQt_E100, "E100",
                      {"0",
                       "1",
                       CodigoOito(q.Coluna("ID_FORNEC").Texto()),
                       "",
                       ModeloBlocoE(q.Coluna("NF_MODELO").Texto()),
                       situacao,
                       "",
                       q.Coluna("NF_SERIE").Texto(),
                       "",
                       "",
                       q.Coluna("NF_NUMERO").Texto(),
                       "0",
                       DataDoDocumento(ctx_, q.Coluna("DT_EMISSAO"), "E100", "data de emissão",
                                       q.Coluna("ID_NOTA").Texto()),
                       DataDoDocumento(ctx_, q.Coluna("DT_ENTRADA"), "E100", "data de entrada",
                                       q.Coluna("ID_NOTA").Texto()),
                       ClassificaCFOP(q.Coluna("CFOP").Texto()),
                       "",
                       FormataValor(q.Coluna("VLR_TOTAL").Moeda()),
                       "",
                       FormataValor(q.Coluna("VLR_BC_ICMS").Moeda()),
                       FormataValor(q.Coluna("VLR_ICMS").Moeda()),
                       "",
                       "",
                       "",
                       ""});
        // Bills in situation "02" get no E105 lines.
        if (situacao != "02") pRegistroE105(q.Coluna("ID_NOTA").Texto());
    }
}

void BlocoE::pRegistroE105(const std::string& sID_Nota) {
    auto& q = QRYREGE105;
    // The E105 groups are looked up by the bill's ID_NOTA in the reader opened by E100, so this
    // must only run inside E100's loop.
    filhosE105_.Seleciona(sID_Nota);
    for (; filhosE105_.Tem(); filhosE105_.Proximo(), ctx_.GaugeProgresso.Avanca()) {
        // A bill without items gives one group of nulls: a line without CFOP,
        // which the state refuses, with nothing to book. Like a cancelled
        // bill, it has no E105.
        if (q.Coluna("CFOP").Nulo() && q.Coluna("VLR_TOTAL").Nulo()) continue;
        ctx_.Registro(
            ctx_.qt.iQt_E105, "E105",
            {FormataValor(q.Coluna("VLR_TOTAL").Moeda()),
             FormataValor(q.Coluna("VLR_BC_ISS").Moeda()), q.Coluna("CFOP").Texto(),
             FormataValor(q.Coluna("VLR_BC_ICMS").Moeda()), FormataValor(q.Coluna("VTAXA").Moeda()),
             FormataValor(q.Coluna("VLR_ICMS").Moeda()), FormataValor(q.Coluna("VLR_ST").Moeda()),
             "", "", ""});
    }
}

// Covers models 8, 08 and 57, grouped by bill, CFOP and tes.id_cti, with no child records and no
// count step. The CFOP is written twice, once classified and once raw.
void BlocoE::pRegistroE120() {
    auto& q = QRYREGE120;
    AbreConsulta(
        q,
        "select tnc.id_fornec||'F' as ID_FORNEC, tnc.status, tnc.nf_serie, tnc.nf_numero, "
        "sum(tnci.vlr_total) as VLR_TOTAL, sum(tnci.vlr_desc) as VLR_DESC, sum(ticm.vlr_bc_icms) "
        "as VLR_BC_ICMS, tnci.cfop,  sum(ticm.vlr_icms) as VLR_ICMS, sum(tst.vlr_st) as VLR_ST, "
        "tnc.nf_modelo, tnc.dt_entrada, tnc.dt_emissao, tnc.id_nfcompra||'C' as ID_NOTA, "
        "tnc.nfe_origem, tnc.id_fmapgto, (select * from sp_retorna_taxa_uf((select sigla_uf from "
        "tb_emitente left join tb_cidade_sis on tb_emitente.id_cidade=tb_cidade_sis.id_cidade), "
        "tes.id_cti)) from tb_nfcompra tnc left join tb_nfc_item tnci on tnc.id_nfcompra = "
        "tnci.id_nfcompra left join tb_nfc_item_icms ticm on tnci.id_nfcitem = ticm.id_nfcitem "
        "left join tb_nfc_item_st tst on tnci.id_nfcitem = tst.id_nfcitem left join "
        "tb_est_produto tep on tnci.id_identificador = tep.id_identificador left join "
        "tb_est_identificador tei on tei.id_identificador = tep.id_identificador left join "
        "tb_estoque tes on tes.id_estoque = tei.id_estoque where tnc.dt_entrada between " +
            ctx_.Periodo() +
            "and ((tnc.nf_modelo = '8') or (tnc.nf_modelo = '08') or (tnc.nf_modelo = '57')) "
            "group by tnc.id_fornec, tnc.status, tnc.nf_serie, tnc.nf_numero, tnci.cfop, "
            "tnc.dt_entrada, tnc.dt_emissao, tnc.nf_modelo, tnc.id_nfcompra, tnc.nfe_origem, "
            "tnc.id_fmapgto, tes.id_cti");
    for (; !q.Fim(); q.Proximo(), ctx_.GaugeProgresso.Avanca())
        ctx_.Registro(ctx_.qt.iQt_E120, "E120",
                      {"0",
                       "1",
                       CodigoOito(q.Coluna("ID_FORNEC").Texto()),
                       "",
                       ModeloBlocoE(q.Coluna("NF_MODELO").Texto()),
                       SituacaoCompra(q.Coluna("STATUS").Texto()),
                       q.Coluna("NF_SERIE").Texto(),
                       "",
                       q.Coluna("NF_NUMERO").Texto(),
                       q.Coluna("NFE_ORIGEM").Texto(),
                       DataDoDocumento(ctx_, q.Coluna("DT_EMISSAO"), "E120", "data de emissão",
                                       q.Coluna("ID_NOTA").Texto()),
                       DataDoDocumento(ctx_, q.Coluna("DT_ENTRADA"), "E120", "data de entrada",
                                       q.Coluna("ID_NOTA").Texto()),
                       ClassificaCFOP(q.Coluna("CFOP").Texto()),
                       "",
                       "",
                       FormataValor(q.Coluna("VLR_TOTAL").Moeda()),
                       q.Coluna("CFOP").Texto(),
                       FormataValor(q.Coluna("VLR_BC_ICMS").Moeda()),
                       FormataValor(q.Coluna("VTAXA").Moeda()),
                       FormataValor(q.Coluna("VLR_ICMS").Moeda()),
                       FormataValor(q.Coluna("VLR_ST").Moeda()),
                       "",
                       "",
                       ""});
}

}  // namespace fiscalis
