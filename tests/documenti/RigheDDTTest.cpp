/*
 * Drives the rows grid of the delivery note windows the way a user would, with each test run once
 * for every pairing of test engine and delivery note window. SetUp builds shared stock and a
 * customer order on top of the Fatture fixture. The helpers insert items, warehouse movements,
 * document rows and stored notes with fixed prices and accounts, so the expected figures can be
 * worked out by hand. Tests open a window (finestra, apri, premi), type into cells, press row
 * buttons or look-up buttons, and answer or capture dialogs through a RisposteProva held in a
 * scope. Most tests then check cells, the messages gathered in richieste, and the database rows
 * that saving or deleting leaves behind.
 */
#include "ProvaFatture.h"

#include "ImportaDoc.h"
#include "Report.h"

#include <QCheckBox>
#include <QScopeGuard>

namespace {

using Tipo = Messaggi::Tipo;

// The rows grid of both delivery note windows as a user drives it. Items: ART1 sold by the
// box ('CF', 12 pieces, price 24), ART3 and ART4 by the piece, LOT1 managed by lots (L1, and
// L2 excluded). Stock in warehouse '01': 100 of ART3, 40 of ART4, 10 of LOT1 in lot L1.
// Customer order 100 of customer 1 ('000005'): row 1 ART3 10 of which 6 delivered, row 2 ART4 6.
class RigheDDT : public Fatture {
protected:
    // Fatture::SetUp runs first so the base tables and parameters exist before this fixture adds
    // its warehouses, items, stock and order.
    void SetUp() override {
        Fatture::SetUp();
        registraImportaDoc();
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('01', 'Centrale', 1)");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('02', 'Esterno', 0)");
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('04', 'Ridotta', 4)");
        articolo("ART1", "Bottiglie", "CF", 12, 24);
        articolo("ART3", "Bulloni");
        articolo("ART4", "Dadi");
        articolo("LOT1", "Vernice", {}, {}, 10, 1);
        // L2 is stored with Escludi = 1, which is why the lot look-up in
        // DisponibilitaNelDepositoENelLottoSenzaIlMovimentoProprio lists only L1.
        for (const char* l : {"L1", "L2"})
            sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('LOT1', :l, :e)",
                {{"l", l}, {"e", QString(l) == "L2" ? 1 : 0}});
        // Stock loads use movement ids 1 to 3; tests add movements 4 and 5, so those ids must stay
        // free here.
        movimento(1, "CAR", "ART3", 100);
        movimento(2, "CAR", "ART4", 40);
        movimento(3, "CAR", "LOT1", 10, "L1");
        // The order is document 100 of type 2 for party 1, with a fixed date so its number and
        // date do not depend on the day the tests run.
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento) VALUES (100, 2, 1, :d, '000005', 'RD')",
            {{"d", QDate(2026, 3, 1)}});
        sql("INSERT INTO VEN_Footer (IDDoc) VALUES (100)");
        // Row 1 has 10 ordered and 6 already carried, so 4 is open; row 2 has all 6 open. These
        // are the 4 and 6 the import tests expect.
        riga(100, 1, 1, "ART3", 10, 6);
        riga(100, 2, 1, "ART4", 6, 0);
    }
    // The window kind decides the counterpart: party 1 when tipo() is 3, party 9 otherwise, and
    // ddt() stores notes for that party.
    bool cliente() const { return tipo() == 3; }
    int parte() const { return cliente() ? 1 : 9; }

    // Every item gets VAT '22' and base unit 'PZ'. The sale unit and factor stay null unless given
    // (only ART1 has 'CF' and 12). The price defaults to 10, and lotto = 1 makes an item
    // lot-managed.
    void articolo(const QString& c, const QString& d, const QVariant& unVend = {},
                  const QVariant& fattore = {}, double prezzo = 10, int lotto = 0) {
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "CodUnMisVend, "
            "FattoreConversione, PrezzoVendita, Lotto, NoMovMag, FuoriProduzione) VALUES (:c, 1, :d, '22', "
            "'PZ', "
            ":uv, :f, :p, :l, 0, 0)",
            {{"c", c}, {"d", d}, {"uv", unVend}, {"f", fattore}, {"p", prezzo}, {"l", lotto}});
    }
    // Each movement goes to warehouse '01' as a single row numbered 1. Passing idDoc ties the
    // movement to a document, which the own-movement availability check relies on.
    void movimento(int id, const QString& causale, const QString& art, double qta, const QVariant& lotto = {},
                   const QVariant& idDoc = {}) {
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, IDDoc) VALUES (:id, :c, '01', :doc)",
            {{"id", id}, {"c", causale}, {"doc", idDoc}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, CodLotto, Qta) VALUES (:id, 1, :a, :l, :q)",
            {{"id", id}, {"a", art}, {"l", lotto}, {"q", qta}});
    }
    // The unit value is fixed at 10 and Imponibile is qta * 10, so a row of 4 has a taxable 40.
    // evasa is stored as QtaFatturata. A link of 0/0 means the row points at no other document.
    void riga(int doc, int nr, int tipoRiga, const QVariant& art, double qta, double evasa = 0,
              int linkHead = 0, int linkRow = 0, const QString& descrizione = "riga") {
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
            "ValoreUnitario, CodIVA, CodConto, FattoreConversione, Imponibile, LinkDocHead, LinkDocRow) "
            "VALUES "
            "(:d, :n, :t, :a, :descr, :q, :e, 10, '22', '1.001', 1, :imp, :lh, :lr)",
            {{"d", doc},
             {"n", nr},
             {"t", tipoRiga},
             {"a", art},
             {"descr", descrizione},
             {"q", qta},
             {"e", evasa},
             {"imp", qta * 10},
             {"lh", linkHead},
             {"lr", linkRow}});
    }
    // A stored delivery note of the window's kind, in warehouse `dep`.
    void ddt(int id, const QString& numero, const QString& dep = "01") {
        // The type and party follow the window under test, and the date is today so the note falls
        // in the current numbering year.
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, CodDep) VALUES (:id, :t, :p, :d, :n, 'RD', :dep)",
            {{"id", id},
             {"t", tipo()},
             {"p", parte()},
             {"d", QDate::currentDate()},
             {"n", numero},
             {"dep", dep}});
        sql("INSERT INTO VEN_Footer (IDDoc) VALUES (:id)", {{"id", id}});
    }
    // Reads the column aliased v from the query and converts it to a double.
    double numero(const QString& s, const Parametri& p = {}) { return form.GetValore(s, "v", p).toDouble(); }
    // The carried quantities of the order's two rows, "row 1/row 2".
    QString evase() {
        // QString::number prints whole doubles without decimals, so the result looks like "10/6".
        return QString::number(
                   numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 100 AND IDRiga = 1")) +
               "/" +
               QString::number(
                   numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 100 AND IDRiga = 2"));
    }
    // The answers object lives only while the edit button is pressed, so any dialog raised when
    // edit mode starts is answered and dropped.
    EditorDocumento& apriInModifica(int id) {
        EditorDocumento& f = finestra();
        apri(f, id);
        RisposteProva r;
        premi(f, 1);
        return f;
    }
    // Fails the test if saving raises any dialog, printing the first text, and requires the window
    // to have left edit mode.
    static void salva(EditorDocumento& f) {
        RisposteProva r;
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
        EXPECT_FALSE(f.inModifica());
    }
    // Whether typing into a cell opens its editor (an opened one is left with Escape).
    static bool apreEditor(FlexGrid* g, int riga, const QString& colonna) {
        // Only the appearance of an editor after the keystroke is reported; the cell's stored
        // value is never read here.
        g->setRow(riga);
        g->setCol(g->ColIndex(colonna));
        QTest::keyClick(g, '1');
        QLineEdit* e = editorAperto(g);
        if (e)
            QTest::keyClick(e, Qt::Key_Escape);
        return e != nullptr;
    }
    // Processing deferred deletes right away removes the closed import window before the test goes
    // on or opens another import.
    void chiudiImporta() {
        imp->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A new note of customer 1 with the open rows of order 100 ("Importa Ordine").
    void importaOrdine(EditorDocumento& f) {
        // Presses the new-document button, picks the customer, then opens the import window;
        // double-clicking its first row takes the open rows of order 100.
        premi(f, 0);
        sceltaCliente(f);
        premi(f, 9);
        ASSERT_TRUE(imp);
        doppioClic(imp->Fg1, 1);
        chiudiImporta();
    }

};

// The import runs only in the customer window, so the supplier run is skipped.
TEST_P(RigheDDT, OrdineRiportatoUnaVoltaRifiutatoSeEvasoNelFrattempoERestituito) {
    if (!cliente())
        GTEST_SKIP() << "no order import to a supplier";
    EditorDocumento& f = finestra();
    importaOrdine(f);
    // Rows() includes header row 0, so 4 rows means the two order rows plus the reference note row
    // 3.
    ASSERT_EQ(f.Fg1->Rows(), 4);
    const struct {
        const char *nr, *articolo, *qta, *head, *row;
    } attese[] = {{"1", "ART3", "4", "100", "1"}, {"2", "ART4", "6", "100", "2"}};
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(cella(f.Fg1, r, "Nr"), attese[r - 1].nr);
        EXPECT_EQ(cella(f.Fg1, r, "Articolo"), attese[r - 1].articolo);
        EXPECT_EQ(cella(f.Fg1, r, "Qta"), attese[r - 1].qta);
        EXPECT_EQ(cella(f.Fg1, r, "LinkDocHead"), attese[r - 1].head);
        EXPECT_EQ(cella(f.Fg1, r, "LinkDocRow"), attese[r - 1].row);
    }
    EXPECT_EQ(cella(f.Fg1, 3, "Nr"), "3");
    EXPECT_EQ(cella(f.Fg1, 3, "Tipo"), "3");
    EXPECT_TRUE(cella(f.Fg1, 3, "Descrizione").startsWith("Rif. "));
    EXPECT_FALSE(f.findChild<QPushButton*>("Command1")->isEnabled());

    // The quantity is capped at what the order row has open.
    {
        RisposteProva r;
        // Typing 5 on a row with 4 open raises one message, and the cell falls back to 4.
        scriviCella(f.Fg1, 1, "Qta", "5");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "DDT Emessi");
        EXPECT_EQ(r.richieste[0].intestazione, "Superata la quantità importabile");
        EXPECT_EQ(r.richieste[0].testo,
                  "La riga è stata importata:\r\n- La quantità importabile è di 4 unità");
    }
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "4");
    // Imported rows get the warehouse check too.
    movimento(5, "VEND", "ART4", 38);
    {
        RisposteProva r;
        scriviCella(f.Fg1, 2, "Qta", "5");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Magazzino");
        EXPECT_TRUE(r.richieste[0].testo.endsWith(
            "Sono disponibili 2 unità dell'articolo selezionato nel deposito 01"))
            << r.richieste[0].testo.toStdString();
    }
    // The sale is removed again so the save further on sees all 40 in stock.
    sql("DELETE FROM MAG_Rows WHERE IDMovMag = 5");
    sql("DELETE FROM MAG_Head WHERE IDMovMag = 5");
    // Returns row 2 to 6, its full open quantity.
    scriviCella(f.Fg1, 2, "Qta", "6");

    // Another workstation's note took the open quantity meanwhile: nothing is stored.
    sql("UPDATE VEN_Rows SET QtaFatturata = 10 WHERE IDDoc = 100 AND IDRiga = 1");
    const QStringList prima = tracce();
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo,
                  "La riga 1 dell'Ordine N° 000005 è stata evasa nel frattempo da un altro documento");
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(tracce(), prima);
    EXPECT_EQ(evase(), "10/0");

    // That note went; this save carries the order rows once.
    sql("UPDATE VEN_Rows SET QtaFatturata = 6 WHERE IDDoc = 100 AND IDRiga = 1");
    salva(f);
    EXPECT_EQ(evase(), "10/6");
    {
        RisposteProva r;
        // Re-enters edit mode on the stored note, answering any dialog raised on the way.
        premi(f, 1);
    }
    EXPECT_FALSE(apreEditor(f.Fg1, 1, "Qta")) << "a stored imported row keeps its quantity";
    {
        RisposteProva r;
        f.Fg1->setRow(1);
        // Tools(1) of the row bar tries to delete the current row, and an imported row that is
        // already stored must refuse.
        f.ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "DDT Emessi");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare la riga:");
        EXPECT_EQ(r.richieste[0].testo, "La riga è stata importata in un'operazione precedente");
    }
    salva(f);
    EXPECT_EQ(evase(), "10/6") << "a later save carries nothing again";

    {
        // The OK answers the confirmation of button 2. The order drops back to 6/0 (10 − 4 and 6 −
        // 6), so deleting the note gives back what it carried.
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
    }
    EXPECT_EQ(evase(), "6/0");
}

