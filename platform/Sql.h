#pragma once

#include "Connessioni.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>

#include <memory>

namespace Sql {

// Runs one statement with bound values on an open connection; throws ErroreDatabase with
// the engine's number and text when it fails.
// A statement that reads or writes rows (SELECT, WITH, INSERT, UPDATE, DELETE) is kept prepared on
// its connection between runs: the next run of the same text only binds and executes it, one
// round trip on PostgreSQL instead of prepare, execute and release, no parsing again on SQLite.
// While the caller holds the result, that statement is its own: the same text run again meanwhile
// (a nested call) gets a statement of its own. When the caller's query goes (or finish()), the
// statement is finished and kept for the next run. Each connection keeps at most 200 idle
// statements, the least used going first; a change of the schema (a statement that creates,
// drops or alters, or on SQLite another connection's change) lets them go, and they go with the
// connection (dimenticaConnessione). On PostgreSQL a text without values runs once as it is (one
// round trip either way). The query returned reads rows as usual; it cannot be prepared or
// executed again.
QSqlQuery esegui(const QSqlDatabase& db, const QString& sql, const Parametri& p = {}, bool soloAvanti = true);
// Runs a statement prepared for this run only and released with its query: for texts built for
// one use whose rows are read at length (a list's pages).
QSqlQuery eseguiUnaVolta(const QSqlDatabase& db, const QString& sql, const Parametri& p = {},
                         bool soloAvanti = true);

// Statements prepared once on one connection and run many times with new values (the rows of a
// batch): each distinct text is prepared on first use, then only bound and executed.
class Preparate {
public:
    explicit Preparate(const QSqlDatabase& db) : m_db(db) {}
    QSqlQuery& esegui(const QString& sql, const Parametri& p);
    // The same with the placeholders (":v1") named once beside the text and the values in
    // their order: no name is built for each row.
    QSqlQuery& esegui(const QString& sql, const QStringList& segnaposto, const QVector<QVariant>& valori);

private:
    QSqlQuery& preparata(const QString& sql);

    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_istruzioni;
};

// A read statement kept prepared on its connection between uses (the records and look-ups a
// window reads at every step), so each run only binds and executes it: one round trip on
// PostgreSQL instead of prepare, execute and release. The caller reads the rows at once and
// then calls finish(). Each connection keeps at
// most a few hundred texts; they go with the connection (dimenticaConnessione).
struct IstruzioneRiusata {
    QSqlQuery query;
    // What a caller worked out once about the statement's result (its columns), kept with it.
    std::shared_ptr<const void> forma;
};
std::shared_ptr<IstruzioneRiusata> preparataRiusata(const QSqlDatabase& db, const QString& sql, const Parametri& p,
                                                    QSql::NumericalPrecisionPolicy precisione = QSql::LowPrecisionDouble);
// Drops what is kept for a connection that closes.
void dimenticaConnessione(const QString& nomeConnessione);

// The error of a failed query or connection as the exception the callers catch.
[[noreturn]] void lancia(const class QSqlError& e, const QString& sql = {});

// Plain values the engines accept as bound parameters (flags as 0/1, numbers with decimals to
// four of them); throws on an infinite or NaN number.
QVariant valoreDaLegare(const QVariant& v);

} // namespace Sql
