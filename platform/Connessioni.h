#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>

class ErroreApplicazione;
class ErroreDatabase;
class AttesaScaduta;
class EsitoIgnoto;
class Rifiuto;

// Connection kinds as the windows pass them.
enum Tipo_C { ACCESS = 0, SQLServer = 1, ODBC = 2 };

enum class Motore { SQLite, PostgreSQL };

// Named values bound to ":name" placeholders of a statement.
using Parametri = QVariantMap;

// The five connection fields every data operation reads.
struct ParametriConnessione {
    Tipo_C tipo = ACCESS;
    QString server;
    QString database;
    QString utente;
    QString password;
    // Tells apart two connections with the same fields in one process (a second
    // workstation in tests); not sent to the engine.
    QString postazione;
    // A company connection gets private copies of the scratch tables when it opens; the lists'
    // own connections, which never read them, go without.
    bool copieTemporanee = true;
    // A list's own connection: it keeps its cursor inside a transaction while the user reads the
    // list, so the server's bound on a session idle inside a transaction does not apply to it.
    bool elenco = false;

    // Which engine these fields lead to: the settings database and any "(local)" server
    // are embedded SQLite files, any other server is PostgreSQL.
    Motore motore() const;
    bool impostazioni() const { return tipo == ACCESS; }
    // A company database (not the settings file, not the server's administration database).
    bool aziendale() const;
    // Absolute path of the SQLite file these fields name (embedded engine only).
    QString fileSQLite() const;
    // Host and port of the PostgreSQL server ("HOST\INSTANCE", or "HOST:PORT\INSTANCE").
    QString hostPostgreSQL() const;
    int portaPostgreSQL() const;
    QString chiave() const;
};

struct pg_conn; // libpq's connection

