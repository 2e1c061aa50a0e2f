/*
 * Checks the orders window by driving its rows grid as a user would, then reading back cells, the
 * messages shown and the stored tables. SetUp and the small SQL helpers build the data first:
 * items, stock movements, orders with their rows and notes, and delivery notes linked to order
 * rows. Each test then opens an EditorDocumento, types into Fg1, presses keys or toolbar buttons,
 * and checks the result. A RisposteProva is created in a scope around each step, so it collects
 * only that step's messages. Every test runs for each entry of motoriProva() with the orders
 * window.
 */
#include "ProvaFatture.h"

#include "ImportazioneRighe.h"
#include "RigheDocumento.h"

namespace {

using Tipo = Messaggi::Tipo;

// The customer order's rows grid as a user drives it. Items: B02 (barcode 8000000000002, 50 in
// the customer's list L1 less 10 % and 2,5 %), L03 managed by lots (L1, L2 excluded, L4), NM kept
// out of stock movements, AB01 in production and AB02 out of it, O'1 with a quote in its code (the
// last three kept out of stock movements too).
// Stock: B02 loaded 10 in warehouse M1 and sold 7 in M2; lot L1 of L03 loaded 5 in M1.
class RigheOrdini : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        // The trailing arguments of articolo are the Lotto, NoMovMag and FuoriProduzione flags. So
        // L03 is the only lot item, and AB02 is the only item out of production.
        articolo("B02", "Bullone");
        articolo("L03", "Vernice", 1);
        articolo("NM", "Consulenza a corpo", 0, 1);
        articolo("AB01", "Anello", 0, 1);
        articolo("AB02", "Anello vecchio", 0, 1, 1);
        articolo("O'1", "Occhiello", 0, 1);
        sql("INSERT INTO Mag_BarCodeArticoli (CodArt, TextCode) VALUES ('B02', '8000000000002')");
        sql("INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Descrizione, Importo, PercSconto1, PercSconto2, "
            "CodListino) VALUES (1, 'B02', 'Bullone', 50, 10, 2.5, 'L1')");
        // L2 gets Escludi 1 and the other two get 0, which is why the lot list checked later shows
        // only L1 and L4.
        for (const char* lotto : {"L1", "L2", "L4"})
            sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('L03', :l, :e)",
                {{"l", lotto}, {"e", QString(lotto) == "L2" ? 1 : 0}});
        // B02 ends with 10 in M1 and -7 in M2, 3 in all. The tests expect 3 as the available
        // quantity, so stock is counted over every warehouse.
        movimento(1, "CAR", "M1", "B02", 10);
        movimento(2, "VEND", "M2", "B02", 7);
        // Only lot L1 of L03 has stock (5). L4 has none, yet it still appears in the lot list.
        movimento(3, "CAR", "M1", "L03", 5, "L1");
    }
    void TearDown() override {
        // registraListe installs a lambda that holds a test's local list by reference. It is
        // cleared here, before that list is gone and before the next test opens a browser.
        Browser::impostaAzioneModale({});
        Fatture::TearDown();
    }

    // Every item is of type 1, with VAT '22', base unit PZ and sale price 20. The three flags
    // default to 0.
    void articolo(const QString& codice, const QString& descrizione, int lotto = 0, int noMovMag = 0,
                  int fuoriProduzione = 0) {
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "PrezzoVendita, Lotto, NoMovMag, FuoriProduzione) VALUES (:c, 1, :d, '22', 'PZ', 20, :l, :n, :f)",
            {{"c", codice}, {"d", descrizione}, {"l", lotto}, {"n", noMovMag}, {"f", fuoriProduzione}});
    }
    // Each call writes one head and one row (IDRiga 1), so each id must be new, because it keys
    // MAG_Head.
    void movimento(int id, const QString& causale, const QString& deposito, const QString& art, double qta,
                   const QVariant& lotto = {}) {
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (:id, :c, :dep)",
            {{"id", id}, {"c", causale}, {"dep", deposito}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, CodLotto, Qta) VALUES (:id, 1, :a, :l, :q)",
            {{"id", id}, {"a", art}, {"l", lotto}, {"q", qta}});
    }
    // A stored order of customer 1, without a price list.
    void ordine(int id) {
        // TipoDocumento 2 is the order kind used throughout these tests. Chiuso 0 leaves it open,
        // and its footer row is written with it.
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, Chiuso, InEvidenza) VALUES (:id, 2, 1, :d, '000001', 'RD', 0, 0)",
            {{"id", id}, {"d", QDate(2026, 3, 1)}});
        sql("INSERT INTO VEN_Footer (IDDoc) VALUES (:id)", {{"id", id}});
    }
    // Each row is stored with QtaFatturata 0, price 10, VAT '22' and account 1.001. linkHead and
    // linkRow name a source document and row; they are 0 for a row typed by hand.
    void riga(int doc, int nr, int tipo, const QString& descrizione, const QVariant& art = {}, double qta = 1,
              const QVariant& lotto = {}, double fattore = 1, int linkHead = 0, int linkRow = 0) {
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodLotto, Qta, QtaFatturata, "
            "ValoreUnitario, CodIVA, CodConto, FattoreConversione, LinkDocHead, LinkDocRow) VALUES (:d, :n, "
            ":t, :a, :descr, :l, :q, 0, 10, '22', '1.001', :f, :lh, :lr)",
            {{"d", doc},
             {"n", nr},
             {"t", tipo},
             {"a", art},
             {"descr", descrizione},
             {"l", lotto},
             {"q", qta},
             {"f", fattore},
             {"lh", linkHead},
             {"lr", linkRow}});
    }
    // TipoTab 1 marks notes of document rows, the same kind that note() reads back.
    void nota(int doc, int nr, const QString& testo) {
        sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (:d, :n, 1, :t)",
            {{"d", doc}, {"n", nr}, {"t", testo}});
    }
    // A delivery note of customer 1 whose row took goods from row `nr` of order `doc`.
    void ddt(int id, int doc, int nr) {
        // TipoDocumento 3 is the delivery note. Its single row points back through
        // LinkDocHead/LinkDocRow to the order row, which is what locks that row in the tests.
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica) VALUES (:id, 3, 1)", {{"id", id}});
        riga(id, 1, 1, "consegnato", "B02", 1, {}, 1, doc, nr);
    }
    // The order opened and, unless asked otherwise, put in edit mode (any notice answered).
    EditorDocumento& apriOrdine(int id, bool modifica = true) {
        // Button 1 is what puts the window in edit mode; the RisposteProva absorbs whatever it
        // shows.
        EditorDocumento& f = finestra();
        apri(f, id);
        if (modifica) {
            RisposteProva r;
            premi(f, 1);
        }
        return f;
    }
    void salva(EditorDocumento& f) {
        // Button 3 saves. A clean save shows no message and leaves edit mode; otherwise the first
        // message's text is printed with the failure.
        RisposteProva r;
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty()) << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
        EXPECT_FALSE(f.inModifica());
    }
    double numeroCella(EditorDocumento& f, int riga, const char* colonna) {
        // ValueMatrix reads the cell as a number, so amounts are compared with EXPECT_NEAR rather
        // than as text with a decimal comma.
        return f.Fg1->ValueMatrix(riga, f.Fg1->ColIndex(colonna));
    }
    QStringList note(int doc) {
        // Each entry is "IDRiga:text", in row order, so renumbering after a deletion shows up in
        // the list.
        QStringList r;
        RecordsetPtr rs = form.GetRecordset(
            "SELECT IDRiga, NoteArticoli FROM Note WHERE IDDoc = :d AND TipoTab = 1 ORDER BY IDRiga", {{"d", doc}});
        for (; !rs->Eof(); rs->MoveNext())
            r << rs->testo("IDRiga") + ":" + rs->testo("NoteArticoli");
        return r;
    }
    QStringList righeSalvate(int doc) {
        // Same "IDRiga:text" form as note(), read from the stored rows rather than from the grid.
        QStringList r;
        RecordsetPtr rs = form.GetRecordset(
            "SELECT IDRiga, Descrizione FROM VEN_Rows WHERE IDDoc = :d ORDER BY IDRiga", {{"d", doc}});
        for (; !rs->Eof(); rs->MoveNext())
            r << rs->testo("IDRiga") + ":" + rs->testo("Descrizione");
        return r;
    }
    // Every lookup list the test opens: its caption, then its first column; closed without a choice.
    void registraListe(QStringList& viste) {
        // The lambda runs on each Browser opened while it is set. It starts at row 1 because row 0
        // is the header, and it picks nothing, so the caller's cell keeps its value.
        Browser::impostaAzioneModale([&viste](Browser& b) {
            viste << b.windowTitle();
            for (int r = 1; r < b.Fg1->Rows(); ++r)
                viste << b.Fg1->TextMatrix(r, 0);
        });
    }
};

