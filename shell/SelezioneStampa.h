#pragma once

#include "Connessioni.h"

#include <QDate>
#include <QString>

// What every report window builds from its selections, without widgets: the selection formula
// and the criterion text handed to the report viewer, the dates they carry and the default
// dates the windows open with.
namespace SelezioneStampa {

// One print: the template below the program folder, the title, the formula ("" for none) and
// the criterion text.
struct Stampa {
    QString file;
    QString titolo;
    QString formula;
    QString criterio;
};

// The query of an export with its bound values.
struct Query {
    QString sql;
    Parametri parametri;
};

// Today as the report windows read it for their default dates; tests fix it.
QDate oggi();
// An invalid date gives the clock back.
void impostaOggi(const QDate& data);

// The day of `data` put into month `mese` of the same year (one month on: mese + 1; back:
// mese - 1). A month outside the year (0, 13) or one that lacks the day leaves the date as it was.
QDate giornoNelMese(const QDate& data, int mese);

// A text between single quotes as a formula compares it; its own single quotes doubled, so
// a code like "O'B" reads back as written.
QString testo(const QString& valore);
// A date as a formula writes it: #mm/dd/yyyy#.
QString data(const QDate& d);
// A date as a criterion shows it: dd/mm/yyyy ("" for none).
QString dataTesto(const QDate& d);

// A selection formula built condition by condition: each one after " AND " when the formula
// already holds something, alone otherwise.
class Formula {
public:
    Formula& operator<<(const QString& condizione);
    const QString& testo() const { return m_testo; }

private:
    QString m_testo;
};

} // namespace SelezioneStampa
