/*
 * Tests for the delivery note editor, driven as a user would drive it. Each test opens the window
 * with finestra(), then either starts a new note with premi(f, 0) or loads a stored one with
 * apri(f, id), and presses toolbar tools through premi. Every dialog the action raises is captured
 * by a RisposteProva object, which must be alive while that action runs. Its richieste list
 * records what was asked, and it is built with the replies the test gives. Results are checked on
 * the widgets and on the database through sql, valore, conta, note and tracce. The fixture's
 * helpers store complete notes and read the names a look-up lists.
 */
#include "ProvaFatture.h"

#include "Report.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QScopeGuard>
#include <QTabWidget>

namespace {

// The delivery note windows as a user drives them, once per engine and per window (to a
// customer, to a supplier). Besides the invoice fixture's customer 1 and supplier 9: a carrier
// that is not a loader, a loader, and two warehouses of which '01' is the default.
class DDT : public Fatture {
protected:
    // The base fixture's SetUp runs first, so its customer 1 and supplier 9 already exist before
    // these carriers and warehouses are added.
    void SetUp() override {
        Fatture::SetUp();
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Vettore, Contatto) VALUES "
            "(20, 'Trasporti Srl', 1, 0)");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Vettore, Contatto) VALUES "
            "(21, 'Carico Srl', 1, 1)");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('01', 'Centrale', 1)");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('02', 'Esterno', 0)");
        Report::impostaSceltaFilePdf({});
    }
    // Only document type 3 counts as the customer window; every other kind takes the supplier
    // branch, so parte() and all the cliente() checks switch together.
    bool cliente() const { return tipo() == 3; }
    // The window's party: customer 1 or supplier 9.
    int parte() const { return cliente() ? 1 : 9; }

    // A stored delivery note of the test's kind with `righe` item rows and a stock movement.
    void ddt(int id, const QString& numero, int righe = 1, const QDate& data = QDate::currentDate()) {
        // Head, footer, rows and stock movement all use `id` as their key, so a test can count or
        // delete them by one number. For example, ddt(5, "000001") writes IDDoc 5 and IDMovMag 5.
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, CodDep) VALUES (:id, :t, :p, :d, :n, 'RD', '01')",
            {{"id", id}, {"t", tipo()}, {"p", parte()}, {"d", data}, {"n", numero}});
        // The footer holds only its key here; tests fill its columns afterwards with UPDATE
        // statements.
        sql("INSERT INTO VEN_Footer (IDDoc) VALUES (:id)", {{"id", id}});
        // Item rows are numbered from 1 to righe, each with item A1, quantity 1, VAT '22' and
        // account '1.001'. With righe = 2 the rows are "Riga 1" and "Riga 2".
        for (int r = 1; r <= righe; ++r)
            sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, CodIVA, CodConto) "
                "VALUES (:id, :r, 1, 'A1', :d, 1, '22', '1.001')",
                {{"id", id}, {"r", r}, {"d", QString("Riga %1").arg(r)}});
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, IDDoc) VALUES (:id, 'VEND', '01', :id)",
            {{"id", id}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, LinkDocRow) VALUES (:id, 1, 'A1', 1, :id)",
            {{"id", id}});
    }
    // The names a look-up lists when its button is pressed (none chosen).
    static QStringList elenco(EditorDocumento& f, const char* pulsante) {
        QStringList nomi;
        // The modal action runs when the look-up opens. It reads the RagioneSociale column from
        // row 1 to the last row, skipping row 0, and closes without choosing anything, so the
        // window's fields stay as they were.
        Browser::impostaAzioneModale([&](Browser& b) {
            const int c = b.Fg1->ColIndex("RagioneSociale");
            for (int r = 1; r < b.Fg1->Rows(); ++r)
                nomi << b.Fg1->TextMatrix(r, c);
            b.close();
        });
        f.findChild<QPushButton*>(pulsante)->click();
        // The action is cleared so that later modal browsers in the same test are not closed by
        // it.
        Browser::impostaAzioneModale({});
        return nomi;
    }
    // In the supplier window there is no such box, so this returns null.
    QCheckBox* chiudi(EditorDocumento& f) { return f.findChild<QCheckBox*>("Check2"); }
};

