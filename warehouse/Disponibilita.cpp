#include "Disponibilita.h"

#include "QN7Form.h"
#include "Sql.h"

#include <QSqlQuery>

namespace Disponibilita {

namespace {

// The two reason lists of the system, as conditions on the head aliased h.
const QString Carico = QStringLiteral("h.CodCausale IN ('CAR','CPF','ACQ','NC')");
const QString Scarico = QStringLiteral("h.CodCausale IN ('SCAR','SMP','VEND','SCON','NCR')");
// The loads that are purchases (a load from a party when its head names one).
const QString Acquisto = QStringLiteral("h.CodCausale IN ('ACQ','CAR','CPF')");

// The sum of the quantities of the rows (aliased r) under one list, counting only the rows
// that also meet `condizione` (a fixed fragment with bound values; empty: every row).
QString somma(const QString& causali, const QString& condizione) {
    const QString quando = condizione.isEmpty() ? causali : causali + QStringLiteral(" AND ") + condizione;
    return QStringLiteral("COALESCE(SUM(CASE WHEN %1 THEN r.Qta ELSE 0 END), 0)").arg(quando);
}

double numero(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

QSqlDatabase connessione(QN7Form& form) {
    return Connessioni::apri(form.parametri());
}

// Dates are DATE columns: "on or before the day" is "before the day after".
void aggiungiData(QStringList& condizioni, Parametri& p, const QDate& finoAl) {
    if (!finoAl.isValid())
        return;
    condizioni << QStringLiteral("h.DataDoc < :dopo");
    p.insert(QStringLiteral("dopo"), finoAl.addDays(1));
}

// Item range of the reports on the rows' item column `colonna`; `nome` tells the values of two
// ranges in one statement apart.
void aggiungiIntervallo(QStringList& condizioni, Parametri& p, const Selezione& s, const QString& colonna,
                        const QString& nome = QStringLiteral("art")) {
    condizioni << colonna + QStringLiteral(" <> ''");
    if (s.daArticolo.isEmpty())
        return;
    condizioni << QStringLiteral("%1 >= :%2Da").arg(colonna, nome) << QStringLiteral("%1 <= :%2A").arg(colonna, nome);
    p.insert(nome + QStringLiteral("Da"), s.daArticolo);
    p.insert(nome + QStringLiteral("A"), s.aArticolo);
}

void svuota(const QSqlDatabase& db) {
    Sql::esegui(db, QStringLiteral("DELETE FROM Temp_SituazLotti"));
}

} // namespace

Quantita articolo(QN7Form& form, const QString& codArt, const Filtro& filtro) {
    QStringList condizioni{QStringLiteral("r.CodArt = :art")};
    Parametri p{{QStringLiteral("art"), codArt}};
    if (filtro.codDep) {
        condizioni << QStringLiteral("h.CodDep = :dep");
        p.insert(QStringLiteral("dep"), *filtro.codDep);
    }
    if (filtro.codLotto) {
        condizioni << QStringLiteral("r.CodLotto = :lotto");
        p.insert(QStringLiteral("lotto"), *filtro.codLotto);
    }
    if (filtro.codVariante) {
        if (filtro.codVariante->isEmpty()) {
            condizioni << QStringLiteral("(r.CodVariante = '' OR r.CodVariante IS NULL)");
        } else {
            condizioni << QStringLiteral("r.CodVariante = :variante");
            p.insert(QStringLiteral("variante"), *filtro.codVariante);
        }
    }
    if (filtro.senzaMovimento) {
        condizioni << QStringLiteral("r.IDMovMag <> :escluso");
        p.insert(QStringLiteral("escluso"), *filtro.senzaMovimento);
    }
    if (filtro.senzaDocumento && !filtro.causaliDocumento.isEmpty()) {
        QStringList segnaposto;
        for (int i = 0; i < filtro.causaliDocumento.size(); ++i) {
            segnaposto << QStringLiteral(":propria%1").arg(i);
            p.insert(QStringLiteral("propria%1").arg(i), filtro.causaliDocumento[i]);
        }
        condizioni << QStringLiteral("NOT (COALESCE(h.IDDoc, 0) = :documento AND COALESCE(h.CodCausale, '') IN (%1))")
                          .arg(segnaposto.join(QStringLiteral(", ")));
        p.insert(QStringLiteral("documento"), *filtro.senzaDocumento);
    }
    aggiungiData(condizioni, p, filtro.finoAl);
    QSqlQuery q = Sql::esegui(connessione(form),
                              QStringLiteral("SELECT %1, %2 FROM MAG_Rows r INNER JOIN MAG_Head h ON "
                                             "h.IDMovMag = r.IDMovMag WHERE %3")
                                  .arg(somma(Carico, {}), somma(Scarico, {}),
                                       condizioni.join(QStringLiteral(" AND "))),
                              p);
    if (!q.next())
        return {};
    return {numero(q.value(0)), numero(q.value(1))};
}

void situazioneLottiArticolo(QN7Form& form, const QString& codArt) {
    const QSqlDatabase db = connessione(form);
    svuota(db);
    // Each lot's rows through the item-and-lot index; a lot without rows sums nothing.
    Sql::esegui(db,
                QStringLiteral("INSERT INTO Temp_SituazLotti (CodArt, CodLotto, Qta, QtaOrdinata, QtaImpegnata) "
                               "SELECT l.CodArt, l.CodLotto, %1 - %2, %1, %2 FROM MAG_AnagLotti l "
                               "LEFT JOIN MAG_Rows r ON r.CodArt = l.CodArt AND r.CodLotto = l.CodLotto "
                               "LEFT JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag WHERE l.CodArt = :art "
                               "GROUP BY l.CodArt, l.CodLotto")
                    .arg(somma(Carico, {}), somma(Scarico, {})),
                {{QStringLiteral("art"), codArt}});
}

void situazioneVarianti(QN7Form& form, const Selezione& selezione) {
    const QSqlDatabase db = connessione(form);
    svuota(db);
    Parametri p;
    // The pairs come from every row of the range, through the item-and-variant index; the
    // sums, limited to the warehouse and the day, are joined to them.
    QStringList coppie;
    aggiungiIntervallo(coppie, p, selezione, QStringLiteral("r.CodArt"), QStringLiteral("coppia"));
    QStringList somme;
    aggiungiIntervallo(somme, p, selezione, QStringLiteral("r.CodArt"));
    if (!selezione.codDep.isEmpty()) {
        somme << QStringLiteral("h.CodDep = :dep");
        p.insert(QStringLiteral("dep"), selezione.codDep);
    }
    aggiungiData(somme, p, selezione.finoAl);
    Sql::esegui(db,
                QStringLiteral("INSERT INTO Temp_SituazLotti (CodArt, CodLotto, Qta, QtaOrdinata, QtaImpegnata) "
                               "SELECT c.CodArt, c.Variante, COALESCE(s.Caricato, 0) - COALESCE(s.Scaricato, 0), "
                               "COALESCE(s.Caricato, 0), COALESCE(s.Scaricato, 0) "
                               "FROM (SELECT DISTINCT r.CodArt, COALESCE(r.CodVariante, '') AS Variante "
                               "FROM MAG_Rows r WHERE %1) c "
                               "LEFT JOIN (SELECT r.CodArt, COALESCE(r.CodVariante, '') AS Variante, %2 AS Caricato, "
                               "%3 AS Scaricato FROM MAG_Rows r INNER JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag "
                               "WHERE %4 GROUP BY r.CodArt, COALESCE(r.CodVariante, '')) s "
                               "ON s.CodArt = c.CodArt AND s.Variante = c.Variante")
                    .arg(coppie.join(QStringLiteral(" AND ")), somma(Carico, {}), somma(Scarico, {}),
                         somme.join(QStringLiteral(" AND "))),
                p);
}

void situazioneLotti(QN7Form& form, const Selezione& selezione) {
    const QSqlDatabase db = connessione(form);
    svuota(db);
    Parametri p;
    QStringList condizioni{QStringLiteral("r.CodLotto <> ''"),
                           QStringLiteral("(%1 OR %2)").arg(Carico, Scarico)};
    if (!selezione.codDep.isEmpty()) {
        condizioni << QStringLiteral("h.CodDep = :dep");
        p.insert(QStringLiteral("dep"), selezione.codDep);
    }
    aggiungiData(condizioni, p, selezione.finoAl);
    aggiungiIntervallo(condizioni, p, selezione, QStringLiteral("r.CodArt"));
    const QString caricato = somma(Carico, {});
    const QString scaricato = somma(Scarico, {});
    Sql::esegui(db,
                QStringLiteral("INSERT INTO Temp_SituazLotti (CodArt, CodLotto, Qta, QtaOrdinata, QtaImpegnata) "
                               "SELECT r.CodArt, r.CodLotto, %1 - %2, %1, %2 FROM MAG_Rows r "
                               "INNER JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag WHERE %3 "
                               "GROUP BY r.CodArt, r.CodLotto")
                    .arg(caricato, scaricato, condizioni.join(QStringLiteral(" AND "))),
                p);
}

void costi(QN7Form& form, Costo costo, const QDate& dal, const QDate& al) {
    // Received invoices (purchase kind 13) of the row's item and variant, a NULL variant
    // being the item without one. The last one registered is the latest date, then the
    // highest document key, then the highest row number.
    const QString acquisti = QStringLiteral(
        "FROM ACQ_Rows ar INNER JOIN ACQ_Head ah ON ah.IDDoc = ar.IDDoc WHERE ar.CodArt = Temp_SituazLotti.CodArt "
        "AND COALESCE(ar.CodVariante, '') = COALESCE(Temp_SituazLotti.CodLotto, '') AND ah.TipoDocumento = 13 "
        "AND ah.DataDocumento < :dopo");
    Parametri p{{QStringLiteral("dopo"), al.addDays(1)}};
    QString valore;
    if (costo == Costo::Medio) {
        valore = QStringLiteral("SELECT AVG(ar.ValoreUnitario) ") + acquisti +
                 QStringLiteral(" AND ah.DataDocumento >= :dal");
        p.insert(QStringLiteral("dal"), dal);
    } else {
        valore = QStringLiteral("SELECT ar.ValoreUnitario ") + acquisti +
                 QStringLiteral(" ORDER BY ah.DataDocumento DESC, ah.IDDoc DESC, ar.IDRiga DESC LIMIT 1");
    }
    Sql::esegui(connessione(form),
                QStringLiteral("UPDATE Temp_SituazLotti SET CostoMedio = COALESCE((%1), 0)").arg(valore), p);
}

Ordinato ordiniAperti(QN7Form& form, const QString& codArt) {
    // A row never carried into a later document has its whole quantity open.
    QSqlQuery q = Sql::esegui(
        connessione(form),
        QStringLiteral(
            "SELECT (SELECT COALESCE(SUM(vr.Qta - COALESCE(vr.QtaFatturata, 0)), 0) FROM VEN_Rows vr "
            "INNER JOIN VEN_Head vh ON vh.IDDoc = vr.IDDoc WHERE vh.TipoDocumento = 2 AND vr.CodArt = :art), "
            "(SELECT COALESCE(SUM(ar.Qta - COALESCE(ar.QtaFatturata, 0)), 0) FROM ACQ_Rows ar "
            "INNER JOIN ACQ_Head ah ON ah.IDDoc = ar.IDDoc WHERE ah.TipoDocumento = 11 AND ar.CodArt = :art)"),
        {{QStringLiteral("art"), codArt}});
    if (!q.next())
        return {};
    return {numero(q.value(0)), numero(q.value(1))};
}

QString espressioneDisponibile(const QString& articolo) {
    return QStringLiteral("(SELECT %1 - %2 FROM MAG_Rows r INNER JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag "
                          "WHERE r.CodArt = %3)")
        .arg(somma(Carico, {}), somma(Scarico, {}), articolo);
}

QString espressioneDaConsegnare(const QString& articolo) {
    return QStringLiteral("(SELECT COALESCE(SUM(vr.Qta - COALESCE(vr.QtaFatturata, 0)), 0) FROM VEN_Rows vr "
                          "INNER JOIN VEN_Head vh ON vh.IDDoc = vr.IDDoc WHERE vh.TipoDocumento = 2 AND vr.CodArt = %1)")
        .arg(articolo);
}

QString espressioneDaRicevere(const QString& articolo) {
    return QStringLiteral("(SELECT COALESCE(SUM(ar.Qta - COALESCE(ar.QtaFatturata, 0)), 0) FROM ACQ_Rows ar "
                          "INNER JOIN ACQ_Head ah ON ah.IDDoc = ar.IDDoc WHERE ah.TipoDocumento = 11 AND ar.CodArt = %1)")
        .arg(articolo);
}

QString ultimaRiga(const QString& valore, const QString& articolo, const QString& condizione,
                   const QString& unione) {
    // Each part keeps its own ORDER BY and LIMIT inside a subquery of its own, as SQLite wants in
    // a compound; PostgreSQL puts NULLs first when descending, hence the filled part's IS NOT NULL.
    const QString parte = QStringLiteral(
        "SELECT * FROM (SELECT %1 AS V, %2 AS D, m.IDMovMag AS M, m.IDRiga AS R FROM MAG_Rows m "
        "INNER JOIN MAG_Head h ON h.IDMovMag = m.IDMovMag %3 WHERE m.CodArt = %4 AND m.DataMov IS %5 "
        "AND %6 ORDER BY %2 DESC, m.IDMovMag DESC, m.IDRiga DESC LIMIT 1) %7");
    return QStringLiteral("SELECT x.V FROM (%1 UNION ALL %2) x ORDER BY x.D DESC, x.M DESC, x.R DESC LIMIT 1")
        .arg(parte.arg(valore, QStringLiteral("m.DataMov"), unione, articolo, QStringLiteral("NOT NULL"),
                       condizione, QStringLiteral("piena")),
             parte.arg(valore, QStringLiteral("h.DataDoc"), unione, articolo, QStringLiteral("NULL"), condizione,
                       QStringLiteral("vuota")));
}

QString ultimoFornitore(const QString& valore, const QString& articolo) {
    // The partial index's condition to the letter (40_articoli_magazzino.sql), so both engines use it.
    return ultimaRiga(valore, articolo, Acquisto + QStringLiteral(" AND COALESCE(m.CaricoFornitore, 1) = 1"),
                      QStringLiteral("INNER JOIN TAB_Anagrafiche a ON a.IDAnagrafica = h.IDAnagrafica"));
}

QString caricoFornitore(const QString& movimento) {
    return QStringLiteral(
               "(SELECT CASE WHEN %1 AND h.IDAnagrafica IS NOT NULL THEN 1 ELSE 0 END FROM MAG_Head h "
               "WHERE h.IDMovMag = %2)")
        .arg(Acquisto, movimento);
}

} // namespace Disponibilita
