/*
 * Shared helpers for the benchmark programs: which engines to run, the connection fields of a
 * throw-away company, set-based bulk generation from a numbered-rows query, the key counters and
 * engine upkeep after generation, and the removal of the databases at the end. The generating
 * functions open no transaction of their own. IstruzioniAMano keeps one prepared query per SQL
 * text, so repeated calls only bind and execute.
 */
#include "AiutoBench.h"

#include "ContatoriChiavi.h"
#include "CreazioneDatabase.h"
#include "Sql.h"

#include <QLocale>
#include <QSqlError>

#include <cstdio>

namespace AiutoBench {

// The cache is keyed by the exact SQL text. On the first call, operator[] inserts an empty pointer
// and the query is prepared once. The reference returned is the cached query, so a later call with
// the same text re-executes it under a caller still reading its rows.
QSqlQuery& IstruzioniAMano::esegui(const QString& sql, const Parametri& p) {
    std::unique_ptr<QSqlQuery>& q = m_istruzioni[sql];
    if (!q) {
        q = std::make_unique<QSqlQuery>(m_db);
        // Forward-only lets the driver stream rows without keeping them for scrolling back.
        // LowPrecisionDouble returns numeric columns as double rather than as strings.
        q->setForwardOnly(true);
        q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q->prepare(sql))
            Sql::lancia(q->lastError(), sql);
    }
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        q->bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q->exec())
        Sql::lancia(q->lastError(), sql);
    return *q;
}

void preparaAmbiente() {
    // A platform already set in the environment is kept; otherwise offscreen, so windows can be
    // created without a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

// SQLite is always first; PostgreSQL is added only when QUINTARIS_TEST_PG is set and not empty.
std::vector<std::pair<Motore, const char*>> motori() {
    std::vector<std::pair<Motore, const char*>> m{{Motore::SQLite, "SQLite"}};
    if (!qEnvironmentVariableIsEmpty("QUINTARIS_TEST_PG"))
        m.push_back({Motore::PostgreSQL, "PostgreSQL"});
    return m;
}

ParametriConnessione parametri(Motore m, const QString& nome) {
    ParametriConnessione p;
    p.tipo = SQLServer;
    p.database = nome;
    if (m == Motore::SQLite) {
        p.server = QStringLiteral("(local)\\QUINTARIS");
        p.utente = QStringLiteral("sa");
    } else {
        // The server is the variable's host:port with "\QUINTARIS" appended; the user falls back
        // to "postgres" when unset, and the password may be empty.
        p.server = qEnvironmentVariable("QUINTARIS_TEST_PG") + QStringLiteral("\\QUINTARIS");
        p.utente = qEnvironmentVariable("QUINTARIS_TEST_PG_USER", QStringLiteral("postgres"));
        p.password = qEnvironmentVariable("QUINTARIS_TEST_PG_PASSWORD");
    }
    return p;
}

// Both forms name the column i of n and count from 1 to :quante, so with :quante = 3 the select
// list sees i = 1, 2, 3. With :quante = 0 the recursive form still yields i = 1 (its first SELECT
// has no condition), while generate_series yields nothing.
QString numeri(Motore m) {
    return m == Motore::SQLite
               ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < :quante) SELECT %1 FROM n")
               : QStringLiteral("SELECT %1 FROM generate_series(1, :quante) AS n(i)");
}

void fattureVendita(const QSqlDatabase& db, Motore m, int fatture, const QString& data,
                    const QString& numero) {
    const Parametri parti{{QStringLiteral("quante"), 2000}}, doc{{QStringLiteral("quante"), fatture}},
        righe{{QStringLiteral("quante"), fatture * 5}};
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) ") +
            numeri(m).arg(QStringLiteral("i, 'Cliente ' || i, 1, 0")),
        parti);
    Sql::esegui(db,
                QStringLiteral("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodPagamento) ") +
                    numeri(m).arg(QStringLiteral("i, 'RD'")),
                parti);
    // 1 + i % 2000 cycles over the customers: i = 1 gives 2, i = 1999 gives 2000, i = 2000 gives
    // 1. data and numero are spliced in as SQL expressions, so they may use i.
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, "
                       "NumeroDocumento, CodPagamento, CodDep, TotImponibile, TotImposta, TotDocumento, "
                       "TotDaPagare) ") +
            numeri(m).arg(QStringLiteral("i, 4, 1 + i % 2000, %1, %2, 'RD', 'SEDE', 500, 110, 610, 610")
                              .arg(data, numero)),
        doc);
    Sql::esegui(db,
                QStringLiteral("INSERT INTO VEN_Footer (IDDoc, SpeseIncasso) ") +
                    numeri(m).arg(QStringLiteral("i, 0")),
                doc);
    // Five rows per invoice from one sequence of fatture * 5 numbers: i = 7 gives IDDoc (6 / 5) +
    // 1 = 2 and IDRiga 6 % 5 + 1 = 2.
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, "
                       "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale, TipoDocumento) ") +
            numeri(m).arg(QStringLiteral("(i - 1) / 5 + 1, (i - 1) % 5 + 1, 1, 'ART1', 'Riga', 'PZ', 1, "
                                         "100, '22', '1.001', 100, 22, 122, 4")),
        righe);
    // Movement i carries IDDoc i, so each invoice's stock head shares its key.
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, IDAnagrafica, "
                       "IDDoc, TipoCliFor) ") +
            numeri(m).arg(QStringLiteral("i, 'VEND', 'SEDE', %1, %2, 1 + i % 2000, i, 1").arg(data, numero)),
        doc);
}

// ContatoriChiavi::prendi is called once per table and key column, in the order listed. testate is
// the head table of the generated documents.
void chiaviDopoGenerazione(const QSqlDatabase& db, const QString& testate) {
    for (const auto& [tabella, colonna] :
         {std::pair{QStringLiteral("TAB_Anagrafiche"), QStringLiteral("IDAnagrafica")},
          std::pair{testate, QStringLiteral("IDDoc")}, std::pair{QStringLiteral("MAG_Head"), QStringLiteral("IDMovMag")},
          std::pair{QStringLiteral("PrimaNota_Head"), QStringLiteral("IDPrimaNota")},
          std::pair{QStringLiteral("Scadenze"), QStringLiteral("IDScadenza")}})
        ContatoriChiavi::prendi(db, tabella, colonna);
}

void dopoGenerazione(const QSqlDatabase& db, Motore m) {
    if (m == Motore::SQLite) {
        // On SQLite, ANALYZE gathers the statistics, then the TRUNCATE checkpoint writes the WAL
        // back into the database and empties it.
        Sql::esegui(db, QStringLiteral("ANALYZE"));
        Sql::esegui(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return;
    }
    // VACUUM cannot run inside a transaction block on PostgreSQL, so this must follow the commit
    // of the generation.
    Sql::esegui(db, QStringLiteral("VACUUM ANALYZE"));
    try {
        Sql::esegui(db, QStringLiteral("CHECKPOINT"));
    } catch (const std::exception&) {
        // Only a privileged user may ask for it.
    }
}

// A failure is printed and the loop goes on to the next database.
void eliminaDatabase(const std::map<Motore, ParametriConnessione>& database) {
    for (const auto& [m, p] : database) {
        try {
            CreazioneDatabase::elimina(p);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "removing %s: %s\n", qPrintable(p.database), e.what());
        }
    }
}

} // namespace AiutoBench
