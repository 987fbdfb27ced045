/*
 * Runs the four-step wizard that picks the file kind, the person responsible, the finality, IPI
 * indicator and folder, and the period, then generates the file on a worker thread. The steps are
 * four panels in one QStackedWidget, with a fifth progress panel reached only through
 * btnGerarClick; passo_ holds the step, 1 to 4, and MostraPasso maps it to panel index passo-1.
 * Checks on leaving a field run from eventFilter on FocusOut, and btnGerarClick repeats the step
 * checks before starting. The worker writes resultado_ and reports through ProgressoTela; Termina
 * runs back on the window's thread, shows the outcome, saves the CONF section of SEF.INI and
 * returns to step 1 or closes.
 */
#include "ui/form_principal.h"

#include <cerrno>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "sef/diario.h"
#include "sef/parametros.h"
#include "ui/dialogos.h"
#include "ui/form_contabilista.h"
#include "util/cpfcnpj.h"
#include "util/ini.h"
#include "util/sistema.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

constexpr const char* kSitePadrao = "https://www.sefaz.pe.gov.br";

// Q and Utf8 convert between std::string and QString through UTF-8, in both directions.
QString Q(const std::string& t) {
    return QString::fromStdString(t);
}
std::string Utf8(const QString& t) {
    return t.toStdString();
}

// Only the date part is carried over; the time of day comes from whatever DataHora::DeData fills
// in.
DataHora ParaData(const QDate& d) {
    return DataHora::DeData(d.year(), d.month(), d.day());
}

struct Descricoes {
    const char* descricao;
    const char* blocos;
};
// Indexed by the radio order: 0 for rbEDoc, 1 for rbSEF, 2 for rbInventario, as the three
// rb...Click handlers read them.
constexpr Descricoes kDescricoes[] = {
    {"Arquivo de texto contendo registros referentes aos documentos fiscais.",
     "Blocos gerados: 0, C e 9"},
    {"Arquivo de texto contendo registros referentes aos livros fiscais e apuração do ICMS e "
     "IPI.",
     "Blocos gerados: 0, E e 9"},
    {"Arquivo de texto contendo registros referentes ao livro de inventário.",
     "Blocos gerados: 0, H e 9"},
};

// Our own header image: the state's initials over a stylised book.
QPixmap Cabecalho() {
    // Drawn at run time into a transparent 64x64 pixmap, so no image file has to ship with the
    // program.
    QPixmap imagem(64, 64);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 84, 147));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 60, 60, 10, 10);
    p.setBrush(Qt::white);
    p.drawRect(14, 36, 36, 16);
    p.setBrush(QColor(242, 169, 0));
    p.drawRect(14, 36, 4, 16);
    p.setPen(Qt::white);
    QFont fonte(QStringLiteral("Arial"), 15, QFont::Bold);
    p.setFont(fonte);
    p.drawText(QRect(2, 6, 60, 28), Qt::AlignCenter, QStringLiteral("PE"));
    return imagem;
}

// The run's progress, delivered to the window's thread.
class ProgressoTela : public ObservadorProgresso {
  public:
    // Holds raw pointers to the window's widgets and a reference to its cancel flag, so it must
    // not outlive the form; it lives on the worker's stack for one run.
    ProgressoTela(QLabel* etapa, QProgressBar* gauge, std::atomic<bool>& cancelar)
        : etapa_(etapa), gauge_(gauge), cancelar_(cancelar) {}
    // Called from the worker thread; the queued invokeMethod makes the lambda run on the label's
    // thread, since widgets may only be touched there.
    void Etapa(const std::string& texto) override {
        if (cancelar_) return;  // "Cancelando..." stays
        QMetaObject::invokeMethod(
            etapa_, [e = etapa_, t = Q(texto)] { e->setText(t); }, Qt::QueuedConnection);
    }
    // With maximo 0 the bar gets maximum 1 and value 0, so an empty stage shows an empty bar
    // rather than Qt's busy animation for a 0..0 range.
    void Gauge(int posicao, int maximo) override {
        QMetaObject::invokeMethod(
            gauge_,
            [g = gauge_, posicao, maximo] {
                g->setMaximum(std::max(maximo, 1));
                g->setValue(maximo > 0 ? posicao : 0);
            },
            Qt::QueuedConnection);
    }
    // The generator calls this to learn whether a cancel was asked; it reads the atomic flag that
    // CancelaGeracao sets from the window's thread.
    bool ProcessaMensagens() override { return cancelar_.load(); }

  private:
    QLabel* etapa_;
    QProgressBar* gauge_;
    std::atomic<bool>& cancelar_;
};

}  // namespace

