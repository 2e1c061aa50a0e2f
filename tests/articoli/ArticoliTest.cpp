/*
 * Drives the item and service windows (AnagraficaArticoli, AnagraficaServizi, FinestraArticolo by
 * profile) and the classification window SpecificheArticolo the way a user would, then checks the
 * database with valore, conta and numero. The helpers type into boxes and grid cells through key
 * events, answer lookups by pressing Return on their first row, and add or remove grid rows
 * through the toolbars' first and second tools. Across the tests, premi index 0 starts a new
 * record, 1 edits, 2 deletes, 3 saves and 4 cancels, with inModifica showing the mode.
 * RisposteProva records the messages a window raises and answers them in order. Price-list and
 * classification windows are opened by name through RegistroFinestre, so the fixture registers its
 * own entries before each test and clears them after it.
 */
#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "Connessioni.h"
#include "CreazioneDatabase.h"
#include "Browser.h"
#include "Caselle.h"
#include "FinestraArticolo.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "PosizioneFinestra.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "SpecificheArticolo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <tuple>

namespace {

using Tipo = Messaggi::Tipo;

// The main window's item list row, as it opens an item.
const char* RigaArticolo =
    "SELECT "
    "CodArt,Descrizione,CodUnMisBase,CodUnMisVend,FattoreConversione,CodIVA,Lotto,NoMovMag,CodCategoria,"
    "CodClasse,CodFamiglia,CodNatura,IncTrasp,DescrizioneAgg,CostoStandard,IDFornitore,FuoriProduzione,"
    "TipoArticoloProduzione,PrezzoVendita,Ubicazione,Versione FROM MAG_AnagArticoli WHERE CodArt = :ID";
// The shorter row a service window is loaded from; apri chooses between this and RigaArticolo by
// profile, binding :ID to the code.
const char* RigaServizio =
    "SELECT CodArt, Descrizione, CodUnMisBase,CodIVA,CodCategoria,IncTrasp,PrezzoVendita,"
    "costoStandard, DescrizioneAgg,Versione FROM MAG_AnagArticoli WHERE CodArt = :ID";

// A stand-in for the price-list window: records the list it was opened on.
class ListiniProva : public FinestraRecord {
public:
    // Registered as "Listini" so the item window's price-list command opens this class;
    // LOADxLettura receives the chosen list's row, and the test reads CodListino back from aperto.
    explicit ListiniProva(QN7Form& f) : FinestraRecord(f, "Listini") {}
    void LOADxLettura(RecordsetPtr RS) override { aperto = RS->testo("CodListino"); }
    void SalvaDati(RecordsetPtr, RecordsetPtr) override {}
    QString aperto;
};

class ProvaArticoli : public ProvaFinestre {
protected:
    void SetUp() override {
        ProvaFinestre::SetUp();
        // Registered after the base SetUp so windows the item window opens by these names are
        // built from these factories.
        RegistroFinestre::registra("SpecificheArticolo", [] { return new SpecificheArticolo(objForm()); });
        RegistroFinestre::registra("Listini", [] { return new ListiniProva(objForm()); });
    }
    void TearDown() override {
        // The registry is cleared, windows queued for deletion are destroyed, and the modal answer
        // is reset, in that order, so nothing from this test opens, answers or lingers in the
        // next.
        RegistroFinestre::azzera();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Browser::impostaAzioneModale({});
        ProvaFinestre::TearDown();
    }

    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // The query must name its column V, as every caller does with "AS V".
    double numero(const QString& s) { return form.GetValore(s, "V").toDouble(); }

    // The lookup data the item's codes are picked from, one row each.
    void tabelleBase() {
        sql("INSERT INTO MAG_UnitaMisura (CodUnMis, Descrizione) VALUES ('PZ', 'Pezzi')");
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
        sql("INSERT INTO Mag_CategorieMerceologiche (CodCatMerc, Descrizione) VALUES ('C1', 'Ferramenta')");
        sql("INSERT INTO MAG_Famiglie (CodFamiglia, Descrizione) VALUES ('F1', 'Viti')");
        sql("INSERT INTO MAG_ClasseArticoli (CodClasse, Descrizione) VALUES ('K1', 'Classe A')");
        sql("INSERT INTO MAG_NaturaArticoli (CodNatura, Descrizione) VALUES ('N1', 'Acquistato')");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore, FineValidita) VALUES (7, "
            "'Bulloni Spa', 1, 0)");
    }
    void articolo(const QString& cod, int tipo = 1) {
        // Each item gets the description "Voce " plus its code; tipo 1 is an item and 2 a service,
        // as the service tests store it.
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES (:c, :t, :d)",
            {{"c", cod}, {"t", tipo}, {"d", "Voce " + cod}});
    }

    static void apri(FinestraArticolo& f, const QString& cod) {
        // ID is set before loading so the window knows which record the row belongs to.
        f.ID = cod;
        objForm().RSxModifica(
            &f, f.profilo() == FinestraArticolo::Profilo::Articolo ? RigaArticolo : RigaServizio,
            {{"ID", cod}});
    }
    // Types into a box as a user does and leaves it.
    static void scrivi(QLineEdit* c, const QString& testo) {
        // Selecting all and pressing Delete clears the old text through key events, so the
        // window's own input handling sees every change.
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Delete);
        QTest::keyClicks(c, testo);
        // Emitted by hand because the box never loses focus in the test, and leaving the box is
        // what triggers the window's checks and formatting.
        emit c->editingFinished();
    }
    // Picks the first row of a lookup.
    static void scegli(QPushButton* pulsante) {
        // The action is stored, not one-shot: every Browser opened modally until TearDown gets
        // Return on its grid, which picks its current, first row.
        Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
        pulsante->click();
    }
    static void aggiungiRiga(QWidget& f, const char* barra) {
        // Tool 0 adds a row; the tests use Tools(1) to remove the current one.
        f.findChild<ActiveBar*>(barra)->Tools(0).trigger();
    }
    // Types into a grid cell: the first key opens the editor, Enter ends it.
    static void scriviCella(FlexGrid* g, int riga, int col, const QString& testo) {
        // The grid's tab in front, as the user sees it.
        g->window()->show();
        // Every tab widget above the grid shows the tab that holds it, since the editor search
        // below keeps only visible editors.
        for (QWidget* w = g->parentWidget(); w; w = w->parentWidget())
            if (auto* schede = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < schede->count(); ++i)
                    if (schede->widget(i)->isAncestorOf(g))
                        schede->setCurrentIndex(i);
        g->setRow(riga);
        g->setCol(col);
        // The first character, sent as a Latin-1 key, both opens the cell editor and becomes its
        // first letter; the rest is typed into the editor.
        QTest::keyClick(g, testo.at(0).toLatin1());
        QLineEdit* editor = nullptr;
        // When several line edits are visible, the last one found is used.
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        // A failed ASSERT returns from this helper only, so the calling test goes on.
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, testo.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // Events posted by ending the edit, such as a duplicate check and its message, are run
        // before the caller looks at the grid.
        QCoreApplication::processEvents();
    }
    static void scriviCodice(FlexGrid* g, int riga, const QString& testo) {
        // The code is typed into the grid's last column.
        scriviCella(g, riga, g->Cols() - 1, testo);
    }
    static QString motivi(const RisposteProva& r) {
        // The text of the first message, or empty when none was raised.
        return r.richieste.isEmpty() ? QString() : r.richieste[0].testo;
    }
};

