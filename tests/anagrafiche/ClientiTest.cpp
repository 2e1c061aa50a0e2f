/*
 * GoogleTest cases for the customer window `AnagraficaClienti`, each run against a real database
 * through the `ProvaAnagrafiche` fixture and its helpers (`parte` to insert a party, `apri` to
 * load one, `premi`/`clicStrumento` to press toolbar tools, `scrivi` to type, and `valore`/`conta`
 * to read back SQL). Each case drives the window as a user would, then checks both the widgets and
 * the stored rows. `RisposteProva` records every message box shown in `richieste` and supplies the
 * answers queued with `aggiungi`, so an answer must be queued before the action that asks. The
 * cases cover new/cancel/save, bank rows, failed saves, field loading, deletion, closing in edit
 * mode, edits racing other windows or workstations, navigation, and the date box alone.
 */
#include "ProvaAnagrafiche.h"

#include "ActiveBar.h"
#include "AnagraficaClienti.h"
#include "AnagraficaFornitori.h"
#include "Box.h"
#include "Browser.h"
#include "CasellaData.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "RegistroFinestre.h"
#include "RuoliAnagrafica.h"
#include "Report.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Tipo = Messaggi::Tipo;

// Fixture for the customer window: adds tab indices and helpers shared by the cases below.
class Clienti : public ProvaAnagrafiche {
protected:
    // Index in `SSTab1` of the tab holding the bank grid `Fg1`; the cases select it before adding
    // a row with `ActiveBar22` tool 0.
    static constexpr int SchedaBanche = 2;
    // Index in `SSTab1` of the tab whose grid `Fg2` gets rows from `ActiveBar24` tool 0.
    static constexpr int SchedaSpedizione = 3;

    // Joins title, heading and text with " | " so one comparison checks all three, e.g.
    // "Anagrafica Clienti | Dati già esistenti: | ...".
    static QString richiesta(const Messaggi::Richiesta& r) {
        return r.titolo + " | " + r.intestazione + " | " + r.testo;
    }

    // Windows a and b both read the stored party `id`, then b goes into edit mode ("Modifica").
    static void dueFinestreConBInModifica(AnagraficaClienti& a, AnagraficaClienti& b, int id) {
        // Both windows load before anything changes, so `a` keeps the stored version as it was at
        // this moment while `b` edits.
        apri(a, id);
        apri(b, id);
        clicStrumento(b, 1);
    }
};

// The schedule window, as far as the customer window reaches it: a record window opened by name.
class ScadenzarioFinto : public FinestraRecord {
public:
    // The name passed to `FinestraRecord` is the one registered with `RegistroFinestre` below, so
    // the customer window's schedule tool finds this window.
    explicit ScadenzarioFinto(QN7Form& f) : FinestraRecord(f, "ScadenzarioAttivo") {}
    // Set on each load to "ID:RagioneSociale" of the record read, e.g. "4:Gamma & Figli", so a
    // case can tell which party the window opened.
    QString aperto;
    // Reads the name from the recordset it is handed and closes the recordset afterwards.
    void LOADxLettura(RecordsetPtr RS) override {
        aperto = ID.toString() + ":" + RS->testo("RagioneSociale");
        RS->Close();
    }
    // Writes nothing, so a save of this window leaves the database as it was.
    void SalvaDati(RecordsetPtr, RecordsetPtr) override {}
};

TEST_P(Clienti, NuovoAnnullaNuovoESalvataggioConAvvisi) {
    RisposteProva r;
    AnagraficaClienti f(objForm());
    // Tool 0 on an empty list shows the window and reserves key 1 at once: the party row exists
    // before any save, with a NULL name.
    premi(f, 0);
    EXPECT_TRUE(f.isVisible()) << "an empty list: the window shows itself";
    EXPECT_TRUE(f.inModifica());
    ASSERT_EQ(f.ID.toInt(), 1);
    EXPECT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 1"), "<null>");
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche"), 1);
    EXPECT_EQ(f.Text5->text(), "1");
    EXPECT_EQ(f.Text20->text(), "1.001");
    EXPECT_EQ(f.Text19->text(), "Clienti");
    // The commission boxes of a new customer show zero in their display format rather than staying
    // empty.
    EXPECT_EQ(f.Text31->text(), "% 00,00");
    EXPECT_EQ(f.Text30->text(), "% 00,00");
    EXPECT_TRUE(f.Cal1->vuota());
    EXPECT_TRUE(f.Cal2->vuota());
    EXPECT_FALSE(f.Check3->isChecked());
    EXPECT_TRUE(f.Text1->isEnabled());
    EXPECT_FALSE(f.Text5->isEnabled());
    EXPECT_FALSE(f.Text19->isEnabled());
    EXPECT_TRUE(f.Fg2->isEnabled());
    EXPECT_EQ(f.Fg1->Editable(), FlexGrid::flexEDKbdMouse);
    // Tool 6, the card print, is off in edit mode; tool 23 is checked in browse mode later on.
    EXPECT_FALSE(f.ActiveBar21->Tools(6).isEnabled());
    EXPECT_TRUE(f.ActiveBar21->Tools(23).isEnabled()) << "the party tools work in both modes";

    // "Annulla": the reserved row goes; the list being empty, the window closes.
    r.aggiungi(Messaggi::OK);
    // Tool 4 asks an OK/Cancel question; the OK queued above confirms it, so the reserved row is
    // deleted and, with no customer left, the window hides.
    premi(f, 4);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Tipo::OkAnnulla);
    EXPECT_EQ(r.richieste[0].testo, "Si desidera annullare l'operazione?");
    EXPECT_EQ(r.richieste[0].titolo, "AnagraficaClienti");
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche"), 0);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.inModifica());

    // A new customer with a name and a VAT number: the reminder lists what is missing. The key
    // given up by "Annulla" is not handed out again.
    r.richieste.clear();
    premi(f, 0);
    ASSERT_EQ(f.ID.toInt(), 2);
    scrivi(f, "Text1", "Rossi S.r.l.");
    scrivi(f, "Text3", "01234567890");
    // `aggiornamentiLista` counts main-list refreshes; the count taken here shows the save
    // triggered at least one.
    const int aggiornamentiPrima = aggiornamentiLista;
    // Tool 3 saves. With only a name and a VAT number, a single Box names each missing field,
    // joined by CR-LF, before the closing note.
    premi(f, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Tipo::Box);
    EXPECT_EQ(
        richiesta(r.richieste[0]),
        "Anagrafica Clienti | Ti ricordiamo che le seguenti informazioni sull'anagrafica non sono state "
        "inserite: | Codice Fiscale\r\nIndirizzo\r\nCAP\r\nCittà\r\nProvincia\r\nCondizione di "
        "pagamento\r\n\r\nL'anagrafica sarà salvata comunque");
    EXPECT_FALSE(f.inModifica());
    EXPECT_FALSE(f.Text1->isEnabled());
    EXPECT_FALSE(f.Fg2->isEnabled());
    EXPECT_EQ(f.Fg1->Editable(), FlexGrid::flexEDNone);
    EXPECT_TRUE(f.ActiveBar21->Tools(6).isEnabled());
    EXPECT_GT(aggiornamentiLista, aggiornamentiPrima) << "the main list is refreshed";
    EXPECT_EQ(f.Text1->text(), "Rossi S.r.l.");

    // Binds `:id` to the key of the customer just saved for every query in the table below.
    const Parametri uno{{"id", 2}};
    const char* parte = "SELECT %1 FROM TAB_Anagrafiche WHERE IDAnagrafica = :id";
    const char* ruolo = "SELECT %1 FROM TAB_AnagClienti WHERE IDAnagrafica = :id";
    // One row per stored column: the query template, the column, and the text `valore` returns,
    // where "<null>" stands for SQL NULL.
    const struct {
        const char* sql;
        const char* colonna;
        const char* atteso;
    } colonne[] = {
        {parte, "RagioneSociale", "Rossi S.r.l."},
        {parte, "PartitaIva", "01234567890"},
        {parte, "CodiceFiscale", ""}, // an empty box is an empty text, never NULL
        {parte, "Cliente", "1"},
        {parte, "Fornitore", "0"},
        {parte, "FineValidita", "0"},
        {ruolo, "CodConto", "1.001"},
        {ruolo, "DataAutorizz", "<null>"}, // no date was given: none is stored
        {ruolo, "NsDataAutorizz", "<null>"},
        {ruolo, "IDagente", "<null>"},
        {ruolo, "Perc1", "0"},
        {ruolo, "GGFissoScadenza", "<null>"},
    };
    // `%1` becomes the column name, and the column is streamed into the failure output so a
    // mismatch names it.
    for (const auto& c : colonne)
        EXPECT_EQ(valore(QString::fromLatin1(c.sql).arg(c.colonna), uno), c.atteso) << c.colonna;

    // A second customer with the same VAT number: warned, and saved all the same.
    r.richieste.clear();
    // Key 3 follows 2, since keys are never reused here while the higher one still exists.
    premi(f, 0);
    ASSERT_EQ(f.ID.toInt(), 3);
    scrivi(f, "Text1", "Bianchi S.p.A.");
    scrivi(f, "Text3", "01234567890");
    premi(f, 3);
    // Two messages: the duplicate VAT warning comes first and is checked; the second, the reminder
    // about missing data, is not checked here.
    ASSERT_EQ(r.richieste.size(), 2);
    EXPECT_EQ(richiesta(r.richieste[0]),
              "Anagrafica Clienti | Dati già esistenti: | Un cliente con la Partita IVA "
              "indicata è già presente in anagrafica\r\n");
    EXPECT_FALSE(f.inModifica());
    // The warning does not block the save: both customers now share the VAT number.
    EXPECT_EQ(
        conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE PartitaIva = '01234567890' AND Cliente = 1"),
        2);
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagClienti"), 2);
}

