#pragma once

#include <QComboBox>
#include <QList>

// A combo box of codes that also takes a code typed: an empty entry, then the codes in order,
// each with its meaning (which the window shows beside it). Choosing an entry (a click in the
// list, the arrow keys) is Qt's own (`activated`). A typed text is read when the box is left
// (UscitaCasella) or at Enter: an empty text, or one of the codes written in any case, is taken
// and shown as listed (`codiceDigitato`); any other text, a code's meaning included, is refused
// with one message naming the codes and their meanings ("Codice non valido: Franco. Scrivere uno
// dei codici 01 Franco, 02 Assegnato, o lasciare la casella vuota."), and the box shows again
// what it held. Qt's own matching of a typed text to an entry when the box is left is cut off,
// and a typed text is never completed or added to the list.
class CasellaCodici : public QComboBox {
    Q_OBJECT

public:
    struct Codice {
        QString codice;
        QString significato;
    };
    explicit CasellaCodici(const QList<Codice>& codici, QWidget* parent = nullptr);

    // The meaning of a listed code (in any case); empty for any other text.
    QString significato(const QString& codice) const;

    // Reads the text typed since the box last showed a value set by code or chosen: true when
    // it is taken (or nothing was typed), false after refusing it with the message.
    bool conferma();

signals:
    // A typed text was taken: the code as listed, or empty.
    void codiceDigitato(const QString& codice);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The entry of a code written in any case, or -1.
    int voce(const QString& testo) const;
    bool inAttesa() const;
    // Shows again what the box held before the typing.
    void mostraValore();

    QList<Codice> m_codici;
};
