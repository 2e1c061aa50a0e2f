#pragma once

class QSqlDatabase;
class QString;

// The embedded engine's write-ahead log copied back into the database file on a thread of its
// own. SQLite runs that copy (a checkpoint) inside the commit that leaves the log at 1,000
// pages or more, so the save that happens to cross the mark waits for it; on a large company
// file a save of a few hundred rows over many items dirties that many index pages by itself,
// and every such save paid a checkpoint. Here the commit only asks for it: a background thread
// runs a passive checkpoint on a short-lived connection of its own, under the company file's
// shared lock (never while a restore or a removal holds it exclusively).
namespace CheckpointSfondo {

// Hands the log of this company connection to the background checkpoint, in place of the
// engine's own after-commit one. `db` is an open SQLite connection, `fileBlocco` the company
// file's lock file.
void affida(const QSqlDatabase& db, const QString& fileBlocco);

// Returns once no checkpoint is waiting or running (before a company file is closed for good,
// replaced or removed).
void attendi();

} // namespace CheckpointSfondo
