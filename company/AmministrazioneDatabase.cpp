#include "AmministrazioneDatabase.h"

#include "Connessioni.h"
#include "CreazioneDatabase.h"
#include "Dialetto.h"
#include "Errori.h"
#include "Impostazioni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace AmministrazioneDatabase {

namespace {

constexpr int ErroreNome = 5;
constexpr int ErroreNonTrovato = 53;
constexpr int ErroreEsiste = 58;
constexpr int ErroreFile = 75;
constexpr int ErroreBackup = 3013;

// Tables every company database holds; a restored copy without them is not a company backup.
const QStringList& tabelleAziendali() {
    static const QStringList t{QStringLiteral("TAB_Anagrafiche"),  QStringLiteral("TAB_AnagClienti"),
                               QStringLiteral("TAB_IVA"),          QStringLiteral("TAB_ParametriAzienda"),
                               QStringLiteral("TAB_Numerazioni"),  QStringLiteral("VEN_Head"),
                               QStringLiteral("VEN_Rows"),         QStringLiteral("ACQ_Head"),
                               QStringLiteral("MAG_AnagArticoli"), QStringLiteral("MAG_Head"),
                               QStringLiteral("Scadenze"),         QStringLiteral("PrimaNota_Head")};
    return t;
}

QString testoErrore(const std::exception& e) {
    if (const auto* a = dynamic_cast<const ErroreApplicazione*>(&e))
        return a->testo();
    return QString::fromLocal8Bit(e.what());
}

ParametriConnessione conNome(const ParametriConnessione& p, const QString& nome) {
    ParametriConnessione c = p;
    c.database = nome;
    return c;
}

QString intestazione(Operazione o) {
    return o == Operazione::Restore ? QStringLiteral("Non è possibile effettuare il Restore:")
                                    : QStringLiteral("Impossibile eliminare");
}

// The connection to the server's administration database ("master") that an operation opens is
// closed when the outermost operation on this thread ends, after a failure too: no window leaves a
// connection to the server behind.
class SulServer {
public:
    explicit SulServer(const ParametriConnessione& p) : m_server(conNome(p, QStringLiteral("master"))) {
        ++t_profondita;
    }
    ~SulServer() {
        if (--t_profondita == 0)
            Connessioni::chiudi(m_server);
    }
    SulServer(const SulServer&) = delete;
    SulServer& operator=(const SulServer&) = delete;

private:
    ParametriConnessione m_server;
    static thread_local int t_profondita;
};
thread_local int SulServer::t_profondita = 0;

// The refusal of an operation on a company other workstations have open, with what to do there.
Rifiuto inUso(Operazione o) {
    return Rifiuto(
        intestazione(o),
        Connessioni::testoInUso() +
            QStringLiteral("\r\nNelle altre postazioni uscire da questa ditta (chiudere il programma "
                           "oppure accedere a un'altra ditta), poi ripetere %1.")
                .arg(o == Operazione::Restore ? QStringLiteral("il restore")
                                              : QStringLiteral("l'eliminazione")));
}

// The company lock of the embedded engine for the operation, refused as inUso tells.
class UsoPer : public Connessioni::UsoEsclusivo {
public:
    UsoPer(const ParametriConnessione& p, Operazione o)
        : UsoEsclusivo(p, inUso(o).intestazione(), inUso(o).testo()) {}
};

// A name for a database set aside for a while: it tells which company it belongs to, passes
// nomeValido and never collides with a company.
QString nomeTemporaneo(const QString& prefisso, const QString& database) {
    return QStringLiteral("%1_%2_%3")
        .arg(prefisso, database.left(24), QUuid::createUuid().toString(QUuid::Id128).left(12));
}

void rinomina(const QString& da, const QString& a) {
    // rename() replaces the destination in one step.
    if (std::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) != 0)
        throw ErroreApplicazione(ErroreFile, QStringLiteral("Path/File access error: %1 (%2)")
                                                 .arg(a, QString::fromLocal8Bit(std::strerror(errno))));
}

void rimuoviFileSQLite(const QString& file) {
    QFile::remove(file + QStringLiteral(".lock"));
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    QFile::remove(file);
}

// ---- SQLite files, through the engine's own interface (online backup) ----

// A result code of the engine in plain Italian (its own texts are English).
QString testoSQLite(int codice) {
    switch (codice & 0xff) {
    case SQLITE_CANTOPEN:
        return QStringLiteral("impossibile aprire o creare il file");
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return QStringLiteral("il file non può essere scritto");
    case SQLITE_FULL:
        return QStringLiteral("il disco è pieno");
    case SQLITE_NOTADB:
        return QStringLiteral("il file non è un database");
    case SQLITE_CORRUPT:
        return QStringLiteral("il file è danneggiato");
    case SQLITE_IOERR:
        return QStringLiteral("errore di lettura o scrittura sul disco");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("il database è occupato");
    case SQLITE_NOMEM:
        return QStringLiteral("memoria insufficiente");
    default:
        return QStringLiteral("errore %1 del motore SQLite").arg(codice);
    }
}

