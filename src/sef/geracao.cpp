#include "sef/geracao.h"

#include "sef/blockc/bloco_c.h"
#include "sef/blocke/bloco_e.h"
#include "sef/blockh/bloco_h.h"
#include "sef/bloco0.h"
#include "sef/bloco9.h"
#include "sef/contexto.h"
#include "sef/saida.h"

namespace fiscalis {

namespace {

// Ends the run's snapshot however the run ends.
class Instantaneo {
  public:
    explicit Instantaneo(Conexao& c) : c_(c) { c_.IniciaInstantaneo(); }
    ~Instantaneo() {
        try {
            c_.EncerraInstantaneo();
        } catch (...) {
        }
    }

  private:
    Conexao& c_;
};

void Escreve(ContextoGeracao& ctx) {
    const auto& d = Descricao(ctx.p.tipo);
    Bloco0 bloco0(ctx);
    bloco0.pBlocoZero(d.tag);
    switch (ctx.p.tipo) {
        case TipoArquivo::EDoc:
            BlocoC(ctx).pBlocoC();
            break;
        case TipoArquivo::SEF:
            BlocoE(ctx).pBlocoE();
            break;
        case TipoArquivo::Inventario:
            BlocoH(ctx).pBlocoH();
            break;
    }
    Bloco9(ctx).pBloco9();
}

void Resume(const ContextoGeracao& ctx, ResultadoGeracao& r) {
    for (const auto& [codigo, contador] : TabelaContadores())
        if (const int n = ctx.qt.*contador; n > 0) r.linhasPorRegistro.emplace_back(codigo, n);
    r.linhasPorRegistro.emplace_back("9900", ctx.qt.iQt_9900);
    r.linhasPorRegistro.emplace_back("9990", 1);
    r.linhasPorRegistro.emplace_back("9999", 1);
    r.totalLinhas = static_cast<int>(ctx.fArquivo.Linhas());
}

// The file as written, read back with the checks of `verificar`: the clerk
// learns of a wrong CNPJ in the ERP before the state's program refuses it.
void Confere(ContextoGeracao& ctx, ResultadoGeracao& r) {
    ctx.Etapa("Conferindo o arquivo gerado...");
    try {
        r.conferencia = VerificaArquivo(r.arquivo);
    } catch (const std::exception& e) {
        ctx.Aviso("conferência",
                  std::string("o arquivo gravado não pôde ser conferido: ") + e.what(), {});
    }
}

}  // namespace

ResultadoGeracao GeraArquivo(Conexao& conexao, const Parametros& parametros,
                             const std::filesystem::path& destino,
                             ObservadorProgresso* observador) {
    ResultadoGeracao r;
    r.arquivo = destino;
    if (IndicadorInventarioInvalido(parametros)) {
        r.erro = kMensagemIndicadorInventario;
        return r;
    }
    conexao.TomaProblemas();
    conexao.LimpaCancelamento();
    try {
        // The target is checked (a folder, another run on it) before the
        // database is touched; a database out of reach leaves no file.
        ArquivoSaida saida(destino);
        conexao.Conecta();
        ContextoGeracao ctx(conexao, parametros, saida, observador);
        try {
            Instantaneo instantaneo(conexao);
            Escreve(ctx);
            saida.Conclui();
            r.gerado = true;
        } catch (...) {
            r.bErros = ctx.bErros;
            r.sErros = ctx.sErros;
            r.problemas = ctx.TomaProblemas();
            throw;
        }
        Resume(ctx, r);
        Confere(ctx, r);
        r.bErros = ctx.bErros;
        r.sErros = ctx.sErros;
        r.problemas = ctx.TomaProblemas();
    } catch (const RunCancelada& e) {
        r.cancelado = true;
        r.erro = e.what();
    } catch (const ErroOperacaoCancelada&) {
        // A call cut short leaves the attachment unusable: the next run attaches anew.
        conexao.Desconecta();
        // The statement was interrupted by our own cancel: nothing else failed.
        r.cancelado = true;
        r.erro = RunCancelada().what();
        r.problemas.clear();
        conexao.TomaProblemas();
        conexao.LimpaCancelamento();
        return r;
    } catch (const ErroConexaoPerdida& e) {
        r.erro = e.what();
        conexao.Desconecta();
    } catch (const std::exception& e) {
        r.erro = e.what();
    }
    for (auto& p : conexao.TomaProblemas()) r.problemas.push_back(std::move(p));
    conexao.LimpaCancelamento();  // the connection serves the program on
    return r;
}

}  // namespace fiscalis
