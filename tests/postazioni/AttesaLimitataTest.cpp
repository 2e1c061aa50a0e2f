// No workstation waits without a limit: a workstation gone silent inside its save holds the others
// only until the server ends its session; a lock held past the bound is told once, with nothing
// saved; a server that does not answer never holds the program while a window waits to read its
// record again; a network that drops in the middle of a save is told within seconds, on both
// workstations, and each invoice is stored once.

#include "PostazioneFiglia.h"
#include "ProvaRisposta.h"
#include "ProxyDiProva.h"
#include "ReteDiProva.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>

#include <algorithm>

namespace {

// Opens a stored invoice in a new invoice window, as the list does.
FatturaConPassoDopoIlSalvataggio* apriFattura(const QVariant& id) {
    auto* f = new FatturaConPassoDopoIlSalvataggio(objForm());
    f->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
    f->ID = id.toString();
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{"ID", id}});
    return f;
}

QLineEdit* commento(FinestraRecord* f) {
    return f->findChild<QLineEdit*>("Text11");
}

// The windows' globals on the company of `p` as another workstation.
ParametriConnessione comePostazione(const ParametriConnessione& p, const QString& postazione) {
    ParametriConnessione q = p;
    q.postazione = postazione;
    objForm().impostaParametri(q);
    objTab().impostaParametri(q);
    return q;
}

// Lets the program run its events for up to `ms` milliseconds, until `fatto`; the longest the main
// thread was held by one round of them.
qint64 attivo(int ms, const std::function<bool()>& fatto = {}) {
    qint64 massima = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(fatto && fatto())) {
        QElapsedTimer giro;
        giro.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        massima = std::max(massima, giro.elapsed());
        QThread::msleep(10);
    }
    return massima;
}

// What a workstation's "Salva" did, as the other workstation process answers it: how long it took,
// what it said, and whether the window stays in edit.
struct EsitoSalva {
    qint64 ms = -1;
    QList<QPair<QString, QString>> messaggi; // heading, text
    bool inModifica = false;
};

EsitoSalva esitoSalva(const QString& risposta) {
    const QJsonObject o = QJsonDocument::fromJson(risposta.toUtf8()).object();
    EsitoSalva e;
    e.ms = o.value("ms").toInteger(-1);
    for (const QJsonValue& m : o.value("messaggi").toArray())
        e.messaggi << qMakePair(m.toObject().value("intestazione").toString(),
                                m.toObject().value("testo").toString());
    e.inModifica = o.value("inModifica").toBool();
    return e;
}

void nessunTestoDelMotore(const QString& testo) {
    for (const char* motore : {"Error ", "connection", "server closed", "timeout", "lock"})
        EXPECT_FALSE(testo.contains(motore)) << motore << ": " << testo.toStdString();
}

// The network back: the workstation's next "Salva" says nothing and stores its new invoice once,
// with its row.
void salvataUnaVoltaAlRitorno(ReteDiProva& rete, Postazione& a, QN7Form& form) {
    ASSERT_TRUE(rete.torna());
    const QString risposta = a.comando("salva");
    const EsitoSalva dopo = esitoSalva(risposta);
    EXPECT_TRUE(dopo.messaggi.isEmpty()) << risposta.toStdString();
    EXPECT_FALSE(dopo.inModifica);
    a.termina();
    EXPECT_EQ(fattureSalvate(form), 1);
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Rows", "n"), "1");
}

} // namespace

// The workstation on the test's network: this program run again, its invoice window saved at each
// "salva" (a new invoice for the customer at the first, or at "prepara", which only makes it),
// answering what the save did.
TEST(PostazioneInRete, Figlio) {
    if (qEnvironmentVariableIsEmpty("QG_POSTAZIONE"))
        GTEST_SKIP() << "a workstation on the test's network, started by the other tests";
    const ParametriConnessione p = parametriDellaPostazione();
    objForm().impostaParametri(p);
    objTab().impostaParametri(p);
    QPointer<FatturaConPassoDopoIlSalvataggio> f;
    QTextStream in(stdin), out(stdout);
    for (QString riga = in.readLine(); !riga.isNull() && riga != QLatin1String("fine");
         riga = in.readLine()) {
        if (!f) {
            f = nuovaFatturaDaSalvare();
            f->show();
            QTest::qWaitForWindowExposed(f);
            scriviCasella(commento(f), "Dalla postazione in rete");
        }
        if (riga == QLatin1String("prepara")) {
            out << "=> pronta" << Qt::endl;
            out.flush();
            continue;
        }
        RisposteProva r;
        QElapsedTimer t;
        t.start();
        clicca(f, 3);
        QJsonArray messaggi;
        for (const Messaggi::Richiesta& m : r.richieste)
            messaggi.append(QJsonObject{{"intestazione", m.intestazione}, {"testo", m.testo}});
        const QJsonObject esito{{"ms", t.elapsed()}, {"messaggi", messaggi}, {"inModifica", f->inModifica()}};
        out << "=> " << QJsonDocument(esito).toJson(QJsonDocument::Compact) << Qt::endl;
        out.flush();
    }
    if (f) {
        RisposteProva r({Messaggi::OK});
        f->close();
        delete f.data();
    }
    Connessioni::chiudiTutte();
}

