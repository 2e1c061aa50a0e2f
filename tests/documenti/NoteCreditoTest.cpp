/*
 * Parameterized GoogleTest suite that drives the issued and received credit-note editor windows
 * against each test engine, checking loading, numbering, row amounts, totals, look-ups, cell
 * buttons and validation. Each test seeds tables through sql(), opens a window from finestra() or
 * the main window, and works it as a user would through premi, scriviCella, tasto, pulsante and
 * look-up choices queued with sceltaBrowser. Answers to the window's prompts are queued in a
 * RisposteProva, which also records the prompts raised. ricevuta() decides which of the two
 * windows' expectations apply. Most tests end with chiudi, which queues the answers the close may
 * ask for.
 */
#include "ProvaFatture.h"

#include "NoteCredito/NoteCredito.h"
#include "NoteCreditoRicevute/NoteCreditoRicevute.h"

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>

namespace {

// The two credit-note windows, issued (customer 1 "Rossi Srl") and received (supplier 9 "Bianchi
// Spa"), run as one suite. Item ART1: sale price 10, standard cost 4, VAT 22, base unit PZ.
class NoteCreditoProva : public Fatture {
protected:
    // The base fixture runs first; ART1 is then added so every test can type it into a row.
    void SetUp() override {
        Fatture::SetUp();
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "CodUnMisVend, FattoreConversione, PrezzoVendita, CostoStandard, Lotto, NoMovMag, FuoriProduzione) "
            "VALUES ('ART1', 1, 'Viti', '22', 'PZ', NULL, 1, 10, 4, 0, 0, 0)");
    }
    // Document type 25 is the received note, and every branch between the two windows'
    // expectations goes through this check.
    bool ricevuta() const { return tipo() == 25; }
    // Enough stock of ART1 (movement 1): the received window's check stays silent.
    void giacenzaART1() {
        // Movement 1 is a load ('CAR') into deposit 01; other tests that add their own movement 1
        // do not call this helper.
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (1, 'CAR', '01')");
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 1, 'ART1', 100)");
    }
    // Reads the numeric value of a row's cell by column key, where cella() reads its text.
    static double numeroCella(EditorDocumento& f, int riga, const char* colonna) {
        return f.Fg1->ValueMatrix(riga, f.Fg1->ColIndex(colonna));
    }
    // A stored credit note of the test's kind with VAT -5.64 and the other totals NULL, a footer
    // with its transport time and date, an item row and a text row.
    void nota(int id, const QString& numero = "000003", const QDate& data = QDate(2025, 3, 10)) {
        // tabelle() names the head, footer and rows tables of the window under test, so one helper
        // fills either window.
        const TabelleDocumento t = tabelle();
        // The party is supplier 9 for the received window and customer 1 otherwise; the stored VAT
        // of -5.64 is shown as 5.64 and the NULL totals as 0 by the loading test.
        sql(QString("INSERT INTO %1 (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                    "CodPagamento, TotImponibile, TotImposta, TotDocumento) VALUES (:id, :t, :p, :d, :n, 'RD', "
                    "NULL, -5.64, NULL)")
                .arg(t.testa),
            {{"id", id}, {"t", tipo()}, {"p", ricevuta() ? 9 : 1}, {"d", data}, {"n", numero}});
        // The two footer tables name their time and date columns differently, so the column names
        // are chosen with the window.
        sql(QString("INSERT INTO %1 (IDDoc, %2, %3) VALUES (:id, '10:15', :d)")
                .arg(t.piede, ricevuta() ? "OraRic" : "OraTrasporto", ricevuta() ? "DataRic" : "Datatrasporto"),
            {{"id", id}, {"d", QDate(2025, 3, 11)}});
        // The item row's amounts match its numbers: 1 × 10 gives 10 taxable, 22 % of it 2.2 tax,
        // 12.2 in all; its account is the one the profile gives rows.
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, CodIVA, "
                    "CodConto, Imponibile, Imposta, Totale) VALUES (:id, 1, 1, 'ART1', 'Viti', 1, 10, '22', "
                    ":c, 10, 2.2, 12.2)")
                .arg(t.righe),
            {{"id", id}, {"c", profilo().contoRighe}});
        // Row kind 3 is a text row, so only its description is filled.
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (:id, 2, 3, 'Nota')")
                .arg(t.righe),
            {{"id", id}});
    }
    // A new document with the party chosen through its look-up and ART1 typed on row 1.
    void nuovaConArticolo(EditorDocumento& f) {
        // Button 0 starts a new document; ChiusuraInModifica shows that this already reserves a
        // head row.
        premi(f, 0);
        sceltaCliente(f);
        scriviCella(f.Fg1, 1, "Descrizione", "ART1");
        // Enter on the description resolves the typed code into the item and fills the row.
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
    }
    void chiudi(EditorDocumento& f) {
        // Both answers are queued before the close, and the queue lives until the function
        // returns, so any prompt raised on closing is answered.
        RisposteProva r({Messaggi::OK, Messaggi::OK});
        f.close();
    }
    // Picks a row kind from the Tipo cell's list, as the user does.
    static void scegliTipo(EditorDocumento& f, int riga, int tipo) {
        // Row and column are set first so EditCell opens the editor of this row's Tipo cell.
        f.Fg1->setRow(riga);
        f.Fg1->setCol(f.Fg1->ColIndex("Tipo"));
        f.Fg1->EditCell();
        QComboBox* lista = nullptr;
        // The cell editor is searched among the viewport's children, and the last visible combo
        // box is taken as the open list.
        for (QComboBox* c : f.Fg1->viewport()->findChildren<QComboBox*>())
            if (c->isVisible())
                lista = c;
        // A failed assertion here only leaves this helper; the calling test goes on.
        ASSERT_NE(lista, nullptr) << "no kind list";
        // Kinds start at 1 and list entries at 0, so kind 2 is entry 1.
        lista->setCurrentIndex(tipo - 1);
        // setCurrentIndex does not emit activated, which Qt sends only on user choice, so the
        // signal is emitted by hand to run the window's handling.
        emit lista->activated(tipo - 1);
        // Lets the grid finish the handling the signal started before the caller checks the row.
        QCoreApplication::processEvents();
    }
};