// A new note with an extra row and a malformed transport time is saved. The grid goes from 2 rows
// to 3, which gives two item rows with no VAT code, so the reasons listed are party, payment,
// time, row 1 and row 2, in that order.
TEST_P(DDT, ValidazioneElencaIMotiviInOrdineENonMuoveContatori) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    ASSERT_TRUE(f.inModifica());
    f.ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 3);
    scrivi(f, "Text18", "12:000");
    // The snapshot is taken before the save, so the later comparison proves that the refused save
    // moved no counter.
    const QStringList prima = tracce();
    // Whether duplicate is enabled is recorded before the save, so that it can be checked
    // afterwards. In the supplier window cliente() is false and tool 26 is never queried, because
    // it does not exist there.
    const bool duplica = cliente() && f.ActiveBar21->Tools(26).isEnabled();
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titolo());
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        EXPECT_EQ(r.richieste[0].testo,
                  QString(cliente() ? "Necessario il cliente" : "Necessario il fornitore") +
                      "\r\nNecessaria la Condizione di pagamento\r\nImpostare correttamente l'ora trasporto\r\n"
                      "Inserire il Codice IVA alla riga 1\r\nInserire il Codice IVA alla riga 2\r\n");
    }
    EXPECT_EQ(tracce(), prima) << "no counter moves, nothing is written";
    // The head under the window's key still has no party, since the refused save wrote nothing.
    EXPECT_EQ(valore("SELECT IDAnagrafica FROM VEN_Head WHERE IDDoc = :id", {{"id", f.ID}}), "<null>");
    // Still editing, every tool as it was: nothing to print yet, the order import still offered.
    EXPECT_TRUE(f.inModifica());
    EXPECT_FALSE(f.ActiveBar21->Tools(6).isEnabled());
    EXPECT_EQ(f.ActiveBar21->esiste(26), cliente());
    EXPECT_EQ(f.ActiveBar21->esiste(9), cliente());
    if (cliente()) {
        EXPECT_EQ(f.ActiveBar21->Tools(26).isEnabled(), duplica);
        EXPECT_TRUE(f.ActiveBar21->Tools(9).isEnabled());
    }
    // Closing a window that is still in edit mode asks once, and OK confirms.
    RisposteProva r({Messaggi::OK});
    f.close();
}

