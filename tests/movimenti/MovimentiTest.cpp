/*
 * Drives the stock movement window MovMagazzino through its buttons, grid cells, keys and modal
 * browsers, then checks what its saves, deletions and activations leave in the movement,
 * numbering, item and bill tables. Each test builds its data with direct SQL, opens windows on the
 * shared objForm() and answers message boxes through RisposteProva. Tests take database snapshots
 * before and after an operation to show that a refused one writes nothing. Browsers and the lot
 * window are steered by a one-shot action installed before the click that opens them and cleared
 * afterwards. ArticoliMovimenti adds priced, barcoded and lot-managed items for item entry and
 * stock warnings.
 */
#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "CasellaData.h"
#include "Disponibilita.h"
#include "Errori.h"
#include "FinestraArticolo.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ListiniArticolo.h"
#include "Lotti.h"
#include "MovMagazzino.h"
#include "Principale.h"
#include "QN7Form.h"
#include "RegistrazioneMagazzino.h"
#include "RegistroFinestre.h"
#include "RegoleMovimenti.h"
#include "Sql.h"
#include "StampaEtichette.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The company of these tests: VAT code "22", the default warehouse "MAG1", the item ART1, the
// finished product P whose bill takes 0.5 of X (standard cost 4) and 2 of Y (cost 1.1).
class Movimenti : public ProvaFinestre {
protected:
    // Builds the company on top of the base fixture. MAG1 is flagged Predefinito, which is why a
    // new movement opens on MAG1 and Sede; MAG2 exists so tests can move stock elsewhere.
    void SetUp() override {
        ProvaFinestre::SetUp();
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Iva 22', 22)");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('MAG1', 'Sede', 1)");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('MAG2', 'Filiale', 0)");
        // The standard costs 4 and 1.1 of X and Y become the unit values of the raw-material
        // unload rows. ART1 and P start at 0, so a load's save visibly sets ART1's cost. Lotto 0
        // and NoMovMag 0 keep all four outside lot handling and movable.
        for (const auto& [cod, costo] : {std::pair{"ART1", 0.0}, {"P", 0.0}, {"X", 4.0}, {"Y", 1.1}})
            sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, CostoStandard, "
                "Lotto, NoMovMag) VALUES (:c, 1, :d, '22', 'PZ', :k, 0, 0)",
                {{"c", cod}, {"d", QStringLiteral("Articolo ") + cod}, {"k", costo}});
        // Only the bill head of P is written here; its rows come from componente with the default
        // parent P, as sequences 1 and 2.
        sql("INSERT INTO Distinta_Head (CodDistinta, Descrizione) VALUES ('P', 'Prodotto')");
        componente(1, "X", 0.5);
        componente(2, "Y", 2);
    }
    // Clears any modal action a test left on Browser and forgets the windows registered in
    // RegistroFinestre, so a later test cannot open a browser or window through a leftover hook.
    void TearDown() override {
        Browser::impostaAzioneModale({});
        RegistroFinestre::azzera();
        ProvaFinestre::TearDown();
    }

    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // Reads the column aliased V from the first row, which is why every numeric query in these
    // tests selects AS V.
    double numero(const QString& s, const Parametri& p = {}) {
        return form.GetValore(s, "V", p).toDouble();
    }
    // Adds one bill row under padre with TipoFiglio 0. A component with no variant is common to
    // every row of the parent; one with a code belongs to that variant, the distinction
    // EsplosioneDelleVarianti exercises.
    void componente(int seq, const QString& cod, double qta, const QString& variante = {},
                    const QString& padre = "P") {
        sql("INSERT INTO Distinta_Child (Sequenza, TipoFiglio, CodFiglio, Descrizione, CodUnMis, Qta, CodVariante, "
            "CodPadre) VALUES (:s, 0, :f, :d, 'PZ', :q, :v, :p)",
            {{"s", seq}, {"f", cod}, {"d", "Comp " + cod}, {"q", qta}, {"v", variante}, {"p", padre}});
    }
    // A stored movement head written directly (a document's posting, older data).
    void testa(int id, const QString& causale, const QDate& data, const QVariant& numero,
               const QVariant& idDoc = QVariant()) {
        // Every head written here sits in MAG1 and gets one row of 1 ART1. Passing idDoc ties the
        // movement to a document, or, for an SMP, to the load whose key it carries; the read-only
        // and navigation tests depend on that link.
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, NumDoc, IDDoc, CodDep) VALUES "
            "(:id, :c, :d, :n, :doc, 'MAG1')",
            {{"id", id}, {"c", causale}, {"d", data}, {"n", numero}, {"doc", idDoc}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (:id, 1, 'ART1', 1)", {{"id", id}});
    }

    // Installs a one-shot browser action that moves to the row whose CodiceCausale matches and
    // presses Return, then clicks Command1 to open the reason browser. If no row matches, the
    // action returns without choosing and the reason stays as it was.
    static void scegliCausale(MovMagazzino& f, const QString& causale) {
        Browser::impostaAzioneModale([=](Browser& b) {
            for (int r = 1; r < b.Fg1->Rows(); ++r)
                if (b.Fg1->TextMatrix(r, b.Fg1->ColIndex("CodiceCausale")) == causale) {
                    b.Fg1->setRow(r);
                    QTest::keyClick(b.Fg1, Qt::Key_Return);
                    return;
                }
        });
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        // Cleared right after the click, so the next browser the test opens, such as the party
        // one, does not run this action.
        Browser::impostaAzioneModale({});
    }
    // A row typed cell by cell: item, VAT code, quantity, unit value.
    static void riga(MovMagazzino& f, int r, const QString& art, const QString& qta, const QString& valore) {
        scriviCella(f.Fg1, r, "Articolo", art);
        scriviCella(f.Fg1, r, "CodIVA", "22");
        scriviCella(f.Fg1, r, "Qta", qta);
        // An empty valore leaves ValUnit as the item cell filled it, for example the standard cost
        // on a load.
        if (!valore.isEmpty())
            scriviCella(f.Fg1, r, "ValUnit", valore);
    }
    static double valoreCella(MovMagazzino& f, int r, const char* colonna) {
        // Reads the numeric value of the cell found by column key rather than its displayed text,
        // so quantities compare as numbers whatever the grid's format.
        return f.Fg1->ValueMatrix(r, f.Fg1->ColIndex(QString::fromLatin1(colonna)));
    }
    static void apri(MovMagazzino& f, qlonglong id) {
        // The key is set before RSxModifica loads the head, the same way the window is opened on a
        // stored movement.
        f.ID = id;
        objForm().RSxModifica(&f, "SELECT * FROM MAG_Head WHERE IDMovMag = :ID", {{"ID", id}});
    }
    // Numbering counters are kept per year, so the current year is the one a movement dated today
    // is numbered in.
    int anno() const { return QDate::currentDate().year(); }
    QString contatore(const char* serie) {
        // The counter column name is placed into the statement text while the year is bound; only
        // the fixed column names written in these tests reach it.
        return valore(QStringLiteral("SELECT %1 FROM TAB_Numerazioni WHERE Anno = :a").arg(QLatin1String(serie)),
                      {{"a", anno()}});
    }
    // Everything a save or delete may touch, to compare before and after.
    QStringList istantanea() {
        // Covers heads, rows, numbering counters and standard costs, the places a save or delete
        // writes to; a refused operation must leave this list unchanged.
        QStringList righe;
        for (const char* q :
             {"SELECT IDMovMag, CodCausale, NumDoc, CodDep, IDDoc, Totale FROM MAG_Head ORDER BY IDMovMag",
              "SELECT IDMovMag, IDRiga, CodArt, Qta, ValUnit, ImpRiga FROM MAG_Rows ORDER BY IDMovMag, IDRiga",
              "SELECT Anno, MovMagCar, MovMagScar, MovMagScon, MovMagCPF FROM TAB_Numerazioni ORDER BY Anno",
              "SELECT CodArt, CostoStandard FROM MAG_AnagArticoli ORDER BY CodArt"}) {
            RecordsetPtr rs = form.GetRecordset(q);
            for (; !rs->Eof(); rs->MoveNext()) {
                QStringList campi;
                // Every field is turned to text and joined with '|', so any changed value, totals
                // and costs included, shows as a changed line.
                for (int c = 0; c < rs->FieldCount(); ++c)
                    campi << rs->Field(c).toString();
                righe << campi.join('|');
            }
        }
        return righe;
    }
    // Formats each raw-material row as key, item, quantity, unit value, amount and variant
    // separated by spaces. An empty variant leaves a trailing space, which the expected strings
    // such as "1 X 1.5 4 6 " carry.
    QStringList scarico(qlonglong smp) {
        QStringList r;
        RecordsetPtr rs = form.GetRecordset(
            "SELECT IDRiga, CodArt, Qta, ValUnit, ImpRiga, CodVariante FROM MAG_Rows WHERE IDMovMag = :k ORDER BY IDRiga",
            {{"k", smp}});
        for (; !rs->Eof(); rs->MoveNext())
            r << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(rs->Field(0).toInt())
                     .arg(rs->Field(1).toString())
                     .arg(rs->Field(2).toDouble())
                     .arg(rs->Field(3).toDouble())
                     .arg(rs->Field(4).toDouble())
                     .arg(rs->Field(5).toString());
        return r;
    }
    qlonglong chiaveScarico(qlonglong carico) {
        // The SMP unload points to its load through IDDoc, so it is found by the load's key
        // together with the SMP reason.
        return form.GetValore("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :k AND CodCausale = 'SMP'", "IDMovMag",
                              {{"k", carico}})
            .toLongLong();
    }
};

