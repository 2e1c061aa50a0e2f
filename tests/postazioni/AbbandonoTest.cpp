// An abandon ("Annulla", or closing the window in edit mode) returns the window to what it showed
// before the edit without the server, and reads the document again once the server answers; after a
// save whose commit lost its answer it says what is true of that save: recorded, not recorded, or
// not known yet and how to find out. "Nuovo" whose reservation lost its answer says what is true of
// the reservation.

#include "ProxyDiProva.h"

#include "AliquoteIVA.h"
#include "EliminazioneDocumento.h"

#include <QImage>

namespace {

class Abbandono : public ServerFermato, public FinestreDelTest {};

// Every row of the rows grid, its headings included, one line each.
QStringList righeGriglia(EditorDocumento* f) {
    QStringList s;
    for (int r = 0; r < f->Fg1->Rows(); ++r) {
        QStringList riga;
        for (int c = 0; c < f->Fg1->Cols(); ++c)
            riga << f->Fg1->TextMatrix(r, c);
        s << riga.join('|');
    }
    return s;
}

// What the invoice window shows: its key, mode and tools, every box, every cell of the rows grid and
// its headings.
std::string mostrato(EditorDocumento* f) {
    QStringList s{f->ID.toString(), f->inModifica() ? "in modifica" : "in lettura"};
    for (int id : {0, 1, 3, 4, 6})
        s << QString("strumento %1: %2").arg(id).arg(f->ActiveBar21->Tools(id).isEnabled());
    for (const QLineEdit* c : f->findChildren<QLineEdit*>())
        if (!f->Fg1->isAncestorOf(c))
            s << c->objectName() + "=" + c->text() + (c->isEnabled() ? "" : " (spenta)");
    s << righeGriglia(f);
    return s.join('\n').toStdString();
}

// The rows grid alone, its headings included.
std::string righe(EditorDocumento* f) {
    return righeGriglia(f).join('\n').toStdString();
}

// The picture of each row's kind.
QList<QImage> immagini(EditorDocumento* f) {
    QList<QImage> l;
    const int tipo = f->Fg1->ColIndex("Tipo");
    for (int r = 1; r < f->Fg1->Rows(); ++r)
        l << f->Fg1->CellPicture(r, tipo).toImage();
    return l;
}

// Waits (up to 30 s) for the window to show `atteso` in the comment box.
bool mostraCommento(EditorDocumento* f, const QString& atteso) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && f->testo(C::Commento) != atteso)
        QTest::qWait(200);
    return f->testo(C::Commento) == atteso;
}

const char* const Ignoto = "Esito dell'operazione sconosciuto:";

} // namespace

