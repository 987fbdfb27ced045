/*
 * Writes block 0, the file's opening block. pRegistro0000 must run first: it opens QRYEMITENTE,
 * which 0005 and the declarant's 0150 read again, and it fills sCNPJ, sCPF and sIE in the context.
 * A failed read or an empty view throws ErroGeracao, which ends the run. A failure inside a
 * guarded section is only recorded, and the following lines are still written. The kind of file
 * picks which reference tables follow, and 0990 closes with the block's line count.
 */
#include "sef/bloco0.h"

#include "util/ini.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

constexpr const char* kSQLEmitente =
    "Select NOME, CNPJ, UF, INSC_ESTAD, INSC_MUNIC, ID_CIDADE, NOME_FANTA, CONTATO, END_CEP, "
    "END_TIPO, END_LOGRAD, END_NUMERO, END_COMPLE, END_BAIRRO, DDD_COMER||' '||FONE_COMER as "
    "FONE, DDD_FAX||' '||FONE_FAX as FAX, EMAIL_CONT from V_EMITENTE";

}  // namespace

Bloco0::Bloco0(ContextoGeracao& ctx)
    : ctx_(ctx),
      QRYEMITENTE(ctx.conexao, "QRYEMITENTE"),
      participantes_(ctx),
      itens_(ctx),
      naturezas_(ctx) {}

void Bloco0::pBlocoZero(const std::string& sArq) {
    // The description of the run's type supplies the content code for 0000 and the file indicator
    // for 0030.
    const auto& d = Descricao(ctx_.p.tipo);
    pRegistro0000(d.codigoConteudo);
    pRegistro0001();
    pRegistro0005();
    pRegistro0030(d.indicadorArquivo);
    pRegistro0100();
    // The inventory file names only the declarant as participant. The SEF file has no 0200 items,
    // and the inventory file has no 0400 or 0450 lines.
    if (sArq == "INV")
        pRegistro0150Declarante();
    else
        participantes_.pRegistro0150();
    if (sArq != "SEF") itens_.pRegistro0200();
    if (sArq != "INV") {
        naturezas_.pRegistro0400();
        naturezas_.pRegistro0450();
    }
    pRegistro0990();
}

void Bloco0::pRegistro0000(const std::string& sCod) {
    ctx_.Etapa("Gerando dados de abertura do arquivo...");
    ctx_.GaugeProgresso.DefineMaximo(5);
    ctx_.ProcessaMensagens();
    // A file without its declarant can never be sent: no file at all.
    if (!AbreConsulta(QRYEMITENTE, kSQLEmitente)) {
        const auto& problemas = ctx_.conexao.Problemas();
        // When the connection recorded problems, the last one's message is appended in
        // parentheses. Otherwise the message ends with a plain period.
        throw ErroGeracao(
            "A empresa declarante não foi encontrada: a leitura da visão V_EMITENTE falhou" +
            (problemas.empty() ? std::string(".") : " (" + problemas.back().mensagem + ")."));
    }
    if (QRYEMITENTE.Fim())
        throw ErroGeracao(
            "A empresa declarante não foi encontrada: a visão V_EMITENTE não tem nenhuma linha. "
            "Cadastre o emitente no ERP e gere o arquivo de novo.");
    const bool ok = ctx_.Protegido("0000", [&] {
        const std::string cnpj = QRYEMITENTE.Coluna("CNPJ").Texto();
        // The CNPJ column can hold either document. Fewer than 12 digits, as with an 11-digit CPF,
        // makes it sCPF; a 14-digit CNPJ goes to sCNPJ. Both fields are written from these
        // members.
        if (SomenteNumeros(cnpj).size() < 12)
            ctx_.sCPF = cnpj;
        else
            ctx_.sCNPJ = cnpj;
        ctx_.sIE = SomenteNumeros(QRYEMITENTE.Coluna("INSC_ESTAD").Texto());
        ctx_.Registro(
            ctx_.qt.iQt_0000, "0000",
            {"LFPD", ctx_.p.dtpInicial.FormataDDMMAAAA(), ctx_.p.DataFinal().FormataDDMMAAAA(),
             QRYEMITENTE.Coluna("NOME").Texto(), SomenteNumeros(ctx_.sCNPJ),
             QRYEMITENTE.Coluna("UF").Texto(), ctx_.sIE, QRYEMITENTE.Coluna("ID_CIDADE").Texto(),
             SomenteNumeros(QRYEMITENTE.Coluna("INSC_MUNIC").Texto()), "", "", "2000",
             std::to_string(ctx_.p.cbxFinalidade), sCod, "Brasil",
             QRYEMITENTE.Coluna("NOME_FANTA").Texto(), "", SomenteNumeros(ctx_.sCPF), ""});
        ctx_.GaugeProgresso.Avanca();
    });
    // Assigned, not appended. "0000" starts the list that AcrescentaErro later extends as "0000,
    // 0005".
    if (!ok) ctx_.sErros = "0000";
}

void Bloco0::pRegistro0001() {
    ctx_.Registro(ctx_.qt.iQt_0001, "0001", {"0"});
    ctx_.GaugeProgresso.Avanca();
}

