/*
 * Tests for the journal-entry window, its save and delete rules, the protocol counter, the entries
 * generated from documents, the ledger card and the main window's journal nodes. Each test works
 * on a company seeded by the PrimaNota fixture (two parties and a cash account), drives the window
 * through its toolbar and grid as a user would, and answers each message through a RisposteProva,
 * whose recorded requests the test checks. Most tests then read the database back through valore
 * and conta. Lookup windows never wait for a user: scegli must run before the click that opens
 * one, since it sets the choice the lookup makes.
 */
#include "AnagraficaClienti.h"
#include "Browser.h"
#include "CasellaData.h"
#include "CodeLookupField.h"
#include "DocumentoReport.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ModelloReport.h"
#include "PrimeNote.h"
#include "ProvaFinestre.h"
#include "RegistrazionePrimaNota.h"
#include "RegolePrimaNota.h"
#include "Principale.h"
#include "RegistroFinestre.h"
#include "Report.h"
#include "Riservazioni.h"
#include "Scadenzario.h"
#include "SchedaContabile.h"
#include "SituazioneConti.h"
#include "TestoPdf.h"
#include "Transazione.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QSet>
#include <QTest>

#include <vector>

namespace {

using Tipo = Messaggi::Tipo;

// Customer 12 "Rossi Srl" on account "C012", supplier 20 "Verdi Spa" on "F020", the cash account
// "5.001"; the reasons INC, PAG and GIR come with every new company.
class PrimaNota : public ProvaFinestre {
protected:
    // The base setup runs first, so that the rows below go into the company it prepares; tests
    // then name these keys directly (12, 20, "C012", "F020", "5.001").
    void SetUp() override {
        ProvaFinestre::SetUp();
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) VALUES "
            "(12, 'Rossi Srl', 1, 0)");
        sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto) VALUES (12, 'C012')");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore, FineValidita) VALUES "
            "(20, 'Verdi Spa', 1, 0)");
        sql("INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodConto) VALUES (20, 'F020')");
        sql("INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('5.001', 'Cassa', 0)");
    }
    // Each step clears state that outlives a single window: a lookup choice left by scegli would
    // otherwise pick rows in the next test, and a fixed "today" would shift the next ledger card's
    // default dates.
    void TearDown() override {
        Browser::impostaAzioneModale({});
        if (Report* r = Report::aperta())
            r->close();
        // Runs the deferred deletions queued so far, so that windows closed above are gone before
        // ProvaFinestre::TearDown runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SelezioneStampa::impostaOggi({});
        RegistroFinestre::azzera();
        ProvaFinestre::TearDown();
    }
    // Every statement goes through the fixture's own form, so a test's inserts and the window
    // under test use the same company.
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // A shown window on a new entry with the reason GIR chosen, active again once the look-up is
    // closed, so that the keys typed next go to it.
    static void nuovaGiroconto(PrimeNote& f) {
        f.show();
        premi(f, 0);
        scegli("CodiceCausale", "GIR");
        f.Command1->click();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    // Reads the year's protocol counter as text; a year with no counter row gives whatever valore
    // returns for no row, which IncassoDalNuovoAllEliminazione expects to be "<null>".
    QString contatore(int anno) {
        return valore("SELECT Protocollo FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}});
    }
    // Inserts a counter row; a second call for the same year would add a second row, so tests that
    // reuse a year first delete TAB_Numerazioni.
    void impostaContatore(int anno, int valore) {
        sql("INSERT INTO TAB_Numerazioni (Anno, Protocollo) VALUES (:a, :v)", {{"a", anno}, {"v", valore}});
    }
    // A stored manual entry: two balanced lines (customer 12 credited, cash debited).
    void registrazione(int id, const QDate& registrazione, const QString& protocollo, const QString& causale = "INC",
                       const QDate& documento = {}) {
        // With no document date the registration date is stored in both columns, so apri later
        // shows the same date in both boxes.
        sql("INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataRegistrazione, DataDocumento, Protocollo, "
            "Commento, Riferimento) VALUES (:id, :c, :r, :d, :p, '', '')",
            {{"id", id},
             {"c", causale},
             {"r", registrazione},
             {"d", documento.isValid() ? documento : registrazione},
             {"p", protocollo}});
        // The two lines balance: 100 in Avere on the customer's line against 100 in Dare on the
        // cash line, with IDCliFor 0 on the line that names no party.
        sql("INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, Descrizione, CodConto, ImportoDare, ImportoAvere, "
            "IDCliFor, IDPrimaNota) VALUES (1, 1, 'Rossi Srl', 'C012', 0, 100, 12, :id)",
            {{"id", id}});
        sql("INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, Descrizione, CodConto, ImportoDare, ImportoAvere, "
            "IDCliFor, IDPrimaNota) VALUES (2, 3, 'Cassa', '5.001', 100, 0, 0, :id)",
            {{"id", id}});
    }
    static void apri(PrimeNote& f, int id) {
        // ID is set before the load, and the same key is bound as :ID, so the window and the
        // loaded head agree on the entry shown.
        f.ID = id;
        objForm().RSxModifica(&f,
                              "SELECT IDPrimaNota,CodCausale,DataRegistrazione,DataDocumento,NumeroDocumento,"
                              "Protocollo,Commento,Riferimento FROM PrimaNota_Head WHERE IDPrimaNota = :ID",
                              {{"ID", id}});
    }
    // The lookup window chooses the row whose column holds `codice`.
    static void scegli(const QString& colonna, const QString& codice, QString* caption = nullptr) {
        // Only the next lookup window to open runs this action. Grid row 0 is the heading row, so
        // the scan starts at 1; when no row holds the code the action returns without choosing
        // anything.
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
    // The cursor is put on the cell first, since the button's rectangle belongs to that cell; an
    // empty rectangle means the column shows no button and fails the test here.
    static void pulsanteCella(FlexGrid* g, int riga, const QString& colonna) {
        g->setRow(riga);
        g->setCol(g->ColIndex(colonna));
        const QRect r = g->rettangoloPulsante(riga, g->ColIndex(colonna));
        ASSERT_FALSE(r.isEmpty()) << colonna.toStdString();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        // Lets the lookup's choice reach the grid before the test reads its cells.
        QCoreApplication::processEvents();
    }
    // The kind is set through the cell's combo box: setCurrentIndex alone does not emit activated,
    // which Qt sends only for a user's choice, so the signal is emitted by hand for the grid to
    // react as to a pick.
    static void tipo(FlexGrid* g, int riga, int indice) {
        g->setRow(riga);
        g->setCol(g->ColIndex("Tipo"));
        g->EditCell();
        auto* combo = g->viewport()->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(indice);
        emit combo->activated(indice);
        QCoreApplication::processEvents();
    }
    // Starts typing into a cell; true when the cell opened its editor (which is then closed).
    static bool apreEditor(FlexGrid* g, int riga, const QString& colonna) {
        g->setRow(riga);
        g->setCol(g->ColIndex(colonna));
        // A digit fits both amount and text columns, so the same probe tells whether any editable
        // cell accepts typing.
        QTest::keyClick(g, '5');
        QLineEdit* e = editorAperto(g);
        if (!e)
            return false;
        // Escape closes the editor again, so the probe leaves no open editor for the next step.
        QTest::keyClick(e, Qt::Key_Escape);
        return true;
    }
};

// The year is read once, before anything is saved, so the counter checks below look at the year
// the new entry takes.
TEST_P(PrimaNota, IncassoDalNuovoAllEliminazione) {
    const int anno = QDate::currentDate().year();
    PrimeNote f(objForm());
    // Tool 0 starts a new entry: one empty line of kind "3" numbered 1, both dates on today, and
    // no protocol until the save.
    premi(f, 0);
    ASSERT_TRUE(f.inModifica());
    ASSERT_EQ(f.Fg1->Rows(), 2);
    EXPECT_EQ(cella(f.Fg1, 1, "Nr"), "1");
    EXPECT_EQ(cella(f.Fg1, 1, "Tipo"), "3");
    EXPECT_EQ(f.Cal1->valore(), QDate::currentDate());
    EXPECT_EQ(f.Cal2->valore(), QDate::currentDate());
    EXPECT_TRUE(f.Text3->text().isEmpty());
    EXPECT_FALSE(f.Text3->isEnabled());
    EXPECT_TRUE(f.Command2->isEnabled());

    // No amount before the reason.
    {
        // The refused amount cell gives exactly one message and opens no editor, while the note
        // column below opens one with no reason chosen.
        RisposteProva r;
        EXPECT_FALSE(apreEditor(f.Fg1, 1, "Dare"));
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Necessario il Codice causale per modificare le righe documento");
    }
    EXPECT_TRUE(apreEditor(f.Fg1, 1, "Annotazioni"));

    QString caption;
    // The lookup's caption is captured as it opens, so the test checks that the reason button
    // opened the reasons' list.
    scegli("CodiceCausale", "INC", &caption);
    f.Command1->click();
    EXPECT_EQ(caption, "Causali contabili");
    EXPECT_EQ(f.Text1->text(), "INC");
    EXPECT_EQ(f.Text2->text(), "Incasso da cliente");

    // Line 1 becomes the customer's: the collection credits it, so Dare is refused.
    tipo(f.Fg1, 1, 0);
    EXPECT_EQ(cella(f.Fg1, 1, "Tipo"), "1");
    scegli("IDAnagrafica", "12", &caption);
    pulsanteCella(f.Fg1, 1, "Descrizione");
    EXPECT_EQ(caption, "Anagrafica Clienti");
    EXPECT_EQ(cella(f.Fg1, 1, "IDCliFor"), "12");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Rossi Srl");
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), "C012");
    EXPECT_FALSE(apreEditor(f.Fg1, 1, "Dare"));
    scriviCella(f.Fg1, 1, "Avere", "100");
    {
        // A letter: the grid refuses the text and the cell keeps its amount.
        RisposteProva r;
        scriviCella(f.Fg1, 1, "Avere", "1O0");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Valore non valido");
        EXPECT_EQ(r.richieste[0].testo, "Nella colonna Avere inserire un numero");
        EXPECT_EQ(editorAperto(f.Fg1), nullptr);
    }
    EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Avere")), 100.0);
    // With 0 in Dare and 100 in Avere the difference Dare minus Avere is -100, shown in red as "
    // -€ 100,00".
    EXPECT_EQ(f.Text8->text(), "€ 100,00");
    EXPECT_EQ(f.Text9->text(), " -€ 100,00");
    EXPECT_EQ(f.Text9->palette().color(QPalette::Text), QColor(0xff, 0, 0));

    {
        // The save refused for the imbalance writes neither lines nor a protocol, so the counter
        // still reads "<null>".
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Prima nota");
        EXPECT_EQ(r.richieste[0].testo, "La registrazione presenta uno scostamento");
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(conta("SELECT IDRiga FROM PrimaNota_Cont"), 0);
    EXPECT_EQ(contatore(anno), "<null>");

    // "Aggiungi" proposes the balancing debit; the line takes the cash account.
    f.ActiveBar22->Tools(0).trigger();
    // Aggiungi adds row 2 with kind "3" and 100 in Dare, the amount that brings the difference to
    // zero; the account chosen next comes from the chart of accounts, and Avere stays closed on
    // that line.
    ASSERT_EQ(f.Fg1->Rows(), 3);
    EXPECT_EQ(cella(f.Fg1, 2, "Nr"), "2");
    EXPECT_EQ(cella(f.Fg1, 2, "Tipo"), "3");
    EXPECT_EQ(f.Fg1->ValueMatrix(2, f.Fg1->ColIndex("Dare")), 100.0);
    EXPECT_EQ(f.Text9->text(), " € 00,00");
    scegli("CodConto", "5.001", &caption);
    pulsanteCella(f.Fg1, 2, "Descrizione");
    EXPECT_EQ(caption, "Piano dei Conti");
    EXPECT_EQ(cella(f.Fg1, 2, "CodConto"), "5.001");
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "Cassa");
    EXPECT_FALSE(apreEditor(f.Fg1, 2, "Avere"));

    // The save gives the year's first protocol: the counter goes from none to 1, and the head
    // stores it padded to six digits as "000001".
    premi(f, 3);
    ASSERT_FALSE(f.inModifica());
    EXPECT_GT(aggiornamentiLista, 0);
    const Parametri id{{"id", f.ID}};
    EXPECT_EQ(valore("SELECT CodCausale FROM PrimaNota_Head WHERE IDPrimaNota = :id", id), "INC");
    EXPECT_EQ(valore("SELECT Protocollo FROM PrimaNota_Head WHERE IDPrimaNota = :id", id), "000001");
    EXPECT_EQ(valore("SELECT DataRegistrazione FROM PrimaNota_Head WHERE IDPrimaNota = :id", id),
              QDate::currentDate().toString(Qt::ISODate));
    // The line is checked as kind/party/account/amount in one string, e.g. "1/12/C012/100" for the
    // customer's credit.
    EXPECT_EQ(valore("SELECT TipoRiga || '/' || IDCliFor || '/' || CodConto || '/' || CAST(ImportoAvere AS "
                     "INTEGER) FROM PrimaNota_Cont WHERE IDPrimaNota = :id AND IDRiga = 1",
                     id),
              "1/12/C012/100");
    EXPECT_EQ(valore("SELECT TipoRiga || '/' || CodConto || '/' || CAST(ImportoDare AS INTEGER) FROM "
                     "PrimaNota_Cont WHERE IDPrimaNota = :id AND IDRiga = 2",
                     id),
              "3/5.001/100");
    EXPECT_EQ(contatore(anno), "1");
    EXPECT_EQ(f.Text3->text(), "000001");

    // The party's schedule opens from the first line naming one.
    RegistroFinestre::registra("ScadenzarioAttivo",
                               [] { return new Scadenzario(objForm(), Scadenzario::profiloAttivo()); });
    f.Command2->click();
    auto* scadenzario = qobject_cast<FinestraRecord*>(RegistroFinestre::aperta("ScadenzarioAttivo"));
    ASSERT_NE(scadenzario, nullptr);
    EXPECT_TRUE(scadenzario->isVisible());
    EXPECT_EQ(scadenzario->ID.toString(), "12");
    scadenzario->close();

    // The single OK answers the delete confirmation. As 000001 was the year's last protocol, the
    // counter drops back from 1 to 0, and with no entry left the window hides.
    RisposteProva r({Messaggi::OK});
    premi(f, 2);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
    EXPECT_EQ(r.richieste[0].titolo, "Prima nota");
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head"), 0);
    EXPECT_EQ(conta("SELECT IDRiga FROM PrimaNota_Cont"), 0);
    EXPECT_EQ(contatore(anno), "0");
    EXPECT_FALSE(f.isVisible()) << "no manual entry is left";
}

