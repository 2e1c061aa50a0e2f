#pragma once

#include "Connessioni.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>

#include <memory>

namespace Sql {

// Every connection keeps, in one store, the statements it runs again (esegui, preparataRiusata)
// and what callers worked out about its database (ricorda). All of it goes when the schema
// changes: a statement of this connection that creates, drops or alters (or a DO block), on
// SQLite any change of the schema version (another connection's too: looked at once in each
// operation of the main thread, between two turns of its event loop, and again after a schema
// change run by any connection of this process; before each kept statement on other threads), on
// PostgreSQL a kept statement whose plan no longer fits ("cached plan must not change result
// type"), which then runs once more freshly prepared when no transaction is open (inside one,
// Transazione::esegui runs the whole transaction once more). A statement let go inside a
// PostgreSQL transaction is released on the server when it ends. All of it goes with the
// connection (dimenticaConnessione: a close, a restore, a reopen after the server dropped it).

// Runs one statement with bound values on an open connection; throws ErroreDatabase with
// the engine's number and text when it fails.
// A statement that reads or writes rows (SELECT, WITH, INSERT, UPDATE, DELETE) is kept prepared on
// its connection between runs: the next run of the same text only binds and executes it, one
// round trip on PostgreSQL instead of prepare, execute and release, no parsing again on SQLite.
// While the caller holds the result, that statement is its own: the same text run again meanwhile
// (a nested call) gets a statement of its own. When the caller's query goes (or finish()), the
// statement is finished and kept for the next run. Each connection keeps at most 400 idle
// statements, the least used going first. On PostgreSQL a text without values runs once as it is
// (one round trip either way). The query returned reads rows as usual; it cannot be prepared or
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
    ~Preparate();
    Preparate(const Preparate&) = delete;
    Preparate& operator=(const Preparate&) = delete;
    QSqlQuery& esegui(const QString& sql, const Parametri& p);
    // The same with the placeholders (":v1") named once beside the text and the values in
    // their order: no name is built for each row.
    QSqlQuery& esegui(const QString& sql, const QStringList& segnaposto, const QVector<QVariant>& valori);

private:
    QSqlQuery& preparata(const QString& sql);

    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_istruzioni;
};

// The same store, read directly (the records and look-ups a window reads at every step): the
// statement run with these values, held by the caller, who reads its rows and lets it go; it
// goes back to the store then. A statement run on PostgreSQL even without values, so what a
// caller keeps with it stays for the next run.
struct IstruzioneRiusata {
    QSqlQuery query;
    // What a caller worked out once about the statement's result (its columns), kept with it and
    // gone with it.
    std::shared_ptr<const void> forma;
};
std::shared_ptr<IstruzioneRiusata> preparataRiusata(const QSqlDatabase& db, const QString& sql, const Parametri& p,
                                                    QSql::NumericalPrecisionPolicy precisione = QSql::LowPrecisionDouble);

// What a caller worked out once about a connection's database (a table's columns, a check made
// and what it repaired), kept under a key of its own in the connection's store: null when not
// kept, or forgotten since (a schema change, the connection closed).
std::shared_ptr<const void> ricordo(const QSqlDatabase& db, const QString& chiave);
void ricorda(const QSqlDatabase& db, const QString& chiave, std::shared_ptr<const void> valore);
template <class T> std::shared_ptr<const T> ricordo(const QSqlDatabase& db, const QString& chiave) {
    return std::static_pointer_cast<const T>(ricordo(db, chiave));
}

// Drops what is kept for a connection that closes.
void dimenticaConnessione(const QString& nomeConnessione);

// The outermost transaction on the connection has ended (committed or rolled back): the statements
// let go meanwhile are released on the server now (inside a failed transaction it refuses that).
void transazioneChiusa(const QSqlDatabase& db);

// Ends the outermost transaction on the connection with `istruzione` (COMMIT or ROLLBACK); the
// statements let go inside it are released on the server then, whether it worked or not.
void terminaTransazione(const QSqlDatabase& db, const QString& istruzione);

// How many times, since the program started, a connection looked at SQLite's schema version (tests).
qint64 sguardiSchema();

// The error of a failed query or connection as the exception the callers catch.
[[noreturn]] void lancia(const class QSqlError& e, const QString& sql = {});
// The same for a statement `sql` that failed on db, marked when db is a connection the server
// dropped (Connessioni::notaInterruzione).
[[noreturn]] void lancia(const QSqlDatabase& db, const class QSqlError& e, const QString& sql = {});

// Plain values the engines accept as bound parameters (flags as 0/1, numbers with decimals to
// four of them); throws on an infinite or NaN number.
QVariant valoreDaLegare(const QVariant& v);

} // namespace Sql
