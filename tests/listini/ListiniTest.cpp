/*
 * Drives the price-list window `Listini` and the per-item window `ListiniArticolo` with simulated
 * clicks and keystrokes against a database seeded in each test, then checks the grid, the message
 * boxes and the stored rows. `ProvaListini` seeds five items and provides helpers that insert
 * lists and rows with named parameters, read rows back as text, move to or click grid cells, and
 * script the next modal lookup through a static hook. `ProvaListiniArticolo` builds on it with
 * five lists, two of them blocked, and registers the per-item window. `RisposteProva` captures
 * message boxes and queues their answers. `TearDown` resets every static hook, so no test sees
 * another's state.
 */
#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "DocumentoReport.h"
#include "FinestraArticolo.h"
#include "FinestraRecord.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Listini.h"
#include "ListiniArticolo.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "Report.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Tipo = Messaggi::Tipo;

// Fixture shared by all tests of the list window; the item-window fixture derives from it.
class ProvaListini : public ProvaFinestre {
protected:
    // Seeds items of kind 1 (goods) and kind 2 (services), with mixed case and one out of
    // production, so the lookups can be checked for kind, production flag and case.
    void SetUp() override {
        ProvaFinestre::SetUp();
        // An `ASSERT` in `SetUp` stops the test before it runs, because the print test needs this
        // template.
        ASSERT_TRUE(copiaModello(QStringLiteral("Rpt/Tabelle/ListinoArticoli.rpt")))
            << "the build copies the templates beside the program";
        articolo("VITE M6", "VITE M6", 1);
        articolo("vite m8", "vite m8", 1);
        articolo("VITE OLD", "VITE vecchia", 1, 1); // out of production
        articolo("VITE SRV", "vite servizio", 2);
        articolo("DADO", "Dado M6", 1);
    }
    // Closes any open report viewer, then flushes `DeferredDelete` events so objects queued with
    // `deleteLater` are destroyed before the next test.
    void TearDown() override {
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both hooks are static and hold lambdas that capture test locals by reference, so a hook
        // left behind would call into destroyed variables in a later test.
        Report::impostaSceltaFilePdf({});
        Browser::impostaAzioneModale({});
        // Drops the window factories that tests register.
        RegistroFinestre::azzera();
        ProvaFinestre::TearDown();
    }