TEST_P(ProvaArticoli, ArticoloCompletoSalvatoERiletto) {
    tabelleBase();
    AnagraficaArticoli f(objForm());
    premi(f, 0);
    ASSERT_TRUE(f.inModifica());
    // The code box's limit follows the company parameter LUNCODICEARTICOLO, 25 on a fresh
    // database.
    EXPECT_EQ(Caselle::limiteTesto(f.Text1), 25) << "from LUNCODICEARTICOLO";
    // A new record shows "00,00 €" here, while a value typed and left shows as "€ 01,50"; the test
    // checks both formats.
    EXPECT_EQ(f.Text9->text(), "00,00 €");
    scrivi(f.Text1, "ART1");
    scrivi(f.Text2, "Vite 4x20");
    // Each of the eight lookup buttons picks the first row of its table, so the description boxes
    // below get the one row that tabelleBase wrote.
    for (QPushButton* b :
         {f.Command1, f.Command2, f.Command3, f.Command4, f.Command5, f.Command6, f.Command7, f.Command8})
        scegli(b);
    EXPECT_EQ(f.Text4->text(), "Pezzi");
    EXPECT_EQ(f.Text6->text(), "Ordinaria");
    EXPECT_EQ(f.Text8->text(), "Ferramenta");
    EXPECT_EQ(f.Text20->text(), "Bulloni Spa");
    EXPECT_EQ(f.Text25->text(), "Classe A");
    EXPECT_EQ(f.Text27->text(), "Viti");
    EXPECT_EQ(f.Text29->text(), "Acquistato");
    EXPECT_EQ(f.Text31->text(), "Pezzi");
    // Decimals are typed with a comma; 0,5 is stored as the conversion factor 0.5.
    scrivi(f.Text32, "0,5");
    scrivi(f.Text9, "1,5");
    EXPECT_EQ(f.Text9->text(), "€ 01,50");
    scrivi(f.Text23, "10");
    scrivi(f.Text19, "abc");
    // The same box then takes a real value, 7,25, which is stored as the standard cost.
    EXPECT_EQ(f.Text19->text(), "€ 00,00") << "a text that is no number becomes 0";
    scrivi(f.Text19, "7,25");
    scrivi(f.Text22, "Scaffale 3");
    f.Text15->setPlainText("Riga uno\nRiga due");
    f.Check1->click();
    f.Check3->click();
    f.Check4->click();
    // ActiveBar22 adds rows to the equivalent-codes grid Fg1, and ActiveBar24 to the barcode grid
    // Fg2.
    aggiungiRiga(f, "ActiveBar22");
    scriviCodice(f.Fg1, 1, "EQ-1");
    aggiungiRiga(f, "ActiveBar24");
    scriviCodice(f.Fg2, 1, "8001234");
    // Grid rows are written only when the record is saved.
    EXPECT_EQ(conta("SELECT CodArt FROM Mag_BarCodeArticoli"), 0) << "rows wait for the save";

    premi(f, 3);
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(f.ID.toString(), "ART1");
    // Saving refreshed the main list at least once.
    EXPECT_GT(aggiornamentiLista, 0);
    const auto c = [&](const char* col) {
        return valore(QString("SELECT %1 FROM MAG_AnagArticoli WHERE CodArt = 'ART1'").arg(col));
    };
    // Text values as stored; only Check2 was left unclicked, and NoMovMag is the one flag stored
    // as 0.
    const std::pair<const char*, const char*> attesi[] = {{"TipoArticolo", "1"},
                                                          {"Descrizione", "Vite 4x20"},
                                                          {"CodUnMisBase", "PZ"},
                                                          {"CodIVA", "22"},
                                                          {"CodCategoria", "C1"},
                                                          {"CodFamiglia", "F1"},
                                                          {"CodClasse", "K1"},
                                                          {"CodNatura", "N1"},
                                                          {"Ubicazione", "Scaffale 3"},
                                                          {"CodUnMisVend", "PZ"},
                                                          {"IDFornitore", "7"},
                                                          {"Lotto", "1"},
                                                          {"NoMovMag", "0"},
                                                          {"FuoriProduzione", "1"},
                                                          {"TipoArticoloProduzione", "1"},
                                                          {"DescrizioneAgg", "Riga uno\nRiga due"}};
    for (const auto& [col, v] : attesi)
        EXPECT_EQ(c(col), v) << col;
    // Amounts are compared as doubles: 1,5 typed into Text9 is stored as IncTrasp, 10 as
    // PrezzoVendita and 7,25 as CostoStandard.
    const std::pair<const char*, double> importi[] = {
        {"IncTrasp", 1.5}, {"PrezzoVendita", 10}, {"CostoStandard", 7.25}, {"FattoreConversione", 0.5}};
    for (const auto& [col, v] : importi)
        EXPECT_DOUBLE_EQ(
            numero(QString("SELECT %1 AS V FROM MAG_AnagArticoli WHERE CodArt = 'ART1'").arg(col)), v)
            << col;
    EXPECT_EQ(valore("SELECT CodArt FROM Mag_ArticoliEquivalenti WHERE CodArtEquiv = 'EQ-1'"), "ART1");
    EXPECT_EQ(valore("SELECT CodArt FROM Mag_BarCodeArticoli WHERE TextCode = '8001234'"), "ART1");
    // The rows were typed while the record still carried the new-record code "@#§"; none of them
    // may be stored under it.
    EXPECT_EQ(conta("SELECT CodArt FROM Mag_BarCodeArticoli WHERE CodArt = '@#§'") +
                  conta("SELECT CodArt FROM Mag_ArticoliEquivalenti WHERE CodArt = '@#§'"),
              0);

    // Read back in a fresh window, as the main window opens it.
    AnagraficaArticoli g(objForm());
    apri(g, "ART1");
    EXPECT_EQ(g.Text1->text(), "ART1");
    EXPECT_EQ(g.Text2->text(), "Vite 4x20");
    EXPECT_EQ(g.Text3->text(), "PZ");
    EXPECT_EQ(g.Text4->text(), "Pezzi");
    EXPECT_EQ(g.Text21->text(), "7");
    EXPECT_EQ(g.Text20->text(), "Bulloni Spa");
    EXPECT_EQ(g.Text30->text(), "PZ");
    EXPECT_EQ(g.Text32->text(), "0,5") << "the factor survives the sales unit being filled";
    EXPECT_EQ(g.Text9->text(), "€ 01,50");
    EXPECT_EQ(g.Text23->text(), "€ 10,00");
    EXPECT_EQ(g.Text19->text(), "€ 07,25");
    EXPECT_EQ(g.Text15->toPlainText(), "Riga uno\nRiga due");
    EXPECT_TRUE(g.Check1->isChecked());
    EXPECT_FALSE(g.Check2->isChecked());
    EXPECT_TRUE(g.Check3->isChecked());
    EXPECT_TRUE(g.Check4->isChecked());
    // One header row plus the single stored code.
    ASSERT_EQ(g.Fg1->Rows(), 2);
    EXPECT_EQ(g.Fg1->TextMatrix(1, g.Fg1->ColIndex("Codici Equivalenti")), "EQ-1");
    EXPECT_TRUE(g.Fg1->ColHidden(g.Fg1->ColIndex("CodArt")));
    ASSERT_EQ(g.Fg2->Rows(), 2);
    EXPECT_EQ(g.Fg2->TextMatrix(1, g.Fg2->ColIndex("Codici BarCode")), "8001234");
    // In browse mode the grid takes no edits.
    EXPECT_EQ(g.Fg1->Editable(), FlexGrid::flexEDNone);
    // With no stock movements the quantity is 0 and the unit value box stays empty.
    EXPECT_EQ(g.Text10->text(), "0") << "no movements: nothing in stock";
    EXPECT_EQ(g.Text11->text(), "");

    // Emptying the supplier keeps the one stored; choosing another sales unit empties the factor.
    premi(g, 1);
    // Clearing the supplier code also clears its name, yet the save below keeps IDFornitore 7.
    QTest::keyClick(g.Text21, Qt::Key_Backspace);
    EXPECT_EQ(g.Text21->text(), "");
    EXPECT_EQ(g.Text20->text(), "");
    // Clearing the sales unit clears the factor, which is then stored as 0 with an empty unit.
    QTest::keyClick(g.Text30, Qt::Key_Backspace);
    EXPECT_EQ(g.Text32->text(), "");
    premi(g, 3);
    EXPECT_EQ(c("IDFornitore"), "7");
    EXPECT_EQ(c("CodUnMisVend"), "");
    EXPECT_DOUBLE_EQ(numero("SELECT FattoreConversione AS V FROM MAG_AnagArticoli WHERE CodArt = 'ART1'"), 0);
}