// Note 200 has two rows, and document 300 of type 4 has a row linked to row 2 of note 200. That
// link is what locks row 2.
TEST_P(RigheDDT, RigaFatturataBloccataEAltreRigheLibere) {
    ddt(200, "000001");
    riga(200, 1, 1, "ART3", 1);
    riga(200, 2, 1, "ART4", 2);
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica) VALUES (300, 4, 1)");
    riga(300, 1, 1, "ART4", 2, 0, 200, 2);
    // Every visible column of the linked row must refuse an editor, while the unlinked row 1 still
    // opens one.
    EditorDocumento& f = apriInModifica(200);
    for (int c = 0; c < f.Fg1->Cols(); ++c)
        if (!f.Fg1->ColHidden(c))
            EXPECT_FALSE(apreEditor(f.Fg1, 2, f.Fg1->ColKey(c))) << f.Fg1->ColKey(c).toStdString();
    EXPECT_TRUE(apreEditor(f.Fg1, 1, "Qta")) << "the other row stays free";
    {
        RisposteProva r;
        f.Fg1->setRow(2);
        // Deleting the linked row is refused with a message naming its row number.
        f.ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Riga importata");
        EXPECT_EQ(
            r.richieste[0].testo,
            "Non è possibile modificare o eliminare la riga 2 poichè gli articoli sono stati già importati."
            "\r\nE' necessario eliminare la fattura relativa per effettuare l'operazione di modifica o "
            "eliminazione.");
    }
    // Deleting the free row 1 leaves the header plus one row, hence Rows() == 2.
    f.Fg1->setRow(1);
    f.ActiveBar22->Tools(1).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 2);
    salva(f);
    // The remaining row keeps IDRiga 2 after saving. If rows were renumbered, the invoice link
    // checked next would break.
    EXPECT_EQ(valore("SELECT IDRiga FROM VEN_Rows WHERE IDDoc = 200"), "2");
    EXPECT_EQ(conta("SELECT r.IDDoc FROM VEN_Rows r INNER JOIN VEN_Rows s ON s.IDDoc = r.LinkDocHead AND "
                    "s.IDRiga = r.LinkDocRow WHERE r.IDDoc = 300 AND s.CodArt = 'ART4'"),
              1)
        << "the invoice still points at its row";
}

