#include "IvaSpese.h"

#include "Arrotondamento.h"
#include "Dialetto.h"
#include "Sql.h"

#include <QSqlQuery>

#include <algorithm>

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
    // were charged, whatever the sign of the total. Each part is a look-up by the footer's key,
    // so a batch costs as many footers as it holds on both engines. The first two parts are
    // worked out once each (MATERIALIZED): merged into the parts that read them, both engines
    // would sum a footer's rows again for every VAT code compared with them.
    return QStringLiteral(
               "WITH spese AS MATERIALIZED (SELECT f.IDDoc AS IDDoc, "
               "COALESCE(f.SpeseIncasso, 0) + COALESCE(f.SpeseSped, 0) AS Spese, "
               "CASE WHEN h.TipoDocumento = %6 THEN -h.TotImposta ELSE h.TotImposta END - "
               "COALESCE((SELECT SUM(c.Iva) FROM (SELECT %4 AS Iva FROM %3 r "
               "WHERE r.IDDoc = f.IDDoc AND r.CodIVA <> '' GROUP BY r.CodIVA) c), 0) AS Iva "
               "FROM %1 f JOIN %2 h ON h.IDDoc = f.IDDoc WHERE (%7) AND "
               "f.CodIVASpese IS NULL AND f.PercIVASpese IS NULL AND "
               "COALESCE(f.SpeseIncasso, 0) + COALESCE(f.SpeseSped, 0) <> 0), "
               "codici AS MATERIALIZED (SELECT s.IDDoc AS IDDoc, s.Spese AS Spese, s.Iva AS Iva, "
               "CASE WHEN ABS(s.Iva) >= 0.005 THEN (SELECT i.CodIVA FROM TAB_IVA i "
               "LEFT JOIN TAB_ParametriAzienda p ON 1 = 1 WHERE ABS(%5 - s.Iva) < 0.001 "
               "ORDER BY CASE WHEN i.CodIVA = p.CodIVABolli THEN 0 ELSE 1 END, i.CodIVA LIMIT 1) END "
               "AS Codice FROM spese s), "
               "scelta AS (SELECT c.IDDoc AS IDDoc, c.Codice AS Codice, CASE WHEN ABS(c.Iva) < 0.005 THEN 0 "
               "WHEN c.Codice IS NOT NULL THEN (SELECT i.PercIVA FROM TAB_IVA i WHERE i.CodIVA = c.Codice) "
               "ELSE ROUND(c.Iva * 100.0 / c.Spese, 4) END AS Perc FROM codici c)")
        .arg(t.piede, t.testa, t.righe, alCentesimo(QStringLiteral("SUM(r.Imposta)")),
             alCentesimo(QStringLiteral("s.Spese * i.PercIVA / 100.0")))
        .arg(t.notaCredito)
        .arg(chiavi);
}

void preparaCompletati(const QSqlDatabase& db) {
    Dialetto::creaTemporanea(
        db, QStringLiteral("Report_IvaSpese"),
        QStringLiteral("Piede @TESTO@, IDDoc INTEGER, CodIVA @TESTO@, PercIVA @IMPORTO@"));
    Sql::esegui(db, QStringLiteral("DELETE FROM Report_IvaSpese"));
}

QHash<qlonglong, Completato> completa(const QSqlDatabase& db, const Tabelle& t,
                                      const QVector<qlonglong>& documenti) {
    // The keys bound in lists of up to PerVolta: a print's month of footers in one statement, and
    // a statement that stays within what both engines bind.
    QHash<qlonglong, Completato> completati;
    completati.reserve(documenti.size());
    for (qsizetype i = 0; i < documenti.size(); i += PerVolta) {
        const qsizetype n = std::min(PerVolta, documenti.size() - i);
        QStringList segni;
        segni.reserve(n);
        Parametri valori{{QStringLiteral("piede"), t.piede}};
        for (qsizetype k = 0; k < n; ++k) {
            const QString nome = QStringLiteral("k%1").arg(k);
            segni << QLatin1Char(':') + nome;
            valori.insert(nome, documenti[i + k]);
        }
        QSqlQuery q = Sql::esegui(
            db,
            dalleTotali(t, QStringLiteral("f.IDDoc IN (%1)").arg(segni.join(QStringLiteral(", ")))) +
                QStringLiteral(" INSERT INTO Report_IvaSpese (Piede, IDDoc, CodIVA, PercIVA) "
                               "SELECT :piede, IDDoc, Codice, Perc FROM scelta RETURNING IDDoc, CodIVA, PercIVA"),
            valori);
        while (q.next())
            completati.insert(q.value(0).toLongLong(),
                              {q.value(1).isNull() ? QVariant() : q.value(1),
                               q.value(2).isNull() ? 0.0 : q.value(2).toDouble()});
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
