// fiscalis-cli: the command-line front end on the same engine as the wizard.
#include <CLI/CLI.hpp>

#include <iostream>

#include "db/senha.h"
#include "util/ini.h"

namespace {

int ComandoSenha(const std::string& senha, const std::string& ini) {
    const std::string guardada = fiscalis::EmbaralhaSenha(senha);
    if (ini.empty()) {
        std::cout << guardada << '\n';
        return 0;
    }
    fiscalis::ArquivoIni(ini).Grava("FB", "PASSWORDS", guardada);
    std::cout << "Senha gravada em " << ini << " (seção FB, chave PASSWORDS).\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Fiscalis: arquivos SEF II (LFPD 01, 05 e 12) a partir do banco do ERP."};
    app.require_subcommand(1);

    std::string senha, ini;
    auto* cmdSenha = app.add_subcommand(
        "senha", "Embaralha uma senha no formato da chave PASSWORDS do lumar.ini.");
    cmdSenha->add_option("senha", senha, "A senha do usuário SUPERVISOR.")->required();
    cmdSenha->add_option("--gravar", ini, "Grava a senha neste lumar.ini (seção FB).");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    try {
        if (*cmdSenha) return ComandoSenha(senha, ini);
    } catch (const std::exception& e) {
        std::cerr << "fiscalis-cli: " << e.what() << '\n';
        return 2;
    }
    return 2;
}