TEST_P(DDT, NuovoSenzaDocumentiEAnnullaNonLasciaTracce) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    ASSERT_TRUE(f.isVisible());
    // The key given to the new note is kept, so that the check after "Annulla" can look for its
    // head.
    const int id = int(f.ID.toLongLong());
    EXPECT_EQ(f.findChild<CasellaData*>("Cal2")->valore(), QDate::currentDate());
    EXPECT_EQ(f.findChild<CasellaData*>("Cal3")->valore(), QDate::currentDate());
    EXPECT_EQ(testo(f, "Text42"), "01");
    EXPECT_EQ(testo(f, "Text43"), "Centrale");
    // Two rows means row 0 plus one ready item row of type 1 on account 1.001.
    ASSERT_EQ(f.Fg1->Rows(), 2);
    EXPECT_EQ(cella(f.Fg1, 1, "Tipo"), "1");
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), "1.001");
    EXPECT_EQ(testo(f, "Text12"), EditorDocumento::formatoImporto(0));
    EXPECT_EQ(testo(f, "Text13"), EditorDocumento::formatoImporto(0));
    EXPECT_EQ(testo(f, "Text3"), "");
    EXPECT_FALSE(casella(f, "Text3")->isEnabled());
    if (cliente()) {
        EXPECT_FALSE(chiudi(f)->isChecked());
        EXPECT_TRUE(f.ActiveBar21->Tools(9).isEnabled());
        // No order import without a customer.
        RisposteProva r;
        // Tool 9 imports an order, and it refuses while no customer is set.
        premi(f, 9);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Importazione Ordine");
        EXPECT_EQ(r.richieste[0].intestazione, "Necessario il cliente:");
        EXPECT_EQ(r.richieste[0].testo,
                  "Occorre inserire prima il cliente per effettuare la procedura di importazione Ordine");
    } else {
        EXPECT_EQ(chiudi(f), nullptr);
    }
    // The window's own tabs, rows columns and fields.
    QStringList schede;
    for (int i = 0; i < f.SSTab1->count(); ++i)
        schede << f.SSTab1->tabText(i);
    EXPECT_EQ(schede, cliente() ? QStringList({"Dettaglio", "Generale", "Spese", "Indirizzi", "Trasporto",
                                               "Spedizione"})
                                : QStringList({"Dettaglio", "Generale", "Spese", "Trasporto", "Indirizzi"}));
    // The price list in the "Parametri" group of "Generale".
    auto* parametri = f.findChild<QGroupBox*>("Frame3");
    ASSERT_TRUE(parametri);
    EXPECT_EQ(parametri->title(), "Parametri");
    EXPECT_TRUE(parametri->isAncestorOf(casella(f, "Text33")));
    EXPECT_TRUE(f.SSTab1->widget(1)->isAncestorOf(parametri));
    // The customer grid has one extra column, and the next check shows it is "Peso".
    EXPECT_EQ(f.Fg1->Cols(), cliente() ? 22 : 21);
    EXPECT_EQ(f.Fg1->ColIndex("Peso") >= 0, cliente());
    for (const char* c : {"Text36", "Text37", "Text39", "Text40", "Text41", "Text44", "Text45", "Text46"})
        EXPECT_EQ(f.findChild<QLineEdit*>(c) != nullptr, cliente()) << c;
    EXPECT_EQ(f.findChild<QLineEdit*>("Text35") != nullptr, cliente()) << "the destination's description";

    {
        // "Annulla" asks once; OK confirms, and since nothing was stored the window then closes.
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titolo());
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}), 0);
    EXPECT_EQ(conta("SELECT IDDoc FROM Note"), 0);
    EXPECT_FALSE(f.isVisible()) << "no delivery note left: the window closes";
}

TEST_P(DDT, CarichiNulliETotaliComeMemorizzati) {
    ddt(5, "000001");
    // TotImponibile is set to NULL to show that Text6 stays empty, while TotDocumento 12.5 appears
    // formatted in Text8.
    sql("UPDATE VEN_Head SET TotImponibile = NULL, TotDocumento = 12.5, CodDepDest = '02' WHERE IDDoc = 5");
    // Carrier 3 is 21, the loader "Carico Srl"; the destination warehouse 02 is "Esterno".
    sql("UPDATE VEN_Footer SET IdVettore3 = 21, NomeCompilatore = 'Mario', LuogoCompilaz = 'Bologna', "
        "LuogoCarico = 'Rampa 2', PropMerce = 'Cliente', BancaliATerra = '3' WHERE IDDoc = 5");
    EditorDocumento& f = finestra();
    apri(f, 5);
    EXPECT_EQ(testo(f, "Text6"), "") << "a NULL total stays empty";
    EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(12.5));
    // NULL expenses: a zero amount to a customer, empty boxes to a supplier.
    EXPECT_EQ(testo(f, "Text12"), cliente() ? EditorDocumento::formatoImporto(0) : "");
    EXPECT_EQ(testo(f, "Text13"), cliente() ? EditorDocumento::formatoImporto(0) : "");
    if (cliente()) {
        // Each pair is a field and its expected text. For example, Text37 shows IdVettore3 21 and
        // Text38 its name, "Carico Srl".
        const std::pair<const char*, const char*> attesi[] = {
            {"Text36", "02"},         {"Text35", "Esterno"}, {"Text37", "21"},      {"Text38", "Carico Srl"},
            {"Text39", "Mario"},      {"Text40", "Bologna"}, {"Text41", "Rampa 2"}, {"Text44", "Cliente"},
            {"Text45", "3"},          {"Text42", "01"},      {"Text43", "Centrale"}};
        for (const auto& [c, v] : attesi)
            EXPECT_EQ(testo(f, c), v) << c;
    }
}

