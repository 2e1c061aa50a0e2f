#include "IvaSpese.h"

#include "Arrotondamento.h"
#include "Connessioni.h"
#include "Dialetto.h"
#include "Sql.h"

#include <QSqlQuery>

#include <algorithm>
#include <functional>

namespace IvaSpese {

double imposta(double spese, double aliquota) {
    return arrotonda(spese * aliquota / 100.0, 2);
}

CodiceSpese dalParametro(const QSqlDatabase& db) {
    QSqlQuery q =
        Sql::esegui(db, QStringLiteral("SELECT p.CodIVABolli, i.PercIVA FROM TAB_ParametriAzienda p "
                                       "LEFT JOIN TAB_IVA i ON i.CodIVA = p.CodIVABolli"));
    CodiceSpese c;
    if (q.next()) {
        c.codice = q.value(0).toString();
        c.aliquota = q.value(1).isNull() ? 0.0 : q.value(1).toDouble();
    }
    return c;
}

CodiceSpese delDocumento(const QSqlDatabase& db, const QString& piede, const QVariant& idDoc) {
    QSqlQuery q = Sql::esegui(db,
                              QStringLiteral("SELECT CodIVASpese, PercIVASpese, COALESCE(SpeseIncasso, 0) + "
                                             "COALESCE(SpeseSped, 0) FROM %1 WHERE IDDoc = :id")
                                  .arg(piede),
                              {{QStringLiteral("id"), idDoc}});
    if (!q.next())
        return dalParametro(db);
    if (!q.value(1).isNull())
        return {q.value(0).toString(), q.value(1).toDouble()};
    const bool conSpese = q.value(2).toDouble() != 0 && q.value(0).isNull();
    q.finish();
    // An earlier version's footer not filled yet: the costs keep what the document charged.
    const std::optional<Tabelle> t = tabelle(piede);
    if (conSpese && t) {
        const qlonglong id = idDoc.toLongLong();
        QSqlQuery s = Sql::esegui(db, dalleTotali(*t) + QStringLiteral(" SELECT Codice, Perc FROM scelta"),
                                  {{QStringLiteral("dopo"), id - 1}, {QStringLiteral("fino"), id}});
        if (s.next())
            return {s.value(0).toString(), s.value(1).toDouble()};
    }
    return dalParametro(db);
}

std::optional<Tabelle> tabelle(const QString& piede) {
    static const Tabelle famiglie[] = {
        {QStringLiteral("VEN_Footer"), QStringLiteral("VEN_Head"), QStringLiteral("VEN_Rows"), 5},
        {QStringLiteral("ACQ_Footer"), QStringLiteral("ACQ_Head"), QStringLiteral("ACQ_Rows"), 25}};
    for (const Tabelle& t : famiglie)
        if (piede.compare(t.piede, Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

namespace {

// An amount rounded to the cent half away from zero, as the program rounds (Arrotondamento.h),
// written in SQL both engines read alike.
QString alCentesimo(const QString& x) {
    return QStringLiteral("ROUND(%1 + CASE WHEN %1 < 0 THEN -0.000000001 ELSE 0.000000001 END, 2)").arg(x);
}

} // namespace

QString dalleTotali(const Tabelle& t, const QString& chiavi) {
    // The save stored as head VAT each code's VAT of the rows to the cent, summed, plus the costs'
    // VAT, negated on a credit note: what the head holds beyond its rows' VAT is the VAT the costs
    // were charged, whatever the sign of the total. The footers are reached by their key and the
    // head and rows of each by its key (sub-queries, not a join the planner may answer by reading
    // every head), so a batch costs as many footers as it holds on both engines. The footers' VAT
    // is worked out once (MATERIALIZED: merged into the parts that read it, both engines would
    // sum a footer's rows again for every VAT code compared with it); the codes whose rate gives
    // it come from one join with TAB_IVA, the first by the order chosen kept.
    return QStringLiteral(
               "WITH spese AS MATERIALIZED (SELECT f.IDDoc AS IDDoc, "
               "COALESCE(f.SpeseIncasso, 0) + COALESCE(f.SpeseSped, 0) AS Spese, "
               "(SELECT CASE WHEN h.TipoDocumento = %6 THEN -h.TotImposta ELSE h.TotImposta END "
               "FROM %2 h WHERE h.IDDoc = f.IDDoc) - "
               "COALESCE((SELECT SUM(c.Iva) FROM (SELECT %4 AS Iva FROM %3 r "
               "WHERE r.IDDoc = f.IDDoc AND r.CodIVA <> '' GROUP BY r.CodIVA) c), 0) AS Iva "
               "FROM %1 f WHERE (%7) AND "
               "f.CodIVASpese IS NULL AND f.PercIVASpese IS NULL AND "
               "COALESCE(f.SpeseIncasso, 0) + COALESCE(f.SpeseSped, 0) <> 0 AND "
               "EXISTS (SELECT 1 FROM %2 h WHERE h.IDDoc = f.IDDoc)), "
               "codici AS (SELECT s.IDDoc AS IDDoc, i.CodIVA AS Codice, i.PercIVA AS Perc, "
               "ROW_NUMBER() OVER (PARTITION BY s.IDDoc ORDER BY CASE WHEN i.CodIVA = p.CodIVABolli "
               "THEN 0 ELSE 1 END, i.CodIVA) AS Ordine FROM spese s JOIN TAB_IVA i "
               "ON ABS(%5 - s.Iva) < 0.001 LEFT JOIN TAB_ParametriAzienda p ON 1 = 1 "
               "WHERE ABS(s.Iva) >= 0.005), "
               "scelta AS (SELECT s.IDDoc AS IDDoc, c.Codice AS Codice, CASE WHEN ABS(s.Iva) < 0.005 THEN 0 "
               "WHEN c.Codice IS NOT NULL THEN c.Perc ELSE ROUND(s.Iva * 100.0 / s.Spese, 4) END AS Perc "
               "FROM spese s LEFT JOIN codici c ON c.IDDoc = s.IDDoc AND c.Ordine = 1)")
        .arg(t.piede, t.testa, t.righe, alCentesimo(QStringLiteral("SUM(r.Imposta)")),
             alCentesimo(QStringLiteral("s.Spese * i.PercIVA / 100.0")))
        .arg(t.notaCredito)
        .arg(chiavi);
}

namespace {

// What the program knows of this connection's Report_IvaSpese, kept with the connection (gone
// when it closes, is reopened or sees a schema change): made, and whether a fill may have put
// rows in it since it was last emptied. Not kept from inside a transaction, whose rollback would
// take back the table or the emptying.
const QString StatoCompletati = QStringLiteral("IvaSpese.Report_IvaSpese");
struct Stato {
    bool pieno = false;
};

void ricordaStato(const QSqlDatabase& db, bool pieno) {
    if (Connessioni::profonditaTransazione(db.connectionName()) == 0)
        Sql::ricorda(db, StatoCompletati, std::make_shared<const Stato>(Stato{pieno}));
}

} // namespace

void preparaCompletati(const QSqlDatabase& db) {
    // A print of a connection that already made the table and has put nothing in it since it was
    // emptied sends nothing: no look-up of the table, no DELETE.
    const std::shared_ptr<const Stato> stato = Sql::ricordo<Stato>(db, StatoCompletati);
    if (stato && !stato->pieno)
        return;
    // SQLite scans an unindexed table once for every costs line its summary joins, so it gets an
    // index; PostgreSQL hashes the join, and an index would only cost its upkeep there, growing
    // with every print, since a TEMP table is never vacuumed and each DELETE leaves its entries.
    if (!stato)
        Dialetto::creaTemporanea(
            db, QStringLiteral("Report_IvaSpese"),
            QStringLiteral("Piede @TESTO@, IDDoc INTEGER, CodIVA @TESTO@, PercIVA @IMPORTO@"),
            Dialetto::motore(db) == Motore::SQLite ? QStringLiteral("Piede, IDDoc") : QString());
    Sql::esegui(db, QStringLiteral("DELETE FROM Report_IvaSpese"));
    ricordaStato(db, false);
}

namespace {

thread_local std::function<void()> t_primaDiCompletare;

// The keys documenti[da, da + n) bound as :k0, :k1, ... into valori: the list of their markers.
QString segniChiavi(const QVector<qlonglong>& documenti, qsizetype da, qsizetype n, Parametri& valori) {
    QStringList segni;
    segni.reserve(n);
    for (qsizetype k = 0; k < n; ++k) {
        const QString nome = QStringLiteral("k%1").arg(k);
        segni << QLatin1Char(':') + nome;
        valori.insert(nome, documenti[da + k]);
    }
    return segni.join(QStringLiteral(", "));
}

Completato letto(const QSqlQuery& q) {
    return {q.value(1).isNull() ? QVariant() : q.value(1), q.value(2).isNull() ? 0.0 : q.value(2).toDouble()};
}

} // namespace

void impostaPrimaDiCompletare(std::function<void()> f) {
    t_primaDiCompletare = std::move(f);
}

QHash<qlonglong, Completato> completa(const QSqlDatabase& db, const Tabelle& t,
                                      const QVector<qlonglong>& documenti) {
    // The keys bound in lists of up to PerVolta: a print's month of footers in one statement, and
    // a statement that stays within what both engines bind.
    QHash<qlonglong, Completato> completati;
    if (documenti.isEmpty())
        return completati;
    if (t_primaDiCompletare)
        t_primaDiCompletare();
    completati.reserve(documenti.size());
    // Marked before the insert, as a failed statement may still leave rows; only a table known to
    // the connection is marked (one made inside a transaction is looked up again at the next print).
    if (Sql::ricordo<Stato>(db, StatoCompletati))
        Sql::ricorda(db, StatoCompletati, std::make_shared<const Stato>(Stato{true}));
    for (qsizetype i = 0; i < documenti.size(); i += PerVolta) {
        Parametri valori{{QStringLiteral("piede"), t.piede}};
        const QString segni = segniChiavi(documenti, i, std::min(PerVolta, documenti.size() - i), valori);
        QSqlQuery q = Sql::esegui(
            db,
            dalleTotali(t, QStringLiteral("f.IDDoc IN (%1)").arg(segni)) +
                QStringLiteral(
                    " INSERT INTO Report_IvaSpese (Piede, IDDoc, CodIVA, PercIVA) "
                    "SELECT :piede, IDDoc, Codice, Perc FROM scelta RETURNING IDDoc, CodIVA, PercIVA"),
            valori);
        while (q.next())
            completati.insert(q.value(0).toLongLong(), letto(q));
    }
    if (completati.size() == documenti.size())
        return completati;
    // A footer another connection filled after the print read it unfilled (the update at another
    // workstation's login): the code and rate it holds now, as the statements read after this one
    // find them, read by key in one statement; a footer still unfilled (no head row) gives nothing.
    QVector<qlonglong> mancanti;
    for (const qlonglong k : documenti)
        if (!completati.contains(k))
            mancanti << k;
    for (qsizetype i = 0; i < mancanti.size(); i += PerVolta) {
        Parametri valori;
        const QString segni = segniChiavi(mancanti, i, std::min(PerVolta, mancanti.size() - i), valori);
        QSqlQuery q = Sql::esegui(
            db,
            QStringLiteral("SELECT IDDoc, CASE WHEN PercIVASpese IS NOT NULL THEN CodIVASpese END, "
                           "COALESCE(PercIVASpese, 0) FROM %1 WHERE IDDoc IN (%2) AND "
                           "(CodIVASpese IS NOT NULL OR PercIVASpese IS NOT NULL)")
                .arg(t.piede, segni),
            valori);
        while (q.next())
            completati.insert(q.value(0).toLongLong(), letto(q));
    }
    return completati;
}

QVector<Riga> perCodice(const QVector<Voce>& voci) {
    QVector<Riga> righe;
    for (int i = 0; i < voci.size(); ++i) {
        const Voce& v = voci[i];
        if (v.aliquotaSpese && v.imponibile == 0)
            continue;
        const double iva = v.aliquotaSpese ? imposta(v.imponibile, *v.aliquotaSpese) : v.imposta;
        auto r =
            std::find_if(righe.begin(), righe.end(), [&v](const Riga& x) { return x.codice == v.codice; });
        if (r == righe.end()) {
            righe.append({v.codice, v.imponibile, iva, i});
        } else {
            r->imponibile += v.imponibile;
            r->imposta += iva;
        }
    }
    for (Riga& r : righe) {
        r.imponibile = arrotonda(r.imponibile, 2);
        r.imposta = arrotonda(r.imposta, 2);
    }
    return righe;
}

} // namespace IvaSpese
