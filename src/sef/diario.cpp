/*
 * Appends a record of each generation run to one log file. Inicio writes the parameters and stores
 * a steady-clock start. Fim writes line counts, problems and the outcome, with the seconds since
 * that start, so Fim is meant to follow Inicio on the same object. Both build a whole entry and
 * pass it to Acrescenta.
 */
#include "sef/diario.h"

#include <ctime>
#include <fstream>
#include <sstream>

#include "util/sistema.h"
#include "util/win1252.h"

namespace fiscalis {

namespace {

// Local time as day/month/year hours:minutes:seconds, which is 19 characters and fits the 32-byte
// buffer.
std::string Agora() {
    const std::tm local = HoraLocal(std::time(nullptr));
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &local);
    return buf;
}

}  // namespace

// A failure to log never stops a run: the log is a help, not the product.
void Diario::Acrescenta(const std::string& texto) {
    std::error_code ec;
    // The size is checked before writing, so one entry can take the file past the limit. An
    // unreadable size (no file yet) sets ec and skips the rename.
    if (std::filesystem::file_size(arquivo_, ec) > kTamanhoMaximoDiario && !ec) {
        auto antigo = arquivo_;
        antigo += ".1";
        std::filesystem::rename(arquivo_, antigo, ec);
    }
    // Binary mode keeps the "\r\n" line ends as built; a file that will not open is skipped.
    std::ofstream saida(arquivo_, std::ios::app | std::ios::binary);
    if (saida) saida << ParaWin1252(texto);
}

void Diario::Inicio(const Parametros& p, const std::string& banco,
                    const std::filesystem::path& destino) {
    inicio_ = std::chrono::steady_clock::now();
    std::ostringstream t;
    t << Agora() << " início: " << Descricao(p.tipo).nomeArquivo << "\r\n"
      << "  " << TextoPeriodo(p) << "\r\n"
      << "  finalidade " << p.cbxFinalidade << ", IPI " << p.cbxIPI
      << (p.Inventario() ? ", indicador " + std::to_string(p.cbxIndicadorDTInv) : std::string())
      << ", responsável " << p.edtResponsavel << " (CPF " << p.medtCPF << "), assinante "
      << p.cbxCod_Assinante << "\r\n"
      << "  banco " << banco << "\r\n"
      << "  destino " << destino.string() << "\r\n";
    Acrescenta(t.str());
}

void Diario::Fim(const ResultadoGeracao& r) {
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
    std::ostringstream t;
    for (const auto& [codigo, n] : r.linhasPorRegistro) t << "  " << codigo << " " << n << "\r\n";
    if (r.gerado) t << "  total " << r.totalLinhas << " linhas\r\n";
    for (const auto& pr : r.problemas) t << "  problema: " << TextoProblema(pr) << "\r\n";
    for (const auto& g : AgrupaProblemas(r.conferencia))
        t << "  conferência: " << g.TextoComGravidade() << "\r\n";
    t << Agora() << " fim: "
      << (r.gerado ? (r.ComProblemas() ? "gravado com problemas" : "gravado sem problemas")
                   : (r.cancelado ? "cancelado" : "não gravado: " + r.erro))
      << " em " << static_cast<long>(segundos * 10) / 10.0 << " s\r\n\r\n";
    Acrescenta(t.str());
}

}  // namespace fiscalis
