// C001, C020 with C040, C300 and C310, and C990.
#include <stdexcept>

#include "sef/blockc/bloco_c.h"
#include "sef/campos.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

// The children of the period's documents, one statement per family (see
// sef/filhos.h): each is the per-document statement of the ERP with the
// document's key added to its grouping and order, for the documents of the
// period, by C020's own view and filter. Their sources differ from the ERP's
// texts (the documents' view joins them), so they do not fit TextoDosFilhos.
std::string DocumentosDoPeriodo(const std::string& periodo) {
    // This is the shared filter of C020 and its children: the period on DT_VERIFICAR and documents
    // whose status is not X. It follows a where and ends in a space, so the next clause can be
    // appended directly.
    return "D.DT_VERIFICAR between " + periodo + "and D.STATUS <> 'X' ";
}

// The period's sales documents, each joined to its row by the primary key:
// the number before the document's "V" leads the server to tb_nfvenda's
// index, where the computed key alone would have it scan the table for every
// document; the computed key is still compared, so only that document joins.
std::string VendasDoPeriodo() {
    // For ID_NOTA "4567V" the pattern matches, left drops the V, and 4567 is looked up by primary
    // key. A text that is not digits followed by V gives null, which joins nothing. The text ends
    // inside the join's condition, so callers may append and-terms to it.
    return "from V_SEF_C020 D join tb_nfvenda tnv on tnv.id_nfvenda = iif(D.ID_NOTA similar to "
           "'[0-9]+V', cast(left(D.ID_NOTA, char_length(D.ID_NOTA) - 1) as bigint), null) and "
           "tnv.id_nfvenda||'V' = D.ID_NOTA ";
}

// The ERP's own per-document text, one run per parent: only for the comparison of
// both forms and the benchmark (Parametros::consultasPorPai).
constexpr const char* kSQLC040PorPai =
    "select tcli.id_cidade, sum(tiss.vlr_bc_iss) as VLR_BC_ISS, sum(tiss.ret_irrf) as VLR_RET, "
    "sum(tiss.vlr_iss) as VLR_ISS from (select id_nfvenda, dt_emissao, id_cliente from "
    "tb_nfvenda where ent_sai = 1) tnv left join  tb_nfv_item tni on tnv.id_nfvenda = "
    "tni.id_nfvenda left join tb_nfv_item_iss tiss on tni.id_nfvitem = tiss.id_nfvitem left join "
    "tb_cliente tcli on tcli.id_cliente = tnv.id_cliente where tnv.id_nfvenda||'V' = cast(? as "
    "varchar(64)) group by "
    "tcli.id_cidade";

// Per-parent C300 reads one document's items, grouped by the same columns as SQLC300 but without
// the order. The parameter is cast to text because ID_NOTA is compared as text.
constexpr const char* kSQLC300PorPai =
    "select IDENTIFICADOR, sum(QTD) as QTD, UNI_MEDIDA, sum(VLR_TOTAL) as VLR_TOTAL, "
    "sum(VLR_DESC) as VLR_DESC, CST, CFOP, sum(VLR_BC_ICMS) as VLR_BC_ICMS, ALIQ_ICMS, "
    "sum(VLR_ICMS) as VLR_ICMS, sum(VLR_BC_ICMS_ST) as VLR_BC_ICMS_ST, ALIQ_ST_DEST, sum(VLR_ST) "
    "as VLR_ST, CST_IPI, ALIQ_IPI, sum(VLR_IPI) as VLR_IPI, sum(VLR_BC_IPI) as VLR_BC_IPI, "
    "COD_NCM, ID_NOTA from V_SEF_C300 where ID_NOTA = cast(? as varchar(64)) group by "
    "IDENTIFICADOR, UNI_MEDIDA, CST, "
    "CFOP, ALIQ_ICMS, ALIQ_ST_DEST, CST_IPI, ALIQ_IPI, COD_NCM, ID_NOTA ";

