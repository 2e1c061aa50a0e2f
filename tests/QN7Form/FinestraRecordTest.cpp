/*
 * Exercises the record-window base through two small windows: a VAT-code window on TAB_IVA and a
 * party window on TAB_Anagrafiche with a fake list grid. Both are driven by triggering toolbar
 * tools as a click would. The tests cover edit and browse toolbar states, loading from a list
 * grid, stepping in list order, deletion, validation, transactional saves, conflicts with writes
 * made elsewhere, key reservation, and the helpers that enable and clear fields. RisposteProva is
 * given the answers to return and records each message in richieste. aggiornamentiLista counts the
 * list refreshes reported through the hook installed in SetUp.
 */
#include "AmbienteProva.h"

#include "ErroreTrappola.h"
#include "Errori.h"
#include "FinestraRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

// The list grid of a list window, as CaricaID reads it late-bound: column keys in row 0.
class GrigliaFinta : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Row MEMBER Row)
    Q_PROPERTY(int Col MEMBER Col)
    Q_PROPERTY(int Editable MEMBER Editable)
    Q_PROPERTY(int SelectionMode MEMBER SelectionMode)

public:
    // Row selects the row CaricaID reads, and Col receives the matched column. Editable 2 with
    // SelectionMode 0 are the values the tests expect in edit mode, and 0 with 1 the values after
    // a successful save.
    explicit GrigliaFinta(QWidget* parent = nullptr) : QWidget(parent) { setObjectName("Fg1"); }
    int Row = 1, Col = 0, Editable = 2, SelectionMode = 0;
    QList<QStringList> celle; // row 0: column keys

    // Keys are compared case-insensitively, so "CODICE" finds column 0. A missing key or an empty
    // grid gives -1.
    Q_INVOKABLE int ColIndex(const QString& chiave) const {
        for (int c = 0; c < celle.value(0).size(); ++c)
            if (celle[0][c].compare(chiave, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    // QList::value returns a default for an index out of range, so any r or c outside celle reads
    // as empty text.
    Q_INVOKABLE QString TextMatrix(int r, int c) const { return celle.value(r).value(c); }
};

// A VAT-code window built only from the record-window base: key box Text1 (enabled only for a new
// code), Text2 and Text3 switched by edit mode.
class FinestraIVA : public FinestraRecord {
public:
    // Deletion and validation messages carry TitoloMessaggi ("Aliquote IVA"). The error message
    // and the abandon questions carry the name passed here ("AliquoteIVA"), as the tests check.
    explicit FinestraIVA(QN7Form& f) : FinestraRecord(f, "AliquoteIVA") {
        setWindowTitle("Aliquote IVA");
        TitoloMessaggi = "Aliquote IVA";
        CampoChiave = "CodIVA";
        QueryLista = "SELECT CodIVA, Descrizione, PercIVA FROM TAB_IVA ORDER BY CodIVA";
        // QuerySalva and QueryElimina bind the window's ID as :ID.
        QuerySalva = "SELECT CodIVA, Descrizione, PercIVA FROM TAB_IVA WHERE CodIVA = :ID";
        QueryElimina = "DELETE FROM TAB_IVA WHERE CodIVA = :ID";
        // Iterating over pointers to the members lets one loop create all three boxes and store
        // them in the fields.
        for (auto** t : {&Text1, &Text2, &Text3}) {
            *t = new QLineEdit(this);
            layoutFinestra->addWidget(*t);
        }
        Text1->setObjectName("Text1");
        Text2->setObjectName("Text2");
        Text3->setObjectName("Text3");
        // Only Text2 and Text3 are marked as input fields, so edit mode enables them.
        segnaCampoInput(Text2);
        segnaCampoInput(Text3);
        // Names the key box, which the tests see enabled only after Nuovo and kept disabled during
        // a Modifica.
        casellaChiave = Text1;
        // All three start disabled, matching browse mode.
        for (QLineEdit* t : {Text1, Text2, Text3})
            t->setEnabled(false);
    }

    QLineEdit *Text1, *Text2, *Text3;
    // Called inside the save after the first row is written, so a test can make a later statement
    // of the same transaction fail.
    std::function<void()> dopoPrimaScrittura; // a later step of the save
    int salvataggi = 0;
    int caricamenti = 0;

    // The load count lets tests see whether Modifica read the record again. PercIVA is shown with
    // two decimals in the default locale's notation.
    void LOADxLettura(RecordsetPtr RS) override {
        ++caricamenti;
        QN7Form::AbilitaControlli(this, false);
        Text1->setText(RS->testo("CodIVa"));
        Text2->setText(RS->testo("Descrizione"));
        Text3->setText(QLocale().toString(RS->Field("PercIVA").toDouble(), 'f', 2));
        RS->Close();
    }

    // An empty rs1 means a new code: the row is added and its key set. An existing row keeps its
    // key. ID then follows the typed code, so the window stays on the saved record.
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr) override {
        ++salvataggi;
        if (rs1->Eof()) {
            rs1->AddNew();
            rs1->setField("CodIVa", Text1->text());
        }
        rs1->setField("Descrizione", Text2->text());
        rs1->setField("PercIVA", QLocale().toDouble(Text3->text()));
        rs1->Update();
        rs1->Close();
        ID = Text1->text();
        if (dopoPrimaScrittura)
            dopoPrimaScrittura();
    }

protected:
    // Collects every failing check into one text, so all the reasons come in a single message. The
    // duplicate check runs only while Text1 is enabled, that is, for a new code, and binds the
    // typed code as :c.
    bool CheckCAMPI() override {
        QString motivi;
        if (Text1->text().isEmpty())
            motivi += "Necessario il Codice identificativo\r\n";
        if (Text2->text().isEmpty())
            motivi += "Necessaria la Descrizione\r\n";
        if (Text1->isEnabled() && !Text1->text().isEmpty() &&
            !form()
                 .GetTesto("SELECT CodIVA FROM TAB_IVA WHERE CodIVA = :c", "CodIVA", {{"c", Text1->text()}})
                 .isEmpty())
            motivi += "Il codice per l'aliquota IVA esiste già.\r\n";
        // An empty motivi lets the save go on. Otherwise the reasons appear in one Box message, as
        // the validation test shows.
        return verificaMotivi(motivi);
    }
};

// A party window keyed by a number reserved at "Nuovo", with a rows grid.
class FinestraAnagrafica : public FinestraRecord {
public:
    // The tests show that Nuovo reserves the next numeric key by writing a row whose
    // RagioneSociale is NULL, and that Annulla deletes that row only while its name is still NULL,
    // through QueryRigaRiservata.
    explicit FinestraAnagrafica(QN7Form& f) : FinestraRecord(f, "AnagraficaVettori") {
        TitoloMessaggi = "Anagrafica vettori";
        CampoChiave = "IDAnagrafica";
        QueryLista = "SELECT IDAnagrafica, RagioneSociale FROM TAB_Anagrafiche ORDER BY RagioneSociale";
        QuerySalva = "SELECT IDAnagrafica, RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID";
        QueryElimina = "DELETE FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID";
        QueryChiavi = "SELECT IDAnagrafica FROM TAB_Anagrafiche";
        QueryRigaRiservata =
            "DELETE FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID AND RagioneSociale IS NULL";
        Text1 = new QLineEdit(this);
        Text1->setObjectName("Text1");
        segnaCampoInput(Text1);
        layoutFinestra->addWidget(Text1);
        // The grid is a child of the window, so its Editable and SelectionMode follow the window's
        // edit mode, as the reservation test checks.
        griglia = new GrigliaFinta(this);
        griglia->setObjectName("fg1");
    }
    QLineEdit* Text1;
    GrigliaFinta* griglia;

    void LOADxLettura(RecordsetPtr RS) override {
        QN7Form::AbilitaControlli(this, false);
        Text1->setText(RS->testo("RagioneSociale"));
        RS->Close();
    }
    // There is no AddNew because the row reserved at Nuovo already exists, so the save only fills
    // in its name.
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr) override {
        rs1->setField("RagioneSociale", Text1->text());
        rs1->Update();
        rs1->Close();
    }
};

