// What the server cut off at the wrong moment leaves of a window: "Nuovo" cut after its key was
// reserved leaves no half-prepared document and says what became of the reservation; closing a
// window in browse mode, or the program, needs nothing from a stopped server.

#include "ProxyDiProva.h"

#include "Principale.h"
#include "Riservazioni.h"

namespace {

// "Annulla" of the window's edit, confirmed, with nothing to say; with no invoice stored the window
// closes, and is opened again.
void annulla(FinestraRecord* f) {
    RisposteProva r({Messaggi::OK});
    clicca(f, 4);
    EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
    f->show();
}

const char* const Riservate = "SELECT COUNT(*) AS n FROM VEN_Head WHERE IDAnagrafica IS NULL";

} // namespace

// "Nuovo" of an invoice cut off at each of its statements after the transaction that reserved its key
// (the server gone, or only the connection, the server still there): one message saying what
// happened, the window out of edit mode, and the reserved row removed or left to the housekeeping of
// the next start, as the message says. Once the server answers, "Nuovo" prepares the whole invoice.
TEST_F(ServerFermato, UnNuovoTagliatoDopoLaRiservazioneNonLasciaMezzaFattura) {
    const ParametriConnessione p = m_server->parametri();
    ProxyDiProva proxy(p.portaPostgreSQL());
    ASSERT_GT(proxy.porta(), 0);
    QN7Form form;
    apriAzienda(form, p);
    attraverso(proxy, p);
    auto* f = new FattureEmesse(objForm());
    f->show();
    const auto preparata = [f] {
        EXPECT_TRUE(f->inModifica());
        EXPECT_EQ(f->Fg1->Rows(), 2);
        EXPECT_EQ(f->findChild<CasellaData*>("Cal2")->valore(), QDate::currentDate());
    };
    // What one "Nuovo" sends, from a connection opened afresh (as after each cut below).
    const auto nuovoContato = [&] {
        proxy.interrompi();
        proxy.azzera();
        RisposteProva r;
        clicca(f, 0);
        EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
        preparata();
        const QStringList istruzioni = proxy.istruzioni();
        annulla(f);
        return istruzioni;
    };
    nuovoContato();
    const QStringList istruzioni = nuovoContato();
    int riservazione = 0; // the reservation's COMMIT, counted from 1
    for (int i = 0; i < istruzioni.size() && !riservazione; ++i)
        if (istruzioni[i].contains("INSERT INTO VEN_Head", Qt::CaseInsensitive))
            for (int j = i + 1; j < istruzioni.size() && !riservazione; ++j)
                if (istruzioni[j].trimmed().startsWith("COMMIT", Qt::CaseInsensitive))
                    riservazione = j + 1;
    ASSERT_GT(riservazione, 0) << istruzioni.join("\n").toStdString();
    ASSERT_GT(istruzioni.size(), riservazione) << "nothing after the reservation";

    for (const bool giu : {true, false}) {
        for (int n = riservazione + 1; n <= istruzioni.size(); ++n) {
            // With the server still there, the first and the last statement are enough.
            if (!giu && n != riservazione + 1 && n != istruzioni.size())
                continue;
            SCOPED_TRACE(QString("%1, before statement %2: %3")
                             .arg(giu ? "server gone" : "connection cut")
                             .arg(n)
                             .arg(istruzioni[n - 1])
                             .toStdString());
            proxy.interrompi();
            proxy.azzera();
            proxy.tagliaPrima(n, giu);
            {
                RisposteProva r({Messaggi::OK});
                clicca(f, 0);
                const QList<Messaggi::Richiesta> detti = avvisi(r.richieste);
                ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
                const QString& t = detti[0].testo;
                SCOPED_TRACE(t.toStdString());
                EXPECT_EQ(detti[0].intestazione, "Il server PostgreSQL non risponde:");
                EXPECT_TRUE(t.contains(QString("server PostgreSQL %1:%2 si è interrotto mentre la finestra "
                                               "preparava il nuovo inserimento, dopo averne riservato la chiave")
                                           .arg(p.hostPostgreSQL())
                                           .arg(proxy.porta())));
                EXPECT_TRUE(t.contains(giu ? "la sua riga, vuota, resta nel database finché la pulizia automatica "
                                             "non la elimina, al prossimo avvio del programma su questa postazione"
                                           : "La chiave riservata è stata liberata"));
                EXPECT_TRUE(t.endsWith("La finestra non è in modifica: \"Nuovo\" si può ripetere quando il "
                                       "server risponde di nuovo."));
                EXPECT_FALSE(t.contains("nel database non è cambiato nulla"));
            }
            EXPECT_FALSE(f->inModifica());
            EXPECT_TRUE(f->ActiveBar21->Tools(0).isEnabled());
            proxy.riaccendi();
            EXPECT_EQ(form.GetTesto(Riservate, "n"), giu ? "1" : "0");
            // The housekeeping of a start that finds this process gone removes it.
            if (giu)
                EXPECT_EQ(Riservazioni::pulisci(form, "VEN_Head", "IDAnagrafica", true), 1);
            {
                RisposteProva r;
                clicca(f, 0);
                EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
            }
            preparata();
            annulla(f);
        }
    }
    EXPECT_EQ(form.GetTesto(Riservate, "n"), "0");
    delete f;
    chiudiAzienda(p);
}

// An invoice shown in browse mode, the server stopped: closing its window says nothing and empties
// nothing before it goes, and so does closing the program (the main window closes every window).
TEST_F(ServerFermato, ChiudereInConsultazioneConIlServerFermoNonChiedeNulla) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    for (const bool programma : {false, true}) {
        SCOPED_TRACE(programma ? "the program" : "the invoice window");
        QN7Form form;
        auto* f = fatturaDaSalvare(form, p);
        f->show();
        {
            RisposteProva r;
            clicca(f, 3);
            ASSERT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
        }
        ASSERT_FALSE(f->inModifica());
        auto* principale = programma ? new Principale() : nullptr;
        if (principale)
            principale->show();
        QLineEdit* codice = f->findChild<QLineEdit*>("TextIDAnag");
        ASSERT_NE(codice, nullptr);
        ASSERT_EQ(codice->text(), "1");
        // What the window shows while it is still on screen.
        QStringList mostrati;
        QObject::connect(codice, &QLineEdit::textChanged, [&, f](const QString& t) {
            if (f->isVisible())
                mostrati << t;
        });
        server.ferma();
        {
            RisposteProva r({Messaggi::OK});
            if (principale)
                principale->close();
            else
                f->close();
            EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
        }
        EXPECT_TRUE(mostrati.isEmpty()) << mostrati.join(",").toStdString();
        EXPECT_FALSE(f->isVisible());
        if (principale)
            EXPECT_FALSE(principale->isVisible());
        ASSERT_TRUE(server.avvia());
        delete principale;
        delete f;
        chiudiAzienda(p);
    }
}
