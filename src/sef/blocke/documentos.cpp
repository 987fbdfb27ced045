// E001, E020 with E025, E990, and the block's driver.
#include "sef/block0/cfop.h"
#include "sef/blocke/bloco_e.h"
#include "sef/campos.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

// This filter is appended right after the period, which is why it begins with "and". Both E020
// queries use it, and SQLE025 repeats the same conditions on alias D, so the E025 groups cover
// exactly the documents E020 writes. If one copy changes without the other, groups are left
// without a parent.
const std::string kFiltroE020 =
    "and NF_MODELO <> '28' and NF_MODELO <> '29' and NF_MODELO <> '65' and not ((EMITENTE = "
    "'T') and (STATUS = 'S'))";

// The ERP's own per-document text, one run per parent: only for the comparison of
// both forms and the benchmark (Parametros::consultasPorPai).
constexpr const char* kSQLE025PorPai =
    "select sum(VLR_TOTAL) as VLR_TOTAL, CFOP, sum(VLR_BC_ICMS) as VLR_BC_ICMS, ALIQ_ICMS, "
    "sum(VLR_ICMS) as VLR_ICMS, sum(VLR_BC_ST) as VLR_BC_ST, sum(VLR_ST) as VLR_ST, sum(VLR_IPI) "
    "as VLR_IPI, sum(VLR_BC_IPI) as VLR_BC_IPI, ALIQ_ISS, sum(VLR_ISS) as VLR_ISS, "
    "sum(VLR_FRETE) as VLR_FRETE, sum(VLR_SEGURO) as VLR_SEGURO, sum(VLR_DESPESA) as "
    "VLR_DESPESA, CANC from V_SEF_E025 where ID_NOTA = cast(? as varchar(64)) group by CFOP, "
    "ALIQ_ICMS, ALIQ_ISS, "
    "CANC";

// The group's ISS amount comes from the view's VLR_ISS. The groups of all the
// period's documents in one statement (see sef/filhos.h), for the documents
// E020 writes: its own view and filter.
std::string SQLE025(const std::string& periodo) {
    // The rows are ordered by E.ID_NOTA first, the same key that E020's main query orders by, and
    // the parent's key is taken from E.ID_NOTA. Grouping also by CANC and both rates gives one row
    // per distinct combination within a document's CFOP.
    return "select E.ID_NOTA, sum(E.VLR_TOTAL) as VLR_TOTAL, E.CFOP, sum(E.VLR_BC_ICMS) as "
           "VLR_BC_ICMS, E.ALIQ_ICMS, sum(E.VLR_ICMS) as VLR_ICMS, sum(E.VLR_BC_ST) as VLR_BC_ST, "
           "sum(E.VLR_ST) as VLR_ST, sum(E.VLR_IPI) as VLR_IPI, sum(E.VLR_BC_IPI) as VLR_BC_IPI, "
           "E.ALIQ_ISS, sum(E.VLR_ISS) as VLR_ISS, sum(E.VLR_FRETE) as VLR_FRETE, "
           "sum(E.VLR_SEGURO) as VLR_SEGURO, sum(E.VLR_DESPESA) as VLR_DESPESA, E.CANC from "
           "V_SEF_E025 E join V_SEF_E020 D on D.ID_NOTA = E.ID_NOTA where D.DT_VERIFICAR "
           "between " +
           periodo +
           "and D.NF_MODELO <> '28' and D.NF_MODELO <> '29' and D.NF_MODELO <> '65' and not "
           "((D.EMITENTE = 'T') and (D.STATUS = 'S')) group by E.ID_NOTA, E.CFOP, E.ALIQ_ICMS, "
           "E.ALIQ_ISS, E.CANC order by E.ID_NOTA, E.CFOP, E.ALIQ_ICMS, E.ALIQ_ISS, E.CANC";
}

}  // namespace

// SomenteNumeros keeps the digits, "00" is put in front, and Direita keeps the last two
// characters. So "6" gives "06", "55" gives "55", and "123" gives "23".
std::string ModeloBlocoE(const std::string& modelo) {
    return Direita("00" + SomenteNumeros(modelo), 2);
}

