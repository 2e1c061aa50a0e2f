// What a window reads again after a save or a delete has committed is not part of it: the server
// going away right after the commit is told once as data saved (or deleted) and not read back,
// never as nothing changed, and the window reads the stored data again once the server answers.

#include "ProxyDiProva.h"

#include "AliquoteIVA.h"
#include "ListiniArticolo.h"
#include "ParametriAzienda.h"
#include "Scadenzario.h"
#include "SpecificheArticolo.h"
#include "Transazione.h"

#include <functional>

namespace {

// The windows' company on the test's own server: an item in a customer price list at 10.00, a
// customer with one open instalment, a family of items and two VAT codes.
void aziendaDelleFinestre(QN7Form& form) {
    for (const char* s : {
             "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES ('DADO', 1, 'Dado M6')",
             "INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) VALUES "
             "('C1', 'Listino C1', 1, 0, 0)",
             "INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Descrizione, Importo, PercSconto1, PercSconto2, "
             "CodListino) VALUES (1, 'DADO', 'Dado M6', 10, 0, 0, 'C1')",
             "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) VALUES "
             "(12, 'Rossi Srl', 1, 0)",
             "INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NumeroDocumento, "
             "DataDoc, "
             "NrRata, DataScadenza, IDTipologiaPagamento, ImportoDare) VALUES (1, 1, 12, 1, '000001', "
             "'2026-01-02', 1, '2026-01-31', 1, 100)",
             "INSERT INTO MAG_Famiglie (CodFamiglia, Descrizione) VALUES ('FA', 'Ferro')",
             "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Ridotta', 10)",
             "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)",
         })
        form.EseguiQuery(QString::fromUtf8(s));
}

// What the window shows of the stored data: read, and emptied first where the commit leaves it
// showing already (so that only a re-read fills it again).
struct Vista {
    std::function<QString(FinestraRecord*)> leggi;
    std::function<void(FinestraRecord*)> svuota;
};

Vista vistaCasella(const char* nome, bool svuotata = true) {
    const auto c = [nome](FinestraRecord* f) { return f->findChild<QLineEdit*>(QString::fromLatin1(nome)); };
    return {[c](FinestraRecord* f) { return c(f)->text(); },
            [c, svuotata](FinestraRecord* f) {
                if (svuotata)
                    c(f)->clear();
            }};
}

// The first row's description in the first grid of the item specifications.
Vista primaFamiglia() {
    const auto g = [](FinestraRecord* f) { return static_cast<SpecificheArticolo*>(f)->Fg1; };
    return {[g](FinestraRecord* f) {
                return g(f)->Rows() > 1 ? g(f)->TextMatrix(1, g(f)->ColIndex("Descrizione")) : QString();
            },
            [g](FinestraRecord* f) {
                if (g(f)->Rows() > 1)
                    g(f)->setTextMatrix(1, g(f)->ColIndex("Descrizione"), QString());
            }};
}

// A window of the table: opened on the company's data, what the user types in edit mode after a
// click on "Modifica" (nothing for a delete), the tool clicked ("Salva" 3, "Elimina" 2), how the
// one message starts, what the database holds afterwards (a query of one value) and what the
// window shows once it has read it again.
struct Caso {
    const char* finestra;
    std::function<FinestraRecord*()> apri;
    std::function<void(FinestraRecord*)> digita;
    int strumento;
    const char* fatto;
    const char* salvato;
    const char* atteso;
    Vista vista;
    const char* mostrato;
};

class RiletturaDopoConferma : public ServerFermato, public FinestreDelTest {
protected:
    void TearDown() override { Transazione::impostaDopoOgniConferma({}); }
};

FinestraRecord* aperta(FinestraRecord* f) {
    f->show();
    return f;
}

} // namespace

