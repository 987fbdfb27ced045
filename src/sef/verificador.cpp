/*
 * Checks an output file line by line against the layout table, keeping the checker's state across
 * lines. Inicio looks at the first bytes, and Linha handles each line. It checks the line ending
 * and bytes, splits the fields, finds the record's layout and tracks the block structure. When the
 * field count matches the layout, it also checks each field's form and reference and the rules
 * that tie records together. Fim runs the whole-file checks (block closers, the 9900/9990/9999
 * counts, the content code's block, unused natures, H050) and returns the findings, capped per
 * kind with the surplus counted. VerificaConteudo and VerificaArquivo feed it from memory or from
 * a file read in blocks, and AgrupaProblemas condenses the result for display.
 */
#include "sef/verificador.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "sef/block0/cfop.h"
#include "sef/leiaute.h"
#include "util/cpfcnpj.h"
#include "util/data.h"
#include "util/moeda.h"
#include "util/texto.h"
#include "util/verificadores.h"
#include "util/win1252.h"

namespace fiscalis {

namespace {

// Findings of one kind kept one by one, and of all kinds; the rest are counted.
constexpr std::size_t kPorTipo = 200;
// A finding past its kind's 200, or past this overall total, is no longer kept alone. It only
// raises the occurrence count of its kind's one summary entry.
constexpr std::size_t kMaximoDeAchados = 20000;

// Up to 12 digits, so the value always fits in a long long; an empty, signed or non-digit text
// gives false and leaves `v` as it was.
bool Numero(std::string_view t, long long& v) {
    if (t.empty() || t.size() > 12 || !SoDigitos(t)) return false;
    v = 0;
    for (char c : t) v = v * 10 + (c - '0');
    return true;
}

// "-1234,56" with `decimais` decimals, as an integer in those units.
std::optional<long long> LeNumero(std::string_view t, int decimais) {
    // "-1234,56" with 2 decimals gives -123456. "1,5" with 2 gives nullopt, and so do ",50", a
    // text with no comma and an integer part over 14 digits.
    const bool negativo = !t.empty() && t.front() == '-';
    if (negativo) t.remove_prefix(1);
    const auto virgula = t.find(',');
    if (virgula == std::string_view::npos || virgula == 0 || virgula > 14 ||
        t.size() - virgula - 1 != static_cast<std::size_t>(decimais))
        return std::nullopt;
    const auto inteira = t.substr(0, virgula), fracao = t.substr(virgula + 1);
    if (!SoDigitos(inteira) || (decimais > 0 && !SoDigitos(fracao))) return std::nullopt;
    long long v = 0;
    for (char c : inteira) v = v * 10 + (c - '0');
    for (char c : fracao) v = v * 10 + (c - '0');
    return negativo ? -v : v;
}

// An amount in cents as the file writes it.
std::string Centavos(long long v) {
    // The cent count is scaled by 100 into the unit Moeda::DeDecimilesimos takes, so the text
    // matches the writer's own formatting.
    return FormataValor(Moeda::DeDecimilesimos(v * 100));
}

// ddmmyyyy as yyyymmdd; 0 when the form is wrong, -1 when no such day exists.
long LeData8(std::string_view t) {
    // The yyyymmdd result compares in date order as a plain integer, so the period checks use <
    // and >. "31012024" gives 20240131, "31042024" gives -1, and "3101202" gives 0.
    if (t.size() != 8 || !SoDigitos(t)) return 0;
    const auto n = [&](std::size_t i, std::size_t k) {
        int v = 0;
        for (std::size_t j = i; j < i + k; ++j) v = v * 10 + (t[j] - '0');
        return v;
    };
    const int dia = n(0, 2), mes = n(2, 2), ano = n(4, 4);
    if (ano < 1900 || mes < 1 || mes > 12 || dia < 1 || dia > DiasNoMes(ano, mes)) return -1;
    return ano * 10000L + mes * 100L + dia;
}

std::string DataBR(long d) {
    return DataHora::DeData(static_cast<int>(d / 10000), static_cast<int>(d / 100 % 100),
                            static_cast<int>(d % 100))
        .FormataBR();
}

// Exact token match: in "0 1 2", "1" is found and "12" is not. An empty list matches nothing.
bool NaLista(std::string_view lista, std::string_view valor) {
    std::size_t i = 0;
    while (i < lista.size()) {
        auto fim = lista.find(' ', i);
        if (fim == std::string_view::npos) fim = lista.size();
        if (lista.substr(i, fim - i) == valor) return true;
        i = fim + 1;
    }
    return false;
}

// A series or number as the key holds it and as the record writes it: equal
// when they name the same number.
bool MesmoNumero(std::string_view chave, std::string_view campo) {
    // Leading zeros go but one character always stays, so key "000" and an empty field both become
    // "0", and "001" equals "1".
    const auto semZeros = [](std::string_view t) {
        while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
        return t;
    };
    return semZeros(chave) == semZeros(campo.empty() ? "0" : campo);
}

// Transparent hashing with std::equal_to<> lets the code tables be searched with a string_view, so
// ConfereReferencia builds no string per lookup.
struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view t) const { return std::hash<std::string_view>{}(t); }
};
// Codes of a block 0 table: the line that first gave each, and whether a
// later line refers to it.
struct CodigoDaTabela {
    std::size_t linha;
    bool usado = false;
};
using TabelaDeCodigos = std::unordered_map<std::string, CodigoDaTabela, HashTexto, std::equal_to<>>;