class FileSQLite {
public:
    // A database file opened for reading only, without locks or journals of its own: a
    // backup file is read exactly as it is.
    static FileSQLite lettura(const QString& percorso) {
        const QByteArray uri =
            QUrl::fromLocalFile(QFileInfo(percorso).absoluteFilePath()).toEncoded() + "?immutable=1";
        return FileSQLite(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    // A database file opened for writing; its commits reach the disk before they return, as
    // the company connections' do, whatever the engine's build default.
    static FileSQLite scrittura(const QString& percorso, bool crea) {
        FileSQLite f(QFile::encodeName(percorso), SQLITE_OPEN_READWRITE | (crea ? SQLITE_OPEN_CREATE : 0));
        f.esegui("PRAGMA synchronous=FULL");
        return f;
    }
    FileSQLite(FileSQLite&& a) noexcept : m_h(std::exchange(a.m_h, nullptr)) {}
    FileSQLite(const FileSQLite&) = delete;
    FileSQLite& operator=(const FileSQLite&) = delete;
    ~FileSQLite() {
        if (m_h)
            sqlite3_close_v2(m_h);
    }
    sqlite3* h() const { return m_h; }

    [[noreturn]] void lancia(int codice) const {
        if (m_h)
            codice = sqlite3_extended_errcode(m_h);
        throw ErroreDatabase(codice, testoSQLite(codice), QString::number(codice));
    }
    void esegui(const char* sql) const {
        const int rc = sqlite3_exec(m_h, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            lancia(rc);
    }
    // First column of the first row of a fixed statement.
    QString valore(const char* sql) const {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(m_h, sql, -1, &st, nullptr);
        if (rc != SQLITE_OK)
            lancia(rc);
        rc = sqlite3_step(st);
        QString v;
        if (rc == SQLITE_ROW)
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            lancia(rc);
        return v;
    }

private:
    FileSQLite(const QByteArray& nome, int flags) {
        const int rc = sqlite3_open_v2(nome.constData(), &m_h, flags, nullptr);
        if (rc != SQLITE_OK)
            lancia(rc);
        sqlite3_busy_timeout(m_h, 15000);
    }
    sqlite3* m_h = nullptr;
};

// Copies the whole database da into a, as one consistent snapshot of da.
void copiaSQLite(const FileSQLite& da, const FileSQLite& a) {
    sqlite3_backup* b = sqlite3_backup_init(a.h(), "main", da.h(), "main");
    if (!b)
        a.lancia(sqlite3_errcode(a.h()));
    int rc = SQLITE_OK;
    for (int tentativi = 0; tentativi < 300; ++tentativi) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(50);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw ErroreDatabase(rc, testoSQLite(rc), QString::number(rc));
}

// ---- PostgreSQL client programs ----

QString programmaPostgreSQL(const QString& nome) {
    QString percorso = QStandardPaths::findExecutable(nome);
    if (percorso.isEmpty()) {
        QStringList versioni =
            QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCollator c;
        c.setNumericMode(true);
        std::sort(versioni.begin(), versioni.end(),
                  [&c](const QString& x, const QString& y) { return c.compare(x, y) > 0; });
        for (const QString& v : versioni) {
            const QString p = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, nome);
            if (QFileInfo(p).isExecutable()) {
                percorso = p;
                break;
            }
        }
    }
    if (percorso.isEmpty())
        throw ErroreApplicazione(
            ErroreNonTrovato,
            QStringLiteral("Programma %1 non trovato: installare il client PostgreSQL.").arg(nome));
    return percorso;
}

// Connection options of the client programs, each one a single "--option=value" argument.
QStringList opzioniConnessione(const ParametriConnessione& p) {
    QStringList a{QStringLiteral("--no-password"), QStringLiteral("--host=") + p.hostPostgreSQL(),
                  QStringLiteral("--port=") + QString::number(p.portaPostgreSQL())};
    if (!p.utente.isEmpty())
        a << QStringLiteral("--username=") + p.utente;
    return a;
}

// A value of a connection string, quoted.
QString valoreConnessione(QString valore) {
    valore.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + valore + QLatin1Char('\'');
}

// The database a client program works on, as a connection string that carries the program's own
// bounds on the opening and on a network that drops (the program sets its own idle and lock waits),
// as they suit the side that sends the company (Connessioni::Programma), and, when given, the name
// its session shows on the server (`sessione`, its application name).
QString baseDati(const ParametriConnessione& p, const QString& database, Connessioni::Programma programma,
                 const QString& sessione = {}) {
    QString a = QStringLiteral("--dbname=dbname=%1 ").arg(valoreConnessione(database));
    if (!sessione.isEmpty())
        a += QStringLiteral("application_name=%1 ").arg(valoreConnessione(sessione));
    return a + Connessioni::opzioniPostgreSQL(p, programma).join(QLatin1Char(' '));
}

// How long the link to the server may give no answer while pg_restore streams the company to it
// before the restore is taken as lost: longer than the server needs to end that session on its side
// (its probes and user timeout, AttesaRete), so a link that comes back sooner is not given up.
constexpr int SenzaCollegamento = Connessioni::AttesaRete + 5;

QString indirizzo(const ParametriConnessione& p) {
    return QStringLiteral("%1:%2").arg(p.hostPostgreSQL()).arg(p.portaPostgreSQL());
}

// The link to the server of p: its address is looked up once, while the server answers (a later
// lookup could itself wait on the network that dropped).
class Collegamento {
public:
    explicit Collegamento(const ParametriConnessione& p) {
        addrinfo richiesta{};
        richiesta.ai_socktype = SOCK_STREAM;
        addrinfo* trovati = nullptr;
        if (::getaddrinfo(p.hostPostgreSQL().toUtf8().constData(),
                          QByteArray::number(p.portaPostgreSQL()).constData(), &richiesta, &trovati) != 0 ||
            !trovati)
            return;
        std::memcpy(&m_indirizzo, trovati->ai_addr, trovati->ai_addrlen);
        m_lunghezza = trovati->ai_addrlen;
        m_famiglia = trovati->ai_family;
        ::freeaddrinfo(trovati);
    }
    bool valido() const { return m_lunghezza > 0; }
    const sockaddr* indirizzo() const { return reinterpret_cast<const sockaddr*>(&m_indirizzo); }
    socklen_t lunghezza() const { return m_lunghezza; }
    int famiglia() const { return m_famiglia; }
    // The address as digits, for a connection that must not look the name up again.
    QByteArray numerico() const {
        char testo[NI_MAXHOST] = {};
        if (!valido() ||
            ::getnameinfo(indirizzo(), m_lunghezza, testo, sizeof testo, nullptr, 0, NI_NUMERICHOST) != 0)
            return {};
        return QByteArray(testo);
    }

private:
    sockaddr_storage m_indirizzo{};
    socklen_t m_lunghezza = 0;
    int m_famiglia = AF_INET;
};

// A bare TCP opening to the server, read without holding the caller: it tells whether the network
// carries it (accepted, or refused by a server that is down, which the caller then finds out by
// itself). Closed before any byte is sent, which the server does not log.
class Apertura {
public:
    explicit Apertura(const Collegamento& c) {
        m_durata.start();
        m_socket = ::socket(c.famiglia(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_socket < 0) {
            m_esito = true; // nothing learnt of the link
            return;
        }
        if (::connect(m_socket, c.indirizzo(), c.lunghezza()) == 0)
            m_esito = true;
        else if (errno != EINPROGRESS)
            m_esito = errno == ECONNREFUSED;
        if (m_esito)
            chiudi();
    }
    ~Apertura() { chiudi(); }
    Apertura(const Apertura&) = delete;
    Apertura& operator=(const Apertura&) = delete;
    // Whether the opening has ended, and then whether the network carried it; waits at most `ms`.
    std::optional<bool> esito(int ms = 0) {
        if (m_esito)
            return m_esito;
        pollfd f{m_socket, POLLOUT, 0};
        if (::poll(&f, 1, ms) <= 0)
            return std::nullopt;
        int errore = 0;
        socklen_t n = sizeof errore;
        m_esito = ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &errore, &n) == 0 &&
                  (errore == 0 || errore == ECONNREFUSED);
        chiudi();
        return m_esito;
    }
    qint64 durata() const { return m_durata.elapsed(); }

private:
    void chiudi() {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }
    int m_socket = -1;
    std::optional<bool> m_esito;
    QElapsedTimer m_durata;
};

// How long an opening may wait for the server's answer before the link is taken as silent for it.
constexpr int AttesaApertura = 2000;

// The watch over pg_restore's link: an opening about once a second, each given AttesaApertura, read
// between two short waits for the program; it tells how long the link has given no answer.
class Sorveglianza {
public:
    explicit Sorveglianza(const Collegamento& c) : m_collegamento(c) {
        m_risposta.start();
        m_passo.start();
    }
    qint64 silenzio() {
        // A watch held up (a loaded machine) saw nothing in between: it counts from now.
        if (m_passo.elapsed() > 3000)
            m_risposta.restart();
        m_passo.restart();
        if (m_apertura) {
            const std::optional<bool> e = m_apertura->esito();
            if (e && *e)
                m_risposta.restart();
            if (e || m_apertura->durata() >= AttesaApertura)
                m_apertura.reset();
        }
        if (!m_apertura && (!m_avvio.isValid() || m_avvio.elapsed() >= 1000)) {
            m_avvio.start();
            m_apertura = std::make_unique<Apertura>(m_collegamento);
            if (const std::optional<bool> e = m_apertura->esito()) {
                if (*e)
                    m_risposta.restart();
                m_apertura.reset();
            }
        }
        return m_risposta.elapsed();
    }

private:
    const Collegamento& m_collegamento;
    std::unique_ptr<Apertura> m_apertura;
    QElapsedTimer m_avvio;    // since the last opening started
    QElapsedTimer m_risposta; // since the link last answered, or since the watch last saw it
    QElapsedTimer m_passo;    // since the watch last looked
};

// Runs a client program directly (no shell); the password goes in its environment only. A failure
// is told by `seFallisce`, in the program's place: its own messages are English. `alServer`: the
// program connects to the server of p (a refused login is then told as such). `collegamento` (the
// link to that server): pg_restore streams the company to the server without a user timeout of its
// own, which a server slow to read would trip; a network that drops under it would leave it sending
// again for a quarter of an hour. Its link is watched meanwhile: when no TCP opening to the server
// has been answered for SenzaCollegamento seconds, the server has ended the session on its side, so
// the program is stopped and the server told out of reach.
void eseguiProgramma(const QString& nome, const QStringList& argomenti, const ParametriConnessione& p,
                     const QString& seFallisce, bool alServer = true,
                     const Collegamento* collegamento = nullptr) {
    QProcess processo;
    processo.setProgram(programmaPostgreSQL(nome));
    processo.setArguments(argomenti);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    if (!p.password.isEmpty())
        ambiente.insert(QStringLiteral("PGPASSWORD"), p.password);
    processo.setProcessEnvironment(ambiente);
    processo.setStandardInputFile(QProcess::nullDevice());
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(QProcess::nullDevice());
    processo.start();
    if (!processo.waitForStarted(-1))
        throw ErroreApplicazione(
            ErroreFile, QStringLiteral("impossibile avviare il programma %1").arg(processo.program()));
    bool senzaCollegamento = false;
    if (alServer && collegamento && collegamento->valido()) {
        Sorveglianza sorveglianza(*collegamento);
        while (!processo.waitForFinished(200)) {
            if (sorveglianza.silenzio() >= SenzaCollegamento * 1000) {
                senzaCollegamento = true;
                processo.kill();
                break;
            }
        }
    }
    processo.waitForFinished(-1);
    if (senzaCollegamento)
        Connessioni::serverIrraggiungibile(p);
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0) {
        // The program's own text carries no SQLSTATE: a refused login is learnt from the server.
        if (alServer)
            Connessioni::controllaAccesso(p);
        throw ErroreApplicazione(ErroreBackup, seFallisce);
    }
}

// ---- Scratch databases of restores on PostgreSQL ----

// A restore under way holds its scratch database's name on the server: a session lock of the
// server's own database, of this class and of the name's key, taken before the database is made
// and let go when the restore ends (its session closes, or the server ends it once the network has
// dropped). A scratch database whose name nobody holds is a restore's leftover.
constexpr int ClasseRipristini = 0x51475254;

// The key of a scratch name: the first eight of its twelve random hex digits.
int chiaveTemporaneo(const QString& nome) {
    return int(nome.right(12).left(8).toUInt(nullptr, 16));
}

// The restores' scratch databases of the company `database` are named so (nomeTemporaneo): the
// restored copy, and the company's earlier data set aside by the swap until it is dropped.
QRegularExpression nomiTemporanei(const QString& database) {
    return QRegularExpression(QStringLiteral("^(ripristino|sostituito)_%1_[0-9a-f]{12}$")
                                  .arg(QRegularExpression::escape(database.left(24))));
}

// The hold of a restore on its scratch name, on a connection of its own to the server's database.
class Prenotazione {
public:
    explicit Prenotazione(const ParametriConnessione& p) : m_conn(conNome(p, QStringLiteral("master"))) {
        m_conn.postazione = QStringLiteral("ripristino");
    }
    ~Prenotazione() {
        if (m_aperta)
            Connessioni::chiudi(m_conn);
    }
    Prenotazione(const Prenotazione&) = delete;
    Prenotazione& operator=(const Prenotazione&) = delete;
    // Takes the name; false when its key is held (by another name, which shares it).
    bool prendi(const QString& nome) {
        m_aperta = true;
        QSqlQuery q = Sql::esegui(
            Connessioni::apri(m_conn), QStringLiteral("SELECT pg_try_advisory_lock(:c, :k)"),
            {{QStringLiteral("c"), ClasseRipristini}, {QStringLiteral("k"), chiaveTemporaneo(nome)}});
        return q.next() && q.value(0).toBool();
    }

private:
    ParametriConnessione m_conn;
    bool m_aperta = false;
};

// A restore cut off by the network leaves its scratch databases on a server it cannot reach, and a
// backup so cut off leaves pg_dump's session there, which the server keeps (with its snapshot and
// its locks on every table of the company) until its own TCP gives up on the data it sent. Both are
// done away with from a thread of their own once the server answers again: a bare TCP opening about
// once a second and, once one is answered, a connection of its own with the program's bounds, which
// drops the scratch databases, or ends the backup's session. The names are that restore's own, so
// the drop ends any session the server still keeps on them (pg_restore's, until the server finds the
// network gone). A server that refuses the login or the statement is not asked again (the next
// restore or administration of the company removes a leftover database, eliminaAvanzi), nor is any
// once the program ends.
class Rimozioni {
public:
    static Rimozioni& istanza() {
        static Rimozioni r;
        return r;
    }
    // The scratch databases `nomi` of a restore, dropped.
    void aggiungi(const ParametriConnessione& p, const Collegamento& c, const QStringList& nomi) {
        // One entry a name: a drop the server refuses leaves the others to be done.
        for (const QString& nome : nomi)
            accoda(p, c, {QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(nome).toUtf8(), {}});
    }
    // The server's sessions of the program's role whose application name is `sessione` (a backup's),
    // ended: a role may end its own.
    void terminaSessioni(const ParametriConnessione& p, const Collegamento& c, const QString& sessione) {
        accoda(p, c,
               {"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = $1 AND "
                "usename = current_user",
                sessione.toUtf8()});
    }
    ~Rimozioni() {
        {
            std::lock_guard l(m_mutex);
            m_fine = true;
        }
        m_attesa.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    struct Istruzione {
        QByteArray sql;
        std::optional<QByteArray> valore; // bound as $1
    };
    struct Voce {
        Collegamento collegamento;
        QByteArray host, numerico, porta, utente, password, base;
        Istruzione istruzione;
    };
    enum class Esito { Fatto, Riprova, Abbandona };

    Rimozioni() = default;

    void accoda(const ParametriConnessione& p, const Collegamento& c, Istruzione istruzione) {
        if (!c.valido())
            return;
        const ParametriConnessione server = conNome(p, QStringLiteral("master"));
        Voce v{c,
               p.hostPostgreSQL().toUtf8(),
               c.numerico(),
               QByteArray::number(p.portaPostgreSQL()),
               p.utente.toUtf8(),
               p.password.toUtf8(),
               "dbname='postgres' " + Connessioni::opzioniPostgreSQL(server).join(QLatin1Char(' ')).toUtf8(),
               std::move(istruzione)};
        std::lock_guard l(m_mutex);
        m_voci.push_back(std::move(v));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { esegui(); });
        m_attesa.notify_all();
    }

