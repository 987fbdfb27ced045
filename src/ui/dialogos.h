// Every dialog the program shows goes through here, so that tests answer them
// without a person.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace fiscalis {

class Dialogos {
  public:
    enum class Tipo { Informacao, Aviso, Erro, Confirmacao };
    // Answers of CaixaMensagem, as the Windows message box gives them.
    static constexpr int kSim = 6;
    static constexpr int kNao = 7;
    // Yes and No buttons with the question icon.
    static constexpr int kSimNaoPergunta = 36;

    virtual ~Dialogos() = default;

    // A modal message with one OK button (Mensagem).
    virtual void Mensagem(QWidget* dono, const QString& texto, Tipo tipo) = 0;
    // A yes/no question; 6 for Yes, 7 for No (CaixaMensagem).
    virtual int CaixaMensagem(QWidget* dono, const QString& texto, const QString& titulo,
                              int flags) = 0;
    // The save dialog: a file name, or nothing when cancelled. ".extensao" is
    // added when the name has none.
    virtual std::optional<QString> Salvar(QWidget* dono, const QString& pasta,
                                          const QString& nomeProposto, const QString& filtro,
                                          const QString& extensao) = 0;
    // The folder dialog: a folder, or nothing when cancelled.
    virtual std::optional<QString> Pasta(QWidget* dono, const QString& titulo) = 0;
    // A message with buttons of its own; the index of the one pressed, -1 when
    // the dialog was closed.
    virtual int Escolha(QWidget* dono, const QString& texto, const QString& titulo, Tipo tipo,
                        const QStringList& botoes) = 0;
    // The desktop's file manager on a folder.
    virtual void AbrePasta(const QString& pasta) = 0;
};

// The real dialogs.
class DialogosQt : public Dialogos {
  public:
    void Mensagem(QWidget* dono, const QString& texto, Tipo tipo) override;
    int CaixaMensagem(QWidget* dono, const QString& texto, const QString& titulo,
                      int flags) override;
    std::optional<QString> Salvar(QWidget* dono, const QString& pasta, const QString& nomeProposto,
                                  const QString& filtro, const QString& extensao) override;
    std::optional<QString> Pasta(QWidget* dono, const QString& titulo) override;
    int Escolha(QWidget* dono, const QString& texto, const QString& titulo, Tipo tipo,
                const QStringList& botoes) override;
    void AbrePasta(const QString& pasta) override;
};

// The program's dialogs; the real ones unless a test set others.
Dialogos& DialogosDoPrograma();
void DefineDialogos(Dialogos* dialogos);

// Shortcuts with the program's dialogs.
void Mensagem(const QString& texto, Dialogos::Tipo tipo = Dialogos::Tipo::Informacao);
int CaixaMensagem(QWidget* dono, const QString& texto, const QString& titulo, int flags);

}  // namespace fiscalis
