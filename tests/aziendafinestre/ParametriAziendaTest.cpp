/*
 * Tests the company parameters window, which saves header fields to TAB_ParametriAzienda, the
 * quarterly VAT flag to SCAD_ParametriIVA and a bank grid to TAB_BancheAzienda. The fixture keeps
 * one window in f and reuses it on each apri until f is reset. The helpers act as a user would:
 * they type keystrokes, click the check box indicator and open a grid cell's editor with its first
 * key. Results are read back from the tables directly. The tests cover validation that lists every
 * reason without writing anything, and a duplicate bank key that rolls back the whole save while
 * keeping the typed input. They also cover a column added by another workstation, lookups answered
 * through Browser::impostaAzioneModale, and the cancel and close prompts.
 */
#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ParametriAzienda.h"
#include "QN7Tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

// Defined at global scope, beside QString, so that GoogleTest finds it through argument-dependent
// lookup. Failure messages then show QString and QStringList values as quoted text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Exact texts the message assertions compare against.
const QString Intestazione = "Non è possibile salvare a causa dei seguenti motivi:";
const QString Confermato =
    "Impostazioni modificate correttamente.\r\nPer rendere attive le nuove impostazioni "
    "può essere necessario riavviare il software.";

// The grid's in-cell editor is a QLineEdit under the viewport. The first visible one is returned,
// and nullptr means no editor is open, which is how a read-only column is detected.
QLineEdit* editorAperto(FlexGrid* g) {
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

class ParametriAziendaProva : public ProvaFinestre {
protected:
    void SetUp() override {
        ProvaFinestre::SetUp();
        form.EseguiQuery("UPDATE TAB_ParametriAzienda SET RagioneSociale = 'Azienda Prova'");
    }
    void TearDown() override {
        f.reset();
        // Clears the modal lookup action, so a lambda set by one test cannot answer a Browser
        // opened in the next.
        Browser::impostaAzioneModale({});
        ProvaFinestre::TearDown();
    }

    // Opens the window as the main list does, on a screen large enough for the grid.
    ParametriAzienda& apri(int scheda = -1) {
        // The window is built only once per fixture, so later calls reopen the same window. The
        // last test uses this to open it again while it is editing.
        if (!f) {
            f = std::make_unique<ParametriAzienda>(objForm());
            f->resize(1100, 700);
        }
        // With the default -1 the first test finds the SedeLegale tab current.
        f->apri(scheda);
        return *f;
    }
    void premi(int id) { f->ActiveBar21->Tools(id).trigger(); }
    // Looks the box up by object name and returns nullptr when none matches, which scrivi asserts
    // against.
    QLineEdit* casella(const char* nome) { return f->findChild<QLineEdit*>(nome); }
    // Types into a box as the user does, over what it holds.
    void scrivi(const char* nome, const QString& testo) {
        QLineEdit* t = casella(nome);
        ASSERT_NE(t, nullptr) << nome;
        ASSERT_TRUE(t->isEnabled()) << nome;
        t->selectAll();
        QTest::keyClick(t, Qt::Key_Delete);
        QTest::keyClicks(t, testo);
    }
    // Clicks a button where the user does: on a check box or option button, its box.
    void clicca(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

    // Types into a grid cell: the first key opens the editor, Enter ends it.
    void digita(int riga, const QString& colonna, const QString& testo) {
        FlexGrid* g = f->Fg1;
        g->setRow(riga);
        g->setCol(g->ColIndex(colonna));
        // The first character goes to the grid itself and opens the editor; the rest is typed into
        // that editor.
        QTest::keyClick(g, testo.at(0).toLatin1());
        QLineEdit* e = editorAperto(g);
        ASSERT_NE(e, nullptr) << "no editor on " << colonna.toStdString();
        QTest::keyClicks(e, testo.mid(1));
        QTest::keyClick(e, Qt::Key_Return);
        // Lets the events raised by the commit run before the test reads cells, for example the
        // branch fill triggered by a description key.
        QCoreApplication::processEvents();
    }
    QString cella(int riga, const QString& colonna) {
        return f->Fg1->TextMatrix(riga, f->Fg1->ColIndex(colonna));
    }
    void strumentoGriglia(const char* nome) {
        // Triggers every ActiveBar22 tool whose Name matches; an unknown name does nothing.
        for (int id : f->ActiveBar22->identificativi())
            if (f->ActiveBar22->Tools(id).Name() == nome)
                f->ActiveBar22->Tools(id).trigger();
    }

    QString parametro(const QString& colonna) {
        // The column name is concatenated into the SQL, so only the fixed names written in the
        // tests are passed.
        return form.GetTesto("SELECT " + colonna + " FROM TAB_ParametriAzienda", colonna);
    }
    int trimestrale() {
        return form.GetValore("SELECT IVATrimestrale FROM SCAD_ParametriIVA", "IVATrimestrale").toInt();
    }
    // Every bank row as "IDBanca|Descrizione|Agenzia|Indirizzo|Citta|IBAN|ABI|CAB|BancaDefault".
    QStringList banche() {
        // Rows are ordered by key so comparisons stay stable. Unset columns come out as empty
        // fields, as in "1|Prima|||||||0".
        RecordsetPtr rs = form.GetRecordset("SELECT * FROM TAB_BancheAzienda ORDER BY IDBanca");
        QStringList righe;
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList r;
            for (const char* c : {"IDBanca", "Descrizione", "Agenzia", "Indirizzo", "Citta", "IBAN", "ABI",
                                  "CAB", "BancaDefault"})
                r << rs->testo(c);
            righe << r.join("|");
        }
        return righe;
    }
    void banca(int id, const QString& descrizione) {
        // A bank with only a description and BancaDefault 0.
        form.EseguiQuery(
            "INSERT INTO TAB_BancheAzienda (IDBanca, Descrizione, BancaDefault) VALUES (:i, :d, 0)",
            {{"i", id}, {"d", descrizione}});
    }
    void sportello(int id, const QString& abi, const QString& cab, const QString& citta, const QString& nome,
                   const QString& indirizzo) {
        // A row of the ABI/CAB branch archive, which the grid's description lookup and key fill
        // read from.
        form.EseguiQuery("INSERT INTO TAB_AbiCab (IDAbiCab, CodABI, CodCAB, Citta, Descrizione, Indirizzo) "
                         "VALUES (:i, :a, :c, :ci, :d, :ind)",
                         {{"i", id}, {"a", abi}, {"c", cab}, {"ci", citta}, {"d", nome}, {"ind", indirizzo}});
    }
    // With no accounts left, edit mode unlocks the account mask box Text19, as
    // StrutturaCodiceConto shows.
    void senzaConti() { form.EseguiQuery("DELETE FROM TAB_PianoDeiConti"); }

    std::unique_ptr<ParametriAzienda> f;
};

TEST_P(ParametriAziendaProva, LaValidazioneElencaOgniMotivoENonSalvaNulla) {
    senzaConti();
    form.EseguiQuery("UPDATE TAB_ParametriAzienda SET RagioneSociale = 'Vecchia Srl', MaskConto = '##'");
    apri();
    premi(1);
    scrivi("Text1", "");
    // Zero is rejected just like non-numeric text.
    scrivi("Text18", "0");
    // Dots alone fail the rule that the mask must contain #.
    scrivi("Text19", "...");
    // A valid VAT number is not stored either, because any error blocks the whole save.
    scrivi("Text3", "IT01234567890");
    RisposteProva risposte;
    premi(3);
    ASSERT_EQ(risposte.richieste.size(), 1);
    const Messaggi::Richiesta& r = risposte.richieste[0];
    EXPECT_EQ(r.tipo, Messaggi::Tipo::Box);
    EXPECT_EQ(r.titolo, "Parametri Azienda");
    EXPECT_EQ(r.intestazione, Intestazione);
    EXPECT_EQ(r.testo, "Necessaria la ragione sociale\r\n"
                       "La Lunghezza Max Codice Articolo deve contenere un valore numerico\r\n"
                       "La Struttura Codice Conto deve necessariamente contenere il carattere #\r\n");
    // The rejected length box is reset to 25, while the rejected mask keeps what was typed.
    EXPECT_EQ(casella("Text18")->text(), "25");
    EXPECT_TRUE(f->inModifica());
    EXPECT_EQ(casella("Text19")->text(), "...");
    EXPECT_EQ(parametro("RagioneSociale"), "Vecchia Srl");
    EXPECT_EQ(parametro("PartitaIva"), "");
    EXPECT_EQ(parametro("MaskConto"), "##");
    EXPECT_EQ(aggiornamentiLista, 0);
}

TEST_P(ParametriAziendaProva, LunghezzaCodiceArticolo) {
    struct Caso {
        const char* digitato;
        // Valid entries are shown back and stored. The box keeps two characters, so "123" becomes
        // "12", and every rejected value shows 25.
        const char* mostrato; // what the box shows after "Salva"
        bool valido;
    };
    apri();
    for (const Caso& c :
         {Caso{"12", "12", true}, Caso{"ab", "25", false}, Caso{"0", "25", false}, Caso{"00", "25", false},
          Caso{"-1", "25", false}, Caso{"", "25", false}, Caso{"123", "12", true}}) {
        SCOPED_TRACE(c.digitato);
        premi(1);
        scrivi("Text1", "Quintaris Spa");
        scrivi("Text18", c.digitato);
        RisposteProva risposte;
        premi(3);
        EXPECT_EQ(casella("Text18")->text(), c.mostrato);
        if (c.valido) {
            ASSERT_EQ(risposte.richieste.size(), 1);
            EXPECT_EQ(risposte.richieste[0].testo, Confermato);
            EXPECT_EQ(parametro("LUNCODICEARTICOLO"), c.mostrato);
        } else {
            ASSERT_EQ(risposte.richieste.size(), 1);
            EXPECT_EQ(risposte.richieste[0].testo,
                      "La Lunghezza Max Codice Articolo deve contenere un valore numerico\r\n");
            // After a rejection OK confirms the cancel, so the next case enters edit mode from
            // browse mode.
            RisposteProva annulla({Messaggi::OK});
            premi(4);
        }
    }
}

TEST_P(ParametriAziendaProva, SalvataggioCompletoSuTutteLeTabelle) {
    senzaConti();
    form.EseguiQuery(
        "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Aliquota ordinaria', 22)");
    ParametriAzienda& w = apri();
    EXPECT_EQ(w.SSTab1->currentIndex(), ParametriAzienda::SedeLegale);
    EXPECT_FALSE(w.inModifica());
    EXPECT_FALSE(casella("Text1")->isEnabled());
    // Option2 is the monthly choice. It is checked at start, and clicking it later stores
    // IVATrimestrale 0.
    EXPECT_TRUE(w.Option2->isChecked());
    for (int id : {0, 2, 7, 8})
        EXPECT_FALSE(w.ActiveBar21->Tools(id).isEnabled()) << id;
    EXPECT_EQ(w.Fg1->Editable(), FlexGrid::flexEDNone);

    premi(1);
    EXPECT_TRUE(w.inModifica());
    // Text12 is read-only; the VAT lookup fills it with the rate's description.
    EXPECT_TRUE(casella("Text12")->isReadOnly());
    const QList<std::pair<const char*, QString>> testi = {{"Text1", "Quintaris Spa"},
                                                          {"Text2", "Divisione Nord"},
                                                          {"Text3", "IT01234567890"},
                                                          {"Text4", "01234567890"},
                                                          {"Text6", "Via Roma 1"},
                                                          {"Text7", "20100"},
                                                          {"Text10", "Milano"},
                                                          {"Text11", "MI"},
                                                          {"Text8", "02 1234567"},
                                                          {"Text9", "333 1234567"},
                                                          {"Text13", "02 7654321"},
                                                          {"Text14", "info@quintaris.it"},
                                                          {"Text15", "www.quintaris.it"},
                                                          {"Text16", "FT/"},
                                                          {"Text17", "/A"},
                                                          {"Text18", "18"},
                                                          {"Text19", "##.###"},
                                                          {"Text20", "Magazzino"},
                                                          {"Text21", "Deposito"},
                                                          {"Text22", "Via Po 2"},
                                                          {"Text23", "10100"},
                                                          {"Text26", "Torino"},
                                                          {"Text27", "TO"},
                                                          {"Text24", "011 111"},
                                                          {"Text25", "011 222"},
                                                          {"Text28", "011 333"},
                                                          {"Text29", "deposito@quintaris.it"}};
    for (const auto& [nome, testo] : testi)
        scrivi(nome, testo);
    // The VAT code of expenses is chosen in the lookup, not typed.
    w.SSTab1->setCurrentIndex(ParametriAzienda::ParametriIVA);
    // Typed digits are ignored, so the code can only come from the lookup.
    QTest::keyClicks(casella("Text5"), "99");
    EXPECT_EQ(casella("Text5")->text(), "");
    // The action runs when the lookup window opens, and Return picks its current row, the only VAT
    // rate inserted above.
    Browser::impostaAzioneModale([](Browser& b) {
        EXPECT_EQ(b.windowTitle(), "Aliquote IVA");
        QTest::keyClick(b.Fg1, Qt::Key_Return);
    });
    clicca(w.Command2);
    EXPECT_EQ(casella("Text5")->text(), "22");
    EXPECT_EQ(casella("Text12")->text(), "Aliquota ordinaria");
    // Option1 is the quarterly choice and stores IVATrimestrale 1.
    clicca(w.Option1);
    clicca(w.Check5);
    clicca(w.Check2);
    w.SSTab1->setCurrentIndex(ParametriAzienda::Impostazioni);
    for (QCheckBox* c : {w.Check7, w.Check1, w.Check6})
        clicca(c);
    // The combo item at index 3 is "3", which is stored as AnniInLinea; index 0 stores 0.
    w.Combo2->setCurrentIndex(3);

    // A bank row added in the grid.
    w.SSTab1->setCurrentIndex(ParametriAzienda::BancheDitta);
    strumentoGriglia("Aggiungi");
    // Adding to an empty grid gives the header plus one row numbered 1.
    ASSERT_EQ(w.Fg1->Rows(), 2);
    EXPECT_EQ(cella(1, "Nr"), "1");
    digita(1, "Descrizione", "Banca Prova");
    digita(1, "IBAN", "IT60X0542811101000000123456");
    // Typing 1 in the Default column stores BancaDefault 1.
    digita(1, "Default", "1");

    RisposteProva risposte;
    premi(3);
    ASSERT_EQ(risposte.richieste.size(), 1);
    // The confirmation is an Avviso titled "Parametri azienda" with a lowercase a, unlike the
    // error box's title.
    EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Avviso);
    EXPECT_EQ(risposte.richieste[0].titolo, "Parametri azienda");
    EXPECT_EQ(risposte.richieste[0].testo, Confermato);

    const QList<std::pair<const char*, QString>> colonne = {{"RagioneSociale", "Quintaris Spa"},
                                                            {"RagioneSociale2", "Divisione Nord"},
                                                            {"PartitaIva", "IT01234567890"},
                                                            {"CodiceFiscale", "01234567890"},
                                                            {"Indirizzo", "Via Roma 1"},
                                                            {"Cap", "20100"},
                                                            {"Citta", "Milano"},
                                                            {"Provincia", "MI"},
                                                            {"Telefono", "02 1234567"},
                                                            {"telefono2", "333 1234567"},
                                                            {"Fax", "02 7654321"},
                                                            {"E_mail", "info@quintaris.it"},
                                                            {"Internet", "www.quintaris.it"},
                                                            {"PrefNumFattura", "FT/"},
                                                            {"SufNumFattura", "/A"},
                                                            {"LUNCODICEARTICOLO", "18"},
                                                            {"MaskConto", "##.###"},
                                                            {"Ragionesociale1", "Magazzino"},
                                                            {"RagioneSociale21", "Deposito"},
                                                            {"Indirizzo1", "Via Po 2"},
                                                            {"Cap1", "10100"},
                                                            {"Citta1", "Torino"},
                                                            {"Provincia1", "TO"},
                                                            {"telefono1", "011 111"},
                                                            {"telefono21", "011 222"},
                                                            {"Fax1", "011 333"},
                                                            {"E_mail1", "deposito@quintaris.it"},
                                                            {"CodIVABolli", "22"},
                                                            {"AnniInLinea", "3"},
                                                            {"GestisceGerarchiaArticoli", "1"},
                                                            {"ScontrinoIvato", "1"},
                                                            {"VisualizzaDispComplMenu", "1"},
                                                            {"Decimali4ValUnit", "1"},
                                                            {"ControlliFattoConv", "1"},
                                                            {"FlagNumerazioneDistinteEFFAuto", "0"},
                                                            {"NrColliAutomatico", "0"},
                                                            {"AbilitaVariante", "0"},
                                                            {"CreaAutomPC", "0"}};
    for (const auto& [colonna, atteso] : colonne)
        EXPECT_EQ(parametro(colonna), atteso) << colonna;
    EXPECT_EQ(trimestrale(), 1);
    EXPECT_EQ(banche(), QStringList{"1|Banca Prova||||IT60X0542811101000000123456|||1"});
    // Each successful save refreshes the list once; failed saves do not.
    EXPECT_EQ(aggiornamentiLista, 1);

    // Back in browse mode, showing what was stored.
    EXPECT_FALSE(w.inModifica());
    EXPECT_FALSE(casella("Text1")->isEnabled());
    EXPECT_EQ(w.Fg1->Editable(), FlexGrid::flexEDNone);
    EXPECT_EQ(cella(1, "Descrizione"), "Banca Prova");

    // Reopened: the stored values come back, "IVA mensile" stores 0 and "Tutti" 0.
    f.reset();
    ParametriAzienda& w2 = apri();
    EXPECT_EQ(casella("Text1")->text(), "Quintaris Spa");
    EXPECT_EQ(casella("Text12")->text(), "Aliquota ordinaria");
    EXPECT_TRUE(w2.Option1->isChecked());
    EXPECT_TRUE(w2.Check7->isChecked());
    EXPECT_FALSE(w2.Check8->isChecked());
    EXPECT_EQ(w2.Combo2->currentText(), "3");
    premi(1);
    w2.SSTab1->setCurrentIndex(ParametriAzienda::ParametriIVA);
    clicca(w2.Option2);
    w2.Combo2->setCurrentIndex(0);
    RisposteProva ancora;
    premi(3);
    EXPECT_EQ(trimestrale(), 0);
    EXPECT_EQ(parametro("AnniInLinea"), "0");
}

