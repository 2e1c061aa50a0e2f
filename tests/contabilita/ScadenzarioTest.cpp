/*
 * Tests for the payment schedule window on the customer side (profiloAttivo) and the supplier side
 * (profiloPassivo), for its manual instalment dialog and for its print selection, plus a pure
 * check of the print formula. The fixture seeds two parties and three generated instalments. Each
 * test opens the window with apri and drives it through premi, typed cells and the automatic
 * allocation. Results are read back from the grid, the total boxes, the captured messages and the
 * database. In these tests premi with 1 starts editing, 3 saves, 4 cancels after a confirmation
 * and 6 opens the print selection.
 */
#include "ActiveBar.h"
#include "AggiungiScadenza.h"
#include "CasellaData.h"
#include "DocumentoReport.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ProvaFinestre.h"
#include "RegoleScadenzario.h"
#include "RegistroFinestre.h"
#include "Report.h"
#include "Scadenzario.h"
#include "Sql.h"
#include "StampaScadenzario.h"
#include "VociData.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

using Tipo = Messaggi::Tipo;

// Customer 12 with an invoice (key 1) of two instalments of 100.00, due 31/01 and 28/02;
// supplier 20 with a received invoice (key 1 too: purchase keys overlap sales keys).
class Scadenzari : public ProvaFinestre {
protected:
    // FineValidita 0 is set on both parties. Instalments 1 and 2 are customer 12's, each of
    // 100,00. Instalment 3 is supplier 20's, 300,00.
    void SetUp() override {
        ProvaFinestre::SetUp();
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) VALUES "
            "(12, 'Rossi Srl', 1, 0)");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore, FineValidita) VALUES "
            "(20, 'Verdi Spa', 1, 0)");
        rata(1, 1, 12, 1, 1, "2026-01-31", 100);
        rata(2, 1, 12, 1, 2, "2026-02-28", 100);
        rata(3, 2, 20, 1, 1, "2026-03-31", 300);
    }
    void TearDown() override {
        // The modal action is cleared so a later test's dialog does not run this test's lambda.
        AggiungiScadenza::impostaAzioneModale({});
        if (Report* r = Report::aperta())
            r->close();
        // Windows registered or opened through RegistroFinestre are dropped before the deferred
        // deletes are flushed.
        RegistroFinestre::azzera();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SelezioneStampa::impostaOggi({});
        ProvaFinestre::TearDown();
    }
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // One generated instalment: due in ImportoDare on side 1, in ImportoAvere on side 2.
    void rata(int id, int tipo, int parte, int doc, int nr, const char* scadenza, double dovuto) {
        sql(QStringLiteral("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NumeroDocumento, "
                           "DataDoc, NrRata, DataScadenza, IDTipologiaPagamento, %1) VALUES (:id, :t, :p, :d, "
                           "'000001', :dd, :nr, :s, 4, :v)")
                .arg(tipo == 1 ? "ImportoDare" : "ImportoAvere"),
            {{"id", id},
             {"t", tipo},
             {"p", parte},
             {"d", doc},
             {"dd", QDate(2026, 1, 2)},
             {"nr", nr},
             {"s", QDate::fromString(QString::fromLatin1(scadenza), Qt::ISODate)},
             {"v", dovuto}});
    }
    // Truncates importo's result, so a count query gives an int; it gives -1 when no row comes
    // back.
    int quante(const QString& s, const Parametri& p = {}) { return int(importo(s, p)); }
    double importo(const QString& s, const Parametri& p = {}) {
        // Reads through a connection opened from the form's parameters, so the checks see what was
        // stored, not what the grid shows.
        QSqlQuery q = Sql::esegui(Connessioni::apri(form.parametri()), s, p);
        return q.next() ? q.value(0).toDouble() : -1;
    }
    // The window as the openers show it: the key bare or quoted.
    static void apri(Scadenzario& f, const QVariant& id) {
        // ID keeps the value as given, while the lookup gets it through chiaveAnagrafica, so
        // "'12'" and 12 both load Rossi Srl.
        f.ID = id;
        objForm().RSxModifica(&f, "SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID",
                              {{"ID", RegoleScadenzario::chiaveAnagrafica(id)}});
    }
    // Types the amount into Text5 and presses Command2, which spreads it over the open
    // instalments.
    static void automatico(Scadenzario& f, const QString& importo) {
        scrivi(f, "Text5", importo);
        f.Command2->click();
    }
    // On the customer side the settled amount lives in ImportoAvere.
    static QString saldato(Scadenzario& f, int riga) { return cella(f.Fg1, riga, "ImportoAvere"); }
};