// Bank rows on the banks tab: lookup by branch number, free text, an unknown number, cancel, and a
// pick from the branch browser.
TEST_P(Clienti, BancheDaArchivioSportelliAnnullaESalva) {
    parte(5, "Verdi", true);
    // Branch archive rows 7 and 8; typing one of these numbers in a bank row's description fills
    // the row from the archive.
    sportello(7, "03069", "01600", "Intesa Sanpaolo", "Via Roma 1", "Milano");
    sportello(8, "02008", "01000", "UniCredit", "Piazza Cordusio", "Bologna");
    RisposteProva r;
    AnagraficaClienti f(objForm());
    apri(f, 5);
    f.SSTab1->setCurrentIndex(SchedaBanche);
    FlexGrid* g = f.Fg1;
    // Only the header row exists, and its last column is titled "Default".
    ASSERT_EQ(g->Rows(), 1);
    EXPECT_EQ(g->TextMatrix(0, g->Cols() - 1), "Default");
    // The add-row tool is ignored outside edit mode.
    f.ActiveBar22->Tools(0).trigger();
    EXPECT_EQ(g->Rows(), 1) << "browse mode adds no row";

    premi(f, 1);
    // The new row gets its number 1 and the party key 5 from the window, not from typing.
    f.ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_EQ(cella(g, 1, "Nr"), "1");
    EXPECT_EQ(cella(g, 1, "IDAnagrafica"), "5");
    // Typing branch number 7 replaces the text with that branch's name and fills address, town,
    // ABI and CAB.
    scriviCella(g, 1, "Descrizione", "7");
    EXPECT_EQ(cella(g, 1, "Descrizione"), "Intesa Sanpaolo");
    EXPECT_EQ(cella(g, 1, "Indirizzo"), "Via Roma 1");
    EXPECT_EQ(cella(g, 1, "Città"), "Milano");
    EXPECT_EQ(cella(g, 1, "ABI"), "03069");
    EXPECT_EQ(cella(g, 1, "CAB"), "01600");
    // The number is the window's: its cell takes no typing.
    g->setCol(g->ColIndex("Nr"));
    QTest::keyClick(g, '9');
    EXPECT_EQ(cella(g, 1, "Nr"), "1");

    f.ActiveBar22->Tools(0).trigger();
    EXPECT_EQ(cella(g, 2, "Nr"), "2");
    // Text that is not a number is kept as the description, with no bank codes filled.
    scriviCella(g, 2, "Descrizione", "Banca Locale");
    EXPECT_EQ(cella(g, 2, "Descrizione"), "Banca Locale");
    EXPECT_EQ(cella(g, 2, "ABI"), "");
    // A number with no branch behind it raises one Attenzione message and is left in the cell as
    // typed.
    scriviCella(g, 2, "Descrizione", "99");
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Tipo::Attenzione);
    EXPECT_EQ(r.richieste[0].testo, "Nell'archivio degli sportelli bancari non è presente il numero 99");
    EXPECT_EQ(cella(g, 2, "Descrizione"), "99");

    // "Annulla" stores nothing and brings the stored rows back.
    r.aggiungi(Messaggi::OK);
    // Cancel with OK queued: no bank row reaches the table, the grid drops back to its header, and
    // editing stops.
    premi(f, 4);
    EXPECT_EQ(conta("SELECT IDBanca FROM TAB_BancheClienti"), 0);
    EXPECT_EQ(g->Rows(), 1);
    EXPECT_EQ(g->Editable(), FlexGrid::flexEDNone);

    // A row filled by choosing the branch in the archive, then "Salva".
    premi(f, 1);
    f.ActiveBar22->Tools(0).trigger();
    g->setRow(1);
    g->setCol(g->ColIndex("Descrizione"));
    // The lookup button drawn inside the description cell; the click below must land on it to open
    // the browser.
    const QRect pulsante = g->rettangoloPulsante(1, g->ColIndex("Descrizione"));
    ASSERT_FALSE(pulsante.isEmpty());
    QString caption;
    // The modal action must be installed before the click: it runs when the browser opens, records
    // its title, and picks the first row with Return.
    Browser::impostaAzioneModale([&](Browser& b) {
        caption = b.windowTitle();
        QTest::keyClick(b.Fg1, Qt::Key_Return); // first row by town: Bologna
    });
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, pulsante.center());
    EXPECT_EQ(caption, "Archivio degli sportelli bancari italiani");
    EXPECT_EQ(cella(g, 1, "Descrizione"), "UniCredit");
    EXPECT_EQ(cella(g, 1, "Città"), "Bologna");
    // The row chosen in the browser is saved with bank number 1 and the ABI/CAB of branch 8.
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(conta("SELECT IDBanca FROM TAB_BancheClienti"), 1);
    const Parametri p{{"id", 5}};
    EXPECT_EQ(valore("SELECT IDBanca FROM TAB_BancheClienti WHERE IDAnagrafica = :id", p), "1");
    EXPECT_EQ(valore("SELECT Descrizione FROM TAB_BancheClienti WHERE IDAnagrafica = :id", p), "UniCredit");
    EXPECT_EQ(valore("SELECT ABI || '/' || CAB FROM TAB_BancheClienti WHERE IDAnagrafica = :id", p),
              "02008/01000");
    // After the save the grid reloads with the header plus the one stored row.
    EXPECT_EQ(g->Rows(), 2);
}