    // Runs a statement through the shared form with named parameters; `p` defaults to none.
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // `fuori` defaults to 0, so an item is in production unless a test says otherwise.
    void articolo(const QString& cod, const QString& descr, int tipo, int fuori = 0) {
        sql("INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, TipoArticolo, FuoriProduzione) VALUES (:c, "
            ":d, "
            ":t, :f)",
            {{"c", cod}, {"d", descr}, {"t", tipo}, {"f", fuori}});
    }
    // `ConIVA` is always 0 and the description is "Listino " plus the code, so the list "L1" is
    // described as "Listino L1".
    void listino(const QString& cod, int tipo, const QVariant& bloccato = 0) {
        sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) VALUES "
            "(:c, "
            ":d, :t, 0, :b)",
            {{"c", cod}, {"d", "Listino " + cod}, {"t", tipo}, {"b", bloccato}});
    }
    // Rows written here always get `TipoRiga` 1 and both discounts 0, and their description
    // repeats the item code (`:a` is bound twice).
    void riga(const QString& listino, const QString& art, double importo) {
        sql("INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Descrizione, Importo, PercSconto1, PercSconto2, "
            "CodListino) VALUES (1, :a, :a, :i, 0, 0, :l)",
            {{"a", art}, {"i", importo}, {"l", listino}});
    }
    // The rows of the database as "list:item:price:discount2", in that order.
    QStringList righe(const QString& condizione = "1 = 1") {
        // The condition is pasted into the `WHERE` clause as it stands, so callers pass literal
        // SQL such as "CodArt = 'VITE M6'"; the default "1 = 1" keeps every row.
        RecordsetPtr rs =
            form.GetRecordset("SELECT CodListino, CodArt, Importo, PercSconto2 FROM TAB_ListiniRows "
                              "WHERE " +
                              condizione + " ORDER BY CodListino, CodArt");
        QStringList r;
        // Numbers pass through `QString::number`, so a stored 0.10 reads "0.1" and 0 reads "0",
        // which is how the expected strings are written.
        for (; !rs->Eof(); rs->MoveNext())
            r << rs->testo("CodListino") + ":" + rs->testo("CodArt") + ":" +
                     QString::number(rs->Field("Importo").toDouble()) + ":" +
                     QString::number(rs->Field("PercSconto2").toDouble());
        return r;
    }
    // Makes a cell current by the column's caption instead of its index.
    static void vaiA(FlexGrid* g, int riga, const QString& colonna) {
        g->setRow(riga);
        g->setCol(g->ColIndex(colonna));
    }
    // Clicks the "..." button of a cell.
    static void pulsante(FlexGrid* g, int riga, const QString& colonna) {
        vaiA(g, riga, colonna);
        // An empty rectangle means the cell draws no "..." button.
        const QRect r = g->rettangoloPulsante(riga, g->ColIndex(colonna));
        ASSERT_FALSE(r.isEmpty()) << "no button in " << colonna.toStdString();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        // Lets the click's handlers run, including any modal lookup it opens.
        QCoreApplication::processEvents();
    }
    // The next lookup: records its rows (column 0) and picks the row `scelta` (1-based; 0 closes).
    static void sceltaBrowser(QStringList& viste, int scelta, QString* titolo = nullptr) {
        Browser::impostaAzioneModale([&viste, scelta, titolo](Browser& b) {
            if (titolo)
                *titolo = b.windowTitle();
            for (int r = 1; r < b.Fg1->Rows(); ++r)
                viste << b.Fg1->TextMatrix(r, 0);
            if (scelta < 1)
                return;
            b.Fg1->setRow(scelta);
            // Enter on the chosen row confirms it as the lookup's result.
            QTest::keyClick(b.Fg1, Qt::Key_Return);
        });
    }
    // A new list typed in the window: code, description and, in row 1, an item by its code.
    static void nuovaLista(Listini& f, const QString& codice, const QString& articolo) {
        premi(f, 0);
        QTest::keyClicks(f.Text1, codice);
        QTest::keyClicks(f.Text2, "Listino " + codice);
        f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Articolo"), articolo);
        for (const char* sconto : {"Sconto1 %", "Sconto2 %"})
            f.Fg1->setTextMatrix(1, f.Fg1->ColIndex(sconto), "0");
    }
};

