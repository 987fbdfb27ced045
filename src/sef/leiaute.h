// The records of the three file kinds as data: for every record type the
// program writes, its fields in order with their form, whether they may be
// empty and what they refer to. The file checker reads it, and the record
// output checks every line's field count against it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace fiscalis {

enum class Forma : std::uint8_t {
    Texto,              // up to `tamanho` characters (0: the layout sets no limit)
    Inteiro,            // digits only, up to `tamanho` of them (0: no limit)
    Valor,              // an amount: digits, "," and two decimals; may be negative
    Decimal,            // a quantity or unit value: digits, "," and `tamanho` decimals
    Data,               // ddmmyyyy, a day that exists, after 1899
    Lista,              // one of the blank-separated values of `lista`
    Cnpj,               // 14 digits with their check digits
    Cpf,                // 11 digits with their check digits
    Chave,              // NF-e/CT-e access key: 44 digits, check digit, agrees with the record
    Municipio,          // IBGE code: 7 digits with its check digit
    Cfop,               // a CFOP of the program's table, first digit by the document's direction
    Lancamento,         // an entry code of the CFOP table (EA10 ... SP99, OP00)
    InscricaoEstadual,  // check digits verified when the record's state is PE
    Vazio,              // always empty in this program's files
};

// What a code field points at: the line of that code must exist in block 0.
enum class Referencia : std::uint8_t { Nenhuma, Participante, Item, Natureza };

struct CampoLeiaute {
    std::string_view nome{};
    Forma forma = Forma::Texto;
    int tamanho = 0;
    bool opcional = false;
    // Lista: the values allowed; Cfop: values allowed besides the table's.
    std::string_view lista{};
    Referencia referencia = Referencia::Nenhuma;
    bool doPeriodo = false;  // a date the layout expects inside the file's period

    CampoLeiaute Opcional() const {
        auto c = *this;
        c.opcional = true;
        return c;
    }
    CampoLeiaute DoPeriodo() const {
        auto c = *this;
        c.doPeriodo = true;
        return c;
    }
    CampoLeiaute Ref(Referencia r) const {
        auto c = *this;
        c.referencia = r;
        return c;
    }
};

// Which way a record's CFOPs must point: their first digit is 1, 2 or 3 for
// entries and 5, 6 or 7 for exits.
enum class Sentido : std::uint8_t {
    Nenhum,
    Entrada,
    Saida,
    DoCampo,  // by the record's own field `campoSentido`: "0" entry, "1" exit
    DoPai,    // by that field of the last `pai` line before it
};

struct RegistroLeiaute {
    std::string_view codigo{};
    std::vector<CampoLeiaute> campos{};  // field 2 onwards; field 1 is the code
    Sentido sentido = Sentido::Nenhum;
    int campoSentido = 0;    // layout number of the direction field (here or in `pai`)
    std::string_view pai{};  // for Sentido::DoPai
    // Layout numbers of the fields an access key must agree with (0: none).
    int campoModelo = 0, campoSerie = 0, campoNumero = 0;
    // Layout number of the state field whose "PE" has the IE checked (0: none).
    int campoUF = 0;

    // The field of layout number `n` (2 onwards).
    const CampoLeiaute& Campo(int n) const { return campos[static_cast<std::size_t>(n - 2)]; }
};

// Every record type the program writes, block by block.
const std::vector<RegistroLeiaute>& TodosOsRegistros();

// The description of `codigo`, or nullptr for a code the program never writes.
const RegistroLeiaute* LeiauteDoRegistro(std::string_view codigo);

// Number of fields after the record code, or -1 for an unknown code.
int CamposDoRegistro(std::string_view codigo);

}  // namespace fiscalis