class FinestraRecordProva : public ProvaDatabase {
protected:
    // Installs a counter as the list-refresh hook for each test. TearDown removes it, so no test
    // sees another test's hook.
    void SetUp() override {
        ProvaDatabase::SetUp();
        FinestraRecord::impostaAggiornamentoLista([this] { ++aggiornamentiLista; });
    }
    void TearDown() override {
        FinestraRecord::impostaAggiornamentoLista({});
        ProvaDatabase::TearDown();
    }

    // The values are bound, so codes containing a quote are stored as written.
    void iva(const QString& cod, const QString& descr, double perc = 22) {
        form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, :d, :p)",
                         {{"c", cod}, {"d", descr}, {"p", perc}});
    }
    // Every row of TAB_IVA, in code order, as one text.
    QString tabellaIVA() {
        RecordsetPtr rs =
            form.GetRecordset("SELECT CodIVA, Descrizione, PercIVA FROM TAB_IVA ORDER BY CodIVA");
        // Fields are joined by "|" and rows by ";". The percentage goes through QString::number,
        // so 22.0 prints as "22".
        QStringList righe;
        for (; !rs->Eof(); rs->MoveNext())
            righe << rs->testo("CodIVA") + "|" + rs->testo("Descrizione") + "|" +
                         QString::number(rs->Field("PercIVA").toDouble());
        return righe.join(";");
    }
    // Opens a stored code as the main window does.
    void apri(FinestraIVA& f, const QString& cod) {
        // ID is set first because RSxModifica binds it as :ID and the window keeps it as its
        // current key.
        f.ID = cod;
        form.RSxModifica(&f, "SELECT CodIVA, Descrizione, PercIVA FROM TAB_IVA WHERE CodIVA = :ID",
                         {{"ID", f.ID}});
    }
    // Triggers a tool by id as a click would. For example, 0 is Nuovo, 1 Modifica, 2 Elimina, 3
    // Salva and 4 Annulla.
    static void premi(FinestraRecord& f, int id) { f.ActiveBar21->Tools(id).trigger(); }
    static QString testoErrore(const QString& proc, const QString& finestra,
                               const QString& numeroEDescrizione) {
        return "Error " + numeroEDescrizione + " in procedure " + proc + " line: 0 of Form " + finestra;
    }

    int aggiornamentiLista = 0;
};

