#pragma once

#include "Connessioni.h"

#include <QSqlDatabase>
#include <QStringList>

// The versions of the records a save checks (the column Versione of the parties, the basic tables,
// the items, the documents' and movements' heads, the journal entries): one counter for the whole
// company that only goes up, and every write of such a row, INSERT or UPDATE, by any statement of
// this program, of an earlier version or of anything else, gives the row the counter's next value.
// A version is thus never handed out twice: a record deleted and made again under the same code, or
// written by a statement that does not name the column, never shows a version an edit read before.
// The database does it: PostgreSQL with the sequence versioni_record and a row trigger tr_versione
// (BEFORE INSERT OR UPDATE) on each table; SQLite with the one row of ContatoreVersioni and two
// triggers per table (AFTER INSERT, AFTER UPDATE) that move it and write it on the row by rowid (an
// INSERT moves it twice: the first trigger's UPDATE fires the second). The one exception is the row
// of a reservation (a key-only row inserted with its RiservataDa mark, Riservazioni): its key comes
// fresh from a counter that never hands one out twice, so no edit ever read a version of it, and it
// starts at 0, which a workstation of an earlier version reserving a key checks at its save; its
// first save moves it. Whoever needs the version a write gave reads it back inside the same
// transaction.
namespace VersioniRecord {

// The tables that have the column Versione and lack their triggers: none when the company has the
// counter, which is made with all of them (one look at the catalogue); otherwise read from it.
QStringList mancanti(const QSqlDatabase& db);

// Makes the counter, when missing, and the triggers of the tables `mancanti` names, inside the
// caller's transaction; then starts the counter past the highest version any row holds (never moving
// it back), so no version handed out from now on equals one an edit open on a workstation of an
// earlier version read. The tables' locks are the caller's to bound (Dialetto::conAttesaBreve): the
// triggers' making waits for saves under way on the tables, never for their readers.
void crea(const QSqlDatabase& db, const QStringList& tabelle);

// The version the row of `tabella` whose `colonnaChiave` is `chiave` holds; -1 without the row.
qlonglong leggi(const QSqlDatabase& db, const QString& tabella, const QString& colonnaChiave,
                const QVariant& chiave);

} // namespace VersioniRecord