TEST_P(Scadenzari, IncassoAutomaticoPoiRigaConTettoEDomandaOltreIlSaldo) {
    Scadenzario f(objForm(), Scadenzario::profiloAttivo());
    apri(f, "'12'");
    ASSERT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Scadenzario Clienti");
    EXPECT_EQ(f.Text1->text(), "Rossi Srl");
    // Three grid rows: the header and the two open instalments.
    EXPECT_EQ(f.Fg1->Rows(), 3);
    EXPECT_EQ(f.Text2->text(), "€ 200,00");
    EXPECT_EQ(f.Text3->text(), "€ 00,00");
    EXPECT_EQ(f.Text4->text(), "€ 200,00");
    // The key column stays hidden but is still read by cella.
    EXPECT_TRUE(f.Fg1->ColHidden(f.Fg1->ColIndex("IDScadenza")));
    EXPECT_FALSE(f.Text5->isEnabled());
    EXPECT_TRUE(f.ActiveBar21->Tools(6).isEnabled());

    premi(f, 1);
    EXPECT_FALSE(f.Check1->isEnabled());
    EXPECT_FALSE(f.Command1->isEnabled());
    // 150 fills the earlier instalment up to its 100 and puts the remaining 50 on the next one,
    // leaving a balance of 200 - 150 = 50.
    automatico(f, "150");
    EXPECT_EQ(f.Text5->text(), "€ 150,00");
    EXPECT_EQ(saldato(f, 1), "100");
    EXPECT_EQ(saldato(f, 2), "50");
    EXPECT_EQ(f.Text4->text(), "€ 50,00");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(f.Text5->text(), "");
    // A successful save refreshes the list once.
    EXPECT_EQ(aggiornamentiLista, 1);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 1"), 100);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 2"), 50);
    // Instalment 1 is now settled and hidden by default, so only the header and instalment 2
    // remain.
    ASSERT_EQ(f.Fg1->Rows(), 2) << "only the open instalment is left";
    EXPECT_EQ(cella(f.Fg1, 1, "IDScadenza"), "2");

    // 150 typed on the open row is capped at its due amount; "Annulla" puts the stored 50 back.
    premi(f, 1);
    {
        RisposteProva r;
        scriviCella(f.Fg1, 1, "ImportoAvere", "150");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Valore inserito non valido:");
        EXPECT_EQ(r.richieste[0].titolo, "Scadenzario Clienti");
    }
    // The typed 150 is cut to the row's due amount of 100.
    EXPECT_EQ(saldato(f, 1), "100");
    // A generated row's due amount cannot be edited.
    f.Fg1->setRow(1);
    f.Fg1->setCol(f.Fg1->ColIndex("ImportoDare"));
    QTest::keyClick(f.Fg1, '9');
    // No editor opens on the due column.
    EXPECT_EQ(editorAperto(f.Fg1), nullptr);
    {
        // Cancelling asks for confirmation; OK restores the stored 50.
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    EXPECT_EQ(saldato(f, 1), "50");

    // 60 over a balance of 50: the question, then OK closes the row.
    premi(f, 1);
    {
        RisposteProva r({Messaggi::OK});
        // The balance is 50, so 60 asks the question; OK allocates the whole 50.
        automatico(f, "60");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "L'importo inserito supera il valore complessivo delle rate da chiudere.\r\n"
                                         "Proseguire chiudendo tutte le rate?");
    }
    premi(f, 3);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 2"), 100);
    EXPECT_EQ(f.Fg1->Rows(), 1);
    EXPECT_EQ(f.Text4->text(), "€ 00,00");
    // Check1 shows settled instalments again: header plus instalments 1 and 2.
    f.Check1->click();
    EXPECT_EQ(f.Fg1->Rows(), 3) << "settled instalments shown on request";
}

