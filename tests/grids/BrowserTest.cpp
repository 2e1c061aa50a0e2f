/*
 * Tests of Browser, the look-up list: prepara gives it a query, its parameters and column
 * headings, and LoadTable runs the query, shows the list and, on a choice, writes the named column
 * of the current row into a target widget. Browser::impostaAzioneModale installs a static hook
 * that drives the list in place of the user, so each test sets one before LoadTable and TearDown
 * clears it. The fixture stores three customers and counts how often the target line edit changes,
 * to tell whether a choice reached it.
 */
#include "AmbienteProva.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "QN7Tab.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// Prints QString values as quoted text in gtest failure messages, such as the << c.nome and
// toStdString() output below.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class Ricerca : public ProvaDatabase {
protected:
    void SetUp() override {
        ProvaDatabase::SetUp();
        // The list-loading object reads from the test database only once it has that database's
        // parameters.
        objTab().impostaParametri(db->parametri());
        // Inserted out of name order so the query's ORDER BY shows itself: Bianchi (3) is row 1,
        // Rossi (1) row 2, Verdi (2) row 3.
        for (const auto& [id, nome, citta] :
             {std::tuple{3, "Bianchi", "Roma"}, std::tuple{1, "Rossi", "Milano"},
              std::tuple{2, "Verdi", "Napoli"}})
            form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Citta, Cliente) "
                             "VALUES (:id, :n, :c, 1)",
                             {{"id", id}, {"n", nome}, {"c", citta}});
        // Set before the handler is connected, so this text does not count as a change.
        destinazione.setText("prima");
        QObject::connect(&destinazione, &QLineEdit::textChanged, [this] { ++cambi; });
    }
    void TearDown() override {
        // The hook is static and would otherwise drive the next test's Browser too.
        Browser::impostaAzioneModale({});
        ProvaDatabase::TearDown();
    }

    // Every stored row has Cliente = 1, so cliente = 0 gives an empty list with only the heading
    // row.
    void prepara(Browser& b, int cliente = 1) {
        b.TABFormSQL = "SELECT RagioneSociale, Citta, IDAnagrafica FROM TAB_Anagrafiche WHERE Cliente = :c "
                       "ORDER BY RagioneSociale";
        b.TABFormParametri = {{"c", cliente}};
        b.TABColsFormName = "RagioneSociale,Città,IDAnagrafica";
    }

    // Grid rows count the heading as row 0, so row 1 is model row 0.
    static QPoint cella(FlexGrid* g, int riga, int col) {
        return g->visualRect(g->model()->index(riga - 1, col)).center();
    }

    QLineEdit destinazione;
    int cambi = 0;
};

TEST_P(Ricerca, InvioEDoppioClicScelgonoAlloStessoModo) {
    for (const bool doppioClic : {false, true}) {
        destinazione.setText("prima");
        cambi = 0;
        Browser b;
        prepara(b);
        bool aperta = false;
        Browser::impostaAzioneModale([&](Browser& w) {
            aperta = w.isVisible();
            EXPECT_EQ(w.windowTitle(), "Anagrafica Clienti");
            EXPECT_EQ(w.Fg1->TextMatrix(0, 1), "Città");
            EXPECT_TRUE(w.Fg1->CellFontBold(0, 1));
            // Down from row 1 reaches Rossi, whose IDAnagrafica is 1: the "1" expected in the
            // target.
            QTest::keyClick(w.Fg1, Qt::Key_Down); // the user moves to the second row: Rossi
            if (doppioClic)
                QTest::mouseDClick(w.Fg1->viewport(), Qt::LeftButton, {}, cella(w.Fg1, 2, 0));
            else
                QTest::keyClick(w.Fg1, Qt::Key_Return);
            EXPECT_FALSE(w.isVisible()) << "the choice closes the list";
        });
        // The key is given in lower case and still matches the IDAnagrafica column.
        b.LoadTable("Anagrafica Clienti", &destinazione, "idanagrafica");
        EXPECT_TRUE(aperta);
        EXPECT_EQ(destinazione.text(), "1") << (doppioClic ? "double click" : "Enter");
        // A single change shows the target was written once, with no clearing before the new
        // value.
        EXPECT_EQ(cambi, 1); // the target's change handler ran
        EXPECT_EQ(b.result(), QDialog::Accepted);
    }
}

