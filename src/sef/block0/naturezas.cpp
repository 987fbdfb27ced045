/*
 * Writes records 0400, 0450 and 0470 of block 0 from the period's ERP rows, each record inside
 * ctx_.Protegido, so that a failure only adds the record to the run's errors. 0400 and 0450 pass
 * every line through CodigosUnicos, so a code is written once. pRegistro0450 walks its rows one
 * document at a time and, after each document, calls pRegistro0470, which selects that document's
 * coupons from filhos0470_. For that reason filhos0470_ is opened before the loop, and the 0450
 * statement's order by ID_NOTA keeps a document's notes together.
 */
#include "sef/block0/naturezas.h"

#include "sef/block0/cfop.h"
#include "sef/block0/codigos_unicos.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

// The coupons linked to a sales document (0470), read for the period's
// documents at once (see sef/filhos.h); a document's own date is the period's,
// as in V_EFD_0450.
constexpr TextoDosFilhos k0470 = {
    "tif.fabricacao, tif.caixa, tcu.coo, tcu.dt_cupom, trz.cro, trz.crz, tcu.vlr_total, "
    "sum(tci.vlr_icm) as VLR_ICMS from tb_cupom_nfvenda tcuv inner join tb_cupom tcu on "
    "tcuv.id_cupom = tcu.id_cupom inner join tb_nfvenda tnv on tnv.id_nfvenda = tcuv.id_nfvenda "
    "inner join tb_ifs tif on tif.id_ifs = tcu.id_ifs inner join tb_reducaoz trz on trz.id_ifs = "
    "tif.id_ifs inner join tb_cupom_item tci on tcu.id_cupom = tci.id_cupom",
    "tnv.id_nfvenda||'V' as ID_NOTA",
    "tnv.id_nfvenda",
    "tnv.id_nfvenda||'V' = cast(? as varchar(64))",
    " and trz.dt_movto = tcu.dt_cupom",
    "tif.fabricacao, tif.caixa, tcu.coo, tcu.dt_cupom, trz.cro, trz.crz, tcu.vlr_total"};

}  // namespace

void Naturezas::pRegistro0400() {
    const bool ok = ctx_.Protegido("0400", [&] {
        auto& q = QRYREG0400;
        AbreConsulta(q,
                     "select COD_NAT, DESCR_NAT, COD_MOD, CFOP from V_SEF_0400 where DATA "
                     "between " +
                         ctx_.Periodo() +
                         "and COD_NAT <> 0 and ((COD_MOD <> '28') and (COD_MOD <> '29') and "
                         "(COD_MOD <> '65')) group by COD_NAT, DESCR_NAT, COD_MOD, CFOP order "
                         "by COD_NAT, DESCR_NAT, COD_MOD, CFOP");
        // One line per nature, from the first of its rows. A nature used with
        // several CFOPs is usual; two descriptions of one code are not.
        CodigosUnicos codigos(ctx_, "0400", "natureza",
                              "natureza de operação com duas descrições no ERP; foi gravada a "
                              "primeira");
        for (; !q.Fim(); q.Proximo()) {
            // Zero-pads the nature to three places, so "7" becomes "007".
            const std::string codigo = Direita("000" + q.Coluna("COD_NAT").Texto(), 3);
            const std::string descricao = q.Coluna("DESCR_NAT").Texto();
            // Only code and description are compared, so one nature with several models or CFOPs
            // is not reported. The CFOP class comes from the nature's first row, the lowest by
            // description, model and CFOP.
            if (codigos.Novo(codigo, {codigo, descricao}))
                ctx_.Registro(ctx_.qt.iQt_0400, "0400",
                              {codigo, descricao, ClassificaCFOP(q.Coluna("CFOP").Texto())});
        }
    });
    if (!ok) ctx_.AcrescentaErro("0400");
}