TEST_P(DDT, NoteDelleRigheTornanoAllaChiusuraComeAdAnnulla) {
    if (!cliente()) {
        // No row notes in the supplier window: its abandon leaves the sales notes of the same key.
        ddt(5, "000001", 2);
        sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (5, 1, 1, 'n1')");
        EditorDocumento& f = finestra();
        apri(f, 5);
        premi(f, 1);
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
        EXPECT_EQ(note(5), "1:n1");
        return;
    }
    // Five item rows, with notes on rows 3, 4 and 5 only.
    ddt(5, "000001", 5);
    for (int r : {3, 4, 5})
        sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (5, :r, 1, :t)",
            {{"r", r}, {"t", QString("n%1").arg(r)}});
    // The edit stores none of them: "Annulla" and closing the window find them as stored alike.
    for (bool chiudendo : {false, true}) {
        SCOPED_TRACE(chiudendo ? "closing" : "Annulla");
        // A fresh window opens on each pass. The QPointer lets the test delete it at the end of
        // the pass, so the second pass does not reuse a window the first one closed.
        QPointer<EditorDocumento> f = nuovaFinestra();
        apri(*f, 5);
        premi(*f, 1);
        // Row 3 is selected and tool 1 of the row bar removes it, which brings the grid from 6
        // rows to 5. The stored notes stay unchanged until a save.
        f->Fg1->setRow(3);
        f->ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(f->Fg1->Rows(), 5);
        EXPECT_EQ(note(5), "3:n3 4:n4 5:n5");
        RisposteProva r({Messaggi::OK});
        if (chiudendo)
            f->close();
        else
            premi(*f, 4);
        // Closing and "Annulla" each ask exactly once; afterwards all five stored rows and the
        // three notes are still there.
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(note(5), "3:n3 4:n4 5:n5");
        EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 5"), 5);
        // The window is deleted explicitly so that nothing from this pass is left for the next.
        delete f.data();
    }
}

