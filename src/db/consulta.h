// Query objects (QRYREG0150, ...): named, re-usable, bound to the connection.
// A statement re-opened with the same text is not prepared again: writers that
// run one statement per parent row pass the parent's values as parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/conexao.h"
#include "util/data.h"
#include "util/moeda.h"

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace fiscalis {

// What the statement says of one of its columns.
struct DescricaoColuna {
    std::string nome;   // upper case
    unsigned tipo = 0;  // SQL_* without the nullable bit
    int escala = 0;
    unsigned tamanho = 0;
    unsigned charset = 0;
    int subtipo = 0;
    unsigned deslocamento = 0;
    unsigned deslocamentoNulo = 0;
    int blob = -1;  // index among the row's blobs
};

// One column of the current row. Valid until the query moves or closes.
class Campo {
  public:
    bool Nulo() const;
    // Text as the program shows it: numbers in the shortest form with "," as
    // decimal point, dates dd/mm/yyyy. Null gives "".
    std::string Texto() const;
    // Exact for every NUMERIC/DECIMAL scale; null gives zero.
    fiscalis::Moeda Moeda() const;
    std::int64_t Inteiro() const;
    // A NUMERIC/DECIMAL value exactly, whatever its scale: the integer count of
    // 10^-`escala` units, with `escala` set to the column's decimals. Null
    // gives zero.
    std::int64_t Escalado(int& escala) const;
    // Null gives the zero date.
    DataHora Data() const;

  private:
    friend class Consulta;
    Campo(const DescricaoColuna& c, const unsigned char* linha, const std::string* blob,
          const std::string& consulta)
        : coluna_(c), linha_(linha), blob_(blob), consulta_(consulta) {}
    const DescricaoColuna& coluna_;
    const unsigned char* linha_;
    const std::string* blob_;
    const std::string& consulta_;
};

class Consulta {
  public:
    Consulta(Conexao& conexao, std::string nome);
    ~Consulta();
    Consulta(const Consulta&) = delete;
    Consulta& operator=(const Consulta&) = delete;

    const std::string& Nome() const { return nome_; }
    const std::string& SQL() const { return sql_; }
    // What the parameters of a statement run once per parent name
    // ("documento", "cupom"), so that a failure says which parent it was.
    void DefineRotulo(std::string rotulo) { rotulo_ = std::move(rotulo); }
    const std::string& Rotulo() const { return rotulo_; }
    Conexao& Conexao_() { return conexao_; }

    // Rows are fetched into memory as the query opens, so that their number is
    // known before the first is read and they can be walked again (the
    // program's client dataset).
    void DefineArmazenaLinhas(bool armazena) { armazena_ = armazena; }

    // Closes, sets the text, opens. `parametros` fill the statement's "?"
    // markers in order, as text the server converts. Throws ErroBanco.
    void Abre(const std::string& sql, const std::vector<std::string>& parametros = {});
    void Fecha();

    bool Aberta() const { return aberta_; }
    // A closed query is at its end and holds no row.
    bool Fim() const { return !aberta_ || fim_; }
    void Proximo();
    // Back to the first row; stored rows only.
    void Primeiro();
    // Number of stored rows.
    std::size_t QuantidadeLinhas() const { return linhas_.size(); }
    // To the stored row `linha` (0 is the first); past the last, at the end.
    void VaiPara(std::size_t linha);

    // A column of the current row by name, without regard to case (the first
    // of equal names). Throws ErroBanco on a closed query, past the end, or for
    // a name the statement does not return.
    Campo Coluna(std::string_view nome) const;
    std::vector<std::string> NomesColunas() const;

    // Called by the connection before its transaction ends or it detaches.
    void LiberaCursor();
    void LiberaRecursos();

  private:
    void Prepara(const std::string& sql);
    void PreparaEntrada(const std::vector<std::string>& parametros);
    bool BuscaLinha();
    void LeBlobs(std::vector<std::string>& destino, const unsigned char* linha);

    Conexao& conexao_;
    std::string nome_;
    std::string sql_;
    std::string rotulo_;
    bool armazena_ = false;
    bool aberta_ = false;
    bool fim_ = true;

    Firebird::IStatement* comando_ = nullptr;
    std::string sqlPreparado_;
    unsigned geracaoPreparada_ = 0;
    Firebird::IMessageMetadata* saida_ = nullptr;
    Firebird::IMessageMetadata* entrada_ = nullptr;
    unsigned entradaCampos_ = 0, entradaTamanho_ = 0;
    std::vector<unsigned char> bufferEntrada_;
    Firebird::IResultSet* cursor_ = nullptr;

    std::vector<DescricaoColuna> colunas_;
    std::vector<unsigned char> linha_;
    std::vector<std::string> blobs_;
    // Stored rows, when armazena_.
    std::vector<std::vector<unsigned char>> linhas_;
    std::vector<std::vector<std::string>> blobsLinhas_;
    std::size_t atual_ = 0;
};

// Closes the query, sets the text and opens it. Never throws: a failure gives
// false and is recorded, with the statement and the server's message, in the
// connection's list of problems.
bool AbreConsulta(Consulta& consulta, const std::string& sql,
                  const std::vector<std::string>& parametros = {});

// The client dataset's step: the rows are read whole, so their number is known
// before the first is used. Failures propagate.
void AbreConsultaCDS(Consulta& consulta, const std::string& sql);

// The server's clock: "D" its date, "H" its time of day in whole seconds,
// anything else date and time. When the statement fails or gives no row, the
// workstation's clock.
DataHora DataHoraServidor(Conexao* conexao, char tipo);

// A date as the text of an SQL date literal, "yyyy-mm-dd"; a zero date takes
// the server's date.
std::string DataSQL(DataHora data, Conexao* conexao);

}  // namespace fiscalis
