#pragma once

#include "Connessioni.h"

#include <QDeadlineTimer>
#include <QStringList>

#include <chrono>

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

// Brings a company created by an earlier version of the program up to the columns, triggers and
// indexes added to the schema scripts since. The missing footer columns are added, empty (see
// Dialetto::aggiungiColonna), alone in one short transaction; so are the stock rows' movement
// date and load mark (MAG_Rows.DataMov, CaricoFornitore) and the triggers that keep them, in
// another. Then, for `durata` at most,
// the older rows are filled in short batches (riempiIvaSpese, riempiDataMovimenti); then each
// index missing is added (Dialetto::aggiungiIndice), and, for each filling done, the partial
// index of the rows still to fill, which lets later logins find them without reading the table.
// Runs when the login opens the company and on a restored copy before it takes the company's
// place; a table the database lacks is left alone. Another workstation holding one of the tables
// (a list of its documents open, a save) is waited for a moment only: for the columns nothing is
// then changed and StrutturaOccupata is thrown; the filling and an index are left to a later run,
// since the company reads right without them.
void aggiorna(const ParametriConnessione& p, std::chrono::milliseconds durata = std::chrono::milliseconds(2500));

// Fills CodIVASpese and PercIVASpese of the footer table `piede` (VEN_Footer or ACQ_Footer) on
// the documents saved without them (both NULL: before those columns existed, or by an earlier
// version since) that have collection or shipping costs, with the code and rate their totals show
// the costs were charged at (IvaSpese::dalleTotali): a document's re-save, reprint and VAT
// registers then keep its amounts. In batches of about `perVolta` such footers by key, each its
// own transaction whose locks are waited for a moment only (Dialetto::conAttesaBreve, which throws
// StrutturaOccupata: the batches done stay, a later run goes on); no batch starts after
// `scadenza`. True when no such footer is left; a database without the tables and columns it
// reads is left as it is (false).
bool riempiIvaSpese(const ParametriConnessione& p, const QString& piede, int perVolta = 1000,
                    const QDeadlineTimer& scadenza = QDeadlineTimer(QDeadlineTimer::Forever));

// Fills MAG_Rows.DataMov with its head's date and MAG_Rows.CaricoFornitore with whether its head is
// a load from a party on the rows not worked out yet (CaricoFornitore NULL), as riempiIvaSpese its
// footers: in batches of the rows of about `perVolta` movements by IDMovMag, each its own short
// transaction, none started after `scadenza`. True when no such row is left.
bool riempiDataMovimenti(const ParametriConnessione& p, int perVolta = 1000,
                         const QDeadlineTimer& scadenza = QDeadlineTimer(QDeadlineTimer::Forever));

// Removes a company database (file or PostgreSQL database); closes its connections first.
void elimina(const ParametriConnessione& p);

// Runs a statement on the administration database of p's PostgreSQL server (creating, renaming
// and dropping databases); the server refusing the role a right it needs is told as
// Connessioni::controllaDiritti says.
void eseguiSulServer(const ParametriConnessione& p, const QString& sql);

// The schema scripts, in the order they run (built into the program).
QStringList scriptSchema();

} // namespace CreazioneDatabase
