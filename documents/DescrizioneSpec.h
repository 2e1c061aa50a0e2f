#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;

// The long description of one document row (the NoteArticoli text of its Note entry). Opened
// by `apri`, it stores: the opener makes sure the Note entry exists, sets ID (the document key,
// bare or in single quotes), IDRiga and TipoTab (1 for sales rows), puts the current text into
// Text1 and shows the window modal. "OK" stores the text and closes the window; closing it
// otherwise stores nothing. The editor only updates: with no Note entry nothing is stored.
// Opened by `modifica` (a document window's edit, which keeps its notes until its save), it
// stores nothing and gives the text confirmed with "OK" back to the caller.
class DescrizioneSpec : public QDialog {
    Q_OBJECT

public:
    explicit DescrizioneSpec(QWidget* parent = nullptr);

    QVariant ID;
    QString IDRiga;
    int TipoTab = 1;

    QPlainTextEdit* Text1;
    QPushButton* Command1; // "OK"

    // Shows the window modal; returns once it has closed.
    void Mostra();

    // The openers' entry: a fresh editor with its members and text, shown modal.
    static void apri(const QVariant& id, const QString& idRiga, int tipoTab, const QString& testo,
                     QWidget* parent = nullptr);
    // The same window on `testo`, shown modal, writing nothing: the text "OK" confirmed (an
    // emptied box gives an empty text), none when the window was closed otherwise.
    static std::optional<QString> modifica(const QString& testo, QWidget* parent = nullptr);

    // Tests: instead of the modal loop, Mostra shows the window and calls this, which acts as the
    // user would; a window still open afterwards is closed by its close box. An empty function
    // restores the modal loop.
    using AzioneModale = std::function<void(DescrizioneSpec&)>;
    static void impostaAzioneModale(AzioneModale azione);

private:
    void Command1_Click();
    // The text the window opens with, and the text "OK" confirms: what the box holds once typed
    // into, else exactly the text it opened with.
    void mostraTesto(const QString& testo);
    QString testoConfermato() const;

    // Opened by `modifica`: "OK" keeps the text here instead of storing it.
    bool m_restituisce = false;
    QString m_testo;
    QString m_iniziale;
};