// No reason is chosen, so that the save meets every rule at once.
TEST_P(PrimaNota, MotiviDelRifiutoETotali) {
    PrimeNote f(objForm());
    premi(f, 0);
    f.ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 3);
    // Line 1 on the cash account with an amount the reason box would refuse: typed before it.
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("CodConto"), "5.001");
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("Dare"), 50);
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        // The reasons come in one message, joined by "\r\n", in the order reason, accounts,
        // balance; 50 in Dare against 0 in Avere is the imbalance.
        EXPECT_EQ(r.richieste[0].testo, "Necessaria la Causale della registrazione\r\nInserire il Codice Conto "
                                        "alla riga 2\r\nLa registrazione presenta uno scostamento");
    }
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE CodCausale IS NOT NULL"), 0);

    // "Elimina" renumbers and totals; the last line gone, none is left.
    f.Fg1->setRow(1);
    f.ActiveBar22->Tools(1).trigger();
    EXPECT_EQ(cella(f.Fg1, 1, "Nr"), "1");
    f.ActiveBar22->Tools(1).trigger();
    EXPECT_EQ(f.Fg1->Rows(), 1);
    EXPECT_EQ(f.Text7->text(), "0");
    EXPECT_EQ(f.Text8->text(), "0");
    EXPECT_EQ(f.Text9->text(), "0");
}