TEST_P(ProvaArticoli, SalvataggioFallitoNonScriveNulla) {
    // The same equivalent code twice in one edit passes the typing check but not the table:
    // neither the item nor any row is stored, and the window keeps what was typed.
    AnagraficaArticoli f(objForm());
    premi(f, 0);
    scrivi(f.Text1, "NUOVO");
    scrivi(f.Text2, "Articolo nuovo");
    aggiungiRiga(f, "ActiveBar24");
    scriviCodice(f.Fg2, 1, "123");
    aggiungiRiga(f, "ActiveBar22");
    scriviCodice(f.Fg1, 1, "DOPPIO");
    aggiungiRiga(f, "ActiveBar22");
    scriviCodice(f.Fg1, 2, "DOPPIO");
    {
        // The one error message is answered with OK; its text names SalvaDati, so the failure came
        // from the save itself and not from the typing checks.
        RisposteProva r({Messaggi::OK});
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_TRUE(r.richieste[0].testo.contains("in procedure SalvaDati"))
            << r.richieste[0].testo.toStdString();
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.Text1->text(), "NUOVO");
    // After the failure the window still carries the new-record code, so the next save is again an
    // insert.
    EXPECT_EQ(f.ID.toString(), FinestraRecord::NuovoCodice());
    // Nothing in the three tables shows the item and its rows are written as one unit.
    EXPECT_EQ(conta("SELECT CodArt FROM MAG_AnagArticoli"), 0);
    EXPECT_EQ(conta("SELECT CodArt FROM Mag_ArticoliEquivalenti"), 0);
    EXPECT_EQ(conta("SELECT CodArt FROM Mag_BarCodeArticoli"), 0);

    // One of the two removed: everything lands together.
    f.Fg1->setRow(2);
    f.findChild<ActiveBar*>("ActiveBar22")->Tools(1).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 2);
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT CodArt FROM Mag_ArticoliEquivalenti WHERE CodArtEquiv = 'DOPPIO'"), "NUOVO");
    EXPECT_EQ(valore("SELECT CodArt FROM Mag_BarCodeArticoli WHERE TextCode = '123'"), "NUOVO");
}

