/*
 * Writes record 0150 for each participant of the period's documents of the models in kModelos. A
 * count statement first sizes the gauge and ends the step when there is no participant. A second
 * statement reads distinct rows sorted by every column. CodigosUnicos keeps the first line per
 * participant code and reports a code whose rows would give different lines.
 */
#include "sef/block0/participantes.h"
#include "sef/block0/codigos_unicos.h"
#include "sef/campos.h"

#include "util/texto.h"

namespace fiscalis {

namespace {

// The models of every document a file names its participant on: besides the
// invoices, the utility bills and transport documents of block E, whose
// suppliers would otherwise have no 0150 line.
const std::string kModelos =
    "where ((MODELO = '1') or (MODELO = '4') or (MODELO = '8') or (MODELO = '55') or "
    "(MODELO = '57') or (MODELO = '08') or (MODELO = '6') or (MODELO = '06') or "
    "(MODELO = '21') or (MODELO = '22') or (MODELO = '28') or (MODELO = '29')) and DATA between ";

}  // namespace

void Participantes::pRegistro0150() {
    const bool ok = ctx_.Protegido("0150", [&] {
        auto& q = QRYREG0150;
        const std::string periodo = ctx_.Periodo();
        AbreConsulta(q, "select count(distinct COD_PARTICIPANTE) as QTD from V_SEF_0150 " +
                            kModelos + periodo);
        const auto qtd = q.Coluna("QTD").Inteiro();
        ctx_.IniciaEtapa("Gerando dados dos participantes...", static_cast<int>(qtd));
        // The return leaves only the lambda: the record simply has no lines.
        if (qtd <= 0) return;
        AbreConsulta(q,
                     "select distinct COD_PARTICIPANTE, NOME, COD_PAIS, CNPJ, CPF, IE, IM, "
                     "COD_MUN, UF, CEP, ENDERECO, NUM, COMPL, BAIRRO, FONE, FAX from V_SEF_0150 " +
                         kModelos + periodo +
                         " order by COD_PARTICIPANTE, NOME, COD_PAIS, CNPJ, CPF, IE, IM, COD_MUN, "
                         "UF, CEP, ENDERECO, NUM, COMPL, BAIRRO, FONE, FAX");
        CodigosUnicos codigos(ctx_, "0150", "participante",
                              "participante com dois cadastros diferentes no ERP; foi gravado o "
                              "primeiro");
        for (; !q.Fim(); q.Proximo()) {
            const std::string codigo = q.Coluna("COD_PARTICIPANTE").Texto();
            const std::string ie = q.Coluna("IE").Texto();
            const std::string colunaCNPJ = q.Coluna("CNPJ").Texto();
            // By its digits, masked or not, as for the declarant: 14 a CNPJ,
            // 11 a CPF.
            std::string cnpj, cpf;
            // The CNPJ column decides by its digit count. More than eleven digits fill cnpj, so a
            // masked CNPJ of 14 digits goes there; eleven or fewer fill cpf.
            if (std::string digitos = SomenteNumeros(colunaCNPJ); digitos.size() > 11)
                cnpj = std::move(digitos);
            else
                cpf = std::move(digitos);
            // The CPF column is read only when the CNPJ column has no digits at all.
            if (cnpj.empty() && cpf.empty()) cpf = SomenteNumeros(q.Coluna("CPF").Texto());
            // Participant code "0C" takes a fixed name and the state "PE" instead of its row's
            // values.
            const bool inutilizada = codigo == "0C";
            // An IE starting with "ISENT" leaves the field empty; any other IE keeps at most 14 of
            // its digits.
            std::vector<std::string> campos = {
                CodigoOito(codigo),
                inutilizada ? "Cliente nota fiscal inutilizada"
                            : TiraEspacos(q.Coluna("NOME").Texto()),
                Direita("00000" + q.Coluna("COD_PAIS").Texto(), 5),
                cnpj,
                cpf,
                "",
                inutilizada ? "PE" : q.Coluna("UF").Texto(),
                Esquerda(ie, 5) == "ISENT" ? "" : Esquerda(SomenteNumeros(ie), 14),
                "",
                q.Coluna("COD_MUN").Texto(),
                SomenteNumeros(q.Coluna("IM").Texto()),
                ""};
            // The whole line is compared. Rows of one code that differ only in columns the line
            // does not write, such as address or phone, are skipped silently; a difference in a
            // written field is reported once.
            if (!codigos.Novo(campos[0], campos)) continue;
            ctx_.Registro(ctx_.qt.iQt_0150, "0150", campos);
            // Skipped rows do not advance the gauge, only written lines do.
            ctx_.GaugeProgresso.Avanca();
            ctx_.ProcessaMensagens();
        }
    });
    if (!ok) ctx_.AcrescentaErro("0150");
}

}  // namespace fiscalis