// Each case types into the Descrizione cell of its own row and presses F7 (barcode) or Return
// (code search). It then checks which item lands in Articolo and which notice, if any, appears.
TEST_P(RigheOrdini, TastiSullaRiga) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    QStringList liste;
    registraListe(liste);

    const struct {
        const char* descrizione;
        Qt::Key tasto;
        const char* articolo;
        const char* avviso; // "" none
    } casi[] = {
        {"8000000000002", Qt::Key_F7, "B02", ""},
        {"9999", Qt::Key_F7, "", "Nessun articolo associato al codice inserito."},
        {"AB", Qt::Key_Return, "AB01", ""}, // AB02 is out of production: no list
        {"o'1", Qt::Key_Return, "O'1", ""}, // a quote, any case
        {"A%", Qt::Key_Return, "", ""},     // "%" and "_" are plain characters
        {"A_", Qt::Key_Return, "", ""},
    };
    // r is the grid row of the current case. Row 0 is the header, so after the first case Tools(0)
    // appends a row and Rows() must equal r + 1.
    int r = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.descrizione);
        if (++r > 1)
            f.ActiveBar22->Tools(0).trigger();
        ASSERT_EQ(f.Fg1->Rows(), r + 1);
        scriviCella(f.Fg1, r, "Descrizione", c.descrizione);
        // Created after the typing and before the key, so it collects only that key's messages.
        RisposteProva risposte;
        tasto(f.Fg1, r, "Descrizione", c.tasto);
        EXPECT_EQ(cella(f.Fg1, r, "Articolo"), c.articolo);
        if (QString(c.avviso).isEmpty()) {
            EXPECT_TRUE(risposte.richieste.isEmpty());
        } else {
            ASSERT_EQ(risposte.richieste.size(), 1);
            EXPECT_EQ(risposte.richieste[0].tipo, Tipo::Avviso);
            EXPECT_EQ(risposte.richieste[0].titolo, "ArticoliBarCode");
            EXPECT_EQ(risposte.richieste[0].testo, c.avviso);
            // A barcode that is not found keeps the typed text in Descrizione.
            EXPECT_EQ(cella(f.Fg1, r, "Descrizione"), c.descrizione);
        }
    }
    // No case opened a lookup list: "AB" matched only AB01 with AB02 left out, and the "%" and "_"
    // cases matched nothing.
    EXPECT_TRUE(liste.isEmpty()) << liste.join(',').toStdString();

    // The barcode's item priced from the customer's list, its second discount with its decimals.
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Bullone");
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "1");
    // 50 comes from list L1, not from the item's own sale price of 20. It gives 50 × 0,90 × 0,975
    // = 43,875.
    EXPECT_EQ(cella(f.Fg1, 1, "ValoreUnitario"), "50");
    EXPECT_EQ(cella(f.Fg1, 1, "Sconto1 %"), "10");
    EXPECT_EQ(cella(f.Fg1, 1, "Sconto2 %"), "2,5");
    EXPECT_NEAR(numeroCella(f, 1, "Imponibile"), 43.88, 1e-9); // 43,875 rounds up
    // An item missing from the list: price, discounts and amounts 0.
    EXPECT_EQ(cella(f.Fg1, 3, "ValoreUnitario"), "0");
    EXPECT_EQ(cella(f.Fg1, 3, "Sconto1 %"), "0");
    EXPECT_EQ(cella(f.Fg1, 3, "Imponibile"), "0");

    // A point typed into the quantity is a comma; Down on the last row appends an item row.
    scriviCella(f.Fg1, 1, "Qta", "1.5");
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "1,5");
    // r is still the last case's row (6), the grid's last row, so Down adds row 7.
    tasto(f.Fg1, r, "Descrizione", Qt::Key_Down);
    ASSERT_EQ(f.Fg1->Rows(), r + 2);
    EXPECT_EQ(cella(f.Fg1, r + 1, "Nr"), QString::number(r + 1));
    EXPECT_EQ(cella(f.Fg1, r + 1, "Tipo"), "1");
    EXPECT_EQ(cella(f.Fg1, r + 1, "CodConto"), "1.001");
    // The appended row gets the document's key, the next number and the defaults of an item row.
    EXPECT_EQ(cella(f.Fg1, r + 1, "IDDoc"), f.ID.toString());
    // Button 4 is pressed with OK ready as the answer, so any question it raises does not block
    // the end of the test.
    RisposteProva r2({Messaggi::OK});
    premi(f, 4);
}

