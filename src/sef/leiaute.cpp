#include "sef/leiaute.h"

#include <unordered_map>

namespace fiscalis {

namespace {

// Field builders, so that each record below reads as its layout does.
CampoLeiaute T(std::string_view nome, int tamanho = 0) {
    // Text field; with no length given, the third member stays 0.
    return {nome, Forma::Texto, tamanho};
}
CampoLeiaute N(std::string_view nome, int tamanho = 0) {
    // Integer field; the optional length is the same third member as in T.
    return {nome, Forma::Inteiro, tamanho};
}
CampoLeiaute V(std::string_view nome) {
    return {nome, Forma::Valor};
}
// Here the third member carries decimals, not a length. QTD in C300, C560 and C610 passes 2, while
// VL_UNIT and QTD in H030 pass 4.
CampoLeiaute Q(std::string_view nome, int decimais) {
    return {nome, Forma::Decimal, decimais};
}
CampoLeiaute D(std::string_view nome) {
    return {nome, Forma::Data};
}
// The allowed values come as one space-separated list, such as kSimNao, or a single token like
// "LFPD" in record 0000 or "2000" for COD_VER.
CampoLeiaute L(std::string_view nome, std::string_view lista) {
    return {nome, Forma::Lista, 0, false, lista};
}
// Any other form (Cnpj, Cpf, Chave, Municipio, Lancamento and so on) with neither length nor list.
CampoLeiaute F(std::string_view nome, Forma forma) {
    return {nome, forma};
}
// A CFOP field that also takes `outros` (a cancelled line's "0000").
CampoLeiaute C(std::string_view nome, std::string_view outros) {
    return {nome, Forma::Cfop, 0, false, outros};
}
// X is the only builder that sets the fourth member true. It has an empty name and Forma::Vazio,
// and holds a position so that the numbered fields after it keep their numbers.
CampoLeiaute X() {
    return {"", Forma::Vazio, 0, true};
}

// Each space-separated token is one value that L accepts.
constexpr std::string_view kUFs =
    "AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO EX";
constexpr std::string_view kModelos =
    "01 1B 02 2D 2E 04 06 07 08 8B 09 10 11 13 14 15 16 17 18 20 21 22 23 24 25 26 27 28 29 55 "
    "57 59 60 63 65 66 67";
constexpr std::string_view kSituacoes = "00 01 02 03 04 05 06 07 08 80 81 90";
constexpr std::string_view kSimNao = "0 1";
constexpr std::string_view kPagamento = "0 1 2";

// Short names for the two Referencia values most records pass to Ref.
const auto kParticipante = Referencia::Participante;
const auto kItem = Referencia::Item;

// Records are pushed in file order. The lambdas capture r by reference, so the order of the calls
// below is the order of the list.
std::vector<RegistroLeiaute> Registros() {
    std::vector<RegistroLeiaute> r;
    const auto abertura = [&](std::string_view codigo) {
        // Each block opens with a record of one field, IND_MOV, taking 0 or 1.
        r.push_back({codigo, {L("IND_MOV", kSimNao)}});
    };
    const auto encerramento = [&](std::string_view codigo) {
        // Each block closes with a single QTD_LIN field, and so do 9990 and 9999.
        r.push_back({codigo, {N("QTD_LIN")}});
    };
    // C020 and E020 open alike: the document, its participant, model, situation,
    // series, number, access key and dates, the key agreeing with fields 5, 7 and 8.
    const auto documento = [&](std::string_view codigo, int tamanhoSerie,
                               std::vector<CampoLeiaute> resto) {
        // The ten shared fields come first and resto is appended after them, so the positions set
        // below hold for both C020 and E020.
        RegistroLeiaute d{
            codigo,
            {L("IND_OPER", kSimNao), L("IND_EMIT", kSimNao), T("COD_PART", 8).Ref(kParticipante),
             L("COD_MOD", kModelos), L("COD_SIT", kSituacoes), T("SER", tamanhoSerie).Opcional(),
             N("NUM_DOC", 9), F("CHV_NFE", Forma::Chave).Opcional(), D("DT_EMIS").Opcional(),
             D("DT_DOC").Opcional().DoPeriodo()}};
        d.campos.insert(d.campos.end(), resto.begin(), resto.end());
        // With the record code as field 1, the count runs IND_OPER 2, IND_EMIT 3, COD_PART 4,
        // COD_MOD 5, COD_SIT 6, SER 7 and NUM_DOC 8.
        d.campoModelo = 5;
        d.campoSerie = 7;
        d.campoNumero = 8;
        r.push_back(std::move(d));
    };

    // Block 0.
    {
        // 0000 is built as a named value so that campoUF can be set before it is stored. COD_CTD
        // accepts 91, 20 or 21, and three X() placeholders hold unused positions.
        RegistroLeiaute r0000{
            "0000",
            {L("LFPD", "LFPD"), D("DT_INI"), D("DT_FIN"), T("NOME", 100),
             F("CNPJ", Forma::Cnpj).Opcional(), L("UF", kUFs),
             F("IE", Forma::InscricaoEstadual).Opcional(), F("COD_MUN", Forma::Municipio),
             T("IM").Opcional(), X(), X(), L("COD_VER", "2000"), L("COD_FIN", kSimNao),
             L("COD_CTD", "91 20 21"), T("PAIS"), T("FANTASIA").Opcional(), X(),
             F("CPF", Forma::Cpf).Opcional(), X()}};
        // Counting REG 1, LFPD 2, DT_INI 3, DT_FIN 4, NOME 5, CNPJ 6 puts UF at 7.
        r0000.campoUF = 7;
        r.push_back(std::move(r0000));
    }
    abertura("0001");
    // In 0005, NOME_RESP and CPF_RESP carry no Opcional, unlike the address and contact fields.
    r.push_back({"0005",
                 {T("NOME_RESP", 100), N("COD_ASSIN", 3).Opcional(), F("CPF_RESP", Forma::Cpf),
                  N("CEP", 8).Opcional(), T("END").Opcional(), T("NUM").Opcional(),
                  T("COMPL").Opcional(), T("BAIRRO", 20).Opcional(), X(), X(),
                  N("FONE", 10).Opcional(), N("FAX", 10).Opcional(), T("EMAIL").Opcional()}});
    // Most of 0030's indicators are one-digit integers; IND_ARQ accepts only 5, 6 or 9, and
    // IND_IPI only 0 or 1.
    r.push_back(
        {"0030",
         {N("IND_ED", 1), L("IND_ARQ", "5 6 9"), N("PRF_ISS", 1), N("PRF_ICMS", 1),
          N("PRF_RIDF", 1), N("PRF_RUDF", 1), N("PRF_LMC", 1), N("PRF_RV", 1), N("PRF_RI", 1),
          N("IND_EC", 1), N("IND_ISS", 1), X(), N("IND_ICMS", 1), N("IND_ST", 1), N("IND_AT", 1),
          L("IND_IPI", kSimNao), L("IND_RI", kSimNao).Opcional()}});
    // Every field may be empty: an accountant never entered is a warning.
    r.push_back({"0100",
                 {T("NOME", 100).Opcional(), N("COD_ASSIN", 3).Opcional(),
                  F("CNPJ", Forma::Cnpj).Opcional(), F("CPF", Forma::Cpf).Opcional(),
                  T("CRC", 10).Opcional(), N("CEP", 8).Opcional(), T("END").Opcional(),
                  T("NUM").Opcional(), T("COMPL").Opcional(), T("BAIRRO").Opcional(),
                  L("UF", kUFs).Opcional(), F("COD_MUN", Forma::Municipio).Opcional(), X(), X(),
                  N("FONE").Opcional(), N("FAX").Opcional(), T("EMAIL").Opcional()}});
    {
        RegistroLeiaute r0150{
            "0150",
            {T("COD_PART", 8), T("NOME", 100), N("COD_PAIS", 5), F("CNPJ", Forma::Cnpj).Opcional(),
             F("CPF", Forma::Cpf).Opcional(), X(), L("UF", kUFs).Opcional(),
             F("IE", Forma::InscricaoEstadual).Opcional(), X(),
             F("COD_MUN", Forma::Municipio).Opcional(), T("IM").Opcional(), X()}};
        // Counting REG 1, COD_PART 2, NOME 3, COD_PAIS 4, CNPJ 5, CPF 6 and the placeholder 7 puts
        // UF at 8.
        r0150.campoUF = 8;
        r.push_back(std::move(r0150));
    }
    // COD_ITEM is limited to 8, the same as the COD_ITEM fields that Ref(kItem) marks in blocks C
    // and H.
    r.push_back({"0200",
                 {T("COD_ITEM", 8), T("DESCR_ITEM"), N("COD_GEN", 2).Opcional(),
                  N("COD_LST", 4).Opcional()}});
    r.push_back(
        {"0400", {T("COD_NAT", 3), T("DESCR_NAT").Opcional(), F("COP", Forma::Lancamento)}});
    // 0450 has a code of length 5 and a text of length 255, both required.
    r.push_back({"0450", {T("COD_INF", 5), T("TXT", 255)}});
    // 0470 is the only block 0 record whose date is marked DoPeriodo.
    r.push_back(
        {"0470",
         {L("COD_MOD", kModelos), T("ECF_CX"), T("ECF_FAB"), T("CRO"), T("CRZ"), T("NUM_DOC"),
          D("DT_DOC").DoPeriodo(), V("VL_DOC"), V("VL_CANC_ICMS"), V("VL_ICMS")}});
    encerramento("0990");

    // Block C.
    abertura("C001");
    // C020 passes 3 as the series length. Its COD_NAT is the only field marked with
    // Referencia::Natureza.
    documento("C020", 3,
              {T("COD_NAT", 3).Ref(Referencia::Natureza), L("IND_PGTO", kPagamento), V("VL_DOC"),
               V("VL_DESC"), V("VL_ACMO"), V("VL_MERC"), V("VL_FRT"), V("VL_SEG"), V("VL_OUT_DA"),
               V("VL_OP_ISS"), V("VL_BC_ICMS"), V("VL_ICMS"), V("VL_BC_ST"), V("VL_ST"), X(),
               V("VL_IPI").Opcional(), X()});
    // In C040 the municipality is required, and VL_ISS_RT alone is optional.
    r.push_back({"C040",
                 {F("COD_MUN_SERV", Forma::Municipio), V("VL_BC_ISS"), V("VL_ISS"), X(),
                  V("VL_ISS_RT").Opcional()}});
    // C300 and E025 are the only records that name a parent code, each naming the record built by
    // documento. Both also pass Sentido::DoPai and 2.
    r.push_back({"C300",
                 {N("NUM_ITEM"),
                  T("COD_ITEM", 8).Ref(kItem),
                  T("UNID").Opcional(),
                  V("VL_UNIT"),
                  Q("QTD", 2),
                  V("VL_DESC_I"),
                  V("VL_ACMO_I"),
                  V("VL_ITEM"),
                  T("COD_NCM").Opcional(),
                  N("CST", 3).Opcional(),
                  F("CFOP", Forma::Cfop),
                  V("VL_BC_ICMS_I"),
                  V("ALIQ_ICMS").Opcional(),
                  V("VL_ICMS_I"),
                  V("VL_BC_ST_I"),
                  V("ALIQ_ST").Opcional(),
                  V("VL_ICMS_ST_I"),
                  V("VL_BC_IPI").Opcional(),
                  V("ALIQ_IPI").Opcional(),
                  V("VL_IPI_I").Opcional()},
                 Sentido::DoPai,
                 2,
                 "C020"});
    // C310 starts with a placeholder, so VL_BC_ISS_I is its field 3.
    r.push_back({"C310", {X(), V("VL_BC_ISS_I"), V("ALIQ_ISS"), V("VL_ISS_I")}});
    // C550 identifies a document by SER, SUB and NUM_DOC up to 9, with the consumer's CPF and CNPJ
    // both optional.
    r.push_back({"C550",
                 {F("CPF_CONS", Forma::Cpf).Opcional(), F("CNPJ_CONS", Forma::Cnpj).Opcional(),
                  L("COD_MOD", kModelos), L("COD_SIT", kSituacoes), T("SER").Opcional(),
                  T("SUB").Opcional(), N("NUM_DOC", 9), D("DT_DOC").DoPeriodo(),
                  F("COP", Forma::Lancamento), V("VL_DOC"), V("VL_DESC"), V("VL_ACMO"),
                  V("VL_MERC"), V("VL_BC_ICMS"), V("VL_ICMS"), X()}});
    // C560 and C610 are item records passed Sentido::Saida. C560 has no ISN, NT or ST values,
    // which C610 adds.
    r.push_back(
        {"C560",
         {N("NUM_ITEM"), T("COD_ITEM", 8).Ref(kItem), T("UNID").Opcional(), V("VL_UNIT"),
          Q("QTD", 2), V("VL_DESC_I"), V("VL_ACMO_I"), V("VL_ITEM"), N("CST", 3).Opcional(),
          F("CFOP", Forma::Cfop), V("VL_BC_ICMS_I"), V("ALIQ_ICMS").Opcional(), V("VL_ICMS_I")},
         Sentido::Saida});
    // C600 carries the same ECF_CX, ECF_FAB, CRO and CRZ texts as 0470 and E060, with NUM_DOC as
    // text rather than N.
    r.push_back({"C600",
                 {F("CPF_CONS", Forma::Cpf).Opcional(),
                  F("CNPJ_CONS", Forma::Cnpj).Opcional(),
                  L("COD_MOD", kModelos),
                  L("COD_SIT", kSituacoes),
                  T("ECF_CX"),
                  T("ECF_FAB"),
                  T("CRO"),
                  T("CRZ"),
                  T("NUM_DOC"),
                  D("DT_DOC").DoPeriodo(),
                  F("COP", Forma::Lancamento),
                  V("VL_DOC"),
                  V("VL_CANC"),
                  V("VL_DESC"),
                  V("VL_ACMO"),
                  V("VL_OP_ISS"),
                  V("VL_BC_ICMS"),
                  V("VL_ICMS"),
                  V("VL_ISN"),
                  V("VL_NT"),
                  V("VL_ST")}});
    r.push_back({"C605",
                 {V("VL_CANC_ICMS"), V("VL_DESC_ICMS"), V("VL_ACMO_ICMS"), V("VL_CANC_ISS"),
                  V("VL_DESC_ISS"), V("VL_ACMO_ISS"), V("VL_CANC_ISN")}});
    // C610 and E025 use C for CFOP, so "0000" is accepted besides a CFOP. Every other CFOP field
    // uses F with Forma::Cfop alone.
    r.push_back({"C610",
                 {N("NUM_ITEM"), T("COD_ITEM", 8).Ref(kItem), T("UNID").Opcional(), V("VL_UNIT"),
                  Q("QTD", 2), V("VL_DESC_I"), V("VL_ACMO_I"), V("VL_ITEM"), N("CST", 3).Opcional(),
                  C("CFOP", "0000"), V("VL_BC_ICMS_I"), V("ALIQ_ICMS"), V("VL_ICMS_I"),
                  V("VL_ISN_I"), V("VL_NT_I"), V("VL_ST_I")},
                 Sentido::Saida});
    // C615 holds only values, with no optional field.
    r.push_back({"C615",
                 {V("VL_CANC_ICMS_I"), V("ALIQ_CANC"), V("VL_ICMS_CANC"), V("VL_CANC_ISN_I"),
                  V("VL_CANC_NT_I")}});
    encerramento("C990");

    // Block E.
    abertura("E001");
    // E020 reuses the document head with series length 0, the same as a T field given no length.
    // Its tail uses X() to keep the places of fields it does not describe.
    documento("E020", 0,
              {X(), F("COP", Forma::Lancamento), X(), L("IND_PGTO", kPagamento), V("VL_CONT"),
               V("VL_OP_ISS"), V("VL_BC_ICMS"), V("VL_ICMS"), V("VL_ICMS_ST"), X(), X(), X(), X(),
               X(), V("VL_BC_IPI").Opcional(), V("VL_IPI").Opcional(), X(), X(), X()});
    // IND_PETR accepts only "0" and is optional.
    r.push_back({"E025",
                 {V("VL_CONT_P"), V("VL_OP_ISS_P"), C("CFOP", "0000"), V("VL_BC_ICMS_P"),
                  V("ALIQ_ICMS").Opcional(), V("VL_ICMS_P"), V("VL_BC_ST_P"), V("VL_ICMS_ST_P"),
                  X(), X(), V("VL_BC_IPI_P").Opcional(), V("VL_IPI_P").Opcional(), X(), X(),
                  L("IND_PETR", "0").Opcional(), X()},
                 Sentido::DoPai,
                 2,
                 "E020"});
    // E050 covers a range of numbers, from NUM_DOC_INI to NUM_DOC_FIN, each an integer of up to 9.
    r.push_back({"E050",
                 {L("COD_MOD", kModelos), X(), T("SER").Opcional(), X(), N("NUM_DOC_INI", 9),
                  N("NUM_DOC_FIN", 9), D("DT_DOC").DoPeriodo(), F("COP", Forma::Lancamento), X(),
                  V("VL_CONT"), V("VL_BC_ICMS"), V("VL_ICMS"), X(), X(), X()}});
    r.push_back({"E055",
                 {V("VL_CONT_P"), F("CFOP", Forma::Cfop), V("VL_BC_ICMS_P"),
                  V("ALIQ_ICMS").Opcional(), V("VL_ICMS_P"), X(), X(), X()},
                 Sentido::Saida});
    // Unlike E050, E060 gives its document range as T fields, with grand totals GT_INI and GT_FIN
    // as values.
    r.push_back({"E060",
                 {L("COD_MOD", kModelos),
                  T("ECF_CX"),
                  T("ECF_FAB"),
                  T("CRO"),
                  T("CRZ"),
                  D("DT_DOC").DoPeriodo(),
                  T("NUM_DOC_INI"),
                  T("NUM_DOC_FIN"),
                  V("GT_INI"),
                  V("GT_FIN"),
                  V("VL_BRT"),
                  V("VL_CANC_ICMS"),
                  V("VL_DESC_ICMS"),
                  V("VL_ACMO_ICMS"),
                  V("VL_OP_ISS"),
                  V("VL_LIQ"),
                  V("VL_BC_ICMS"),
                  V("VL_ICMS"),
                  V("VL_ISN"),
                  V("VL_NT"),
                  V("VL_ST"),
                  X()}});
    // E055 and E065 are passed Sentido::Saida. E065 lists CFOP first and requires ALIQ_ICMS, which
    // E055 leaves optional.
    r.push_back({"E065",
                 {F("CFOP", Forma::Cfop), V("VL_CONT_P"), V("ALIQ_ICMS"), V("VL_ICMS_P"), X()},
                 Sentido::Saida});
    // Single-value lists fix IND_OPER to "0" and IND_EMIT to "1"; DT_EMIS is required here, unlike
    // in documento.
    r.push_back({"E100",
                 {L("IND_OPER", "0"),
                  L("IND_EMIT", "1"),
                  T("COD_PART", 8).Ref(kParticipante),
                  X(),
                  L("COD_MOD", kModelos),
                  L("COD_SIT", kSituacoes),
                  X(),
                  T("SER").Opcional(),
                  X(),
                  X(),
                  N("NUM_DOC", 9),
                  L("IND_PGTO", kPagamento),
                  D("DT_EMIS"),
                  D("DT_DOC").DoPeriodo(),
                  F("COP", Forma::Lancamento),
                  X(),
                  V("VL_CONT"),
                  X(),
                  V("VL_BC_ICMS"),
                  V("VL_ICMS"),
                  X(),
                  X(),
                  X(),
                  X()}});
    // E105 and E120 are the records passed Sentido::Entrada.
    r.push_back({"E105",
                 {V("VL_CONT_P"), V("VL_OP_ISS_P"), F("CFOP", Forma::Cfop), V("VL_BC_ICMS_P"),
                  V("ALIQ_ICMS"), V("VL_ICMS_P"), V("VL_ICMS_ST_P"), X(), X(), X()},
                 Sentido::Entrada});
    {
        // E120 is built outside documento because placeholders after COD_PART and SER shift its
        // fields: REG 1, IND_OPER 2, IND_EMIT 3, COD_PART 4, X 5, COD_MOD 6, COD_SIT 7, SER 8, X
        // 9, NUM_DOC 10.
        RegistroLeiaute e120{"E120",
                             {L("IND_OPER", "0"),
                              L("IND_EMIT", "1"),
                              T("COD_PART", 8).Ref(kParticipante),
                              X(),
                              L("COD_MOD", kModelos),
                              L("COD_SIT", kSituacoes),
                              T("SER").Opcional(),
                              X(),
                              N("NUM_DOC", 9),
                              F("CHV_CTE", Forma::Chave).Opcional(),
                              D("DT_EMIS"),
                              D("DT_DOC").DoPeriodo(),
                              F("COP", Forma::Lancamento),
                              X(),
                              X(),
                              V("VL_CONT"),
                              F("CFOP", Forma::Cfop),
                              V("VL_BC_ICMS"),
                              V("ALIQ_ICMS"),
                              V("VL_ICMS"),
                              V("VL_ST"),
                              X(),
                              X(),
                              X()},
                             Sentido::Entrada};
        e120.campoModelo = 6;
        e120.campoSerie = 8;
        e120.campoNumero = 10;
        r.push_back(std::move(e120));
    }
    encerramento("E990");

    // Block H.
    abertura("H001");
    // IND_DT accepts 0 to 3; eight placeholders follow VL_ESTQ.
    r.push_back({"H020",
                 {L("IND_DT", "0 1 2 3"), D("DT_INV"), V("VL_ESTQ"), X(), X(), X(), X(), X(), X(),
                  X(), X()}});
    // H030 lists VL_UNIT and QTD with four decimals each. Its COD_NCM is optional, while H060
    // requires it.
    r.push_back({"H030",
                 {L("IND_POSSE", "0 1 2"), T("COD_PART", 8).Ref(kParticipante), N("IND_ITEM", 2),
                  T("COD_NCM").Opcional(), T("COD_ITEM", 8).Ref(kItem), T("UNID").Opcional(),
                  Q("VL_UNIT", 4), Q("QTD", 4), V("VL_ITEM"), X(), X(), X(), X(), X(), X()}});
    // H040, H050 and H060 each pair one grouping field (IND_POSSE, IND_ITEM, COD_NCM) with its
    // subtotal.
    r.push_back({"H040", {L("IND_POSSE", "0 1 2"), V("VL_SUBTOT")}});
    r.push_back({"H050", {N("IND_ITEM", 2), V("VL_SUBTOT")}});
    r.push_back({"H060", {T("COD_NCM"), V("VL_SUBTOT")}});
    encerramento("H990");

    // Block 9.
    abertura("9001");
    // 9900 pairs a code of length 4 with an integer count.
    r.push_back({"9900", {T("REG_BLC", 4), N("QTD_REG_BLC")}});
    encerramento("9990");
    encerramento("9999");
    return r;
}

}  // namespace

// Registros runs only on the first call; later calls return the same list, whose addresses
// LeiauteDoRegistro keeps.
const std::vector<RegistroLeiaute>& TodosOsRegistros() {
    static const std::vector<RegistroLeiaute> registros = Registros();
    return registros;
}

const RegistroLeiaute* LeiauteDoRegistro(std::string_view codigo) {
    static const auto& registros = TodosOsRegistros();
    // Keys are each record's codigo and values point into the static list, which is not changed
    // after it is built. If a code were listed twice, emplace would keep the first.
    static const std::unordered_map<std::string_view, const RegistroLeiaute*> indice = [] {
        std::unordered_map<std::string_view, const RegistroLeiaute*> i;
        for (const auto& r : registros) i.emplace(r.codigo, &r);
        return i;
    }();
    // An unknown code gives nullptr, which CamposDoRegistro turns into -1.
    const auto it = indice.find(codigo);
    return it == indice.end() ? nullptr : it->second;
}

// Counts the listed fields without the record code: "0001" gives 1, "9900" gives 2 and "0450"
// gives 2.
int CamposDoRegistro(std::string_view codigo) {
    const auto* r = LeiauteDoRegistro(codigo);
    return r ? static_cast<int>(r->campos.size()) : -1;
}

}  // namespace fiscalis