// A workstation whose COMMIT never reaches the server, the server's side of its connection kept open
// (it went silent): the server ends its transaction once it has sat idle for its bound, and the
// invoice's row lock goes with it. Another workstation saving the same invoice, or the same
// workstation reopening it as its close message says, waits no longer than that, says nothing, and
// stores its save once; the silent workstation's save is never stored.
TEST_F(ServerFermato, UnaPostazioneMutaNelSalvataggioNonTrattieneLeAltre) {
    const ParametriConnessione p = m_server->parametri();
    struct Caso {
        const char* caso;
        bool altraPostazione; // else the same workstation reopens the invoice after closing it
    };
    for (const Caso& caso : {Caso{"un'altra postazione salva la stessa fattura", true},
                             Caso{"la stessa postazione la riapre dopo il messaggio di chiusura", false}}) {
        SCOPED_TRACE(caso.caso);
        ProxyDiProva proxy(p.portaPostgreSQL());
        ASSERT_GT(proxy.porta(), 0);
        QN7Form form;
        QPointer<FatturaConPassoDopoIlSalvataggio> muta = fatturaDaSalvare(form, p);
        const ParametriConnessione pMuta = attraverso(proxy, p);
        mostraESalva(muta);
        const QVariant id = muta->ID;
        const Parametri chiave{{"id", id}};
        const QString versione = "SELECT Versione FROM VEN_Head WHERE IDDoc = :id";
        const qlonglong versionePrima = form.GetTesto(versione, "Versione", chiave).toLongLong();
        clicca(muta, 1);
        scriviCasella(commento(muta), "Dalla postazione muta");
        proxy.allaConferma(ProxyDiProva::Conferma::Sospesa);
        {
            RisposteProva r;
            clicca(muta, 3);
            ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
            EXPECT_EQ(r.richieste[0].intestazione, "Esito dell'operazione sconosciuto:");
        }
        if (caso.altraPostazione) {
            comePostazione(p, "B");
        } else {
            RisposteProva r({Messaggi::OK});
            muta->close();
            const QList<Messaggi::Richiesta> detti = avvisi(r.richieste);
            ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
            EXPECT_TRUE(detti[0].testo.contains("Tra qualche istante, riaprire il documento"))
                << testi(detti);
            delete muta.data();
        }

        // The transaction the server holds open keeps the invoice's row locked meanwhile.
        QPointer<FatturaConPassoDopoIlSalvataggio> altra = apriFattura(id);
        clicca(altra, 1);
        scriviCasella(commento(altra), "Salvato dopo");
        QElapsedTimer t;
        t.start();
        {
            RisposteProva r;
            clicca(altra, 3);
            EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
        }
        // Let go by the server's bound on the silent transaction (AttesaTransazione, about 10 s here
        // on a loaded machine too), not by the lock's: a save that waited out the lock bound takes
        // that bound and more, whatever the load.
        EXPECT_LT(t.elapsed(), (Connessioni::AttesaBlocco - 2) * 1000);
        EXPECT_FALSE(altra->inModifica());
        EXPECT_EQ(form.GetTesto("SELECT Commento FROM VEN_Head WHERE IDDoc = :id", "Commento", chiave),
                  "Salvato dopo");
        EXPECT_NE(form.GetTesto(versione, "Versione", chiave).toLongLong(), versionePrima);

        if (caso.altraPostazione) {
            // The silent workstation asks again: its save was not recorded, and the invoice has moved on.
            objForm().impostaParametri(pMuta);
            objTab().impostaParametri(pMuta);
            RisposteProva r;
            clicca(muta, 3);
            ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
            EXPECT_TRUE(r.richieste[0].testo.contains("è stato modificato da un'altra postazione"))
                << testi(r.richieste);
            EXPECT_EQ(form.GetTesto("SELECT Commento FROM VEN_Head WHERE IDDoc = :id", "Commento", chiave),
                      "Salvato dopo");
            RisposteProva chiusura({Messaggi::OK});
            muta->close();
            delete muta.data();
        }
        EXPECT_EQ(fattureSalvate(form), 1);
        EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Rows WHERE IDDoc = :id", "n", chiave), "1");
        delete altra.data();
        proxy.interrompi();
        chiudiAzienda(p);
    }
}

