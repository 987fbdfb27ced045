#include "sef/block0/itens.h"
#include "sef/campos.h"

#include "util/texto.h"

namespace fiscalis {

namespace {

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
    const std::string periodo = ctx_.Periodo();
    AbreConsulta(
        q, "select count(distinct IDENTIFICADOR) as QTD from V_SEF_0200 " + kFiltro + periodo);
    ctx_.IniciaEtapa("Gerando dados do estoque...", static_cast<int>(q.Coluna("QTD").Inteiro()));
    AbreConsulta(q, "select distinct IDENTIFICADOR, DESCRICAO, COD_NCM, COD_LST from V_SEF_0200 " +
                        kFiltro + periodo + "order by IDENTIFICADOR");
    for (; !q.Fim(); q.Proximo()) {
        const std::string lst = q.Coluna("COD_LST").Texto();
        ctx_.Registro(
            ctx_.qt.iQt_0200, "0200",
            {CodigoOito(q.Coluna("IDENTIFICADOR").Texto()),
             TiraEspacos(q.Coluna("DESCRICAO").Texto()), GeneroDoItem(q.Coluna("COD_NCM").Texto()),
             lst.empty() ? "" : Direita("0000" + SomenteNumeros(lst), 4)});
        ctx_.GaugeProgresso.Avanca();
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
    for (; !cds.Fim(); cds.Proximo()) {
        ctx_.Registro(ctx_.qt.iQt_0200, "0200",
                      {CodigoOito(cds.Coluna("VID_IDENTIF").Texto()),
                       TiraEspacos(cds.Coluna("VDESCRICAO").Texto()),
                       GeneroDoItem(cds.Coluna("VCOD_NCM").Texto()), ""});
        ctx_.GaugeProgresso.Avanca();
        ctx_.ProcessaMensagens();
    }
}

}  // namespace fiscalis