    void esegui() {
        std::unique_lock l(m_mutex);
        while (!m_fine) {
            if (m_voci.empty()) {
                m_attesa.wait(l);
                continue;
            }
            Voce v = m_voci.front();
            m_voci.pop_front();
            l.unlock();
            const Esito esito = tenta(v);
            l.lock();
            if (esito == Esito::Riprova) {
                m_voci.push_back(std::move(v));
                m_attesa.wait_for(l, std::chrono::seconds(1), [this] { return m_fine.load(); });
            }
        }
    }

    // One attempt at the statement of v.
    Esito tenta(Voce& v) {
        {
            Apertura a(v.collegamento);
            std::optional<bool> e;
            while (!(e = a.esito(100)) && a.durata() < AttesaApertura)
                if (m_fine)
                    return Esito::Riprova;
            if (!e || !*e)
                return Esito::Riprova;
        }
        const char* const chiavi[] = {"host", "hostaddr", "port", "user", "password", "dbname", nullptr};
        const char* const valori[] = {v.host.constData(),
                                      v.numerico.isEmpty() ? nullptr : v.numerico.constData(),
                                      v.porta.constData(),
                                      v.utente.constData(),
                                      v.password.constData(),
                                      v.base.constData(),
                                      nullptr};
        const std::unique_ptr<PGconn, void (*)(PGconn*)> c(PQconnectStartParams(chiavi, valori, 1), PQfinish);
        if (!c)
            return Esito::Riprova;
        // Refused with a code of the server's (a login, a right), or for want of a password: not
        // asked again. Without one, or while the server starts, the server was not reached.
        std::string codice;
        switch (Connessioni::concludiAperturaPQ(c.get(), codice, &m_fine)) {
        case Connessioni::AperturaPQ::Aperta:
            break;
        case Connessioni::AperturaPQ::NonRaggiunta:
            return PQconnectionNeedsPassword(c.get()) ? Esito::Abbandona : Esito::Riprova;
        case Connessioni::AperturaPQ::Rifiutata:
            return Esito::Abbandona;
        }
        const Istruzione& i = v.istruzione;
        const char* const valore = i.valore ? i.valore->constData() : nullptr;
        if ((i.valore ? PQsendQueryParams(c.get(), i.sql.constData(), 1, nullptr, &valore, nullptr, nullptr, 0)
                      : PQsendQuery(c.get(), i.sql.constData())) != 1)
            return Esito::Riprova;
        // The statement is work the server does (a drop may take a while): its answer is awaited
        // while the connection lives (its own bounds end it if the network drops again).
        for (;;) {
            if (m_fine || PQconsumeInput(c.get()) != 1)
                return Esito::Riprova;
            if (!PQisBusy(c.get()))
                break;
            pollfd f{PQsocket(c.get()), POLLIN, 0};
            ::poll(&f, 1, 100);
        }
        bool riuscita = true;
        QByteArray stato;
        while (PGresult* r = PQgetResult(c.get())) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
                riuscita = false;
                stato = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            }
            PQclear(r);
        }
        // Refused for now (the server shutting down or starting, a lock not had in time, the
        // statement cancelled): asked again; refused for good (a right): left to the sweep.
        const bool perOra =
            stato.startsWith("57P") || stato.startsWith("08") || stato == "55P03" || stato == "57014";
        if (!riuscita)
            return PQstatus(c.get()) == CONNECTION_BAD || perOra ? Esito::Riprova : Esito::Abbandona;
        return Esito::Fatto;
    }

    std::mutex m_mutex;
    std::condition_variable m_attesa;
    std::deque<Voce> m_voci;
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
};