TEST_P(Movimenti, NuovoCaricoSalvatoNumeratoEConCosto) {
    RisposteProva r;
    MovMagazzino f(objForm());
    // premi 0 reserves a head at once, with no reason, shows it in IdMovMag and opens the grid
    // with one numbered empty row; the party label reads Cliente until a reason changes it.
    premi(f, 0);
    ASSERT_TRUE(f.inModifica());
    const qlonglong k = f.ID.toLongLong();
    ASSERT_GT(k, 0);
    EXPECT_EQ(f.IdMovMag->text(), QString::number(k));
    // The reserved head is already stored with CodCausale NULL before any save; cancelling removes
    // it, as the refused-save test shows.
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDMovMag = :k AND CodCausale IS NULL", {{"k", k}}), 1);
    EXPECT_EQ(f.Cal1->valore(), QDate::currentDate());
    EXPECT_EQ(f.Text42->text(), "MAG1");
    EXPECT_EQ(f.Text43->text(), "Sede");
    EXPECT_TRUE(f.Text3->text().isEmpty());
    EXPECT_FALSE(f.Text3->isEnabled());
    ASSERT_EQ(f.Fg1->Rows(), 2);
    EXPECT_EQ(cella(f.Fg1, 1, "Nr"), "1");
    EXPECT_EQ(f.etichettaParte()->text(), "Cliente");

    scegliCausale(f, "CAR");
    EXPECT_EQ(f.Text1->text(), "CAR");
    EXPECT_EQ(f.Text2->text(), "Carico di magazzino");
    // Choosing CAR turns the party label to Fornitore.
    EXPECT_EQ(f.etichettaParte()->text(), "Fornitore");
    // Worked: 10 pieces at 2,5 give 25 net, 22% VAT of 25 is 5.5, and the total is 30.5. The comma
    // is the decimal separator the grid reads.
    riga(f, 1, "ART1", "10", "2,5");
    EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Imponibile"), 25);
    EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Imposta"), 5.5);
    EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Totale"), 30.5);
    EXPECT_EQ(f.Text7->text(), "€ 30,50");
    EXPECT_EQ(conta("SELECT IDRiga FROM MAG_Rows"), 0) << "rows reach the database only with the save";

    // premi 3 saves without any question here. The first CAR of the year takes number 000001 and
    // counter 1, and the load's unit value 2.5 becomes ART1's standard cost.
    premi(f, 3);
    EXPECT_TRUE(r.richieste.isEmpty());
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT CodCausale FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "CAR");
    EXPECT_EQ(valore("SELECT NumDoc FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "000001");
    EXPECT_EQ(valore("SELECT CodDep FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "MAG1");
    // No party was chosen, so both party columns stay NULL; the helper valore shows a NULL as
    // <null>.
    EXPECT_EQ(valore("SELECT TipoCliFor FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "<null>");
    EXPECT_EQ(valore("SELECT IDAnagrafica FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "<null>");
    EXPECT_DOUBLE_EQ(numero("SELECT Totale AS V FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), 30.5);
    EXPECT_EQ(conta("SELECT IDRiga FROM MAG_Rows WHERE IDMovMag = :k AND IDRiga = 1 AND CodArt = 'ART1'", {{"k", k}}),
              1);
    EXPECT_DOUBLE_EQ(numero("SELECT Qta AS V FROM MAG_Rows WHERE IDMovMag = :k", {{"k", k}}), 10);
    EXPECT_EQ(contatore("MovMagCar"), "1");
    EXPECT_DOUBLE_EQ(numero("SELECT CostoStandard AS V FROM MAG_AnagArticoli WHERE CodArt = 'ART1'"), 2.5);
    EXPECT_EQ(f.Text3->text(), "000001");
    // After the save the grid accepts no edits and the main window's list has been refreshed once.
    EXPECT_EQ(f.Fg1->Editable(), FlexGrid::flexEDNone);
    EXPECT_EQ(aggiornamentiLista, 1);

    // A second save keeps its number and the counter.
    premi(f, 1);
    EXPECT_FALSE(f.Command1->isEnabled()) << "a saved movement keeps its reason";
    // The second save runs with no message and must not draw a new number: NumDoc and the counter
    // are checked again below.
    premi(f, 3);
    EXPECT_TRUE(r.richieste.isEmpty());
    EXPECT_EQ(valore("SELECT NumDoc FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "000001");
    EXPECT_EQ(contatore("MovMagCar"), "1");
}

// "Documento del" emptied is a reason of the save's refusal, with nothing stored; a date typed
// is stored as typed and numbers the movement in its year; an impossible one typed before F10
// is refused and saves nothing.
TEST_P(Movimenti, DataDelMovimentoVuotaRifiutataEDigitataSalvata) {
    MovMagazzino f(objForm());
    premi(f, 0);
    const qlonglong k = f.ID.toLongLong();
    scegliCausale(f, "CAR");
    riga(f, 1, "ART1", "2", "3");
    // Shown and activated so that the mouse click and key presses reach the date box with real
    // focus.
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Snapshot taken before emptying the date; the refused save must leave the tables exactly like
    // this.
    const QStringList prima = istantanea();
    QTest::mouseClick(f.Cal1, Qt::LeftButton);
    // Delete on the clicked date empties the box, the state the save rejects.
    QTest::keyClick(f.Cal1, Qt::Key_Delete);
    {
        RisposteProva r;
        premi(f, 3);
        // One refusal message lists the reasons, each ending with CR LF; the save never reaches
        // its confirmation question.
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        EXPECT_EQ(r.richieste[0].testo, "Necessaria la data del movimento\r\n");
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(istantanea(), prima);
    // The reserved head still has no date, since nothing was written.
    EXPECT_EQ(valore("SELECT DataDoc FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "<null>");

    // Typed into the empty box, then F10 from the box itself: the date is read, then the save
    // asks and runs.
    QTest::keyClicks(f.Cal1, "5/3/2025");
    {
        // Primed with OK to confirm the save question that comes once the typed date has been
        // read.
        RisposteProva r({Messaggi::OK});
        QTest::keyClick(f.Cal1, Qt::Key_F10);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Confermi salvataggio?");
    }
    ASSERT_FALSE(f.inModifica());
    // Day first: 5/3/2025 is 5 March 2025, stored as ISO text. The movement is numbered in the
    // 2025 counter, not the current year's.
    EXPECT_EQ(valore("SELECT DataDoc FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "2025-03-05");
    EXPECT_EQ(valore("SELECT NumDoc FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "000001");
    EXPECT_EQ(valore("SELECT MovMagCar FROM TAB_Numerazioni WHERE Anno = 2025"), "1");

    premi(f, 1);
    QTest::mouseClick(f.Cal1, Qt::LeftButton);
    // Ctrl+A selects the whole date so the new text replaces it.
    QTest::keyClick(f.Cal1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.Cal1, "31/02/2025");
    {
        RisposteProva r;
        // An empty RisposteProva: the invalid-date message must be the only one, so the save
        // question never appears.
        QTest::keyClick(f.Cal1, Qt::Key_F10);
        ASSERT_EQ(r.richieste.size(), 1) << "no save question";
        EXPECT_EQ(r.richieste[0].testo, "Data non valida: 31/02/2025. Scrivere la data come gg/mm/aaaa.");
        EXPECT_EQ(r.richieste[0].titolo, "Movimenti Magazzino");
    }
    EXPECT_TRUE(f.inModifica()) << "the save did not run";
    // The box keeps the last valid date, and no counter row exists for a year before 1900.
    EXPECT_EQ(f.Cal1->valore(), QDate(2025, 3, 5));
    EXPECT_EQ(conta("SELECT Anno FROM TAB_Numerazioni WHERE Anno < 1900"), 0);
    // Leaves edit mode through Annulla, confirmed with OK, so the movement ends as last saved.
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

TEST_P(Movimenti, SalvataggioRifiutatoNonScriveNullaEAnnullaTogliePrenotazione) {
    RisposteProva r;
    MovMagazzino f(objForm());
    // A save with no reason and an empty row is refused with every reason at once and writes
    // nothing; Annulla then deletes the head reserved by premi 0.
    premi(f, 0);
    const qlonglong k = f.ID.toLongLong();
    const QStringList prima = istantanea();
    premi(f, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].titolo, "Movimenti magazzino");
    EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
    // The reasons come in this order: reason first, then for each row the VAT code before the
    // item, each line ending with CR LF.
    EXPECT_EQ(r.richieste[0].testo, "Necessaria la causale di magazzino\r\nInserire il Codice IVA alla riga 1\r\n"
                                    "Inserire il codice articolo alla riga 1\r\n");
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(istantanea(), prima);

    // aggiungi queues the OK that answers the cancel question.
    r.aggiungi(Messaggi::OK);
    premi(f, 4);
    EXPECT_EQ(r.richieste.last().testo, "Si desidera annullare l'operazione?");
    // Titles differ from message to message, so each one is checked exactly as the window shows
    // it.
    EXPECT_EQ(r.richieste.last().titolo, "MovMagazzino");
    // Cancelling a movement that was never saved removes its reserved head row.
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), 0);
}

TEST_P(Movimenti, RigheNellaGriglia_ConversioneScontrinoRigheETasti) {
    RisposteProva r;
    // ScontrinoIvato on makes a till sale's typed unit value VAT-inclusive. ListiniArticolo is
    // registered so that Tools(2) can open it.
    sql("UPDATE TAB_ParametriAzienda SET ScontrinoIvato = 1");
    RegistroFinestre::registra("ListiniArticolo", [] { return new ListiniArticolo(objForm()); });
    MovMagazzino f(objForm());
    premi(f, 0);
    scegliCausale(f, "SCAR");
    // A quantity typed in the sales unit goes into the base unit, each time it is typed.
    scriviCella(f.Fg1, 1, "FattoreConversione", "6");
    scriviCella(f.Fg1, 1, "Qta", "2");
    // Worked: factor 6 times 2 typed gives 12 in the base unit, and the conversion message
    // appears.
    EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Qta"), 12);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "La quantità è stata convertita utilizzando il fattore di conversione");
    EXPECT_EQ(r.richieste[0].titolo, "Conversione unità di misura");
    scriviCella(f.Fg1, 1, "Qta", "3");
    // 3 typed converts again from what is typed, 6 × 3 = 18 and not 6 × 12; this adds a second
    // conversion message.
    EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Qta"), 18);
    // Editing another cell converts nothing more; letters in a numeric cell are refused.
    scriviCella(f.Fg1, 1, "ValUnit", "1");
    EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Qta"), 18);
    scriviCella(f.Fg1, 1, "Qta", "abc");
    EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Qta"), 18);
    // Three messages so far: two conversions and the refusal of abc. The ValUnit edit added none.
    ASSERT_EQ(r.richieste.size(), 3);
    EXPECT_EQ(r.richieste.last().intestazione, "Valore non valido");
    EXPECT_EQ(r.richieste.last().testo, "Nella colonna Qta inserire un numero");
    // "Listini" on a row without item opens nothing.
    f.ActiveBar22->Tools(2).trigger();
    EXPECT_EQ(RegistroFinestre::aperta("ListiniArticolo"), nullptr);

    // The reason stays while rows are there.
    scegliCausale(f, "SCON");
    // The refused change keeps SCAR and explains that the rows must be removed first.
    EXPECT_EQ(f.Text1->text(), "SCAR");
    EXPECT_EQ(r.richieste.last().testo, "E' necessario eliminare tutte le righe prima di variare la causale");
    EXPECT_EQ(r.richieste.last().titolo, "Movimenti Magazzino");

    // Rows: the Down arrow on the last row adds the next; removing one renumbers.
    f.Fg1->setRow(1);
    // Down on row 1, the last, appends row 2 numbered 2; Tools(0) then appends row 3.
    QTest::keyClick(f.Fg1, Qt::Key_Down);
    ASSERT_EQ(f.Fg1->Rows(), 3);
    EXPECT_EQ(cella(f.Fg1, 2, "Nr"), "2");
    f.ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 4);
    EXPECT_EQ(cella(f.Fg1, 3, "Nr"), "3");
    // Sixty characters typed are cut to 50 in the description cell.
    scriviCella(f.Fg1, 3, "Descrizione", QString(60, 'a'));
    EXPECT_EQ(cella(f.Fg1, 3, "Descrizione").size(), 50);
    f.Fg1->setRow(1);
    // Removing row 1 twice from three data rows leaves the former row 3, renumbered 1 and keeping
    // its 50-character description.
    f.ActiveBar22->Tools(1).trigger();
    f.ActiveBar22->Tools(1).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 2);
    EXPECT_EQ(cella(f.Fg1, 1, "Nr"), "1");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), QString(50, 'a'));
    // Removing the last row leaves only the header, and the total box shows 0.
    f.ActiveBar22->Tools(1).trigger();
    EXPECT_EQ(f.Fg1->Rows(), 1);
    EXPECT_EQ(f.Text7->text(), "0");
    f.ActiveBar22->Tools(1).trigger(); // nothing on an empty grid
    EXPECT_EQ(f.Fg1->Rows(), 1);

    // A till sale with VAT-inclusive values: 12.20 typed is 10 net.
    scegliCausale(f, "SCON");
    // With no rows left, the reason can now change to SCON.
    EXPECT_EQ(f.Text1->text(), "SCON");
    f.ActiveBar22->Tools(0).trigger();
    scriviCella(f.Fg1, 1, "CodIVA", "22");
    scriviCella(f.Fg1, 1, "Qta", "2");
    scriviCella(f.Fg1, 1, "ValUnit", "12,20");
    // The net of 10 times quantity 2 gives 20 taxable and 4.4 VAT. The near comparisons allow for
    // rounding in the division by 1.22.
    EXPECT_NEAR(valoreCella(f, 1, "ValUnit"), 10, 1e-4);
    EXPECT_NEAR(valoreCella(f, 1, "Imponibile"), 20, 1e-4);
    EXPECT_NEAR(valoreCella(f, 1, "Imposta"), 4.4, 1e-4);

    // F10 asks, with an OK button alone, then saves.
    r.richieste.clear();
    scriviCella(f.Fg1, 1, "Articolo", "ART1");
    // With ART1 on the row, Tools(2) opens the price-list window on ART1 with both the customer
    // and supplier kinds.
    f.ActiveBar22->Tools(2).trigger();
    auto* listini = qobject_cast<ListiniArticolo*>(RegistroFinestre::aperta("ListiniArticolo"));
    ASSERT_NE(listini, nullptr);
    EXPECT_EQ(listini->ID.toString(), "ART1");
    EXPECT_EQ(listini->TypeListino,
              ListiniArticolo::TipoListino::Cliente | ListiniArticolo::TipoListino::Fornitore);
    listini->close();
    // 121 is the virtual-key code of F10, passed straight to the form's key handler.
    f.Form_KeyDown(121);
    ASSERT_GE(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Confermi salvataggio?");
    EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Avviso);
    EXPECT_FALSE(f.inModifica());
    // The first till sale of the year takes the MovMagScon counter to 1.
    EXPECT_EQ(contatore("MovMagScon"), "1");
    // In browse mode F10 does nothing.
    r.richieste.clear();
    f.Form_KeyDown(121);
    EXPECT_TRUE(r.richieste.isEmpty());
}

TEST_P(Movimenti, CaricoProdottoFinitoScaricaIComponenti) {
    // A component that does not move stock stays out of the unload.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CostoStandard, NoMovMag) VALUES "
        "('Z', 2, 'Servizio', '22', 2, 1)");
    // Z joins P's bill as sequence 3 with NoMovMag 1, so it must not appear among the unload rows.
    componente(3, "Z", 1);
    RisposteProva r;
    MovMagazzino f(objForm());
    premi(f, 0);
    const qlonglong k = f.ID.toLongLong();
    scegliCausale(f, "CPF");
    // 3 of P with no typed value; the save then explodes P's bill into an SMP unload dated today
    // in the load's warehouse.
    riga(f, 1, "P", "3", "");
    premi(f, 3);
    ASSERT_TRUE(r.richieste.isEmpty()) << r.richieste.value(0).testo.toStdString();
    ASSERT_FALSE(f.inModifica());
    const qlonglong smp = chiaveScarico(k);
    ASSERT_GT(smp, 0);
    EXPECT_EQ(valore("SELECT CodDep FROM MAG_Head WHERE IDMovMag = :s", {{"s", smp}}), "MAG1");
    EXPECT_EQ(valore("SELECT DataDoc FROM MAG_Head WHERE IDMovMag = :s", {{"s", smp}}),
              QDate::currentDate().toString(Qt::ISODate));
    // Worked: X 0.5 × 3 = 1.5 at standard cost 4 is 6; Y 2 × 3 = 6 at 1.1 is 6.6; Z is absent.
    EXPECT_EQ(scarico(smp), QStringList({"1 X 1.5 4 6 ", "2 Y 6 1.1 6.6 "}));
    // Availability in MAG1 follows: X only unloaded, so −1.5; P loaded 3.
    EXPECT_DOUBLE_EQ(Disponibilita::articolo(form, "X", {.codDep = QStringLiteral("MAG1")}).disponibile(), -1.5);
    EXPECT_DOUBLE_EQ(Disponibilita::articolo(form, "P", {.codDep = QStringLiteral("MAG1")}).disponibile(), 3);
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE CodCausale = 'SMP'"), 1);

    // "Modifica" then "Annulla" leaves the unload as it was.
    premi(f, 1);
    EXPECT_EQ(chiaveScarico(k), smp) << "the unload stays posted during the edit";
    r.aggiungi(Messaggi::OK);
    // Annulla is confirmed with the OK queued just above.
    premi(f, 4);
    EXPECT_EQ(chiaveScarico(k), smp);
    // After the cancel, the unload rows are exactly as first posted.
    EXPECT_EQ(scarico(smp), QStringList({"1 X 1.5 4 6 ", "2 Y 6 1.1 6.6 "}));

    // A failure inside the explosion leaves head, number, costs and the old unload untouched.
    premi(f, 1);
    // The quantity is changed to 4 before the snapshot, so the snapshot holds the stored state
    // while the grid holds the new value.
    scriviCella(f.Fg1, 1, "Qta", "4");
    const QStringList prima = istantanea();
    {
        // The trigger aborts the insert of Y's unload row after X's may already have gone in. Each
        // engine needs its own syntax: SQLite a trigger with WHEN and RAISE, PostgreSQL a plpgsql
        // function.
        const bool sqlite = GetParam() == Motore::SQLite;
        if (sqlite) {
            sql("CREATE TRIGGER guasto BEFORE INSERT ON MAG_Rows WHEN NEW.CodArt = 'Y' BEGIN "
                "SELECT RAISE(ABORT, 'scarico guasto'); END");
        } else {
            sql("CREATE OR REPLACE FUNCTION guasto() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.CodArt = "
                "'Y' THEN RAISE EXCEPTION 'scarico guasto'; END IF; RETURN NEW; END $$");
            sql("CREATE TRIGGER guasto BEFORE INSERT ON MAG_Rows FOR EACH ROW EXECUTE FUNCTION guasto()");
        }
        premi(f, 3);
        // Two messages in all: the cancel question answered earlier and this save's error, whose
        // text carries the trigger's message.
        ASSERT_EQ(r.richieste.size(), 2);
        EXPECT_TRUE(r.richieste.last().testo.contains("scarico guasto")) << r.richieste.last().testo.toStdString();
        EXPECT_TRUE(f.inModifica());
        EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Qta"), 4) << "what was typed stays";
        // Matching the snapshot shows the save ran as one unit: head, number, costs and the old
        // unload are all as before.
        EXPECT_EQ(istantanea(), prima);
        // Dropped inside the block so the next save runs normally; PostgreSQL needs the table
        // named in DROP TRIGGER.
        sql(sqlite ? "DROP TRIGGER guasto" : "DROP TRIGGER guasto ON MAG_Rows");
    }

    // Saved again: a new unload under a new key with the new quantities, the old one gone.
    premi(f, 3);
    EXPECT_EQ(r.richieste.size(), 2);
    ASSERT_FALSE(f.inModifica());
    const qlonglong nuovo = chiaveScarico(k);
    EXPECT_NE(nuovo, smp);
    EXPECT_GT(nuovo, smp);
    // Worked: X 0.5 × 4 = 2 at 4 is 8; Y 2 × 4 = 8 at 1.1 is 8.8.
    EXPECT_EQ(scarico(nuovo), QStringList({"1 X 2 4 8 ", "2 Y 8 1.1 8.8 "}));
    // The old unload has no rows left, and the single SMP head is the new one.
    EXPECT_TRUE(scarico(smp).isEmpty());
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE CodCausale = 'SMP'"), 1);
    // The CPF counter stays 1: the resave keeps the load's number.
    EXPECT_EQ(contatore("MovMagCPF"), "1");
}

// The party follows the reason: customers for an unload (bringing their price list), suppliers
// for a load; the price list is chosen only for a till sale.
TEST_P(Movimenti, ParteEListinoSecondoLaCausale) {
    // Rossi is a customer whose list L1 is stored in TAB_AnagClienti; Verdi is only a supplier.
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, FineValidita) VALUES "
        "(1, 'Rossi', 1, 0, 0)");
    sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodListino) VALUES (1, 'L1')");
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, FineValidita) VALUES "
        "(2, 'Verdi', 0, 1, 0)");
    sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ListinoBloccato) VALUES "
        "('L1', 'Listino uno', 1, 0)");
    QString caption;
    // Records the title of whatever browser opens and picks the row whose column equals codice. A
    // caption left empty means no browser opened.
    auto scegli = [&](const QString& colonna, const QString& codice) {
        caption.clear();
        Browser::impostaAzioneModale([=, &caption](Browser& b) {
            caption = b.windowTitle();
            for (int r = 1; r < b.Fg1->Rows(); ++r)
                if (b.Fg1->TextMatrix(r, b.Fg1->ColIndex(colonna)) == codice) {
                    b.Fg1->setRow(r);
                    QTest::keyClick(b.Fg1, Qt::Key_Return);
                    return;
                }
        });
    };
    RisposteProva r;
    MovMagazzino f(objForm());
    premi(f, 0);
    scegliCausale(f, "SCON");
    scegli("IDAnagrafica", "1");
    // Command2 opens the party browser, for SCON the customers' one. Choosing Rossi also brings
    // his list L1 and its description.
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    EXPECT_EQ(caption, "Anagrafica Clienti");
    EXPECT_EQ(f.Text4->text(), "Rossi");
    EXPECT_EQ(f.Text33->text(), "L1");
    EXPECT_EQ(f.Text34->text(), "Listino uno");
    scegli("Codice", "L1");
    // Command6 opens the list browser, which SCON as a till sale allows.
    QTest::mouseClick(f.Command6, Qt::LeftButton);
    EXPECT_EQ(caption, "Listini");
    // Backspace in the name box clears the party key and name, while the chosen list stays.
    QTest::keyClick(f.Text4, Qt::Key_Backspace);
    EXPECT_TRUE(f.TextIDAnag->text().isEmpty());
    EXPECT_TRUE(f.Text4->text().isEmpty());
    EXPECT_EQ(f.Text33->text(), "L1");
    // Choosing the reason again empties the party.
    scegli("IDAnagrafica", "1");
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    // Tools(1) removes the grid's only row; otherwise the reason could not change to CAR.
    f.ActiveBar22->Tools(1).trigger();
    scegliCausale(f, "CAR");
    // The new reason empties the party chosen under SCON.
    EXPECT_TRUE(f.Text4->text().isEmpty());

    scegli("IDAnagrafica", "2");
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    // Under CAR the party browser lists suppliers.
    EXPECT_EQ(caption, "Anagrafica Fornitori");
    EXPECT_EQ(f.Text4->text(), "Verdi");
    scegli("Codice", "L1");
    QTest::mouseClick(f.Command6, Qt::LeftButton);
    EXPECT_TRUE(caption.isEmpty()) << "the price list is chosen only for a till sale";
    // A row is added back, since the earlier one was removed, before it is filled.
    f.ActiveBar22->Tools(0).trigger();
    riga(f, 1, "ART1", "1", "1");
    premi(f, 3);
    EXPECT_TRUE(r.richieste.isEmpty());
    const qlonglong k = f.ID.toLongLong();
    EXPECT_EQ(valore("SELECT IDAnagrafica FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "2");
    // Saved with the supplier: TipoCliFor is 2 and the list L1 chosen under SCON is still stored.
    EXPECT_EQ(valore("SELECT TipoCliFor FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "2");
    EXPECT_EQ(valore("SELECT CodListino FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "L1");
}

// The variant matching of the explosion, per company switch.
TEST_P(Movimenti, EsplosioneDelleVarianti) {
    // P's bill: X common, Y of variant R, Z of variant B; a row for Q, whose bill lists W, an
    // item no longer in the catalogue, left out.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CostoStandard, NoMovMag) VALUES "
        "('Z', 1, NULL, '22', NULL, 0)");
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag) VALUES ('Q', 1, 'Q', 0)");
    // The bill rows from SetUp are dropped, so only the bills built below count.
    sql("DELETE FROM Distinta_Child");
    componente(1, "X", 1);
    componente(2, "Y", 1, "R");
    componente(3, "Z", 1, "B");
    componente(1, "W", 1, {}, "Q");
    componente(2, "X", 2, {}, "Q");
    // Z's bill description is NULL as well, so the unload row shows how that NULL is carried in
    // each mode.
    sql("UPDATE Distinta_Child SET Descrizione = NULL WHERE CodFiglio = 'Z'");
    struct Caso {
        int automatico;
        QStringList righe;
    };
    const Caso casi[] = {
        // Off: common components and those of the row's variant, each with its own variant.
        {0, {"1 X 2 4 8 ", "2 Y 2 1.1 2.2 R", "3 X 2 4 8 ", "4 X 6 4 24 "}},
        // On: common components first, then every component of some variant, with the row's.
        {1, {"1 X 2 4 8 ", "2 Y 2 1.1 2.2 R", "3 Z 2 0 0 R", "4 X 2 4 8 ", "5 X 6 4 24 "}},
    };
    // Each case starts from empty movement tables, so the unload key and rows belong to this case
    // alone.
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.automatico);
        // FlagNumerazioneDistinteEFFAuto is the company switch that selects the matching mode.
        sql("UPDATE TAB_ParametriAzienda SET FlagNumerazioneDistinteEFFAuto = :a", {{"a", c.automatico}});
        sql("DELETE FROM MAG_Rows");
        sql("DELETE FROM MAG_Head");
        // A stored CPF head 500 in MAG2 with three rows: P × 2 with variant R, P × 2 with no
        // variant, Q × 3 with variant R.
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, CodDep) VALUES (500, 'CPF', :d, 'MAG2')",
            {{"d", QDate(2026, 3, 4)}});
        const char* righe[][3] = {{"P", "2", "R"}, {"P", "2", ""}, {"Q", "3", "R"}};
        int n = 0;
        for (const auto& rr : righe)
            sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, CodVariante) VALUES (500, :n, :a, :q, :v)",
                {{"n", ++n}, {"a", rr[0]}, {"q", QString(rr[1]).toDouble()}, {"v", QString(rr[2])}});
        // Called directly on the stored load; it returns the key of the SMP unload it writes.
        const qlonglong smp = RegistrazioneMagazzino::registraScaricoMateriePrime(form, 500);
        // Worked for off: P R gives X 2 and Y 2 R, plain P gives X 2, and Q R gives X 6 at 4 = 24
        // with W dropped. On also adds Z 2 R from P R, valued 0 since Z has no cost.
        EXPECT_EQ(scarico(smp), c.righe);
        // The unload takes the load's warehouse and date, not the default MAG1 or today.
        EXPECT_EQ(valore("SELECT CodDep FROM MAG_Head WHERE IDMovMag = :s", {{"s", smp}}), "MAG2");
        EXPECT_EQ(valore("SELECT DataDoc FROM MAG_Head WHERE IDMovMag = :s", {{"s", smp}}), "2026-03-04");
        // With the switch on, Z's row carries an empty description; off, there is no Z row and the
        // helper reports <null>.
        EXPECT_EQ(valore("SELECT Descrizione FROM MAG_Rows WHERE IDMovMag = :s AND CodArt = 'Z'", {{"s", smp}}),
                  c.automatico ? "" : "<null>");
    }
}

TEST_P(Movimenti, EliminazioneRestituisceIlNumeroEToglieLoScarico) {
    const QDate oggi = QDate::currentDate();
    testa(1, "SCAR", oggi, "000001");
    testa(2, "SCAR", oggi, "000002");
    testa(3, "CPF", oggi, "000001");
    testa(4, "SMP", oggi, QVariant(), 3);
    // This year's counters: MovMagScar at 2 and MovMagCPF at 1. SMP 4 belongs to load 3.
    sql("INSERT INTO TAB_Numerazioni (Anno, MovMagScar, MovMagCPF) VALUES (:a, 2, 1)", {{"a", anno()}});
    MovMagazzino f(objForm());
    apri(f, 1);

    {
        // Cancel changes nothing.
        RisposteProva r({Messaggi::Annulla});
        const QStringList prima = istantanea();
        // ELIMINA works on f.ID, which is set before each call.
        f.ID = 1;
        f.ELIMINA();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
        EXPECT_EQ(r.richieste[0].titolo, "Movimenti magazzino");
        EXPECT_EQ(istantanea(), prima);
    }
    // Three OKs, one for the confirmation of each deletion below.
    RisposteProva r({Messaggi::OK, Messaggi::OK, Messaggi::OK});
    f.ID = 1;
    // Deleting 000001 while the counter is 2: the number is not the latest, so the counter stays.
    f.ELIMINA();
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDMovMag = 1"), 0);
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Rows WHERE IDMovMag = 1"), 0);
    EXPECT_EQ(contatore("MovMagScar"), "2") << "an older number leaves the counter";
    f.ID = 2;
    // Deleting 000002, the latest, gives its number back, and the counter goes to 1.
    f.ELIMINA();
    EXPECT_EQ(contatore("MovMagScar"), "1");
    f.ID = 3;
    // Deleting the CPF load 000001 returns its number, and its SMP unload 4 goes with it.
    f.ELIMINA();
    EXPECT_EQ(contatore("MovMagCPF"), "0");
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head"), 0) << "the load takes its unload with it";
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Rows"), 0);
    EXPECT_EQ(aggiornamentiLista, 4);
    EXPECT_FALSE(f.isVisible()) << "with no manual movement left the window closes";
}

// A movement a document or a load owns is read-only: neither deleted nor edited.
TEST_P(Movimenti, MovimentiDiDocumentiInSolaLettura) {
    const QDate oggi = QDate::currentDate();
    testa(1, "SCAR", oggi, "000005", 900); // a delivery-note transfer
    testa(2, "CAR", oggi, "000005", 900);
    testa(3, "NCR", oggi, "000007", 901);
    testa(4, "SMP", oggi, QVariant(), 77);
    testa(5, "SCAR", oggi, "000005");
    sql("INSERT INTO TAB_Numerazioni (Anno, MovMagScar) VALUES (:a, 5)", {{"a", anno()}});
    const QString testo = "Il movimento è legato ad un documento del ciclo attivo o passivo\r\nPer eliminare il "
                          "movimento di magazzino è necessario eliminare il D.d.t. o la fattura collegata.";
    MovMagazzino f(objForm());
    // 1 is a document's SCAR, 3 a document's NCR and 4 the SMP of load 77. For each, both deletion
    // and Modifica must be refused with the same text and nothing changed.
    for (int id : {1, 3, 4}) {
        SCOPED_TRACE(id);
        apri(f, id);
        const QStringList prima = istantanea();
        RisposteProva r;
        f.ID = id;
        f.ELIMINA();
        // premi 1 right after the refused delete: the second message refuses the edit.
        premi(f, 1);
        ASSERT_EQ(r.richieste.size(), 2);
        EXPECT_EQ(r.richieste[0].titolo, "Movimenti Magazzino");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare il movimento di magazzino:");
        EXPECT_EQ(r.richieste[0].testo, testo);
        EXPECT_EQ(r.richieste[1].intestazione, "Non è possibile modificare il movimento di magazzino:");
        EXPECT_EQ(r.richieste[1].testo, testo);
        EXPECT_FALSE(f.inModifica());
        EXPECT_EQ(istantanea(), prima);
    }
}

// The list runs newest first over the manual movements only, the key settling ties.
TEST_P(Movimenti, NavigazioneSoloManualiSenzaSaltiNeRipetizioni) {
    // Manual movements are 1 to 4. 5, an SMP of a load, and 6 and 7, each with a document, must be
    // skipped.
    testa(1, "CAR", QDate(2026, 1, 10), "000001");
    testa(2, "SCAR", QDate(2026, 2, 1), "000001");
    testa(3, "CPF", QDate(2026, 2, 1), "000001");
    testa(4, "SCON", QDate(2026, 2, 1), "000002");
    testa(5, "SMP", QDate(2026, 3, 1), QVariant(), 3);
    testa(6, "SCAR", QDate(2026, 3, 1), "000009", 900);
    testa(7, "NCR", QDate(2026, 3, 1), "000003", 901);
    MovMagazzino f(objForm());
    // Starts on 4, the newest of the three dated 1 February, because the key breaks ties downward.
    apri(f, 4);
    QList<qlonglong> visti{f.ID.toLongLong()};
    for (int i = 0; i < 5; ++i) {
        // premi 7 steps to the next older movement: 3, 2, then 1, and stays on 1 at the end
        // without wrapping round.
        premi(f, 7);
        visti << f.ID.toLongLong();
    }
    EXPECT_EQ(visti, QList<qlonglong>({4, 3, 2, 1, 1, 1}));
    // premi 8 steps towards newer ones: 2 then 3, the CPF, whose party label is Fornitore.
    premi(f, 8);
    premi(f, 8);
    EXPECT_EQ(f.ID.toLongLong(), 3);
    EXPECT_EQ(f.Text1->text(), "CPF");
    EXPECT_EQ(f.etichettaParte()->text(), "Fornitore");
}

// Activation removes, from every movement (a document's included), the rows of items that do
// not move stock and of codes that are no items, and nothing else: the first time by checking
// every row, then through the items flagged.
TEST_P(Movimenti, AttivazioneTogliLeRigheDiArticoliNonMovimentabili) {
    // SERV is flagged NoMovMag; SPARITO and x'% are no items; serv differs from SERV only in case;
    // X is an item; row 7 has no code. Movement 2 belongs to a document.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, NoMovMag) VALUES ('SERV', 2, 1)");
    testa(1, "CAR", QDate(2026, 1, 10), "000001");
    testa(2, "VEND", QDate(2026, 1, 11), "000001", 900);
    for (const auto& [n, art] : {std::pair{2, "SERV"}, {3, "SPARITO"}, {4, "X"}, {5, "x'%"}, {6, "serv"}})
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, :n, :a, 1)", {{"n", n}, {"a", art}});
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 7, NULL, 1)");
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (2, 2, 'y', 1)");
    auto rimaste = [this] {
        QStringList r;
        RecordsetPtr rs = form.GetRecordset("SELECT IDMovMag, IDRiga, CodArt FROM MAG_Rows ORDER BY IDMovMag, IDRiga");
        for (; !rs->Eof(); rs->MoveNext())
            r << rs->Field(0).toString() + "." + rs->Field(1).toString() + ":" + rs->Field(2).toString();
        return r;
    };
    MovMagazzino f(objForm());
    // The first activation checks every row: SERV, SPARITO, x'% and serv go, while X, the NULL
    // code and movement 2's rows stay, and the company flag is set.
    f.Form_Activate();
    EXPECT_EQ(rimaste(), QStringList({"1.1:ART1", "1.4:X", "1.7:", "2.1:ART1", "2.2:y"}));
    EXPECT_EQ(valore("SELECT RigheMagazzinoVerificate FROM TAB_ParametriAzienda"), "1");

    // Afterwards: an item just flagged loses its rows in every movement, its code in any case.
    sql("UPDATE MAG_AnagArticoli SET NoMovMag = 1 WHERE CodArt = 'Y'");
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 8, 'SERV', 1)");
    f.Form_Activate();
    EXPECT_EQ(rimaste(), QStringList({"1.1:ART1", "1.4:X", "1.7:", "2.1:ART1"}));
    // An item cannot be stored without the flag, so none is movable by default.
    EXPECT_THROW(sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, NoMovMag) VALUES ('NUL', 1, NULL)"),
                 ErroreDatabase);
}