TEST_P(DDT, EliminaRifiutaIlDocumentoFatturatoERestituisceIlNumeroSoloSeUltimo) {
    const int anno = QDate::currentDate().year();
    // Delivery note 200, of which invoice 300 took row 2.
    ddt(200, "000040", 2, QDate(anno, 1, 5));
    // Invoice 300, of type 4, has a row linked to row 2 of note 200, which makes note 200
    // invoiced.
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) VALUES "
        "(300, 4, 1, :d, '000001')",
        {{"d", QDate(anno, 1, 6)}});
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, Qta, LinkDocHead, LinkDocRow) VALUES (300, 1, 1, 1, 200, "
        "2)");
    EditorDocumento& f = finestra();
    apri(f, 200);
    {
        const QStringList prima = tracce();
        RisposteProva r;
        // Tool 2 deletes. On an invoiced note it only shows a box, with no question asked, and it
        // leaves counters and tables as they were.
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Box) << "no question";
        EXPECT_EQ(r.richieste[0].titolo, "DDT Emessi");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare il DDT:");
        EXPECT_EQ(r.richieste[0].testo, "Esiste una Fattura collegata al documento corrente");
        EXPECT_EQ(tracce(), prima);
        EXPECT_EQ(aggiornamentiLista, 0) << "nothing reloaded";
    }
    // "Modifica" warns, then edits.
    {
        RisposteProva r;
        // Tool 1 (edit) is still allowed on an invoiced note, after a warning.
        premi(f, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titolo());
        EXPECT_EQ(r.richieste[0].intestazione, "D.d.t. importato in fattura:");
        EXPECT_EQ(r.richieste[0].testo,
                  "Non sarà possibile modificare o eliminare le righe i cui articoli sono stati già importati "
                  "in una fattura.\r\nE' necessario eliminare la fattuta relativa per effettuare l'operazione "
                  "di modifica o eliminazione");
    }
    EXPECT_TRUE(f.inModifica());
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }

    ddt(41, "000041", 1, QDate(anno, 2, 1));
    ddt(42, "000042", 1, QDate(anno, 2, 2));
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (42, 1, 1, 'n')");
    // The year's counter for this window's series is set to 42. Deleting 41 leaves it at 42, and
    // deleting 42, the last one, steps it back to 41.
    sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1) VALUES (:a, 42)").arg(serie()), {{"a", anno}});
    apri(f, 41);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titolo());
        EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
    }
    EXPECT_EQ(contatore(anno), "42") << "not the year's last";
    apri(f, 42);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
    }
    EXPECT_EQ(contatore(anno), "41");
    // Deleting removes the head, footer, rows, notes and stock movement of both notes; note 200
    // keeps its two rows.
    for (const char* tabella : {"VEN_Head", "VEN_Footer", "VEN_Rows", "Note", "MAG_Head"})
        EXPECT_EQ(conta(QString("SELECT IDDoc FROM %1 WHERE IDDoc IN (41, 42)").arg(tabella)), 0) << tabella;
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Rows WHERE IDMovMag IN (41, 42)"), 0);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 200"), 2);
}

TEST_P(DDT, LaParteScelta_IVettori_IlCaricatoreEChiudiDDT) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    QString caption;
    // The party look-up records its caption, and Return picks its first row, which is the window's
    // own party.
    Browser::impostaAzioneModale([&](Browser& b) {
        caption = b.windowTitle();
        QTest::keyClick(b.Fg1, Qt::Key_Return);
    });
    f.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(caption, cliente() ? "Anagrafica Clienti" : "Anagrafica Fornitori");
    EXPECT_EQ(testo(f, "TextIDAnag"), QString::number(parte()));
    EXPECT_EQ(testo(f, "Text1"), cliente() ? "Rossi Srl" : "Bianchi Spa");
    EXPECT_EQ(testo(f, "Text4"), "RD");
    EXPECT_EQ(testo(f, "Text5"), "Rimessa diretta");
    EXPECT_EQ(testo(f, "Text33"), "L1");
    EXPECT_EQ(testo(f, "Text34"), "Listino base");

    // Carriers and loaders: the customer window keeps them apart, the supplier's lists all.
    EXPECT_EQ(elenco(f, "Command4"),
              cliente() ? QStringList({"Trasporti Srl"}) : QStringList({"Trasporti Srl", "Carico Srl"}));
    if (cliente())
        EXPECT_EQ(elenco(f, "Command9"), QStringList({"Carico Srl"}));
    else
        EXPECT_EQ(f.findChild<QPushButton*>("Command9"), nullptr);

    // The payment look-up rewrites the collection costs only in the customer window.
    sql("UPDATE TAB_CondizioniPagamentoHead SET SpeseIncasso = 2.5");
    scrivi(f, "Text13", "7");
    scegliPrimaRiga();
    f.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(testo(f, "Text13"), EditorDocumento::formatoImporto(cliente() ? 2.5 : 7));

    if (cliente()) {
        // The closed flag asks first; a note stored closed stays closed.
        QCheckBox* c = chiudi(f);
        {
            // Answering No to the question leaves the closed box unchecked.
            RisposteProva r({Messaggi::No});
            QTest::mouseClick(c, Qt::LeftButton);
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::SiNo);
            EXPECT_EQ(r.richieste[0].titolo, "DDT a Cliente");
            EXPECT_EQ(r.richieste[0].testo,
                      "Attenzione! Abilitando questo flag il documento non potrà più essere importato per la "
                      "fatturazione. Sarà necessario cancellare e reinserire il documento.\r\nProseguire?");
        }
        EXPECT_FALSE(c->isChecked());
        {
            RisposteProva r({Messaggi::Si});
            QTest::mouseClick(c, Qt::LeftButton);
        }
        EXPECT_TRUE(c->isChecked());
        // Two OK replies are supplied for the "Annulla" that follows.
        RisposteProva r({Messaggi::OK, Messaggi::OK});
        premi(f, 4);
        ddt(7, "000001");
        // A note stored with Chiuso = 1 opens with the box checked, and clicking it while editing
        // does not uncheck it.
        sql("UPDATE VEN_Head SET Chiuso = 1 WHERE IDDoc = 7");
        apri(f, 7);
        premi(f, 1);
        ASSERT_TRUE(c->isChecked());
        c->click();
        EXPECT_TRUE(c->isChecked());
        premi(f, 4);
    } else {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
}