TEST_P(ProvaArticoli, CodiciGiaUsatiRifiutatiIlProprioAccettato) {
    articolo("A");
    articolo("B");
    // Items A and B each own one barcode and one equivalent code; each case opens B.
    sql("INSERT INTO Mag_BarCodeArticoli (CodArt, TextCode) VALUES ('A', '111'), ('B', '222')");
    sql("INSERT INTO Mag_ArticoliEquivalenti (CodArt, CodArtEquiv) VALUES ('A', 'EQA'), ('B', 'EQB')");
    struct Caso {
        const char* griglia;
        const char* barra;
        const char* altrui;
        const char* proprio;
        const char* titolo;
        const char* testo;
    };
    const Caso casi[] = {
        {"Fg2", "ActiveBar24", "111", "222", "Codici BarCode",
         "Il codice BarCode inserito esiste già. Inserirne uno diverso"},
        {"Fg1", "ActiveBar22", "eqa", "EQB", "Codici Equivalenti",
         "Il codice equivalente inserito esiste già. Inserirne uno diverso"},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.griglia);
        AnagraficaArticoli f(objForm());
        apri(f, "B");
        premi(f, 1);
        auto* g = f.findChild<FlexGrid*>(k.griglia);
        // Another item's code, in any case: refused and the row removed.
        aggiungiRiga(f, k.barra);
        // Header, B's stored row and the new empty row.
        ASSERT_EQ(g->Rows(), 3);
        {
            RisposteProva r;
            // A code owned by A is refused, for equivalents even in lower case ("eqa" against
            // "EQA"), and the refusal message is a Box with the grid's title.
            scriviCodice(g, 2, k.altrui);
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].tipo, Tipo::Box);
            EXPECT_EQ(r.richieste[0].titolo, k.titolo);
            EXPECT_EQ(r.richieste[0].intestazione, "Codice esistente:");
            EXPECT_EQ(r.richieste[0].testo, k.testo);
        }
        // The refused row is removed, leaving the header and B's row.
        EXPECT_EQ(g->Rows(), 2);
        // The item's own stored code typed again in its row: no duplicate of itself.
        {
            RisposteProva r;
            // B's own code, typed again in its own row, is not counted as a duplicate of itself.
            scriviCodice(g, 1, k.proprio);
            EXPECT_TRUE(r.richieste.isEmpty());
        }
        ASSERT_EQ(g->Rows(), 2);
        premi(f, 3);
        EXPECT_FALSE(f.inModifica());
    }
    EXPECT_EQ(valore("SELECT CodArt FROM Mag_BarCodeArticoli WHERE TextCode = '222'"), "B");
    EXPECT_EQ(valore("SELECT CodArt FROM Mag_ArticoliEquivalenti WHERE CodArtEquiv = 'EQB'"), "B");
    // Saving after the refusals neither added nor moved any code.
    EXPECT_EQ(conta("SELECT CodArt FROM Mag_BarCodeArticoli"), 2);
    EXPECT_EQ(conta("SELECT CodArt FROM Mag_ArticoliEquivalenti"), 2);

    // A barcode takes at most LUNCODICEARTICOLO characters; equivalent codes have no limit.
    sql("UPDATE TAB_ParametriAzienda SET LUNCODICEARTICOLO = '4'");
    AnagraficaArticoli f(objForm());
    apri(f, "B");
    premi(f, 1);
    scriviCodice(f.Fg2, 1, "123456");
    EXPECT_EQ(f.Fg2->TextMatrix(1, 1), "1234");
    scriviCodice(f.Fg1, 1, "EQUIVALENTE");
    EXPECT_EQ(f.Fg1->TextMatrix(1, 1), "EQUIVALENTE");
    RisposteProva r({Messaggi::OK});
    // Cancelling, with its message answered OK, stores neither change: B keeps barcode '222'.
    premi(f, 4);
    EXPECT_EQ(valore("SELECT CodArt FROM Mag_BarCodeArticoli WHERE TextCode = '222'"), "B");
}

TEST_P(ProvaArticoli, RiepilogoConQuantitaZero) {
    articolo("ART");
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore) VALUES (3, 'Primo Fornitore', "
        "1)");
    const struct {
        int id;
        const char* causale;
        QDate data;
        QVariant anagrafica;
        double qta;
        double importo;
    } movimenti[] = {
        {1, "ACQ", QDate(2024, 1, 10), 3, 10, 25},
        {2, "CAR", QDate(2024, 2, 1), QVariant(), 0, 5}, // the latest load, quantity 0, no party
        {3, "VEND", QDate(2024, 3, 5), QVariant(), 4, 30},
        {4, "SCAR", QDate(2024, 3, 1), QVariant(), 1, 0},
    };
    for (const auto& m : movimenti) {
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, IDAnagrafica) VALUES (:id, :c, :d, :a)",
            {{"id", m.id}, {"c", m.causale}, {"d", m.data}, {"a", m.anagrafica}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) VALUES (:id, 1, 'ART', :q, :i)",
            {{"id", m.id}, {"q", m.qta}, {"i", m.importo}});
    }
    // A sales row of 5 with 2 invoiced and a purchase row of 8 with none invoiced; the expected 3
    // and 8 below match 5 - 2 and 8 - 0.
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento) VALUES (1, 2)");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, CodArt, Qta, QtaFatturata) VALUES (1, 1, 'ART', 5, 2)");
    sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento) VALUES (1, 11)");
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, CodArt, Qta, QtaFatturata) VALUES (1, 1, 'ART', 8, 0)");

    AnagraficaArticoli f(objForm());
    apri(f, "ART");
    ASSERT_EQ(f.Text1->text(), "ART") << "the item loads";
    EXPECT_EQ(f.Text10->text(), "5");
    EXPECT_EQ(f.Text10->palette().color(QPalette::Text), QColor(0, 192, 0));
    // The latest load by date is the CAR of 01/02/2024, whose quantity is 0, so no unit value is
    // shown rather than dividing by zero.
    EXPECT_EQ(f.Text11->text(), "") << "the latest load has quantity 0: no unit value";
    // The latest sale, VEND of 05/03/2024, gives 30 / 4 = 7,50; the SCAR of 01/03/2024 is not
    // taken as the latest sale.
    EXPECT_EQ(f.Text12->text(), "€ 07,50");
    EXPECT_EQ(f.Text13->text(), "01/02/2024");
    EXPECT_EQ(f.Text14->text(), "05/03/2024");
    // The supplier comes from the latest load that names a party, the ACQ of party 3, since the
    // CAR names none.
    EXPECT_EQ(f.Text16->text(), "Primo Fornitore") << "the latest load with a party";
    EXPECT_EQ(f.Text17->text(), "3");
    EXPECT_EQ(f.Text18->text(), "8");

    // A second load on the latest load's date wins by its higher IDMovMag; a later load of
    // another item counts for nothing.
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore) VALUES (4, 'Secondo Fornitore', "
        "1)");
    for (const auto& [id, codArt, data] : {std::tuple{5, "ART", QDate(2024, 2, 1)},
                                           std::tuple{6, "ALTRO", QDate(2024, 12, 1)}}) {
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, IDAnagrafica) VALUES (:id, 'ACQ', :d, 4)",
            {{"id", id}, {"d", data}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) VALUES (:id, 1, :c, 2, 9)",
            {{"id", id}, {"c", codArt}});
    }
    apri(f, "ART");
    // Load 5 on 01/02/2024 ties with load 2 on the date and wins by its higher key: 9 / 2 = 4,50
    // from party 4.
    EXPECT_EQ(f.Text11->text(), "€ 04,50");
    EXPECT_EQ(f.Text13->text(), "01/02/2024");
    EXPECT_EQ(f.Text16->text(), "Secondo Fornitore");

    // The dates decide, not the order of the keys nor of the writes: the first load given a later
    // date afterwards, then a load whose row was written before its head.
    sql("UPDATE MAG_Head SET DataDoc = :d WHERE IDMovMag = 1", {{"d", QDate(2024, 2, 15)}});
    apri(f, "ART");
    // Load 1 moved to 15/02/2024 becomes the latest: 25 / 10 = 2,50 from party 3.
    EXPECT_EQ(f.Text11->text(), "€ 02,50");
    EXPECT_EQ(f.Text13->text(), "15/02/2024");
    EXPECT_EQ(f.Text16->text(), "Primo Fornitore");
    // The row is written before its head, and the CPF load still counts: 12 / 4 = 3,00 on
    // 20/02/2024.
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) VALUES (7, 1, 'ART', 4, 12)");
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, IDAnagrafica) VALUES (7, 'CPF', :d, 4)",
        {{"d", QDate(2024, 2, 20)}});
    apri(f, "ART");
    EXPECT_EQ(f.Text11->text(), "€ 03,00");
    EXPECT_EQ(f.Text13->text(), "20/02/2024");
    EXPECT_EQ(f.Text16->text(), "Secondo Fornitore");
    // Load 1's date is put back and loads 5 and 7 are removed, restoring the first state before
    // the stock check.
    sql("UPDATE MAG_Head SET DataDoc = :d WHERE IDMovMag = 1", {{"d", QDate(2024, 1, 10)}});
    sql("DELETE FROM MAG_Rows WHERE IDMovMag >= 5");
    sql("DELETE FROM MAG_Head WHERE IDMovMag >= 5");

    // Unloads beyond the loads: negative, in red.
    sql("UPDATE MAG_Rows SET Qta = 40 WHERE IDMovMag = 3");
    apri(f, "ART");
    EXPECT_EQ(f.Text10->text(), "-31");
    EXPECT_EQ(f.Text10->palette().color(QPalette::Text), QColor(255, 0, 0));
}