// A row whose item code is unknown gets a code that matches no barcode. F7 must show one notice
// and change no cell.
TEST_P(RigheOrdini, CodiceIgnotoLasciaLaRigaComEra) {
    ordine(50);
    riga(50, 1, 1, "a mano", "NESSUNO", 3);
    EditorDocumento& f = apriOrdine(50);
    scriviCella(f.Fg1, 1, "Descrizione", "0000");
    // A stale amount shows whether the row is computed again.
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Imponibile"), "999");
    // Every column's text is taken before and after the key, so any recomputed cell, the stale 999
    // included, would show as a difference.
    QStringList prima;
    for (int c = 0; c < f.Fg1->Cols(); ++c)
        prima << f.Fg1->TextMatrix(1, c);
    {
        RisposteProva r;
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_F7);
        ASSERT_EQ(r.richieste.size(), 1);
    }
    QStringList dopo;
    for (int c = 0; c < f.Fg1->Cols(); ++c)
        dopo << f.Fg1->TextMatrix(1, c);
    EXPECT_EQ(dopo, prima) << "nothing recomputed";
    // The cursor stays on Descrizione, so the code can be typed again.
    EXPECT_EQ(f.Fg1->ColKey(f.Fg1->Col()), "Descrizione");
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

TEST_P(RigheOrdini, ImportiSenzaIParametriDellaFattura) {
    sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
        "VALUES ('IV', 'Ivato', 1, 1, 0)");
    sql("INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Descrizione, Importo, PercSconto1, PercSconto2, "
        "CodListino) VALUES (1, 'AB01', 'Anello', 122, 0, 0, 'IV')");
    // Weight billing and VAT-inclusive typed prices are the invoices' switches.
    sql("UPDATE TAB_ParametriAzienda SET ControlliFattoConv = 1, GestisceGerarchiaArticoli = 1");
    ordine(50);
    sql("UPDATE VEN_Head SET CodListino = 'IV' WHERE IDDoc = 50");
    riga(50, 1, 1, "articolo");
    riga(50, 2, 4, "omaggio");
    riga(50, 3, 1, "senza IVA");
    riga(50, 4, 1, "nuovo");
    sql("UPDATE VEN_Rows SET CodIVA = 'X9' WHERE IDDoc = 50 AND IDRiga = 3");
    EditorDocumento& f = apriOrdine(50);

    // Each case uses price 100, discounts 10 % then 5 % and quantity 2: 100 × 0,90 × 0,95 = 85,50,
    // times 2 is 171. VAT at 22 % on 171 is 37,62.
    const struct {
        int riga;
        const char *prezzo, *qta;
        double imponibile, imposta, totale;
    } casi[] = {
        {1, "100", "2", 171, 37.62, 208.62},
        {2, "100", "2", 0, 37.62, 37.62}, // free goods bill only their VAT
        {3, "100", "2", 171, 0, 171},     // an unknown VAT code gives no VAT
    };
    RisposteProva risposte;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.riga);
        scriviCella(f.Fg1, c.riga, "ValoreUnitario", c.prezzo);
        scriviCella(f.Fg1, c.riga, "Sconto1 %", "10");
        scriviCella(f.Fg1, c.riga, "Sconto2 %", "5");
        scriviCella(f.Fg1, c.riga, "Qta", c.qta);
        EXPECT_NEAR(numeroCella(f, c.riga, "ValoreUnitario"), 100, 1e-9) << "a typed price stays net";
        EXPECT_NEAR(numeroCella(f, c.riga, "Imponibile"), c.imponibile, 1e-9);
        EXPECT_NEAR(numeroCella(f, c.riga, "Imposta"), c.imposta, 1e-9);
        EXPECT_NEAR(numeroCella(f, c.riga, "Totale"), c.totale, 1e-9);
    }
    EXPECT_TRUE(risposte.richieste.isEmpty());
    // Text6 sums the rows' taxable amounts: 171 + 0 + 171 = 342, since the free-goods row adds
    // only VAT.
    EXPECT_EQ(testo(f, "Text6"), "€ 342,00");

    // A VAT-inclusive list price netted at the item's rate.
    scriviCella(f.Fg1, 4, "Descrizione", "AB01");
    // List IV holds 122 with VAT inside; divided by 1,22 at AB01's rate it gives 100.
    tasto(f.Fg1, 4, "Descrizione", Qt::Key_Return);
    EXPECT_EQ(cella(f.Fg1, 4, "Articolo"), "AB01");
    EXPECT_NEAR(numeroCella(f, 4, "ValoreUnitario"), 100, 1e-9);
    EXPECT_NEAR(numeroCella(f, 4, "Imponibile"), 100, 1e-9);

    // A row turned into a text row leaves the totals.
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Tipo"), "3");
    f.Fg1->setRow(1);
    f.Fg1->setCol(f.Fg1->ColIndex("Tipo"));
    f.righe()->Fg1_AfterEdit(1, f.Fg1->Col());
    EXPECT_EQ(cella(f.Fg1, 1, "Imponibile"), "");
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), "");
    // 342, plus row 4's 100, less row 1's 171, gives 271.
    EXPECT_EQ(testo(f, "Text6"), "€ 271,00");
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