// A stored invoice of three rows (an item, a service, a text) in edit: a quantity typed (the totals
// follow), a row added and typed, then the server stops. "Annulla" asks its question and nothing
// else, and the window shows exactly what it showed before "Modifica": head, rows, footer totals,
// each row's picture, browse mode. Once the server answers it reads the invoice again by itself.
TEST_F(Abbandono, ConIlServerFermoAnnullaRiportaLaFatturaAComEraPrimaDellaModifica) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    EditorDocumento* f = fatturaDaSalvare(form, p);
    ASSERT_NO_FATAL_FAILURE(mostraESalva(f));
    const Parametri id{{"id", f->ID}};
    for (const char* riga : {"(:id, 2, 2, 'Assistenza', 1, 50, '22', '1.001', 50, 11, 61)",
                             "(:id, 3, 3, 'Consegna entro marzo', NULL, NULL, NULL, NULL, NULL, NULL, NULL)"})
        form.EseguiQuery(
            QString("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, Descrizione, Qta, ValoreUnitario, "
                    "CodIVA, CodConto, Imponibile, Imposta, Totale) VALUES %1")
                .arg(riga),
            id);
    form.EseguiQuery(
        "UPDATE VEN_Head SET TotImponibile = 150, TotImposta = 33, TotDocumento = 183 WHERE IDDoc = :id", id);
    ASSERT_FALSE(f->inModifica());
    ASSERT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Rows WHERE IDDoc = :id", "n", id), "3");
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{"ID", f->ID}});
    ASSERT_EQ(f->Fg1->Rows(), 4);
    const std::string prima = mostrato(f);
    const QList<QImage> immaginiPrima = immagini(f);
    for (const QImage& i : immaginiPrima)
        ASSERT_FALSE(i.isNull()) << "a row shows no picture of its kind";
    const std::string totalePrima = f->testo(C::TotDocumento).toStdString();

    clicca(f, 1);
    ASSERT_TRUE(f->inModifica());
    scriviCella(f->Fg1, 1, "Qta", "3");
    f->ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(f->Fg1->Rows(), 5);
    scriviCella(f->Fg1, 4, "Descrizione", "Trasferta");
    scriviCella(f->Fg1, 4, "CodIVA", "22");
    ASSERT_NE(f->testo(C::TotDocumento).toStdString(), totalePrima)
        << "the edit left the totals as they were";

    server.ferma();
    {
        RisposteProva r({Messaggi::OK});
        clicca(f, 4);
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        EXPECT_EQ(r.richieste[0].testo, "Si desidera annullare l'operazione?");
    }
    EXPECT_EQ(mostrato(f), prima);
    EXPECT_TRUE(immagini(f) == immaginiPrima) << "a row's picture of its kind is not as it was";
    EXPECT_EQ(f->testo(C::TotDocumento).toStdString(), totalePrima);

    // Once the server answers, the window reads the invoice as stored (changed meanwhile elsewhere).
    ASSERT_TRUE(server.avvia());
    form.EseguiQuery("UPDATE VEN_Head SET Commento = 'Cambiato altrove' WHERE IDDoc = :id", id);
    {
        RisposteProva r;
        EXPECT_TRUE(mostraCommento(f, "Cambiato altrove"));
        EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
    }
    EXPECT_TRUE(immagini(f) == immaginiPrima) << "a row's picture of its kind is not as it was";
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Rows WHERE IDDoc = :id", "n", id), "3");
    delete f;
    chiudiAzienda(p);
}

// Saved meanwhile elsewhere, the invoice is read again at "Modifica"; the server stops while that
// read waits on the rows, with the new head already read. One plain message, no edit, and the window
// shows exactly what it showed before "Modifica" (never the new head over the old rows); once the
// server answers, "Modifica" reads the invoice as stored and the edit starts there.
TEST_F(Abbandono, UnaRiletturaInterrottaAllaModificaLasciaLaFatturaComEra) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    EditorDocumento* f = fatturaDaSalvare(form, p);
    ASSERT_NO_FATAL_FAILURE(mostraESalva(f));
    const Parametri id{{"id", f->ID}};
    const std::string prima = mostrato(f);
    const QList<QImage> immaginiPrima = immagini(f);
    const QString commentoPrima = f->testo(C::Commento);
    form.EseguiQuery("UPDATE VEN_Head SET Commento = 'Cambiato altrove', TotImponibile = 1, Versione = "
                     "Versione + 1 WHERE IDDoc = :id",
                     id);
    trattieni(p, {"BEGIN", "LOCK TABLE VEN_Rows IN ACCESS EXCLUSIVE MODE"});
    {
        ArrestoInAttesa arresto(server, p);
        RisposteProva r({Messaggi::OK});
        clicca(f, 1);
        EXPECT_TRUE(arresto.fermato());
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        EXPECT_EQ(r.richieste[0].intestazione, "Il server PostgreSQL non risponde:");
    }
    EXPECT_FALSE(f->inModifica());
    EXPECT_EQ(mostrato(f), prima);
    EXPECT_EQ(f->testo(C::Commento), commentoPrima);
    EXPECT_TRUE(immagini(f) == immaginiPrima) << "a row's picture of its kind is not as it was";

    ASSERT_TRUE(server.avvia());
    {
        RisposteProva r;
        clicca(f, 1);
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        EXPECT_EQ(r.richieste[0].intestazione, "Dati aggiornati:");
    }
    ASSERT_TRUE(f->inModifica());
    EXPECT_EQ(f->testo(C::Commento), "Cambiato altrove");
    delete f;
    chiudiAzienda(p);
}

