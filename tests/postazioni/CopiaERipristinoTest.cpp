// A backup or a restore that is merely slow is never cut by the network bounds: pg_dump held in the
// middle of a large table while the server waits to hand it the rest, a server that stops taking a
// restore in for as long; a network that really drops under either is still told within its bound,
// in the program's own words, and nothing is left running.

#include "ProxyDiProva.h"
#include "ReteDiProva.h"

#include "AmministrazioneDatabase.h"
#include "BackupDatabase.h"
#include "Errori.h"
#include "Globali.h"
#include "Modulo.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <dirent.h>
#include <sys/types.h>

namespace {

constexpr int RigheGrandi = 200000;

// A scratch table of the company far larger than the socket buffers on both sides (about 25 MB):
// a reader that pauses in its middle holds the server with a shut receive window.
void tabellaGrande(QN7Form& form) {
    form.EseguiQuery(
        QString("CREATE TABLE prova_grande AS SELECT g AS id, repeat('x', 120) || g AS testo FROM "
                "generate_series(1, %1) g")
            .arg(RigheGrandi));
}

int righeGrandi(const ParametriConnessione& p) {
    const ParametriConnessione q = sessioneDellaProva(p);
    int n = -1;
    {
        QSqlQuery r = Sql::esegui(Connessioni::apri(q),
                                  "SELECT COUNT(DISTINCT id) FROM prova_grande WHERE testo LIKE 'xxx%'");
        if (r.next())
            n = r.value(0).toInt();
    }
    Connessioni::chiudi(q);
    return n;
}

// The process of this test named `nome` (pg_dump, pg_restore) it started; 0 when none runs.
pid_t figlio(const char* nome) {
    DIR* d = ::opendir("/proc");
    if (!d)
        return 0;
    pid_t trovato = 0;
    while (dirent* e = ::readdir(d)) {
        QFile stat(QString("/proc/%1/stat").arg(QString::fromLatin1(e->d_name)));
        if (e->d_name[0] < '1' || e->d_name[0] > '9' || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ..."
        const QByteArray riga = stat.readAll();
        const qsizetype fine = riga.lastIndexOf(')');
        const QByteArray comando = riga.mid(riga.indexOf('(') + 1, fine - riga.indexOf('(') - 1);
        const QList<QByteArray> campi = riga.mid(fine + 2).split(' ');
        if (comando == nome && campi.size() > 1 &&
            campi[1].toLongLong() == QCoreApplication::applicationPid() && campi[0] != "Z") {
            trovato = pid_t(QByteArray(e->d_name).toLongLong());
            break;
        }
    }
    ::closedir(d);
    return trovato;
}

// Watches the test's server from a thread of its own, with its own connection, while the main thread
// runs the backup or the restore; `lavoro` is told to stop by `fine()`.
class Osservatore {
public:
    Osservatore(const ParametriConnessione& p,
                std::function<void(const QSqlDatabase&, const std::function<bool()>&)> lavoro) {
        ParametriConnessione osservatore = sessioneDellaProva(p);
        osservatore.postazione = QStringLiteral("osservatore");
        m_thread = std::thread([this, osservatore, lavoro] {
            try {
                lavoro(Connessioni::apri(osservatore), [this] { return bool(m_fine); });
            } catch (const std::exception& e) {
                m_errore = QString::fromUtf8(e.what());
            }
            Connessioni::chiudi(osservatore);
        });
    }
    ~Osservatore() { ferma(); }
    void ferma() {
        m_fine = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    QString errore() const { return m_errore; }

private:
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    QString m_errore;
};

// What the server's session that copies the large table (pg_dump's "TO stdout", pg_restore's "FROM
// stdin") waits for; "-" when it is at work, empty when no such copy is under way.
QString copiaInCorso(const QSqlDatabase& db, const QString& verso) {
    QSqlQuery q = Sql::esegui(db,
                              "SELECT COALESCE(wait_event, '-') FROM pg_stat_activity WHERE state = 'active' "
                              "AND query LIKE :q",
                              {{"q", QString("COPY public.prova_grande % %1%").arg(verso)}});
    return q.next() ? q.value(0).toString() : QString();
}

// Waits, while `fine` does not say stop and for at most `ms`, until `fatto`.
bool attendi(const std::function<bool()>& fine, int ms, const std::function<bool()>& fatto) {
    QElapsedTimer t;
    t.start();
    while (!fine() && t.elapsed() < ms) {
        if (fatto())
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Chooses `cartella` in the backup's folder chooser.
struct CartellaScelta {
    explicit CartellaScelta(const QString& cartella) {
        Modulo::impostaSceltaCartella([cartella](const QString&, const QString&) { return cartella; });
    }
    ~CartellaScelta() { Modulo::impostaSceltaCartella({}); }
};

ParametriConnessione copiaDi(const ParametriConnessione& p, const QString& server = {}) {
    ParametriConnessione c = p;
    c.database = p.database + "_copia";
    if (!server.isEmpty())
        c.server = server;
    return c;
}

// "Backup database ditta" from the tools menu, the folder chosen and the question answered: its
// messages.
QList<Messaggi::Richiesta> backupDalMenu() {
    RisposteProva r({Messaggi::OK, Messaggi::OK});
    BackupDatabase(nullptr);
    return r.richieste;
}

} // namespace

// pg_dump stopped (as by an output whose writes stall) in the middle of a table too large for the
// socket buffers, until the server has waited to hand it the rest for longer than the network bound
// (15 s): the backup completes, and the copy restores the whole table.
TEST_F(ServerFermato, UnBackupIlCuiLettoreSiFermaNonVieneInterrotto) {
    const ParametriConnessione p = m_server->parametri();
    QN7Form form;
    apriAzienda(form, p);
    tabellaGrande(form);
    NomeProdotto = QStringLiteral("Corvella");
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const CartellaScelta scelta(cartella.path());

    std::atomic<bool> serverInAttesa{false};
    std::atomic<qint64> trattenuto{0};
    QList<Messaggi::Richiesta> richieste;
    {
        Osservatore o(p, [&](const QSqlDatabase& db, const std::function<bool()>& fine) {
            pid_t pid = 0;
            if (!attendi(fine, 120000,
                         [&] { return !copiaInCorso(db, "TO").isEmpty() && (pid = figlio("pg_dump")); }))
                return;
            ::kill(pid, SIGSTOP);
            QElapsedTimer fermo;
            fermo.start();
            // The server has filled the buffers and waits for pg_dump to read: the shut window.
            serverInAttesa = attendi(fine, 30000, [&] { return copiaInCorso(db, "TO") == "ClientWrite"; });
            QElapsedTimer finestraChiusa;
            finestraChiusa.start();
            attendi(fine, 15000, [] { return false; });
            trattenuto = finestraChiusa.elapsed();
            ::kill(pid, SIGCONT);
        });
        richieste = backupDalMenu();
        o.ferma();
        EXPECT_TRUE(o.errore().isEmpty()) << o.errore().toStdString();
    }
    EXPECT_TRUE(serverInAttesa);
    EXPECT_GE(trattenuto, 15000);
    ASSERT_EQ(richieste.size(), 2) << testi(richieste);
    EXPECT_EQ(
        richieste[1].testo,
        QString("Backup del database '%1' in '%2' eseguito correttamente.").arg(p.database, cartella.path()));

    const ParametriConnessione copia = copiaDi(p);
    AmministrazioneDatabase::ripristina(copia, QDir(cartella.path()).filePath(p.database + ".bak"),
                                        AmministrazioneDatabase::Destinazione::Nuovo);
    EXPECT_EQ(righeGrandi(copia), RigheGrandi);
    Connessioni::chiudiTutte();
    CreazioneDatabase::elimina(copia);
    chiudiAzienda(p);
}

// The server stops taking in what pg_restore sends (a relay that stops reading, as a server whose
// disk stalls) in the middle of the large table, for 15 s: the restore completes, the link still
// answering all along, and holds the whole table.
TEST_F(ServerFermato, UnRestoreCheIlServerRiceveAdagioNonVieneInterrotto) {
    const ParametriConnessione p = m_server->parametri();
    QN7Form form;
    apriAzienda(form, p);
    tabellaGrande(form);
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString file = AmministrazioneDatabase::backup(p, cartella.path());
    ProxyDiProva proxy(p.portaPostgreSQL());
    const ParametriConnessione copia = copiaDi(p, QString("127.0.0.1:%1\\QUINTARIS").arg(proxy.porta()));

    std::atomic<bool> inCopia{false};
    std::atomic<qint64> frenato{0};
    {
        Osservatore o(p, [&](const QSqlDatabase& db, const std::function<bool()>& fine) {
            if (!attendi(fine, 120000, [&] { return !copiaInCorso(db, "FROM").isEmpty(); }))
                return;
            inCopia = true;
            proxy.frena(true);
            QElapsedTimer t;
            t.start();
            attendi(fine, 15000, [] { return false; });
            frenato = t.elapsed();
            proxy.frena(false);
        });
        EXPECT_NO_THROW(
            AmministrazioneDatabase::ripristina(copia, file, AmministrazioneDatabase::Destinazione::Nuovo));
        o.ferma();
        EXPECT_TRUE(o.errore().isEmpty()) << o.errore().toStdString();
    }
    EXPECT_TRUE(inCopia);
    EXPECT_GE(frenato, 15000);
    EXPECT_EQ(righeGrandi(copiaDi(p)), RigheGrandi);
    Connessioni::chiudiTutte();
    CreazioneDatabase::elimina(copiaDi(p));
    chiudiAzienda(p);
}

// The network drops without a reset while pg_dump reads the large table (the test's network of its
// own): "Backup database ditta" tells, within pg_dump's own probes and the check that says why, that
// the server does not answer, in the program's words; no backup file, partial or not, and no pg_dump
// are left, and once the network is back the server's session of the backup ends.
TEST_F(ServerFermato, UnaReteCheCadeSottoUnBackupLoDiceEntroIlLimite) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    QN7Form form;
    apriAzienda(form, p);
    tabellaGrande(form);
    NomeProdotto = QStringLiteral("Corvella");
    ParametriConnessione inRete = p;
    inRete.server = rete.server();
    objForm().impostaParametri(inRete);
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const CartellaScelta scelta(cartella.path());

    QElapsedTimer orologio;
    orologio.start();
    std::atomic<qint64> caduta{-1};
    QList<Messaggi::Richiesta> richieste;
    qint64 detto = -1;
    {
        Osservatore o(p, [&](const QSqlDatabase& db, const std::function<bool()>& fine) {
            if (attendi(fine, 120000, [&] { return !copiaInCorso(db, "TO").isEmpty(); }) && rete.cade())
                caduta = orologio.elapsed();
        });
        richieste = backupDalMenu();
        detto = orologio.elapsed() - caduta;
        o.ferma();
        EXPECT_TRUE(o.errore().isEmpty()) << o.errore().toStdString();
    }
    ASSERT_GE(caduta, 0);
    RecordProperty("detto_ms", int(detto));
    const bool tornata = rete.torna();
    ASSERT_EQ(richieste.size(), 2) << testi(richieste);
    const Messaggi::Richiesta& r = richieste[1];
    SCOPED_TRACE(r.testo.toStdString());
    EXPECT_EQ(r.intestazione, "Il server PostgreSQL non risponde:");
    EXPECT_TRUE(r.testo.contains(QString("Non è possibile collegarsi al server PostgreSQL %1")
                                     .arg(rete.server().section('\\', 0, 0))));
    for (const char* inglese : {"pg_dump", "error", "could not", "timed out"})
        EXPECT_FALSE(r.testo.contains(QLatin1String(inglese))) << inglese;
    // pg_dump's probes (about AttesaRete), then the check of why, which waits for the opening.
    EXPECT_LT(detto, (Connessioni::AttesaRete + Connessioni::AttesaApertura + 15) * 1000);
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(figlio("pg_dump"), 0);

    ASSERT_TRUE(tornata);
    const ParametriConnessione controllo = sessioneDellaProva(p);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000 &&
           Sql::esegui(Connessioni::apri(controllo),
                       "SELECT 1 FROM pg_stat_activity WHERE application_name = 'pg_dump'")
               .next())
        QThread::msleep(100);
    EXPECT_LT(t.elapsed(), 120000) << "pg_dump's session still on the server";
    Connessioni::chiudi(controllo);
    chiudiAzienda(p);
}

// The network drops without a reset while pg_restore sends the large table, so its data waits
// unacknowledged (no user timeout on its side, which a slow server would trip): the program's watch
// of the link stops it once the link has not answered for longer than the server's own bound, and
// the restore tells that the server does not answer, in the program's words; no pg_restore is left
// and the new company is not made.
TEST_F(ServerFermato, UnaReteCheCadeSottoUnRestoreLoDiceEntroIlLimite) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    QN7Form form;
    apriAzienda(form, p);
    tabellaGrande(form);
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString file = AmministrazioneDatabase::backup(p, cartella.path());
    const ParametriConnessione copia = copiaDi(p, rete.server());

    QElapsedTimer orologio;
    orologio.start();
    std::atomic<qint64> caduta{-1};
    qint64 detto = -1;
    QString intestazione, testo;
    {
        Osservatore o(p, [&](const QSqlDatabase& db, const std::function<bool()>& fine) {
            if (attendi(fine, 120000, [&] { return !copiaInCorso(db, "FROM").isEmpty(); }) && rete.cade())
                caduta = orologio.elapsed();
        });
        try {
            AmministrazioneDatabase::ripristina(copia, file, AmministrazioneDatabase::Destinazione::Nuovo);
        } catch (const ServerIrraggiungibile& e) {
            intestazione = e.intestazione();
            testo = e.testo();
        }
        detto = orologio.elapsed() - caduta;
        o.ferma();
        EXPECT_TRUE(o.errore().isEmpty()) << o.errore().toStdString();
    }
    ASSERT_GE(caduta, 0);
    RecordProperty("detto_ms", int(detto));
    EXPECT_EQ(figlio("pg_restore"), 0);
    ASSERT_TRUE(rete.torna());
    SCOPED_TRACE(testo.toStdString());
    EXPECT_EQ(intestazione, "Il server PostgreSQL non risponde:");
    EXPECT_TRUE(testo.contains(QString("Non è possibile collegarsi al server PostgreSQL %1")
                                   .arg(rete.server().section('\\', 0, 0))));
    // Not before the server's own bound has ended the session; then at most the cleanup's wait.
    EXPECT_GE(detto, Connessioni::AttesaRete * 1000);
    EXPECT_LT(detto, (Connessioni::AttesaRete + 5 + Connessioni::AttesaRete + 15) * 1000);
    EXPECT_FALSE(CreazioneDatabase::esiste(copiaDi(p)));
    Connessioni::chiudiTutte();
    chiudiAzienda(p);
}
