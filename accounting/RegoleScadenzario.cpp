/*
 * Holds the instalment rules used by the schedule window: pure amount helpers, plus the insert and
 * delete of manual instalments. correggiSaldato and ripartisci bring every amount to cents before
 * comparing, so a settled amount equal to its due amount compares equal; the window feeds them
 * grid values and writes their results back. inserisciManuale builds its row inside conNuovaChiave
 * within one Transazione, and eliminaManuale limits its delete to TipoRata 3.
 */
#include "RegoleScadenzario.h"

#include "Arrotondamento.h"
#include "QN7Form.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"
#include "Transazione.h"

#include <cmath>

namespace RegoleScadenzario {

QString colonnaDovuto(int tipoAnagrafica) {
    // Only 2 selects the payable columns; 1 and any other value map to the receivable ones.
    // colonnaSaldato mirrors this choice.
    return tipoAnagrafica == 2 ? QStringLiteral("ImportoAvere") : QStringLiteral("ImportoDare");
}

QString colonnaSaldato(int tipoAnagrafica) {
    return tipoAnagrafica == 2 ? QStringLiteral("ImportoDare") : QStringLiteral("ImportoAvere");
}

// Two examples: dovuto -50 with saldato 80 becomes -80 and is then capped to -50 with oltreRata
// set; dovuto 100 with saldato 120 is capped to 100.
Saldato correggiSaldato(double dovuto, double saldato) {
    dovuto = arrotonda(dovuto, 2);
    Saldato s{arrotonda(saldato, 2), false};
    // A collection on a credit-note instalment takes the sign of its due amount.
    if (dovuto < 0 && s.importo > 0)
        s.importo = -s.importo;
    // The cap compares absolute values, so it also works on a negative due amount.
    if (std::abs(s.importo) > std::abs(dovuto)) {
        s.importo = dovuto;
        s.oltreRata = true;
    }
    return s;
}

QList<double> ripartisci(const QList<Rata>& rate, double importo) {
    QList<double> saldati;
    double resto = arrotonda(importo, 2);
    bool finito = false;
    for (const Rata& r : rate) {
        const double dovuto = arrotonda(r.dovuto, 2), saldato = arrotonda(r.saldato, 2);
        // A settled instalment, or every instalment after the amount has run out, keeps its
        // current settled amount, so the output always has one value per input.
        if (finito || dovuto == saldato) {
            saldati << saldato;
            continue;
        }
        const double residuo = arrotonda(dovuto - saldato, 2);
        // For example, rates {100, 0} and {50, 20} with importo 110: the first has residuo 100,
        // below 110, so it takes 100 and resto becomes 10. The second has residuo 30, at least 10,
        // so it becomes 30 and the allocation ends. A negative residuo always goes to this
        // branch's else and raises resto.
        if (residuo >= resto) {
            saldati << arrotonda(saldato + resto, 2);
            finito = true;
        } else {
            saldati << dovuto;
            resto = arrotonda(resto - residuo, 2);
        }
    }
    return saldati;
}

qlonglong inserisciManuale(QN7Form& form, const ScadenzaManuale& s) {
    using namespace RegistrazioniComuni;
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    qlonglong chiave = 0;
    // The callback receives the new key; chiave copies it out so the function can return it after
    // the commit.
    conNuovaChiave(db, QStringLiteral("Scadenze"), QStringLiteral("IDScadenza"), [&](qlonglong nuova) {
        chiave = nuova;
        Colonne c{{QStringLiteral("IDScadenza"), nuova},
                  {QStringLiteral("NrRata"), s.nrRata},
                  {QStringLiteral("NumeroDocumento"), testo(s.numeroDocumento)},
                  {QStringLiteral("DataScadenza"), data(s.dataScadenza)},
                  {QStringLiteral("DataDoc"), data(s.dataDoc)},
                  {QStringLiteral("IDTipologiaPagamento"), s.idTipologiaPagamento}};
        // An empty amount box leaves its column out of the insert rather than storing 0.
        if (!s.importoDare.isNull())
            c.append({QStringLiteral("ImportoDare"), arrotonda(s.importoDare.toDouble(), 2)});
        if (!s.importoAvere.isNull())
            c.append({QStringLiteral("ImportoAvere"), arrotonda(s.importoAvere.toDouble(), 2)});
        c.append({QStringLiteral("Annotazioni"), testo(s.annotazioni)});
        // TipoRata 3 is the marker that eliminaManuale and the window test to tell a manual row
        // from a generated one.
        c.append({QStringLiteral("TipoRata"), 3});
        c.append({QStringLiteral("IDAnagrafica"), chiaveAnagrafica(s.idAnagrafica)});
        c.append({QStringLiteral("TipoAnagrafica"), s.tipoAnagrafica});
        inserisci(db, QStringLiteral("Scadenze"), c);
    });
    t.conferma();
    return chiave;
}

bool eliminaManuale(QN7Form& form, qlonglong idScadenza) {
    // Because of the TipoRata condition, the key of a generated instalment deletes nothing and
    // returns false.
    return form.EseguiQuery(QStringLiteral("DELETE FROM Scadenze WHERE IDScadenza = :id AND TipoRata = 3"),
                            {{QStringLiteral("id"), idScadenza}}) > 0;
}

// Every single quote is removed, wherever it stands. For example, "'42'" or " 42 " give 42. Empty
// or non-numeric text gives a null QVariant, which as a bound parameter matches no party.
QVariant chiaveAnagrafica(const QVariant& id) {
    QString t = id.toString().trimmed();
    t.remove(QLatin1Char('\''));
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

} // namespace RegoleScadenzario
