/*
 * Tests Recordset and ElencoPaginato against TAB_IVA, seeded before each test with codes 04, 10
 * and 22. Recordsets come from form.GetRecordset, or from a ConnettoreDati opened on the form's
 * parameters. Each test drives the cursor (moves, Find, Eof/Bof), reads fields by name or
 * position, and writes either at once or held until UpdateBatch or dropped by CancelBatch. Results
 * are checked through separate reads (codici, descrizione, GetTesto), so they see what was
 * actually stored. The last test needs PostgreSQL and checks that a list whose connection drops
 * while opening is opened once more.
 */
#include "AmbienteProva.h"

#include "ConnettoreDati.h"
#include "ElencoPaginato.h"
#include "Errori.h"

namespace {

class RecordsetProva : public ProvaDatabase {
protected:
    void SetUp() override {
        ProvaDatabase::SetUp();
        // Three rows whose code order 04 < 10 < 22 the navigation tests rely on.
        for (const auto& [cod, descr, perc] : {std::tuple{"04", "Quattro", 4.0}, std::tuple{"10", "Dieci", 10.0},
                                               std::tuple{"22", "Ventidue", 22.0}})
            form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, :d, :p)",
                             {{"c", cod}, {"d", descr}, {"p", perc}});
    }
    // Reads the stored codes through a fresh recordset, so pending batch changes on another
    // recordset do not show here.
    QStringList codici() {
        QStringList c;
        RecordsetPtr rs = form.GetRecordset("SELECT CodIVA FROM TAB_IVA ORDER BY CodIVA");
        for (; !rs->Eof(); rs->MoveNext())
            c << rs->testo("CodIVA");
        return c;
    }
    QString descrizione(const QString& cod) {
        return form.GetTesto("SELECT Descrizione FROM TAB_IVA WHERE CodIVA = :c", "Descrizione", {{"c", cod}});
    }
};

// An empty result is at both ends at once, and reading a field there throws.
TEST_P(RecordsetProva, NessunaRigaEAllaFine) {
    RecordsetPtr rs = form.GetRecordset("SELECT * FROM TAB_IVA WHERE CodIVA = :c", {{"c", "none"}});
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_THROW(rs->Field("CodIVA"), ErroreApplicazione);
}

// Navigation runs over the three seeded rows in code order.
TEST_P(RecordsetProva, NavigazioneERicercaInAvanti) {
    RecordsetPtr rs = form.GetRecordset("SELECT * FROM TAB_IVA ORDER BY CodIVA");
    ASSERT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->testo("codiva"), "04"); // field names ignore case
    // MoveLast lands on 22, and MoveNext past it reaches Eof; MovePrevious before the first row
    // reaches Bof.
    rs->MoveLast();
    EXPECT_EQ(rs->testo("CodIVA"), "22");
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    rs->MoveFirst();
    EXPECT_TRUE(rs->Find("Descrizione", "dieci")); // text compares without regard to case
    EXPECT_EQ(rs->testo("CodIVA"), "10");
    EXPECT_TRUE(rs->Find("CodIVA", "10")); // the current row counts
    EXPECT_FALSE(rs->Find("CodIVA", "04")); // only forward
    EXPECT_TRUE(rs->Eof());
    EXPECT_THROW(rs->Field("Inesistente"), ErroreApplicazione);
}

TEST_P(RecordsetProva, CampiPerPosizioneQuandoUnaJoinRipeteIlNome) {
    form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Citta) VALUES (1, 'Rossi', 'Roma')");
    form.EseguiQuery("INSERT INTO TAB_AnagClienti (IDAnagrafica) VALUES (1)");
    // The join repeats IDAnagrafica, so the later fields are read by zero-based position.
    RecordsetPtr rs = form.GetRecordset("SELECT a.IDAnagrafica, c.IDAnagrafica, a.Citta FROM TAB_Anagrafiche a "
                                        "JOIN TAB_AnagClienti c ON c.IDAnagrafica = a.IDAnagrafica");
    ASSERT_EQ(rs->FieldCount(), 3);
    EXPECT_EQ(rs->Field(1).toInt(), 1);
    EXPECT_EQ(rs->Field(2).toString(), "Roma");
    // Such a recordset is not updatable, and AddNew on it throws.
    EXPECT_FALSE(rs->aggiornabile());
    EXPECT_THROW(rs->AddNew(), ErroreApplicazione);
}