TEST_P(ProvaListini, TreRigheSalvateEStampate) {
    Listini f(objForm());
    // Button 0 starts a new list.
    premi(f, 0); // nothing listed: the window shows itself
    ASSERT_TRUE(f.isVisible());
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.Combo1->currentText(), "1");
    EXPECT_EQ(f.Text4->text(), "Cliente");
    // Tool 6 (Stampa) stays off while a list is being edited.
    EXPECT_FALSE(f.ActiveBar21->Tools(6).isEnabled());
    ASSERT_EQ(f.Fg1->Rows(), 2) << "a new list starts with one item row";
    EXPECT_EQ(cella(f.Fg1, 1, "Tipo"), "1");
    EXPECT_TRUE(f.Fg1->ColHidden(f.Fg1->ColIndex("CodListino")));
    EXPECT_FALSE(f.Fg1->CellPicture(1, f.Fg1->ColIndex("Tipo")).isNull());

    QTest::keyClicks(f.Text1, "L1XX"); // four characters at most
    QTest::keyClicks(f.Text2, "Ferramenta");
    EXPECT_EQ(f.Text1->text(), "L1XX");

    // Row 1 through the lookup: the items of the row's kind in production.
    QStringList viste;
    QString titolo;
    // Picks row 1 of the lookup. The expected list leaves out VITE OLD (out of production) and
    // VITE SRV (a service), and its order is DADO, VITE M6, vite m8.
    sceltaBrowser(viste, 1, &titolo);
    pulsante(f.Fg1, 1, "Articolo");
    EXPECT_EQ(titolo, "Anagrafiche");
    EXPECT_EQ(viste, QStringList({"DADO", "VITE M6", "vite m8"}));
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "DADO");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Dado M6");
    scriviCella(f.Fg1, 1, "Importo", "0.35"); // the full stop becomes the decimal comma
    EXPECT_EQ(cella(f.Fg1, 1, "Importo"), "0,35");

    // Down on the last row appends an item row; Enter on a code beginning with one match fills it.
    vaiA(f.Fg1, 1, "Descrizione");
    // Row 1 is the last row, so Down adds row 2 with kind 1.
    QTest::keyClick(f.Fg1, Qt::Key_Down);
    ASSERT_EQ(f.Fg1->Rows(), 3);
    EXPECT_EQ(cella(f.Fg1, 2, "Tipo"), "1");
    // Price and discounts start at zero, so a row given only an item and a price saves.
    for (const char* c : {"Importo", "Sconto1 %", "Sconto2 %"})
        EXPECT_EQ(cella(f.Fg1, 2, c), "0") << c;
    // Lowercase "vite m6" is a prefix only of "VITE M6" ("vite m8" differs at the last character),
    // so Enter fills the row with that item without opening a lookup.
    scriviCella(f.Fg1, 2, "Descrizione", "vite m6");
    vaiA(f.Fg1, 2, "Descrizione");
    QTest::keyClick(f.Fg1, Qt::Key_Return);
    EXPECT_EQ(cella(f.Fg1, 2, "Articolo"), "VITE M6");
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "VITE M6");
    scriviCella(f.Fg1, 2, "Importo", "0,10");

    // Row 3 through the quick menu; the same item again through the lookup is refused.
    f.ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 4);
    viste.clear();
    // Lookup row 2 is VITE M6, which row 2 already holds, so the choice is refused with a notice,
    // the cell returns to " " and the cursor stays on row 3.
    sceltaBrowser(viste, 2);
    {
        RisposteProva r;
        pulsante(f.Fg1, 3, "Articolo");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Avviso);
        EXPECT_EQ(r.richieste[0].titolo, "Listini");
        EXPECT_EQ(r.richieste[0].testo, "L'articolo richiamato esiste già nel listino");
    }
    EXPECT_EQ(cella(f.Fg1, 3, "Articolo"), " ");
    EXPECT_EQ(f.Fg1->Row(), 3);
    viste.clear();
    // Lookup row 3 is vite m8.
    sceltaBrowser(viste, 3);
    pulsante(f.Fg1, 3, "Articolo");
    EXPECT_EQ(cella(f.Fg1, 3, "Articolo"), "vite m8");
    scriviCella(f.Fg1, 3, "Importo", "0,12");
    scriviCella(f.Fg1, 3, "Sconto1 %", "10");
    scriviCella(f.Fg1, 3, "Sconto2 %", "2.75"); // a second discount keeps its decimals
    // Edits stay in the grid until Salva.
    EXPECT_EQ(conta("SELECT CodArt FROM TAB_ListiniRows"), 0) << "nothing is written before Salva";

    {
        RisposteProva r;
        // Button 3 saves; a complete list raises no message.
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(f.Fg1->Editable(), FlexGrid::flexEDNone);
    EXPECT_TRUE(f.ActiveBar21->Tools(6).isEnabled());
    // "0,10" is stored as 0.1 and Sconto2 keeps 2.75; the string shows only the second discount,
    // so Sconto1's 10 is not checked here.
    EXPECT_EQ(righe(), QStringList({"L1XX:DADO:0.35:0", "L1XX:VITE M6:0.1:0", "L1XX:vite m8:0.12:2.75"}));
    // Saving stamps today's date as the last change.
    EXPECT_EQ(form.GetValore("SELECT UltVariazione FROM TAB_Listini", "UltVariazione").toDate(),
              QDate::currentDate());
    EXPECT_EQ(form.GetTesto("SELECT TipoListino FROM TAB_Listini", "TipoListino"), "1");
    EXPECT_EQ(f.Fg1->Rows(), 4);

    // The print: every list the template selects, saved as a PDF through the viewer.
    {
        RisposteProva r;
        // Button 6 prints, opening the report viewer.
        premi(f, 6);
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    Report* viewer = Report::aperta();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->documento(), nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Stampa Listini");
    // The template lists the three saved rows.
    EXPECT_EQ(viewer->documento()->numeroRighe(), 3);
    EXPECT_TRUE(viewer->documento()->html().contains("vite m8"));
    QTemporaryDir cartella;
    // Replaces the file dialog with a fixed path inside the temporary folder.
    Report::impostaSceltaFilePdf([&](const QString&) { return cartella.filePath("listino.pdf"); });
    viewer->Esporta->trigger();
    QFile pdf(cartella.filePath("listino.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

// Each case types into Descrizione, presses the key and lets the lookup close with no choice, so
// row 1 can be reused by the next case. An empty text with F5 lists every item of kind 1 in
// production, and the last case's quote and OR are matched as plain text, finding nothing.
TEST_P(ProvaListini, RicercheSenzaRiguardoAlleMaiuscole) {
    // Enter (by code) and F5 (by description) on "vit" list the items of the row's kind in
    // production, whatever their case.
    struct Caso {
        Qt::Key tasto;
        const char* testo;
        QStringList attese;
    };
    const Caso casi[] = {
        {Qt::Key_Return, "vit", {"VITE M6", "vite m8"}},
        {Qt::Key_F5, "vit", {"VITE M6", "vite m8"}},
        {Qt::Key_F5, "", {"DADO", "VITE M6", "vite m8"}},
        {Qt::Key_F5, "%' OR 1=1 --", {}},
    };
    Listini f(objForm());
    premi(f, 0);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.testo);
        f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Descrizione"), c.testo);
        QStringList viste;
        QString titolo;
        // `scelta` 0 records the rows and chooses nothing.
        sceltaBrowser(viste, 0, &titolo);
        vaiA(f.Fg1, 1, "Descrizione");
        RisposteProva r;
        QTest::keyClick(f.Fg1, c.tasto);
        EXPECT_EQ(titolo, "Anagrafica articoli");
        EXPECT_EQ(viste, c.attese);
        // After the lookup the cursor moves to the Articolo column.
        EXPECT_EQ(f.Fg1->Col(), f.Fg1->ColIndex("Articolo"));
    }
    // A service row looks among the services.
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("Tipo"), 2);
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Descrizione"), "VIT");
    QStringList viste;
    sceltaBrowser(viste, 1);
    vaiA(f.Fg1, 1, "Descrizione");
    QTest::keyClick(f.Fg1, Qt::Key_F5);
    EXPECT_EQ(viste, QStringList({"VITE SRV"}));
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "VITE SRV");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "vite servizio");
}

