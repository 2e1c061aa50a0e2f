/*
 * Drives the supplier order editor through its user actions on a small fixture and checks what
 * lands on screen and in the purchase tables. The fixture holds supplier 9 with payment RB30 and
 * purchase list LA, plus item A01. Each test opens an `EditorDocumento` with `finestra()` or
 * `apri()` and presses its toolbar buttons through `premi`: 0 new, 1 modify, 2 delete, 3 save, 4
 * cancel, 6 print. Message boxes are answered in advance by a `RisposteProva` scope, which also
 * records every request shown, so a test can check titles and texts. The tests cover pricing,
 * totals, numbering, rollback on failed writes, closing, linked rows, and keeping the purchase
 * tables apart from the sales tables and `Note`. The whole suite runs once per entry of
 * `motoriProva()`.
 */
#include "ProvaFatture.h"

#include "DocumentiVendita.h"
#include "FinestraArticolo.h"
#include "ListiniArticolo.h"
#include "OrdiniAFornitore/OrdiniAFornitore.h"
#include "Report.h"

#include <QCheckBox>

namespace {

using Tipo = Messaggi::Tipo;

// The supplier order window as a user drives it: supplier 9 with terms RB30 and the purchase
// list LA (A01 at 50 less 10 % and 2,5 %), item A01 (VAT "22", base unit PZ, sold by the box of
// 6, standard cost 40).
class OrdiniFornitore : public Fatture {
protected:
    void SetUp() override {
        // The base fixture runs first, so that the supplier row with `IDAnagrafica` 9 exists
        // before the update below changes it.
        Fatture::SetUp();
        sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
            "TipoGestioneIva) VALUES ('RB30', 'Ri.Ba. 30 gg', 1, 3, 0)");
        // `TipoListino` 2 with `ListinoBloccato` 0 is the kind of list the order window accepts
        // for supplier 9. LB, added later with `ListinoBloccato` 1, is left out of the list
        // window.
        sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
            "VALUES ('LA', 'Acquisto', 2, 0, 0)");
        sql("INSERT INTO TAB_ListiniRows (CodListino, CodArt, Importo, PercSconto1, PercSconto2) VALUES "
            "('LA', 'A01', 50, 10, 2.5)");
        sql("UPDATE TAB_AnagFornitori SET CodPagamento = 'RB30', CodListino = 'LA' WHERE IDAnagrafica = 9");
        // A factor of 6 and the sales unit CF let the tests show that the order row still takes
        // the base unit PZ. `Lotto` 0 is what leaves the lot column hidden. `CostoStandard` 40 is
        // the fallback price when the supplier has no list.
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "CodUnMisVend, FattoreConversione, PrezzoVendita, CostoStandard, Lotto, NoMovMag, "
            "FuoriProduzione) "
            "VALUES ('A01', 1, 'Tavolo', '22', 'PZ', 'CF', 6, 100, 40, 0, 1, 0)");
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
        Report::impostaSceltaFilePdf({});
    }
    // Reads the first value of a query as text and converts it to a double. This lets prices and
    // quantities be compared with `EXPECT_DOUBLE_EQ`.
    double numero(const QString& s, const Parametri& p = {}) { return valore(s, p).toDouble(); }
    // Reads the numeric value of a grid cell, finding the column by its name through `ColIndex`.
    static double cellaNumero(EditorDocumento& f, int riga, const char* colonna) {
        return f.Fg1->ValueMatrix(riga, f.Fg1->ColIndex(colonna));
    }
    // A stored supplier order of supplier 9 with rows of quantities 5 and 3.
    void ordine(int id, const QString& numeroDoc = "000001") {
        // `TipoDocumento` 11 marks a supplier order, and `Chiuso` 0 leaves it open for editing and
        // closing.
        sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, Chiuso) VALUES (:id, 11, 9, :d, :n, 'RB30', 0)",
            {{"id", id}, {"d", QDate::currentDate()}, {"n", numeroDoc}});
        // An empty footer row is added because the editor loads a stored order as head plus footer
        // plus rows.
        sql("INSERT INTO ACQ_Footer (IDDoc) VALUES (:id)", {{"id", id}});
        // Each row has a price of 100 at 22 % VAT with `QtaFatturata` 0, so it is still fully
        // open. For quantity 5 the row stores 500, 110 and 610.
        for (auto [riga, qta] : {std::pair{1, 5}, std::pair{2, 3}})
            sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
                "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale) VALUES (:id, :r, 1, 'A01', "
                "'Tavolo', :q, 0, 100, '22', '2.001', :i, :v, :t)",
                {{"id", id}, {"r", riga}, {"q", qta}, {"i", qta * 100}, {"v", qta * 22}, {"t", qta * 122}});
    }
    // A new order of supplier 9 with item A01 picked by its code.
    void nuovoOrdine(EditorDocumento& f) {
        // A new document is started, then the supplier is picked; the item is typed only after
        // that, so it can be priced from that supplier's data.
        premi(f, 0);
        sceltaCliente(f);
        // Typing the item code in the description cell and pressing Return is what looks the item
        // up and fills the row.
        scriviCella(f.Fg1, 1, "Descrizione", "A01");
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
    }
    void salva(EditorDocumento& f) {
        // A `RisposteProva` with no answers queued only records messages. Any message at all means
        // the save was refused or failed, and the first text is printed to show why.
        RisposteProva r;
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
        // A good save must also leave edit mode; a refused save keeps the window editing, as the
        // tests further down rely on.
        EXPECT_FALSE(f.inModifica());
    }
};