TEST_P(NoteCreditoProva, CaricamentoConIvaNegativaEPagamentoNascosto) {
    nota(40);
    EditorDocumento& f = finestra();
    apri(f, 40);
    // Text7 holds the VAT total with its sign dropped; Text6 and Text8 read zero from NULL totals.
    EXPECT_EQ(testo(f, "Text7"), EditorDocumento::formatoImporto(5.64));
    EXPECT_EQ(testo(f, "Text6"), EditorDocumento::formatoImporto(0));
    EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(0));
    // The payment code is loaded into its box although that box is never shown.
    EXPECT_EQ(testo(f, "Text4"), "RD") << "loaded though hidden";
    EXPECT_EQ(testo(f, "Text18"), "10:15");
    EXPECT_EQ(f.findChild<CasellaData*>("Cal3")->valore(), QDate(2025, 3, 11));
    // Each window gives the row its own account.
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), ricevuta() ? "2.001" : "1.001");

    // The issued grid has one column more, Peso, which it keeps hidden; the received grid has no
    // Peso column at all.
    EXPECT_EQ(f.Fg1->Cols(), ricevuta() ? 21 : 22);
    const int peso = f.Fg1->ColIndex("Peso");
    if (ricevuta()) {
        EXPECT_LT(peso, 0);
    } else {
        EXPECT_TRUE(peso >= 0 && f.Fg1->ColHidden(peso));
    }

    QStringList schede;
    auto* tab = f.findChild<QTabWidget*>();
    ASSERT_NE(tab, nullptr);
    for (int i = 0; i < tab->count(); ++i)
        schede << tab->tabText(i);
    // Only the issued window has the addresses tab, after the four common ones.
    QStringList attese = {"Dettaglio", "Generale", "Spese", "Trasporto"};
    if (!ricevuta())
        attese << "Indirizzi";
    EXPECT_EQ(schede, attese);

    // The payment row is never seen and its button never enabled, in edit mode either.
    premi(f, 1);
    ASSERT_TRUE(f.inModifica());
    // isVisibleTo is checked against the window, so the result holds however the tabs hide their
    // pages.
    for (const char* nome : {"Text4", "Text5", "Command2"}) {
        ASSERT_NE(f.controllo(nome), nullptr) << nome;
        EXPECT_FALSE(f.controllo(nome)->isVisibleTo(&f)) << nome;
    }
    EXPECT_FALSE(f.controllo("Command2")->isEnabled());
    // The warehouse box stays enabled in edit mode while the payment button does not.
    EXPECT_TRUE(f.controllo("Text42")->isEnabled()) << "the warehouse";
    QStringList pannelli;
    // The status bar's labels are collected in child order and must be just the four key-state
    // panels.
    for (QLabel* l : f.findChild<QStatusBar*>("ActiveBar23")->findChildren<QLabel*>())
        pannelli << l->text();
    EXPECT_EQ(pannelli, QStringList({"INS", "CAPS", "NUM", "SCRL"}));
    // The rows menu has no price lists.
    for (QAction* a : f.Fg1->findChildren<QAction*>())
        EXPECT_NE(a->text(), "Listini Articolo");
    // Closes through the helper so the queued answers cover any prompt.
    chiudi(f);
}

TEST_P(NoteCreditoProva, IlNodoDellaFinestraPrincipaleApreLaNota) {
    nota(41);
    // QPointer turns to null if the window is deleted, which the ASSERT_TRUE on f relies on.
    QPointer<Principale> principale;
    QPointer<EditorDocumento> f;
    apriDallaPrincipale(principale, f);
    // Assertions inside the helper cannot stop this test, so a fatal failure there is checked here
    // before the pointers are used.
    ASSERT_FALSE(HasFatalFailure());
    // One row above the data plus the only stored note, 41.
    ASSERT_EQ(principale->Fg1->Rows(), 2);
    // Double-clicking the note's row must open an editor, which the helper gets into f.
    doppioClic(principale->Fg1, 1);
    ASSERT_TRUE(f);
    // The opened window shows the stored number and the VAT total of note 41.
    EXPECT_EQ(testo(*f, "Text3"), "000003");
    EXPECT_EQ(testo(*f, "Text7"), EditorDocumento::formatoImporto(5.64));
    // Only the main window is deleted here.
    delete principale.data();
}

TEST_P(NoteCreditoProva, LaParteRiempieIlPagamentoSoloSeVuoto) {
    // 'BB' must exist as payment terms so it can stay in the box as a valid code.
    sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
        "TipoGestioneIva) VALUES ('BB', 'Bonifico', 1, 0, 0)");
    EditorDocumento& f = finestra();
    premi(f, 0);
    // A new document starts with an empty payment box.
    EXPECT_EQ(testo(f, "Text4"), "");
    sceltaCliente(f);
    // Choosing the party fills the empty box from the party's terms.
    EXPECT_EQ(testo(f, "Text4"), "RD");
    // Another party with its own terms: a filled box keeps its code.
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, FineValidita) "
        "VALUES (30, 'Verdi Snc', 1, 1, 0)");
    // Party 30 gets terms RD in the party table of the window's kind, so choosing it could
    // overwrite the box.
    sql(QString("INSERT INTO %1 (IDAnagrafica, CodPagamento) VALUES (30, 'RD')").arg(profilo().tabellaParte));
    casella(f, "Text4")->setText("BB");
    QStringList viste;
    // Queues the choice of the look-up row whose RagioneSociale is 'Verdi Snc'; the captions and
    // rows seen are written into viste.
    sceltaBrowser(viste, "Verdi Snc", "RagioneSociale");
    // Command1 opens the party look-up, which takes the queued choice.
    f.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(testo(f, "Text1"), "Verdi Snc");
    // Party 30's RD does not replace the BB already typed.
    EXPECT_EQ(testo(f, "Text4"), "BB") << "a filled box keeps its code";
    chiudi(f);
}

