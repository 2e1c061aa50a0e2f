/*
 * Tests the offer window, run for every engine in motoriProva() against the one offer window.
 * RigheOfferte seeds three items and a VAT-inclusive price list, stores offers and rows straight
 * into the tables, and drives the row grid: row amounts, price lookup and its error notices,
 * cash-discount totals, column layout, and the lock on rows a customer order took. Offerte adds a
 * second customer, a 4 % rate, an offer counter at 9 and an empty PDF file choice, then checks
 * new-offer defaults, save, "Non Fatturare", the print and duplicate tools, and row notes. Notices
 * are captured with RisposteProva, stored data is read back with valore and conta, and most tests
 * end with annulla so nothing edited is kept.
 */
#include "ProvaFatture.h"

#include "DescrizioneSpec.h"
#include "Report.h"
#include "RigheDocumento.h"

#include <QCheckBox>

#include <functional>

namespace {

using Tipo = Messaggi::Tipo;

// The offer window's rows as a user drives them. Items: B02 (VAT "22", sold at 20), L03 managed
// by lots, IV1 in the VAT-inclusive list IV at 122 less 10 % and 2,5 %.
class RigheOfferte : public Fatture {
protected:
    // The base setup runs first. L03 is the only item stored with Lotto = 1, and it is the row
    // later found editable without a lot.
    void SetUp() override {
        Fatture::SetUp();
        articolo("B02", "Bullone");
        articolo("L03", "Vernice", 1);
        articolo("IV1", "Staffa");
        // ConIVA = 1 marks the list as VAT-inclusive. The price test below expects its 122 to
        // reach the grid as 100, which is 122 / 1.22 at the '22' rate.
        sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
            "VALUES ('IV', 'Ivato', 1, 1, 0)");
        // Both discounts are checked after the lookup: 100 × 0.90 × 0.975 = 87.75 taxable.
        sql("INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Descrizione, Importo, PercSconto1, PercSconto2, "
            "CodListino) VALUES (1, 'IV1', 'Staffa', 122, 10, 2.5, 'IV')");
    }

    // Every item gets VAT '22', unit PZ and sale price 20. Only `lotto` varies between items.
    void articolo(const QString& codice, const QString& descrizione, int lotto = 0) {
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "PrezzoVendita, Lotto, NoMovMag, FuoriProduzione) VALUES (:c, 1, :d, '22', 'PZ', 20, :l, 0, 0)",
            {{"c", codice}, {"d", descrizione}, {"l", lotto}});
    }
    // A stored offer of customer 1.
    void offerta(int id, const QVariant& listino = {}) {
        // The offer is stored as TipoDocumento 1 for customer 1, number '000001', with terms 'RD'.
        // An empty `listino` stores CodListino as NULL.
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, CodListino) VALUES (:id, 1, 1, :d, '000001', 'RD', :l)",
            {{"id", id}, {"d", QDate(2026, 3, 1)}, {"l", listino}});
        // Each stored offer also gets its VEN_Footer row, the table the save test reads the
        // discount and VAT codes from.
        sql("INSERT INTO VEN_Footer (IDDoc) VALUES (:id)", {{"id", id}});
    }
    void riga(int doc, int nr, int tipo, const QString& descrizione, const QVariant& art = {},
              int linkHead = 0, int linkRow = 0) {
        // Every stored row has quantity 1, unit value 10, VAT '22', account 1.001, factor 1 and
        // nothing invoiced. A zero link is stored as NULL. For example, riga(50, 1, 1, …, 40, 1)
        // makes row 1 of order 50 point at row 1 of offer 40.
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
            "ValoreUnitario, CodIVA, CodConto, FattoreConversione, LinkDocHead, LinkDocRow) VALUES (:d, :n, "
            ":t, :a, :descr, 1, 0, 10, '22', '1.001', 1, :lh, :lr)",
            {{"d", doc},
             {"n", nr},
             {"t", tipo},
             {"a", art},
             {"descr", descrizione},
             {"lh", linkHead ? QVariant(linkHead) : QVariant()},
             {"lr", linkRow ? QVariant(linkRow) : QVariant()}});
    }
    // The offer opened in edit mode (no notice expected).
    EditorDocumento& apriOfferta(int id) {
        // "Modifica" (tool 1) is pressed while notices are captured, and none may appear. Offers
        // linked to an order raise a notice here, so those tests press the tool themselves.
        EditorDocumento& f = finestra();
        apri(f, id);
        RisposteProva r;
        premi(f, 1);
        EXPECT_TRUE(r.richieste.isEmpty());
        return f;
    }
    // "Annulla" (tool 4) with OK queued as the answer, so the edit is dropped without waiting on a
    // question.
    static void annulla(EditorDocumento& f) {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    // Reads the numeric value of a cell found by column key, not its formatted text.
    static double numeroCella(EditorDocumento& f, int riga, const char* colonna) {
        return f.Fg1->ValueMatrix(riga, f.Fg1->ColIndex(colonna));
    }
};

