/*
 * Drives the document rows editor, RigheDocumento, through a small host window against a seeded
 * database, and checks what the grid shows, what it stores and which messages it raises.
 * FinestraProva implements OspiteRighe: it supplies the document key, customer, price list,
 * warehouse and per-kind accounts that the rows read, and it counts totals refreshes. ProvaRighe
 * seeds the shared data and offers helpers that insert rows, notes and stock movements and read
 * stored rows and notes back. Each test inserts its data before building the window, because apri
 * loads the rows at once. Grid edits reach VEN_Rows only through UpdateBatch, and notes reach
 * their table only through NoteRighe::scrivi.
 */
#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "DatiGriglia.h"
#include "FinestraArticolo.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ListiniArticolo.h"
#include "NoteRighe.h"
#include "OspiteRighe.h"
#include "RegistroFinestre.h"
#include "RigheDocumento.h"
#include "RigheGriglia.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Tipo = Messaggi::Tipo;

// The smallest document window: the rows grid, its toolbar and the head values the rows read.
class FinestraProva : public QWidget, public OspiteRighe {
public:
    // Builds the toolbar and grid in a vertical layout and hands them, with a DatiGriglia in
    // Modifica mode, to RigheDocumento, which receives this window as its host; tests reach all
    // four through the public fields.
    explicit FinestraProva(QN7Form& form) : m_form(form) {
        setObjectName(QStringLiteral("FattureProva"));
        auto* layout = new QVBoxLayout(this);
        ActiveBar22 = new ActiveBar(this);
        ActiveBar22->setObjectName(QStringLiteral("ActiveBar22"));
        Fg1 = new FlexGrid(this);
        Fg1->setObjectName(QStringLiteral("Fg1"));
        Adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::Modifica);
        Adodc1->setObjectName(QStringLiteral("Adodc1"));
        layout->addWidget(ActiveBar22);
        layout->addWidget(Fg1);
        righe = new RigheDocumento(*this, form, Fg1, Adodc1, ActiveBar22, this);
        resize(1600, 500);
    }
    // idDoc is set before CaricaRighe because the rows read the document through chiaveDocumento.
    // When modifica is false the grid is blocked, so inModifica reports false and note.chiudi
    // leaves noteInModifica returning nullptr. show and processEvents put the widgets on screen
    // before any simulated key or click.
    void apri(qlonglong id, bool modifica) {
        idDoc = id;
        righe->CaricaRighe();
        RigheGriglia::blocca(Fg1, !modifica);
        // An edit holds the document's notes, as the editor does.
        if (modifica)
            note.carica(m_form, id);
        else
            note.chiudi();
        show();
        QCoreApplication::processEvents();
    }

    QVariant chiaveDocumento() const override { return idDoc; }
    QString chiaveCliente() const override { return cliente; }
    QString codiceListino() const override { return listino; }
    QString codiceDeposito() const override { return deposito; }
    // Kind 3 gets an empty account, kinds 1, 2 and 4 get 1.001, and any other kind gets nullopt;
    // the layout test sees 1.001 in CodConto for a kind-1 row whose stored account is 9.999.
    std::optional<QString> contoTipoRiga(int tipo) const override {
        if (tipo == 3)
            return QString();
        if (tipo == 1 || tipo == 2 || tipo == 4)
            return QStringLiteral("1.001");
        return std::nullopt;
    }
    // Derived from the grid rather than stored, so a grid blocked by apri(id, false) reads
    // flexEDNone and counts as consultation.
    bool inModifica() const override { return Fg1->Editable() != FlexGrid::flexEDNone; }
    // Counts calls so a test can check that a row change asked for new totals.
    void Totali() override { ++totali; }
    QString nomeFinestra() const override { return QStringLiteral("FattureEmesse"); }
    QString titoloMessaggi() const override { return QStringLiteral("Fatture a Cliente"); }
    // Kinds 1 and 2 name a card window; any other kind gets an empty name.
    QString finestraScheda(int tipo) const override {
        return tipo == 1   ? QStringLiteral("AnagraficaArticoli")
               : tipo == 2 ? QStringLiteral("AnagraficaServizi")
                           : QString();
    }
    // Hands out the notes only while an edit has loaded them; otherwise it gives nullptr.
    NoteRighe* noteInModifica() override { return note.attive() ? &note : nullptr; }
    // Records every text it is handed and returns nullopt; the F12 test reads descrizioneAperta to
    // see which starting text arrived.
    std::optional<QString> descrizioneRiga(const QString& testo) override {
        descrizioneAperta << testo;
        return std::nullopt;
    }
    // The edit's notes as "nr:text", in number order.
    QStringList noteInMemoria() const {
        // The keys of testi() are row numbers and its values are texts; the list follows the
        // iteration order of testi().
        QStringList l;
        for (auto it = note.testi().cbegin(); it != note.testi().cend(); ++it)
            l << QString::number(it.key()) + ":" + it.value();
        return l;
    }

    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22;
    RigheDocumento* righe;
    qlonglong idDoc = 0;
    // Only deposito starts set, to DEP1, the warehouse whose stock the quantity checks read; a
    // test sets cliente and listino before apri when it needs them.
    QString cliente, listino, deposito = QStringLiteral("DEP1");
    int totali = 0;
    QStringList descrizioneAperta;
    // Loaded by apri only for an edit; tests flush it with scrivi after UpdateBatch to store it.
    NoteRighe note;