TEST_P(FinestraRecordProva, ModoModificaEModoConsultazioneDellaBarra) {
    FinestraIVA f(form);
    const QStringList nomi{"Nuovo",  "Modifica", "Elimina",    "Salva",     "Annulla",
                           "Filtro", "Stampa",   "Precedente", "Successivo"};
    // Each id's name is checked as well, so a shifted id fails here instead of comparing the wrong
    // states.
    auto stati = [&] {
        QList<bool> s;
        for (int i = 0; i <= 8; ++i) {
            EXPECT_EQ(f.ActiveBar21->Tools(i).Name(), nomi[i]);
            s << f.ActiveBar21->Tools(i).Enabled();
        }
        return s;
    };
    // ButtonModifica leaves only Salva and Annulla enabled. ButtonDefault enables the first three
    // tools and both stepping tools. Filtro and Stampa are off in both modes.
    QN7Form::ButtonModifica(&f);
    EXPECT_EQ(stati(), (QList<bool>{false, false, false, true, true, false, false, false, false}));
    EXPECT_TRUE(f.inModifica());
    QN7Form::ButtonDefault(&f);
    EXPECT_EQ(stati(), (QList<bool>{true, true, true, false, false, false, false, true, true}));
    EXPECT_FALSE(f.inModifica());
}

TEST_P(FinestraRecordProva, CaricaIDEDRSxModificaRispettanoLaFinestraInModifica) {
    iva("10", "Dieci", 10);
    iva("A'1", "Con apice", 4);
    QWidget lista;
    auto* fg1 = new GrigliaFinta(&lista);
    // Row 0 holds the column keys, and the quoted code A'1 sits in row 2.
    fg1->celle = {{"Codice", "Descrizione"}, {"10", "Dieci"}, {"A'1", "Con apice"}};
    FinestraIVA f(form);
    const QString sql = "SELECT CodIVA, Descrizione, PercIVA FROM TAB_IVA WHERE CodIVA = :ID";

    // A key with a quote is just a value.
    fg1->Row = 2;
    // CaricaID sets Col to the matched column. With the "CODICE" key it then takes ID from that
    // column in row Row, whatever the case of the key.
    form.CaricaID(&lista, &f, "descrizione");
    EXPECT_EQ(fg1->Col, 1);
    form.CaricaID(&lista, &f, "CODICE");
    EXPECT_EQ(fg1->Col, 0);
    EXPECT_EQ(f.ID.toString(), "A'1");
    form.RSxModifica(&f, sql, {{"ID", f.ID}});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Text2->text(), "Con apice");

    // In edit mode the window keeps its record and what was typed.
    premi(f, 1);
    f.Text2->setText("in corso");
    fg1->Row = 1;
    form.CaricaID(&lista, &f, "Codice");
    EXPECT_EQ(f.ID.toString(), "A'1");
    form.RSxModifica(&f, sql, {{"ID", "10"}});
    EXPECT_EQ(f.Text1->text(), "A'1");
    EXPECT_EQ(f.Text2->text(), "in corso");

    FinestraIVA altra(form);
    // A key absent from row 0 makes CaricaID throw instead of loading an empty ID.
    EXPECT_THROW(form.CaricaID(&lista, &altra, "Manca"), ErroreApplicazione);
}