// Availability warnings of order rows: plain items are checked against stock summed over every
// warehouse, lot items against the lot. Each row's quantity is multiplied by its conversion factor
// first.
TEST_P(RigheOrdini, GiacenzaDiTuttiIDepositiEDelLotto) {
    ordine(50);
    riga(50, 1, 1, "", "B02");
    riga(50, 2, 1, "", "B02", 1, {}, 12);
    riga(50, 3, 1, "", "NM");
    riga(50, 4, 1, "", "L03", 1, "L1");
    riga(50, 5, 1, "", "AB01", 1, {}, 0);
    EditorDocumento& f = apriOrdine(50);
    // A row imported in this edit, not stored yet: its lot is checked too.
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica) VALUES (40, 1, 1)");
    riga(40, 1, 1, "offerta", "L03", 10, "L1");
    f.ActiveBar22->Tools(0).trigger();
    for (auto [colonna, v] : {std::pair{"Articolo", "L03"}, std::pair{"Lotto", "L1"},
                              std::pair{"FattoreConversione", "1"}, std::pair{"LinkDocHead", "40"},
                              std::pair{"LinkDocRow", "1"}})
        f.Fg1->setTextMatrix(6, f.Fg1->ColIndex(colonna), v);

    const QString magazzino = "E' stata superata la quantità disponibile dell'articolo selezionato\r\n"
                              "Sono disponibili %1 unità dell'articolo selezionato";
    const QString lotto = "E' stata superata la quantità disponibile per il lotto.\r\n"
                          "Nel lotto sono disponibili %1 unità dell'articolo selezionato";
    // B02 has 3 pieces, and row 2's factor 12 makes one unit 12 pieces, above 3. Lot L1 holds 5.
    // Row 6 is also warned with 5, even though row 4 still holds 6 in the grid, so rows not yet
    // stored are not subtracted.
    const struct {
        int riga;
        const char* qta;
        const char* titolo; // "" no warning
        QString testo;
    } casi[] = {
        {1, "2", "", ""},
        {1, "3", "", ""}, // all of it, from either warehouse
        {1, "4", "Magazzino", magazzino.arg(3)},
        {2, "1", "Magazzino", magazzino.arg(3)}, // a carton of 12
        {3, "100", "", ""},                      // kept out of stock movements
        {4, "5", "", ""},
        {4, "6", "Gestione Lotti", lotto.arg(5)},
        {5, "1", "", ""}, // no factor: nothing needed
        {6, "6", "Gestione Lotti", lotto.arg(5)},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.riga) + "/" + c.qta);
        RisposteProva risposte;
        scriviCella(f.Fg1, c.riga, "Qta", c.qta);
        // A warning never rewrites the quantity that was typed.
        EXPECT_EQ(cella(f.Fg1, c.riga, "Qta"), c.qta) << "the typed quantity stays";
        if (QString(c.titolo).isEmpty()) {
            EXPECT_TRUE(risposte.richieste.isEmpty());
            continue;
        }
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].tipo, Tipo::Box);
        EXPECT_EQ(risposte.richieste[0].titolo, c.titolo);
        EXPECT_EQ(risposte.richieste[0].intestazione, QString(c.titolo) == "Magazzino"
                                                          ? "Quantità non disponibile:"
                                                          : "Quantità non disponibile nel lotto:");
        EXPECT_EQ(risposte.richieste[0].testo, c.testo);
    }

    // The lot list offers the lots not excluded, on the connection's own scratch table.
    QStringList liste;
    registraListe(liste);
    // Row 4 is the L03 row on lot L1. The button opens the lot list, which registraListe records
    // and leaves without a choice, so the lot stays L1.
    f.Fg1->setRow(4);
    f.Fg1->setCol(f.Fg1->ColIndex("Lotto"));
    {
        RisposteProva r;
        f.righe()->Fg1_CellButtonClick(4, f.Fg1->Col());
    }
    EXPECT_EQ(liste, QStringList({"Situazione Lotti", "L1", "L4"}));
    EXPECT_EQ(cella(f.Fg1, 4, "Lotto"), "L1");
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

