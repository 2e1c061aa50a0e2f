#pragma once

#include "Connessioni.h"
#include "Impostazioni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

// Another workstation: this program run again as one of its tests (Postazione.Figlio unless another
// is named) on the same company and program folder, answering one command per line with a line
// "=> <answer>". Its temporary folder is one of this test's, removed with it even when the
// workstation was killed. Given a file `hosts`, the workstation looks names up in it in place of
// /etc/hosts (parametriDellaPostazione), what the test writes into it meanwhile included.
class Postazione {
public:
    explicit Postazione(const ParametriConnessione& p,
                        const QString& prova = QStringLiteral("Postazione.Figlio"), const QString& hosts = {}) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        EXPECT_TRUE(m_temporanea.isValid());
        e.insert("TMPDIR", m_temporanea.path());
        e.insert("QG_POSTAZIONE", "1");
        e.insert("QG_CARTELLA", Impostazioni::cartellaProgramma());
        e.insert("QG_SERVER", p.server);
        e.insert("QG_DB", p.database);
        e.insert("QG_UTENTE", p.utente);
        e.insert("QG_PASSWORD", p.password);
        if (!hosts.isEmpty())
            e.insert("QG_HOSTS", hosts);
        m_processo.setProcessEnvironment(e);
        m_processo.setProcessChannelMode(QProcess::SeparateChannels);
        m_processo.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=") + prova});
        EXPECT_TRUE(m_processo.waitForStarted(30000));
    }
    ~Postazione() {
        if (m_processo.state() != QProcess::NotRunning) {
            m_processo.kill();
            m_processo.waitForFinished(30000);
        }
    }
    void invia(const QString& comando) {
        m_processo.write((comando + QLatin1Char('\n')).toUtf8());
        m_processo.waitForBytesWritten(30000);
    }
    // The next answer, waited for `ms` milliseconds at most.
    QString risposta(int ms = 120000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            while (m_processo.canReadLine()) {
                const QString riga = QString::fromUtf8(m_processo.readLine()).trimmed();
                if (riga.startsWith(QLatin1String("=> ")))
                    return riga.mid(3);
            }
            if (m_processo.state() == QProcess::NotRunning) {
                // Ended without answering: what it printed last tells why.
                const QString uscita = QString::fromUtf8(m_processo.readAllStandardOutput() +
                                                         m_processo.readAllStandardError())
                                           .right(4000);
                return QStringLiteral("<nessuna risposta: uscita %1>\n%2").arg(m_processo.exitCode()).arg(uscita);
            }
            m_processo.waitForReadyRead(1000);
        }
        return QStringLiteral("<nessuna risposta>");
    }
    QString comando(const QString& c, int ms = 120000) {
        invia(c);
        return risposta(ms);
    }
    void termina() {
        invia(QStringLiteral("fine"));
        EXPECT_TRUE(m_processo.waitForFinished(60000));
    }
    void uccidi() {
        m_processo.kill();
        m_processo.waitForFinished(30000);
    }
    qint64 pid() const { return m_processo.processId(); }

private:
    QTemporaryDir m_temporanea;
    QProcess m_processo;
};

// In the workstation's own process: its program folder set, and the company the test that started it
// passed on. A hosts file passed on is bound over /etc/hosts in a mount namespace of the process's
// own (its main thread's, and the threads it starts from now on), which goes with the process.
inline ParametriConnessione parametriDellaPostazione() {
    if (const QByteArray hosts = qgetenv("QG_HOSTS"); !hosts.isEmpty()) {
        EXPECT_EQ(::unshare(CLONE_NEWNS), 0);
        EXPECT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        EXPECT_EQ(::mount(hosts.constData(), "/etc/hosts", nullptr, MS_BIND, nullptr), 0);
    }
    Impostazioni::impostaCartellaProgramma(qEnvironmentVariable("QG_CARTELLA"));
    ParametriConnessione p;
    p.tipo = SQLServer;
    p.server = qEnvironmentVariable("QG_SERVER");
    p.database = qEnvironmentVariable("QG_DB");
    p.utente = qEnvironmentVariable("QG_UTENTE");
    p.password = qEnvironmentVariable("QG_PASSWORD");
    return p;
}
