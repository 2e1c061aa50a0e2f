// One action, one message, in plain words: a first opening the server refuses while it starts, the
// server gone while "Nuovo" lays out the rows grid, "Salva" with a grid cell still in edit, a tree
// node double-clicked with the server stopped, the main window's "Nuovo" while the server starts
// (no half-built window), and a full disk on the embedded engine.

#include "ProxyDiProva.h"

#include <QComboBox>
#include <QSqlError>

namespace {

// The answers of `r` let pending events run, as a modal message box's own event loop does.
void comeUnaFinestraModale(RisposteProva& r) {
    Messaggi::impostaGestore([&r](const Messaggi::Richiesta& m) {
        r.richieste << m;
        QCoreApplication::processEvents();
        return int(Messaggi::OK);
    });
}

// One message, in plain words under `intestazione`, saying `contiene`.
void unMessaggio(const QList<Messaggi::Richiesta>& richieste, const QString& intestazione,
                 const QString& contiene) {
    const QList<Messaggi::Richiesta> detti = avvisi(richieste);
    ASSERT_EQ(detti.size(), 1) << testi(richieste);
    SCOPED_TRACE(detti[0].testo.toStdString());
    EXPECT_EQ(detti[0].intestazione, intestazione);
    EXPECT_TRUE(detti[0].testo.contains(contiene));
    for (const char* motore : {"Error ", "in procedure", "FATAL", "connection", "database or disk"})
        EXPECT_FALSE(detti[0].testo.contains(motore)) << motore;
}

// The grid's open cell editor, or null.
QLineEdit* editorDellaCella(FlexGrid* g) {
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

void nessunMessaggio(const QList<Messaggi::Richiesta>& richieste) {
    for (const auto& m : avvisi(richieste))
        ADD_FAILURE() << m.testo.toStdString();
}

// Where a node of the main window's tree is, its group open.
QPoint puntoNodo(Principale* principale, const QString& chiave) {
    QTreeWidgetItem* n = principale->Nodo(chiave);
    EXPECT_NE(n, nullptr) << chiave.toStdString();
    if (!n)
        return {};
    n->parent()->setExpanded(true);
    principale->TreeView1->scrollToItem(n);
    return principale->TreeView1->visualItemRect(n).center();
}

// A node double-clicked, as a user does.
void doppioClicNodo(Principale* principale, const QString& chiave) {
    const QPoint c = puntoNodo(principale, chiave);
    QTest::mouseClick(principale->TreeView1->viewport(), Qt::LeftButton, {}, c);
    QTest::mouseDClick(principale->TreeView1->viewport(), Qt::LeftButton, {}, c);
}

const char* const NonRisponde = "Il server PostgreSQL non risponde:";
const char* const SiAvvia = "si sta avviando o arrestando";

} // namespace

// Each connection the program opens is one login on the server, the driver's: libpq's login,
// which tells a refusal's code, is made only when the driver's opening fails.
TEST_F(ServerFermato, OgniConnessioneUnSoloAccessoAlServer) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    ProxyDiProva proxy(p.portaPostgreSQL());
    ASSERT_GT(proxy.porta(), 0);
    QN7Form form;
    apriAttraverso(form, p, proxy);
    const ParametriConnessione q = form.parametri();
    Connessioni::chiudi(q);
    ParametriConnessione elenco = q;
    elenco.postazione += "|elenco0";
    elenco.copieTemporanee = false;
    const int prima = proxy.passate();
    Connessioni::apri(q);
    Connessioni::apri(elenco);
    EXPECT_EQ(proxy.passate() - prima, 2);
    Connessioni::chiudi(elenco);
    chiudiAzienda(p);
}