// The problems of the bytes of one line: every control character, and the
// first byte that is not Windows-1252 text.
std::vector<std::pair<std::string, std::string>> ConfereBytes(std::string_view linha) {
    // Every control character is reported with its column. Only one other byte problem per line is
    // kept: after the first, later bytes are checked for control characters only.
    std::vector<std::pair<std::string, std::string>> r;
    std::string outro;
    for (std::size_t i = 0; i < linha.size(); ++i) {
        const auto c = static_cast<unsigned char>(linha[i]);
        if (c < 0x20 || c == 0x7F) {
            r.emplace_back("caractere de controle",
                           "código " + std::to_string(c) + ", coluna " + std::to_string(i + 1));
        } else if (!outro.empty()) {
            continue;
        } else if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
            // These five bytes are the ones Windows-1252 leaves unassigned.
            outro = "byte sem caractere no Windows-1252 (0x" +
                    std::string(1, "0123456789ABCDEF"[c >> 4]) +
                    std::string(1, "0123456789ABCDEF"[c & 15]) + ")";
        } else if (c >= 0xC2 && c <= 0xF4 && i + 1 < linha.size()) {
            // A UTF-8 sequence reads as two or three unlikely Windows-1252 characters.
            const auto d = static_cast<unsigned char>(linha[i + 1]);
            // A lead byte C2–F4 followed by a continuation byte 80–BF is taken as UTF-8. For
            // example "ç" as C3 A7 is flagged, and so would be the 1252 pair "Ã§".
            if (d >= 0x80 && d <= 0xBF)
                outro = "texto em UTF-8; o arquivo deve estar em Windows-1252";
        }
    }
    // Reported after the control characters, with no detail.
    if (!outro.empty()) r.emplace_back(outro, "");
    return r;
}

// A run of consecutive lines whose codes share a first letter. primeiraLinha and linhas place the
// closer finding in Encerra, and ultimoCodigo is checked against that closer.
struct Bloco {
    char letra;
    std::size_t primeiraLinha;
    int linhas = 0;
    std::string ultimoCodigo;
};

// Single use: Fim moves the findings out.
class Verificador {
  public:
    // The file's first bytes, then each line, then the findings.
    void Inicio(std::string_view comeco);
    void Linha(std::string_view linha, bool semLF);
    std::vector<ProblemaArquivo> Fim();

  private:
    void Anota(ProblemaArquivo p);
    // A finding about the line as a whole, with no record or field, placed at the current line.
    void Problema(std::string msg, std::string detalhe = {}) {
        ProblemaArquivo p{n_, std::move(msg)};
        p.detalhe = std::move(detalhe);
        Anota(std::move(p));
    }
    // Layout number `campo` is partes_[campo - 1], since partes_[0] holds the record code; the
    // value is shown converted from Windows-1252.
    void NoCampo(Gravidade g, const RegistroLeiaute& r, int campo, std::string msg,
                 std::string detalhe) {
        Anota({n_, std::move(msg), g, std::string(r.codigo), campo,
               std::string(r.Campo(campo).nome), DeWin1252(partes_[campo - 1]),
               std::move(detalhe)});
    }
    void Erro(const RegistroLeiaute& r, int campo, std::string msg, std::string detalhe = {}) {
        NoCampo(Gravidade::Erro, r, campo, std::move(msg), std::move(detalhe));
    }
    void Aviso(const RegistroLeiaute& r, int campo, std::string msg, std::string detalhe = {}) {
        NoCampo(Gravidade::Aviso, r, campo, std::move(msg), std::move(detalhe));
    }

    void Estrutura(std::string_view codigo);
    void ConfereCampos(const RegistroLeiaute& r);
    bool ConfereForma(const RegistroLeiaute& r, int i);
    void ConfereChave(const RegistroLeiaute& r, int i);
    void ConfereCfop(const RegistroLeiaute& r, int i);
    void ConfereReferencia(const RegistroLeiaute& r, int i);
    void ConfereRegistro(const RegistroLeiaute& r);
    void Encerra();

    // Valid only when camposLidos_ holds, since only then does partes_ have one entry per layout
    // field.
    std::string_view P(int campo) const { return partes_[static_cast<std::size_t>(campo - 1)]; }
    // An amount that does not parse reads as 0; ConfereForma reports its form on its own.
    long long Valor(int campo) const { return LeNumero(P(campo), 2).value_or(0); }

    std::vector<ProblemaArquivo> problemas_;
    // Kept count per kind key, built in Anota.
    std::unordered_map<std::string, std::size_t> porTipo_;
    // One summary finding per kind past the cap, kept in key order, so the summaries come out
    // sorted by gravity digit, then record.
    std::map<std::string, ProblemaArquivo> excedentes_;

    std::size_t n_ = 0;  // current line
    std::size_t totalLinhas_ = 0;
    std::vector<std::string_view> partes_;  // its fields; [0] is the code
    bool camposLidos_ = false;              // the fields are those of its layout

    // Structure.
    std::map<std::string, int, std::less<>> contagem_;
    // Code → (line of its 9900, count it declares).
    std::map<std::string, std::pair<std::size_t, long long>, std::less<>> declarados_;  // 9900
    std::vector<Bloco> blocos_;
    std::string tipoArquivo_;  // 0000 field 15
    // -1 while the total is missing or not a number, which makes Encerra skip the comparison.
    long long total9999_ = -1, total9990_ = -1;
    std::size_t linha9990_ = 0, linha9999_ = 0;