// Two parameters, the document and then the item identifier, in the order of filhosC310_'s key
// columns. Its rate filter matches SQLC310's.
constexpr const char* kSQLC310PorPai =
    "select sum(tiss.vlr_bc_iss) as VLR_BC_ISS, tiss.aliq_iss, sum(tiss.vlr_iss) as VLR_ISS from "
    "tb_nfvenda tnv left join tb_nfv_item tni on tnv.id_nfvenda = tni.id_nfvenda left join "
    "tb_nfv_item_iss tiss on tni.id_nfvitem = tiss.id_nfvitem where tiss.aliq_iss > 0 and "
    "tnv.id_nfvenda||'V' = cast(? as varchar(64)) and tni.id_identificador = cast(? as "
    "varchar(64)) group by tiss.aliq_iss";

// The and-term lands in VendasDoPeriodo's join condition, so only sales rows with ent_sai 1 join,
// and the other documents drop out of the inner join. Rows are grouped by document and city,
// giving one C040 line per city of a document.
std::string SQLC040(const std::string& periodo) {
    return "select tnv.id_nfvenda||'V' as ID_NOTA, tcli.id_cidade, sum(tiss.vlr_bc_iss) as "
           "VLR_BC_ISS, sum(tiss.ret_irrf) as VLR_RET, sum(tiss.vlr_iss) as VLR_ISS " +
           VendasDoPeriodo() +
           "and tnv.ent_sai = 1 left join tb_nfv_item tni on tnv.id_nfvenda = tni.id_nfvenda left "
           "join tb_nfv_item_iss tiss on tni.id_nfvitem = tiss.id_nfvitem left join tb_cliente "
           "tcli on tcli.id_cliente = tnv.id_cliente where " +
           DocumentosDoPeriodo(periodo) +
           "group by tnv.id_nfvenda, tcli.id_cidade order by tnv.id_nfvenda, tcli.id_cidade";
}

// Joined with V_SEF_C020, so only the period's documents outside status X are read. Rows are
// ordered by ID_NOTA first, the order of QRYREGC020, so the items can be read in step with the
// documents.
std::string SQLC300(const std::string& periodo) {
    return "select C.IDENTIFICADOR, sum(C.QTD) as QTD, C.UNI_MEDIDA, sum(C.VLR_TOTAL) as "
           "VLR_TOTAL, sum(C.VLR_DESC) as VLR_DESC, C.CST, C.CFOP, sum(C.VLR_BC_ICMS) as "
           "VLR_BC_ICMS, C.ALIQ_ICMS, sum(C.VLR_ICMS) as VLR_ICMS, sum(C.VLR_BC_ICMS_ST) as "
           "VLR_BC_ICMS_ST, C.ALIQ_ST_DEST, sum(C.VLR_ST) as VLR_ST, C.CST_IPI, C.ALIQ_IPI, "
           "sum(C.VLR_IPI) as VLR_IPI, sum(C.VLR_BC_IPI) as VLR_BC_IPI, C.COD_NCM, C.ID_NOTA from "
           "V_SEF_C300 C join V_SEF_C020 D on D.ID_NOTA = C.ID_NOTA where " +
           DocumentosDoPeriodo(periodo) +
           "group by C.ID_NOTA, C.IDENTIFICADOR, C.UNI_MEDIDA, C.CST, C.CFOP, C.ALIQ_ICMS, "
           "C.ALIQ_ST_DEST, C.CST_IPI, C.ALIQ_IPI, C.COD_NCM order by C.ID_NOTA, C.IDENTIFICADOR, "
           "C.UNI_MEDIDA, C.CST, C.CFOP, C.ALIQ_ICMS, C.ALIQ_ST_DEST, C.CST_IPI, C.ALIQ_IPI, "
           "C.COD_NCM";
}

