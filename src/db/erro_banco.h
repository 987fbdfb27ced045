#pragma once

#include <stdexcept>
#include <string>

#include "util/encerra.h"

namespace fiscalis {

// A failure of the database or of reading a query's row; the text carries the
// server's own message where there is one.
class ErroBanco : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A failure that no guarded section may swallow: the run ends without a file.
class ErroBancoFatal : public ErroBanco, public EncerraGeracao {
  public:
    using ErroBanco::ErroBanco;
};

// The connection itself failed (the network, the server shut down, the
// attachment lost), as opposed to a statement's own error.
class ErroConexaoPerdida : public ErroBancoFatal {
  public:
    using ErroBancoFatal::ErroBancoFatal;
};

// A statement interrupted because the program asked for it (a cancel).
class ErroOperacaoCancelada : public ErroBancoFatal {
  public:
    using ErroBancoFatal::ErroBancoFatal;
};

// True when the status vector carries the error code `codigo`.
bool StatusTemCodigo(const void* vetorStatus, long codigo);

// The error of a failed call, by the status vector's codes: a lost
// connection, an interrupted statement, or a statement's own error.
[[noreturn]] void LancaErroDoStatus(const void* vetorStatus, const std::string& mensagem);

}  // namespace fiscalis
