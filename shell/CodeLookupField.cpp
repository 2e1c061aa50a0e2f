/*
 * Builds a row of up to three controls, creating each one only when its name is given; every
 * member function checks for missing parts. A change of the code text runs aggiornaDescrizione,
 * which fills the description through the supplied reader inside the window's error trap, and only
 * then emits codiceCambiato. mostra blocks the code box's signals, so neither step runs.
 * apriRicerca passes the code box to Browser as its target, so a chosen row flows through the same
 * change chain. An event filter on the code box handles Backspace.
 */
#include "CodeLookupField.h"

#include "Browser.h"
#include "ErroreTrappola.h"
#include "QN7Form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

CodeLookupField::CodeLookupField(const QString& nomeCodice, const QString& nomePulsante,
                                 const QString& nomeDescrizione, QWidget* parent)
    : QWidget(parent) {
    auto* riga = new QHBoxLayout(this);
    riga->setContentsMargins(0, 0, 0, 0);
    if (!nomeCodice.isEmpty()) {
        m_codice = new QLineEdit(this);
        m_codice->setObjectName(nomeCodice);
        m_codice->setReadOnly(true);
        m_codice->setMaximumWidth(110);
        QN7Form::segnaCampoInput(m_codice);
        // All parts start disabled; only the code box and the button are marked as input fields.
        m_codice->setEnabled(false);
        // Lets eventFilter see the code box's keys before the line edit does.
        m_codice->installEventFilter(this);
        riga->addWidget(m_codice);
        // The description is written before the signal, so handlers of codiceCambiato already see
        // it.
        connect(m_codice, &QLineEdit::textChanged, this, [this](const QString& t) {
            aggiornaDescrizione();
            emit codiceCambiato(t);
        });
    }
    if (!nomePulsante.isEmpty()) {
        m_pulsante = new QPushButton(QStringLiteral("..."), this);
        m_pulsante->setObjectName(nomePulsante);
        m_pulsante->setFixedWidth(28);
        QN7Form::segnaCampoInput(m_pulsante);
        m_pulsante->setEnabled(false);
        riga->addWidget(m_pulsante);
        connect(m_pulsante, &QPushButton::clicked, this, &CodeLookupField::ricercaRichiesta);
    }
    if (!nomeDescrizione.isEmpty()) {
        m_descrizione = new QLineEdit(this);
        m_descrizione->setObjectName(nomeDescrizione);
        m_descrizione->setReadOnly(true);
        // Not marked with segnaCampoInput, unlike the other two, so edit mode leaves it out.
        m_descrizione->setEnabled(false);
        riga->addWidget(m_descrizione, 1);
    }
}

QString CodeLookupField::testo() const {
    return m_codice ? m_codice->text() : QString();
}

void CodeLookupField::impostaTesto(const QString& t) {
    if (m_codice)
        m_codice->setText(t);
}

void CodeLookupField::mostra(const QString& codice, const QString& descrizione) {
    if (m_codice) {
        // The blocker holds only until the end of this block; the description box is set directly
        // afterwards.
        const QSignalBlocker silenzio(m_codice);
        m_codice->setText(codice);
    }
    if (m_descrizione)
        m_descrizione->setText(descrizione);
}

void CodeLookupField::impostaDescrizione(LetturaDescrizione leggi, bool leggiAncheVuoto) {
    m_leggi = std::move(leggi);
    m_leggiVuoto = leggiAncheVuoto;
}

void CodeLookupField::impostaBackspace(bool attivo, std::function<void()> dopo) {
    m_backspace = attivo;
    m_dopoBackspace = std::move(dopo);
}

void CodeLookupField::aggiornaDescrizione() {
    if (!m_descrizione || !m_leggi || !m_codice)
        return;
    // Errors are filed under the top-level window and "<code box name>_Change", e.g. a code box
    // "Cod" gives "Cod_Change".
    const QString nomeFinestra = window() ? window()->objectName() : QString();
    ErroreTrappola::esegui(nomeFinestra, m_codice->objectName() + QStringLiteral("_Change"), [this] {
        const QString c = m_codice->text();
        // With an empty code and m_leggiVuoto false the reader is not called and the description
        // is cleared; with it true, leggi("") decides.
        m_descrizione->setText(c.isEmpty() && !m_leggiVuoto ? QString() : m_leggi(c));
    });
}

void CodeLookupField::apriRicerca(const QString& caption, const QString& sql, const QString& colonne,
                                  const QString& colonna, const QVariantMap& parametri) {
    // Without a code box the list has no target, so nothing opens.
    if (!m_codice)
        return;
    // A stack object is enough: LoadTable returns only once the modal list has closed.
    Browser b(window());
    b.TABFormSQL = sql;
    b.TABColsFormName = colonne;
    b.TABFormParametri = parametri;
    b.LoadTable(caption, m_codice, colonna);
}

bool CodeLookupField::eventFilter(QObject* o, QEvent* e) {
    // Only Backspace, and only while it is enabled; other keys go on to the default handling.
    if (o == m_codice && e->type() == QEvent::KeyPress && m_backspace &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace) {
        // Clearing a non-empty code emits textChanged, so the description is updated before `dopo`
        // runs.
        m_codice->clear();
        if (m_dopoBackspace)
            m_dopoBackspace();
        // Consumes the key, so the line edit never processes it.
        return true;
    }
    return QWidget::eventFilter(o, e);
}