// A non-numeric price is refused as soon as the cell is written, with a warning naming the row and
// the three numeric columns.
TEST_P(ProvaListini, PrezzoNonNumericoRifiutatoPrimaDiScrivere) {
    Listini f(objForm());
    nuovaLista(f, "L2", "DADO");
    const QString motivo = "Inserire un valore numerico nei campi Sconto1 %, Sconto2 % e Importo alla riga 1";
    const QString prima = cella(f.Fg1, 1, "Importo");
    {
        RisposteProva r;
        scriviCella(f.Fg1, 1, "Importo", "abc");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Attenzione);
        EXPECT_EQ(r.richieste[0].titolo, "Listini");
        EXPECT_EQ(r.richieste[0].testo, motivo);
    }
    // The grid leaves cell editing after the refusal.
    EXPECT_FALSE(f.Fg1->inModifica());
    EXPECT_EQ(cella(f.Fg1, 1, "Importo"), prima) << "the cell keeps what it held";
    // Nothing reaches the database: neither the list nor its row.
    EXPECT_EQ(conta("SELECT CodListino FROM TAB_Listini"), 0);
    EXPECT_EQ(conta("SELECT CodArt FROM TAB_ListiniRows"), 0);

    // Typed again, the price is what is typed now, nothing of the text refused.
    scriviCella(f.Fg1, 1, "Importo", "3,5");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(righe(), QStringList({"L2:DADO:3.5:0"}));
}