TEST_P(Scadenzari, CentesimiENotaDiCredito) {
    sql("DELETE FROM Scadenze");
    // A 0,30 instalment and a -50 credit note instalment for customer 12.
    rata(1, 1, 12, 1, 1, "2026-01-31", 0.30);
    rata(2, 1, 12, 2, 1, "2026-02-15", -50);
    Scadenzario f(objForm(), Scadenzario::profiloAttivo());
    apri(f, 12);
    // 0,10 and 0,20 are saved in two rounds. The credit note puts the balance at -49,70, below
    // each amount, so each round asks and is answered OK.
    for (const char* parte : {"0,10", "0,20"}) {
        premi(f, 1);
        RisposteProva r({Messaggi::OK}); // the credit note brings the balance below the amount
        automatico(f, parte);
        premi(f, 3);
        EXPECT_FALSE(f.inModifica());
    }
    // The two saved parts must settle the 0,30 exactly, with no leftover cent.
    EXPECT_EQ(quante("SELECT COUNT(*) FROM Scadenze WHERE ImportoDare <> ImportoAvere AND IDScadenza = 1"), 0)
        << "settled exactly";
    // Only the header and the credit note row remain open.
    ASSERT_EQ(f.Fg1->Rows(), 2);

    premi(f, 1);
    scriviCella(f.Fg1, 1, "ImportoAvere", "20");
    // On a credit note row a positive 20 takes the due amount's sign.
    EXPECT_EQ(saldato(f, 1), "-20");
    {
        RisposteProva r;
        // -60 is beyond the credit note's -50, so it is refused with one message and cut to -50.
        scriviCella(f.Fg1, 1, "ImportoAvere", "-60");
        EXPECT_EQ(r.richieste.size(), 1);
    }
    EXPECT_EQ(saldato(f, 1), "-50");
    scriviCella(f.Fg1, 1, "ImportoAvere", "20");
    premi(f, 3);
    // The last value typed, 20, is stored as -20.
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 2"), -20);
}

// A collection or payment below zero is refused on both sides, typed in "Importo da chiudere" or
// as a row's settled amount; nothing is allocated or stored. Only a credit note's instalment
// (due below zero) settles a negative amount.
TEST_P(Scadenzari, ImportoNegativoRifiutatoInEntrambiGliScadenzari) {
    // A supplier credit note of -80 due 30/04, listed after instalment 3.
    rata(4, 2, 20, 2, 1, "2026-04-30", -80);
    struct Caso {
        const Scadenzario::Profilo& profilo;
        int parte;
        const char* saldato;
        int rata;        // the first row's instalment, due 100 or 300
        int notaCredito; // an instalment due below zero (0: none)
    };
    for (const Caso& c : {Caso{Scadenzario::profiloAttivo(), 12, "ImportoAvere", 1, 0},
                          Caso{Scadenzario::profiloPassivo(), 20, "ImportoDare", 3, 4}}) {
        SCOPED_TRACE(c.profilo.nome.toStdString());
        Scadenzario f(objForm(), c.profilo);
        apri(f, c.parte);
        premi(f, 1);
        // The balance and the first row are read after entering edit mode, so each refusal can be
        // compared with them.
        const QString saldo = f.Text4->text();
        const QString prima = cella(f.Fg1, 1, c.saldato);
        // Two negative amounts and one too large: each gets one message, and Text5, the row and
        // the balance stay as they were.
        for (const char* importo : {"-50", "-0,01", "99999999999999999"}) {
            SCOPED_TRACE(importo);
            RisposteProva r;
            automatico(f, importo);
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].titolo, c.profilo.caption);
            EXPECT_TRUE(r.richieste[0].intestazione == "Valore inserito non valido:" ||
                        r.richieste[0].intestazione == "Valore non valido");
            EXPECT_EQ(f.Text5->text(), "");
            EXPECT_EQ(cella(f.Fg1, 1, c.saldato), prima);
            EXPECT_EQ(f.Text4->text(), saldo);
        }
        {
            RisposteProva r;
            // The row cell refuses -50 on a positive instalment with its own message and leaves no
            // editor open.
            scriviCella(f.Fg1, 1, c.saldato, "-50");
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].testo,
                      "Non è possibile inserire un importo in chiusura negativo su una rata positiva.");
        }
        EXPECT_EQ(cella(f.Fg1, 1, c.saldato), prima);
        EXPECT_FALSE(f.Fg1->inModifica());
        // A credit note's instalment takes the sign of its due amount.
        if (c.notaCredito) {
            // The credit note is the last row, found by its key; a positive 30 becomes -30 there.
            const int riga = f.Fg1->Rows() - 1;
            ASSERT_EQ(cella(f.Fg1, riga, "IDScadenza"), QString::number(c.notaCredito));
            scriviCella(f.Fg1, riga, c.saldato, "30");
            EXPECT_EQ(cella(f.Fg1, riga, c.saldato), "-30");
        }
        premi(f, 3);
        EXPECT_FALSE(f.inModifica());
        // The refused amounts left the first instalment unsettled in the database.
        EXPECT_DOUBLE_EQ(
            importo(QString("SELECT %1 FROM Scadenze WHERE IDScadenza = %2").arg(c.saldato).arg(c.rata)), 0);
        if (c.notaCredito)
            EXPECT_DOUBLE_EQ(importo(QString("SELECT %1 FROM Scadenze WHERE IDScadenza = %2")
                                         .arg(c.saldato)
                                         .arg(c.notaCredito)),
                             -30);
    }
}