TEST_P(PrimaNota, ScostamentoSottoIlMezzoCentesimo) {
    struct Caso {
        double dare;
        bool salva;
    };
    // The two amounts straddle half a cent: 100.004 against 100 leaves 0.004 and saves, 100.02
    // leaves 0.02 and is refused, with the difference shown in red.
    for (const Caso& c : {Caso{100.004, true}, Caso{100.02, false}}) {
        PrimeNote f(objForm());
        premi(f, 0);
        scegli("CodiceCausale", "GIR");
        f.Command1->click();
        // A point typed in an amount is its decimal comma; in an account code it stays a point.
        scriviCella(f.Fg1, 1, "CodConto", "5.001");
        EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), "5.001");
        // Three decimals are typed, so that the first case keeps its 0.004 difference.
        scriviCella(f.Fg1, 1, "Dare", QString::number(c.dare, 'f', 3));
        f.ActiveBar22->Tools(0).trigger();
        f.Fg1->setTextMatrix(2, f.Fg1->ColIndex("CodConto"), "1.001");
        scriviCella(f.Fg1, 2, "Avere", "100");
        f.Fg1->setValueMatrix(2, f.Fg1->ColIndex("Dare"), 0);
        scriviCella(f.Fg1, 2, "Annotazioni", "x");
        EXPECT_EQ(f.Text9->palette().color(QPalette::Text) == QColor(0xff, 0, 0), !c.salva) << c.dare;
        RisposteProva r;
        premi(f, 3);
        EXPECT_EQ(f.inModifica(), !c.salva) << c.dare;
        EXPECT_EQ(r.richieste.size(), c.salva ? 0 : 1) << c.dare;
        // A refused save leaves the window editing; Annulla needs its confirmation answered, so
        // each pass ends with no entry open.
        if (f.inModifica()) {
            r.aggiungi(Messaggi::OK);
            premi(f, 4);
        }
    }
}

// What is typed in a cell shows whole once its row is left: a long description and a large
// amount widen their columns (the journal grid is laid out for its headings only), not before,
// so that nothing moves under the pointer while the row is typed.
TEST_P(PrimaNota, IlTestoScrittoInUnaCellaSiLeggeIntero) {
    PrimeNote f(objForm());
    f.show();
    premi(f, 0);
    scegli("CodiceCausale", "GIR");
    f.Command1->click();
    f.ActiveBar22->Tools(0).trigger(); // a second row
    ASSERT_GE(f.Fg1->Rows(), 3);
    struct Caso {
        const char* colonna;
        const char* testo;
    };
    for (const Caso& c :
         {Caso{"Descrizione", "Incasso fattura 000001 Rossi Mario Srl"}, Caso{"Dare", "1234567,89"}}) {
        // The width is taken before typing, so the check after the text can tell whether the
        // column moved while the row was still being typed.
        const int col = f.Fg1->ColIndex(c.colonna);
        const int prima = f.Fg1->columnWidth(col);
        scriviCella(f.Fg1, 1, c.colonna, c.testo);
        // Shown as typed (not as the binary 1234567,8899999999), and whole once the row is left.
        EXPECT_EQ(f.Fg1->model()->index(0, col).data().toString().toStdString(), c.testo);
        EXPECT_EQ(f.Fg1->columnWidth(col), prima) << c.colonna << ": the row is still being typed";
        // Down leaves row 1 for row 2, and only then may the column widen to the text's pixel
        // width.
        tasto(f.Fg1, 1, c.colonna, Qt::Key_Down);
        EXPECT_EQ(f.Fg1->Row(), 2);
        EXPECT_GE(f.Fg1->columnWidth(col), f.Fg1->fontMetrics().horizontalAdvance(c.testo)) << c.colonna;
    }
    // A shorter text later leaves the column as it is.
    const int larghezza = f.Fg1->columnWidth(f.Fg1->ColIndex("Descrizione"));
    scriviCella(f.Fg1, 1, "Descrizione", "Giro");
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_Down);
    EXPECT_EQ(f.Fg1->columnWidth(f.Fg1->ColIndex("Descrizione")), larghezza);
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

// A click right after typing lands on the cell that was under the pointer: typing a long
// description moves no column, in the same row or, while the click is under way, in another.
TEST_P(PrimaNota, UnClicDopoLaScritturaCadeSullaCellaSottoIlPuntatore) {
    PrimeNote f(objForm());
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    premi(f, 0);
    scegli("CodiceCausale", "GIR");
    f.Command1->click();
    f.ActiveBar22->Tools(0).trigger(); // a second row
    FlexGrid* g = f.Fg1;
    ASSERT_GE(g->Rows(), 3);
    const int descrizione = g->ColIndex("Descrizione");
    const int annotazioni = g->ColIndex("Annotazioni");
    const QString lunga = "Giroconto della cassa alla banca di marzo";
    const QString conto = cella(g, 1, "CodConto");
    // Pass 1 clicks the notes cell of the row being typed, pass 2 that of the row below; the
    // cursor starts on row 1's description each time.
    for (const int riga : {1, 2}) {
        SCOPED_TRACE(riga);
        g->setRow(1);
        g->setCol(descrizione);
        // The point of the cell aimed at, in the window, as the user sees it before typing.
        const QRect mira = g->visualRect(g->model()->index(riga - 1, annotazioni));
        ASSERT_TRUE(g->viewport()->rect().contains(mira.center()));
        const QPoint clic = g->viewport()->mapTo(&f, mira.center());
        const int larghezza = g->columnWidth(descrizione);
        QTest::keyClick(g, lunga.at(0).toLatin1());
        QLineEdit* editor = editorAperto(g);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, lunga.mid(1));
        // The click as the platform delivers it, the editor still open.
        QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, clic);
        QCoreApplication::processEvents();
        // The click has to commit the typed description, move the cursor to the clicked cell and
        // leave the description's width unchanged, so the click landed where it was aimed.
        EXPECT_EQ(cella(g, 1, "Descrizione"), lunga);
        EXPECT_EQ(g->Row(), riga);
        EXPECT_EQ(g->Col(), annotazioni) << "the column under the pointer";
        EXPECT_EQ(g->columnWidth(descrizione), larghezza) << "nothing moved under the click";
        // What is typed next goes into that cell.
        QTest::keyClick(g, 'a');
        editor = editorAperto(g);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "bc");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(cella(g, riga, "Annotazioni"), "abc");
        EXPECT_EQ(cella(g, 1, "CodConto"), conto) << "nothing went into the column beside";
    }
    // The first row was left by the click: its description shows whole once the click is over.
    QTRY_VERIFY(g->columnWidth(descrizione) >= g->fontMetrics().horizontalAdvance(lunga));
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

