#pragma once

#include "Connessioni.h"

#include <QStringList>

#include <functional>

// The few things that differ between SQLite and PostgreSQL.
namespace Dialetto {

Motore motore(const QSqlDatabase& db);

// Replaces the type placeholders of the schema scripts (@TESTO@, @IMPORTO@, @FLAG@,
// @DATA@, @DATAORA@, @BLOB@) with the engine's types.
QString tipi(const QString& ddl, Motore m);

// Splits a script into its statements: each one ends with ";" at the end of a line;
// lines starting with "--" are comments.
QStringList istruzioni(const QString& script);
// The statements of a script that run on this engine: one led by "@SQLITE@" or "@POSTGRESQL@"
// runs only there (the marker removed), any other on both.
QStringList perMotore(const QStringList& istruzioni, Motore m);

// A table or column name as SQL text: names that start with a digit are double-quoted in
// their exact case, all others stay unquoted.
QString nome(const QString& identificatore);

// Primary-key columns of a table (empty when it has none or does not exist).
QStringList chiaviPrimarie(const QSqlDatabase& db, const QString& tabella);
// Columns of a table, in their order.
QStringList colonne(const QSqlDatabase& db, const QString& tabella);
bool esisteTabella(const QSqlDatabase& db, const QString& tabella);
// Columns and primary key of a table as one connection sees it, read at the first use on that
// connection and then kept in its store (Sql::ricorda: forgotten at a schema change and with the
// connection); a table not found is not kept.
struct StrutturaTabella {
    QStringList colonne;
    QStringList chiavi;
};
StrutturaTabella struttura(const QSqlDatabase& db, const QString& tabella);
// Columns of a table that hold a date or a date and time.
QStringList colonneData(const QSqlDatabase& db, const QString& tabella);

// The dd/mm/yyyy text of a date (or date and time) expression, as the lists show it.
QString testoData(const QString& espressione, Motore m);
// Typed text taken literally in a LIKE pattern written with ESCAPE '!' (EscapeLike): its "!",
// "%" and "_" escaped, so they match themselves; the caller adds the wildcards.
QString letteraleLike(const QString& testo);
inline constexpr const char* EscapeLike = " ESCAPE '!'";
// Whether a table has a column (without regard to case); the columns are kept in the
// connection's store, as the structure above. Lets the code run on a company created before the
// column was added.
bool haColonna(const QSqlDatabase& db, const QString& tabella, const QString& colonna);
// Gives a table of a company created before a column existed that column (`tipo` may hold the
// schema's type placeholders, as above); a table that has it, or does not exist, is left as it
// is. Another workstation adding it at the same moment is no failure. True when the column was
// missing. Inside a transaction on PostgreSQL it spoils nothing when the column is there already;
// on SQLite it runs inside one (which holds the write lock) or on its own. Its lock is waited for
// as conAttesaBreve says.
bool aggiungiColonna(const QSqlDatabase& db, const QString& tabella, const QString& colonna,
                     const QString& tipo);
// Gives a table of a company created before an index existed that index, on `colonne` ("A, B")
// in their order; a table that has it, lacks one of the columns or does not exist is left as it
// is, and another workstation creating it at the same moment is no failure. True when the index
// was missing. A `condizione` makes it a partial index of the rows that meet it. Runs outside any
// transaction. Its lock is waited for as conAttesaBreve says; while it is built the table can be
// read, and on SQLite writes to it wait. On PostgreSQL it is built concurrently, so writes go on;
// an unusable index a failed build left is dropped and built again.
bool aggiungiIndice(const QSqlDatabase& db, const QString& indice, const QString& tabella, const QString& colonne,
                    const QString& condizione = QString());
// Whether the index exists and can be used (on PostgreSQL not one a failed concurrent build left).
bool esisteIndice(const QSqlDatabase& db, const QString& indice);
// Runs corpo (a change of a table's structure, or a transaction that makes one) on db waiting for
// a lock another connection holds no longer than a moment (about a second), then puts the
// connection's own wait back. A change of structure waiting for its lock makes every later reader
// of the table wait behind it: so another workstation reading a list of that table, or saving,
// never freezes this one, nor this one all others. A lock not obtained in that time, or a deadlock
// the server broke by failing corpo, is thrown as a StrutturaOccupata (what corpo had done rolls back
// with its transaction); any other failure as it is.
void conAttesaBreve(const QSqlDatabase& db, const std::function<void()>& corpo);

// The transaction open on db as the server numbers it (PostgreSQL only: 0 on SQLite, whose
// commits never lose their answer). Taken inside a transaction, it tells afterwards, on any
// connection, whether that very transaction committed (esitoTransazione).
qlonglong transazioneCorrente(const QSqlDatabase& db);
// What became of a transaction numbered by transazioneCorrente: committed, rolled back (or cut off
// before its commit, or lost with a crash of the server before its number was logged), still under
// way on the server, or no longer known (too old).
enum class EsitoTransazione { Confermata, Annullata, InCorso, Ignoto };
EsitoTransazione esitoTransazione(const QSqlDatabase& db, qlonglong transazione);
// Whether the row of `tabella` whose `colonnaChiave` is `chiave` was last written by that very
// transaction (PostgreSQL's xmin of the row): a transaction number the server hands out again after a
// crash lost the first one can pass esitoTransazione, never this. False without the row, on SQLite.
bool scrittaDa(const QSqlDatabase& db, const QString& tabella, const QString& colonnaChiave,
               const QVariant& chiave, qlonglong transazione);

// Scratch (Temp_...) and print-list (Report_..., except Report_Default) tables of a company
// database, which each connection gets as private TEMP copies.
QStringList tabelleTemporanee(const QSqlDatabase& db);
void creaCopieTemporanee(const QSqlDatabase& db);
// Makes the TEMP table `nome` with `colonne` (type placeholders as in the schema scripts) when the
// connection has none by that name, with an index ix_<nome> on the columns `indice` when it names
// some; one look-up when it has.
void creaTemporanea(const QSqlDatabase& db, const QString& nome, const QString& colonne,
                    const QString& indice = {});

} // namespace Dialetto