private:
    QN7Form& m_form;
};

class ProvaRighe : public ProvaFinestre {
protected:
    // Every test starts with VAT 22 at 22 %, ART1 at 2.5 per PZ, lot-managed LOT1 at 10 per LT,
    // one barcode for ART1, and document heads 1 and 2 of TipoDocumento 4. There are no stock,
    // rows or notes until a test adds them.
    void SetUp() override {
        ProvaFinestre::SetUp();
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Aliquota 22', 22)");
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "PrezzoVendita, "
            "Lotto, NoMovMag, FuoriProduzione) VALUES ('ART1', 1, 'Vite inox', '22', 'PZ', 2.5, 0, 0, 0)");
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "PrezzoVendita, "
            "Lotto, NoMovMag, FuoriProduzione) VALUES ('LOT1', 1, 'Vernice', '22', 'LT', 10, 1, 0, 0)");
        sql("INSERT INTO Mag_BarCodeArticoli (CodArt, TextCode) VALUES ('ART1', '8001234567890')");
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica) VALUES (1, 4, 1)");
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica) VALUES (2, 4, 1)");
    }
    // Clears the modal browser action and the window registry before the base teardown, so that a
    // browser choice or a registered window from one test cannot reach the next.
    void TearDown() override {
        Browser::impostaAzioneModale({});
        RegistroFinestre::azzera();
        ProvaFinestre::TearDown();
    }

    // Runs a statement through the form with named parameters; the helpers below use it.
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // Inserts a row with VAT 22 and conversion factor 1. linkHead and linkRow, both 0 by default,
    // point it at a row of another document.
    void riga(int doc, int nr, int tipo, const QString& descrizione, const QVariant& articolo = {},
              int linkHead = 0, int linkRow = 0) {
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodIVA, FattoreConversione, "
            "LinkDocHead, LinkDocRow) VALUES (:d, :n, :t, :a, :descr, '22', 1, :lh, :lr)",
            {{"d", doc},
             {"n", nr},
             {"t", tipo},
             {"a", articolo},
             {"descr", descrizione},
             {"lh", linkHead},
             {"lr", linkRow}});
    }
    // Stores a row note with TipoTab 1, the same kind that note() reads back.
    void nota(int doc, int nr, const QString& testo) {
        sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (:d, :n, 1, :t)",
            {{"d", doc}, {"n", nr}, {"t", testo}});
    }
    // Writes one movement head and its single row, numbered 1. The tests expect CAR to add stock
    // and VEND to subtract it, as in the stock test's 20 − 15 = 5.
    void movimento(int id, const QString& causale, const QString& deposito, const QString& articolo,
                   double qta, const QVariant& lotto = {}) {
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (:id, :c, :dep)",
            {{"id", id}, {"c", causale}, {"dep", deposito}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, CodLotto, Qta) VALUES (:id, 1, :a, :l, :q)",
            {{"id", id}, {"a", articolo}, {"l", lotto}, {"q", qta}});
    }
    // The document's stored rows as "nr:description", and its notes as "nr:text", in number order.
    QStringList righeSalvate(int doc) {
        // Rows come from the table, not the grid, so they tell saved edits from pending ones.
        QStringList r;
        RecordsetPtr rs = form.GetRecordset(
            "SELECT IDRiga, Descrizione FROM VEN_Rows WHERE IDDoc = :d ORDER BY IDRiga", {{"d", doc}});
        for (; !rs->Eof(); rs->MoveNext())
            r << rs->testo("IDRiga") + ":" + rs->testo("Descrizione");
        return r;
    }
    // Reads the stored notes, not those held in memory, so a test can tell saved notes from
    // pending ones.
    QStringList note(int doc) {
        QStringList r;
        RecordsetPtr rs = form.GetRecordset(
            "SELECT IDRiga, NoteArticoli FROM Note WHERE IDDoc = :d AND TipoTab = 1 ORDER BY IDRiga",
            {{"d", doc}});
        for (; !rs->Eof(); rs->MoveNext())
            r << rs->testo("IDRiga") + ":" + rs->testo("NoteArticoli");
        return r;
    }
    // True when a visible QLineEdit sits in the grid's viewport, meaning an in-cell editor is
    // open; tests use it to check that a key press was refused.
    static bool editorAperto(FlexGrid* g) {
        for (QWidget* e : g->viewport()->findChildren<QWidget*>())
            if (e->isVisible() && e->inherits("QLineEdit"))
                return true;
        return false;
    }
};