// The server restarted: the first opening of the window's connection is refused as the server
// starting up, and the one after it is accepted. "Nuovo" tells the refusal it met, once, in plain
// words; the next "Nuovo" starts the invoice.
TEST_F(ServerFermato, UnaPrimaAperturaRifiutataDalServerCheSiAvviaLoDiceInChiaro) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    ProxyDiProva proxy(p.portaPostgreSQL());
    ASSERT_GT(proxy.porta(), 0);
    QN7Form form;
    apriAttraverso(form, p, proxy);
    auto* f = new FattureEmesse(objForm());
    f->show();

    proxy.rifiuta(1);
    proxy.interrompi();
    {
        RisposteProva r({Messaggi::OK});
        clicca(f, 0);
        unMessaggio(r.richieste, NonRisponde, SiAvvia);
    }
    EXPECT_EQ(proxy.rifiutate(), 1);
    EXPECT_FALSE(f->inModifica());
    {
        RisposteProva r({Messaggi::OK});
        clicca(f, 0);
        nessunMessaggio(r.richieste);
    }
    EXPECT_TRUE(f->inModifica());
    {
        RisposteProva r({Messaggi::OK});
        f->close();
    }
    delete f;
    chiudiAzienda(p);
}

// The server goes away while "Nuovo" lays out the rows grid (its read of the company's
// parameters waits), after the key's reservation: one message, saying so and that the reserved row
// stays for the housekeeping; the window is out of edit mode, and once the server is back "Nuovo"
// starts the invoice.
TEST_F(ServerFermato, UnNuovoInterrottoMentreSiImpostaLaGrigliaLoDiceUnaVolta) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    apriAzienda(form, p);
    auto* f = new FattureEmesse(objForm());
    f->show();
    trattieni(p, {"BEGIN", "LOCK TABLE TAB_ParametriAzienda IN ACCESS EXCLUSIVE MODE"});
    {
        ArrestoInAttesa arresto(server, p);
        RisposteProva r;
        comeUnaFinestraModale(r);
        clicca(f, 0);
        EXPECT_TRUE(arresto.fermato());
        unMessaggio(r.richieste, NonRisponde, "resta nel database finché la pulizia automatica non la elimina");
    }
    EXPECT_FALSE(f->inModifica());
    ASSERT_TRUE(server.avvia());
    {
        RisposteProva r({Messaggi::OK});
        clicca(f, 0);
        nessunMessaggio(r.richieste);
    }
    EXPECT_TRUE(f->inModifica());
    EXPECT_EQ(f->Fg1->Rows(), 2);
    {
        RisposteProva r({Messaggi::OK});
        f->close();
    }
    delete f;
    chiudiAzienda(p);
}

// "Salva" while a quantity typed into the rows grid is still in its cell editor, with the server
// stopped: one message (the cell, left first, meets the server gone; the save then goes no
// further); the window stays in edit with the quantity typed, and once the
// server is back "Salva" stores it.
TEST_F(ServerFermato, SalvaConUnaCellaInModificaASpentoLoDiceUnaVolta) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    auto* f = fatturaDaSalvare(form, p);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->activateWindow();
    FlexGrid* g = f->Fg1;
    g->setFocus();
    g->setRow(1);
    g->setCol(g->ColIndex("Qta"));
    QTest::keyClick(g, '3');
    QLineEdit* editor = editorDellaCella(g);
    ASSERT_NE(editor, nullptr);
    server.ferma();
    {
        RisposteProva r({Messaggi::OK});
        clicca(f, 3);
        unMessaggio(r.richieste, NonRisponde, "server PostgreSQL");
    }
    EXPECT_TRUE(f->inModifica());
    editor = editorDellaCella(g);
    EXPECT_EQ(editor ? editor->text() : g->TextMatrix(1, g->ColIndex("Qta")), "3");

    ASSERT_TRUE(server.avvia());
    {
        RisposteProva r;
        clicca(f, 3);
        nessunMessaggio(r.richieste);
    }
    EXPECT_FALSE(f->inModifica());
    EXPECT_EQ(form.GetTesto("SELECT Qta FROM VEN_Rows WHERE IDDoc = :id", "Qta", {{"id", f->ID}}).toDouble(), 3);
    delete f;
    chiudiAzienda(p);
}

