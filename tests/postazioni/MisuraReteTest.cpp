// What a workstation on the test's own network waits for, measured: when its network drops (a save
// under way; a "Salva" pressed some seconds into the drop, and each later one while it lasts; the
// first "Salva" in a second drop soon after the first), and over a slow link (a login, "Nuovo" and
// "Salva" of an invoice, and how many answers each waits for in turn). A measurement, not a check:
// run by scripts/misura-rete (QG_MISURA set), which prints the rows "MISURA ..." as a table; skipped
// otherwise. Each test runs on a PostgreSQL server of its own.

#include "PostazioneFiglia.h"
#include "ReteDiProva.h"
#include "ServerDiProva.h"

#include "Avvio.h"
#include "DatabaseImpostazioni.h"
#include "Principale.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace {

// What a workstation's command did, as it answers it.
struct Esito {
    qint64 ms = -1;
    QString detto; // the first message's heading and text, empty when nothing was said
    bool inModifica = false;
};

Esito esito(const QString& risposta) {
    const QJsonObject o = QJsonDocument::fromJson(risposta.toUtf8()).object();
    Esito e;
    e.ms = o.value("ms").toInteger(-1);
    const QJsonArray messaggi = o.value("messaggi").toArray();
    if (!messaggi.isEmpty())
        e.detto = messaggi[0].toObject().value("intestazione").toString() + " " +
                  messaggi[0].toObject().value("testo").toString().section("\r\n", 0, 0);
    e.inModifica = o.value("inModifica").toBool();
    return e;
}

// One row of the table, printed at once.
void riga(const QString& cosa, const QString& valore, const QString& nota = {}) {
    std::printf("MISURA %-62s %12s  %s\n", cosa.toUtf8().constData(), valore.toUtf8().constData(),
                nota.left(110).toUtf8().constData());
    std::fflush(stdout);
}

QString secondi(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1) + " s";
}

// The new invoice of the window put in: the customer of clienteDaFatturare picked, one row typed.
void compila(FatturaConPassoDopoIlSalvataggio* f) {
    Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
    f->findChild<QPushButton*>("Command1")->click();
    Browser::impostaAzioneModale({});
    rigaDiServizio(f, "Consulenza");
}

class MisuraRete : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QG_MISURA"))
            GTEST_SKIP() << "a measurement, run by scripts/misura-rete";
        m_server = std::make_unique<ServerProprio>();
        ASSERT_TRUE(m_server->pronto());
    }
    std::unique_ptr<ServerProprio> m_server;
};

} // namespace

// The workstation measured: this program run again, its invoice window answering one command a line
// with how long it took and what it said: "nuovo" ("Nuovo" pressed, then the new invoice put in),
// "salva" ("Salva" pressed; a new invoice put in first when there is none in edit), "login" (the
// login window's "Conferma" for the user mario, up to the main window shown).
TEST(PostazioneMisurata, Figlio) {
    if (qEnvironmentVariableIsEmpty("QG_POSTAZIONE"))
        GTEST_SKIP() << "a workstation on the test's network, started by the measurements";
    const ParametriConnessione p = parametriDellaPostazione();
    objForm().impostaParametri(p);
    objTab().impostaParametri(p);
    QList<QPointer<Principale>> principali;
    Avvio::impostaApriPrincipale([&principali] {
        auto* w = new Principale();
        w->show();
        principali << w;
    });
    QPointer<FatturaConPassoDopoIlSalvataggio> f;
    QTextStream in(stdin), out(stdout);
    for (QString riga = in.readLine(); !riga.isNull() && riga != QLatin1String("fine");
         riga = in.readLine()) {
        RisposteProva r;
        QElapsedTimer t;
        if (riga == QLatin1String("login")) {
            Login login;
            login.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&login));
            login.Form_Activate();
            login.Combo1->setCurrentIndex(login.Combo1->findText("mario"));
            emit login.Combo1->activated(login.Combo1->currentIndex());
            login.Combo2->setCurrentIndex(login.Combo2->findText(p.database));
            emit login.Combo2->activated(login.Combo2->currentIndex());
            login.Text3->clear();
            QTest::keyClicks(login.Text3, "Segreta1");
            t.start();
            QTest::mouseClick(login.Command1, Qt::LeftButton);
        } else {
            if (!f) {
                f = new FatturaConPassoDopoIlSalvataggio(objForm());
                f->show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
            }
            const bool nuovo = riga == QLatin1String("nuovo");
            if (!nuovo && !f->inModifica()) {
                clicca(f, 0);
                compila(f);
            }
            t.start();
            clicca(f, nuovo ? 0 : 3);
        }
        const qint64 ms = t.elapsed();
        if (riga == QLatin1String("nuovo"))
            compila(f);
        QJsonArray messaggi;
        for (const Messaggi::Richiesta& m : r.richieste)
            messaggi.append(QJsonObject{{"intestazione", m.intestazione}, {"testo", m.testo}});
        const QJsonObject esito{{"ms", ms}, {"messaggi", messaggi}, {"inModifica", f && f->inModifica()}};
        out << "=> " << QJsonDocument(esito).toJson(QJsonDocument::Compact) << Qt::endl;
        out.flush();
    }
    for (const QPointer<Principale>& w : principali)
        delete w.data();
    if (f) {
        RisposteProva r({Messaggi::OK});
        f->close();
        delete f.data();
    }
    Connessioni::chiudiTutte();
}

