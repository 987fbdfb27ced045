#include "sef/progresso.h"

#include <algorithm>

namespace fiscalis {

void BarraProgresso::DefineMaximo(int maximo) {
    maximo_ = std::max(0, maximo);
    posicao_ = std::min(posicao_, maximo_);
    Notifica(true);
}

void BarraProgresso::DefinePosicao(int posicao) {
    const int nova = std::clamp(posicao, 0, maximo_);
    if (nova == posicao_) return;
    posicao_ = nova;
    Notifica(false);
}

void BarraProgresso::Notifica(bool forcar) {
    if (!obs_) return;
    // Millions of lines: tell the front end only when the shown percentage moves.
    const int percentual =
        maximo_ > 0 ? static_cast<int>(static_cast<long long>(posicao_) * 100 / maximo_) : 0;
    if (!forcar && percentual == percentualNotificado_) return;
    percentualNotificado_ = percentual;
    obs_->Gauge(posicao_, maximo_);
}

}  // namespace fiscalis
