// The desktop program: the wizard on the ERP's database named by lumar.ini
// beside the executable.
#include <QDir>

#include "db/conecta_banco.h"
#include "ui/dialogos.h"
#include "ui/form_principal.h"
#include "util/sistema.h"

int main(int argc, char** argv) {
    using namespace fiscalis;
    AplicacaoFiscalis app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("Fiscalis"));

    TDM DM;
    DefineConexaoPadrao(&DM.SQLConnPrincipal);
    const auto r =
        ConectaBanco(DM.SQLConnPrincipal, kUsuarioERP, kSenhaPadraoERP, PastaDoExecutavel());
    if (r.situacao == ResultadoConectaBanco::Situacao::Encerrar) {
        Mensagem(QString::fromStdString(r.mensagem));
        return 0;
    }
    if (r.situacao == ResultadoConectaBanco::Situacao::FalhaGravacao) {
        Mensagem(QString::fromStdString(r.mensagem));
        Mensagem(QString::fromStdString(r.detalhe), Dialogos::Tipo::Erro);
    }

    // SEF.INI lives in the folder the program was started from.
    TForm_Principal Form_Principal(DM.SQLConnPrincipal, QDir::currentPath().toStdString());
    Form_Principal.show();
    return app.exec();
}