TEST_P(ProvaRighe, CodiceABarreRiempieLaRigaOAvvisa) {
    // Ten units of ART1 in DEP1 keep the filled row within stock, so no stock message appears.
    movimento(1, "CAR", "DEP1", "ART1", 10);
    riga(1, 1, 1, "");
    riga(1, 2, 1, "");
    FinestraProva f(form);
    f.apri(1, true);
    RisposteProva risposte;

    // A scanned barcode, longer text after it cut at the code length of the parameters.
    scriviCella(f.Fg1, 1, "Descrizione", "8001234567890");
    // F7 fills row 1 from the barcode. Quantity 1 at 2.5 gives a taxable 2.5, VAT 2.5 × 22 % =
    // 0.55 and a total of 3.05, and the cursor then moves to Qta.
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_F7);
    EXPECT_TRUE(risposte.richieste.isEmpty());
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "ART1");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Vite inox");
    EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), "PZ");
    EXPECT_EQ(cella(f.Fg1, 1, "CodIVA"), "22");
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "1");
    EXPECT_EQ(cella(f.Fg1, 1, "ValoreUnitario"), "2,5");
    EXPECT_EQ(cella(f.Fg1, 1, "Imponibile"), "2,5");
    EXPECT_EQ(cella(f.Fg1, 1, "Imposta"), "0,55");
    EXPECT_EQ(cella(f.Fg1, 1, "Totale"), "3,05");
    EXPECT_EQ(f.Fg1->ColKey(f.Fg1->Col()), "Qta");

    // A code with no item raises exactly one warning and leaves row 2's typed text as it was.
    scriviCella(f.Fg1, 2, "Descrizione", "0000000000000");
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_F7);
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].tipo, Tipo::Avviso);
    EXPECT_EQ(risposte.richieste[0].titolo, "ArticoliBarCode");
    EXPECT_EQ(risposte.richieste[0].testo, "Nessun articolo associato al codice inserito.");
    EXPECT_EQ(cella(f.Fg1, 2, "Articolo"), "");
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "0000000000000");

    // Only UpdateBatch writes the filled code to VEN_Rows.
    f.Adodc1->UpdateBatch();
    EXPECT_EQ(valore("SELECT CodArt FROM VEN_Rows WHERE IDDoc = 1 AND IDRiga = 1"), "ART1");
}

TEST_P(ProvaRighe, IlPuntoDiventaVirgolaFuorchéNellaDescrizione) {
    riga(1, 1, 2, "");
    riga(1, 2, 2, "");
    riga(1, 3, 2, "");
    FinestraProva f(form);
    f.apri(1, true);
    // Each case types into its own kind-2 row, so earlier cases cannot touch later ones.
    const struct {
        int riga;
        const char* colonna;
        const char* digitato;
        const char* atteso;
    } casi[] = {
        {1, "Qta", "1.5", "1,5"}, {2, "Articolo", "A.B", "A,B"}, {3, "Descrizione", "v. 2.0", "v. 2.0"}};
    for (const auto& c : casi) {
        scriviCella(f.Fg1, c.riga, c.colonna, c.digitato);
        EXPECT_EQ(cella(f.Fg1, c.riga, c.colonna), c.atteso) << c.colonna;
    }
    // The cell shows a comma, yet the value read back is the number 1.5.
    EXPECT_DOUBLE_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Qta")), 1.5);
}

TEST_P(ProvaRighe, QuantitaOltreLaGiacenzaAvvisaETieneIlValore) {
    // DEP1 holds 20 − 15 = 5 units of ART1; the 100 in DEP2 do not count for the DEP1 host.
    movimento(1, "CAR", "DEP1", "ART1", 20);
    movimento(2, "VEND", "DEP1", "ART1", 15);
    movimento(3, "CAR", "DEP2", "ART1", 100); // another warehouse does not count
    movimento(4, "CAR", "DEP2", "LOT1", 3, "L1");
    riga(1, 1, 1, "Vite inox", "ART1");
    riga(1, 2, 1, "Vernice", "LOT1");
    // Factor 2 makes each typed unit two base units, so Qta 2 needs 4 of the 5.
    sql("UPDATE VEN_Rows SET FattoreConversione = 2 WHERE IDDoc = 1 AND IDRiga = 1");
    FinestraProva f(form);
    f.apri(1, true);

    RisposteProva risposte;
    scriviCella(f.Fg1, 1, "Qta", "2"); // 4 base units of the 5 in stock
    EXPECT_TRUE(risposte.richieste.isEmpty());
    // 4 × 2 = 8 exceeds 5. One Box message appears and the typed 4 stays in the cell.
    scriviCella(f.Fg1, 1, "Qta", "4");
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].tipo, Tipo::Box);
    EXPECT_EQ(risposte.richieste[0].titolo, "Magazzino");
    EXPECT_EQ(risposte.richieste[0].intestazione, "Quantità non disponibile:");
    EXPECT_EQ(risposte.richieste[0].testo,
              "E' stata superata la quantità disponibile dell'articolo selezionato\r\n"
              "Sono disponibili 5 unità dell'articolo selezionato nel deposito DEP1");
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "4");

    // A lot-managed item takes its lot first; then its lot's stock counts, in every warehouse.
    f.Fg1->setRow(2);
    // On the LOT1 row with no lot yet, typing a digit opens no editor.
    f.Fg1->setCol(f.Fg1->ColIndex("Qta"));
    QTest::keyClick(f.Fg1, '5');
    EXPECT_FALSE(editorAperto(f.Fg1));
    f.Fg1->FinishEditing(true);
    // The lot is written directly. L1 holds 3 units, all in DEP2, yet 5 > 3 still warns, because
    // lot stock counts in every warehouse.
    f.Fg1->setTextMatrix(2, f.Fg1->ColIndex("Lotto"), "L1");
    scriviCella(f.Fg1, 2, "Qta", "5");
    ASSERT_EQ(risposte.richieste.size(), 2);
    EXPECT_EQ(risposte.richieste[1].titolo, "Gestione Lotti");
    EXPECT_EQ(risposte.richieste[1].intestazione, "Quantità non disponibile nel lotto:");
    EXPECT_EQ(risposte.richieste[1].testo, "E' stata superata la quantità disponibile per il lotto.\r\n"
                                           "Nel lotto sono disponibili 3 unità dell'articolo selezionato");
    EXPECT_EQ(cella(f.Fg1, 2, "Qta"), "5");
}