// An older company whose stock rows have not all had their movement's date filled yet (a login cut
// off mid-fill, or rows an earlier version wrote since) shows the summary it shows once filled.
TEST_P(ProvaArticoli, RiepilogoConRigheSenzaDataDelMovimento) {
    articolo("ART");
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore) VALUES (3, 'Primo Fornitore', 1)");
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore) VALUES (4, 'Secondo Fornitore', 1)");
    // Keys and dates in different orders: the latest load (3) has neither the highest key nor the
    // first row written; the latest sale (5) is older than a load.
    const struct {
        int id;
        const char* causale;
        QDate data;
        int anagrafica;
        double importo;
    } movimenti[] = {
        {1, "ACQ", QDate(2024, 1, 10), 3, 20}, {3, "CAR", QDate(2024, 3, 1), 4, 12},
        {4, "ACQ", QDate(2024, 2, 1), 3, 30},  {5, "VEND", QDate(2024, 1, 20), 3, 16},
        {6, "VEND", QDate(2023, 12, 1), 3, 8},
    };
    for (const auto& m : movimenti) {
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, IDAnagrafica) VALUES (:id, :c, :d, :a)",
            {{"id", m.id}, {"c", m.causale}, {"d", m.data}, {"a", m.anagrafica}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) VALUES (:id, 1, 'ART', 4, :i)",
            {{"id", m.id}, {"i", m.importo}});
    }
    // Kept so the later update runs can reach the same database.
    const ParametriConnessione p = form.parametri();
    const struct {
        const char* caso;
        const char* senzaData; // the movements whose rows are left without the date
    } casi[] = {
        {"all filled", ""},
        {"the latest load and sale unfilled", "3, 5"},
        {"all but the latest load and sale unfilled", "1, 4, 6"},
        {"an older load unfilled", "4"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // DataMov is first copied from each row's head, then cleared for the case's movements, so
        // every case starts from filled rows.
        sql("UPDATE MAG_Rows SET DataMov = (SELECT h.DataDoc FROM MAG_Head h WHERE h.IDMovMag = MAG_Rows.IDMovMag)");
        if (*c.senzaData)
            sql(QStringLiteral("UPDATE MAG_Rows SET DataMov = NULL WHERE IDMovMag IN (%1)").arg(QLatin1String(c.senzaData)));
        AnagraficaArticoli f(objForm());
        apri(f, "ART");
        ASSERT_EQ(f.Text1->text(), "ART");
        EXPECT_EQ(f.Text11->text(), "€ 03,00");
        EXPECT_EQ(f.Text12->text(), "€ 04,00");
        EXPECT_EQ(f.Text13->text(), "01/03/2024");
        EXPECT_EQ(f.Text14->text(), "20/01/2024");
        EXPECT_EQ(f.Text16->text(), "Secondo Fornitore");
    }
    // The login that adds the column is cut off before its filling: every row without the date.
    comeVersionePrecedente(Connessioni::apri(p));
    // With a zero duration, the rows stay without a date afterwards, as the count of five checks.
    CreazioneDatabase::aggiorna(p, std::chrono::milliseconds(0));
    EXPECT_EQ(numero("SELECT COUNT(*) AS V FROM MAG_Rows WHERE DataMov IS NULL"), 5);
    AnagraficaArticoli f(objForm());
    apri(f, "ART");
    EXPECT_EQ(f.Text11->text(), "€ 03,00");
    EXPECT_EQ(f.Text13->text(), "01/03/2024");
    EXPECT_EQ(f.Text14->text(), "20/01/2024");
    EXPECT_EQ(f.Text16->text(), "Secondo Fornitore");
    // A later login fills them, and the summary stays.
    CreazioneDatabase::aggiorna(p);
    EXPECT_EQ(numero("SELECT COUNT(*) AS V FROM MAG_Rows WHERE DataMov IS NULL"), 0);
    apri(f, "ART");
    EXPECT_EQ(f.Text11->text(), "€ 03,00");
    EXPECT_EQ(f.Text16->text(), "Secondo Fornitore");
}