// Fg1_BeforeEdit is asked about each listed column of rows 1 to 6. rifiuta set to true means the
// cell cannot be edited, and it is recorded as '-'.
TEST_P(RigheOrdini, ModificabilitaDelleCelle) {
    ordine(50);
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica) VALUES (40, 1, 1)");
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica) VALUES (41, 1, 1)");
    riga(40, 1, 1, "offerta", "B02", 10);
    riga(41, 1, 1, "altra offerta", "B02", 10);
    riga(50, 1, 1, "digitata", "B02");
    riga(50, 2, 3, "testo");
    riga(50, 3, 1, "importata e salvata", "B02", 1, {}, 1, 40, 1);
    riga(50, 4, 1, "presa da un DDT", "B02");
    riga(50, 5, 1, "a lotti senza lotto", "L03");
    ddt(60, 50, 4);
    EditorDocumento& f = apriOrdine(50);
    // Row 6: imported in this edit from an offer none of whose rows the order stores yet.
    f.ActiveBar22->Tools(0).trigger();
    for (auto [colonna, v] : {std::pair{"Articolo", "B02"}, std::pair{"LinkDocHead", "41"},
                              std::pair{"LinkDocRow", "1"}})
        f.Fg1->setTextMatrix(6, f.Fg1->ColIndex(colonna), v);

    const char* colonne[] = {"Nr", "Tipo", "Articolo", "Descrizione", "Lotto", "Qta", "ValoreUnitario", "IDDoc"};
    // Per row, the columns that may be edited, in the order above.
    const struct {
        int riga;
        const char* ammesse;
    } casi[] = {
        {1, "-+++++ +-"}, {2, "-+-+--- -"}, {3, "---+-- +-"}, {4, "--------"}, {5, "-++++-+-"}, {6, "---+-++-"},
    };
    for (const auto& c : casi) {
        QString atteso = QString(c.ammesse).remove(' ');
        QString visto;
        for (const char* colonna : colonne) {
            bool rifiuta = false;
            f.righe()->Fg1_BeforeEdit(c.riga, f.Fg1->ColIndex(colonna), rifiuta);
            visto += rifiuta ? '-' : '+';
        }
        EXPECT_EQ(visto, atteso) << "row " << c.riga;
    }
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