// "Modifica" edits the record as it is stored. A window showing a code read before another window
// saved or deleted it: with the version read with its data, the edit reads the record again first
// and says so once; with a list that reads no version, it reads it again without a word; a record
// gone starts no edit. Nothing changed since the window read it: no second read, no message. Each
// save then keeps what the other window stored in the boxes it left alone.
TEST_P(FinestraRecordProva, LaModificaParteDalRecordSalvato) {
    enum class Altrove { Niente, Salva, Elimina };
    const struct {
        const char* caso;
        bool versioneLetta;
        Altrove altrove;
        int caricamenti;   // loads of the window, the first one included
        const char* testa; // heading of the one message, "" for none
    } casi[] = {
        {"nothing changed", true, Altrove::Niente, 1, ""},
        {"saved elsewhere", true, Altrove::Salva, 2, "Dati aggiornati:"},
        {"deleted elsewhere", true, Altrove::Elimina, 2, "Modifica non possibile:"},
        // A list without the version: the record is read again, its version before it.
        {"nothing changed, no version read", false, Altrove::Niente, 2, ""},
        {"saved elsewhere, no version read", false, Altrove::Salva, 2, ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        form.EseguiQuery("DELETE FROM TAB_IVA");
        iva("10", "Dieci", 10);
        iva("22", "Ventidue");
        FinestraIVA f(form);
        f.ID = "10";
        // The query with Versione gives the window the version it read. Without it, the edit has
        // to read the record again before starting.
        form.RSxModifica(&f,
                         c.versioneLetta
                             ? "SELECT CodIVA, Descrizione, PercIVA, Versione FROM TAB_IVA WHERE CodIVA = :ID"
                             : "SELECT CodIVA, Descrizione, PercIVA FROM TAB_IVA WHERE CodIVA = :ID",
                         {{"ID", f.ID}});
        // This update raises Versione, as a writer that keeps versions does.
        if (c.altrove == Altrove::Salva)
            form.EseguiQuery(
                "UPDATE TAB_IVA SET Descrizione = 'Altrove', Versione = Versione + 1 WHERE CodIVA = '10'");
        else if (c.altrove == Altrove::Elimina)
            form.EseguiQuery("DELETE FROM TAB_IVA WHERE CodIVA = '10'");
        RisposteProva r;
        premi(f, 1);
        // One load for the opening read, plus one more when Modifica reads the record again.
        EXPECT_EQ(f.caricamenti, c.caricamenti);
        ASSERT_EQ(r.richieste.size(), QString(c.testa).isEmpty() ? 0 : 1);
        if (c.altrove == Altrove::Elimina) {
            EXPECT_EQ(r.richieste[0].testo,
                      "Il record è stato eliminato da un'altra postazione o da un'altra "
                      "finestra dopo che questa finestra lo aveva letto: non può essere "
                      "modificato.");
            EXPECT_FALSE(f.inModifica());
            // The deleted code stays gone and the window stays in browse mode.
            EXPECT_EQ(tabellaIVA(), "22|Ventidue|22");
            continue;
        }
        if (!r.richieste.isEmpty()) {
            EXPECT_EQ(r.richieste[0].intestazione, c.testa);
            EXPECT_EQ(r.richieste[0].testo,
                      "Il record è stato modificato da un'altra postazione o da un'altra "
                      "finestra dopo che questa finestra lo aveva letto. La finestra lo "
                      "mostra ora come è salvato, e la modifica parte da questi dati.");
        }
        ASSERT_TRUE(f.inModifica());
        const QString descrizione = c.altrove == Altrove::Salva ? "Altrove" : "Dieci";
        EXPECT_EQ(f.Text2->text(), descrizione);
        f.Text3->selectAll();
        // Typing after selectAll replaces the percentage, so the saved row shows 5 next to
        // whatever description Modifica read.
        QTest::keyClicks(f.Text3, "5");
        premi(f, 3);
        // At most the one message from Modifica is allowed, because the save itself shows none.
        // The streamed text shows the last message when this fails.
        EXPECT_TRUE(r.richieste.size() <= 1) << r.richieste.last().testo.toStdString();
        EXPECT_FALSE(f.inModifica());
        // The saved row keeps the description written elsewhere, which shows the edit started from
        // the stored record.
        EXPECT_EQ(tabellaIVA(), "10|" + descrizione + "|5;22|Ventidue|22");
    }
}

// A write elsewhere during the edit that an earlier version could not tell from no write at all: the
// code deleted and made again (its row starting afresh), or a statement that leaves the version out.
// "Salva" is refused as a change made elsewhere, the window stays in edit with what was typed, and the
// other workstation's row stays as it wrote it.
TEST_P(FinestraRecordProva, UnaScritturaAltroveDuranteLaModificaNonVieneSovrascritta) {
    const struct {
        const char* caso;
        QStringList altrove;
        const char* resta;
    } casi[] = {
        {"eliminata e creata di nuovo",
         {"DELETE FROM TAB_IVA WHERE CodIVA = '22'",
          "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Creata altrove', 22)"},
         "22|Creata altrove|22"},
        {"scritta senza la versione",
         {"UPDATE TAB_IVA SET Descrizione = 'Cambiata altrove' WHERE CodIVA = '22'"},
         "22|Cambiata altrove|22"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        form.EseguiQuery("DELETE FROM TAB_IVA");
        iva("22", "Ventidue");
        FinestraIVA f(form);
        f.ID = "22";
        // The version is read with the data, and the other write happens only after Modifica has
        // begun.
        form.RSxModifica(&f, "SELECT CodIVA, Descrizione, PercIVA, Versione FROM TAB_IVA WHERE CodIVA = :ID",
                         {{"ID", f.ID}});
        premi(f, 1);
        ASSERT_TRUE(f.inModifica());
        for (const QString& istruzione : c.altrove)
            form.EseguiQuery(istruzione);
        f.Text2->selectAll();
        QTest::keyClicks(f.Text2, "Scritta qui");
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo,
                  "Il record è stato modificato da un'altra postazione: chiudere e riaprire per vedere le "
                  "modifiche.");
        // SalvaDati never ran, because the conflict is detected before anything is written.
        EXPECT_EQ(f.salvataggi, 0);
        EXPECT_TRUE(f.inModifica());
        EXPECT_EQ(f.Text2->text(), "Scritta qui");
        // The other writer's row is left exactly as it wrote it.
        EXPECT_EQ(tabellaIVA(), c.resta);
    }
}

TEST_P(FinestraRecordProva, RSxModificaSenzaRigheNonMostraNulla) {
    FinestraIVA f(form);
    EXPECT_NO_THROW(form.RSxModifica(
        &f, "SELECT CodIVA, Descrizione, PercIVA FROM TAB_IVA WHERE CodIVA = :ID", {{"ID", "ZZ"}}));
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.Text1->text().isEmpty());
}