TEST_P(NoteCreditoProva, F4SenzaParteApreLaSchedaDiChiaveMinima) {
    // Party 20 has a higher key than the fixture's parties, so it is not the one opened.
    sql(QString("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, FineValidita) "
                "VALUES (20, 'Ultima', 1, 1, 0)"));
    // Party 20 is added to the party table of the window's kind.
    sql(QString("INSERT INTO %1 (IDAnagrafica) VALUES (20)").arg(profilo().tabellaParte));
    QPointer<SchedaParte> scheda;
    // The card is registered under the form name of the window's kind, so the window's opening
    // lands in scheda.
    SchedaParte::registra(ricevuta() ? "AnagraficaFornitori" : "AnagraficaClienti", scheda);
    EditorDocumento& f = finestra();
    premi(f, 0);
    // F4 on the still-empty party box.
    QTest::keyClick(casella(f, "Text1"), Qt::Key_F4);
    ASSERT_TRUE(scheda);
    ASSERT_EQ(scheda->aperte.size(), 1);
    // With no party, the card opens at the kind's lowest key: 1 for customers, 9 for suppliers,
    // never 20.
    EXPECT_TRUE(scheda->aperte[0].startsWith(ricevuta() ? "9:" : "1:")) << scheda->aperte[0].toStdString();
    delete scheda.data();
    chiudi(f);
}

TEST_P(NoteCreditoProva, ChiusuraInModificaTitolataColNomeDellaFinestra) {
    QPointer<EditorDocumento> f = nuovaFinestra();
    // Deletion on close is turned off so a refused close and then an accepted one can run on the
    // same window.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    premi(*f, 0);
    const QString riservata = QString("SELECT IDDoc FROM %1").arg(tabelle().testa);
    // Starting a new document stores one head row at once.
    ASSERT_EQ(conta(riservata), 1);
    // Cancel comes first, so the second close still finds the window in edit mode.
    for (int risposta : {int(Messaggi::Annulla), int(Messaggi::OK)}) {
        RisposteProva r({risposta});
        f->close();
        // Each close asks exactly one question, titled with the window's question title.
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titoloDomande());
        EXPECT_EQ(r.richieste[0].testo, "Si desidera abbandonare la registrazione?");
        if (risposta == Messaggi::Annulla) {
            // Cancel must leave the window in edit mode.
            EXPECT_TRUE(f->inModifica()) << "Cancel keeps the window and its edit";
        }
    }
    // Accepting the close removes the head row reserved when the new document started.
    EXPECT_EQ(conta(riservata), 0) << "the head never saved goes";
}

TEST_P(NoteCreditoProva, NumeroPropostoSoloPerLaNotaEmessa) {
    const int anno = QDate::currentDate().year();
    // The note is dated 10 February of the current year, so moving to the next year crosses a
    // year.
    nota(42, ricevuta() ? "FX/12" : "000005", QDate(anno, 2, 10));
    // Counter 7 for next year in this window's series: moving into that year proposes 7 + 1
    // written as six digits, 000008.
    if (!ricevuta())
        sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1) VALUES (:a, 7)").arg(serie()), {{"a", anno + 1}});
    // Counted before the steps to show the date moves create no numbering row.
    const int numerazioni = conta("SELECT * FROM TAB_Numerazioni");
    EditorDocumento& f = finestra();
    apri(f, 42);
    premi(f, 1);
    auto* cal2 = f.findChild<CasellaData*>("Cal2");
    QFocusEvent entra(QEvent::FocusIn);
    // The focus event makes the date box take the year it starts from, the stored one.
    QApplication::sendEvent(cal2, &entra);
    // The focus came at the stored year; each step may first put a number into the box, then
    // moves the date. The received window keeps whatever the box holds.
    struct Passo {
        // A null pointer leaves the box untouched; an empty string clears it.
        const char* numero; // nullptr: the box as it is
        QDate data;
        const char* emessa;
    };
    // Traced steps: next year proposes 000008; back to this year leaves 000008, as nothing is
    // written on returning; 000005 typed and a move within this year keeps it; an empty box moved
    // to next year stays empty.
    for (const Passo& p : {Passo{nullptr, QDate(anno + 1, 1, 15), "000008"},
                           Passo{nullptr, QDate(anno, 1, 15), "000008"}, // back: nothing written
                           Passo{"000005", QDate(anno, 3, 20), "000005"}, // the same year
                           Passo{"", QDate(anno + 1, 2, 1), ""}}) {       // an empty box
        if (p.numero)
            casella(f, "Text3")->setText(p.numero);
        const QString prima = testo(f, "Text3");
        cal2->impostaValore(p.data);
        // The received window keeps whatever the box held before the move.
        EXPECT_EQ(testo(f, "Text3"), ricevuta() ? prima : QString(p.emessa)) << p.data.toString().toStdString();
    }
    EXPECT_EQ(conta("SELECT * FROM TAB_Numerazioni"), numerazioni) << "no numbering row created";
    if (!ricevuta()) {
        // Proposing a number does not move the counter.
        EXPECT_EQ(contatore(anno + 1), "7") << "nothing taken";
    }
    // The date moves are never saved, so the stored number stays the note's own.
    EXPECT_EQ(valore(QString("SELECT NumeroDocumento FROM %1 WHERE IDDoc = 42").arg(tabelle().testa)),
              ricevuta() ? "FX/12" : "000005");
    // The issued number takes six characters at most, the supplier's any; the references and
    // the goods' appearance 40, the comment 200.
    for (auto [nome, massimo] : {std::pair{"Text3", ricevuta() ? 12 : 6}, std::pair{"Text9", 40},
                                 std::pair{"Text10", 40}, std::pair{"Text14", 40}, std::pair{"Text11", 200}}) {
        // Each box gets five characters more than its limit and must keep the limit, e.g. Text11
        // gets 205 and keeps 200; the received number gets exactly 12 and keeps all 12.
        scrivi(f, nome, QString(ricevuta() && massimo == 12 ? 12 : massimo + 5, 'x'));
        EXPECT_EQ(testo(f, nome).size(), massimo) << nome;
    }
    chiudi(f);
}

