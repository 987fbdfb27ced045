// The accountant's data, kept in section CONTABILISTA of SEF.INI for record
// 0100. One form per use.
#pragma once

#include <QDialog>
#include <filesystem>

#include "db/consulta.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace fiscalis {

class TForm_Contabilista : public QDialog {
  public:
    TForm_Contabilista(Conexao& conexao, std::filesystem::path sAtual, QWidget* pai = nullptr);

    void FormShow();
    void FormActivate();
    void btnOKClick();
    // False when the value is refused (the focus stays in the field).
    bool edtCPFExit();
    bool edtCNPJExit();
    void cbxEstadoEnter();
    void cbxEstadoExit();

    QLineEdit *edtNome, *edtCPF, *edtCNPJ, *edtCRC, *edtEndereco, *edtComplemento, *edtBairro,
        *edtNumero, *edtCEP, *edtFone, *edtFax, *edtEmail, *edtCod_ass, *edtMunicipio;
    QComboBox *cbxEstado, *cbxCidade;
    QPushButton* btnOK;

  protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void CarregaCidades();
    void Recusa(QLineEdit* campo, const QString& mensagem);
    // A valid CPF or CNPJ is shown with its mask; anything else is refused.
    bool ConfereDocumento(QLineEdit* campo, const QString& mensagem);

    std::filesystem::path sAtual_;
    Consulta QRYCIDADES;
    QString sAux;
    bool mostrado_ = false;
};

}  // namespace fiscalis