TEST_P(RigheOrdini, ChiusuraDellaRigaConLaQuantitaMemorizzata) {
    ordine(50);
    riga(50, 1, 1, "uno", "B02", 3);
    riga(50, 2, 1, "due", "B02", 5);
    const QString chiusa = "SELECT QtaFatturata FROM VEN_Rows WHERE IDDoc = 50 AND IDRiga = 2";
    // Opened without edit mode, which shows that closing works on an order that is only being
    // viewed.
    EditorDocumento& f = apriOrdine(50, false);
    {
        RisposteProva r;
        tasto(f.Fg1, 2, "Qta", Qt::Key_F12);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Avviso);
        EXPECT_EQ(r.richieste[0].titolo, "Chiusura riga");
        EXPECT_EQ(r.richieste[0].testo, "La riga verrà chiusa e non sarà possibile importarla successivamente.");
    }
    EXPECT_EQ(valore(chiusa).toDouble(), 5);
    EXPECT_EQ(valore("SELECT QtaFatturata FROM VEN_Rows WHERE IDDoc = 50 AND IDRiga = 1").toDouble(), 0);
    // The import of the order offers row 1 only.
    EXPECT_EQ(conta(ImportazioneRighe::queryRigheAperte(ImportazioneRighe::fonte(2)), {{"ID", 50}}), 1);

    // A quantity typed and not saved: the stored one is closed, the grid keeps what was typed.
    sql("UPDATE VEN_Rows SET QtaFatturata = 0 WHERE IDDoc = 50");
    {
        RisposteProva r;
        premi(f, 1);
    }
    {
        RisposteProva r; // 7 is more than the stock
        scriviCella(f.Fg1, 2, "Qta", "7");
    }
    {
        RisposteProva r;
        tasto(f.Fg1, 2, "Qta", Qt::Key_F12);
        EXPECT_EQ(r.richieste.size(), 1);
    }
    // The database gets the stored 5, not the 7 in the grid.
    EXPECT_EQ(valore(chiusa).toDouble(), 5);
    EXPECT_EQ(cella(f.Fg1, 2, "Qta"), "7");

    // A row never stored: the notice, nothing written.
    f.ActiveBar22->Tools(0).trigger();
    scriviCella(f.Fg1, 3, "Descrizione", "nuova");
    {
        RisposteProva r;
        tasto(f.Fg1, 3, "Qta", Qt::Key_F12);
        EXPECT_EQ(r.richieste.size(), 1);
    }
    // Still two rows and 5 closed in all, so the unsaved row 3 wrote nothing.
    EXPECT_EQ(conta("SELECT * FROM VEN_Rows WHERE IDDoc = 50"), 2);
    EXPECT_EQ(valore("SELECT SUM(QtaFatturata) FROM VEN_Rows WHERE IDDoc = 50").toDouble(), 5);
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