TEST_P(NoteCreditoProva, ImportiDelleRighe) {
    struct Caso {
        const char* qta;
        const char* prezzo;
        const char* sconto1;
        const char* sconto2;
        const char* iva;
        double imponibile, imposta, totale;
        double box6, box7, box8;
        // Zero keeps the row's kind; a nonzero value changes it after the amounts are typed.
        int nuovoTipo = 0; // then the row's kind changes to this one
    };
    // First case: 3 × 10 = 30, less 10 % = 27, less 5 % = 25.65, VAT 22 % = 5.643, total 31.293;
    // the boxes round to 5.64 and 31.29. Second: a comma decimal, 1 × 0,125 rounds to 0.13, no VAT
    // code so no tax. Third: the kind change clears every amount.
    for (const Caso& c : {Caso{"3", "10", "10", "5", "22", 25.65, 5.643, 31.293, 25.65, 5.64, 31.29},
                          Caso{"1", "0,125", "", "", "", 0.13, 0, 0.13, 0.13, 0, 0.13},
                          Caso{"2", "10", "10", "", "22", 0, 0, 0, 0, 0, 0, 2}}) {
        SCOPED_TRACE(c.qta);
        // Movement 1 is added once only, since its key would repeat on the following passes.
        if (conta("SELECT * FROM MAG_Head") == 0)
            giacenzaART1();
        EditorDocumento& f = finestra();
        nuovaConArticolo(f);
        // The proposed price: the item's sale price in both windows, in its base unit.
        EXPECT_DOUBLE_EQ(numeroCella(f, 1, "ValoreUnitario"), 10);
        EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), "PZ");
        scriviCella(f.Fg1, 1, "Qta", c.qta);
        scriviCella(f.Fg1, 1, "ValoreUnitario", c.prezzo);
        // An empty discount is not typed at all.
        if (*c.sconto1)
            scriviCella(f.Fg1, 1, "Sconto1 %", c.sconto1);
        if (*c.sconto2)
            scriviCella(f.Fg1, 1, "Sconto2 %", c.sconto2);
        if (!*c.iva) {
            // The VAT code is cleared straight in the grid and the quantity typed again so the row
            // is computed without VAT.
            f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("CodIVA"), "");
            scriviCella(f.Fg1, 1, "Qta", c.qta);
        }
        if (c.nuovoTipo) {
            // A new kind empties the row from Articolo through LinkDocRow, amounts included,
            // and keeps its number, kind, source document and key.
            f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("LinkDocRow"), 4);
            const QString chiave = cella(f.Fg1, 1, "IDDoc");
            scegliTipo(f, 1, c.nuovoTipo);
            EXPECT_EQ(cella(f.Fg1, 1, "Tipo"), QString::number(c.nuovoTipo));
            EXPECT_EQ(cella(f.Fg1, 1, "Nr"), "1");
            EXPECT_EQ(cella(f.Fg1, 1, "IDDoc"), chiave);
            EXPECT_FALSE(chiave.isEmpty());
            // The loop goes by column index, so it covers every column from Articolo to LinkDocRow
            // in the grid's order.
            for (int k = f.Fg1->ColIndex("Articolo"); k <= f.Fg1->ColIndex("LinkDocRow"); ++k)
                if (f.Fg1->ColKey(k) != "CodConto") // the layout pass gives the kind's account back
                    EXPECT_EQ(f.Fg1->TextMatrix(1, k), "") << f.Fg1->ColKey(k).toStdString();
            // After being cleared, the account is given back by the layout pass for the new kind.
            EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), profilo().contoRighe);
        }
        // Tolerance 1e-9 checks the row keeps three decimals of tax, such as 5.643, before the
        // boxes round.
        EXPECT_NEAR(numeroCella(f, 1, "Imponibile"), c.imponibile, 1e-9);
        EXPECT_NEAR(numeroCella(f, 1, "Imposta"), c.imposta, 1e-9);
        EXPECT_NEAR(numeroCella(f, 1, "Totale"), c.totale, 1e-9);
        EXPECT_EQ(testo(f, "Text6"), EditorDocumento::formatoImporto(c.box6));
        EXPECT_EQ(testo(f, "Text7"), EditorDocumento::formatoImporto(c.box7));
        EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(c.box8));
        chiudi(f);
    }
}

