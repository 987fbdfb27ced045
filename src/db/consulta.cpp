/*
 * Reads query results from Firebird through its object interface. Consulta prepares a statement on
 * the shared Conexao, binds every parameter as a UTF-8 varying text, and opens a cursor in the
 * connection's current transaction. It then either fetches row by row or, when storing rows,
 * copies each row buffer and its blob texts so that Primeiro and VaiPara can return to them. Campo
 * reads one column of the current row buffer through the offsets taken from the output metadata,
 * and turns it into text, Moeda, an integer or DataHora. Server failures go to Conexao::LancaErro,
 * while AbreConsulta records them as a Problema and lets the run go on.
 */
#include "db/consulta.h"

#include <firebird/Interface.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "db/cliente_firebird.h"
#include "db/erro_banco.h"
#include "util/texto.h"
#include "util/win1252.h"

namespace fiscalis {

namespace {

// Firebird counts days from 17/11/1858; the program from 30/12/1899.
constexpr int kDiferencaEpocas = 15018;
constexpr unsigned kCharsetNone = 0, kCharsetOctets = 1, kCharsetUtf8 = 4, kCharsetWin1252 = 53;

// Copies the bytes rather than casting the pointer, so values at any offset in the message buffer
// are read without alignment assumptions.
template <typename T>
T Le(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Shows a scaled integer with a comma as the decimal separator and no trailing zeros: 12345 at
// scale -2 gives "123,45", 1200 at scale -2 gives "12", and 7 at scale 2 gives "700".
std::string TextoEscalado(std::int64_t valor, int escala) {
    if (escala >= 0) {
        std::string r = std::to_string(valor);
        if (valor != 0) r.append(static_cast<std::size_t>(escala), '0');
        return r;
    }
    const bool negativo = valor < 0;
    // Negates through unsigned arithmetic, so the most negative int64 has no overflow.
    std::string digitos = std::to_string(negativo ? 0ULL - static_cast<unsigned long long>(valor)
                                                  : static_cast<unsigned long long>(valor));
    const std::size_t casas = static_cast<std::size_t>(-escala);
    // Pads with zeros so at least one integer digit is left: -5 at scale -2 becomes "005", then
    // "0" and "05", giving "-0,05".
    if (digitos.size() <= casas) digitos.insert(0, casas - digitos.size() + 1, '0');
    std::string inteiro = digitos.substr(0, digitos.size() - casas);
    std::string fracao = digitos.substr(digitos.size() - casas);
    while (!fracao.empty() && fracao.back() == '0') fracao.pop_back();
    std::string r = inteiro + (fracao.empty() ? "" : "," + fracao);
    return (negativo && r != "0") ? "-" + r : r;
}

bool TipoInteiro(unsigned tipo) {
    return tipo == SQL_SHORT || tipo == SQL_LONG || tipo == SQL_INT64;
}

// Anything other than SHORT and LONG is read as 64 bits, so callers check TipoInteiro first.
std::int64_t LeInteiroBruto(unsigned tipo, const unsigned char* p) {
    switch (tipo) {
        case SQL_SHORT:
            return Le<std::int16_t>(p);
        case SQL_LONG:
            return Le<std::int32_t>(p);
        default:
            return Le<std::int64_t>(p);
    }
}

// Texts of columns without a character set are the ERP's Windows-1252 bytes.
std::string TextoDoBanco(std::string bytes, unsigned charset) {
    if (charset == kCharsetNone || charset == kCharsetOctets || charset == kCharsetWin1252)
        return DeWin1252(bytes);
    return bytes;
}

}  // namespace

// --- Campo -------------------------------------------------------------------

bool Campo::Nulo() const {
    return Le<std::int16_t>(linha_ + coluna_.deslocamentoNulo) != 0;
}

std::string Campo::Texto() const {
    if (Nulo()) return {};
    const unsigned char* p = linha_ + coluna_.deslocamento;
    switch (coluna_.tipo) {
        case SQL_TEXT:
            // CHAR columns come padded to their full length, so trailing spaces are cut; VARCHAR
            // texts keep theirs.
            return TiraEspacosDireita(TextoDoBanco(
                std::string(reinterpret_cast<const char*>(p), coluna_.tamanho), coluna_.charset));
        case SQL_VARYING: {
            // A VARCHAR value starts with a 16-bit byte count, and the text follows it.
            const auto n = Le<std::uint16_t>(p);
            return TextoDoBanco(std::string(reinterpret_cast<const char*>(p + 2), n),
                                coluna_.charset);
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            return TextoEscalado(LeInteiroBruto(coluna_.tipo, p), coluna_.escala);
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            const double v = coluna_.tipo == SQL_FLOAT ? Le<float>(p) : Le<double>(p);
            char buf[64];
            // Keeps 15 significant digits, then swaps the point for a comma to match the integer
            // and NUMERIC texts.
            std::snprintf(buf, sizeof buf, "%.15g", v);
            return Substitui(buf, ".", ",");
        }
        case SQL_TYPE_DATE:
        case SQL_TIMESTAMP:
            // DATE columns are also shown with the hour part, which is midnight for them.
            return Data().FormataBRComHora();
        case SQL_TYPE_TIME: {
            int h, m, s, d;
            Data().DecompoeHora(h, m, s, d);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
            return buf;
        }
        case SQL_BOOLEAN:
            return *p ? "True" : "False";
        case SQL_BLOB:
            return blob_ ? *blob_ : std::string();
        default:
            throw ErroBanco(consulta_ + ": a coluna " + coluna_.nome +
                            " tem um tipo não suportado");
    }
}

fiscalis::Moeda Campo::Moeda() const {
    if (Nulo()) return {};
    const unsigned char* p = linha_ + coluna_.deslocamento;
    // Firebird's scale is negative for decimals (-2 means two places), and DeEscalado takes the
    // positive count.
    if (TipoInteiro(coluna_.tipo))
        return fiscalis::Moeda::DeEscalado(LeInteiroBruto(coluna_.tipo, p), -coluna_.escala);
    if (coluna_.tipo == SQL_DOUBLE) return fiscalis::Moeda::DeDouble(Le<double>(p));
    if (coluna_.tipo == SQL_FLOAT) return fiscalis::Moeda::DeDouble(Le<float>(p));
    // Texts and blobs are parsed as numbers after trimming spaces on both sides.
    if (coluna_.tipo == SQL_TEXT || coluna_.tipo == SQL_VARYING || coluna_.tipo == SQL_BLOB)
        return fiscalis::Moeda::DeTexto(TiraEspacos(Texto()));
    throw ErroBanco(consulta_ + ": a coluna " + coluna_.nome + " não é numérica");
}

std::int64_t Campo::Escalado(int& escala) const {
    // The scale is set before the null check, so a null column still reports its scale along with
    // the value 0.
    escala = -coluna_.escala;
    if (Nulo()) return 0;
    if (!TipoInteiro(coluna_.tipo))
        throw ErroBanco(consulta_ + ": a coluna " + coluna_.nome + " não é NUMERIC");
    return LeInteiroBruto(coluna_.tipo, linha_ + coluna_.deslocamento);
}

std::int64_t Campo::Inteiro() const {
    if (Nulo()) return 0;
    const unsigned char* p = linha_ + coluna_.deslocamento;
    // Only integers with scale 0 are read directly; a NUMERIC with decimals goes through Moeda and
    // keeps its integer part.
    if (TipoInteiro(coluna_.tipo) && coluna_.escala == 0) return LeInteiroBruto(coluna_.tipo, p);
    if (coluna_.tipo == SQL_TEXT || coluna_.tipo == SQL_VARYING) {
        const std::string t = TiraEspacos(Texto());
        std::int64_t v = 0;
        const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
        // Rejects empty text and trailing characters: " 42 " gives 42, and "12a" throws.
        if (erro != std::errc() || fim != t.data() + t.size() || t.empty())
            throw ErroConversao("'" + t + "' não é um número inteiro válido");
        return v;
    }
    return Moeda().ParteInteira();
}

DataHora Campo::Data() const {
    if (Nulo()) return {};
    const unsigned char* p = linha_ + coluna_.deslocamento;
    switch (coluna_.tipo) {
        case SQL_TYPE_DATE:
            // Shifts the day count between epochs: Firebird day 15018 becomes serial 0, which is
            // 30/12/1899.
            return DataHora::DeSerial(Le<ISC_DATE>(p) - kDiferencaEpocas, 0);
        case SQL_TIMESTAMP: {
            const auto ts = Le<ISC_TIMESTAMP>(p);
            return DataHora::DeSerial(ts.timestamp_date - kDiferencaEpocas, ts.timestamp_time);
        }
        case SQL_TYPE_TIME:
            // A TIME alone is put on serial day 0, keeping only its time of day.
            return DataHora::DeSerial(0, Le<ISC_TIME>(p));
        case SQL_TEXT:
        case SQL_VARYING: {
            const std::string t = TiraEspacos(Texto());
            if (auto d = LeData(t)) return *d;
            throw ErroConversao("'" + t + "' não é uma data válida");
        }
        default:
            throw ErroBanco(consulta_ + ": a coluna " + coluna_.nome + " não é uma data");
    }
}

// --- Consulta ----------------------------------------------------------------

Consulta::Consulta(Conexao& conexao, std::string nome) : conexao_(conexao), nome_(std::move(nome)) {
    // Registers with the connection so that it knows every live query object.
    conexao_.Registra(this);
}

Consulta::~Consulta() {
    // A destructor must not throw, so failures while freeing server objects are dropped here.
    try {
        LiberaRecursos();
    } catch (...) {
    }
    conexao_.Desregistra(this);
}

void Consulta::LiberaCursor() {
    if (!cursor_) return;
    try {
        // A successful close also frees the cursor interface, and on failure release drops it
        // anyway, so the pointer is never left dangling.
        cursor_->close(&conexao_.Status());
    } catch (const Firebird::FbException&) {
        cursor_->release();
    }
    cursor_ = nullptr;
    // With stored rows, the end of the data follows the stored list, not the cursor.
    if (!armazena_) fim_ = true;
}

void Consulta::LiberaRecursos() {
    LiberaCursor();
    aberta_ = false;
    fim_ = true;
    if (comando_) {
        try {
            comando_->free(&conexao_.Status());
        } catch (const Firebird::FbException&) {
            comando_->release();
        }
        comando_ = nullptr;
    }
    if (saida_) saida_->release();
    if (entrada_) entrada_->release();
    saida_ = entrada_ = nullptr;
    entradaCampos_ = entradaTamanho_ = 0;
    sqlPreparado_.clear();
}

// Keeps the prepared statement and metadata for the next Abre, unlike LiberaRecursos.
void Consulta::Fecha() {
    LiberaCursor();
    aberta_ = false;
    fim_ = true;
    linhas_.clear();
    blobsLinhas_.clear();
    atual_ = 0;
}

void Consulta::Prepara(const std::string& sql) {
    // Reuses the statement when the SQL is the same and the connection's generation has not
    // changed since it was prepared.
    if (comando_ && sqlPreparado_ == sql && geracaoPreparada_ == conexao_.Geracao()) return;
    LiberaRecursos();
    auto* transacao = conexao_.Transacao();
    auto& st = conexao_.Status();
    // The connection speaks Windows-1252 (see Conexao::Conecta).
    comando_ = conexao_.Anexo()->prepare(&st, transacao, 0, ParaWin1252(sql).c_str(), 3,
                                         Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    sqlPreparado_ = sql;
    geracaoPreparada_ = conexao_.Geracao();
    saida_ = comando_->getOutputMetadata(&st);
    colunas_.clear();
    const unsigned n = saida_->getCount(&st);
    int blobs = 0;
    for (unsigned i = 0; i < n; ++i) {
        DescricaoColuna c;
        c.nome = Maiusculas(saida_->getAlias(&st, i));
        // Clears the low bit that marks a nullable column, so the type compares against the plain
        // SQL_ constants.
        c.tipo = saida_->getType(&st, i) & ~1u;
        c.escala = saida_->getScale(&st, i);
        c.tamanho = saida_->getLength(&st, i);
        c.charset = saida_->getCharSet(&st, i);
        c.subtipo = saida_->getSubType(&st, i);
        c.deslocamento = saida_->getOffset(&st, i);
        c.deslocamentoNulo = saida_->getNullOffset(&st, i);
        // Blob columns are numbered in order; this index picks their text in blobs_ and in each
        // stored row.
        if (c.tipo == SQL_BLOB) c.blob = blobs++;
        colunas_.push_back(std::move(c));
    }
    // One buffer holds a whole output row, and Campo reads from it by offset.
    linha_.assign(saida_->getMessageLength(&st), 0);
    blobs_.assign(static_cast<std::size_t>(blobs), std::string());
}

void Consulta::PreparaEntrada(const std::vector<std::string>& parametros) {
    if (parametros.empty()) return;
    auto& st = conexao_.Status();
    // Every slot is a VARYING of at least 32 bytes. The metadata is rebuilt only when the count
    // changes or a value no longer fits: with "12" and "ABC" the slots hold 32 bytes, and a later
    // 40-byte value rebuilds them at 40.
    unsigned maior = 32;
    for (const auto& p : parametros)
        maior = std::max<unsigned>(maior, static_cast<unsigned>(p.size()));
    const unsigned n = static_cast<unsigned>(parametros.size());
    if (!entrada_ || entradaCampos_ != n || entradaTamanho_ < maior) {
        if (entrada_) entrada_->release();
        entrada_ = nullptr;
        auto* construtor = ClienteFirebird::Instancia().Master()->getMetadataBuilder(&st, n);
        try {
            for (unsigned i = 0; i < n; ++i) {
                construtor->setType(&st, i, SQL_VARYING);
                construtor->setLength(&st, i, maior);
                construtor->setCharSet(&st, i, kCharsetUtf8);
            }
            entrada_ = construtor->getMetadata(&st);
        } catch (...) {
            construtor->release();
            throw;
        }
        construtor->release();
        entradaCampos_ = n;
        entradaTamanho_ = maior;
        bufferEntrada_.assign(entrada_->getMessageLength(&st), 0);
    }
    for (unsigned i = 0; i < n; ++i) {
        unsigned char* p = bufferEntrada_.data() + entrada_->getOffset(&st, i);
        // Writes the 16-bit length prefix and then the bytes as given, which the metadata declares
        // as UTF-8.
        const auto tamanho = static_cast<std::uint16_t>(parametros[i].size());
        std::memcpy(p, &tamanho, sizeof tamanho);
        std::memcpy(p + 2, parametros[i].data(), tamanho);
        // A null indicator of 0 marks each parameter as present.
        const std::int16_t naoNulo = 0;
        std::memcpy(bufferEntrada_.data() + entrada_->getNullOffset(&st, i), &naoNulo,
                    sizeof naoNulo);
    }
}

void Consulta::LeBlobs(std::vector<std::string>& destino, const unsigned char* linha) {
    auto& st = conexao_.Status();
    for (const auto& c : colunas_) {
        // Columns without a blob index are skipped.
        if (c.blob < 0) continue;
        std::string& texto = destino[static_cast<std::size_t>(c.blob)];
        texto.clear();
        // A null blob leaves its text empty.
        if (Le<std::int16_t>(linha + c.deslocamentoNulo) != 0) continue;
        ISC_QUAD id = Le<ISC_QUAD>(linha + c.deslocamento);
        Firebird::IBlob* blob =
            conexao_.Anexo()->openBlob(&st, conexao_.Transacao(), &id, 0, nullptr);
        try {
            char buf[16384];
            unsigned lidos = 0;
            int r;
            // Reads 16 KB pieces, including partial segments, until the blob reports neither OK
            // nor SEGMENT.
            while ((r = blob->getSegment(&st, sizeof buf, buf, &lidos)) ==
                       Firebird::IStatus::RESULT_OK ||
                   r == Firebird::IStatus::RESULT_SEGMENT)
                texto.append(buf, lidos);
            blob->close(&st);
        } catch (...) {
            blob->release();
            throw;
        }
        // Subtype 1 is a text blob and is converted like text columns; binary blobs keep their raw
        // bytes.
        if (c.subtipo == 1) texto = TextoDoBanco(std::move(texto), c.charset);
    }
}

bool Consulta::BuscaLinha() {
    if (!cursor_) return false;
    if (cursor_->fetchNext(&conexao_.Status(), linha_.data()) == Firebird::IStatus::RESULT_OK) {
        LeBlobs(blobs_, linha_.data());
        return true;
    }
    // At the end of the data the cursor is freed at once, not kept until Fecha.
    LiberaCursor();
    return false;
}

void Consulta::Abre(const std::string& sql, const std::vector<std::string>& parametros) {
    Fecha();
    sql_ = sql;
    try {
        // Marks the call for the connection's watchdog for as long as the statement is prepared,
        // opened and fetched.
        Conexao::Chamada chamada(conexao_);
        Prepara(sql);
        PreparaEntrada(parametros);
        // An open query without rows reads as nulls.
        for (const auto& c : colunas_) {
            const std::int16_t nulo = -1;
            std::memcpy(linha_.data() + c.deslocamentoNulo, &nulo, sizeof nulo);
        }
        cursor_ = comando_->openCursor(
            &conexao_.Status(), conexao_.Transacao(), parametros.empty() ? nullptr : entrada_,
            parametros.empty() ? nullptr : bufferEntrada_.data(), saida_, 0);
        aberta_ = true;
        if (armazena_) {
            // Keeps the all-null row so that a query without rows still reads its columns as
            // nulls.
            const std::vector<unsigned char> vazia = linha_;
            while (BuscaLinha()) {
                linhas_.push_back(linha_);
                blobsLinhas_.push_back(blobs_);
            }
            atual_ = 0;
            fim_ = linhas_.empty();
            linha_ = fim_ ? vazia : linhas_.front();
            if (!fim_) blobs_ = blobsLinhas_.front();
            // Every row is here: the server may free what it kept for them.
            LiberaCursor();
        } else {
            // Fetches the first row now, so Fim is known right after opening.
            fim_ = !BuscaLinha();
        }
    } catch (const Firebird::FbException& e) {
        // Takes the server's text first, before the cleanup calls below.
        const std::string mensagem = ClienteFirebird::Instancia().Mensagem(e.getStatus());
        Fecha();
        // Drops the prepared statement too, so the next Abre prepares it again.
        LiberaRecursos();
        conexao_.LancaErro(e.getStatus()->getErrors(), mensagem);
    } catch (...) {
        Fecha();
        throw;
    }
}

void Consulta::Proximo() {
    if (Fim()) return;
    if (armazena_) {
        // Stored rows are walked by index with no server call; passing the last row sets the end
        // and leaves the buffer on that row.
        if (++atual_ >= linhas_.size()) {
            fim_ = true;
        } else {
            linha_ = linhas_[atual_];
            blobs_ = blobsLinhas_[atual_];
        }
        return;
    }
    try {
        Conexao::Chamada chamada(conexao_);
        fim_ = !BuscaLinha();
    } catch (const Firebird::FbException& e) {
        const std::string mensagem = ClienteFirebird::Instancia().Mensagem(e.getStatus());
        LiberaCursor();
        // Puts the query's name in front of the server text so a fetch failure shows its source.
        conexao_.LancaErro(e.getStatus()->getErrors(), nome_ + ": " + mensagem);
    }
}

void Consulta::Primeiro() {
    if (!aberta_) return;
    // Going back needs stored rows; a streaming cursor cannot be rewound.
    if (!armazena_) throw ErroBanco(nome_ + ": a consulta não guarda as linhas para relê-las");
    atual_ = 0;
    fim_ = linhas_.empty();
    if (!fim_) {
        linha_ = linhas_.front();
        blobs_ = blobsLinhas_.front();
    }
}

void Consulta::VaiPara(std::size_t linha) {
    if (!aberta_) return;
    if (!armazena_) throw ErroBanco(nome_ + ": a consulta não guarda as linhas para relê-las");
    atual_ = linha;
    // A position past the last row sets the end and leaves the current buffer as it was.
    fim_ = linha >= linhas_.size();
    if (!fim_) {
        linha_ = linhas_[linha];
        blobs_ = blobsLinhas_[linha];
    }
}

Campo Consulta::Coluna(std::string_view nome) const {
    if (!aberta_)
        throw ErroBanco(nome_ + ": a consulta está fechada; a coluna " + std::string(nome) +
                        " não pode ser lida");
    // Read for every field of every row: compared in place, no copy made.
    const auto igual = [&](const std::string& maiusculo) {
        if (maiusculo.size() != nome.size()) return false;
        for (std::size_t i = 0; i < nome.size(); ++i) {
            char c = nome[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != maiusculo[i]) return false;
        }
        return true;
    };
    for (const auto& c : colunas_)
        if (igual(c.nome))
            return Campo(c, linha_.data(),
                         c.blob >= 0 ? &blobs_[static_cast<std::size_t>(c.blob)] : nullptr, nome_);
    throw ErroBanco(nome_ + ": coluna " + std::string(nome) + " não encontrada");
}

std::vector<std::string> Consulta::NomesColunas() const {
    std::vector<std::string> r;
    for (const auto& c : colunas_) r.push_back(c.nome);
    return r;
}

// --- Routines ------------------------------------------------------------------

bool AbreConsulta(Consulta& consulta, const std::string& sql,
                  const std::vector<std::string>& parametros) {
    try {
        consulta.Abre(sql, parametros);
        return true;
    } catch (const ErroBancoFatal&) {
        throw;  // not the statement's problem: the run ends
    } catch (const std::exception& e) {
        try {
            // Closing is best effort here; the failure being recorded is the open's.
            consulta.Fecha();
        } catch (...) {
        }
        Problema p{consulta.Nome(), sql, e.what()};
        if (!parametros.empty()) {
            // Builds the example row from the label and the parameters: label "documento" with
            // "20" and "V" gives "documento 20 / V", and with no label it gives "20 / V".
            std::string exemplo = consulta.Rotulo();
            for (std::size_t i = 0; i < parametros.size(); ++i)
                exemplo += (i == 0 ? (exemplo.empty() ? "" : " ") : " / ") + parametros[i];
            p.exemplos.push_back(std::move(exemplo));
        }
        consulta.Conexao_().RegistraProblema(std::move(p));
        return false;
    }
}

void AbreConsultaCDS(Consulta& consulta, const std::string& sql) {
    // Stores every row so that callers can go back with Primeiro or VaiPara.
    consulta.DefineArmazenaLinhas(true);
    consulta.Abre(sql);
}

DataHora DataHoraServidor(Conexao* conexao, char tipo) {
    // The workstation's clock is the answer whenever there is no connection, the query fails or it
    // returns no row.
    DataHora resultado = DataHora::Agora();
    if (!conexao) conexao = ConexaoPadrao();
    if (!conexao) return resultado;
    Consulta q(*conexao, "QRYDATAHORASERVIDOR");
    try {
        // A failure here is not the run's problem: the workstation's clock
        // stands in, as the ERP's own programs do.
        q.Abre("select CURRENT_TIMESTAMP as DTHRSERV, CURRENT_DATE as DTSERV from RDB$SUP");
    } catch (const std::exception&) {
        return resultado;
    }
    if (q.Fim()) return resultado;
    // 'D' returns only the date part of the server's date.
    if (tipo == 'D') return q.Coluna("DTSERV").Data().SoData();
    const DataHora agora = q.Coluna("DTHRSERV").Data();
    if (tipo == 'H') {
        const auto t = agora.DecimilisDoDia();
        // 'H' keeps only the time of day, cut to a multiple of 10000 in the day's count: 452123456
        // becomes 452120000.
        return DataHora::DeSerial(0, t - t % 10000);
    }
    return agora;
}

std::string DataSQL(DataHora data, Conexao* conexao) {
    // A zero date is taken as today's date on the server, or on the workstation when the server
    // cannot be read.
    if (data.Zero()) data = DataHoraServidor(conexao, 'D');
    return FormataDataSQL(data);
}

}  // namespace fiscalis
