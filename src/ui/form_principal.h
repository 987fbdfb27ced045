// The main window: a four-step wizard that collects a run's answers, starts
// the run on a worker thread and shows its progress.
#pragma once

#include <QDate>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "db/consulta.h"
#include "sef/diario.h"
#include "sef/geracao.h"
#include "ui/form_padrao.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QThread;

namespace fiscalis {

class TForm_Principal : public TFormPadraoPrincipal {
  public:
    // `hoje` stands for the system's date, so that tests can fix it.
    TForm_Principal(Conexao& conexao, std::filesystem::path sAtual,
                    std::function<QDate()> hoje = &QDate::currentDate, QWidget* pai = nullptr);
    ~TForm_Principal() override;

    void FormShow();
    void btnAvancarClick();
    void btnVoltarClick();
    void btnCancelarClick();
    void CancelaGeracao();
    void btnCaminhoClick();
    void btnContabilistaClick();
    void btnGerarClick();
    void rbEDocClick();
    void rbSEFClick();
    void rbInventarioClick();
    bool medtCPFExit();
    void cbxIndicadorDTInvExit();
    void Image1Click();

    int Passo() const { return passo_; }
    bool Gerando() const { return trabalho_ != nullptr; }
    // The last run's outcome.
    const ResultadoGeracao& UltimoResultado() const { return resultado_; }

    QLabel *Image1, *lblDescricao, *lblBlocos, *lblDataInicial, *lblDataFinal, *Label1, *lblArquivo,
        *lblPeriodo, *lblGerando;
    QRadioButton *rbEDoc, *rbSEF, *rbInventario;
    QLineEdit *edtResponsavel, *medtCPF, *edtLocal;
    QComboBox *cbxCod_Assinante, *cbxFinalidade, *cbxIPI, *cbxIndicadorDTInv;
    QDateEdit *dtpInicial, *dtpFinal;
    QPushButton *btnVoltar, *btnAvancar, *btnCancelar, *btnCaminho, *btnContabilista, *btnGerar;
    QProgressBar* GaugeProgresso;
    QWidget *pnlArquivo, *pnlResponsavel, *pnlFinalidade, *pnlPeriodo, *pnlGerando;

  protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void MostraPasso(int passo);
    void VoltaAoInicio();
    void GravaConf();
    std::string LocalParaGravar() const;
    bool ResponsavelValido();
    bool PastaValida();
    void NavegacaoAtiva(bool ativa);
    void Termina(const std::filesystem::path& destino);
    Parametros ParametrosDaTela() const;
    QString TextoProblemas(const ResultadoGeracao& r) const;
    QString TextoConferencia(const ResultadoGeracao& r) const;

    Conexao& conexao_;
    std::filesystem::path sAtual;
    Diario diario_;  // fiscalis.log beside SEF.INI
    std::function<QDate()> hoje_;
    Consulta QRYEMITENTE;
    QStackedWidget* paineis_;
    int passo_ = 1;
    bool mostrado_ = false;
    // The CPF box refused its value: the wizard does not move until it holds a valid one.
    bool cpfRecusado_ = false;

    // The run in progress.
    QThread* trabalho_ = nullptr;
    std::atomic<bool> cancelar_{false};
    ResultadoGeracao resultado_;
    bool fecharAoTerminar_ = false;
};

}  // namespace fiscalis