TEST_P(ProvaRighe, EliminaUnaRigaLeNoteSeguonoLeRighe) {
    riga(1, 1, 2, "uno");
    riga(1, 2, 2, "due");
    riga(1, 3, 2, "tre");
    nota(1, 1, "nota uno");
    nota(1, 2, "nota due");
    nota(1, 3, "nota tre");
    FinestraProva f(form);
    f.apri(1, true);

    // Tool 1 deletes the current row 2. Later rows are renumbered, their notes shift with them in
    // memory, and totals are asked for.
    f.Fg1->setRow(2);
    f.ActiveBar22->Tools(1).trigger();
    EXPECT_EQ(righeGriglia(f.Fg1), QStringList({"1:uno", "2:tre"}));
    EXPECT_EQ(f.noteInMemoria(), QStringList({"1:nota uno", "2:nota tre"}));
    // Nothing is stored before the save.
    EXPECT_EQ(note(1), QStringList({"1:nota uno", "2:nota due", "3:nota tre"}));
    EXPECT_GT(f.totali, 0);

    // UpdateBatch saves the rows and scrivi saves the notes; only after both do the tables match
    // the grid.
    f.Adodc1->UpdateBatch();
    f.note.scrivi(form, 1);
    EXPECT_EQ(righeSalvate(1), QStringList({"1:uno", "2:tre"}));
    EXPECT_EQ(note(1), QStringList({"1:nota uno", "2:nota tre"}));
}

TEST_P(ProvaRighe, UnaRigaRipresaDaUnDocumentoSuccessivoTieneIlSuoNumero) {
    riga(1, 1, 2, "uno");
    riga(1, 2, 2, "due");
    riga(1, 3, 2, "tre");
    riga(1, 4, 2, "quattro");
    nota(1, 2, "nota due");
    nota(1, 4, "nota quattro");
    // Document 2 links to row 3, so that row must keep its number through renumbering.
    riga(2, 1, 2, "ripresa", {}, 1, 3); // a later document points at row 3
    FinestraProva f(form);
    f.apri(1, true);

    f.Fg1->setRow(1);
    // After row 1 is deleted, due becomes 1, tre keeps 3, and quattro stays 4 after it. Tool 0
    // then appends row 5 as kind 1 with the account 1.001.
    f.ActiveBar22->Tools(1).trigger();
    f.ActiveBar22->Tools(0).trigger();
    EXPECT_EQ(righeGriglia(f.Fg1), QStringList({"1:due", "3:tre", "4:quattro", "5:"}));
    EXPECT_EQ(cella(f.Fg1, 4, "Tipo"), "1");
    EXPECT_EQ(cella(f.Fg1, 4, "CodConto"), "1.001");
    // Notes move with their rows in memory (2 to 1, 4 stays 4), while the table keeps the old
    // numbers until scrivi.
    EXPECT_EQ(f.noteInMemoria(), QStringList({"1:nota due", "4:nota quattro"}));
    EXPECT_EQ(note(1), QStringList({"2:nota due", "4:nota quattro"}));

    f.Adodc1->UpdateBatch();
    f.note.scrivi(form, 1);
    EXPECT_EQ(righeSalvate(1), QStringList({"1:due", "3:tre", "4:quattro", "5:"}));
    EXPECT_EQ(note(1), QStringList({"1:nota due", "4:nota quattro"}));
    // After the save, the link from document 2 still resolves to 'tre'.
    EXPECT_EQ(valore("SELECT Descrizione FROM VEN_Rows WHERE IDDoc = 1 AND IDRiga = "
                     "(SELECT LinkDocRow FROM VEN_Rows WHERE IDDoc = 2)"),
              "tre");
}