TEST_P(ParametriAziendaProva, UnErroreNelleBancheNonSalvaNullaEConservaIlDigitato) {
    banca(1, "Prima");
    apri();
    premi(1);
    scrivi("Text1", "Nuovo nome");
    clicca(f->Option1);
    f->SSTab1->setCurrentIndex(ParametriAzienda::BancheDitta);
    digita(1, "Descrizione", "Modificata");
    strumentoGriglia("Aggiungi");
    // The new row's number is the highest key plus one, 2 here.
    EXPECT_EQ(cella(2, "Nr"), "2");
    digita(2, "Descrizione", "Nuova");

    // Meanwhile another workstation stores bank 2: the new row's key is taken.
    QN7Form altra;
    // A second connection, as another workstation would use, not seen by this window's own
    // transaction.
    altra.impostaParametri(db->altraPostazione("seconda"));
    altra.EseguiQuery("INSERT INTO TAB_BancheAzienda (IDBanca, Descrizione) VALUES (2, 'Altrui')");

    {
        RisposteProva risposte;
        premi(3);
        // The save fails on the duplicate bank key. The reported text includes the procedure and
        // form name.
        ASSERT_EQ(risposte.richieste.size(), 1) << "only the error, no confirmation";
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Box);
        EXPECT_TRUE(
            risposte.richieste[0].testo.contains("in procedure SalvaDati line: 0 of Form ParametriAzienda"))
            << risposte.richieste[0].testo.toStdString();
    }
    // The header, the VAT flag and the edit to bank 1 are all rolled back, and only the other
    // station's row stays.
    EXPECT_EQ(parametro("RagioneSociale"), "Azienda Prova");
    EXPECT_EQ(trimestrale(), 0);
    EXPECT_EQ(banche(), (QStringList{"1|Prima|||||||0", "2|Altrui|||||||0"}));
    EXPECT_EQ(aggiornamentiLista, 0);
    // Still editing, with everything typed, grid rows included.
    EXPECT_TRUE(f->inModifica());
    EXPECT_EQ(casella("Text1")->text(), "Nuovo nome");
    EXPECT_TRUE(casella("Text1")->isEnabled());
    EXPECT_TRUE(f->Option1->isChecked());
    // The grid is still editable, so the user can retry without typing anything again.
    EXPECT_EQ(f->Fg1->Editable(), FlexGrid::flexEDKbdMouse);
    EXPECT_EQ(cella(1, "Descrizione"), "Modificata");
    EXPECT_EQ(cella(2, "Descrizione"), "Nuova");

    // Once the other row is gone the same save goes through, whole.
    altra.EseguiQuery("DELETE FROM TAB_BancheAzienda WHERE IDBanca = 2");
    // The same unchanged input now saves, and every part of it is stored.
    RisposteProva risposte;
    premi(3);
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].testo, Confermato);
    EXPECT_EQ(parametro("RagioneSociale"), "Nuovo nome");
    EXPECT_EQ(trimestrale(), 1);
    EXPECT_EQ(banche(), (QStringList{"1|Modificata|||||||0", "2|Nuova|||||||0"}));
}

