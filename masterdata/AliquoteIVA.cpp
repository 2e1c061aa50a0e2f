/*
 * Builds the VAT code window on FinestraCodici. Def supplies the table, the key and its length,
 * the PercIVA column, the reference columns that must not use a code being deleted, and the
 * messages. The constructor adds only the percentage box and binds it to PercIVA. Each edit passes
 * through Text3_Change while the user types and through Text3_Validate when the box is left; both
 * run inside ErroreTrappola under their event names. CheckCAMPI joins every reason and lets
 * verificaMotivi decide.
 */
#include "AliquoteIVA.h"

#include "ErroreTrappola.h"
#include "FlexGrid.h"

#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

namespace {

const FinestraCodici::Definizione Def{
    .finestra = QStringLiteral("AliquoteIVA"),
    .caption = QStringLiteral("Aliquote IVA"),
    .titolo = QStringLiteral("Aliquote IVA"),
    .tabella = QStringLiteral("TAB_IVA"),
    .chiave = QStringLiteral("CodIVA"),
    .altreColonne = QStringLiteral(",PercIVA"),
    .etichettaCodice = QStringLiteral("Codice"),
    .lunghezzaCodice = 4,
    .motivoDuplicato = QStringLiteral("Il codice per l'aliquota IVA esiste già."),
    .riferimenti = {QStringLiteral("VEN_Rows.CodIVA"), QStringLiteral("ACQ_Rows.CodIVA"),
                    QStringLiteral("MAG_Rows.CodIVA")},
    .intestazioneRifiuto = QStringLiteral("Non è possibile eliminare l'Aliquota IVA:"),
    .testoRifiuto = QStringLiteral("Risulta essere utilizzata nel ciclo attivo o passivo"),
    .guida = FinestraTabella::Guida::Si,
};

} // namespace

AliquoteIVA::AliquoteIVA(QN7Form& form, QWidget* parent) : FinestraCodici(form, Def, parent) {
    Text3 = casella(QStringLiteral("Text3"), QStringLiteral("% Aliquota"), QString(), 7);
    Text3->setAlignment(Qt::AlignRight);
    lega(
        QStringLiteral("PercIVA"),
        [this](const QVariant& v) {
            // A NULL percentage loads as an empty box rather than as a formatted zero.
            Text3->setText(v.isNull() ? QString() : formattaPercentuale(v.toDouble()));
        },
        [this] { return QVariant(QLocale().toDouble(Text3->text().trimmed())); });
    connect(Text3, &QLineEdit::textChanged, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Text3_Change"), [this] { Text3_Change(); });
    });
    connect(Text3, &QLineEdit::editingFinished, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Text3_Validate"), [this] { Text3_Validate(); });
    });
}

QString AliquoteIVA::formattaPercentuale(double perc) {
    return FlexGrid::formattaNumero(perc, QStringLiteral("0#.00"));
}

void AliquoteIVA::Text3_Change() {
    QString t = Text3->text();
    if (t.isEmpty())
        return;
    if (t.contains(QLatin1Char('.'))) {
        // setText moves the cursor to the end, so the position is saved and restored. The blocker
        // keeps the replacement from re-entering this handler.
        const int cursore = Text3->cursorPosition();
        // Example: in a locale with a decimal comma, "12.5" becomes "12,5" before it is parsed
        // below.
        t.replace(QLatin1Char('.'), QLocale().decimalPoint());
        const QSignalBlocker blocco(Text3);
        Text3->setText(t);
        Text3->setCursorPosition(cursore);
    }
    bool numero = false;
    const double v = QLocale().toDouble(t.trimmed(), &numero);
    // Typing a lone "-" or "150" empties the box. The clear is not blocked, so it re-enters this
    // handler, which returns at once on the empty text.
    if (!numero || v < 0 || v > 100)
        Text3->clear();
}

void AliquoteIVA::Text3_Validate() {
    bool numero = false;
    const double v = QLocale().toDouble(Text3->text().trimmed(), &numero);
    // An empty or unparsable box is left as it is; only a valid number is reformatted.
    if (numero)
        Text3->setText(formattaPercentuale(v));
}

bool AliquoteIVA::CheckCAMPI() {
    return verificaMotivi(motivoCodice() + motivoDescrizione() +
                          seVuota(Text3, QStringLiteral("Necessaria l'aliquota IVA")) + motivoDuplicato());
}