TEST_P(ProvaRighe, InsertInConsultazioneSalvaUnaRigaDiTestoELeNoteSeguono) {
    riga(1, 1, 2, "uno");
    riga(1, 2, 2, "due");
    riga(1, 3, 2, "tre");
    nota(1, 3, "nota tre");
    FinestraProva f(form);
    // Opened for consultation: the grid is blocked and no notes are held in memory.
    f.apri(1, false);

    // Insert on row 2 at once writes a text row (kind 3) numbered 3 to the table, shifts tre and
    // its note to 4, and leaves the cursor on the new row.
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_Insert);
    EXPECT_EQ(righeSalvate(1), QStringList({"1:uno", "2:due", "3:", "4:tre"}));
    EXPECT_EQ(valore("SELECT TipoRiga FROM VEN_Rows WHERE IDDoc = 1 AND IDRiga = 3"), "3");
    EXPECT_EQ(note(1), QStringList({"4:nota tre"}));
    EXPECT_EQ(righeGriglia(f.Fg1), QStringList({"1:uno", "2:due", "3:", "4:tre"}));
    EXPECT_EQ(f.Fg1->Row(), 3);
}

TEST_P(ProvaRighe, ImportiDellaRigaDigitati) {
    // Row 1: 100 less 10 % is 90, less 5 % is 85.5, times 3 is 256.5; VAT at 22 % is 56.43, total
    // 312.93. Row 2, kind 4: taxable 0, and VAT on 50 × 2 = 100 at 22 % is 22.
    const struct {
        int tipo;
        const char *prezzo, *sconto1, *sconto2, *qta;
        double imponibile, imposta, totale;
    } casi[] = {
        {1, "100", "10", "5", "3", 256.5, 56.43, 312.93}, // item: discounts in cascade
        {4, "50", "0", "0", "2", 0, 22, 22},              // free goods bill only their VAT
    };
    int nr = 0;
    for (const auto& c : casi)
        riga(1, ++nr, c.tipo, "riga");
    FinestraProva f(form);
    f.apri(1, true);
    nr = 0;
    for (const auto& c : casi) {
        ++nr;
        scriviCella(f.Fg1, nr, "ValoreUnitario", c.prezzo);
        scriviCella(f.Fg1, nr, "Sconto1 %", c.sconto1);
        scriviCella(f.Fg1, nr, "Sconto2 %", c.sconto2);
        scriviCella(f.Fg1, nr, "Qta", c.qta);
        EXPECT_NEAR(f.Fg1->ValueMatrix(nr, f.Fg1->ColIndex("Imponibile")), c.imponibile, 1e-9) << nr;
        EXPECT_NEAR(f.Fg1->ValueMatrix(nr, f.Fg1->ColIndex("Imposta")), c.imposta, 1e-9) << nr;
        EXPECT_NEAR(f.Fg1->ValueMatrix(nr, f.Fg1->ColIndex("Totale")), c.totale, 1e-9) << nr;
    }
    // The saved amounts of row 1 match the grid.
    f.Adodc1->UpdateBatch();
    EXPECT_NEAR(valore("SELECT Imponibile FROM VEN_Rows WHERE IDDoc = 1 AND IDRiga = 1").toDouble(), 256.5,
                1e-9);
    EXPECT_NEAR(valore("SELECT Imposta FROM VEN_Rows WHERE IDDoc = 1 AND IDRiga = 1").toDouble(), 56.43,
                1e-9);
    EXPECT_NEAR(valore("SELECT Totale FROM VEN_Rows WHERE IDDoc = 1 AND IDRiga = 1").toDouble(), 312.93,
                1e-9);

    // Another VAT code chosen with the cell's button: the row follows at once.
    sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('4', 'Aliquota 4', 4)");
    QStringList viste;
    // The browser reports its title and then each CodiceIVA value; choosing 4 recomputes row 1 as
    // 256.5 × 4 % = 10.26 and 256.5 + 10.26 = 266.76.
    sceltaBrowser(viste, "4", "CodiceIVA");
    pulsante(f.Fg1, 1, "CodIVA");
    EXPECT_EQ(viste, QStringList({"Aliquote IVA", "22", "4"}));
    EXPECT_EQ(cella(f.Fg1, 1, "CodIVA"), "4");
    EXPECT_NEAR(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Imposta")), 10.26, 1e-9);
    EXPECT_NEAR(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Totale")), 266.76, 1e-9);
}

TEST_P(ProvaRighe, LayoutContiPerTipoECambioDiTipo) {
    riga(1, 1, 1, "articolo");
    riga(1, 2, 3, "nota");
    // Both rows store the account 9.999, so the accounts shown below come from contoTipoRiga, not
    // from the table.
    sql("UPDATE VEN_Rows SET CodConto = '9.999', Qta = 2, ValoreUnitario = 5 WHERE IDDoc = 1");
    FinestraProva f(form);
    f.apri(1, true);
    FlexGrid* g = f.Fg1;
    // The seed's switches are off: variant and weight hidden, unit price without four decimals.
    for (const char* c : {"Variante", "Peso", "LinkDocHead", "LinkDocRow", "FattoreConversione"})
        EXPECT_TRUE(g->ColHidden(g->ColIndex(c))) << c;
    EXPECT_FALSE(g->ColHidden(g->ColIndex("IDDoc")));
    EXPECT_EQ(g->ColFormat(g->ColIndex("ValoreUnitario")), "");
    EXPECT_EQ(g->ColComboList(g->ColIndex("Tipo")), "#1;Articolo|#2;Servizio|#3;Nota|#4;Omaggio");
    EXPECT_EQ(cella(g, 1, "CodConto"), "1.001");
    EXPECT_EQ(cella(g, 2, "CodConto"), "");
    EXPECT_FALSE(g->CellPicture(1, g->ColIndex("Tipo")).isNull());
    // Each kind draws its own picture in the Tipo cell, so kinds 1 and 3 differ.
    EXPECT_NE(g->CellPicture(1, g->ColIndex("Tipo")).toImage(),
              g->CellPicture(2, g->ColIndex("Tipo")).toImage());

    // The new company switches take effect only when FormatGRID runs again. Variant then shows,
    // while weight stays hidden.
    sql("UPDATE TAB_ParametriAzienda SET AbilitaVariante = 1, Decimali4ValUnit = 1");
    f.righe->FormatGRID();
    EXPECT_FALSE(g->ColHidden(g->ColIndex("Variante")));
    EXPECT_TRUE(g->ColHidden(g->ColIndex("Peso")));
    EXPECT_EQ(g->ColFormat(g->ColIndex("ValoreUnitario")), "#,###.####");

    // A new kind empties the row but for its number, kind, source document and key.
    sql("UPDATE VEN_Rows SET LinkDocHead = 0 WHERE IDDoc = 1");
    g->setTextMatrix(1, g->ColIndex("Tipo"), "2");
    g->setRow(1);
    g->setCol(g->ColIndex("Tipo"));
    // Fg1_AfterEdit is called by hand, as after an edit of Tipo. Kind 2 then refills CodConto with
    // 1.001.
    f.righe->Fg1_AfterEdit(1, g->Col());
    EXPECT_EQ(cella(g, 1, "Nr"), "1");
    EXPECT_EQ(cella(g, 1, "Tipo"), "2");
    EXPECT_EQ(cella(g, 1, "IDDoc"), "1");
    for (const char* c :
         {"Descrizione", "Qta", "ValoreUnitario", "CodIVA", "Imponibile", "FattoreConversione"})
        EXPECT_EQ(cella(g, 1, c), "") << c;
    EXPECT_EQ(cella(g, 1, "CodConto"), "1.001");
}

TEST_P(ProvaRighe, RicercheArticoloEValoriDelListino) {
    sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('4', 'Aliquota 4', 4)");
    // SRV1 is an active service and OLD1 an item out of production. Customer 1 defaults to VAT 4,
    // and list L1 includes VAT, with ART1 at 122 less 10 % and 2.5 %.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, PrezzoVendita, "
        "FuoriProduzione) "
        "VALUES ('SRV1', 2, 'Posa', '22', 30, 0)");
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, PrezzoVendita, "
        "FuoriProduzione) "
        "VALUES ('OLD1', 1, 'Vite vecchia', '22', 1, 1)");
    sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodIVADefault) VALUES (1, '4')");
    sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
        "VALUES ('L1', 'Ivato', 1, 1, 0)");
    sql("INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Descrizione, Importo, PercSconto1, PercSconto2, "
        "CodListino) "
        "VALUES (1, 'ART1', 'Vite inox', 122, 10, 2.5, 'L1')");
    movimento(1, "CAR", "DEP1", "ART1", 10);
    riga(1, 1, 4, "");
    riga(1, 2, 1, "vi");
    FinestraProva f(form);
    f.cliente = "1";
    f.listino = "L1";
    f.apri(1, true);
    RisposteProva risposte;

    // A free-goods row offers items and services in production.
    QStringList viste;
    // On the kind-4 row the browser lists ART1, LOT1 and SRV1 but not OLD1. SRV1 takes the
    // customer's VAT 4 and price 0, since L1 has no entry for it.
    sceltaBrowser(viste, "SRV1");
    pulsante(f.Fg1, 1, "Articolo");
    EXPECT_EQ(viste, QStringList({"Anagrafiche", "ART1", "LOT1", "SRV1"}));
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "SRV1");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Posa");
    EXPECT_EQ(cella(f.Fg1, 1, "CodIVA"), "4");         // the customer's VAT code
    EXPECT_EQ(cella(f.Fg1, 1, "ValoreUnitario"), "0"); // not in the document's list

    // F5 searches the row kind's items by the description's beginning, in any case.
    viste.clear();
    sceltaBrowser(viste, "ART1");
    // F5 on 'vi' lists ART1 alone: OLD1's 'Vite vecchia' also begins with vi, but it is out of
    // production.
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_F5);
    EXPECT_EQ(viste, QStringList({"Anagrafica articoli", "ART1"}));
    EXPECT_EQ(cella(f.Fg1, 2, "Articolo"), "ART1");
    // The list's VAT-inclusive amount netted at the item's own 22 %, both discounts as stored.
    EXPECT_NEAR(f.Fg1->ValueMatrix(2, f.Fg1->ColIndex("ValoreUnitario")), 100, 1e-9);
    EXPECT_EQ(cella(f.Fg1, 2, "Sconto1 %"), "10");
    EXPECT_EQ(cella(f.Fg1, 2, "Sconto2 %"), "2,5");
    EXPECT_EQ(cella(f.Fg1, 2, "Qta"), "1");
    EXPECT_NEAR(f.Fg1->ValueMatrix(2, f.Fg1->ColIndex("Imponibile")), 87.75, 1e-9);
    EXPECT_NEAR(f.Fg1->ValueMatrix(2, f.Fg1->ColIndex("Imposta")), 3.51, 1e-9);
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