// A save that fails part-way must leave no rows behind and keep everything the user typed.
TEST_P(Clienti, SalvataggioFallitoNonScriveNullaEConservaIlDigitato) {
    parte(1, "Alfa", true);
    // Party 1 takes internal reference R1, so a second customer given R1 breaks the unique index
    // created next.
    form.EseguiQuery("UPDATE TAB_AnagClienti SET RifInterno = 'R1' WHERE IDAnagrafica = 1");
    // A rule of the database the role row will break, after grids and party row are written.
    form.EseguiQuery("CREATE UNIQUE INDEX ux_prova_rifinterno ON TAB_AnagClienti (RifInterno)");
    Box::installa(); // the program's error housekeeping, which removes unnamed reserved rows
    RisposteProva r;
    AnagraficaClienti f(objForm());
    apri(f, 1);
    // Opening 1 and then pressing "new" reserves key 2 for the customer that will collide.
    premi(f, 0);
    ASSERT_EQ(f.ID.toInt(), 2);
    scrivi(f, "Text1", "Beta");
    // `Text18` holds the internal reference, as the stored `RifInterno` of the second save shows.
    scrivi(f, "Text18", "R1");
    f.SSTab1->setCurrentIndex(SchedaBanche);
    f.ActiveBar22->Tools(0).trigger();
    scriviCella(f.Fg1, 1, "Descrizione", "Banca Beta");
    f.SSTab1->setCurrentIndex(SchedaSpedizione);
    f.ActiveBar24->Tools(0).trigger();
    scriviCella(f.Fg2, 1, "Indirizzo", "Via Po 3");

    // The save fails on the role row. Other messages, such as the missing-data reminder, can come
    // too, so the loop looks for any Box carrying the error text.
    premi(f, 3);
    bool errore = false;
    for (const auto& q : r.richieste)
        errore |= q.tipo == Tipo::Box && q.testo.startsWith("Error ") &&
                  q.testo.endsWith("in procedure SalvaDati line: 0 of Form AnagraficaClienti");
    EXPECT_TRUE(errore);
    // The window stays in edit mode with the name, the reference and both grids' added rows as
    // they were typed.
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.Text1->text(), "Beta");
    EXPECT_EQ(f.Text18->text(), "R1");
    EXPECT_EQ(f.Fg1->Rows(), 2);
    EXPECT_EQ(f.Fg2->Rows(), 2);
    // No bank, address, role or party row for key 2 is left.
    EXPECT_EQ(conta("SELECT IDBanca FROM TAB_BancheClienti"), 0);
    EXPECT_EQ(conta("SELECT IDIndirizzo FROM TAB_AnagIndirizzi"), 0);
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagClienti WHERE IDAnagrafica = 2"), 0);
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = 2"), 0)
        << "the error housekeeping removed the reserved row";

    // Corrected, the next "Salva" stores everything under the same key.
    scrivi(f, "Text18", "R2");
    // With a unique reference the same key 2 is saved, together with the rows that were lost the
    // first time.
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    const Parametri due{{"id", 2}};
    EXPECT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :id", due), "Beta");
    EXPECT_EQ(valore("SELECT RifInterno FROM TAB_AnagClienti WHERE IDAnagrafica = :id", due), "R2");
    EXPECT_EQ(valore("SELECT Descrizione FROM TAB_BancheClienti WHERE IDAnagrafica = :id", due),
              "Banca Beta");
    EXPECT_EQ(valore("SELECT Indirizzo FROM TAB_AnagIndirizzi WHERE IDAnagrafica = :id", due), "Via Po 3");
}