TEST_P(FinestraRecordProva, PrecedenteESuccessivoSiFermanoAgliEstremi) {
    iva("10", "Dieci");
    iva("22", "Ventidue");
    iva("4", "Quattro");
    FinestraIVA f(form);
    apri(f, "10");
    // List order 10, 22, 4: "Precedente" goes towards its end, "Successivo" towards its start.
    const struct {
        int strumento;
        const char* atteso;
    } passi[] = {{8, "10"}, {7, "22"}, {7, "4"}, {7, "4"}, {8, "22"}, {8, "10"}, {8, "10"}};
    for (const auto& p : passi) {
        premi(f, p.strumento);
        EXPECT_EQ(f.Text1->text(), p.atteso) << "tool " << p.strumento;
        EXPECT_EQ(f.ID.toString(), p.atteso);
    }
}

// Stepping reads the record by key and its neighbour by the list's order: every step must land
// where the engine's own ORDER BY puts the next row, with ties, NULLs, mixed directions, a join
// and the list's own bound condition.
TEST_P(FinestraRecordProva, PassiSeguonoLOrdineDellaListaConPariENull) {
    const struct {
        int id;
        const char* nome; // nullptr: NULL
        const char* citta;
        int cliente;
    } anagrafiche[] = {{1, "Bianchi", "Roma", 1},  {2, nullptr, "Pisa", 1},   {3, "bianchi", nullptr, 1},
                       {4, "Verdi", "Roma", 0},    {5, nullptr, nullptr, 1},  {6, "Bianchi", "Pisa", 1},
                       {7, "Rossi", "Bari", 1},    {8, "Verdi", "Roma", 1},   {9, "Anna", nullptr, 1}};
    for (const auto& a : anagrafiche) {
        form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Citta, Cliente) "
                         "VALUES (:i, :n, :c, :cl)",
                         {{"i", a.id},
                          {"n", a.nome ? QVariant(QString(a.nome)) : QVariant()},
                          {"c", a.citta ? QVariant(QString(a.citta)) : QVariant()},
                          {"cl", a.cliente}});
        if (a.cliente)
            form.EseguiQuery("INSERT INTO TAB_AnagClienti (IDAnagrafica) VALUES (:i)", {{"i", a.id}});
    }
    const QString base = "SELECT * FROM TAB_Anagrafiche ";
    const struct {
        QString lista;
        Parametri parametri;
    } liste[] = {
        {base + "ORDER BY RagioneSociale", {}},
        {base + "ORDER BY RagioneSociale DESC, Citta", {}},
        {base + "ORDER BY Citta DESC, RagioneSociale ASC, IDAnagrafica DESC", {}},
        {base + "WHERE Cliente = :c ORDER BY Citta, RagioneSociale DESC", {{"c", 1}}},
        // Both tables have the key: the list's first table names it.
        {"SELECT * FROM TAB_Anagrafiche INNER JOIN TAB_AnagClienti ON (TAB_Anagrafiche.IdAnagrafica = "
         "TAB_AnagClienti.IdAnagrafica) ORDER BY RagioneSociale DESC",
         {}},
    };
    FinestraAnagrafica f(form);
    for (const auto& l : liste) {
        // The engine's order, the key closing it as stepping does.
        const QString ordinata = l.lista.contains("JOIN") ? l.lista + ", TAB_Anagrafiche.IDAnagrafica DESC"
                                 : l.lista.endsWith("DESC")  ? l.lista
                                                             : l.lista + ", IDAnagrafica";
        QList<int> ordine;
        for (RecordsetPtr rs = form.GetRecordset(ordinata, l.parametri); !rs->Eof(); rs->MoveNext())
            ordine << rs->Field("IDAnagrafica").toInt();
        // At least five rows, so the steps cover interior positions as well as both ends.
        ASSERT_GE(ordine.size(), 5) << l.lista.toStdString();
        for (int i = 0; i < ordine.size(); ++i) {
            const struct {
                const char* direzione;
                int atteso;
            } passi[] = {{"reload", ordine[i]},
                         {"precedente", ordine[qMin(i + 1, int(ordine.size()) - 1)]},
                         {"successivo", ordine[qMax(i - 1, 0)]}};
            for (const auto& p : passi) {
                f.ID = ordine[i];
                form.MoveRecord("IDAnagrafica", &f, p.direzione, l.lista, l.parametri);
                EXPECT_EQ(f.ID.toInt(), p.atteso) << l.lista.toStdString() << " from " << ordine[i] << " "
                                                  << p.direzione;
            }
        }
        // A key no longer in the list starts from its first row.
        f.ID = 99;
        form.MoveRecord("IDAnagrafica", &f, "precedente", l.lista, l.parametri);
        // The expected row is ordine[1], not ordine[0]: the step starts from the first row, and
        // precedente then moves one row on.
        EXPECT_EQ(f.ID.toInt(), ordine[1]) << l.lista.toStdString();
    }
}

