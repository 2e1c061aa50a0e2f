/*
 * Drives the bill-of-materials window (DistintaBase) and the lot picker (Lotti) the way a user
 * would, through toolbar tools, grid cells, keys and scripted modal lookups, then checks what they
 * wrote to the database. The Distinte fixture seeds items, lots, warehouse movements and stored
 * bills with direct SQL, and reads results back with small query helpers. Each test creates a
 * RisposteProva before acting, which records every message request and answers with the replies
 * queued in it. SetUp registers the Lotti factory and copies the report template. TearDown clears
 * registrations, open reports and modal callbacks so none of them carry over into the next test.
 */
#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "DistintaBase.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Lotti.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "Report.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Tipo = Messaggi::Tipo;

// Fixture shared by the window tests; righeMovimento numbers the movement rows that movimento()
// inserts during one test.
class Distinte : public ProvaFinestre {
protected:
    void SetUp() override {
        // The Lotti factory lets RegistroFinestre::finestra("Lotti") build the picker in
        // PickerScriveSubito..., and the copied report template is what the print tool loads;
        // ASSERT_TRUE stops the test if the copy fails.
        ProvaFinestre::SetUp();
        RegistroFinestre::registra("Lotti", [] { return new Lotti(); });
        ASSERT_TRUE(copiaModello(QStringLiteral("Rpt/Magazzino/distinta.rpt")));
    }
    void TearDown() override {
        // The registry is cleared and any report is closed first, so the deferred deletes flushed
        // next include the widgets those steps released.
        RegistroFinestre::azzera();
        if (Report* r = Report::aperta())
            r->close();
        // processEvents does not run deleteLater requests outside an event loop; sending
        // DeferredDelete events explicitly destroys closed windows before the base class tears
        // down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Empty callbacks restore the normal modal behaviour, so a lambda capturing this test's
        // locals is never called later.
        Browser::impostaAzioneModale({});
        Lotti::impostaAzioneModale({});
        ProvaFinestre::TearDown();
    }

    // An item: produzione 0 for finished products, 1 for components.
    void articolo(const QString& cod, const QString& desc, int produzione, bool lotto = false,
                  double costo = 0) {
        // Every item gets TipoArticolo 1 and base unit PZ; the lot flag is stored as 1 or 0 and
        // the standard cost as given.
        form.EseguiQuery("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodUnMisBase, "
                         "CostoStandard, Lotto, TipoArticoloProduzione) VALUES (:c, 1, :d, 'PZ', :k, :l, :p)",
                         {{"c", cod}, {"d", desc}, {"k", costo}, {"l", lotto ? 1 : 0}, {"p", produzione}});
    }
    void lotto(const QString& art, const QString& cod, int escludi = 0) {
        // Escludi is stored as passed; LottoScelto... marks L1 with 1 yet still expects the picker
        // to list it.
        form.EseguiQuery("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Descrizione, Escludi) VALUES (:a, :c, "
                         "'lotto', :e)",
                         {{"a", art}, {"c", cod}, {"e", escludi}});
    }
    void movimento(const QString& art, const QString& lotto = {}) {
        // All movements go into movement 1 with quantity 1; IDRiga is pre-incremented so the first
        // row is 1, and an empty lot becomes SQL NULL through a null QVariant.
        form.EseguiQuery(
            "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, CodLotto, Qta) VALUES (1, :r, :a, :l, 1)",
            {{"r", ++righeMovimento}, {"a", art}, {"l", lotto.isEmpty() ? QVariant() : lotto}});
    }
    // A stored bill with its rows (code, qty, price, variant).
    void distinta(const QString& cod, const QList<std::tuple<QString, double, double, QString>>& righe) {
        // The head always gets total 0 and note 'nota'; tests that need a real total update it
        // afterwards, and the duplicate test expects 'nota' to be copied.
        form.EseguiQuery(
            "INSERT INTO Distinta_Head (CodDistinta, Descrizione, TotaleDistinta, Annotazioni) VALUES "
            "(:c, 'Prodotto', 0, 'nota')",
            {{"c", cod}});
        // Sequenza runs 1, 2, 3 in list order, which is what the grid's Nr column shows when the
        // bill is opened.
        int n = 0;
        for (const auto& [figlio, qta, prezzo, variante] : righe)
            form.EseguiQuery(
                "INSERT INTO Distinta_Child (Sequenza, TipoFiglio, CodFiglio, Descrizione, CodUnMis, Qta, "
                "CodVariante, PrezzoAcquisto, CodPadre) VALUES (:s, 0, :f, :d, 'PZ', :q, :v, :p, :c)",
                {{"s", ++n},
                 {"f", figlio},
                 {"d", "Desc " + figlio},
                 {"q", qta},
                 {"v", variante},
                 {"p", prezzo},
                 {"c", cod}});
    }
    // First column of the first row as text; "<null>" stands for both no row and a NULL value, so
    // the two cases read the same.
    QString valore(const QString& sql, const Parametri& p = {}) {
        RecordsetPtr rs = form.GetRecordset(sql, p);
        return rs->Eof() || rs->Field(0).isNull() ? "<null>" : rs->Field(0).toString();
    }
    double numero(const QString& sql, const Parametri& p = {}) {
        // GetValore reads the column named V, which is why every query passed here aliases its
        // result AS V.
        return form.GetValore(sql, "V", p).toDouble();
    }