namespace {

// A save whose commit lost its answer (or never reached the server), then the edit abandoned with
// "Annulla" or by closing the window, with the server stopped, answering, or answering every
// statement 0.6 s late (`lento`: not within the abandon's moment, which is not a server that does not
// answer): the one message of the abandon (besides its question), under its heading and saying
// `dice`. Another workstation may delete the invoice between the save and the abandon.
struct CasoEsito {
    const char* caso;
    bool nuova; // a new invoice (else one stored, then edited)
    ProxyDiProva::Conferma conferma;
    bool chiudendo;
    bool serverFermo;
    const char* intestazione;
    const char* dice;
    bool lento = false;
    // The connection is cut as the abandon removes the reserved head (the server answering).
    bool rimozioneTagliata = false;
    // Another workstation deletes the invoice, stored by the save, before the abandon.
    bool eliminataAltrove = false;
};

} // namespace

TEST_F(Abbandono, DopoUnSalvataggioSenzaRispostaLAbbandonoDiceIlVero) {
    const ParametriConnessione p = m_server->parametri();
    using K = ProxyDiProva::Conferma;
    const CasoEsito casi[] = {
        {"nuova, registrata, Annulla a server fermo", true, K::RispostaPersa, false, true, Ignoto,
         "La finestra non la mostra più, ma la registrazione nuova potrebbe essere stata salvata. Quando il "
         "server risponde di nuovo, cercarla nell'elenco prima di inserirla di nuovo"},
        {"nuova, non registrata, chiusura a server fermo", true, K::MaiArrivata, true, true, Ignoto,
         "se vi compare, è stata salvata; altrimenti è stata eliminata da un'altra postazione dopo essere "
         "stata salvata, oppure non è stato salvato nulla e la riga vuota che le era stata riservata resta "
         "nel database"},
        {"nuova, registrata, Annulla", true, K::RispostaPersa, false, false, "Salvataggio registrato:",
         "Il documento era già stato salvato: il salvataggio di cui non si conosceva l'esito è stato "
         "registrato. La finestra mostra ora i dati salvati."},
        {"nuova, non registrata, chiusura", true, K::MaiArrivata, true, false,
         "Salvataggio non registrato:", "la registrazione nuova è stata abbandonata senza salvare nulla."},
        {"in modifica, registrata, chiusura", false, K::RispostaPersa, true, false, "Salvataggio registrato:",
         "Il documento era già stato salvato: il salvataggio di cui non si conosceva l'esito è stato "
         "registrato."},
        {"in modifica, non registrata, Annulla", false, K::MaiArrivata, false, false,
         "Salvataggio non registrato:",
         "la modifica è stata abbandonata e il documento resta com'era prima della modifica."},
        {"in modifica, registrata, Annulla a server fermo", false, K::RispostaPersa, false, true, Ignoto,
         "la finestra mostra di nuovo il documento com'era prima della modifica e lo rilegge da sola quando "
         "il server risponde di nuovo: se allora mostra le modifiche, il salvataggio è stato registrato; "
         "altrimenti non è stato registrato, oppure dopo quel salvataggio il documento è stato modificato o "
         "eliminato da un'altra postazione."},
        {"in modifica, registrata, chiusura a server fermo", false, K::RispostaPersa, true, true, Ignoto,
         "La finestra viene chiusa. Quando il server risponde di nuovo, riaprire il documento prima di "
         "ripetere le modifiche: se le mostra, il salvataggio è stato registrato; altrimenti non è stato "
         "registrato, oppure dopo quel salvataggio il documento è stato modificato o eliminato da un'altra "
         "postazione."},
        {"in modifica, registrata, Annulla a server lento", false, K::RispostaPersa, false, false, Ignoto,
         "non ha ancora risposto: per ora non è possibile sapere se l'ultimo salvataggio, rimasto senza "
         "risposta, è stato registrato.\r\n\r\nLa modifica è stata abbandonata: la finestra mostra di nuovo "
         "il documento com'era prima della modifica e lo rilegge da sola quando il server risponde: "
         "se allora mostra le modifiche, il salvataggio è stato registrato; altrimenti non è stato "
         "registrato, oppure dopo quel salvataggio il documento è stato modificato o eliminato da un'altra "
         "postazione.",
         true},
        {"nuova, non registrata, Annulla a server lento", true, K::MaiArrivata, false, false, Ignoto,
         "non ha ancora risposto: per ora non è possibile sapere se l'ultimo salvataggio, rimasto senza "
         "risposta, è stato registrato.\r\n\r\nLa finestra non la mostra più, ma la registrazione nuova "
         "potrebbe essere stata salvata. Quando il server risponde, cercarla nell'elenco",
         true},
        // Stored, then deleted elsewhere: not in the list, yet saved.
        {"nuova, registrata, eliminata altrove, Annulla a server lento", true, K::RispostaPersa, false, false,
         Ignoto,
         "per ora non è possibile sapere se l'ultimo salvataggio, rimasto senza risposta, è stato "
         "registrato.\r\n\r\nLa finestra non la mostra più, ma la registrazione nuova potrebbe essere stata "
         "salvata. Quando il server risponde, cercarla nell'elenco prima di inserirla di nuovo: se vi "
         "compare, è stata salvata; altrimenti è stata eliminata da un'altra postazione dopo essere stata "
         "salvata, oppure non è stato salvato nulla",
         true, false, true},
        // The reserved head's removal cut off: it goes in the background, and the outcome is told all
        // the same.
        {"nuova, non registrata, Annulla, rimozione interrotta", true, K::MaiArrivata, false, false,
         "Salvataggio non registrato:", "la registrazione nuova è stata abbandonata senza salvare nulla.", false,
         true},
        {"nuova, non registrata, chiusura, rimozione interrotta", true, K::MaiArrivata, true, false,
         "Salvataggio non registrato:", "la registrazione nuova è stata abbandonata senza salvare nulla.", false,
         true},
        // The server still holds the save open (its workstation went silent): the window closes all the
        // same.
        {"in modifica, ancora in corso, chiusura", false, K::Sospesa, true, false, Ignoto,
         "non ha ancora concluso l'ultimo salvataggio, rimasto senza risposta: non è ancora possibile sapere "
         "se sarà registrato.\r\n\r\nLa finestra viene chiusa. Tra qualche istante, riaprire il documento "
         "prima di ripetere le modifiche: se le mostra, il salvataggio è stato registrato; altrimenti non è "
         "stato registrato, oppure dopo quel salvataggio il documento è stato modificato o eliminato da "
         "un'altra postazione."},
    };
    for (const CasoEsito& caso : casi) {
        SCOPED_TRACE(caso.caso);
        ServerProprio& server = *m_server;
        ProxyDiProva proxy(p.portaPostgreSQL());
        ASSERT_GT(proxy.porta(), 0);
        QN7Form form;
        QPointer<EditorDocumento> f = fatturaDaSalvare(form, p);
        attraverso(proxy, p);
        f->show();
        QLineEdit* commento = f->findChild<QLineEdit*>("Text11");
        ASSERT_NE(commento, nullptr);
        if (!caso.nuova) {
            RisposteProva r;
            clicca(f, 3);
            ASSERT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
            clicca(f, 1);
        }
        const QString commentoPrima = commento->text();
        scriviCasella(commento, "Scritto in questa postazione");
        proxy.allaConferma(caso.conferma);
        {
            RisposteProva r;
            clicca(f, 3);
            ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
            ASSERT_EQ(r.richieste[0].intestazione, Ignoto);
        }
        ASSERT_TRUE(f->inModifica());
        const QVariant chiave = f->ID;
        if (caso.conferma != K::Sospesa)
            attendiFineSessioniTagliate(form);
        if (caso.eliminataAltrove) {
            ASSERT_EQ(fattureSalvate(form), 1) << "the save was not recorded";
            EliminazioneDocumento::elimina(form, chiave.toInt(), FattureEmesse::profilo().regole);
            ASSERT_EQ(fattureSalvate(form), 0);
        }
        if (caso.serverFermo)
            server.ferma();
        if (caso.lento) {
            // The window's connection, cut with the save, open again and idle; then every statement late.
            objForm().GetTesto("SELECT 1 AS n", "n");
            proxy.ritarda(600);
        }
        if (caso.rimozioneTagliata)
            proxy.tagliaAllIstruzione("DELETE FROM VEN_Head", false);

        {
            RisposteProva r({Messaggi::OK});
            if (caso.chiudendo)
                f->close();
            else
                clicca(f, 4);
            const QList<Messaggi::Richiesta> detti = avvisi(r.richieste);
            ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
            SCOPED_TRACE(detti[0].testo.toStdString());
            EXPECT_EQ(detti[0].intestazione, caso.intestazione);
            EXPECT_TRUE(detti[0].testo.contains(QString::fromUtf8(caso.dice)));
            if (caso.conferma == K::RispostaPersa)
                EXPECT_FALSE(detti[0].testo.contains("senza salvare nulla"));
            for (const char* motore : {"Error ", "connection", "server closed"})
                EXPECT_FALSE(detti[0].testo.contains(motore)) << motore;
            if (caso.lento)
                EXPECT_FALSE(detti[0].testo.contains("non risponde"));
        }
        proxy.ritarda(0);
        EXPECT_EQ(f->isVisible(), !caso.chiudendo);
        EXPECT_FALSE(f->inModifica());
        // The transaction held open ends, never committed, as the silent workstation's connection goes.
        if (caso.conferma == K::Sospesa) {
            proxy.interrompi();
            attendiFineSessioniTagliate(form);
        }
        const bool registrata = caso.conferma == K::RispostaPersa;
        // What the database holds of this workstation's save in the end.
        const bool salvata = registrata && !caso.eliminataAltrove;
        if (!caso.chiudendo && !caso.nuova)
            EXPECT_EQ(commento->text(), registrata && !caso.serverFermo && !caso.lento
                                            ? "Scritto in questa postazione"
                                            : commentoPrima);
        if (!caso.chiudendo && caso.nuova && registrata && !caso.serverFermo && !caso.lento)
            EXPECT_EQ(f->findChild<QLineEdit*>("Text3")->text(), "000001");

        if (caso.serverFermo)
            ASSERT_TRUE(server.avvia());
        // The edit of a stored invoice shows, read again, what its save did.
        if ((caso.serverFermo || caso.lento) && !caso.chiudendo && !caso.nuova)
            EXPECT_TRUE(mostraCommento(f, "Scritto in questa postazione"));
        const Parametri id{{"id", chiave}};
        EXPECT_EQ(fattureSalvate(form), salvata || !caso.nuova ? 1 : 0);
        EXPECT_EQ(form.GetTesto("SELECT Commento FROM VEN_Head WHERE IDDoc = :id", "Commento", id),
                  salvata                 ? "Scritto in questa postazione"
                  : caso.eliminataAltrove ? ""
                                          : commentoPrima);

        // A reservation abandoned with the server answering goes (in the background when its removal was
        // cut off); with the server stopped, or not answering within the moment, it stays, as the message
        // says.
        if (caso.rimozioneTagliata) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 5000 &&
                   form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Head WHERE IdAnagrafica IS NULL", "n") != "0")
                QTest::qWait(100);
        }
        EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Head WHERE IdAnagrafica IS NULL", "n"),
                  caso.nuova && !registrata && (caso.serverFermo || caso.lento) ? "1" : "0");
        if (f && f->inModifica()) {
            RisposteProva r({Messaggi::OK});
            f->close();
        }
        delete f.data();
        chiudiAzienda(p);
    }
}