TEST_P(Ricerca, ChiusuraSenzaSceltaEListaVuotaLascianoIlTesto) {
    struct Caso {
        const char* nome;
        int cliente;
        std::function<void(Browser&)> azione;
    };
    const std::vector<Caso> casi{
        {"close box", 1, [](Browser& w) { w.close(); }},
        {"Escape", 1, [](Browser& w) { QTest::keyClick(w.Fg1, Qt::Key_Escape); }},
        {"left open", 1, [](Browser&) {}},
        {"empty list, double click", 0,
         [](Browser& w) {
             // One row is the heading alone, so the double click lands on no record.
             EXPECT_EQ(w.Fg1->Rows(), 1);
             EXPECT_EQ(w.Fg1->TextMatrix(0, 0), "RagioneSociale");
             QTest::mouseDClick(w.Fg1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
             EXPECT_FALSE(w.isVisible());
         }},
    };
    for (const Caso& c : casi) {
        Browser b;
        prepara(b, c.cliente);
        Browser::impostaAzioneModale(c.azione);
        b.LoadTable("Anagrafica Clienti", &destinazione, "IDAnagrafica");
        EXPECT_FALSE(b.isVisible()) << c.nome;
        EXPECT_EQ(destinazione.text(), "prima") << c.nome;
        EXPECT_EQ(cambi, 0) << c.nome;
    }
}

// With a grid as target the value goes into its current cell (row 2, column 1) and no edit signal
// fires: eventi stays 0 while row 1 stays empty. Enter without moving chooses the first row,
// Bianchi.
TEST_P(Ricerca, DestinazioneCellaDiGrigliaSenzaEventi) {
    QWidget finestra;
    FlexGrid righe(&finestra);
    righe.setCols(3);
    righe.setRows(4);
    righe.setEditable(FlexGrid::flexEDKbdMouse);
    righe.setRow(2);
    righe.setCol(1);
    int eventi = 0;
    QObject::connect(&righe, &FlexGrid::AfterEdit, [&](int, int) { ++eventi; });
    QObject::connect(&righe, &FlexGrid::ValidateEdit, [&](int, int, bool&) { ++eventi; });

    Browser b;
    prepara(b);
    Browser::impostaAzioneModale([](Browser& w) { QTest::keyClick(w.Fg1, Qt::Key_Return); });
    b.LoadTable("Anagrafiche", &righe, "RagioneSociale");
    EXPECT_EQ(righe.TextMatrix(2, 1), "Bianchi");
    EXPECT_EQ(righe.TextMatrix(1, 1), "");
    EXPECT_EQ(eventi, 0);
}

// Tools(1) switches the alternate row colour to green and back, so two presses restore the first
// colour even with Tools(0) pressed between.
TEST_P(Ricerca, FacilitaDueVolteRipristinaIColori) {
    Browser b;
    prepara(b);
    Browser::impostaAzioneModale([](Browser& w) {
        const uint primo = w.Fg1->BackColorAlternate();
        w.ActiveBar22->Tools(1).trigger();
        EXPECT_EQ(w.Fg1->BackColorAlternate(), FlexGrid::ColoreVerde);
        w.ActiveBar22->Tools(0).trigger(); // "A-Z" does nothing of its own
        w.ActiveBar22->Tools(1).trigger();
        EXPECT_EQ(w.Fg1->BackColorAlternate(), primo);
        EXPECT_TRUE(w.isVisible());
    });
    b.LoadTable("Anagrafica Clienti", &destinazione, "IDAnagrafica");
}

TEST_P(Ricerca, ErroriSegnalatiDallaFinestra) {
    // Collects every message of both blocks, so the count reads 1 after the first and 2 after the
    // second.
    RisposteProva risposte;
    // A key that is not among the columns fails at the choice; the list stays open.
    {
        Browser b;
        prepara(b);
        bool apertaDopo = false;
        Browser::impostaAzioneModale([&](Browser& w) {
            QTest::keyClick(w.Fg1, Qt::Key_Return);
            apertaDopo = w.isVisible();
        });
        b.LoadTable("Anagrafica Clienti", &destinazione, "Manca");
        EXPECT_TRUE(apertaDopo);
        EXPECT_EQ(destinazione.text(), "prima");
    }
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].titolo, "Browser");
    EXPECT_EQ(risposte.richieste[0].intestazione, "Si è verificato il seguente errore:");
    EXPECT_TRUE(risposte.richieste[0].testo.endsWith("in procedure Fg1_KeyPress line: 0 of Form Browser"))
        << risposte.richieste[0].testo.toStdString();

    // A query the database refuses is reported by LoadTable and the window is not shown.
    {
        Browser b;
        // No prepara here: the table does not exist, so the query fails before any window appears.
        b.TABFormSQL = "SELECT Niente FROM TabellaInesistente";
        b.TABColsFormName = "Niente";
        bool mostrata = false;
        Browser::impostaAzioneModale([&](Browser&) { mostrata = true; });
        b.LoadTable("Anagrafica Clienti", &destinazione, "Niente");
        EXPECT_FALSE(mostrata);
    }
    ASSERT_EQ(risposte.richieste.size(), 2);
    EXPECT_TRUE(risposte.richieste[1].testo.contains("in procedure LoadTable line: 0 of Form Browser"));
}

TEST_P(Ricerca, FinestraModaleVera) {
    // No hook: the real modal loop, driven by a key press once the window is up.
    Browser b;
    prepara(b);
    // A zero timer runs only once the dialog's own event loop has started, so the active modal
    // widget is the list.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<Browser*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w->Fg1, Qt::Key_Return);
    });
    // Rejects the dialog after ten seconds so a key press that never arrives ends LoadTable
    // instead of blocking the run.
    QTimer sicurezza;
    sicurezza.setSingleShot(true);
    QObject::connect(&sicurezza, &QTimer::timeout, &b, &QDialog::reject);
    sicurezza.start(10000);
    b.LoadTable("Anagrafica Clienti", &destinazione, "RagioneSociale");
    // Enter on the first row chooses Bianchi, whose RagioneSociale is the column asked for.
    EXPECT_EQ(destinazione.text(), "Bianchi");
}

MOTORI_PROVA(Ricerca);

} // namespace
