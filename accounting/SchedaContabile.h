#pragma once

#include "SelezioneStampa.h"

#include <QDate>
#include <QString>

// The ledger card of the first-entry journal as a plain function of its selections: the
// formula, criterion and template the window "Scheda Contabile" hands to the report viewer.
namespace SchedaContabile {

struct Selezione {
    QDate dal;
    QDate al;
    QString conto;    // account code, "" for none
    QString causale;  // reason code, "" for none
    QString idParte;  // party key, "" for none
    QString nomeParte;
    bool fornitori = false; // "Fornitori" chosen instead of "Clienti"
};

// The default range: the first and the last day of the month of `oggi` (29 February in a
// leap year).
QDate primoGiorno(const QDate& oggi);
QDate ultimoGiorno(const QDate& oggi);

// Dates always; then the reason, the account, the party. With none of the three, every line of
// the customers (or suppliers). The card by party without account and reason, by account
// otherwise.
SelezioneStampa::Stampa stampa(const Selezione& s);

} // namespace SchedaContabile