// Another program's change of the schema is looked for once in each window operation, however
// many statements it runs: one step of SQLite's schema version in the window's activation and in a
// step to another movement (none on PostgreSQL, which reports a changed table itself).
TEST_P(Movimenti, UnoSguardoAlloSchemaInOgniOperazione) {
    testa(1, "CAR", QDate(2026, 1, 10), "000001");
    testa(2, "CAR", QDate(2026, 1, 11), "000002");
    MovMagazzino f(objForm());
    QEvent attiva(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&f, &attiva); // the company's one full check
    apri(f, 1);
    // Triggers each ActiveBar21 tool whose Name matches, so Successivo and Precedente are reached
    // by name rather than by index.
    auto strumento = [&f](const QString& nome) {
        for (int id : f.ActiveBar21->identificativi())
            if (f.ActiveBar21->Tools(id).Name() == nome)
                f.ActiveBar21->Tools(id).trigger();
    };
    // SQLite expects exactly one schema look per operation, PostgreSQL none.
    const int attesi = db->parametri().motore() == Motore::SQLite ? 1 : 0;
    const std::vector<std::pair<QString, std::function<void()>>> operazioni = {
        {"attivazione", [&] { QCoreApplication::sendEvent(&f, &attiva); }},
        {"Successivo", [&] { strumento("Successivo"); }},
        {"Precedente", [&] { strumento("Precedente"); }},
    };
    QStringList visti;
    for (const auto& [nome, operazione] : operazioni) {
        SCOPED_TRACE(nome.toStdString());
        // The event loop turns between two operations of the user, until the work the last one
        // left queued is done.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Sql::sguardiSchema counts the looks taken; the difference across one operation is that
        // operation's count.
        const qint64 prima = Sql::sguardiSchema();
        RisposteProva r;
        operazione();
        EXPECT_TRUE(r.richieste.isEmpty());
        EXPECT_EQ(Sql::sguardiSchema() - prima, attesi);
        visti << f.ID.toString();
    }
    // The keys shown after activation, Successivo and Precedente, reached with no message.
    EXPECT_EQ(visti, (QStringList{"1", "2", "1"}));
}