// The network of a workstation drops, with no reset: a "Salva" pressed 2, 5, 9 and 20 s into the
// drop (the window idle for 7.5 s before it), each later "Salva" while the drop lasts, the "Salva"
// once the network is back; after the 9 s row, a second drop soon after the first, with the same
// press. Then a save under way when the network drops: in a statement, or with its COMMIT sent.
TEST_F(MisuraRete, CadutaDellaRete) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    QN7Form form;
    apriAzienda(form, p);
    clienteDaFatturare(form);
    // One drop with a "Salva" `premuto` ms into it and `dopo` more while it lasts; the drop's start.
    const auto caduta = [&](Postazione& a, int premuto, int dopo, const QString& quale) {
        a.comando("nuovo");
        QThread::msleep(7500);
        QElapsedTimer inizio;
        inizio.start();
        EXPECT_TRUE(rete.cade());
        QThread::msleep(premuto);
        const qint64 premutoMs = inizio.elapsed();
        const Esito e = esito(a.comando("salva"));
        riga(QString("%1Salva premuto a %2 dalla caduta: detto dopo").arg(quale, secondi(premutoMs)),
             secondi(e.ms), e.detto);
        riga("   ... dalla caduta", secondi(premutoMs + e.ms));
        for (int i = 1; i <= dopo; ++i) {
            const Esito ancora = esito(a.comando("salva"));
            riga(QString("   Salva seguente n. %1 durante la caduta").arg(i), secondi(ancora.ms),
                 ancora.detto);
        }
        EXPECT_TRUE(rete.torna());
        const Esito ritorno = esito(a.comando("salva"));
        riga("   Salva con la rete tornata", secondi(ritorno.ms),
             ritorno.detto.isEmpty() ? (ritorno.inModifica ? "in modifica" : "salvata") : ritorno.detto);
    };
    for (const int premuto : {2000, 5000, 9000, 20000}) {
        Postazione a(rete.parametri(p), "PostazioneMisurata.Figlio");
        QElapsedTimer prima;
        prima.start();
        caduta(a, premuto, 3, QString());
        if (premuto == 9000) {
            const qint64 tra = prima.elapsed();
            caduta(a, premuto, 1, QString("Seconda caduta, %1 dopo la prima: ").arg(secondi(tra + 7500)));
        }
        a.termina();
    }

    // A save under way: its statement waits in the server for the lock the test holds while the
    // network drops.
    form.EseguiQuery(FunzioneCheAttende);
    const std::pair<const char*, const char*> sotto[] = {
        {"in una istruzione",
         "CREATE TRIGGER attende BEFORE INSERT ON VEN_Rows FOR EACH ROW EXECUTE FUNCTION attende_la_prova()"},
        {"con la conferma inviata", "CREATE CONSTRAINT TRIGGER attende AFTER INSERT ON VEN_Rows DEFERRABLE "
                                    "INITIALLY DEFERRED FOR EACH ROW "
                                    "EXECUTE FUNCTION attende_la_prova()"},
    };
    for (const auto& [quando, trigger] : sotto) {
        form.EseguiQuery(trigger);
        Postazione a(rete.parametri(p), "PostazioneMisurata.Figlio");
        a.comando("nuovo");
        trattieni(p, {"SELECT pg_advisory_lock(4242)"});
        a.invia("salva");
        QElapsedTimer attesa;
        attesa.start();
        while (attesa.elapsed() < 60000 &&
               form.GetTesto("SELECT COUNT(*) AS n FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                             "datname = current_database()",
                             "n") == "0")
            QThread::msleep(20);
        const qint64 caduta = attesa.elapsed();
        EXPECT_TRUE(rete.cade());
        trattieni(p, {"SELECT pg_advisory_unlock(4242)"});
        const Esito e = esito(a.risposta());
        riga(QString("Salvataggio in corso alla caduta, %1: detto dopo la caduta").arg(quando),
             secondi(e.ms - caduta), e.detto);
        EXPECT_TRUE(rete.torna());
        a.comando("salva");
        a.termina();
        form.EseguiQuery(QString("DROP TRIGGER attende ON VEN_Rows"));
    }
    chiudiAzienda(p);
}