    // Contents.
    long inicio_ = 0, fim_ = 0;  // the period, yyyymmdd
    TabelaDeCodigos participantes_, itens_, naturezas_, informacoes_;
    std::unordered_map<std::string_view, std::string> sentidoDoPai_;  // pai code -> its direction
    // Indexed by layout number, so only 10 to 22 are used.
    std::array<long long, 23> e060_{};                                // the last E060's amounts
    bool temE060_ = false;
    long long h020_ = 0, h040_ = 0, somaH030_ = 0, somaH050_ = 0;
    std::size_t linhasH030_ = 0, linhasH050_ = 0, linhaH040_ = 0;
    bool temH040_ = false;
};

// The kind key is the gravity digit, record, field and message. Value and detail are left out, so
// the same message on different values is one kind. If 250 lines of C100 have a required field 5
// empty, the first 200 are kept and one summary counts the other 50.
void Verificador::Anota(ProblemaArquivo p) {
    std::string tipo;
    tipo.reserve(p.registro.size() + p.mensagem.size() + 8);
    tipo += static_cast<char>('0' + static_cast<int>(p.gravidade));
    tipo += p.registro;
    tipo += '|';
    tipo += std::to_string(p.campo);
    tipo += '|';
    tipo += p.mensagem;
    // The kind count rises before the test, and the overall cap also diverts kinds still under
    // 200.
    if (++porTipo_[tipo] <= kPorTipo && problemas_.size() < kMaximoDeAchados) {
        problemas_.push_back(std::move(p));
        return;
    }
    // The first overflow of a kind becomes its summary, with line, value and detail cleared. Texto
    // then prints "(mais N ocorrências)" once N passes 1.
    auto [it, novo] = excedentes_.try_emplace(tipo, p);
    if (novo) {
        it->second.linha = 0;
        it->second.valor.clear();
        it->second.detalhe.clear();
        it->second.ocorrencias = 0;
    }
    ++it->second.ocorrencias;
}

void Verificador::Inicio(std::string_view comeco) {
    if (comeco.substr(0, 3) == "\xEF\xBB\xBF") {
        n_ = 1;
        Problema("o arquivo começa com a marca de ordem de bytes do UTF-8");
        n_ = 0;
    }
}

// One line, without its LF; `semLF` for a last line that has none.
void Verificador::Linha(std::string_view linha, bool semLF) {
    // The ending is checked before the CR is removed; a CR left inside the line then counts as a
    // control character in ConfereBytes.
    ++n_;
    if (semLF)
        Problema("a última linha não termina em CR LF");
    else if (linha.empty() || linha.back() != '\r')
        Problema("fim de linha sem CR (deve ser CR LF)");
    if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);

    for (auto& [msg, detalhe] : ConfereBytes(linha)) Problema(std::move(msg), std::move(detalhe));
    // Such a line is not counted anywhere, so its record is also missing from the 9900 and 9999
    // comparisons.
    if (linha.size() < 2 || linha.front() != '|' || linha.back() != '|') {
        Problema("a linha deve começar e terminar com \"|\"");
        return;
    }
    partes_.clear();
    // "|0000|a||b|" splits into "0000", "a", "", "b"; at least one part always exists, so "||"
    // gives a single empty code.
    const auto corpo = linha.substr(1, linha.size() - 2);
    for (std::size_t i = 0;;) {
        const auto pos = corpo.find('|', i);
        partes_.push_back(corpo.substr(i, pos == std::string_view::npos ? corpo.npos : pos - i));
        if (pos == std::string_view::npos) break;
        i = pos + 1;
    }
    const std::string_view codigo = partes_[0];
    const RegistroLeiaute* r = LeiauteDoRegistro(codigo);
    if (!r) {
        Problema("registro desconhecido", "\"" + DeWin1252(codigo) + "\"");
        return;
    }
    // Fields after the code, compared with the layout's count.
    const auto campos = static_cast<int>(partes_.size()) - 1;
    const auto esperados = static_cast<int>(r->campos.size());
    // On a mismatch the field and cross-record checks are skipped, since P(n) could run past
    // partes_. Estrutura still runs so the counts stay whole.
    camposLidos_ = campos == esperados;
    if (!camposLidos_)
        Problema("registro " + std::string(codigo) + " com " + std::to_string(campos) +
                 " campos; o leiaute tem " + std::to_string(esperados));
    Estrutura(codigo);
    // E065 lines are compared with their own E060 only, never an earlier one.
    if (codigo == "E060") temE060_ = false;
    if (camposLidos_) {
        ConfereCampos(*r);
        ConfereRegistro(*r);
    }
}

// totalLinhas_ counts every line fed, including the ones rejected early; the summaries follow the
// individual findings.
std::vector<ProblemaArquivo> Verificador::Fim() {
    totalLinhas_ = n_;
    Encerra();
    for (auto& [tipo, p] : excedentes_) problemas_.push_back(std::move(p));
    return std::move(problemas_);
}

