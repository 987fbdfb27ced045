/*
 * Shows the program's dialogs with Qt message boxes and file dialogs, and sends every dialog call
 * through one Dialogos object chosen at run time. DialogosDoPrograma returns the object set by
 * DefineDialogos, or a built-in DialogosQt when none is set. The free Mensagem and CaixaMensagem
 * shortcuts call whichever object it returns, so setting another object redirects every call made
 * through them.
 */
#include "ui/dialogos.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <vector>

namespace fiscalis {

namespace {

// Not owned: DefineDialogos stores the pointer as given, so the object must outlive its use. Null
// means the real dialogs.
Dialogos* gDialogos = nullptr;

}  // namespace

void DialogosQt::Mensagem(QWidget* dono, const QString& texto, Tipo tipo) {
    switch (tipo) {
        case Tipo::Erro:
            QMessageBox::critical(dono, QApplication::applicationName(), texto);
            break;
        case Tipo::Aviso:
            QMessageBox::warning(dono, QApplication::applicationName(), texto);
            break;
        // Informacao and Confirmacao both land here and show the information icon.
        default:
            QMessageBox::information(dono, QApplication::applicationName(), texto);
    }
}

int DialogosQt::CaixaMensagem(QWidget* dono, const QString& texto, const QString& titulo,
                              int flags) {
    // Only bit 32 is looked at. kSimNaoPergunta (36 = 32 + 4) gets the question icon, and flags
    // without that bit get the information icon. The buttons are Sim and Não either way.
    const auto icone = (flags & 32) ? QMessageBox::Question : QMessageBox::Information;
    QMessageBox caixa(icone, titulo, texto, QMessageBox::NoButton, dono);
    QPushButton* sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    caixa.exec();
    // Anything but a click on Sim, including closing the box, answers kNao.
    return caixa.clickedButton() == sim ? kSim : kNao;
}

std::optional<QString> DialogosQt::Salvar(QWidget* dono, const QString& pasta,
                                          const QString& nomeProposto, const QString& filtro,
                                          const QString& extensao) {
    QFileDialog dialogo(dono, QString(), QString(), filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(extensao);
    // In the folder itself (a folder given as the dialog's path opens its
    // parent); replacing a file asks first.
    dialogo.setDirectory(QDir(pasta).absolutePath());
    dialogo.selectFile(QDir(pasta).absoluteFilePath(nomeProposto));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return std::nullopt;
    return dialogo.selectedFiles().first();
}

int DialogosQt::Escolha(QWidget* dono, const QString& texto, const QString& titulo, Tipo tipo,
                        const QStringList& botoes) {
    const auto icone = tipo == Tipo::Erro    ? QMessageBox::Critical
                       : tipo == Tipo::Aviso ? QMessageBox::Warning
                                             : QMessageBox::Information;
    QMessageBox caixa(icone, titulo, texto, QMessageBox::NoButton, dono);
    std::vector<QAbstractButton*> criados;
    // Buttons are created in the order of botoes, so a button's position in criados is the index
    // returned.
    for (const auto& b : botoes) criados.push_back(caixa.addButton(b, QMessageBox::AcceptRole));
    caixa.exec();
    for (std::size_t i = 0; i < criados.size(); ++i)
        if (caixa.clickedButton() == criados[i]) return static_cast<int>(i);
    return -1;
}

void DialogosQt::AbrePasta(const QString& pasta) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
}

std::optional<QString> DialogosQt::Pasta(QWidget* dono, const QString& titulo) {
    const QString pasta = QFileDialog::getExistingDirectory(dono, titulo);
    // An empty path means the dialog was cancelled.
    if (pasta.isEmpty()) return std::nullopt;
    return pasta;
}

Dialogos& DialogosDoPrograma() {
    // Built on the first call even when another object is set, and used whenever gDialogos is
    // null.
    static DialogosQt reais;
    return gDialogos ? *gDialogos : reais;
}

void DefineDialogos(Dialogos* dialogos) {
    gDialogos = dialogos;
}

void Mensagem(const QString& texto, Dialogos::Tipo tipo) {
    // Owned by the window that has focus, or by no window when none is active.
    DialogosDoPrograma().Mensagem(QApplication::activeWindow(), texto, tipo);
}

int CaixaMensagem(QWidget* dono, const QString& texto, const QString& titulo, int flags) {
    return DialogosDoPrograma().CaixaMensagem(dono, texto, titulo, flags);
}

}  // namespace fiscalis
