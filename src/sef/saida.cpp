/*
 * Writes record lines through a 64 KiB buffer into an ArquivoProvisorio, which only replaces the
 * target in Conclui. The constructor turns the target into an absolute path with any link
 * resolved, checks that its folder exists and takes a named lock on that path. It then opens the
 * provisional file, all before any line. Each Linha call builds "|REG|…|" in a reused string,
 * blanks separators and control characters, converts to Windows-1252 and flushes when the buffer
 * is full. Every ErroDoSistema from the lock's file helpers reaches the caller as ErroSaida
 * through Falha.
 */
#include "sef/saida.h"

#include <functional>

#include "util/win1252.h"

namespace fiscalis {

namespace {

// Acrescenta flushes as soon as the buffer reaches this size, so each write except the last is at
// least 64 KiB.
constexpr std::size_t kTamanhoBuffer = 1 << 16;

// Only the value is cleaned, never the separators the caller adds: "a|b\t" becomes "a b ". Bytes
// from 128 up pass untouched, so multibyte text reaches ParaWin1252 whole.
void AcrescentaCampo(std::string& linha, std::string_view valor) {
    for (char c : valor) {
        const auto u = static_cast<unsigned char>(c);
        linha += (c == '|' || u < 32 || u == 127) ? ' ' : c;
    }
}

}  // namespace

ArquivoSaida::ArquivoSaida(std::filesystem::path destino) : destino_(std::move(destino)) {
    std::error_code ec;
    // An empty file name catches a target ending in a separator, such as "saida/". The error_code
    // overloads make a failed status query count as "not a folder" instead of throwing here.
    if (destino_.filename().empty() || std::filesystem::is_directory(destino_, ec))
        throw ErroSaida("O destino " + destino_.string() +
                        " é uma pasta; informe o nome do arquivo a gerar.");
    // A link has the file it points to replaced, not the link itself.
    if (std::filesystem::is_symlink(destino_, ec)) {
        // If the link cannot be resolved, destino_ keeps the link's own path.
        const auto alvo = std::filesystem::weakly_canonical(destino_, ec);
        if (!ec) destino_ = alvo;
    }
    // Made absolute so that parent_path names a real folder; for a bare "x.txt" it would otherwise
    // be empty.
    if (destino_.is_relative()) destino_ = std::filesystem::absolute(destino_, ec);
    const auto pasta = destino_.parent_path();
    if (!std::filesystem::is_directory(pasta, ec))
        throw ErroSaida("Não foi possível criar o arquivo " + destino_.string() + ": a pasta " +
                        pasta.string() + " não existe.");
    // One run per target, held for the whole run.
    trava_ = std::make_unique<TravaDeNome>(
        "fiscalis-saida-" + std::to_string(std::hash<std::string>{}(destino_.string())));
    // The lock name is a hash of the resolved path text, so two runs contend only when their paths
    // come out as the same string.
    if (!trava_->Obtida())
        throw ErroSaida("Outro processo está gerando este arquivo (" + destino_.string() +
                        "); aguarde o fim dele ou escolha outro nome.");
    // Falha always throws, so arquivo_ is never left null after the constructor returns.
    try {
        arquivo_ = std::make_unique<ArquivoProvisorio>(destino_);
    } catch (const ErroDoSistema& e) {
        Falha(e);
    }
    buffer_.reserve(kTamanhoBuffer);
}

ArquivoSaida::~ArquivoSaida() = default;

void ArquivoSaida::Falha(const ErroDoSistema& erro) {
    throw ErroSaida("Não foi possível " + erro.Acao() + " o arquivo " + destino_.string() + ": " +
                    erro.what());
}

// Shared by both Linha overloads. Registro {"a","","b"} for "0000" gives "|0000|a||b|" plus CR LF.
// linha_ is reused, so its capacity carries over between lines.
void ArquivoSaida::Acrescenta(std::string_view registro, const std::string_view* campos,
                              std::size_t n) {
    linha_.clear();
    linha_ += '|';
    linha_ += registro;
    linha_ += '|';
    for (std::size_t i = 0; i < n; ++i) {
        AcrescentaCampo(linha_, campos[i]);
        linha_ += '|';
    }
    buffer_ += ParaWin1252(linha_);
    buffer_ += "\r\n";
    // Counts lines handed in, whether or not they have reached the file yet.
    ++linhas_;
    if (buffer_.size() >= kTamanhoBuffer) Esvazia();
}

void ArquivoSaida::Linha(std::string_view registro,
                         std::initializer_list<std::string_view> campos) {
    Acrescenta(registro, campos.begin(), campos.size());
}

void ArquivoSaida::Linha(std::string_view registro, const std::vector<std::string>& campos) {
    // The views point into `campos`, which lives through the whole call.
    std::vector<std::string_view> vistas(campos.begin(), campos.end());
    Acrescenta(registro, vistas.data(), vistas.size());
}

// The buffer is cleared only after a successful write; on failure Falha throws first and the data
// stays.
void ArquivoSaida::Esvazia() {
    try {
        arquivo_->Grava(buffer_.data(), buffer_.size());
    } catch (const ErroDoSistema& e) {
        Falha(e);
    }
    buffer_.clear();
}

// Order matters: flush the rest, replace the target, then free the lock, so no other run can claim
// the name before the rename. If Substitui throws, the lock stays held until the object is
// destroyed.
void ArquivoSaida::Conclui() {
    Esvazia();
    try {
        arquivo_->Substitui();
    } catch (const ErroDoSistema& e) {
        Falha(e);
    }
    trava_.reset();
}

}  // namespace fiscalis
