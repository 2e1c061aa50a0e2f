// A save whose COMMIT lost its answer: the next "Salva" asks the server whether that very save was
// recorded. Recorded, the window shows the stored record in browse mode and says so; not recorded,
// the save runs again; another workstation's change meanwhile is still told as such, and its delete
// too: what it deleted is never written back unless the user chooses it.

#include "ProxyDiProva.h"

#include "AliquoteIVA.h"
#include "AnagraficaClienti.h"
#include "FinestraArticolo.h"
#include "EliminazioneDocumento.h"
#include "RuoliAnagrafica.h"

#include <utility>
#include <vector>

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
        // A save that landed gave the record a version of its own.
        const qlonglong versioneSalvata = form.GetTesto(versione, "Versione", {{"id", f->ID}}).toLongLong();
        EXPECT_EQ(versioneSalvata != versionePrima, registrato);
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
                const QString soggetto = caso.fattura ? "Il documento" : "Il record";
                EXPECT_EQ(
                    r.richieste[0].testo,
                    QString("%1 era già stato salvato: il salvataggio di cui non si conosceva l'esito è "
                            "stato registrato.%2 La finestra mostra ora i dati salvati.")
                        .arg(soggetto, caso.altraPostazione
                                           ? QString(" Dopo quel salvataggio %1 è stato modificato da "
                                                     "un'altra postazione, oppure eliminato e creato di "
                                                     "nuovo: i dati della finestra non sono stati scritti "
                                                     "sopra quelli salvati dall'altra postazione.")
                                                 .arg(soggetto.toLower())
                                           : QString()));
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
            // Stored once: a save recorded is not written again (its version moved only by the other
            // workstation), one that was not is written by the second "Salva".
            EXPECT_EQ(form.GetTesto(valore, "v", id), "Scritto in questa postazione");
            EXPECT_EQ(casella->text(), "Scritto in questa postazione");
            const qlonglong dopo = form.GetTesto(versione, "Versione", id).toLongLong();
            if (registrato)
                EXPECT_EQ(dopo != versioneSalvata, caso.altraPostazione);
            else
                EXPECT_NE(dopo, versionePrima);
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