// Items without an identifier, or without an ISS rate above zero, are dropped in the statement.
// Rows are keyed by document and identifier, as pRegistroC310 selects them.
std::string SQLC310(const std::string& periodo) {
    return "select tnv.id_nfvenda||'V' as ID_NOTA, tni.id_identificador, sum(tiss.vlr_bc_iss) as "
           "VLR_BC_ISS, tiss.aliq_iss, sum(tiss.vlr_iss) as VLR_ISS " +
           VendasDoPeriodo() +
           "left join tb_nfv_item tni on tnv.id_nfvenda = tni.id_nfvenda left join "
           "tb_nfv_item_iss tiss on tni.id_nfvitem = tiss.id_nfvitem where " +
           DocumentosDoPeriodo(periodo) +
           "and tiss.aliq_iss > 0 and tni.id_identificador is not null group by tnv.id_nfvenda, "
           "tni.id_identificador, tiss.aliq_iss order by tnv.id_nfvenda, tni.id_identificador, "
           "tiss.aliq_iss";
}

}  // namespace

// Model 1B passes unchanged. Any other model keeps only its digits, prefixed with 00 and cut by
// Direita to two places.
std::string CodigoModelo(const std::string& modelo) {
    return modelo == "1B" ? modelo : Direita("00" + SomenteNumeros(modelo), 2);
}

// Each Filhos reader is bound to its query and given the key columns its child rows carry. The
// order of those columns is the order of the values later passed to Seleciona. Document keys are
// text such as 4567V; coupon and manual note keys are numeric.
BlocoC::BlocoC(ContextoGeracao& ctx)
    : ctx_(ctx),
      QRYREGC020(ctx.conexao, "QRYREGC020"),
      QRYREGC040(ctx.conexao, "QRYREGC040"),
      QRYREGC300(ctx.conexao, "QRYREGC300"),
      QRYREGC310(ctx.conexao, "QRYREGC310"),
      QRYREGC550(ctx.conexao, "QRYREGC550"),
      QRYREGC560(ctx.conexao, "QRYREGC560"),
      QRYREGC600(ctx.conexao, "QRYREGC600"),
      QRYREGC605(ctx.conexao, "QRYREGC605"),
      QRYREGC610(ctx.conexao, "QRYREGC610"),
      QRYREGC615(ctx.conexao, "QRYREGC615"),
      QRYTOTAISCUPOM(ctx.conexao, "QRYTOTAISCUPOM"),
      filhosC040_(QRYREGC040, Filhos::Modo::Indexada, Filhos::Chave::Texto, {"ID_NOTA"}),
      filhosC300_(QRYREGC300, Filhos::Modo::Intercalada, Filhos::Chave::Texto, {"ID_NOTA"}),
      filhosC310_(QRYREGC310, Filhos::Modo::Indexada, Filhos::Chave::Texto,
                  {"ID_NOTA", "ID_IDENTIFICADOR"}),
      filhosC560_(QRYREGC560, Filhos::Modo::Indexada, Filhos::Chave::Numero, {"ID_NFMANUAL"}),
      filhosTotais_(QRYTOTAISCUPOM, Filhos::Modo::Intercalada, Filhos::Chave::Numero, {"ID_CUPOM"}),
      filhosC605_(QRYREGC605, Filhos::Modo::Indexada, Filhos::Chave::Numero, {"ID_CUPOM"}),
      filhosC610_(QRYREGC610, Filhos::Modo::Intercalada, Filhos::Chave::Numero, {"ID_CUPOM"}),
      filhosC615_(QRYREGC615, Filhos::Modo::Indexada, Filhos::Chave::Numero,
                  {"ID_CUPOM", "NUM_ITEM"}) {
    // Labels name each reader's parent: documento, nota, cupom, and cupom / item for C615's
    // two-part key.
    for (auto* q : {&QRYREGC040, &QRYREGC300, &QRYREGC310}) q->DefineRotulo("documento");
    QRYREGC560.DefineRotulo("nota");
    for (auto* q : {&QRYREGC605, &QRYREGC610, &QRYTOTAISCUPOM}) q->DefineRotulo("cupom");
    QRYREGC615.DefineRotulo("cupom / item");
}

// Order matters. C001 sets sMovC_ and may open the coupons, C020 is skipped unless sMovC_ is 0,
// and C990 comes last because it sums every other count.
void BlocoC::pBlocoC() {
    pRegistroC001();
    pRegistroC020();
    pRegistroC550();
    pRegistroC600();
    pRegistroC990();
}