// The main window on the customers' list; the server stops. A double-click on the invoices' node
// tells it once, and the customers' list stays shown under its own heading; a click on a third node
// changes neither. Once the server is back the node's double-click shows its list under its caption.
TEST_F(ServerFermato, UnNodoCheIlServerNonCaricaLoDiceUnaVoltaELasciaLaListaConLaSuaIntestazione) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    apriAzienda(form, p);
    form.EseguiQuery(
        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (1, 'Rossi Srl', 1)");
    form.EseguiQuery("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto) VALUES (1, '1.001')");
    auto* principale = new Principale();
    principale->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(principale));
    const auto listaMostrata = [principale] { return principale->Fg1->isVisible(); };

    doppioClicNodo(principale, "AnaCli");
    ASSERT_TRUE(listaMostrata());
    ASSERT_EQ(principale->Text1->text(), "Anagrafica clienti");
    server.ferma();
    {
        RisposteProva r;
        comeUnaFinestraModale(r);
        doppioClicNodo(principale, "FatEme");
        unMessaggio(r.richieste, NonRisponde, "server PostgreSQL");
    }
    EXPECT_TRUE(listaMostrata());
    EXPECT_EQ(principale->Text1->text(), "Anagrafica clienti");
    {
        RisposteProva r({Messaggi::OK});
        QTest::mouseClick(principale->TreeView1->viewport(), Qt::LeftButton, {}, puntoNodo(principale, "AnaFor"));
        nessunMessaggio(r.richieste);
    }
    EXPECT_TRUE(listaMostrata());
    EXPECT_EQ(principale->Text1->text(), "Anagrafica clienti");

    ASSERT_TRUE(server.avvia());
    {
        RisposteProva r;
        doppioClicNodo(principale, "AnaCli");
        nessunMessaggio(r.richieste);
    }
    EXPECT_TRUE(listaMostrata());
    EXPECT_EQ(principale->Text1->text(), "Anagrafica clienti");
    delete principale;
    chiudiAzienda(p);
}

// The main window's "Nuovo" on the invoices' list while the server refuses connections as starting
// up: one message, and no invoice window, or a whole one; once the server takes them, "Nuovo" opens
// the window whole, its layouts listed, on a new invoice.
TEST_F(ServerFermato, IlNuovoDellaPrincipaleMentreIlServerSiAvviaNonApreMezzaFinestra) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    ProxyDiProva proxy(p.portaPostgreSQL());
    ASSERT_GT(proxy.porta(), 0);
    QN7Form form;
    apriAttraverso(form, p, proxy);
    form.EseguiQuery("UPDATE Report_Default SET \"4_FattureEmesse\" = 'Fattura.rpt'");
    int layout = 0;
    {
        FattureEmesse intera(objForm());
        layout = intera.fincati->count();
    }
    ASSERT_GT(layout, 0);
    RegistroFinestre::azzera();
    RegistroFinestre::registra("FattureEmesse", [] { return new FattureEmesse(objForm()); });
    auto* principale = new Principale();
    principale->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(principale));
    doppioClicNodo(principale, "FatEme");
    const auto nuovo = [principale] {
        QWidget* b = principale->ActiveBar22->widgetForAction(&principale->ActiveBar22->Tools(0));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    };
    const auto fattura = [] { return qobject_cast<FattureEmesse*>(RegistroFinestre::aperta("FattureEmesse")); };

    proxy.rifiuta(1000);
    proxy.interrompi();
    {
        RisposteProva r({Messaggi::OK});
        nuovo();
        unMessaggio(r.richieste, NonRisponde, SiAvvia);
    }
    if (FattureEmesse* f = fattura(); f && f->isVisible())
        EXPECT_EQ(f->fincati->count(), layout) << "a window opened without its layouts";

    proxy.rifiuta(0);
    {
        RisposteProva r({Messaggi::OK});
        nuovo();
        nessunMessaggio(r.richieste);
    }
    FattureEmesse* f = fattura();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->inModifica());
    EXPECT_EQ(f->fincati->count(), layout);
    {
        RisposteProva r({Messaggi::OK});
        f->close();
    }
    delete f;
    delete principale;
    RegistroFinestre::azzera();
    chiudiAzienda(p);
}