TEST_P(NoteCreditoProva, TotaliConSpeseDiIncassoEBolli) {
    // Stamp duty takes VAT code 22 from the company parameters.
    sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    giacenzaART1();
    EditorDocumento& f = finestra();
    nuovaConArticolo(f);
    // 3 × 10 gives 30 taxable and 6.6 VAT on the item row.
    scriviCella(f.Fg1, 1, "Qta", "3");
    // Collection costs 10 (VAT 22 % on them), stamp duty 2 without VAT; a letter reads as zero.
    scrivi(f, "Text13", "10");
    // A value with a letter is shown as zero.
    scrivi(f, "Text12", "2x");
    EXPECT_EQ(testo(f, "Text12"), EditorDocumento::formatoImporto(0));
    scrivi(f, "Text12", "2");
    // Traced: taxable 30 + collection costs 10 = 40; VAT 6.6 + 22 % of 10 = 8.8; total 40 + 8.8 +
    // stamp 2 = 50.8, the stamp adding no VAT.
    EXPECT_EQ(testo(f, "Text6"), EditorDocumento::formatoImporto(40));
    EXPECT_EQ(testo(f, "Text7"), EditorDocumento::formatoImporto(8.8));
    EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(50.8));
    // IVABoleInc holds only the VAT on the collection costs, 22 % of 10.
    EXPECT_DOUBLE_EQ(f.IVABoleInc, 2.2);
    // Without rows the boxes read a plain zero.
    f.Fg1->setRow(1);
    // Tool 1 of the rows bar deletes the current row, leaving only the row above the data.
    f.ActiveBar22->Tools(1).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 1);
    for (const char* totale : {"Text6", "Text7", "Text8"})
        EXPECT_EQ(testo(f, totale), "0") << totale;
    chiudi(f);
}

TEST_P(NoteCreditoProva, QuantitaImportabileEDisponibilita) {
    // The source invoice's row 1: 10 invoiced, 5 already credited.
    const TabelleDocumento t = tabelle();
    // Document 70 is the source invoice, type 13 for the received window and 4 for the issued one.
    sql(QString("INSERT INTO %1 (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento) VALUES (70, :t, 1, '7')")
            .arg(t.testa),
        {{"t", ricevuta() ? 13 : 4}});
    // 10 invoiced and 5 already credited leave 5 units that can be imported.
    sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Qta, QtaFatturata) VALUES (70, 1, 1, 'ART1', "
                "10, 5)")
            .arg(t.righe));
    // ART1: 4 loaded, 1 unloaded.
    for (auto [id, causale, qta] : {std::tuple{1, "CAR", 4}, std::tuple{2, "SCAR", 1}}) {
        // Load 4 and unload 1 leave 3 in stock.
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (:id, :c, '01')", {{"id", id}, {"c", causale}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (:id, 1, 'ART1', :q)",
            {{"id", id}, {"q", qta}});
    }
    EditorDocumento& f = finestra();
    nuovaConArticolo(f);
    // 3 is within stock; 5 is more than the 3 available.
    for (auto [qta, avviso] : {std::pair{"3", false}, std::pair{"5", true}}) {
        RisposteProva r;
        scriviCella(f.Fg1, 1, "Qta", qta);
        EXPECT_EQ(cella(f.Fg1, 1, "Qta"), qta);
        // The issued window never warns about stock, and the received window warns only over 3.
        if (!avviso || !ricevuta()) {
            EXPECT_TRUE(r.richieste.isEmpty()) << qta;
            continue;
        }
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Magazzino");
        EXPECT_EQ(r.richieste[0].intestazione, "Quantità non disponibile:");
        // The message states the 3 units available after the load and unload.
        EXPECT_EQ(r.richieste[0].testo, "E' stata superata la quantità disponibile dell'articolo selezionato\r\n"
                                        "Sono disponibili 3 unità dell'articolo selezionato");
    }
    // The row as the import appends it: linked to the invoice's row 1, capped at its 5 open units.
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("LinkDocHead"), 70);
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("LinkDocRow"), 1);
    {
        RisposteProva r;
        // 7 is above the 5 open units, so one warning titled with the window title is raised.
        scriviCella(f.Fg1, 1, "Qta", "7");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titolo());
        EXPECT_EQ(r.richieste[0].intestazione, "Superata la quantità importabile da Fattura");
        EXPECT_EQ(r.richieste[0].testo,
                  "La riga è stata importata da Fattura\r\n- La quantità importabile è di 5 unità");
    }
    // The quantity is cut back to the 5 open units.
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "5");
    chiudi(f);
}

