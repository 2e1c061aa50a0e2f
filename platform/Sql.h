#pragma once

#include "Connessioni.h"

#include <QHash>
#include <QSqlQuery>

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

private:
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_istruzioni;
};

// The error of a failed query or connection as the exception the callers catch.
[[noreturn]] void lancia(const class QSqlError& e, const QString& sql = {});

// Plain values the engines accept as bound parameters (flags as 0/1, numbers with decimals to
// four of them); throws on an infinite or NaN number.
QVariant valoreDaLegare(const QVariant& v);

} // namespace Sql