// Another workstation adds a column to the company parameters (as its first stock activation does)
// while this window is in edit mode: "Salva" is a normal save, everything stored once, and the
// statements prepared on the server for the first run are not left behind there.
TEST_P(ParametriAziendaProva, SalvaDopoUnaColonnaAggiuntaDaUnAltraPostazione) {
    banca(1, "Prima");
    apri();
    // A first save of the same kind: the statements it leaves prepared.
    premi(1);
    scrivi("Text2", "Divisione");
    f->SSTab1->setCurrentIndex(ParametriAzienda::BancheDitta);
    strumentoGriglia("Aggiungi");
    digita(2, "Descrizione", "Seconda");
    {
        RisposteProva risposte;
        premi(3);
        ASSERT_EQ(risposte.richieste.size(), 1);
        ASSERT_EQ(risposte.richieste[0].testo, Confermato);
    }
    // Counts the statements left prepared on the server after the first save, as the baseline for
    // the second.
    const int sulServer = istruzioniSulServer();

    premi(1);
    f->SSTab1->setCurrentIndex(ParametriAzienda::SedeLegale);
    scrivi("Text1", "Nuovo nome");
    clicca(f->Option1);
    f->SSTab1->setCurrentIndex(ParametriAzienda::BancheDitta);
    strumentoGriglia("Aggiungi");
    digita(3, "Descrizione", "Nuova");
    QN7Form altra;
    altra.impostaParametri(db->altraPostazione("seconda"));
    // The other station changes the parameters table's columns and then closes its connection.
    altra.EseguiQuery("ALTER TABLE TAB_ParametriAzienda ADD COLUMN ColonnaAltrui SMALLINT NOT NULL DEFAULT 0");
    Connessioni::chiudi(altra.parametri());
    QCoreApplication::processEvents();

    {
        RisposteProva risposte;
        premi(3);
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].testo, Confermato);
    }
    // Counted before this test's own reads prepare theirs.
    EXPECT_LE(istruzioniSulServer(), sulServer);
    EXPECT_FALSE(f->inModifica());
    EXPECT_EQ(parametro("RagioneSociale"), "Nuovo nome");
    EXPECT_EQ(parametro("RagioneSociale2"), "Divisione");
    // A single parameters row proves the save updated the row rather than adding one.
    EXPECT_EQ(conta("SELECT RagioneSociale FROM TAB_ParametriAzienda"), 1);
    EXPECT_EQ(trimestrale(), 1);
    EXPECT_EQ(banche(), (QStringList{"1|Prima|||||||0", "2|Seconda|||||||0", "3|Nuova|||||||0"}));
    // Two successful saves give two list refreshes.
    EXPECT_EQ(aggiornamentiLista, 2);
}

