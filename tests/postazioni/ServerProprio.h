#pragma once

// A PostgreSQL server of a test's own, which the test stops and starts again, and what the tests
// on it share: the company opened on it and closed, the user's clicks and typing.

#include "../documenti/ProvaFatture.h"

#include "CreazioneDatabase.h"
#include "QN7Tab.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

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
        m_porta = 20000 + int(QCoreApplication::applicationPid() % 20000);
        if (esegui("initdb",
                   {"-D", dati(), "-U", utente(), "--auth=trust", "-E", "UTF8", "--locale=C.UTF-8"}) != 0)
            return;
        m_pronto = avvia();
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
    QString dati() const { return m_cartella.path() + "/data"; }
    QString utente() const { return m_root ? QStringLiteral("postgres") : qEnvironmentVariable("USER"); }
    int esegui(const QString& programma, const QStringList& argomenti) {
        QProcess p;
        if (m_root)
            p.start("runuser", QStringList{"-u", "postgres", "--", m_bin + programma} + argomenti);
        else
            p.start(m_bin + programma, argomenti);
        if (!p.waitForFinished(60000)) {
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

// A real click on the button of a toolbar tool, as the user presses it.
inline void clicca(FinestraRecord* f, int id) {
    QWidget* b = f->ActiveBar21->widgetForAction(&f->ActiveBar21->Tools(id));
    ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << "tool " << id;
    QTest::mouseClick(b, Qt::LeftButton);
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