TEST_P(DDT, DuplicaSoloAlClienteEF4SenzaAnagraficheDelRuolo) {
    ddt(5, "000001", 2);
    EditorDocumento& f = finestra();
    apri(f, 5);
    if (cliente()) {
        // Tool 26 duplicates into a new key, with an empty Text3 and the same rows, and disables
        // itself. After "Annulla", only note 5 remains.
        premi(f, 26);
        ASSERT_TRUE(f.inModifica());
        EXPECT_NE(f.ID.toLongLong(), 5);
        EXPECT_EQ(testo(f, "Text3"), "");
        EXPECT_EQ(righeGriglia(f.Fg1), QStringList({"1:Riga 1", "2:Riga 2"}));
        EXPECT_FALSE(f.ActiveBar21->Tools(26).isEnabled());
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
        EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head"), 1);
    }
    // F4 on the party's name: the card of the window's role, on the lowest party of the role
    // while none is chosen; the notice when the role has none.
    struct Scheda : FinestraRecord {
        Scheda(QN7Form& f, const QString& nome) : FinestraRecord(f, nome) {}
        QStringList aperte;
        void LOADxLettura(RecordsetPtr RS) override { aperte << RS->testo("RagioneSociale"); }
        void SalvaDati(RecordsetPtr, RecordsetPtr) override {}
    };
    QPointer<Scheda> scheda;
    // The stub is registered under the role's window name, so F4 opens it. The QPointer turns null
    // if the window is destroyed, and the ASSERT checks that.
    RegistroFinestre::registra(profilo().finestraParte, [&] {
        scheda = new Scheda(objForm(), profilo().finestraParte);
        return scheda.data();
    });
    premi(f, 0);
    QTest::keyClick(casella(f, "Text1"), Qt::Key_F4);
    ASSERT_TRUE(scheda);
    // Only one party per role exists here, so the lowest is customer 1 "Rossi Srl" or supplier 9
    // "Bianchi Spa".
    EXPECT_EQ(scheda->aperte, QStringList({cliente() ? "Rossi Srl" : "Bianchi Spa"}));
    delete scheda.data();
    // With the role's table empty, F4 shows the notice instead of opening a card.
    sql(QString("DELETE FROM %1").arg(profilo().tabellaParte));
    {
        RisposteProva r;
        QTest::keyClick(casella(f, "Text1"), Qt::Key_F4);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Nessun record");
        EXPECT_EQ(r.richieste[0].intestazione, "Funzione F4:");
        EXPECT_EQ(r.richieste[0].testo, "E' necessario almeno un record in anagrafica");
    }
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

TEST_P(DDT, StampaElencaIlPropriofincatoPrimaEPassaSoloLaPropriaChiave) {
    const QString cartella = Impostazioni::percorso("Rpt/Fincati/DDTEmessi");
    ASSERT_TRUE(copiaModello("Rpt/Fincati/DDTEmessi/DDT.rpt"));
    // Two copies of the template are made. Any copies left from an earlier run are removed first,
    // so QFile::copy can succeed.
    for (const char* copia : {"Bolla.rpt", "DDT2.rpt"}) {
        QFile::remove(cartella + "/" + copia);
        ASSERT_TRUE(QFile::copy(cartella + "/DDT.rpt", cartella + "/" + copia));
    }
    // The guard removes the folder even when an ASSERT ends the test early.
    const auto pulizia = qScopeGuard([cartella] { QDir(cartella).removeRecursively(); });
    // The layout column's name is quoted so that it is used as an identifier in the SQL.
    const QString colonna = QString("\"%1\"").arg(profilo().colonnaLayout);
    sql(QString("UPDATE Report_Default SET %1 = 'DDT.rpt'").arg(colonna));
    ddt(200, "000007", 2, QDate(2026, 3, 10));
    sql("UPDATE VEN_Rows SET CodLotto = 'L-77' WHERE IDDoc = 200 AND IDRiga = 2");
    // Another print left its list behind.
    sql("INSERT INTO Report_IdFatture (IDDoc) VALUES (77)");

    EditorDocumento& f = finestra();
    QStringList voci;
    for (int i = 0; i < f.fincati->count(); ++i)
        voci << f.fincati->itemText(i);
    // The stored default, DDT.rpt, comes first and the other templates follow.
    EXPECT_EQ(voci, QStringList({"DDT.rpt", "Bolla.rpt", "DDT2.rpt"}));
    apri(f, 200);
    // Printing with Bolla.rpt also stores it as the new default, as the check after printing
    // shows.
    f.fincati->setCurrentIndex(f.fincati->findText("Bolla.rpt"));
    {
        RisposteProva r;
        premi(f, 6);
        EXPECT_TRUE(r.richieste.isEmpty()) << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    Report* viewer = Report::aperta();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), cliente() ? "Stampa DDT a Cliente" : "Stampa DDT a Fornitore");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Report_IdFatture"), "1");
    EXPECT_EQ(valore("SELECT IDDoc FROM Report_IdFatture"), "200");
    EXPECT_EQ(valore(QString("SELECT %1 FROM Report_Default").arg(colonna)), "Bolla.rpt");
    const QStringList pagine = pagineDelPdf(viewer->pdf());
    ASSERT_EQ(pagine.size(), 1) << "pdftotext (poppler-utils) must read the PDF";
    for (const char* atteso : {"Documento di trasporto", "000007", "10/03/2026", "Riga 1", "L-77", "Pagina 1 di 1",
                               "Firma del vettore", cliente() ? "Rossi Srl" : "Bianchi Spa"})
        EXPECT_TRUE(pagine[0].contains(QString::fromUtf8(atteso))) << atteso << "\n" << pagine[0].toStdString();
    viewer->close();
    // Deferred deletions are flushed so that the closed viewer is gone before Report::aperta() is
    // checked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A remembered name that leads out of the folder prints nothing.
    f.fincati->setItemText(0, "../DDT.rpt");
    f.fincati->setCurrentIndex(0);
    {
        RisposteProva r;
        premi(f, 6);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_TRUE(r.richieste[0].testo.contains("non è valido")) << r.richieste[0].testo.toStdString();
    }
    EXPECT_EQ(Report::aperta(), nullptr);
    EXPECT_EQ(valore(QString("SELECT %1 FROM Report_Default").arg(colonna)), "Bolla.rpt");
}

// Every test runs once for each engine and delivery note window pair.
INSTANTIATE_TEST_SUITE_P(Finestre, DDT,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()), ::testing::ValuesIn(finestreDDT())),
                         nomeProvaFatture);

} // namespace