TEST_F(RiletturaDopoConferma, IlServerCheSeNeVaDopoLaConfermaNonCancellaCioCheESalvato) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    const Caso casi[] = {
        {"ListiniArticolo",
         [] {
             auto* f = new ListiniArticolo(objForm());
             f->ID = "DADO";
             f->TypeListino = ListiniArticolo::TipoListino::Cliente;
             f->LOADxLettura();
             return aperta(f);
         },
         [](FinestraRecord* f) { scriviCella(static_cast<ListiniArticolo*>(f)->Fg1, 1, "Importo", "12"); }, 3,
         "Prezzi salvati", "SELECT CAST(Importo AS INTEGER) AS v FROM TAB_ListiniRows WHERE CodArt = 'DADO'",
         "12", vistaCasella("Text2"), "Dado M6"},
        {"ParametriAzienda",
         [] {
             auto* f = new ParametriAzienda(objForm());
             f->apri(-1);
             return aperta(f);
         },
         [](FinestraRecord* f) { scriviCasella(f->findChild<QLineEdit*>("Text1"), "Nuova Srl"); }, 3,
         "Impostazioni salvate", "SELECT RagioneSociale AS v FROM TAB_ParametriAzienda", "Nuova Srl",
         vistaCasella("Text1"), "Nuova Srl"},
        {"ScadenzarioAttivo",
         [] {
             auto* f = new Scadenzario(objForm(), Scadenzario::profiloAttivo());
             f->ID = 12;
             objForm().RSxModifica(f, "SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID",
                                   {{"ID", 12}});
             return aperta(f);
         },
         [](FinestraRecord* f) {
             scriviCella(static_cast<Scadenzario*>(f)->Fg1, 1, "Annotazioni", "Sollecitata");
         },
         3, "Scadenze salvate", "SELECT Annotazioni AS v FROM Scadenze WHERE IDScadenza = 1", "Sollecitata",
         vistaCasella("Text1"), "Rossi Srl"},
        {"SpecificheArticolo", [] { return aperta(new SpecificheArticolo(objForm())); },
         [](FinestraRecord* f) {
             scriviCella(static_cast<SpecificheArticolo*>(f)->Fg1, 1, "Descrizione", "Acciaio");
         },
         3, "Tabelle salvate", "SELECT Descrizione AS v FROM MAG_Famiglie WHERE CodFamiglia = 'FA'",
         "Acciaio", primaFamiglia(), "Acciaio"},
        // The deleted code stays on screen until the window reads the list again.
        {"AliquoteIVA",
         [] {
             auto* f = new AliquoteIVA(objForm());
             f->ID = "22";
             objForm().RSxModifica(f, "SELECT * FROM TAB_IVA WHERE CodIVA = :ID", {{"ID", "22"}});
             return aperta(f);
         },
         nullptr, 2, "Il record è stato eliminato", "SELECT COUNT(*) AS v FROM TAB_IVA WHERE CodIVA = '22'",
         "0", vistaCasella("Text1", false), "10"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.finestra);
        QN7Form form;
        apriAzienda(form, p);
        aziendaDelleFinestre(form);
        FinestraRecord* f = c.apri();
        if (c.digita) {
            clicca(f, 1);
            ASSERT_TRUE(f->inModifica());
            c.digita(f);
        }
        // The server stops right after the commit, before the window reads anything again.
        Transazione::impostaDopoOgniConferma([&server] { server.ferma(); });
        {
            RisposteProva r({Messaggi::OK});
            clicca(f, c.strumento);
            Transazione::impostaDopoOgniConferma({});
            QList<Messaggi::Richiesta> messaggi;
            for (const auto& m : r.richieste)
                if (m.tipo != Messaggi::Tipo::OkAnnulla)
                    messaggi << m;
            ASSERT_EQ(messaggi.size(), 1) << testi(r.richieste);
            const Messaggi::Richiesta& m = messaggi[0];
            SCOPED_TRACE(m.testo.toStdString());
            EXPECT_EQ(m.tipo, Messaggi::Tipo::Box);
            EXPECT_EQ(m.intestazione, "Il server PostgreSQL non risponde:");
            EXPECT_TRUE(m.testo.startsWith(QString::fromUtf8(c.fatto) + "; non è stato possibile "));
            EXPECT_TRUE(m.testo.contains(QString("il server PostgreSQL %1:%2 non risponde")
                                             .arg(p.hostPostgreSQL())
                                             .arg(p.portaPostgreSQL())));
            EXPECT_FALSE(m.testo.contains("non è cambiato nulla"));
            EXPECT_FALSE(m.testo.contains("Error "));
            EXPECT_FALSE(m.testo.contains("server closed")) << "the engine's own text";
        }
        EXPECT_FALSE(f->inModifica());

        ASSERT_TRUE(server.avvia());
        EXPECT_EQ(form.GetTesto(c.salvato, "v"), c.atteso);
        {
            // The window reads the stored data by itself once the server is back, saying nothing.
            RisposteProva r;
            c.vista.svuota(f);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 30000 && c.vista.leggi(f) != c.mostrato)
                QTest::qWait(200);
            EXPECT_EQ(c.vista.leggi(f), c.mostrato);
            EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
        }
        EXPECT_EQ(form.GetTesto(c.salvato, "v"), c.atteso);
        delete f;
        chiudiAzienda(p);
    }
}