// Decides the block's movement indicator from three sources: manual notes, the C020 view and, only
// when both are empty, the coupons.
void BlocoC::pRegistroC001() {
    const std::string periodo = ctx_.Periodo();
    std::string notas, cupons;
    std::int64_t quant = 0;
    // A count that failed counts as a source without data.
    if (!ctx_.Protegido("C550", [&] {
            AbreConsulta(QRYREGC550,
                         "select count(tnm.id_nfmanual) as QTD from tb_nfmanual tnm left join "
                         "tb_nfmanual_item tmi on tnm.id_nfmanual = tmi.id_nfmanual left join "
                         "tb_cliente tcli on tcli.id_cliente = tnm.id_cliente left join tb_cli_pf "
                         "tpf on tcli.id_cliente = tpf.id_cliente left join tb_cli_pj tpj on "
                         "tcli.id_cliente = tpj.id_cliente where tnm.dt_emissao between " +
                             periodo + "and tmi.vlr_total > 0 ");
            // Any note with an item total above zero marks movement. Without one, the gauge moves
            // past the step the notes would have taken.
            if (QRYREGC550.Coluna("QTD").Inteiro() > 0)
                notas = "0";
            else
                ctx_.GaugeProgresso.Avanca();
        }))
        ctx_.AcrescentaErro("C550");
    if (!ctx_.Protegido("C020", [&] {
            AbreConsulta(QRYREGC020,
                         "select count(ID_NOTA) as Quant from V_SEF_C020 where DT_VERIFICAR "
                         "between " +
                             periodo);
            quant = QRYREGC020.Coluna("Quant").Inteiro();
            // The document count sizes the progress step; with no documents, the gauge advances
            // once instead.
            if (quant != 0)
                ctx_.IniciaEtapa("Gerando registros das Notas Fiscais de Compra e Venda...",
                                 static_cast<int>(quant));
            else
                ctx_.GaugeProgresso.Avanca();
        }))
        ctx_.AcrescentaErro("C020");
    // The coupons decide the indicator only when there is nothing else. When
    // there is, their statement waits for C600: opened here, the engine would
    // hold its sorted rows through every invoice family.
    if (quant == 0 && notas != "0" && AbreCupons()) cupons = "0";
    // The indicator is 0 when any source has rows, otherwise 1. For example, no documents, no
    // notes and AbreCupons returning false give 1.
    sMovC_ = (quant != 0 || cupons == "0" || notas == "0") ? "0" : "1";
    ctx_.Registro(ctx_.qt.iQt_C001, "C001", {sMovC_});
}

// Opens the coupons' own rows, read on by C600 (counting them first cost as
// much as reading them); the gauge counts the period's coupons instead, by the
// date's index. True when there are coupons; a failure is C600's error.
bool BlocoC::AbreCupons() {
    // The flag is set before the attempt, so pRegistroC600 does not open the statement again even
    // when this attempt failed.
    cuponsAbertos_ = true;
    bool tem = false;
    if (!ctx_.Protegido("C600", [&] {
            // A failed open becomes an exception so that Protegido reports failure and C600 is
            // recorded. The message is the connection's last problem, or the query's name when
            // there is none.
            if (!AbreConsulta(QRYREGC600, SQLC600()))
                throw ErroBanco(ctx_.conexao.Problemas().empty()
                                    ? "QRYREGC600"
                                    : ctx_.conexao.Problemas().back().mensagem);
            // With no coupons, the gauge moves once and tem stays false.
            if (QRYREGC600.Fim()) {
                ctx_.GaugeProgresso.Avanca();
                return;
            }
            tem = true;
            // A separate count by date gives the gauge its size. If it fails, iCupons_ keeps the
            // value it had, and the coupons are still written.
            Consulta conta(ctx_.conexao, "QRYCONTACUPONS");
            if (AbreConsulta(conta, "select count(*) as QTD from tb_cupom where dt_cupom between " +
                                        ctx_.Periodo()))
                iCupons_ = static_cast<int>(conta.Coluna("QTD").Inteiro());
        }))
        ctx_.AcrescentaErro("C600");
    return tem;
}