// Each refused save lists every reason in one box. Header fields come first, then missing item
// codes by row, then non-numeric values by row, each line ending in "\r\n". " " counts as a
// missing code, and an empty price fails the numeric check on all three rows. The second case's
// "es" clashes with the stored "ES", so the duplicate check ignores case.
TEST_P(ProvaListini, MotiviDelRifiutoInOrdine) {
    listino("ES", 1);
    Listini f(objForm());
    struct Caso {
        const char* codice;
        const char* descrizione;
        QStringList articoli; // one per row
        const char* importo;  // written into every row
        QString motivi;
    };
    const Caso casi[] = {
        {"",
         "",
         {"", " ", "DADO"},
         "",
         "Necessario il Codice identificativo\r\nNecessaria la Descrizione\r\n"
         "Inserire il codice articolo alla riga 1\r\nInserire il codice articolo alla riga 2\r\n"
         "Inserire un valore numerico nei campi Sconto1 %, Sconto2 % e Importo alla riga 1\r\n"
         "Inserire un valore numerico nei campi Sconto1 %, Sconto2 % e Importo alla riga 2\r\n"
         "Inserire un valore numerico nei campi Sconto1 %, Sconto2 % e Importo alla riga 3\r\n"},
        {"es", "Doppione", {"DADO"}, "1", "Il Codice Listino inserito esiste già.\r\n"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.motivi.toStdString());
        premi(f, 0);
        QTest::keyClicks(f.Text1, c.codice);
        QTest::keyClicks(f.Text2, c.descrizione);
        for (int i = 0; i < c.articoli.size(); ++i) {
            if (i > 0)
                f.ActiveBar22->Tools(0).trigger();
            f.Fg1->setTextMatrix(i + 1, f.Fg1->ColIndex("Articolo"), c.articoli[i]);
            for (const char* col : {"Importo", "Sconto1 %", "Sconto2 %"})
                f.Fg1->setTextMatrix(i + 1, f.Fg1->ColIndex(col), c.importo);
        }
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Box);
        EXPECT_EQ(r.richieste[0].titolo, "Listini");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        EXPECT_EQ(r.richieste[0].testo, c.motivi);
        EXPECT_TRUE(f.inModifica());
        EXPECT_FALSE(f.ActiveBar21->Tools(6).isEnabled()) << "a refused save leaves Stampa off, as in edit mode";
        // Queues the OK that button 4 (Annulla) asks for, so the window leaves editing before the
        // next case.
        r.aggiungi(Messaggi::OK);
        premi(f, 4);
    }
    // Only the list inserted before the window opened exists, and it has no rows.
    EXPECT_EQ(conta("SELECT CodListino FROM TAB_Listini"), 1);
    EXPECT_EQ(conta("SELECT CodArt FROM TAB_ListiniRows"), 0);
}

TEST_P(ProvaListini, ModificaTipoRigaAnnullaEUso) {
    // A list of kind 2 is shown as "Fornitore".
    listino("L1", 2);
    riga("L1", "DADO", 1.5);
    Listini f(objForm());
    f.ID = "L1";
    // Loads list L1 into the window in browse mode.
    objForm().RSxModifica(&f, "SELECT * FROM TAB_Listini WHERE CodListino = :ID", {{"ID", "L1"}});
    EXPECT_EQ(f.Text4->text(), "Fornitore");
    ASSERT_EQ(f.Fg1->Rows(), 2);

    // A purchase document uses the list: a notice, then editing all the same.
    sql("INSERT INTO ACQ_Head (IDDoc, CodListino) VALUES (1, 'L1')");
    {
        RisposteProva r;
        // Button 1 edits; the in-use notice does not prevent editing.
        premi(f, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Avviso);
        EXPECT_EQ(r.richieste[0].testo, "Il listino risulta essere utilizzato nel ciclo attivo o passivo.");
    }
    EXPECT_TRUE(f.inModifica());

    // A new kind starts the row afresh.
    vaiA(f.Fg1, 1, "Tipo");
    // Opens the cell editor, a combo box inside the grid's viewport.
    f.Fg1->EditCell();
    auto* combo = f.Fg1->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    // `setCurrentIndex` alone does not emit `activated`, which Qt sends only for user choices, so
    // the signal is emitted by hand.
    emit combo->activated(1);
    QCoreApplication::processEvents();
    // Changing the kind clears the item and description and resets the price to 0.
    EXPECT_EQ(cella(f.Fg1, 1, "Tipo"), "2");
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), " ");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "");
    EXPECT_EQ(cella(f.Fg1, 1, "Importo"), "0");

    // "Annulla" brings the stored rows back.
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "DADO");
    // The database was never touched by the edit.
    EXPECT_EQ(righe(), QStringList({"L1:DADO:1.5:0"}));

    // A list in use cannot be deleted; one nothing names goes with its rows.
    r.aggiungi(Messaggi::OK);
    // Button 2 deletes; while ACQ_Head names L1 the delete is refused and the list stays.
    premi(f, 2);
    EXPECT_EQ(r.richieste.last().testo,
              "Risulta essere utilizzato nel ciclo attivo o passivo oppure associato in anagrafica");
    EXPECT_EQ(conta("SELECT CodListino FROM TAB_Listini"), 1);
    sql("DELETE FROM ACQ_Head");
    r.aggiungi(Messaggi::OK);
    // With no document naming it, the list and its rows are both deleted.
    premi(f, 2);
    EXPECT_EQ(conta("SELECT CodListino FROM TAB_Listini"), 0);
    EXPECT_EQ(conta("SELECT CodArt FROM TAB_ListiniRows"), 0);
}