TEST_P(OrdiniFornitore, PrezziDAcquistoDalListinoODalCostoStandard) {
    EditorDocumento& f = finestra();
    nuovoOrdine(f);
    // The payment terms and the purchase list come from supplier 9's record.
    EXPECT_EQ(testo(f, "Text4"), "RB30");
    EXPECT_EQ(testo(f, "Text33"), "LA");
    EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), "PZ") << "always the base unit";
    EXPECT_DOUBLE_EQ(cellaNumero(f, 1, "Qta"), 1);
    EXPECT_DOUBLE_EQ(cellaNumero(f, 1, "ValoreUnitario"), 50);
    EXPECT_DOUBLE_EQ(cellaNumero(f, 1, "Sconto1 %"), 10);
    EXPECT_DOUBLE_EQ(cellaNumero(f, 1, "Sconto2 %"), 2.5);
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), "2.001");
    EXPECT_EQ(cella(f.Fg1, 1, "CodIVA"), "22");
    // The net comes from 50 less 10 % (45), then less 2.5 % (43.875), rounded to 43.88. The VAT of
    // 22 % on 43.88 is 9.6536 and is not rounded, which makes the total 53.5336.
    EXPECT_NEAR(cellaNumero(f, 1, "Imponibile"), 43.88, 1e-9);
    EXPECT_NEAR(cellaNumero(f, 1, "Imposta"), 9.6536, 1e-9);
    EXPECT_NEAR(cellaNumero(f, 1, "Totale"), 53.5336, 1e-9);
    // Although A01 is sold by the box of 6, the row's factor cell stays empty, consistent with the
    // PZ unit checked above.
    EXPECT_TRUE(cella(f.Fg1, 1, "FattoreConversione").isEmpty()) << "the factor cell is left as it was";
    EXPECT_TRUE(f.Fg1->ColHidden(f.Fg1->ColIndex("Lotto")));
    // "Listini": the item's purchase and customer lists together, blocked lists of either kind out.
    sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
        "VALUES ('LB', 'Bloccato', 2, 0, 1)");
    // LB carries a price for A01, but its list is blocked, so it must not show in the list window.
    sql("INSERT INTO TAB_ListiniRows (CodListino, CodArt, Importo) VALUES ('LB', 'A01', 45)");
    sql("INSERT INTO TAB_ListiniRows (CodListino, CodArt, Importo) VALUES ('L1', 'A01', 120)");
    // The factory is registered so that toolbar tool 2 opens a `ListiniArticolo` window that the
    // test can then fetch with `aperta()`.
    RegistroFinestre::registra("ListiniArticolo", [] { return new ListiniArticolo(objForm()); });
    f.Fg1->setRow(1);
    f.ActiveBar22->Tools(2).trigger();
    auto* listini = qobject_cast<ListiniArticolo*>(RegistroFinestre::aperta("ListiniArticolo"));
    ASSERT_NE(listini, nullptr);
    EXPECT_EQ(listini->TypeListino,
              ListiniArticolo::TipoListino::Cliente | ListiniArticolo::TipoListino::Fornitore);
    // Two lists (LA and L1) give a count of 3, so `Rows()` counts one row beyond the lists. The
    // main window below counts the same way: 1 before an order is saved and 2 after.
    EXPECT_EQ(listini->Fg1->Rows(), 3) << "LA and L1, not LB";
    listini->close();
    // A new row ("Aggiungi") takes the suppliers' account.
    f.ActiveBar22->Tools(0).trigger();
    EXPECT_EQ(cella(f.Fg1, 2, "CodConto"), "2.001");
    {
        RisposteProva r({Messaggi::OK});
        // Cancel asks for confirmation; the queued OK confirms it and drops the unsaved order.
        premi(f, 4);
    }

    // Without a price list the price is the standard cost.
    sql("UPDATE TAB_AnagFornitori SET CodListino = NULL WHERE IDAnagrafica = 9");
    EditorDocumento& g = finestra();
    nuovoOrdine(g);
    EXPECT_EQ(testo(g, "Text33"), "");
    EXPECT_DOUBLE_EQ(cellaNumero(g, 1, "ValoreUnitario"), 40);
    EXPECT_DOUBLE_EQ(cellaNumero(g, 1, "Sconto1 %"), 0);
    RisposteProva r({Messaggi::OK});
    premi(g, 4);
}

