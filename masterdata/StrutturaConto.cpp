/*
 * Applies one keystroke to an account-code box against the structure mask and finds a code's level
 * by how many non-digit characters it holds; both functions depend only on their arguments.
 */
#include "StrutturaConto.h"

namespace StrutturaConto {

Stato tasto(const Stato& s, QChar tasto, const QString& struttura) {
    Stato r = s;
    const bool indietro = tasto == QLatin1Char('\b');
    if (!indietro) {
        int punti = 0;
        // E.g. structure "#.##.###", text "1", key '2': the dot at 1 makes "1." with caret 2; the
        // dot at 4 does not fire; '2' gives "1.2".
        for (int i = 0; i < struttura.size() && punti < 4; ++i) {
            if (struttura.at(i) != QLatin1Char('.'))
                continue;
            ++punti;
            if (i > 0 && r.testo.size() == i) {
                r.testo += QLatin1Char('.');
                r.cursore = int(r.testo.size());
            }
        }
    }
    if (indietro) {
        if (r.cursore > 0) {
            r.testo.remove(r.cursore - 1, 1);
            --r.cursore;
        }
    } else if (tasto.isDigit() && tasto.unicode() < 128) {
        if (struttura.isEmpty() || r.testo.size() < struttura.size()) {
            r.testo.insert(r.cursore, tasto);
            ++r.cursore;
        }
    }
    return r;
}

int livello(const QString& codice) {
    int separatori = 0;
    for (QChar c : codice)
        if (!(c.isDigit() && c.unicode() < 128))
            ++separatori;
    // E.g. "1.02" holds one separator and is level 1; "1" is level 2.
    return separatori == 0 ? 2 : separatori == 1 ? 1 : 0;
}

} // namespace StrutturaConto