namespace {

// The invoice window on the embedded engine (a full disk is met by its own file), whose connection
// may grow the company's file no further than it is.
// The invoice window shown on a new invoice for the customer, its first row typed.
class FatturaNuova : public Fatture {
protected:
    EditorDocumento& fatturaConUnaRiga() {
        EditorDocumento& f = finestra();
        f.show();
        premi(f, 0);
        sceltaCliente(f);
        scriviCella(f.Fg1, 1, "Descrizione", "Consulenza");
        scriviCella(f.Fg1, 1, "CodIVA", "22");
        return f;
    }
};

class DiscoPieno : public FatturaNuova {
protected:
    // The file may not grow, and the footers' pages are full: filled with footers of no document
    // (keys above any the test uses, in order, so every page but the last stays full), up to the
    // limit set on the window's connection.
    void riempi() {
        QSqlDatabase c = Connessioni::apri(objForm().parametri());
        QSqlQuery n = Sql::esegui(c, "PRAGMA page_count");
        ASSERT_TRUE(n.next());
        Sql::esegui(c, QString("PRAGMA max_page_count = %1").arg(n.value(0).toLongLong()));
        for (int k = 100000; k < 200000; ++k) {
            QSqlQuery q(c);
            q.prepare("INSERT INTO VEN_Footer (IDDoc) VALUES (:k)");
            q.bindValue(":k", k);
            if (!q.exec()) {
                ASSERT_EQ(q.lastError().nativeErrorCode().toInt() & 0xff, 13) << q.lastError().text().toStdString();
                return;
            }
        }
        FAIL() << "the file never filled up";
    }
    void libera() { Sql::esegui(Connessioni::apri(objForm().parametri()), "PRAGMA max_page_count = 1073741823"); }
    // Space freed, then "Salva": no message, the window out of edit, and the invoice of `f` stored
    // once, for the customer, with its `righe` rows.
    void liberaESalva(EditorDocumento& f, int righe) {
        libera();
        {
            RisposteProva r;
            clicStrumento(f, 3);
            nessunMessaggio(r.richieste);
        }
        EXPECT_FALSE(f.inModifica());
        EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDAnagrafica = 1"), 1);
        EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows"), righe);
    }
};

} // namespace

// "Salva" of a new invoice on a full disk: one message, in plain words, that the disk is full,
// nothing was saved, the data stays in the window and it can be saved again once space is freed;
// the window stays in edit with what was typed, and once space is freed "Salva" stores it once.
TEST_P(DiscoPieno, SalvaLoDiceUnaVoltaETieneIDati) {
    EditorDocumento& f = finestra();
    f.show();
    premi(f, 0);
    sceltaCliente(f);
    const QString descrizione = "Consulenza";
    scriviCella(f.Fg1, 1, "Descrizione", descrizione);
    scriviCella(f.Fg1, 1, "CodIVA", "22");
    riempi();
    ASSERT_FALSE(HasFatalFailure());
    {
        RisposteProva r;
        clicStrumento(f, 3);
        unMessaggio(r.richieste, "Non è possibile salvare a causa dei seguenti motivi:", "Il disco");
        const QString t = avvisi(r.richieste).value(0).testo;
        EXPECT_TRUE(t.contains("pieno")) << t.toStdString();
        EXPECT_TRUE(t.contains("Nulla è stato salvato")) << t.toStdString();
        EXPECT_TRUE(t.contains("i dati restano nella finestra")) << t.toStdString();
        EXPECT_TRUE(t.contains("Liberare spazio")) << t.toStdString();
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(testo(f, "Text1"), "Rossi Srl");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), descrizione);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows"), 0);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Footer WHERE IDDoc < 100000"), 0);

    liberaESalva(f, 1);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Footer WHERE IDDoc < 100000"), 1);
    EXPECT_EQ(valore("SELECT Descrizione FROM VEN_Rows"), descrizione);
}