namespace {

// A record window in edit mode with a change typed, its record saved with the COMMIT's answer lost,
// then deleted by another workstation.
struct CasoEliminato {
    const char* caso;
    // The company on the server of `p` (the test's `form` on the server itself), the window on it
    // through the proxy, in edit mode with a change typed.
    std::function<FinestraRecord*(QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy)> apri;
    // The record's key once saved: the code typed, or (null) the window's key.
    const char* codice;
    // What the save writes of the record (:id its key), counted.
    const char* conta;
    // Another workstation deletes the record, as its window does.
    std::function<void(QN7Form& form, const QVariant& id)> elimina;
    const char* soggetto;
    // A new code: no row of it before its save.
    bool nuovoCodice;
    // The statement removing the key "Nuovo" reserved (none for a stored record or a new code).
    const char* rimozione = nullptr;
};

// A stored customer with every datum its window asks for, and the payment terms RD.
void clienteCompleto(QN7Form& form) {
    for (const char* s : {
             "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita, PartitaIva, "
             "CodiceFiscale, Indirizzo, Cap, Citta, Provincia) VALUES (12, 'Rossi Srl', 1, 0, '01234567890', "
             "'01234567890', 'Via Roma 1', '20100', 'Milano', 'MI')",
             "INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('C012', 'Rossi', 0)",
             "INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto, CodPagamento) VALUES (12, 'C012', 'RD')",
         })
        form.EseguiQuery(QString::fromUtf8(s));
    pagamentoRD(form);
}

FinestraRecord* aliquota22(QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) {
    apriAzienda(form, p);
    form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
    attraverso(proxy, p);
    auto* f = new AliquoteIVA(objForm());
    f->ID = "22";
    objForm().RSxModifica(f, "SELECT * FROM TAB_IVA WHERE CodIVA = :ID", {{"ID", "22"}});
    f->show();
    return f;
}

// The messages of a save but the reminder of the customer's data left empty, which says the customer
// will be saved anyway.
QList<Messaggi::Richiesta> senzaPromemoria(const QList<Messaggi::Richiesta>& richieste) {
    QList<Messaggi::Richiesta> a;
    for (const auto& r : avvisi(richieste))
        if (!r.intestazione.startsWith("Ti ricordiamo"))
            a << r;
    return a;
}

// The company's numbering, every series of every year.
QString numerazioni(QN7Form& form) {
    RecordsetPtr rs = form.GetRecordset("SELECT * FROM TAB_Numerazioni ORDER BY Anno");
    QStringList v;
    for (; !rs->Eof(); rs->MoveNext())
        for (int i = 0; i < rs->FieldCount(); ++i)
            v << rs->FieldName(i) + "=" + rs->testo(i);
    rs->Close();
    return v.join(" ");
}

// The stored customer 12 in its window, through the proxy, in edit with its name retyped.
FinestraRecord* cliente12InModifica(const ParametriConnessione& p, ProxyDiProva& proxy) {
    attraverso(proxy, p);
    auto* f = new AnagraficaClienti(objForm());
    f->ID = 12;
    objForm().RSxModifica(f,
                          "SELECT * FROM TAB_Anagrafiche INNER JOIN TAB_AnagClienti ON "
                          "TAB_Anagrafiche.IDAnagrafica = TAB_AnagClienti.IDAnagrafica WHERE "
                          "TAB_Anagrafiche.IDAnagrafica = :ID",
                          {{"ID", 12}});
    f->show();
    clicca(f, 1);
    scriviCasella(f->Text1, "Rossi e Figli Srl");
    return f;
}

// "Salva" of the window in edit, the relay dropping its COMMIT's answer: one message, the outcome
// unknown, the window still in edit; then the cut sessions gone from the server.
void salvaSenzaRisposta(ProxyDiProva& proxy, FinestraRecord* f, QN7Form& form) {
    proxy.allaConferma(ProxyDiProva::Conferma::RispostaPersa);
    {
        RisposteProva r;
        clicca(f, 3);
        const QList<Messaggi::Richiesta> detti = senzaPromemoria(r.richieste);
        ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
        EXPECT_EQ(detti[0].intestazione, "Esito dell'operazione sconosciuto:");
    }
    ASSERT_TRUE(f->inModifica());
    attendiFineSessioniTagliate(form);
}

} // namespace

