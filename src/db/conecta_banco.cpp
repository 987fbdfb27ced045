#include "db/conecta_banco.h"

#include "db/cliente_firebird.h"
#include "db/senha.h"
#include "util/ini.h"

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

ResultadoConectaBanco ConectaBanco(Conexao& conexao, const std::string& usuario,
                                   const std::string& senha, const std::filesystem::path& pasta) {
    std::error_code ec;
    ClienteFirebird::DefinePastaExecutavel(pasta);
    if (!ClienteFirebird::Localiza(pasta))
        return Encerra("Arquivo não encontrado: " +
                       (pasta / ClienteFirebird::Biblioteca()).string() + kSuporte);

    ArquivoIni lumar(pasta / "lumar.ini");
    if (!lumar.Existe()) {
        if (!std::filesystem::exists(pasta / "lumar.fdb", ec))
            return Encerra("Arquivo não encontrado na pasta do sistema: " +
                           lumar.Caminho().string() + kSuporte);
        try {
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

    const std::string guardada = DesembaralhaSenha(lumar.Le(kSecao, kChaveSenha));
    conexao.DefineParametro("Password", guardada.empty() ? senha : guardada);
    conexao.DefineParametro("User_Name", usuario);
    conexao.DefineParametro("SQLDialect", "3");
    conexao.DefineParametro("RoleName", "RDB$ADMIN");
    return {};
}

}  // namespace fiscalis