void eseguiSuServer(const ParametriConnessione& p, const QString& sql) {
    CreazioneDatabase::eseguiSulServer(p, sql);
}

// Names below were checked with nomeValido (letters, digits, "_"), so quoting them is enough.
QString quotato(const QString& nome) {
    return QLatin1Char('"') + nome + QLatin1Char('"');
}

// Whether the failure `e` of an operation on p shows its PostgreSQL server out of reach or the
// connection dropped.
bool serverAssente(const ParametriConnessione& p, const std::exception& e) {
    return p.motore() == Motore::PostgreSQL && Connessioni::rifiutoServer(e).has_value();
}

// Removes a database set aside. `collegamento`: the link to its server, when a drop that fails for
// the server out of reach is to be done once it answers again (Rimozioni).
void eliminaTemporaneo(const ParametriConnessione& p, const QString& nome,
                       const Collegamento* collegamento = nullptr) {
    try {
        Connessioni::chiudiDatabase(nome);
        if (p.motore() == Motore::SQLite)
            rimuoviFileSQLite(conNome(p, nome).fileSQLite());
        else
            eseguiSuServer(p, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotato(nome)));
    } catch (const std::exception& e) {
        // Cleanup only: the caller reports the error that brought it here.
        if (collegamento && serverAssente(p, e))
            Rimozioni::istanza().aggiungi(p, *collegamento, {nome});
    } catch (...) {
    }
}