// A new note: pick ART3 through the item look-up and then ask for more than the stock.
TEST_P(RigheDDT, DisponibilitaNelDepositoENelLottoSenzaIlMovimentoProprio) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    QStringList viste;
    sceltaBrowser(viste, "ART3");
    pulsante(f.Fg1, 1, "Articolo");
    {
        RisposteProva r;
        // 150 against 100 in warehouse '01' raises one warning.
        scriviCella(f.Fg1, 1, "Qta", "150");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Magazzino");
        EXPECT_EQ(r.richieste[0].intestazione, "Quantità non disponibile:");
        EXPECT_EQ(
            r.richieste[0].testo,
            "E' stata superata la quantità disponibile dell'articolo selezionato\r\nSono disponibili 100 "
            "unità dell'articolo selezionato nel deposito 01");
    }
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "150") << "a warning only";

    // A lot before its quantity; the list shows the lots not excluded with their stock.
    f.ActiveBar22->Tools(0).trigger();
    sceltaBrowser(viste, "LOT1");
    pulsante(f.Fg1, 2, "Articolo");
    // LOT1 refuses a quantity until a lot is chosen.
    EXPECT_FALSE(apreEditor(f.Fg1, 2, "Qta"));
    viste.clear();
    sceltaBrowser(viste, "L1", "*");
    pulsante(f.Fg1, 2, "Lotto");
    // viste holds the look-up title first and then one entry per listed lot, so a size of 2 means
    // L2 is left out.
    ASSERT_GE(viste.size(), 2);
    EXPECT_EQ(viste[0], "Situazione Lotti");
    EXPECT_EQ(viste.size(), 2) << viste.join(' ').toStdString();
    EXPECT_TRUE(viste[1].startsWith("L1|") && viste[1].endsWith("|10|10|0")) << viste[1].toStdString();
    EXPECT_EQ(cella(f.Fg1, 2, "Lotto"), "L1");
    {
        RisposteProva r;
        // 12 against the 10 in lot L1 raises the lot message instead of the warehouse one.
        scriviCella(f.Fg1, 2, "Qta", "12");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Gestione Lotti");
        EXPECT_EQ(r.richieste[0].testo,
                  "E' stata superata la quantità disponibile per il lotto.\r\nNel lotto "
                  "sono disponibili 10 unità dell'articolo selezionato");
    }
    {
        // Button 4 with an OK answer leaves the unsaved note so the next window starts clean.
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }

    // A saved note took 36 of the 40 loaded: editing it counts its own movement once.
    ddt(210, "000001");
    riga(210, 1, 1, "ART4", 36);
    movimento(4, "VEND", "ART4", 36, {}, 210);
    EditorDocumento& g = apriInModifica(210);
    for (const auto& [qta, avviso] : {std::pair{"36", ""}, std::pair{"41", "Sono disponibili 40 "}}) {
        RisposteProva r;
        scriviCella(g.Fg1, 1, "Qta", qta);
        if (QString(avviso).isEmpty()) {
            EXPECT_TRUE(r.richieste.isEmpty()) << r.richieste[0].testo.toStdString();
        } else {
            ASSERT_EQ(r.richieste.size(), 1) << qta;
            EXPECT_TRUE(r.richieste[0].testo.contains(avviso)) << r.richieste[0].testo.toStdString();
        }
    }
    // The last answers object stays alive until the end of the test and only has to cover the
    // closing prompt.
    RisposteProva r({Messaggi::OK});
    premi(g, 4);
}