// A company created before the flag of the one full check existed gets it at its first activation.
TEST_P(Movimenti, AttivazioneInUnAziendaSenzaIlSegnoDellaVerifica) {
    sql("DROP INDEX ix_MAG_AnagArticoli_NonMovimentabili");
    sql("ALTER TABLE TAB_ParametriAzienda DROP COLUMN RigheMagazzinoVerificate");
    testa(1, "CAR", QDate(2026, 1, 10), "000001");
    // A row of a code that is no item, which the full check must remove.
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 2, 'SPARITO', 1)");
    MovMagazzino f(objForm());
    f.Form_Activate();
    EXPECT_EQ(conta("SELECT IDRiga FROM MAG_Rows WHERE CodArt = 'SPARITO'"), 0);
    // The activation restores the flag column and sets it, since the query reads 1 from it.
    EXPECT_EQ(valore("SELECT RigheMagazzinoVerificate FROM TAB_ParametriAzienda"), "1");
}

// What an activation checked is forgotten with the connection: a copy of the company restored
// from before the flag (the column and its index gone, a row of a code that is no item left)
// is checked again at the next activation, without a message.
TEST_P(Movimenti, AttivazioneDopoIlRipristinoDiUnaCopiaSenzaIlSegnoDellaVerifica) {
    testa(1, "CAR", QDate(2026, 1, 10), "000001");
    MovMagazzino f(objForm());
    QEvent attiva(QEvent::WindowActivate);
    {
        RisposteProva r;
        // The first activation runs the full check with no message and sets the flag.
        QCoreApplication::sendEvent(&f, &attiva);
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    EXPECT_EQ(valore("SELECT RigheMagazzinoVerificate FROM TAB_ParametriAzienda"), "1");
    {
        // The restore, from another workstation; it closes the connections to the company.
        QN7Form ripristino;
        // A second form on another workstation's parameters plays the part of the restore.
        ripristino.impostaParametri(db->altraPostazione("P1"));
        ripristino.EseguiQuery("DROP INDEX ix_MAG_AnagArticoli_NonMovimentabili");
        ripristino.EseguiQuery("ALTER TABLE TAB_ParametriAzienda DROP COLUMN RigheMagazzinoVerificate");
        ripristino.EseguiQuery("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 2, 'SPARITO', 1)");
        // Closing the company's connections drops what the first window's connection remembered of
        // the check.
        Connessioni::chiudiDatabase(form.parametri().database);
    }
    {
        RisposteProva r;
        // The next activation on the same window: no message, the SPARITO row goes, row 1 stays,
        // and the flag is back.
        QCoreApplication::sendEvent(&f, &attiva);
        EXPECT_TRUE(r.richieste.isEmpty()) << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    EXPECT_EQ(conta("SELECT IDRiga FROM MAG_Rows WHERE CodArt = 'SPARITO'"), 0);
    EXPECT_EQ(conta("SELECT IDRiga FROM MAG_Rows WHERE IDMovMag = 1"), 1);
    EXPECT_EQ(valore("SELECT RigheMagazzinoVerificate FROM TAB_ParametriAzienda"), "1");
}

// The save keeps the movement clean itself: its rows of an item that does not move stock or of
// a code that is no item go, the others stay as numbered.
TEST_P(Movimenti, SalvataggioTogliLeRigheNonMovimentabiliDelMovimento) {
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, NoMovMag) VALUES "
        "('SERV', 2, 'Servizio', '22', 1)");
    // Movement 1 is a separate one with its own ART1 row, which the save of the new movement must
    // leave alone.
    testa(1, "SCAR", QDate(2026, 1, 10), "000001");
    RisposteProva r;
    MovMagazzino f(objForm());
    premi(f, 0);
    const qlonglong k = f.ID.toLongLong();
    scegliCausale(f, "CAR");
    riga(f, 1, "ART1", "2", "3");
    // Rows 2, 3 and 4 get SPARITO (no item), SERV (not movable) and X; Tools(0) appends each row
    // and riga fills the last grid row.
    for (const char* art : {"SPARITO", "SERV", "X"}) {
        f.ActiveBar22->Tools(0).trigger();
        riga(f, f.Fg1->Rows() - 1, art, "1", "1");
    }
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    QStringList salvate;
    RecordsetPtr rs = form.GetRecordset("SELECT IDRiga, CodArt FROM MAG_Rows WHERE IDMovMag = :k ORDER BY IDRiga",
                                        {{"k", k}});
    for (; !rs->Eof(); rs->MoveNext())
        salvate << rs->Field(0).toString() + ":" + rs->Field(1).toString();
    // Only ART1 and X remain, keeping their grid numbers 1 and 4 without renumbering.
    EXPECT_EQ(salvate, QStringList({"1:ART1", "4:X"}));
    EXPECT_EQ(conta("SELECT IDRiga FROM MAG_Rows WHERE IDMovMag = 1"), 1) << "other movements untouched";
}