namespace {

// What the invoice window shows of its document: every row of its grid with its headings, and its
// totals.
QStringList vistaFattura(FattureEmesse* f) {
    using C = CampoDocumento;
    QStringList v;
    for (int r = 0; r < f->Fg1->Rows(); ++r) {
        QStringList riga;
        for (int c = 0; c < f->Fg1->Cols(); ++c)
            if (!f->Fg1->ColHidden(c))
                riga << f->Fg1->TextMatrix(r, c);
        v << riga.join(" | ");
    }
    for (C c : {C::TotImponibile, C::TotImposta, C::TotDocumento, C::TotDaPagare})
        v << f->testo(c);
    return v;
}

} // namespace

// The invoice's save commits and the connection is cut right after the COMMIT's answer, or as the
// window reads the document again (its head read, its rows not), the server out of reach from then
// on: the window keeps showing what it saved (its rows under its own headings, the totals that go
// with them) until it reads the document again by itself, which then shows it as stored.
TEST_F(RiletturaDopoConferma, UnDocumentoSalvatoENonRilettoMostraLeSueRighe) {
    const ParametriConnessione p = m_server->parametri();
    struct Caso {
        const char* caso;
        const char* taglio; // the statement cut (none: the first after the commit)
    };
    for (const Caso& caso : {Caso{"subito dopo la conferma", nullptr},
                             Caso{"mentre rilegge le righe", "SELECT IDRIGA,TIPORIGA"}}) {
        SCOPED_TRACE(caso.caso);
        ProxyDiProva proxy(p.portaPostgreSQL());
        ASSERT_GT(proxy.porta(), 0);
        QN7Form form;
        // The window and its rows' grid on the connection the proxy cuts.
        aziendaDaFatturareAttraverso(form, p, proxy);
        QPointer<FatturaConPassoDopoIlSalvataggio> f = nuovaFatturaDaSalvare();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        QLineEdit* commento = f->findChild<QLineEdit*>("Text11");
        scriviCasella(commento, "Salvata");
        const QStringList prima = vistaFattura(f);
        ASSERT_GE(f->Fg1->Rows(), 2);
        ASSERT_TRUE(prima[0].contains("Descrizione")) << prima[0].toStdString();
        ASSERT_TRUE(prima[1].contains("Consulenza")) << prima[1].toStdString();

        f->dopoIlSalvataggio = [&proxy, &caso] {
            if (caso.taglio) {
                proxy.tagliaAllIstruzione(caso.taglio, true);
            } else {
                proxy.azzera();
                proxy.tagliaPrima(1, true);
            }
        };
        {
            RisposteProva r({Messaggi::OK});
            clicca(f, 3);
            f->dopoIlSalvataggio = {};
            ASSERT_EQ(avvisi(r.richieste).size(), 1) << testi(r.richieste);
            EXPECT_TRUE(avvisi(r.richieste)[0].testo.startsWith(
                "Documento salvato con il numero 000001; non è stato possibile rileggerlo"))
                << testi(r.richieste);
        }
        EXPECT_TRUE(proxy.giu());
        EXPECT_FALSE(f->inModifica());
        EXPECT_EQ(vistaFattura(f), prima);
        EXPECT_EQ(commento->text(), "Salvata");
        EXPECT_EQ(fattureSalvate(form), 1);

        // Still out of reach: the window's own attempts to read it again change nothing on screen.
        QTest::qWait(4000);
        EXPECT_EQ(vistaFattura(f), prima);

        // Back: the window reads the stored document by itself, saying nothing.
        form.EseguiQuery("UPDATE VEN_Head SET Commento = 'Letto dal server' WHERE IDDoc = :id", {{"id", f->ID}});
        RisposteProva r;
        proxy.riaccendi();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && commento->text() != "Letto dal server")
            QTest::qWait(100);
        EXPECT_EQ(commento->text(), "Letto dal server");
        EXPECT_EQ(vistaFattura(f), prima);
        EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
        EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS n FROM VEN_Rows WHERE IDDoc = :id", "n", {{"id", f->ID}}),
                  "1");
        delete f.data();
        proxy.interrompi();
        chiudiAzienda(p);
    }
}