TEST_P(NoteCreditoProva, TastiInsEF7) {
    // Rows 1-5 of the note; the other family's document with the same key keeps its rows.
    nota(50);
    const TabelleDocumento t = tabelle();
    // Text rows 3 to 5 follow note 50's rows 1 and 2.
    for (int r = 3; r <= 5; ++r)
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (50, :r, 3, :d)").arg(t.righe),
            {{"r", r}, {"d", QString("riga %1").arg(r)}});
    // The other document family's rows table gets rows under the same IDDoc, to show Insert
    // touches only this window's table.
    const QString altre = ricevuta() ? "VEN_Rows" : "ACQ_Rows";
    for (int r = 1; r <= 3; ++r)
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (50, :r, 3, :d)").arg(altre),
            {{"r", r}, {"d", QString("altra %1").arg(r)}});
    // A row note for row 3 of document 50 with TipoTab 1.
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (50, 3, 1, 'Rovere')");
    EditorDocumento& f = finestra();
    apri(f, 50);
    // Insert is tried with the document loaded but not in edit mode.
    ASSERT_FALSE(f.inModifica());
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_Insert);
    // After Insert on row 2, six rows are stored, row 3 is a text row and 'riga 5' has moved to
    // row 6.
    EXPECT_EQ(valore(QString("SELECT TipoRiga FROM %1 WHERE IDDoc = 50 AND IDRiga = 3").arg(t.righe)), "3");
    EXPECT_EQ(valore(QString("SELECT Descrizione FROM %1 WHERE IDDoc = 50 AND IDRiga = 6").arg(t.righe)), "riga 5");
    EXPECT_EQ(conta(QString("SELECT * FROM %1 WHERE IDDoc = 50").arg(t.righe)), 6);
    QStringList altreRighe;
    for (RecordsetPtr rs = form.GetRecordset(
             QString("SELECT IDRiga, Descrizione FROM %1 WHERE IDDoc = 50 ORDER BY IDRiga").arg(altre));
         !rs->Eof(); rs->MoveNext())
        altreRighe << rs->Field(0).toString() + ":" + rs->Field(1).toString();
    // The other family's three rows keep their numbers and texts.
    EXPECT_EQ(altreRighe, QStringList({"1:altra 1", "2:altra 2", "3:altra 3"})) << "the other family's rows";
    if (ricevuta()) {
        // In the received window, the note text on row 3 stays where it was.
        EXPECT_EQ(note(50), "3:Rovere") << "the sales document's text stays";
    }

    // F7 on an unknown barcode; a description prefix holding a quote finds its item.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, PrezzoVendita, "
        "Lotto, NoMovMag, FuoriProduzione) VALUES ('Q1', 1, 'Dell''Orto', '22', 'PZ', 5, 0, 0, 0)");
    // Q1 gets stock of its own, so picking it raises no availability warning.
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (1, 'CAR', '01')");
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 1, 'Q1', 100)");
    EditorDocumento& g = finestra();
    premi(g, 0);
    sceltaCliente(g);
    // '9999' matches no item code.
    scriviCella(g.Fg1, 1, "Descrizione", "9999");
    {
        RisposteProva r;
        // F7 on an unknown code raises one message and fills nothing.
        tasto(g.Fg1, 1, "Descrizione", Qt::Key_F7);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Nessun articolo associato al codice inserito.");
    }
    EXPECT_EQ(cella(g.Fg1, 1, "Articolo"), "");
    // F5: the items whose description starts with the typed text, the first one picked.
    scriviCella(g.Fg1, 1, "Descrizione", "dell'o");
    QStringList viste;
    sceltaBrowser(viste, "Q1", "*");
    tasto(g.Fg1, 1, "Descrizione", Qt::Key_F5);
    // The caption plus one row: only Q1's description starts with the text.
    EXPECT_EQ(viste.size(), 2) << viste.join('|').toStdString();
    EXPECT_EQ(cella(g.Fg1, 1, "Articolo"), "Q1");
    // A row without a kind searches as an item row, with Enter among several codes as with F5.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, PrezzoVendita, NoMovMag, "
        "FuoriProduzione) VALUES ('Q2', 1, 'Dell''Orto bis', '22', 6, 1, 0)");
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_Return}) {
        RisposteProva r;
        // Clearing the kind checks that a row without one searches as an item row.
        g.Fg1->setTextMatrix(1, g.Fg1->ColIndex("Tipo"), "");
        // F5 searches by description prefix; Enter with 'q' finds the codes Q1 and Q2.
        scriviCella(g.Fg1, 1, "Descrizione", k == Qt::Key_F5 ? "dell'o" : "q");
        viste.clear();
        sceltaBrowser(viste, "Q2", "*");
        tasto(g.Fg1, 1, "Descrizione", k);
        // Caption plus Q1 and Q2 for either key, with the queued Q2 picked and no prompt.
        EXPECT_EQ(viste.size(), 3) << k;
        EXPECT_EQ(cella(g.Fg1, 1, "Articolo"), "Q2") << k;
        EXPECT_TRUE(r.richieste.isEmpty()) << k;
    }
    chiudi(g);
}