// Blocks: 0, then C, E or H, then 9, each opened and closed; the counts.
void Verificador::Estrutura(std::string_view codigo) {
    // Counts every line with a known code, whether or not its field count was right.
    auto it = contagem_.find(codigo);
    if (it == contagem_.end()) it = contagem_.emplace(std::string(codigo), 0).first;
    ++it->second;

    const char letra = codigo[0];
    // A new Bloco starts on every change of first letter, so a letter coming back later, as in 0,
    // C, 0, opens a second block and is flagged.
    if (blocos_.empty() || blocos_.back().letra != letra) {
        static const std::string ordem = "0CEH9";
        if (!blocos_.empty()) {
            const auto anterior = ordem.find(blocos_.back().letra);
            const auto atual = ordem.find(letra);
            const bool meio = letra == 'C' || letra == 'E' || letra == 'H';
            const bool anteriorMeio = anterior >= 1 && anterior <= 3;
            // The first test catches going back or repeating a letter; the second, two middle
            // blocks in one file. 0, C, E flags E.
            if (atual <= anterior || (meio && anteriorMeio))
                Problema(std::string("bloco ") + letra + " fora de ordem");
        } else if (letra != '0') {
            Problema("o arquivo deve começar pelo bloco 0");
        }
        // Block 9 opens with 9001; only block 0 opens with 0000.
        const std::string abertura = letra == '0' ? "0000" : std::string(1, letra) + "001";
        if (codigo != abertura)
            Problema(std::string("o bloco ") + letra + " deve começar com o registro " + abertura);
        blocos_.push_back({letra, n_, 0, {}});
    }
    Bloco& bloco = blocos_.back();
    ++bloco.linhas;
    bloco.ultimoCodigo = codigo;
    if (letra == '0' && bloco.linhas == 2 && codigo != "0001")
        Problema("o registro 0001 deve seguir o 0000");
    // partes_[14] is layout field 15, the content code Encerra uses.
    if (codigo == "0000" && partes_.size() > 14) tipoArquivo_ = partes_[14];

    // Returns an empty text for a missing field, so the messages can be built on lines with too
    // few fields.
    const auto campo = [&](std::size_t i) {
        return std::string(i < partes_.size() ? partes_[i] : std::string_view());
    };
    long long valor = 0;
    // An X990 counts its whole block including itself: C001, C100, C990 must say 3.
    if (codigo.size() == 4 && codigo.substr(1) == "990" && letra != '9') {
        if (!Numero(campo(1), valor) || valor != bloco.linhas)
            Problema("registro " + std::string(codigo) + " informa " + campo(1) +
                     " linhas; o bloco tem " + std::to_string(bloco.linhas));
    } else if (codigo == "9900" && partes_.size() > 2) {
        // The first 9900 for a code is kept; a later one is reported and ignored.
        if (!Numero(partes_[2], valor))
            Problema("quantidade inválida no 9900: \"" + campo(2) + "\"");
        else if (declarados_.count(partes_[1]))
            Problema("segundo registro 9900 para " + campo(1));
        else
            declarados_[campo(1)] = {n_, valor};
    } else if (codigo == "9990" && partes_.size() > 1) {
        // Block 9 counts the 9999 after it: compared at the end.
        linha9990_ = n_;
        // A bad total leaves total9990_ at -1, so Encerra skips the comparison.
        if (!Numero(partes_[1], total9990_))
            Problema("total inválido no 9990: \"" + campo(1) + "\"");
    } else if (codigo == "9999" && partes_.size() > 1) {
        linha9999_ = n_;
        if (!Numero(partes_[1], total9999_))
            Problema("total inválido no 9999: \"" + campo(1) + "\"");
    }
}

// Layout numbers 2 to size+1. An empty field is only checked for being required; otherwise its
// form is checked, and its reference only when that form is right.
void Verificador::ConfereCampos(const RegistroLeiaute& r) {
    for (int i = 2; i <= static_cast<int>(r.campos.size()) + 1; ++i) {
        const CampoLeiaute& c = r.Campo(i);
        if (P(i).empty()) {
            if (!c.opcional && c.forma != Forma::Vazio) Erro(r, i, "campo obrigatório vazio");
            continue;
        }
        if (ConfereForma(r, i) && c.referencia != Referencia::Nenhuma) ConfereReferencia(r, i);
    }
}