TEST_P(RigheDDT, ValoriDellArticoloScelto) {
    // LI has prices including VAT (ConIVA 1) and LB is blocked. Both price ART3 at 122 with two
    // 2.5% discounts.
    sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
        "VALUES ('LI', 'Ivato', 1, 1, 0)");
    sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
        "VALUES ('LB', 'Bloccato', 1, 0, 1)");
    for (const char* l : {"LI", "LB"})
        sql("INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Descrizione, Importo, PercSconto1, PercSconto2, "
            "CodListino) VALUES (1, 'ART3', 'Bulloni', 122, 2.5, 2.5, :l)",
            {{"l", l}});
    // The supplier is a customer too, with a VAT default of its own: the supplier window ignores it.
    sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodIVADefault) VALUES (9, '04')");
    const struct {
        const char* caso;
        bool perCliente; // the case of the customer window (else of the supplier window)
        const char* ivaCliente;
        const char* listino;
        const char* articolo;
        const char *unMis, *fattore, *iva, *prezzo, *sconto1, *sconto2;
    } casi[] = {
        {"unità di vendita", true, "", "", "ART1", "CF", "12", "22", "24", "", ""},
        {"IVA del cliente", true, "04", "", "ART3", "PZ", "1", "04", "10", "", ""},
        {"listino ivato", true, "", "LI", "ART3", "PZ", "1", "22", "100", "2,5", "2,5"},
        {"non a listino", true, "", "LI", "ART4", "PZ", "1", "22", "0", "0", "0"},
        {"listino bloccato", true, "", "LB", "ART3", "PZ", "1", "22", "0", "0", "0"},
        {"unità di base", false, "", "", "ART1", "PZ", "5", "22", "24", "", ""},
    };
    for (const auto& c : casi) {
        // Only the cases for the window under test run; the rest are skipped.
        if (c.perCliente != cliente())
            continue;
        SCOPED_TRACE(c.caso);
        // Resets customer 1's VAT default each time, empty for every case except "IVA del
        // cliente".
        sql("UPDATE TAB_AnagClienti SET CodIVADefault = :i WHERE IDAnagrafica = 1", {{"i", c.ivaCliente}});
        EditorDocumento& f = finestra();
        premi(f, 0);
        f.scriviTesta(C::CodiceCliente, parte());
        f.scriviTesta(C::Listino, QString(c.listino));
        // A factor the row held before: only the customer window replaces it.
        scriviCella(f.Fg1, 1, "Qta", "3");
        // Writes factor 5 straight into the matrix before the item is chosen, so the test can see
        // whether choosing an item overwrites it.
        f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("FattoreConversione"), 5);
        QStringList viste;
        sceltaBrowser(viste, c.articolo);
        {
            RisposteProva r;
            pulsante(f.Fg1, 1, "Articolo");
        }
        EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), c.unMis);
        EXPECT_EQ(cella(f.Fg1, 1, "FattoreConversione"), c.fattore);
        EXPECT_EQ(cella(f.Fg1, 1, "CodIVA"), c.iva);
        // Choosing an item brings the quantity back to 1 whatever was typed before (3 here).
        EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "1");
        EXPECT_EQ(cella(f.Fg1, 1, "ValoreUnitario"), c.prezzo);
        EXPECT_EQ(cella(f.Fg1, 1, "Sconto1 %"), c.sconto1);
        EXPECT_EQ(cella(f.Fg1, 1, "Sconto2 %"), c.sconto2);
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }

    // An unknown code: nothing changes and nothing is said.
    EditorDocumento& f = finestra();
    premi(f, 0);
    scriviCella(f.Fg1, 1, "Qta", "3");
    scriviCella(f.Fg1, 1, "Articolo", "ZZZ");
    QStringList prima;
    for (int c = 0; c < f.Fg1->Cols(); ++c)
        prima << f.Fg1->TextMatrix(1, c);
    QStringList viste;
    sceltaBrowser(viste, "");
    {
        RisposteProva r;
        pulsante(f.Fg1, 1, "Articolo");
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    QStringList dopo;
    for (int c = 0; c < f.Fg1->Cols(); ++c)
        dopo << f.Fg1->TextMatrix(1, c);
    EXPECT_EQ(dopo, prima);
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

TEST_P(RigheDDT, LayoutTipiPesoEConto) {
    // Variants are turned off, which is why the Variante column is expected hidden.
    sql("UPDATE TAB_ParametriAzienda SET AbilitaVariante = 0, ControlliFattoConv = 1, Decimali4ValUnit = 0");
    sql("DELETE FROM TAB_PianoDeiConti");
    // Only accounts of TipoConto 0 may appear in the look-up; the type-1 account '1' must be left
    // out.
    sql("INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('1.001', 'Vendite', 0)");
    sql("INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('1.002', 'Altre vendite', "
        "0)");
    sql("INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('1', 'Ricavi', 1)");
    EditorDocumento& f = finestra();
    premi(f, 0);
    // The Omaggio type (4) is offered only in the customer window.
    EXPECT_EQ(f.Fg1->ColComboList(f.Fg1->ColIndex("Tipo")),
              cliente() ? "#1;Articolo|#2;Servizio|#3;Nota|#4;Omaggio" : "#1;Articolo|#2;Servizio|#3;Nota");
    EXPECT_TRUE(f.Fg1->ColHidden(f.Fg1->ColIndex("Variante")));
    if (cliente())
        EXPECT_FALSE(f.Fg1->ColHidden(f.Fg1->ColIndex("Peso")));
    for (const char* c : {"FattoreConversione", "LinkDocRow", "LinkDocHead"})
        EXPECT_TRUE(f.Fg1->ColHidden(f.Fg1->ColIndex(c))) << c;
    // The account look-up lists posting accounts; the next layout pass sets the account again.
    QStringList viste;
    sceltaBrowser(viste, "1.002", "*");
    pulsante(f.Fg1, 1, "CodConto");
    EXPECT_EQ(viste, QStringList({"Piano dei Conti", "1.001|Vendite|0|", "1.002|Altre vendite|0|"}));
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), "1.002");
    // Tools(0) of the row bar starts another layout pass, which puts back the first posting
    // account on row 1.
    f.ActiveBar22->Tools(0).trigger();
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), "1.001");

    // Amounts on the weight only in the customer window; a typed price is never netted of VAT.
    sql("UPDATE TAB_ParametriAzienda SET GestisceGerarchiaArticoli = 1");
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("CodIVA"), "22");
    scriviCella(f.Fg1, 1, "Qta", "2");
    if (cliente())
        scriviCella(f.Fg1, 1, "Peso", "3");
    scriviCella(f.Fg1, 1, "ValoreUnitario", "10");
    EXPECT_EQ(cella(f.Fg1, 1, "ValoreUnitario"), "10");
    // The customer window prices by weight, 3 × 10 = 30; the supplier window prices by quantity, 2
    // × 10 = 20.
    EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Imponibile")), cliente() ? 30 : 20);
    if (cliente()) {
        // Free goods: nothing taxable, the VAT as total.
        f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Tipo"), "4");
        scriviCella(f.Fg1, 1, "ValoreUnitario", "10");
        EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Imponibile")), 0);
        // As free goods nothing is taxable, and the total is just the VAT: 3 × 10 × 22% = 6.6.
        EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Totale")), 6.6);
        // Its description search lists items and services, as its item button does.
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, FuoriProduzione) "
            "VALUES "
            "('SRV', 2, 'Bonifica', '22', 0)");
        viste.clear();
        sceltaBrowser(viste, "");
        scriviCella(f.Fg1, 1, "Descrizione", "B");
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_F5);
        ASSERT_EQ(viste.size(), 4) << viste.join(' ').toStdString();
        EXPECT_EQ(viste[0], "Anagrafica articoli");
        // The search for "B" lists ART1 (Bottiglie), ART3 (Bulloni) and SRV (Bonifica); ART4 and
        // LOT1 do not start with B.
        EXPECT_EQ(viste, QStringList({"Anagrafica articoli", "ART1", "ART3", "SRV"}));
    }
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