// The Filhos members take references to queries that the class declares before them, so those
// queries are already built when the Filhos objects are constructed. E025 and E055 are read in
// interleaved mode, and E105 in indexed mode. The E055 key is a date, and the other two keys are
// text.
BlocoE::BlocoE(ContextoGeracao& ctx)
    : ctx_(ctx),
      QRYREGE020(ctx.conexao, "QRYREGE020"),
      QRYREGE025(ctx.conexao, "QRYREGE025"),
      QRYREGE050(ctx.conexao, "QRYREGE050"),
      QRYREGE055(ctx.conexao, "QRYREGE055"),
      QRYREGE060(ctx.conexao, "QRYREGE060"),
      QRYREGE065(ctx.conexao, "QRYREGE065"),
      QRYREGE100(ctx.conexao, "QRYREGE100"),
      QRYREGE105(ctx.conexao, "QRYREGE105"),
      QRYREGE120(ctx.conexao, "QRYREGE120"),
      filhosE025_(QRYREGE025, Filhos::Modo::Intercalada, Filhos::Chave::Texto, {"ID_NOTA"}),
      filhosE055_(QRYREGE055, Filhos::Modo::Intercalada, Filhos::Chave::Data, {"DT_EMISSAO"}),
      filhosE105_(QRYREGE105, Filhos::Modo::Indexada, Filhos::Chave::Texto, {"ID_NOTA"}) {
    for (auto* q : {&QRYREGE025, &QRYREGE105}) q->DefineRotulo("documento");
    QRYREGE055.DefineRotulo("dia");
    QRYREGE065.DefineRotulo("redução");
}

// E990 must run last, because it sums the counters of every other record of the block. Each E050
// through E120 step opens its own queries.
void BlocoE::pBlocoE() {
    pRegistroE001();
    pRegistroE020();
    pRegistroE050();
    pRegistroE060();
    pRegistroE100();
    pRegistroE120();
    pRegistroE990();
}

// The indicator is written as "1" with no check of the block's content.
void BlocoE::pRegistroE001() {
    ctx_.Registro(ctx_.qt.iQt_E001, "E001", {"1"});
    ctx_.GaugeProgresso.Avanca();
}

// The first query only counts the rows, to size the progress stage. The same query object is then
// reopened with the document rows, ordered by ID_NOTA.
void BlocoE::pRegistroE020() {
    auto& q = QRYREGE020;
    AbreConsulta(q,
                 "select count(NF_NUMERO) as QTD from V_EFD_PC_C100 where DT_VERIFICAR "
                 "between " +
                     ctx_.Periodo() + kFiltroE020);
    ctx_.IniciaEtapa("Gerando registros referentes as notas fiscais...",
                     static_cast<int>(q.Coluna("QTD").Inteiro()));
    AbreConsulta(q,
                 "select EMITENTE, ID_CLIENTE, NF_MODELO, STATUS, NF_SERIE, NF_NUMERO, ID_NOTA, "
                 "CHV_NFE, STATUS_NFE, DT_EMISSAO, DT_ENT_SAIDA, VL_TOTAL, IND_PGTO, VL_DESC, "
                 "TIPO_FRETE, VL_FRETE, VL_SEGURO, VL_DESPESAS, VL_BC_ICMS, VL_ICMS, "
                 "VL_BC_ICMS_ST, VL_ICMS_ST, VL_IPI, CFOP, VL_ISS, VL_BC_IPI from V_SEF_E020 where "
                 "DT_VERIFICAR between " +
                     ctx_.Periodo() + kFiltroE020 + " order by ID_NOTA");
    // The E025 groups of the whole period are opened once, before the loop. consultasPorPai
    // switches to the per-document text, which is run with the id bound.
    filhosE025_.Abre(SQLE025(ctx_.Periodo()), kSQLE025PorPai, ctx_.p.consultasPorPai);
    // When cbxIPI is 1, the IPI base and value fields are left empty in both E020 and E025.
    // Otherwise they hold "0,00" unless the IPI is positive.
    const bool semIPI = ctx_.p.cbxIPI == 1;
    for (; !q.Fim(); q.Proximo(), ctx_.GaugeProgresso.Avanca()) {
        const bool proprio = q.Coluna("EMITENTE").Texto() == "P";
        const std::string status = q.Coluna("STATUS").Texto();
        const std::string statusNfe = q.Coluna("STATUS_NFE").Texto();
        // The steps are applied in order, so later ones win. STATUS "N" gives 00, anything else
        // gives 90, and "X" gives 81. A denied NF-e status then gives 80 whatever STATUS says, so
        // "X" with a denied status ends as 80.
        std::string situacao = status == "N" ? "00" : "90";
        if (status == "X") situacao = "81";
        if (UsoDenegado(statusNfe)) situacao = "80";
        std::string codigo = ClassificaCFOP(q.Coluna("CFOP").Texto());
        // For situations 80, 81 and 90, the CFOP classification is replaced by "OP00".
        if (situacao == "80" || situacao == "81" || situacao == "90") codigo = "OP00";
        const std::string pgto = q.Coluna("IND_PGTO").Texto();
        const Moeda total = q.Coluna("VL_TOTAL").Moeda();
        const Moeda ipi = q.Coluna("VL_IPI").Moeda();
        const bool comIPI = ipi > Moeda();
        const std::string id = q.Coluna("ID_NOTA").Texto();
        // The first two fields are opposite flags taken from EMITENTE "P". Situation 81 leaves the
        // access key empty, and an own document leaves the emission date empty. The ISS field
        // repeats the whole total whenever VL_ISS is positive.
        ctx_.Registro(
            ctx_.qt.iQt_E020, "E020",
            {proprio ? "1" : "0",
             proprio ? "0" : "1",
             CodigoOito(q.Coluna("ID_CLIENTE").Texto()),
             ModeloBlocoE(q.Coluna("NF_MODELO").Texto()),
             situacao,
             q.Coluna("NF_SERIE").Texto(),
             q.Coluna("NF_NUMERO").Texto(),
             situacao == "81" ? "" : q.Coluna("CHV_NFE").Texto(),
             proprio ? ""
                     : DataDoDocumento(ctx_, q.Coluna("DT_EMISSAO"), "E020", "data de emissão", id),
             DataDoDocumento(ctx_, q.Coluna("DT_ENT_SAIDA"), "E020", "data de entrada ou saída",
                             id),
             "",
             codigo,
             "",
             IndicadorPagamento(pgto),
             FormataValor(total),
             q.Coluna("VL_ISS").Moeda() > Moeda() ? FormataValor(total) : "0,00",
             FormataValor(q.Coluna("VL_BC_ICMS").Moeda()),
             FormataValor(q.Coluna("VL_ICMS").Moeda()),
             FormataValor(q.Coluna("VL_ICMS_ST").Moeda()),
             "",
             "",
             "",
             "",
             "",
             semIPI ? "" : (comIPI ? FormataValor(q.Coluna("VL_BC_IPI").Moeda()) : "0,00"),
             semIPI ? "" : (comIPI ? FormataValor(ipi) : "0,00"),
             "",
             "",
             ""});
        // The groups are written right after their document, while q still holds this document's
        // id.
        pRegistroE025(id);
        ctx_.ProcessaMensagens();
    }
    // Runs after all documents are done, so a group whose id never matched a document is reported
    // only once the reader is exhausted.
    AvisaFilhosSemPai(ctx_, filhosE025_, "E025");
}