TEST_P(Clienti, CampiCaricatiModificatiESalvati) {
    // Agent party 9, with commissions 3 and 1.5 in its agent row; the lookup later copies them
    // into the customer.
    form.EseguiQuery(
        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Agente) VALUES (9, 'AG01', 1)");
    form.EseguiQuery("INSERT INTO TAB_AnagAgenti (IDAnagrafica, Descrizione, Perc1, Perc2) "
                     "VALUES (9, 'Mario Agente', 3, 1.5)");
    form.EseguiQuery(
        "INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione) VALUES ('RB30', 'Ri.Ba. 30')");
    form.EseguiQuery(
        "INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino) VALUES ('L1', 'Listino base', 1)");
    form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Aliquota 22%', 22)");
    // Party 4 with `Contatto` and `FineValidita` both 1 and a memo; these party columns must
    // survive the customer save unchanged.
    form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, CodNazione, Contatto, "
                     "FineValidita, Memo, Cliente) VALUES (4, 'Gamma', 'IT', 1, 1, 'nota', 1)");
    // The customer row points at the payment, price-list, VAT and agent rows inserted above, with
    // an authorisation date bound as `:d`.
    form.EseguiQuery(
        "INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto, Contatto, CodPagamento, CodListino, "
        "CodIVADefault, IDagente, Perc1, Perc2, GGFissoScadenza, NrAutorizz, DataAutorizz) VALUES "
        "(4, '1.001', 'Sig. Neri', 'RB30', 'L1', '22', 9, 5, 12.5, 15, 'A1', :d)",
        {{"d", QDate(2024, 3, 15)}});
    RisposteProva r;
    AnagraficaClienti f(objForm());
    apri(f, 4);
    // Each code is shown as its description, e.g. payment 'RB30' as "Ri.Ba. 30". Commissions read
    // "% " plus two integer digits, a comma and two decimals, so 12.5 shows as "% 12,50".
    const std::pair<const char*, const char*> mostrati[] = {
        {"Text1", "Gamma"},      {"Text16", "Italia"},       {"Text21", "Sig. Neri"},
        {"Text27", "Ri.Ba. 30"}, {"Text22", "Listino base"}, {"Text35", "Aliquota 22%"},
        {"Text33", "9"},         {"Text32", "AG01"},         {"Text31", "% 05,00"},
        {"Text30", "% 12,50"},   {"Text28", "15"},           {"Text25", "A1"},
        {"Text19", "Clienti"}};
    for (const auto& [nome, atteso] : mostrati)
        EXPECT_EQ(casella(f, nome)->text(), atteso) << nome;
    EXPECT_EQ(f.Cal1->valore(), QDate(2024, 3, 15));
    EXPECT_TRUE(f.Cal2->vuota());
    // `Check3` is ticked here with `FineValidita` 1, and unticked in the new customer, whose
    // `FineValidita` is stored as 0.
    EXPECT_TRUE(f.Check3->isChecked());
    EXPECT_EQ(f.Text29->toPlainText(), "nota");

    premi(f, 1);
    // Fixed due day: a letter empties the box with a message.
    scrivi(f, "Text28", "3x");
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Tipo::Attenzione);
    EXPECT_EQ(r.richieste[0].testo, "Giorno Scadenza deve contenere un valore numerico");
    EXPECT_EQ(r.richieste[0].titolo, NomeProdotto);
    EXPECT_EQ(f.Text28->text(), "");
    // Locked code boxes: typing changes nothing, Backspace empties code and description.
    QTest::keyClicks(f.Text23, "ZZ");
    EXPECT_EQ(f.Text23->text(), "L1");
    QTest::keyClick(f.Text23, Qt::Key_Backspace);
    EXPECT_EQ(f.Text23->text(), "");
    EXPECT_EQ(f.Text22->text(), "");
    // Delete empties the date box, so the authorisation date is later stored as NULL.
    QTest::keyClick(f.Cal1, Qt::Key_Delete);
    EXPECT_TRUE(f.Cal1->vuota());
    // The agent: Backspace clears it and its commissions; the lookup brings them back.
    QTest::keyClick(f.Text33, Qt::Key_Backspace);
    EXPECT_EQ(f.Text32->text(), "");
    EXPECT_EQ(f.Text31->text(), "0");
    // The browser action presses Return on the first row, which is the only agent, 9; its name and
    // both commissions come back.
    Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
    f.Command6->click();
    EXPECT_EQ(f.Text33->text(), "9");
    EXPECT_EQ(f.Text32->text(), "AG01");
    EXPECT_EQ(f.Text31->text(), "% 03,00");
    EXPECT_EQ(f.Text30->text(), "% 01,50");
    // Commissions: a number shows in the format on leaving the box; an emptied box is 0.
    scrivi(f, "Text31", "7");
    EXPECT_EQ(f.Text31->text(), "% 07,00");
    // Clearing the box shows "0" at once, and 0 is stored.
    f.Text30->clear();
    EXPECT_EQ(f.Text30->text(), "0");
    scrivi(f, "Text21", "Sig. Bruni");

    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    const Parametri p{{"id", 4}};
    // The stored results: the emptied due day and date are NULL, the cleared price list is an
    // empty text, and the customer contact sits in `TAB_AnagClienti`. The party's `Contatto`,
    // `Memo` and `FineValidita` are untouched.
    const std::pair<const char*, const char*> salvati[] = {
        {"SELECT GGFissoScadenza FROM TAB_AnagClienti WHERE IDAnagrafica = :id", "<null>"},
        {"SELECT CodListino FROM TAB_AnagClienti WHERE IDAnagrafica = :id", ""},
        {"SELECT DataAutorizz FROM TAB_AnagClienti WHERE IDAnagrafica = :id", "<null>"},
        {"SELECT IDagente FROM TAB_AnagClienti WHERE IDAnagrafica = :id", "9"},
        {"SELECT Perc1 FROM TAB_AnagClienti WHERE IDAnagrafica = :id", "7"},
        {"SELECT Perc2 FROM TAB_AnagClienti WHERE IDAnagrafica = :id", "0"},
        {"SELECT Contatto FROM TAB_AnagClienti WHERE IDAnagrafica = :id", "Sig. Bruni"},
        {"SELECT Contatto FROM TAB_Anagrafiche WHERE IDAnagrafica = :id", "1"},
        {"SELECT Memo FROM TAB_Anagrafiche WHERE IDAnagrafica = :id", "nota"},
        {"SELECT FineValidita FROM TAB_Anagrafiche WHERE IDAnagrafica = :id", "1"},
    };
    for (const auto& [sql, atteso] : salvati)
        EXPECT_EQ(valore(sql, p), atteso) << sql;
    EXPECT_EQ(f.Text21->text(), "Sig. Bruni");
    EXPECT_EQ(f.Text28->text(), "");
    EXPECT_TRUE(f.Cal1->vuota());
}

TEST_P(Clienti, EliminazioneDelRuoloConLeSueRighe) {
    // Party 3 is both customer and supplier; 6 and 7 are customers only.
    parte(3, "Delta", true, true);
    parte(6, "Omega", true);
    parte(7, "Zeta", true);
    // Bank and address rows for 3 and 7, which deleting the customer role must remove.
    for (int id : {3, 7}) {
        form.EseguiQuery(
            "INSERT INTO TAB_BancheClienti (IDBanca, IDAnagrafica, Descrizione) VALUES (1, :id, 'B')",
            {{"id", id}});
        form.EseguiQuery(
            "INSERT INTO TAB_AnagIndirizzi (IDIndirizzo, IDAnagrafica, Indirizzo) VALUES (1, :id, 'I')",
            {{"id", id}});
    }
    // A supplier bank row for 3, which deleting the customer role must keep.
    form.EseguiQuery(
        "INSERT INTO TAB_BancheFornitori (IDBanca, IDAnagrafica, Descrizione) VALUES (1, 3, 'BF')");
    // A sales document makes customer 6 undeletable.
    form.EseguiQuery("INSERT INTO VEN_Head (IDDoc, IDAnagrafica) VALUES (1, 6)");
    RisposteProva r;
    AnagraficaClienti f(objForm());

    // A customer with a sales document stays, without a question.
    apri(f, 6);
    // Tool 2 on a customer with sales shows one message and asks nothing, so no answer is queued.
    premi(f, 2);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(
        richiesta(r.richieste[0]),
        "Anagrafica Clienti | Non è possibile eliminare il cliente: | Risulta essere movimentato nel ciclo "
        "attivo");
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagClienti WHERE IDAnagrafica = 6"), 1);

    // A customer who is also a supplier: the customer role goes with its rows, the supplier stays.
    r.richieste.clear();
    apri(f, 3);
    r.aggiungi(Messaggi::OK);
    const int aggiornamentiPrima = aggiornamentiLista;
    premi(f, 2);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
    EXPECT_EQ(r.richieste[0].titolo, "Anagrafica Clienti");
    // A confirmed delete refreshes the main list exactly once.
    EXPECT_EQ(aggiornamentiLista, aggiornamentiPrima + 1);
    const Parametri tre{{"id", 3}};
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagClienti WHERE IDAnagrafica = :id", tre), 0);
    EXPECT_EQ(conta("SELECT IDBanca FROM TAB_BancheClienti WHERE IDAnagrafica = :id", tre), 0);
    EXPECT_EQ(conta("SELECT IDIndirizzo FROM TAB_AnagIndirizzi WHERE IDAnagrafica = :id", tre), 0);
    // The supplier's bank row stays and the flags read customer 0, supplier 1: the party row
    // remains.
    EXPECT_EQ(conta("SELECT IDBanca FROM TAB_BancheFornitori WHERE IDAnagrafica = :id", tre), 1);
    EXPECT_EQ(valore("SELECT Cliente || '/' || Fornitore FROM TAB_Anagrafiche WHERE IDAnagrafica = :id", tre),
              "0/1");
    // After the delete the window moves to the first remaining customer by name; of Omega (6) and
    // Zeta (7), that is Omega.
    EXPECT_EQ(f.Text1->text(), "Omega") << "the first customer of the list is shown";

    // The last key deleted is the next one reserved: nothing of the old customer comes back.
    apri(f, 7);
    r.aggiungi(Messaggi::OK);
    premi(f, 2);
    // Zeta had no other role, so its party row goes as well.
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = 7"), 0);
    premi(f, 0);
    // With 7 now the highest free key it is reserved again; the empty grids and the zero counts
    // after saving show that its old bank and address rows were deleted.
    ASSERT_EQ(f.ID.toInt(), 7);
    EXPECT_EQ(f.Fg1->Rows(), 1);
    EXPECT_EQ(f.Fg2->Rows(), 1);
    scrivi(f, "Text1", "Nuovo Zeta");
    premi(f, 3);
    EXPECT_EQ(conta("SELECT IDBanca FROM TAB_BancheClienti WHERE IDAnagrafica = 7"), 0);
    EXPECT_EQ(conta("SELECT IDIndirizzo FROM TAB_AnagIndirizzi WHERE IDAnagrafica = 7"), 0);
}

