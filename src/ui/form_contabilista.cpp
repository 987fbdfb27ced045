/*
 * Edits the accountant's data kept in the CONTABILISTA section of SEF.INI in the folder sAtual_.
 * The state and city lists come from TB_CIDADE_SIS through the single query QRYCIDADES. The first
 * show loads the saved values and the city list. An event filter on every field moves focus on
 * Enter and checks the CPF, the CNPJ and the state as focus leaves them. OK requires the starred
 * fields, looks up the city's code into a hidden field, writes all values back to the INI under
 * the keys they were read from, and closes the dialog as accepted.
 */
#include "ui/form_contabilista.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/dialogos.h"
#include "util/cpfcnpj.h"
#include "util/ini.h"
#include "util/texto.h"

namespace fiscalis {

namespace {

// The 27 state codes the state list starts with, before anything is read from the database.
const char* const kEstados[] = {"AC", "AL", "AM", "AP", "BA", "CE", "ES", "DF", "GO",
                                "MA", "MT", "MS", "MG", "PA", "PR", "PB", "PE", "PI",
                                "RN", "RJ", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
constexpr const char* kSecao = "CONTABILISTA";

// QString::toStdString and fromStdString use UTF-8 in both directions.
std::string Utf8(const QString& t) {
    return t.toStdString();
}
QString Q(const std::string& t) {
    return QString::fromStdString(t);
}

}  // namespace

TForm_Contabilista::TForm_Contabilista(Conexao& conexao, std::filesystem::path sAtual, QWidget* pai)
    : QDialog(pai), sAtual_(std::move(sAtual)), QRYCIDADES(conexao, "QRYCIDADES") {
    setObjectName(QStringLiteral("Form_Contabilista"));
    setWindowTitle(QStringLiteral("Dados do contabilista"));
    setFixedSize(457, 412);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Dados do contabilista"));
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    raiz->addWidget(titulo);
    auto* regua = new QFrame;
    regua->setFrameShape(QFrame::HLine);
    regua->setStyleSheet(QStringLiteral("color: grey"));
    raiz->addWidget(regua);

    auto* formulario = new QFormLayout;
    formulario->setVerticalSpacing(3);
    raiz->addLayout(formulario);
    // Each field gets the dialog as its event filter, which is how Enter, the arrow keys and
    // leaving a field reach eventFilter.
    const auto campo = [&](QLineEdit*& e, const char* nome, const QString& rotulo, int maximo) {
        e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(maximo);
        formulario->addRow(rotulo, e);
        e->installEventFilter(this);
    };
    const auto lista = [&](QComboBox*& c, const char* nome, const QString& rotulo) {
        c = new QComboBox;
        c->setObjectName(QString::fromLatin1(nome));
        c->setEditable(true);
        // Editable, but typed text is never added to the list as an item.
        c->setInsertPolicy(QComboBox::NoInsert);
        formulario->addRow(rotulo, c);
        c->installEventFilter(this);
    };
    campo(edtNome, "edtNome", QStringLiteral("Nome: *"), 50);
    campo(edtCPF, "edtCPF", QStringLiteral("CPF: *"), 14);
    campo(edtCNPJ, "edtCNPJ", QStringLiteral("CNPJ:"), 18);
    campo(edtCRC, "edtCRC", QStringLiteral("CRC: *"), 15);
    campo(edtEndereco, "edtEndereco", QStringLiteral("Endereço:"), 50);
    campo(edtComplemento, "edtComplemento", QStringLiteral("Complem.:"), 12);
    campo(edtBairro, "edtBairro", QStringLiteral("Bairro:"), 17);
    campo(edtNumero, "edtNumero", QStringLiteral("Núm.:"), 5);
    campo(edtCEP, "edtCEP", QStringLiteral("CEP:"), 9);
    lista(cbxEstado, "cbxEstado", QStringLiteral("UF: *"));
    lista(cbxCidade, "cbxCidade", QStringLiteral("Cidade: *"));
    campo(edtFone, "edtFone", QStringLiteral("Fone: *"), 14);
    campo(edtFax, "edtFax", QStringLiteral("Fax:"), 14);
    campo(edtEmail, "edtEmail", QStringLiteral("Email: *"), 50);
    campo(edtCod_ass, "edtCod_ass", QStringLiteral("Código assinante: *"), 3);
    // Hidden: holds the city code found at OK so that it is saved with the rest.
    edtMunicipio = new QLineEdit(this);
    edtMunicipio->setObjectName(QStringLiteral("edtMunicipio"));
    edtMunicipio->hide();
    for (const char* uf : kEstados) cbxEstado->addItem(QString::fromLatin1(uf));
    // Typed letters are upper-cased.
    connect(cbxEstado->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText puts the cursor at the end, so its position is saved and put back, and typing in
        // the middle of the text keeps the cursor there.
        const int cursor = cbxEstado->lineEdit()->cursorPosition();
        cbxEstado->lineEdit()->setText(t.toUpper());
        cbxEstado->lineEdit()->setCursorPosition(cursor);
    });