// Another workstation's transaction holds the invoice's row and keeps working past the bound (until
// the test lets it go, a minute at most): the save gives up at the bound and says so once, in plain
// words, with nothing saved and the edit kept; once the other has finished, the same "Salva" stores
// it.
TEST_F(ServerFermato, UnSalvataggioCheAttendeOltreIlLimiteLoDiceUnaVolta) {
    const ParametriConnessione p = m_server->parametri();
    QN7Form form;
    QPointer<FatturaConPassoDopoIlSalvataggio> f = fatturaDaSalvare(form, p);
    mostraESalva(f);
    const Parametri chiave{{"id", f->ID}};
    clicca(f, 1);
    scriviCasella(commento(f), "Atteso troppo");
    std::atomic<int> presa{0};
    std::atomic<bool> lascia{false};
    std::thread altra([&] {
        ParametriConnessione s = sessioneDellaProva(p);
        s.postazione = "altra";
        try {
            const QSqlDatabase db = Connessioni::apri(s);
            Sql::esegui(db, "BEGIN");
            Sql::esegui(db, "SELECT IDDoc FROM VEN_Head WHERE IDDoc = :id FOR UPDATE", chiave);
            presa = 1;
            QElapsedTimer lavoro;
            lavoro.start();
            while (!lascia && lavoro.elapsed() < 60000)
                Sql::esegui(db, "SELECT pg_sleep(0.1)");
            Sql::esegui(db, "ROLLBACK");
        } catch (const std::exception&) {
            presa = -1;
        }
        Connessioni::chiudi(s);
    });
    // Let go and waited for on every way out of the test, a failed assertion's too.
    const auto fine = qScopeGuard([&] {
        lascia = true;
        if (altra.joinable())
            altra.join();
    });
    while (presa == 0)
        QThread::msleep(5);
    ASSERT_EQ(presa, 1);
    QElapsedTimer t;
    t.start();
    {
        RisposteProva r;
        clicca(f, 3);
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        EXPECT_EQ(r.richieste[0].intestazione, Connessioni::intestazioneMotivi());
        EXPECT_TRUE(r.richieste[0].testo.contains(
            QString(
                "Un'altra postazione, o un'altra finestra, sta salvando gli stessi dati o la numerazione del "
                "documento e non ha terminato entro %1 secondi")
                .arg(Connessioni::AttesaBlocco)))
            << testi(r.richieste);
        EXPECT_TRUE(r.richieste[0].testo.contains("Nulla è stato salvato")) << testi(r.richieste);
        nessunTestoDelMotore(r.richieste[0].testo);
    }
    // At the bound, with a loaded machine's margin, and well before the other lets go.
    EXPECT_GE(t.elapsed(), Connessioni::AttesaBlocco * 1000 - 1000);
    EXPECT_LT(t.elapsed(), (Connessioni::AttesaBlocco + 10) * 1000);
    EXPECT_TRUE(f->inModifica());
    EXPECT_EQ(commento(f)->text(), "Atteso troppo");
    lascia = true;
    altra.join();
    EXPECT_NE(form.GetTesto("SELECT Commento FROM VEN_Head WHERE IDDoc = :id", "Commento", chiave),
              "Atteso troppo");
    {
        RisposteProva r;
        clicca(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
    }
    EXPECT_FALSE(f->inModifica());
    EXPECT_EQ(form.GetTesto("SELECT Commento FROM VEN_Head WHERE IDDoc = :id", "Commento", chiave),
              "Atteso troppo");
    EXPECT_EQ(fattureSalvate(form), 1);
    delete f.data();
    chiudiAzienda(p);
}

// "Annulla" with a server that accepts the connection and never answers: the window goes back at
// once to what it showed, the program answers the user throughout (no event waits for an opening),
// and once the server answers the window reads the invoice again by itself, showing what another
// workstation saved meanwhile. Nothing is said.
TEST_F(ServerFermato, AnnullaConUnServerCheNonRispondeNonTrattieneIlProgramma) {
    const ParametriConnessione p = m_server->parametri();
    ProxyDiProva proxy(p.portaPostgreSQL());
    ASSERT_GT(proxy.porta(), 0);
    QN7Form form;
    QPointer<FatturaConPassoDopoIlSalvataggio> f = fatturaDaSalvare(form, p);
    attraverso(proxy, p);
    mostraESalva(f);
    const Parametri chiave{{"id", f->ID}};
    const QString salvato = commento(f)->text();
    clicca(f, 1);
    scriviCasella(commento(f), "Da abbandonare");

    proxy.ammutolisci(true);
    proxy.interrompi();
    RisposteProva r({Messaggi::OK});
    QElapsedTimer t;
    t.start();
    clicca(f, 4);
    // A moment's check of the server and the window put back, with a loaded machine's margin; half
    // of the wait of an opening, which an "Annulla" that waited for one would take.
    EXPECT_LT(t.elapsed(), Connessioni::AttesaApertura * 1000 / 2);
    EXPECT_FALSE(f->inModifica());
    EXPECT_EQ(commento(f)->text(), salvato);
    form.EseguiQuery(
        "UPDATE VEN_Head SET Commento = 'Cambiato altrove', Versione = Versione + 1 WHERE IDDoc = :id",
        chiave);

    // Longer than an opening's wait: the window's re-read never holds the program meanwhile.
    EXPECT_LT(attivo((Connessioni::AttesaApertura + 5) * 1000), 500);
    EXPECT_EQ(commento(f)->text(), salvato);

    proxy.ammutolisci(false);
    const qint64 massima = attivo((Connessioni::AttesaApertura + 15) * 1000,
                                  [&] { return commento(f)->text() == "Cambiato altrove"; });
    EXPECT_EQ(commento(f)->text(), "Cambiato altrove");
    // The record read once the server answers: no round of events waits for an opening either.
    EXPECT_LT(massima, Connessioni::AttesaApertura * 1000 / 2);
    EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
    delete f.data();
    proxy.interrompi();
    chiudiAzienda(p);
}

// The network of one workstation drops, with no reset, while its save of a new invoice is under way:
// in a statement of the save, or with its COMMIT waiting in the server. The workstation tells it
// within the network's bound (nothing saved, or the outcome unknown when the COMMIT was sent);
// another workstation saving an invoice meanwhile waits only until the server has ended or finished
// the cut-off transaction; once the network is back, "Salva" again stores the first invoice, or finds
// it recorded. Each invoice is stored once.
TEST_F(ServerFermato, UnaReteCheCadeDuranteIlSalvataggioLoDiceEntroIlLimite) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    struct Caso {
        const char* caso;
        const char* trigger;
        bool conferma; // the drop comes with the COMMIT sent
    };
    const Caso casi[] = {
        {"durante la scrittura delle righe",
         "CREATE TRIGGER attende BEFORE INSERT ON VEN_Rows FOR EACH ROW EXECUTE FUNCTION attende_la_prova()",
         false},
        {"con la conferma inviata",
         "CREATE CONSTRAINT TRIGGER attende AFTER INSERT ON VEN_Rows DEFERRABLE INITIALLY DEFERRED FOR EACH "
         "ROW "
         "EXECUTE FUNCTION attende_la_prova()",
         true},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.caso);
        QN7Form form;
        apriAzienda(form, p);
        clienteDaFatturare(form);
        form.EseguiQuery(FunzioneCheAttende);
        form.EseguiQuery(caso.trigger);
        ParametriConnessione inRete = rete.parametri(p);
        Postazione a(inRete, "PostazioneInRete.Figlio");

        trattieni(p, {"SELECT pg_advisory_lock(4242)"});
        a.invia("salva");
        QElapsedTimer attesa;
        attesa.start();
        while (attesa.elapsed() < 60000 &&
               form.GetTesto("SELECT COUNT(*) AS n FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                             "datname = current_database()",
                             "n") == "0")
            QThread::msleep(20);
        ASSERT_LT(attesa.elapsed(), 60000) << "the save never reached the trigger";
        // From the press (the command sent) to the drop, taken as it begins.
        const qint64 caduta = attesa.elapsed();
        ASSERT_TRUE(rete.cade());
        trattieni(p, {"SELECT pg_advisory_unlock(4242)"});

        // Another workstation saves an invoice meanwhile: it takes the same numbering.
        comePostazione(p, "B");
        QPointer<FatturaConPassoDopoIlSalvataggio> b = nuovaFatturaDaSalvare();
        QElapsedTimer t;
        t.start();
        mostraESalva(b);
        // Let go once the server has ended or finished the cut-off transaction (its bound on an idle
        // transaction and this save's own work), not by the lock's bound: a save that waited that
        // out takes the bound and more, whatever the load.
        EXPECT_LT(t.elapsed(), (Connessioni::AttesaBlocco - 2) * 1000);
        EXPECT_FALSE(b->inModifica());

        const QString risposta = a.risposta();
        const EsitoSalva detto = esitoSalva(risposta);
        ASSERT_EQ(detto.messaggi.size(), 1) << risposta.toStdString();
        SCOPED_TRACE(detto.messaggi[0].second.toStdString());
        EXPECT_LT(detto.ms, (Connessioni::AttesaRete + Connessioni::SondeDopo + 10) * 1000);
        // The README: within 15 s of the drop, 3 s more on a loaded machine.
        const qint64 dopoLaCaduta = detto.ms - caduta;
        RecordProperty(caso.conferma ? "conferma_dopo_la_caduta_ms" : "righe_dopo_la_caduta_ms",
                       int(dopoLaCaduta));
        EXPECT_LT(dopoLaCaduta, 18000);
        EXPECT_TRUE(detto.inModifica);
        nessunTestoDelMotore(detto.messaggi[0].second);
        if (caso.conferma) {
            EXPECT_EQ(detto.messaggi[0].first, "Esito dell'operazione sconosciuto:");
        } else {
            EXPECT_EQ(detto.messaggi[0].first, Connessioni::intestazioneMotivi());
            EXPECT_TRUE(detto.messaggi[0].second.contains("Nulla è stato salvato"));
        }
        // What was said is true: the cut-off save is stored (its COMMIT had reached the server) or not.
        EXPECT_EQ(fattureSalvate(form), caso.conferma ? 2 : 1);

        ASSERT_TRUE(rete.torna());
        const QString rispostaAncora = a.comando("salva");
        const EsitoSalva ancora = esitoSalva(rispostaAncora);
        EXPECT_FALSE(ancora.inModifica);
        ASSERT_EQ(ancora.messaggi.size(), caso.conferma ? 1 : 0) << rispostaAncora.toStdString();
        if (caso.conferma)
            EXPECT_EQ(ancora.messaggi[0].first, "Salvataggio registrato:");
        a.termina();
        EXPECT_EQ(fattureSalvate(form), 2);
        EXPECT_EQ(
            form.GetTesto("SELECT COUNT(DISTINCT NumeroDocumento) AS n FROM VEN_Head WHERE IDAnagrafica IS "
                          "NOT NULL",
                          "n"),
            "2");
        EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Rows", "n"), "2");
        EXPECT_EQ(form.GetTesto(
                      "SELECT COUNT(*) AS n FROM VEN_Head WHERE Commento = 'Dalla postazione in rete'", "n"),
                  "1");
        delete b.data();
        chiudiAzienda(p);
    }
}

