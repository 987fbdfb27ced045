// What one file's run owns: the parameters, the output, the line counters and
// block totals, the gauge, the error collection and the connection.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/conexao.h"
#include "db/erro_banco.h"
#include "sef/parametros.h"
#include "sef/progresso.h"
#include "sef/saida.h"

namespace fiscalis {

// Ends the run without a file: what is missing makes any file worthless (the
// declarant), or the database is gone.
class ErroGeracao : public std::runtime_error, public EncerraGeracao {
  public:
    using std::runtime_error::runtime_error;
};

// One counter per record type, one total per block; zero at the start of
// every file.
struct Contadores {
    int iQt_0000 = 0, iQt_0001 = 0, iQt_0005 = 0, iQt_0030 = 0, iQt_0100 = 0, iQt_0150 = 0,
        iQt_0200 = 0, iQt_0400 = 0, iQt_0450 = 0, iQt_0470 = 0, iQt_0990 = 0;
    int iQt_C001 = 0, iQt_C020 = 0, iQt_C040 = 0, iQt_C300 = 0, iQt_C310 = 0, iQt_C550 = 0,
        iQt_C560 = 0, iQt_C600 = 0, iQt_C605 = 0, iQt_C610 = 0, iQt_C615 = 0, iQt_C990 = 0;
    int iQt_E001 = 0, iQt_E020 = 0, iQt_E025 = 0, iQt_E050 = 0, iQt_E055 = 0, iQt_E060 = 0,
        iQt_E065 = 0, iQt_E100 = 0, iQt_E105 = 0, iQt_E120 = 0, iQt_E990 = 0;
    int iQt_H001 = 0, iQt_H020 = 0, iQt_H030 = 0, iQt_H040 = 0, iQt_H050 = 0, iQt_H060 = 0,
        iQt_H990 = 0;
    int iQt_9001 = 0, iQt_9900 = 0;
    int iQt_Bloco0 = 0, iQt_BlocoC = 0, iQt_BlocoE = 0, iQt_BlocoH = 0, iQt_Bloco9 = 0;
};

// Record codes with their counters, in the order block 9 lists them.
struct CodigoContador {
    const char* codigo;
    int Contadores::*contador;
};
const std::vector<CodigoContador>& TabelaContadores();

class ContextoGeracao {
  public:
    ContextoGeracao(Conexao& conexao, Parametros parametros, ArquivoSaida& saida,
                    ObservadorProgresso* observador);

    const Parametros p;
    Conexao& conexao;
    ArquivoSaida& fArquivo;
    Contadores qt;
    BarraProgresso GaugeProgresso;  // the gauge, under the name the writers use

    // Guarded writers that failed: their codes in sErros, separated by ", ".
    bool bErros = false;
    std::string sErros;

    // Adds one to the counter and writes the line.
    void Registro(int& contador, std::string_view codigo,
                  std::initializer_list<std::string_view> campos) {
        ConfereLeiaute(codigo, campos.size());
        ++contador;
        fArquivo.Linha(codigo, campos);
    }
    void Registro(int& contador, std::string_view codigo, const std::vector<std::string>& campos) {
        ConfereLeiaute(codigo, campos.size());
        ++contador;
        fArquivo.Linha(codigo, campos);
    }

    void Etapa(const std::string& texto);  // lblGerando
    // The front end's chance to repaint and to cancel (throws RunCancelada).
    void ProcessaMensagens();
    // Stage text, gauge at zero with a new maximum, then a message point.
    void IniciaEtapa(const std::string& texto, int maximo);

    // A date picker's date as a quoted SQL literal.
    std::string DataLiteral(DataHora data);
    // The period as the statements splice it: "'start' and 'end' ".
    std::string Periodo() {
        return DataLiteral(p.dtpInicial) + " and " + DataLiteral(p.dtpFinal) + " ";
    }

    // Runs a guarded writer's section. On an error the section stops, the
    // error is recorded under `codigo` and false is returned; the run goes on.
    // What ends the whole run (EncerraGeracao) is not the writer's to keep.
    template <typename F>
    bool Protegido(std::string_view codigo, F&& corpo) {
        try {
            corpo();
            return true;
        } catch (const EncerraGeracao&) {
            throw;
        } catch (const std::exception& e) {
            RegistraFalha(codigo, e.what());
            return false;
        }
    }
    // ", CODE" appended to sErros.
    void AcrescentaErro(std::string_view codigo);

    void RegistraFalha(std::string_view codigo, const std::string& mensagem);
    // Something of the ERP's data the file cannot carry as it is; the line is
    // written all the same. Repeats are counted on one problem.
    void Aviso(std::string_view codigo, std::string mensagem, std::string exemplo);
    // Everything that went wrong, in order: failed statements and writers.
    std::vector<Problema> TomaProblemas();

    // Values passed between writers: block 0's declarant, and the number of
    // inventory rows that block 0 found, which sizes block H's gauge.
    std::string sCNPJ, sCPF, sIE;
    int iTotalRegInv = 0;

  private:
    // A writer whose line does not match its record's layout is a bug: it
    // must not reach the file.
    static void ConfereLeiaute(std::string_view codigo, std::size_t campos);
    void RecolheProblemasDaConexao();
    ObservadorProgresso* observador_;
    std::vector<Problema> problemas_;
};

}  // namespace fiscalis