// The standard cost of a load: each item takes amount / quantity of its last row with both
// non-zero, whatever the case its code was typed in; rows with amount or quantity 0 count for
// nothing and items not loaded keep their cost.
TEST_P(Movimenti, CostoStandardDallUltimaRigaDiOgniArticolo) {
    // Head 5 is a load stored directly; aggiornaCostoStandard is then called on it without the
    // window.
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, NumDoc) VALUES (5, 'CAR', :d, '000001')",
        {{"d", QDate(2026, 1, 10)}});
    struct Riga {
        int nr;
        const char* art;
        double qta;
        double imp;
    };
    // Worked: ART1's last usable row is 3, art1 with 4 for 20, giving 5, while row 4 has amount 0
    // and is skipped. X takes row 6, 7 / 3. Y's only row has quantity 0, so Y keeps 1.1. SPARITO
    // is no item, and P is not loaded and keeps 0.
    for (const Riga& r : {Riga{1, "ART1", 10, 25}, {2, "X", 2, 6}, {3, "art1", 4, 20}, {4, "ART1", 3, 0},
                          {5, "Y", 0, 8}, {6, "X", 3, 7}, {7, "SPARITO", 1, 9}})
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) VALUES (5, :n, :a, :q, :i)",
            {{"n", r.nr}, {"a", r.art}, {"q", r.qta}, {"i", r.imp}});
    RegoleMovimenti::aggiornaCostoStandard(form, 5);
    QStringList costi;
    RecordsetPtr rs = form.GetRecordset("SELECT CodArt, CostoStandard FROM MAG_AnagArticoli ORDER BY CodArt");
    for (; !rs->Eof(); rs->MoveNext())
        costi << rs->Field(0).toString() + ":" + QString::number(rs->Field(1).toDouble());
    // X reads 2.3333 where QString::number of 7/3 would give 2.33333, so the stored cost holds
    // four decimals.
    EXPECT_EQ(costi, QStringList({"ART1:5", "P:0", "X:2.3333", "Y:1.1"}));
}