// The network of a workstation drops, with no reset, while its new invoice waits to be saved, and
// stays down until the kernel has ended the idle connection (its keepalives unanswered): "Salva" says
// what was found (the connection interrupted, nothing of the save sent, nothing saved, the data kept)
// without waiting out the network's bound; once the network is back, "Salva" stores the invoice once.
TEST_F(ServerFermato, UnaReteCadutaPrimaDelSalvataggioLoDiceComeLaTrova) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    QN7Form form;
    apriAzienda(form, p);
    clienteDaFatturare(form);
    ParametriConnessione inRete = rete.parametri(p);
    Postazione a(inRete, "PostazioneInRete.Figlio");
    ASSERT_EQ(a.comando("prepara"), "pronta");
    ASSERT_TRUE(rete.cade());
    // Longer than the keepalives and the network's bound take to end the idle connection.
    QThread::sleep(Connessioni::SondeDopo + Connessioni::SondeOgni * Connessioni::SondeNumero + Connessioni::AttesaRete);

    const QString risposta = a.comando("salva");
    const EsitoSalva detto = esitoSalva(risposta);
    RecordProperty("detto_ms", int(detto.ms));
    ASSERT_EQ(detto.messaggi.size(), 1) << risposta.toStdString();
    EXPECT_EQ(detto.messaggi[0].first, Connessioni::intestazioneMotivi());
    EXPECT_EQ(detto.messaggi[0].second,
              QString("Il collegamento con il server PostgreSQL %1 risultava interrotto quando è stato premuto "
                      "\"Salva\", e il server non risponde: nessun dato del salvataggio è arrivato al server.\r\n\r\n"
                      "Nulla è stato salvato: i dati restano nella finestra e il salvataggio si può ripetere quando "
                      "il server risponde di nuovo.")
                  .arg(rete.server().section('\\', 0, 0)));
    nessunTestoDelMotore(detto.messaggi[0].second);
    EXPECT_TRUE(detto.inModifica);
    EXPECT_LT(detto.ms, Connessioni::AttesaRete * 1000);
    EXPECT_EQ(fattureSalvate(form), 0);

    salvataUnaVoltaAlRitorno(rete, a, form);
    chiudiAzienda(p);
}