// Drops the scratch databases of the company p.database that earlier restores left on its server
// (cut off, or the program ended before it could drop them) and that no restore holds now
// (Prenotazione); a database someone is connected to stays. Cleanup only: a failure is left to the
// operation's own statements.
void eliminaAvanzi(const ParametriConnessione& p) {
    if (p.motore() != Motore::PostgreSQL)
        return;
    try {
        const QSqlDatabase server = Connessioni::apri(conNome(p, QStringLiteral("master")));
        QStringList avanzi;
        {
            // One a session is connected to is at work (a restore of a version that holds no name).
            QSqlQuery q = Sql::esegui(
                server,
                QStringLiteral("SELECT datname FROM pg_database d WHERE (datname LIKE :r OR datname LIKE :s) "
                               "AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.datid = d.oid)"),
                {{QStringLiteral("r"), QStringLiteral("ripristino%")},
                 {QStringLiteral("s"), QStringLiteral("sostituito%")}});
            const QRegularExpression suoi = nomiTemporanei(p.database);
            while (q.next())
                if (suoi.match(q.value(0).toString()).hasMatch())
                    avanzi << q.value(0).toString();
        }
        for (const QString& nome : avanzi) {
            const Parametri chiave{{QStringLiteral("c"), ClasseRipristini},
                                   {QStringLiteral("k"), chiaveTemporaneo(nome)}};
            QSqlQuery preso =
                Sql::esegui(server, QStringLiteral("SELECT pg_try_advisory_lock(:c, :k)"), chiave);
            if (!preso.next() || !preso.value(0).toBool())
                continue;
            try {
                // Without FORCE: a session that connected meanwhile keeps it.
                eseguiSuServer(p, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotato(nome)));
            } catch (const std::exception&) {
            }
            Sql::esegui(server, QStringLiteral("SELECT pg_advisory_unlock(:c, :k)"), chiave);
        }
    } catch (const std::exception&) {
    }
}

// Opens the restored copy as the program would and checks that it holds the company tables.
void verifica(const ParametriConnessione& copia) {
    ParametriConnessione c = copia;
    c.postazione = QStringLiteral("verifica");
    {
        QSqlDatabase db = Connessioni::apri(c);
        for (const QString& t : tabelleAziendali())
            if (!Dialetto::esisteTabella(db, t))
                throw ErroreApplicazione(ErroreBackup,
                                         QStringLiteral("la tabella %1 non è presente nel backup").arg(t));
    }
    Connessioni::chiudi(c);
}

// A SQLite file is whole when its header's page count times its page size is its size (a
// backup cut short, even by one byte, is refused before it is read).
void controllaInteroSQLite(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreApplicazione(ErroreFile, QStringLiteral("Path/File access error: %1").arg(file));
    const QByteArray h = f.read(100);
    auto intero = [&h](int da, int byte) {
        quint32 v = 0;
        for (int i = 0; i < byte; ++i)
            v = (v << 8) | quint8(h.at(da + i));
        return v;
    };
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3")))
        throw ErroreApplicazione(ErroreBackup, QStringLiteral("il file non è un database"));
    const quint32 pagina = intero(16, 2) == 1 ? 65536 : intero(16, 2);
    const quint32 pagine = intero(28, 4);
    // The page count is valid when its "valid for" counter matches the change counter.
    const bool conteggioValido = pagine > 0 && intero(92, 4) == intero(24, 4);
    if (pagina < 512 || f.size() % pagina != 0 ||
        (conteggioValido && quint64(pagine) * pagina != quint64(f.size())))
        throw ErroreApplicazione(ErroreBackup, QStringLiteral("il file è incompleto"));
}