TEST_P(ProvaRighe, RigaImportataQuantitaResiduaERifiuti) {
    riga(1, 1, 2, "sorgente");
    // The source row has 10 with 4 already invoiced, leaving 6 importable.
    sql("UPDATE VEN_Rows SET Qta = 10, QtaFatturata = 4 WHERE IDDoc = 1");
    riga(2, 1, 2, "importata", {}, 1, 1);
    FinestraProva f(form);
    f.apri(2, true);
    RisposteProva risposte;

    // 6,5 exceeds 6, so one message appears and the cell is cut to 6; typing 6 afterwards adds no
    // message.
    scriviCella(f.Fg1, 1, "Qta", "6,5");
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].titolo, "Fatture a Cliente");
    EXPECT_EQ(risposte.richieste[0].intestazione, "Superata la quantità importabile");
    EXPECT_EQ(risposte.richieste[0].testo,
              "La riga è stata importata:\r\n- La quantità importabile è di 6 unità");
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "6");
    scriviCella(f.Fg1, 1, "Qta", "6");
    EXPECT_EQ(risposte.richieste.size(), 1);

    // Its item code is never typed.
    f.Fg1->setCol(f.Fg1->ColIndex("Articolo"));
    QTest::keyClick(f.Fg1, 'X');
    EXPECT_FALSE(editorAperto(f.Fg1));

    // Once the stored document holds a row with an item from that source, the row stays.
    sql("UPDATE VEN_Rows SET CodArt = 'ART1' WHERE IDDoc = 2");
    f.Fg1->setRow(1);
    f.ActiveBar22->Tools(1).trigger();
    ASSERT_EQ(risposte.richieste.size(), 2);
    EXPECT_EQ(risposte.richieste[1].titolo, "Fatture a Cliente");
    EXPECT_EQ(risposte.richieste[1].intestazione, "Non è possibile eliminare la riga:");
    EXPECT_EQ(risposte.richieste[1].testo, "La riga è stata importata in un'operazione precedente");
    EXPECT_EQ(f.Fg1->Rows(), 2);
}