// The company's server reached by name; the network of a workstation drops, with no reset, while its
// new invoice waits in the window, until the kernel has ended the idle connection; then the name
// gives another address, where the server answers (a renewed lease, a failover, a move between the
// office network and a VPN), while the old one stays silent. The first "Salva" stores the invoice
// once, saying nothing: the server is never told out of reach while it answers where its name points.
TEST_F(ServerFermato, UnSalvaDopoLaCadutaTrovaIlServerAlNuovoIndirizzoDelSuoNome) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    const QString nuovo = "127.0.0.2";
    ASSERT_TRUE(rete.ancheSu(nuovo));
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    // Rewritten in place: the workstation's bind keeps the file, not its name.
    const QString hosts = cartella.filePath("hosts");
    const auto nomeA = [&](const QString& indirizzo) {
        QFile f(hosts);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString("127.0.0.1 localhost\n%1 serverditta\n").arg(indirizzo).toLatin1());
    };
    const QString vecchio = rete.server().section(':', 0, 0);
    nomeA(vecchio);
    QN7Form form;
    apriAzienda(form, p);
    clienteDaFatturare(form);
    ParametriConnessione perNome = p;
    perNome.server = "serverditta:" + rete.server().section(':', 1);
    Postazione a(perNome, "PostazioneInRete.Figlio", hosts);
    ASSERT_EQ(a.comando("prepara"), "pronta");
    ASSERT_TRUE(rete.cade());
    // Longer than the keepalives and the network's bound take to end the idle connection.
    QThread::sleep(Connessioni::SondeDopo + Connessioni::SondeOgni * Connessioni::SondeNumero + Connessioni::AttesaRete);
    nomeA(nuovo);

    const QString risposta = a.comando("salva");
    const EsitoSalva detto = esitoSalva(risposta);
    RecordProperty("salvata_ms", int(detto.ms));
    EXPECT_TRUE(detto.messaggi.isEmpty()) << risposta.toStdString();
    EXPECT_FALSE(detto.inModifica);
    // A moment's check, then the save: never an opening's bound.
    EXPECT_LT(detto.ms, Connessioni::AttesaApertura * 1000);
    a.termina();
    EXPECT_EQ(fattureSalvate(form), 1);
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Rows", "n"), "1");
    ASSERT_TRUE(rete.torna());
    chiudiAzienda(p);
}