// "Salva" after a save whose COMMIT lost its answer, the record deleted by another workstation in
// between: the save is found recorded and the record deleted, told once, and nothing is written, then
// or at the next "Salva" (no row back, the numbering as the delete left it); "Annulla" leaves it. A new
// code, which had no row before its save, is told as deleted or never stored, and saved only when the
// user presses "Salva" again. "Annulla" pressed instead of that "Salva" tells the same, once, never
// that the save was not recorded.
TEST_F(ServerFermato, UnRecordEliminatoDopoUnSalvataggioSenzaRispostaNonVieneRiscritto) {
    const ParametriConnessione p = m_server->parametri();
    const auto eliminaFattura = [](QN7Form& form, const QVariant& id) {
        EliminazioneDocumento::elimina(form, id.toInt(), FattureEmesse::profilo().regole);
    };
    const auto eliminaCliente = [](QN7Form& form, const QVariant& id) {
        RuoliAnagrafica::eliminaRuolo(form, Anagrafiche::Ruolo::Cliente, id);
    };
    const auto eliminaAliquota = [](QN7Form& form, const QVariant& id) {
        form.EseguiQuery("DELETE FROM TAB_IVA WHERE CodIVA = :id", {{"id", id}});
    };
    const char* const fattura =
        "SELECT (SELECT COUNT(*) FROM VEN_Head WHERE IDDoc = :id) + (SELECT COUNT(*) FROM VEN_Rows WHERE "
        "IDDoc = :id) AS n";
    const char* const cliente =
        "SELECT (SELECT COUNT(*) FROM TAB_Anagrafiche WHERE IDAnagrafica = :id) + (SELECT COUNT(*) FROM "
        "TAB_AnagClienti WHERE IDAnagrafica = :id) AS n";
    const char* const aliquota = "SELECT COUNT(*) AS n FROM TAB_IVA WHERE CodIVA = :id";
    const CasoEliminato casi[] = {
        {"fattura nuova",
         [](QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) -> FinestraRecord* {
             auto* f = fatturaDaSalvare(form, p);
             attraverso(proxy, p);
             f->show();
             scriviCasella(f->findChild<QLineEdit*>("Text11"), "Scritto in questa postazione");
             return f;
         },
         nullptr, fattura, eliminaFattura, "Il documento", false, "DELETE FROM VEN_Head"},
        {"fattura salvata, in modifica",
         [](QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) -> FinestraRecord* {
             auto* f = fatturaDaSalvare(form, p);
             attraverso(proxy, p);
             mostraESalva(f);
             clicca(f, 1);
             scriviCasella(f->findChild<QLineEdit*>("Text11"), "Scritto in questa postazione");
             return f;
         },
         nullptr, fattura, eliminaFattura, "Il documento", false},
        {"cliente nuovo",
         [](QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) -> FinestraRecord* {
             apriAzienda(form, p);
             attraverso(proxy, p);
             auto* f = new AnagraficaClienti(objForm());
             f->show();
             clicca(f, 0);
             scriviCasella(f->Text1, "Verdi Srl");
             return f;
         },
         nullptr, cliente, eliminaCliente, "Il record", false, "DELETE FROM TAB_Anagrafiche"},
        {"cliente salvato, in modifica",
         [](QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) -> FinestraRecord* {
             apriAzienda(form, p);
             clienteCompleto(form);
             return cliente12InModifica(p, proxy);
         },
         nullptr, cliente, eliminaCliente, "Il record", false},
        {"aliquota IVA salvata, in modifica",
         [](QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) -> FinestraRecord* {
             auto* f = aliquota22(form, p, proxy);
             clicca(f, 1);
             scriviCasella(f->findChild<QLineEdit*>("Text2"), "Ordinaria modificata");
             return f;
         },
         nullptr, aliquota, eliminaAliquota, "Il record", false},
        {"aliquota IVA nuova",
         [](QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) -> FinestraRecord* {
             auto* f = aliquota22(form, p, proxy);
             clicca(f, 0);
             scriviCasella(f->findChild<QLineEdit*>("Text1"), "5");
             scriviCasella(f->findChild<QLineEdit*>("Text2"), "Ridotta");
             scriviCasella(f->findChild<QLineEdit*>("Text3"), "5");
             return f;
         },
         "5", aliquota, eliminaAliquota, "Il record", true},
    };
    // Each case with "Salva" pressed after the delete, then with "Annulla"; a key "Nuovo" reserved also
    // with "Annulla", and with the window closed, while the connection is cut as the abandon removes
    // the reserved row.
    enum class Dopo { Salva, Annulla, AnnullaTagliato, ChiusuraTagliata };
    std::vector<std::pair<const CasoEliminato*, Dopo>> prove;
    for (const Dopo dopo : {Dopo::Salva, Dopo::Annulla, Dopo::AnnullaTagliato, Dopo::ChiusuraTagliata})
        for (const CasoEliminato& c : casi)
            if (c.rimozione || dopo == Dopo::Salva || dopo == Dopo::Annulla)
                prove.emplace_back(&c, dopo);
    for (const auto& [c, dopo] : prove) {
        const CasoEliminato& caso = *c;
        const bool annulla = dopo != Dopo::Salva;
        SCOPED_TRACE(caso.caso);
        SCOPED_TRACE(dopo == Dopo::Salva       ? "Salva"
                     : dopo == Dopo::Annulla ? "Annulla"
                     : dopo == Dopo::AnnullaTagliato ? "Annulla, rimozione interrotta"
                                                     : "chiusura, rimozione interrotta");
        ProxyDiProva proxy(p.portaPostgreSQL());
        ASSERT_GT(proxy.porta(), 0);
        QN7Form form;
        QPointer<FinestraRecord> f = caso.apri(form, p, proxy);
        ASSERT_TRUE(f);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        ASSERT_TRUE(f->inModifica());

        ASSERT_NO_FATAL_FAILURE(salvaSenzaRisposta(proxy, f, form));
        const QVariant id = caso.codice ? QVariant(caso.codice) : f->ID;
        const Parametri chiave{{"id", id}};
        ASSERT_NE(form.GetTesto(caso.conta, "n", chiave), "0") << "the save was recorded";
        caso.elimina(form, id);
        ASSERT_EQ(form.GetTesto(caso.conta, "n", chiave), "0");
        const QString numeri = numerazioni(form);
        // The window closed, the relay stopped, the company dropped.
        const auto chiudi = [&] {
            {
                RisposteProva r({Messaggi::OK});
                if (f)
                    f->close();
            }
            delete f.data();
            proxy.interrompi();
            chiudiAzienda(p);
        };

        if (annulla) {
            // "Annulla" at once (or closing): the abandon tells what became of the earlier save, once,
            // and leaves the record deleted, its reserved row's removal cut off or not.
            if (dopo == Dopo::AnnullaTagliato || dopo == Dopo::ChiusuraTagliata)
                proxy.tagliaAllIstruzione(caso.rimozione, false);
            RisposteProva r({Messaggi::OK});
            if (dopo == Dopo::ChiusuraTagliata)
                f->close();
            else
                clicca(f, 4);
            const QList<Messaggi::Richiesta> detti = avvisi(r.richieste);
            ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
            if (!caso.nuovoCodice) {
                EXPECT_EQ(detti[0].intestazione, "Salvataggio registrato:");
                EXPECT_EQ(detti[0].testo,
                          QString("%1 è stato eliminato da un'altra postazione. Il salvataggio di cui non si "
                                  "conosceva l'esito era stato registrato e l'eliminazione è venuta dopo: la "
                                  "modifica è stata abbandonata.")
                              .arg(caso.soggetto));
            } else {
                EXPECT_EQ(detti[0].intestazione, "Esito dell'operazione sconosciuto:");
                EXPECT_EQ(
                    detti[0].testo,
                    QString("%1 non è nel database: è stato eliminato da un'altra postazione dopo il "
                            "salvataggio di cui non si conosceva l'esito, oppure quel salvataggio non è "
                            "stato registrato. La registrazione nuova è stata abbandonata.")
                        .arg(caso.soggetto));
            }
            if (f)
                EXPECT_FALSE(f->inModifica());
            EXPECT_EQ(form.GetTesto(caso.conta, "n", chiave), "0");
            EXPECT_EQ(numerazioni(form), numeri);
            chiudi();
            continue;
        }
        {
            RisposteProva r;
            clicca(f, 3);
            ASSERT_EQ(r.richieste.size(), 1) << testi(r.richieste);
            const Messaggi::Richiesta& m = r.richieste[0];
            if (!caso.nuovoCodice) {
                EXPECT_EQ(m.intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
                EXPECT_EQ(
                    m.testo,
                    QString("%1 è stato eliminato da un'altra postazione. Il salvataggio di cui non si "
                            "conosceva l'esito era stato registrato e l'eliminazione è venuta dopo: i dati "
                            "della finestra non vengono salvati di nuovo. La finestra resta in modifica; "
                            "premere \"Annulla\" per abbandonare la modifica.")
                        .arg(caso.soggetto));
            } else {
                EXPECT_EQ(m.intestazione, "Esito dell'operazione sconosciuto:");
                EXPECT_EQ(
                    m.testo,
                    QString(
                        "%1 non è nel database: è stato eliminato da un'altra postazione dopo il "
                        "salvataggio di cui non si conosceva l'esito, oppure quel salvataggio non è stato "
                        "registrato. La finestra resta in modifica con i dati inseriti: premere di nuovo "
                        "\"Salva\" per salvarli, oppure \"Annulla\" per abbandonarli.")
                        .arg(caso.soggetto));
            }
        }
        EXPECT_TRUE(f->inModifica());
        EXPECT_EQ(form.GetTesto(caso.conta, "n", chiave), "0");
        EXPECT_EQ(numerazioni(form), numeri);

        if (caso.nuovoCodice) {
            // The user, told, saves it again.
            RisposteProva r;
            clicca(f, 3);
            EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
            EXPECT_FALSE(f->inModifica());
            EXPECT_EQ(form.GetTesto(caso.conta, "n", chiave), "1");
        } else {
            // A record deleted elsewhere: every later "Salva" is refused as such.
            {
                RisposteProva r;
                clicca(f, 3);
                const QList<Messaggi::Richiesta> detti = senzaPromemoria(r.richieste);
                ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
                EXPECT_EQ(detti[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
                EXPECT_EQ(detti[0].testo,
                          QString("%1 è stato eliminato da un'altra postazione.").arg(caso.soggetto));
            }
            EXPECT_TRUE(f->inModifica());
            EXPECT_EQ(form.GetTesto(caso.conta, "n", chiave), "0");
            EXPECT_EQ(numerazioni(form), numeri);
            {
                RisposteProva r({Messaggi::OK});
                clicca(f, 4);
                EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
            }
            if (f)
                EXPECT_FALSE(f->inModifica());
            EXPECT_EQ(form.GetTesto(caso.conta, "n", chiave), "0");
            EXPECT_EQ(numerazioni(form), numeri);
        }
        chiudi();
    }
}

// "Salva", or "Annulla", after a save whose COMMIT lost its answer, the record written by another
// workstation in between: the VAT code deleted and made again under the same code (its row starting
// afresh), the new code that save stored changed, an item's standard cost changed. The save is found
// recorded and the other workstation's write after it, told once as that; nothing of the window is
// written over the other's row, and the window shows the record as stored. A write of what no window
// of the record shows (the customer given the supplier role, the item's last supplier, changed or
// written again the same) leaves the record at the version the save gave it: the save is told
// recorded, and nothing else.
TEST_F(ServerFermato, UnRecordRiscrittoAltroveDopoUnSalvataggioSenzaRispostaNonVieneSovrascritto) {
    const ParametriConnessione p = m_server->parametri();
    struct CasoRiscritto {
        const char* caso;
        std::function<FinestraRecord*(QN7Form&, const ParametriConnessione&, ProxyDiProva&)> apri;
        std::function<void(QN7Form&, const QVariant&)> altrove;
        const char* leggi; // what the database holds afterwards, as one text
        const char* atteso;
        const char* codice = nullptr; // a new code (the window's ID holds the marker)
        bool scrittoDopo = true;      // what the other workstation wrote is told
    };
    // Item A001, last bought from supplier 7, in edit with a new description.
    const auto articolo = [](QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) -> FinestraRecord* {
        apriAzienda(form, p);
        form.EseguiQuery("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
                         "CostoStandard, IDUltFornitore, NoMovMag, FuoriProduzione) VALUES ('A001', 1, 'Bulloni', "
                         "'22', 'PZ', 90, 7, 0, 0)");
        attraverso(proxy, p);
        auto* f = new FinestraArticolo(objForm(), FinestraArticolo::Profilo::Articolo);
        f->ID = "A001";
        objForm().RSxModifica(f, "SELECT * FROM MAG_AnagArticoli WHERE CodArt = :ID", {{"ID", "A001"}});
        f->show();
        clicca(f, 1);
        scriviCasella(f->Text2, "Bulloni zincati");
        return f;
    };
    const char* leggiArticolo =
        "SELECT Descrizione || '|' || CAST(IDUltFornitore AS TEXT) || '|' || CAST(CAST(CostoStandard AS "
        "INTEGER) AS TEXT) AS v FROM MAG_AnagArticoli WHERE CodArt = :id";
    const CasoRiscritto casi[] = {
        {"aliquota IVA eliminata e creata di nuovo",
         [](QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) -> FinestraRecord* {
             auto* f = aliquota22(form, p, proxy);
             clicca(f, 1);
             scriviCasella(f->findChild<QLineEdit*>("Text2"), "Ordinaria modificata");
             return f;
         },
         [](QN7Form& form, const QVariant& id) {
             form.EseguiQuery("DELETE FROM TAB_IVA WHERE CodIVA = :id", {{"id", id}});
             form.EseguiQuery(
                 "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:id, 'Creata altrove', 22)",
                 {{"id", id}});
         },
         "SELECT Descrizione AS v FROM TAB_IVA WHERE CodIVA = :id", "Creata altrove"},
        {"aliquota IVA nuova, poi cambiata",
         [](QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) -> FinestraRecord* {
             auto* f = aliquota22(form, p, proxy);
             clicca(f, 0);
             scriviCasella(f->findChild<QLineEdit*>("Text1"), "5");
             scriviCasella(f->findChild<QLineEdit*>("Text2"), "Ridotta");
             scriviCasella(f->findChild<QLineEdit*>("Text3"), "5");
             return f;
         },
         [](QN7Form& form, const QVariant& id) {
             form.EseguiQuery("UPDATE TAB_IVA SET Descrizione = 'Cambiata altrove' WHERE CodIVA = :id",
                              {{"id", id}});
         },
         "SELECT Descrizione AS v FROM TAB_IVA WHERE CodIVA = :id", "Cambiata altrove", "5"},
        {"cliente reso anche fornitore",
         [](QN7Form& form, const ParametriConnessione& p, ProxyDiProva& proxy) -> FinestraRecord* {
             apriAzienda(form, p);
             clienteCompleto(form);
             form.EseguiQuery("INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES "
                              "('F012', 'Rossi fornitore', 0)");
             return cliente12InModifica(p, proxy);
         },
         [](QN7Form& form, const QVariant& id) {
             ASSERT_TRUE(RuoliAnagrafica::aggiungiRuolo(form, Anagrafiche::Ruolo::Fornitore, id, "F012"));
         },
         "SELECT RagioneSociale || '|' || CAST(Fornitore AS TEXT) AS v FROM TAB_Anagrafiche WHERE "
         "IDAnagrafica = :id",
         "Rossi e Figli Srl|1", nullptr, false},
        {"articolo, ultimo fornitore cambiato", articolo,
         [](QN7Form& form, const QVariant& id) {
             form.EseguiQuery("UPDATE MAG_AnagArticoli SET IDUltFornitore = 9 WHERE CodArt = :id", {{"id", id}});
         },
         leggiArticolo, "Bulloni zincati|9|90", nullptr, false},
        {"articolo, ultimo fornitore scritto di nuovo uguale", articolo,
         [](QN7Form& form, const QVariant& id) {
             form.EseguiQuery("UPDATE MAG_AnagArticoli SET IDUltFornitore = 7 WHERE CodArt = :id", {{"id", id}});
         },
         leggiArticolo, "Bulloni zincati|7|90", nullptr, false},
        {"articolo, costo cambiato", articolo,
         [](QN7Form& form, const QVariant& id) {
             form.EseguiQuery("UPDATE MAG_AnagArticoli SET CostoStandard = 50, Versione = Versione + 1 WHERE "
                              "CodArt = :id AND (CostoStandard IS NULL OR CostoStandard <> 50)",
                              {{"id", id}});
         },
         leggiArticolo, "Bulloni zincati|7|50"},
    };
    for (const bool annulla : {false, true})
        for (const CasoRiscritto& caso : casi) {
            SCOPED_TRACE(caso.caso);
            SCOPED_TRACE(annulla ? "Annulla" : "Salva");
            ProxyDiProva proxy(p.portaPostgreSQL());
            ASSERT_GT(proxy.porta(), 0);
            QN7Form form;
            QPointer<FinestraRecord> f = caso.apri(form, p, proxy);
            ASSERT_TRUE(f);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
            ASSERT_TRUE(f->inModifica());
            ASSERT_NO_FATAL_FAILURE(salvaSenzaRisposta(proxy, f, form));
            const QVariant id = caso.codice ? QVariant(caso.codice) : f->ID;
            caso.altrove(form, id);
            {
                RisposteProva r({Messaggi::OK});
                clicca(f, annulla ? 4 : 3);
                const QList<Messaggi::Richiesta> detti = senzaPromemoria(r.richieste);
                ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
                EXPECT_EQ(detti[0].intestazione, "Salvataggio registrato:");
                EXPECT_EQ(detti[0].testo,
                          caso.scrittoDopo
                              ? "Il record era già stato salvato: il salvataggio di cui non si conosceva l'esito è "
                                "stato registrato. Dopo quel salvataggio il record è stato modificato da un'altra "
                                "postazione, oppure eliminato e creato di nuovo: i dati della finestra non sono "
                                "stati scritti sopra quelli salvati dall'altra postazione. La finestra mostra ora i "
                                "dati salvati."
                              : "Il record era già stato salvato: il salvataggio di cui non si conosceva l'esito è "
                                "stato registrato. La finestra mostra ora i dati salvati.");
            }
            ASSERT_TRUE(f);
            EXPECT_FALSE(f->inModifica());
            EXPECT_EQ(form.GetTesto(caso.leggi, "v", {{"id", id}}), caso.atteso);
            {
                RisposteProva r({Messaggi::OK});
                f->close();
            }
            delete f.data();
            proxy.interrompi();
            chiudiAzienda(p);
        }
}