// Open connections kept per (kind, server, database, user) and per thread, reused by every
// call: opening one per statement is too slow on a server.
namespace Connessioni {

// The bounds of every wait on a PostgreSQL server or on another workstation, in seconds, given to
// each connection as it opens (opzioniPostgreSQL):
// - an opening waits at most AttesaApertura for the server's answer;
// - a connection whose network dropped is found out by the connection itself, on both sides: data
//   sent and not acknowledged for AttesaRete, or no answer to the probes that start after
//   SondeDopo seconds of silence, SondeOgni seconds apart, SondeNumero of them;
// - the server ends a company session left inside a transaction with nothing to do for
//   AttesaTransazione (a workstation gone silent or cut off inside a save releases what it holds);
//   a list's own connection, whose transaction is the user reading the list, is not bounded so;
// - a statement of a company connection waits at most AttesaBlocco for a lock another
//   transaction holds: longer than AttesaTransazione, so a save behind a workstation gone silent
//   goes through once the server has ended it, and behind a save still at work it gives up.
// The embedded engine waits at most AttesaBloccoSQLite for another process's write lock.
constexpr int AttesaApertura = 10;
constexpr int AttesaRete = 10;
constexpr int SondeDopo = 4;
constexpr int SondeOgni = 2;
constexpr int SondeNumero = 3;
constexpr int AttesaTransazione = 10;
constexpr int AttesaBlocco = 20;
constexpr int AttesaBloccoSQLite = 15;

// Which connection the bounds are for: the program's own, or a client program's, whose side that
// sends the bulk of the data decides the bounds it may carry. A TCP user timeout ends a connection
// whose data is not acknowledged for the bound, but also one whose peer keeps its receive window
// shut that long (a reader that pauses: a backup written to a stalled USB stick, a server slow to
// take a restore in), so it goes only on the side that sends little.
enum class Programma {
    Nessuno,    // the program's own connections
    Copia,      // pg_dump: the server sends the company
    Ripristino, // pg_restore: the workstation sends the company
};

// The connection options (libpq's "keyword=value") that set those bounds on a PostgreSQL
// connection for p: the client's side (opening, network) and, in "options", the server's side (its
// probes of the workstation and, for a company connection, the idle transaction and the lock
// bounds). For a client program (pg_dump, pg_restore, which set their own idle and lock waits) the
// opening and network bounds only, without the user timeout of the side that receives the bulk:
// the server's on pg_dump's connection, the workstation's on pg_restore's.
QStringList opzioniPostgreSQL(const ParametriConnessione& p, Programma programma = Programma::Nessuno);

// Whether the PostgreSQL server of p accepts connections, asked without holding the thread that
// asks: a background check whose answer is read later (the re-read of a window after a failure).
// The check names the role and the database of p but sends no password: a server that asks for one
// is answering, and the check leaves at that request, which the server does not log; one that asks
// for none lets it in as it lets in the login of p. So it leaves no failed login in the server's log
// where the login of p would succeed.
class Sonda {
public:
    explicit Sonda(const ParametriConnessione& p);
    ~Sonda();
    Sonda(const Sonda&) = delete;
    Sonda& operator=(const Sonda&) = delete;
    // Whether the check has ended, and then whether the server answered.
    bool conclusa() const;
    bool risponde() const;
    // Waits at most `ms` milliseconds for the check to end; true when it has.
    bool attendi(int ms) const;

private:
    struct Stato;
    std::shared_ptr<Stato> m_stato;
    QString m_server; // host:port
};

// How the opening of a libpq connection, made off the program's own threads, ended.
enum class AperturaPQ {
    Aperta,
    NonRaggiunta, // no answer within the opening's bound, or a server that refuses for now
    Rifiutata,    // the server refused it with a code of its own (a login, a right)
};
// Drives the opening of `c` (started with PQconnectStartParams) for at most AttesaApertura seconds,
// stopping as not reached once `fermati` is set (looked at every 100 ms). A refusal whose code says
// "for now" (shutting down, starting up, the connection failed), or that has no code (the server was
// not reached), counts as not reached; `codice` gets the server's SQLSTATE of any refusal.
AperturaPQ concludiAperturaPQ(pg_conn* c, std::string& codice, const std::atomic<bool>* fermati = nullptr);

// One statement run off the asking thread on a PostgreSQL connection of its own for p (libpq's,
// with the bounds of opzioniPostgreSQL), tried at once and again every moment while the server does
// not answer (no connection, one that drops, a server starting up), for as long as `secondi` seconds
// from the start; each try waits at most an opening's bound and then the statement's. Its values
// are named ":name" in the text and bound, never written into it. Only the shared state outlives the
// asker: the statement goes on when the object goes, and nothing ever waits for it. Meant for a
// statement that can be run again without harm (the removal of a row of this workstation's own),
// since a connection that drops leaves the outcome of a try unknown. On another engine it ends at
// once, refused.
class IstruzioneInSfondo {
public:
    enum class Esito {
        InCorso,
        Eseguita,      // the server ran it
        SenzaRisposta, // no try reached the server in the time given
        Rifiutata,     // the server answered and refused it, or the login (codice() says why)
    };
    IstruzioneInSfondo(const ParametriConnessione& p, const QString& sql, const Parametri& valori,
                       int secondi);
    ~IstruzioneInSfondo();
    IstruzioneInSfondo(const IstruzioneInSfondo&) = delete;
    IstruzioneInSfondo& operator=(const IstruzioneInSfondo&) = delete;
    Esito esito() const;
    // The server's SQLSTATE of a refusal; empty otherwise.
    QString codice() const;

private:
    struct Stato;
    std::shared_ptr<Stato> m_stato;
};

// The open connection for these fields; opens it on first use. Throws ErroreDatabase when
// the engine refuses it. An open PostgreSQL connection whose keepalive probe is unanswered is left
// to the network's verdict first (attendiEsitoSonde); an opening to a server the network cut off is
// refused at once as out of reach while the network does not reach it (raggiungibileDopoCaduta).
QSqlDatabase apri(const ParametriConnessione& p);

// After a statement on this thread's PostgreSQL connection for these fields failed with `e`:
// true when the server dropped the connection (it said so, or it is gone) and no transaction is
// open on it; the connection is then closed, so the next apri opens it afresh.
bool riapriSeCaduta(const ParametriConnessione& p, const ErroreDatabase& e);

// True when this thread's PostgreSQL connection for p must be opened afresh before its next
// statement (none is open, or the server dropped it), so that statement may first wait for an
// opening; known without a round trip.
bool daRiaprire(const ParametriConnessione& p);

// The session of this thread's connection for p, opened as apri does (a connection the server or
// the network dropped is opened afresh first): a number that every opening of a connection changes,
// never handed out twice in the process. What a session holds by itself (the private copies of the
// scratch tables, and the rows written in them) goes with it: RigheTemporanee compares these numbers.
quint64 sessione(const ParametriConnessione& p);

// Closes and forgets this thread's connection for these fields.
void chiudi(const ParametriConnessione& p);
// Closes every connection to the named database, on any server of that engine.
void chiudiDatabase(const QString& database);
void chiudiTutte();

// The embedded engine's company lock: every open company connection holds a shared lock on
// "<file>.lock" beside the database file, and a restore or a delete takes it exclusively, so it
// never replaces or removes a file another workstation (process) has open. A connection that
// finds the lock taken exclusively waits for it (up to 30 seconds) and then opens the file that
// is there; when the company was removed meanwhile (the lock file it waited on is gone) it throws
// a Rifiuto "Il database non si trova sul server:" instead of creating an empty company. A lock is
// only held while its descriptor is the file at the path. PostgreSQL needs none: the server
// refuses to drop a database in use.
class UsoEsclusivo {
public:
    // Closes this process's connections to the database, then takes the lock; throws a
    // Rifiuto(intestazione, testo) when another connection holds it. Does nothing for a PostgreSQL
    // database.
    UsoEsclusivo(const ParametriConnessione& p, const QString& intestazione, const QString& testo);
    ~UsoEsclusivo();
    UsoEsclusivo(const UsoEsclusivo&) = delete;
    UsoEsclusivo& operator=(const UsoEsclusivo&) = delete;