// Row amounts keep two decimals and tax keeps four, and the invoice-only switches set just below
// must change nothing.
TEST_P(RigheOfferte, ImportiDelleRigheInDueEQuattroDecimaliSenzaIParametriDellaFattura) {
    // Weight billing and VAT-inclusive typed prices are the invoices' switches: they change nothing.
    sql("UPDATE TAB_ParametriAzienda SET ControlliFattoConv = 1, GestisceGerarchiaArticoli = 1");
    // Row 1 is an item, row 2 a free-goods row (type 4) and row 3 a type 2 row with no item.
    offerta(40);
    riga(40, 1, 1, "articolo", "B02");
    riga(40, 2, 4, "omaggio", "B02");
    riga(40, 3, 2, "mezzo centesimo");
    // Row 1: 3 × 10 = 30, less 10 % is 27, less 5 % is 25.65, and 22 % VAT is 5.643. Row 3: 0.125
    // rounds to 0.13 taxable, whose VAT 0.0286 keeps four decimals.
    const struct {
        int riga;
        const char *qta, *prezzo, *sconto1, *sconto2;
        double imponibile, imposta, totale;
    } casi[] = {
        {1, "3", "10", "10", "5", 25.65, 5.643, 31.293},
        {2, "3", "10", "10", "5", 0, 5.643, 5.643}, // free goods bill only their VAT
        {3, "1", "0,125", "0", "0", 0.13, 0.0286, 0.1586},
    };
    // The same figures are expected whether the four-decimal unit-price switch is off or on.
    for (int decimali : {0, 1}) {
        sql("UPDATE TAB_ParametriAzienda SET Decimali4ValUnit = :d", {{"d", decimali}});
        EditorDocumento& f = apriOfferta(40);
        // One capture spans all three rows and must stay empty at the end.
        RisposteProva risposte; // no stock, lot or importable-quantity warning
        for (const auto& c : casi) {
            SCOPED_TRACE(std::to_string(decimali) + "/" + std::to_string(c.riga));
            // Quantity is written last; the amounts are checked after it.
            scriviCella(f.Fg1, c.riga, "ValoreUnitario", c.prezzo);
            scriviCella(f.Fg1, c.riga, "Sconto1 %", c.sconto1);
            scriviCella(f.Fg1, c.riga, "Sconto2 %", c.sconto2);
            scriviCella(f.Fg1, c.riga, "Qta", c.qta);
            EXPECT_NEAR(numeroCella(f, c.riga, "Imponibile"), c.imponibile, 1e-9);
            EXPECT_NEAR(numeroCella(f, c.riga, "Imposta"), c.imposta, 1e-9);
            EXPECT_NEAR(numeroCella(f, c.riga, "Totale"), c.totale, 1e-9);
        }
        EXPECT_TRUE(risposte.richieste.isEmpty());
        // The taxable box sums the rows: 25.65 + 0 + 0.13 = 25.78.
        EXPECT_EQ(testo(f, "Text6"), "€ 25,78");
        // Each pass drops its edit, so the next pass reopens the offer as stored.
        annulla(f);
    }
}

// A code typed into Descrizione and confirmed with Return fills the row from list IV, which the
// offer header names.
TEST_P(RigheOfferte, PrezzoDalListinoIvatoEGliErroriDiGetArticoloEARTLISTINO) {
    offerta(40, "IV");
    riga(40, 1, 1, "", "B02");
    EditorDocumento& f = apriOfferta(40);
    // The header shows the stored list before any lookup.
    ASSERT_EQ(testo(f, "Text33"), "IV");
    scriviCella(f.Fg1, 1, "Descrizione", "IV1");
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "IV1");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Staffa");
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "1");
    EXPECT_NEAR(numeroCella(f, 1, "ValoreUnitario"), 100, 1e-9);
    EXPECT_EQ(cella(f.Fg1, 1, "Sconto1 %"), "10");
    EXPECT_EQ(cella(f.Fg1, 1, "Sconto2 %"), "2,5") << "the second discount keeps its decimals";
    EXPECT_NEAR(numeroCella(f, 1, "Imponibile"), 87.75, 1e-9);
    // After the lookup the cursor rests on the quantity column.
    EXPECT_EQ(f.Fg1->ColKey(f.Fg1->Col()), "Qta");

    // The price list cannot be read: its own report under the window's name.
    sql("DROP TABLE TAB_ListiniRows");
    {
        // With TAB_ListiniRows gone, the same lookup gives exactly one notice, titled with the
        // window's name and naming ARTLISTINO.
        RisposteProva r;
        scriviCella(f.Fg1, 1, "Descrizione", "IV1");
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Offerte");
        EXPECT_TRUE(r.richieste[0].testo.endsWith(") in procedure ARTLISTINO: 0 of Offerte"))
            << r.richieste[0].testo.toStdString();
    }
    // The item defaults cannot be read: a plain box.
    sql("DROP TABLE TAB_AnagClienti");
    {
        // With TAB_AnagClienti also gone, only one notice comes, and it is GetArticolo's warning,
        // not a second ARTLISTINO report.
        RisposteProva r;
        scriviCella(f.Fg1, 1, "Descrizione", "IV1");
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Avviso);
        EXPECT_TRUE(r.richieste[0].testo.endsWith(") in procedure GetArticolo of Form Offerte"))
            << r.richieste[0].testo.toStdString();
    }
    annulla(f);
}

