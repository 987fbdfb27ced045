// One generation run: from the parameters to a complete file, or to no file.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "db/conexao.h"
#include "sef/parametros.h"
#include "sef/progresso.h"
#include "sef/verificador.h"

namespace fiscalis {

struct ResultadoGeracao {
    bool gerado = false;  // the complete file is at `arquivo`
    bool cancelado = false;
    std::filesystem::path arquivo;
    std::string erro;  // why no file was written
    // Lines per record type present, in block 9's order, and in all.
    std::vector<std::pair<std::string, int>> linhasPorRegistro;
    int totalLinhas = 0;
    // Guarded writers that failed, and every failed statement or writer with
    // the server's message.
    bool bErros = false;
    std::string sErros;
    std::vector<Problema> problemas;
    // What the checker finds in the written file, read back as the state's
    // program would read it. Its errors make the run one with problems; its
    // warnings are listed, for a person to look at.
    std::vector<ProblemaArquivo> conferencia;

    std::size_t ErrosNaConferencia() const { return ContaErros(conferencia); }
    // A writer or a statement failed.
    bool ComFalhas() const { return bErros || !problemas.empty(); }
    bool ComProblemas() const { return ComFalhas() || ErrosNaConferencia() > 0; }
};

// Writes the file of `parametros.tipo` to `destino`. Never reports a run with
// problems as a plain success, and never leaves a partial file: the output is
// written beside the target and renamed over it only when complete.
ResultadoGeracao GeraArquivo(Conexao& conexao, const Parametros& parametros,
                             const std::filesystem::path& destino,
                             ObservadorProgresso* observador = nullptr);

}  // namespace fiscalis
