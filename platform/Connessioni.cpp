#include "Connessioni.h"
#include "ProvaRisposta.h"

#include "CheckpointSfondo.h"
#include "Dialetto.h"
#include "ElencoPaginato.h"
#include "Errori.h"
#include "Impostazioni.h"
#include "Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <libpq-fe.h>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

Motore ParametriConnessione::motore() const {
    if (tipo == ACCESS)
        return Motore::SQLite;
    return server.trimmed().startsWith(QLatin1String("(local)"), Qt::CaseInsensitive) ? Motore::SQLite
                                                                                      : Motore::PostgreSQL;
}

bool ParametriConnessione::aziendale() const {
    return tipo != ACCESS && database.compare(QLatin1String("master"), Qt::CaseInsensitive) != 0;
}

QString ParametriConnessione::fileSQLite() const {
    if (tipo == ACCESS) {
        // The settings database keeps its original relative name; its file is a SQLite one.
        QString nome = database;
        if (nome.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
            nome = nome.left(nome.size() - 4) + QLatin1String(".db");
        return Impostazioni::percorso(nome);
    }
    return Impostazioni::percorso(QStringLiteral("Data/") + database + QStringLiteral(".sqlite"));
}

QString ParametriConnessione::hostPostgreSQL() const {
    QString h = server.trimmed().section(QLatin1Char('\\'), 0, 0);
    if (h.contains(QLatin1Char(':')))
        h = h.section(QLatin1Char(':'), 0, 0);
    if (h.isEmpty() || h == QLatin1String("."))
        h = QStringLiteral("localhost");
    return h;
}

int ParametriConnessione::portaPostgreSQL() const {
    const QString h = server.trimmed().section(QLatin1Char('\\'), 0, 0);
    if (h.contains(QLatin1Char(':'))) {
        bool ok = false;
        const int porta = h.section(QLatin1Char(':'), 1, 1).toInt(&ok);
        if (ok)
            return porta;
    }
    return Impostazioni::portaPostgreSQL();
}

QString ParametriConnessione::chiave() const {
    if (motore() == Motore::SQLite)
        return QStringLiteral("sqlite|%1|%2|%3").arg(fileSQLite(), utente, postazione);
    return QStringLiteral("pg|%1|%2|%3|%4|%5")
        .arg(hostPostgreSQL())
        .arg(portaPostgreSQL())
        .arg(database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0 ? QStringLiteral("postgres")
                                                                                 : database,
             utente, postazione);
}

namespace {

struct StatoConnessione {
    int profondita = 0;
    bool fallita = false;
    bool prova = false; // a probe's answer awaited (provaRisposta)
    quint64 sessione = 0; // the connection's session (Connessioni::sessione)
};

QMutex g_mutex;
std::map<QString, StatoConnessione> g_stati; // by connection name
QHash<QString, QString> g_database;          // connection name -> database name
QHash<QString, int> g_blocchi;               // connection name -> descriptor of its shared lock
// The servers (host:port) a connection to which the network ended, none opened since
// (Connessioni::raggiungibileDopoCaduta); and when each server last answered (a connection opened,
// or the network found reaching it), on the monotonic clock.
QSet<QString> g_muti;
QHash<QString, qint64> g_risposte;
// The last session number handed out: every opening of a connection takes the next.
std::atomic<quint64> g_sessioni{0};

qint64 adesso() {
    static const QElapsedTimer orologio = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return orologio.elapsed();
}

// The server answered: not silent any more.
void rispondeServer(const QString& server) {
    QMutexLocker l(&g_mutex);
    g_muti.remove(server);
    g_risposte.insert(server, adesso());
}

QString fileBlocco(const ParametriConnessione& p) {
    return p.fileSQLite() + QStringLiteral(".lock");
}

int apriBlocco(const ParametriConnessione& p) {
    const QString f = fileBlocco(p);
    Impostazioni::creaCartella(QFileInfo(f).absolutePath());
    const int fd = ::open(QFile::encodeName(f).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
    if (fd < 0)
        throw ErroreApplicazione(75, QStringLiteral("Path/File access error: %1").arg(f));
    return fd;
}

// True while the locked descriptor is still the lock file at its path. A company's removal takes
// the file away under the exclusive lock: whoever was waiting for it then holds a lock on a file
// nobody else sees, and must look again.
bool bloccoValido(int fd, const QString& file) {
    struct stat aperto {};
    struct stat percorso {};
    return ::fstat(fd, &aperto) == 0 && ::stat(QFile::encodeName(file).constData(), &percorso) == 0 &&
           aperto.st_dev == percorso.st_dev && aperto.st_ino == percorso.st_ino;
}

// The shared lock of a company connection, taken before the file is opened: while a restore
// holds it exclusively, the connection waits and then opens the restored file. A company removed
// meanwhile is refused, not created again empty.
int bloccoCondiviso(const ParametriConnessione& p) {
    for (int attesa = 0;;) {
        const int fd = apriBlocco(p);
        while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            if (++attesa > 300) {
                ::close(fd);
                throw ErroreApplicazione(-2147217900, Connessioni::testoInUso());
            }
            QThread::msleep(100);
        }
        if (bloccoValido(fd, fileBlocco(p)))
            return fd;
        ::close(fd);
        if (!QFileInfo::exists(p.fileSQLite()))
            throw Rifiuto(
                QStringLiteral("Il database non si trova sul server:"),
                QStringLiteral("La ditta \"%1\" è stata eliminata da un'altra postazione mentre questa "
                               "la apriva.")
                    .arg(p.database));
    }
}

// Whether libpq's text of a failure holds the system's word (in the program's language, as libpq
// writes it) for a connection the network ended: no answer within its bound, or none possible.
bool dettoDallaRete(const char* testo) {
    for (const int errore : {ETIMEDOUT, EHOSTUNREACH, ENETUNREACH}) {
        char b[256];
        const char* parola = ::strerror_r(errore, b, sizeof b);
        if (testo && parola && *parola && std::strstr(testo, parola))
            return true;
    }
    return false;
}

// A connection the network ended (nothing came back from the server's host for the network's bound,
// which a live one never shows: its keepalive probes are answered every few seconds) leaves its
// server known as silent until a connection to it opens again (Connessioni::raggiungibileDopoCaduta).
// Read on the socket while libpq holds it, or once libpq has let it go (at the read that found the
// connection ended) in its text of that failure.
void notaSeFinita(PGconn* pg, const QSqlDatabase& db) {
    qint64 silenzio = Connessioni::AttesaRete * 1000;
    if (PQsocket(pg) >= 0) {
        tcp_info info{};
        socklen_t n = sizeof info;
        if (::getsockopt(PQsocket(pg), IPPROTO_TCP, TCP_INFO, &info, &n) != 0 ||
            info.tcpi_state == TCP_ESTABLISHED || info.tcpi_last_ack_recv < unsigned(silenzio - 50))
            return;
        silenzio = info.tcpi_last_ack_recv;
    } else if (PQstatus(pg) != CONNECTION_BAD || !dettoDallaRete(PQerrorMessage(pg))) {
        return;
    }
    const QString server = QStringLiteral("%1:%2").arg(db.hostName()).arg(db.port());
    QMutexLocker l(&g_mutex);
    // One left over from before the server last answered says nothing of now.
    if (const auto risposta = g_risposte.constFind(server);
        risposta != g_risposte.constEnd() && adesso() - silenzio <= *risposta)
        return;
    g_muti.insert(server);
}

// A PostgreSQL connection the server dropped (restart, network): it is opened afresh. An idle
// connection is told of a restart only by what waits on its socket (the server's last notice and
// the end of the connection): that is read first, without a round trip, so the first statement
// after a restart does not fail on it. libpq is asked itself: once it has marked the connection
// broken, Qt's driver calls it no longer open.
bool interrotta(const QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QPSQL"))
        return false;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return false;
    PGconn* pg = *static_cast<PGconn* const*>(h.constData());
    if (!pg)
        return false;
    for (int i = 0; i < 4 && PQstatus(pg) == CONNECTION_OK; ++i) {
        pollfd lettura{PQsocket(pg), POLLIN, 0};
        if (::poll(&lettura, 1, 0) <= 0 || PQconsumeInput(pg) != 1)
            break;
        PQisBusy(pg); // takes in what came (a notice), so the next read finds the end
    }
    return PQstatus(pg) == CONNECTION_BAD;
}

PGconn* connessionePQ(const QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QPSQL"))
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// Connessioni::attendiEsitoSonde on the connection db.
void attendiEsito(const QSqlDatabase& db) {
    PGconn* pg = db.isOpen() ? connessionePQ(db) : nullptr;
    if (!pg || PQstatus(pg) != CONNECTION_OK || PQsocket(pg) < 0)
        return;
    const unsigned limite = unsigned(Connessioni::AttesaRete + Connessioni::SondeOgni + 1) * 1000;
    for (;;) {
        tcp_info info{};
        socklen_t n = sizeof info;
        // Answered (or never asked), ended by the network, or past the time the bound ends it by.
        if (::getsockopt(PQsocket(pg), IPPROTO_TCP, TCP_INFO, &info, &n) != 0)
            return;
        if (info.tcpi_state != TCP_ESTABLISHED) {
            notaSeFinita(pg, db);
            return;
        }
        if (info.tcpi_unacked > 0 || info.tcpi_probes == 0 || info.tcpi_last_ack_recv >= limite)
            return;
        QThread::msleep(20);
    }
}

QString nomeConnessione(const ParametriConnessione& p) {
    if (p.motore() != Motore::SQLite)
        return QStringLiteral("%1#%2").arg(p.chiave()).arg(reinterpret_cast<quintptr>(QThread::currentThread()));
    // Every statement asks: the name of the last embedded database asked for on this thread is
    // kept while its fields and the program folder (where its file lies) stay the same.
    struct Ultimo {
        ParametriConnessione p;
        QString cartella, nome;
    };
    static thread_local std::optional<Ultimo> ultimo;
    const QString cartella = Impostazioni::cartellaProgramma();
    if (ultimo && ultimo->p.tipo == p.tipo && ultimo->p.server == p.server && ultimo->p.database == p.database &&
        ultimo->p.utente == p.utente && ultimo->p.postazione == p.postazione && ultimo->cartella == cartella)
        return ultimo->nome;
    const QString nome =
        QStringLiteral("%1#%2").arg(p.chiave()).arg(reinterpret_cast<quintptr>(QThread::currentThread()));
    ultimo = Ultimo{p, cartella, nome};
    return nome;
}

// The PostgreSQL database these fields name: "master" is the server's own "postgres".
QString databasePostgreSQL(const ParametriConnessione& p) {
    return p.database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0 ? QStringLiteral("postgres")
                                                                                 : p.database;
}

// What keeps the server from being reached: libpq's own failures, which come without SQLSTATE.
const QString Irraggiungibile = QStringLiteral("08001");

// The SQLSTATE with which the server refuses the login of these fields ("28P01" also when it asks
// for a password and none is given); "08001" when the server never answered (nothing listens on
// its port, an unknown host, no route, no answer within the timeout); empty when it accepts the
// login. libpq gives the code of a refused connection only in its verbose text, set before the
// server answers; a failure of its own (the server never reached) carries none.
QString statoAccesso(const ParametriConnessione& p) {
    const QByteArray host = p.hostPostgreSQL().toUtf8();
    const QByteArray porta = QByteArray::number(p.portaPostgreSQL());
    const QByteArray database = databasePostgreSQL(p).toUtf8();
    const QByteArray utente = p.utente.toUtf8();
    const QByteArray password = p.password.toUtf8();
    const QByteArray attesa = QByteArray::number(Connessioni::AttesaApertura);
    const char* const chiavi[] = {"host", "port", "dbname", "user", "password", "connect_timeout", nullptr};
    const char* const valori[] = {host.constData(),
                                  porta.constData(),
                                  database.constData(),
                                  utente.constData(),
                                  password.constData(),
                                  attesa.constData(),
                                  nullptr};
    PGconn* c = PQconnectStartParams(chiavi, valori, 0);
    if (!c)
        return {};
    QString stato;
    // A host name libpq cannot resolve, or a refused connection, may fail at once.
    PostgresPollingStatusType passo =
        PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    while (passo != PGRES_POLLING_OK && passo != PGRES_POLLING_FAILED) {
        pollfd f{PQsocket(c), short(passo == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (::poll(&f, 1, Connessioni::AttesaApertura * 1000) <= 0) {
            stato = Irraggiungibile; // no answer in time
            break;
        }
        passo = PQconnectPoll(c);
    }
    if (passo == PGRES_POLLING_FAILED) {
        // "FATAL:  28P01: password authentication failed ...", the severity in the server's language.
        static const QRegularExpression codice(QStringLiteral(":  ([0-9A-Z]{5}): "));
        const QString messaggio = QString::fromUtf8(PQerrorMessage(c));
        const QRegularExpressionMatch m = codice.match(messaggio);
        if (PQconnectionNeedsPassword(c))
            stato = QStringLiteral("28P01");
        else if (m.hasMatch())
            stato = m.captured(1);
        else
            stato = Irraggiungibile;
    }
    PQfinish(c);
    return stato;
}

// The save under way on this thread, the innermost one.
thread_local Connessioni::Salvataggio* t_salvataggio = nullptr;

// The user's action under way on this thread (Connessioni::Azione): how deep its procedures
// nest, the server gone told in it, and which telling that was.
struct StatoAzione {
    int profondita = 0;
    std::exception_ptr detta;
    bool discoPieno = false; // a full disk told in it
    // The event loop level each procedure under way started at, outermost first.
    QList<int> livelli;
    // How many of them the action that told the failure runs within (started at a lower event loop
    // level: the action that opened the modal window it was told in).
    int esterne = 0;
};
thread_local StatoAzione t_azione;

// The server ends a connection with an error of these classes (shut down, a connection's
// failure), and then closes it, which the connection may not have read yet.
bool chiusaDalServer(const QString& codice) {
    return codice.startsWith(QLatin1String("57P")) || codice.startsWith(QLatin1String("08"));
}

// Whether a statement may change data: anything but a read, the start or end of a transaction
// without a commit, or a setting of the session (a WITH changes data when it holds a change).
bool puoScrivere(const QString& sql) {
    static const QRegularExpression lettura(
        QStringLiteral("^[\\s(]*(SELECT|SHOW|SET|BEGIN|START|ROLLBACK|FETCH|DECLARE|CLOSE|EXPLAIN|VALUES|"
                       "TABLE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression con(QStringLiteral("^[\\s(]*WITH\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression modifica(QStringLiteral("\\b(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (sql.trimmed().isEmpty() || lettura.match(sql).hasMatch())
        return false;
    if (con.match(sql).hasMatch())
        return modifica.match(sql).hasMatch();
    return true;
}

// A commit, or a statement that may have changed data outside any transaction, whose connection
// to `server` dropped before the answer: whether it took effect cannot be known.
EsitoIgnoto esitoIgnoto(const QString& server, const QString& quando) {
    return EsitoIgnoto(
        QStringLiteral("Esito dell'operazione sconosciuto:"),
        QStringLiteral("Il collegamento con il server PostgreSQL %1 si è interrotto %2, prima della risposta: "
                       "non è possibile sapere se l'operazione è stata registrata. Quando il server risponde "
                       "di nuovo, controllare i dati (ad esempio riaprendo il documento) prima di ripeterla.")
            .arg(server, quando));
}

QString indirizzo(const ParametriConnessione& p) {
    return QStringLiteral("%1:%2").arg(p.hostPostgreSQL()).arg(p.portaPostgreSQL());
}

// Where the server of these fields is set: `origine` when the caller says so, else the company's
// row in the settings database (the login window's "Server"), or, for the administration's own
// database, the servers listed in the settings file; and, when the server names no port, the key
// that gives it.
QString doveServer(const ParametriConnessione& p, const QString& origine = {}) {
    const QString file = Impostazioni::fileImpostazioni();
    QString dove = !origine.isEmpty() ? origine
                   : p.aziendale()
                       ? QStringLiteral("Il server è quello registrato per la ditta \"%1\" (\"Server\" nella "
                                        "finestra di accesso).")
                             .arg(p.database)
                       : QStringLiteral("Il server è uno di quelli elencati nella chiave "
                                        "Database/ServerPostgreSQL del file %1.")
                             .arg(file);
    if (!p.server.trimmed().section(QLatin1Char('\\'), 0, 0).contains(QLatin1Char(':')))
        dove += QStringLiteral(" La porta, che il server non indica, è quella della chiave "
                               "Database/PortaPostgreSQL del file %1 (5432 se manca).")
                    .arg(file);
    return dove;
}

[[noreturn]] void lanciaIrraggiungibile(const ParametriConnessione& p, const QString& origine = {}) {
    throw ServerIrraggiungibile(
        QStringLiteral("Il server PostgreSQL non risponde:"),
        QStringLiteral("Non è possibile collegarsi al server PostgreSQL %1: il server è spento, oppure "
                       "l'indirizzo o la porta sono errati, oppure questa postazione non lo raggiunge in "
                       "rete.\r\n")
                .arg(indirizzo(p)) +
            doveServer(p, origine));
}

// The server is starting up or shutting down (SQLSTATE 57P03, met during a restart): out of reach
// for now.
[[noreturn]] void lanciaInRiavvio(const ParametriConnessione& p) {
    throw ServerInRiavvio(
        QStringLiteral("Il server PostgreSQL non risponde:"),
        QStringLiteral("Il server PostgreSQL %1 si sta avviando o arrestando e per ora non accetta "
                       "collegamenti: riprovare tra qualche istante.")
            .arg(indirizzo(p)));
}

[[noreturn]] void lanciaRifiuto(const ParametriConnessione& p, const QString& codice) {
    const QString server = indirizzo(p);
    const QString ruolo = p.utente;
    const QString file = Impostazioni::fileImpostazioni();
    const QString dove =
        QStringLiteral("La password del ruolo si imposta nella chiave Database/PasswordSQL del "
                       "file %1.")
            .arg(file);
    QString testo;
    QString intestazione;
    if (codice == QLatin1String("42501")) {
        intestazione = QStringLiteral("Il server PostgreSQL ha rifiutato l'operazione:");
        testo =
            QStringLiteral("Il ruolo \"%1\", con cui il programma accede al server PostgreSQL %2, non ha il "
                           "diritto che l'operazione richiede: per creare, ripristinare ed eliminare i "
                           "database ditta deve poter creare database (CREATEDB) ed esserne il "
                           "proprietario.\r\n")
                .arg(ruolo, server) +
            dove;
    } else {
        intestazione = QStringLiteral("Il server PostgreSQL ha rifiutato l'accesso:");
        testo =
            codice == QLatin1String("28000")
                ? QStringLiteral("Il server PostgreSQL %1 non ammette l'accesso del ruolo \"%2\", con cui il "
                                 "programma vi accede: il ruolo deve esistere sul server con il diritto "
                                 "LOGIN e le regole di accesso del server (pg_hba.conf) devono ammettere "
                                 "questa postazione.\r\n")
                      .arg(server, ruolo)
                : QStringLiteral("Il server PostgreSQL %1 ha rifiutato la password del ruolo \"%2\", con "
                                 "cui il programma vi accede.\r\n")
                      .arg(server, ruolo);
        // The built-in password (or none) is never the one an office gave its role.
        if (p.password == Impostazioni::passwordSQLPredefinita() || p.password.isEmpty())
            testo +=
                QStringLiteral("La password del ruolo non è stata impostata: la chiave Database/PasswordSQL "
                               "del file %1 %2. Impostarvi la password scelta per il ruolo sul server.")
                    .arg(file, p.password.isEmpty()
                                   ? QStringLiteral("è vuota")
                                   : QStringLiteral("vale ancora la password predefinita del programma"));
        else
            testo += dove;
    }
    throw Rifiuto(intestazione, testo);
}

// A company database that is not on its server, in plain words: which, where, and what to do.
[[noreturn]] void lanciaDatabaseAssente(const ParametriConnessione& p) {
    const QString assente =
        p.motore() == Motore::SQLite
            ? QStringLiteral(
                  "Il server locale non contiene il database \"%1\" della ditta: in questa postazione "
                  "manca il file %2. Il database è stato eliminato o spostato, oppure la ditta è "
                  "collegata al server sbagliato.")
                  .arg(p.database, QDir::toNativeSeparators(p.fileSQLite()))
            : QStringLiteral(
                  "Il server PostgreSQL %1 non contiene il database \"%2\" della ditta: il database è "
                  "stato eliminato, oppure la ditta è collegata a un nome o a un server sbagliato.")
                  .arg(indirizzo(p), p.database);
    throw DatabaseAssente(
        QStringLiteral("Il database non si trova sul server:"),
        assente + QStringLiteral(
                      "\r\nSe il database si trova su un altro server o ha un altro nome, collegare di nuovo "
                      "la ditta con la finestra \"Crea nuovo database ditta\", opzione \"Collegamento a "
                      "Database esistente (Installazione CLIENT)\". Se il database è andato perso, "
                      "ripristinarlo da un backup entrando in un'altra ditta (se non ce n'è, crearne prima una "
                      "con \"Crea nuovo database ditta\", opzione \"Nuovo database locale\", con un nome "
                      "qualsiasi, ed entrarvi): dal menu Strumenti togliere questa ditta dall'elenco con "
                      "\"Elimina database ditta\", poi scegliere \"Restore database ditta\", opzione "
                      "\"Nuova ditta\", con il nome \"%1\".").arg(p.database));
}

// Throws the refusal a login state tells (a role refused, a server out of reach, a server starting
// up or shutting down, a company database the server does not hold); returns for any other.
void lanciaStatoAccesso(const ParametriConnessione& p, const QString& stato) {
    if (stato == QLatin1String("28P01") || stato == QLatin1String("28000"))
        lanciaRifiuto(p, stato);
    // 3D000: the server answers and accepts the login, but holds no database of that name.
    if (stato == QLatin1String("3D000") && p.aziendale())
        lanciaDatabaseAssente(p);
    if (stato == Irraggiungibile)
        lanciaIrraggiungibile(p);
    if (stato.startsWith(QLatin1String("57P")))
        lanciaInRiavvio(p);
}

// Tells why the driver's opening of a PostgreSQL connection failed, `ms` milliseconds after it
// began; returns when that is none of the refusals told in plain words. One login per connection:
// the driver opens first, and since it reports a failure without its SQLSTATE, libpq's login
// (statoAccesso) is made only now that the opening failed. A server that let the driver wait the
// whole timeout is out of reach without a second wait. A refusal gone by libpq's login, a moment
// later, was the server not accepting connections for that moment: starting up or shutting down.
void lanciaAperturaFallita(const ParametriConnessione& p, qint64 ms) {
    if (ms >= Connessioni::AttesaApertura * 1000 - 500)
        lanciaIrraggiungibile(p);
    const QString stato = statoAccesso(p);
    lanciaStatoAccesso(p, stato);
    if (stato.isEmpty())
        lanciaInRiavvio(p);
}

QSqlDatabase apriNuova(const QString& nome, const ParametriConnessione& p, int& blocco) {
    QSqlDatabase db;
    if (p.motore() == Motore::SQLite && p.aziendale())
        blocco = bloccoCondiviso(p);
    if (p.motore() == Motore::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        const QString file = p.fileSQLite();
        Impostazioni::creaCartella(QFileInfo(file).absolutePath());
        db.setDatabaseName(file);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Connessioni::AttesaBloccoSQLite * 1000));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        db.setHostName(p.hostPostgreSQL());
        db.setPort(p.portaPostgreSQL());
        db.setDatabaseName(databasePostgreSQL(p));
        db.setUserName(p.utente);
        db.setPassword(p.password);
        // Every wait on the server or on another workstation is bounded from the opening on.
        db.setConnectOptions(Connessioni::opzioniPostgreSQL(p).join(QLatin1Char(';')));
    }
    auto rilascia = [&blocco] {
        if (blocco >= 0)
            ::close(blocco);
        blocco = -1;
    };
    QElapsedTimer attesa;
    attesa.start();
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
        rilascia();
        if (p.motore() == Motore::PostgreSQL)
            lanciaAperturaFallita(p, attesa.elapsed());
        Sql::lancia(e);
    }
    try {
        if (p.motore() == Motore::SQLite) {
            // Before the journal files exist: SQLite gives them the database file's mode.
            Impostazioni::proteggiFile(p.fileSQLite());
            // WAL: a list being read never blocks another user's save. FULL: every commit
            // reaches the disk before the save reports success, so a power cut or a system
            // crash never takes back a document that was saved, numbered and printed.
            Sql::esegui(db, QStringLiteral("PRAGMA journal_mode=WAL"));
            Sql::esegui(db, QStringLiteral("PRAGMA synchronous=FULL"));
            // The engine's own scratch tables (an IN list's values, a sort) in memory: kept in a
            // temporary file's cache they cost a fresh allocation at every run of a statement
            // that holds more than one, about 0.5 ms for a record window's one-statement step.
            Sql::esegui(db, QStringLiteral("PRAGMA temp_store=MEMORY"));
            if (p.aziendale()) {
                // A company file's log is copied back in the background, not inside the commit
                // of the save that fills it.
                CheckpointSfondo::affida(db, fileBlocco(p));
                // The window's connection keeps the index pages a save works on (32 MB; the
                // engine's default is 2 MB, a few hundred rows over many items on a large file
                // read them again at every save). The lists' connections read rows once, in order.
                if (p.copieTemporanee)
                    Sql::esegui(db, QStringLiteral("PRAGMA cache_size=-32768"));
            }
        } else {
            Sql::esegui(db, QStringLiteral("SET client_min_messages TO warning"));
        }
        if (p.aziendale() && p.copieTemporanee)
            Dialetto::creaCopieTemporanee(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
        rilascia();
        throw;
    }
    return db;
}

} // namespace

namespace Connessioni {

static void rimuovi(const QString& nome);

QStringList opzioniPostgreSQL(const ParametriConnessione& p, Programma programma) {
    // The server probes the workstation as the workstation probes the server: a workstation cut off
    // is found out there too, and its session ends with what it holds. Its user timeout would also
    // end pg_dump's connection while pg_dump pauses reading (the server streams the company to it),
    // so that one has the probes only: they end a connection gone quiet, and when the network drops
    // under the stream pg_dump, which sends little, finds it out by its own probes. The server's
    // session, whose data then waits unacknowledged (the probes wait for it), is ended by the
    // workstation once the server answers again (AmministrazioneDatabase).
    QStringList server{QStringLiteral("-c tcp_keepalives_idle=%1").arg(SondeDopo),
                       QStringLiteral("-c tcp_keepalives_interval=%1").arg(SondeOgni),
                       QStringLiteral("-c tcp_keepalives_count=%1").arg(SondeNumero)};
    if (programma != Programma::Copia)
        server << QStringLiteral("-c tcp_user_timeout=%1").arg(AttesaRete * 1000);
    if (programma == Programma::Nessuno && p.aziendale()) {
        server << QStringLiteral("-c lock_timeout=%1").arg(AttesaBlocco * 1000);
        if (!p.elenco)
            server
                << QStringLiteral("-c idle_in_transaction_session_timeout=%1").arg(AttesaTransazione * 1000);
    }
    QStringList client{QStringLiteral("connect_timeout=%1").arg(AttesaApertura),
                       QStringLiteral("keepalives=1"), QStringLiteral("keepalives_idle=%1").arg(SondeDopo),
                       QStringLiteral("keepalives_interval=%1").arg(SondeOgni),
                       QStringLiteral("keepalives_count=%1").arg(SondeNumero)};
    // Likewise the workstation's user timeout would end pg_restore's connection while the server is
    // slow to take the company in; the server's bounds end that session when the network drops, and
    // the administration watches the link meanwhile (AmministrazioneDatabase).
    if (programma != Programma::Ripristino)
        client << QStringLiteral("tcp_user_timeout=%1").arg(AttesaRete * 1000);
    client << QStringLiteral("options='%1'").arg(server.join(QLatin1Char(' ')));
    return client;
}

struct Sonda::Stato {
    std::atomic<int> esito{-1}; // -1 under way, 0 no answer, 1 the server accepts connections
};

Sonda::Sonda(const ParametriConnessione& p) : m_stato(std::make_shared<Stato>()) {
    if (p.motore() != Motore::PostgreSQL) {
        m_stato->esito = 1;
        return;
    }
    // Read here, on the asking thread (the port may come from the settings file); the check itself
    // runs on a thread of its own, which only the shared state outlives the asker for. It names the
    // role and the database of p, never the operating system's user, and leaves libpq's other
    // choices (encryption first) as the login of p has them, so the server's rules treat it as that
    // login: without a password it ends at the server's request for one.
    const std::string host = p.hostPostgreSQL().toStdString();
    const std::string porta = std::to_string(p.portaPostgreSQL());
    const std::string utente = p.utente.toStdString();
    const std::string database = databasePostgreSQL(p).toStdString();
    const std::string attesa = std::to_string(AttesaApertura);
    m_server = indirizzo(p);
    std::thread([stato = m_stato, host, porta, utente, database, attesa] {
        const char* const chiavi[] = {"host", "port", "user", "dbname", "connect_timeout", nullptr};
        const char* const valori[] = {host.c_str(),     porta.c_str(),  utente.c_str(),
                                      database.c_str(), attesa.c_str(), nullptr};
        stato->esito = PQpingParams(chiavi, valori, 0) == PQPING_OK ? 1 : 0;
    }).detach();
}

Sonda::~Sonda() = default;

bool Sonda::conclusa() const {
    return m_stato->esito >= 0;
}

bool Sonda::risponde() const {
    // A server the check reached, its name looked up afresh, is reached by the network.
    if (m_stato->esito == 1 && !m_server.isEmpty())
        rispondeServer(m_server);
    return m_stato->esito == 1;
}

bool Sonda::attendi(int ms) const {
    QElapsedTimer t;
    t.start();
    while (!conclusa() && t.elapsed() < ms)
        QThread::msleep(5);
    return conclusa();
}

struct IstruzioneInSfondo::Stato {
    std::atomic<int> esito{int(Esito::InCorso)};
    std::string codice; // written before esito is set
};

namespace {

// How a try of a statement in the background ended.
enum class Tentativo { Eseguita, SenzaRisposta, Rifiutata };

// The SQLSTATE of a failed opening, from libpq's verbose text ("FATAL:  28P01: ..."); empty when the
// server never answered. Plain text work: the thread that asks may outlive the program's statics.
std::string codiceApertura(PGconn* c) {
    const std::string testo = PQerrorMessage(c) ? PQerrorMessage(c) : "";
    for (size_t i = testo.find(":  "); i != std::string::npos; i = testo.find(":  ", i + 1)) {
        if (testo.size() < i + 10 || testo.compare(i + 8, 2, ": ") != 0)
            continue;
        const std::string codice = testo.substr(i + 3, 5);
        if (std::all_of(codice.begin(), codice.end(), [](char x) {
                return std::isdigit(static_cast<unsigned char>(x)) ||
                       std::isupper(static_cast<unsigned char>(x));
            }))
            return codice;
    }
    return {};
}

// A server ending or refusing a connection for now (shutting down, starting up, the connection
// failed): not an answer to the statement.
bool nonRispondePerOra(const std::string& codice) {
    return codice.empty() || codice.rfind("57P", 0) == 0 || codice.rfind("08", 0) == 0;
}

// One try: the opening, waited for at most AttesaApertura, then the statement, for at most the
// network's and a lock's bound together.
Tentativo tentativo(const std::vector<std::string>& chiavi, const std::vector<std::string>& valori,
                    const std::string& sql, const std::vector<std::optional<std::string>>& parametri,
                    std::string& codice) {
    std::vector<const char*> k, v;
    for (size_t i = 0; i < chiavi.size(); ++i) {
        k.push_back(chiavi[i].c_str());
        v.push_back(valori[i].c_str());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* c = PQconnectStartParams(k.data(), v.data(), 0);
    if (!c)
        return Tentativo::SenzaRisposta;
    const auto fine = qScopeGuard([c] { PQfinish(c); });
    switch (concludiAperturaPQ(c, codice)) {
    case AperturaPQ::Aperta:
        break;
    case AperturaPQ::NonRaggiunta:
        return Tentativo::SenzaRisposta;
    case AperturaPQ::Rifiutata:
        return Tentativo::Rifiutata;
    }
    std::vector<const char*> p;
    for (const std::optional<std::string>& x : parametri)
        p.push_back(x ? x->c_str() : nullptr);
    if (PQsendQueryParams(c, sql.c_str(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0) != 1)
        return Tentativo::SenzaRisposta;
    QElapsedTimer attesa;
    attesa.start();
    std::optional<Tentativo> esito;
    for (;;) {
        if (PQconsumeInput(c) != 1)
            return Tentativo::SenzaRisposta;
        while (!PQisBusy(c)) {
            PGresult* r = PQgetResult(c);
            if (!r)
                return esito.value_or(Tentativo::SenzaRisposta);
            const ExecStatusType stato = PQresultStatus(r);
            if (stato == PGRES_COMMAND_OK || stato == PGRES_TUPLES_OK) {
                esito = Tentativo::Eseguita;
            } else {
                const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
                codice = s ? s : "";
                esito = PQstatus(c) == CONNECTION_BAD || nonRispondePerOra(codice) ? Tentativo::SenzaRisposta
                                                                                   : Tentativo::Rifiutata;
            }
            PQclear(r);
        }
        const qint64 resta = qint64(AttesaRete + AttesaBlocco) * 1000 - attesa.elapsed();
        pollfd f{PQsocket(c), POLLIN, 0};
        if (resta <= 0 || ::poll(&f, 1, int(std::min<qint64>(resta, 1000))) < 0)
            return Tentativo::SenzaRisposta;
    }
}

} // namespace

AperturaPQ concludiAperturaPQ(PGconn* c, std::string& codice, const std::atomic<bool>* fermati) {
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    QElapsedTimer attesa;
    attesa.start();
    PostgresPollingStatusType passo =
        PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (passo != PGRES_POLLING_OK && passo != PGRES_POLLING_FAILED) {
        if ((fermati && *fermati) || attesa.elapsed() > qint64(AttesaApertura) * 1000)
            return AperturaPQ::NonRaggiunta;
        pollfd f{PQsocket(c), short(passo == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (::poll(&f, 1, 100) > 0)
            passo = PQconnectPoll(c);
    }
    if (passo == PGRES_POLLING_OK)
        return AperturaPQ::Aperta;
    codice = codiceApertura(c);
    return nonRispondePerOra(codice) ? AperturaPQ::NonRaggiunta : AperturaPQ::Rifiutata;
}

IstruzioneInSfondo::IstruzioneInSfondo(const ParametriConnessione& p, const QString& sql,
                                       const Parametri& valori, int secondi)
    : m_stato(std::make_shared<Stato>()) {
    if (p.motore() != Motore::PostgreSQL) {
        m_stato->esito = int(Esito::Rifiutata);
        return;
    }
    // Read here, on the asking thread: the connection's fields, its bounds, the text with its values
    // numbered as libpq binds them.
    std::vector<std::string> chiavi{"host", "port", "dbname", "user", "password"};
    std::vector<std::string> campi{p.hostPostgreSQL().toStdString(), std::to_string(p.portaPostgreSQL()),
                                   databasePostgreSQL(p).toStdString(), p.utente.toStdString(),
                                   p.password.toStdString()};
    for (const QString& o : opzioniPostgreSQL(p)) {
        QString valore = o.section(QLatin1Char('='), 1);
        if (valore.size() >= 2 && valore.startsWith(QLatin1Char('\'')) && valore.endsWith(QLatin1Char('\'')))
            valore = valore.mid(1, valore.size() - 2);
        chiavi.push_back(o.section(QLatin1Char('='), 0, 0).toStdString());
        campi.push_back(valore.toStdString());
    }
    static const QRegularExpression segnaposto(QStringLiteral("(?<![:\\w]):([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList nomi;
    QString testo;
    qsizetype dopo = 0;
    for (QRegularExpressionMatchIterator it = segnaposto.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!nomi.contains(m.captured(1)))
            nomi << m.captured(1);
        testo += sql.mid(dopo, m.capturedStart() - dopo) +
                 QStringLiteral("$%1").arg(nomi.indexOf(m.captured(1)) + 1);
        dopo = m.capturedEnd();
    }
    testo += sql.mid(dopo);
    std::vector<std::optional<std::string>> parametri;
    for (const QString& n : std::as_const(nomi)) {
        const QVariant x = valori.value(n);
        parametri.push_back(x.isValid() && !x.isNull() ? std::optional(x.toString().toStdString())
                                                       : std::nullopt);
    }
    std::thread([stato = m_stato, chiavi = std::move(chiavi), campi = std::move(campi),
                 testo = testo.toStdString(), parametri = std::move(parametri), secondi] {
        QElapsedTimer trascorso;
        trascorso.start();
        for (;;) {
            std::string codice;
            const Tentativo t = tentativo(chiavi, campi, testo, parametri, codice);
            if (t != Tentativo::SenzaRisposta || trascorso.elapsed() >= qint64(secondi) * 1000) {
                stato->codice = t == Tentativo::Rifiutata ? codice : std::string();
                stato->esito = int(t == Tentativo::Eseguita    ? Esito::Eseguita
                                   : t == Tentativo::Rifiutata ? Esito::Rifiutata
                                                               : Esito::SenzaRisposta);
                return;
            }
            // A moment between tries, so a server that refuses at once is not asked in a loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(
                std::clamp<qint64>(qint64(secondi) * 1000 - trascorso.elapsed(), 0, 500)));
        }
    }).detach();
}

IstruzioneInSfondo::~IstruzioneInSfondo() = default;

IstruzioneInSfondo::Esito IstruzioneInSfondo::esito() const {
    return Esito(m_stato->esito.load());
}

QString IstruzioneInSfondo::codice() const {
    return esito() == Esito::Rifiutata ? QString::fromStdString(m_stato->codice) : QString();
}

// Whether a probe's answer is awaited on the connection named `nome`; `attesa` sets it (a probe sent
// now, or its answer taken in).
static bool provaInAttesa(const QString& nome, std::optional<bool> attesa = std::nullopt) {
    QMutexLocker l(&g_mutex);
    const auto it = g_stati.find(nome);
    if (it == g_stati.end())
        return false;
    if (attesa)
        it->second.prova = *attesa;
    return it->second.prova;
}

// Whether the connection's socket is ended: its user timeout or its keepalives found the other side
// silent for the connection's bounds, or the server closed it (the kernel's word, read without
// sending anything). Only that ends a connection a probe is awaited on: a link that loses packets,
// however many and however long it resends them, keeps it until its bounds say otherwise.
static bool socketFinito(PGconn* pg) {
    tcp_info info{};
    socklen_t n = sizeof info;
    return ::getsockopt(PQsocket(pg), IPPROTO_TCP, TCP_INFO, &info, &n) == 0 && info.tcpi_state != TCP_ESTABLISHED;
}

// A connection found ended: its socket is shut, so libpq finds it ended at once, and closing it (the
// driver's prepared statements released first) sends nothing that would wait on the network.
static void chiudiSocket(PGconn* pg) {
    ::shutdown(PQsocket(pg), SHUT_RDWR);
    PQconsumeInput(pg);
}

// Before a statement: a probe's answer still awaited is read to its end, waiting for it as the
// statement would wait for its own (the network's bounds end it, not a guess), so the driver finds
// the connection idle. False when the connection ended meanwhile: it is to be opened afresh
// (nothing is open on it).
static bool concludiProva(const QString& nome, const QSqlDatabase& db) {
    if (!provaInAttesa(nome))
        return true;
    provaInAttesa(nome, false);
    PGconn* pg = connessionePQ(db);
    if (!pg)
        return true;
    for (;;) {
        if (PQconsumeInput(pg) != 1) {
            chiudiSocket(pg);
            return false;
        }
        while (!PQisBusy(pg)) {
            PGresult* r = PQgetResult(pg);
            if (!r)
                return true;
            PQclear(r);
        }
        if (socketFinito(pg)) {
            chiudiSocket(pg);
            return false;
        }
        pollfd lettura{PQsocket(pg), POLLIN, 0};
        ::poll(&lettura, 1, 50);
    }
}

Risposta provaRisposta(const ParametriConnessione& p, int ms) {
    if (p.motore() != Motore::PostgreSQL)
        return Risposta::Data;
    const QString nome = nomeConnessione(p);
    if (!QSqlDatabase::contains(nome))
        return Risposta::DaRiaprire;
    bool caduta = false;
    {
        const QSqlDatabase db = QSqlDatabase::database(nome, false);
        PGconn* pg = connessionePQ(db);
        if (!db.isOpen() || !pg || interrotta(db))
            return Risposta::DaRiaprire;
        if (provaInAttesa(nome)) {
            // Sent before and not answered in its moment: read now, without waiting again.
            ms = 0;
        } else {
            // Qt's driver reads the end of a statement's results only at its next statement, which
            // discards what is left: taken in here as that statement would, when it has all come.
            if (PQtransactionStatus(pg) == PQTRANS_ACTIVE && PQconsumeInput(pg) == 1)
                while (!PQisBusy(pg)) {
                    PGresult* r = PQgetResult(pg);
                    if (!r)
                        break;
                    PQclear(r);
                }
            // Inside a transaction, or a statement still under way: nothing can be sent now, and
            // what the caller runs next meets the connection as it is.
            if (PQtransactionStatus(pg) != PQTRANS_IDLE)
                return Risposta::Data;
            if (PQsendQuery(pg, "") != 1)
                return interrotta(db) ? Risposta::DaRiaprire : Risposta::Data;
            provaInAttesa(nome, true);
        }
        QElapsedTimer t;
        t.start();
        for (;;) {
            // What has come is taken in without waiting; a read that fails is a connection the
            // network or the server ended (libpq does not mark each such failure as one).
            if (PQconsumeInput(pg) != 1) {
                chiudiSocket(pg);
                caduta = true;
                break;
            }
            bool letta = false;
            while (!PQisBusy(pg)) {
                PGresult* r = PQgetResult(pg);
                if (!r) {
                    letta = true;
                    break;
                }
                PQclear(r);
            }
            if (letta) {
                provaInAttesa(nome, false);
                return Risposta::Data;
            }
            // Ended by the network's bounds (or the server): the connection, idle, is opened afresh
            // once the server answers.
            if (socketFinito(pg)) {
                chiudiSocket(pg);
                caduta = true;
                break;
            }
            const qint64 resta = ms - t.elapsed();
            if (resta <= 0)
                return Risposta::Attesa;
            // In short steps: a resend shows between them.
            pollfd lettura{PQsocket(pg), POLLIN, 0};
            ::poll(&lettura, 1, int(std::min<qint64>(resta, 50)));
        }
    }
    // No transaction was open on it (a probe is sent only on an idle connection): opened afresh.
    if (caduta)
        rimuovi(nome);
    return Risposta::DaRiaprire;
}

bool daRiaprire(const ParametriConnessione& p) {
    if (p.motore() != Motore::PostgreSQL)
        return false;
    const QString nome = nomeConnessione(p);
    if (!QSqlDatabase::contains(nome))
        return true;
    const QSqlDatabase db = QSqlDatabase::database(nome, false);
    return !db.isOpen() || interrotta(db);
}

quint64 sessione(const ParametriConnessione& p) {
    const QString nome = apri(p).connectionName();
    QMutexLocker l(&g_mutex);
    const auto it = g_stati.find(nome);
    return it == g_stati.end() ? 0 : it->second.sessione;
}

QString intestazioneMotivi() {
    return QStringLiteral("Non è possibile salvare a causa dei seguenti motivi:");
}

QString testoInUso() {
    return QStringLiteral("Il database è in uso da altre postazioni.");
}

void controllaAccesso(const ParametriConnessione& p) {
    if (p.motore() != Motore::PostgreSQL)
        return;
    lanciaStatoAccesso(p, statoAccesso(p));
}

void serverIrraggiungibile(const ParametriConnessione& p) {
    ::lanciaIrraggiungibile(p);
}

void controllaPresenza(const ParametriConnessione& p) {
    if (p.motore() == Motore::SQLite && p.aziendale() && !QFileInfo::exists(p.fileSQLite()))
        lanciaDatabaseAssente(p);
}

void controllaDatabase(const ParametriConnessione& p, const QString& origine) {
    const QString intestazione = QStringLiteral("Il database non si trova sul server:");
    if (p.motore() == Motore::SQLite) {
        if (!QFileInfo::exists(p.fileSQLite()))
            throw Rifiuto(intestazione,
                          QStringLiteral("Il server locale non contiene il database \"%1\": in questa "
                                         "postazione manca il file %2.")
                              .arg(p.database, p.fileSQLite()));
        return;
    }
    const QString stato = statoAccesso(p);
    if (stato.isEmpty())
        return;
    if (stato == Irraggiungibile)
        lanciaIrraggiungibile(p, origine);
    // 3D000: the server answers and accepts the login, but holds no database of that name.
    if (stato == QLatin1String("3D000"))
        throw Rifiuto(intestazione,
                      QStringLiteral("Il server PostgreSQL %1 non contiene il database \"%2\": controllare "
                                     "il nome del database e il server.")
                          .arg(indirizzo(p), p.database));
    // A refused login, or any other refusal: as an opening tells it, with the server's own text.
    ParametriConnessione prova = p;
    prova.copieTemporanee = false;
    prova.postazione = QStringLiteral("verifica");
    apri(prova);
    chiudi(prova);
}

void notaInterruzione(const QSqlDatabase& db, ErroreDatabase& e, const QString& sql) {
    if (db.driverName() != QLatin1String("QPSQL"))
        return;
    // Read before interrotta lets libpq find the end and give the socket up. A read the network's
    // bounds ended fails with the system's word for it, and libpq may not mark the connection
    // broken for it: the socket, or that word, says so.
    bool finita = dettoDallaRete(e.testo().toLocal8Bit().constData());
    if (PGconn* pg = connessionePQ(db)) {
        notaSeFinita(pg, db);
        finita = finita || (PQsocket(pg) >= 0 && socketFinito(pg));
    }
    if (!chiusaDalServer(e.codice()) && !finita && !interrotta(db))
        return;
    e.segnaInterruzione(QStringLiteral("%1:%2").arg(db.hostName()).arg(db.port()),
                        profonditaTransazione(db.connectionName()) == 0 && puoScrivere(sql));
}

bool caduta(const ParametriConnessione& p, const ErroreDatabase& e) {
    if (p.motore() != Motore::PostgreSQL)
        return false;
    if (!e.serverInterrotto().isEmpty() || chiusaDalServer(e.codice()))
        return true;
    const QString nome = nomeConnessione(p);
    if (!QSqlDatabase::contains(nome))
        return false;
    return interrotta(QSqlDatabase::database(nome, false));
}

QString causaInterruzione(const ParametriConnessione& p, const std::exception& e, const QString& quando) {
    if (p.motore() != Motore::PostgreSQL || dynamic_cast<const EsitoIgnoto*>(&e))
        return {};
    if (const auto* s = dynamic_cast<const ServerIrraggiungibile*>(&e))
        return s->testo();
    if (const auto* d = dynamic_cast<const ErroreDatabase*>(&e); d && caduta(p, *d))
        return QStringLiteral("Il collegamento con il server PostgreSQL %1 si è interrotto %2.")
            .arg(indirizzo(p), quando);
    return {};
}

bool finitaDallaRete(const ParametriConnessione& p) {
    if (p.motore() != Motore::PostgreSQL)
        return false;
    const QString nome = nomeConnessione(p);
    if (!QSqlDatabase::contains(nome))
        return false;
    const QSqlDatabase db = QSqlDatabase::database(nome, false);
    if (!db.isOpen() || db.driverName() != QLatin1String("QPSQL"))
        return false;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return false;
    PGconn* pg = *static_cast<PGconn* const*>(h.constData());
    if (!pg || PQstatus(pg) != CONNECTION_OK || PQsocket(pg) < 0)
        return false;
    // The kernel's word on the socket, without sending anything: a connection its keepalives or its
    // user timeout ended (no answer from the other side) is no longer established. A local socket
    // has no TCP state and is never ended so.
    tcp_info stato{};
    socklen_t n = sizeof stato;
    if (::getsockopt(PQsocket(pg), IPPROTO_TCP, TCP_INFO, &stato, &n) != 0)
        return false;
    notaSeFinita(pg, db);
    return stato.tcpi_state != TCP_ESTABLISHED;
}

void attendiEsitoSonde(const ParametriConnessione& p) {
    if (p.motore() != Motore::PostgreSQL)
        return;
    const QString nome = nomeConnessione(p);
    if (QSqlDatabase::contains(nome))
        attendiEsito(QSqlDatabase::database(nome, false));
}

namespace {

struct IndirizzoIP {
    sockaddr_storage indirizzo{};
    socklen_t lunghezza = 0;
};

// The addresses `host` gives now, looked up as libpq does it, on a thread of its own: a lookup has
// no bound (the resolver may wait on the network), so it is waited for at most `ms` milliseconds
// and then left to end by itself. None when it has not answered in time.
std::optional<std::vector<IndirizzoIP>> indirizziOra(const QByteArray& host, const QByteArray& porta,
                                                     int ms) {
    struct Ricerca {
        std::mutex m;
        std::condition_variable fatta;
        std::optional<std::vector<IndirizzoIP>> indirizzi;
    };
    const auto r = std::make_shared<Ricerca>();
    std::thread([r, host, porta] {
        addrinfo richiesta{};
        richiesta.ai_socktype = SOCK_STREAM;
        addrinfo* trovati = nullptr;
        std::vector<IndirizzoIP> v;
        if (::getaddrinfo(host.constData(), porta.constData(), &richiesta, &trovati) == 0) {
            for (const addrinfo* a = trovati; a; a = a->ai_next)
                if (a->ai_addrlen <= sizeof(sockaddr_storage)) {
                    IndirizzoIP i;
                    std::memcpy(&i.indirizzo, a->ai_addr, a->ai_addrlen);
                    i.lunghezza = a->ai_addrlen;
                    v.push_back(i);
                }
            ::freeaddrinfo(trovati);
        }
        std::lock_guard l(r->m);
        r->indirizzi = std::move(v);
        r->fatta.notify_all();
    }).detach();
    std::unique_lock l(r->m);
    r->fatta.wait_for(l, std::chrono::milliseconds(ms), [&r] { return r->indirizzi.has_value(); });
    return r->indirizzi;
}

// Whether the host at any of `indirizzi` answers a bare TCP opening (accepting or refusing it)
// within `ms` milliseconds. A fresh opening goes to every address every RinvioVerifica ms: on a link
// that loses packets, one lost costs that much, not the kernel's own resend a second later. Each is
// closed before any byte, which the server does not log.
constexpr int RinvioVerifica = 250;
bool rispondeUnIndirizzo(const std::vector<IndirizzoIP>& indirizzi, int ms) {
    std::vector<pollfd> aperte;
    bool risposta = false;
    QElapsedTimer attesa;
    attesa.start();
    for (qint64 prossima = 0; !risposta && attesa.elapsed() < ms;) {
        if (attesa.elapsed() >= prossima) {
            for (const IndirizzoIP& i : indirizzi) {
                if (risposta)
                    break;
                const int s = ::socket(i.indirizzo.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (s < 0)
                    continue;
                if (::connect(s, reinterpret_cast<const sockaddr*>(&i.indirizzo), i.lunghezza) == 0 ||
                    errno == ECONNREFUSED)
                    risposta = true;
                if (!risposta && errno == EINPROGRESS)
                    aperte.push_back({s, POLLOUT, 0});
                else
                    ::close(s);
            }
            prossima += RinvioVerifica;
        }
        const qint64 fino = std::min<qint64>(prossima, ms);
        if (risposta ||
            ::poll(aperte.data(), aperte.size(), int(std::max<qint64>(0, fino - attesa.elapsed()))) <= 0)
            continue;
        for (pollfd& f : aperte) {
            if (f.fd < 0 || f.revents == 0)
                continue;
            int errore = 0;
            socklen_t n = sizeof errore;
            risposta = risposta || (::getsockopt(f.fd, SOL_SOCKET, SO_ERROR, &errore, &n) == 0 &&
                                    (errore == 0 || errore == ECONNREFUSED));
            ::close(f.fd);
            f.fd = -1;
        }
    }
    for (const pollfd& f : aperte)
        if (f.fd >= 0)
            ::close(f.fd);
    return risposta;
}

} // namespace

bool raggiungibileDopoCaduta(const ParametriConnessione& p) {
    if (p.motore() != Motore::PostgreSQL)
        return true;
    const QString server = indirizzo(p);
    {
        QMutexLocker l(&g_mutex);
        if (!g_muti.contains(server))
            return true;
    }
    // The name looked up afresh: the server may answer at another address than the one the dropped
    // connection reached (a new lease, a failover, another network). A lookup that does not answer
    // in time, or gives nothing, leaves the opening to libpq, within its own bound.
    const auto indirizzi = indirizziOra(p.hostPostgreSQL().toUtf8(), QByteArray::number(p.portaPostgreSQL()),
                                        AttesaVerificaRete);
    if (!indirizzi || indirizzi->empty())
        return true;
    if (!rispondeUnIndirizzo(*indirizzi, AttesaVerificaRete))
        return false;
    rispondeServer(server);
    return true;
}

void controllaSalvataggio(const ParametriConnessione& p, const std::exception& e) {
    // Told as a save's refusal already (a step of the save turned it): the same again.
    if (const auto* s = dynamic_cast<const ServerIrraggiungibile*>(&e);
        s && p.motore() == Motore::PostgreSQL && s->intestazione() == Connessioni::intestazioneMotivi())
        throw ServerIrraggiungibile(*s);
    const QString causa =
        causaInterruzione(p, e, QStringLiteral("durante il salvataggio, prima della sua conferma"));
    if (causa.isEmpty())
        return;
    throw ServerIrraggiungibile(
        Connessioni::intestazioneMotivi(),
        causa + QStringLiteral("\r\n\r\nNulla è stato salvato: i dati restano nella finestra e il "
                               "salvataggio si può ripetere quando il server risponde di nuovo."));
}

void controllaAbbandono(const ParametriConnessione& p, const std::exception& e) {
    const QString causa = causaInterruzione(p, e, QStringLiteral("mentre la modifica veniva abbandonata"));
    if (causa.isEmpty())
        return;
    throw ServerIrraggiungibile(
        QStringLiteral("Il server PostgreSQL non risponde:"),
        causa + QStringLiteral("\r\n\r\nLa modifica non è stata abbandonata: la finestra resta in modifica e "
                               "l'abbandono si può ripetere quando il server risponde di nuovo."));
}

void lanciaEsitoIgnoto(const ParametriConnessione& p, qlonglong transazione) {
    const EsitoIgnoto e = esitoIgnoto(indirizzo(p), QStringLiteral("dopo l'invio della conferma"));
    throw EsitoIgnoto(e.intestazione(), e.testo(), transazione);
}

EsitoIgnoto esitoIgnotoSalvataggio(const ParametriConnessione& p, qlonglong transazione) {
    return EsitoIgnoto(
        QStringLiteral("Esito dell'operazione sconosciuto:"),
        QStringLiteral("Il collegamento con il server PostgreSQL %1 si è interrotto dopo l'invio della conferma del "
                       "salvataggio, prima della risposta: non è possibile sapere se l'operazione è stata "
                       "registrata. La finestra resta in modifica con i dati inseriti. Quando il server risponde "
                       "di nuovo, premere \"Salva\": la finestra controlla se il salvataggio è stato registrato e, "
                       "se lo è, mostra i dati salvati; altrimenti salva.")
            .arg(indirizzo(p)),
        transazione);
}

std::optional<Rifiuto> rifiutoServer(const std::exception& e) {
    if (const auto* s = dynamic_cast<const ServerIrraggiungibile*>(&e))
        return *s;
    if (const auto* s = dynamic_cast<const EsitoIgnoto*>(&e))
        return *s;
    const auto* d = dynamic_cast<const ErroreDatabase*>(&e);
    if (!d || d->serverInterrotto().isEmpty())
        return std::nullopt;
    if (d->esitoIgnoto())
        return esitoIgnoto(d->serverInterrotto(), QStringLiteral("mentre l'operazione registrava i dati"));
    return ServerIrraggiungibile(
        QStringLiteral("Il server PostgreSQL non risponde:"),
        QStringLiteral("Il collegamento con il server PostgreSQL %1 si è interrotto: l'operazione non è stata "
                       "completata e nel database non è cambiato nulla.\r\n\r\nL'operazione si può ripetere "
                       "quando il server risponde di nuovo.")
            .arg(d->serverInterrotto()));
}

std::optional<AttesaScaduta> rifiutoBlocco(const std::exception& e) {
    if (const auto* a = dynamic_cast<const AttesaScaduta*>(&e))
        return *a;
    const auto* d = dynamic_cast<const ErroreDatabase*>(&e);
    if (!d || !d->serverInterrotto().isEmpty() || !d->bloccoNonOttenuto())
        return std::nullopt;
    // A deadlock the server broke at once: two transactions each waited for what the other held.
    if (d->codice() == QLatin1String("40P01")) {
        if (Salvataggio::inCorso())
            return AttesaScaduta(
                intestazioneMotivi(),
                QStringLiteral("Un'altra postazione, o un'altra finestra, stava salvando gli stessi dati nello "
                               "stesso momento: i due salvataggi si attendevano a vicenda e il server ha "
                               "interrotto questo.\r\n\r\nNulla è stato salvato: i dati restano nella finestra e "
                               "il salvataggio si può ripetere."));
        return AttesaScaduta(
            QStringLiteral("Dati in uso da un'altra postazione:"),
            QStringLiteral("Un'altra postazione, o un'altra finestra, stava salvando gli stessi dati nello stesso "
                           "momento: le due operazioni si attendevano a vicenda e il server ha interrotto "
                           "questa.\r\n\r\nL'operazione non è stata eseguita e nel database non è cambiato nulla: "
                           "si può ripetere."));
    }
    const int secondi = d->codiceSQLite() ? AttesaBloccoSQLite : AttesaBlocco;
    if (Salvataggio::inCorso())
        return AttesaScaduta(
            intestazioneMotivi(),
            QStringLiteral("Un'altra postazione, o un'altra finestra, sta salvando gli stessi dati o la "
                           "numerazione del documento e non ha terminato entro %1 secondi.\r\n\r\nNulla è "
                           "stato salvato: i dati restano nella finestra e il salvataggio si può ripetere "
                           "tra qualche istante.")
                .arg(secondi));
    return AttesaScaduta(
        QStringLiteral("Dati in uso da un'altra postazione:"),
        QStringLiteral("Un'altra postazione, o un'altra finestra, sta salvando gli stessi dati e non ha "
                       "terminato entro %1 secondi.\r\n\r\nL'operazione non è stata eseguita e nel database "
                       "non è cambiato nulla: si può ripetere tra qualche istante.")
            .arg(secondi));
}

std::optional<Rifiuto> rifiutoDisco(const std::exception& e) {
    const auto* d = dynamic_cast<const ErroreDatabase*>(&e);
    if (!d || !d->discoPieno())
        return std::nullopt;
    const QString pieno = QStringLiteral("Il disco su cui si trova il database è pieno.");
    if (Salvataggio::inCorso())
        return Rifiuto(intestazioneMotivi(),
                       pieno + QStringLiteral("\r\n\r\nNulla è stato salvato: i dati restano nella finestra. "
                                              "Liberare spazio sul disco e salvare di nuovo."));
    return Rifiuto(QStringLiteral("Il disco è pieno:"),
                   pieno + QStringLiteral("\r\n\r\nL'operazione non è stata completata. Liberare spazio sul "
                                          "disco e ripeterla."));
}

void controllaDiritti(const ParametriConnessione& p, const ErroreApplicazione& e) {
    const auto* d = dynamic_cast<const ErroreDatabase*>(&e);
    if (p.motore() == Motore::PostgreSQL && d && d->codice() == QLatin1String("42501"))
        lanciaRifiuto(p, d->codice());
}

UsoEsclusivo::UsoEsclusivo(const ParametriConnessione& p, const QString& intestazione, const QString& testo) {
    if (p.motore() != Motore::SQLite)
        return;
    chiudiDatabase(p.database);
    m_file = fileBlocco(p);
    for (;;) {
        m_fd = apriBlocco(p);
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
            throw Rifiuto(intestazione, testo);
        }
        if (bloccoValido(m_fd, m_file))
            return;
        // Another removal took the file away meanwhile: the lock is the file there now.
        ::close(m_fd);
    }
}

void UsoEsclusivo::rimuoviFile() {
    if (m_fd >= 0)
        ::unlink(QFile::encodeName(m_file).constData());
}

UsoEsclusivo::~UsoEsclusivo() {
    if (m_fd >= 0)
        ::close(m_fd);
}

QSqlDatabase apri(const ParametriConnessione& p) {
    const QString nome = nomeConnessione(p);
    // A save the server cut off goes no further, nor does an action told its server gone.
    if (const Salvataggio* s = t_salvataggio; s && s->m_interruzione && !s->m_confermato && s->m_nome == nome)
        std::rethrow_exception(s->m_interruzione);
    if (t_azione.detta && p.motore() == Motore::PostgreSQL)
        std::rethrow_exception(t_azione.detta);
    if (QSqlDatabase::contains(nome)) {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        // A network gone silent since the connection's last answer: its verdict first, which a
        // statement sent now would put off by a whole network bound from now.
        attendiEsito(db);
        if (db.isOpen() && concludiProva(nome, db) && !interrotta(db))
            return db;
        // A connection the server dropped is opened afresh, unless a transaction was open on it:
        // that one failed, and a fresh connection would run the rest of it outside any
        // transaction.
        if (p.motore() == Motore::PostgreSQL && profonditaTransazione(nome) > 0) {
            ErroreDatabase e(-2147467259,
                             QStringLiteral("il collegamento con il server si è interrotto durante la transazione"),
                             QStringLiteral("08003"));
            e.segnaInterruzione(indirizzo(p), false);
            throw e;
        }
        db = QSqlDatabase();
        rimuovi(nome);
    }
    // A server the network cut off is refused at once while the network still does not reach it,
    // not waited for until the opening's bound.
    if (!raggiungibileDopoCaduta(p))
        lanciaIrraggiungibile(p);
    int blocco = -1;
    QSqlDatabase db = apriNuova(nome, p, blocco);
    {
        if (p.motore() == Motore::PostgreSQL)
            rispondeServer(indirizzo(p));
        QMutexLocker l(&g_mutex);
        g_stati[nome] = {};
        g_stati[nome].sessione = ++g_sessioni;
        g_database.insert(nome, p.database);
        if (blocco >= 0)
            g_blocchi.insert(nome, blocco);
    }
    if (p.aziendale() && p.copieTemporanee && QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // The lists' first connection, opened now; a failure shows when a list opens it.
        try {
            ElencoPaginato::preparaConnessione(p);
        } catch (const std::exception&) {
        }
    }
    return db;
}

static void rimuovi(const QString& nome) {
    Sql::dimenticaConnessione(nome);
    {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        if (db.isValid()) {
            if (PGconn* pg = connessionePQ(db))
                notaSeFinita(pg, db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    QMutexLocker l(&g_mutex);
    g_stati.erase(nome);
    g_database.remove(nome);
    if (g_blocchi.contains(nome))
        ::close(g_blocchi.take(nome));
}

void chiudi(const ParametriConnessione& p) {
    const QString nome = nomeConnessione(p);
    if (QSqlDatabase::contains(nome))
        rimuovi(nome);
}

void chiudiDatabase(const QString& database) {
    QStringList nomi;
    {
        QMutexLocker l(&g_mutex);
        for (auto it = g_database.cbegin(); it != g_database.cend(); ++it)
            if (it.value().compare(database, Qt::CaseInsensitive) == 0)
                nomi << it.key();
    }
    for (const QString& nome : nomi)
        rimuovi(nome);
    // Nor is a background checkpoint still at work on the file.
    CheckpointSfondo::attendi();
}

void chiudiTutte() {
    for (const QString& nome : QSqlDatabase::connectionNames())
        rimuovi(nome);
    CheckpointSfondo::attendi();
}

bool riapriSeCaduta(const ParametriConnessione& p, const ErroreDatabase& e) {
    if (p.motore() != Motore::PostgreSQL)
        return false;
    const QString nome = nomeConnessione(p);
    if (!QSqlDatabase::contains(nome) || profonditaTransazione(nome) != 0)
        return false;
    if (!caduta(p, e))
        return false;
    rimuovi(nome);
    return true;
}

Salvataggio::Salvataggio(const ParametriConnessione& p)
    : m_parametri(p), m_nome(nomeConnessione(p)), m_precedente(t_salvataggio) {
    t_salvataggio = this;
}

Salvataggio::~Salvataggio() {
    t_salvataggio = m_precedente;
}

bool Salvataggio::inCorso() {
    return t_salvataggio && !t_salvataggio->m_confermato;
}

bool Salvataggio::trattieni(const std::exception& e) {
    Salvataggio* s = t_salvataggio;
    if (!s || s->m_confermato)
        return false;
    std::exception_ptr interruzione;
    if (const auto* esito = dynamic_cast<const EsitoIgnoto*>(&e)) {
        interruzione = std::make_exception_ptr(*esito);
    } else if (const std::optional<AttesaScaduta> r = rifiutoBlocco(e)) {
        // The transaction is lost with the lock not had: the save goes no further.
        interruzione = std::make_exception_ptr(*r);
    } else {
        try {
            controllaSalvataggio(s->m_parametri, e);
            return false;
        } catch (const ServerIrraggiungibile&) {
            interruzione = std::current_exception();
        }
    }
    if (!s->m_interruzione)
        s->m_interruzione = interruzione;
    return true;
}

void transazioneConfermata(const QString& nomeConnessione) {
    for (Salvataggio* s = t_salvataggio; s; s = s->m_precedente)
        if (s->m_nome == nomeConnessione)
            s->m_confermato = true;
}

static int livelloEventi() {
    return QThread::currentThread()->loopLevel();
}

void Azione::entra() {
    ++t_azione.profondita;
    t_azione.livelli.append(livelloEventi());
}

void Azione::esce() {
    if (!t_azione.livelli.isEmpty())
        t_azione.livelli.removeLast();
    // The action that told a failure has ended.
    if (--t_azione.profondita <= t_azione.esterne) {
        t_azione.detta = nullptr;
        t_azione.discoPieno = false;
        t_azione.esterne = 0;
    }
}

bool Azione::giaDetta(const std::exception& e) {
    return (t_azione.detta && rifiutoServer(e)) || (t_azione.discoPieno && rifiutoDisco(e));
}

void Azione::detta(const std::exception& e) {
    if (t_azione.profondita == 0 || (t_azione.detta && t_azione.discoPieno))
        return;
    if (rifiutoDisco(e)) {
        t_azione.discoPieno = true;
    } else if (const std::optional<Rifiuto> r = rifiutoServer(e); r && !t_azione.detta) {
        // Kept as a server out of reach: the traps know it again, whatever it was.
        t_azione.detta = std::make_exception_ptr(ServerIrraggiungibile(r->intestazione(), r->testo()));
    } else {
        return;
    }
    // The action is the outermost procedure started at this event loop level: a modal window's own
    // actions each start afresh once the one that told it ends, while an action's own steps that
    // let pending events run (a window shown, a repaint) stay within it.
    const int livello = livelloEventi();
    t_azione.esterne = 0;
    while (t_azione.esterne < t_azione.livelli.size() && t_azione.livelli[t_azione.esterne] < livello)
        ++t_azione.esterne;
}

int& profonditaTransazione(const QString& nomeConnessione) {
    QMutexLocker l(&g_mutex);
    return g_stati[nomeConnessione].profondita;
}

bool& transazioneFallita(const QString& nomeConnessione) {
    QMutexLocker l(&g_mutex);
    return g_stati[nomeConnessione].fallita;
}

} // namespace Connessioni