TEST_P(RigheOfferte, TotaliNelleCaselleDelloScontoCassaSenzaAcconto) {
    // The stamp VAT code '22' is the rate applied to the Text13 amount below, giving IVABoleInc.
    sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    EditorDocumento& f = finestra();
    // "Nuovo" gives one blank row; after a customer is chosen, tool 0 of the row bar adds a
    // second, so Rows() counts the header too.
    premi(f, 0);
    sceltaCliente(f);
    f.ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 3);
    // Amounts go straight into the cells, so these totals rest only on what is written here.
    for (auto [r, imponibile, imposta, totale] :
         {std::tuple{1, "100", "22", "122"}, std::tuple{2, "50", "11", "61"}}) {
        f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("CodIVA"), "22");
        f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("Imponibile"), imponibile);
        f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("Imposta"), imposta);
        f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("Totale"), totale);
    }
    // Text13 10 is taxed at 22 %, Text12 adds 2, Text36 is a 5 % discount on the rows, and Text35
    // takes off 3.
    for (auto [c, v] : {std::pair{"Text13", "10"}, std::pair{"Text12", "2"}, std::pair{"Text36", "5"},
                        std::pair{"Text35", "3"}})
        scrivi(f, c, v);
    // Percent and euro boxes show two integer digits, zero-padded.
    EXPECT_EQ(testo(f, "Text36"), "% 05,00");
    EXPECT_EQ(testo(f, "Text35"), "€ 03,00");
    // The figures add up as: taxable 150 + 10 = 160; VAT 33 + 2.20 = 35.20; total 160 + 35.20 + 2
    // − 7.50 (5 % of the rows' 150) − 3 = 186.70.
    EXPECT_EQ(testo(f, "Text6"), "€ 160,00");
    EXPECT_EQ(testo(f, "Text7"), "€ 35,20");
    EXPECT_EQ(testo(f, "Text8"), "€ 186,70");
    // 22 % of Text13's 10.
    EXPECT_DOUBLE_EQ(f.IVABoleInc, 2.2);
    // No advance, amount to pay or shipping costs on an offer.
    for (const char* nome : {"Text37", "Text38", "Text39"})
        EXPECT_EQ(f.controllo(nome), nullptr) << nome;

    // Letters in the discount become a zero amount, and the total follows.
    scrivi(f, "Text35", "tre");
    // Text that is not a number reads as zero, and the total grows back by the 3: 189.70.
    EXPECT_EQ(testo(f, "Text35"), "€ 00,00");
    EXPECT_EQ(testo(f, "Text8"), "€ 189,70");

    // Without rows the three totals read "0".
    f.Fg1->RemoveItem(2);
    // The higher row is removed first so that index 1 still names the other row.
    f.Fg1->RemoveItem(1);
    // Writing a box makes the totals recompute. With no rows they show a bare "0", not the "€
    // 00,00" format.
    scrivi(f, "Text13", "20");
    for (const char* nome : {"Text6", "Text7", "Text8"})
        EXPECT_EQ(testo(f, nome), "0") << nome;
    annulla(f);
}

// Variants, weight checks and four decimals are all switched on, yet the offer grid still hides
// the lot and variant columns.
TEST_P(RigheOfferte, GrigliaSenzaPesoLottiEVariantiEContoRimessoDaFormatGRID) {
    sql("UPDATE TAB_ParametriAzienda SET AbilitaVariante = 1, ControlliFattoConv = 1, Decimali4ValUnit = 1");
    offerta(40);
    riga(40, 1, 1, "articolo", "B02");
    riga(40, 2, 3, "testo");
    EditorDocumento& f = apriOfferta(40);
    // 21 column keys in order. The grid's column count is checked against this list next.
    EXPECT_EQ(
        f.TABColsFormName,
        "Nr,Tipo,Articolo,Descrizione,UnMis,Lotto,Variante,Qta,ValoreUnitario,Sconto1 %,Sconto2 %,CodIVA,"
        "CodConto,Imponibile,Imposta,Totale,Annotazioni,FattoreConversione,LinkDocRow,LinkDocHead,IDDoc");
    ASSERT_EQ(f.Fg1->Cols(), 21);
    QStringList nascoste, pulsanti;
    // Hidden columns and columns whose combo list is "..." (a lookup button) are collected by key,
    // in column order.
    for (int c = 0; c < f.Fg1->Cols(); ++c) {
        if (f.Fg1->ColHidden(c))
            nascoste << f.Fg1->ColKey(c);
        if (f.Fg1->ColComboList(c) == "...")
            pulsanti << f.Fg1->ColKey(c);
    }
    EXPECT_EQ(nascoste,
              QStringList({"Lotto", "Variante", "FattoreConversione", "LinkDocRow", "LinkDocHead"}));
    EXPECT_EQ(pulsanti, QStringList({"Articolo", "CodIVA"}));
    // Four decimals in the unit-price format come from Decimali4ValUnit = 1.
    EXPECT_EQ(f.Fg1->ColFormat(f.Fg1->ColIndex("ValoreUnitario")), "#,###.####");
    EXPECT_EQ(f.Fg1->ColComboList(f.Fg1->ColIndex("Tipo")), "#1;Articolo|#2;Servizio|#3;Nota|#4;Omaggio");

    // An account typed on the item row, or slipped onto the text row, goes at the next layout pass.
    scriviCella(f.Fg1, 1, "CodConto", "2");
    // The typed account stays in the cell until FormatGRID runs.
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), "2");
    // Row 2 is a text row (type 3), so no account is allowed to stay on it.
    f.Fg1->setTextMatrix(2, f.Fg1->ColIndex("CodConto"), "9.999");
    // After the pass, the item row is back to 1.001, the account the row was stored with, not "2".
    f.FormatGRID();
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), "1.001");
    EXPECT_EQ(cella(f.Fg1, 2, "CodConto"), "");
    annulla(f);
}