TEST_P(OrdiniFornitore, SalvataggioNelleTabelleDAcquistoConPiedeVuotoANull) {
    const int anno = QDate::currentDate().year();
    // The counters for supplier orders and for customer orders (5) are set side by side. After the
    // save only the supplier counter must move, from 0 to 1.
    sql("INSERT INTO TAB_Numerazioni (Anno, \"11_OrdiniAFornitore\", \"2_OrdiniDaCliente\") VALUES (:a, 0, "
        "5)",
        {{"a", anno}});
    EditorDocumento& f = finestra();
    nuovoOrdine(f);
    // The new order's expense boxes stay empty.
    for (const char* c : {"Text12", "Text13", "Text20", "Text21", "Text22", "Text23"})
        EXPECT_EQ(testo(f, c), "") << c;
    scrivi(f, "Text18", "10:30");
    // The document ID is already assigned when the new order starts, so it is read before saving
    // to query the stored rows.
    const int id = int(f.ID.toLongLong());
    salva(f);
    const Parametri k{{"id", id}};
    EXPECT_EQ(valore("SELECT TipoDocumento FROM ACQ_Head WHERE IDDoc = :id", k), "11");
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM ACQ_Head WHERE IDDoc = :id", k), "000001");
    EXPECT_EQ(valore("SELECT IDAnagrafica FROM ACQ_Head WHERE IDDoc = :id", k), "9");
    EXPECT_EQ(valore("SELECT \"11_OrdiniAFornitore\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}}),
              "1");
    EXPECT_EQ(valore("SELECT \"2_OrdiniDaCliente\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}}),
              "5");
    // Expense, package, weight and carrier fields left blank are stored as NULL, not as zero.
    // `valore` reports NULL as the text `<null>`.
    for (const char* c : {"SpeseBolli", "SpeseIncasso", "TotNumColli", "TotPesoNetto", "TotPesoLordo",
                          "TotCubaggio", "IDVettore1"})
        EXPECT_EQ(valore(QString("SELECT %1 FROM ACQ_Footer WHERE IDDoc = :id").arg(c), k), "<null>") << c;
    EXPECT_EQ(valore("SELECT DataRic FROM ACQ_Footer WHERE IDDoc = :id", k),
              QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(valore("SELECT OraRic FROM ACQ_Footer WHERE IDDoc = :id", k), "10:30");
    EXPECT_EQ(valore("SELECT CodIVA1 FROM ACQ_Footer WHERE IDDoc = :id", k), "22");
    EXPECT_EQ(valore("SELECT CodConto FROM ACQ_Rows WHERE IDDoc = :id AND IDRiga = 1", k), "2.001");
    // The save must touch only the purchase tables: no sales, stock, accounting, due-date or note
    // rows appear.
    for (const char* t :
         {"VEN_Head", "VEN_Footer", "VEN_Rows", "MAG_Head", "PrimaNota_Head", "Scadenze", "Note"})
        EXPECT_EQ(conta(QString("SELECT * FROM %1").arg(t)), 0) << t;
    // Loaded again, the NULL expenses leave their boxes empty.
    for (const char* c : {"Text12", "Text13", "Text20"})
        EXPECT_EQ(testo(f, c), "") << c;
    EXPECT_EQ(testo(f, "Text18"), "10:30");
}

TEST_P(OrdiniFornitore, TotaliConSpeseIncassoEBolli) {
    sql("UPDATE TAB_AnagFornitori SET CodListino = NULL WHERE IDAnagrafica = 9");
    EditorDocumento& f = finestra();
    nuovoOrdine(f);
    scriviCella(f.Fg1, 1, "ValoreUnitario", "100");
    scrivi(f, "Text13", "10");
    scrivi(f, "Text12", "2");
    // The taxable amount is 100 plus the 10 in `Text13` (collection costs), giving 110. VAT is 22
    // % of that, 24.20. The 2 in `Text12` is added untaxed, for 136.20.
    EXPECT_EQ(testo(f, "Text6"), "€ 110,00");
    EXPECT_EQ(testo(f, "Text7"), "€ 24,20");
    EXPECT_EQ(testo(f, "Text8"), "€ 136,20");
    // Letters in an expense box give a zero amount; in a package or weight box they empty it.
    scrivi(f, "Text12", "abc");
    // A non-numeric expense is formatted as a zero amount instead of being rejected.
    EXPECT_EQ(testo(f, "Text12"), "€ 00,00");
    scrivi(f, "Text12", "2");
    scrivi(f, "Text20", "x");
    // A package or weight box, unlike an expense box, is emptied by letters.
    EXPECT_EQ(testo(f, "Text20"), "");
    const int id = int(f.ID.toLongLong());
    salva(f);
    // The stored document total is 134.20, which is 110 plus 24.20. The 2 in `Text12` counts in
    // the displayed 136.20 but not in this stored value.
    EXPECT_DOUBLE_EQ(numero("SELECT TotDocumento FROM ACQ_Head WHERE IDDoc = :id", {{"id", id}}), 134.20);
    EXPECT_DOUBLE_EQ(numero("SELECT SpeseIncasso FROM ACQ_Footer WHERE IDDoc = :id", {{"id", id}}), 10);
}

TEST_P(OrdiniFornitore, LeDueFamiglieNonSiToccano) {
    // The purchase keys stand at 20; sales document 21 has a long text on row 1.
    ordine(20);
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) VALUES "
        "(21, 2, 1, :d, '000001')",
        {{"d", QDate::currentDate()}});
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta) VALUES (21, 1, 1, 'A01', "
        "'Tavolo', 1)");
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (21, 1, 1, 'Noce')");
    // This lambda checks that sales document 21, its row and its long text are all still present.
    // The label tells which step broke them.
    const auto venditaIntatta = [this](const char* passo) {
        EXPECT_EQ(valore("SELECT NoteArticoli FROM Note WHERE IDDoc = 21 AND IDRiga = 1 AND TipoTab = 1"),
                  "Noce")
            << passo;
        EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = 21"), 1) << passo;
        EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 21"), 1) << passo;
    };

    EditorDocumento& f = finestra();
    premi(f, 0);
    // Pressing New already writes a placeholder `ACQ_Head` row with key 21 and no supplier, as the
    // next check shows.
    EXPECT_EQ(f.ID.toLongLong(), 21);
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Head WHERE IDDoc = 21 AND IDAnagrafica IS NULL"), 1);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
        ASSERT_EQ(r.richieste.size(), 1);
        // Cancelling the new order asks once, under the title `OrdiniAFornitore`, and then removes
        // the placeholder head.
        EXPECT_EQ(r.richieste[0].titolo, "OrdiniAFornitore");
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Head WHERE IDDoc = 21"), 0);
    venditaIntatta("Annulla");

    // Sales document 22 with its long text; the next purchase key is 22 too.
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) VALUES "
        "(22, 2, 1, :d, '000002')",
        {{"d", QDate::currentDate()}});
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (22, 1, 1, 'Rovere')");
    nuovoOrdine(f);
    // Key 22 is used rather than 21 again: the key moves on even though the placeholder 21 was
    // deleted.
    ASSERT_EQ(f.ID.toLongLong(), 22);
    // F12 on the item code does nothing; a row removed sends nothing to Note.
    {
        RisposteProva r;
        tasto(f.Fg1, 1, "Articolo", Qt::Key_F12);
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    // A second row is appended and row 1 is removed (tool 1). Item A01 is then typed again so that
    // the saved order has a row 1 matching the sales note's row.
    f.ActiveBar22->Tools(0).trigger();
    f.Fg1->setRow(1);
    f.ActiveBar22->Tools(1).trigger();
    scriviCella(f.Fg1, 1, "Descrizione", "A01");
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
    salva(f);
    // Modify, append a row, then cancel. Discarding that edit must leave the note with `IDDoc` 22
    // in place.
    premi(f, 1);
    f.Fg1->setRow(1);
    f.ActiveBar22->Tools(0).trigger();
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    EXPECT_EQ(valore("SELECT NoteArticoli FROM Note WHERE IDDoc = 22 AND IDRiga = 1"), "Rovere")
        << "Modifica/Annulla";
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        // Delete asks under `Ordini a Fornitore`, a different title from the one cancel uses.
        EXPECT_EQ(r.richieste[0].titolo, "Ordini a Fornitore");
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Head WHERE IDDoc = 22"), 0);
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Rows WHERE IDDoc = 22"), 0);
    EXPECT_EQ(valore("SELECT NoteArticoli FROM Note WHERE IDDoc = 22 AND IDRiga = 1"), "Rovere") << "Elimina";
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = 22"), 1);
    venditaIntatta("Elimina");
}

