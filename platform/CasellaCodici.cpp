#include "CasellaCodici.h"

#include "Caselle.h"
#include "Messaggi.h"
#include "UscitaCasella.h"

#include <QKeyEvent>
#include <QLineEdit>

CasellaCodici::CasellaCodici(const QList<Codice>& codici, QWidget* parent) : QComboBox(parent), m_codici(codici) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Qt takes a typed text that matches an entry for a choice when the box is left; the text
    // is read here instead.
    QObject::disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    addItem(QString());
    for (const Codice& c : m_codici)
        addItem(c.codice);
    new UscitaCasella(
        this, [this] { return inAttesa(); }, [this] { return conferma(); }, [this] { mostraValore(); });
}

int CasellaCodici::voce(const QString& testo) const {
    for (qsizetype i = 0; i < m_codici.size(); ++i)
        if (m_codici.at(i).codice.compare(testo, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return -1;
}

QString CasellaCodici::significato(const QString& codice) const {
    const int i = voce(codice);
    return i > 0 ? m_codici.at(i - 1).significato : QString();
}

bool CasellaCodici::inAttesa() const {
    // Text set by code or by a choice from the list is not typed.
    return lineEdit()->isModified();
}

bool CasellaCodici::conferma() {
    if (!inAttesa())
        return true;
    const QString scritto = currentText().trimmed();
    const int i = scritto.isEmpty() ? 0 : voce(scritto);
    if (i >= 0) {
        setCurrentIndex(i);
        // The entry may have been current already: the box shows it as listed, read.
        setEditText(itemText(i));
        emit codiceDigitato(itemText(i));
        return true;
    }
    // What the box held is shown again before the message, so nothing reads the refused text.
    mostraValore();
    lineEdit()->selectAll();
    QStringList codici;
    for (const Codice& c : m_codici)
        codici << c.codice + QLatin1Char(' ') + c.significato;
    Messaggi::avviso(QStringLiteral("Codice non valido: %1. Scrivere uno dei codici %2, o lasciare la casella vuota.")
                         .arg(scritto, codici.join(QStringLiteral(", "))),
                     UscitaCasella::titolo(this), Messaggi::Tipo::Attenzione);
    return false;
}

void CasellaCodici::mostraValore() {
    Caselle::ripristinaTesto(lineEdit());
    setEditText(currentText());
}

void CasellaCodici::keyPressEvent(QKeyEvent* e) {
    // Enter takes the typed text, and a refused one goes no further.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !conferma()) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}