// Writes every document of the period with its children, but only when C001 found movement.
void BlocoC::pRegistroC020() {
    if (sMovC_ != "0") return;
    const bool ok = ctx_.Protegido("C020", [&] {
        AbreConsulta(QRYREGC020,
                     "select EMITENTE, ID_PARTICIP, NF_MODELO, STATUS, NF_SERIE, NF_NUMERO, "
                     "ID_NOTA, NAT_OPE, CHV_NFE, STATUS_NFE, DT_EMISSAO, DT_ENT_SAIDA, VL_TOTAL, "
                     "IND_PGTO, VL_DESC, TIPO_FRETE, VL_FRETE, VL_SEGURO, VL_DESPESAS, VL_BC_ICMS, "
                     "VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_IPI, VL_ISS from V_SEF_C020 where "
                     "DT_VERIFICAR between " +
                         ctx_.Periodo() + "and STATUS <> 'X' order by ID_NOTA");
        // In the documents' order, their children read once each.
        const std::string periodo = ctx_.Periodo();
        // The children are opened after the documents' statement, each with its period text, its
        // per-parent text and the mode flag.
        filhosC040_.Abre(SQLC040(periodo), kSQLC040PorPai, ctx_.p.consultasPorPai);
        filhosC300_.Abre(SQLC300(periodo), kSQLC300PorPai, ctx_.p.consultasPorPai);
        filhosC310_.Abre(SQLC310(periodo), kSQLC310PorPai, ctx_.p.consultasPorPai);
        for (; !QRYREGC020.Fim(); QRYREGC020.Proximo()) {
            // EncerraGeracao passes through unchanged. Any other error is rethrown with the
            // document's id, which ends the loop at that document.
            try {
                Documento();
            } catch (const EncerraGeracao&) {
                throw;
            } catch (const std::exception& e) {
                // The clerk must know where the documents stop.
                throw std::runtime_error("documento " + sID_Nota_ + ": " + e.what() +
                                         " (este e os documentos seguintes não foram gravados)");
            }
            ctx_.GaugeProgresso.Avanca();
            ctx_.ProcessaMensagens();
        }
        // AvisaFilhosSemPai runs once for the C300 rows, after the last document has been read.
        // The C040 and C310 readers are then closed.
        AvisaFilhosSemPai(ctx_, filhosC300_, "C300");
        filhosC040_.Fecha();
        filhosC310_.Fecha();
    });
    // C001's failed count may already have added C020 to sErros; the find keeps it from being
    // listed twice.
    if (!ok && ctx_.sErros.find("C020") == std::string::npos) ctx_.AcrescentaErro("C020");
}

