#pragma once

#include "Connessioni.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>

#include <memory>

// Runs one statement with bound values on an open connection; throws ErroreDatabase with
// the engine's number and text when it fails.
namespace Sql {

QSqlQuery esegui(const QSqlDatabase& db, const QString& sql, const Parametri& p = {}, bool soloAvanti = true);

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