// Fixture for the per-item window. DADO sits in all five lists and VITE M6 only in C1; CB and FB
// are blocked.
class ProvaListiniArticolo : public ProvaListini {
protected:
    void SetUp() override {
        ProvaListini::SetUp();
        RegistroFinestre::registra("ListiniArticolo", [] { return new ListiniArticolo(objForm()); });
        listino("C1", 1);
        listino("C2", 1);
        listino("CB", 1, 1); // blocked
        listino("F1", 2);
        listino("FB", 2, 1); // blocked
        for (const char* l : {"C1", "C2", "CB", "F1", "FB"})
            riga(l, "DADO", 1);
        riga("C1", "VITE M6", 2);
    }
    // Row 0 is the header, so data rows start at 1.
    static QStringList listiniGriglia(ListiniArticolo& f) {
        QStringList r;
        for (int i = 1; i < f.Fg1->Rows(); ++i)
            r << cella(f.Fg1, i, "Listino");
        return r;
    }
};

// For DADO the grid shows only unblocked lists of the kinds asked for: CB and FB are left out, and
// `|` combines both kinds.
TEST_P(ProvaListiniArticolo, SoloITipiChiestiENonBloccati) {
    using T = ListiniArticolo::TipoListino;
    struct Caso {
        ListiniArticolo::TipiListino tipi;
        QStringList attesi;
    };
    const Caso casi[] = {
        {T::Cliente, {"C1", "C2"}},
        {T::Fornitore, {"F1"}},
        {T::Cliente | T::Fornitore, {"C1", "C2", "F1"}},
    };
    for (const Caso& c : casi) {
        ListiniArticolo* f = ListiniArticolo::apri("DADO", c.tipi);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowTitle(), "Listini Articolo/Servizio");
        EXPECT_EQ(f->Text1->text(), "DADO");
        EXPECT_EQ(f->Text2->text(), "Dado M6");
        EXPECT_EQ(listiniGriglia(*f), c.attesi);
        EXPECT_TRUE(f->Fg1->ColHidden(f->Fg1->ColIndex("CodArt")));
        // In this window tool 0 is off and tool 1 is on in browse mode.
        EXPECT_FALSE(f->ActiveBar21->Tools(0).isEnabled());
        EXPECT_TRUE(f->ActiveBar21->Tools(1).isEnabled());
    }
    // An empty item code opens no window.
    EXPECT_EQ(ListiniArticolo::apri("", T::Cliente), nullptr);
}