// A new VAT code saved with its COMMIT's answer lost (the save recorded), then the edit abandoned
// with "Annulla" while the server answers every statement 0.6 s late, or by closing the window with
// the server stopped. The window goes back to the code it showed before "Nuovo" and never reads the
// new one, which another workstation may have made or changed under that code: the message sends
// the user to the list, where only the code with the data typed proves the save recorded.
TEST_F(Abbandono, UnCodiceNuovoSenzaEsitoSiCercaNellElenco) {
    const ParametriConnessione p = m_server->parametri();
    for (const bool chiusura : {false, true}) {
        SCOPED_TRACE(chiusura ? "closing the window, the server stopped" : "Annulla, the server slow");
        ProxyDiProva proxy(p.portaPostgreSQL());
        ASSERT_GT(proxy.porta(), 0);
        QN7Form form;
        apriAzienda(form, p);
        form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
        attraverso(proxy, p);
        QPointer<AliquoteIVA> f = new AliquoteIVA(objForm());
        f->ID = "22";
        objForm().RSxModifica(f, "SELECT * FROM TAB_IVA WHERE CodIVA = :ID", {{"ID", "22"}});
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        clicca(f, 0);
        ASSERT_TRUE(f->inModifica());
        scriviCasella(f->findChild<QLineEdit*>("Text1"), "5");
        scriviCasella(f->findChild<QLineEdit*>("Text2"), "Ridotta");
        scriviCasella(f->findChild<QLineEdit*>("Text3"), "5");
        proxy.allaConferma(ProxyDiProva::Conferma::RispostaPersa);
        {
            RisposteProva r;
            clicca(f, 3);
            ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
            ASSERT_EQ(r.richieste[0].intestazione, Ignoto);
        }
        ASSERT_TRUE(f->inModifica());
        attendiFineSessioniTagliate(form);
        if (chiusura) {
            m_server->ferma();
        } else {
            // The window's connection, cut with the save, open again and idle; then every statement late.
            objForm().GetTesto("SELECT 1 AS n", "n");
            proxy.ritarda(600);
        }
        {
            RisposteProva r({Messaggi::OK});
            if (chiusura)
                f->close();
            else
                clicca(f, 4);
            const QList<Messaggi::Richiesta> detti = avvisi(r.richieste);
            ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
            EXPECT_EQ(detti[0].intestazione, Ignoto);
            EXPECT_TRUE(detti[0].testo.endsWith(
                QString("\r\n\r\nLa finestra non la mostra più, ma la registrazione nuova potrebbe "
                        "essere stata salvata. Quando il server risponde%1, cercarla nell'elenco prima di "
                        "inserirla di nuovo: se vi compare con i dati inseriti, è stata salvata; altrimenti "
                        "non è stato salvato nulla, oppure dopo il salvataggio un'altra postazione l'ha "
                        "modificata o eliminata.")
                    .arg(chiusura ? " di nuovo" : "")))
                << detti[0].testo.toStdString();
        }
        proxy.ritarda(0);
        EXPECT_EQ(f->isVisible(), !chiusura);
        EXPECT_FALSE(f->inModifica());
        if (!chiusura)
            EXPECT_EQ(f->findChild<QLineEdit*>("Text1")->text(), "22");
        if (chiusura)
            ASSERT_TRUE(m_server->avvia());
        EXPECT_EQ(form.GetTesto("SELECT Descrizione FROM TAB_IVA WHERE CodIVA = '5'", "Descrizione"),
                  "Ridotta");
        delete f.data();
        proxy.interrompi();
        chiudiAzienda(p);
    }
}