TEST_P(ProvaRighe, SceltaDelLottoConLeDisponibilita) {
    // L2 is excluded. L1 holds 3 units in DEP2 and L3 holds 5 − 1 = 4 in DEP1, the QtaDisponibile
    // values the browser lists.
    sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('LOT1', 'L1', 0)");
    sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('LOT1', 'L2', 1)");
    sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('LOT1', 'L3', 0)");
    movimento(1, "CAR", "DEP2", "LOT1", 3, "L1");
    movimento(2, "CAR", "DEP1", "LOT1", 5, "L3");
    movimento(3, "VEND", "DEP1", "LOT1", 1, "L3");
    riga(1, 1, 1, "Vernice", "LOT1");
    sql("UPDATE VEN_Rows SET Qta = 4 WHERE IDDoc = 1");
    FinestraProva f(form);
    f.apri(1, true);
    RisposteProva risposte;

    QStringList viste;
    sceltaBrowser(viste, "L3", "QtaDisponibile");
    // Choosing L3 fits the row's 4 and moves the cursor to Qta; the temporary lot table is emptied
    // afterwards.
    pulsante(f.Fg1, 1, "Lotto");
    EXPECT_EQ(viste, QStringList({"Situazione Lotti", "3", "4"}));
    EXPECT_EQ(cella(f.Fg1, 1, "Lotto"), "L3");
    EXPECT_EQ(f.Fg1->ColKey(f.Fg1->Col()), "Qta");
    EXPECT_TRUE(risposte.richieste.isEmpty()); // 4 of the lot's 4
    EXPECT_EQ(conta("SELECT * FROM Temp_SituazLotti"), 0);

    // Choosing L1 checks its 3 at once.
    sceltaBrowser(viste, "L1", "QtaDisponibile");
    pulsante(f.Fg1, 1, "Lotto");
    // 4 > 3, so one lot message appears.
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].titolo, "Gestione Lotti");
}