// Restores the file into the (new) database named by copia.
// `fileLetto` is set once the file is known to be a backup of the engine: a later failure is then
// the restore's, not the file's.
// `collegamento`: the link to the server, watched while pg_restore runs.
void ripristinaCopia(const ParametriConnessione& copia, const QString& file, bool& fileLetto,
                     const Collegamento* collegamento) {
    if (copia.motore() == Motore::SQLite) {
        controllaInteroSQLite(file);
        const QString destinazione = copia.fileSQLite();
        // The program's folder for the companies (0750), on a workstation that never had one.
        Impostazioni::creaCartella(QFileInfo(destinazione).absolutePath());
        {
            const FileSQLite da = FileSQLite::lettura(file);
            const FileSQLite a = FileSQLite::scrittura(destinazione, true);
            copiaSQLite(da, a);
            if (a.valore("PRAGMA quick_check") != QLatin1String("ok"))
                throw ErroreApplicazione(ErroreBackup,
                                         QStringLiteral("il controllo d'integrità non è riuscito"));
        }
    } else {
        const QString archivio = QFileInfo(file).absoluteFilePath();
        // The file's table of contents is read first, without the server: a file that is not a
        // backup of PostgreSQL is told as such.
        eseguiProgramma(QStringLiteral("pg_restore"), {QStringLiteral("--list"), archivio}, copia,
                        QStringLiteral("il file non è un backup di PostgreSQL"), false);
        fileLetto = true;
        eseguiSuServer(copia, QStringLiteral("CREATE DATABASE %1").arg(quotato(copia.database)));
        QStringList a = opzioniConnessione(copia);
        a << baseDati(copia, copia.database, Connessioni::Programma::Ripristino)
          << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges")
          << QStringLiteral("--exit-on-error") << QStringLiteral("--single-transaction") << archivio;
        eseguiProgramma(QStringLiteral("pg_restore"), a, copia,
                        QStringLiteral("il ripristino dei suoi dati sul server PostgreSQL non è riuscito"),
                        true, collegamento);
    }
    verifica(copia);
}

// Runs a statement that needs the database unused; the server's refusal (55006: in use by other
// sessions) becomes the refusal the embedded engine gives too.
void eseguiSenzaAltri(const ParametriConnessione& p, const QString& sql, Operazione o) {
    try {
        eseguiSuServer(p, sql);
    } catch (const ErroreDatabase& e) {
        if (e.codice() == QLatin1String("55006"))
            throw inUso(o);
        throw;
    }
}

// The checked copy takes the place of the database p.database; on PostgreSQL the database it
// replaces is renamed `vecchio` and dropped afterwards. The renames are one transaction: a connection
// that drops before its commit leaves the databases as they were.
void sostituisci(const ParametriConnessione& p, const QString& temporaneo, Destinazione destinazione,
                 const QString& vecchio, const Collegamento* collegamento) {
    Connessioni::chiudiDatabase(temporaneo);
    Connessioni::chiudiDatabase(p.database);
    if (p.motore() == Motore::SQLite) {
        const QString file = p.fileSQLite();
        const QString copia = conNome(p, temporaneo).fileSQLite();
        QFile::remove(copia + QStringLiteral("-wal"));
        QFile::remove(copia + QStringLiteral("-shm"));
        QFile::remove(copia + QStringLiteral(".lock"));
        // With every connection closed the database has no pending journal; a stale one must
        // not be applied to the restored file.
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        rinomina(copia, file);
        Impostazioni::proteggiFile(file);
        return;
    }
    {
        Transazione t(conNome(p, QStringLiteral("master")));
        // The old database is set aside first (this fails while another workstation uses it) and
        // dropped only once the copy carries its name.
        if (destinazione == Destinazione::Esistente)
            eseguiSenzaAltri(
                p,
                QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotato(p.database), quotato(vecchio)),
                Operazione::Restore);
        eseguiSuServer(
            p,
            QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotato(temporaneo), quotato(p.database)));
        t.conferma();
    }
    if (destinazione == Destinazione::Esistente)
        eliminaTemporaneo(p, vecchio, collegamento);
}

// What a restore on p whose server stopped answering before its end tells: the server out of
// reach and, in the company's name, that nothing was changed.
[[noreturn]] void lanciaInterruzione(const ParametriConnessione& p, Destinazione destinazione) {
    const QString esito =
        destinazione == Destinazione::Nuovo
            ? QStringLiteral("La ditta \"%1\" non è stata creata").arg(p.database)
            : QStringLiteral("I dati della ditta \"%1\" non sono stati modificati").arg(p.database);
    throw ServerIrraggiungibile(
        QStringLiteral("Il server PostgreSQL non risponde:"),
        QStringLiteral(
            "Non è possibile collegarsi al server PostgreSQL %1: il collegamento si è interrotto "
            "durante il restore della ditta \"%2\" e il server non risponde (è spento, oppure questa "
            "postazione non lo raggiunge più in rete).\r\n%3: il restore si può ripetere quando il "
            "server risponde di nuovo.")
            .arg(indirizzo(p), p.database, esito));
}

// What a backup on p whose server stopped answering under pg_dump tells: the server out of reach,
// in the company's name (backup adds what became of the file).
[[noreturn]] void lanciaCopiaInterrotta(const ParametriConnessione& p) {
    throw ServerIrraggiungibile(
        QStringLiteral("Il server PostgreSQL non risponde:"),
        QStringLiteral("Il collegamento con il server PostgreSQL %1 si è interrotto durante il backup della "
                       "ditta \"%2\" e il server non risponde (è spento, oppure questa postazione non lo "
                       "raggiunge più in rete).")
            .arg(indirizzo(p), p.database));
}

// The same when the connection dropped after the swap's commit was sent: its outcome is unknown.
[[noreturn]] void lanciaEsitoIgnoto(const ParametriConnessione& p, Destinazione destinazione) {
    const QString esito =
        destinazione == Destinazione::Nuovo
            ? QStringLiteral(
                  "non è possibile sapere se il database \"%1\" è stato creato; la ditta non è stata "
                  "registrata in questa postazione. Quando il server risponde di nuovo, ripetere il "
                  "restore: se il database risulta già esistente, collegarlo con la finestra \"Crea "
                  "nuovo database ditta\", opzione \"Collegamento a Database esistente (Installazione "
                  "CLIENT)\".")
                  .arg(p.database)
            : QStringLiteral(
                  "non è possibile sapere se i dati della ditta \"%1\" sono stati sostituiti con quelli "
                  "del backup. Quando il server risponde di nuovo, accedere alla ditta e controllarne i "
                  "dati prima di ripetere il restore.")
                  .arg(p.database);
    throw EsitoIgnoto(
        QStringLiteral("Esito dell'operazione sconosciuto:"),
        QStringLiteral("Il collegamento con il server PostgreSQL %1 si è interrotto alla fine del "
                       "restore, prima della risposta del server: %2")
            .arg(indirizzo(p), esito));
}