// The field's form; false when it is wrong (a reference is then not looked up).
bool Verificador::ConfereForma(const RegistroLeiaute& r, int i) {
    const CampoLeiaute& c = r.Campo(i);
    const std::string_view v = P(i);
    const auto tam = static_cast<std::size_t>(c.tamanho);
    switch (c.forma) {
        case Forma::Vazio:
            Erro(r, i, "o campo deve ficar vazio");
            return false;
        case Forma::Texto:
            // Windows-1252 is one byte per character, so the byte length is the character count.
            if (tam && v.size() > tam) {
                Erro(r, i, "texto com mais de " + std::to_string(tam) + " caracteres");
                return false;
            }
            return true;
        case Forma::Inteiro:
            if (!SoDigitos(v)) {
                Erro(r, i, "deve ter só algarismos");
                return false;
            }
            if (tam && v.size() > tam) {
                Erro(r, i, "número com mais de " + std::to_string(tam) + " algarismos");
                return false;
            }
            return true;
        case Forma::Valor:
            if (!LeNumero(v, 2)) {
                Erro(r, i, "valor fora do formato: algarismos, vírgula e duas casas decimais");
                return false;
            }
            return true;
        case Forma::Decimal:
            if (!LeNumero(v, c.tamanho)) {
                Erro(r, i,
                     "número fora do formato: algarismos, vírgula e " + std::to_string(c.tamanho) +
                         " casas decimais");
                return false;
            }
            return true;
        case Forma::Data: {
            const long d = LeData8(v);
            if (d == 0) {
                Erro(r, i, "data fora do formato ddmmaaaa");
                return false;
            }
            if (d < 0) {
                Erro(r, i, "data inexistente");
                return false;
            }
            // Only once a valid 0000 set the period. The 0000's own date fields are checked before
            // ConfereRegistro stores it, so they never get this warning.
            if (c.doPeriodo && inicio_ && (d < inicio_ || d > fim_))
                Aviso(r, i,
                      "data fora do período do arquivo (" + DataBR(inicio_) + " a " + DataBR(fim_) +
                          ")");
            return true;
        }
        case Forma::Lista:
            if (!NaLista(c.lista, v)) {
                // A list of up to 24 characters is quoted with commas, "0 1 2" as "(0,1,2)"; a
                // longer one is named a table.
                const bool curta = c.lista.size() <= 24;
                std::string lista(c.lista);
                std::replace(lista.begin(), lista.end(), ' ', ',');
                Erro(r, i, curta ? "valor fora da lista (" + lista + ")" : "código fora da tabela");
                return false;
            }
            return true;
        case Forma::Cnpj:
        case Forma::Cpf: {
            const bool cnpj = c.forma == Forma::Cnpj;
            if (!SoDigitos(v) || v.size() != (cnpj ? 14u : 11u)) {
                Erro(r, i, cnpj ? "o CNPJ deve ter 14 algarismos" : "o CPF deve ter 11 algarismos");
                return false;
            }
            if (!ValidaCPFCNPJ(v)) {
                Erro(r, i,
                     cnpj ? "CNPJ com dígito verificador errado"
                          : "CPF com dígito verificador errado");
                return false;
            }
            return true;
        }
        // ConfereChave reports its own errors; true is returned either way.
        case Forma::Chave:
            ConfereChave(r, i);
            return true;
        case Forma::Municipio:
            if (!SoDigitos(v) || v.size() != 7) {
                Erro(r, i, "o código do município deve ter 7 algarismos (tabela do IBGE)");
                return false;
            }
            if (!MunicipioValido(v)) {
                Erro(r, i, "código do município com dígito verificador errado");
                return false;
            }
            return true;
        // Like Chave, ConfereCfop reports its own errors and the field counts as read.
        case Forma::Cfop:
            ConfereCfop(r, i);
            return true;
        case Forma::Lancamento: {
            const auto& codigos = CodigosDeLancamento();
            if (std::find(codigos.begin(), codigos.end(), v) == codigos.end()) {
                Erro(r, i, "código de lançamento fora da tabela de CFOP");
                return false;
            }
            return true;
        }
        case Forma::InscricaoEstadual:
            if (!SoDigitos(v) || v.size() > 14) {
                Erro(r, i, "a inscrição estadual deve ter até 14 algarismos");
                return false;
            }
            // Check digits only when the record has a state field holding "PE"; for other states
            // only digits and length are checked.
            if (r.campoUF && P(r.campoUF) == "PE" && !InscricaoEstadualPEValida(v)) {
                Erro(r, i, "inscrição estadual de PE com dígito verificador errado");
                return false;
            }
            return true;
    }
    // Reached only by a Forma value outside the cases above.
    return true;
}

// First the length and check digit; then the model, series and number inside the key must match
// the record's fields named by the layout. The model is compared as text; series and number ignore
// leading zeros.
void Verificador::ConfereChave(const RegistroLeiaute& r, int i) {
    const std::string_view v = P(i);
    if (!SoDigitos(v) || v.size() != 44) {
        Erro(r, i, "a chave de acesso deve ter 44 algarismos");
        return;
    }
    if (!ChaveDeAcessoValida(v)) {
        Erro(r, i, "chave de acesso com dígito verificador errado");
        return;
    }
    const auto partes = PartesDe(v);
    const auto difere = [&](int campo, std::string_view daChave, bool numerico) {
        // 0 means the layout names no such field.
        if (!campo) return;
        const auto doCampo = P(campo);
        if (numerico ? MesmoNumero(daChave, doCampo) : daChave == doCampo) return;
        Erro(r, i,
             "a chave de acesso não confere com o campo " + std::to_string(campo) + " (" +
                 std::string(r.Campo(campo).nome) + ")",
             "a chave traz " + std::string(daChave) + "; o campo, \"" + DeWin1252(doCampo) + "\"");
    };
    difere(r.campoModelo, partes.modelo, false);
    difere(r.campoSerie, partes.serie, true);
    difere(r.campoNumero, partes.numero, true);
}

void Verificador::ConfereCfop(const RegistroLeiaute& r, int i) {
    const std::string_view v = P(i);
    // Values in the field's own list pass without the table or direction check.
    if (NaLista(r.Campo(i).lista, v)) return;
    if (v.size() != 4 || !SoDigitos(v) || !CFOPDaTabela(v)) {
        Erro(r, i, "CFOP que não existe na tabela");
        return;
    }
    Sentido sentido = r.sentido;
    // DoCampo reads this record's field; DoPai reads field 2 of the last C020/E020 stored in
    // ConfereRegistro. Anything other than "0" or "1", or no parent yet, skips the direction
    // check. Parent "1" with CFOP 1102 is reported.
    if (sentido == Sentido::DoCampo || sentido == Sentido::DoPai) {
        std::string_view indicador;
        if (sentido == Sentido::DoCampo) {
            indicador = P(r.campoSentido);
        } else if (const auto it = sentidoDoPai_.find(r.pai); it != sentidoDoPai_.end()) {
            indicador = it->second;
        }
        sentido = indicador == "0"   ? Sentido::Entrada
                  : indicador == "1" ? Sentido::Saida
                                     : Sentido::Nenhum;
    }
    const char d = v[0];
    if (sentido == Sentido::Entrada && (d < '1' || d > '3'))
        Erro(r, i, "CFOP de saída num documento de entrada");
    else if (sentido == Sentido::Saida && (d < '5' || d > '7'))
        Erro(r, i, "CFOP de entrada num documento de saída");
}

