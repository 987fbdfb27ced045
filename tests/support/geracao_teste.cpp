/*
 * Helpers for the generation tests: they turn VerificaArquivo's findings into gtest assertions,
 * split generated files into lines and pipe-delimited fields, and build the shared parameters and
 * connections. GeracaoTeste ties a BancoTeste copy, a temporary folder and a Conexao together. Its
 * construction points the connection at the copy and writes SEF.INI, Base selects the month of the
 * tests' rows, and Gera writes into the folder that Linhas reads back.
 */
#include "geracao_teste.h"

#include "sef/verificador.h"

#include "util/win1252.h"

namespace fiscalis::teste {

namespace {
::testing::AssertionResult SemErrosQue(const std::filesystem::path& arquivo, bool soEstrutura) {
    const auto problemas = VerificaArquivo(arquivo);
    auto r = ::testing::AssertionFailure();
    r << arquivo.filename().string() << " tem erros:";
    bool algum = false;
    for (const auto& p : problemas) {
        // Only errors count; with soEstrutura, problems tied to a field (campo > 0) are skipped
        // and only those with no field remain.
        if (p.gravidade != Gravidade::Erro || (soEstrutura && p.campo > 0)) continue;
        r << "\n  linha " << p.linha << ": " << p.Texto();
        algum = true;
    }
    // The failure message collects every listed error but is returned only when at least one was
    // listed.
    return algum ? r : ::testing::AssertionSuccess();
}
}  // namespace

::testing::AssertionResult SemErros(const std::filesystem::path& arquivo) {
    return SemErrosQue(arquivo, false);
}

::testing::AssertionResult EstruturaCorreta(const std::filesystem::path& arquivo) {
    return SemErrosQue(arquivo, true);
}

std::vector<std::string> Campos(const std::string& linha) {
    std::vector<std::string> r;
    // Starts at 1 to skip the leading '|', and text after the last '|' is dropped: "|C100|0|1|"
    // gives {"C100", "0", "1"}.
    std::size_t inicio = 1;
    while (inicio < linha.size()) {
        const auto fim = linha.find('|', inicio);
        if (fim == std::string::npos) break;
        r.push_back(linha.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return r;
}

std::vector<std::string> LinhasDoArquivo(const std::filesystem::path& arquivo) {
    const std::string bytes = LeArquivo(arquivo);
    std::vector<std::string> r;
    std::size_t inicio = 0;
    while (inicio < bytes.size()) {
        // Lines end in CRLF. A last line without one is still taken, and a final CRLF adds no
        // empty line. Each line is converted from Windows-1252.
        auto fim = bytes.find("\r\n", inicio);
        if (fim == std::string::npos) fim = bytes.size();
        r.push_back(DeWin1252(bytes.substr(inicio, fim - inicio)));
        inicio = fim + 2;
    }
    return r;
}

std::vector<std::string> LinhasDe(const std::vector<std::string>& linhas, const std::string& reg) {
    std::vector<std::string> r;
    for (const auto& l : linhas)
        if (l.rfind("|" + reg + "|", 0) == 0) r.push_back(l);
    return r;
}

GeracaoTeste::GeracaoTeste() {
    banco.Configura(conexao);
    GravaContabilista(pasta.Caminho());
}

Parametros ParametrosDoMesDemo(TipoArquivo tipo, const std::filesystem::path& pasta) {
    Parametros p;
    p.tipo = tipo;
    // The inventory starts on the previous year's closing day; every other type covers just the
    // month.
    p.dtpInicial = tipo == TipoArquivo::Inventario ? DataHora::DeData(2025, 12, 31)
                                                   : DataHora::DeData(2026, 11, 1);
    p.dtpFinal = DataHora::DeData(2026, 11, 30);
    p.edtResponsavel = "Fulano de Tal";
    p.medtCPF = "529.982.247-25";
    p.cbxCod_Assinante = "900 - Contador";
    p.sAtual = pasta;
    return p;
}

void ConfiguraEmbutida(Conexao& conexao, const std::filesystem::path& banco) {
    conexao.DefineParametro("Database", banco.string());
    conexao.DefineParametro("User_Name", "SUPERVISOR");
    conexao.DefineParametro("Password", "c95e7780");
    conexao.DefineParametro("RoleName", "RDB$ADMIN");
    conexao.DefineParametro("SQLDialect", "3");
}

void GravaContabilista(const std::filesystem::path& pasta) {
    GravaArquivo(pasta / "SEF.INI", kContabilista);
}

void GeracaoTeste::InsereEmitente(const std::string& cnpj) {
    banco.Executa(
        "insert into TB_CIDADE_SIS values (2611606, 'Recife', 'PE');"
        "insert into TB_EMITENTE values (1, 'Mercadinho Boa Vista Ltda', '" +
        cnpj +
        "', '0321418-40', '12.345-6', 2611606, 'Boa Vista', 'Maria José', '50050-000', 'Rua', "
        "'da Aurora', '100', 'Loja 2', 'Boa Vista', '81', '3222-1111', '81', '3222-1112', "
        "'contato@boavista.com.br')");
}

// January 2024 (the inventory of 31/12/2023): the month of the tests' rows.
Parametros GeracaoTeste::Base(TipoArquivo tipo) const {
    Parametros p = ParametrosDoMesDemo(tipo, pasta.Caminho());
    // Same split as ParametrosDoMesDemo, moved to the month that the inserted rows use.
    p.dtpInicial = tipo == TipoArquivo::Inventario ? DataHora::DeData(2023, 12, 31)
                                                   : DataHora::DeData(2024, 1, 1);
    p.dtpFinal = DataHora::DeData(2024, 1, 31);
    return p;
}

ResultadoGeracao GeracaoTeste::Gera(const Parametros& p, const std::string& nome) {
    return GeraArquivo(conexao, p, pasta / nome);
}

std::vector<std::string> GeracaoTeste::Linhas(const std::string& nome) const {
    return LinhasDoArquivo(pasta / nome);
}

}  // namespace fiscalis::teste