TEST_P(Scadenzari, ImportiInCentesimiECelleLetteIntereSuEntrambiILati) {
    rata(4, 1, 12, 2, 1, "2026-03-31", 36.6);
    rata(5, 2, 20, 2, 1, "2026-04-30", 1250.5);
    struct Caso {
        const Scadenzario::Profilo& profilo;
        int parte;
        const char* dovuto;
        const char* saldato;
        const char* ultimo; // the last row's due amount as shown, and as the cell holds it
        const char* valore;
    };
    for (const Caso& c : {Caso{Scadenzario::profiloAttivo(), 12, "ImportoDare", "ImportoAvere", "36,60", "36,6"},
                          Caso{Scadenzario::profiloPassivo(), 20, "ImportoAvere", "ImportoDare", "1250,50", "1250,5"}}) {
        SCOPED_TRACE(c.profilo.nome.toStdString());
        Scadenzario f(objForm(), c.profilo);
        apri(f, c.parte);
        FlexGrid* g = f.Fg1;
        // The last grid row is Rows() - 1, because row 0 is the header.
        const int ultima = g->Rows() - 1;
        const auto mostrato = [g](int r, const char* colonna) {
            // Grid row r is model row r - 1, because the grid's row 0 is the header.
            return g->model()->index(r - 1, g->ColIndex(colonna)).data().toString();
        };
        // Every cell shown (dates, payment types by name, amounts) is read whole.
        const auto intere = [g] {
            for (int r = 1; r < g->Rows(); ++r)
                for (int k = 0; k < g->Cols(); ++k)
                    if (!g->ColHidden(k))
                        EXPECT_TRUE(cellaIntera(g, r, k)) << r << " " << g->TextMatrix(0, k).toStdString() << " "
                                                          << g->model()->index(r - 1, k).data().toString().toStdString();
        };
        // Customer 12's last row is instalment 4 (36,6). Supplier 20's last row is instalment 5
        // (1250,5), after instalment 3.
        EXPECT_EQ(mostrato(ultima, c.dovuto), c.ultimo);
        EXPECT_EQ(mostrato(1, c.saldato), "0,00");
        EXPECT_EQ(mostrato(1, "TipoPagamento"), "Ricevuta bancaria");
        // The cell keeps 36,6 while the display shows two decimals.
        EXPECT_EQ(cella(g, ultima, c.dovuto), c.valore) << "the cell keeps its value";
        intere();

        premi(f, 1);
        // 12,5 is shown as 12,50; the cells are then checked again for being read whole.
        scriviCella(g, 1, c.saldato, "12,5");
        EXPECT_EQ(mostrato(1, c.saldato), "12,50");
        intere();
        // The confirmation is answered OK so the edit is cancelled before the next case.
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
}

TEST_P(Scadenzari, ScadenzaManualeDelFornitore) {
    Scadenzario f(objForm(), Scadenzario::profiloPassivo());
    apri(f, "'20'");
    EXPECT_EQ(f.windowTitle(), "Scadenzario Fornitori");
    EXPECT_EQ(f.Text4->text(), "€ 300,00");

    RisposteProva r;
    // The lambda runs when the dialog opens modally. r also collects the messages that come after
    // it closes.
    AggiungiScadenza::impostaAzioneModale([&](AggiungiScadenza& w) {
        EXPECT_EQ(w.TipoScadenzario, "Passivo");
        EXPECT_EQ(w.Combo1->currentText(), "Contanti");
        // Confirming with the fields empty lists all three missing values in one message and keeps
        // the dialog open.
        w.Command1->click();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione,
                  "Non è possibile inserire la nuova scadenza a causa dei seguenti motivi:");
        EXPECT_EQ(r.richieste[0].testo, "Necessario il Numero documento\r\nNecessario il Numero rata\r\n"
                                        "Necessario un valore diverso da 0 in Importo Avere\r\n");
        EXPECT_TRUE(w.isVisible());
        scrivi(w, "Text5", "F-77");
        // A letter is not accepted in Nr Rata.
        scrivi(w, "Text4", "x");
        EXPECT_EQ(w.Text4->text(), "");
        scrivi(w, "Text4", "1");
        // Cal1 is the due date and Cal2 the document date, as the next test's stored dates show.
        w.Cal1->impostaValore(QDate(2026, 6, 30));
        w.Cal2->impostaValore(QDate(2026, 5, 31));
        scrivi(w, "Text2", "250");
        EXPECT_EQ(w.Text2->text(), "€ 250,00");
        w.Command1->click();
        EXPECT_FALSE(w.isVisible());
    });
    f.ActiveBar22->Tools(0).trigger();
    // The second message confirms the insertion once the dialog has closed.
    ASSERT_EQ(r.richieste.size(), 2);
    EXPECT_EQ(r.richieste[1].testo, "La scadenza manuale è stata inserita correttamente");
    EXPECT_EQ(r.richieste[1].titolo, "Aggiungi scadenza");

    // The manual instalment has no document key, TipoRata 3, and its amount in ImportoAvere on the
    // supplier side.
    const QString manuale = "SELECT COUNT(*) FROM Scadenze WHERE IDScadenza > 3 AND TipoAnagrafica = 2 AND "
                            "IDAnagrafica = 20 AND IDDoc IS NULL AND ImportoAvere = 250 AND ImportoDare = 0 AND "
                            "TipoRata = 3 AND NrRata = 1 AND NumeroDocumento = 'F-77' AND "
                            "IDTipologiaPagamento = 1";
    EXPECT_EQ(quante(manuale), 1);
    ASSERT_EQ(f.Fg1->Rows(), 3);
    // The manual row is found by TipoRata rather than by position. The other row is 3 - riga,
    // since the grid holds rows 1 and 2.
    const int riga = cella(f.Fg1, 1, "TipoRata") == "3" ? 1 : 2;
    EXPECT_EQ(f.Fg1->CellBackColor(riga, f.Fg1->ColIndex("Scadenza")), QColor(192, 255, 255));
    EXPECT_NE(f.Fg1->CellBackColor(3 - riga, f.Fg1->ColIndex("Scadenza")), QColor(192, 255, 255));
    // The balance becomes 300 + 250 = 550.
    EXPECT_EQ(f.Text4->text(), "€ 550,00");

    // "Elimina" on the generated row refuses; on the manual row it deletes at once.
    f.Fg1->setRow(3 - riga);
    f.ActiveBar22->Tools(1).trigger();
    ASSERT_EQ(r.richieste.size(), 3);
    EXPECT_EQ(r.richieste[2].intestazione, "Non è possibile eliminare la scadenza:");
    EXPECT_EQ(quante("SELECT COUNT(*) FROM Scadenze WHERE TipoAnagrafica = 2"), 2);
    f.Fg1->setRow(riga);
    f.ActiveBar22->Tools(1).trigger();
    // Deleting the manual row shows no new message; the count stays at three.
    EXPECT_EQ(r.richieste.size(), 3);
    EXPECT_EQ(quante("SELECT COUNT(*) FROM Scadenze WHERE TipoAnagrafica = 2"), 1);
    EXPECT_EQ(f.Fg1->Rows(), 2);
}