// Codes must come before their use, since the tables fill line by line. Only the natures' `usado`
// flag is read later, in Encerra.
void Verificador::ConfereReferencia(const RegistroLeiaute& r, int i) {
    const auto procura = [&](TabelaDeCodigos& tabela, const char* falta) {
        if (const auto it = tabela.find(P(i)); it != tabela.end())
            it->second.usado = true;
        else
            Erro(r, i, falta);
    };
    switch (r.Campo(i).referencia) {
        case Referencia::Participante:
            procura(participantes_, "participante sem registro 0150");
            break;
        case Referencia::Item:
            procura(itens_, "item sem registro 0200");
            break;
        case Referencia::Natureza:
            procura(naturezas_, "natureza da operação sem registro 0400");
            break;
        case Referencia::Nenhuma:
            break;
    }
}

// What one record's lines say about others: the period, the codes of block 0,
// the direction of a document for its children, and the totals.
void Verificador::ConfereRegistro(const RegistroLeiaute& r) {
    const std::string_view codigo = r.codigo;
    // Field 2 is the code; the first line keeps it and each repeat is reported with that line's
    // number. Empty codes are skipped here; ConfereCampos reports them if required.
    const auto unico = [&](TabelaDeCodigos& tabela) {
        const auto v = P(2);
        if (v.empty()) return;
        const auto [it, novo] = tabela.try_emplace(std::string(v), CodigoDaTabela{n_});
        if (!novo) Erro(r, 2, "código repetido", "já na linha " + std::to_string(it->second.linha));
    };
    if (codigo == "0000") {
        // The period is stored only when both dates are valid and in order; otherwise inicio_
        // stays 0 and every later period or inventory-date check is skipped.
        const long ini = LeData8(P(3)), fim = LeData8(P(4));
        if (P(6).empty() && P(19).empty())
            Erro(r, 6, "o declarante deve ter CNPJ (campo 6) ou CPF (campo 19)");
        if (ini > 0 && fim > 0) {
            if (ini > fim) {
                Erro(r, 4, "a data final é anterior à inicial");
            } else {
                inicio_ = ini;
                fim_ = fim;
                const auto ctd = P(15);
                // ini/100 is yyyymm: 20240101 to 20240229 gives 202401 against 202402, an error
                // for content 91 or 20.
                if ((ctd == "91" || ctd == "20") && ini / 100 != fim / 100)
                    Erro(r, 4,
                         "período de mais de um mês: o arquivo de conteúdo " + std::string(ctd) +
                             " é mensal");
            }
        }
    } else if (codigo == "0100") {
        // Warns only when every field after the code is empty.
        if (std::all_of(partes_.begin() + 1, partes_.end(), [](auto p) { return p.empty(); }))
            Anota({n_, "contabilista não informado: o registro 0100 está vazio", Gravidade::Aviso,
                   "0100"});
    } else if (codigo == "0150") {
        unico(participantes_);
    } else if (codigo == "0200") {
        unico(itens_);
    } else if (codigo == "0400") {
        unico(naturezas_);
    } else if (codigo == "0450") {
        unico(informacoes_);
    } else if (codigo == "C020" || codigo == "E020") {
        // Field 2 becomes the direction for this parent's later child lines.
        sentidoDoPai_[r.codigo] = std::string(P(2));
    } else if (codigo == "E060") {
        // Amounts as cents by layout number. 100000 − (500 + 1000 + 0) = 98500, so field 17 may be
        // 98498 to 98502.
        for (int i = 10; i <= 22; ++i) e060_[static_cast<std::size_t>(i)] = Valor(i);
        temE060_ = true;
        const long long liquido = e060_[12] - (e060_[13] + e060_[14] + e060_[16]);
        // Each amount is rounded to cents on its own: two cents of play.
        if (std::llabs(e060_[17] - liquido) > 2)
            Erro(r, 17,
                 "o valor líquido deve ser o bruto (campo 12) menos cancelamentos, descontos e "
                 "ISS (campos 13, 14 e 16)",
                 "deveria ser " + Centavos(liquido));
    } else if (codigo == "E065" && temE060_) {
        const long long valor = Valor(3);
        // A positive field 4 ties field 3 exactly to E060 field 18. Otherwise a zero field 3
        // passes and any other must equal field 22.
        if (Valor(4) > 0) {
            if (valor != e060_[18])
                Erro(r, 3, "linha tributada da redução com valor diferente da base do E060",
                     "base do E060: " + Centavos(e060_[18]));
        } else if (valor != 0 && valor != e060_[22]) {
            Erro(r, 3, "linha sem alíquota com valor diferente da substituição tributária do E060",
                 "substituição do E060: " + Centavos(e060_[22]));
        }
    } else if (codigo == "H020") {
        // The inventory date must equal the 0000's start date, the one date of LFPD 12; field 4
        // becomes the total H040 must match.
        const long d = LeData8(P(3));
        if (d > 0 && inicio_ && d != inicio_)
            Erro(r, 3, "a data do inventário difere da data do registro 0000", DataBR(inicio_));
        h020_ = Valor(4);
    } else if (codigo == "H030") {
        // The line count sets the H040 tolerance.
        somaH030_ += Valor(10);
        ++linhasH030_;
    } else if (codigo == "H040") {
        // The last H020 must match exactly, or 0 if none came. The H030 sum may differ by lines/2
        // + 1 cents: 7 lines allow 4.
        h040_ = Valor(3);
        temH040_ = true;
        linhaH040_ = n_;
        if (h040_ != h020_)
            Erro(r, 3, "o total do inventário difere do registro H020", "H020: " + Centavos(h020_));
        // The ERP's amounts are summed before rounding: half a cent per line of play.
        if (std::llabs(somaH030_ - h040_) > static_cast<long long>(linhasH030_ / 2 + 1))
            Aviso(r, 3, "a soma dos itens (H030) difere do total", "soma: " + Centavos(somaH030_));
    } else if (codigo == "H050") {
        // Summed over the whole file and compared in Encerra.
        somaH050_ += Valor(3);
        ++linhasH050_;
    }
}

