#include "sef/saida.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "util/win1252.h"

namespace fiscalis {

namespace {

constexpr std::size_t kTamanhoBuffer = 1 << 16;
std::atomic<unsigned> gSequencia{0};

void AcrescentaCampo(std::string& linha, std::string_view valor) {
    for (char c : valor) linha += (c == '|' || c == '\r' || c == '\n') ? ' ' : c;
}

}  // namespace

ArquivoSaida::ArquivoSaida(std::filesystem::path destino) : destino_(std::move(destino)) {
    // Same folder as the target, so that the final rename cannot cross devices.
    for (int tentativa = 0; tentativa < 100 && fd_ < 0; ++tentativa) {
        temporario_ = destino_;
        temporario_ +=
            ".~" + std::to_string(getpid()) + "-" + std::to_string(gSequencia++) + ".tmp";
        fd_ = ::open(temporario_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0)
        throw ErroSaida("Não foi possível criar o arquivo " + destino_.string() + ": " +
                        std::strerror(errno));
    buffer_.reserve(kTamanhoBuffer);
}

ArquivoSaida::~ArquivoSaida() {
    if (fd_ >= 0) ::close(fd_);
    if (!concluido_) ::unlink(temporario_.c_str());
}

void ArquivoSaida::Falha(const std::string& oque, int erro) {
    throw ErroSaida("Não foi possível " + oque + " o arquivo " + destino_.string() + ": " +
                    std::strerror(erro));
}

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
    ++linhas_;
    if (buffer_.size() >= kTamanhoBuffer) Esvazia();
}

void ArquivoSaida::Linha(std::string_view registro,
                         std::initializer_list<std::string_view> campos) {
    Acrescenta(registro, campos.begin(), campos.size());
}

void ArquivoSaida::Linha(std::string_view registro, const std::vector<std::string>& campos) {
    std::vector<std::string_view> vistas(campos.begin(), campos.end());
    Acrescenta(registro, vistas.data(), vistas.size());
}

void ArquivoSaida::Esvazia() {
    const char* p = buffer_.data();
    std::size_t resta = buffer_.size();
    while (resta > 0) {
        const ssize_t n = ::write(fd_, p, resta);
        if (n < 0) {
            if (errno == EINTR) continue;
            Falha("gravar", errno);
        }
        p += n;
        resta -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void ArquivoSaida::Conclui() {
    Esvazia();
    if (::fsync(fd_) != 0) Falha("gravar", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Falha("gravar", errno);
    if (::rename(temporario_.c_str(), destino_.c_str()) != 0) Falha("substituir", errno);
    concluido_ = true;
}

}  // namespace fiscalis