    static void apri(DistintaBase& f, const QString& cod) {
        // ID is set before RSxModifica loads the head, mirroring how the window is given the
        // record to show.
        f.ID = cod;
        objForm().RSxModifica(&f,
                              "SELECT CodDistinta,Descrizione,TotaleDistinta,Annotazioni FROM Distinta_Head "
                              "WHERE CodDistinta = :ID",
                              {{"ID", cod}});
    }
    // Presses the "..." button of a cell.
    static void pulsanteCella(FlexGrid* g, int riga, const QString& colonna) {
        // Row and column are made current first so the button press acts on that cell.
        g->setRow(riga);
        g->setCol(g->ColIndex(colonna));
        const QRect r = g->rettangoloPulsante(riga, g->ColIndex(colonna));
        // An empty rectangle means the cell shows no "..." button; the column name is printed to
        // tell which.
        ASSERT_FALSE(r.isEmpty()) << colonna.toStdString();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        // Lets the handlers queued by the click, including any modal window they open, run before
        // the caller checks the grid.
        QCoreApplication::processEvents();
    }
    // The lookup window answers by choosing the row whose column "colonna" holds "codice".
    static void scegliNelBrowser(const QString& colonna, const QString& codice, QString* caption = nullptr) {
        // Must be installed before the click that opens the lookup. The lambda copies the strings
        // and the caption pointer; it scans from row 1, skipping the header row, and presses
        // Return on the first match. When nothing matches it returns without choosing.
        Browser::impostaAzioneModale([=](Browser& b) {
            if (caption)
                *caption = b.windowTitle();
            for (int r = 1; r < b.Fg1->Rows(); ++r)
                if (b.Fg1->TextMatrix(r, b.Fg1->ColIndex(colonna)) == codice) {
                    b.Fg1->setRow(r);
                    QTest::keyClick(b.Fg1, Qt::Key_Return);
                    return;
                }
        });
    }
    // A component chosen in row `riga` of the bill, with its quantity and price typed.
    void componente(DistintaBase& f, int riga, const QString& cod, const QString& qta,
                    const QString& prezzo) {
        scegliNelBrowser("Codice", cod);
        pulsanteCella(f.Fg1, riga, "Codice");
        // An empty quantity or price skips typing, which LottoScelto... uses to leave a
        // lot-managed row untouched.
        if (!qta.isEmpty())
            scriviCella(f.Fg1, riga, "Qta", qta);
        if (!prezzo.isEmpty())
            scriviCella(f.Fg1, riga, "PrezzoAcquisto", prezzo);
    }
    void scegliProdotto(DistintaBase& f, const QString& cod) {
        scegliNelBrowser("Codice", cod);
        // Command1 opens the finished-product lookup that the Browser callback answers.
        QTest::mouseClick(f.Command1, Qt::LeftButton);
    }

    int righeMovimento = 0;
};