// The network of a workstation drops, with no reset, while its new invoice waits in the window, and
// "Salva" is pressed a few seconds into the drop: the workstation tells it, nothing saved and the data
// kept, within the bounds the README gives from the drop and from the press. A press while the idle
// connection's probes go unanswered waits for their verdict, never for a network bound the save
// would start afresh; each later "Salva" while the drop lasts is refused at once, never waiting for
// an opening; once the network is back, "Salva" stores the invoice once.
TEST_F(ServerFermato, UnSalvaNeiPrimiSecondiDiUnaReteCadutaLoDiceEntroIlLimite) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    const QString server = rete.server().section('\\', 0, 0);
    struct Caso {
        const char* caso;
        // How long the window stays idle before the drop: its connection's probe goes every SondeDopo
        // seconds of silence, so this sets how long before the drop it was last answered.
        int riposoMs;
        int premutoMs; // how long after the drop "Salva" is pressed
        // How soon after the press it is told: the README's 11 s, with 3 s more for a loaded machine,
        // or less where the press comes with a probe unanswered well before the kernel's verdict.
        int dettoEntroMs;
    };
    // The probe last answered 3.5 s before the drop: the verdict comes 6.5 s into it. A save sent
    // on the silent connection would wait a network bound of its own from the press, 10.5 s.
    const Caso casi[] = {
        {"premuto con la sonda senza risposta", 7500, 2000, 14000},
        {"premuto poco prima del verdetto", 7500, 5000, (Connessioni::AttesaRete - 3) * 1000},
        {"premuto dopo il verdetto", 7500, 9000, 14000},
        {"premuto prima della prima sonda senza risposta", 4100, 3500, 14000},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.caso);
        QN7Form form;
        apriAzienda(form, p);
        clienteDaFatturare(form);
        Postazione a(rete.parametri(p), "PostazioneInRete.Figlio");
        ASSERT_EQ(a.comando("prepara"), "pronta");
        QThread::msleep(caso.riposoMs);
        // Since the drop, taken as it begins.
        QElapsedTimer caduta;
        caduta.start();
        ASSERT_TRUE(rete.cade());
        QThread::msleep(caso.premutoMs);
        const qint64 premuto = caduta.elapsed();
        const QString risposta = a.comando("salva");
        const EsitoSalva detto = esitoSalva(risposta);
        const qint64 dopoLaCaduta = premuto + detto.ms;
        const std::string chiave =
            QString("riposo_%1_premuto_%2").arg(caso.riposoMs).arg(caso.premutoMs).toStdString();
        RecordProperty(chiave + "_detto_ms", int(detto.ms));
        RecordProperty(chiave + "_dopo_la_caduta_ms", int(dopoLaCaduta));
        ASSERT_EQ(detto.messaggi.size(), 1) << risposta.toStdString();
        SCOPED_TRACE(detto.messaggi[0].second.toStdString());
        EXPECT_EQ(detto.messaggi[0].first, Connessioni::intestazioneMotivi());
        EXPECT_TRUE(detto.messaggi[0].second.contains("Nulla è stato salvato"));
        nessunTestoDelMotore(detto.messaggi[0].second);
        EXPECT_TRUE(detto.inModifica);
        // The README: within 15 s of the drop, with 3 s more for a loaded machine.
        EXPECT_LT(dopoLaCaduta, 18000);
        EXPECT_LT(detto.ms, caso.dettoEntroMs);
        EXPECT_EQ(fattureSalvate(form), 0);

        // "Salva" again while the drop lasts: told at once, after a moment's check of the network
        // (1.5 s), never after the opening's bound (6 to 10 s).
        const QString rispostaDurante = a.comando("salva");
        const EsitoSalva durante = esitoSalva(rispostaDurante);
        RecordProperty(chiave + "_ancora_ms", int(durante.ms));
        ASSERT_EQ(durante.messaggi.size(), 1) << rispostaDurante.toStdString();
        EXPECT_EQ(durante.messaggi[0].first, Connessioni::intestazioneMotivi());
        EXPECT_TRUE(durante.messaggi[0].second.startsWith(
            QString("Non è possibile collegarsi al server PostgreSQL %1: ").arg(server)))
            << durante.messaggi[0].second.toStdString();
        EXPECT_TRUE(durante.messaggi[0].second.contains("Nulla è stato salvato"));
        EXPECT_TRUE(durante.inModifica);
        EXPECT_LT(durante.ms, 4500);

        salvataUnaVoltaAlRitorno(rete, a, form);
        chiudiAzienda(p);
    }
}