TEST_P(ProvaRighe, FrecciaGiuAggiungeSoloDallUltimaRigaInModifica) {
    riga(1, 1, 2, "uno");
    riga(1, 2, 2, "due");
    FinestraProva f(form);
    f.apri(1, true);
    // Down on row 1 of 2 adds nothing. On the last row it appends row 3, of kind 1, for document
    // 1, and moves there.
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_Down);
    EXPECT_EQ(f.Fg1->Rows(), 3);
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_Down);
    ASSERT_EQ(f.Fg1->Rows(), 4);
    EXPECT_EQ(f.Fg1->Row(), 3);
    EXPECT_EQ(cella(f.Fg1, 3, "Nr"), "3");
    EXPECT_EQ(cella(f.Fg1, 3, "Tipo"), "1");
    EXPECT_EQ(cella(f.Fg1, 3, "IDDoc"), "1");

    // F12 on an item row: the long text starts from the item's additional description.
    sql("UPDATE MAG_AnagArticoli SET DescrizioneAgg = 'Acciaio A2' WHERE CodArt = 'ART1'");
    f.Fg1->setTextMatrix(3, f.Fg1->ColIndex("Articolo"), "ART1");
    tasto(f.Fg1, 3, "Articolo", Qt::Key_F12);
    // The host received the additional description and returned nullopt. The text still sits in
    // the notes in memory as row 3's note, and not yet in the table.
    EXPECT_EQ(f.descrizioneAperta, QStringList({"Acciaio A2"}));
    EXPECT_EQ(f.noteInMemoria(), QStringList({"3:Acciaio A2"}));
    EXPECT_TRUE(note(1).isEmpty());

    // F12 on the quantity closes nothing where the kind does not close rows.
    sql("UPDATE VEN_Rows SET Qta = 2 WHERE IDDoc = 1");
    tasto(f.Fg1, 1, "Qta", Qt::Key_F12);
    EXPECT_EQ(valore("SELECT SUM(QtaFatturata) FROM VEN_Rows WHERE IDDoc = 1").toDouble(), 0);

    // Reopened for consultation, Down on the last row adds nothing.
    f.apri(1, false);
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_Down);
    EXPECT_EQ(f.Fg1->Rows(), 3);
}

TEST_P(ProvaRighe, CodiceDaDescrizioneSchedaEListiniPerNome) {
    // ARTX is out of production and ART2 is active; among active items, ART1 and ART2 begin with
    // 'art'.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, FuoriProduzione) VALUES ('ARTX', "
        "1, 'X', 1)");
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, FuoriProduzione) VALUES ('ART2', "
        "1, 'Y', 0)");
    movimento(1, "CAR", "DEP1", "ART1", 10);
    riga(1, 1, 1, "art1");
    riga(1, 2, 1, "art");
    riga(1, 3, 2, "artx");
    FinestraProva f(form);
    f.apri(1, true);
    RisposteProva risposte;

    // Enter: one active item begins with the code typed in the description.
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "ART1");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Vite inox");
    // Two or more: the list of the row kind's items with that beginning; closed without a choice.
    QStringList viste;
    // An empty choice closes the browser without picking, so row 2 stays without a code.
    sceltaBrowser(viste, "");
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_Return);
    EXPECT_EQ(viste, QStringList({"Anagrafica articoli", "ART1", "ART2"}));
    EXPECT_EQ(cella(f.Fg1, 2, "Articolo"), "");
    // None active: the lowest code with that beginning, out of production or not.
    tasto(f.Fg1, 3, "Descrizione", Qt::Key_Return);
    EXPECT_EQ(cella(f.Fg1, 3, "Articolo"), "ARTX");

    // F4 opens the card of the code typed, the "Listini" tool the item's price lists, by name.
    RegistroFinestre::registra("AnagraficaArticoli", [] { return new AnagraficaArticoli(objForm()); });
    RegistroFinestre::registra("ListiniArticolo", [] { return new ListiniArticolo(objForm()); });
    f.Fg1->setTextMatrix(2, f.Fg1->ColIndex("Articolo"), "art");
    // F4 on the lowercase 'art' opens the item card on ART1.
    tasto(f.Fg1, 2, "Articolo", Qt::Key_F4);
    auto* scheda = qobject_cast<FinestraRecord*>(RegistroFinestre::aperta("AnagraficaArticoli"));
    ASSERT_NE(scheda, nullptr);
    EXPECT_TRUE(scheda->isVisible());
    EXPECT_EQ(scheda->ID.toString(), "ART1");
    f.Fg1->setRow(1);
    // Tool 2 on row 1 opens the price lists of that row's item, ART1.
    f.ActiveBar22->Tools(2).trigger();
    auto* listini = qobject_cast<ListiniArticolo*>(RegistroFinestre::aperta("ListiniArticolo"));
    ASSERT_NE(listini, nullptr);
    EXPECT_TRUE(listini->isVisible());
    EXPECT_EQ(listini->ID.toString(), "ART1");
    // Both windows are closed, and neither action raised a message.
    scheda->close();
    listini->close();
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

// Named after the folder, so "ctest -R righedocumento" picks these tests.
INSTANTIATE_TEST_SUITE_P(righedocumento, ProvaRighe, ::testing::ValuesIn(motoriProva()), nomeMotore);

} // namespace