TEST_P(Clienti, ChiusuraInModifica) {
    parte(1, "Alfa", true);
    RisposteProva r;
    AnagraficaClienti f(objForm());
    apri(f, 1);
    premi(f, 0);
    f.SSTab1->setCurrentIndex(SchedaBanche);
    f.ActiveBar22->Tools(0).trigger();
    // Closing in edit mode asks a question; answering Cancel keeps the window open, in edit, with
    // the added bank row.
    r.aggiungi(Messaggi::Annulla);
    f.close();
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Si desidera abbandonare la registrazione?");
    EXPECT_EQ(r.richieste[0].titolo, "AnagraficaClienti");
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.Fg1->Rows(), 2);

    // With OK the window closes. Only party 1 remains, so the key reserved by "new" was removed,
    // and no bank row was stored.
    r.aggiungi(Messaggi::OK);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche"), 1);
    EXPECT_EQ(conta("SELECT IDBanca FROM TAB_BancheClienti"), 0);
}

// "Annulla" with a date the box refuses: the question comes at once, without the refusal. OK
// shows the stored date again, out of edit mode; Cancel keeps the edit with the text as it was and
// the keyboard in the box, and "Annulla" asked again then drops it.
TEST_P(Clienti, AnnullaConUnaDataRifiutataChiedeSoltanto) {
    parte(4, "Gamma", true);
    form.EseguiQuery("UPDATE TAB_AnagClienti SET DataAutorizz = :d WHERE IDAnagrafica = 4",
                     {{"d", QDate(2024, 3, 15)}});
    // The same steps run once for each answer; `SCOPED_TRACE` labels failures with the answer.
    for (const int risposta : {Messaggi::OK, Messaggi::Annulla}) {
        SCOPED_TRACE(risposta == Messaggi::OK ? "OK" : "Annulla");
        AnagraficaClienti f(objForm());
        apri(f, 4);
        // The window must be shown and active for focus and mouse clicks to reach the date box.
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        clicStrumento(f, 1);
        ASSERT_TRUE(f.inModifica());
        // Clicks the tab whose page contains `Cal1`, so the box is visible before it is clicked.
        for (int i = 0; i < f.SSTab1->count(); ++i)
            if (f.SSTab1->widget(i)->isAncestorOf(f.Cal1))
                QTest::mouseClick(f.SSTab1->tabBar(), Qt::LeftButton, {},
                                  f.SSTab1->tabBar()->tabRect(i).center());
        QTest::mouseClick(f.Cal1, Qt::LeftButton);
        // Ctrl+A selects the current date, so the typed invalid date replaces it.
        QTest::keyClick(f.Cal1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.Cal1, "32/13/2025");
        // The focus must be in the box so that leaving it on the cancel click is what could
        // trigger the refusal.
        ASSERT_EQ(QApplication::focusWidget(), f.Cal1);

        {
            // `DomandeCliccate` collects the questions asked during its scope and answers them
            // with `risposta`.
            DomandeCliccate domande(risposta);
            clicStrumento(f, 4);
            // Processes pending events so that any refusal posted after the click is counted as
            // well.
            QCoreApplication::processEvents();
            ASSERT_EQ(domande.richieste.size(), 1) << domande.richieste.last().testo.toStdString();
            EXPECT_EQ(domande.richieste[0].testo, "Si desidera annullare l'operazione?");
        }
        if (risposta == Messaggi::OK) {
            EXPECT_FALSE(f.inModifica());
            EXPECT_EQ(f.Cal1->text(), "15/03/2024");
            EXPECT_EQ(valore("SELECT DataAutorizz FROM TAB_AnagClienti WHERE IDAnagrafica = 4"),
                      "2024-03-15");
            // The OK case ends here; the rest checks the Cancel branch.
            continue;
        }
        EXPECT_TRUE(f.inModifica());
        EXPECT_EQ(f.Cal1->text(), "32/13/2025");
        // The focus returns to the box through the event loop, so the check waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f.Cal1; }));
        DomandeCliccate ancora(Messaggi::OK);
        clicStrumento(f, 4);
        QCoreApplication::processEvents();
        EXPECT_EQ(ancora.richieste.size(), 1);
        EXPECT_FALSE(f.inModifica());
        EXPECT_EQ(f.Cal1->text(), "15/03/2024");
    }
}

// A price list whose description cannot be read is reported in the standard message box, without
// the line part of the message window's reports; the customer's and the supplier's window alike.
TEST_P(Clienti, IlListinoIlleggibileSiSegnalaInUnMessaggioSemplice) {
    parte(5, "Verdi", true, true);
    form.EseguiQuery("UPDATE TAB_AnagClienti SET CodListino = 'L1' WHERE IDAnagrafica = 5");
    form.EseguiQuery("UPDATE TAB_AnagFornitori SET CodListino = 'L1' WHERE IDAnagrafica = 5");
    // Renaming the table makes the price-list description lookup fail when the record loads.
    form.EseguiQuery("ALTER TABLE TAB_Listini RENAME TO TAB_ListiniAltrove");
    for (const char* nome : {"AnagraficaClienti", "AnagraficaFornitori"}) {
        SCOPED_TRACE(nome);
        RisposteProva r;
        // Both windows share the base `FinestraAnagrafica`, so one code path runs either.
        std::unique_ptr<FinestraAnagrafica> f;
        if (QString(nome) == "AnagraficaClienti")
            f = std::make_unique<AnagraficaClienti>(objForm());
        else
            f = std::make_unique<AnagraficaFornitori>(objForm());
        apri(*f, 5);
        // One Avviso message for each window, naming the failing procedure and the form, with no
        // "line:" part.
        ASSERT_EQ(r.richieste.size(), 1);
        const QString t = r.richieste[0].testo;
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Avviso);
        EXPECT_TRUE(t.startsWith("Error ")) << t.toStdString();
        EXPECT_TRUE(t.endsWith(QString(") in procedure Text23_Change of Form ") + nome)) << t.toStdString();
        EXPECT_FALSE(t.contains("line:")) << t.toStdString();
        // The description box stays empty after the failed lookup.
        EXPECT_EQ(f->Text22->text(), "");
    }
}