// "Nuovo" whose reservation's commit lost its answer, or never reached the server: one message that
// the outcome is not known, that nothing of the new record was saved and the window is not in edit,
// and that a reserved row stays for the housekeeping if the reservation was recorded; no document to
// reopen. Once the server answers "Nuovo" starts the invoice.
TEST_F(Abbandono, UnNuovoSenzaRispostaDiceCosaPuoRestare) {
    const ParametriConnessione p = m_server->parametri();
    for (const auto conferma : {ProxyDiProva::Conferma::RispostaPersa, ProxyDiProva::Conferma::MaiArrivata}) {
        const bool registrata = conferma == ProxyDiProva::Conferma::RispostaPersa;
        SCOPED_TRACE(registrata ? "reservation recorded" : "reservation never arrived");
        ProxyDiProva proxy(p.portaPostgreSQL());
        ASSERT_GT(proxy.porta(), 0);
        QN7Form form;
        apriAzienda(form, p);
        attraverso(proxy, p);
        auto* f = new FattureEmesse(objForm());
        f->show();
        proxy.allaConferma(conferma);
        {
            RisposteProva r({Messaggi::OK});
            clicca(f, 0);
            const QList<Messaggi::Richiesta> detti = avvisi(r.richieste);
            ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
            const QString& t = detti[0].testo;
            SCOPED_TRACE(t.toStdString());
            EXPECT_EQ(detti[0].intestazione, Ignoto);
            EXPECT_TRUE(
                t.contains(QString("server PostgreSQL %1:%2 si è interrotto mentre la finestra riservava la "
                                   "chiave del nuovo inserimento")
                               .arg(p.hostPostgreSQL())
                               .arg(proxy.porta())));
            EXPECT_TRUE(t.contains(
                "Del nuovo inserimento non è stato salvato nulla e la finestra non è in modifica"));
            EXPECT_TRUE(t.contains("Se la chiave è stata riservata, la sua riga, vuota, resta nel database"));
            EXPECT_FALSE(t.contains("riaprendo il documento"));
        }
        EXPECT_FALSE(f->inModifica());
        attendiFineSessioniTagliate(form);
        EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Head", "n"), registrata ? "1" : "0");
        {
            RisposteProva r;
            clicca(f, 0);
            EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
        }
        EXPECT_TRUE(f->inModifica());
        {
            RisposteProva r({Messaggi::OK});
            f->close();
        }
        delete f;
        chiudiAzienda(p);
    }
}

