/*
 * Maps each of the three file kinds to its fixed strings and offers lookups from the kind and from
 * the command-line option. It also holds two wizard rules. One refuses an inventory indicator of 2
 * or 3 on 31/12. The other builds the period label.
 */
#include "sef/parametros.h"

namespace fiscalis {

namespace {

constexpr DescricaoTipo kTipos[] = {
    {TipoArquivo::EDoc, "EDOC", "lfpd01", "LFPD 01 - eDoc Extrato",
     "Gerando arquivo LFPD 01 - eDoc Extrato", "91", "9"},
    {TipoArquivo::SEF, "SEF", "lfpd05", "LFPD 05 - LA ICMS IPI",
     "Gerando arquivo LFPD 05 - LA ICMS IPI", "20", "5"},
    {TipoArquivo::Inventario, "INV", "lfpd12", "LFPD 12 - Inventário",
     "Gerando arquivo LFPD 12 - Inventário", "21", "6"},
};

}  // namespace

const DescricaoTipo& Descricao(TipoArquivo tipo) {
    for (const auto& d : kTipos)
        if (d.tipo == tipo) return d;
    // Fallback for a value outside the table: the first entry, EDOC, is returned rather than
    // failing.
    return kTipos[0];
}

// Exact, case-sensitive match against the `opcao` column, so "LFPD01" or " lfpd01" gives nullopt.
std::optional<TipoArquivo> TipoDaOpcao(std::string_view opcao) {
    for (const auto& d : kTipos)
        if (opcao == d.opcao) return d.tipo;
    return std::nullopt;
}

bool IndicadorInventarioInvalido(const Parametros& p) {
    // rfind(…, 0) is a prefix test on the dd/mm/yyyy text, so any year's 31 December matches, e.g.
    // "31/12/2023".
    return p.Inventario() && (p.cbxIndicadorDTInv == 2 || p.cbxIndicadorDTInv == 3) &&
           p.dtpInicial.FormataBR().rfind("31/12", 0) == 0;
}

std::string TextoPeriodo(const Parametros& p) {
    // The inventory file has one date, so only dtpInicial is shown; the other kinds show the start
    // and dtpFinal.
    if (p.Inventario()) return "Período de Referência: " + p.dtpInicial.FormataBR();
    return "Período de referência: " + p.dtpInicial.FormataBR() + " à " + p.dtpFinal.FormataBR();
}

}  // namespace fiscalis
