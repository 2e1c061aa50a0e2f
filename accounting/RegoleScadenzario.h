#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class QN7Form;

// The rules of the instalment schedules, apart from their windows: which column holds the due
// and the settled amount on each side, how a typed settled amount is kept consistent with its
// instalment, how an amount is spread over the open instalments, and the manual instalments.
// Amounts are brought to the cent here, so a settled instalment is exactly equal to its due
// amount on every engine.
namespace RegoleScadenzario {

// Side 1 receivables (due in ImportoDare, collected in ImportoAvere), side 2 payables (due in
// ImportoAvere, paid in ImportoDare).
QString colonnaDovuto(int tipoAnagrafica);
QString colonnaSaldato(int tipoAnagrafica);

// A settled amount typed on an instalment: on a negative due amount it takes the minus sign;
// above the due amount in absolute value it becomes the due amount (`oltreRata` tells).
struct Saldato {
    double importo = 0;
    bool oltreRata = false;
};
Saldato correggiSaldato(double dovuto, double saldato);

// One instalment as the allocation sees it.
struct Rata {
    double dovuto = 0;
    double saldato = 0;
};
// Spreads `importo` over the instalments in their order: settled ones are skipped, each takes
// at most its residual, a credit-note instalment (negative residual) is closed and gives its
// residual back to the amount. Returns the new settled amounts, one per instalment; what is
// left after the last one is not recorded anywhere.
QList<double> ripartisci(const QList<Rata>& rate, double importo);

// A manual instalment as typed in its window.
struct ScadenzaManuale {
    int tipoAnagrafica = 1;
    QVariant idAnagrafica;
    QString numeroDocumento;
    int nrRata = 0;
    QDate dataScadenza;
    QDate dataDoc;
    QVariant idTipologiaPagamento;
    QVariant importoDare;  // null when the box is empty
    QVariant importoAvere; // null when the box is empty
    QString annotazioni;
};
// Stores it (TipoRata 3, no IDDoc) under a new key taken inside its transaction; returns the key.
qlonglong inserisciManuale(QN7Form& form, const ScadenzaManuale& s);
// Deletes one manual instalment by key; generated instalments are never deleted here. Returns
// whether a row went.
bool eliminaManuale(QN7Form& form, qlonglong idScadenza);

// The party key as the openers give it: a number, its text, or its text in single quotes.
QVariant chiaveAnagrafica(const QVariant& id);

} // namespace RegoleScadenzario