    // Once the company's file is removed: removes the lock file too, still holding the lock, so no
    // connection waiting for it can open the company afterwards.
    void rimuoviFile();

private:
    QString m_file;
    int m_fd = -1;
};

// The text of that refusal, on both engines.
QString testoInUso();
// The heading of a save's refusal: "Non è possibile salvare a causa dei seguenti motivi:".
QString intestazioneMotivi();

// A server that cannot be reached (nothing listens on its port, an unknown host, no route, no
// answer within the timeout) is told as a ServerIrraggiungibile that names the server (host:port)
// and where it is set: the company's row in the settings database, or, for the administration's
// own database ("master"), the key Database/ServerPostgreSQL of the settings file. controllaAccesso
// tells it for a failed opening.
//
// PostgreSQL refusing the program's role: its login (SQLSTATE 28P01 or 28000, or no password where
// the server asks for one) or a right an operation needs (42501, such as creating databases). The
// user is told, as a Rifiuto, the server, the role and where its password is set (the key
// Database/PasswordSQL of Active/Corvella.ini; that it must be set, while it still holds the
// built-in value), in plain words: the server's own text, in its language, is not shown.
//
// A failed opening reaches the program without its SQLSTATE: controllaAccesso tries the login of
// p once more to learn it, throws the refusal when it is one, and otherwise returns (the caller
// reports its own error). apri does so for every connection; the administration does so when a
// client program (pg_dump, pg_restore) fails.
void controllaAccesso(const ParametriConnessione& p);
// Throws the ServerIrraggiungibile of the server of p, for a caller that found it out of reach by
// itself (the administration's watch of a link that dropped under pg_restore).
[[noreturn]] void serverIrraggiungibile(const ParametriConnessione& p);
// Checks, keeping no connection, that the database of p is there to be opened: on the embedded
// engine its file; on PostgreSQL that the server answers, accepts the login of p and holds the
// database. Throws the refusals above (a server that does not answer told as set in `origine`, the
// place the caller took it from), a Rifiuto "Il database non si trova sul server:" for a database
// that is not there, or the engine's error for any other failure of the opening.
void controllaDatabase(const ParametriConnessione& p, const QString& origine);
// A company database that is not there to be opened is told as a DatabaseAssente ("Il database non
// si trova sul server:"), naming the database and the server, and what to do: link the company
// again (it is on another server, or under another name) or restore it from a backup. On PostgreSQL
// a company connection's opening tells it (apri) when the server holds no database of that name; on
// the embedded engine an opening would create an empty file in place of the missing one, so the
// login asks first: controllaPresenza throws it when the file of a company is missing, and does
// nothing on PostgreSQL.
void controllaPresenza(const ParametriConnessione& p);
// Throws the refusal when a statement on the server of p failed for a missing right; otherwise returns.
void controllaDiritti(const ParametriConnessione& p, const ErroreApplicazione& e);

// Where a statement on db failed with `e` (Sql::lancia, the lists' own reads): when db is a
// PostgreSQL connection the server dropped (it said so, SQLSTATE 57P.. or 08..., or libpq found the
// connection broken: the server closed it or went away mid-statement, which leaves no SQLSTATE),
// marks `e` with the server, and whether the statement `sql` may have changed data outside any
// transaction (neither a read nor inside one: its outcome is unknown).
void notaInterruzione(const QSqlDatabase& db, ErroreDatabase& e, const QString& sql = {});
// True when the failure `e` of a statement on this thread's PostgreSQL connection for p shows the
// connection gone: it was found dropped when `e` was raised (notaInterruzione), the server said so
// (SQLSTATE 57P.. or 08...), or libpq finds it broken now (the server closed it, or its socket is
// closed), which Qt's driver then reports as a connection no longer open.
bool caduta(const ParametriConnessione& p, const ErroreDatabase& e);
// The plain refusal that tells a failure showing a PostgreSQL server gone, in place of the engine's
// text; none for any other failure. A statement on a dropped connection (notaInterruzione) is told,
// under "Il server PostgreSQL non risponde:", as the connection to the server interrupted, the
// operation not completed and nothing changed in the database (a read, or a transaction that
// rolled back), to be repeated when the server answers again; one that may have changed data
// outside any transaction as an outcome nobody knows, as an EsitoIgnoto. A ServerIrraggiungibile
// and an EsitoIgnoto are such refusals already.
std::optional<Rifiuto> rifiutoServer(const std::exception& e);
// A statement that waited its whole bound for a lock another transaction holds (PostgreSQL's
// lock_timeout, 55P03, or a deadlock it broke, 40P01; the embedded engine's busy file), told as an
// AttesaScaduta in place of the engine's text: during a save (Salvataggio), under the save's heading,
// that another workstation is saving the same data or the document's numbering, nothing was saved,
// the data stays in the window and the save can be repeated in a few moments; otherwise that the
// operation was not done and can be repeated. A deadlock the server broke (40P01) is told as what
// it is: another workstation or window was saving the same data at the same moment, the two waited
// for each other and the server stopped this one; nothing saved (or done), to be repeated. None for
// any other failure.
std::optional<AttesaScaduta> rifiutoBlocco(const std::exception& e);
// The plain refusal that tells a failure for a full disk (ErroreDatabase::discoPieno) in place of the
// engine's text; none for any other failure. During a save (Salvataggio), under the save's heading,
// that nothing was saved, the data stays in the window and it can be saved again once space is
// freed; otherwise that the operation was not completed and can be repeated once space is freed.
std::optional<Rifiuto> rifiutoDisco(const std::exception& e);
// True when this thread's PostgreSQL connection for p is open and the network has already ended it
// (its keepalives or its user timeout found the other side silent), found without sending anything:
// nothing sent on it would reach the server.
bool finitaDallaRete(const ParametriConnessione& p);
// When this thread's PostgreSQL connection for p has nothing sent and unacknowledged and a keepalive
// probe unanswered (the network silent since the connection's last answer), waits, sending nothing,
// until the probe is answered or the network's bound, counted from that last answer, ends the
// connection (finitaDallaRete then says so): a statement sent meanwhile would start the bound
// afresh, and wait it whole. The server's host answers the probes whatever the server does, so a
// slow server is never waited for so. At most until AttesaRete + SondeOgni + 1 seconds past the
// last answer; returns at once otherwise.
void attendiEsitoSonde(const ParametriConnessione& p);
// A connection the network ended (nothing came back from the server's host for AttesaRete seconds)
// leaves its server known as silent, until a connection to it opens again. Before an opening to a
// server so known, whether the network reaches it again: its name looked up afresh (waited for at
// most AttesaVerificaRete milliseconds, and otherwise left to libpq), then a bare TCP opening to
// every address the name gives now, sent afresh every moment and waited for AttesaVerificaRete
// milliseconds (the server's host answers it, accepting or refusing, however busy the server is;
// closed before any byte, which the server does not log). True for any other server (nothing to
// ask), when the lookup gives no address in time, and once an opening is answered (the mark then
// ends); false only when no address the name gives now answers. apri asks it before every opening,
// and refuses the server as out of reach at once when it is false. A Sonda that reaches the server
// also ends the mark.
constexpr int AttesaVerificaRete = 1500;
bool raggiungibileDopoCaduta(const ParametriConnessione& p);
// A save on p that failed with `e` because its server is out of reach, or dropped the connection
// before the commit was sent: throws one refusal saying so, that nothing was saved and that the
// save can be repeated (the same refusal again when `e` is one already). Otherwise returns (the
// caller reports `e`).
void controllaSalvataggio(const ParametriConnessione& p, const std::exception& e);
// What a failure `e` of an operation on p says of its PostgreSQL server, in plain words: out of
// reach, or the connection dropped `quando` (the moment, as "durante il salvataggio"); empty for any
// other failure, on any other engine, and for a commit left without answer.
QString causaInterruzione(const ParametriConnessione& p, const std::exception& e, const QString& quando);
// The same for an abandoned edit ("Annulla", a confirmed close) whose steps in the database
// failed with `e`: throws one refusal saying that the edit was not abandoned, that the window stays
// in edit mode and that the abandon can be repeated. Otherwise returns.
void controllaAbbandono(const ParametriConnessione& p, const std::exception& e);
// Throws the EsitoIgnoto of a commit on p whose connection dropped before its answer; `transazione`,
// the server's number of the transaction (0 when not taken), goes with it.
[[noreturn]] void lanciaEsitoIgnoto(const ParametriConnessione& p, qlonglong transazione = 0);
// The EsitoIgnoto of a record window's save whose commit lost its answer, numbered `transazione`:
// the window asks the server at the next "Salva" whether it was recorded, and says so.
EsitoIgnoto esitoIgnotoSalvataggio(const ParametriConnessione& p, qlonglong transazione);

// A save under way on p on this thread (a record window's "Salva"), until its transaction commits.
// The first failure of any of its steps that shows the server out of reach or the connection
// dropped (controllaSalvataggio), or a commit left without answer (EsitoIgnoto), stops it: the
// steps' traps keep it instead of showing it (trattieni), and every later opening of p for the save
// is refused with it, so no further step reaches the database and no other box reports it; the
// save tells it once, when it ends. Once the save's transaction has committed, failures are
// reported as usual.
class Salvataggio {
public:
    explicit Salvataggio(const ParametriConnessione& p);
    ~Salvataggio();
    Salvataggio(const Salvataggio&) = delete;
    Salvataggio& operator=(const Salvataggio&) = delete;

