/*
 * Converts a password to and from the stored PASSWORDS text: EmbaralhaSenha writes one five-digit
 * group per Windows-1252 byte, last byte first, and DesembaralhaSenha reads the groups, removes
 * each one's Correcao and reverses the bytes back into order.
 */
#include "db/senha.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "util/win1252.h"

namespace fiscalis {

namespace {

int Correcao(std::size_t posicao, std::size_t grupos) {
    return static_cast<int>(31 * (posicao + 1) + 7 * grupos);
}

}  // namespace

std::string DesembaralhaSenha(std::string_view guardada) {
    const std::size_t grupos = guardada.size() / 5;
    std::string bytes;
    for (std::size_t k = 0; k < grupos; ++k) {
        const std::string_view grupo = guardada.substr(k * 5, 5);
        if (!std::all_of(grupo.begin(), grupo.end(), [](char c) { return c >= '0' && c <= '9'; }))
            break;
        // Five digits never overflow stoi; a correction above the group's number gives a value of
        // zero or less and ends the read.
        const int valor = std::stoi(std::string(grupo)) - Correcao(k, grupos);
        if (valor <= 0 || valor % kDivisorSenha != 0 || valor / kDivisorSenha > 255) break;
        bytes += static_cast<char>(valor / kDivisorSenha);
    }
    std::reverse(bytes.begin(), bytes.end());
    return DeWin1252(bytes);
}

std::string EmbaralhaSenha(std::string_view senha) {
    const std::string bytes = ParaWin1252(senha);
    if (bytes.empty()) throw std::invalid_argument("A senha está vazia.");
    if (bytes.size() > kTamanhoMaximoSenha)
        throw std::invalid_argument("A senha tem mais de 64 caracteres.");
    if (DeWin1252(bytes) != senha)
        throw std::invalid_argument("A senha tem caracteres fora do Windows-1252.");
    const std::size_t n = bytes.size();
    std::string guardada;
    for (std::size_t k = 0; k < n; ++k) {
        const auto c = static_cast<unsigned char>(bytes[n - 1 - k]);
        char grupo[8];
        // The largest group is 255 × 347 + 31 × 64 + 7 × 64 = 90917, so five digits always hold
        // it.
        std::snprintf(grupo, sizeof grupo, "%05d", c * kDivisorSenha + Correcao(k, n));
        guardada += grupo;
    }
    return guardada;
}

}  // namespace fiscalis
