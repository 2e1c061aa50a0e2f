#pragma once

#include "Connessioni.h"

#include <QString>
#include <QStringList>

// Administration of company databases on both engines: the instances this installation can
// reach, creation, backup, restore and removal.
//
// Embedded engine (server "(local)\..."): a company database is the file Data/<name>.sqlite;
// a backup is a copy taken with SQLite's online backup. PostgreSQL: a backup is a pg_dump
// archive (custom format), restored with pg_restore; both programs are started without a
// shell, the password passed in their environment.
//
// Every function checks the database name against CreazioneDatabase::nomeValido before it
// reaches any statement, file name or program argument, and throws ErroreApplicazione
// (ErroreDatabase for an engine failure).
namespace AmministrazioneDatabase {

// The embedded engine's instance.
QString serverLocale();
// PostgreSQL servers of the settings file (key Database/ServerPostgreSQL, a comma-separated
// list of "HOST[:PORT][\INSTANCE]").
QStringList serverPostgreSQL();
// Every instance: the embedded engine first, then the PostgreSQL servers.
QStringList istanze();

// Folders of the program: Data/ (company files) and Backup/ (default backup folder).
QString cartellaDati();
QString cartellaBackup();
// Absolute paths of the files of a folder whose name ends in "bak" (lower case), by name.
QStringList fileBackup(const QString& cartella);

// Throws ErroreApplicazione when the name is not one the program accepts.
void controllaNome(const QString& nome);

// True when the company database named by p exists on its server.
bool esiste(const ParametriConnessione& p);

// Creates the company database p.database with the full schema (CreazioneDatabase::crea).
void crea(const ParametriConnessione& p);

// Writes the backup of p.database to <cartella>/<database>.bak and returns its path. An
// earlier backup of the same database there is replaced only once the new one is complete; a failure
// says that the backup was not made and that the earlier file, when there is one, is as it was.
// PostgreSQL: a server that stops answering under pg_dump (the network dropped) is told as a
// ServerIrraggiungibile in the company's name; pg_dump's session, which the server keeps meanwhile,
// is ended from a thread of its own once the server answers again.
QString backup(const ParametriConnessione& p, const QString& cartella);

enum class Destinazione {
    Nuovo,    // the database must not exist yet; it is created from the backup
    Esistente // the database must exist; its content is replaced by the backup's
};

// Restores the backup file into p.database. The backup is first restored under a temporary
// name and checked (it opens and holds the company tables); only then does it take the
// database's place, so a damaged or foreign file leaves the existing database as it was.
// PostgreSQL: a server that stops answering before the end (the network dropped under pg_restore,
// found by a watch of the link) is told as a ServerIrraggiungibile in the company's name, saying that
// the company was not created or not changed; the temporary database, out of reach, is dropped from
// a thread of its own once the server answers again. A connection that drops after the last step's
// commit was sent is told as an EsitoIgnoto. Each restore first drops what earlier restores of the
// company left on the server (as backup and elimina do), never a temporary database another
// workstation's restore is at work on.
void ripristina(const ParametriConnessione& p, const QString& fileBackup, Destinazione destinazione);

// The operations refused while another workstation has the company open. The refusal is a Rifiuto
// under "Non è possibile effettuare il Restore:" or "Impossibile eliminare": "Il database è in uso
// da altre postazioni." and what to do (leave the company on the other workstations, then repeat).
enum class Operazione { Restore, Eliminazione };

// Throws that refusal when another workstation has the company database p.database open
// (embedded engine: holds its lock; PostgreSQL: a connection to it); this process's own
// connections to it are closed first. Takes a moment, so a restore is refused before any work;
// what it finds may change right after.
void controllaNonInUso(const ParametriConnessione& p, Operazione operazione);

// Removes the company database p.database from its server, and on the embedded engine its lock
// file once the database file is gone; refuses while another workstation has it open. False when
// the database was no longer on its server: nothing is removed then, but on the embedded engine the
// lock file left beside the missing file (no empty database file is made to find that out).
bool elimina(const ParametriConnessione& p);

} // namespace AmministrazioneDatabase