// A line typed as a user types it, one cell after the other with Enter (also on a cell left as it
// was): every text lands in the cell the cursor went on to, and the entry is saved as typed.
TEST_P(PrimaNota, UnaRigaSiScriveCellaDopoCellaConInvio) {
    PrimeNote f(objForm());
    nuovaGiroconto(f);
    if (HasFatalFailure())
        return;
    FlexGrid* g = f.Fg1;
    struct Battuta {
        const char* testo;
        const char* colonnaDopo; // where Enter took the cursor
    };
    // Each row starts with a click in its kind cell. Then each text is typed and committed with
    // Enter, and the cursor must stay on the row and land on the column named beside the text.
    const auto scriviRiga = [&](int riga, std::initializer_list<Battuta> battute) {
        const QRect tipo = g->visualRect(g->model()->index(riga - 1, g->ColIndex("Tipo")));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, tipo.center());
        ASSERT_EQ(g->Row(), riga);
        for (const Battuta& b : battute) {
            SCOPED_TRACE(b.testo);
            digitaCella(g, b.testo);
            EXPECT_EQ(editorAperto(g), nullptr);
            EXPECT_EQ(g->Row(), riga);
            EXPECT_EQ(g->Col(), g->ColIndex(b.colonnaDopo));
        }
    };
    // Enter moves right after each cell, e.g. "2.001" typed in CodConto leaves the cursor on Dare;
    // in the last column, Annotazioni, the cursor stays put.
    scriviRiga(1, {{"Altro", "Descrizione"},
                   {"Versamento in banca", "CodConto"},
                   {"2.001", "Dare"},
                   {"100", "Avere"},
                   {"0", "Annotazioni"},
                   {"distinta 7", "Annotazioni"}});
    // Down on the last line adds the balancing one.
    QTest::keyClick(g, Qt::Key_Down);
    ASSERT_EQ(g->Rows(), 3);
    // The balancing line's debit is left at 0: Enter alone goes on as after an edit.
    scriviRiga(2, {{"altro", "Descrizione"},
                   {"Cassa", "CodConto"},
                   {"5.001", "Dare"},
                   {"", "Avere"},
                   {"100", "Annotazioni"}});
    // A row's six cells joined by "|", compared with the same columns as stored after the save.
    const auto riga = [&](int r) {
        QStringList celle;
        for (const char* c : {"Tipo", "Descrizione", "CodConto", "Dare", "Avere", "Annotazioni"})
            celle << cella(g, r, c);
        return celle.join('|').toStdString();
    };
    EXPECT_EQ(riga(1), "3|Versamento in banca|2.001|100|0|distinta 7");
    EXPECT_EQ(riga(2), "3|Cassa|5.001|0|100|");

    RisposteProva r;
    premi(f, 3);
    // The save shows no message and stores row 2 as kind 3 on "5.001", 0 in Dare and 100 in Avere,
    // balancing row 1's 100 in Dare.
    EXPECT_TRUE(r.richieste.isEmpty());
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT TipoRiga || '|' || Descrizione || '|' || CodConto || '|' || CAST(ImportoDare AS "
                     "INTEGER) || '|' || CAST(ImportoAvere AS INTEGER) || '|' || COALESCE(Annotazioni, '') FROM "
                     "PrimaNota_Cont WHERE IDPrimaNota = :id AND IDRiga = 1",
                     {{"id", f.ID}}),
              "3|Versamento in banca|2.001|100|0|distinta 7");
    EXPECT_EQ(valore("SELECT TipoRiga || '|' || Descrizione || '|' || CodConto || '|' || CAST(ImportoDare AS "
                     "INTEGER) || '|' || CAST(ImportoAvere AS INTEGER) FROM PrimaNota_Cont WHERE IDPrimaNota = :id "
                     "AND IDRiga = 2",
                     {{"id", f.ID}}),
              "3|Cassa|5.001|0|100");
}

// The kind of a line takes one of its three entries, typed by name or code; a word that is none
// of them is refused in plain words and the line stays as it was. Only a new kind empties the
// description and the account.
TEST_P(PrimaNota, NelTipoSoloUnaVoceDellElenco) {
    PrimeNote f(objForm());
    nuovaGiroconto(f);
    if (HasFatalFailure())
        return;
    FlexGrid* g = f.Fg1;
    struct Caso {
        const char* scritto;
        const char* tipo; // the kind after Enter
        bool rifiutato;
        bool svuota; // description and account emptied
    };
    // "Banca" and "5.001" name no kind and are refused; "altro" and "3" name the kind already
    // there and keep the line; "Fornitore" gives kind "2" and "1" gives kind "1", and only those
    // two empty the description and account.
    for (const Caso& c : {Caso{"Banca", "3", true, false}, Caso{"5.001", "3", true, false},
                          Caso{"altro", "3", false, false}, Caso{"3", "3", false, false},
                          Caso{"Fornitore", "2", false, true}, Caso{"1", "1", false, true}}) {
        SCOPED_TRACE(c.scritto);
        // The line is reset before each case, so every case starts from kind 3 on "Versamento in
        // banca" and "2.001".
        g->setTextMatrix(1, g->ColIndex("Tipo"), "3");
        g->setTextMatrix(1, g->ColIndex("Descrizione"), "Versamento in banca");
        g->setTextMatrix(1, g->ColIndex("CodConto"), "2.001");
        const QRect tipo = g->visualRect(g->model()->index(0, g->ColIndex("Tipo")));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, tipo.center());
        RisposteProva r;
        digitaCella(g, c.scritto);
        EXPECT_EQ(editorAperto(g), nullptr);
        EXPECT_EQ(cella(g, 1, "Tipo"), c.tipo);
        EXPECT_EQ(cella(g, 1, "Descrizione"), c.svuota ? "" : "Versamento in banca");
        EXPECT_EQ(cella(g, 1, "CodConto"), c.svuota ? "" : "2.001");
        if (c.rifiutato) {
            ASSERT_EQ(r.richieste.size(), 1);
            // The refusal carries the window's own title, with the heading and text of the other
            // invalid-value messages.
            EXPECT_EQ(r.richieste[0].titolo, f.windowTitle());
            EXPECT_EQ(r.richieste[0].intestazione, "Valore non valido");
            EXPECT_EQ(r.richieste[0].testo, "Nella colonna Tipo scegliere una voce dell'elenco");
            // The cursor stays on the kind, the focus on the grid.
            EXPECT_EQ(g->Col(), g->ColIndex("Tipo"));
            EXPECT_TRUE(g->hasFocus());
        } else {
            EXPECT_TRUE(r.richieste.isEmpty());
            EXPECT_EQ(g->Col(), g->ColIndex("Descrizione"));
        }
    }
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

TEST_P(PrimaNota, RegistrazioneCambiataOEliminataAltroveNonSiSalva) {
    // One pass per change made at another workstation: the head's Versione raised with a new
    // comment, or the head deleted.
    for (const char* altrove : {"UPDATE PrimaNota_Head SET Versione = Versione + 1, Commento = 'B' WHERE IDPrimaNota = 1",
                                "DELETE FROM PrimaNota_Head WHERE IDPrimaNota = 1"}) {
        // Both tables are emptied first, so each pass starts from the single entry 1 with its two
        // lines.
        sql("DELETE FROM PrimaNota_Cont");
        sql("DELETE FROM PrimaNota_Head");
        registrazione(1, QDate(2026, 3, 15), "000004");
        PrimeNote f(objForm());
        apri(f, 1);
        premi(f, 1);
        scrivi(f, "Text5", "A");
        f.ActiveBar22->Tools(0).trigger();
        f.Fg1->setTextMatrix(3, f.Fg1->ColIndex("CodConto"), "5.001");
        sql(QString::fromLatin1(altrove));
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1) << altrove;
        EXPECT_TRUE(r.richieste[0].testo.contains("da un'altra postazione")) << r.richieste[0].testo.toStdString();
        EXPECT_TRUE(f.inModifica()) << altrove;
        EXPECT_EQ(f.Text5->text(), "A");
        EXPECT_EQ(conta("SELECT IDRiga FROM PrimaNota_Cont WHERE IDRiga = 3"), 0) << altrove;
        EXPECT_NE(valore("SELECT Commento FROM PrimaNota_Head WHERE IDPrimaNota = 1"), "A") << altrove;
        // The queued OK answers Annulla's confirmation, so the next pass starts with no entry
        // being edited.
        r.aggiungi(Messaggi::OK);
        premi(f, 4);
    }
}

// A case of ProtocolloAlCambioDiData: the registration date moved to, what is typed in the
// protocol box afterwards, the protocol expected in the head and both years' counters after the
// save.
struct CasoProtocollo {
    const char* nome;
    QDate nuovaData;
    const char* scritto; // typed into the box after the date; nullptr: as proposed
    const char* atteso;
    const char* contatore2026;
    const char* contatore2027;
};

