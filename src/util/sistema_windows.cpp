// The platform layer's Windows side.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "util/sistema.h"

namespace fiscalis {

namespace {

std::string Utf8DeLargo(const std::wstring& largo) {
    if (largo.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, largo.data(), static_cast<int>(largo.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string saida(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, largo.data(), static_cast<int>(largo.size()), saida.data(), n,
                        nullptr, nullptr);
    return saida;
}

std::wstring LargoDe(std::string_view texto, UINT paginaDeCodigo) {
    if (texto.empty()) return {};
    const int n = MultiByteToWideChar(paginaDeCodigo, 0, texto.data(),
                                      static_cast<int>(texto.size()), nullptr, 0);
    std::wstring saida(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(paginaDeCodigo, 0, texto.data(), static_cast<int>(texto.size()),
                        saida.data(), n);
    return saida;
}

std::filesystem::path PastaDaVariavel(const wchar_t* nome) {
    const wchar_t* valor = _wgetenv(nome);
    return valor && *valor ? std::filesystem::path(valor) : std::filesystem::path();
}

// A Windows error code (GetLastError) in the clerk's language.
std::string MensagemDoWindows(DWORD erro) {
    switch (erro) {
        case ERROR_ACCESS_DENIED:
            return "permissão negada";
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "arquivo ou pasta inexistente";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "não há espaço livre no disco";
        case ERROR_WRITE_PROTECT:
            return "o disco só permite leitura";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "já existe";
        case ERROR_FILENAME_EXCED_RANGE:
            return "nome longo demais";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "arquivos abertos demais";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "em uso por outro programa";
        default:
            break;
    }
    wchar_t* texto = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, erro, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
    std::wstring largo = texto ? texto : L"";
    LocalFree(texto);
    while (!largo.empty() &&
           (largo.back() == L'\n' || largo.back() == L'\r' || largo.back() == L'.'))
        largo.pop_back();
    return largo.empty() ? "erro " + std::to_string(erro) + " do Windows" : Utf8DeLargo(largo);
}

[[noreturn]] void Falha(const char* acao, DWORD erro) {
    throw ErroDoSistema(acao, MensagemDoWindows(erro));
}

}  // namespace

// --- Places -----------------------------------------------------------------

std::filesystem::path PastaDoExecutavel() {
    std::wstring caminho(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
        if (n == 0) return std::filesystem::current_path();
        if (n < caminho.size()) {
            caminho.resize(n);
            return std::filesystem::path(caminho).parent_path();
        }
        caminho.resize(caminho.size() * 2);
    }
}

std::filesystem::path PastaDeConfiguracao() {
    return PastaDaVariavel(L"APPDATA");
}

std::filesystem::path PastaDeCache() {
    auto cache = PastaDaVariavel(L"LOCALAPPDATA");
    if (cache.empty()) cache = std::filesystem::temp_directory_path();
    return cache;
}

// Windows has no access() that tells the truth about ACLs: a file is made and
// removed at once.
bool PodeGravarNaPasta(const std::filesystem::path& pasta, std::string& motivo) {
    const auto teste = NomeProvisorio(pasta / "fiscalis");
    const HANDLE h = CreateFileW(teste.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        motivo = MensagemDoWindows(GetLastError());
        return false;
    }
    CloseHandle(h);
    return true;
}

// --- Errors -----------------------------------------------------------------

std::string MensagemDoSistema(const std::error_code& erro) {
    if (erro.category() == std::system_category())
        return MensagemDoWindows(static_cast<DWORD>(erro.value()));
    return MensagemDoSistema(erro.value());
}

// --- Time -------------------------------------------------------------------

std::tm HoraLocal(std::time_t instante) {
    std::tm local{};
    localtime_s(&local, &instante);
    return local;
}

// --- Processes and the environment --------------------------------------------

long IdDoProcesso() {
    return static_cast<long>(GetCurrentProcessId());
}

bool ProcessoTerminou(long id) {
    if (id <= 0) return false;
    const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (!h) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    DWORD codigo = 0;
    const bool terminou = GetExitCodeProcess(h, &codigo) && codigo != STILL_ACTIVE;
    CloseHandle(h);
    return terminou;
}

void DefineVariavelSeAusente(const char* nome, const std::string& valor) {
    if (std::getenv(nome)) return;
    _putenv_s(nome, valor.c_str());
    SetEnvironmentVariableA(nome, valor.c_str());  // for libraries that ask Windows itself
}

// --- Shared libraries -------------------------------------------------------

const char* const kNomeBibliotecaFirebird = "fbclient.dll";

void* CarregaBiblioteca(const std::string& caminho, std::string& erro) {
    const std::filesystem::path p = std::filesystem::u8path(caminho);
    // A library named by its path brings its own folder's libraries with it.
    const DWORD modo = p.has_parent_path() ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
    const HMODULE h = LoadLibraryExW(p.c_str(), nullptr, modo);
    if (!h) erro = MensagemDoWindows(GetLastError());
    return reinterpret_cast<void*>(h);
}

void DescarregaBiblioteca(void* biblioteca) {
    if (biblioteca) FreeLibrary(static_cast<HMODULE>(biblioteca));
}

void* SimboloDaBiblioteca(void* biblioteca, const char* nome) {
    const FARPROC f = GetProcAddress(static_cast<HMODULE>(biblioteca), nome);
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(f));
}

// --- Signals and the terminal -----------------------------------------------

namespace {

std::mutex gMutexPedido;
std::function<void(int)> gAoPedir;

// Windows calls this on a thread of its own for Ctrl+C, Ctrl+Break, a closed
// console window, a logoff or a shutdown.
BOOL WINAPI AoEventoDoConsole(DWORD evento) {
    std::function<void(int)> aoPedir;
    {
        std::lock_guard trava(gMutexPedido);
        aoPedir = gAoPedir;
    }
    if (!aoPedir) return FALSE;
    const bool interrupcao = evento == CTRL_C_EVENT || evento == CTRL_BREAK_EVENT;
    aoPedir(interrupcao ? 130 : 129);  // as SIGINT and SIGHUP would end it
    return TRUE;
}

}  // namespace

void AssumePedidosDeTermino(std::function<void(int)> aoPedir) {
    {
        std::lock_guard trava(gMutexPedido);
        gAoPedir = std::move(aoPedir);
    }
    SetConsoleCtrlHandler(AoEventoDoConsole, TRUE);
    // The program's messages are UTF-8, and the progress bar redraws itself
    // with the terminal's escape sequences.
    SetConsoleOutputCP(CP_UTF8);
    const HANDLE erro = GetStdHandle(STD_ERROR_HANDLE);
    DWORD modo = 0;
    if (GetConsoleMode(erro, &modo))
        SetConsoleMode(erro, modo | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool ErroPadraoEhTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

int ColunasDoTerminal() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
    const int colunas = info.srWindow.Right - info.srWindow.Left + 1;
    return colunas > 0 ? colunas : 80;
}

// --- Text encoding ----------------------------------------------------------

// Through UTF-16, as Windows converts: a broken UTF-8 sequence becomes U+FFFD,
// and that and any character Windows-1252 lacks become "?".
std::string ConverteParaWin1252(std::string_view utf8) {
    // As on Linux: a character outside the basic plane (a surrogate pair) is
    // one "?", and so are the C1 controls, which Windows would pass through.
    std::wstring largo;
    for (const wchar_t c : LargoDe(utf8, CP_UTF8)) {
        if (c >= 0xDC00 && c <= 0xDFFF && !largo.empty() && largo.back() == 0xFFFD) continue;
        largo += (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && c <= 0x9F) ? wchar_t{0xFFFD} : c;
    }
    if (largo.empty()) return {};
    const int tamanho = static_cast<int>(largo.size());
    const int n = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, largo.data(), tamanho, nullptr, 0,
                                      "?", nullptr);
    std::string saida(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, largo.data(), tamanho, saida.data(), n, "?",
                        nullptr);
    return saida;
}

// Windows maps the five bytes Windows-1252 leaves open to the same code
// points, as Latin-1 has them.
std::string ConverteDeWin1252(std::string_view bytes) {
    return Utf8DeLargo(LargoDe(bytes, 1252));
}

// --- Replacing a file -------------------------------------------------------

struct ArquivoProvisorio::Estado {
    std::filesystem::path destino;
    std::filesystem::path temporario;
    HANDLE arquivo = INVALID_HANDLE_VALUE;
    bool concluido = false;
};

ArquivoProvisorio::ArquivoProvisorio(const std::filesystem::path& destino)
    : estado_(std::make_unique<Estado>()) {
    auto& e = *estado_;
    e.destino = destino;
    RemoveProvisoriosOrfaos(destino);
    // Windows has no unnamed files: a name that the next run removes if this
    // process dies on the way.
    for (int tentativa = 0; tentativa < 100 && e.arquivo == INVALID_HANDLE_VALUE; ++tentativa) {
        e.temporario = NomeProvisorio(destino);
        e.arquivo = CreateFileW(e.temporario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (e.arquivo == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (e.arquivo == INVALID_HANDLE_VALUE) Falha("criar", GetLastError());
}

ArquivoProvisorio::~ArquivoProvisorio() {
    auto& e = *estado_;
    if (e.arquivo != INVALID_HANDLE_VALUE) CloseHandle(e.arquivo);
    if (!e.concluido && !e.temporario.empty()) DeleteFileW(e.temporario.c_str());
}

void ArquivoProvisorio::Grava(const char* dados, std::size_t tamanho) {
    while (tamanho > 0) {
        const DWORD parte = static_cast<DWORD>(std::min<std::size_t>(tamanho, 1u << 30));
        DWORD gravados = 0;
        if (!WriteFile(estado_->arquivo, dados, parte, &gravados, nullptr))
            Falha("gravar", GetLastError());
        dados += gravados;
        tamanho -= gravados;
    }
}

void ArquivoProvisorio::Substitui() {
    auto& e = *estado_;
    if (!FlushFileBuffers(e.arquivo)) Falha("gravar", GetLastError());
    CloseHandle(e.arquivo);
    e.arquivo = INVALID_HANDLE_VALUE;
    // ReplaceFile keeps the replaced file's permissions and attributes; a
    // target that does not exist yet is a plain rename.
    const bool existe = GetFileAttributesW(e.destino.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool feito =
        existe ? ReplaceFileW(e.destino.c_str(), e.temporario.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
               : MoveFileExW(e.temporario.c_str(), e.destino.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!feito) Falha("substituir", GetLastError());
    e.concluido = true;
}

// A named mutex: Windows frees it when the last handle closes, however the
// process ends.
TravaDeNome::TravaDeNome(const std::string& nome) {
    const std::wstring largo = L"Local\\" + LargoDe(nome, CP_UTF8);
    const HANDLE h = CreateMutexW(nullptr, FALSE, largo.c_str());
    if (!h) return;  // no lock to be had: the run goes on alone
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        obtida_ = false;
        return;
    }
    recurso_ = reinterpret_cast<std::intptr_t>(h);
}

TravaDeNome::~TravaDeNome() {
    if (recurso_ != -1) CloseHandle(reinterpret_cast<HANDLE>(recurso_));
}

}  // namespace fiscalis