// The offer opened from the main window's node; a customer order took its first row.
TEST_P(RigheOfferte, RigaPresaDaUnOrdineBloccataEAvvisoAllaModifica) {
    // Row 1 is taken by order 50, row 2 is the lot-managed item and row 3 is a text row.
    offerta(40);
    riga(40, 1, 1, "presa", "B02");
    riga(40, 2, 1, "a lotti", "L03");
    riga(40, 3, 3, "testo");
    // TipoDocumento 2 is the order header that row 1 of document 50 links back from.
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica) VALUES (50, 2, 1)");
    riga(50, 1, 1, "dall'offerta", "B02", 40, 1);

    // The product name is set before the main window is built.
    NomeProdotto = "Corvella";
    // A QPointer, because the main window is deleted by hand at the end.
    QPointer<Principale> principale = new Principale();
    principale->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(principale));
    QPointer<EditorDocumento> f;
    // The factory for "Offerte" keeps the window it builds in `f`, so the window opened from the
    // list is the one tested.
    RegistroFinestre::registra("Offerte", [&] {
        f = nuovaFinestra();
        return f.data();
    });
    // The tree node is found by text, its parent is expanded and the node scrolled into view, so
    // the click lands on its real rectangle. The double-click opens the list of offers.
    QTreeWidget* albero = principale->TreeView1;
    QTreeWidgetItem* nodo = principale->Nodo("Offert");
    ASSERT_NE(nodo, nullptr);
    nodo->parent()->setExpanded(true);
    albero->scrollToItem(nodo);
    const QRect voce = albero->visualItemRect(nodo);
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, voce.center());
    QTest::mouseDClick(albero->viewport(), Qt::LeftButton, {}, voce.center());
    // Header plus the one stored offer, 40.
    ASSERT_EQ(principale->Fg1->Rows(), 2);
    // A double-click on the first data row opens offer 40 through the registered factory.
    const QRect riga1 = principale->Fg1->visualRect(principale->Fg1->model()->index(0, 0));
    QTest::mouseClick(principale->Fg1->viewport(), Qt::LeftButton, {}, riga1.center());
    QTest::mouseDClick(principale->Fg1->viewport(), Qt::LeftButton, {}, riga1.center());
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), "Offerte");
    EXPECT_EQ(f->ID.toLongLong(), 40);
    EXPECT_EQ(testo(*f, "Text1"), "Rossi Srl");

    {
        // "Modifica" shows a single Box notice about the order, and edit mode still starts.
        RisposteProva r;
        premi(*f, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Box);
        EXPECT_EQ(r.richieste[0].titolo, "Offerte");
        EXPECT_EQ(r.richieste[0].intestazione, "Offerta importata in Ordine:");
        EXPECT_EQ(
            r.richieste[0].testo,
            "Non sarà possibile modificare o eliminare le righe i cui articoli sono stati già importati "
            "in un Ordine.\r\nE' necessario eliminare l'Ordine relativo per effettuare l'operazione di "
            "modifica o eliminazione.");
    }
    ASSERT_TRUE(f->inModifica()) << "the notice blocks nothing";

    // Per row, the columns that may be edited, in the order below: the row the order took
    // refuses every cell, silently; a lot-managed item takes its quantity without a lot; a text
    // row only its kind and description.
    const char* colonne[] = {"Nr",     "Tipo",     "Articolo",       "Descrizione",
                             "UnMis",  "Qta",      "ValoreUnitario", "Sconto1 %",
                             "CodIVA", "CodConto", "Annotazioni",    "IDDoc"};
    // One character per entry of `colonne`, in that order: '+' is editable, '-' refused. Row 2
    // allows all but Nr and IDDoc, and row 3 allows only Tipo and Descrizione.
    const struct {
        int riga;
        const char* ammesse;
    } casi[] = {{1, "------------"}, {2, "-++++++++++-"}, {3, "-+-+--------"}};
    {
        RisposteProva r;
        for (const auto& c : casi) {
            QString visto;
            for (const char* colonna : colonne) {
                bool rifiuta = false;
                // The grid's BeforeEdit handler is called directly, and its out flag reports
                // whether the cell is refused.
                f->righe()->Fg1_BeforeEdit(c.riga, f->Fg1->ColIndex(colonna), rifiuta);
                visto += rifiuta ? '-' : '+';
            }
            EXPECT_EQ(visto, c.ammesse) << "row " << c.riga;
        }
        // Typing a digit on the taken row opens no editor and raises no notice, so the refusal is
        // silent.
        f->Fg1->setRow(1);
        f->Fg1->setCol(f->Fg1->ColIndex("Qta"));
        QTest::keyClick(f->Fg1, Qt::Key_5);
        EXPECT_EQ(editorAperto(f->Fg1), nullptr);
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    {
        // Deleting the taken row with tool 1 of the row bar is refused with its own notice, naming
        // row 1.
        RisposteProva r;
        f->Fg1->setRow(1);
        f->ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Riga importata");
        EXPECT_EQ(
            r.richieste[0].testo,
            "Non è possibile modificare o eliminare la riga 1 poichè gli articoli sono stati già importati."
            "\r\nE' necessario eliminare l'Ordine relativo per effettuare l'operazione di modifica o "
            "eliminazione.");
    }
    // Header plus all three rows remain.
    EXPECT_EQ(f->Fg1->Rows(), 4);
    annulla(*f);
    {
        // Deleting the whole offer is refused as well, and the stored rows stay.
        RisposteProva r;
        premi(*f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare l'Offerta:");
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 40"), 3);
    // The offer window is closed before the main window is deleted.
    f->close();
    delete principale.data();
}

// Offer windows only, once per engine.
INSTANTIATE_TEST_SUITE_P(Finestre, RigheOfferte,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::Values(finestraOfferte())),
                         nomeProvaFatture);

// The offer's head, life cycle, save, prints and duplication through the window. Customer 1
// has terms 'RD' and list 'L1'; customer 3 has no defaults.
class Offerte : public RigheOfferte {
protected:
    // Customer 3 is added with no terms or list, so choosing it clears those fields.
    void SetUp() override {
        RigheOfferte::SetUp();
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) VALUES (3, "
            "'Zeta Snc', 1, 0)");
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('04', 'Ridotta', 4)");
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
        // The counter for the current year starts at 9, so the first save numbers the offer 000010
        // and moves the counter to 10.
        sql("INSERT INTO TAB_Numerazioni (Anno, \"1_Offerte\") VALUES (:a, 9)",
            {{"a", QDate::currentDate().year()}});
        Report::impostaSceltaFilePdf({});
    }
    // The date of the named date box.
    QDate dataDi(EditorDocumento& f, const char* nome) { return f.findChild<CasellaData*>(nome)->valore(); }
    static QCheckBox* spunta(EditorDocumento& f, const char* nome) { return f.findChild<QCheckBox*>(nome); }
    // "Salva" (tool 3) with OK queued. The edit must end, or the save was refused.
    static void salva(EditorDocumento& f) {
        RisposteProva r({Messaggi::OK});
        premi(f, 3);
        EXPECT_FALSE(f.inModifica());
    }
    // A new offer of customer 1 with a 100,00 row at '22', a 100,00 service row at '04',
    // collection costs 5 and a 5 % cash discount.
    void nuovaOfferta(EditorDocumento& f) {
        // Same start as the totals test: "Nuovo", customer 1, then a second row added with tool 0.
        premi(f, 0);
        sceltaCliente(f);
        f.ActiveBar22->Tools(0).trigger();
        for (auto [r, iva, imposta, totale] :
             {std::tuple{1, "22", "22", "122"}, std::tuple{2, "04", "4", "104"}}) {
            // Amounts are written straight into the cells, so the totals follow from these values:
            // taxable 200 + 5 = 205, VAT 22 + 4 + 1.10 = 27.10.
            f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("Descrizione"), r == 1 ? "Bullone" : "Montaggio");
            f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("Qta"), "1");
            f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("ValoreUnitario"), "100");
            f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("CodIVA"), iva);
            f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("Imponibile"), "100");
            f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("Imposta"), imposta);
            f.Fg1->setTextMatrix(r, f.Fg1->ColIndex("Totale"), totale);
        }
        // Row 2 becomes a service row (type 2).
        f.Fg1->setTextMatrix(2, f.Fg1->ColIndex("Tipo"), "2");
        scrivi(f, "Text13", "5");
        scrivi(f, "Text36", "5");
    }
};

