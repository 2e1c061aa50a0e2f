// The first saves of a kind on several workstations at once, each a process of its own with its
// invoice window: a sales or a purchase invoice on each, "Nuovo" pressed together, then "Salva"
// together, on a company without key counters (a new one, or one an earlier version left them to
// each table's first key) and on one the update at login gave them to. Every save goes through
// without a message, with keys and numbers of its own.

#include "PostazioneFiglia.h"
#include "ServerDiProva.h"

#include "CreazioneDatabase.h"
#include "FattureRicevute/FattureRicevute.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTextStream>

namespace {

constexpr int Postazioni = 4;

// The key counters of the tables an invoice's save takes keys for.
const char* const TabelleContatori[] = {"VEN_Head",       "ACQ_Head", "MAG_Head",
                                        "PrimaNota_Head", "Scadenze", "TAB_Anagrafiche"};

// A new purchase invoice from the company's first supplier, its number `numero`, one service row
// typed, not saved yet.
EditorDocumento* nuovaFatturaRicevuta(const QString& numero) {
    auto* f = new FattureRicevute(objForm());
    f->ActiveBar21->Tools(0).trigger();
    EXPECT_TRUE(f->inModifica());
    Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
    f->findChild<QPushButton*>("Command1")->click();
    Browser::impostaAzioneModale({});
    scriviCasella(f->findChild<QLineEdit*>("Text3"), numero);
    rigaDiServizio(f, "Manutenzione");
    return f;
}

QJsonArray messaggi(const RisposteProva& r) {
    QJsonArray m;
    for (const Messaggi::Richiesta& x : r.richieste)
        m.append(x.intestazione + " | " + x.testo);
    return m;
}

class PrimeChiavi : public ProvaFinestre {
protected:
    // No counter yet, as on a new company or one an earlier version used with no update since.
    void senzaContatori() {
        if (GetParam() == Motore::SQLite) {
            form.EseguiQuery("DELETE FROM ContatoriChiavi");
            return;
        }
        for (const char* t : TabelleContatori)
            form.EseguiQuery(QString("DROP SEQUENCE IF EXISTS chiavi_%1").arg(QString(t).toLower()));
    }
};

} // namespace

// A workstation with one invoice window: "nuovo <emesse|ricevute> <n>" presses "Nuovo" and fills
// the invoice, "salva" presses "Salva"; each answers the messages shown, the invoice's key and
// whether the window is still in edit.
TEST(PrimaFattura, Figlio) {
    if (qEnvironmentVariableIsEmpty("QG_POSTAZIONE"))
        GTEST_SKIP() << "a workstation with an invoice window, started by the other tests";
    const ParametriConnessione p = parametriDellaPostazione();
    objForm().impostaParametri(p);
    objTab().impostaParametri(p);
    QPointer<EditorDocumento> f;
    QTextStream in(stdin), out(stdout);
    for (QString riga = in.readLine(); !riga.isNull() && riga != QLatin1String("fine");
         riga = in.readLine()) {
        const QStringList a = riga.split(QLatin1Char(' '));
        if (a[0] == QLatin1String("nuovo") && f) {
            f->close();
            delete f.data();
        }
        RisposteProva r;
        if (a[0] == QLatin1String("nuovo")) {
            f = a.value(1) == QLatin1String("ricevute") ? nuovaFatturaRicevuta("F-" + a.value(2))
                                                        : nuovaFatturaDaSalvare();
            f->show();
            QTest::qWaitForWindowExposed(f);
        } else if (f) {
            clicca(f, 3);
        }
        const QJsonObject esito{{"messaggi", messaggi(r)},
                                {"id", f ? f->ID.toString() : QString()},
                                {"inModifica", f && f->inModifica()}};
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

TEST_P(PrimeChiavi, LePrimeFattureDiPiuPostazioniInsiemeSonoTutteSalvate) {
    clienteDaFatturare(form);
    form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore) VALUES (2, "
                     "'Bianchi Spa', 1)");
    form.EseguiQuery("INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodPagamento) VALUES (2, 'RD')");
    std::vector<std::unique_ptr<Postazione>> postazioni;
    for (int i = 0; i < Postazioni; ++i)
        postazioni.push_back(std::make_unique<Postazione>(db->parametri(), "PrimaFattura.Figlio"));

    struct Caso {
        const char* caso;
        const char* finestra;
        const char* testa;
        bool aggiornata; // the update at login made the counters
    };
    int giro = 0;
    for (const Caso& caso :
         {Caso{"fatture a cliente, contatori fatti alla prima chiave", "emesse", "VEN_Head", false},
          Caso{"fatture da fornitore, contatori fatti alla prima chiave", "ricevute", "ACQ_Head", false},
          Caso{"fatture a cliente, contatori fatti dall'aggiornamento", "emesse", "VEN_Head", true},
          Caso{"fatture da fornitore, contatori fatti dall'aggiornamento", "ricevute", "ACQ_Head", true}}) {
        SCOPED_TRACE(caso.caso);
        ++giro;
        senzaContatori();
        if (caso.aggiornata)
            CreazioneDatabase::aggiorna(db->parametri());
        const int prima =
            conta(QString("SELECT IDDoc FROM %1 WHERE IDAnagrafica IS NOT NULL").arg(caso.testa));
        const int scadenze = conta("SELECT IDScadenza FROM Scadenze");
        // Each step sent to all the workstations before any answer is read: they run it together.
        auto insieme = [&](const std::function<QString(int)>& comando) {
            for (int i = 0; i < Postazioni; ++i)
                postazioni[i]->invia(comando(i));
            QList<QJsonObject> esiti;
            for (auto& p : postazioni)
                esiti << QJsonDocument::fromJson(p->risposta().toUtf8()).object();
            return esiti;
        };
        const QList<QJsonObject> nuovi =
            insieme([&](int i) { return QString("nuovo %1 %2-%3").arg(caso.finestra).arg(giro).arg(i); });
        for (const QJsonObject& e : nuovi) {
            EXPECT_TRUE(e.value("messaggi").toArray().isEmpty()) << QJsonDocument(e).toJson().toStdString();
            EXPECT_TRUE(e.value("inModifica").toBool());
        }
        const QList<QJsonObject> salvati = insieme([](int) { return QStringLiteral("salva"); });
        QSet<QString> chiavi;
        for (const QJsonObject& e : salvati) {
            EXPECT_TRUE(e.value("messaggi").toArray().isEmpty()) << QJsonDocument(e).toJson().toStdString();
            EXPECT_FALSE(e.value("inModifica").toBool());
            chiavi.insert(e.value("id").toString());
        }
        EXPECT_EQ(chiavi.size(), Postazioni);
        EXPECT_EQ(conta(QString("SELECT IDDoc FROM %1 WHERE IDAnagrafica IS NOT NULL").arg(caso.testa)),
                  prima + Postazioni);
        EXPECT_EQ(conta(QString("SELECT DISTINCT NumeroDocumento FROM %1 WHERE IDAnagrafica IS NOT NULL")
                            .arg(caso.testa)),
                  prima + Postazioni);
        // Each invoice with its own instalment.
        EXPECT_EQ(conta("SELECT IDScadenza FROM Scadenze"), scadenze + Postazioni);
    }
    for (auto& p : postazioni)
        p->termina();
}

MOTORI_PROVA(PrimeChiavi);