void Verificador::Encerra() {
    // n_ 0 gives Encerra's Problema findings no line; AgrupaProblemas lists no line for them.
    n_ = 0;
    for (const auto& b : blocos_) {
        // Placed at the block's last line.
        const std::string fecho = b.letra == '9' ? "9999" : std::string(1, b.letra) + "990";
        if (b.ultimoCodigo != fecho)
            Anota({b.primeiraLinha + static_cast<std::size_t>(b.linhas) - 1,
                   std::string("o bloco ") + b.letra + " deve terminar com o registro " + fecho});
    }
    // The 9999 belongs to block 9, so 9001, three 9900, 9990 and 9999 make 6.
    if (blocos_.empty() || blocos_.back().letra != '9')
        Problema("o arquivo não tem o bloco 9");
    else if (total9990_ >= 0 && total9990_ != blocos_.back().linhas)
        Anota({linha9990_, "registro 9990 informa " + std::to_string(total9990_) +
                               " linhas; o bloco 9 tem " + std::to_string(blocos_.back().linhas)});
    if (contagem_.count("9990") == 0) Problema("registro 9990 ausente");

    // A known content code needs its one middle block and no other; an unknown code skips this
    // check.
    const std::map<std::string, char> blocoDoTipo = {{"91", 'C'}, {"20", 'E'}, {"21", 'H'}};
    if (const auto it = blocoDoTipo.find(tipoArquivo_); it != blocoDoTipo.end()) {
        bool presente = false;
        for (const auto& b : blocos_) {
            if ((b.letra == 'C' || b.letra == 'E' || b.letra == 'H') && b.letra != it->second)
                Anota({b.primeiraLinha, std::string("bloco ") + b.letra +
                                            " num arquivo de conteúdo " + tipoArquivo_});
            presente = presente || b.letra == it->second;
        }
        if (!presente)
            Problema(std::string("falta o bloco ") + it->second + " do arquivo de conteúdo " +
                     tipoArquivo_);
    }

    // Compared with every line fed, malformed ones included.
    if (contagem_.count("9999") == 0)
        Problema("registro 9999 ausente");
    else if (total9999_ >= 0 && total9999_ != static_cast<long long>(totalLinhas_))
        Anota({linha9999_, "registro 9999 informa " + std::to_string(total9999_) +
                               " linhas; o arquivo tem " + std::to_string(totalLinhas_)});

    // Every code seen needs a 9900 with the same count. A 9900 for an absent code is flagged
    // unless it declares 0.
    for (const auto& [codigo, qtd] : contagem_) {
        const auto it = declarados_.find(codigo);
        if (it == declarados_.end())
            Problema("falta o registro 9900 do registro " + codigo);
        else if (it->second.second != qtd)
            Anota({it->second.first, "registro 9900 informa " + std::to_string(it->second.second) +
                                         " linhas " + codigo + "; o arquivo tem " +
                                         std::to_string(qtd)});
    }
    for (const auto& [codigo, dado] : declarados_)
        if (contagem_.count(codigo) == 0 && dado.second != 0)
            Anota({dado.first, "registro 9900 conta " + std::to_string(dado.second) + " linhas " +
                                   codigo + ", que o arquivo não tem"});

    // Natures are referred to by the documents of LFPD 01 only.
    if (tipoArquivo_ == "91") {
        // Sorted by line, since the hash table's order is arbitrary.
        std::vector<std::pair<std::size_t, std::string>> soltas;
        for (const auto& [cod, c] : naturezas_)
            if (!c.usado) soltas.emplace_back(c.linha, cod);
        std::sort(soltas.begin(), soltas.end());
        for (const auto& [linha, cod] : soltas)
            Anota({linha, "natureza da operação que nenhum documento usa", Gravidade::Aviso, "0400",
                   2, "COD_NAT", cod});
    }
    // The same per-line tolerance as H040, taken from the H030 count.
    if (temH040_ && linhasH050_ &&
        std::llabs(somaH050_ - h040_) > static_cast<long long>(linhasH030_ / 2 + 1))
        Anota({linhaH040_, "a soma dos totais por tipo de item (H050) difere do total",
               Gravidade::Aviso, "H040", 3, "VL_SUBTOT", Centavos(h040_),
               "soma: " + Centavos(somaH050_)});
}

}  // namespace