TEST_P(Offerte, NuovaOffertaConValiditaEPredefinitiDelCliente) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    const QDate oggi = QDate::currentDate();
    // Both document dates default to today, and the validity end (Cal4) to today plus 30 days.
    EXPECT_EQ(dataDi(f, "Cal2"), oggi);
    EXPECT_EQ(dataDi(f, "Cal3"), oggi);
    EXPECT_EQ(dataDi(f, "Cal4"), oggi.addDays(30));
    EXPECT_EQ(spunta(f, "Check2")->text(), "Non Fatturare");
    EXPECT_FALSE(spunta(f, "Check2")->isChecked());
    for (const char* nome : {"Text12", "Text13", "Text35"})
        EXPECT_EQ(testo(f, nome), "€ 00,00") << nome;
    EXPECT_EQ(testo(f, "Text36"), "% 00,00");
    // The number box is empty and disabled until the offer is saved.
    EXPECT_EQ(testo(f, "Text3"), "");
    EXPECT_FALSE(casella(f, "Text3")->isEnabled());
    // Header plus one blank item row with account 1.001.
    ASSERT_EQ(f.Fg1->Rows(), 2);
    EXPECT_EQ(cella(f.Fg1, 1, "Tipo"), "1");
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), "1.001");
    EXPECT_EQ(f.controllo("Text39"), nullptr) << "no warehouse";

    // The customer's terms and list, or nothing when it has none.
    sceltaCliente(f);
    // Customer 1's terms RD and list L1 are filled in with their descriptions.
    EXPECT_EQ(testo(f, "Text4"), "RD");
    EXPECT_EQ(testo(f, "Text5"), "Rimessa diretta");
    EXPECT_EQ(testo(f, "Text33"), "L1");
    EXPECT_EQ(testo(f, "Text34"), "Listino base");
    // The picker selects the row whose first or second column mentions "Zeta", then confirms with
    // Return.
    Browser::impostaAzioneModale([](Browser& b) {
        for (int r = 0; r < b.Fg1->Rows(); ++r)
            if (b.Fg1->TextMatrix(r, 1).contains("Zeta") || b.Fg1->TextMatrix(r, 0).contains("Zeta"))
                b.Fg1->setRow(r);
        QTest::keyClick(b.Fg1, Qt::Key_Return);
    });
    // Command1 opens the customer picker, whose modal step is scripted above.
    f.findChild<QPushButton*>("Command1")->click();
    ASSERT_EQ(testo(f, "Text1"), "Zeta Snc");
    // Customer 3 has no defaults, so all four fields are cleared, not left at customer 1's values.
    for (const char* nome : {"Text4", "Text5", "Text33", "Text34"})
        EXPECT_EQ(testo(f, nome), "") << nome;
    annulla(f);
}