// totaleDistinta sums the product of the two numbers of each row, skips rows that have a variant,
// and rounds half away from zero to cents.
TEST(TotaleDistinta, SommaRigheSenzaVarianteArrotondataAiCentesimi) {
    struct Caso {
        QList<RigaTotaleDistinta> righe;
        double atteso;
    };
    // Worked cases: 2*1.5 + 3*10 = 33; with the second row on variant ROSSO only 3 is left;
    // 3*0.335 = 1.005 must give 1.01 even though the double lies just below it; -0.125 gives
    // -0.13.
    const Caso casi[] = {
        {{}, 0},
        {{{2, 1.5, ""}, {3, 10, ""}}, 33},
        {{{2, 1.5, ""}, {3, 10, "ROSSO"}}, 3},
        {{{1, 0.125, ""}}, 0.13}, // half-up
        {{{3, 0.335, ""}}, 1.01}, // 1.005 rounds up despite its binary form
        {{{-1, 0.125, ""}}, -0.13},
    };
    for (const Caso& c : casi)
        EXPECT_DOUBLE_EQ(totaleDistinta(c.righe), c.atteso);
}

TEST_P(Distinte, NuovaDistintaSalvataConTotaleERimozioneRiga) {
    articolo("PF1", "Tavolo", 0);
    articolo("C1", "Gamba", 1, false, 2.5);
    articolo("C2", "Piano", 1, false, 40);
    articolo("C3", "Vite", 1, false, 0.1);
    RisposteProva r;
    DistintaBase f(objForm());
    // Tool 0 (Nuovo) enters edit mode with the placeholder code and a single empty row numbered 1.
    premi(f, 0);
    ASSERT_TRUE(f.inModifica());
    EXPECT_EQ(f.ID.toString(), FinestraRecord::NuovoCodice());
    EXPECT_TRUE(f.Command1->isEnabled());
    // Tool 6 (print) is off while editing a new bill; tool 19 (duplicate) is on.
    EXPECT_FALSE(f.ActiveBar21->Tools(6).isEnabled());
    EXPECT_TRUE(f.ActiveBar21->Tools(19).isEnabled());
    ASSERT_EQ(f.Fg1->Rows(), 2);
    EXPECT_EQ(cella(f.Fg1, 1, "Nr"), "1");

    // Empty code and a row without component: both reasons, nothing written.
    premi(f, 3);
    // Both validation failures arrive in one request, each line ending in CRLF, and the window
    // stays in edit mode.
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo,
              "Necessario il Codice identificativo\r\nInserire il Codice alla riga 1\r\n");
    EXPECT_TRUE(f.inModifica());
    r.richieste.clear();

    scegliProdotto(f, "PF1");
    EXPECT_EQ(f.Text1->text(), "PF1");
    EXPECT_EQ(f.Text2->text(), "Tavolo");
    componente(f, 1, "C1", "4", "2.5");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Gamba");
    EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), "PZ");
    // The Down arrow on the last row adds the next one.
    f.Fg1->setRow(1);
    QTest::keyClick(f.Fg1, Qt::Key_Down);
    ASSERT_EQ(f.Fg1->Rows(), 3);
    EXPECT_EQ(cella(f.Fg1, 2, "Nr"), "2");
    componente(f, 2, "C2", "1", "40");
    // ActiveBar22 tool 0 appends a row just as the Down arrow on the last row does.
    f.ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 4);
    EXPECT_EQ(cella(f.Fg1, 3, "Nr"), "3");
    componente(f, 3, "C3", "8", "0,1");
    // 4*2.5 + 1*40 + 8*0.1 = 10 + 40 + 0.8 = 50.80; the price typed as "0,1" shows that a comma is
    // accepted as decimal separator.
    EXPECT_EQ(f.Text4->text(), "€ 50,80");
    // Nothing reaches the database before "Salva".
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Child"), "0");

    premi(f, 3);
    EXPECT_TRUE(r.richieste.isEmpty());
    EXPECT_FALSE(f.inModifica());
    // After saving, the placeholder ID is replaced by the chosen product code.
    EXPECT_EQ(f.ID.toString(), "PF1");
    EXPECT_DOUBLE_EQ(numero("SELECT TotaleDistinta AS V FROM Distinta_Head WHERE CodDistinta = 'PF1'"), 50.8);
    EXPECT_EQ(valore("SELECT Descrizione FROM Distinta_Head WHERE CodDistinta = 'PF1'"), "Tavolo");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Child WHERE CodPadre = 'PF1'"), "3");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Child WHERE CodPadre <> 'PF1'"), "0");
    EXPECT_EQ(valore("SELECT CodFiglio FROM Distinta_Child WHERE CodPadre = 'PF1' AND Sequenza = 3"), "C3");
    EXPECT_EQ(f.Fg1->Editable(), FlexGrid::flexEDNone);
    EXPECT_TRUE(f.ActiveBar21->Tools(6).isEnabled());
    // The list refresh counted by the base class happens once, on the successful save.
    EXPECT_EQ(aggiornamentiLista, 1);

    // Removing the second row renumbers the rest and the save stores the new total.
    premi(f, 1);
    EXPECT_FALSE(f.Text1->isEnabled());
    EXPECT_FALSE(f.Command1->isEnabled()) << "the code of a stored bill is not chosen again";
    f.Fg1->setRow(2);
    // ActiveBar22 tool 1 deletes the current row; with C2 (1*40) gone the total is 10 + 0.8 =
    // 10.80 and C3 moves up to Nr 2.
    f.ActiveBar22->Tools(1).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 3);
    EXPECT_EQ(cella(f.Fg1, 2, "Nr"), "2");
    EXPECT_EQ(cella(f.Fg1, 2, "Codice"), "C3");
    EXPECT_EQ(f.Text4->text(), "€ 10,80");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_DOUBLE_EQ(numero("SELECT TotaleDistinta AS V FROM Distinta_Head WHERE CodDistinta = 'PF1'"), 10.8);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Child WHERE CodPadre = 'PF1'"), "2");
    EXPECT_EQ(valore("SELECT CodFiglio FROM Distinta_Child WHERE CodPadre = 'PF1' AND Sequenza = 2"), "C3");

    // A grid emptied with "Elimina" cannot be saved.
    premi(f, 1);
    f.Fg1->setRow(1);
    // Two deletions with row 1 current remove both rows; the save is then refused with a
    // single-line reason.
    f.ActiveBar22->Tools(1).trigger();
    f.ActiveBar22->Tools(1).trigger();
    premi(f, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Inserire almeno una riga nella distinta\r\n");
    // The queued OK answers the confirmation that tool 4 (Annulla) asks, after which the grid
    // reloads the two stored rows plus the header.
    r.aggiungi(Messaggi::OK);
    premi(f, 4);
    EXPECT_EQ(f.Fg1->Rows(), 3) << "Annulla brings the stored rows back";
}