// Prefixed with record, field and quoted value for field findings.
std::string ProblemaArquivo::Texto() const {
    std::string t;
    if (campo > 0) {
        t = "registro " + registro + ", campo " + std::to_string(campo) + " (" + nomeCampo + ")";
        if (!valor.empty()) t += " \"" + valor + "\"";
        t += ": ";
    }
    t += mensagem;
    if (!detalhe.empty()) t += " (" + detalhe + ")";
    if (ocorrencias > 1) t += " (mais " + std::to_string(ocorrencias) + " ocorrências)";
    return t;
}

// A file ending in LF gives no extra empty line. A last piece without LF goes in as `semLF`. Empty
// input reaches Fim only, which reports the missing blocks.
std::vector<ProblemaArquivo> VerificaConteudo(std::string_view bytes) {
    Verificador v;
    v.Inicio(bytes);
    for (std::size_t inicio = 0; inicio < bytes.size();) {
        const auto fim = bytes.find('\n', inicio);
        if (fim == std::string_view::npos) {
            v.Linha(bytes.substr(inicio), true);
            break;
        }
        v.Linha(bytes.substr(inicio, fim - inicio), false);
        inicio = fim + 1;
    }
    return v.Fim();
}

// Reads 1 MiB at a time, keeping an unfinished line in `dados` until its LF arrives in a later
// block.
std::vector<ProblemaArquivo> VerificaArquivo(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw std::runtime_error("Não foi possível ler " + arquivo.string());
    // Read in blocks: a large month's file is never held whole in memory.
    constexpr std::size_t kBloco = 1 << 20;
    Verificador v;
    std::string dados;
    bool primeiro = true;
    std::vector<char> bloco(kBloco);
    while (f) {
        f.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
        dados.append(bloco.data(), static_cast<std::size_t>(f.gcount()));
        // Inicio runs once, as soon as 3 bytes exist or the stream has ended on a shorter file.
        if (primeiro && (dados.size() >= 3 || !f)) {
            v.Inicio(dados);
            primeiro = false;
        }
        std::size_t inicio = 0;
        for (auto fim = dados.find('\n'); fim != std::string::npos;
             fim = dados.find('\n', inicio)) {
            v.Linha(std::string_view(dados).substr(inicio, fim - inicio), false);
            inicio = fim + 1;
        }
        // Only the consumed lines are removed; the tail is completed by the next read.
        dados.erase(0, inicio);
    }
    // bad() marks a read failure; the end of file alone ends the loop quietly.
    if (f.bad()) throw std::runtime_error("Erro ao ler " + arquivo.string());
    // A last line without LF.
    if (!dados.empty()) v.Linha(dados, true);
    return v.Fim();
}

namespace {
// Summaries add their whole occurrence count, not 1.
std::size_t Conta(const std::vector<ProblemaArquivo>& problemas, Gravidade g) {
    std::size_t n = 0;
    for (const auto& p : problemas)
        if (p.gravidade == g) n += p.ocorrencias;
    return n;
}
}  // namespace

std::size_t ContaErros(const std::vector<ProblemaArquivo>& problemas) {
    return Conta(problemas, Gravidade::Erro);
}

std::size_t ContaAvisos(const std::vector<ProblemaArquivo>& problemas) {
    return Conta(problemas, Gravidade::Aviso);
}

const char* NomeDaGravidade(Gravidade g) {
    return g == Gravidade::Erro ? "erro" : "aviso";
}

// Groups by gravity and the text without value or detail, keeping first-seen order. stable_sort
// then sorts by Gravidade's enum order without reordering inside a gravity. Each group lists up to
// 10 line numbers; summaries add their count but no line.
std::vector<GrupoDeProblemas> AgrupaProblemas(const std::vector<ProblemaArquivo>& problemas) {
    constexpr std::size_t kLinhasPorGrupo = 10;
    std::vector<GrupoDeProblemas> grupos;
    std::map<std::pair<Gravidade, std::string>, std::size_t> indice;
    for (const auto& p : problemas) {
        std::string descricao = p.campo > 0 ? "registro " + p.registro + ", campo " +
                                                  std::to_string(p.campo) + " (" + p.nomeCampo +
                                                  "): " + p.mensagem
                                            : p.mensagem;
        const auto [it, novo] = indice.try_emplace({p.gravidade, descricao}, grupos.size());
        if (novo) grupos.push_back({p.gravidade, std::move(descricao)});
        auto& g = grupos[it->second];
        g.quantidade += p.ocorrencias;
        if (p.linha && g.linhas.size() < kLinhasPorGrupo) g.linhas.push_back(p.linha);
    }
    std::stable_sort(grupos.begin(), grupos.end(),
                     [](const auto& a, const auto& b) { return a.gravidade < b.gravidade; });
    return grupos;
}

std::string GrupoDeProblemas::Texto() const {
    // "3 × texto — linhas 5, 9, 12", with ", ..." when the count exceeds the lines listed, and "—
    // linha 5" for one occurrence.
    std::string t = (quantidade > 1 ? std::to_string(quantidade) + " × " : "") + descricao;
    if (!linhas.empty()) {
        t += linhas.size() == 1 && quantidade == 1 ? " — linha " : " — linhas ";
        for (std::size_t i = 0; i < linhas.size(); ++i)
            t += (i ? ", " : "") + std::to_string(linhas[i]);
        if (quantidade > linhas.size()) t += ", ...";
    }
    return t;
}

std::string GrupoDeProblemas::TextoComGravidade() const {
    return std::string(NomeDaGravidade(gravidade)) + ": " + Texto();
}

}  // namespace fiscalis
