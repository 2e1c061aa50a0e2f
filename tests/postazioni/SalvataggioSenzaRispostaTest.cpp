// A save whose COMMIT lost its answer: the next "Salva" asks the server whether that very save was
// recorded. Recorded, the window shows the stored record in browse mode and says so; not recorded,
// the save runs again; another workstation's change meanwhile is still told as such.

#include "ProxyDiProva.h"

namespace {

struct Caso {
    const char* caso;
    bool fattura;         // an invoice (else the payment terms RD, a record of the base)
    bool nuova;           // a new invoice (else one stored, then edited)
    ProxyDiProva::Conferma conferma;
    bool altraPostazione; // another workstation saves the record before the second "Salva"
};

} // namespace

TEST_F(ServerFermato, UnSalvataggioSenzaRispostaSiVerificaAlSalvaSuccessivo) {
    const ParametriConnessione p = m_server->parametri();
    using C = ProxyDiProva::Conferma;
    const Caso casi[] = {
        {"fattura nuova, registrata", true, true, C::RispostaPersa, false},
        {"fattura nuova, non registrata", true, true, C::MaiArrivata, false},
        {"fattura in modifica, registrata", true, false, C::RispostaPersa, false},
        {"fattura in modifica, registrata, poi cambiata da un'altra postazione", true, false, C::RispostaPersa,
         true},
        {"fattura in modifica, non registrata, cambiata da un'altra postazione", true, false, C::MaiArrivata, true},
        {"condizione di pagamento, registrata", false, false, C::RispostaPersa, false},
        {"condizione di pagamento, non registrata", false, false, C::MaiArrivata, false},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.caso);
        ProxyDiProva proxy(p.portaPostgreSQL());
        ASSERT_GT(proxy.porta(), 0);
        QN7Form form;
        FinestraRecord* f = nullptr;
        QLineEdit* casella = nullptr; // what the edit changes
        QString tabella, chiave;
        if (caso.fattura) {
            auto* fattura = fatturaDaSalvare(form, p);
            attraverso(proxy, p);
            f = fattura;
            casella = f->findChild<QLineEdit*>("Text11");
            tabella = "VEN_Head";
            chiave = "IDDoc";
            if (!caso.nuova) {
                RisposteProva r;
                clicca(f, 3);
                ASSERT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
                clicca(f, 1);
            }
        } else {
            apriAzienda(form, p);
            pagamentoRD(form);
            attraverso(proxy, p);
            f = pagamentoRDInModifica();
            casella = f->findChild<QLineEdit*>("Text2");
            tabella = "TAB_CondizioniPagamentoHead";
            chiave = "CodPagamento";
        }
        f->show();
        ASSERT_TRUE(f->inModifica());
        const QString versione = QString("SELECT Versione FROM %1 WHERE %2 = :id").arg(tabella, chiave);
        const QString valore =
            QString("SELECT %1 AS v FROM %2 WHERE %3 = :id")
                .arg(caso.fattura ? "Commento" : "Descrizione", tabella, chiave);
        const qlonglong versionePrima = form.GetTesto(versione, "Versione", {{"id", f->ID}}).toLongLong();
        scriviCasella(casella, "Scritto in questa postazione");

        proxy.allaConferma(caso.conferma);
        {
            RisposteProva r;
            clicca(f, 3);
            ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste) << proxy.istruzioni().join("\n").toStdString();
            SCOPED_TRACE(r.richieste[0].testo.toStdString());
            EXPECT_EQ(r.richieste[0].intestazione, "Esito dell'operazione sconosciuto:");
            EXPECT_TRUE(r.richieste[0].testo.contains("premere \"Salva\": la finestra controlla se il salvataggio "
                                                      "è stato registrato"));
        }
        ASSERT_TRUE(f->inModifica());
        EXPECT_EQ(casella->text(), "Scritto in questa postazione");
        attendiFineSessioniTagliate(form);
        const bool registrato = caso.conferma == C::RispostaPersa;
        EXPECT_EQ(form.GetTesto(versione, "Versione", {{"id", f->ID}}).toLongLong(),
                  versionePrima + (registrato ? 1 : 0));
        if (caso.altraPostazione)
            form.EseguiQuery(QString("UPDATE %1 SET Versione = Versione + 1 WHERE %2 = :id").arg(tabella, chiave),
                             {{"id", f->ID}});

        {
            RisposteProva r;
            clicca(f, 3);
            if (registrato) {
                // Its own save, whatever another workstation did since.
                ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
                EXPECT_EQ(r.richieste[0].intestazione, "Salvataggio registrato:");
                EXPECT_EQ(r.richieste[0].testo,
                          QString("%1 era già stato salvato: il salvataggio di cui non si conosceva l'esito è "
                                  "stato registrato. La finestra mostra ora i dati salvati.")
                              .arg(caso.fattura ? "Il documento" : "Il record"));
                EXPECT_FALSE(f->inModifica());
            } else if (caso.altraPostazione) {
                ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
                EXPECT_TRUE(r.richieste[0].testo.contains("è stato modificato da un'altra postazione"));
                EXPECT_TRUE(f->inModifica());
            } else {
                EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
                EXPECT_FALSE(f->inModifica());
            }
        }
        const Parametri id{{"id", f->ID}};
        if (!caso.altraPostazione || registrato) {
            // Stored once: its version moved by the one save that was recorded.
            EXPECT_EQ(form.GetTesto(valore, "v", id), "Scritto in questa postazione");
            EXPECT_EQ(casella->text(), "Scritto in questa postazione");
            EXPECT_EQ(form.GetTesto(versione, "Versione", id).toLongLong(),
                      versionePrima + 1 + (caso.altraPostazione ? 1 : 0));
        } else {
            EXPECT_NE(form.GetTesto(valore, "v", id), "Scritto in questa postazione");
        }
        if (caso.fattura) {
            EXPECT_EQ(fattureSalvate(form), 1);
            EXPECT_EQ(f->findChild<QLineEdit*>("Text3")->text(), "000001");
            EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Rows WHERE IDDoc = :id", "n", id), "1");
        }
        {
            RisposteProva r({Messaggi::OK});
            f->close();
        }
        delete f;
        chiudiAzienda(p);
    }
}