TEST_P(Offerte, SalvataggioSenzaRegistrazioniEChiusuraNonFatturare) {
    EditorDocumento& f = finestra();
    nuovaOfferta(f);
    // 27.10 includes 1.10, which is 22 % of the 5 in Text13. The total 222.10 is 205 + 27.10 − 10
    // (5 % of the rows' 200).
    EXPECT_EQ(testo(f, "Text6"), "€ 205,00");
    EXPECT_EQ(testo(f, "Text7"), "€ 27,10");
    EXPECT_EQ(testo(f, "Text8"), "€ 222,10");
    // The ID is read before saving, for the queries after it.
    const int id = int(f.ID.toLongLong());
    const Parametri k{{"id", id}};
    salva(f);
    // 000010, from the counter of 9 set in SetUp.
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", k), "000010");
    EXPECT_EQ(contatore(QDate::currentDate().year()), "10");
    EXPECT_DOUBLE_EQ(valore("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = :id", k).toDouble(), 205);
    EXPECT_DOUBLE_EQ(valore("SELECT TotImposta FROM VEN_Head WHERE IDDoc = :id", k).toDouble(), 27.10);
    // The stored total is 205 + 27.10 = 232.10, without the 10 that the total box takes off.
    EXPECT_DOUBLE_EQ(valore("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = :id", k).toDouble(), 232.10);
    // Only the first ten characters of the stored value are parsed as an ISO date.
    EXPECT_EQ(QDate::fromString(valore("SELECT DataFineVal FROM VEN_Head WHERE IDDoc = :id", k).left(10),
                                Qt::ISODate),
              QDate::currentDate().addDays(30));
    EXPECT_DOUBLE_EQ(valore("SELECT PercSconto FROM VEN_Footer WHERE IDDoc = :id", k).toDouble(), 5);
    // Only the percent was given, so the stored discount amount is 0.
    EXPECT_DOUBLE_EQ(valore("SELECT ImportoSconto FROM VEN_Footer WHERE IDDoc = :id", k).toDouble(), 0);
    EXPECT_DOUBLE_EQ(valore("SELECT TotNumColli FROM VEN_Footer WHERE IDDoc = :id", k).toDouble(), 0);
    // Both VAT codes are stored, '04' in the first slot.
    EXPECT_EQ(valore("SELECT CodIVA1 FROM VEN_Footer WHERE IDDoc = :id", k), "04");
    EXPECT_EQ(valore("SELECT CodIVA2 FROM VEN_Footer WHERE IDDoc = :id", k), "22");
    // Saving an offer creates no warehouse, journal or due-date records.
    for (const char* tabella : {"MAG_Head", "PrimaNota_Head", "Scadenze"})
        EXPECT_EQ(conta(QString("SELECT * FROM %1").arg(tabella)), 0) << tabella;

    // Saved again, ticking "Non Fatturare" asks nothing and closes every row; the number stays.
    {
        // Editing again raises no notice and disables "Duplica" (tool 23); ticking "Non Fatturare"
        // asks nothing.
        RisposteProva r;
        premi(f, 1);
        EXPECT_TRUE(r.richieste.isEmpty());
        EXPECT_FALSE(f.ActiveBar21->Tools(23).isEnabled());
        spunta(f, "Check2")->click();
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    EXPECT_TRUE(spunta(f, "Check2")->isChecked());
    salva(f);
    // The second save keeps number and counter, stores the offer as closed, and sets every row's
    // invoiced quantity to its quantity.
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", k), "000010");
    EXPECT_EQ(contatore(QDate::currentDate().year()), "10");
    EXPECT_EQ(valore("SELECT Chiuso FROM VEN_Head WHERE IDDoc = :id", k).toInt(), 1);
    EXPECT_EQ(
        conta("SELECT * FROM VEN_Rows WHERE IDDoc = :id AND (QtaFatturata IS NULL OR QtaFatturata <> Qta)",
              k),
        0);
    // On an offer stored closed, the click leaves the box ticked.
    premi(f, 1);
    spunta(f, "Check2")->click();
    EXPECT_TRUE(spunta(f, "Check2")->isChecked()) << "an offer stored closed stays closed";
    annulla(f);
}

// Tools 6 "Stampa" and 23 "Duplica" through the life cycle.
TEST_P(Offerte, StatoDiStampaEDuplica) {
    offerta(40);
    riga(40, 1, 1, "articolo", "B02");
    EditorDocumento& f = finestra();
    apri(f, 40);
    f.show();
    // Each step runs on the state the previous one left, and the expected states of "Stampa" and
    // "Duplica" follow it.
    const struct {
        const char* passo;
        std::function<void()> azione;
        bool stampa, duplica;
    } casi[] = {
        {"Modifica", [&] { premi(f, 1); }, false, false},
        {"Annulla", [&] { annulla(f); }, true, true},
        {"Nuovo", [&] { premi(f, 0); }, false, false},
        {"Salva rifiutato",
         [&] {
             // The unsaved new offer cannot be saved, so edit mode and the disabled tools remain.
             RisposteProva r({Messaggi::OK});
             premi(f, 3);
         },
         false, false},
        {"Annulla del nuovo", [&] { annulla(f); }, true, true},
        {"Nuovo della principale", [&] { f.NUOVO(false); }, false, true},
        {"Annulla ancora", [&] { annulla(f); }, true, true},
        {"Duplica",
         [&] {
             apri(f, 40);
             premi(f, 23);
         },
         false, false},
        {"Salva della copia", [&] { salva(f); }, true, true},
    };
    // The step name is printed with any mismatch.
    for (const auto& c : casi) {
        c.azione();
        EXPECT_EQ(f.ActiveBar21->Tools(6).isEnabled(), c.stampa) << c.passo;
        EXPECT_EQ(f.ActiveBar21->Tools(23).isEnabled(), c.duplica) << c.passo;
    }
}

TEST_P(Offerte, StampaDettaglioEDuplicaDellOffertaChiusa) {
    offerta(40);
    // The offer is closed and fully invoiced, with its own number and validity end, so the copy
    // can show what it resets.
    sql("UPDATE VEN_Head SET Chiuso = 1, NumeroDocumento = '000003', DataFineVal = :d WHERE IDDoc = 40",
        {{"d", QDate(2026, 3, 31)}});
    riga(40, 1, 1, "Bullone", "B02", 0, 0);
    riga(40, 2, 3, "Nota prova");
    // Every row is marked invoiced and linked to document 7, row 2.
    sql("UPDATE VEN_Rows SET QtaFatturata = Qta, LinkDocHead = 7, LinkDocRow = 2 WHERE IDDoc = 40");
    // A long note on row 1, expected only on the detail print.
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (40, 1, 1, 'Testo esteso')");
    ASSERT_TRUE(copiaModello("Rpt/Fincati/Offerte/Offerta.rpt"));
    ASSERT_TRUE(copiaModello("Rpt/Fincati/Offerte/DetOff.rpt"));
    // The default layout is set to another file, to see which print writes it back.
    sql("UPDATE Report_Default SET \"1_Offerte\" = 'Altro.rpt'");
    EditorDocumento& f = finestra();
    apri(f, 40);
    EXPECT_EQ(dataDi(f, "Cal4"), QDate(2026, 3, 31));
    // Passes only when a viewer opened a one-page PDF carrying the number, the given text and the
    // validity date, and carrying the note exactly when `conNota` is set. The viewer is closed and
    // its deferred delete is flushed.
    auto stampato = [](const char* titolo, const char* testo, bool conNota) {
        Report* viewer = Report::aperta();
        if (!viewer)
            return false;
        EXPECT_EQ(viewer->windowTitle(), titolo);
        const QStringList pagine = pagineDelPdf(viewer->pdf());
        const bool ok = pagine.size() == 1 && pagine[0].contains("000003") && pagine[0].contains(testo) &&
                        pagine[0].contains("31/03/2026") && pagine[0].contains("Testo esteso") == conNota;
        viewer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ok;
    };
    f.fincati->setCurrentIndex(f.fincati->findText("Offerta.rpt"));
    {
        RisposteProva r;
        // "Stampa" (tool 6) prints the layout picked in the list and stores it as the default.
        premi(f, 6);
    }
    EXPECT_TRUE(stampato("Stampa Offerte", "Offerta", false));
    EXPECT_EQ(valore("SELECT \"1_Offerte\" FROM Report_Default"), "Offerta.rpt");
    sql("UPDATE Report_Default SET \"1_Offerte\" = 'Altro.rpt'");
    {
        RisposteProva r;
        // The detail print (tool 25) includes the note and leaves the stored default as it was.
        premi(f, 25);
    }
    EXPECT_TRUE(stampato("Stampa Dettaglio Offerta", "Dettaglio offerta", true));
    EXPECT_EQ(valore("SELECT \"1_Offerte\" FROM Report_Default"), "Altro.rpt");

    // "Duplica" (tool 23) opens an unsaved copy in edit mode, with a new ID, no number, a fresh
    // validity end, not closed and with "Duplica" disabled.
    premi(f, 23);
    ASSERT_TRUE(f.inModifica());
    const int nuovo = int(f.ID.toLongLong());
    EXPECT_NE(nuovo, 40);
    EXPECT_EQ(testo(f, "Text3"), "");
    EXPECT_FALSE(casella(f, "Text3")->isEnabled());
    EXPECT_EQ(dataDi(f, "Cal4"), QDate::currentDate().addDays(30));
    EXPECT_FALSE(spunta(f, "Check2")->isChecked());
    EXPECT_FALSE(f.ActiveBar21->Tools(23).isEnabled());
    ASSERT_EQ(f.Fg1->Rows(), 3);
    // The copy's links are zeroed, and its amounts are recomputed from quantity 1 × 10.
    EXPECT_EQ(cella(f.Fg1, 1, "LinkDocHead"), "0");
    EXPECT_EQ(cella(f.Fg1, 1, "LinkDocRow"), "0");
    EXPECT_NEAR(numeroCella(f, 1, "Imponibile"), 10, 1e-9) << "amounts recomputed";
    // The text row keeps only its description.
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "Nota prova");
    for (const char* c : {"Articolo", "Qta", "ValoreUnitario", "CodIVA", "CodConto", "Imponibile"})
        EXPECT_EQ(cella(f.Fg1, 2, c), "") << c;
    salva(f);
    const Parametri k{{"id", nuovo}};
    // The copy takes the next number, 000010, and is stored open with no notes and no invoiced
    // quantity.
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", k), "000010");
    EXPECT_EQ(valore("SELECT Chiuso FROM VEN_Head WHERE IDDoc = :id", k).toInt(), 0);
    EXPECT_EQ(conta("SELECT * FROM Note WHERE IDDoc = :id", k), 0) << "the copy's rows carry no long texts";
    EXPECT_EQ(conta("SELECT * FROM VEN_Rows WHERE IDDoc = :id AND COALESCE(QtaFatturata, 0) <> 0", k), 0);
}