TEST_P(OrdiniFornitore, UnGuastoAlSalvataggioNonScriveNullaERestaInModifica) {
    const int anno = QDate::currentDate().year();
    sql("INSERT INTO TAB_Numerazioni (Anno, \"11_OrdiniAFornitore\") VALUES (:a, 0)", {{"a", anno}});
    EditorDocumento& f = finestra();
    nuovoOrdine(f);
    // `ACQ_Footer` inserts are refused for this save. That failure comes after the head and rows
    // are written, so the checks below show the whole save rolled back.
    rifiuta("ACQ_Footer", "INSERT");
    {
        RisposteProva r;
        premi(f, 3);
        EXPECT_FALSE(r.richieste.isEmpty());
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Rows"), 0);
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Head WHERE IDAnagrafica IS NOT NULL"), 0);
    // The counter also stays at 0, so the number taken for the failed save is given back along
    // with the data.
    EXPECT_EQ(valore("SELECT \"11_OrdiniAFornitore\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}}),
              "0");
    rifiuta("ACQ_Footer", "INSERT", false);
    salva(f);
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Rows"), 1);

    // A delete that fails part-way deletes nothing and keeps the number.
    rifiuta("ACQ_Rows", "DELETE");
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        EXPECT_GE(r.richieste.size(), 2) << "the question, then the error";
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Head"), 1);
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Footer"), 1);
    EXPECT_EQ(valore("SELECT \"11_OrdiniAFornitore\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}}),
              "1");
    rifiuta("ACQ_Rows", "DELETE", false);
    {
        RisposteProva r({Messaggi::OK});
        // This delete goes through, and because 000001 was the year's last number, the counter
        // drops back to 0.
        premi(f, 2);
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Head"), 0);
    EXPECT_EQ(valore("SELECT \"11_OrdiniAFornitore\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}}),
              "0")
        << "the year's last number goes back";
}

TEST_P(OrdiniFornitore, StampaEChiusura) {
    // The report template has to be present before the window lists it in `fincati`.
    ASSERT_TRUE(copiaModello("Rpt/Fincati/OrdiniAFornitore/Ordine.rpt"));
    ordine(30, "000007");
    EditorDocumento& f = finestra();
    apri(f, 30);
    f.fincati->setCurrentIndex(f.fincati->findText("Ordine.rpt"));
    {
        RisposteProva r;
        premi(f, 6);
        // Printing raises no message; the result is a viewer window whose PDF is inspected below.
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    Report* viewer = Report::aperta();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Stampa OrdiniAFornitore");
    const QStringList pagine = pagineDelPdf(viewer->pdf());
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine[0].contains("Ordine a fornitore"));
    EXPECT_TRUE(pagine[0].contains("000007"));
    // The page carries the order's number and the supplier's name.
    EXPECT_TRUE(pagine[0].contains("Bianchi Spa"));
    // The chosen template is remembered as the default for document type 11 in `Report_Default`.
    EXPECT_EQ(valore("SELECT \"11_OrdiniAFornitore\" FROM Report_Default"), "Ordine.rpt");

    // "Chiudi Ordine" asks under the window's name, then the save closes every row.
    premi(f, 1);
    {
        RisposteProva r({Messaggi::Si});
        // Ticking `Check2` while modifying asks once; answering Si marks the order to be closed.
        QTest::mouseClick(f.findChild<QCheckBox*>("Check2"), Qt::LeftButton);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "OrdiniAFornitore");
    }
    salva(f);
    EXPECT_EQ(valore("SELECT Chiuso FROM ACQ_Head WHERE IDDoc = 30"), "1");
    // After the save both rows have `QtaFatturata` equal to `Qta`, meaning nothing is left to
    // receive.
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Rows WHERE IDDoc = 30 AND QtaFatturata = Qta"), 2);
}

TEST_P(OrdiniFornitore, RigaChiusaConF12ERigaPresaDaUnDdtBloccata) {
    ordine(31);
    EditorDocumento& f = finestra();
    apri(f, 31);
    {
        RisposteProva r;
        // F12 on a row's quantity closes that row right away after one notice: row 2 gets
        // `QtaFatturata` 3 in the table, and row 1 is untouched.
        tasto(f.Fg1, 2, "Qta", Qt::Key_F12);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Chiusura riga");
    }
    EXPECT_DOUBLE_EQ(numero("SELECT QtaFatturata FROM ACQ_Rows WHERE IDDoc = 31 AND IDRiga = 2"), 3);
    EXPECT_DOUBLE_EQ(numero("SELECT QtaFatturata FROM ACQ_Rows WHERE IDDoc = 31 AND IDRiga = 1"), 0);

    // A received delivery note took row 1.
    sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) VALUES "
        "(50, 12, 9, :d, '000001')",
        {{"d", QDate::currentDate()}});
    // A `TipoDocumento` 12 document whose row 1 points back through `LinkDocHead`/`LinkDocRow`
    // marks order row 1 as taken.
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Qta, LinkDocHead, LinkDocRow) VALUES "
        "(50, 1, 1, 'A01', 2, 31, 1)");
    {
        RisposteProva r;
        premi(f, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "OrdiniAFornitore");
        // Modify still enters edit mode, but it first warns that part of the order is imported.
        EXPECT_EQ(r.richieste[0].intestazione, "Ordine importato in DDT o Fattura:");
    }
    {
        RisposteProva r;
        // Typing into any of these columns of the linked row opens no cell editor, so that row
        // cannot be changed.
        for (const char* colonna : {"Tipo", "Descrizione", "Qta", "ValoreUnitario", "CodIVA"}) {
            f.Fg1->setRow(1);
            f.Fg1->setCol(f.Fg1->ColIndex(colonna));
            QTest::keyClick(f.Fg1, Qt::Key_5);
            EXPECT_EQ(editorAperto(f.Fg1), nullptr) << colonna;
        }
    }
    {
        RisposteProva r;
        f.Fg1->setRow(1);
        f.ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Riga importata");
        // Removing the linked row is refused; the message ends by pointing to the delivery note
        // that has to be deleted first.
        EXPECT_TRUE(r.richieste[0].testo.endsWith("E' necessario eliminare il DDT relativo per effettuare "
                                                  "l'operazione di modifica o eliminazione."));
    }
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    {
        RisposteProva r;
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Ordini a Fornitore");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare l'Ordine da fornitore:");
    }
    // Deleting the whole order is refused as well, and the head row stays.
    EXPECT_EQ(conta("SELECT IDDoc FROM ACQ_Head WHERE IDDoc = 31"), 1);
}