// Reads the current QRYREGC020 row, sets sID_Nota_, sES_, sPT_ and sSit_, writes C020, and then
// writes its C040 and C300 lines.
void BlocoC::Documento() {
    const auto& q = QRYREGC020;
    sID_Nota_ = q.Coluna("ID_NOTA").Texto();
    const bool proprio = q.Coluna("EMITENTE").Texto() == "P";
    sES_ = proprio ? "1" : "0";
    sPT_ = proprio ? "0" : "1";
    const std::string status = q.Coluna("STATUS").Texto();
    const std::string statusNfe = q.Coluna("STATUS_NFE").Texto();
    // Status N gives 00 and anything else 90; UsoDenegado on the NF-e status overrides both with
    // 80.
    sSit_ = status == "N" ? "00" : "90";
    if (UsoDenegado(statusNfe)) sSit_ = "80";

    const std::string entradaSaida = q.Coluna("DT_ENT_SAIDA").Texto();
    const std::string pgto = q.Coluna("IND_PGTO").Texto();
    const Moeda total = q.Coluna("VL_TOTAL").Moeda();
    const Moeda frete = q.Coluna("VL_FRETE").Moeda();
    const Moeda seguro = q.Coluna("VL_SEGURO").Moeda();
    const Moeda despesas = q.Coluna("VL_DESPESAS").Moeda();
    const Moeda ipi = q.Coluna("VL_IPI").Moeda();
    const Moeda icmsSt = q.Coluna("VL_ICMS_ST").Moeda();
    const Moeda desconto = q.Coluna("VL_DESC").Moeda();
    // Freight is added only when TIPO_FRETE is 0. Example: total 100,00, freight 10,00 with type
    // 0, insurance 2,00, expenses 3,00, IPI 5,00, ICMS ST 4,00 and discount 6,00 give 118,00.
    const Moeda valor = total + (q.Coluna("TIPO_FRETE").Texto() == "0" ? frete : Moeda()) + seguro +
                        despesas + ipi + icmsSt - desconto;
    // When the document has ISS above zero, its whole total counts as ISS operations; this value
    // also decides whether C040 is written.
    const Moeda operacoesIss = q.Coluna("VL_ISS").Moeda() > Moeda() ? total : Moeda();

    // The emission date is filled only when sES_ is 0, that is when EMITENTE is not P. The IPI
    // value is filled only when cbxIPI is 0.
    ctx_.Registro(ctx_.qt.iQt_C020, "C020",
                  {sES_,
                   sPT_,
                   CodigoOito(q.Coluna("ID_PARTICIP").Texto()),
                   CodigoModelo(q.Coluna("NF_MODELO").Texto()),
                   sSit_,
                   Direita("00" + SomenteNumeros(q.Coluna("NF_SERIE").Texto()), 3),
                   q.Coluna("NF_NUMERO").Texto(),
                   q.Coluna("CHV_NFE").Texto(),
                   sES_ == "0" ? DataDoDocumento(ctx_, q.Coluna("DT_EMISSAO"), "C020",
                                                 "data de emissão", sID_Nota_)
                               : "",
                   entradaSaida.empty() ? "" : q.Coluna("DT_ENT_SAIDA").Data().FormataDDMMAAAA(),
                   Direita("000" + q.Coluna("NAT_OPE").Texto(), 3),
                   IndicadorPagamento(pgto),
                   FormataValor(valor),
                   FormataValor(desconto),
                   "0,00",
                   FormataValor(total),
                   FormataValor(frete),
                   FormataValor(seguro),
                   FormataValor(despesas),
                   FormataValor(operacoesIss),
                   FormataValor(q.Coluna("VL_BC_ICMS").Moeda()),
                   FormataValor(q.Coluna("VL_ICMS").Moeda()),
                   FormataValor(q.Coluna("VL_BC_ICMS_ST").Moeda()),
                   FormataValor(icmsSt),
                   "",
                   ctx_.p.cbxIPI == 0 ? FormataValor(ipi) : "",
                   ""});
    if (operacoesIss > Moeda()) pRegistroC040(sID_Nota_);
    pRegistroC300(sID_Nota_);
}

// Writes one line per city group of the document. The retained value is written only when it is
// above zero; otherwise the field is left empty.
void BlocoC::pRegistroC040(const std::string& sID_Nota) {
    auto& q = QRYREGC040;
    for (filhosC040_.Seleciona(sID_Nota); filhosC040_.Tem(); filhosC040_.Proximo()) {
        const Moeda retido = q.Coluna("VLR_RET").Moeda();
        ctx_.Registro(ctx_.qt.iQt_C040, "C040",
                      {q.Coluna("ID_CIDADE").Texto(), FormataValor(q.Coluna("VLR_BC_ISS").Moeda()),
                       FormataValor(q.Coluna("VLR_ISS").Moeda()), "",
                       retido > Moeda() ? FormataValor(retido) : ""});
    }
}