// "Salva" again after a save whose COMMIT lost its answer, while the server is still out of reach (the
// connection cut as the server is asked, then every opening refused): each refusal says that the
// earlier save's outcome is still unknown and how it will be found out, never that nothing was saved
// alone; once the server answers, "Salva" finds that save recorded, and the invoice is stored once.
TEST_F(ServerFermato, SalvaDiNuovoConIlServerAssenteDiceCheLEsitoEAncoraSconosciuto) {
    const ParametriConnessione p = m_server->parametri();
    ProxyDiProva proxy(p.portaPostgreSQL());
    ASSERT_GT(proxy.porta(), 0);
    QN7Form form;
    QPointer<FatturaConPassoDopoIlSalvataggio> f = fatturaDaSalvare(form, p);
    attraverso(proxy, p);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    QLineEdit* commento = f->findChild<QLineEdit*>("Text11");
    scriviCasella(commento, "Salvata una volta");
    proxy.allaConferma(ProxyDiProva::Conferma::RispostaPersa);
    {
        RisposteProva r;
        clicca(f, 3);
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        EXPECT_EQ(r.richieste[0].intestazione, "Esito dell'operazione sconosciuto:");
    }
    proxy.azzera();
    proxy.tagliaPrima(1, true);
    for (int volta = 1; volta <= 3; ++volta) {
        SCOPED_TRACE(volta);
        RisposteProva r;
        clicca(f, 3);
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        const Messaggi::Richiesta& m = r.richieste[0];
        EXPECT_EQ(m.intestazione, "Esito dell'operazione sconosciuto:");
        EXPECT_EQ(m.testo,
                  QString("Il server PostgreSQL %1:%2 non risponde: non è ancora possibile sapere se l'ultimo "
                          "salvataggio, rimasto senza risposta, è stato registrato. La finestra resta in modifica "
                          "con i dati inseriti. Quando il server risponde di nuovo, premere \"Salva\": la finestra "
                          "controlla se il salvataggio è stato registrato e, se lo è, mostra i dati salvati; "
                          "altrimenti salva.")
                      .arg(p.hostPostgreSQL())
                      .arg(proxy.porta()));
        EXPECT_TRUE(f->inModifica());
        EXPECT_EQ(commento->text(), "Salvata una volta");
    }
    EXPECT_TRUE(proxy.giu());

    proxy.riaccendi();
    attendiFineSessioniTagliate(form);
    {
        RisposteProva r;
        clicca(f, 3);
        ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
        EXPECT_EQ(r.richieste[0].intestazione, "Salvataggio registrato:");
    }
    EXPECT_FALSE(f->inModifica());
    const Parametri id{{"id", f->ID}};
    EXPECT_EQ(fattureSalvate(form), 1);
    EXPECT_EQ(form.GetTesto("SELECT Commento FROM VEN_Head WHERE IDDoc = :id", "Commento", id), "Salvata una volta");
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Rows WHERE IDDoc = :id", "n", id), "1");
    EXPECT_EQ(f->findChild<QLineEdit*>("Text3")->text(), "000001");
    delete f.data();
    proxy.interrompi();
    chiudiAzienda(p);
}