TEST_P(PrimaNota, ProtocolloAlCambioDiData) {
    // Counters start at 9 for 2026 and 7 for 2027. A move within 2026 keeps "000004"; a move into
    // 2027 takes that year's next, 8, as "000008"; a typed protocol is kept; an emptied one takes
    // 2026's next, 10.
    const std::vector<CasoProtocollo> casi{
        {"within its year", QDate(2026, 6, 1), nullptr, "000004", "9", "7"},
        {"into another year", QDate(2027, 2, 1), nullptr, "000008", "9", "8"},
        {"typed", QDate(2026, 6, 1), "000123", "000123", "9", "7"},
        {"emptied", QDate(2026, 6, 1), "", "000010", "10", "7"},
    };
    for (const CasoProtocollo& c : casi) {
        sql("DELETE FROM PrimaNota_Cont");
        sql("DELETE FROM PrimaNota_Head");
        sql("DELETE FROM TAB_Numerazioni");
        impostaContatore(2026, 9);
        impostaContatore(2027, 7);
        registrazione(1, QDate(2026, 3, 15), "000004", "INC", QDate(2026, 3, 10));
        PrimeNote f(objForm());
        apri(f, 1);
        // Loading shows the stored values as they are.
        EXPECT_EQ(f.Cal1->valore(), QDate(2026, 3, 10)) << c.nome;
        EXPECT_EQ(f.Cal2->valore(), QDate(2026, 3, 15)) << c.nome;
        // While editing a stored entry the reason cannot be changed, while the protocol box can.
        premi(f, 1);
        EXPECT_FALSE(f.Text1->isEnabled()) << c.nome;
        EXPECT_FALSE(f.Command1->isEnabled()) << c.nome;
        EXPECT_TRUE(f.Text3->isEnabled()) << c.nome;
        // Changing the registration date carries the document date with it, as the check on Cal1
        // shows.
        f.Cal2->impostaValore(c.nuovaData);
        EXPECT_EQ(f.Cal1->valore(), c.nuovaData) << c.nome;
        if (c.scritto)
            scrivi(f, "Text3", QString::fromLatin1(c.scritto));
        premi(f, 3);
        ASSERT_FALSE(f.inModifica()) << c.nome;
        EXPECT_EQ(valore("SELECT Protocollo FROM PrimaNota_Head WHERE IDPrimaNota = 1"), c.atteso) << c.nome;
        EXPECT_EQ(contatore(2026), c.contatore2026) << c.nome;
        EXPECT_EQ(contatore(2027), c.contatore2027) << c.nome;
        // Both stored lines are still there after each save, so the protocol's change rewrote none
        // of them.
        EXPECT_EQ(conta("SELECT IDRiga FROM PrimaNota_Cont WHERE IDPrimaNota = 1"), 2) << c.nome;
    }
}

// "Data registrazione" emptied (the document date follows it) refuses the save and stores
// nothing; a date typed is stored as typed, in both dates.
TEST_P(PrimaNota, DataVuotaRifiutataEDigitataSalvata) {
    impostaContatore(2026, 9);
    registrazione(1, QDate(2026, 3, 15), "000004");
    PrimeNote f(objForm());
    apri(f, 1);
    premi(f, 1);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Delete on the registration date empties it, and the document date follows.
    QTest::mouseClick(f.Cal2, Qt::LeftButton);
    QTest::keyClick(f.Cal2, Qt::Key_Delete);
    EXPECT_TRUE(f.Cal1->vuota());
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Inserire la data di registrazione e la data del documento");
    }
    EXPECT_TRUE(f.inModifica());
    // The refused save leaves the stored date as it was.
    EXPECT_EQ(valore("SELECT DataRegistrazione FROM PrimaNota_Head WHERE IDPrimaNota = 1"), "2026-03-15");

    // The date is typed as dd/MM/yyyy and stored in ISO form in both columns; the year stays 2026,
    // so the protocol keeps "000004".
    QTest::keyClicks(f.Cal2, "28/02/2026");
    QTest::keyClick(f.Cal2, Qt::Key_Return);
    EXPECT_EQ(f.Cal1->valore(), QDate(2026, 2, 28));
    premi(f, 3);
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT DataRegistrazione FROM PrimaNota_Head WHERE IDPrimaNota = 1"), "2026-02-28");
    EXPECT_EQ(valore("SELECT DataDocumento FROM PrimaNota_Head WHERE IDPrimaNota = 1"), "2026-02-28");
    EXPECT_EQ(valore("SELECT Protocollo FROM PrimaNota_Head WHERE IDPrimaNota = 1"), "000004");
    // Checks that the save with the empty date left no counter row for a year below 1900.
    EXPECT_EQ(conta("SELECT Anno FROM TAB_Numerazioni WHERE Anno < 1900"), 0);
}

// A refused "Salva", by the validation (the dates emptied) or by the database (the entry
// changed at another workstation), leaves the edit going on with every tool as it was, "Stampa"
// off; a saved entry turns "Stampa" on again.
TEST_P(PrimaNota, SalvaRifiutatoLasciaGliStrumentiComeErano) {
    registrazione(1, QDate(2026, 3, 15), "000004");
    PrimeNote f(objForm());
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    apri(f, 1);
    // Lists each tool of ActiveBar21 as its id followed by "+" when enabled and "-" when not, so
    // whole toolbar states compare as strings.
    auto stato = [&f] {
        QStringList l;
        for (int id : f.ActiveBar21->identificativi())
            l << QString::number(id) + (f.ActiveBar21->Tools(id).isEnabled() ? "+" : "-");
        return l.join(' ');
    };
    // One snapshot is taken while browsing and one while editing; tool 6 is on in the first and
    // off in the second.
    const QString consultazione = stato();
    EXPECT_TRUE(f.ActiveBar21->Tools(6).isEnabled());
    premi(f, 1);
    const QString modifica = stato();
    EXPECT_FALSE(f.ActiveBar21->Tools(6).isEnabled());

    QTest::mouseClick(f.Cal2, Qt::LeftButton);
    QTest::keyClick(f.Cal2, Qt::Key_Delete);
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Inserire la data di registrazione e la data del documento");
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(stato(), modifica);

    // A valid date is typed, and the version raised behind the window, so the second save is
    // refused by the database and not by the validation.
    QTest::keyClicks(f.Cal2, "16/03/2026");
    QTest::keyClick(f.Cal2, Qt::Key_Return);
    sql("UPDATE PrimaNota_Head SET Versione = Versione + 1 WHERE IDPrimaNota = 1");
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_TRUE(r.richieste[0].testo.contains("da un'altra postazione"))
            << r.richieste[0].testo.toStdString();
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(stato(), modifica);
    {
        // Annulla with OK ends the refused edit; a fresh edit and save then succeed and the
        // toolbar is back to the browsing snapshot.
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }

    premi(f, 1);
    premi(f, 3);
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(stato(), consultazione);
}

// A case of EliminazioneRestituisceIlProtocollo: the entry's protocol and dates, and both years'
// counters expected after its deletion.
struct CasoRestituzione {
    const char* nome;
    const char* protocollo;
    QDate registrazione;
    QDate documento;
    const char* contatore2026;
    const char* contatore2027;
};

TEST_P(PrimaNota, EliminazioneRestituisceIlProtocollo) {
    // Counters start at 9 for 2026 and 7 for 2027. Deleting "000009" in 2026 gives the number back
    // (9 to 8); "000004" and "A12" leave 9; "000007" registered in 2027 takes 2027's counter from
    // 7 to 6.
    const std::vector<CasoRestituzione> casi{
        {"the year's last", "000009", QDate(2026, 5, 2), QDate(2026, 5, 2), "8", "7"},
        {"an earlier one", "000004", QDate(2026, 5, 2), QDate(2026, 5, 2), "9", "7"},
        {"not a number", "A12", QDate(2026, 5, 2), QDate(2026, 5, 2), "9", "7"},
        // The registration year gave the protocol, whatever the document's year.
        {"registered in 2027", "000007", QDate(2027, 1, 3), QDate(2026, 12, 28), "9", "6"},
    };
    for (const CasoRestituzione& c : casi) {
        sql("DELETE FROM TAB_Numerazioni");
        impostaContatore(2026, 9);
        impostaContatore(2027, 7);
        registrazione(1, c.registrazione, QString::fromLatin1(c.protocollo), "INC", c.documento);
        // The deletion runs through RegolePrimaNota with no window, so head, lines and counter are
        // checked straight after the call.
        RegolePrimaNota::elimina(form, 1);
        EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head"), 0) << c.nome;
        EXPECT_EQ(conta("SELECT IDRiga FROM PrimaNota_Cont"), 0) << c.nome;
        EXPECT_EQ(contatore(2026), c.contatore2026) << c.nome;
        EXPECT_EQ(contatore(2027), c.contatore2027) << c.nome;
    }
}

