// The platform layer: everything the operating system does differently on
// Linux and on Windows stands here, with one side per system
// (sistema_posix.cpp, sistema_windows.cpp). The rest of the program calls
// only these functions and never a system header of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace fiscalis {

// --- Places -----------------------------------------------------------------

// The folder of the running executable: lumar.ini and the Firebird client
// library are looked for there.
std::filesystem::path PastaDoExecutavel();

// The user's own folders for settings and for caches (~/.config and ~/.cache
// on Linux, %APPDATA% and %LOCALAPPDATA% on Windows); empty when unknown.
std::filesystem::path PastaDeConfiguracao();
std::filesystem::path PastaDeCache();

// Whether this process may create files in `pasta`; when not, the system's
// reason (MensagemDoSistema) in `motivo`.
bool PodeGravarNaPasta(const std::filesystem::path& pasta, std::string& motivo);

// --- Errors -----------------------------------------------------------------

// A system error (errno) in the clerk's language: "permissão negada", "não há
// espaço no disco"... The C library's own text for the rare others.
std::string MensagemDoSistema(int erro);
// The same for a std::filesystem error, whatever system it comes from.
std::string MensagemDoSistema(const std::error_code& erro);

// A system call failed: `Acao()` is the verb ("criar", "gravar",
// "substituir"), what() the system's reason in the clerk's language.
class ErroDoSistema : public std::runtime_error {
  public:
    ErroDoSistema(std::string acao, const std::string& motivo)
        : std::runtime_error(motivo), acao_(std::move(acao)) {}
    const std::string& Acao() const { return acao_; }

  private:
    std::string acao_;
};

// --- Time -------------------------------------------------------------------

// The local civil time of an instant.
std::tm HoraLocal(std::time_t instante);

// --- Processes and the environment --------------------------------------------

long IdDoProcesso();

// True only when the process is known to be gone.
bool ProcessoTerminou(long id);

// Sets an environment variable unless it is already set.
void DefineVariavelSeAusente(const char* nome, const std::string& valor);

// --- Shared libraries -------------------------------------------------------

// The Firebird client library's file name on this system.
extern const char* const kNomeBibliotecaFirebird;

// Null when it cannot be loaded; then `erro` says why.
void* CarregaBiblioteca(const std::string& caminho, std::string& erro);
void DescarregaBiblioteca(void* biblioteca);
void* SimboloDaBiblioteca(void* biblioteca, const char* nome);

// --- Signals and the terminal -----------------------------------------------

// Takes the requests to end the program (Ctrl+C, a terminal closed, a
// shutdown) away from the default handling: `aoPedir` runs on a thread of its
// own for each, with the exit code a shell would expect. Call before any other
// thread exists, so that every thread inherits it.
void AssumePedidosDeTermino(std::function<void(int codigoDeSaida)> aoPedir);

// Whether the standard error is a terminal, and how wide it is.
bool ErroPadraoEhTerminal();
int ColunasDoTerminal();

// --- Text encoding ----------------------------------------------------------

// UTF-8 to Windows-1252 and back; an unmappable character or a broken
// sequence becomes one "?".
std::string ConverteParaWin1252(std::string_view utf8);
std::string ConverteDeWin1252(std::string_view bytes);

// --- Replacing a file -------------------------------------------------------

// A file written beside `destino` and put in its place only by Substitui(),
// so that a run that fails or is killed leaves the target as it was. The
// replaced file's permissions are kept. Errors throw ErroDoSistema.
class ArquivoProvisorio {
  public:
    explicit ArquivoProvisorio(const std::filesystem::path& destino);
    ~ArquivoProvisorio();  // discards the file unless it took the target's place
    ArquivoProvisorio(const ArquivoProvisorio&) = delete;
    ArquivoProvisorio& operator=(const ArquivoProvisorio&) = delete;

    void Grava(const char* dados, std::size_t tamanho);
    void Substitui();

    struct Estado;

  private:
    std::unique_ptr<Estado> estado_;
};

// "x.txt.~PID-N.tmp": a name for the file while this process writes it.
std::filesystem::path NomeProvisorio(const std::filesystem::path& destino);

// Removes the provisional files of `destino` left by processes that died
// before they ended.
void RemoveProvisoriosOrfaos(const std::filesystem::path& destino);

// A name held by one process at a time, freed by the system however the
// process ends: no lock file is ever left behind.
class TravaDeNome {
  public:
    explicit TravaDeNome(const std::string& nome);
    ~TravaDeNome();
    TravaDeNome(const TravaDeNome&) = delete;
    TravaDeNome& operator=(const TravaDeNome&) = delete;

    // False when another process holds the name. Where the system offers no
    // such lock, true: the run goes on alone.
    bool Obtida() const { return obtida_; }

  private:
    bool obtida_ = true;
    std::intptr_t recurso_ = -1;
};

}  // namespace fiscalis