// "Annulla", and the close that abandons, while the workstation's network is down without a reset
// (its connection still looks open): the window shows at once what it showed before the edit, says
// nothing, and the program answers throughout, whether the link comes back before the connection's
// network bound or after it; once it is back the window reads the record by itself (what another
// workstation saved meanwhile shows), and the next statement is answered at once, not after the
// network's bound. A new invoice's reserved row goes once the link is back within the bound; when it
// is not, that the server did not answer within the bound is told once, then, and the row stays for
// the housekeeping, as told.
TEST_F(ServerFermato, AnnullaConLaReteCadutaNonTrattieneIlProgramma) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    enum class Finestra { Fattura, FatturaNuova, Pagamento };
    struct Caso {
        const char* caso;
        Finestra finestra;
        bool chiusura; // the close that abandons, else "Annulla"
        int cadutaMs;  // how long the link stays down after the abandon
    };
    const int oltreIlLimite = (Connessioni::AttesaRete + 4) * 1000;
    const Caso casi[] = {
        {"Annulla su una fattura, la rete torna presto", Finestra::Fattura, false, 4000},
        {"Annulla su una fattura, la rete torna dopo il suo limite", Finestra::Fattura, false, oltreIlLimite},
        {"chiusura di una fattura in modifica", Finestra::Fattura, true, 4000},
        {"Annulla su una fattura nuova", Finestra::FatturaNuova, false, 4000},
        {"chiusura di una fattura nuova", Finestra::FatturaNuova, true, 4000},
        {"Annulla su una fattura nuova, la rete torna dopo il suo limite", Finestra::FatturaNuova, false,
         oltreIlLimite},
        {"Annulla sulle condizioni di pagamento", Finestra::Pagamento, false, oltreIlLimite},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.caso);
        QN7Form form;
        apriAzienda(form, p);
        clienteDaFatturare(form);
        ParametriConnessione inRete = rete.parametri(p);
        comePostazione(inRete, QString());

        // The window on a stored record, what it shows, and the same record saved by another workstation.
        QPointer<FinestraRecord> f;
        QLineEdit* casella = nullptr;
        QString aggiorna;
        if (caso.finestra == Finestra::Pagamento) {
            f = pagamentoRDInModifica();
            casella = f->findChild<QLineEdit*>("Text2");
            aggiorna = "UPDATE TAB_CondizioniPagamentoHead SET Descrizione = 'Cambiato altrove', Versione = "
                       "Versione + 1 WHERE CodPagamento = 'RD'";
        } else {
            f = nuovaFatturaDaSalvare();
            mostraESalva(f);
            casella = commento(f);
            aggiorna = QString("UPDATE VEN_Head SET Commento = 'Cambiato altrove', Versione = Versione + 1 "
                               "WHERE IDDoc = %1")
                           .arg(DocumentiVendita::chiave(f->ID));
        }
        const QString mostrato = casella->text();
        if (caso.finestra != Finestra::Pagamento)
            clicca(f, caso.finestra == Finestra::FatturaNuova ? 0 : 1);
        ASSERT_TRUE(f->inModifica());
        scriviCasella(casella, "Da abbandonare");
        const QString riservate = "SELECT COUNT(*) AS n FROM VEN_Head WHERE IDAnagrafica IS NULL";
        const QString riservatePrima = form.GetTesto(riservate, "n");

        ASSERT_TRUE(rete.cade());
        RisposteProva r({Messaggi::OK});
        QElapsedTimer t;
        t.start();
        if (caso.chiusura)
            f->close();
        else
            clicca(f, 4);
        // The network's bound is 10 s: a moment is far below it, on a loaded machine too.
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_FALSE(f->inModifica());
        if (caso.chiusura) {
            EXPECT_FALSE(f->isVisible());
        } else {
            EXPECT_EQ(casella->text(), mostrato);
        }
        EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
        // Another workstation saves the record meanwhile.
        form.EseguiQuery(aggiorna);
        // A new invoice's reserved row not removed within the network's bound: told then, once.
        const bool nuova = caso.finestra == Finestra::FatturaNuova;
        const bool detto = nuova && caso.cadutaMs > Connessioni::AttesaRete * 1000;
        qint64 dettoDopo = -1;
        EXPECT_LT(attivo(caso.cadutaMs,
                         [&] {
                             if (dettoDopo < 0 && !avvisi(r.richieste).isEmpty())
                                 dettoDopo = t.elapsed();
                             return false;
                         }),
                  500);
        if (!caso.chiusura) {
            EXPECT_EQ(casella->text(), mostrato);
        }
        if (detto) {
            const QList<Messaggi::Richiesta> detti = avvisi(r.richieste);
            ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
            EXPECT_EQ(detti[0].intestazione, "Il server PostgreSQL non risponde:");
            EXPECT_TRUE(
                detti[0].testo.startsWith(QString("Il server PostgreSQL %1 non ha risposto per %2 secondi "
                                                  "dopo l'abbandono della registrazione nuova.")
                                              .arg(rete.server().section('\\', 0, 0))
                                              .arg(Connessioni::AttesaRete)))
                << testi(detti);
            EXPECT_TRUE(detti[0].testo.contains("La riga vuota che le era stata riservata resta nel database"))
                << testi(detti);
            // Never before the bound.
            EXPECT_GE(dettoDopo, Connessioni::AttesaRete * 1000);
            RecordProperty("detto_ms", int(dettoDopo));
        } else {
            EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
        }

        ASSERT_TRUE(rete.torna());
        QElapsedTimer tornata;
        tornata.start();
        if (!caso.chiusura) {
            const qint64 massima =
                attivo(30000, [&] { return casella->text() == "Cambiato altrove"; });
            EXPECT_EQ(casella->text(), "Cambiato altrove");
            EXPECT_LT(massima, 2000);
            // Read once the server answers: a check every few seconds, never after the network's bound.
            EXPECT_LT(tornata.elapsed(), (Connessioni::AttesaRete + 5) * 1000);
        }
        // The workstation's next statement finds its connection answering, or opens it afresh.
        QElapsedTimer istruzione;
        istruzione.start();
        const QString rimaste = objForm().GetTesto(riservate, "n");
        EXPECT_LT(istruzione.elapsed(), 3000);
        if (detto) {
            // As told: left for the housekeeping, no removal after the message.
            EXPECT_EQ(rimaste, riservatePrima);
        } else if (nuova) {
            // Removed once the link is back, within the bound of the removal's try under way.
            QElapsedTimer via;
            via.start();
            while (via.elapsed() < (Connessioni::AttesaRete + 5) * 1000 &&
                   objForm().GetTesto(riservate, "n") != "0")
                attivo(100);
            EXPECT_EQ(objForm().GetTesto(riservate, "n"), "0");
        } else {
            EXPECT_EQ(rimaste, "0");
        }
        attivo(500);
        EXPECT_EQ(avvisi(r.richieste).size(), detto ? 1 : 0) << testi(r.richieste);
        delete f.data();
        chiudiAzienda(p);
    }
}