TEST_P(Distinte, LottoScelto_QuantitaBloccataVarianteETipo) {
    articolo("PF1", "Tavolo", 0);
    articolo("CL", "Colla", 1, true, 3);
    // L2 is inserted before L1 and a lot of another item is added, so the picker must sort by code
    // and filter by item.
    lotto("CL", "L2");
    lotto("CL", "L1", 1);
    lotto("ALTRO", "X9");
    form.EseguiQuery("INSERT INTO MAG_Varianti (CodVariante, Descrizione) VALUES ('ROSSO', 'Rosso')");
    RisposteProva r;
    DistintaBase f(objForm());
    premi(f, 0);
    componente(f, 1, "CL", "", "");
    // No lot yet: the quantity of a lot-managed component is locked.
    f.Fg1->setRow(1);
    f.Fg1->setCol(f.Fg1->ColIndex("Qta"));
    QTest::keyClick(f.Fg1, '5');
    // A digit typed on the locked quantity cell opens no editor.
    EXPECT_EQ(editorAperto(f.Fg1), nullptr);

    // The picker lists every lot of the item in code order and hands the chosen one back.
    QStringList elencati;
    QString articoloPicker;
    // Reads the item code and description the picker shows, collects every listed lot code, then
    // picks row 2, which is L2 once sorted.
    Lotti::impostaAzioneModale([&](Lotti& l) {
        articoloPicker = l.Text1->text() + "/" + l.Text2->text();
        for (int i = 1; i < l.Fg1->Rows(); ++i)
            elencati << l.Fg1->TextMatrix(i, l.Fg1->ColIndex("CodLotto"));
        l.Fg1->setRow(2);
        QTest::keyClick(l.Fg1, Qt::Key_Return);
    });
    pulsanteCella(f.Fg1, 1, "Lotto");
    EXPECT_EQ(articoloPicker, "CL/Colla");
    EXPECT_EQ(elencati, QStringList({"L1", "L2"}));
    EXPECT_EQ(cella(f.Fg1, 1, "Lotto"), "L2");

    // Closing the picker without a choice leaves the cell as it was.
    Lotti::impostaAzioneModale([](Lotti&) {});
    pulsanteCella(f.Fg1, 1, "Lotto");
    EXPECT_EQ(cella(f.Fg1, 1, "Lotto"), "L2");

    scriviCella(f.Fg1, 1, "Qta", "2");
    scriviCella(f.Fg1, 1, "PrezzoAcquisto", "1,5");
    // 2 * 1,5 = 3, displayed with a two-digit integer part as "€ 03,00".
    EXPECT_EQ(f.Text4->text(), "€ 03,00");
    // A variant takes the row out of the total at once.
    scegliNelBrowser("CodVariante", "ROSSO");
    pulsanteCella(f.Fg1, 1, "Variante");
    EXPECT_EQ(cella(f.Fg1, 1, "Variante"), "ROSSO");
    EXPECT_EQ(f.Text4->text(), "€ 00,00");

    // A new type clears the row: the component must be chosen again.
    f.Fg1->setRow(1);
    f.Fg1->setCol(f.Fg1->ColIndex("Tipo"));
    // AfterEdit is called directly on the type column without a new value; the row is cleared all
    // the same, leaving a single space in Codice.
    f.Fg1_AfterEdit(1, f.Fg1->ColIndex("Tipo"));
    EXPECT_EQ(cella(f.Fg1, 1, "Codice"), " ");
    EXPECT_EQ(cella(f.Fg1, 1, "Lotto"), "");
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "");
    EXPECT_TRUE(r.richieste.isEmpty());
}