// Over a link whose every answer comes 0, 50 and 600 ms late: the login, "Nuovo" and "Salva" of an
// invoice (the first after the login, then again), their time and, against the link without delay,
// how many answers each waits for in turn; and the connections each opens.
TEST_F(MisuraRete, LinkLento) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    // A program folder of the measurement's own: its settings hold the user and the company, reached
    // through the test's network.
    const QString prima = Impostazioni::cartellaProgramma();
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    Impostazioni::impostaCartellaProgramma(cartella.path());
    const auto ripristina = qScopeGuard([&] { Impostazioni::impostaCartellaProgramma(prima); });
    DatabaseImpostazioni::creaSeManca();
    DatabaseImpostazioni::impostaPassword("mario", "Segreta1");
    QN7Form form;
    apriAzienda(form, p);
    clienteDaFatturare(form);
    DatabaseImpostazioni::registraDatabase(p.database, "Ditta", rete.server(), p.utente);

    const QStringList azioni{"login", "nuovo", "salva", "nuovo", "salva"};
    const QStringList nomi{"login (Conferma, fino alla finestra principale)", "Nuovo (il primo)",
                           "Salva di una fattura di una riga (la prima)", "Nuovo (di nuovo)",
                           "Salva di una fattura di una riga (di nuovo)"};
    std::map<int, QList<qint64>> tempi; // by delay, one per action
    for (const int ritardo : {0, 50, 600}) {
        rete.ritarda(ritardo);
        Postazione a(rete.parametri(p), "PostazioneMisurata.Figlio");
        for (int i = 0; i < azioni.size(); ++i) {
            const int collegamenti = rete.accettate();
            const Esito e = esito(a.comando(azioni[i], 600000));
            tempi[ritardo] << e.ms;
            QString nota = QString("%1 collegamenti aperti").arg(rete.accettate() - collegamenti);
            if (ritardo > 0)
                nota += QString(", %1 risposte attese una dopo l'altra")
                            .arg(qRound(double(e.ms - tempi[0].value(i)) / ritardo));
            if (!e.detto.isEmpty())
                nota += ", detto: " + e.detto;
            riga(QString("%1, risposte in ritardo di %2 ms").arg(nomi[i]).arg(ritardo), secondi(e.ms), nota);
        }
        a.termina();
    }
    rete.ritarda(0);
    chiudiAzienda(p);
}