TEST_P(RigheDDT, DuplicaCopiaLeRigheSenzaCollegamenti) {
    if (!cliente())
        GTEST_SKIP() << "no duplication to a supplier";
    // Note 42 sits in warehouse '02', is closed, is dated in January of this year and links to
    // order 100. Row 1 has a long text, and this year's counter for the series stands at 42.
    const int anno = QDate::currentDate().year();
    ddt(42, "000042", "02");
    sql("UPDATE VEN_Head SET DataDocumento = :d, Chiuso = 1 WHERE IDDoc = 42", {{"d", QDate(anno, 1, 10)}});
    riga(42, 1, 1, "ART3", 4, 0, 100, 1);
    riga(42, 2, 1, "ART4", 6, 0, 100, 2);
    riga(42, 3, 3, {}, 0, 0, 100, 0, "Rif. Ordine");
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (42, 1, 1, 'n')");
    sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1) VALUES (:a, 42)").arg(serie()), {{"a", anno}});
    // The order is set to fully carried so the test can check that the copy carries nothing more.
    sql("UPDATE VEN_Rows SET QtaFatturata = 10 WHERE IDDoc = 100 AND IDRiga = 1");
    sql("UPDATE VEN_Rows SET QtaFatturata = 6 WHERE IDDoc = 100 AND IDRiga = 2");

    EditorDocumento& f = finestra();
    apri(f, 42);
    // Button 26 duplicates the open note into a new head that is already in edit mode.
    premi(f, 26);
    ASSERT_TRUE(f.inModifica());
    const int id = int(f.ID.toLongLong());
    EXPECT_NE(id, 42);
    // The copy starts with an empty number, today's dates, the default warehouse '01' (Predefinito
    // 1) and an unchecked Check2, and the duplicate button stays disabled while editing.
    EXPECT_EQ(testo(f, "Text3"), "");
    EXPECT_FALSE(casella(f, "Text3")->isEnabled());
    EXPECT_EQ(f.findChild<CasellaData*>("Cal2")->valore(), QDate::currentDate());
    EXPECT_EQ(f.findChild<CasellaData*>("Cal3")->valore(), QDate::currentDate());
    EXPECT_EQ(testo(f, "Text42"), "01");
    EXPECT_FALSE(f.findChild<QCheckBox*>("Check2")->isChecked());
    EXPECT_FALSE(f.ActiveBar21->Tools(26).isEnabled());
    ASSERT_EQ(f.Fg1->Rows(), 4);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(cella(f.Fg1, r, "Nr"), QString::number(r));
        // Every copied row loses its link to the order, which is why saving leaves the order at
        // 10/6.
        EXPECT_EQ(f.Fg1->ValueMatrix(r, f.Fg1->ColIndex("LinkDocHead")), 0) << r;
        EXPECT_EQ(f.Fg1->ValueMatrix(r, f.Fg1->ColIndex("LinkDocRow")), 0) << r;
    }
    EXPECT_EQ(cella(f.Fg1, 2, "Qta"), "6");
    // Row 1 keeps 4 × 10 = 40 taxable; the reference row keeps only its description.
    EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Imponibile")), 40);
    for (const char* c : {"Articolo", "UnMis", "Qta", "ValoreUnitario", "CodIVA", "CodConto", "Imponibile"})
        EXPECT_EQ(cella(f.Fg1, 3, c), "") << c;
    EXPECT_EQ(cella(f.Fg1, 3, "Descrizione"), "Rif. Ordine");

    salva(f);
    // The counter stood at 42, so the saved copy is numbered 000043.
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}), "000043");
    EXPECT_EQ(evase(), "10/6");
    // The copy's rows carry no long texts; the first document keeps its own.
    EXPECT_EQ(conta("SELECT IDDoc FROM Note WHERE IDDoc = :id", {{"id", id}}), 0);
    EXPECT_EQ(note(42), "1:n");
    EXPECT_EQ(valore("SELECT CodDep FROM MAG_Head WHERE IDDoc = :id AND CodCausale = 'VEND'", {{"id", id}}),
              "01");
    // The copy's own sale in warehouse '01' moves 4 + 6 = 10 pieces.
    EXPECT_EQ(
        numero("SELECT SUM(Qta) AS v FROM MAG_Rows WHERE IDMovMag IN (SELECT IDMovMag FROM MAG_Head WHERE "
               "IDDoc = :id)",
               {{"id", id}}),
        10);
    EXPECT_TRUE(f.ActiveBar21->Tools(26).isEnabled());

    // Duplicating a note never saved leaves only the copy's reserved head.
    premi(f, 0);
    premi(f, 26);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDAnagrafica IS NULL"), 1);
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDAnagrafica IS NULL"), 0);
}

