// Checks a SEF II file without the database, as the state's receiving program
// would: line form, bytes, block order and counts, block 9's totals, and then
// every field against the records' layouts (sef/leiaute.h), the references
// between lines, the period and the totals the program computes itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fiscalis {

// An error is what the state's program would refuse; a warning is what a
// person should look at before sending.
enum class Gravidade : std::uint8_t { Erro, Aviso };

struct ProblemaArquivo {
    std::size_t linha{};     // 1-based; 0 for the file as a whole
    std::string mensagem{};  // what is wrong, without the value
    Gravidade gravidade = Gravidade::Erro;
    std::string registro{};   // the record code, when the finding is about a field
    int campo = 0;            // the field's number in the layout (1 is the code); 0: the line
    std::string nomeCampo{};  // the field's name in the layout
    std::string valor{};      // the field's text as written, in UTF-8
    // What tells this finding from others of its kind ("já na linha 40"): not
    // part of the kind, so that findings group by `mensagem`.
    std::string detalhe{};
    // More than one occurrence: the checker keeps the first lines of a kind of
    // finding and counts the rest on one finding of line 0.
    std::size_t ocorrencias = 1;

    // "registro C020, campo 9 (CHV_NFE) "123": mensagem (detalhe)", or the
    // message alone.
    std::string Texto() const;
};

std::vector<ProblemaArquivo> VerificaConteudo(std::string_view bytes);
// Throws std::runtime_error when the file cannot be read.
std::vector<ProblemaArquivo> VerificaArquivo(const std::filesystem::path& arquivo);

std::size_t ContaErros(const std::vector<ProblemaArquivo>& problemas);
std::size_t ContaAvisos(const std::vector<ProblemaArquivo>& problemas);

// "erro" or "aviso", as the findings are listed.
const char* NomeDaGravidade(Gravidade g);

// Findings of one kind (same severity, record, field and message), for a
// summary: "3 × registro 0150, campo 5 (CNPJ): ... — linhas 40, 41, 57".
struct GrupoDeProblemas {
    Gravidade gravidade{};
    std::string descricao{};
    std::size_t quantidade = 0;
    std::vector<std::size_t> linhas{};  // the first few, in file order

    std::string Texto() const;
    // "erro: " or "aviso: " and the text, as the CLI, the log and the wizard list it.
    std::string TextoComGravidade() const;
};
std::vector<GrupoDeProblemas> AgrupaProblemas(const std::vector<ProblemaArquivo>& problemas);

}  // namespace fiscalis