TForm_Principal::TForm_Principal(Conexao& conexao, std::filesystem::path sAtualInicial,
                                 std::function<QDate()> hoje, QWidget* pai)
    : TFormPadraoPrincipal(pai),
      conexao_(conexao),
      sAtual(std::move(sAtualInicial)),
      diario_(sAtual / "fiscalis.log"),
      hoje_(std::move(hoje)),
      QRYEMITENTE(conexao, "QRYEMITENTE") {
    // Installs the program-wide wheel filter, once per application thanks to the static pointer in
    // FormCreate.
    FormCreate();
    setObjectName(QStringLiteral("Form_Principal"));
    setWindowTitle(QStringLiteral("SEF - Sistema de Escrituração Fiscal - Pernambuco"));
    setFixedSize(590, 300);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);
    setFont(QFont(QStringLiteral("Arial"), 9));

    const auto nomeia = [](QWidget* w, const char* nome) {
        w->setObjectName(QString::fromLatin1(nome));
        return w;
    };
    auto* raiz = new QVBoxLayout(this);

    // Header.
    auto* cabecalho = new QHBoxLayout;
    Image1 = new QLabel;
    nomeia(Image1, "Image1");
    Image1->setPixmap(Cabecalho());
    Image1->setCursor(Qt::PointingHandCursor);
    // The tooltip doubles as the site's address: Image1Click opens whatever text it holds, read
    // from PROGRAMA/SITE in SEF.INI with kSitePadrao when the key is absent.
    Image1->setToolTip(Q(ArquivoIni(sAtual / "SEF.INI").Le("PROGRAMA", "SITE", kSitePadrao)));
    // Image1 is a QLabel with no clicked signal, so the release is caught in eventFilter instead.
    Image1->installEventFilter(this);
    cabecalho->addWidget(Image1);
    auto* titulos = new QVBoxLayout;
    for (const char* t : {"Sistema de Escrituração Fiscal", "SEF II Pernambuco"}) {
        auto* l = new QLabel(QString::fromUtf8(t));
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(12);
        l->setFont(f);
        titulos->addWidget(l);
    }
    cabecalho->addLayout(titulos);
    cabecalho->addStretch();
    raiz->addLayout(cabecalho);

    paineis_ = new QStackedWidget;
    raiz->addWidget(paineis_, 1);
    const auto painel = [&](QWidget*& p, const char* nome, const char* titulo) {
        p = nomeia(new QWidget, nome);
        auto* v = new QVBoxLayout(p);
        auto* t = new QLabel(QString::fromUtf8(titulo));
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        v->addWidget(t);
        paineis_->addWidget(p);
        return v;
    };

    // Step 1: the file kind.
    auto* v1 = painel(pnlArquivo, "pnlArquivo", "Gerar arquivo:");
    auto* linha1 = new QHBoxLayout;
    auto* radios = new QVBoxLayout;
    rbEDoc = static_cast<QRadioButton*>(
        nomeia(new QRadioButton(QStringLiteral("LFPD 01 - eDoc Extrato")), "rbEDoc"));
    rbSEF = static_cast<QRadioButton*>(
        nomeia(new QRadioButton(QStringLiteral("LFPD 05 - Livros da Apuração ICMS/IPI")), "rbSEF"));
    rbInventario = static_cast<QRadioButton*>(
        nomeia(new QRadioButton(QStringLiteral("LFPD 12 - Inventário")), "rbInventario"));
    for (auto* r : {rbEDoc, rbSEF, rbInventario}) radios->addWidget(r);
    rbEDoc->setChecked(true);
    linha1->addLayout(radios);
    auto* descricoes = new QVBoxLayout;
    lblDescricao = static_cast<QLabel*>(nomeia(new QLabel, "lblDescricao"));
    lblDescricao->setWordWrap(true);
    lblBlocos = static_cast<QLabel*>(nomeia(new QLabel, "lblBlocos"));
    for (auto* l : {lblDescricao, lblBlocos}) {
        l->setStyleSheet(QStringLiteral("color: grey"));
        descricoes->addWidget(l);
    }
    descricoes->addStretch();
    linha1->addLayout(descricoes, 1);
    v1->addLayout(linha1);
    v1->addStretch();
    // setChecked does not emit clicked, so the description labels are filled here once for the
    // preselected radio.
    rbEDocClick();
    connect(rbEDoc, &QRadioButton::clicked, this, [this] { rbEDocClick(); });
    connect(rbSEF, &QRadioButton::clicked, this, [this] { rbSEFClick(); });
    connect(rbInventario, &QRadioButton::clicked, this, [this] { rbInventarioClick(); });

    // Step 2: the person responsible.
    auto* v2 = painel(pnlResponsavel, "pnlResponsavel", "Identificação do responsável:");
    auto* f2 = new QFormLayout;
    edtResponsavel = static_cast<QLineEdit*>(nomeia(new QLineEdit, "edtResponsavel"));
    medtCPF = static_cast<QLineEdit*>(nomeia(new QLineEdit, "medtCPF"));
    medtCPF->setInputMask(QStringLiteral("000.000.000-00; "));
    medtCPF->installEventFilter(this);
    cbxCod_Assinante = static_cast<QComboBox*>(nomeia(new QComboBox, "cbxCod_Assinante"));
    // Editable but NoInsert: typed text never becomes a new item, and the index starts at -1 so
    // ResponsavelValido demands an explicit choice.
    cbxCod_Assinante->setEditable(true);
    cbxCod_Assinante->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : kItensCodAssinante) cbxCod_Assinante->addItem(QString::fromUtf8(item));
    // Left empty on purpose; FormShow may later select the index saved in CONF/COD_ASS.
    cbxCod_Assinante->setCurrentIndex(-1);
    // A long label goes above its field rather than be cut.
    f2->setRowWrapPolicy(QFormLayout::WrapLongRows);
    f2->addRow(QStringLiteral("Nome do responsável:"), edtResponsavel);
    f2->addRow(QStringLiteral("CPF do responsável:"), medtCPF);
    f2->addRow(QStringLiteral("Código de qualificação do assinante:"), cbxCod_Assinante);
    v2->addLayout(f2);
    v2->addStretch();

    // Step 3: the file's finality, IPI and folder.
    auto* v3 = painel(pnlFinalidade, "pnlFinalidade", "Finalidade do arquivo:");
    cbxFinalidade = static_cast<QComboBox*>(nomeia(new QComboBox, "cbxFinalidade"));
    for (const char* item : kItensFinalidade) cbxFinalidade->addItem(QString::fromUtf8(item));
    cbxIPI = static_cast<QComboBox*>(nomeia(new QComboBox, "cbxIPI"));
    for (const char* item : kItensIPI) cbxIPI->addItem(QString::fromUtf8(item));
    cbxIPI->setCurrentIndex(1);
    v3->addWidget(cbxFinalidade);
    v3->addWidget(new QLabel(QStringLiteral("Indicador de operações sujeitas ao IPI:")));
    v3->addWidget(cbxIPI);
    v3->addWidget(new QLabel(QStringLiteral("Local onde o arquivo será salvo:")));
    auto* local = new QHBoxLayout;
    edtLocal = static_cast<QLineEdit*>(nomeia(new QLineEdit, "edtLocal"));
    btnCaminho =
        static_cast<QPushButton*>(nomeia(new QPushButton(QStringLiteral("...")), "btnCaminho"));
    local->addWidget(edtLocal);
    local->addWidget(btnCaminho);
    v3->addLayout(local);
    v3->addStretch();
    connect(btnCaminho, &QPushButton::clicked, this, [this] { btnCaminhoClick(); });

    // Step 4: the period.
    auto* v4 = painel(pnlPeriodo, "pnlPeriodo", "Período de geração:");
    auto* g4 = new QGridLayout;
    lblDataInicial =
        static_cast<QLabel*>(nomeia(new QLabel(QStringLiteral("Data Inicial:")), "lblDataInicial"));
    lblDataFinal =
        static_cast<QLabel*>(nomeia(new QLabel(QStringLiteral("Data Final:")), "lblDataFinal"));
    dtpInicial = static_cast<QDateEdit*>(nomeia(new QDateEdit, "dtpInicial"));
    dtpFinal = static_cast<QDateEdit*>(nomeia(new QDateEdit, "dtpFinal"));
    for (auto* d : {dtpInicial, dtpFinal}) {
        d->setDisplayFormat(QString::fromLatin1(kFormatoData));
        d->setCalendarPopup(true);
        // A click selects the day, month or year under it, so the digits typed
        // next replace it; otherwise a full part takes no more digits.
        if (auto* linha = d->findChild<QLineEdit*>()) linha->installEventFilter(this);
    }
    Label1 = static_cast<QLabel*>(
        nomeia(new QLabel(QStringLiteral("Indicador da data do inventário:")), "Label1"));
    cbxIndicadorDTInv = static_cast<QComboBox*>(nomeia(new QComboBox, "cbxIndicadorDTInv"));
    for (const char* item : kItensIndicadorDTInv)
        cbxIndicadorDTInv->addItem(QString::fromUtf8(item));
    // The indicator's long texts get the panel's whole width, under their label.
    cbxIndicadorDTInv->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Filtered so that its FocusOut runs cbxIndicadorDTInvExit.
    cbxIndicadorDTInv->installEventFilter(this);
    g4->addWidget(lblDataInicial, 0, 0);
    g4->addWidget(dtpInicial, 0, 1, Qt::AlignLeft);
    g4->addWidget(lblDataFinal, 1, 0);
    g4->addWidget(dtpFinal, 1, 1, Qt::AlignLeft);
    g4->addWidget(Label1, 2, 0, 1, 2);
    g4->addWidget(cbxIndicadorDTInv, 3, 0, 1, 2);
    g4->setColumnStretch(1, 1);
    // The inventory-only row stays hidden until btnAvancarClick reaches step 4 with rbInventario
    // checked.
    Label1->hide();
    cbxIndicadorDTInv->hide();
    v4->addLayout(g4);
    auto* botoes4 = new QHBoxLayout;
    btnContabilista = static_cast<QPushButton*>(
        nomeia(new QPushButton(QStringLiteral("Contabilista")), "btnContabilista"));
    btnGerar = static_cast<QPushButton*>(
        nomeia(new QPushButton(QStringLiteral("Gerar Arquivo")), "btnGerar"));
    botoes4->addStretch();
    botoes4->addWidget(btnContabilista);
    botoes4->addWidget(btnGerar);
    v4->addStretch();
    v4->addLayout(botoes4);
    connect(btnContabilista, &QPushButton::clicked, this, [this] { btnContabilistaClick(); });
    connect(btnGerar, &QPushButton::clicked, this, [this] { btnGerarClick(); });

    // The run's progress.
    pnlGerando = nomeia(new QWidget, "pnlGerando");
    auto* vg = new QVBoxLayout(pnlGerando);
    lblArquivo = static_cast<QLabel*>(nomeia(new QLabel, "lblArquivo"));
    lblPeriodo = static_cast<QLabel*>(
        nomeia(new QLabel(QStringLiteral("Período de referência:")), "lblPeriodo"));
    GaugeProgresso = static_cast<QProgressBar*>(nomeia(new QProgressBar, "GaugeProgresso"));
    GaugeProgresso->setRange(0, 100);
    lblGerando =
        static_cast<QLabel*>(nomeia(new QLabel(QStringLiteral("Aguarde...")), "lblGerando"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblArquivo, lblPeriodo, GaugeProgresso, lblGerando})
        vg->addWidget(w);
    vg->addStretch();
    lblArquivo->hide();
    // Added after the four step panels, so it sits at index 4 and MostraPasso never reaches it;
    // btnGerarClick shows it with setCurrentWidget.
    paineis_->addWidget(pnlGerando);

    // Foot buttons.
    auto* pe = new QHBoxLayout;
    btnVoltar =
        static_cast<QPushButton*>(nomeia(new QPushButton(QStringLiteral("&Voltar")), "btnVoltar"));
    btnAvancar = static_cast<QPushButton*>(
        nomeia(new QPushButton(QStringLiteral("&Avançar")), "btnAvancar"));
    btnCancelar = static_cast<QPushButton*>(
        nomeia(new QPushButton(QStringLiteral("&Cancelar")), "btnCancelar"));
    pe->addStretch();
    for (auto* b : {btnVoltar, btnAvancar, btnCancelar}) pe->addWidget(b);
    raiz->addLayout(pe);
    connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
    connect(btnAvancar, &QPushButton::clicked, this, [this] { btnAvancarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    // Starts on step 1, which also sets passo_ and enables btnAvancar.
    MostraPasso(1);
}

// A window destroyed mid-run asks the worker to stop, interrupts the statement it waits on and
// blocks until the thread ends, since the worker uses this object's members; the queued Termina is
// dropped with the object.
TForm_Principal::~TForm_Principal() {
    if (trabalho_) {
        cancelar_ = true;
        conexao_.Cancela();
        trabalho_->wait();
        delete trabalho_;
    }
}

void TForm_Principal::showEvent(QShowEvent* evento) {
    TFormPadraoPrincipal::showEvent(evento);
    // Qt sends a show event on each restore from minimised, so the saved settings and dates are
    // loaded only on the first one.
    if (mostrado_) return;
    mostrado_ = true;
    FormShow();
}

void TForm_Principal::FormShow() {
    const ArquivoIni ini(sAtual / "SEF.INI");
    const auto conf = [&](const char* chave) { return ini.Le("CONF", chave); };
    // Accepts a value only when the whole text is a number: "12" gives 12, "12a" stops at 2 of 3
    // characters and throws; stoi's own exceptions are turned into the same message. A throw
    // leaves the remaining fields and the dates unset.
    const auto inteiro = [](const std::string& t) {
        try {
            std::size_t fim = 0;
            const int v = std::stoi(t, &fim);
            if (fim == t.size()) return v;
        } catch (const std::exception&) {
        }
        throw std::runtime_error("'" + t + "' não é um valor inteiro válido");
    };
    edtResponsavel->setText(Q(conf("RESP")));
    medtCPF->setText(Q(conf("CPF")));
    // COD_ASS and IPI are stored as combo indexes by GravaConf; an empty key keeps the
    // constructor's default selection.
    if (const auto v = conf("COD_ASS"); !v.empty()) cbxCod_Assinante->setCurrentIndex(inteiro(v));
    if (const auto v = conf("IPI"); !v.empty()) cbxIPI->setCurrentIndex(inteiro(v));
    edtLocal->setText(Q(conf("LOCAL")));

    // The declarant check says nothing when the database cannot answer.
    try {
        // The declarant's UF and contact come from the first row of V_EMITENTE; the contact fills
        // the responsible name only when SEF.INI gave none.
        if (AbreConsulta(QRYEMITENTE, "select UF, CONTATO from V_EMITENTE")) {
            if (QRYEMITENTE.Coluna("UF").Texto() != "PE")
                Mensagem(QStringLiteral("Executável de uso exclusivo para PE."));
            else if (edtResponsavel->text().isEmpty())
                edtResponsavel->setText(Q(QRYEMITENTE.Coluna("CONTATO").Texto()));
        }
    } catch (const std::exception&) {
    }
    // Runs whether or not the query above threw.
    conexao_.TomaProblemas();

    // Without a saved folder the process's current directory is offered.
    if (edtLocal->text().isEmpty()) edtLocal->setText(QDir::currentPath());
    const QDate hoje = hoje_();
    // The default period is the current month, first to last day, as given by the injected hoje_
    // clock.
    dtpInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    dtpFinal->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

void TForm_Principal::MostraPasso(int passo) {
    passo_ = passo;
    paineis_->setCurrentIndex(passo - 1);
    btnAvancar->setEnabled(passo < 4);
}

// Step 2 holds the person responsible for the file: a CPF with its check
// digits (never empty) and the signer's qualification.
bool TForm_Principal::ResponsavelValido() {
    // Repeats the CPF check here because the field may never have lost focus before the button was
    // pressed.
    if (!medtCPFExit()) return false;
    if (cbxCod_Assinante->currentIndex() < 0 || cbxCod_Assinante->currentText().isEmpty()) {
        DialogosDoPrograma().Mensagem(this,
                                      QStringLiteral("Informe o código de qualificação do "
                                                     "assinante."),
                                      Dialogos::Tipo::Aviso);
        cbxCod_Assinante->setFocus();
        return false;
    }
    return true;
}

// Step 3's folder must exist and take files; a missing one may be created.
bool TForm_Principal::PastaValida() {
    const QString pasta = edtLocal->text().trimmed();
    if (pasta.isEmpty()) {
        DialogosDoPrograma().Mensagem(
            this, QStringLiteral("Informe a pasta onde o arquivo será gravado."),
            Dialogos::Tipo::Aviso);
        return false;
    }
    const std::filesystem::path caminho = Utf8(pasta);
    std::error_code ec;
    // is_directory and exists both report false on an error through ec, so an unreadable path is
    // treated as missing and offered for creation.
    if (!std::filesystem::is_directory(caminho, ec)) {
        // Something that exists but is no directory, such as a regular file, is refused rather
        // than overwritten.
        if (std::filesystem::exists(caminho, ec)) {
            DialogosDoPrograma().Mensagem(this, pasta + QStringLiteral(" não é uma pasta."),
                                          Dialogos::Tipo::Aviso);
            return false;
        }
        if (CaixaMensagem(
                this,
                QStringLiteral("A pasta ") + pasta + QStringLiteral(" não existe. Deseja criá-la?"),
                QStringLiteral("Confirmação"), Dialogos::kSimNaoPergunta) != Dialogos::kSim)
            return false;
        std::filesystem::create_directories(caminho, ec);
        if (ec) {
            DialogosDoPrograma().Mensagem(this,
                                          QStringLiteral("Não foi possível criar a pasta ") +
                                              pasta + QStringLiteral(": ") +
                                              Q(MensagemDoSistema(ec)),
                                          Dialogos::Tipo::Erro);
            return false;
        }
    }
    // Even an existing folder is refused when the process cannot write in it; PodeGravarNaPasta
    // fills motivo with the reason shown.
    if (std::string motivo; !PodeGravarNaPasta(caminho, motivo)) {
        DialogosDoPrograma().Mensagem(this,
                                      QStringLiteral("Não é possível gravar na pasta ") + pasta +
                                          QStringLiteral(": ") + Q(motivo),
                                      Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

void TForm_Principal::btnAvancarClick() {
    // While a run is on, or already on step 4, the button does nothing.
    if (Gerando() || passo_ >= 4) return;
    if (passo_ == 2 && !ResponsavelValido()) return;
    if (passo_ == 3 && !PastaValida()) return;
    MostraPasso(passo_ + 1);
    if (passo_ == 4) {
        if (rbInventario->isChecked()) {
            lblDataInicial->setText(QStringLiteral("Data do Inventário"));
            // The inventory date defaults to 31/12 of the year before the current one, whatever
            // month today is.
            dtpInicial->setDate(QDate(hoje_().year() - 1, 12, 31));
            lblDataFinal->hide();
            dtpFinal->hide();
            Label1->show();
            cbxIndicadorDTInv->show();
        }
        // On step 4 the generate button gets the focus, so Enter starts the run.
        btnGerar->setFocus();
    }
}

void TForm_Principal::btnVoltarClick() {
    // cpfRecusado_ is set by medtCPFExit when the CPF field loses focus with a bad value, so a
    // refused CPF keeps the form on step 2.
    if (Gerando() || (passo_ == 2 && cpfRecusado_)) return;
    // Undoes the inventory layout set by btnAvancarClick, so the period fields are as normal again
    // if step 4 is reached with another file kind.
    Label1->hide();
    cbxIndicadorDTInv->hide();
    lblDataInicial->setText(QStringLiteral("Data Inicial:"));
    const QDate hoje = hoje_();
    dtpInicial->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    lblDataFinal->show();
    dtpFinal->show();
    // On step 1 the layout is reset but the step stays.
    if (passo_ > 1) MostraPasso(passo_ - 1);
}

// Stops the run at its next message point, or the statement it waits on, and
// says so at once.
void TForm_Principal::CancelaGeracao() {
    cancelar_ = true;
    // The flag alone is seen only when the generator next polls; Cancela also interrupts a
    // database call in progress.
    conexao_.Cancela();
    lblGerando->setText(QStringLiteral("Cancelando..."));
}

void TForm_Principal::btnCancelarClick() {
    // Mid-run the button asks to cancel instead of closing; the window stays open and Termina
    // reports the outcome.
    if (Gerando()) {
        if (CaixaMensagem(this, QStringLiteral("Deseja cancelar a geração do arquivo?"),
                          QStringLiteral("Confirmação"),
                          Dialogos::kSimNaoPergunta) == Dialogos::kSim)
            CancelaGeracao();
        return;
    }
    close();
}

void TForm_Principal::closeEvent(QCloseEvent* evento) {
    if (!Gerando()) {
        evento->accept();
        return;
    }
    // Mid-run the window closes only after the run has stopped and removed
    // what it wrote.
    evento->ignore();
    if (CaixaMensagem(this, QStringLiteral("Deseja cancelar a geração do arquivo?"),
                      QStringLiteral("Confirmação"), Dialogos::kSimNaoPergunta) == Dialogos::kSim) {
        CancelaGeracao();
        fecharAoTerminar_ = true;
    }
}

void TForm_Principal::btnCaminhoClick() {
    if (const auto pasta = DialogosDoPrograma().Pasta(
            this, QStringLiteral("Selecione o local onde deseja que o arquivo seja salvo:")))
        edtLocal->setText(*pasta);
}

void TForm_Principal::btnContabilistaClick() {
    if (Gerando()) return;
    // Modal and created per use, on the same connection and folder as the wizard, so it reads and
    // writes the same SEF.INI.
    TForm_Contabilista form(conexao_, sAtual, this);
    form.exec();
}

void TForm_Principal::rbEDocClick() {
    lblDescricao->setText(QString::fromUtf8(kDescricoes[0].descricao));
    lblBlocos->setText(QString::fromUtf8(kDescricoes[0].blocos));
}
void TForm_Principal::rbSEFClick() {
    lblDescricao->setText(QString::fromUtf8(kDescricoes[1].descricao));
    lblBlocos->setText(QString::fromUtf8(kDescricoes[1].blocos));
}
void TForm_Principal::rbInventarioClick() {
    lblDescricao->setText(QString::fromUtf8(kDescricoes[2].descricao));
    lblBlocos->setText(QString::fromUtf8(kDescricoes[2].blocos));
}

bool TForm_Principal::medtCPFExit() {
    // displayText keeps the mask's spaces for empty places; SomenteNumeros keeps the digits only,
    // so a half-typed "123.456.   -  " becomes "123456" before validation.
    const std::string digitos = SomenteNumeros(Utf8(medtCPF->displayText()));
    cpfRecusado_ = !ValidaCPFCNPJ(digitos);
    if (cpfRecusado_) {
        DialogosDoPrograma().Mensagem(this, QStringLiteral("CPF inválido!"), Dialogos::Tipo::Erro);
        medtCPF->selectAll();
        // Setting the focus while the FocusOut is still being handled would be overridden by the
        // focus change in progress, so it is deferred to the next pass of the event loop.
        QTimer::singleShot(0, medtCPF, [this] {
            medtCPF->setFocus();
            medtCPF->selectAll();
        });
        return false;
    }
    // An accepted number is written back in its formatted form, the same text GravaConf later
    // saves.
    medtCPF->setText(Q(FormataCPFCNPJ(TiraEspacos(digitos))));
    return true;
}

void TForm_Principal::cbxIndicadorDTInvExit() {
    const int indice = cbxIndicadorDTInv->currentIndex();
    // The date is compared as text in kFormatoData: with indicator 2 or 3 and an inventory date of
    // 31/12 of any year the message is shown and the focus goes back to the date.
    if ((indice == 2 || indice == 3) &&
        dtpInicial->date().toString(QString::fromLatin1(kFormatoData)).startsWith("31/12")) {
        Mensagem(QString::fromUtf8(kMensagemIndicadorInventario));
        dtpInicial->setFocus();
    }
}

void TForm_Principal::Image1Click() {
    QDesktopServices::openUrl(QUrl(Image1->toolTip()));
}

bool TForm_Principal::eventFilter(QObject* objeto, QEvent* evento) {
    // The date edit handles the release after this filter, so the section selection is deferred to
    // run after it, keeping the part under the click selected.
    if (evento->type() == QEvent::MouseButtonRelease)
        for (auto* d : {dtpInicial, dtpFinal})
            if (objeto == d->findChild<QLineEdit*>())
                QTimer::singleShot(0, d, [d] { d->setSelectedSection(d->currentSection()); });
    if (objeto == Image1 && evento->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        // Consumed so the label does nothing further with the release.
        return true;
    }
    if (evento->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Switching to another window or opening a popup, such as the combo's list or the
        // calendar, also takes the focus; those cases are left out so no check fires while the
        // user is still in the field.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            if (objeto == medtCPF) medtCPFExit();
            if (objeto == cbxIndicadorDTInv) cbxIndicadorDTInvExit();
        }
    }
    return TFormPadraoPrincipal::eventFilter(objeto, evento);
}

Parametros TForm_Principal::ParametrosDaTela() const {
    Parametros p;
    // Checked in order inventory, SEF, eDoc; eDoc is the fallback when neither of the others is
    // checked.
    p.tipo = rbInventario->isChecked() ? TipoArquivo::Inventario
             : rbSEF->isChecked()      ? TipoArquivo::SEF
                                       : TipoArquivo::EDoc;
    p.dtpInicial = ParaData(dtpInicial->date());
    p.dtpFinal = ParaData(dtpFinal->date());
    p.cbxFinalidade = cbxFinalidade->currentIndex();
    p.cbxIPI = cbxIPI->currentIndex();
    p.cbxIndicadorDTInv = cbxIndicadorDTInv->currentIndex();
    p.edtResponsavel = Utf8(edtResponsavel->text());
    // The CPF goes in its masked display form, as typed or as reformatted by medtCPFExit.
    p.medtCPF = Utf8(medtCPF->displayText());
    p.cbxCod_Assinante = Utf8(cbxCod_Assinante->currentText());
    p.sAtual = sAtual;
    return p;
}

void TForm_Principal::NavegacaoAtiva(bool ativa) {
    for (QWidget* w : std::initializer_list<QWidget*>{btnVoltar, btnAvancar, btnGerar,
                                                      btnContabilista, btnCaminho})
        w->setEnabled(ativa);
    // Re-enabling everything would also enable Avançar on step 4, so its own rule is applied
    // again.
    if (ativa) btnAvancar->setEnabled(passo_ < 4);
}

void TForm_Principal::btnGerarClick() {
    if (Gerando()) return;
    // What would make a wrong file is refused here too, whatever way the
    // earlier steps were passed.
    if (!ResponsavelValido()) {
        MostraPasso(2);
        return;
    }
    if (!PastaValida()) {
        MostraPasso(3);
        return;
    }
    if (!rbInventario->isChecked()) {
        // The inventory has a single date, so the order and one-month checks only apply to the
        // other kinds.
        const QDate inicio = dtpInicial->date(), fim = dtpFinal->date();
        if (fim < inicio) {
            DialogosDoPrograma().Mensagem(
                this, QStringLiteral("A data final é anterior à inicial."), Dialogos::Tipo::Aviso);
            dtpFinal->setFocus();
            return;
        }
        // A period from 15/01 to 10/02 of one year spans two months and asks for confirmation;
        // 01/03 to 31/03 passes without a question.
        if ((inicio.year() != fim.year() || inicio.month() != fim.month()) &&
            CaixaMensagem(
                this,
                QStringLiteral("O período de ") + inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                    QStringLiteral(" a ") + fim.toString(QStringLiteral("dd/MM/yyyy")) +
                    QStringLiteral(" abrange mais de um mês. Gerar assim mesmo?"),
                QStringLiteral("Confirmação"), Dialogos::kSimNaoPergunta) != Dialogos::kSim)
            return;
    }
    Label1->hide();
    cbxIndicadorDTInv->hide();
    const Parametros p = ParametrosDaTela();
    // An indicator that does not fit the inventory date stops the run, and cbxIndicadorDTInvExit
    // shows why and moves the focus.
    if (IndicadorInventarioInvalido(p)) {
        cbxIndicadorDTInvExit();
        return;
    }
    const auto& tipo = Descricao(p.tipo);
    // The progress panel is shown before the save dialog so that the period label is already set
    // behind it.
    paineis_->setCurrentWidget(pnlGerando);
    lblPeriodo->setText(Q(TextoPeriodo(p)));
    auto escolhido =
        DialogosDoPrograma().Salvar(this, edtLocal->text(), QString::fromUtf8(tipo.nomeArquivo),
                                    QStringLiteral("Arquivo texto (*.txt)"), QStringLiteral("txt"));
    // Cancelling the save dialog still keeps the entered settings and goes back to step 1.
    if (!escolhido) {
        GravaConf();
        VoltaAoInicio();
        return;
    }
    // A name with no suffix gets ".txt": "saida" becomes "saida.txt", while "saida.dat" is kept as
    // typed.
    if (QFileInfo(*escolhido).suffix().isEmpty()) *escolhido += QStringLiteral(".txt");
    const std::filesystem::path destino = escolhido->toStdString();

    lblArquivo->setText(QString::fromUtf8(tipo.gerando));
    lblArquivo->show();
    lblGerando->setText(QStringLiteral("Aguarde..."));
    GaugeProgresso->setValue(0);
    NavegacaoAtiva(false);
    // Reset before the thread starts, so a cancel from an earlier run cannot stop this one and
    // Termina never reads the previous result.
    cancelar_ = false;
    resultado_ = {};
    diario_.Inicio(p, conexao_.Parametro("Database"), destino);
    // The worker gets its own copies of the parameters and the destination; it writes resultado_,
    // which Termina reads only after waiting for the thread.
    trabalho_ = QThread::create([this, p, destino] {
        ProgressoTela progresso(lblGerando, GaugeProgresso, cancelar_);
        resultado_ = GeraArquivo(conexao_, p, destino, &progresso);
    });
    // Queued with the form as context, so Termina runs on the window's thread after the worker has
    // finished.
    connect(
        trabalho_, &QThread::finished, this, [this, destino] { Termina(destino); },
        Qt::QueuedConnection);
    trabalho_->start();
}

QString TForm_Principal::TextoProblemas(const ResultadoGeracao& r) const {
    QString texto;
    std::string registros = r.sErros;
    // The record list starts with a separator: ", C100, C170" becomes "C100, C170"; a list without
    // the leading ", " is kept as it is.
    if (registros.rfind(", ", 0) == 0) registros.erase(0, 2);
    if (!registros.empty()) texto += QStringLiteral("Registros com erro: ") + Q(registros) + '\n';
    for (const auto& p : r.problemas) texto += QStringLiteral("- ") + Q(TextoProblema(p)) + '\n';
    return texto + TextoConferencia(r);
}

// The checker's findings in the written file, one line per kind; the log has
// them all.
QString TForm_Principal::TextoConferencia(const ResultadoGeracao& r) const {
    // The dialog lists at most twelve kinds: with fifteen groups it shows twelve lines and then "e
    // mais 3 tipo(s)".
    constexpr std::size_t kGrupos = 12;
    const auto grupos = AgrupaProblemas(r.conferencia);
    if (grupos.empty()) return {};
    QString texto = QStringLiteral("Conferência do arquivo:\n");
    for (std::size_t i = 0; i < grupos.size() && i < kGrupos; ++i)
        texto += QStringLiteral("- ") + Q(grupos[i].TextoComGravidade()) + '\n';
    if (grupos.size() > kGrupos)
        texto += QStringLiteral("- e mais %1 tipo(s) de problema (veja o registro da geração)\n")
                     .arg(grupos.size() - kGrupos);
    return texto;
}

void TForm_Principal::Termina(const std::filesystem::path& destino) {
    // finished is emitted from the worker just before it ends, so wait makes sure the thread has
    // fully returned before it is deleted.
    trabalho_->wait();
    delete trabalho_;
    trabalho_ = nullptr;
    // Clears a cancel that arrived too late to stop anything, so the connection's next statement
    // is not cancelled by it.
    conexao_.LimpaCancelamento();  // a cancel that came as the run ended
    NavegacaoAtiva(true);
    // A close asked for mid-run ends here, before the log and the result dialogs.
    if (fecharAoTerminar_) {
        close();
        return;
    }
    const ResultadoGeracao& r = resultado_;
    diario_.Fim(r);
    if (!r.gerado) {
        if (r.cancelado)
            Mensagem(QStringLiteral("Geração cancelada. Nenhum arquivo foi gravado."));
        else
            DialogosDoPrograma().Mensagem(this,
                                          QStringLiteral("O arquivo não foi gerado.\n") +
                                              Q(r.erro) + '\n' + TextoProblemas(r),
                                          Dialogos::Tipo::Erro);
        // A failed or cancelled run returns to step 4 with the same entries, ready to try again.
        MostraPasso(4);
        return;
    }
    // The file written, by its full path, with the folder a click away.
    const QString caminho = Q(destino.string());
    const QString pasta = Q(destino.parent_path().string());
    const QStringList botoes = {QStringLiteral("Abrir pasta"), QStringLiteral("OK")};
    int escolha;
    if (r.ComProblemas())
        escolha = DialogosDoPrograma().Escolha(
            this,
            QStringLiteral("Arquivo gerado com problemas:\n") + caminho + QStringLiteral("\n\n") +
                TextoProblemas(r) +
                QStringLiteral("\nO arquivo foi gravado; corrija no ERP os registros apontados "
                               "e gere-o de novo, ou confira-os, antes de entregá-lo.\nRegistro "
                               "da geração: ") +
                Q(diario_.Arquivo().string()),
            QStringLiteral("Arquivo gerado com problemas"), Dialogos::Tipo::Aviso, botoes);
    else
        escolha = DialogosDoPrograma().Escolha(
            this,
            QStringLiteral("Arquivo gerado com sucesso:\n") + caminho +
                (r.conferencia.empty() ? QString()
                                       : QStringLiteral("\n\n") + TextoConferencia(r) +
                                             QStringLiteral("\nConfira os avisos antes de "
                                                            "entregar o arquivo.")),
            QStringLiteral("Arquivo gerado"), Dialogos::Tipo::Informacao, botoes);
    // Escolha gives the index of the button pressed: 0 is "Abrir pasta", so the folder opens and
    // then the next question follows.
    if (escolha == 0) DialogosDoPrograma().AbrePasta(pasta);
    const int resposta = CaixaMensagem(this, QStringLiteral("Deseja gerar outro arquivo?"),
                                       QStringLiteral("Confirmação"), Dialogos::kSimNaoPergunta);
    // Saved before a possible close, so the responsible, CPF, qualification, IPI and folder come
    // back on the next start.
    GravaConf();
    if (resposta == Dialogos::kNao) {
        close();
        return;
    }
    VoltaAoInicio();
}

void TForm_Principal::GravaConf() {
    ArquivoIni(sAtual / "SEF.INI")
        .Grava("CONF", {{"RESP", Utf8(edtResponsavel->text())},
                        {"CPF", Utf8(medtCPF->displayText())},
                        {"COD_ASS", std::to_string(cbxCod_Assinante->currentIndex())},
                        {"IPI", std::to_string(cbxIPI->currentIndex())},
                        {"LOCAL", LocalParaGravar()}});
}

// The folder remembered: the one typed when it exists, otherwise the one
// remembered before.
std::string TForm_Principal::LocalParaGravar() const {
    const std::string local = Utf8(edtLocal->text().trimmed());
    std::error_code ec;
    // A typed folder that does not exist, or an empty field, never replaces the folder already
    // saved.
    if (!local.empty() && std::filesystem::is_directory(local, ec)) return local;
    return ArquivoIni(sAtual / "SEF.INI").Le("CONF", "LOCAL");
}

// Puts the wizard back to a fresh eDoc choice on step 1 with the inventory layout undone; only the
// start date returns to the first of the month, and the other fields keep their values.
void TForm_Principal::VoltaAoInicio() {
    MostraPasso(1);
    rbEDoc->setChecked(true);
    rbEDoc->setFocus();
    rbEDocClick();
    lblDataInicial->setText(QStringLiteral("Data Inicial:"));
    lblDataFinal->show();
    dtpFinal->show();
    Label1->hide();
    cbxIndicadorDTInv->hide();
    lblPeriodo->setText(QStringLiteral("Período de referência:"));
    const QDate hoje = hoje_();
    dtpInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
}

}  // namespace fiscalis
