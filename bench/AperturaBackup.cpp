#include "AperturaBackup.h"

#include "AiutoBench.h"
#include "AmministrazioneDatabase.h"
#include "Avvio.h"
#include "CreazioneDatabase.h"
#include "DatabaseImpostazioni.h"
#include "Principale.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <exception>

namespace AperturaBackup {

void preparaDitta(const ParametriConnessione& p) {
    // Room enough to fill every older row at once; the second run adds the indexes that follow
    // a filling.
    for (int i = 0; i < 2; ++i)
        CreazioneDatabase::aggiorna(p, std::chrono::minutes(10));
    Connessioni::chiudiTutte();
}

namespace {

// One opening through the login window: its milliseconds, or a negative value on a failure.
double apri(const ParametriConnessione& p, QStringList& errori) {
    Principale* principale = nullptr;
    AiutoBench::Pittura pittura;
    Avvio::impostaApriPrincipale([&] {
        principale = new Principale();
        principale->installEventFilter(&pittura);
        principale->show();
    });
    auto* login = new Login();
    login->show();
    QCoreApplication::processEvents();
    login->Form_Activate();
    const auto scegli = [&](QComboBox* c, const QString& testo) {
        const int i = c->findText(testo);
        if (i < 0) {
            errori << QStringLiteral("the login does not list %1").arg(testo);
            return false;
        }
        c->setCurrentIndex(i);
        emit c->activated(i);
        return true;
    };
    double tempo = -1;
    if (scegli(login->Combo1, QStringLiteral("admin")) && scegli(login->Combo2, p.database)) {
        login->Text3->clear();
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(login->Command1, Qt::LeftButton);
        // The main window's first paint, within a minute at most.
        const QDeadlineTimer limite(std::chrono::minutes(1));
        while (principale && !pittura.dipinto && !limite.hasExpired()) {
            QCoreApplication::processEvents();
            if (!pittura.dipinto)
                QThread::usleep(200);
        }
        if (!principale)
            errori << QStringLiteral("the login did not open the main window");
        else if (!pittura.dipinto)
            errori << QStringLiteral("the main window did not paint within a minute");
        else
            tempo = AiutoBench::ms(t);
    }
    Avvio::impostaApriPrincipale({});
    if (principale) {
        // Gone without its closing steps (they end the program's session).
        principale->removeEventFilter(&pittura);
        principale->hide();
        delete principale;
    }
    login->hide();
    delete login;
    QCoreApplication::processEvents();
    Connessioni::chiudiTutte();
    return tempo;
}

} // namespace

QVector<double> misuraApertura(const ParametriConnessione& p, int volte, double& prima, QStringList& errori) {
    DatabaseImpostazioni::creaSeManca();
    // The row points at the server of this run (a kept program folder may list another port).
    DatabaseImpostazioni::registraOAggiorna(p.database, QStringLiteral("Ditta di prova"), p.server, p.utente);
    QVector<double> tempi;
    prima = apri(p, errori);
    for (int i = 0; i < volte; ++i) {
        const double t = apri(p, errori);
        if (t >= 0)
            tempi << t;
    }
    return tempi;
}

QVector<double> misuraBackup(const ParametriConnessione& p, int volte, qint64& byte, QStringList& errori) {
    QVector<double> tempi;
    QTemporaryDir cartella;
    for (int i = 0; i < volte; ++i) {
        QElapsedTimer t;
        t.start();
        try {
            const QString file = AmministrazioneDatabase::backup(p, cartella.path());
            tempi << AiutoBench::ms(t);
            byte = QFileInfo(file).size();
            QFile::remove(file);
        } catch (const std::exception& e) {
            errori << QStringLiteral("backup: %1").arg(QString::fromUtf8(e.what()));
        }
    }
    Connessioni::chiudiTutte();
    return tempi;
}

} // namespace AperturaBackup
