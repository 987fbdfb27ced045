#include "sef/block0/itens.h"
#include "sef/block0/codigos_unicos.h"

#include <unordered_map>
#include "sef/campos.h"

#include "util/texto.h"

namespace fiscalis {

namespace {

constexpr const char* kDuasDescricoes = "item com duas descrições no ERP; foi gravada a primeira";

const std::string kFiltro =
    "where NF_MODELO <> '8' and NF_MODELO <> '21' and NF_MODELO <> '22' and NF_MODELO <> '57' "
    "and DATA between ";

}  // namespace

std::string GeneroDoItem(const std::string& ncm) {
    const std::string genero = Esquerda(ncm, 2);
    return genero == "99" ? "" : genero;
}

void Itens::pRegistro0200() {
    const bool ok = ctx_.Protegido("0200", [&] {
        if (ctx_.p.Inventario())
            Inventario();
        else
            Documentos();
    });
    if (!ok) ctx_.AcrescentaErro("0200");
}

void Itens::Documentos() {
    auto& q = QRYREG0200;
    // The gauge's size is counted on the rows themselves: a count statement
    // would read every item of every document of the month a second time
    // (coupons included), as long as the rows take. A month has a few thousand
    // items.
    AbreConsulta(q, "select distinct IDENTIFICADOR, DESCRICAO, COD_NCM, COD_LST from V_SEF_0200 " +
                        kFiltro + ctx_.Periodo() +
                        "order by IDENTIFICADOR, DESCRICAO, COD_NCM, COD_LST");
    std::vector<std::vector<std::string>> linhas;
    int codigosDistintos = 0;
    std::string anterior;
    for (; !q.Fim(); q.Proximo()) {
        const std::string identificador = q.Coluna("IDENTIFICADOR").Texto();
        if (linhas.empty() || identificador != anterior) ++codigosDistintos;
        anterior = identificador;
        const std::string lst = q.Coluna("COD_LST").Texto();
        linhas.push_back({CodigoOito(identificador), TiraEspacos(q.Coluna("DESCRICAO").Texto()),
                          GeneroDoItem(q.Coluna("COD_NCM").Texto()),
                          lst.empty() ? "" : Direita("0000" + SomenteNumeros(lst), 4)});
    }
    ctx_.IniciaEtapa("Gerando dados do estoque...", codigosDistintos);
    CodigosUnicos codigos(ctx_, "0200", "item", kDuasDescricoes);
    for (const auto& campos : linhas) {
        if (!codigos.Novo(campos[0], campos)) continue;
        ctx_.Registro(ctx_.qt.iQt_0200, "0200", campos);
        ctx_.GaugeProgresso.Avanca();
        ctx_.ProcessaMensagens();
    }
}

void Itens::Inventario() {
    ctx_.Etapa("Gerando dados do estoque para inventário...");
    ctx_.GaugeProgresso.DefinePosicao(0);
    ctx_.ProcessaMensagens();
    // Read whole: the number of rows sizes the gauge here and in block H.
    auto& cds = cdsREG0200_INV;
    AbreConsultaCDS(cds,
                    "select VID_IDENTIF, VDESCRICAO, VQTD_ATUAL, VPRC_CUSTO, VCOD_NCM, VUNI_MEDIDA "
                    "from SP_SINTEGRA_74(" +
                        ctx_.DataLiteral(ctx_.p.dtpInicial) + ") where VQTD_ATUAL > 0");
    ctx_.iTotalRegInv = static_cast<int>(cds.QuantidadeLinhas());
    ctx_.GaugeProgresso.DefineMaximo(ctx_.iTotalRegInv);
    ctx_.ProcessaMensagens();
    const auto campos = [&] {
        return std::vector<std::string>{CodigoOito(cds.Coluna("VID_IDENTIF").Texto()),
                                        TiraEspacos(cds.Coluna("VDESCRICAO").Texto()),
                                        GeneroDoItem(cds.Coluna("VCOD_NCM").Texto()), ""};
    };
    // An item with two stock rows is one line, in the procedure's order; of
    // rows that disagree, the one that sorts first by description and NCM.
    std::unordered_map<std::string, std::vector<std::string>> primeira;
    for (cds.Primeiro(); !cds.Fim(); cds.Proximo()) {
        auto c = campos();
        auto [it, novo] = primeira.emplace(c[0], c);
        if (!novo && c < it->second) it->second = std::move(c);
    }
    CodigosUnicos codigos(ctx_, "0200", "item", kDuasDescricoes);
    for (cds.Primeiro(); !cds.Fim(); cds.Proximo()) {
        const auto c = campos();
        const auto& escolhida = primeira[c[0]];
        const bool novo = codigos.Novo(c[0], escolhida);
        if (c != escolhida) codigos.Novo(c[0], c);  // names the code
        if (!novo) continue;
        ctx_.Registro(ctx_.qt.iQt_0200, "0200", escolhida);
        ctx_.GaugeProgresso.Avanca();
        ctx_.ProcessaMensagens();
    }
}

}  // namespace fiscalis