// Throws the refusal r, of its own kind, with `aggiunta` after its text.
[[noreturn]] void rilancia(const Rifiuto& r, const QString& aggiunta) {
    const QString testo = r.testo() + aggiunta;
    if (dynamic_cast<const ServerInRiavvio*>(&r))
        throw ServerInRiavvio(r.intestazione(), testo);
    if (dynamic_cast<const ServerIrraggiungibile*>(&r))
        throw ServerIrraggiungibile(r.intestazione(), testo);
    if (dynamic_cast<const DatabaseAssente*>(&r))
        throw DatabaseAssente(r.intestazione(), testo);
    throw Rifiuto(r.intestazione(), testo);
}

} // namespace

QString serverLocale() {
    return QStringLiteral("(local)\\QUINTARIS");
}

QStringList serverPostgreSQL() {
    QStringList server;
    const QVariant v = Impostazioni::valore(QStringLiteral("Database/ServerPostgreSQL"));
    const QStringList voci = v.typeId() == QMetaType::QStringList
                                 ? v.toStringList()
                                 : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& s : voci)
        if (!s.trimmed().isEmpty())
            server << s.trimmed();
    return server;
}

QStringList istanze() {
    return QStringList{serverLocale()} + serverPostgreSQL();
}

QString cartellaDati() {
    return Impostazioni::percorso(QStringLiteral("Data"));
}
QString cartellaBackup() {
    return Impostazioni::percorso(QStringLiteral("Backup"));
}

QStringList fileBackup(const QString& cartella) {
    QStringList file;
    const QDir d(cartella);
    for (const QString& nome : d.entryList(QDir::Files, QDir::Name))
        if (nome.endsWith(QLatin1String("bak"), Qt::CaseSensitive))
            file << d.absoluteFilePath(nome);
    return file;
}

void controllaNome(const QString& nome) {
    if (!CreazioneDatabase::nomeValido(nome))
        throw ErroreApplicazione(
            ErroreNome, QStringLiteral("Nome database non valido: '%1'. Usare lettere, cifre e \"_\", "
                                       "iniziando con una lettera.")
                            .arg(nome));
}

bool esiste(const ParametriConnessione& p) {
    const SulServer sulServer(p);
    controllaNome(p.database);
    return CreazioneDatabase::esiste(p);
}

void crea(const ParametriConnessione& p) {
    const SulServer sulServer(p);
    controllaNome(p.database);
    CreazioneDatabase::crea(p);
}

QString backup(const ParametriConnessione& p, const QString& cartella) {
    const SulServer sulServer(p);
    controllaNome(p.database);
    if (!esiste(p))
        throw ErroreApplicazione(ErroreNonTrovato,
                                 QStringLiteral("Il database '%1' non esiste.").arg(p.database));
    eliminaAvanzi(p);
    Impostazioni::creaCartella(cartella);
    const QString file = QDir(cartella).absoluteFilePath(p.database + QStringLiteral(".bak"));
    // Written aside first: a failed backup leaves the earlier one in place, and says so.
    const QString parziale = file + QStringLiteral(".parziale");
    const QString precedente = QFileInfo::exists(file)
                                   ? QStringLiteral("il file di backup precedente '%1' è rimasto com'era")
                                         .arg(QDir::toNativeSeparators(file))
                                   : QString();
    QFile::remove(parziale);
    try {
        if (p.motore() == Motore::SQLite) {
            const FileSQLite da = FileSQLite::scrittura(p.fileSQLite(), false);
            const FileSQLite a = FileSQLite::scrittura(parziale, true);
            copiaSQLite(da, a);
            // The backup is one self-contained file, without a write-ahead log beside it.
            a.esegui("PRAGMA journal_mode=DELETE");
        } else {
            // pg_dump's session, under a name of its own. A network that drops while the server
            // sends it the company leaves that session on the server, in its transaction and with
            // its locks, until the server's TCP gives up on the data it sent (its probes wait while
            // data is unacknowledged, and a user timeout would also end a reader that merely pauses,
            // Connessioni::Programma): it is ended from here once the server answers again.
            const QString sessione = nomeTemporaneo(QStringLiteral("backup"), p.database);
            const Collegamento collegamento(p);
            QStringList a = opzioniConnessione(p);
            a << QStringLiteral("--format=custom") << QStringLiteral("--file=") + parziale
              << baseDati(p, p.database, Connessioni::Programma::Copia, sessione);
            try {
                eseguiProgramma(
                    QStringLiteral("pg_dump"), a, p,
                    QStringLiteral("la copia del database dal server PostgreSQL non è stata completata"));
            } catch (const std::exception& e) {
                // Not after a refusal of the role or of the database, which left no session (nor
                // would the server let the program in to end one).
                const bool irraggiungibile = dynamic_cast<const ServerIrraggiungibile*>(&e) != nullptr;
                if (irraggiungibile || !dynamic_cast<const Rifiuto*>(&e))
                    Rimozioni::istanza().terminaSessioni(p, collegamento, sessione);
                if (irraggiungibile)
                    lanciaCopiaInterrotta(p);
                throw;
            }
        }
        rinomina(parziale, file);
        Impostazioni::proteggiFile(file);
    } catch (const Rifiuto& r) {
        QFile::remove(parziale);
        rilancia(r, QStringLiteral("\r\nIl backup non è stato eseguito") +
                        (precedente.isEmpty() ? QStringLiteral(".")
                                              : QStringLiteral(": ") + precedente + QLatin1Char('.')));
    } catch (const std::exception& e) {
        QFile::remove(parziale);
        throw ErroreApplicazione(
            ErroreBackup,
            QStringLiteral("Backup del database '%1' non riuscito: %2").arg(p.database, testoErrore(e)) +
                (precedente.isEmpty() ? QString() : QStringLiteral("; ") + precedente));
    }
    return file;
}