// As a new user would, from the main window: the note carries the order and prints, the invoice
// carries the note and moves none of its goods again.
TEST_P(RigheDDT, DallOrdineAllaFatturaDallaFinestraPrincipale) {
    if (!cliente())
        GTEST_SKIP() << "invoices import notes to customers";
    // The note report template is copied in for the print step. The first guard closes any open
    // report, flushes deletes and removes the copied folder.
    ASSERT_TRUE(copiaModello("Rpt/Fincati/DDTEmessi/DDT.rpt"));
    const auto layout = qScopeGuard([] {
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(Impostazioni::percorso("Rpt/Fincati/DDTEmessi")).removeRecursively();
    });
    // Report::impostaSceltaFilePdf is called with an empty value before anything is printed.
    Report::impostaSceltaFilePdf({});
    QPointer<Principale> principale = new Principale();
    // Scope guards run in reverse order: the invoice is deleted first, then the main window, then
    // the report is closed and its folder removed.
    const auto chiudi = qScopeGuard([&principale] { delete principale.data(); });
    principale->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(principale));
    QPointer<EditorDocumento> d, fattura;
    // Registering factories for both window names lets the test keep guarded pointers to the
    // windows the main window opens.
    RegistroFinestre::registra("DDTEmessi", [&] {
        d = nuovaFinestra();
        return d.data();
    });
    RegistroFinestre::registra("FattureEmesse", [&] {
        fattura = new FattureEmesse(objForm());
        return fattura.data();
    });
    const auto pulizia = qScopeGuard([&fattura] { delete fattura.data(); });
    apriNodo(*principale, "DdtEme");
    principale->RichiamaNUOVO();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->inModifica());
    sceltaCliente(*d);
    // The same order import as importaOrdine, but on the window that the main window's new command
    // created.
    premi(*d, 9);
    ASSERT_TRUE(imp);
    doppioClic(imp->Fg1, 1);
    chiudiImporta();
    salva(*d);
    const int ddt = int(d->ID.toLongLong());
    EXPECT_EQ(evase(), "10/6");
    {
        RisposteProva r;
        // Printing must raise no dialog and must open a report whose first PDF page names the
        // order.
        premi(*d, 6);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    ASSERT_TRUE(Report::aperta());
    const QString pagina = pagineDelPdf(Report::aperta()->pdf()).value(0);
    EXPECT_TRUE(pagina.contains(QString::fromUtf8("Ordine da Cliente N° 000005"))) << pagina.toStdString();

    apriNodo(*principale, "FatEme");
    principale->RichiamaNUOVO();
    ASSERT_TRUE(fattura);
    sceltaCliente(*fattura);
    premi(*fattura, 9);
    ASSERT_TRUE(imp);
    // The invoice's import list shows the note just saved as its first row.
    EXPECT_EQ(cella(imp->Fg1, 1, "IDDoc"), QString::number(ddt));
    doppioClic(imp->Fg1, 1);
    chiudiImporta();
    salva(*fattura);
    const int idFattura = int(fattura->ID.toLongLong());
    // After the invoice is saved, both item rows of the note count as fully invoiced (QtaFatturata
    // equal to Qta).
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = :id AND TipoRiga = 1 AND "
                    "COALESCE(QtaFatturata, 0) = Qta",
                    {{"id", ddt}}),
              2);
    const QString righeMovimento = "SELECT r.IDMovMag FROM MAG_Rows r INNER JOIN MAG_Head h ON h.IDMovMag = "
                                   "r.IDMovMag WHERE h.IDDoc = :id AND h.CodCausale = 'VEND'";
    // The invoice writes no sale movement rows, while the note keeps its two, so goods move only
    // once.
    EXPECT_EQ(conta(righeMovimento, {{"id", idFattura}}), 0);
    EXPECT_EQ(conta(righeMovimento, {{"id", ddt}}), 2);
}

// Each engine from motoriProva() is paired with each window from finestreDDT(), and
// nomeProvaFatture names every instance.
INSTANTIATE_TEST_SUITE_P(Finestre, RigheDDT,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreDDT())),
                         nomeProvaFatture);

} // namespace