TEST_P(PrimaNota, DuePostazioniPrendonoProtocolliDiversi) {
    constexpr int perPostazione = 40;
    impostaContatore(2026, 0);
    QList<QString> presi[2];
    // Each workstation's list is indexed by n, so the two callbacks never append to the same list.
    ASSERT_TRUE(db->dalleDuePostazioni([&](QN7Form& f, int n) {
        for (int i = 0; i < perPostazione; ++i) {
            // Each protocol is taken in its own transaction and committed at once, 40 times per
            // workstation.
            Transazione t(f.parametri());
            presi[n] << RegolePrimaNota::protocolloDaSalvare(f, "", QDate(2026, 4, 1), {}, "");
            t.conferma();
        }
    }));
    QSet<QString> tutti;
    for (const auto& l : presi)
        for (const QString& p : l)
            tutti.insert(p);
    // All 80 protocols are distinct, and the counter that started at 0 ends at 80, one step per
    // protocol taken.
    EXPECT_EQ(tutti.size(), 2 * perPostazione);
    EXPECT_EQ(contatore(2026), QString::number(2 * perPostazione));
}

TEST_P(PrimaNota, AnnullaTogliesoloLaPropriaRiserva) {
    PrimeNote a(objForm());
    PrimeNote b(objForm());
    // Two windows each start a new entry, and each reserves a head under its own key.
    premi(a, 0);
    premi(b, 0);
    ASSERT_NE(a.ID, b.ID);
    RisposteProva r({Messaggi::OK});
    // Annulla on b, confirmed with OK, removes b's reserved head and leaves a's.
    premi(b, 4);
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDPrimaNota = :id", {{"id", a.ID}}), 1);
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDPrimaNota = :id", {{"id", b.ID}}), 0);
    // Workstation A can still save its entry.
    scegli("CodiceCausale", "GIR");
    a.Command1->click();
    a.Fg1->setTextMatrix(1, a.Fg1->ColIndex("CodConto"), "5.001");
    premi(a, 3);
    EXPECT_FALSE(a.inModifica());
    EXPECT_EQ(valore("SELECT CodCausale FROM PrimaNota_Head WHERE IDPrimaNota = :id", {{"id", a.ID}}), "GIR");

    // Closing a new entry, once confirmed, gives its reservation up too.
    premi(b, 0);
    const QVariant riservata = b.ID;
    r.aggiungi(Messaggi::OK);
    b.close();
    EXPECT_EQ(r.richieste.last().testo, "Si desidera abbandonare la registrazione?");
    EXPECT_EQ(r.richieste.last().titolo, "PrimeNote");
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDPrimaNota = :id", {{"id", riservata}}), 0);
}

// A case of RegistrazioniGenerateDaiDocumenti: the reason, the party kind (1 customer 12, 2
// supplier 20), the account, and the Dare and Avere of the single generated line.
struct CasoGenerata {
    const char* causale;
    int tipoCliFor;
    const char* conto;
    const char* dare;
    const char* avere;
};

TEST_P(PrimaNota, RegistrazioniGenerateDaiDocumenti) {
    // FE, FA and NE debit the customer's account 1.001 with 1220.5; FR and NR credit the
    // supplier's 2.001 with the same amount.
    const std::vector<CasoGenerata> casi{
        {"FE", 1, "1.001", "1220.5", "0"}, {"FA", 1, "1.001", "1220.5", "0"}, {"NE", 1, "1.001", "1220.5", "0"},
        {"FR", 2, "2.001", "0", "1220.5"}, {"NR", 2, "2.001", "0", "1220.5"},
    };
    // Entry 100 is the only manual one, for the window's checks at the end.
    registrazione(100, QDate(2026, 5, 2), "000001");
    int doc = 0;
    for (const CasoGenerata& c : casi) {
        TestaDocumento t;
        t.idDoc = ++doc;
        t.idAnagrafica = c.tipoCliFor == 1 ? 12 : 20;
        t.dataDocumento = QDate(2026, 5, 3);
        t.totDocumentoMostrato = 1220.50;
        RegoleRegistrazione regole;
        regole.causalePrimaNota = QString::fromLatin1(c.causale);
        regole.contoPrimaNota = QString::fromLatin1(c.conto);
        regole.tipoCliFor = c.tipoCliFor;
        const int chiave = RegistrazionePrimaNota::registra(form, t, "000010", regole);
        const Parametri p{{"id", chiave}};
        // For the first case the expected head is "FE/1/0/1": reason, party kind, "0" in
        // Protocollo, then the document's key.
        EXPECT_EQ(valore("SELECT CodCausale || '/' || TipoCliFor || '/' || Protocollo || '/' || IDDoc FROM "
                         "PrimaNota_Head WHERE IDPrimaNota = :id",
                         p),
                  QStringLiteral("%1/%2/0/%3").arg(c.causale).arg(c.tipoCliFor).arg(doc));
        EXPECT_EQ(valore("SELECT IDRiga || '/' || TipoRiga || '/' || CodConto || '/' || IDCliFor FROM "
                         "PrimaNota_Cont WHERE IDPrimaNota = :id",
                         p),
                  QStringLiteral("1/%1/%2/%3").arg(c.tipoCliFor).arg(c.conto).arg(c.tipoCliFor == 1 ? 12 : 20));
        EXPECT_DOUBLE_EQ(valore("SELECT ImportoDare FROM PrimaNota_Cont WHERE IDPrimaNota = :id", p).toDouble(),
                         QString::fromLatin1(c.dare).toDouble())
            << c.causale;
        EXPECT_DOUBLE_EQ(valore("SELECT ImportoAvere FROM PrimaNota_Cont WHERE IDPrimaNota = :id", p).toDouble(),
                         QString::fromLatin1(c.avere).toDouble())
            << c.causale;
        // A re-save keeps the key and replaces the line.
        t.totDocumentoMostrato = 99;
        EXPECT_EQ(RegistrazionePrimaNota::registra(form, t, "000010", regole), chiave) << c.causale;
        EXPECT_EQ(conta("SELECT IDRiga FROM PrimaNota_Cont WHERE IDPrimaNota = :id", p), 1) << c.causale;
    }

    // The journal window shows only the manual entry, and its clean-up leaves the others alone.
    PrimeNote f(objForm());
    apri(f, 100);
    premi(f, 7);
    EXPECT_EQ(f.ID.toInt(), 100);
    premi(f, 8);
    EXPECT_EQ(f.ID.toInt(), 100);
    // A new entry reserves a head and Annulla gives it up; the clean-up of reservations then
    // leaves the six heads, entry 100 and the five generated, and the window still on 100.
    premi(f, 0);
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
    Riservazioni::pulisci(form, "PrimaNota_Head", "DataDocumento", true);
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head"), 6);
    EXPECT_EQ(f.ID.toInt(), 100);
}