TEST_P(Distinte, PickerScriveSubitoEProteggeILottiUsati) {
    articolo("CL", "Colla", 1, true);
    lotto("CL", "USATO");
    lotto("CL", "LIBERO");
    // The empty-code lot of ALTRO counts toward the empty-code total checked below and is removed
    // when the picker closes.
    lotto("ALTRO", "");
    // The lot code USATO appears only on a movement of ALTRO, yet the test expects CL's USATO to
    // be protected, so the check matches on the code alone.
    movimento("ALTRO", "USATO"); // a movement of another item carries the code
    RisposteProva r;
    // Target box bound by LoadGRID to the CodLotto field; it keeps "prima" because the picker is
    // closed without a choice.
    QLineEdit destinazione;
    destinazione.setText("prima");
    auto* l = qobject_cast<Lotti*>(RegistroFinestre::finestra("Lotti"));
    ASSERT_NE(l, nullptr);
    l->Text1->setText("CL");
    l->LoadGRID(&destinazione, "CodLotto");
    Lotti::impostaAzioneModale([&](Lotti& p) {
        FlexGrid* g = p.Fg1;
        // Header plus CL's two lots; the lot of ALTRO is not listed.
        ASSERT_EQ(g->Rows(), 3);
        // Renaming the used lot is refused; its row stays.
        g->setRow(2);
        // Sorted by code, LIBERO is row 1 and USATO row 2.
        ASSERT_EQ(cella(g, 2, "CodLotto"), "USATO");
        g->setCol(g->ColIndex("CodLotto"));
        QTest::keyClick(g, 'N');
        EXPECT_EQ(editorAperto(g), nullptr);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Box);
        EXPECT_EQ(r.richieste[0].titolo, "Gestione lotti");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile modificare il lotto selezionato:");
        EXPECT_EQ(r.richieste[0].testo, "Risulta essere utilizzato nel ciclo attivo o passivo");
        // So is removing it.
        p.ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(r.richieste.size(), 2);
        EXPECT_EQ(r.richieste[1].intestazione, "Non è possibile eliminare il lotto selezionato:");
        EXPECT_EQ(g->Rows(), 3);
        // The free lot is renamed in the table at once, with no save step.
        scriviCella(g, 1, "CodLotto", "NUOVO");
        EXPECT_EQ(valore("SELECT COUNT(*) FROM MAG_AnagLotti WHERE CodArt = 'CL' AND CodLotto = 'NUOVO'"),
                  "1");
        EXPECT_EQ(valore("SELECT COUNT(*) FROM MAG_AnagLotti WHERE CodLotto = 'LIBERO'"), "0");
        // The item's column cannot be edited.
        g->setCol(g->ColIndex("CodArt"));
        QTest::keyClick(g, 'Z');
        EXPECT_EQ(editorAperto(g), nullptr);
        // A lot added and given a code is written; then removed, it is deleted.
        p.ActiveBar22->Tools(0).trigger();
        ASSERT_EQ(g->Rows(), 4);
        EXPECT_EQ(cella(g, 3, "CodArt"), "CL");
        // A new row takes the item from Text1 and today's date in dd/MM/yyyy.
        EXPECT_EQ(cella(g, 3, "DataProduzione"), QDate::currentDate().toString("dd/MM/yyyy"));
        scriviCella(g, 3, "CodLotto", "L3");
        EXPECT_EQ(valore("SELECT CodArt FROM MAG_AnagLotti WHERE CodLotto = 'L3'"), "CL");
        g->setRow(3);
        p.ActiveBar22->Tools(1).trigger();
        EXPECT_EQ(valore("SELECT COUNT(*) FROM MAG_AnagLotti WHERE CodLotto = 'L3'"), "0");
        // A row added and given only a description stays without code until the window closes.
        p.ActiveBar22->Tools(0).trigger();
        scriviCella(g, 3, "Descrizione", "senza codice");
        // Two empty codes: ALTRO's lot and the description-only row, which is written at once
        // although it has no code.
        EXPECT_EQ(valore("SELECT COUNT(*) FROM MAG_AnagLotti WHERE CodLotto = ''"), "2");
        // Closing through the title bar hands nothing back.
    });
    // Mostra runs the modal callback above; when it returns, the window is closed with no lot
    // chosen.
    l->Mostra();
    EXPECT_EQ(destinazione.text(), "prima");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM MAG_AnagLotti WHERE CodLotto = ''"), "0")
        << "closing removes every lot without a code";
    EXPECT_EQ(valore("SELECT COUNT(*) FROM MAG_AnagLotti WHERE CodLotto = 'USATO'"), "1");
}

