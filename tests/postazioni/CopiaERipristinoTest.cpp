// A backup or a restore that is merely slow is never cut by the network bounds: pg_dump held in the
// middle of a large table while the server waits to hand it the rest, a server that stops taking a
// restore in for as long; a network that really drops under either is still told within its bound,
// in the program's own words, and nothing is left running.

#include "ProxyDiProva.h"
#include "ReteDiProva.h"

#include "AmministrazioneDatabase.h"
#include "BackupDatabase.h"
#include "DatabaseImpostazioni.h"
#include "Dialetto.h"
#include "Errori.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Modulo.h"
#include "Restore.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <sys/types.h>
#include <utility>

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

// The server's process of the session that copies the large table (as copiaInCorso); 0 when none.
int sessioneDellaCopia(const QSqlDatabase& db, const QString& verso) {
    QSqlQuery q = Sql::esegui(db, "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND query LIKE :q",
                              {{"q", QString("COPY public.prova_grande % %1%").arg(verso)}});
    return q.next() ? q.value(0).toInt() : 0;
}

// Whether the server still has the session of process `pid`.
bool sessioneAttiva(const ParametriConnessione& p, int pid) {
    const ParametriConnessione q = sessioneDellaProva(p);
    bool attiva = false;
    {
        QSqlQuery r = Sql::esegui(Connessioni::apri(q), "SELECT 1 FROM pg_stat_activity WHERE pid = :p",
                                  {{"p", pid}});
        attiva = r.next();
    }
    Connessioni::chiudi(q);
    return attiva;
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

// Runs `f` once: at esegui(), or when it goes out of scope (a hold let go however a watch ends).
class AllaFine {
public:
    explicit AllaFine(std::function<void()> f) : m_f(std::move(f)) {}
    ~AllaFine() { esegui(); }
    void esegui() {
        if (m_f)
            std::exchange(m_f, {})();
    }

private:
    std::function<void()> m_f;
};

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
    // pg_dump reaches the server through the proxy, which holds the server's answer to the copy of the
    // large table until pg_dump is stopped: the copy is still under way then, however quickly the
    // machine would send it.
    ProxyDiProva proxy(p.portaPostgreSQL());
    ParametriConnessione attraversoIlProxy = p;
    attraversoIlProxy.server = QString("127.0.0.1:%1\\QUINTARIS").arg(proxy.porta());
    objForm().impostaParametri(attraversoIlProxy);
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const CartellaScelta scelta(cartella.path());

    std::atomic<bool> serverInAttesa{false};
    std::atomic<qint64> trattenuto{0};
    QList<Messaggi::Richiesta> richieste;
    {
        proxy.trattieniDopo("COPY public.prova_grande ");
        Osservatore o(p, [&](const QSqlDatabase& db, const std::function<bool()>& fine) {
            // Whatever ends the watch, the proxy lets go.
            AllaFine lascia([&] { proxy.lascia(); });
            pid_t pid = 0;
            if (!attendi(fine, 120000, [&] {
                    return proxy.trattiene() && !copiaInCorso(db, "TO").isEmpty() &&
                           (pid = figlio("pg_dump"));
                }))
                return;
            ::kill(pid, SIGSTOP);
            // pg_dump, stopped, now holds the server as it reads no more.
            lascia.esegui();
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
// disk stalls) once the copy of the large table has begun, for 15 s: the restore completes, the link
// still answering all along, and holds the whole table.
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
        // The proxy stops taking in what pg_restore sends once the copy of the large table has reached
        // the server: the copy is under way then, however quickly the machine would send it.
        proxy.frenaDopo("COPY public.prova_grande ");
        Osservatore o(p, [&](const QSqlDatabase& db, const std::function<bool()>& fine) {
            // Whatever ends the watch, the proxy takes in again.
            const AllaFine riprende([&] { proxy.frena(false); });
            if (!attendi(fine, 120000,
                         [&] { return proxy.frenato() && !copiaInCorso(db, "FROM").isEmpty(); }))
                return;
            inCopia = true;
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

// An earlier backup of the company in the folder, then the network drops without a reset while pg_dump
// reads the large table (the test's network of its own): "Backup database ditta" tells, within
// pg_dump's own probes and the check that says why, that the connection dropped during the backup and
// the server does not answer, in the program's words, that the backup was not made and that the
// earlier backup file is as it was, which it is, byte for byte; no partial file and no pg_dump are
// left. The server keeps the backup's session (with its locks) while the network is down, and ends it
// within seconds of the network's return, though its own resending of what it sent would reach the
// workstation only much later.
TEST_F(ServerFermato, UnaReteCheCadeSottoUnBackupLoDiceEntroIlLimite) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    QN7Form form;
    apriAzienda(form, p);
    tabellaGrande(form);
    NomeProdotto = QStringLiteral("Corvella");
    ParametriConnessione inRete = rete.parametri(p);
    objForm().impostaParametri(inRete);
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const CartellaScelta scelta(cartella.path());
    const QString file = AmministrazioneDatabase::backup(p, cartella.path());
    QByteArray precedente;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        precedente = f.readAll();
    }
    ASSERT_FALSE(precedente.isEmpty());

    QElapsedTimer orologio;
    orologio.start();
    std::atomic<qint64> caduta{-1};
    std::atomic<int> sessione{0};
    QList<Messaggi::Richiesta> richieste;
    qint64 detto = -1;
    {
        // The relay holds the server's answer to pg_dump's copy of the large table, so the link drops
        // in its middle however quickly the machine would send it: the server then waits to send the
        // rest, as towards a pg_dump that reads on.
        rete.trattieniDopo("COPY public.prova_grande ");
        Osservatore o(p, [&](const QSqlDatabase& db, const std::function<bool()>& fine) {
            if (attendi(fine, 120000,
                        [&] { return rete.trattiene() && (sessione = sessioneDellaCopia(db, "TO")) != 0; }) &&
                rete.cade())
                caduta = orologio.elapsed();
            rete.lascia();
        });
        richieste = backupDalMenu();
        detto = orologio.elapsed() - caduta;
        o.ferma();
        EXPECT_TRUE(o.errore().isEmpty()) << o.errore().toStdString();
    }
    ASSERT_GE(caduta, 0);
    RecordProperty("detto_ms", int(detto));
    std::printf("backup: told %lld ms after the drop\n", detto);
    // Still held by the server while the network is down.
    const bool trattenuta = sessioneAttiva(p, sessione);
    // Down for 30 s: the server's TCP then resends at growing intervals, the next time some 20 s
    // after the return.
    while (orologio.elapsed() - caduta < 30000)
        QThread::msleep(100);
    const bool tornata = rete.torna();
    QElapsedTimer dopoIlRitorno;
    dopoIlRitorno.start();
    while (dopoIlRitorno.elapsed() < 60000 && sessioneAttiva(p, sessione))
        QThread::msleep(100);
    const qint64 terminata = dopoIlRitorno.elapsed();
    RecordProperty("sessione_terminata_ms", int(terminata));
    std::printf("backup: the server's session ended %lld ms after the network came back\n", terminata);
    ASSERT_EQ(richieste.size(), 2) << testi(richieste);
    const Messaggi::Richiesta& r = richieste[1];
    SCOPED_TRACE(r.testo.toStdString());
    EXPECT_EQ(r.intestazione, "Il server PostgreSQL non risponde:");
    EXPECT_EQ(r.testo,
              QString("Il collegamento con il server PostgreSQL %1 si è interrotto durante il backup della "
                      "ditta \"%2\" e il server non risponde (è spento, oppure questa postazione non lo "
                      "raggiunge più in rete).\r\nIl backup non è stato eseguito: il file di backup "
                      "precedente '%3' è rimasto com'era.")
                  .arg(rete.server().section('\\', 0, 0), p.database, file));
    for (const char* inglese : {"pg_dump", "error", "could not", "timed out"})
        EXPECT_FALSE(r.testo.contains(QLatin1String(inglese))) << inglese;
    // pg_dump's probes (about AttesaRete), then the check of why, which waits for the opening; within
    // the figure the README gives for a backup (25 s).
    EXPECT_LT(detto, 25000);
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{p.database + ".bak"});
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == precedente) << "the earlier backup file changed";
    }
    EXPECT_EQ(figlio("pg_dump"), 0);

    ASSERT_NE(sessione, 0);
    EXPECT_TRUE(trattenuta);
    ASSERT_TRUE(tornata);
    // The bound the README gives.
    EXPECT_LT(terminata, 5000) << "pg_dump's session still on the server";
    chiudiAzienda(p);
}

namespace {

// A key of the settings file set for a test, and put back.
class ImpostazioneProvvisoria {
public:
    ImpostazioneProvvisoria(const QString& chiave, const QVariant& valore)
        : m_chiave(chiave), m_prima(Impostazioni::valore(chiave)) {
        Impostazioni::imposta(chiave, valore);
    }
    ~ImpostazioneProvvisoria() { Impostazioni::imposta(m_chiave, m_prima); }

private:
    QString m_chiave;
    QVariant m_prima;
};

void scegli(QComboBox* c, const QString& testo) {
    const int i = c->findText(testo);
    ASSERT_GE(i, 0) << testo.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// The scratch databases a restore of `ditta` keeps on the server of p.
QStringList copieDiRipristino(const ParametriConnessione& p, const QString& ditta) {
    const ParametriConnessione q = sessioneDellaProva(p);
    QStringList nomi;
    {
        QSqlQuery r =
            Sql::esegui(Connessioni::apri(q), "SELECT datname FROM pg_database WHERE datname LIKE :n",
                        {{"n", QString("ripristino_%1_%").arg(ditta)}});
        while (r.next())
            nomi << r.value(0).toString();
    }
    Connessioni::chiudi(q);
    return nomi;
}

} // namespace

// The network drops without a reset while pg_restore sends the large table, so what it sends waits
// unanswered (no user timeout on its side, which a slow server would trip): the program's watch
// of the link stops it once the link has not answered for longer than the server's own bound, and
// "Restore database ditta", into a new company and over a registered one, tells within the figure the
// README gives (25 s) that the server does not answer and what became of the company, in its own name
// (never the scratch database's); the progress box says the same. No pg_restore is left, the new
// company is not made, the registered one is as it was, and the scratch database the server keeps
// meanwhile is gone once the network is back.
TEST_F(ServerFermato, UnaReteCheCadeSottoUnRestoreLoDiceEntroIlLimite) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    QN7Form form;
    apriAzienda(form, p);
    tabellaGrande(form);
    NomeProdotto = QStringLiteral("Corvella");
    DatabaseImpostazioni::creaSeManca();
    const ImpostazioneProvvisoria serverInRete(QStringLiteral("Database/ServerPostgreSQL"), rete.server());
    const QString file = AmministrazioneDatabase::backup(p, AmministrazioneDatabase::cartellaBackup());
    // A company of its own registered on the test's network, to restore over.
    ParametriConnessione esistente = p;
    esistente.database = p.database + "_esistente";
    CreazioneDatabase::crea(esistente);
    DatabaseImpostazioni::registraDatabase(esistente.database, "Ditta esistente", rete.server(), "sa");
    const QString nuova = p.database + "_nuova";

    struct Caso {
        bool nuova;
        QString ditta;
        QString esito; // in the message
        QString stato; // the progress box's last line
    };
    const Caso casi[] = {
        {true, nuova, QString("La ditta \"%1\" non è stata creata").arg(nuova),
         QString("--> Il server non risponde: la ditta '%1' non è stata creata").arg(nuova)},
        {false, esistente.database,
         QString("I dati della ditta \"%1\" non sono stati modificati").arg(esistente.database),
         QString("--> Il server non risponde: i dati della ditta '%1' non sono stati modificati")
             .arg(esistente.database)},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.ditta.toStdString());
        Restore w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        scegli(w.Combo1, rete.server());
        scegli(w.Combo2, "Backup/" + QFileInfo(file).fileName());
        if (c.nuova) {
            QTest::keyClicks(w.Text3, c.ditta);
            QTest::keyClicks(w.Text2, "Copia della ditta");
        } else {
            QTest::mouseClick(w.Option2, Qt::LeftButton);
            ASSERT_TRUE(w.Option2->isChecked());
            scegli(w.Combo3, c.ditta);
        }

        QElapsedTimer orologio;
        orologio.start();
        std::atomic<qint64> caduta{-1};
        qint64 detto = -1;
        QList<Messaggi::Richiesta> richieste;
        {
            // The relay stops reading what pg_restore sends once the copy of the large table has reached
            // the server, so the link drops in its middle however quickly the machine would send it;
            // what pg_restore sends next waits on the link that no longer answers.
            rete.trattieniDopo("COPY public.prova_grande ", ReteDiProva::Lato::Postazione);
            Osservatore o(p, [&](const QSqlDatabase& db, const std::function<bool()>& fine) {
                const AllaFine lascia([&] { rete.lascia(); });
                if (attendi(fine, 120000,
                            [&] { return rete.trattiene() && !copiaInCorso(db, "FROM").isEmpty(); }) &&
                    rete.cade())
                    caduta = orologio.elapsed();
            });
            RisposteProva risposte(c.nuova ? QList<int>{} : QList<int>{Messaggi::Si});
            QTest::mouseClick(w.Command1, Qt::LeftButton);
            detto = orologio.elapsed() - caduta;
            richieste = risposte.richieste;
            o.ferma();
            EXPECT_TRUE(o.errore().isEmpty()) << o.errore().toStdString();
        }
        ASSERT_GE(caduta, 0);
        RecordProperty(QString("detto_ms_%1").arg(c.nuova ? "nuova" : "esistente").toStdString(), int(detto));
        std::printf("restore (%s): told %lld ms after the drop\n", c.nuova ? "new" : "existing", detto);
        EXPECT_EQ(figlio("pg_restore"), 0);
        // The scratch database stays on the server while the network is down, and nothing else.
        const QStringList copie = copieDiRipristino(p, c.ditta);
        EXPECT_EQ(copie.size(), 1) << copie.join(", ").toStdString();
        ASSERT_TRUE(rete.torna());

        ASSERT_EQ(richieste.size(), c.nuova ? 1 : 2) << testi(richieste);
        const Messaggi::Richiesta& r = richieste.last();
        SCOPED_TRACE(r.testo.toStdString());
        EXPECT_EQ(r.titolo, "Restore");
        EXPECT_EQ(r.intestazione, "Il server PostgreSQL non risponde:");
        EXPECT_TRUE(r.testo.contains(QString("Non è possibile collegarsi al server PostgreSQL %1")
                                         .arg(rete.server().section('\\', 0, 0))));
        EXPECT_TRUE(r.testo.contains(QString("durante il restore della ditta \"%1\"").arg(c.ditta)));
        EXPECT_TRUE(r.testo.contains(c.esito));
        EXPECT_FALSE(r.testo.contains("ripristino_"));
        for (const char* inglese : {"pg_restore", "error", "could not", "timed out"})
            EXPECT_FALSE(r.testo.contains(QLatin1String(inglese))) << inglese;
        EXPECT_TRUE(w.Text1->toPlainText().endsWith("\n" + c.stato)) << w.Text1->toPlainText().toStdString();
        EXPECT_TRUE(w.isVisible());
        // Not before the server's own bound has ended the session; then within the README's figure.
        EXPECT_GE(detto, Connessioni::AttesaRete * 1000);
        EXPECT_LT(detto, 25000);

        // Once the network is back the scratch database goes, with no other step of the user's.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && !copieDiRipristino(p, c.ditta).isEmpty())
            QThread::msleep(100);
        EXPECT_EQ(copieDiRipristino(p, c.ditta).join(", ").toStdString(), "");
        std::printf("restore (%s): scratch database gone %lld ms after the network came back\n",
                    c.nuova ? "new" : "existing", t.elapsed());
    }
    ParametriConnessione copiaNuova = p;
    copiaNuova.database = nuova;
    EXPECT_FALSE(CreazioneDatabase::esiste(copiaNuova));
    EXPECT_FALSE(DatabaseImpostazioni::database(nuova).has_value());
    {
        // The registered company is as it was: without the backup's large table.
        const ParametriConnessione q = sessioneDellaProva(esistente);
        EXPECT_FALSE(Dialetto::esisteTabella(Connessioni::apri(q), "prova_grande"));
        Connessioni::chiudi(q);
    }
    DatabaseImpostazioni::rimuoviDatabase(esistente.database);
    QFile::remove(file);
    Connessioni::chiudiTutte();
    CreazioneDatabase::elimina(esistente);
    chiudiAzienda(p);
}
