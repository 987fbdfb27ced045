/*
 * Checks that the Firebird client library can be found, picks lumar.ini from an ordered list of
 * folders, and copies the database path and stored password from its FB section into the
 * connection's parameters, adding user, dialect 3 and role. A missing lumar.ini is created, with
 * an empty Database key, only when lumar.fdb sits beside the executable; the empty path then ends
 * the run. Failures come back as a ResultadoConectaBanco instead of being thrown.
 */
#include "db/conecta_banco.h"

#include <cstdlib>

#include "db/cliente_firebird.h"
#include "db/senha.h"
#include "util/ini.h"
#include "util/sistema.h"

namespace fiscalis {

namespace {

constexpr const char* kSecao = "FB";
constexpr const char* kChaveBanco = "Database";
constexpr const char* kChaveSenha = "PASSWORDS";
constexpr const char* kSuporte = "\nEntre em contato com o suporte técnico.";

ResultadoConectaBanco Encerra(std::string mensagem) {
    return {ResultadoConectaBanco::Situacao::Encerrar, std::move(mensagem), {}};
}

}  // namespace

// The executable's folder always comes first. The working folder is skipped when current_path
// fails, and the configuration folder is skipped when PastaDeConfiguracao returns empty.
std::vector<std::filesystem::path> LocaisDoLumarIni(const std::filesystem::path& pastaExecutavel) {
    std::vector<std::filesystem::path> locais = {pastaExecutavel};
    std::error_code ec;
    if (const auto atual = std::filesystem::current_path(ec); !ec) locais.push_back(atual);
    if (const auto configuracao = PastaDeConfiguracao(); !configuracao.empty())
        locais.push_back(configuracao / "fiscalis");
    return locais;
}

ResultadoConectaBanco ConectaBanco(Conexao& conexao, const std::string& usuario,
                                   const std::string& senha, const std::filesystem::path& pasta,
                                   std::vector<std::filesystem::path> locais) {
    std::error_code ec;
    // Records the folder so that a later ClienteFirebird::Instancia loads the library from the
    // same place this check searched.
    ClienteFirebird::DefinePastaExecutavel(pasta);
    if (!ClienteFirebird::Localiza(pasta))
        return Encerra("Arquivo não encontrado: " +
                       (pasta / ClienteFirebird::Biblioteca()).string() + kSuporte);

    if (locais.empty()) locais = LocaisDoLumarIni(pasta);
    // Fallback when no candidate exists, so the messages and the write below name the executable's
    // lumar.ini.
    ArquivoIni lumar(pasta / "lumar.ini");
    for (const auto& local : locais)
        if (ArquivoIni candidato(local / "lumar.ini"); candidato.Existe()) {
            lumar = candidato;
            break;
        }
    if (!lumar.Existe()) {
        if (!std::filesystem::exists(pasta / "lumar.fdb", ec)) {
            std::string outros;
            // Lists every location after the first, comma-separated; two extra folders a and b
            // give "a/lumar.ini, b/lumar.ini".
            for (std::size_t i = 1; i < locais.size(); ++i)
                outros += (i == 1 ? "" : ", ") + (locais[i] / "lumar.ini").string();
            return Encerra(
                "Arquivo não encontrado na pasta do sistema: " + lumar.Caminho().string() +
                (outros.empty() ? "" : " (procurado também em " + outros + ")") + kSuporte);
        }
        try {
            // Writing an empty key creates the file; the empty path read back below then ends the
            // run with the message naming that key.
            lumar.Grava(kSecao, kChaveBanco, "");
        } catch (const ErroArquivo& e) {
            return {ResultadoConectaBanco::Situacao::FalhaGravacao,
                    "Não foi possível gravar o parâmetro", e.what()};
        }
    }

    const std::string banco = lumar.Le(kSecao, kChaveBanco);
    conexao.DefineParametro("Database", banco);
    if (banco.empty())
        return Encerra("Caminho do banco de dados não encontrado no arquivo " +
                       lumar.Caminho().string() + kSuporte + "\n\nSessão: " + kSecao +
                       " Chave: DATABASE");

    // A stored password that unscrambles to a non-empty text wins over the one passed in.
    const std::string guardada = DesembaralhaSenha(lumar.Le(kSecao, kChaveSenha));
    conexao.DefineParametro("Password", guardada.empty() ? senha : guardada);
    conexao.DefineParametro("User_Name", usuario);
    conexao.DefineParametro("SQLDialect", "3");
    conexao.DefineParametro("RoleName", "RDB$ADMIN");
    // A default-constructed result is Situacao::Configurada with empty texts.
    return {};
}

}  // namespace fiscalis