// Two workstations on one movement: the second save finds it changed and stores nothing.
TEST_P(Movimenti, SalvataggioDiUnMovimentoCambiatoAltroveRifiutato) {
    testa(1, "CAR", QDate::currentDate(), "000001");
    MovMagazzino a(objForm());
    apri(a, 1);
    premi(a, 1);
    // Bumps Versione after window a entered edit mode, as a save from another workstation would.
    sql("UPDATE MAG_Head SET Versione = Versione + 1, Commento = 'altrove' WHERE IDMovMag = 1");
    RisposteProva r;
    scriviCella(a.Fg1, 1, "CodIVA", "22");
    // The save is refused: the comment from elsewhere stays and the VAT typed in a is not written.
    premi(a, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_TRUE(r.richieste[0].testo.contains("modificato da un'altra postazione"));
    EXPECT_TRUE(a.inModifica());
    EXPECT_EQ(valore("SELECT Commento FROM MAG_Head WHERE IDMovMag = 1"), "altrove");
    EXPECT_EQ(valore("SELECT CodIVA FROM MAG_Rows WHERE IDMovMag = 1"), "<null>");
}

// "Modifica" edits the movement as stored: window A read it before window B saved a new quantity,
// so A's edit starts from B's quantity, said once, and A's save keeps it.
TEST_P(Movimenti, LaModificaParteDalMovimentoSalvato) {
    testa(1, "CAR", QDate::currentDate(), "000001");
    MovMagazzino a(objForm());
    MovMagazzino b(objForm());
    apri(a, 1);
    apri(b, 1);
    RisposteProva r;
    // b edits and saves quantity 3, while a, opened earlier, still shows 1.
    clicStrumento(b, 1);
    scriviCella(b.Fg1, 1, "CodIVA", "22");
    scriviCella(b.Fg1, 1, "Qta", "3");
    clicStrumento(b, 3);
    ASSERT_TRUE(r.richieste.isEmpty()) << r.richieste[0].testo.toStdString();
    ASSERT_EQ(numero("SELECT Qta AS V FROM MAG_Rows WHERE IDMovMag = 1"), 3);
    EXPECT_EQ(cella(a.Fg1, 1, "Qta"), "1");

    // a's Modifica finds the record changed, shows one Dati aggiornati message and reloads, so its
    // edit starts from 3.
    clicStrumento(a, 1);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].intestazione, "Dati aggiornati:");
    EXPECT_EQ(r.richieste[0].testo,
              "Il record è stato modificato da un'altra postazione o da un'altra finestra "
              "dopo che questa finestra lo aveva letto. La finestra lo mostra ora come è "
              "salvato, e la modifica parte da questi dati.");
    ASSERT_TRUE(a.inModifica());
    EXPECT_EQ(cella(a.Fg1, 1, "Qta"), "3");
    scriviCella(a.Fg1, 1, "ValUnit", "2,5");
    r.richieste.clear();
    // a's save runs with no message and keeps b's quantity 3 and VAT 22 along with a's own unit
    // value 2.5.
    clicStrumento(a, 3);
    EXPECT_TRUE(r.richieste.isEmpty()) << r.richieste[0].testo.toStdString();
    EXPECT_FALSE(a.inModifica());
    EXPECT_EQ(numero("SELECT Qta AS V FROM MAG_Rows WHERE IDMovMag = 1"), 3);
    EXPECT_EQ(numero("SELECT ValUnit AS V FROM MAG_Rows WHERE IDMovMag = 1"), 2.5);
    EXPECT_EQ(valore("SELECT CodIVA FROM MAG_Rows WHERE IDMovMag = 1"), "22");
}

// A movement's save sets the standard cost of an item that an item window edits meanwhile: that
// window's save, which would write the cost it shows back, is refused with the usual message, and
// the cost stays as the movement left it.
TEST_P(Movimenti, IlCostoScrittoDaUnMovimentoNonVieneSovrascritto) {
    AnagraficaArticoli articolo(objForm());
    articolo.ID = "ART1";
    // The item window opens ART1 and enters edit mode, then a new description is typed.
    objForm().RSxModifica(&articolo, "SELECT * FROM MAG_AnagArticoli WHERE CodArt = :ID", {{"ID", "ART1"}});
    RisposteProva r;
    clicStrumento(articolo, 1);
    ASSERT_TRUE(r.richieste.isEmpty()) << r.richieste[0].testo.toStdString();
    ASSERT_TRUE(articolo.inModifica());
    scrivi(articolo, "Text2", "Articolo di A");

    MovMagazzino m(objForm());
    premi(m, 0);
    scegliCausale(m, "CAR");
    riga(m, 1, "ART1", "10", "2,5");
    // The load's save writes 2.5 as ART1's standard cost while the item window is still in edit
    // mode.
    premi(m, 3);
    ASSERT_TRUE(r.richieste.isEmpty()) << r.richieste[0].testo.toStdString();
    ASSERT_DOUBLE_EQ(numero("SELECT CostoStandard AS V FROM MAG_AnagArticoli WHERE CodArt = 'ART1'"), 2.5);

    // The item window's save is refused with the usual concurrency message, so neither its
    // description nor the cost it shows is written.
    clicStrumento(articolo, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo,
              "Il record è stato modificato da un'altra postazione: chiudere e riaprire per "
              "vedere le modifiche.");
    EXPECT_TRUE(articolo.inModifica());
    EXPECT_DOUBLE_EQ(numero("SELECT CostoStandard AS V FROM MAG_AnagArticoli WHERE CodArt = 'ART1'"), 2.5);
    EXPECT_EQ(valore("SELECT Descrizione FROM MAG_AnagArticoli WHERE CodArt = 'ART1'"), "Articolo ART1");
    // Queues OK as the answer for closing a window that is still in edit mode.
    r.aggiungi(Messaggi::OK);
    articolo.close();
}