// "Ultimo Fornitore" is the party of the item's latest load ("ACQ", "CAR", "CPF") that names one,
// however many newer rows name none: in every state an older company's rows can be in (worked out,
// not worked out yet, without the movement's date), and after a head changes its party or reason.
TEST_P(ProvaArticoli, UltimoFornitoreTraRigheCheNonNeHanno) {
    articolo("ART");
    articolo("ALTRO");
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore) VALUES (3, 'Primo Fornitore', "
        "1)");
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (8, 'Cliente Spa', 1)");
    struct Movimento {
        int id;
        const char* causale;
        QDate data;
        QVariant anagrafica;
        const char* codArt;
    };
    // A null party, used for loads that name nobody.
    const QVariant nessuno;
    // Newer than anything else: a load from a supplier of another item, sales to a customer, loads
    // and a production load without a party, a load naming no existing party.
    const Movimento recenti[] = {
        {10, "ACQ", QDate(2024, 6, 1), 3, "ALTRO"},     {11, "VEND", QDate(2024, 5, 1), 8, "ART"},
        {12, "CAR", QDate(2024, 5, 2), nessuno, "ART"}, {13, "CPF", QDate(2024, 4, 1), nessuno, "ART"},
        {14, "SCON", QDate(2024, 6, 2), 8, "ART"},      {15, "CAR", QDate(2024, 3, 1), 99, "ART"},
    };
    const Movimento vecchio{1, "ACQ", QDate(2022, 1, 10), 3, "ART"};
    // The head and its single row are written together, two units at 10 for the given item.
    const auto scrivi = [this](const Movimento& m) {
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, IDAnagrafica) VALUES (:id, :c, :d, :a)",
            {{"id", m.id}, {"c", m.causale}, {"d", m.data}, {"a", m.anagrafica}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) VALUES (:id, 1, :art, 2, 10)",
            {{"id", m.id}, {"art", m.codArt}});
    };
    for (const Movimento& m : recenti)
        scrivi(m);
    AnagraficaArticoli f(objForm());
    const auto fornitore = [&] {
        apri(f, "ART");
        return f.Text16->text();
    };
    const struct {
        const char* stato;
        const char* righe; // run on the stock rows before the window opens
    } stati[] = {
        {"worked out", ""},
        {"load marks not worked out yet", "UPDATE MAG_Rows SET CaricoFornitore = NULL"},
        {"neither date nor mark", "UPDATE MAG_Rows SET CaricoFornitore = NULL, DataMov = NULL"},
    };
    // DataMov and the CaricoFornitore mark are recomputed from each head: 1 for an ACQ, CAR or CPF
    // load that names a party, else 0.
    const auto ripristina = [this] {
        sql("UPDATE MAG_Rows SET DataMov = (SELECT h.DataDoc FROM MAG_Head h WHERE h.IDMovMag = "
            "MAG_Rows.IDMovMag), "
            "CaricoFornitore = (SELECT CASE WHEN h.CodCausale IN ('ACQ','CAR','CPF') AND h.IDAnagrafica IS "
            "NOT NULL "
            "THEN 1 ELSE 0 END FROM MAG_Head h WHERE h.IDMovMag = MAG_Rows.IDMovMag)");
    };
    for (const auto& s : stati) {
        SCOPED_TRACE(s.stato);
        ripristina();
        // Each state starts from recomputed rows, then loses the mark, or both the mark and the
        // date, as its statement says.
        if (*s.righe)
            sql(s.righe);
        // Even with the load naming party 99 present, no supplier name is shown.
        EXPECT_EQ(fornitore(), "") << "never bought from a supplier";
        EXPECT_EQ(f.Text13->text(), "02/05/2024") << "its latest load all the same";
    }
    // The only load from a supplier is the oldest row of the item.
    scrivi(vecchio);
    for (const auto& s : stati) {
        SCOPED_TRACE(s.stato);
        ripristina();
        if (*s.righe)
            sql(s.righe);
        // The 2022 load of party 3 is found under every newer row without a usable party,
        // including party 99's load of 2024.
        EXPECT_EQ(fornitore(), "Primo Fornitore") << "the supplier only on an old row";
    }
    ripristina();
    // Rows 10, 15 and 1 carry the mark; 14 is an SCON and so is not a load.
    EXPECT_EQ(numero("SELECT COUNT(*) AS V FROM MAG_Rows WHERE CaricoFornitore = 1"), 3);

    // A head given a party, or another reason, afterwards.
    sql("UPDATE MAG_Head SET IDAnagrafica = 8 WHERE IDMovMag = 12");
    EXPECT_EQ(fornitore(), "Cliente Spa") << "a newer load that now names a party";
    sql("UPDATE MAG_Head SET CodCausale = 'SCAR' WHERE IDMovMag = 12");
    EXPECT_EQ(fornitore(), "Primo Fornitore") << "no load any more";
    sql("UPDATE MAG_Head SET CodCausale = 'CAR', IDAnagrafica = NULL WHERE IDMovMag = 12");
    EXPECT_EQ(fornitore(), "Primo Fornitore");
    // A row written before its head.
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) VALUES (16, 1, 'ART', 1, 5)");
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, IDAnagrafica) VALUES (16, 'CPF', :d, 8)",
        {{"d", QDate(2023, 1, 1)}});
    EXPECT_EQ(fornitore(), "Cliente Spa");
}

TEST_P(ProvaArticoli, ControlliEdEliminazioneArticolo) {
    // An existing service SRV, so an item code is checked against services as well.
    articolo("SRV", 2);
    AnagraficaArticoli f(objForm());
    struct Caso {
        const char* codice;
        const char* descrizione;
        const char* unitaVendite;
        const char* fattore;
        const char* motivi;
    };
    sql("INSERT INTO MAG_UnitaMisura (CodUnMis, Descrizione) VALUES ('CF', 'Confezioni')");
    // Every reason is followed by "\r\n", and the first case shows two reasons joined in one
    // message.
    const Caso casi[] = {
        {"", "", "", "", "Necessario il Codice identificativo\r\nNecessaria la Descrizione\r\n"},
        {"A'B", "", "", "", "Il Codice identificativo non può contenere il carattere '\r\n"},
        // The new-record marker: stored as a code, the item could never be opened again.
        {"@#§", "Marcatore", "", "", "Il Codice identificativo non può essere @#§\r\n"},
        {"SRV", "Doppione", "", "", "Il codice articolo è già presente in anagrafica\r\n"},
        {"X1", "Con unita", "CF", "0", "Necessario Fattore di Conversione diverso da 0\r\n"},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.codice);
        premi(f, 0);
        scrivi(f.Text1, k.codice);
        scrivi(f.Text2, k.descrizione);
        // Only the last case picks a sales unit, the single row CF, then types factor "0".
        if (*k.unitaVendite) {
            scegli(f.Command8);
            scrivi(f.Text32, k.fattore);
        }
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Anagrafica Articoli");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        EXPECT_EQ(r.richieste[0].testo, k.motivi);
        // A refused save leaves the window in edit mode for the next case.
        EXPECT_TRUE(f.inModifica());
    }
    // "0,0" passes and stores 0.
    scrivi(f.Text32, "0,0");
    premi(f, 3);
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT CodUnMisVend FROM MAG_AnagArticoli WHERE CodArt = 'X1'"), "CF");

    // An item in a price list cannot be deleted; once free it can, and its codes stay.
    sql("INSERT INTO TAB_ListiniRows (CodListino, CodArt) VALUES ('L1', 'X1')");
    sql("INSERT INTO Mag_BarCodeArticoli (CodArt, TextCode) VALUES ('X1', '999')");
    {
        RisposteProva r({Messaggi::OK});
        // Two messages are raised: the test reads the refusal as the second, and OK answers them.
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 2);
        EXPECT_EQ(r.richieste[1].intestazione, "Non è possibile eliminare l'articolo:");
        EXPECT_EQ(r.richieste[1].testo,
                  "Risulta essere movimentato nel magazzino oppure utilizzato nei listini");
    }
    EXPECT_EQ(conta("SELECT CodArt FROM MAG_AnagArticoli WHERE CodArt = 'X1'"), 1);
    sql("DELETE FROM TAB_ListiniRows");
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        // Once the price-list row is gone, a single message is raised and the item is deleted, but
        // its barcode row stays.
        EXPECT_EQ(r.richieste.size(), 1);
    }
    EXPECT_EQ(conta("SELECT CodArt FROM MAG_AnagArticoli WHERE CodArt = 'X1'"), 0);
    EXPECT_EQ(conta("SELECT CodArt FROM Mag_BarCodeArticoli WHERE CodArt = 'X1'"), 1);
}