void BlocoE::pRegistroE025(const std::string& sID_Nota) {
    auto& q = QRYREGE025;
    const bool semIPI = ctx_.p.cbxIPI == 1;
    filhosE025_.Seleciona(sID_Nota);
    for (; filhosE025_.Tem(); filhosE025_.Proximo(), ctx_.GaugeProgresso.Avanca()) {
        // The group's ISS is counted only when its ISS rate is positive. For example, an ISS rate
        // of 0 with VLR_ISS 5,00 writes 0,00.
        const Moeda iss =
            q.Coluna("ALIQ_ISS").Moeda() > Moeda() ? q.Coluna("VLR_ISS").Moeda() : Moeda();
        const Moeda aliquota = q.Coluna("ALIQ_ICMS").Moeda();
        const std::string cfop = q.Coluna("CFOP").Texto();
        // The empty check keeps cfop[0] from being read on an empty string. A first digit of 1, 2
        // or 3 writes "0" in the next-to-last field, and any other first digit leaves it empty.
        const char primeiro = cfop.empty() ? '\0' : cfop[0];
        const bool entrada = primeiro == '1' || primeiro == '2' || primeiro == '3';
        const bool comIPI = q.Coluna("VLR_IPI").Moeda() > Moeda();
        // A cancelled group (CANC "S") or a group with no CFOP is written with CFOP "0000".
        ctx_.Registro(
            ctx_.qt.iQt_E025, "E025",
            {FormataValor(q.Coluna("VLR_TOTAL").Moeda()), FormataValor(iss),
             q.Coluna("CANC").Texto() == "S" || cfop.empty() ? "0000" : cfop,
             FormataValor(q.Coluna("VLR_BC_ICMS").Moeda()),
             aliquota > Moeda() ? FormataValor(aliquota) : "",
             FormataValor(q.Coluna("VLR_ICMS").Moeda()),
             FormataValor(q.Coluna("VLR_BC_ST").Moeda()), FormataValor(q.Coluna("VLR_ST").Moeda()),
             "", "", semIPI ? "" : (comIPI ? FormataValor(q.Coluna("VLR_BC_IPI").Moeda()) : "0,00"),
             semIPI ? "" : (comIPI ? FormataValor(q.Coluna("VLR_IPI").Moeda()) : "0,00"), "", "",
             entrada ? "0" : "", ""});
    }
}

// The sum is taken before E990's own line is written, and the added 1 counts that line. For
// example, with E001 1, E020 3, E025 5 and every other counter 0, the block total is 10.
void BlocoE::pRegistroE990() {
    auto& q = ctx_.qt;
    q.iQt_BlocoE = q.iQt_E001 + q.iQt_E020 + q.iQt_E025 + q.iQt_E050 + q.iQt_E055 + q.iQt_E060 +
                   q.iQt_E065 + q.iQt_E100 + q.iQt_E105 + q.iQt_E120 + q.iQt_E990 + 1;
    ctx_.Registro(q.iQt_E990, "E990", {std::to_string(q.iQt_BlocoE)});
    ctx_.GaugeProgresso.Avanca();
}

}  // namespace fiscalis
