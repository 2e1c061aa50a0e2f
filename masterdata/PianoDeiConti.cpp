/*
 * Runs the chart-of-accounts window on the shared code-table base, configured through Def, and
 * adds the account level and the code structure. Each key typed in the code box passes through
 * eventFilter to StrutturaConto::tasto, using the structure held in Label2. Every text change
 * recomputes the level from the separators. NUOVO loads the structure and refuses to start without
 * one. Salva and Annulla clear it once edit mode ends, and statoIniziale clears both the structure
 * and the level.
 */
#include "PianoDeiConti.h"

#include "ErroreTrappola.h"
#include "Globali.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "StrutturaConto.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The table, key, messages, and the journal-line reference that blocks deletion, as the base class
// uses them.
const FinestraCodici::Definizione Def{
    .finestra = QStringLiteral("PianoDeiConti"),
    .caption = QStringLiteral("Piano dei conti"),
    .titolo = QStringLiteral("Piano dei conti"),
    .tabella = QStringLiteral("TAB_PianoDeiConti"),
    .chiave = QStringLiteral("CodConto"),
    .altreColonne = QStringLiteral(",TipoConto"),
    .etichettaCodice = QStringLiteral("Codice Conto"),
    .lunghezzaCodice = 0,
    .motivoDuplicato = QStringLiteral("Il codice del Conto inserito esiste già."),
    .riferimenti = {QStringLiteral("PrimaNota_Cont.CodConto")},
    .intestazioneRifiuto = QStringLiteral("Non è possibile eliminare il Conto:"),
    .testoRifiuto = QStringLiteral("Risulta essere utilizzato in Prime note"),
    .guida = FinestraTabella::Guida::No,
};

} // namespace

PianoDeiConti::PianoDeiConti(QN7Form& form, QWidget* parent) : FinestraCodici(form, Def, parent) {
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Row 1 places the structure label directly below the form's first row.
    moduloCampi->insertRow(1, QString(), Label2);

    Frame2 = new QGroupBox(QStringLiteral("Livello"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* livelli = new QVBoxLayout(Frame2);
    auto opzione = [&](const QString& nome, const QString& caption) {
        auto* o = new QRadioButton(caption, Frame2);
        o->setObjectName(nome);
        o->setEnabled(false); // they only show the level
        livelli->addWidget(o);
        return o;
    };
    Option1 = opzione(QStringLiteral("Option1"), QStringLiteral("Mastro"));
    Option2 = opzione(QStringLiteral("Option2"), QStringLiteral("Gruppo"));
    Option3 = opzione(QStringLiteral("Option3"), QStringLiteral("Sottoconto"));
    moduloCampi->addRow(Frame2);
    // The stored level; any other value leaves the one the separators give.
    lega(
        QStringLiteral("TipoConto"),
        [this](const QVariant& v) {
            if (!v.isNull())
                mostraLivello(v.toInt());
        },
        [this] {
            // The saved value is the reverse of mostraLivello: Mastro saves 2, Gruppo 1,
            // Sottoconto 0, and no choice saves null.
            return Option1->isChecked()   ? QVariant(2)
                   : Option2->isChecked() ? QVariant(1)
                   : Option3->isChecked() ? QVariant(0)
                                          : QVariant();
        });

    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    Text1->installEventFilter(this);
}

void PianoDeiConti::Text1_Change() {
    mostraLivello(StrutturaConto::livello(Text1->text()));
}

void PianoDeiConti::mostraLivello(int tipoConto) {
    switch (tipoConto) {
    case 2:
        Option1->setChecked(true);
        break;
    case 1:
        Option2->setChecked(true);
        break;
    case 0:
        Option3->setChecked(true);
        break;
    }
}

// Only key presses in the code box are handled here. Backspace and single typed characters are
// rewritten by StrutturaConto and the event is consumed, so the box never inserts them itself.
bool PianoDeiConti::eventFilter(QObject* o, QEvent* e) {
    if (o != Text1 || e->type() != QEvent::KeyPress)
        return FinestraCodici::eventFilter(o, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    QChar tasto;
    if (k->key() == Qt::Key_Backspace)
        tasto = QLatin1Char('\b');
    else if (k->text().size() == 1 && k->text() != QLatin1String("\t") && k->key() != Qt::Key_Delete)
        tasto = k->text().at(0);
    else
        return false; // caret movement, Delete, Tab: as usual
    StrutturaConto::Stato s{Text1->text(), Text1->cursorPosition()};
    // With a selection, typing a digit or pressing Backspace first removes the selected text at
    // its start. For "12.345" with "345" selected, typing '6' passes "12." with the cursor at 3.
    // Backspace then has nothing more to do, so the state is used as it is.
    if (Text1->hasSelectedText() && (tasto == QLatin1Char('\b') || tasto.isDigit())) {
        // A selection goes first, as a typed key would replace it.
        s.cursore = Text1->selectionStart();
        s.testo.remove(s.cursore, Text1->selectedText().size());
        if (tasto == QLatin1Char('\b'))
            tasto = QChar();
    }
    const StrutturaConto::Stato r = tasto.isNull() ? s : StrutturaConto::tasto(s, tasto, Label2->text());
    // The text is replaced only when it changed, while the cursor is always placed where
    // StrutturaConto puts it.
    if (r.testo != Text1->text())
        Text1->setText(r.testo);
    Text1->setCursorPosition(r.cursore);
    return true;
}

void PianoDeiConti::NUOVO() {
    QString struttura;
    // A failed query returns at once, because the trap has already reported it.
    if (!ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [&] {
            struttura = form().GetTesto(QStringLiteral("SELECT MaskConto FROM TAB_ParametriAzienda"),
                                        QStringLiteral("MaskConto"));
        }))
        return;
    if (struttura.isEmpty()) {
        Messaggi::avviso(
            QStringLiteral("Non è possibile inserire Conti senza aver impostato la Struttura Codice "
                           "Conto in Parametri azienda"),
            NomeProdotto);
        return;
    }
    // A new account starts as Mastro, and the label keeps the structure that eventFilter sends
    // with each key.
    FinestraCodici::NUOVO();
    Option1->setChecked(true);
    Label2->setText(struttura);
}

bool PianoDeiConti::CheckCAMPI() {
    QString motivi = motivoCodice() + motivoDescrizione() + motivoDuplicato();
    // Checked only while the code box is enabled, so "01.02." is refused for a new code.
    if (Text1->isEnabled() && Text1->text().endsWith(QLatin1Char('.')))
        motivi += QStringLiteral("La struttura del Conto non può terminare con il punto\r\n");
    return verificaMotivi(motivi);
}

void PianoDeiConti::Salva() {
    FinestraCodici::Salva();
    // The structure is cleared only once edit mode has ended; a refused save keeps it for further
    // typing.
    if (!inModifica())
        Label2->clear();
}

void PianoDeiConti::Annulla() {
    FinestraCodici::Annulla();
    if (!inModifica())
        Label2->clear();
}

void PianoDeiConti::statoIniziale() {
    FinestraCodici::statoIniziale();
    Label2->clear();
    // As designed: no level chosen.
    for (QRadioButton* o : {Option1, Option2, Option3}) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}