TEST_P(FinestraRecordProva, ReloadDopoCancellazioneMostraIlPrimoEListaVuotaChiude) {
    iva("10", "Dieci");
    iva("22", "Ventidue");
    FinestraIVA f(form);
    apri(f, "22");
    form.EseguiQuery("DELETE FROM TAB_IVA WHERE CodIVA = '22'");
    // The current code 22 was deleted, so reload lands on the list's first row, 10.
    form.MoveRecord("CodIVA", &f, "reload",
                    "SELECT CodIVA, Descrizione, PercIVA FROM TAB_IVA ORDER BY CodIVA");
    EXPECT_EQ(f.Text1->text(), "10");
    EXPECT_EQ(f.ID.toString(), "10");

    // Deleting the only record through the window: asks, deletes, and the empty list closes it.
    RisposteProva r({Messaggi::OK});
    premi(f, 2);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
    EXPECT_EQ(r.richieste[0].titolo, "Aliquote IVA");
    EXPECT_EQ(tabellaIVA(), "");
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.inModifica());
    EXPECT_TRUE(f.Text1->text().isEmpty());
    // The list is refreshed once, after the delete.
    EXPECT_EQ(aggiornamentiLista, 1);
}

TEST_P(FinestraRecordProva, EliminaAnnullatoRileggeIlRecord) {
    iva("10", "Dieci");
    FinestraIVA f(form);
    apri(f, "10");
    // Declining the question leaves the row stored. The window reads it again and stays open, and
    // the list is still refreshed once.
    RisposteProva r({Messaggi::Annulla});
    premi(f, 2);
    EXPECT_EQ(tabellaIVA(), "10|Dieci|22");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Text1->text(), "10");
    EXPECT_EQ(aggiornamentiLista, 1);
}

TEST_P(FinestraRecordProva, NuovoCodiceSalvatoEControlliRaccoltiInUnSoloMessaggio) {
    iva("22", "Ventidue");
    FinestraIVA f(form);
    apri(f, "22");
    premi(f, 0);
    EXPECT_TRUE(f.inModifica());
    // Nuovo sets ID to the value NuovoCodice returns, and it stays so until a code is typed and
    // saved.
    EXPECT_EQ(f.ID.toString(), FinestraRecord::NuovoCodice());
    EXPECT_TRUE(f.Text1->isEnabled());
    EXPECT_TRUE(f.Text2->isEnabled());
    EXPECT_TRUE(f.Text2->text().isEmpty());

    {
        RisposteProva r;
        // Both empty-field reasons arrive in one Box message under the validation heading.
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Box);
        EXPECT_EQ(r.richieste[0].titolo, "Aliquote IVA");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        EXPECT_EQ(r.richieste[0].testo,
                  "Necessario il Codice identificativo\r\nNecessaria la Descrizione\r\n");
    }
    // Code 22 already exists, so the duplicate check alone refuses this save.
    f.Text1->setText("22");
    f.Text2->setText("Doppio");
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Il codice per l'aliquota IVA esiste già.\r\n");
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.salvataggi, 0);

    f.Text1->setText("5");
    f.Text2->setText("Ridotta");
    f.Text3->setText("5,00");
    premi(f, 3);
    EXPECT_EQ(f.salvataggi, 1); // a window without a rows grid is saved once
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(tabellaIVA(), "22|Ventidue|22;5|Ridotta|5");
    EXPECT_EQ(f.ID.toString(), "5");
    // After the save the window is back in browse mode. Its boxes are disabled and keep the typed
    // text.
    EXPECT_FALSE(f.Text1->isEnabled());
    EXPECT_FALSE(f.Text2->isEnabled());
    EXPECT_EQ(f.Text3->text(), "5,00");
    EXPECT_EQ(aggiornamentiLista, 1);
}