TEST_P(NoteCreditoProva, RicercheDellaTestaEBackspace) {
    // One transport cause to pick.
    sql("INSERT INTO TAB_CausaliTrasporto (CodCauTrasporto, Descrizione) VALUES ('RES', 'Reso merce')");
    // Every carrier, loaders included; a party that is no carrier is not listed.
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Vettore, Contatto, FineValidita) "
        "VALUES (60, 'Trasporti Alfa', 1, 0, 0)");
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Vettore, Contatto, FineValidita) "
        "VALUES (61, 'Caricatori Beta', 1, 1, 0)");
    // Two deposits, neither the default one.
    sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('D1', 'Centrale', 0)");
    sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('D2', 'Esterno', 0)");
    // Two shipping addresses for customer 1.
    for (auto [nr, via, citta] : {std::tuple{1, "Via Uno 1", "Bologna"}, std::tuple{2, "Via Due 2", "Modena"}})
        sql("INSERT INTO TAB_AnagIndirizzi (IDIndirizzo, IDAnagrafica, RagioneSociale, Indirizzo, Citta) "
            "VALUES (:n, 1, 'Rossi Srl', :v, :c)",
            {{"n", nr}, {"v", via}, {"c", citta}});
    EditorDocumento& f = finestra();
    premi(f, 0);

    // Without a party the shipping-address look-up opens nothing.
    if (!ricevuta()) {
        QStringList viste;
        // The look-up must not open without a party, so the queued choice leaves viste empty.
        sceltaBrowser(viste, "2", "Nr");
        f.findChild<QPushButton*>("Command5")->click();
        EXPECT_TRUE(viste.isEmpty());
    } else {
        // The received window has no shipping-address button or box.
        EXPECT_EQ(f.findChild<QPushButton*>("Command5"), nullptr);
        EXPECT_EQ(f.findChild<QLineEdit*>("Text32"), nullptr);
    }
    // A party is chosen so the address look-up has addresses to list.
    sceltaCliente(f);

    struct Caso {
        const char* pulsante;
        const char* scelta;     // first cell of the row picked
        const char* colonna;    // the column recorded
        QStringList viste;      // caption and rows, sorted
        const char* codice;
        const char* atteso;
        const char* descrizione;
        const char* descrizioneAttesa;
        bool backspace;                // Backspace empties the code
        const char* dopoBackspace;     // the description then
    };
    // Backspace clears the cause and the carrier with their descriptions, leaves the deposit and
    // its description as they are, and clears the address code while keeping its text.
    std::vector<Caso> casi = {
        {"Command3", "RES", "CodiceCausale", {"Causali Trasporto", "RES"}, "Text16", "RES", "Text17",
         "Reso merce", true, ""},
        {"Command4", "Trasporti Alfa", "RagioneSociale",
         {"Anagrafica Vettori", "Caricatori Beta", "Trasporti Alfa"}, "Text24", "60", "Text25",
         "Trasporti Alfa", true, ""},
        {"Command7", "D2", "Codice", {"Depositi", "D1", "D2"}, "Text42", "D2", "Text43", "Esterno", false,
         "Esterno"},
    };
    // The address case exists only in the issued window.
    if (!ricevuta())
        casi.push_back({"Command5", "2", "Nr", {"Indirizzi spedizione merce", "1", "2"}, "Text32", "2", "Text31",
                        "Via Due 2 - Modena", true, "Via Due 2 - Modena"});
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.pulsante);
        QStringList viste;
        // Queues the pick of the row whose chosen column holds c.scelta.
        sceltaBrowser(viste, c.scelta, c.colonna);
        f.findChild<QPushButton*>(c.pulsante)->click();
        // The caption stays first; the rows after it are sorted so their query order does not
        // matter.
        if (viste.size() > 1)
            std::sort(viste.begin() + 1, viste.end());
        EXPECT_EQ(viste, c.viste);
        EXPECT_EQ(testo(f, c.codice), c.atteso);
        EXPECT_EQ(testo(f, c.descrizione), c.descrizioneAttesa);
        // Backspace is sent to the code box just filled.
        QTest::keyClick(casella(f, c.codice), Qt::Key_Backspace);
        EXPECT_EQ(testo(f, c.codice), c.backspace ? "" : c.atteso);
        EXPECT_EQ(testo(f, c.descrizione), c.dopoBackspace);
    }
    chiudi(f);
}

TEST_P(NoteCreditoProva, ArticoloScelto) {
    // ART6 sold by the box of 6; customer 1 (and supplier 9, a customer too) has a default VAT code.
    sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Ridotta', 10)");
    // ART6 is sold in boxes of 6 at price 12, with NoMovMag set.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
        "CodUnMisVend, FattoreConversione, PrezzoVendita, CostoStandard, Lotto, NoMovMag, FuoriProduzione) "
        "VALUES ('ART6', 1, 'Bottiglie', '22', 'PZ', 'CF', 6, 12, 7, 0, 1, 0)");
    // Customers 1 and 9 get default VAT 10; supplier 9 is a customer too.
    sql("UPDATE TAB_AnagClienti SET CodIVADefault = '10' WHERE IDAnagrafica = 1");
    sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodIVADefault) VALUES (9, '10')");
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    // Factor 3 and lot X are put in the row beforehand to show what choosing the item overwrites.
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("FattoreConversione"), 3);
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Lotto"), "X");
    scriviCella(f.Fg1, 1, "Descrizione", "ART6");
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
    // Issued: the sales unit, its factor and the customer's VAT code. Received: the base unit,
    // the factor cell as it was, the item's VAT code. Both: the sale price, one unit, no lot.
    EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), ricevuta() ? "PZ" : "CF");
    EXPECT_DOUBLE_EQ(numeroCella(f, 1, "FattoreConversione"), ricevuta() ? 3 : 6);
    EXPECT_EQ(cella(f.Fg1, 1, "CodIVA"), ricevuta() ? "22" : "10");
    EXPECT_DOUBLE_EQ(numeroCella(f, 1, "ValoreUnitario"), 12);
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "1");
    EXPECT_EQ(cella(f.Fg1, 1, "Lotto"), "");
    EXPECT_NEAR(numeroCella(f, 1, "Imposta"), ricevuta() ? 2.64 : 1.2, 1e-9);
    // After the choice the cursor is on the quantity.
    EXPECT_EQ(f.Fg1->Col(), f.Fg1->ColIndex("Qta"));
    chiudi(f);
}