// A probe of an idle connection on a link that loses packets for a moment (the probe and its first
// resend lost, then delivered): the probe waits, and the connection it answers on is the same
// session, its scratch table's rows (the supplier order proposal's work) still there. A link that
// stays silent is given up by the probe only once the connection's own bound ends it, never before.
TEST_F(ServerFermato, UnaProvaSuUnaReteChePerdePacchettiNonLasciaLaSessione) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    QN7Form form;
    apriAzienda(form, p);
    ParametriConnessione inRete = rete.parametri(p);
    const auto proposta = [&] {
        QSqlQuery q = Sql::esegui(Connessioni::apri(inRete), "SELECT COUNT(*) FROM Temp_PropostaOrdFor");
        return q.next() ? q.value(0).toInt() : -1;
    };
    Sql::esegui(Connessioni::apri(inRete),
                "INSERT INTO Temp_PropostaOrdFor (CodArt, Ordine) VALUES ('A1', 1)");
    QSqlQuery q = Sql::esegui(Connessioni::apri(inRete), "SELECT pg_backend_pid() AS pid");
    ASSERT_TRUE(q.next());
    const qlonglong pid = q.value(0).toLongLong();
    q = QSqlQuery();
    ASSERT_EQ(proposta(), 1);

    // Lost for half a second: the probe and the resend after 0.2 s go, the next one arrives.
    ASSERT_TRUE(rete.cade());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(Connessioni::provaRisposta(inRete, 300), Connessioni::Risposta::Attesa);
    while (t.elapsed() < 500)
        QThread::msleep(10);
    ASSERT_TRUE(rete.torna());
    Connessioni::Risposta r = Connessioni::Risposta::Attesa;
    while (t.elapsed() < 3000 && r == Connessioni::Risposta::Attesa)
        r = Connessioni::provaRisposta(inRete, 100);
    EXPECT_EQ(r, Connessioni::Risposta::Data);
    QSqlQuery stessa = Sql::esegui(Connessioni::apri(inRete), "SELECT pg_backend_pid() AS pid");
    ASSERT_TRUE(stessa.next());
    EXPECT_EQ(stessa.value(0).toLongLong(), pid) << "the connection was opened afresh";
    stessa = QSqlQuery();
    EXPECT_EQ(proposta(), 1);

    // Silent: given up when the network's own bound ends the connection, each look a moment.
    ASSERT_TRUE(rete.cade());
    t.restart();
    r = Connessioni::Risposta::Attesa;
    qint64 massima = 0;
    while (t.elapsed() < (Connessioni::AttesaRete + 10) * 1000 && r == Connessioni::Risposta::Attesa) {
        QElapsedTimer prova;
        prova.start();
        r = Connessioni::provaRisposta(inRete, 50);
        massima = std::max(massima, prova.elapsed());
    }
    EXPECT_EQ(r, Connessioni::Risposta::DaRiaprire);
    EXPECT_GE(t.elapsed(), (Connessioni::AttesaRete - 1) * 1000);
    EXPECT_LT(t.elapsed(), (Connessioni::AttesaRete + 5) * 1000);
    EXPECT_LT(massima, 1000);
    RecordProperty("lasciata_ms", int(t.elapsed()));
    ASSERT_TRUE(rete.torna());
    Connessioni::chiudi(inRete);
    chiudiAzienda(p);
}