// The manual instalment's two dates take what is typed, every way a user types it, and are
// stored exactly; a "Nr Rata" or an amount that does not fit its column, or a date left empty,
// is refused with a message and nothing is stored.
TEST_P(Scadenzari, ScadenzaManualeDateENumeriComeDigitati) {
    Scadenzario f(objForm(), Scadenzario::profiloAttivo());
    apri(f, "'12'");
    const QString manuali = "SELECT COUNT(*) FROM Scadenze WHERE TipoRata = 3";
    // Set inside the lambda and checked after trigger, since the dialog has closed by then.
    bool confermata = false;
    AggiungiScadenza::impostaAzioneModale([&](AggiungiScadenza& w) {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // VociData::prova runs the shared date-entry checks on each box, given its neighbours and
        // the dialog title. The last argument is the date the box is left on: the stored DataDoc
        // 2026-04-30 comes from Cal2's run.
        VociData::prova(w.Cal1, w.Text4, w.Cal2, "Aggiungi scadenza", QDate(2026, 5, 15));
        VociData::prova(w.Cal2, w.Cal1, w.Combo1, "Aggiungi scadenza", QDate(2026, 4, 30));
        // An ASSERT failure returns only from the lambda; this stops it if the date checks failed.
        ASSERT_FALSE(testing::Test::HasFailure());

        scrivi(w, "Text5", "F-9");
        // 99999999999 is above the int range, yet the box keeps it; the limit is checked only on
        // confirmation.
        scrivi(w, "Text4", "99999999999");
        EXPECT_EQ(w.Text4->text(), "99999999999") << "digits stay as typed";
        {
            RisposteProva r;
            scrivi(w, "Text1", "150");
            // The too-large amount is refused with a message and the box keeps the previous 150.
            scrivi(w, "Text1", "99999999999999999");
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].intestazione, "Valore non valido");
            EXPECT_TRUE(r.richieste[0].testo.startsWith("Il numero 99999999999999999 non può essere inserito"))
                << r.richieste[0].testo.toStdString();
            EXPECT_EQ(r.richieste[0].titolo, "Aggiungi scadenza");
            EXPECT_EQ(w.Text1->text(), "€ 150,00") << "the box keeps its value";
            // "1e999" is not read as a number, so it becomes 0 with no message.
            scrivi(w, "Text2", "1e999");
            EXPECT_EQ(w.Text2->text(), "€ 00,00") << "what is no number becomes 0";
            EXPECT_EQ(r.richieste.size(), 1);
        }
        // The due date emptied.
        QTest::mouseClick(w.Cal1, Qt::LeftButton);
        QTest::keyClick(w.Cal1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.Cal1, Qt::Key_Backspace);
        QTest::keyClick(w.Cal1, Qt::Key_Tab);
        EXPECT_TRUE(w.Cal1->vuota());
        {
            RisposteProva r;
            // Both problems are reported together: Nr Rata above 2147483647 and the empty due
            // date.
            w.Command1->click();
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].testo,
                      "Numero rata troppo grande (al massimo 2147483647)\r\nNecessaria la Data scadenza\r\n");
        }
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(quante(manuali), 0) << "nothing stored";

        scrivi(w, "Text4", "2");
        QTest::mouseClick(w.Cal1, Qt::LeftButton);
        // Typed as day/month/year, "5/3/2027" is stored as 2027-03-05.
        QTest::keyClicks(w.Cal1, "5/3/2027");
        QTest::keyClick(w.Cal1, Qt::Key_Tab);
        RisposteProva r;
        w.Command1->click();
        confermata = !w.isVisible();
    });
    f.ActiveBar22->Tools(0).trigger();
    EXPECT_TRUE(confermata);
    EXPECT_EQ(quante(manuali), 1);
    EXPECT_EQ(valore("SELECT DataScadenza FROM Scadenze WHERE TipoRata = 3"), "2027-03-05");
    EXPECT_EQ(valore("SELECT DataDoc FROM Scadenze WHERE TipoRata = 3"), "2026-04-30");
    EXPECT_EQ(valore("SELECT NrRata FROM Scadenze WHERE TipoRata = 3"), "2");
    // On the customer side the manual amount goes into ImportoDare.
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoDare FROM Scadenze WHERE TipoRata = 3"), 150);
}