TEST_P(OrdiniFornitore, TastoInsScriveNelleRigheDAcquistoSenzaToccareLeNote) {
    ordine(22);
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) VALUES "
        "(22, 2, 1, :d, '000001')",
        {{"d", QDate::currentDate()}});
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (22, 2, 1, 'Rovere')");
    EditorDocumento& f = finestra();
    apri(f, 22);
    // Ins on row 1 writes straight to `ACQ_Rows`, with no save. A blank row of `TipoRiga` 3 goes
    // in at 2, and the old row 2 (quantity 3) moves to 3.
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_Insert);
    EXPECT_EQ(valore("SELECT TipoRiga FROM ACQ_Rows WHERE IDDoc = 22 AND IDRiga = 2"), "3");
    EXPECT_DOUBLE_EQ(numero("SELECT Qta FROM ACQ_Rows WHERE IDDoc = 22 AND IDRiga = 3"), 3);
    // The sales note for row 2 of key 22 keeps its `IDRiga`, because the shift applies only to
    // purchase rows.
    EXPECT_EQ(valore("SELECT IDRiga FROM Note WHERE IDDoc = 22"), "2") << "the sales text stays where it was";
    EXPECT_EQ(righeGriglia(f.Fg1), QStringList({"1:Tavolo", "2:", "3:Tavolo"}));
}

