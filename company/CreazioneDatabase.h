#pragma once

#include "Connessioni.h"
#include "Errori.h"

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
// database, ErroreDatabase on an engine failure (nothing is left behind on failure). Keeps no
// connection to the new database.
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
// indexes added to the schema scripts since. One workstation at a time (TurnoAggiornamento): while
// another one updates the company this one waits a moment, then opens the company as it is when it
// has the columns this version writes, and throws AggiornamentoInCorso when it lacks them. The
// missing footer columns are added, empty (see Dialetto::aggiungiColonna), alone in one short
// transaction; so are the stock rows' movement date and load mark (MAG_Rows.DataMov,
// CaricoFornitore) and the triggers that keep them, in another; the records' versions' counter and
// triggers (VersioniRecord), which the company is never opened without, in a third. Then, for
// `durata` at most, the
// indexes that need no filling are added (Dialetto::aggiungiIndice) and the older rows are filled
// in short batches (riempiIvaSpese, riempiDataMovimenti), each filling going on from where the
// last login left it; once a table is filled, its indexes on the filled column follow (at the next
// login when this one spent a fifth of `durata` filling it), among them the partial index of the
// rows still to fill, which lets later logins find them without reading the table. Runs when the
// login opens the company and on a restored copy before it takes the company's place; a table the
// database lacks is left alone. Another workstation holding one of the tables (a list of its documents open,
// a save) is waited for a moment only: for the columns nothing is then changed and
// StrutturaOccupata is thrown; the filling and an index are left to a later run, since the company
// reads right without them.
void aggiorna(const ParametriConnessione& p,
              std::chrono::milliseconds durata = std::chrono::milliseconds(2500));

// Another workstation is updating the company (aggiorna) and it still lacks the columns this
// version writes: it cannot be opened yet. Nothing was changed.
class AggiornamentoInCorso : public StrutturaOccupata {
public:
    using StrutturaOccupata::StrutturaOccupata;
};

// A company's update is made by one workstation at a time. On PostgreSQL this holds the server's
// lock of the company's update (an advisory lock of the session on p, the one a workstation's
// connection to that database), asked for during `attesa` at most; the connection keeps it until
// the object goes. On SQLite each step of the update takes the file's write lock, which already
// keeps two workstations' steps apart: nothing is held, and the turn is always had.
class TurnoAggiornamento {
public:
    TurnoAggiornamento(const ParametriConnessione& p, std::chrono::milliseconds attesa);
    ~TurnoAggiornamento();
    TurnoAggiornamento(const TurnoAggiornamento&) = delete;
    TurnoAggiornamento& operator=(const TurnoAggiornamento&) = delete;
    // False when another workstation kept the turn for all of `attesa`.
    bool ottenuto() const;

private:
    ParametriConnessione m_p;
    bool m_preso = false;
};

// Fills CodIVASpese and PercIVASpese of the footer table `piede` (VEN_Footer or ACQ_Footer) on
// the documents saved without them (both NULL: before those columns existed, or by an earlier
// version since) that have collection or shipping costs, with the code and rate their totals show
// the costs were charged at (IvaSpese::dalleTotali): a document's re-save, reprint and VAT
// registers then keep its amounts. Until the table has been walked once, in ranges of its key
// going on from the last range a run filled (kept in the company, table StatoRiempimenti): the first
// range of a run holds about `perVolta` footers, each next one as many as fill in about a quarter
// of a second; no range is read twice. Afterwards the footers written empty since are found by the
// partial index of those still to fill (once aggiorna has built it), in batches of about
// `perVolta`. Each batch is its own transaction whose locks are waited for a moment only
// (Dialetto::conAttesaBreve, which throws StrutturaOccupata: the batches done stay, a later run
// goes on); no batch but the first starts after `scadenza`. True when the walk is over; a database
// without the tables and columns it reads is left as it is (false).
bool riempiIvaSpese(const ParametriConnessione& p, const QString& piede, int perVolta = 1000,
                    const QDeadlineTimer& scadenza = QDeadlineTimer(QDeadlineTimer::Forever));

// Fills MAG_Rows.DataMov with its head's date and MAG_Rows.CaricoFornitore with whether its head is
// a load from a party on the rows not worked out yet (CaricoFornitore NULL), as riempiIvaSpese its
// footers: ranges of IDMovMag (the first of about `perVolta` movements), each its own short
// transaction, none but the first started after `scadenza`. True when the walk is over.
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
