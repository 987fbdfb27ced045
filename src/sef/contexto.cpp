/*
 * Implements the context shared by one file's writers. It holds the table of record codes that
 * block 9 walks, the layout check behind every Registro, and the progress and cancel hooks.
 * Problems are collected so that the connection's own problems are merged in first, before each
 * new entry, which keeps them in the order they happened.
 */
#include "sef/contexto.h"

#include "db/consulta.h"
#include "sef/leiaute.h"
#include "util/texto.h"

namespace fiscalis {

const std::vector<CodigoContador>& TabelaContadores() {
    using C = Contadores;
    // Built once, on the first call. Its order is the order of the 9900 lines, with 0470 listed
    // before 0450.
    static const std::vector<CodigoContador> tabela = {
        {"0000", &C::iQt_0000}, {"0001", &C::iQt_0001}, {"0005", &C::iQt_0005},
        {"0030", &C::iQt_0030}, {"0100", &C::iQt_0100}, {"0150", &C::iQt_0150},
        {"0200", &C::iQt_0200}, {"0400", &C::iQt_0400}, {"0470", &C::iQt_0470},
        {"0450", &C::iQt_0450}, {"0990", &C::iQt_0990}, {"C001", &C::iQt_C001},
        {"C020", &C::iQt_C020}, {"C040", &C::iQt_C040}, {"C300", &C::iQt_C300},
        {"C310", &C::iQt_C310}, {"C550", &C::iQt_C550}, {"C560", &C::iQt_C560},
        {"C600", &C::iQt_C600}, {"C605", &C::iQt_C605}, {"C610", &C::iQt_C610},
        {"C615", &C::iQt_C615}, {"C990", &C::iQt_C990}, {"E001", &C::iQt_E001},
        {"E020", &C::iQt_E020}, {"E025", &C::iQt_E025}, {"E050", &C::iQt_E050},
        {"E055", &C::iQt_E055}, {"E060", &C::iQt_E060}, {"E065", &C::iQt_E065},
        {"E100", &C::iQt_E100}, {"E105", &C::iQt_E105}, {"E120", &C::iQt_E120},
        {"E990", &C::iQt_E990}, {"H001", &C::iQt_H001}, {"H020", &C::iQt_H020},
        {"H030", &C::iQt_H030}, {"H040", &C::iQt_H040}, {"H050", &C::iQt_H050},
        {"H060", &C::iQt_H060}, {"H990", &C::iQt_H990}, {"9001", &C::iQt_9001},
    };
    return tabela;
}

ContextoGeracao::ContextoGeracao(Conexao& c, Parametros parametros, ArquivoSaida& saida,
                                 ObservadorProgresso* observador)
    : p(std::move(parametros)),
      conexao(c),
      fArquivo(saida),
      GaugeProgresso(observador),
      observador_(observador) {}

void ContextoGeracao::ConfereLeiaute(std::string_view codigo, std::size_t campos) {
    const int esperados = CamposDoRegistro(codigo);
    // A std::logic_error inside a Protegido section is caught as a std::exception and recorded
    // under that section's code. Outside one, it leaves the writer.
    if (esperados != static_cast<int>(campos))
        throw std::logic_error("registro " + std::string(codigo) + " com " +
                               std::to_string(campos) + " campos; o leiaute tem " +
                               std::to_string(esperados));
}

void ContextoGeracao::Etapa(const std::string& texto) {
    if (observador_) observador_->Etapa(texto);
}

void ContextoGeracao::ProcessaMensagens() {
    // Without an observer there is nothing to repaint and the run cannot be cancelled.
    if (observador_ && observador_->ProcessaMensagens()) throw RunCancelada();
}

void ContextoGeracao::IniciaEtapa(const std::string& texto, int maximo) {
    Etapa(texto);
    GaugeProgresso.DefinePosicao(0);
    GaugeProgresso.DefineMaximo(maximo);
    ProcessaMensagens();
}

std::string ContextoGeracao::DataLiteral(DataHora data) {
    return AspasSQL(DataSQL(data, &conexao));
}

void ContextoGeracao::AcrescentaErro(std::string_view codigo) {
    // The separator always comes first, so an empty sErros becomes ", 0005", while "0000" becomes
    // "0000, 0005".
    sErros += ", ";
    sErros += codigo;
}

void ContextoGeracao::RecolheProblemasDaConexao() {
    // The connection's problems are drained before each new entry, so a failed statement is listed
    // ahead of the writer failure it caused.
    for (auto& p : conexao.TomaProblemas()) AcrescentaProblema(problemas_, std::move(p));
}

void ContextoGeracao::RegistraFalha(std::string_view codigo, const std::string& mensagem) {
    RecolheProblemasDaConexao();
    // Only failures set bErros. Aviso adds to the list without setting it.
    bErros = true;
    AcrescentaProblema(problemas_, {std::string(codigo), {}, mensagem});
}

void ContextoGeracao::Aviso(std::string_view codigo, std::string mensagem, std::string exemplo) {
    RecolheProblemasDaConexao();
    Problema p{std::string(codigo), {}, std::move(mensagem)};
    // An empty example is not stored, so a problem can have no examples.
    if (!exemplo.empty()) p.exemplos.push_back(std::move(exemplo));
    AcrescentaProblema(problemas_, std::move(p));
}

std::vector<Problema> ContextoGeracao::TomaProblemas() {
    RecolheProblemasDaConexao();
    std::vector<Problema> r;
    // The swap leaves problems_ empty, so a later call returns only the problems recorded after
    // this one.
    r.swap(problemas_);
    return r;
}

}  // namespace fiscalis