// From the main window's list: "Nuovo" opens the registered window on a reserved key, a
// posting of a document is not deleted from the list.
TEST_P(Movimenti, DallaListaPrincipale) {
    // NCR 7 belongs to a document and is the only movement, giving one data row under the list
    // header.
    testa(7, "NCR", QDate::currentDate(), "000003", 901);
    MovMagazzino* f = nullptr;
    // The factory records the window it creates, so the test can reach the one RichiamaNUOVO
    // opens.
    RegistroFinestre::registra("MovMagazzino", [&] { return f = new MovMagazzino(objForm()); });
    RisposteProva r;
    QPointer<Principale> p = new Principale();
    p->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    QTreeWidgetItem* nodo = p->Nodo("MovMag");
    ASSERT_NE(nodo, nullptr);
    p->TreeView1->setCurrentItem(nodo);
    // Double-clicking the MovMag node fills the main list.
    p->TreeView1_DblClick();
    ASSERT_EQ(p->Fg1->Rows(), 2);

    // Nuovo from the list opens the window on a reserved key: a head with no reason exists and
    // MAG1 is shown.
    p->RichiamaNUOVO();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->inModifica());
    const qlonglong k = f->ID.toLongLong();
    EXPECT_EQ(valore("SELECT CodCausale FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), "<null>");
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), 1);
    EXPECT_EQ(f->Text42->text(), "MAG1");
    // A second "Nuovo" from the list keeps the pending movement.
    p->RichiamaNUOVO();
    EXPECT_EQ(f->ID.toLongLong(), k);
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), 1);

    r.aggiungi(Messaggi::OK);
    // Cancelling with OK removes the reserved head.
    premi(*f, 4);
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDMovMag = :k", {{"k", k}}), 0);
    r.richieste.clear();
    p->Fg1->setRow(1);
    // Deleting the document's NCR from the list is refused with the window's message, and the head
    // stays.
    p->EliminaRECORD();
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare il movimento di magazzino:");
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDMovMag = 7"), 1);
    // The QPointer lets the main window be deleted explicitly at the end of the test.
    delete p.data();
}

// Instantiates the Movimenti tests over the engines of the Motore parameter.
MOTORI_PROVA(Movimenti);

// Items entered into movement rows: S has standard cost 4.5, sale price 8, sales unit "CF" of 6
// pieces and the barcode 8001234567890; L is lot-managed.
class ArticoliMovimenti : public Movimenti {
protected:
    void SetUp() override {
        Movimenti::SetUp();
        sql("UPDATE TAB_ParametriAzienda SET LUNCODICEARTICOLO = 13");
        // The doubled quote in the SQL literal stores Vite 1/2' zincata with a single apostrophe,
        // which the item tests read back.
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, CodUnMisVend, "
            "FattoreConversione, CostoStandard, PrezzoVendita, Lotto, NoMovMag, FuoriProduzione) VALUES "
            "('S', 1, 'Vite 1/2'' zincata', '22', 'PZ', 'CF', 6, 4.5, 8, 0, 0, 0)");
        // L is lot-managed, with no sales unit and factor 1.
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, CodUnMisVend, "
            "FattoreConversione, Lotto, NoMovMag, FuoriProduzione) VALUES "
            "('L', 1, 'Vernice', '22', 'LT', NULL, 1, 1, 0, 0)");
        sql("INSERT INTO Mag_BarCodeArticoli (CodArt, TextCode) VALUES ('S', '8001234567890')");
        for (const char* c : {"VA1", "VA2"})
            sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, Lotto, "
                "NoMovMag, FuoriProduzione) VALUES (:c, 1, :c, '22', 'PZ', 0, 0, 0)",
                {{"c", c}});
        // Resets FuoriProduzione and TipoArticoloProduzione on every item, those of the base
        // fixture included.
        sql("UPDATE MAG_AnagArticoli SET FuoriProduzione = 0, TipoArticoloProduzione = 0");
        // Three lists of type 1: IVATO prices S VAT-inclusive at 12.2, NETTO prices it at 7 less
        // 10% and 2.5%, and VUOTO has no rows.
        sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) VALUES "
            "('IVATO', 'Ivato', 1, 1, 0)");
        sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) VALUES "
            "('NETTO', 'Netto', 1, 0, 0)");
        sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) VALUES "
            "('VUOTO', 'Vuoto', 1, 0, 0)");
        sql("INSERT INTO TAB_ListiniRows (CodListino, CodArt, Importo, PercSconto1, PercSconto2) VALUES "
            "('IVATO', 'S', 12.2, 0, 0)");
        sql("INSERT INTO TAB_ListiniRows (CodListino, CodArt, Importo, PercSconto1, PercSconto2) VALUES "
            "('NETTO', 'S', 7, 10, 2.5)");
    }
    // A stored movement of one row, for the stock the warnings read.
    void scorta(int id, const QString& causale, const QString& deposito, const QString& art, double qta,
                const QVariant& lotto = {}) {
        // Dated in 2024, so its stock is in place for any movement the test then writes.
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc) VALUES (:id, :c, :d, :g)",
            {{"id", id}, {"c", causale}, {"d", deposito}, {"g", QDate(2024, 1, 10)}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, CodLotto, Qta) VALUES (:id, 1, :a, :l, :q)",
            {{"id", id}, {"a", art}, {"l", lotto}, {"q", qta}});
    }
    // A new movement of the reason, in edit mode, its first row current.
    void nuovo(MovMagazzino& f, const QString& causale) {
        // Leaves the window in edit mode with the reason chosen and row 1 current, the state the
        // item-entry tests start from.
        premi(f, 0);
        scegliCausale(f, causale);
        f.Fg1->setRow(1);
    }
};

TEST_P(ArticoliMovimenti, ArticoloSecondoCausaleEListino) {
    const struct {
        const char* causale;
        const char* listino;
        const char* unMis;
        double fattore, qta;
        std::optional<double> valUnit, sconto1, sconto2;
    } casi[] = {
        {"CAR", "", "PZ", 1, 1, 4.5, {}, {}},
        {"SCAR", "", "CF", 6, 0, {}, {}, {}},
        {"SCON", "", "CF", 6, 0, 8, {}, {}},
        {"SCON", "IVATO", "CF", 6, 0, 10, 0, 0},
        {"SCON", "VUOTO", "CF", 6, 0, 0, 0, 0},
        {"CAR", "NETTO", "PZ", 1, 1, 7, 10, 2.5}, // the second discount keeps its decimals
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.causale) + " " + c.listino);
        // Cases: a load prices at standard cost 4.5 in PZ with quantity 1; an unload uses CF × 6
        // with quantity 0 and no value; a till sale adds the sale price 8. IVATO gives 12.2 / 1.22
        // = 10 with zero discounts, VUOTO gives 0, and NETTO gives 7 with 10 and 2.5.
        const auto a = RegoleMovimenti::articolo(form, c.causale, "S", c.listino);
        ASSERT_TRUE(a.trovato);
        EXPECT_EQ(a.descrizione, "Vite 1/2' zincata");
        EXPECT_EQ(a.codIVA, "22");
        EXPECT_EQ(a.unMis, c.unMis);
        EXPECT_DOUBLE_EQ(a.fattoreConversione, c.fattore);
        EXPECT_DOUBLE_EQ(a.qta, c.qta);
        // When a list applies, its unit value takes the place of the item's own.
        const std::optional<double> valore = a.listino ? std::optional(a.listino->valoreUnitario) : a.valUnit;
        EXPECT_EQ(valore.has_value(), c.valUnit.has_value());
        if (valore && c.valUnit) {
            EXPECT_NEAR(*valore, *c.valUnit, 1e-9);
        }
        EXPECT_EQ(a.listino.has_value(), c.sconto1.has_value());
        if (a.listino && c.sconto1) {
            EXPECT_DOUBLE_EQ(a.listino->sconto1, *c.sconto1);
            EXPECT_DOUBLE_EQ(a.listino->sconto2, *c.sconto2);
        }
    }
    // An unknown code comes back not found.
    EXPECT_FALSE(RegoleMovimenti::articolo(form, "CAR", "NESSUNO", "").trovato);
}

TEST_P(ArticoliMovimenti, VieDiIngressoDellArticolo) {
    RisposteProva r;
    QStringList viste;
    MovMagazzino f(objForm());
    premi(f, 0);
    f.Fg1->setRow(1);
    // No reason yet: the item button only asks for one.
    pulsante(f.Fg1, 1, "Articolo");
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Attenzione);
    EXPECT_EQ(r.richieste[0].titolo, "Movimenti Magazzino");
    EXPECT_EQ(r.richieste[0].testo, "Necessario il Codice Causale per proseguire");
    r.richieste.clear();

    scegliCausale(f, "CAR");
    // F7: the barcode at the head of the description; the row priced from the standard cost.
    scriviCella(f.Fg1, 1, "Descrizione", "8001234567890 scatola");
    // F7 reads the barcode at the start of the description and loads S. Worked total: 4.5 × 1.22 =
    // 5.49.
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_F7);
    EXPECT_TRUE(r.richieste.isEmpty());
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "S");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Vite 1/2' zincata");
    EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), "PZ");
    EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Qta"), 1);
    EXPECT_DOUBLE_EQ(valoreCella(f, 1, "ValUnit"), 4.5);
    EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Totale"), 5.49);
    EXPECT_EQ(f.Text7->text(), "€ 05,49");
    // An unknown barcode: the message, the row keeps its item.
    scriviCella(f.Fg1, 1, "Descrizione", "0000000000000");
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_F7);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Avviso);
    EXPECT_EQ(r.richieste[0].titolo, "ArticoliBarCode");
    EXPECT_EQ(r.richieste[0].testo, "Nessun articolo associato al codice inserito.");
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "S");

    // Enter: one code beginning with the text fills it; two open the list of both.
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_Down);
    ASSERT_EQ(f.Fg1->Rows(), 3);
    scriviCella(f.Fg1, 2, "Descrizione", "ART");
    // ART begins only ART1's code, so Return fills it without opening a list.
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_Return);
    EXPECT_EQ(cella(f.Fg1, 2, "Articolo"), "ART1");
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "Articolo ART1");
    // sceltaBrowser records the browser's title and rows in viste and picks VA2; lower-case va
    // still finds VA1 and VA2.
    sceltaBrowser(viste, "VA2");
    scriviCella(f.Fg1, 2, "Descrizione", "va");
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_Return);
    EXPECT_EQ(viste, QStringList({"Anagrafica articoli", "VA1", "VA2"}));
    EXPECT_EQ(cella(f.Fg1, 2, "Articolo"), "VA2");
    // F5: a description with a quote and a slash, taken literally.
    viste.clear();
    sceltaBrowser(viste, "S");
    scriviCella(f.Fg1, 2, "Descrizione", "Vite 1/2'");
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_F5);
    EXPECT_EQ(viste, QStringList({"Anagrafica articoli", "S"}));
    EXPECT_EQ(cella(f.Fg1, 2, "Articolo"), "S");
    viste.clear();
    // An empty choice picks nothing. The list opens with no rows since _ is no wildcard, and the
    // message count stays at the one from the unknown barcode.
    sceltaBrowser(viste, "");
    scriviCella(f.Fg1, 2, "Descrizione", "V_");
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_F5);
    EXPECT_EQ(viste, QStringList({"Anagrafica articoli"})) << "a typed _ matches only itself";
    EXPECT_EQ(r.richieste.size(), 1);
}

