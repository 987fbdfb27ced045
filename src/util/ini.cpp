#include "util/ini.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION  // the templates compiled here: no library to link, on any system
#include <SimpleIni.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "util/sistema.h"
#include "util/win1252.h"

namespace fiscalis {

namespace {

// CSimpleIniA compares section and key names without regard to case. A key
// given twice counts the first time, as Windows reads it. The text is handled
// in Windows-1252: a file saved as UTF-8 (with or without its mark) is
// converted when read, and every file is written back in Windows-1252.
void Carrega(CSimpleIniA& ini, const std::filesystem::path& caminho) {
    ini.SetUnicode(false);
    ini.SetSpaces(false);
    ini.SetMultiKey(true);
    std::error_code ec;
    if (!std::filesystem::exists(caminho, ec)) return;
    if (std::filesystem::is_directory(caminho, ec))
        throw ErroArquivo("Não foi possível ler " + caminho.string() +
                          ": o caminho é uma pasta, não um arquivo.");
    std::ifstream entrada(caminho, std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    if (!entrada && !entrada.eof())
        throw ErroArquivo("Não foi possível ler " + caminho.string() + ": " +
                          MensagemDoSistema(errno));
    bool utf8 = false;
    if (texto.rfind("\xEF\xBB\xBF", 0) == 0) {
        texto.erase(0, 3);
        utf8 = true;
    } else {
        utf8 = Utf8Valido(texto);  // plain ASCII reads the same either way
    }
    if (utf8) texto = ParaWin1252(texto);
    if (ini.LoadData(texto) < 0) throw ErroArquivo("Não foi possível ler " + caminho.string());
}

// A value in quotes, as Windows' own programs write some paths, is read without them.
std::string SemAspas(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

bool ArquivoIni::Existe() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(caminho_, ec);
}

std::string ArquivoIni::Le(std::string_view secao, std::string_view chave,
                           std::string_view padrao) const {
    CSimpleIniA ini;
    Carrega(ini, caminho_);
    const char* v = ini.GetValue(ParaWin1252(secao).c_str(), ParaWin1252(chave).c_str(), nullptr);
    return v ? DeWin1252(SemAspas(v)) : std::string(padrao);
}

void ArquivoIni::Grava(std::string_view secao, std::string_view chave, std::string_view valor) {
    Grava(secao, {{std::string(chave), std::string(valor)}});
}

void ArquivoIni::Grava(std::string_view secao,
                       const std::vector<std::pair<std::string, std::string>>& valores) {
    CSimpleIniA ini;
    Carrega(ini, caminho_);
    const std::string sec = ParaWin1252(secao);
    for (const auto& [chave, valor] : valores)
        ini.SetValue(sec.c_str(), ParaWin1252(chave).c_str(), ParaWin1252(valor).c_str(), nullptr,
                     true);
    std::string texto;
    if (ini.Save(texto) < 0) throw ErroArquivo("Não foi possível gravar " + caminho_.string());

    // Written beside the target and renamed over it, so a failed write leaves
    // the old file whole.
    const std::filesystem::path temporario = caminho_.string() + ".tmp";
    {
        std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
        if (saida) saida.write(texto.data(), static_cast<std::streamsize>(texto.size()));
        if (saida) saida.flush();
        if (!saida) {
            const int erro = errno;
            std::error_code ec;
            std::filesystem::remove(temporario, ec);
            throw ErroArquivo("Não foi possível gravar " + caminho_.string() + ": " +
                              MensagemDoSistema(erro));
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporario, caminho_, ec);
    if (ec) {
        const std::string motivo = MensagemDoSistema(ec);
        std::filesystem::remove(temporario, ec);
        throw ErroArquivo("Não foi possível gravar " + caminho_.string() + ": " + motivo);
    }
}

}  // namespace fiscalis