void Naturezas::pRegistro0450() {
    const bool ok = ctx_.Protegido("0450", [&] {
        auto& q = QRYREG0450;
        const std::string filtro =
            "where DATA between " + ctx_.Periodo() + "and COD_MODELO <> '65' ";
        // The count comes first because the gauge's size must be known before the rows are walked.
        // The same filter keeps the count and the rows in step.
        AbreConsulta(q, "select count(COD_INF) as QTD from V_EFD_0450 " + filtro);
        ctx_.IniciaEtapa("Concluindo geração das tabelas do contribuinte...",
                         static_cast<int>(q.Coluna("QTD").Inteiro()));
        AbreConsulta(q, "select C_V, ID_NOTA, COD_INF, DESCR_CMPL from V_EFD_0450 " + filtro +
                            "order by ID_NOTA, COD_INF ");
        // The coupons of every document issued in the period are read here, keyed by the text
        // ID_NOTA that k0470 builds. They are then matched as text against each 0450 row's
        // ID_NOTA.
        filhos0470_.Abre(k0470, "tnv.dt_emissao between " + ctx_.Periodo(), ctx_.p.consultasPorPai);
        // Documents whose first note has one code share it.
        CodigosUnicos codigos(ctx_, "0450", "informação complementar",
                              "informação complementar com dois textos no ERP; foi gravado o "
                              "primeiro");
        while (!q.Fim()) {
            // One document: its notes joined, under the code of its first note.
            const std::string nota = q.Coluna("ID_NOTA").Texto();
            // The code is C_V followed by the note code's digits padded to four places. For
            // example, C_V "A" and COD_INF "12" give "A0012".
            const std::string codigo =
                q.Coluna("C_V").Texto() +
                Direita("00000" + SomenteNumeros(q.Coluna("COD_INF").Texto()), 4);
            std::string texto;
            // The inner loop moves the query itself, so the outer loop never calls Proximo, and
            // the gauge advances once per row.
            while (!q.Fim() && q.Coluna("ID_NOTA").Texto() == nota) {
                texto += q.Coluna("DESCR_CMPL").Texto() + " ";
                q.Proximo();
                ctx_.GaugeProgresso.Avanca();
            }
            // A bar would split the pipe-separated line, so bars become spaces before the text is
            // cut to 255 characters.
            texto = Esquerda(Substitui(texto, "|", " "), 255);
            // A text under ten characters gives no 0450 line, but the document's 0470 lines are
            // still written.
            if (ContaCaracteres(texto) >= 10) {
                const std::vector<std::string> campos = {codigo, TiraEspacos(texto)};
                if (codigos.Novo(codigo, campos)) ctx_.Registro(ctx_.qt.iQt_0450, "0450", campos);
            }
            pRegistro0470(nota);
            ctx_.ProcessaMensagens();
        }
        ctx_.GaugeProgresso.Avanca();
    });
    if (!ok) ctx_.AcrescentaErro("0450");
}

void Naturezas::pRegistro0470(const std::string& sID_Nota) {
    auto& q = QRYREG0470;
    // The fields are read from QRYREG0470 because filhos0470_ was built on that query and steps
    // through it.
    for (filhos0470_.Seleciona(sID_Nota); filhos0470_.Tem(); filhos0470_.Proximo()) {
        const Moeda icms = q.Coluna("VLR_ICMS").Moeda();
        // The ICMS sum goes to one of the last two fields. A negative sum goes to the first, made
        // positive, with zero in the second; otherwise zero goes to the first. For example, −1.50
        // gives 1.50 and zero, and 2.00 gives zero and 2.00.
        ctx_.Registro(ctx_.qt.iQt_0470, "0470",
                      {"2D", q.Coluna("CAIXA").Texto(), q.Coluna("FABRICACAO").Texto(),
                       q.Coluna("CRO").Texto(), q.Coluna("CRZ").Texto(), q.Coluna("COO").Texto(),
                       q.Coluna("DT_CUPOM").Data().FormataDDMMAAAA(),
                       FormataValor(q.Coluna("VLR_TOTAL").Moeda()),
                       FormataValor(icms < Moeda() ? -icms : Moeda()),
                       FormataValor(icms < Moeda() ? Moeda() : icms)});
    }
}

}  // namespace fiscalis