TEST_P(Distinte, DuplicaDaUnaCopiaNonSalvataCheSiSalvaSottoUnNuovoProdotto) {
    articolo("PF1", "Tavolo", 0);
    articolo("PF2", "Tavolino", 0);
    distinta("PF1", {{"C1", 2, 1.5, ""}, {"C2", 3, 10, ""}, {"C3", 1, 5, "ROSSO"}});
    // distinta() stores total 0; 33 is 2*1.5 + 3*10, with C3 left out because of variant ROSSO.
    form.EseguiQuery("UPDATE Distinta_Head SET TotaleDistinta = 33 WHERE CodDistinta = 'PF1'");
    RisposteProva r;
    DistintaBase f(objForm());
    apri(f, "PF1");
    ASSERT_EQ(f.Fg1->Rows(), 4);
    EXPECT_EQ(f.Text4->text(), "€ 33,00");
    // Tool 19 duplicates into an unsaved copy: placeholder code, empty product fields, the note
    // and rows kept, and the total of 33 carried over.
    premi(f, 19);
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.ID.toString(), FinestraRecord::NuovoCodice());
    EXPECT_EQ(f.Text1->text(), "");
    EXPECT_EQ(f.Text2->text(), "");
    EXPECT_EQ(f.Text3->text(), "nota");
    EXPECT_EQ(f.Text4->text(), "€ 33,00");
    // The duplicate tool is disabled while the copy is being edited.
    EXPECT_FALSE(f.ActiveBar21->Tools(19).isEnabled());
    ASSERT_EQ(f.Fg1->Rows(), 4);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(cella(f.Fg1, i, "Nr"), QString::number(i));
        EXPECT_EQ(cella(f.Fg1, i, "Codice"), QString("C%1").arg(i));
    }
    EXPECT_EQ(cella(f.Fg1, 3, "Variante"), "ROSSO");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Child"), "3") << "nothing written before Salva";

    // The finished product must be one without a bill.
    scegliProdotto(f, "PF1");
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Tipo::Avviso);
    EXPECT_EQ(r.richieste[0].testo, "La distinta per l'articolo selezionato è già esistente");
    EXPECT_EQ(r.richieste[0].titolo, "Distinta base");
    EXPECT_EQ(f.Text1->text(), "");
    EXPECT_EQ(f.Text2->text(), "");
    scegliProdotto(f, "PF2");
    EXPECT_EQ(f.Text2->text(), "Tavolino");
    premi(f, 3);
    // Still one request: the save of PF2 asked nothing.
    EXPECT_EQ(r.richieste.size(), 1);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(f.ID.toString(), "PF2");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Child WHERE CodPadre = 'PF2'"), "3");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Child WHERE CodPadre = 'PF1'"), "3");
    EXPECT_EQ(valore("SELECT CodVariante FROM Distinta_Child WHERE CodPadre = 'PF2' AND Sequenza = 3"),
              "ROSSO");
    EXPECT_DOUBLE_EQ(numero("SELECT TotaleDistinta AS V FROM Distinta_Head WHERE CodDistinta = 'PF2'"), 33);
    EXPECT_EQ(valore("SELECT Annotazioni FROM Distinta_Head WHERE CodDistinta = 'PF2'"), "nota");

    // "Annulla" on a duplicate writes nothing.
    premi(f, 19);
    // OK answers the cancel question; the table counts show that nothing of the second copy was
    // written.
    r.aggiungi(Messaggi::OK);
    premi(f, 4);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Head"), "2");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Child"), "6");
}