// "Annulla" on an invoice's edit, and the re-read that follows cut off as it reads the rows (the head
// read already), the server out of reach from then on: the re-read run at once, or by the window's
// own timer when the server had not answered at the moment of "Annulla" (every statement late).
// Meanwhile another workstation saved the invoice. The window shows one whole picture, what it
// showed before "Modifica", never the new head over an emptied grid headed with the columns' names;
// once the server answers it shows the invoice as stored, saying nothing.
TEST_F(Abbandono, UnaRiletturaDopoAnnullaInterrottaSulleRigheNonLasciaMezzaFinestra) {
    const ParametriConnessione p = m_server->parametri();
    for (const bool subito : {true, false}) {
        SCOPED_TRACE(subito ? "the re-read of Annulla" : "the re-read of the window's timer");
        ProxyDiProva proxy(p.portaPostgreSQL());
        ASSERT_GT(proxy.porta(), 0);
        QN7Form form;
        aziendaDaFatturareAttraverso(form, p, proxy);
        QPointer<FatturaConPassoDopoIlSalvataggio> f = nuovaFatturaDaSalvare();
        ASSERT_NO_FATAL_FAILURE(mostraESalva(f));
        const Parametri id{{"id", f->ID}};
        const std::string prima = mostrato(f);
        const std::string righePrima = righe(f);
        ASSERT_NE(righePrima.find("Descrizione"), std::string::npos) << righePrima;
        ASSERT_NE(righePrima.find("Consulenza"), std::string::npos) << righePrima;

        clicca(f, 1);
        ASSERT_TRUE(f->inModifica());
        scriviCasella(f->findChild<QLineEdit*>("Text11"), "Da abbandonare");
        scriviCella(f->Fg1, 1, "Qta", "3");
        form.EseguiQuery(
            "UPDATE VEN_Head SET Commento = 'Cambiato altrove', Versione = Versione + 1 WHERE IDDoc = :id",
            id);
        proxy.tagliaAllIstruzione("SELECT IDRIGA,TIPORIGA", true);
        if (!subito)
            proxy.ritarda(600);
        RisposteProva r({Messaggi::OK});
        clicca(f, 4);
        proxy.ritarda(0);
        EXPECT_FALSE(f->inModifica());
        EXPECT_EQ(proxy.giu(), subito);
        // The re-read of the window's timer, once its probe has its answer: cut off the same way.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && !proxy.giu())
            QTest::qWait(50);
        ASSERT_TRUE(proxy.giu());
        EXPECT_EQ(mostrato(f), prima);
        EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
        // Its later attempts, the server still out of reach, leave it so.
        QTest::qWait(3500);
        EXPECT_EQ(mostrato(f), prima);

        proxy.riaccendi();
        EXPECT_TRUE(mostraCommento(f, "Cambiato altrove"));
        EXPECT_EQ(righe(f), righePrima);
        EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
        delete f.data();
        proxy.interrompi();
        chiudiAzienda(p);
    }
}