TEST_P(PrimaNota, SchedaContabileDeiClienti) {
    // A collection from customer 12 and its invoice; a payment to supplier 20; a transfer
    // between two accounts.
    registrazione(1, QDate(2026, 3, 20), "000001");
    TestaDocumento t;
    t.idDoc = 7;
    t.idAnagrafica = 12;
    t.dataDocumento = QDate(2026, 3, 5);
    t.totDocumentoMostrato = 1220.50;
    RegoleRegistrazione fe;
    fe.causalePrimaNota = "FE";
    fe.contoPrimaNota = "1.001";
    RegistrazionePrimaNota::registra(form, t, "000003", fe);
    // The payment to supplier 20 and its cash line are written straight into both tables.
    sql("INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataRegistrazione, DataDocumento, Protocollo) "
        "VALUES (50, 'PAG', :d, :d, '000002')",
        {{"d", QDate(2026, 3, 21)}});
    sql("INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, CodConto, ImportoDare, ImportoAvere, IDCliFor, IDPrimaNota) "
        "VALUES (1, 2, 'F020', 30, 0, 20, 50)");
    sql("INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, CodConto, ImportoDare, ImportoAvere, IDCliFor, IDPrimaNota) "
        "VALUES (2, 3, '5.001', 0, 30, 0, 50)");

    // The selection spans March with no account, reason or party, and asks for the customers'
    // card.
    SchedaContabile::Selezione s{QDate(2026, 3, 1), QDate(2026, 3, 31), "", "", "", "", false};
    const SelezioneStampa::Stampa clienti = SchedaContabile::stampa(s);
    ASSERT_EQ(clienti.file, "\\Rpt\\Contabilita\\SchedaContabile.rpt");
    // The report's selection formula becomes SQL through the model, and the rows are read here
    // without rendering.
    const ModelloReport m = ModelloReport::carica(QG_RUNTIME_DIR "/Rpt/Contabilita/SchedaContabile.rpt");
    const FormulaSelezione::Condizione c = DocumentoReport::istruzione(m, clienti.formula);
    QStringList righe;
    for (RecordsetPtr rs = form.GetRecordset(c.sql, c.parametri); !rs->Eof(); rs->MoveNext())
        righe << rs->testo("CodCausale") + "/" + rs->testo("Parte") + "/" +
                     QString::number(rs->Field("Saldo").toDouble(), 'f', 2);
    // By date: the invoice debits, the collection brings the running balance down.
    EXPECT_EQ(righe, QStringList({"FE/12/1220.50", "INC/12/1120.50"}));

    // Both cards render on the engine.
    for (const auto& [file, formula] :
         {std::pair{"SchedaContabile.rpt", clienti.formula},
          std::pair{"SchedaContabileConto.rpt", SchedaContabile::stampa({s.dal, s.al, "5.001", "", "", "", false}).formula}}) {
        const ModelloReport modello =
            ModelloReport::carica(QStringLiteral(QG_RUNTIME_DIR "/Rpt/Contabilita/") + QString::fromLatin1(file));
        const DocumentoReport d = DocumentoReport::prepara(form, modello, formula, {"Scheda contabile", "", ""});
        EXPECT_GT(d.numeroRighe(), 0) << file;
        EXPECT_FALSE(d.pdf().isEmpty()) << file;
    }
}

// An invoice of 1.445,70 and a credit note of 244,00, to customer 12 and from supplier 20: the
// journal stores the note's line on the invoice's side, the ledger card reads it back with the
// opposite sign in the opposite column, so the balance owed is 1.201,70 (a supplier's in Avere).
TEST_P(PrimaNota, LaNotaDiCreditoToglieDalSaldoDellaScheda) {
    // The two parties checked in turn: the customer's balance Dare minus Avere is positive, the
    // supplier's negative.
    struct Parte {
        int id;
        int tipoCliFor;
        const char* conto;
        const char* fattura;
        const char* nota;
        int segno; // of the balance, Dare - Avere
    };
    const Parte parti[] = {{12, 1, "1.001", "FE", "NE", 1}, {20, 2, "2.001", "FR", "NR", -1}};
    for (const Parte& p : parti) {
        // Each party gets an invoice of 1445.70 on the 5th and a credit note of 244 on the 10th,
        // keyed id*10 and id*10+1 (120 and 121, 200 and 201).
        for (const auto& [id, causale, totale, giorno] :
             {std::tuple{p.id * 10, p.fattura, 1445.70, 5}, std::tuple{p.id * 10 + 1, p.nota, 244.0, 10}}) {
            TestaDocumento t;
            t.idDoc = id;
            t.idAnagrafica = p.id;
            t.dataDocumento = QDate(2026, 3, giorno);
            t.totDocumentoMostrato = totale;
            RegoleRegistrazione r;
            r.causalePrimaNota = causale;
            r.contoPrimaNota = p.conto;
            r.tipoCliFor = p.tipoCliFor;
            RegistrazionePrimaNota::registra(form, t, QString::number(id), r);
        }
    }
    // Counts the stored lines on the invoice's side: Dare on 1.001 for FE and NE, Avere on 2.001
    // for FR and NR.
    const QString righeMemorizzate =
        valore("SELECT COUNT(*) FROM PrimaNota_Cont c JOIN PrimaNota_Head h ON h.IDPrimaNota = c.IDPrimaNota "
               "WHERE (h.CodCausale IN ('FE', 'NE') AND c.ImportoDare > 0 AND c.ImportoAvere = 0 AND "
               "c.CodConto = '1.001') OR (h.CodCausale IN ('FR', 'NR') AND c.ImportoAvere > 0 AND "
               "c.ImportoDare = 0 AND c.CodConto = '2.001')");
    ASSERT_EQ(righeMemorizzate, "4") << "each line on its invoice's side";

    const auto importo = [](double v) { return QLocale().toString(v, 'f', 2); };
    for (const Parte& p : parti) {
        // One card selected by party and one by the party's account; both must read the same rows.
        const SchedaContabile::Selezione perParte{
            QDate(2026, 3, 1), QDate(2026, 3, 31), "", "", QString::number(p.id), "Parte", p.tipoCliFor == 2};
        SchedaContabile::Selezione perConto = perParte;
        perConto.conto = p.conto;
        perConto.idParte.clear();
        for (const SchedaContabile::Selezione& s : {perParte, perConto}) {
            const SelezioneStampa::Stampa stampa = SchedaContabile::stampa(s);
            SCOPED_TRACE((stampa.file + " " + p.fattura).toStdString());
            // The file named by the selection uses backslashes, turned into slashes to load it
            // under the runtime folder.
            const ModelloReport m = ModelloReport::carica(QStringLiteral(QG_RUNTIME_DIR) +
                                                          QString(stampa.file).replace('\\', '/'));
            const FormulaSelezione::Condizione c = DocumentoReport::istruzione(m, stampa.formula);
            QStringList righe;
            for (RecordsetPtr rs = form.GetRecordset(c.sql, c.parametri); !rs->Eof(); rs->MoveNext())
                righe << rs->testo("CodCausale") + " " + importo(rs->Field("ImportoDare").toDouble()) + " " +
                             importo(rs->Field("ImportoAvere").toDouble()) + " " +
                             importo(rs->Field("Saldo").toDouble());
            // The note shows in the column opposite the invoice. For the customer the balance goes
            // 1.445,70 then 1.445,70 - 244,00 = 1.201,70; for the supplier the same amounts
            // negative, in Avere.
            const QString fattura = p.segno > 0 ? "1.445,70 0,00" : "0,00 1.445,70";
            const QString nota = p.segno > 0 ? "0,00 244,00" : "244,00 0,00";
            EXPECT_EQ(righe,
                      QStringList({QString("%1 %2 %3").arg(p.fattura, fattura, importo(p.segno * 1445.70)),
                                   QString("%1 %2 %3").arg(p.nota, nota, importo(p.segno * 1201.70))}));

            const DocumentoReport d =
                DocumentoReport::prepara(form, m, stampa.formula, {"Scheda contabile", "", ""});
            // The rendered PDF's text must hold two lines with "Totale", each ending with the
            // column totals and the balance, e.g. "1.445,70 244,00 1.201,70" for the customer.
            const QStringList testo = TestoPdf(d.pdf()).testo().split('\n');
            QStringList totali;
            for (const QString& l : testo)
                if (l.contains("Totale"))
                    totali << l.simplified();
            const QString cifre = QString("%1 %2").arg(p.segno > 0 ? "1.445,70 244,00" : "244,00 1.445,70",
                                                       importo(p.segno * 1201.70));
            ASSERT_EQ(totali.size(), 2) << testo.join('\n').toStdString();
            for (const QString& l : totali)
                EXPECT_TRUE(l.endsWith(cifre)) << l.toStdString();
        }
    }
    // Reading and rendering the cards changed no stored line: the count matches the one taken
    // before.
    EXPECT_EQ(
        righeMemorizzate,
        valore("SELECT COUNT(*) FROM PrimaNota_Cont c JOIN PrimaNota_Head h ON h.IDPrimaNota = c.IDPrimaNota "
               "WHERE (h.CodCausale IN ('FE', 'NE') AND c.ImportoDare > 0 AND c.ImportoAvere = 0 AND "
               "c.CodConto = '1.001') OR (h.CodCausale IN ('FR', 'NR') AND c.ImportoAvere > 0 AND "
               "c.ImportoDare = 0 AND c.CodConto = '2.001')"));
}