// Row 3 is the source of delivery note 60's row, so it can be neither edited nor deleted. Deleting
// another row must keep row 3's number, so the link still reaches it.
TEST_P(RigheOrdini, RigaPresaDaUnDdtBloccataEConservata) {
    ordine(50);
    for (auto [nr, testo] : {std::pair{1, "uno"}, std::pair{2, "due"}, std::pair{3, "tre"}}) {
        riga(50, nr, 2, testo);
        nota(50, nr, QString("nota ") + testo);
    }
    ddt(60, 50, 3);
    EditorDocumento& f = apriOrdine(50);

    // Row 3 refuses every cell, silently.
    {
        RisposteProva r;
        for (const char* colonna : {"Tipo", "Descrizione", "Qta", "ValoreUnitario", "CodIVA"}) {
            f.Fg1->setRow(3);
            f.Fg1->setCol(f.Fg1->ColIndex(colonna));
            // A key press on a refused cell must open no editor and, as checked after the loop, no
            // message.
            QTest::keyClick(f.Fg1, Qt::Key_5);
            EXPECT_EQ(editorAperto(f.Fg1), nullptr) << colonna;
        }
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    {
        RisposteProva r;
        f.Fg1->setRow(3);
        // Tools(1) deletes the current row; on row 3 it stops with a notice and the grid keeps its
        // four rows.
        f.ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Avviso);
        EXPECT_EQ(r.richieste[0].titolo, "Riga importata");
        EXPECT_EQ(r.richieste[0].testo,
                  "Non è possibile modificare o eliminare la riga 3 poichè gli articoli sono stati già importati."
                  "\r\nE' necessario eliminare il DDT o la fattura relativa per effettuare l'operazione di "
                  "modifica o eliminazione.");
    }
    EXPECT_EQ(f.Fg1->Rows(), 4);

    f.Fg1->setRow(1);
    f.ActiveBar22->Tools(1).trigger();
    // Row 2 becomes row 1 after row 1 is deleted, while row 3 keeps its number.
    EXPECT_EQ(righeGriglia(f.Fg1), QStringList({"1:due", "3:tre"}));
    salva(f);
    EXPECT_EQ(righeSalvate(50), QStringList({"1:due", "3:tre"}));
    // The notes follow their rows' new numbers.
    EXPECT_EQ(note(50), QStringList({"1:nota due", "3:nota tre"}));
    // The delivery note's link still reaches the row described as "tre".
    EXPECT_EQ(valore("SELECT r.Descrizione FROM VEN_Rows r INNER JOIN VEN_Rows d ON d.LinkDocHead = r.IDDoc "
                     "AND d.LinkDocRow = r.IDRiga WHERE d.IDDoc = 60"),
              "tre");
}

// Each test runs with every engine of motoriProva() on the orders window, and each instance is
// named by nomeProvaFatture.
INSTANTIATE_TEST_SUITE_P(Finestre, RigheOrdini,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::Values(finestraOrdini())),
                         nomeProvaFatture);

} // namespace