TEST_P(Scadenzari, IncassoDiUnAltraPostazioneRifiutaIlSalvataggio) {
    Scadenzario f(objForm(), Scadenzario::profiloAttivo());
    apri(f, 12);
    premi(f, 1);
    // 30 is allocated to instalment 1 but not saved.
    automatico(f, "30");
    EXPECT_EQ(saldato(f, 1), "30");

    // Meanwhile a second workstation records a collection on the same instalment.
    QN7Form altra;
    // A second connection named "P2" changes the same instalment to 40 before the save.
    altra.impostaParametri(db->altraPostazione("P2"));
    altra.EseguiQuery("UPDATE Scadenze SET ImportoAvere = 40 WHERE IDScadenza = 1");

    RisposteProva r;
    premi(f, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    // The save is refused with the concurrency message: the edit, the typed 30 and the other
    // workstation's 40 all stay, and the list is not refreshed.
    EXPECT_EQ(r.richieste[0].testo, Scadenzario::messaggioConcorrenza());
    EXPECT_TRUE(f.inModifica()) << "the window keeps edit mode";
    EXPECT_EQ(saldato(f, 1), "30") << "and what was typed";
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 1"), 40);
    EXPECT_EQ(aggiornamentiLista, 0);
}

TEST_P(Scadenzari, SalvataggioFallitoTieneLaModificaEIlDigitato) {
    Scadenzario f(objForm(), Scadenzario::profiloAttivo());
    apri(f, 12);
    premi(f, 1);
    automatico(f, "150");
    // Every UPDATE on Scadenze now fails, so the save cannot store anything.
    rifiuta("Scadenze", "UPDATE");
    {
        RisposteProva r;
        premi(f, 3);
        EXPECT_FALSE(r.richieste.isEmpty()) << "the failure is reported";
    }
    EXPECT_TRUE(f.inModifica());
    // The allocation of 100 and 50 and the balance of 50 survive the failure for a later attempt.
    EXPECT_EQ(saldato(f, 1), "100");
    EXPECT_EQ(saldato(f, 2), "50");
    EXPECT_EQ(f.Text4->text(), "€ 50,00");
    EXPECT_DOUBLE_EQ(importo("SELECT SUM(ImportoAvere) FROM Scadenze WHERE TipoAnagrafica = 1"), 0);
    EXPECT_EQ(aggiornamentiLista, 0);

    // Lifting the refusal lets the same save store 100 + 50 = 150.
    rifiuta("Scadenze", "UPDATE", false);
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_DOUBLE_EQ(importo("SELECT SUM(ImportoAvere) FROM Scadenze WHERE TipoAnagrafica = 1"), 150);
}

// The print opened from a schedule: its selections, formula and criterion, and the rows the
// report then holds (an agent's documents only; a manual instalment has no document).
TEST_P(Scadenzari, StampaDalloScadenzario) {
    ASSERT_TRUE(copiaModello("Rpt/Contabilita/Scadenzario.rpt"));
    // The factory is registered so that premi with 6 opens a StampaScadenzario that the test can
    // fetch by name.
    RegistroFinestre::registra("StampaScadenzario", [] { return new StampaScadenzario(objForm()); });
    SelezioneStampa::impostaOggi({2026, 5, 15});
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Agente, FineValidita) VALUES "
        "(5, 'Agente Cinque', 1, 0)");
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) VALUES "
        "(13, 'Bianchi Snc', 1, 0)");
    // Instalment 4 belongs to customer 13 on document 2 (no agent). Instalment 5 belongs to
    // customer 12 on document 3 (agent 5). Instalment 6 is customer 12's manual one, with no
    // document.
    rata(4, 1, 13, 2, 1, "2026-05-20", 70);
    rata(5, 1, 12, 3, 1, "2026-05-25", 40);
    sql("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, NumeroDocumento, NrRata, DataScadenza, "
        "ImportoDare, TipoRata) VALUES (6, 1, 12, 'M-1', 1, :s, 25, 3)",
        {{"s", QDate(2026, 5, 30)}});
    // Sales documents 1 and 3 carry agent 5 in their footers.
    sql("INSERT INTO VEN_Footer (IDDoc, IDAgente) VALUES (1, 5)");
    sql("INSERT INTO VEN_Footer (IDDoc, IDAgente) VALUES (3, 5)");
    // The received invoice of supplier 20 has key 1 too: the agent of sale 1 is not its own.

    Scadenzario sc(objForm(), Scadenzario::profiloAttivo());
    apri(sc, "'12'");
    premi(sc, 6);
    auto* f = qobject_cast<StampaScadenzario*>(RegistroFinestre::aperta("StampaScadenzario"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Selezione stampa Scadenzario Clienti");
    EXPECT_EQ(f->Label1->text(), "Cliente");
    EXPECT_EQ(f->Check1->text(), "Tutti i clienti");
    EXPECT_EQ(f->Text1->text(), "Rossi Srl");
    EXPECT_FALSE(f->Check1->isChecked());
    EXPECT_TRUE(f->Text2->isEnabled());
    EXPECT_EQ(f->Cal1->valore(), QDate(2026, 5, 15));
    // The default range runs from today, 15/05/2026, to one month later.
    EXPECT_EQ(f->Cal2->valore(), QDate(2026, 6, 15));

    const auto anteprima = [&f] { emit f->ActiveBar22->ToolClick(&f->ActiveBar22->Tools(6)); };
    anteprima();
    EXPECT_EQ(f->ultimaStampa().file, "\\Rpt\\Contabilita\\Scadenzario.rpt");
    EXPECT_EQ(f->ultimaStampa().titolo, "Stampa Scadenzario Clienti");
    EXPECT_EQ(f->ultimaStampa().formula,
              "{TAB_Anagrafiche.IDAnagrafica}=12 AND {Scadenze.DataScadenza}>=#05/15/2026# AND "
              "{Scadenze.DataScadenza}<=#06/15/2026# AND {Scadenze.TipoAnagrafica}=1");
    EXPECT_EQ(f->ultimaStampa().criterio, "Data scadenza dal 15/05/2026 al 15/06/2026 - Agente: ");
    ASSERT_NE(Report::aperta(), nullptr);
    ASSERT_NE(Report::aperta()->documento(), nullptr);
    // Instalments 1 and 2 fall before 15/05 and instalment 4 is another customer's, so only 5 and
    // 6 remain.
    EXPECT_EQ(Report::aperta()->documento()->numeroRighe(), 2) << "instalments 5 and 6 of customer 12";

    // Open only: from 1 January 2000, the open condition; closed only clears it and goes back.
    f->Check2->setChecked(true);
    // Open only moves the start back to 01/01/2000 and adds the open condition, so instalments 1,
    // 2, 5 and 6 are included.
    EXPECT_EQ(f->Cal1->valore(), QDate(2000, 1, 1));
    anteprima();
    EXPECT_TRUE(f->ultimaStampa().formula.contains(
        "{Scadenze.DataScadenza}>=#01/01/2000# AND {Scadenze.DataScadenza}<=#06/15/2026# AND "
        "{Scadenze.ImportoDare}<>{Scadenze.ImportoAvere}"));
    EXPECT_EQ(Report::aperta()->documento()->numeroRighe(), 4);
    // Closed only unchecks open only and brings the start back to today.
    f->Check3->setChecked(true);
    EXPECT_FALSE(f->Check2->isChecked());
    EXPECT_EQ(f->Cal1->valore(), QDate(2026, 5, 15));
    anteprima();
    EXPECT_TRUE(f->ultimaStampa().formula.contains("{Scadenze.ImportoDare}={Scadenze.ImportoAvere}"));
    f->Check3->setChecked(false);

    // Every customer, agent 5: the instalments of the agent's invoices, never the manual one.
    f->Check1->setChecked(true);
    // Every customer empties the party name and drops the party condition from the formula.
    EXPECT_EQ(f->Text1->text(), "");
    f->Check2->setChecked(true);
    f->TextIDAg->setText("5");
    EXPECT_EQ(f->Text2->text(), "Agente Cinque");
    anteprima();
    EXPECT_FALSE(f->ultimaStampa().formula.contains("IDAnagrafica"));
    EXPECT_TRUE(f->ultimaStampa().formula.endsWith(" AND {Scadenze.TipoAnagrafica}=1 AND {VEN_Footer.IDAgente}=5"));
    EXPECT_TRUE(f->ultimaStampa().criterio.endsWith(" - Agente: Agente Cinque"));
    // Open instalments of agent 5's documents: 1 and 2 on document 1 and 5 on document 3.
    // Instalment 4 has no agent, and 6 has no document.
    EXPECT_EQ(Report::aperta()->documento()->numeroRighe(), 3) << "instalments 1, 2 and 5";
    // Clearing the agent's name also clears its key.
    QTest::keyClick(f->Text2, Qt::Key_Backspace);
    EXPECT_EQ(f->TextIDAg->text(), "");

    // Neither "Tutti" nor a party: a message, nothing printed.
    f->Check1->setChecked(false);
    {
        RisposteProva r;
        anteprima();
        ASSERT_EQ(r.richieste.size(), 1);
        // The party name is empty once "every customer" is unchecked, so the preview stops with
        // this message.
        EXPECT_EQ(r.richieste[0].testo, "Selezionare il cliente");
    }

    // The supplier side: no agent, ever.
    Scadenzario sp(objForm(), Scadenzario::profiloPassivo());
    apri(sp, 20);
    premi(sp, 6);
    f = qobject_cast<StampaScadenzario*>(RegistroFinestre::aperta("StampaScadenzario"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Selezione stampa Scadenzario Fornitori");
    EXPECT_EQ(f->Text1->text(), "Verdi Spa");
    // The agent box is disabled on the supplier side; the key typed below leaves no agent
    // condition or criterion.
    EXPECT_FALSE(f->Text2->isEnabled());
    EXPECT_FALSE(f->Check2->isChecked());
    f->Check2->setChecked(true);
    f->TextIDAg->setText("5");
    anteprima();
    EXPECT_EQ(f->ultimaStampa().titolo, "Stampa Scadenzario Fornitori");
    EXPECT_TRUE(f->ultimaStampa().formula.endsWith("{Scadenze.ImportoDare}<>{Scadenze.ImportoAvere} AND "
                                                   "{Scadenze.TipoAnagrafica}=2"));
    EXPECT_EQ(f->ultimaStampa().criterio, "Data scadenza dal 01/01/2000 al 15/06/2026");
    // With open only from 01/01/2000, only instalment 3 remains.
    EXPECT_EQ(Report::aperta()->documento()->numeroRighe(), 1);
    sp.close();
    // Closing the schedule also closes the print window it opened.
    EXPECT_EQ(RegistroFinestre::aperta("StampaScadenzario"), nullptr) << "closing the schedule closes its print";
}

TEST(FormulaScadenzario, DicembreEChiaviTraApici) {
    FormulaScadenzario::Selezione s;
    s.idParte = "'12'";
    s.dal = s.al = QDate(2026, 12, 3);
    // The quoted key '12' appears bare, and a December date is written month first, as
    // #12/03/2026#.
    EXPECT_EQ(FormulaScadenzario::stampa(s).formula,
              "{TAB_Anagrafiche.IDAnagrafica}=12 AND {Scadenze.DataScadenza}>=#12/03/2026# AND "
              "{Scadenze.DataScadenza}<=#12/03/2026# AND {Scadenze.TipoAnagrafica}=1");
    EXPECT_EQ(SelezioneStampa::giornoNelMese(QDate(2026, 12, 3), 13), QDate(2026, 12, 3));
    s.tipo = 3;
    // A selection with tipo 3 gives no layout file.
    EXPECT_TRUE(FormulaScadenzario::stampa(s).file.isEmpty());
}

MOTORI_PROVA(Scadenzari);

} // namespace
