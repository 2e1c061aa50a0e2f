/*
 * Turns a document's amount to pay and VAT into dated instalments from its payment terms, and
 * writes them into the table Scadenze. leggiCondizioni and giornoFisso read the terms and the
 * party's fixed day. calcola shares the amounts out through quote, rounds them to the cent and
 * dates each instalment with scadenza. scrivi then stores the plan: it replaces the document's
 * rows or updates them in place, depending on importoSaldato. A missing terms code or a missing
 * terms row throws Rifiuto before anything is written.
 */
#include "PianoScadenze.h"

#include "Arrotondamento.h"
#include "Errori.h"
#include "QN7Form.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QSqlQuery>

#include <cmath>

using namespace RegistrazioniComuni;

namespace PianoScadenze {

namespace {

// Terms that cannot plan the instalments refuse the save in plain words, naming the code.
const QString IntestazioneRifiuto = QStringLiteral("Documento non salvato:");

// Throws, so calcola stops at the first instalment number the terms' rows lack and returns
// nothing.
[[noreturn]] void rataMancante(const Condizioni& c, int nrRata) {
    throw Rifiuto(IntestazioneRifiuto,
                  QStringLiteral("La Condizione di pagamento %1 prevede %2 rate ma non indica la rata N° %3.\r\n"
                                 "Completare le rate della condizione di pagamento prima di salvare.")
                      .arg(c.codice)
                      .arg(c.nrRate)
                      .arg(nrRata));
}

// The exact shares of the instalments, before they are brought to the cent.
QList<double> quote(int n, std::optional<int> gestioneIva, double imponibile, double iva) {
    QList<double> a(n, 0.0);
    const double q = imponibile / n;
    // An absent handling reads as -1 and lands in the default. Example with imponibile 78, iva 22
    // and n 3: case 0 gives 33.333 each, case 1 gives 48, 26, 26, and case 2 gives 22, 39, 39.
    switch (gestioneIva.value_or(-1)) {
    case 0:
        for (double& x : a)
            x = q + iva / n;
        break;
    case 1:
        for (double& x : a)
            x = q;
        a[0] += iva;
        break;
    case 2:
        // With one instalment there is no other to take the taxable part, so the VAT and the
        // taxable part go together. This also keeps the division by n - 1 away from zero.
        if (n == 1) {
            a[0] = imponibile + iva;
        } else {
            a[0] = iva;
            for (int i = 1; i < n; ++i)
                a[i] = imponibile / (n - 1);
        }
        break;
    default:
        break; // unknown handling: nothing is due
    }
    return a;
}

} // namespace

QDate scadenza(const QDate& d, int ggRata, bool fineMese, std::optional<int> giornoFisso) {
    if (!fineMese)
        return d.addDays(ggRata);
    // Takes the first day of the next month plus ggRata - 3 days, then that month's last day. For
    // 15 January 2024 and 30 days: 1 February + 27 = 28 February, so 29 February. Without the -3
    // it would reach 2 March and end in March. ggRata 0 gives 31 January.
    QDate x = QDate(d.year(), d.month(), 1).addMonths(1).addDays(ggRata - 3);
    x = QDate(x.year(), x.month(), x.daysInMonth());
    // The fixed day is added after the month end, so it can carry the date into the next month.
    if (giornoFisso)
        x = x.addDays(*giornoFisso);
    return x;
}

QList<Rata> calcola(const Condizioni& c, double daPagare, double iva, const QDate& dataDocumento,
                    std::optional<int> giornoFisso, bool speseCondizioni) {
    // A sales document's total already holds the collection costs its look-up copied; a
    // supplier's invoice owes the terms' costs on top of its amount to pay.
    const double imponibile = daPagare - iva + (speseCondizioni ? c.speseIncasso.value_or(0) : 0);
    // A zero or negative NrRate means paid at once: one settled instalment on the document date,
    // needing no terms row.
    const bool subito = c.nrRate <= 0;
    const int n = subito ? 1 : c.nrRate;
    const QList<double> esatte = quote(n, c.tipoGestioneIva, imponibile, iva);

    // To the cent, half-up; the last instalment takes what the others leave of the whole.
    double totale = 0, assegnato = 0;
    for (double x : esatte)
        totale += x;
    // Rounding the whole once and giving the last instalment the remainder keeps the sum exact:
    // three shares of 33.333 give 33.33, 33.33 and 100.00 - 66.66 = 33.34.
    totale = arrotonda(totale, 2);

    QList<Rata> rate;
    for (int i = 1; i <= n; ++i) {
        Rata r;
        r.nrRata = i;
        r.importo = i < n ? arrotonda(esatte[i - 1], 2) : arrotonda(totale - assegnato, 2);
        assegnato += r.importo;
        if (subito) {
            r.saldata = true;
            r.dataScadenza = dataDocumento;
            r.idTipologiaPagamento = TipologiaPagataSubito;
        } else {
            const RigaCondizioni* riga = nullptr;
            // There is no break, so when two rows carry the same number the last one read is used.
            for (const RigaCondizioni& x : c.righe)
                if (x.nrRata == i)
                    riga = &x;
            if (!riga)
                rataMancante(c, i);
            r.dataScadenza = scadenza(dataDocumento, riga->ggRata, riga->fineMese, giornoFisso);
            r.idTipologiaPagamento = riga->idTipologiaPagamento;
        }
        rate << r;
    }
    return rate;
}

Condizioni leggiCondizioni(QN7Form& form, const QString& codPagamento) {
    const QSqlDatabase db = connessione(form);
    const Parametri p{{QStringLiteral("cod"), codPagamento}};
    QSqlQuery t = Sql::esegui(db,
                              QStringLiteral("SELECT NrRate, TipoGestioneIva, SpeseIncasso FROM "
                                             "TAB_CondizioniPagamentoHead WHERE CodPagamento = :cod"),
                              p);
    // Only a code without a head row is refused here. A head with no rows is refused later by
    // calcola, and only when NrRate is above zero.
    if (!t.next())
        throw Rifiuto(IntestazioneRifiuto,
                      QStringLiteral("La Condizione di pagamento %1 non esiste.").arg(codPagamento));
    Condizioni c;
    c.codice = codPagamento;
    // A NULL count reads as 0, which calcola treats as paid at once. A NULL handling stays empty,
    // which makes every share zero.
    c.nrRate = t.value(0).isNull() ? 0 : t.value(0).toInt();
    if (!t.value(1).isNull())
        c.tipoGestioneIva = t.value(1).toInt();
    if (!t.value(2).isNull())
        c.speseIncasso = t.value(2).toDouble();
    QSqlQuery r =
        Sql::esegui(db,
                    QStringLiteral("SELECT NrRata, GgRata, FineMese, IDTipologiaPagamento FROM "
                                   "TAB_CondizioniPagamentoRows WHERE CodPagamento = :cod ORDER BY NrRata"),
                    p);
    while (r.next()) {
        RigaCondizioni x;
        x.nrRata = r.value(0).toInt();
        x.ggRata = r.value(1).isNull() ? 0 : r.value(1).toInt();
        // Any non-zero FineMese counts as a month end; NULL counts as not.
        x.fineMese = !r.value(2).isNull() && r.value(2).toInt() != 0;
        x.idTipologiaPagamento = r.value(3).isNull() ? QVariant() : QVariant(r.value(3).toInt());
        c.righe << x;
    }
    return c;
}

std::optional<int> giornoFisso(QN7Form& form, int tipoAnagrafica, const QVariant& idAnagrafica) {
    // Only side 2 reads the supplier table; any other value reads the customer table. The table
    // name comes from these two literals alone, since a bound parameter cannot name a table.
    const QString tabella =
        tipoAnagrafica == 2 ? QStringLiteral("TAB_AnagFornitori") : QStringLiteral("TAB_AnagClienti");
    QSqlQuery q =
        Sql::esegui(connessione(form),
                    QStringLiteral("SELECT GGFissoScadenza FROM %1 WHERE IDAnagrafica = :id").arg(tabella),
                    {{QStringLiteral("id"), idAnagrafica}});
    // No party row and a NULL day both mean no fixed day.
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toInt();
}

Rata rataNotaCredito(double importo, const QDate& dataDocumento) {
    Rata r;
    r.nrRata = 1;
    r.dataScadenza = dataDocumento;
    r.idTipologiaPagamento = TipologiaPagataSubito;
    // The amount is negative, rounded to the cent and not marked settled, so scrivi writes it only
    // as due.
    r.importo = -arrotonda(importo, 2);
    return r;
}

QString annotazioniNotaCredito(int tipoAnagrafica, const QString& numeroDocumento) {
    return (tipoAnagrafica == 2 ? QStringLiteral("Nota Credito Ricevuta N° ") : QStringLiteral("Nota Credito N° ")) +
           numeroDocumento;
}

namespace {
// The columns of the due and the settled amount on each side.
QString colonnaDovuto(int tipoAnagrafica) {
    // Side 2 swaps the columns: a supplier's due amount goes in ImportoAvere and its settled
    // amount in ImportoDare.
    return tipoAnagrafica == 2 ? QStringLiteral("ImportoAvere") : QStringLiteral("ImportoDare");
}
QString colonnaSaldato(int tipoAnagrafica) {
    return tipoAnagrafica == 2 ? QStringLiteral("ImportoDare") : QStringLiteral("ImportoAvere");
}
} // namespace

double importoSaldato(QN7Form& form, int idDoc, int tipoAnagrafica) {
    QSqlQuery q = Sql::esegui(
        connessione(form),
        QStringLiteral("SELECT SUM(%1) FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = :tipo")
            .arg(colonnaSaldato(tipoAnagrafica)),
        {{QStringLiteral("id"), idDoc}, {QStringLiteral("tipo"), tipoAnagrafica}});
    // No row gives 0; otherwise the SUM's value goes through numero.
    return q.next() ? numero(q.value(0)) : 0.0;
}

void scrivi(QN7Form& form, const Documento& d, const QList<Rata>& rate, const QString& annotazioni) {
    // conferma is reached only when every step before it returns, including the key allocation and
    // each insert or update.
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    const QString dovuto = colonnaDovuto(d.tipoAnagrafica), saldato = colonnaSaldato(d.tipoAnagrafica);
    const Parametri chiaveDoc{{QStringLiteral("id"), d.idDoc}, {QStringLiteral("tipo"), d.tipoAnagrafica}};

    // These columns are shared by insert and update. The settled column and Annotazioni are added
    // only when set, so otherwise an update leaves a stored settled amount or note as it is.
    auto valori = [&](const Rata& r) {
        Colonne c{{QStringLiteral("IDTipologiaPagamento"), r.idTipologiaPagamento},
                  {QStringLiteral("NumeroDocumento"), testo(d.numeroDocumento)},
                  {QStringLiteral("DataDoc"), data(d.dataDocumento)},
                  {QStringLiteral("DataScadenza"), data(r.dataScadenza)},
                  {dovuto, r.importo}};
        if (r.saldata)
            c.append({saldato, r.importo});
        if (!annotazioni.isEmpty())
            c.append({QStringLiteral("Annotazioni"), annotazioni});
        c.append({QStringLiteral("TipoAnagrafica"), d.tipoAnagrafica});
        c.append({QStringLiteral("IDAnagrafica"), d.idAnagrafica});
        return c;
    };
    // The key, instalment number and document columns are written only on insert, so updates never
    // change them.
    auto scriviRata = [&](const Rata& r, qlonglong chiave) {
        Colonne c{{QStringLiteral("IDScadenza"), chiave},
                  {QStringLiteral("NrRata"), r.nrRata},
                  {QStringLiteral("IDDoc"), d.idDoc}};
        c.append(valori(r));
        inserisci(db, QStringLiteral("Scadenze"), c);
    };
    // An empty list asks for no keys. Otherwise conNuoveChiavi supplies one key per instalment,
    // and keys pair with instalments by position.
    auto aggiungi = [&](const QList<Rata>& nuove) {
        if (nuove.isEmpty())
            return;
        conNuoveChiavi(db, QStringLiteral("Scadenze"), QStringLiteral("IDScadenza"), int(nuove.size()),
                       [&](const QList<qlonglong>& chiavi) {
                           for (int i = 0; i < nuove.size(); ++i)
                               scriviRata(nuove[i], chiavi[i]);
                       });
    };

    // The comparison is exact, so any non-zero settled sum takes the update path.
    if (importoSaldato(form, d.idDoc, d.tipoAnagrafica) == 0) {
        // Replaced; the document's own keys are written again, in order, so a save that changes
        // nothing leaves the keys as they were; only instalments beyond them take new keys.
        QList<qlonglong> proprie;
        {
            QSqlQuery q = Sql::esegui(db,
                                      QStringLiteral("SELECT IDScadenza FROM Scadenze WHERE IDDoc = :id AND "
                                                     "TipoAnagrafica = :tipo ORDER BY IDScadenza"),
                                      chiaveDoc);
            while (q.next())
                proprie << q.value(0).toLongLong();
        }
        Sql::esegui(db, QStringLiteral("DELETE FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = :tipo"),
                    chiaveDoc);
        // Keys pair with instalments in ascending order. With old keys 10, 11 and 12, two
        // instalments reuse 10 and 11 and drop 12, while four instalments reuse all three and take
        // one new key.
        for (int i = 0; i < rate.size() && i < proprie.size(); ++i)
            scriviRata(rate[i], proprie[i]);
        aggiungi(rate.mid(proprie.size()));
    } else {
        QList<Rata> mancanti;
        for (const Rata& r : rate) {
            // When several rows share this number, only the one with the lowest key is updated.
            QSqlQuery q =
                Sql::esegui(db,
                            QStringLiteral("SELECT IDScadenza FROM Scadenze WHERE IDDoc = :id AND "
                                           "TipoAnagrafica = :tipo AND NrRata = :nr ORDER BY IDScadenza"),
                            {{QStringLiteral("id"), d.idDoc},
                             {QStringLiteral("tipo"), d.tipoAnagrafica},
                             {QStringLiteral("nr"), r.nrRata}});
            if (!q.next()) {
                mancanti << r;
                continue;
            }
            const qlonglong chiave = q.value(0).toLongLong();
            // Releases the look-up's result before the update runs on the same connection.
            q.finish();
            aggiorna(db, QStringLiteral("Scadenze"), valori(r), QStringLiteral("IDScadenza = :chiave"),
                     {{QStringLiteral("chiave"), chiave}});
        }
        aggiungi(mancanti);
    }
    t.conferma();
}

} // namespace PianoScadenze