// A customer order took row 2: the offer cannot go, row 2 cannot go, row 1 can and row 2 keeps
// its number.
TEST_P(Offerte, OffertaCollegataAUnOrdine) {
    // Three item rows; order 50 takes row 2.
    offerta(40);
    for (int nr : {1, 2, 3})
        riga(40, nr, 1, QString("riga %1").arg(nr), "B02");
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica) VALUES (50, 2, 1)");
    riga(50, 1, 1, "dall'offerta", "B02", 40, 2);
    EditorDocumento& f = finestra();
    apri(f, 40);
    {
        // One notice only: the refusal comes before the queued OK could answer a question.
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1) << "refused before any question";
        EXPECT_EQ(r.richieste[0].titolo, "Offerte");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare l'Offerta:");
        EXPECT_EQ(r.richieste[0].testo, "Esiste un documento collegato a quello corrente");
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 40"), 3);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = 40"), 1);
    {
        // Editing is allowed after the notice.
        RisposteProva r;
        premi(f, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Offerta importata in Ordine:");
    }
    ASSERT_TRUE(f.inModifica());
    {
        // Deleting row 2 is refused. Deleting row 1 adds no notice, so the count stays at one.
        RisposteProva r;
        f.Fg1->setRow(2);
        f.ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Riga importata");
        EXPECT_TRUE(
            r.richieste[0].testo.startsWith("Non è possibile modificare o eliminare la riga 2 poichè"));
        f.Fg1->setRow(1);
        f.ActiveBar22->Tools(1).trigger();
        EXPECT_EQ(r.richieste.size(), 1);
    }
    // Header plus the two remaining rows.
    ASSERT_EQ(f.Fg1->Rows(), 3);
    salva(f);
    // Row 2 keeps IDRiga 2 after row 1 is gone; the rows are not renumbered.
    EXPECT_EQ(valore("SELECT IDRiga FROM VEN_Rows WHERE IDDoc = 40 AND Descrizione = 'riga 2'"), "2");
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 40"), 2);
}