TEST_P(Distinte, MovimentiBloccanoEliminazioneEChiedonoPrimaDiModificare) {
    distinta("PF1", {{"C1", 1, 1, ""}});
    distinta("PF2", {{"C1", 1, 1, ""}, {"C2", 1, 1, ""}});
    movimento("PF1");
    // The queued Annulla answers the warning raised by tool 1 (Modifica) about a moved product, so
    // the bill stays in view mode.
    RisposteProva r({Messaggi::Annulla});
    DistintaBase f(objForm());
    apri(f, "PF1");
    premi(f, 1);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo,
              "Attenzione! L'articolo in distinta risulta essere movimentato nel magazzino.\r\nProseguire?");
    EXPECT_FALSE(f.inModifica());

    // Deletion of a moved product is refused with an explanatory box and no confirmation question.
    premi(f, 2);
    ASSERT_EQ(r.richieste.size(), 2) << "refused without asking";
    EXPECT_EQ(r.richieste[1].tipo, Tipo::Box);
    EXPECT_EQ(r.richieste[1].titolo, "DistintaBase");
    EXPECT_EQ(r.richieste[1].intestazione, "Non è possibile eliminare la distinta:");
    EXPECT_EQ(r.richieste[1].testo, "Il prodotto finito valorizzato è movimentato in magazzino");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Head WHERE CodDistinta = 'PF1'"), "1");

    // A bill whose product never moved goes with all its rows.
    apri(f, "PF2");
    // OK confirms deleting PF2; the head and all its rows go, while PF1's row stays.
    r.aggiungi(Messaggi::OK);
    premi(f, 2);
    EXPECT_EQ(r.richieste.size(), 3);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Head WHERE CodDistinta = 'PF2'"), "0");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Child WHERE CodPadre = 'PF2'"), "0");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Distinta_Child WHERE CodPadre = 'PF1'"), "1");
    // After the deletion the window moves to the remaining bill, PF1.
    EXPECT_EQ(f.ID.toString(), "PF1");
}

TEST_P(Distinte, StampaLaDistintaMostrata) {
    distinta("PF1", {{"C1", 2, 1.5, ""}, {"C2", 3, 10, ""}});
    distinta("PF2", {{"C9", 1, 1, ""}});
    RisposteProva r;
    DistintaBase f(objForm());
    apri(f, "PF1");
    // Tool 6 opens the report for the bill shown only: two rows, C2 present, and C9 of PF2 absent.
    premi(f, 6);
    Report* rep = Report::aperta();
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->windowTitle(), "Stampa Distinta base");
    ASSERT_NE(rep->documento(), nullptr);
    EXPECT_EQ(rep->documento()->numeroRighe(), 2);
    EXPECT_TRUE(rep->documento()->html().contains("C2"));
    EXPECT_FALSE(rep->documento()->html().contains("C9"));
    EXPECT_FALSE(rep->pdf().isEmpty());
    EXPECT_TRUE(r.richieste.isEmpty());
}

} // namespace

MOTORI_PROVA(Distinte);