void Bloco0::pRegistro0005() {
    // Counted before the guard: a failed 0005 still counts one line.
    ++ctx_.qt.iQt_0005;
    const bool ok = ctx_.Protegido("0005", [&] {
        const auto& q = QRYEMITENTE;
        // Written through fArquivo.Linha, not Registro, so neither the layout check nor the
        // counter increment happens here. The counter was raised above instead.
        ctx_.fArquivo.Linha(
            "0005",
            {ctx_.p.edtResponsavel, Esquerda(ctx_.p.cbxCod_Assinante, 3),
             SomenteNumeros(ctx_.p.medtCPF), SomenteNumeros(q.Coluna("END_CEP").Texto()),
             TiraEspacos(q.Coluna("END_TIPO").Texto() + " " + q.Coluna("END_LOGRAD").Texto()),
             q.Coluna("END_NUMERO").Texto(), q.Coluna("END_COMPLE").Texto(),
             Esquerda(q.Coluna("END_BAIRRO").Texto(), 20), "", "",
             Esquerda(SomenteNumeros(q.Coluna("FONE").Texto()), 10),
             Esquerda(SomenteNumeros(q.Coluna("FAX").Texto()), 10),
             q.Coluna("EMAIL_CONT").Texto()});
        ctx_.GaugeProgresso.Avanca();
    });
    if (!ok) ctx_.AcrescentaErro("0005");
}

void Bloco0::pRegistro0030(const std::string& sInd) {
    const bool inv = ctx_.p.Inventario();
    // Field 17 is filled only for the inventory: "0" when the date indicator is 2 or 3, "1" for
    // any other indicator. Other files leave it empty.
    const std::string f17 =
        inv ? (ctx_.p.cbxIndicadorDTInv == 2 || ctx_.p.cbxIndicadorDTInv == 3 ? "0" : "1") : "";
    ctx_.Registro(ctx_.qt.iQt_0030, "0030",
                  {"1", sInd, "9", "2", "1", "1", "1", "1", inv ? "0" : "1", inv ? "0" : "9", "0",
                   "", "0", "0", "1", std::to_string(ctx_.p.cbxIPI), f17});
    ctx_.GaugeProgresso.Avanca();
}

void Bloco0::pRegistro0100() {
    // The accountant comes from the CONTABILISTA section of SEF.INI in the sAtual directory. Keys
    // that are missing or empty give empty fields.
    const ArquivoIni ini(ctx_.p.sAtual / "SEF.INI");
    const auto le = [&](const char* chave) { return ini.Le("CONTABILISTA", chave); };
    // An empty 0100 is written as the layout has it, but never passes unseen.
    if (TiraEspacos(le("Nome")).empty() && SomenteNumeros(le("CPF")).empty())
        ctx_.Aviso("0100",
                   "Contabilista não informado: o registro 0100 sai vazio (informe-o no botão "
                   "Contabilista)",
                   {});
    else if (SomenteNumeros(le("Municipio")).empty())
        ctx_.Aviso("0100",
                   "Contabilista sem código de município: a cidade \"" + le("Cidade") +
                       "\" não está na tabela de cidades do ERP; o campo sai vazio",
                   {});
    // The line is written whatever the warnings above said, so the block's layout stays the same.
    ctx_.Registro(ctx_.qt.iQt_0100, "0100",
                  {le("Nome"), le("COD_ASS"), SomenteNumeros(le("CNPJ")), SomenteNumeros(le("CPF")),
                   Esquerda(le("CRC"), 10), SomenteNumeros(le("CEP")), le("Endereço"), le("Numero"),
                   le("Complemento"), le("Bairro"), le("Estado"), le("Municipio"), "", "",
                   SomenteNumeros(le("Fone")), SomenteNumeros(le("Fax")), le("Email")});
    ctx_.GaugeProgresso.Avanca();
}

void Bloco0::pRegistro0150Declarante() {
    const auto& q = QRYEMITENTE;
    // The same "0000001E" code that block H uses on every H030 line. The state registration is cut
    // to its first 14 digits.
    ctx_.Registro(
        ctx_.qt.iQt_0150, "0150",
        {"0000001E", TiraEspacos(q.Coluna("NOME").Texto()), "01058", SomenteNumeros(ctx_.sCNPJ),
         SomenteNumeros(ctx_.sCPF), "", q.Coluna("UF").Texto(),
         Esquerda(SomenteNumeros(ctx_.sIE), 14), "", q.Coluna("ID_CIDADE").Texto(),
         SomenteNumeros(q.Coluna("INSC_MUNIC").Texto()), ""});
}

void Bloco0::pRegistro0990() {
    auto& q = ctx_.qt;
    // The +1 is the 0990 line itself. The 0470 counter is summed although this block writes no
    // 0470 line.
    q.iQt_Bloco0 = q.iQt_0000 + q.iQt_0001 + q.iQt_0005 + q.iQt_0030 + q.iQt_0100 + q.iQt_0150 +
                   q.iQt_0200 + q.iQt_0400 + q.iQt_0450 + q.iQt_0470 + 1;
    ctx_.Registro(q.iQt_0990, "0990", {std::to_string(q.iQt_Bloco0)});
    ctx_.GaugeProgresso.Avanca();
}

}  // namespace fiscalis
