#pragma once

#include "Connessioni.h"

#include <QSqlDatabase>
#include <QStringList>

// The versions of the records a save checks (the column Versione of the parties, the basic tables,
// the items, the documents' and movements' heads, the journal entries): one counter for the whole
// company that only goes up, and every write of such a row that changes what a window of that record
// shows or writes, by any statement of this program, of an earlier version or of anything else, gives
// the row the counter's next value. A version is thus never handed out twice: a record deleted and made
// again under the same code, or written by a statement that does not name the column, never shows a
// version an edit read before. An INSERT always takes a new one; an UPDATE takes one when it names the
// column with another value (`Versione = Versione + 1`: a change the row does not hold itself, as a
// document's carried quantities or row notes) or changes the value of any other column but those no
// window shows or writes (colonneLibere: an item's last supplier, a party's role flags); otherwise the
// row keeps its version, and no edit of it is refused for that write. Values compare exactly (a change
// of case is a change).
// The database does it: PostgreSQL with the sequence versioni_record and a row trigger tr_versione
// (BEFORE INSERT OR UPDATE) on each table, whose function compares the row before and after as text;
// SQLite with the one row of ContatoreVersioni and two triggers per table (AFTER INSERT, AFTER UPDATE
// WHEN a column changed) that move it and write it on the row by rowid (an INSERT moves it twice: the
// first trigger's UPDATE fires the second). The one exception is the row of a reservation (a key-only
// row inserted with its RiservataDa mark, Riservazioni): its key comes fresh from a counter that never
// hands one out twice, so no edit ever read a version of it, and it starts at 0, which a workstation
// of an earlier version reserving a key checks at its save; its first save moves it. Whoever needs the
// version a write gave reads it back inside the same transaction.
namespace VersioniRecord {

// The columns of `tabella` that no window of its records shows or writes, written by other steps
// (an item's last supplier, by a received invoice; a party's role flags, by the other role's
// windows): a change of them alone moves no version.
QStringList colonneLibere(const QString& tabella);

// What the company lacks of the versions as this program keeps them.
struct Mancanze {
    bool contatore = false; // the counter, and with it every trigger
    bool regola = false;    // PostgreSQL: the triggers' functions as this program writes them
    QStringList tabelle;    // the tables whose triggers are missing or, on SQLite, an earlier version's
    bool nessuna() const { return !contatore && !regola && tabelle.isEmpty(); }
};

// One look at the catalogue on PostgreSQL (the counter and the functions' text); on SQLite the
// triggers' text of each table with the column Versione, against what this program makes.
Mancanze mancanti(const QSqlDatabase& db);

// Makes what `mancanze` names inside the caller's transaction: the counter, when missing, the
// functions, and the triggers of the tables named; a counter made here starts past the highest
// version any row holds, so no version handed out from now on equals one an edit open on a
// workstation of an earlier version read. The tables' locks are the caller's to bound
// (Dialetto::conAttesaBreve): making a trigger waits for saves under way on its table, never for
// its readers; replacing the functions waits for neither.
void crea(const QSqlDatabase& db, const Mancanze& mancanze);

// The version the row of `tabella` whose `colonnaChiave` is `chiave` holds; -1 without the row.
qlonglong leggi(const QSqlDatabase& db, const QString& tabella, const QString& colonnaChiave,
                const QVariant& chiave);

} // namespace VersioniRecord