TEST_P(ParametriAziendaProva, StrutturaCodiceConto) {
    // The template's chart of accounts already holds accounts: the mask stays locked.
    apri();
    premi(1);
    // The mask stays locked while accounts exist, but the article length stays editable.
    EXPECT_FALSE(casella("Text19")->isEnabled());
    EXPECT_TRUE(casella("Text18")->isEnabled());
    {
        RisposteProva annulla({Messaggi::OK});
        premi(4);
    }

    senzaConti();
    // The lock is checked again each time edit mode starts, so emptying the accounts is enough to
    // free the box.
    premi(1);
    QLineEdit* maschera = casella("Text19");
    ASSERT_TRUE(maschera->isEnabled());
    f->SSTab1->setCurrentIndex(ParametriAzienda::Impostazioni);
    QTest::keyClicks(maschera, "##.");
    {
        RisposteProva risposte;
        // An invalid character is reported at once with an Attenzione message rather than at save
        // time.
        QTest::keyClicks(maschera, "a");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Attenzione);
        EXPECT_EQ(
            risposte.richieste[0].testo,
            "Nella definizione struttura Codice Conto sono consentiti esclusivamente i caratteri # e .");
        EXPECT_EQ(maschera->text(), "") << "the whole box is emptied";
    }
    // Both a structured mask and an empty one are accepted and stored as typed; edit mode is
    // entered again after each save for the next value.
    for (const QString& valida : {QString("##.###"), QString()}) {
        scrivi("Text1", "Quintaris Spa");
        scrivi("Text19", valida);
        RisposteProva risposte;
        premi(3);
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].testo, Confermato);
        EXPECT_EQ(parametro("MaskConto"), valida);
        premi(1);
    }
}

