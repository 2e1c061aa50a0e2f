#pragma once

// A PostgreSQL server of the test's own, stopped and started again by the tests of several
// workstations, a company on it, and the helpers those tests share: the invoice window on an
// invoice to save, a session of the test that holds what a statement waits for, the server
// stopped while a statement waits, real clicks on toolbar tools.

#include "../documenti/ProvaFatture.h"

#include "CoPagamento.h"
#include "CreazioneDatabase.h"
#include "QN7Tab.h"
#include "Sql.h"
#include "Transazione.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A PostgreSQL server of the test's own, which it may stop and start again (the shared test
// server serves other tests meanwhile).
class ServerProprio {
public:
    ServerProprio() {
        const QStringList versioni = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& v : versioni)
            if (QFileInfo::exists(QString("/usr/lib/postgresql/%1/bin/pg_ctl").arg(v)))
                m_bin = QString("/usr/lib/postgresql/%1/bin/").arg(v);
        if (m_bin.isEmpty() || !m_cartella.isValid())
            return;
        m_root = ::getuid() == 0;
        if (m_root)
            QProcess::execute("chown", {"postgres", m_cartella.path()});
        if (esegui("initdb",
                   {"-D", dati(), "-U", utente(), "--auth=trust", "-E", "UTF8", "--locale=C.UTF-8"}) != 0)
            return;
        // Another server of the machine may hold a port, or take the one found free before this one
        // starts: a few ports are tried, each free when it is chosen.
        std::mt19937 caso(std::random_device{}() ^ unsigned(QCoreApplication::applicationPid()));
        for (int tentativo = 0; tentativo < 8 && !m_pronto; ++tentativo) {
            m_porta = portaLibera(caso);
            m_pronto = m_porta > 0 && avvia();
        }
    }
    ~ServerProprio() {
        if (m_pronto)
            ferma();
    }
    bool pronto() const { return m_pronto; }
    bool avvia() {
        return esegui("pg_ctl", {"-D", dati(), "-l", m_cartella.path() + "/log", "-w", "-o",
                                 QString("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                     .arg(m_porta)
                                     .arg(m_cartella.path()),
                                 "start"}) == 0;
    }
    void ferma() { esegui("pg_ctl", {"-D", dati(), "-m", "immediate", "-w", "stop"}); }
    // A stop that waits for the open sessions to end: meanwhile the server refuses every new
    // connection as shutting down (SQLSTATE 57P03), as it does while it starts again. True once
    // it refuses them.
    bool fermaDopoLeSessioni() {
        if (esegui("pg_ctl", {"-D", dati(), "-m", "smart", "-W", "stop"}) != 0)
            return false;
        // The server marks its lock file as it stops taking connections.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            QFile f(dati() + "/postmaster.pid");
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("stopping"))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    ParametriConnessione parametri() const {
        ParametriConnessione p;
        p.tipo = SQLServer;
        p.server = QString("127.0.0.1:%1\\QUINTARIS").arg(m_porta);
        p.database = QString("fermata_%1").arg(QCoreApplication::applicationPid());
        p.utente = utente();
        return p;
    }

private:
    // A loopback port below the system's range for outgoing connections that nothing listens on
    // now; 0 when none is found.
    static int portaLibera(std::mt19937& caso) {
        std::uniform_int_distribution<int> porte(20000, 32000);
        for (int i = 0; i < 50; ++i) {
            const int porta = porte(caso);
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (s < 0)
                return 0;
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(quint16(porta));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool libera = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(s);
            if (libera)
                return porta;
        }
        return 0;
    }
    QString dati() const { return m_cartella.path() + "/data"; }
    QString utente() const { return m_root ? QStringLiteral("postgres") : qEnvironmentVariable("USER"); }
    int esegui(const QString& programma, const QStringList& argomenti) {
        QProcess p;
        if (m_root)
            p.start("runuser", QStringList{"-u", "postgres", "--", m_bin + programma} + argomenti);
        else
            p.start(m_bin + programma, argomenti);
        // initdb took 42 s of a loaded machine (load 55 on 8 cores); a program that hangs still ends
        // the test well within its own time.
        if (!p.waitForFinished(180000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitCode();
    }
    QTemporaryDir m_cartella{"/tmp/quintaris-fermata.XXXXXX"};
    QString m_bin;
    bool m_root = false;
    bool m_pronto = false;
    int m_porta = 0;
};

// The tests that stop the server: each runs on a server of its own (PostgreSQL only), started
// before the test and gone after it.
class ServerFermato : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QUINTARIS_TEST_PG"))
            GTEST_SKIP() << "PostgreSQL tests not enabled";
        m_server = std::make_unique<ServerProprio>();
        ASSERT_TRUE(m_server->pronto());
    }
    std::unique_ptr<ServerProprio> m_server;
};

