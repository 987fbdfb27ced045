// A test database with a declarant, a connection to it and a folder for the
// output and SEF.INI: what the run tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banco_teste.h"
#include "db/conexao.h"
#include "sef/geracao.h"
#include "sef/parametros.h"

namespace fiscalis::teste {

// Fields of a record line, without the leading and trailing bars:
// "|0001|0|" gives {"0001", "0"}.
std::vector<std::string> Campos(const std::string& linha);

// The file's lines, decoded from Windows-1252, without their CR LF.
std::vector<std::string> LinhasDoArquivo(const std::filesystem::path& arquivo);

// Success when the checker finds nothing the state's program would refuse;
// otherwise the errors, one per line.
::testing::AssertionResult SemErros(const std::filesystem::path& arquivo);
// The same for the file's frame only (lines, blocks, counts): for the small
// fixtures, whose data is partial on purpose (keys "K1", no 0150 lines).
::testing::AssertionResult EstruturaCorreta(const std::filesystem::path& arquivo);

// The lines of one record type.
std::vector<std::string> LinhasDe(const std::vector<std::string>& linhas, const std::string& reg);

// The accountant's section of SEF.INI, in Windows-1252: a run without one
// names the empty 0100 among its problems.
inline constexpr const char* kContabilista =
    "[CONTABILISTA]\r\nNome=Ana Beatriz\r\nCPF=111.444.777-35\r\nCRC=PE-012345/O-7\r\n"
    "Cidade=Recife\r\nEstado=PE\r\nMunicipio=2611606\r\nCOD_ASS=900\r\n";
void GravaContabilista(const std::filesystem::path& pasta);

// The demo month's parameters (November 2026; the inventory of 31/12/2025),
// with SEF.INI looked for in `pasta`.
Parametros ParametrosDoMesDemo(TipoArquivo tipo, const std::filesystem::path& pasta);

// The connection as the tests open an ERP file with the embedded engine.
void ConfiguraEmbutida(Conexao& conexao, const std::filesystem::path& banco);

class GeracaoTeste {
  public:
    GeracaoTeste();

    // The declarant of V_EMITENTE (CNPJ 11.222.333/0001-81 in Recife, PE).
    void InsereEmitente(const std::string& cnpj = "11.222.333/0001-81");

    Parametros Base(TipoArquivo tipo) const;
    ResultadoGeracao Gera(const Parametros& p, const std::string& nome = "saida.txt");
    std::vector<std::string> Linhas(const std::string& nome = "saida.txt") const;

    BancoTeste banco;
    Conexao conexao;
    PastaTemporaria pasta;
};

}  // namespace fiscalis::teste