TEST_P(ProvaArticoli, ListiniEF4ApronoLeFinestreGiuste) {
    articolo("ART");
    // Of the lists, NUO has the latest UltVariazione and MAI has none.
    sql("INSERT INTO TAB_Listini (CodListino, UltVariazione) VALUES ('VEC', :a), ('NUO', :b), ('MAI', NULL)",
        {{"a", QDate(2023, 1, 1)}, {"b", QDate(2024, 6, 1)}});
    AnagraficaArticoli f(objForm());
    apri(f, "ART");
    premi(f, 21);
    auto* l = dynamic_cast<ListiniProva*>(RegistroFinestre::aperta("Listini"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->aperto, "NUO") << "the list changed most recently";

    // F4 works in edit mode and shows the classification window on the box's tab.
    QTest::keyClick(f.Text24, Qt::Key_F4);
    EXPECT_EQ(RegistroFinestre::aperta("SpecificheArticolo"), nullptr) << "browse mode";
    premi(f, 1);
    // Each box opens the classification window on its own tab: Text24 on 1, Text28 on 2, Text7 on
    // 3.
    const std::pair<QLineEdit*, int> schede[] = {{f.Text24, 1}, {f.Text28, 2}, {f.Text7, 3}};
    for (const auto& [casella, scheda] : schede) {
        QTest::keyClick(casella, Qt::Key_F4);
        auto* s = qobject_cast<SpecificheArticolo*>(RegistroFinestre::aperta("SpecificheArticolo"));
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->SSTab1->currentIndex(), scheda);
    }
    RisposteProva r({Messaggi::OK});
    // The edit is cancelled, answering its message with OK.
    premi(f, 4);
}

TEST_P(ProvaArticoli, ServizioScriveSoloLeSueColonne) {
    sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
    // The row also fills item-only columns, which the service window must leave as they are when
    // it saves.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, Lotto, NoMovMag, "
        "Ubicazione, "
        "FattoreConversione, CodFamiglia, FuoriProduzione, IDFornitore) VALUES ('S1', 2, 'Trasporto', '22', "
        "1, 1, "
        "'Magazzino', 2, 'F1', 1, 7)");
    AnagraficaServizi f(objForm());
    EXPECT_EQ(f.windowTitle(), "Anagrafica Servizi");
    EXPECT_EQ(f.findChild<QCheckBox*>(), nullptr) << "no stock fields";
    // The service toolbar has no tool 21, the price-list command.
    EXPECT_FALSE(f.ActiveBar21->esiste(21));
    apri(f, "S1");
    EXPECT_EQ(f.Text10->text(), "€ 00,00") << "a NULL price shows 0";
    premi(f, 1);
    scrivi(f.Text2, "Trasporto urgente");
    scrivi(f.Text10, "45");
    premi(f, 3);
    ASSERT_FALSE(f.inModifica());
    const auto c = [&](const char* cod, const char* col) {
        return valore(QString("SELECT %1 FROM MAG_AnagArticoli WHERE CodArt = '%2'").arg(col, cod));
    };
    EXPECT_EQ(c("S1", "Descrizione"), "Trasporto urgente");
    EXPECT_DOUBLE_EQ(numero("SELECT PrezzoVendita AS V FROM MAG_AnagArticoli WHERE CodArt = 'S1'"), 45);
    const std::pair<const char*, const char*> intatte[] = {
        {"Lotto", "1"},           {"NoMovMag", "1"},    {"Ubicazione", "Magazzino"}, {"CodFamiglia", "F1"},
        {"FuoriProduzione", "1"}, {"IDFornitore", "7"}, {"TipoArticolo", "2"}};
    for (const auto& [col, v] : intatte)
        EXPECT_EQ(c("S1", col), v) << col;
    EXPECT_DOUBLE_EQ(numero("SELECT FattoreConversione AS V FROM MAG_AnagArticoli WHERE CodArt = 'S1'"), 2);

    // A new service needs a VAT code; it is stored with its rows and no stock data.
    premi(f, 0);
    scrivi(f.Text1, "S2");
    scrivi(f.Text2, "Montaggio");
    aggiungiRiga(f, "ActiveBar24");
    scriviCodice(f.Fg2, 1, "555");
    {
        RisposteProva r;
        premi(f, 3);
        EXPECT_EQ(motivi(r), "Necessario il Codice IVA\r\n");
    }
    scegli(f.Command2);
    scrivi(f.Text10, "12,5");
    premi(f, 3);
    ASSERT_FALSE(f.inModifica());
    // Type 2 and FuoriProduzione 0, while the item-only columns stay NULL.
    EXPECT_EQ(c("S2", "TipoArticolo"), "2");
    EXPECT_EQ(c("S2", "CodIVA"), "22");
    EXPECT_EQ(c("S2", "FuoriProduzione"), "0") << "found by the article lookups";
    for (const char* col : {"Ubicazione", "FattoreConversione", "CodUnMisVend", "IDFornitore"})
        EXPECT_EQ(c("S2", col), "<null>") << col;
    EXPECT_DOUBLE_EQ(numero("SELECT PrezzoVendita AS V FROM MAG_AnagArticoli WHERE CodArt = 'S2'"), 12.5);
    EXPECT_EQ(valore("SELECT CodArt FROM Mag_BarCodeArticoli WHERE TextCode = '555'"), "S2");

    // Navigation stays among services.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES ('S15', 1, 'Un articolo')");
    apri(f, "S1");
    premi(f, 7);
    EXPECT_EQ(f.Text1->text(), "S2");
}