// "Annulla" of a new invoice of two rows on a full disk: the removal of its reserved head is refused
// (a trigger gives it a row to write, as every write needs room on a full disk). One message, in
// plain words; the window stays in edit as it was, both rows included, and once space is freed
// "Salva" stores both.
TEST_P(DiscoPieno, UnAnnullaRifiutatoLasciaLaFatturaComEra) {
    EditorDocumento& f = fatturaConUnaRiga();
    f.ActiveBar22->Tools(0).trigger();
    scriviCella(f.Fg1, 2, "Descrizione", "Assistenza");
    scriviCella(f.Fg1, 2, "CodIVA", "22");
    const std::string righe = righeGriglia(f.Fg1).join(" / ").toStdString();
    ASSERT_EQ(righe, "1:Consulenza / 2:Assistenza");
    Sql::esegui(Connessioni::apri(objForm().parametri()),
                "CREATE TRIGGER scrive_alla_rimozione BEFORE DELETE ON VEN_Head BEGIN INSERT INTO VEN_Footer "
                "(IDDoc) VALUES (OLD.IDDoc + 500000); END");
    riempi();
    ASSERT_FALSE(HasFatalFailure());
    {
        RisposteProva r({Messaggi::OK});
        clicStrumento(f, 4);
        unMessaggio(r.richieste, "Il disco è pieno:", "L'operazione non è stata completata");
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(testo(f, "Text1"), "Rossi Srl");
    EXPECT_EQ(righeGriglia(f.Fg1).join(" / ").toStdString(), righe);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDAnagrafica IS NULL"), 1);

    liberaESalva(f, 2);
}

// Another workstation holds the company file's write lock past the embedded engine's bound: "Salva"
// gives up then and says so once, in plain words, with nothing saved and the data kept; once the lock
// goes, the same "Salva" stores the invoice.
class FileOccupato : public FatturaNuova {};

TEST_P(FileOccupato, UnSalvataggioCheAttendeOltreIlLimiteLoDiceUnaVolta) {
    EditorDocumento& f = fatturaConUnaRiga();
    ParametriConnessione altra = objForm().parametri();
    altra.postazione = "altra";
    const QSqlDatabase db = Connessioni::apri(altra);
    Sql::esegui(db, "BEGIN IMMEDIATE");
    QElapsedTimer t;
    t.start();
    {
        RisposteProva r;
        clicStrumento(f, 3);
        unMessaggio(r.richieste, Connessioni::intestazioneMotivi(),
                    QString("non ha terminato entro %1 secondi").arg(Connessioni::AttesaBloccoSQLite));
        const QString detto = avvisi(r.richieste).value(0).testo;
        EXPECT_TRUE(detto.contains("Nulla è stato salvato")) << detto.toStdString();
    }
    EXPECT_GE(t.elapsed(), Connessioni::AttesaBloccoSQLite * 1000 - 1000);
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Consulenza");
    Sql::esegui(db, "ROLLBACK");
    Connessioni::chiudi(altra);
    {
        RisposteProva r;
        clicStrumento(f, 3);
        nessunMessaggio(r.richieste);
    }
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDAnagrafica = 1"), 1);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows"), 1);
}

INSTANTIATE_TEST_SUITE_P(Finestre, FileOccupato,
                         ::testing::Combine(::testing::Values(Motore::SQLite),
                                            ::testing::Values(finestreFatture().front())),
                         nomeProvaFatture);

INSTANTIATE_TEST_SUITE_P(Finestre, DiscoPieno,
                         ::testing::Combine(::testing::Values(Motore::SQLite),
                                            ::testing::Values(finestreFatture().front())),
                         nomeProvaFatture);