// A new company on the server of `p`, which the form and the windows' globals work on.
inline void apriAzienda(QN7Form& form, const ParametriConnessione& p) {
    CreazioneDatabase::crea(p);
    form.impostaParametri(p);
    objForm().impostaParametri(p);
    objTab().impostaParametri(p);
}

// The invoice window with a step run right after its save commits.
class FatturaConPassoDopoIlSalvataggio : public FattureEmesse {
public:
    using FattureEmesse::FattureEmesse;
    std::function<void()> dopoIlSalvataggio;

protected:
    QString registraDocumento(const DocumentoDaSalvare& doc) override {
        const QString numero = FattureEmesse::registraDocumento(doc);
        if (dopoIlSalvataggio)
            Transazione::dopoConferma(form().parametri(), dopoIlSalvataggio);
        return numero;
    }
};

// A customer with a payment term, and a VAT code, in the company of `form`.
inline void clienteDaFatturare(QN7Form& form) {
    form.EseguiQuery(
        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (1, 'Rossi Srl', 1)");
    form.EseguiQuery(
        "INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
        "TipoGestioneIva) VALUES ('RD', 'Rimessa diretta', 1, 0, 0)");
    form.EseguiQuery("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
                     "IDTipologiaPagamento) VALUES ('RD', 1, 0, 0, 2)");
    form.EseguiQuery("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodPagamento) VALUES (1, 'RD')");
    form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
}

// A document's first row as a service of 100 at VAT code 22, described `descrizione`, and its totals.
inline void rigaDiServizio(EditorDocumento* f, const char* descrizione) {
    for (const auto& [colonna, valore] : {std::pair{"Descrizione", descrizione},
                                          {"CodIVA", "22"},
                                          {"Qta", "1"},
                                          {"ValoreUnitario", "100"},
                                          {"Imponibile", "100"},
                                          {"Imposta", "22"},
                                          {"Totale", "122"}})
        f->Fg1->setTextMatrix(1, f->Fg1->ColIndex(colonna), valore);
    f->Totali();
}

// The invoice window on a new invoice for the customer of clienteDaFatturare with one row typed, not
// saved yet.
inline FatturaConPassoDopoIlSalvataggio* nuovaFatturaDaSalvare() {
    auto* f = new FatturaConPassoDopoIlSalvataggio(objForm());
    f->ActiveBar21->Tools(0).trigger();
    EXPECT_TRUE(f->inModifica());
    Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
    f->findChild<QPushButton*>("Command1")->click();
    Browser::impostaAzioneModale({});
    rigaDiServizio(f, "Consulenza");
    return f;
}

// A company on the test's own server with a customer, a payment term and a VAT code, and the
// invoice window on a new invoice for that customer with one row typed, not saved yet.
inline FatturaConPassoDopoIlSalvataggio* fatturaDaSalvare(QN7Form& form, const ParametriConnessione& p) {
    apriAzienda(form, p);
    clienteDaFatturare(form);
    return nuovaFatturaDaSalvare();
}

inline void chiudiAzienda(const ParametriConnessione& p) {
    objForm().impostaParametri({});
    objTab().impostaParametri({});
    Connessioni::chiudiTutte();
    CreazioneDatabase::elimina(p);
}

// The messages shown, for a failure's report.
inline std::string testi(const QList<Messaggi::Richiesta>& richieste) {
    QStringList t;
    for (const auto& r : richieste)
        t << r.titolo + " | " + r.intestazione + " | " + r.testo;
    return t.join("\n").toStdString();
}

// Invoices stored with a customer (a new invoice's reserved head has none until its save).
inline int fattureSalvate(QN7Form& form) {
    return form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Head WHERE IDAnagrafica IS NOT NULL", "n").toInt();
}

// A real click on the button of a toolbar tool, as the user presses it.
inline void clicca(FinestraRecord* f, int id) {
    QWidget* b = f->ActiveBar21->widgetForAction(&f->ActiveBar21->Tools(id));
    ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << "tool " << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The window shown, then its "Salva" clicked, which must say nothing (as the save of the invoice
// of fatturaDaSalvare()).
inline void mostraESalva(FinestraRecord* f) {
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    RisposteProva r;
    clicca(f, 3);
    ASSERT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
}

// Types into a box as the user does (what it held is replaced) and leaves it with Tab.
inline void scriviCasella(QLineEdit* c, const QString& testo) {
    ASSERT_NE(c, nullptr);
    c->setFocus();
    c->selectAll();
    QTest::keyClick(c, Qt::Key_Delete);
    QTest::keyClicks(c, testo);
    QTest::keyClick(c, Qt::Key_Tab);
}

// The payment terms RD of the company: one instalment.
inline void pagamentoRD(QN7Form& form) {
    form.EseguiQuery("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate) VALUES "
                     "('RD', 'Rimessa diretta', 1)");
    form.EseguiQuery("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
                     "IDTipologiaPagamento) VALUES ('RD', 1, 0, 0, 1)");
}

// The payment terms' window on RD, in edit mode after a click on "Modifica".
inline CoPagamento* pagamentoRDInModifica() {
    auto* f = new CoPagamento(objForm());
    f->ID = "RD";
    objForm().RSxModifica(f, "SELECT * FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = :ID",
                          {{"ID", f->ID}});
    clicca(f, 1);
    return f;
}

// A session of the test's own on the company: what it holds, a statement of the save waits for.
inline ParametriConnessione sessioneDellaProva(const ParametriConnessione& p) {
    ParametriConnessione s = p;
    s.postazione = QStringLiteral("prova");
    s.copieTemporanee = false;
    return s;
}

inline void trattieni(const ParametriConnessione& p, const QStringList& istruzioni) {
    const QSqlDatabase db = Connessioni::apri(sessioneDellaProva(p));
    for (const QString& i : istruzioni)
        Sql::esegui(db, i);
}

// A function of the company that waits, in the transaction that runs it, for what the test's session
// holds (the advisory lock 4242).
const char* const FunzioneCheAttende =
    "CREATE FUNCTION attende_la_prova() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
    "pg_advisory_xact_lock(4242); RETURN COALESCE(NEW, OLD); END $$";

// Stops the test's server at once (as a crash or a power cut does) as soon as a statement on its
// company waits for a lock the test holds: the save is cut off in the very step that runs it. A
// thread of its own watches, with its own connection, while the save waits.
class ArrestoInAttesa {
public:
    ArrestoInAttesa(ServerProprio& server, const ParametriConnessione& p) {
        ParametriConnessione osservatore = sessioneDellaProva(p);
        osservatore.postazione = QStringLiteral("osservatore");
        m_thread = std::thread([this, &server, osservatore] {
            QElapsedTimer t;
            t.start();
            try {
                const QSqlDatabase db = Connessioni::apri(osservatore);
                while (!m_fine && t.elapsed() < 60000) {
                    QSqlQuery q =
                        Sql::esegui(db, "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = "
                                        "'Lock' AND datname = current_database()");
                    if (q.next() && q.value(0).toInt() > 0) {
                        m_fermato = true;
                        break;
                    }
                    QThread::msleep(20);
                }
            } catch (const std::exception&) {
            }
            // Stopped anyway, so that a save that never waits cannot hang the test either.
            server.ferma();
            Connessioni::chiudi(osservatore);
        });
    }
    ~ArrestoInAttesa() {
        m_fine = true;
        m_thread.join();
    }
    // Whether a statement waited, and the server stopped under it.
    bool fermato() const { return m_fermato; }

private:
    std::thread m_thread;
    std::atomic<bool> m_fine{false};
    std::atomic<bool> m_fermato{false};
};

// The messages of an action other than its questions.
inline QList<Messaggi::Richiesta> avvisi(const QList<Messaggi::Richiesta>& richieste) {
    QList<Messaggi::Richiesta> a;
    for (const auto& r : richieste)
        if (r.tipo != Messaggi::Tipo::OkAnnulla)
            a << r;
    return a;
}