    // Whether a save is under way on this thread and has not committed yet.
    static bool inCorso();
    // The refusal that stopped the save (a ServerIrraggiungibile or an EsitoIgnoto); null while none.
    std::exception_ptr interruzione() const { return m_interruzione; }
    // For the traps: true when `e` stops the save under way on this thread, which keeps it (the
    // first one); the caller then shows nothing.
    static bool trattieni(const std::exception& e);

private:
    friend QSqlDatabase apri(const ParametriConnessione& p);
    friend void transazioneConfermata(const QString& nomeConnessione);
    ParametriConnessione m_parametri;
    QString m_nome;
    bool m_confermato = false;
    std::exception_ptr m_interruzione;
    Salvataggio* m_precedente;
};

// Called by Transazione once the outermost transaction of a connection has committed.
void transazioneConfermata(const QString& nomeConnessione);

// The user's action under way on this thread: what the outermost procedure run under the error
// trap at the current event loop level does (ErroreTrappola marks it), including the pending events
// its own steps let run; a modal window's own actions, run by the modal window's event loop, are
// actions of their own. Once the traps have told a failure that shows a PostgreSQL server gone
// (rifiutoServer), the later ones of the action are not told again, and every later opening of a
// PostgreSQL connection in it is refused with that failure: the rest of the action goes no further,
// and the next action opens the connection afresh. A full disk (rifiutoDisco) is told once in the
// action too.
namespace Azione {
// The trap's outermost procedure starts and ends; they nest.
void entra();
void esce();
// For the traps: true when `e` shows a server gone, or a full disk, and the action has told one
// already (the caller then shows nothing).
bool giaDetta(const std::exception& e);
// For the traps, once `e` is told: an action under way that `e` shows a server gone for stops
// there; one that `e` shows a full disk for tells it no more.
void detta(const std::exception& e);
} // namespace Azione

// Nesting depth of the open transaction of a connection (used by Transazione).
int& profonditaTransazione(const QString& nomeConnessione);
bool& transazioneFallita(const QString& nomeConnessione);

} // namespace Connessioni