TEST_P(NoteCreditoProva, PulsantiDelleCelle) {
    // Variants are turned on in the company parameters, so the Variante cell has its button.
    sql("UPDATE TAB_ParametriAzienda SET AbilitaVariante = 1");
    sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Ridotta', 10)");
    // SRV1 is of item kind 2, which the service row's look-up lists.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, PrezzoVendita, "
        "Lotto, NoMovMag, FuoriProduzione) VALUES ('SRV1', 2, 'Posa', '22', 'H', 30, 0, 1, 0)");
    // LOT1 has Lotto set and lots A1 and A2.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, PrezzoVendita, "
        "Lotto, NoMovMag, FuoriProduzione) VALUES ('LOT1', 1, 'Vernice', '22', 'PZ', 5, 1, 0, 0)");
    for (const char* lotto : {"A1", "A2"})
        sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('LOT1', :l, 0)", {{"l", lotto}});
    sql("INSERT INTO MAG_Varianti (CodVariante, Descrizione) VALUES ('ROSSO', 'Rosso')");
    giacenzaART1();
    // Only lot A2 of LOT1 has stock: 8 units in movement 1.
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, CodLotto, Qta) VALUES (1, 2, 'LOT1', 'A2', 8)");
    EditorDocumento& f = finestra();
    nuovaConArticolo(f);
    // Tool 0 adds a row each time: two added rows, three data rows, four in all.
    f.ActiveBar22->Tools(0).trigger();
    f.ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 4);
    // Collects prompts for the whole test; none may appear, as checked after the lot choice.
    RisposteProva avvisi;

    // The item look-up lists the row kind's items: a service row, services only.
    scegliTipo(f, 2, 2);
    QStringList viste;
    sceltaBrowser(viste, "SRV1");
    pulsante(f.Fg1, 2, "Articolo");
    // ART1 and LOT1 are of kind 1, so only SRV1 is listed.
    EXPECT_EQ(viste, QStringList({"Anagrafiche", "SRV1"}));
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "Posa");
    // 30 × 1 at 22 % gives 36.6.
    EXPECT_DOUBLE_EQ(numeroCella(f, 2, "Totale"), 36.6);

    // Variants; VAT codes, the row computed again at the new rate.
    viste.clear();
    sceltaBrowser(viste, "ROSSO", "CodVariante");
    pulsante(f.Fg1, 1, "Variante");
    EXPECT_EQ(viste, QStringList({"Varianti Articolo", "ROSSO"}));
    EXPECT_EQ(cella(f.Fg1, 1, "Variante"), "ROSSO");
    viste.clear();
    sceltaBrowser(viste, "10", "CodiceIVA");
    // The VAT look-up lists codes 10 and 22; 10 is picked for row 1.
    pulsante(f.Fg1, 1, "CodIVA");
    EXPECT_EQ(viste, QStringList({"Aliquote IVA", "10", "22"}));
    EXPECT_EQ(cella(f.Fg1, 1, "CodIVA"), "10");
    // Row 1 computed again: 10 at 10 % gives 1.
    EXPECT_DOUBLE_EQ(numeroCella(f, 1, "Imposta"), 1);

    // Lots: nothing for an item without lots; the lots' stock for a lot-managed one, whose
    // quantity waits for its lot.
    viste.clear();
    sceltaBrowser(viste, "A2", "CodLotto");
    // ART1 has no lots, so the lot button opens nothing.
    pulsante(f.Fg1, 1, "Lotto");
    EXPECT_TRUE(viste.isEmpty());
    scriviCella(f.Fg1, 3, "Descrizione", "LOT1");
    tasto(f.Fg1, 3, "Descrizione", Qt::Key_Return);
    ASSERT_EQ(cella(f.Fg1, 3, "Articolo"), "LOT1");
    // Until a lot is chosen the lot item's quantity has no button and its editor does not open.
    EXPECT_FALSE(haPulsante(f.Fg1, 3, "Qta"));
    f.Fg1->setCol(f.Fg1->ColIndex("Qta"));
    f.Fg1->EditCell();
    EXPECT_EQ(editorAperto(f.Fg1), nullptr) << "a lot first";
    pulsante(f.Fg1, 3, "Lotto");
    // Both lots are listed although only A2 has stock.
    EXPECT_EQ(viste, QStringList({"Situazione Lotti", "A1", "A2"}));
    EXPECT_EQ(cella(f.Fg1, 3, "Lotto"), "A2");
    // After the lot is chosen the cursor moves on to the quantity.
    EXPECT_EQ(f.Fg1->Col(), f.Fg1->ColIndex("Qta"));
    EXPECT_TRUE(avvisi.richieste.isEmpty());

    // A refused cell shows no button: every cell but the text of a text row, and the item and
    // lot of an imported row (its VAT code stays open).
    scegliTipo(f, 2, 3);
    for (const char* colonna : {"Articolo", "Variante", "CodIVA", "Lotto"})
        EXPECT_FALSE(haPulsante(f.Fg1, 2, colonna)) << colonna;
    // A nonzero LinkDocHead marks row 3 as imported.
    f.Fg1->setValueMatrix(3, f.Fg1->ColIndex("LinkDocHead"), 70);
    for (auto [colonna, mostra] : {std::pair{"Articolo", false}, std::pair{"Lotto", false},
                                   std::pair{"CodIVA", true}, std::pair{"Variante", true}})
        EXPECT_EQ(haPulsante(f.Fg1, 3, colonna), mostra) << colonna;
    chiudi(f);
}

TEST_P(NoteCreditoProva, Validazione) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    // Only the issued window gets a party, so the received one also misses the supplier.
    if (!ricevuta())
        sceltaCliente(f);
    // The payment box is emptied to show validation does not ask for it.
    casella(f, "Text4")->clear();
    RisposteProva r;
    // Button 3 saves, which runs validation first.
    premi(f, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].titolo, ricevuta() ? "Note Credito da Fornitore" : "Note Credito a Cliente");
    // Received: supplier, number and row 1's VAT are missing; issued: only row 1's VAT, the row
    // having no item. No line asks for payment terms.
    EXPECT_EQ(r.richieste[0].testo, ricevuta() ? "Necessario il fornitore\r\nNecessario il Numero Documento\r\n"
                                                 "Inserire il Codice IVA alla riga 1\r\n"
                                               : "Inserire il Codice IVA alla riga 1\r\n")
        << "no payment-terms line";
    // The failed save stores no rows.
    EXPECT_EQ(conta(QString("SELECT * FROM %1").arg(tabelle().righe)), 0);
    chiudi(f);
}

// Every test runs for each engine combined with each credit-note window, named by
// nomeProvaFatture.
INSTANTIATE_TEST_SUITE_P(Finestre, NoteCreditoProva,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreNoteCredito())),
                         nomeProvaFatture);

} // namespace