// The save is one transaction: when a later statement fails nothing is stored, the error is
// shown in the trap's format, and the window stays in edit mode with what was typed.
TEST_P(FinestraRecordProva, SalvataggioConSecondaIstruzioneFallitaNonLasciaNulla) {
    struct Caso {
        const char* nome;
        bool nuovo;
    };
    for (const Caso& caso : {Caso{"nuovo codice", true}, Caso{"modifica", false}}) {
        SCOPED_TRACE(caso.nome);
        form.EseguiQuery("DELETE FROM TAB_IVA");
        form.EseguiQuery("DELETE FROM MAG_UnitaMisura");
        iva("22", "Ventidue");
        form.EseguiQuery("INSERT INTO MAG_UnitaMisura (CodUnMis, Descrizione) VALUES ('PZ', 'Pezzi')");
        const QString prima = tabellaIVA();

        FinestraIVA f(form);
        // The grid gives the window the Editable and SelectionMode properties the save switches,
        // so the test can check they are unchanged after the failure.
        auto* fg1 = new GrigliaFinta(&f);
        apri(f, "22");
        premi(f, caso.nuovo ? 0 : 1);
        if (caso.nuovo)
            f.Text1->setText("10");
        f.Text2->setText("Scritta");
        f.Text3->setText("10,00");
        const QVariant idPrima = f.ID;
        fg1->Editable = 2;
        fg1->SelectionMode = 0;
        // A second PZ row, which the test expects to fail. It runs after SalvaDati has written
        // TAB_IVA, so that write has to be undone too.
        f.dopoPrimaScrittura = [&] {
            form.EseguiQuery("INSERT INTO MAG_UnitaMisura (CodUnMis, Descrizione) VALUES ('PZ', 'Doppione')");
        };

        RisposteProva r;
        premi(f, 3);
        // TAB_IVA is as before and there is still one unit row, so the failed transaction left
        // nothing behind.
        EXPECT_EQ(tabellaIVA(), prima);
        EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS N FROM MAG_UnitaMisura", "N"), "1");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "AliquoteIVA");
        EXPECT_EQ(r.richieste[0].intestazione, "Si è verificato il seguente errore:");
        EXPECT_TRUE(r.richieste[0].testo.startsWith("Error "));
        EXPECT_TRUE(r.richieste[0].testo.endsWith(" in procedure SalvaDati line: 0 of Form AliquoteIVA"))
            << r.richieste[0].testo.toStdString();

        EXPECT_TRUE(f.inModifica());
        EXPECT_TRUE(f.ActiveBar21->Tools(3).Enabled());
        // ID keeps its value from before the save, even though SalvaDati had set it before the
        // failure.
        EXPECT_EQ(f.ID, idPrima);
        EXPECT_EQ(f.Text1->text(), caso.nuovo ? "10" : "22");
        EXPECT_EQ(f.Text1->isEnabled(), caso.nuovo);
        EXPECT_EQ(f.Text2->text(), "Scritta");
        EXPECT_TRUE(f.Text2->isEnabled());
        EXPECT_EQ(f.Text3->text(), "10,00");
        EXPECT_EQ(fg1->Editable, 2);
        EXPECT_EQ(fg1->SelectionMode, 0);

        // Once the fault is gone the same typed values are saved.
        f.dopoPrimaScrittura = {};
        premi(f, 3);
        EXPECT_FALSE(f.inModifica());
        // The successful save switches the grid to the browse values: Editable 0 and SelectionMode
        // 1.
        EXPECT_EQ(fg1->Editable, 0);
        EXPECT_EQ(fg1->SelectionMode, 1);
        EXPECT_EQ(tabellaIVA(), caso.nuovo ? "10|Scritta|10;22|Ventidue|22" : "22|Scritta|10");
    }
}

TEST_P(FinestraRecordProva, AnnullaEChiusuraChiedonoConIlNomeDellaFinestra) {
    iva("10", "Dieci");
    iva("22", "Ventidue");
    FinestraIVA f(form);
    apri(f, "22");
    premi(f, 1);
    f.Text2->setText("bozza");
    {
        // Declining both the Annulla question and the close question keeps edit mode and the typed
        // draft.
        RisposteProva r({Messaggi::Annulla, Messaggi::Annulla});
        premi(f, 4);
        f.close();
        ASSERT_EQ(r.richieste.size(), 2);
        EXPECT_EQ(r.richieste[0].testo, "Si desidera annullare l'operazione?");
        EXPECT_EQ(r.richieste[1].testo, "Si desidera abbandonare la registrazione?");
        for (const auto& q : r.richieste) {
            EXPECT_EQ(q.tipo, Messaggi::Tipo::OkAnnulla);
            EXPECT_EQ(q.titolo, "AliquoteIVA");
        }
    }
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.Text2->text(), "bozza");
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    EXPECT_FALSE(f.inModifica());
    // OK on Annulla reads the stored description back.
    EXPECT_EQ(f.Text2->text(), "Ventidue");

    // A new code abandoned: the first record of the list comes back; closing in edit mode after
    // OK writes nothing; closing in browse mode asks nothing.
    premi(f, 0);
    f.Text1->setText("99");
    f.Text2->setText("mai salvato");
    {
        RisposteProva r({Messaggi::OK});
        // Closing a new code in edit mode asks once, and OK closes the window without writing 99.
        f.close();
        EXPECT_EQ(r.richieste.size(), 1);
    }
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(tabellaIVA(), "10|Dieci|22;22|Ventidue|22");
    apri(f, "10");
    {
        // In browse mode, closing asks nothing.
        RisposteProva r;
        f.close();
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    EXPECT_FALSE(f.isVisible());
}