void BlocoC::pRegistroC300(const std::string& sID_Nota) {
    auto& q = QRYREGC300;
    const bool comIPI = ctx_.p.cbxIPI == 0;
    filhosC300_.Seleciona(sID_Nota);
    // Numbering restarts at 1 for each document and advances with every child row.
    for (int n = 1; filhosC300_.Tem(); filhosC300_.Proximo(), ++n) {
        // Example: a total of 50,00 over quantity 4 gives a unit value of 12,50; a quantity of
        // zero gives 0,00.
        const Moeda quantidade = q.Coluna("QTD").Moeda();
        const Moeda total = q.Coluna("VLR_TOTAL").Moeda();
        // A zero quantity has no unit value; the document and those after it
        // are written all the same.
        const Moeda unitario = quantidade == Moeda() ? Moeda() : Divide(total, quantidade);
        const Moeda aliquota = q.Coluna("ALIQ_ICMS").Moeda();
        const Moeda aliquotaSt = q.Coluna("ALIQ_ST_DEST").Moeda();
        // The IPI base, rate and value are filled only when cbxIPI is 0 and the rate is not zero.
        // The NCM is filled whenever cbxIPI is 0.
        const bool ipi = comIPI && q.Coluna("ALIQ_IPI").Moeda() != Moeda();
        const std::string item = q.Coluna("IDENTIFICADOR").Texto();
        ctx_.Registro(ctx_.qt.iQt_C300, "C300",
                      {std::to_string(n),
                       CodigoOito(item),
                       q.Coluna("UNI_MEDIDA").Texto(),
                       FormataValor(unitario),
                       FormataValor(quantidade),
                       FormataValor(q.Coluna("VLR_DESC").Moeda()),
                       "0,00",
                       FormataValor(total),
                       comIPI ? q.Coluna("COD_NCM").Texto() : "",
                       q.Coluna("CST").Texto(),
                       q.Coluna("CFOP").Texto(),
                       FormataValor(q.Coluna("VLR_BC_ICMS").Moeda()),
                       aliquota != Moeda() ? FormataValor(aliquota) : "",
                       FormataValor(q.Coluna("VLR_ICMS").Moeda()),
                       FormataValor(q.Coluna("VLR_BC_ICMS_ST").Moeda()),
                       aliquotaSt != Moeda() ? FormataValor(aliquotaSt) : "",
                       FormataValor(q.Coluna("VLR_ST").Moeda()),
                       ipi ? FormataValor(q.Coluna("VLR_BC_IPI").Moeda()) : "",
                       ipi ? FormataValor(q.Coluna("ALIQ_IPI").Moeda()) : "",
                       ipi ? FormataValor(q.Coluna("VLR_IPI").Moeda()) : ""});
        // Each C300 line is followed by the ISS lines of the same document and item.
        pRegistroC310(item, sID_Nota);
    }
}

void BlocoC::pRegistroC310(const std::string& item, const std::string& sID_Nota) {
    auto& q = QRYREGC310;
    // The key is passed as document then item, matching the order of filhosC310_'s columns.
    for (filhosC310_.Seleciona({sID_Nota, item}); filhosC310_.Tem(); filhosC310_.Proximo()) {
        const Moeda aliquota = q.Coluna("ALIQ_ISS").Moeda();
        // Rates not above zero are skipped, repeating the filter of both statements.
        if (aliquota <= Moeda()) continue;
        ctx_.Registro(ctx_.qt.iQt_C310, "C310",
                      {"", FormataValor(q.Coluna("VLR_BC_ISS").Moeda()), FormataValor(aliquota),
                       FormataValor(q.Coluna("VLR_ISS").Moeda())});
    }
}

// Sums every Block C count plus one for the C990 line itself, which is written afterwards. For
// example, C001 1, C020 3, C300 5 and all others 0 give 10.
void BlocoC::pRegistroC990() {
    auto& q = ctx_.qt;
    q.iQt_BlocoC = q.iQt_C001 + q.iQt_C020 + q.iQt_C040 + q.iQt_C300 + q.iQt_C310 + q.iQt_C550 +
                   q.iQt_C560 + q.iQt_C600 + q.iQt_C605 + q.iQt_C610 + q.iQt_C615 + q.iQt_C990 + 1;
    ctx_.Registro(q.iQt_C990, "C990", {std::to_string(q.iQt_BlocoC)});
}

}  // namespace fiscalis