    auto* pe = new QHBoxLayout;
    pe->addWidget(new QLabel(QStringLiteral("* Campo de preenchimento obrigatório.")));
    pe->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    pe->addWidget(btnOK);
    raiz->addLayout(pe);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

void TForm_Contabilista::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Only the first show loads the INI and the lists. Showing the dialog again keeps whatever is
    // on screen.
    if (mostrado_) return;
    mostrado_ = true;
    FormShow();
    FormActivate();
}

void TForm_Contabilista::FormShow() {
    // findChildren also finds the combo boxes' own line edits, which are skipped, and the hidden
    // edtMunicipio, which is cleared too.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e != cbxEstado->lineEdit() && e != cbxCidade->lineEdit()) e->clear();
    const ArquivoIni ini(sAtual_ / "SEF.INI");
    const auto le = [&](const char* chave, const char* padrao = "") {
        return Q(ini.Le(kSecao, chave, padrao));
    };
    edtNome->setText(le("Nome"));
    edtCPF->setText(le("CPF"));
    edtCNPJ->setText(le("CNPJ"));
    edtCRC->setText(le("CRC"));
    edtEndereco->setText(le("Endereço"));
    edtComplemento->setText(le("Complemento"));
    edtBairro->setText(le("Bairro"));
    edtNumero->setText(le("Numero"));
    edtCEP->setText(le("CEP"));
    cbxCidade->setEditText(le("Cidade"));
    cbxEstado->setEditText(le("Estado"));
    edtMunicipio->setText(le("Municipio"));
    edtFone->setText(le("Fone"));
    edtFax->setText(le("Fax"));
    edtEmail->setText(le("Email"));
    // A missing COD_ASS key gives 900.
    edtCod_ass->setText(le("COD_ASS", "900"));

    // Only when no state was saved: the states found in the table are appended after kEstados, and
    // item 0, which is AC, is selected.
    if (cbxEstado->currentText().isEmpty()) {
        AbreConsulta(QRYCIDADES,
                     "select SIGLA_UF from TB_CIDADE_SIS group by SIGLA_UF order by SIGLA_UF");
        for (; !QRYCIDADES.Fim(); QRYCIDADES.Proximo())
            cbxEstado->addItem(Q(QRYCIDADES.Coluna("SIGLA_UF").Texto()));
        cbxEstado->setCurrentIndex(0);
    }
    // Filling the list would replace the saved city with its first item.
    const QString cidade = cbxCidade->currentText();
    // Runs once, on an empty city list. Later reloads go through cbxEstadoExit, which clears the
    // list first.
    CarregaCidades();
    cbxCidade->setEditText(cidade);
    // The form's own lookups report nothing: a failed list stays as it was.
    QRYCIDADES.Conexao_().TomaProblemas();
}

void TForm_Contabilista::FormActivate() {
    edtNome->setFocus();
    edtNome->selectAll();
}

void TForm_Contabilista::CarregaCidades() {
    AbreConsulta(QRYCIDADES, "select NOME from TB_CIDADE_SIS where SIGLA_UF = " +
                                 AspasSQL(Utf8(cbxEstado->currentText())) + " order by NOME");
    for (; !QRYCIDADES.Fim(); QRYCIDADES.Proximo())
        cbxCidade->addItem(Q(QRYCIDADES.Coluna("NOME").Texto()));
}

void TForm_Contabilista::Recusa(QLineEdit* campo, const QString& mensagem) {
    DialogosDoPrograma().Mensagem(this, mensagem, Dialogos::Tipo::Erro);
    campo->selectAll();
    // Focus is given back after a zero-delay timer, once the event loop has finished the focus
    // move that led to the check. The field's text is selected so the next keystroke replaces it.
    QTimer::singleShot(0, campo, [campo] {
        campo->setFocus();
        campo->selectAll();
    });
}

bool TForm_Contabilista::ConfereDocumento(QLineEdit* campo, const QString& mensagem) {
    // Punctuation is dropped before the check and the number is written back formatted, so a typed
    // mask, or none, gives the same stored text.
    const std::string digitos = SomenteNumeros(Utf8(campo->text()));
    if (!ValidaCPFCNPJ(digitos)) {
        Recusa(campo, mensagem);
        return false;
    }
    campo->setText(Q(FormataCPFCNPJ(TiraEspacos(digitos))));
    return true;
}

bool TForm_Contabilista::edtCPFExit() {
    return ConfereDocumento(edtCPF, QStringLiteral("CPF inválido!"));
}

bool TForm_Contabilista::edtCNPJExit() {
    // The CNPJ may stay empty.
    return edtCNPJ->text().isEmpty() || ConfereDocumento(edtCNPJ, QStringLiteral("CNPJ inválido!"));
}

void TForm_Contabilista::cbxEstadoEnter() {
    // The state on entering, which cbxEstadoExit compares with the state on leaving.
    sAux = cbxEstado->currentText();
}

void TForm_Contabilista::cbxEstadoExit() {
    const QString cidade = cbxCidade->currentText();
    cbxCidade->clear();
    CarregaCidades();
    // The typed city survives only if the state did not change. Leaving AC as AC keeps it;
    // changing AC to SP empties it, since it would not be in the new list.
    cbxCidade->setEditText(cbxEstado->currentText() != sAux ? QString() : cidade);
    // As in FormShow, problems from this lookup are taken off the connection and not shown.
    QRYCIDADES.Conexao_().TomaProblemas();
}

void TForm_Contabilista::btnOKClick() {
    const bool faltando = edtNome->text().isEmpty() || edtCPF->text().isEmpty() ||
                          edtCRC->text().isEmpty() || cbxEstado->currentText().isEmpty() ||
                          cbxCidade->currentText().isEmpty() || edtFone->text().isEmpty() ||
                          edtEmail->text().isEmpty();
    if (faltando) {
        DialogosDoPrograma().Mensagem(
            this, QStringLiteral("É necessário o preenchimento dos campos obrigatórios."),
            Dialogos::Tipo::Informacao);
        // No return yet: the city lookup below still runs, so edtMunicipio matches the city on
        // screen, and the method returns before saving.
        edtNome->setFocus();
    }
    // Quoted: a city such as Olho d'Água must not break the statement.
    AbreConsulta(QRYCIDADES, "select ID_CIDADE from TB_CIDADE_SIS where NOME = " +
                                 AspasSQL(Utf8(cbxCidade->currentText())) + " ");
    edtMunicipio->setText(Q(QRYCIDADES.Coluna("ID_CIDADE").Texto()));
    if (faltando) return;
    // An empty code brings only this warning; the data is still saved and the dialog accepted.
    if (edtMunicipio->text().isEmpty())
        DialogosDoPrograma().Mensagem(
            this,
            QStringLiteral("A cidade ") + cbxCidade->currentText() +
                QStringLiteral(" não foi encontrada na tabela de cidades do ERP: o código do "
                               "município do contabilista sairá vazio no arquivo. Confira o "
                               "nome da cidade ou o cadastro de cidades do ERP."),
            Dialogos::Tipo::Aviso);

    // Keys match those FormShow reads, so the next opening shows what was saved. Municipio is
    // written even when empty.
    ArquivoIni(sAtual_ / "SEF.INI")
        .Grava(kSecao, {{"Nome", Utf8(edtNome->text())},
                        {"CPF", Utf8(edtCPF->text())},
                        {"CNPJ", Utf8(edtCNPJ->text())},
                        {"CRC", Utf8(edtCRC->text())},
                        {"Endereço", Utf8(edtEndereco->text())},
                        {"Complemento", Utf8(edtComplemento->text())},
                        {"Bairro", Utf8(edtBairro->text())},
                        {"Numero", Utf8(edtNumero->text())},
                        {"CEP", Utf8(edtCEP->text())},
                        {"Cidade", Utf8(cbxCidade->currentText())},
                        {"Estado", Utf8(cbxEstado->currentText())},
                        {"Municipio", Utf8(edtMunicipio->text())},
                        {"Fone", Utf8(edtFone->text())},
                        {"Fax", Utf8(edtFax->text())},
                        {"Email", Utf8(edtEmail->text())},
                        {"COD_ASS", Utf8(edtCod_ass->text())}});
    accept();
}

bool TForm_Contabilista::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Enter, Up and Down all move forward.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Up ||
            tecla == Qt::Key_Down) {
            focusNextChild();
            // Return and Enter are swallowed so the field never gets them. Up and Down still reach
            // the widget they were pressed in.
            return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        }
    } else if (evento->type() == QEvent::FocusIn && objeto == cbxEstado) {
        cbxEstadoEnter();
    } else if (evento->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Losing focus because another window became active, such as the refusal's own message
        // box, or because a list popup opened, runs no check.
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
            return QDialog::eventFilter(objeto, evento);
        // The results are not used here: a refused CPF or CNPJ is handled by Recusa taking the
        // focus back.
        if (objeto == edtCPF) edtCPFExit();
        if (objeto == edtCNPJ) edtCNPJExit();
        if (objeto == cbxEstado) cbxEstadoExit();
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace fiscalis