TEST_P(ParametriAziendaProva, NumerazioneESportelliNellaGrigliaBanche) {
    banca(5, "Una");
    banca(7, "Due");
    sportello(3, "03069", "01600", "Milano", "Intesa Sanpaolo", "Via Monte di Pietà 8");
    sportello(4, "02008", "01000", "Roma", "Unicredit", "Via del Corso 1");
    ParametriAzienda& w = apri(ParametriAzienda::BancheDitta);
    EXPECT_EQ(w.SSTab1->currentIndex(), ParametriAzienda::BancheDitta);

    // Browse mode: neither the tools nor typing change the rows.
    strumentoGriglia("Aggiungi");
    // In browse mode the Aggiungi tool leaves the grid at its header plus two banks.
    EXPECT_EQ(w.Fg1->Rows(), 3);

    premi(1);
    strumentoGriglia("Aggiungi");
    ASSERT_EQ(w.Fg1->Rows(), 4);
    // The new number is the highest key plus one (7 gives 8), not the row count.
    EXPECT_EQ(cella(3, "Nr"), "8");
    EXPECT_EQ(w.Fg1->TextMatrix(0, w.Fg1->ColIndex("Città")), "Città");

    // "Nr" cannot be typed into.
    w.Fg1->setRow(3);
    w.Fg1->setCol(w.Fg1->ColIndex("Nr"));
    QTest::keyClick(w.Fg1, '9');
    // No editor opens on Nr and the keystroke is dropped.
    EXPECT_EQ(editorAperto(w.Fg1), nullptr);
    EXPECT_EQ(cella(3, "Nr"), "8");

    // A branch key typed as description fills the branch; names and unknown keys stay as typed.
    digita(3, "Agenzia", "Ag. 12");
    // "3" matches IDAbiCab 3, so the row takes that branch's name, address, city, ABI and CAB,
    // while the Agenzia typed before is kept.
    digita(3, "Descrizione", "3");
    EXPECT_EQ(cella(3, "Descrizione"), "Intesa Sanpaolo");
    EXPECT_EQ(cella(3, "Indirizzo"), "Via Monte di Pietà 8");
    EXPECT_EQ(cella(3, "Città"), "Milano");
    EXPECT_EQ(cella(3, "ABI"), "03069");
    EXPECT_EQ(cella(3, "CAB"), "01600");
    EXPECT_EQ(cella(3, "Agenzia"), "Ag. 12");
    digita(1, "Descrizione", "Banca Locale");
    EXPECT_EQ(cella(1, "Descrizione"), "Banca Locale");
    // "99" matches no branch, so it stays as the description and nothing else is filled.
    digita(2, "Descrizione", "99");
    EXPECT_EQ(cella(2, "Descrizione"), "99");
    EXPECT_EQ(cella(2, "ABI"), "");

    // The "..." button of the description chooses the branch in the lookup.
    w.Fg1->setRow(2);
    w.Fg1->setCol(w.Fg1->ColIndex("Descrizione"));
    // The cell's "..." button rectangle is only non-empty once the grid is laid out, which the
    // window size in apri provides.
    const QRect pulsante = w.Fg1->rettangoloPulsante(2, w.Fg1->ColIndex("Descrizione"));
    ASSERT_FALSE(pulsante.isEmpty());
    Browser::impostaAzioneModale([](Browser& b) {
        EXPECT_EQ(b.windowTitle(), "Archivio degli sportelli bancari italiani");
        QTest::keyClick(b.Fg1, Qt::Key_Down); // ordered by city: Milano, Roma
        QTest::keyClick(b.Fg1, Qt::Key_Return);
    });
    QTest::mouseClick(w.Fg1->viewport(), Qt::LeftButton, {}, pulsante.center());
    // The lookup choice fills the row just as a typed key does.
    EXPECT_EQ(cella(2, "Descrizione"), "Unicredit");
    EXPECT_EQ(cella(2, "Città"), "Roma");
    EXPECT_EQ(cella(2, "ABI"), "02008");

    // "Elimina" removes the current row; the table loses it at "Salva".
    w.Fg1->setRow(1);
    // Row 1 holds bank 5, which disappears from the table at save time.
    strumentoGriglia("Elimina");
    ASSERT_EQ(w.Fg1->Rows(), 3);
    RisposteProva risposte;
    premi(3);
    // Bank 7 now carries the Unicredit branch data, and the typed "Banca Locale" went away with
    // the deleted row. The new row is stored as 8 with its typed Agenzia.
    EXPECT_EQ(banche(), (QStringList{"7|Unicredit||Via del Corso 1|Roma||02008|01000|0",
                                     "8|Intesa Sanpaolo|Ag. 12|Via Monte di Pietà 8|Milano||03069|01600|0"}));
}