TEST_P(ProvaArticoli, SpecificheSalvaTutteLeTabelleONessuna) {
    sql("INSERT INTO MAG_Varianti (CodVariante, Descrizione) VALUES ('ROSSO', 'Rosso')");
    SpecificheArticolo s(objForm());
    EXPECT_EQ(s.windowTitle(), "Specifiche Articolo");
    EXPECT_EQ(s.SSTab1->count(), 5);
    EXPECT_EQ(s.SSTab1->tabText(3), "Categorie merceologiche");
    // The header plus the stored variant ROSSO.
    ASSERT_EQ(s.Fg5->Rows(), 2);
    EXPECT_FALSE(s.ActiveBar21->Tools(0).isEnabled());
    const char* barre[] = {"ActiveBar22", "ActiveBar24", "ActiveBar25", "ActiveBar26", "ActiveBar27"};
    FlexGrid* griglie[] = {s.Fg1, s.Fg2, s.Fg3, s.Fg4, s.Fg5};

    // Browse mode: the quick menus add nothing.
    aggiungiRiga(s, barre[0]);
    // In browse mode adding a row does nothing, so only the header remains.
    EXPECT_EQ(s.Fg1->Rows(), 1);

    // A new row in each table, saved together.
    premi(s, 1);
    ASSERT_TRUE(s.inModifica());
    for (int i = 0; i < 5; ++i) {
        aggiungiRiga(s, barre[i]);
        const int riga = griglie[i]->Rows() - 1;
        // Families and the other tables get "AB12X" and variants "BLUXX"; the variant row is the
        // third because ROSSO is already there.
        scriviCella(griglie[i], riga, 0, i == 4 ? "BLUXX" : "AB12X");
        scriviCella(griglie[i], riga, 1, "Descrizione di esempio lunga");
    }
    EXPECT_EQ(s.Fg1->TextMatrix(1, 0), "AB12") << "four characters for a family";
    EXPECT_EQ(s.Fg5->TextMatrix(2, 0), "BLUXX") << "five for a variant";
    // Descriptions are cut to 20 characters: "Descrizione di esemp".
    EXPECT_EQ(s.Fg1->TextMatrix(1, 1), "Descrizione di esemp");
    premi(s, 3);
    EXPECT_FALSE(s.inModifica());
    // After the save the grids are disabled again for browse mode.
    EXPECT_FALSE(s.Fg1->isEnabled());
    const char* tabelle[] = {"MAG_Famiglie", "MAG_ClasseArticoli", "MAG_NaturaArticoli",
                             "Mag_CategorieMerceologiche", "MAG_Varianti"};
    for (const char* t : tabelle)
        EXPECT_EQ(
            valore(QString("SELECT Descrizione FROM %1 WHERE Descrizione = 'Descrizione di esemp'").arg(t)),
            "Descrizione di esemp")
            << t;

    // A new family and a variant code already stored: refused by the table, nothing stored.
    premi(s, 1);
    aggiungiRiga(s, barre[0]);
    scriviCella(s.Fg1, 2, 0, "NEW");
    aggiungiRiga(s, barre[4]);
    // Lowercase "rosso" against the stored ROSSO passes the typing but is refused by the table at
    // save.
    scriviCella(s.Fg5, 3, 0, "rosso");
    {
        RisposteProva r;
        premi(s, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "SpecificheArticolo");
        EXPECT_EQ(r.richieste[0].intestazione, "Si è verificato il seguente errore:");
        // The error text ends with the hint to look for a repeated or existing value in the rows.
        EXPECT_TRUE(r.richieste[0].testo.endsWith("of Form Specifichearticolo.\r\n\r\nAccertarsi che nelle "
                                                  "righe non sia stato inserito un valore doppio "
                                                  "o già esistente."))
            << r.richieste[0].testo.toStdString();
    }
    EXPECT_TRUE(s.inModifica());
    EXPECT_EQ(s.Fg1->TextMatrix(2, 0), "NEW") << "what was typed stays";
    // The valid family is not stored either: the five tables are saved together or not at all.
    EXPECT_EQ(conta("SELECT CodFamiglia FROM MAG_Famiglie WHERE CodFamiglia = 'NEW'"), 0);
    EXPECT_EQ(conta("SELECT CodVariante FROM MAG_Varianti"), 2);

    // The duplicate removed: the family lands.
    s.Fg5->setRow(3);
    s.findChild<ActiveBar*>(barre[4])->Tools(1).trigger();
    premi(s, 3);
    EXPECT_FALSE(s.inModifica());
    EXPECT_EQ(conta("SELECT CodFamiglia FROM MAG_Famiglie WHERE CodFamiglia = 'NEW'"), 1);

    // "Annulla" drops what is pending.
    premi(s, 1);
    s.Fg2->setRow(1);
    // A stored class row is removed, and cancelling brings it back in the grid while the table
    // keeps its one row.
    s.findChild<ActiveBar*>(barre[1])->Tools(1).trigger();
    RisposteProva r({Messaggi::OK});
    premi(s, 4);
    EXPECT_EQ(s.Fg2->Rows(), 2);
    EXPECT_EQ(conta("SELECT CodClasse FROM MAG_ClasseArticoli"), 1);
}

} // namespace

MOTORI_PROVA(ProvaArticoli);

namespace {

// Opened on a 1366x768 screen, the item and service windows get at once the size that showing
// them asks for, so that the placement keeps them inside the screen.
TEST_P(ProvaArticoli, FinestraCollocataConLaMisuraCheMostrataChiede) {
    // The usable screen area: 1366x768 less an 8-pixel margin on each side, 32 pixels at the top
    // and 8 at the bottom, so 1350x728 at (8, 32).
    const QRect area(8, 32, 1366 - 16, 768 - 40);
    for (const auto profilo : {FinestraArticolo::Profilo::Articolo, FinestraArticolo::Profilo::Servizio}) {
        FinestraArticolo f(objForm(), profilo);
        // The default geometry must fit in that area for both profiles.
        const QRect r = PosizioneFinestra::geometriaPredefinita(&f, area, QRect(0, 0, 1366, 768));
        EXPECT_TRUE(area.contains(r)) << r.top() << " " << r.height();
        f.show();
        f.resize(r.size());
        QCoreApplication::processEvents();
        // Once shown, the window must not ask for more height than it was given, and it must keep
        // exactly that size.
        EXPECT_LE(f.minimumSizeHint().height(), r.height());
        EXPECT_EQ(f.size(), r.size());
        f.close();
    }
    // The placement file in the program folder is removed so nothing these windows leave there
    // reaches later tests.
    QFile::remove(Impostazioni::percorso("Active/Finestre.ini"));
}

} // namespace