TEST_P(OrdiniFornitore, LookUpDelFornitoreSempreApertoEPagamentoSenzaSpese) {
    // Rows carried from a received document do not lock the supplier look-up.
    ordine(31);
    // All of the order's rows are marked as carried from document 99, and a text row of type 3 is
    // added. The supplier look-up still has to open.
    sql("UPDATE ACQ_Rows SET LinkDocHead = 99, LinkDocRow = 1 WHERE IDDoc = 31");
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (31, 3, 3, 'Nota')");
    EditorDocumento& f = finestra();
    apri(f, 31);
    premi(f, 1);
    QString caption;
    // The modal browser is driven by this callback, which records its title and presses Return to
    // take the first supplier.
    Browser::impostaAzioneModale([&](Browser& b) {
        caption = b.windowTitle();
        QTest::keyClick(b.Fg1, Qt::Key_Return);
    });
    f.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(caption, "Anagrafica Fornitori");
    EXPECT_EQ(testo(f, "Text1"), "Bianchi Spa");
    // The payment look-up leaves the collection costs as typed.
    scrivi(f, "Text13", "7");
    scegliPrimaRiga();
    f.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(testo(f, "Text13"), EditorDocumento::formatoImporto(7));
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

TEST_P(OrdiniFornitore, ArticoloMancanteOffertoNellAnagrafica) {
    auto* articoli = new AnagraficaArticoli(objForm());
    QPointer<AnagraficaArticoli> guardia(articoli);
    // The factory hands back the same window each time, so the test can inspect it. `guardia`
    // turns null if the window deletes itself, which keeps the final delete harmless.
    RegistroFinestre::registra("AnagraficaArticoli", [articoli] { return articoli; });
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    scriviCella(f.Fg1, 1, "Descrizione", "XY");
    // Without any item the item window cannot start one: a notice instead.
    sql("UPDATE MAG_AnagArticoli SET TipoArticolo = 2");
    {
        RisposteProva r({Messaggi::Si, Messaggi::OK});
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
        ASSERT_GE(r.richieste.size(), 2);
        EXPECT_EQ(r.richieste[1].titolo, "Anagrafica articoli");
        EXPECT_EQ(r.richieste[1].testo,
                  "E' neccessario almeno un articolo in Anagrafica Articoli per questa operazione");
    }
    EXPECT_FALSE(articoli->isVisible());
    sql("UPDATE MAG_AnagArticoli SET TipoArticolo = 1");
    scriviCella(f.Fg1, 1, "Descrizione", "XY");
    {
        RisposteProva r({Messaggi::Si});
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
        ASSERT_GE(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::SiNo);
        EXPECT_EQ(r.richieste[0].titolo, "Anagrafica Articoli");
        EXPECT_EQ(r.richieste[0].testo,
                  "Articolo non esistente.\r\nSi desidera inserire un nuovo articolo in Anagrafica?");
    }
    EXPECT_TRUE(articoli->inModifica());
    // Answering Si opens the item window editing a new record under the ID value checked here. The
    // order stays in edit mode with the item cell blank.
    EXPECT_EQ(articoli->ID.toString(), "@#§");
    EXPECT_TRUE(f.inModifica()) << "the order stays usable";
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "");

    // An item window editing A01 is only brought forward: its pending edit stays.
    {
        RisposteProva r({Messaggi::OK});
        premi(*articoli, 4);
    }
    articoli->ID = "A01";
    // The item window is now made to edit A01 with a changed description before the offer comes up
    // again.
    objForm().RSxModifica(articoli, "SELECT * FROM MAG_AnagArticoli WHERE CodArt = :ID", {{"ID", "A01"}});
    premi(*articoli, 1);
    scrivi(*articoli, "Text2", "Tavolo modificato");
    {
        RisposteProva r({Messaggi::Si});
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
    }
    // The offer only brings the busy window forward: it keeps A01 and the unsaved description.
    EXPECT_TRUE(articoli->inModifica());
    EXPECT_EQ(articoli->ID.toString(), "A01");
    EXPECT_EQ(casella(*articoli, "Text2")->text(), "Tavolo modificato");
    {
        RisposteProva r({Messaggi::OK, Messaggi::OK});
        premi(*articoli, 4);
        premi(f, 4);
    }
    // The registrations are cleared before the window is deleted, so no factory keeps handing out
    // a deleted pointer.
    RegistroFinestre::azzera();
    delete guardia.data();
}