// The notes follow their rows in the edit, which stores none of them: "Annulla" or closing finds
// them as stored; F12 seeds a missing note from the item's long description.
TEST_P(Offerte, NoteDelleRigheRimesseEF12) {
    // Five rows, with notes on rows 3 to 5 only.
    offerta(40);
    for (int nr = 1; nr <= 5; ++nr)
        riga(40, nr, 1, QString("riga %1").arg(nr), "B02");
    for (int r : {3, 4, 5})
        sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (40, :r, 1, :t)",
            {{"r", r}, {"t", QString("n%1").arg(r)}});
    // The same check runs once ending with "Annulla" and once closing the window, each on a fresh
    // window.
    for (bool chiudendo : {false, true}) {
        SCOPED_TRACE(chiudendo ? "closing" : "Annulla");
        QPointer<EditorDocumento> f = nuovaFinestra();
        apri(*f, 40);
        f->show();
        // Deleting row 3 in edit mode leaves the stored notes untouched while the edit is open.
        premi(*f, 1);
        f->Fg1->setRow(3);
        f->ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(f->Fg1->Rows(), 5);
        EXPECT_EQ(note(40), "3:n3 4:n4 5:n5");
        // OK answers the question that dropping the edit raises.
        RisposteProva r({Messaggi::OK});
        if (chiudendo)
            f->close();
        else
            premi(*f, 4);
        // After dropping the edit, all notes and rows are as stored.
        EXPECT_EQ(note(40), "3:n3 4:n4 5:n5");
        EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 40"), 5);
        delete f.data();
    }

    // The doubled quote is SQL escaping; the stored text is l'extra.
    sql("UPDATE MAG_AnagArticoli SET DescrizioneAgg = 'l''extra' WHERE CodArt = 'B02'");
    EditorDocumento& f = apriOfferta(40);
    f.show();
    QString aperta;
    // The editor's text is recorded, then the editor is closed without OK.
    DescrizioneSpec::impostaAzioneModale([&](DescrizioneSpec& d) {
        aperta = d.Text1->toPlainText();
        d.close();
    });
    // Row 1 has no note, so F12 opens the editor seeded with the item's long description.
    tasto(f.Fg1, 1, "Articolo", Qt::Key_F12);
    DescrizioneSpec::impostaAzioneModale({});
    EXPECT_EQ(aperta, "l'extra");
    // Closing the editor stored nothing.
    EXPECT_EQ(note(40), "3:n3 4:n4 5:n5");
    annulla(f);
}

// Offer windows only, once per engine.
INSTANTIATE_TEST_SUITE_P(Finestre, Offerte,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::Values(finestraOfferte())),
                         nomeProvaFatture);

} // namespace