// A row filled from the item list shows the item's description whole.
TEST_P(ArticoliMovimenti, RigaDallElencoSiLeggeIntera) {
    RisposteProva r;
    QStringList viste;
    MovMagazzino f(objForm());
    premi(f, 0);
    scegliCausale(f, "CAR");
    sceltaBrowser(viste, "S");
    scriviCella(f.Fg1, 1, "Descrizione", "Vite");
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_F5);
    ASSERT_EQ(cella(f.Fg1, 1, "Descrizione"), "Vite 1/2' zincata");
    // cellaIntera checks that the description cell shows its text in full.
    EXPECT_TRUE(cellaIntera(f.Fg1, 1, f.Fg1->ColIndex("Descrizione")));
}

TEST_P(ArticoliMovimenti, CaricoProdottoFinitoOffreSoloProdottiConDistinta) {
    RisposteProva r;
    QStringList viste;
    MovMagazzino f(objForm());
    nuovo(f, "CPF");
    sceltaBrowser(viste, "P");
    // For CPF the item button lists only P, the one item with a bill.
    pulsante(f.Fg1, 1, "Articolo");
    EXPECT_EQ(viste, QStringList({"Anagrafiche", "P"}));
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "P");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Articolo P");
    // Any other reason: the items that move stock.
    MovMagazzino g(objForm());
    viste.clear();
    nuovo(g, "SCAR");
    sceltaBrowser(viste, "");
    pulsante(g.Fg1, 1, "Articolo");
    // Under SCAR every item that moves stock is offered, in code order; with nothing chosen the
    // cell stays empty.
    EXPECT_EQ(viste, QStringList({"Anagrafiche", "ART1", "L", "P", "S", "VA1", "VA2", "X", "Y"}));
    EXPECT_EQ(cella(g.Fg1, 1, "Articolo"), "");
}

TEST_P(ArticoliMovimenti, AvvisiDiScortaNonCambianoLaRiga) {
    // ART1's stock in MAG1 is 10 − 4 = 6, and MAG2's 50 is ignored. L has 3 in lot L1 in MAG2 and
    // 20 in L2 in MAG1; L3 is excluded.
    scorta(101, "CAR", "MAG1", "ART1", 10);
    scorta(102, "SCAR", "MAG1", "ART1", 4);
    scorta(103, "CAR", "MAG2", "ART1", 50); // another warehouse does not count
    scorta(104, "CAR", "MAG2", "L", 3, "L1");
    scorta(105, "CAR", "MAG1", "L", 20, "L2");
    sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('L', 'L1', 0)");
    sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('L', 'L2', 0)");
    sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('L', 'L3', 1)");
    RisposteProva r;
    {
        MovMagazzino f(objForm());
        nuovo(f, "SCAR");
        // 5 out of 6 raises no warning; 7 does, and the row keeps 7 because the warning is only a
        // message.
        riga(f, 1, "ART1", "5", "");
        EXPECT_TRUE(r.richieste.isEmpty());
        scriviCella(f.Fg1, 1, "Qta", "7");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Box);
        EXPECT_EQ(r.richieste[0].titolo, "Magazzino");
        EXPECT_EQ(r.richieste[0].intestazione, "Quantità non disponibile:");
        EXPECT_EQ(r.richieste[0].testo, "E' stata superata la quantità disponibile dell'articolo selezionato\r\n"
                                        "Sono disponibili 6 unità dell'articolo selezionato nel deposito MAG1");
        EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Qta"), 7);
        r.richieste.clear();
        // The saved movement, edited: its stored rows are the grid's, counted once.
        scriviCella(f.Fg1, 1, "Qta", "5");
        r.richieste.clear();
        // Worked: once stored, the movement leaves 10 − 4 − 5 = 1. In the edit its row is counted
        // once, from the grid, so 6 is within 6 and no warning comes.
        premi(f, 3);
        ASSERT_FALSE(f.inModifica());
        r.richieste.clear();
        premi(f, 1);
        scriviCella(f.Fg1, 1, "Qta", "6");
        EXPECT_TRUE(r.richieste.isEmpty()) << r.richieste.value(0).testo.toStdString();
        r.aggiungi(Messaggi::OK);
        premi(f, 4);
    }
    r.richieste.clear();
    {
        // A till sale of a lot: the lot over every warehouse; lots marked Escludi not offered.
        MovMagazzino f(objForm());
        nuovo(f, "SCON");
        scriviCella(f.Fg1, 1, "Articolo", "L");
        QStringList viste;
        sceltaBrowser(viste, "L1", "CodLotto");
        // The lot browser lists L1 and L2 across warehouses; L3 is marked Escludi.
        pulsante(f.Fg1, 1, "Lotto");
        EXPECT_EQ(viste, QStringList({"Situazione Lotti", "L1", "L2"}));
        EXPECT_EQ(cella(f.Fg1, 1, "Lotto"), "L1");
        EXPECT_TRUE(r.richieste.isEmpty()) << r.richieste.value(0).testo.toStdString();
        // L1 holds 3, all in MAG2, so 4 is over.
        scriviCella(f.Fg1, 1, "Qta", "4");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Gestione Lotti");
        EXPECT_EQ(r.richieste[0].intestazione, "Quantità non disponibile nel lotto:");
        EXPECT_EQ(r.richieste[0].testo, "E' stata superata la quantità disponibile per il lotto.\r\n"
                                        "Nel lotto sono disponibili 3 unità dell'articolo selezionato");
        r.richieste.clear();
        // 2 typed in the sales unit of 6 becomes 12; another lot leaves 12.
        f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("FattoreConversione"), 6);
        scriviCella(f.Fg1, 1, "Qta", "2");
        r.richieste.clear();
        EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Qta"), 12);
        sceltaBrowser(viste, "L2", "CodLotto");
        pulsante(f.Fg1, 1, "Lotto");
        EXPECT_EQ(cella(f.Fg1, 1, "Lotto"), "L2");
        EXPECT_DOUBLE_EQ(valoreCella(f, 1, "Qta"), 12);
        EXPECT_TRUE(r.richieste.isEmpty()) << r.richieste.value(0).testo.toStdString();
        r.aggiungi(Messaggi::OK);
        premi(f, 4);
    }
    r.richieste.clear();
    {
        // A load never warns.
        MovMagazzino f(objForm());
        nuovo(f, "CAR");
        // 1000 loaded raises no warning.
        riga(f, 1, "ART1", "1000", "1");
        EXPECT_TRUE(r.richieste.isEmpty());
        r.aggiungi(Messaggi::OK);
        premi(f, 4);
    }
}

TEST_P(ArticoliMovimenti, EtiApreLeEtichetteSulMovimento) {
    RisposteProva r;
    RegistroFinestre::registra("StampaEtichette", [] { return new StampaEtichette(objForm()); });
    scorta(7, "SCAR", "MAG1", "S", 2);
    MovMagazzino f(objForm());
    apri(f, 7);
    ASSERT_EQ(f.IdMovMag->text(), "7");
    // Tools(9) of ActiveBar21, sent through the bar's ToolClick signal, opens the label window on
    // movement 7 with the movement option chosen and its key filled in.
    emit f.ActiveBar21->ToolClick(&f.ActiveBar21->Tools(9));
    auto* e = qobject_cast<StampaEtichette*>(RegistroFinestre::aperta("StampaEtichette"));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->Option2->isChecked());
    EXPECT_EQ(e->Label1->text(), "IDMovMag");
    EXPECT_EQ(e->Text1->text(), "7");
    EXPECT_EQ(e->richiesta().chiave, "7");
    EXPECT_TRUE(e->richiesta().origine == Etichette::Origine::Movimento);
    e->close();
}

TEST_P(ArticoliMovimenti, IlLottoDiUnCaricoDallaFinestraLotti) {
    RisposteProva r;
    sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('L', 'L1', 0)");
    MovMagazzino f(objForm());
    nuovo(f, "CAR");
    QStringList visto;
    // The Lotti action records the item code and description the window shows and picks L1.
    Lotti::impostaAzioneModale([&visto](Lotti& w) {
        visto << w.Text1->text() << w.Text2->text();
        for (int i = 1; i < w.Fg1->Rows(); ++i)
            if (w.Fg1->TextMatrix(i, w.Fg1->ColIndex("CodLotto")) == "L1") {
                w.Fg1->setRow(i);
                QTest::keyClick(w.Fg1, Qt::Key_Return);
            }
    });
    // A row without item, or an item without lots, opens nothing.
    pulsante(f.Fg1, 1, "Lotto");
    scriviCella(f.Fg1, 1, "Articolo", "ART1");
    pulsante(f.Fg1, 1, "Lotto");
    EXPECT_TRUE(visto.isEmpty());
    scriviCella(f.Fg1, 1, "Articolo", "L");
    scriviCella(f.Fg1, 1, "Descrizione", "Vernice blu");
    pulsante(f.Fg1, 1, "Lotto");
    // Cleared so that later tests do not inherit the action.
    Lotti::impostaAzioneModale({});
    EXPECT_EQ(visto, QStringList({"L", "Vernice blu"}));
    EXPECT_EQ(cella(f.Fg1, 1, "Lotto"), "L1");
    EXPECT_TRUE(r.richieste.isEmpty());
    r.aggiungi(Messaggi::OK);
    premi(f, 4);
}

// Instantiates the ArticoliMovimenti tests over the engines of the Motore parameter, like
// Movimenti above.
MOTORI_PROVA(ArticoliMovimenti);

} // namespace