TEST_P(OrdiniFornitore, NumeroDalContatoreDegliAcquistiEDoppioRifiutato) {
    const int anno = QDate::currentDate().year();
    // Orders 5 and 6 hold 000004 and 000009 this year. The counters stand at 9 for this year and 7
    // for next year.
    ordine(5, "000004");
    ordine(6, "000009");
    sql("INSERT INTO TAB_Numerazioni (Anno, \"11_OrdiniAFornitore\") VALUES (:a, 9)", {{"a", anno}});
    sql("INSERT INTO TAB_Numerazioni (Anno, \"11_OrdiniAFornitore\") VALUES (:a, 7)", {{"a", anno + 1}});
    EditorDocumento& f = finestra();
    apri(f, 5);

    // A number another supplier order of the year holds is refused; nothing changes.
    premi(f, 1);
    scrivi(f, "Text3", "000009");
    {
        RisposteProva r;
        // Saving with a number already held by another supplier order of the year gives one
        // refusal. The window stays in edit and the stored number is unchanged.
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_TRUE(r.richieste[0].testo.contains(QString::fromUtf8("già assegnato")))
            << r.richieste[0].testo.toStdString();
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM ACQ_Head WHERE IDDoc = 5"), "000004");

    // Moved into the next year: that year's next number, taken from the counter at the save.
    scrivi(f, "Text3", "000004");
    auto* cal2 = f.findChild<CasellaData*>("Cal2");
    QFocusEvent entra(QEvent::FocusIn);
    // The date box receives a focus-in before its value is set, as when a user enters it.
    QApplication::sendEvent(cal2, &entra);
    cal2->impostaValore(QDate(anno + 1, 1, 15));
    // The next-year number is previewed as counter 7 plus 1, padded to six digits (000008). The
    // counter itself stays 7 until the save.
    EXPECT_EQ(testo(f, "Text3"), "000008") << "a preview only";
    EXPECT_EQ(
        valore("SELECT \"11_OrdiniAFornitore\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno + 1}}),
        "7");
    salva(f);
    // The save takes the number from next year's counter and moves that counter from 7 to 8.
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM ACQ_Head WHERE IDDoc = 5"), "000008");
    EXPECT_EQ(
        valore("SELECT \"11_OrdiniAFornitore\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno + 1}}),
        "8");
}

TEST_P(OrdiniFornitore, IlNodoDellaFinestraPrincipaleApreLOrdine) {
    QPointer<Principale> principale;
    QPointer<EditorDocumento> f;
    apriDallaPrincipale(principale, f);
    // `apriDallaPrincipale` reports a failure through fatal assertions, which do not stop the
    // caller, so the caller checks for them here.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(principale->Fg1->Rows(), 1);

    // Starting a new document from the main window opens the order editor already in edit mode.
    principale->RichiamaNUOVO();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->inModifica());
    sceltaCliente(*f);
    scriviCella(f->Fg1, 1, "Descrizione", "A01");
    tasto(f->Fg1, 1, "Descrizione", Qt::Key_Return);
    salva(*f);
    EXPECT_EQ(valore("SELECT TipoDocumento FROM ACQ_Head WHERE IDDoc = :id", {{"id", f->ID.toLongLong()}}),
              "11");
    EXPECT_EQ(principale->Fg1->Rows(), 2) << "the saved order in the main list";
    // `principale` is a `QPointer` and is read with `data()` here, so a window already gone gives
    // a null pointer and the delete does nothing.
    delete principale.data();
}

// Each engine from `motoriProva()` is paired with the supplier order window factory.
// `nomeProvaFatture` builds a readable name for each instance.
INSTANTIATE_TEST_SUITE_P(Finestre, OrdiniFornitore,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::Values(finestraOrdiniFornitore())),
                         nomeProvaFatture);

} // namespace
