#pragma once

#include "Connessioni.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

// A code of a document head as the user meets it: a locked code box that is never typed into,
// a "..." button beside it that opens the look-up list, and a locked description box that
// follows the code. Choosing a row puts its key into the code box; every change of the code
// (a look-up, loading, a new document, Backspace) writes the matching description. Backspace
// in the code box empties it.
//
// The three controls keep the object names the window gives them, so the window and the tests
// reach them by name; each part is optional (a code without look-up, a key without description).
// The code box and the button take part in edit mode (inputField); the description never does.
class CodeLookupField : public QWidget {
    Q_OBJECT

public:
    CodeLookupField(const QString& nomeCodice, const QString& nomePulsante, const QString& nomeDescrizione,
                    QWidget* parent = nullptr);

    QLineEdit* codice() const { return m_codice; }
    QPushButton* pulsante() const { return m_pulsante; }
    QLineEdit* descrizione() const { return m_descrizione; }

    QString testo() const;
    void impostaTesto(const QString& t);
    // Shows a stored code with its description read along with the record: no look-up runs and
    // codiceCambiato is not emitted (the window fills what follows the code from the record too).
    void mostra(const QString& codice, const QString& descrizione);

    // The description of a code: what `leggi` returns for the code text ("" for an empty code
    // unless leggiAncheVuoto). Runs at every change of the code; its failure is reported by the
    // window's error trap ("<code box>_Change").
    using LetturaDescrizione = std::function<QString(const QString& codice)>;
    void impostaDescrizione(LetturaDescrizione leggi, bool leggiAncheVuoto = false);
    // Backspace empties the code (on by default); `dopo` runs once it is empty.
    void impostaBackspace(bool attivo, std::function<void()> dopo = {});

    // The look-up list (the shared Browser, modal): its query with bound values, the
    // comma-separated column keys and the column whose value becomes the code.
    void apriRicerca(const QString& caption, const QString& sql, const QString& colonne,
                     const QString& colonna, const QVariantMap& parametri = {});

signals:
    // The "..." button was pressed; the window decides whether and which list opens.
    void ricercaRichiesta();
    // The code text changed (after the description was written).
    void codiceCambiato(const QString& codice);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void aggiornaDescrizione();

    QLineEdit* m_codice = nullptr;
    QPushButton* m_pulsante = nullptr;
    QLineEdit* m_descrizione = nullptr;
    LetturaDescrizione m_leggi;
    bool m_leggiVuoto = false;
    bool m_backspace = true;
    std::function<void()> m_dopoBackspace;
};