TEST_P(FinestraRecordProva, IDxNuovoRiservaLaChiaveDelContatoreEAnnullaToglieLaRiga) {
    FinestraAnagrafica f(form);
    premi(f, 0);
    // The counter starts at 1 on an empty table. The key is a number, either Int or LongLong
    // depending on the engine.
    EXPECT_EQ(f.ID, QVariant(1));
    EXPECT_TRUE(f.ID.typeId() == QMetaType::LongLong || f.ID.typeId() == QMetaType::Int);
    EXPECT_EQ(f.griglia->Editable, 2);
    EXPECT_EQ(f.griglia->SelectionMode, 0);
    EXPECT_TRUE(f.inModifica());
    EXPECT_TRUE(f.Text1->isEnabled());
    const QString riservata = "SELECT COUNT(*) AS N FROM TAB_Anagrafiche WHERE IDAnagrafica = :id AND "
                              "RagioneSociale IS NULL";
    // The reserved row exists with a NULL name until the save fills it in.
    EXPECT_EQ(form.GetTesto(riservata, "N", {{"id", 1}}), "1");

    f.Text1->setText("Vettore Uno");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(
        form.GetTesto("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 1", "RagioneSociale"),
        "Vettore Uno");

    // A row written with its own key is stepped over: the counter moves past it.
    form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale) VALUES (2, 'Due')");
    // Row 2 was written directly, so the next reservation moves past it to 3.
    premi(f, 0);
    EXPECT_EQ(f.ID.toInt(), 3);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    // Annulla removed reserved row 3, whose name was still NULL.
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS N FROM TAB_Anagrafiche WHERE IDAnagrafica = 3", "N"), "0");
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(f.Text1->text(), "Due"); // first of the list by name
    // The key given up is never handed out again.
    premi(f, 0);
    // The next key is 4, not 3, so the abandoned key is not handed out again.
    EXPECT_EQ(f.ID.toInt(), 4);
    RisposteProva r({Messaggi::OK});
    premi(f, 4);

    // A key query that contains a second statement is refused with an ErroreApplicazione.
    EXPECT_THROW(
        form.IDxNuovo(&f, "SELECT IDAnagrafica FROM TAB_Anagrafiche; DROP TABLE TAB_IVA", "IDAnagrafica"),
        ErroreApplicazione);
}

TEST_P(FinestraRecordProva, AbilitaControlliESvuotaCampiToccanoSoloICampiGiusti) {
    QWidget w;
    auto* marcata = new QLineEdit("a", &w);
    FinestraRecord::segnaCampoInput(marcata);
    auto* libera = new QLineEdit("b", &w);
    auto* spunta = new QCheckBox(&w);
    spunta->setChecked(true);
    FinestraRecord::segnaCampoInput(spunta);
    auto* data = new QDateEdit(QDate(2024, 3, 1), &w);
    auto* modificabile = new QComboBox(&w);
    modificabile->setEditable(true);
    modificabile->addItems({"uno", "due"});
    modificabile->setCurrentIndex(1);
    auto* soloLista = new QComboBox(&w);
    soloLista->addItems({"uno", "due"});
    soloLista->setCurrentIndex(1);

    // Only widgets marked with segnaCampoInput are disabled. The unmarked box and the date edit
    // stay enabled.
    QN7Form::AbilitaControlli(&w, false);
    EXPECT_FALSE(marcata->isEnabled());
    EXPECT_FALSE(spunta->isEnabled());
    EXPECT_TRUE(libera->isEnabled());
    EXPECT_TRUE(data->isEnabled());
    QN7Form::AbilitaControlli(&w, true);
    EXPECT_TRUE(marcata->isEnabled());

    // SvuotaCampi clears line edits, marked or not, and the editable combo's text. It leaves the
    // list-only combo, the check box and the date as they were.
    QN7Form::SvuotaCampi(&w);
    EXPECT_TRUE(marcata->text().isEmpty());
    EXPECT_TRUE(libera->text().isEmpty());
    EXPECT_TRUE(modificabile->currentText().isEmpty());
    EXPECT_EQ(soloLista->currentText(), "due");
    EXPECT_TRUE(spunta->isChecked());
    EXPECT_EQ(data->date(), QDate(2024, 3, 1));
}

// Emptying a box runs its handlers, which may delete other boxes of the window meanwhile (a
// grid's cell editor going with pending events): those are skipped, never touched.
TEST(FinestraRecordSenzaDatabase, SvuotaCampiSaltaICampiEliminatiDaiGestori) {
    QWidget w;
    auto* prima = new QLineEdit("a", &w);
    QPointer<QLineEdit> seconda = new QLineEdit("b", &w);
    auto* terza = new QLineEdit("c", &w);
    // Clearing the first box deletes the second through its handler. The QPointer then becomes
    // null, so the test can see it was skipped without being touched.
    QObject::connect(prima, &QLineEdit::textChanged, [&] { delete seconda.data(); });
    QN7Form::SvuotaCampi(&w);
    EXPECT_TRUE(seconda.isNull());
    EXPECT_TRUE(prima->text().isEmpty());
    EXPECT_TRUE(terza->text().isEmpty());
}

MOTORI_PROVA(FinestraRecordProva);

} // namespace

#include "FinestraRecordTest.moc"
