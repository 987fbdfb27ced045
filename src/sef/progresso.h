// Progress of a run: the stage text (lblGerando), the gauge (GaugeProgresso)
// and the points where the front end may process its messages and cancel.
#pragma once

#include <stdexcept>
#include <string>

#include "util/encerra.h"

namespace fiscalis {

// Thrown at a message-processing point when the user cancelled the run.
class RunCancelada : public std::runtime_error, public EncerraGeracao {
  public:
    RunCancelada() : std::runtime_error("Geração cancelada pelo usuário.") {}
};

class ObservadorProgresso {
  public:
    virtual ~ObservadorProgresso() = default;
    virtual void Etapa(const std::string& /*texto*/) {}
    // Called when the gauge's maximum or its shown percentage changes.
    virtual void Gauge(int /*posicao*/, int /*maximo*/) {}
    // The run's "process pending messages" point; true cancels the run.
    virtual bool ProcessaMensagens() { return false; }
};

// A gauge whose position always stays within 0 and its maximum: a position
// set above the maximum becomes the maximum, and lowering the maximum below
// the position lowers the position.
class BarraProgresso {
  public:
    explicit BarraProgresso(ObservadorProgresso* observador = nullptr) : obs_(observador) {}

    int Posicao() const { return posicao_; }
    int Maximo() const { return maximo_; }

    void DefineMaximo(int maximo);
    void DefinePosicao(int posicao);
    void Avanca(int passos = 1) { DefinePosicao(posicao_ + passos); }

  private:
    void Notifica(bool forcar);
    ObservadorProgresso* obs_;
    int posicao_ = 0;
    int maximo_ = 100;
    int percentualNotificado_ = -1;
};

}  // namespace fiscalis
