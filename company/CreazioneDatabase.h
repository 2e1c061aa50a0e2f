#pragma once

#include "Connessioni.h"

#include <QStringList>

// Creation of a company database with its full schema and the data a new company starts
// with: an embedded SQLite file Data/<name>.sqlite, or a PostgreSQL database (with citext).
namespace CreazioneDatabase {

// A database name the program accepts: letters, digits and "_", starting with a letter.
bool nomeValido(const QString& nome);

// True when the company database named by the fields already exists.
bool esiste(const ParametriConnessione& p);

// Creates the database named by p.database on p's engine and runs the schema scripts and
// the seed in one transaction. Throws ErroreApplicazione on an invalid name or an existing
// database, ErroreDatabase on an engine failure (nothing is left behind on failure).
void crea(const ParametriConnessione& p);

// Fills the VAT codes, units of measure and transport reasons a new company usually needs, as
// ordinary rows the user may change or delete; codes already there are left as they are. Runs
// in one transaction on the company named by p.
void tabelleDiBase(const ParametriConnessione& p);

// Gives a company that has no name yet the demo company's name, address and VAT number, and the
// VAT code "22" for its collection costs and stamp duty when the company has that code. A company
// that has a name keeps what it holds. Runs in one transaction on the company named by p.
void datiDimostrativi(const ParametriConnessione& p);

// Brings a company created by an earlier version of the program up to the columns and indexes
// added to the schema scripts since: the columns missing are added, empty (see
// Dialetto::aggiungiColonna), all in one transaction, then each index missing
// (Dialetto::aggiungiIndice). A footer that has just been given PercIVASpese has its older
// documents' costs code filled in the same transaction (riempiIvaSpese). Stock rows without the
// movement's date (MAG_Rows.DataMov) get it, filled from the heads, with the triggers that keep
// it, in a transaction of their own. Runs when the login opens the company and on a restored copy before
// it takes the company's place; a table the database lacks is left alone. Another workstation
// holding one of the tables (a list of its documents open, a save) is waited for a moment only:
// for the columns nothing is then changed and StrutturaOccupata is thrown; an index is left to a
// later run, since the company works without it.
void aggiorna(const ParametriConnessione& p);

// Fills CodIVASpese and PercIVASpese of the footer table `piede` (VEN_Footer or ACQ_Footer) on
// the documents saved before those columns existed (both NULL) that have collection or shipping
// costs, from what their totals already hold: the head's VAT less its rows' VAT per code is the
// VAT the costs were charged, and the one VAT code whose rate gives it is theirs. A document
// whose totals fit no code, or several, keeps NULL (its costs follow CodIVABolli at its next
// save). A database without the tables and columns it reads is left as it is. One statement over
// the whole table on db's connection, in whatever transaction the caller has open (none of its
// own).
void riempiIvaSpese(const QSqlDatabase& db, const QString& piede);

// Removes a company database (file or PostgreSQL database); closes its connections first.
void elimina(const ParametriConnessione& p);

// Runs a statement on the administration database of p's PostgreSQL server (creating, renaming
// and dropping databases); the server refusing the role a right it needs is told as
// Connessioni::controllaDiritti says.
void eseguiSulServer(const ParametriConnessione& p, const QString& sql);

// The schema scripts, in the order they run (built into the program).
QStringList scriptSchema();

} // namespace CreazioneDatabase