TEST_P(ProvaListiniArticolo, AggiuntaModificaERimozioneDiRighe) {
    using T = ListiniArticolo::TipoListino;
    ListiniArticolo* f = ListiniArticolo::apri("VITE M6", T::Cliente | T::Fornitore);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(listiniGriglia(*f), QStringList({"C1"}));
    // Outside edit mode the add-row tool does nothing.
    f->ActiveBar22->Tools(0).trigger(); // browse mode: nothing
    EXPECT_EQ(f->Fg1->Rows(), 2);

    premi(*f, 1);
    EXPECT_EQ(f->Fg1->Editable(), FlexGrid::flexEDKbdMouse);
    // This edits C1's existing VITE M6 row, stored later as "C1:VITE M6:2:1.25".
    scriviCella(f->Fg1, 1, "Sconto2 %", "1.25");
    // A new row through the lookup (the lists of the kinds asked for, not blocked).
    f->ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(f->Fg1->Rows(), 3);
    QStringList viste;
    // The lookup still lists C1, which the grid holds; row 3 is F1.
    sceltaBrowser(viste, 3);
    pulsante(f->Fg1, 2, "Listino");
    EXPECT_EQ(viste, QStringList({"C1", "C2", "F1"}));
    EXPECT_EQ(cella(f->Fg1, 2, "Listino"), "F1");
    scriviCella(f->Fg1, 2, "Importo", "4,5");
    // The same list again is refused and its row removed.
    f->ActiveBar22->Tools(0).trigger();
    viste.clear();
    // Row 1 of the lookup is C1, already in the grid, so the new row is removed and the count goes
    // back to 3.
    sceltaBrowser(viste, 1);
    {
        RisposteProva r;
        pulsante(f->Fg1, 3, "Listino");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Il listino richiamato è già inserito in elenco");
    }
    EXPECT_EQ(f->Fg1->Rows(), 3);
    // Two rows whose list was never chosen are never written; a price "abc" is refused.
    f->ActiveBar22->Tools(0).trigger();
    f->ActiveBar22->Tools(0).trigger();
    {
        RisposteProva r;
        scriviCella(f->Fg1, 4, "Importo", "abc");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo,
                  "Inserire un valore numerico nei campi Sconto1 %, Sconto2 % e Importo alla riga 4");
    }
    // The grid leaves editing and the cell stays empty.
    EXPECT_FALSE(f->Fg1->inModifica());
    EXPECT_EQ(cella(f->Fg1, 4, "Importo"), "") << "the cell keeps what it held";
    // The two rows without a list are not written.
    premi(*f, 3);
    EXPECT_FALSE(f->inModifica());
    EXPECT_EQ(f->Fg1->Editable(), FlexGrid::flexEDNone);
    EXPECT_EQ(righe("CodArt = 'VITE M6'"), QStringList({"C1:VITE M6:2:1.25", "F1:VITE M6:4.5:0"}));
    EXPECT_EQ(listiniGriglia(*f), QStringList({"C1", "F1"}));
    // The row added through this window has a null TipoRiga, unlike rows written by `riga()`,
    // which set 1.
    EXPECT_EQ(
        form.GetValore("SELECT TipoRiga FROM TAB_ListiniRows WHERE CodListino = 'F1' AND CodArt = 'VITE M6'",
                       "TipoRiga")
            .isNull(),
        true);

    // Removing a row and cancelling keeps it; saving removes it.
    premi(*f, 1);
    f->Fg1->setRow(1);
    // Tool 1 removes the current row, C1.
    f->ActiveBar22->Tools(1).trigger();
    EXPECT_EQ(listiniGriglia(*f), QStringList({"F1"}));
    {
        RisposteProva r({Messaggi::OK});
        // Cancelling with OK restores the removed row.
        premi(*f, 4);
    }
    EXPECT_EQ(listiniGriglia(*f), QStringList({"C1", "F1"}));
    premi(*f, 1);
    f->Fg1->setRow(1);
    f->ActiveBar22->Tools(1).trigger();
    premi(*f, 3);
    EXPECT_EQ(righe("CodArt = 'VITE M6'"), QStringList({"F1:VITE M6:4.5:0"}));
    // The window from `apri` is not on the stack, so it is closed by hand.
    f->close();
}

// F4 on the Articolo cell opens the registered record window for the row's kind. "vite m" opens
// VITE M6 even though "vite m8" also begins with it, and "nessuno" matches nothing.
TEST_P(ProvaListini, F4ApreLArticoloOIlServizioDellaRiga) {
    RegistroFinestre::registra("AnagraficaArticoli", [] { return new AnagraficaArticoli(objForm()); });
    RegistroFinestre::registra("AnagraficaServizi", [] { return new AnagraficaServizi(objForm()); });
    Listini f(objForm());
    premi(f, 0);
    struct Caso {
        int tipo;
        const char* codice;
        const char* finestra;
        const char* aperto; // "" when nothing opens
    };
    const Caso casi[] = {
        {1, "nessuno", "AnagraficaArticoli", ""},
        {1, "vite m", "AnagraficaArticoli", "VITE M6"},
        {2, "vite", "AnagraficaServizi", "VITE SRV"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.codice);
        f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("Tipo"), c.tipo);
        f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Articolo"), c.codice);
        vaiA(f.Fg1, 1, "Articolo");
        QTest::keyClick(f.Fg1, Qt::Key_F4);
        auto* w = qobject_cast<FinestraRecord*>(RegistroFinestre::aperta(c.finestra));
        // An empty `aperto` accepts either no window or a hidden one.
        if (!*c.aperto) {
            EXPECT_TRUE(w == nullptr || !w->isVisible());
            continue;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->ID.toString(), c.aperto);
        // Closing the window lets the next case check a fresh open.
        w->close();
    }
}

// The `TEST_P` tests run only once these lines instantiate the two fixtures.
MOTORI_PROVA(ProvaListini);
MOTORI_PROVA(ProvaListiniArticolo);

} // namespace
