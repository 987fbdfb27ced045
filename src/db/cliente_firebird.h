// The Firebird client library, loaded at run time so that a missing library
// gives the program's own message instead of a loader error.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Firebird {
class IMaster;
class IUtil;
class IProvider;
class IStatus;
}  // namespace Firebird

namespace fiscalis {

class ClienteFirebird {
  public:
    // Where the library is: beside the executable first, then the system's
    // library path (as the loader resolves the name). Nothing when neither has it.
    static std::optional<std::string> Localiza(const std::filesystem::path& pastaExecutavel);

    // The file looked for; tests name one that does not exist.
    static void DefineBiblioteca(std::string nome);
    static std::string Biblioteca();

    // The folder searched first; the executable's folder unless set.
    static void DefinePastaExecutavel(const std::filesystem::path& pasta);

    // Loads the library once per process. Throws ErroBanco naming the file
    // looked for when it is missing.
    static ClienteFirebird& Instancia();

    Firebird::IMaster* Master() const { return master_; }
    Firebird::IUtil* Util() const { return util_; }
    Firebird::IProvider* Provider() const { return provider_; }

    // The text of a status vector, as the server wrote it.
    std::string Mensagem(Firebird::IStatus* status) const;

  private:
    ClienteFirebird() = default;
    void* biblioteca_ = nullptr;
    Firebird::IMaster* master_ = nullptr;
    Firebird::IUtil* util_ = nullptr;
    Firebird::IProvider* provider_ = nullptr;
};

}  // namespace fiscalis