void ripristina(const ParametriConnessione& p, const QString& fileBackup, Destinazione destinazione) {
    const SulServer sulServer(p);
    controllaNome(p.database);
    if (!QFileInfo(fileBackup).isFile())
        throw ErroreApplicazione(ErroreNonTrovato,
                                 QStringLiteral("File di backup non trovato: %1").arg(fileBackup));
    const bool presente = esiste(p);
    if (destinazione == Destinazione::Nuovo && presente)
        throw ErroreApplicazione(ErroreEsiste, QStringLiteral("Il database %1 esiste già.").arg(p.database));
    if (destinazione == Destinazione::Esistente && !presente)
        throw ErroreApplicazione(
            ErroreNonTrovato,
            QStringLiteral("Il database '%1' non esiste sul server '%2'.").arg(p.database, p.server));

    if (destinazione == Destinazione::Esistente)
        controllaNonInUso(p, Operazione::Restore);
    // Embedded engine: no other workstation may have the company open while its file is
    // replaced (they would go on writing into the old one); those opening it meanwhile wait and
    // then open the restored file.
    const UsoPer uso(p, Operazione::Restore);
    QString temporaneo = nomeTemporaneo(QStringLiteral("ripristino"), p.database);
    // PostgreSQL: the leftovers of earlier restores of the company go first; this one holds its
    // scratch name until it ends, and keeps the link to the server to watch it and to drop what it
    // leaves there should the server stop answering.
    std::optional<Collegamento> collegamento;
    std::optional<Prenotazione> prenotazione;
    if (p.motore() == Motore::PostgreSQL) {
        eliminaAvanzi(p);
        collegamento.emplace(p);
        prenotazione.emplace(p);
        while (!prenotazione->prendi(temporaneo))
            temporaneo = nomeTemporaneo(QStringLiteral("ripristino"), p.database);
    }
    const Collegamento* link = collegamento ? &*collegamento : nullptr;
    const ParametriConnessione copia = conNome(p, temporaneo);
    const QString vecchio = nomeTemporaneo(QStringLiteral("sostituito"), p.database);
    // A server that stopped answering is not waited for once more to drop the copy: it is dropped
    // once the server answers again, and the restore tells what happened in the company's name.
    auto seServerAssente = [&](const std::exception& e) {
        if (!serverAssente(p, e))
            return;
        if (link)
            Rimozioni::istanza().aggiungi(p, *link, {temporaneo});
        lanciaInterruzione(p, destinazione);
    };
    bool fileLetto = false;
    try {
        ripristinaCopia(copia, fileBackup, fileLetto, link);
    } catch (const Rifiuto& e) {
        seServerAssente(e);
        // The server refused the role (a right, a login): no fault of the file.
        eliminaTemporaneo(p, temporaneo);
        throw;
    } catch (const std::exception& e) {
        seServerAssente(e);
        eliminaTemporaneo(p, temporaneo);
        const QString esito =
            destinazione == Destinazione::Nuovo
                ? QStringLiteral("Il database '%1' non è stato creato.").arg(p.database)
                : QStringLiteral("Il database '%1' non è stato modificato.").arg(p.database);
        const QString testo = fileLetto
                                  ? QStringLiteral("Il file '%1' non è stato ripristinato (%2). %3")
                                  : QStringLiteral("Il file '%1' non è un backup valido di un database ditta (%2). %3");
        throw ErroreApplicazione(ErroreBackup,
                                 testo.arg(QFileInfo(fileBackup).fileName(), testoErrore(e), esito));
    }
    try {
        // A backup made by an earlier version gets the columns added since before it becomes the
        // company.
        CreazioneDatabase::aggiorna(copia);
    } catch (const std::exception& e) {
        seServerAssente(e);
        eliminaTemporaneo(p, temporaneo);
        throw;
    }
    try {
        sostituisci(p, temporaneo, destinazione, vecchio, link);
    } catch (const EsitoIgnoto&) {
        // The swap's commit left without an answer: the copy and the old database, whichever
        // names are still on the server, go once it answers.
        if (link)
            Rimozioni::istanza().aggiungi(p, *link, {temporaneo, vecchio});
        lanciaEsitoIgnoto(p, destinazione);
    } catch (const std::exception& e) {
        seServerAssente(e);
        eliminaTemporaneo(p, temporaneo);
        throw;
    }
}

void controllaNonInUso(const ParametriConnessione& p, Operazione operazione) {
    const SulServer sulServer(p);
    controllaNome(p.database);
    if (p.motore() == Motore::SQLite) {
        // Taken and let go at once: only another process holding its shared lock refuses it.
        const UsoPer uso(p, operazione);
        return;
    }
    Connessioni::chiudiDatabase(p.database);
    // The server lets a closed connection's process go a little after the close: this process's
    // own are given a moment to leave the list.
    const QSqlDatabase server = Connessioni::apri(conNome(p, QStringLiteral("master")));
    QElapsedTimer attesa;
    attesa.start();
    for (;;) {
        if (!Sql::esegui(server,
                         QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE datname = :d AND pid <> "
                                        "pg_backend_pid() LIMIT 1"),
                         {{QStringLiteral("d"), p.database}})
                 .next())
            return;
        if (attesa.elapsed() > 1000)
            throw inUso(operazione);
        QThread::msleep(50);
    }
}

bool elimina(const ParametriConnessione& p) {
    const SulServer sulServer(p);
    controllaNome(p.database);
    if (p.motore() == Motore::SQLite) {
        // Looked for under the lock, so no restore puts the file back meanwhile.
        UsoPer uso(p, Operazione::Eliminazione);
        const bool presente = QFileInfo::exists(p.fileSQLite());
        if (presente)
            CreazioneDatabase::elimina(p);
        // Only once the file is gone; a workstation waiting to open the company then finds no
        // company rather than creating an empty one.
        uso.rimuoviFile();
        return presente;
    }
    const bool presente = esiste(p);
    eliminaAvanzi(p);
    if (!presente)
        return false;
    Connessioni::chiudiDatabase(p.database);
    // Without FORCE: a database another workstation is using is not dropped.
    try {
        eseguiSenzaAltri(p, QStringLiteral("DROP DATABASE %1").arg(quotato(p.database)),
                         Operazione::Eliminazione);
    } catch (const ErroreDatabase& e) {
        // 3D000: dropped by someone else since it was looked for.
        if (e.codice() == QLatin1String("3D000"))
            return false;
        throw;
    }
    return true;
}

} // namespace AmministrazioneDatabase