TEST_P(ParametriAziendaProva, AnnullaEChiusura) {
    banca(1, "Prima");
    ParametriAzienda& w = apri();
    premi(1);
    scrivi("Text1", "Da scartare");
    w.SSTab1->setCurrentIndex(ParametriAzienda::BancheDitta);
    strumentoGriglia("Aggiungi");
    digita(2, "Descrizione", "Nuova");

    // Cancel keeps editing with what was typed.
    {
        RisposteProva risposte({Messaggi::Annulla});
        premi(4);
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].titolo, "ParametriAzienda");
        EXPECT_EQ(risposte.richieste[0].testo, "Si desidera annullare l'operazione?");
    }
    EXPECT_TRUE(w.inModifica());
    EXPECT_EQ(casella("Text1")->text(), "Da scartare");
    // The added bank row survives the refused cancel: header, two banks.
    EXPECT_EQ(w.Fg1->Rows(), 3);

    // Closing while editing asks; Cancel keeps the window open.
    w.show();
    {
        RisposteProva risposte({Messaggi::Annulla});
        EXPECT_FALSE(w.close());
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].testo, "Si desidera abbandonare la registrazione?");
        EXPECT_EQ(risposte.richieste[0].titolo, "ParametriAzienda");
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.inModifica());

    // Confirmed: the stored row and grid come back, nothing was written.
    {
        RisposteProva risposte({Messaggi::OK});
        premi(4);
    }
    EXPECT_FALSE(w.inModifica());
    EXPECT_EQ(casella("Text1")->text(), "Azienda Prova");
    // The cancel reloads the grid to the single stored bank and locks it again.
    EXPECT_EQ(w.Fg1->Rows(), 2);
    EXPECT_EQ(w.Fg1->Editable(), FlexGrid::flexEDNone);
    EXPECT_EQ(banche(), QStringList{"1|Prima|||||||0"});

    // Opened from an invoice while editing: brought forward on the bank tab, typing kept.
    w.SSTab1->setCurrentIndex(ParametriAzienda::SedeLegale);
    premi(1);
    scrivi("Text1", "In corso");
    // Calling apri on the open window while editing only switches to the requested tab and keeps
    // the unsaved input.
    apri(ParametriAzienda::BancheDitta);
    EXPECT_EQ(w.SSTab1->currentIndex(), ParametriAzienda::BancheDitta);
    EXPECT_EQ(casella("Text1")->text(), "In corso");
    EXPECT_TRUE(w.inModifica());
}

MOTORI_PROVA(ParametriAziendaProva);

} // namespace
