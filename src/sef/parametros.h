// What one run needs from the wizard or the command line, captured once when
// the run starts.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/data.h"

namespace fiscalis {

enum class TipoArquivo { EDoc, SEF, Inventario };

struct DescricaoTipo {
    TipoArquivo tipo;
    const char* tag;               // passed to block 0: "EDOC", "SEF", "INV"
    const char* opcao;             // command line: lfpd01, lfpd05, lfpd12
    const char* nomeArquivo;       // proposed file name, without extension
    const char* gerando;           // lblArquivo during the run
    const char* codigoConteudo;    // 0000 field 14
    const char* indicadorArquivo;  // 0030 field 2
};

const DescricaoTipo& Descricao(TipoArquivo tipo);
std::optional<TipoArquivo> TipoDaOpcao(std::string_view opcao);

// Items of cbxCod_Assinante (SEF.INI keeps the index; 0005 takes the first
// three characters of the text).
inline constexpr std::array<const char*, 16> kItensCodAssinante = {
    "203 - Diretor",
    "204 - Conselheiro de administração",
    "205 - Administrador",
    "206 - Administrador de grupo",
    "207 - Administrador de sociedade filiada",
    "220 - Administrador judicial - pessoa física",
    "222 - Administrador judicial - pessoa jurídica/profissional responsável",
    "223 - Administrador judicial - gestor",
    "226 - Gestor judicial",
    "309 - Procurador",
    "312 - Inventariante",
    "313 - Liquidante",
    "315 - Interventor",
    "801 - Empresário",
    "900 - Contador",
    "999 - Outros",
};

// Items of cbxIndicadorDTInv; the index is the indicator.
inline constexpr std::array<const char*, 4> kItensIndicadorDTInv = {
    "0 - Levantado no último dia do ano civil, coincidente com a data do balanço",
    "1 - Lavantado no último dia do ano civil, divergente da data do balanço",
    "2 - Levantado na data do balanço, divergente do último dia do ano civil",
    "3 - Levantado em dta divergente da data do último balanço e divergente do último dia do "
    "ano civil",
};

inline constexpr std::array<const char*, 2> kItensFinalidade = {"Arquivo original",
                                                                "Arquivo substituto"};
inline constexpr std::array<const char*, 2> kItensIPI = {"0 - Sim", "1 - Não"};

inline constexpr const char* kMensagemIndicadorInventario =
    "Quando o indicador da data do inventário for 2 ou 3 a data do inventário deve ser "
    "diferente de 31/12.";

struct Parametros {
    TipoArquivo tipo = TipoArquivo::EDoc;
    DataHora dtpInicial;  // for the inventory file, the inventory date
    DataHora dtpFinal;
    int cbxFinalidade = 0;      // 0 original, 1 substitute
    int cbxIPI = 1;             // 0 "0 - Sim", 1 "1 - Não"
    int cbxIndicadorDTInv = 0;  // 0 to 3
    std::string edtResponsavel;
    std::string medtCPF;           // as shown: 000.000.000-00
    std::string cbxCod_Assinante;  // the box's text ("" when none is chosen)
    std::filesystem::path sAtual;  // working folder: SEF.INI lives there
    // Children read with one statement per parent, as the ERP's own texts do:
    // for the benchmark and the test that both forms give the same file only.
    bool consultasPorPai = false;

    bool Inventario() const { return tipo == TipoArquivo::Inventario; }
    // The date the file ends on: the inventory date for LFPD 12.
    DataHora DataFinal() const { return Inventario() ? dtpInicial : dtpFinal; }
};

// The wizard's refusal: indicator 2 or 3 with an inventory date on 31/12.
bool IndicadorInventarioInvalido(const Parametros& p);

// "Período de referência: 01/01/2024 à 31/01/2024" (lblPeriodo).
std::string TextoPeriodo(const Parametros& p);

}  // namespace fiscalis