// A result's field names are spelled as the query writes them, on either engine (PostgreSQL
// folds unquoted names to lower case), for a recordset and for a paged list alike.
TEST_P(RecordsetProva, NomiDeiCampiComeLiScriveLaQuery) {
    const struct {
        const char* sql;
        QStringList nomi;
    } casi[] = {
        {"SELECT CodIVA,Descrizione,PercIVA FROM TAB_IVA ORDER BY CodIVA",
         {"CodIVA", "Descrizione", "PercIVA"}},
        {"SELECT DISTINCT TAB_IVA.CodIVA FROM TAB_IVA", {"CodIVA"}},
        // Aliases with and without AS, a CASE, a sub-query and a quoted alias holding a comma.
        {"SELECT i.CodIVA, i.Descrizione AS DescrIVA, i.PercIVA Aliquota, "
         "CASE WHEN i.PercIVA > 10 THEN 'Alta, piena' ELSE 'Bassa' END AS Fascia, "
         "(SELECT COUNT(*) FROM TAB_IVA x WHERE x.CodIVA <= i.CodIVA) AS Posizione, "
         "i.CodIVA || '-' || i.Descrizione AS \"Codice, Nome\" FROM TAB_IVA i ORDER BY i.CodIVA",
         {"CodIVA", "DescrIVA", "Aliquota", "Fascia", "Posizione", "Codice, Nome"}},
        // A column named beside a "*" keeps its spelling, and a query wrapped around a list (the
        // quick filter's) names the list's fields.
        {"SELECT i.*, i.PercIVA AS PercDoppia FROM TAB_IVA i", {"PercDoppia"}},
        {"SELECT * FROM (SELECT CodIVA, Descrizione AS \"Nome, IVA\" FROM TAB_IVA) filtro WHERE CodIVA > '0'",
         {"CodIVA", "Nome, IVA"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.sql);
        const QStringList nomi = form.GetRecordset(c.sql)->nomiCampi();
        const QStringList elenco = ElencoPaginato::apri(db->parametri(), c.sql)->nomiCampi();
        // Only the tail of the names is compared, since i.* expands to the table's own columns
        // ahead of PercDoppia; the paged list must report the same full list.
        EXPECT_EQ(nomi.mid(nomi.size() - c.nomi.size()), c.nomi);
        EXPECT_EQ(elenco, nomi);
    }
}

TEST_P(RecordsetProva, AggiornamentoImmediato) {
    // An empty recordset still accepts AddNew; Update stores the new row immediately.
    RecordsetPtr rs = form.GetRecordset("SELECT * FROM TAB_IVA WHERE CodIVA = :c", {{"c", "NUOVA"}});
    ASSERT_TRUE(rs->aggiornabile());
    rs->AddNew();
    rs->setField("CodIVA", "NUOVA");
    rs->setField("Descrizione", "Esente art. 10");
    rs->Update();
    EXPECT_EQ(descrizione("NUOVA"), "Esente art. 10");

    rs = form.GetRecordset("SELECT * FROM TAB_IVA WHERE CodIVA = :c", {{"c", "10"}});
    rs->setField("Descrizione", "Ridotta");
    rs->Update();
    EXPECT_EQ(descrizione("10"), "Ridotta");

    rs = form.GetRecordset("SELECT * FROM TAB_IVA ORDER BY CodIVA");
    // Delete removes the current first row, 04.
    rs->Delete();
    rs->MoveNext(); // stays on the row that took the deleted one's place
    EXPECT_EQ(rs->testo("CodIVA"), "10");
    EXPECT_EQ(codici(), (QStringList{"10", "22", "NUOVA"}));
}

TEST_P(RecordsetProva, ModificheInBloccoConChiaveModificataEAnnullamento) {
    ConnettoreDati c;
    c.impostaParametri(form.parametri());
    c.SQLString("SELECT CodIVA, Descrizione, PercIVA FROM TAB_IVA ORDER BY CodIVA");
    // In batch mode, edits, deletions and additions stay on the recordset until UpdateBatch.
    RecordsetPtr rs = c.ApriRS({}, Recordset::Modo::Batch);

    // A key cell edited, a middle row deleted, two rows added: nothing stored yet.
    rs->setField("CodIVA", "05");
    // vaiA takes a zero-based index, so 1 is row 10, the one deleted.
    rs->vaiA(1);
    rs->Delete();
    for (const char* cod : {"A1", "A2"}) {
        rs->AddNew();
        rs->setField("CodIVA", cod);
        rs->setField("PercIVA", 0);
        rs->Update();
    }
    EXPECT_EQ(codici(), (QStringList{"04", "10", "22"}));

    // CancelBatch drops every pending change: three rows, the first back to 04, nothing pending.
    rs->CancelBatch();
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->MoveFirst();
    EXPECT_EQ(rs->testo("CodIVA"), "04");
    EXPECT_FALSE(rs->modificheInSospeso());

    rs->setField("CodIVA", "05");
    rs->vaiA(1);
    rs->Delete();
    for (const char* cod : {"A1", "A2"}) {
        rs->AddNew();
        rs->setField("CodIVA", cod);
        rs->Update();
    }
    rs->UpdateBatch();
    // 10 is gone, 04 is now 05, and A1 and A2 were added.
    EXPECT_EQ(codici(), (QStringList{"05", "22", "A1", "A2"}));
    EXPECT_EQ(descrizione("05"), "Quattro");
    EXPECT_FALSE(rs->modificheInSospeso());
}

TEST_P(RecordsetProva, BloccoFallitoNonScriveNulla) {
    // A pending description change and a new row are held together in one batch.
    RecordsetPtr rs = form.GetRecordset("SELECT * FROM TAB_IVA ORDER BY CodIVA", {}, Recordset::Modo::Batch);
    rs->setField("Descrizione", "cambiata");
    rs->AddNew();
    rs->setField("CodIVA", "22"); // duplicate key: the batch fails
    EXPECT_THROW(rs->UpdateBatch(), ErroreDatabase);
    // The batch is all or nothing: the new row's duplicate key also discards the description
    // change on 04.
    EXPECT_EQ(descrizione("04"), "Quattro");
    EXPECT_EQ(codici(), (QStringList{"04", "10", "22"}));
}

TEST_P(RecordsetProva, TabellaSenzaChiaveAggiornataSullaSuaRiga) {
    // TAB_ParametriAzienda has no key here; the update must still hit its single row and not add
    // another.
    RecordsetPtr rs = form.GetRecordset("SELECT * FROM TAB_ParametriAzienda");
    ASSERT_FALSE(rs->Eof());
    ASSERT_TRUE(rs->aggiornabile());
    rs->setField("RagioneSociale", "Ditta d'Esempio");
    rs->Update();
    EXPECT_EQ(form.GetTesto("SELECT RagioneSociale FROM TAB_ParametriAzienda", "RagioneSociale"), "Ditta d'Esempio");
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS N FROM TAB_ParametriAzienda", "N"), "1");
}

TEST_P(RecordsetProva, UtilizzabileDopoIlConnettore) {
    RecordsetPtr rs;
    {
        ConnettoreDati c;
        c.impostaParametri(form.parametri());
        c.SQLString("SELECT * FROM TAB_IVA ORDER BY CodIVA");
        c.ApriConn();
        // The recordset is taken out of the block, so it is used after the ConnettoreDati that
        // opened it is destroyed.
        rs = c.ApriRS();
    }
    rs->MoveLast();
    rs->setField("PercIVA", 21);
    rs->Update();
    EXPECT_EQ(form.GetValore("SELECT PercIVA FROM TAB_IVA WHERE CodIVA = '22'", "PercIVA").toDouble(), 21.0);
}

// A list whose connection the server drops as the list opens (here its query ends its own server
// process, the first time only) opens once more on a connection opened afresh, without an error;
// one that fails there too is reported.
TEST_P(RecordsetProva, ElencoSuUnaConnessioneCadutaApertoDiNuovoUnaVolta) {
    if (GetParam() != Motore::PostgreSQL)
        GTEST_SKIP() << "only a server drops a connection";
    form.EseguiQuery("CREATE SEQUENCE prova_caduta");
    // The sequence makes only the first evaluation end the server process; on the reopened
    // connection nextval is above 1 and every row passes.
    const QString unaVolta = "SELECT CodIVA FROM TAB_IVA WHERE CASE WHEN nextval('prova_caduta') = 1 THEN "
                             "pg_terminate_backend(pg_backend_pid()) ELSE true END ORDER BY CodIVA";
    ElencoPaginatoPtr e = ElencoPaginato::apri(db->parametri(), unaVolta);
    ASSERT_EQ(e->righeCaricate(), 3);
    EXPECT_EQ(e->valore(2, 0).toString(), "22");
    const QString sempre = "SELECT CodIVA FROM TAB_IVA WHERE pg_terminate_backend(pg_backend_pid())";
    // A query that drops its connection every time fails again after the one retry and is reported
    // as ErroreDatabase.
    EXPECT_THROW(ElencoPaginato::apri(db->parametri(), sempre), ErroreDatabase);
    // After both drops a plain list still opens with all three rows.
    EXPECT_EQ(ElencoPaginato::apri(db->parametri(), "SELECT CodIVA FROM TAB_IVA")->righeCaricate(), 3);
}

MOTORI_PROVA(RecordsetProva);

} // namespace