TEST_P(PrimaNota, ClienteNominatoDaUnaRigaNonSiElimina) {
    // Entry 1 has a line naming customer 12, which keeps the customer from being deleted.
    registrazione(1, QDate(2026, 3, 20), "000001");
    AnagraficaClienti f(objForm());
    f.ID = 12;
    objForm().RSxModifica(&f, f.queryParte(), {{"ID", 12}});
    RisposteProva r;
    // The delete is refused with one message of kind Box, and both the customer's rows stay.
    premi(f, 2);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Tipo::Box);
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = 12"), 1);
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagClienti WHERE IDAnagrafica = 12"), 1);
}

TEST_P(PrimaNota, NodiDellaFinestraPrincipale) {
    const QDate oggi = QDate::currentDate();
    registrazione(1, oggi, "000001");
    RegoleRegistrazione fe;
    fe.causalePrimaNota = "FE";
    fe.contoPrimaNota = "1.001";
    TestaDocumento t;
    t.idDoc = 7;
    t.idAnagrafica = 12;
    t.dataDocumento = oggi;
    // The document entry of reason FE is in the table too, so the list below shows that only the
    // manual one is listed.
    RegistrazionePrimaNota::registra(form, t, "000003", fe);
    RegistroFinestre::registra("PrimeNote", [] { return new PrimeNote(objForm()); });
    RegistroFinestre::registra("SituazioneConti", [] { return new SituazioneConti(objForm()); });
    // A QPointer is used because closing windows may delete the main window while the test still
    // holds it.
    QPointer<Principale> p = new Principale();
    p->show();
    auto apriNodo = [&](const char* chiave) {
        p->TreeView1->setCurrentItem(p->Nodo(chiave));
        p->TreeView1_DblClick();
    };

    // Only the manual entry is listed; its row opens the window on it.
    apriNodo("PriNot");
    // Two rows means the heading and the single manual entry; its window then shows three rows,
    // the heading and entry 1's two lines.
    ASSERT_EQ(p->Fg1->Rows(), 2);
    EXPECT_EQ(p->Fg1->TextMatrix(1, p->Fg1->ColIndex("CodCausale")), "INC");
    p->Fg1->setRow(1);
    p->Fg1_DblClick();
    auto* f = qobject_cast<PrimeNote*>(RegistroFinestre::aperta("PrimeNote"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->ID.toInt(), 1);
    EXPECT_EQ(f->Fg1->Rows(), 3);

    // "Nuovo" from the list: the entry shown stays; pressed again while the new entry is being
    // edited, it only brings the window forward.
    p->RichiamaNUOVO();
    ASSERT_TRUE(f->inModifica());
    const QVariant nuova = f->ID;
    EXPECT_NE(nuova.toInt(), 1);
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDPrimaNota = 1"), 1);
    p->RichiamaNUOVO();
    EXPECT_EQ(f->ID, nuova);
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDPrimaNota = :id", {{"id", nuova}}), 1);
    {
        RisposteProva r({Messaggi::OK});
        premi(*f, 4);
    }

    // "Stampa" of the window and the node both open the ledger card.
    premi(*f, 6);
    EXPECT_NE(RegistroFinestre::aperta("SituazioneConti"), nullptr);
    apriNodo("SchCon");
    QWidget* scheda = RegistroFinestre::aperta("SituazioneConti");
    ASSERT_NE(scheda, nullptr);
    scheda->close();
    f->close();
    delete p.data();
}

TEST_P(PrimaNota, FinestraSchedaContabile) {
    ASSERT_TRUE(copiaModello("Rpt/Contabilita/SchedaContabile.rpt"));
    ASSERT_TRUE(copiaModello("Rpt/Contabilita/SchedaContabileConto.rpt"));
    // The entry falls on 29 February 2028, a leap day, and today is fixed at 10 February 2028, so
    // the default range is that month.
    registrazione(1, QDate(2028, 2, 29), "000001");
    SelezioneStampa::impostaOggi(QDate(2028, 2, 10));
    QPointer<SituazioneConti> w = new SituazioneConti(objForm());
    w->show();
    EXPECT_EQ(w->windowTitle(), "Scheda Contabile");
    EXPECT_EQ(w->Cal1->valore(), QDate(2028, 2, 1));
    EXPECT_EQ(w->Cal2->valore(), QDate(2028, 2, 29));
    // The first option is the customers', so the party label reads "Cliente".
    EXPECT_TRUE(w->Option1->isChecked());
    ASSERT_NE(w->Label1_4, nullptr);
    EXPECT_EQ(w->Label1_4->text(), "Cliente");

    // The party: chosen, dropped by the other option, chosen again, dropped by Backspace.
    auto* command3 = w->findChild<QPushButton*>("Command3");
    ASSERT_NE(command3, nullptr);
    scegli("IDAnagrafica", "12");
    command3->click();
    EXPECT_EQ(w->TextIDAnag->text(), "12");
    EXPECT_EQ(w->Text4->text(), "Rossi Srl");
    // Switching to suppliers drops the chosen customer from both boxes; Backspace in the name box
    // drops it as well.
    w->Option2->click();
    EXPECT_EQ(w->Label1_4->text(), "Fornitore");
    EXPECT_TRUE(w->Text4->text().isEmpty());
    EXPECT_TRUE(w->TextIDAnag->text().isEmpty());
    w->Option1->click();
    command3->click();
    EXPECT_EQ(w->Text4->text(), "Rossi Srl");
    QTest::keyClick(w->Text4, Qt::Key_Backspace);
    EXPECT_TRUE(w->Text4->text().isEmpty());
    EXPECT_TRUE(w->TextIDAnag->text().isEmpty());

    // Nothing chosen: every customer line of the month, the leap day included.
    w->ActiveBar22->Tools(6).trigger();
    EXPECT_EQ(w->ultimaStampa().formula, "{PrimaNota_Head.DataDocumento}>=#02/01/2028# AND "
                                         "{PrimaNota_Head.DataDocumento}<=#02/29/2028# AND "
                                         "{PrimaNota_Head.TipoCliFor}=1");
    EXPECT_EQ(w->ultimaStampa().criterio, "Data documento dal 01/02/2028 al 29/02/2028, per tutti i clienti");
    ASSERT_NE(Report::aperta(), nullptr);

    // A reason, then Backspace empties it.
    scegli("CodiceCausale", "INC");
    w->findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(w->Text3->text(), "Incasso da cliente");
    w->ActiveBar22->Tools(6).trigger();
    EXPECT_EQ(w->ultimaStampa().file, "\\Rpt\\Contabilita\\SchedaContabileConto.rpt");
    QTest::keyClick(w->Text2, Qt::Key_Backspace);
    EXPECT_TRUE(w->Text2->text().isEmpty());
    EXPECT_TRUE(w->Text3->text().isEmpty());
    w->close();
}

// The TEST_P cases above need an instantiation; this macro is the file's only one for PrimaNota.
MOTORI_PROVA(PrimaNota);

} // namespace