TEST_P(Clienti, InserisciFornitoreScadenzarioEScheda) {
    parte(4, "Gamma & Figli", true, false, "12345678901");
    RisposteProva r;
    // Takes the window instance registered under the name, as the program would, so other windows
    // can find it later.
    auto* f = qobject_cast<AnagraficaClienti*>(RegistroFinestre::finestra("AnagraficaClienti"));
    ASSERT_NE(f, nullptr);
    apri(*f, 4);

    // In edit mode the copy is refused.
    premi(*f, 1);
    // Tool 23 in edit mode is refused with an Avviso; the edit is then cancelled with a queued OK.
    premi(*f, 23);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Tipo::Avviso);
    EXPECT_EQ(r.richieste[0].testo, "Questa funzionalità non è disponibile in modalità Modifica");
    EXPECT_EQ(r.richieste[0].titolo, "Anagrafica Clienti");
    r.aggiungi(Messaggi::OK);
    premi(*f, 4);

    r.richieste.clear();
    r.aggiungi(Messaggi::OK);
    // Confirmed, the copy writes a supplier row with account code "2.001", sets the supplier flag,
    // and opens the supplier window on the party.
    premi(*f, 23);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Si desidera inserire il cliente corrente nell'Anagrafica fornitori?");
    const Parametri quattro{{"id", 4}};
    EXPECT_EQ(valore("SELECT CodConto FROM TAB_AnagFornitori WHERE IDAnagrafica = :id", quattro), "2.001");
    EXPECT_EQ(valore("SELECT Fornitore FROM TAB_Anagrafiche WHERE IDAnagrafica = :id", quattro), "1");
    auto* fornitori = qobject_cast<AnagraficaFornitori*>(RegistroFinestre::aperta("AnagraficaFornitori"));
    ASSERT_NE(fornitori, nullptr);
    EXPECT_TRUE(fornitori->isVisible());
    EXPECT_EQ(fornitori->Text1->text(), "Gamma & Figli");
    EXPECT_EQ(fornitori->Text20->text(), "2.001");

    r.richieste.clear();
    r.aggiungi(Messaggi::OK);
    // A second copy still asks first; after the OK, an Attenzione says the supplier already
    // exists, and no second supplier row is written.
    premi(*f, 23);
    ASSERT_EQ(r.richieste.size(), 2);
    EXPECT_EQ(r.richieste[1].tipo, Tipo::Attenzione);
    EXPECT_EQ(r.richieste[1].testo, "Il Cliente corrente è già presente anche in Anagrafica Fornitori");
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagFornitori"), 1);

    // The receivables schedule: nothing while no window has the name; then opened on the key.
    r.richieste.clear();
    // Without a window registered as "ScadenzarioAttivo", tool 21 does nothing and shows nothing.
    premi(*f, 21);
    EXPECT_TRUE(r.richieste.isEmpty());
    // Registers a factory, so tool 21 can now open the window on the current key.
    RegistroFinestre::registra("ScadenzarioAttivo", [] { return new ScadenzarioFinto(objForm()); });
    premi(*f, 21);
    auto* scadenzario = dynamic_cast<ScadenzarioFinto*>(RegistroFinestre::aperta("ScadenzarioAttivo"));
    ASSERT_NE(scadenzario, nullptr);
    EXPECT_EQ(scadenzario->aperto, "4:Gamma & Figli");

    // The card, printed to a PDF from the viewer.
    premi(*f, 6);
    Report* viewer = Report::aperta();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->documento(), nullptr);
    EXPECT_EQ(viewer->documento()->numeroRighe(), 1);
    EXPECT_TRUE(viewer->documento()->html().contains("Gamma &amp; Figli"));
    EXPECT_TRUE(viewer->documento()->html().contains("Cliente: Gamma &amp; Figli"));
    QTemporaryDir cartella;
    // The file-choice hook returns a path in the temporary folder instead of asking the user.
    Report::impostaSceltaFilePdf([&](const QString&) { return cartella.filePath("scheda.pdf"); });
    viewer->Esporta->trigger();
    QFile pdf(cartella.filePath("scheda.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The file begins with the PDF signature, and no message was shown along the way.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_TRUE(r.richieste.isEmpty());
}

// "Modifica" edits the party as stored: window A read it before window B saved a new name, so A's
// edit starts from B's name, said once. Another window adding the supplier role while A edits (a
// flag A's window neither shows nor writes) keeps it: A's save stores A's change and nothing of what
// it did not.
TEST_P(Clienti, LaModificaParteDallaParteSalvata) {
    parte(4, "Gamma", true, false, "01234567890");
    // Tax code, address and payment terms are filled so that saves show no reminder and every
    // message counted below comes from the race.
    form.EseguiQuery("UPDATE TAB_Anagrafiche SET CodiceFiscale = '01234567890', Indirizzo = 'Via Roma 1', "
                     "Cap = '40100', Citta = 'Bologna', Provincia = 'BO' WHERE IDAnagrafica = 4");
    form.EseguiQuery(
        "INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
        "TipoGestioneIva) VALUES ('RD', 'Rimessa diretta', 1, 0, 0)");
    form.EseguiQuery("UPDATE TAB_AnagClienti SET CodPagamento = 'RD' WHERE IDAnagrafica = 4");
    AnagraficaClienti a(objForm());
    AnagraficaClienti b(objForm());
    dueFinestreConBInModifica(a, b, 4);
    RisposteProva r;
    scrivi(b, "Text1", "Gamma di B");
    // `b` saves first, so what `a` read is now out of date.
    clicStrumento(b, 3);
    ASSERT_TRUE(r.richieste.isEmpty()) << richiesta(r.richieste[0]).toStdString();
    ASSERT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "Gamma di B");
    EXPECT_EQ(a.Text1->text(), "Gamma");

    // `a`'s edit finds the change, says so once, reloads B's name and enters edit mode on it.
    clicStrumento(a, 1);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(
        richiesta(r.richieste[0]),
        "Anagrafica Clienti | Dati aggiornati: | Il record è stato modificato da un'altra postazione o da "
        "un'altra finestra dopo che questa finestra lo aveva letto. La finestra lo mostra ora come è "
        "salvato, "
        "e la modifica parte da questi dati.");
    ASSERT_TRUE(a.inModifica());
    EXPECT_EQ(a.Text1->text(), "Gamma di B");
    scrivi(a, "Text8", "051 123456");

    r.richieste.clear();
    r.aggiungi(Messaggi::OK);
    // `b` gives the party the supplier role while `a` is still editing.
    premi(b, 23);
    ASSERT_EQ(valore("SELECT Fornitore FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "1");
    r.richieste.clear();
    // `a` saves without any message: its phone number is stored, B's name stays, and both role
    // flags keep their stored value.
    clicStrumento(a, 3);
    EXPECT_TRUE(r.richieste.isEmpty()) << richiesta(r.richieste[0]).toStdString();
    EXPECT_FALSE(a.inModifica());
    EXPECT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "Gamma di B");
    EXPECT_EQ(valore("SELECT Telefono FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "051 123456");
    EXPECT_EQ(valore("SELECT Fornitore FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "1");
    EXPECT_EQ(valore("SELECT Cliente FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "1");
}

// A role is the party's own business, apart from what a role's window shows: the window's own
// "InserisciFornitore", then "Modifica", says nothing; another role given or taken away while the
// customer is in edit lets its save through; the customer role taken away is, for the customer
// window, the customer deleted: its edit is refused as such, and no customer row is written again.
TEST_P(Clienti, UnRuoloDatoOToltoAltroveNonEUnaModificaDelCliente) {
    // For each case: the role touched, whether it is taken away or given, and the refusal text
    // expected, if any.
    const struct {
        const char* caso;
        Anagrafiche::Ruolo ruolo;
        bool togli;
        const char* rifiuto; // nullptr: stored
    } casi[] = {
        {"fornitore dato", Anagrafiche::Ruolo::Fornitore, false, nullptr},
        {"fornitore tolto", Anagrafiche::Ruolo::Fornitore, true, nullptr},
        {"cliente tolto", Anagrafiche::Ruolo::Cliente, true, "Il record è stato eliminato da un'altra postazione."},
    };
    // Payment terms for the customer, so that saves raise no missing-data reminder.
    form.EseguiQuery(
        "INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
        "TipoGestioneIva) VALUES ('RD', 'Rimessa diretta', 1, 0, 0)");
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // Each case starts from empty tables, deleting the role rows before the party rows.
        form.EseguiQuery("DELETE FROM TAB_AnagClienti");
        form.EseguiQuery("DELETE FROM TAB_AnagFornitori");
        form.EseguiQuery("DELETE FROM TAB_Anagrafiche");
        // The supplier role exists from the start only in the case that takes it away.
        parte(4, "Gamma", true, c.togli && c.ruolo == Anagrafiche::Ruolo::Fornitore, "01234567890");
        form.EseguiQuery("UPDATE TAB_Anagrafiche SET CodiceFiscale = '01234567890', Indirizzo = 'Via Roma 1', "
                         "Cap = '40100', Citta = 'Bologna', Provincia = 'BO' WHERE IDAnagrafica = 4");
        form.EseguiQuery("UPDATE TAB_AnagClienti SET CodPagamento = 'RD' WHERE IDAnagrafica = 4");
        AnagraficaClienti a(objForm());
        apri(a, 4);
        RisposteProva r;
        // The party first gets the supplier role through tool 23, so that removing the customer
        // role later does not leave it without a role.
        if (c.ruolo == Anagrafiche::Ruolo::Cliente) {
            // The party keeps another role, so only the customer role goes.
            r.aggiungi(Messaggi::OK);
            premi(a, 23);
            ASSERT_EQ(valore("SELECT Fornitore FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "1");
            clicStrumento(a, 1);
            // The single message must be tool 23's question: entering edit mode itself raises
            // none.
            ASSERT_TRUE(r.richieste.size() == 1 && a.inModifica())
                << (r.richieste.size() > 1 ? richiesta(r.richieste[1]).toStdString() : "");
        } else {
            clicStrumento(a, 1);
            ASSERT_TRUE(r.richieste.isEmpty()) << richiesta(r.richieste[0]).toStdString();
        }
        scrivi(a, "Text8", "051 123456");
        {
            // Another workstation.
            QN7Form altra;
            // A second form with its own workstation parameters and connection stands for another
            // workstation changing roles.
            altra.impostaParametri(db->altraPostazione("altra"));
            if (c.togli)
                RuoliAnagrafica::eliminaRuolo(altra, c.ruolo, 4);
            else
                ASSERT_TRUE(RuoliAnagrafica::aggiungiRuolo(altra, c.ruolo, 4, "2.001"));
            // Closes that workstation's connections before the window saves.
            Connessioni::chiudi(altra.parametri());
        }
        r.richieste.clear();
        clicStrumento(a, 3);
        if (!c.rifiuto) {
            EXPECT_TRUE(r.richieste.isEmpty()) << richiesta(r.richieste[0]).toStdString();
            EXPECT_FALSE(a.inModifica());
            EXPECT_EQ(valore("SELECT Telefono FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "051 123456");
            EXPECT_EQ(valore("SELECT Cliente FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "1");
            // `colonnaRuolo` gives the flag column of the role touched, which must read 0 if the
            // role was taken away and 1 if it was given.
            EXPECT_EQ(valore(QStringLiteral("SELECT %1 FROM TAB_Anagrafiche WHERE IDAnagrafica = 4")
                                 .arg(Anagrafiche::colonnaRuolo(c.ruolo))),
                      c.togli ? "0" : "1");
            continue;
        }
        // The refusal is the only message. Nothing is written: no customer row, the customer flag
        // stays 0, and the phone stays NULL.
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(richiesta(r.richieste[0]),
                  QStringLiteral("AnagraficaClienti | Non è possibile salvare a causa dei seguenti motivi: | %1")
                      .arg(QString::fromUtf8(c.rifiuto)));
        EXPECT_TRUE(a.inModifica());
        EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagClienti"), 0);
        EXPECT_EQ(valore("SELECT Cliente FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "0");
        EXPECT_EQ(valore("SELECT Telefono FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "<null>");
        // Cancel, confirmed with OK, ends the refused edit.
        r.aggiungi(Messaggi::OK);
        premi(a, 4);
        EXPECT_FALSE(a.inModifica());
    }
}

// A save that another workstation's change or delete refuses says only that: none of the notices of
// missing data, which promise the customer will be saved all the same, comes first.
TEST_P(Clienti, UnSalvataggioRifiutatoLoDiceSoltanto) {
    const struct {
        const char* caso;
        bool elimina;
        const char* testo;
    } casi[] = {{"modificato", false, "Il record è stato modificato da un'altra postazione"},
                {"eliminato", true, "Il record è stato eliminato da un'altra postazione."}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // A party with no tax code, address or payment terms, so missing-data notices would appear
        // if the save reached them.
        parte(4, "Gamma", true); // no tax code, address or payment terms: the save's notices would show
        AnagraficaClienti a(objForm());
        AnagraficaClienti b(objForm());
        dueFinestreConBInModifica(a, b, 4);
        RisposteProva r;
        scrivi(b, "Text8", "051 999999");
        // Either the rows are deleted directly, or `a` saves a name change while `b` is editing.
        if (c.elimina) {
            form.EseguiQuery("DELETE FROM TAB_AnagClienti WHERE IDAnagrafica = 4");
            form.EseguiQuery("DELETE FROM TAB_Anagrafiche WHERE IDAnagrafica = 4");
        } else {
            clicStrumento(a, 1);
            scrivi(a, "Text1", "Gamma di A");
            clicStrumento(a, 3);
            ASSERT_FALSE(a.inModifica());
            ASSERT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"),
                      "Gamma di A");
        }
        r.richieste.clear();
        clicStrumento(b, 3);
        // `b`'s save gives exactly one message carrying the refusal, with no notices before it.
        ASSERT_EQ(r.richieste.size(), 1) << richiesta(r.richieste[0]).toStdString();
        EXPECT_TRUE(r.richieste[0].testo.contains(QString::fromUtf8(c.testo)))
            << richiesta(r.richieste[0]).toStdString();
        EXPECT_TRUE(b.inModifica());
        // `b` keeps the typed phone number and stays in edit mode, and the number is stored
        // nowhere.
        EXPECT_EQ(b.Text8->text(), "051 999999");
        EXPECT_EQ(valore("SELECT COUNT(*) FROM TAB_Anagrafiche WHERE Telefono = '051 999999'"), "0");
        r.aggiungi(Messaggi::OK);
        // Closing asks to abandon the edit; the queued OK confirms it.
        b.close();
        // Removes party 4 so the next case can insert it again.
        form.EseguiQuery("DELETE FROM TAB_AnagClienti WHERE IDAnagrafica = 4");
        form.EseguiQuery("DELETE FROM TAB_Anagrafiche WHERE IDAnagrafica = 4");
    }
}

// A window in edit mode keeps the record it edits: the other role's window and the schedule are only
// brought forward, and a save writes the record the edit started on or nothing.
TEST_P(Clienti, UnaFinestraInModificaTieneIlSuoRecord) {
    parte(4, "Gamma", true);
    parte(5, "Delta", false, true);
    RisposteProva r;
    auto* fornitori = qobject_cast<AnagraficaFornitori*>(RegistroFinestre::finestra("AnagraficaFornitori"));
    auto* f = qobject_cast<AnagraficaClienti*>(RegistroFinestre::finestra("AnagraficaClienti"));
    ASSERT_NE(fornitori, nullptr);
    ASSERT_NE(f, nullptr);
    // The supplier window is left editing party 5 with an unsaved name.
    apri(*fornitori, 5);
    premi(*fornitori, 1);
    scrivi(*fornitori, "Text1", "Delta Nuova");

    apri(*f, 4);
    r.aggiungi(Messaggi::OK);
    // Giving party 4 the supplier role while that window is editing must not move it: it keeps key
    // 5 and the typed name.
    premi(*f, 23);
    EXPECT_EQ(valore("SELECT Fornitore FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "1");
    EXPECT_EQ(fornitori->ID.toLongLong(), 5);
    EXPECT_EQ(fornitori->Text1->text(), "Delta Nuova");
    r.richieste.clear();
    // Its save stores the name on 5 and leaves 4 unchanged.
    premi(*fornitori, 3);
    EXPECT_FALSE(fornitori->inModifica());
    EXPECT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 5"), "Delta Nuova");
    EXPECT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "Gamma");

    // The schedule being edited on one customer stays on it when another customer's is asked for.
    RegistroFinestre::registra("ScadenzarioAttivo", [] { return new ScadenzarioFinto(objForm()); });
    premi(*f, 21);
    auto* scadenzario = dynamic_cast<ScadenzarioFinto*>(RegistroFinestre::aperta("ScadenzarioAttivo"));
    ASSERT_NE(scadenzario, nullptr);
    // The schedule enters edit mode on customer 4.
    objForm().ButtonModifica(scadenzario);
    parte(6, "Omega", true);
    // Asking for customer 6's schedule leaves the window in edit on 4, still showing what it
    // loaded there.
    apri(*f, 6);
    premi(*f, 21);
    EXPECT_EQ(scadenzario->ID.toLongLong(), 4);
    EXPECT_EQ(scadenzario->aperto, "4:Gamma");

    // Whatever changed the window's key meanwhile, its save refuses rather than write over another party.
    premi(*fornitori, 1);
    scrivi(*fornitori, "Text1", "Delta Terza");
    // The key is changed behind the window's back; the save must notice that the key no longer
    // matches the record shown, and refuse.
    fornitori->ID = 4;
    r.richieste.clear();
    premi(*fornitori, 3);
    ASSERT_FALSE(r.richieste.isEmpty());
    EXPECT_TRUE(r.richieste.last().testo.contains("non è più quello mostrato dalla finestra"))
        << richiesta(r.richieste.last()).toStdString();
    EXPECT_TRUE(fornitori->inModifica());
    // Neither party's name changes, and the window stays in edit mode.
    EXPECT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 4"), "Gamma");
    EXPECT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 5"), "Delta Nuova");
    // The key is set back before closing, with an OK queued for the abandon question.
    fornitori->ID = 5;
    r.aggiungi(Messaggi::OK);
    fornitori->close();
}

TEST_P(Clienti, NavigazioneNellOrdineDeiNomi) {
    parte(1, "Bianchi", true);
    parte(2, "Azzurri", true);
    parte(3, "Celesti", true);
    parte(4, "Solo fornitore", false, true);
    AnagraficaClienti f(objForm());
    apri(f, 2);
    QStringList visti{f.Text1->text()};
    // Tool 7 moves to the next customer in name order and tool 8 back; the supplier-only party is
    // skipped.
    for (int i = 0; i < 3; ++i) {
        premi(f, 7);
        visti << f.Text1->text();
    }
    premi(f, 8);
    visti << f.Text1->text();
    // From Azzurri the steps reach Bianchi and Celesti, stay on the last name, then go back to
    // Bianchi, which is key 1.
    EXPECT_EQ(visti, (QStringList{"Azzurri", "Bianchi", "Celesti", "Celesti", "Bianchi"}));
    EXPECT_EQ(f.ID.toInt(), 1);
}

TEST(CasellaDataVuota, VuotaFinoAQuandoSiDaUnaData) {
    CasellaData c;
    EXPECT_TRUE(c.vuota());
    EXPECT_FALSE(c.valore().isValid());
    // A valid date shows as dd/MM/yyyy; Delete empties the box again.
    c.impostaValore(QDate(2024, 3, 15));
    EXPECT_EQ(c.valore(), QDate(2024, 3, 15));
    EXPECT_EQ(c.text(), "15/03/2024");
    QTest::keyClick(&c, Qt::Key_Delete);
    EXPECT_TRUE(c.vuota());
    c.stepBy(1);
    EXPECT_EQ(c.valore(), QDate::currentDate()) << "stepping an empty box starts from today";
    // An invalid `QDate` empties the box instead of setting a date.
    c.impostaValore(QDate());
    EXPECT_TRUE(c.vuota());
}

} // namespace

// Instantiates the `Clienti` TEST_P cases for the parameter set this macro supplies.
MOTORI_PROVA(Clienti);