// A server that answers every statement 0.6 s late (a loaded server, a VPN, Wi-Fi waking up) is not
// a server that does not answer: "Annulla" of a new invoice, or closing its window, answers at once
// and says nothing, and the invoice's empty reserved head goes within seconds, removed once the
// server answers, whether the window stays open or is gone.
TEST_F(Abbandono, UnServerLentoNonVieneDettoAssenteELaRigaRiservataVa) {
    const ParametriConnessione p = m_server->parametri();
    const QString riservate = "SELECT COUNT(*) AS n FROM VEN_Head WHERE IdAnagrafica IS NULL";
    for (const bool chiusura : {false, true}) {
        SCOPED_TRACE(chiusura ? "closing the window" : "Annulla");
        ProxyDiProva proxy(p.portaPostgreSQL());
        ASSERT_GT(proxy.porta(), 0);
        QN7Form form;
        aziendaDaFatturareAttraverso(form, p, proxy);
        QPointer<FattureEmesse> f = new FattureEmesse(objForm());
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        {
            RisposteProva r;
            clicca(f, 0);
            ASSERT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
        }
        ASSERT_TRUE(f->inModifica());
        ASSERT_EQ(form.GetTesto(riservate, "n"), "1");

        proxy.ritarda(600);
        RisposteProva r({Messaggi::OK});
        QElapsedTimer t;
        t.start();
        if (chiusura)
            f->close();
        else
            clicca(f, 4);
        // A moment's probe, not the 0.6 s of a statement: nothing waits on the server.
        const qint64 clic = t.elapsed();
        EXPECT_LT(clic, 1000);
        EXPECT_FALSE(f->inModifica());
        EXPECT_EQ(f->isVisible(), !chiusura);
        if (chiusura)
            delete f.data();
        QElapsedTimer via;
        via.start();
        qint64 giroMassimo = 0;
        while (via.elapsed() < Connessioni::AttesaRete * 1000 && form.GetTesto(riservate, "n") != "0") {
            QElapsedTimer giro;
            giro.start();
            QTest::qWait(50);
            giroMassimo = std::max(giroMassimo, giro.elapsed());
        }
        EXPECT_EQ(form.GetTesto(riservate, "n"), "0");
        RecordProperty(chiusura ? "giro_massimo_chiusura_ms" : "giro_massimo_annulla_ms", int(giroMassimo));
        RecordProperty(chiusura ? "chiusura_ms" : "annulla_ms", int(clic));
        RecordProperty(chiusura ? "rimossa_dopo_chiusura_ms" : "rimossa_dopo_annulla_ms", int(t.elapsed()));
        // The background's watch ends saying nothing.
        QTest::qWait(500);
        EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
        proxy.ritarda(0);
        delete f.data();
        proxy.interrompi();
        chiudiAzienda(p);
    }
}
