#include "ProvaRegistrazioni.h"

#include "CalcoloRighe.h"
#include "EliminazioneDocumento.h"
#include "Errori.h"
#include "QuantitaEvase.h"
#include "SalvataggioDocumento.h"

namespace {

class Eliminazione : public ProvaRegistrazioni {
protected:
    // Saves invoice `id` with one item row taken from row 1 of order 10 and one text row linked
    // to its row 2, and gives it a row note; returns the number.
    QString salvaFattura(int id, double qta) {
        riserva(id);
        riga(id, {.nr = 1,
                  .art = "ART1",
                  .qta = qta,
                  .imponibile = 10,
                  .imposta = 2.2,
                  .linkHead = 10,
                  .linkRow = 1});
        riga(id, {.nr = 2, .tipo = 3, .art = "", .qta = 4, .iva = "", .linkHead = 10, .linkRow = 2});
        sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (:id, 1, 1, 'nota')",
            {{"id", id}});
        return SalvataggioDocumento::salva(form, fattura(id, 10, 2.2), regoleFattura());
    }
    void SetUp() override {
        ProvaRegistrazioni::SetUp();
        documento(10, 2);
        riga(10, {.nr = 1, .art = "ART1", .qta = 10});
        riga(10, {.nr = 2, .tipo = 3, .art = "", .qta = 0, .iva = ""});
    }
    int righeDel(int id) {
        int n = 0;
        for (const char* s :
             {"SELECT COUNT(*) FROM VEN_Head WHERE IDDoc = :id",
              "SELECT COUNT(*) FROM VEN_Footer WHERE IDDoc = :id",
              "SELECT COUNT(*) FROM VEN_Rows WHERE IDDoc = :id",
              "SELECT COUNT(*) FROM Note WHERE IDDoc = :id",
              "SELECT COUNT(*) FROM Scadenze WHERE IDDoc = :id",
              "SELECT COUNT(*) FROM MAG_Head WHERE IDDoc = :id",
              "SELECT COUNT(*) FROM PrimaNota_Head WHERE IDDoc = :id",
              "SELECT COUNT(*) FROM MAG_Rows WHERE LinkDocRow = :id",
              "SELECT COUNT(*) FROM PrimaNota_Cont c INNER JOIN PrimaNota_Head h ON h.IDPrimaNota = "
              "c.IDPrimaNota WHERE h.IDDoc = :id"})
            n += conta(s, {{"id", id}});
        return n;
    }
};

TEST_P(Eliminazione, EliminaTuttoERestituisce) {
    salvaFattura(1, 3);
    EXPECT_EQ(salvaFattura(2, 4), "000043");
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 1), 7);
    // A manual instalment of the customer stays whatever the documents do.
    sql("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, NrRata, ImportoDare, TipoRata) "
        "VALUES (50, 1, 7, 1, 99, 3)");

    ASSERT_FALSE(EliminazioneDocumento::verifica(form, 2, regoleFattura()));
    EliminazioneDocumento::elimina(form, 2, regoleFattura());
    EXPECT_EQ(righeDel(2), 0);
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 1), 3);
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 2), 0); // the text row was never carried, nor taken back
    EXPECT_EQ(contatore(), 42);               // 43 was the year's last: given back

    // Deleting 42 now gives it back too; an older number would not (next case).
    const int primaDi1 = righeDel(1);
    EXPECT_GT(primaDi1, 8);
    EliminazioneDocumento::elimina(form, 1, regoleFattura());
    EXPECT_EQ(righeDel(1), 0);
    EXPECT_EQ(contatore(), 41);
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 1), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Scadenze WHERE IDScadenza = 50"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM VEN_Rows WHERE IDDoc = 10"), 2);
}

TEST_P(Eliminazione, NumeroRestituitoSoloSeUltimo) {
    salvaFattura(1, 1);
    salvaFattura(2, 1);
    EliminazioneDocumento::elimina(form, 1, regoleFattura()); // 42, not the last
    EXPECT_EQ(contatore(), 43);
    sql("UPDATE VEN_Head SET NumeroDocumento = '43A' WHERE IDDoc = 2");
    EliminazioneDocumento::elimina(form, 2, regoleFattura()); // not a number
    EXPECT_EQ(contatore(), 43);
}

TEST_P(Eliminazione, RifiutiPrimaDiEliminare) {
    salvaFattura(1, 1);
    salvaFattura(2, 1);
    // Something collected on invoice 1; a credit note took a row of invoice 2.
    sql("UPDATE Scadenze SET ImportoAvere = 5 WHERE IDDoc = 1");
    documento(30, 5);
    riga(30, {.nr = 1, .art = "ART1", .qta = 1, .linkHead = 2, .linkRow = 1});

    const auto r1 = EliminazioneDocumento::verifica(form, 1, regoleFattura());
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->intestazione, "Non è possibile eliminare il documento:");
    EXPECT_EQ(r1->testo, "Il documento presenta rate chiuse.\nE' possibile utilizzare lo scadenziario attivo "
                         "per riaprire le rate.");
    const auto r2 = EliminazioneDocumento::verifica(form, 2, regoleFattura());
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->intestazione, "Non è possibile eliminare la Fattura:");
    EXPECT_EQ(r2->testo, "Esiste una Nota Credito collegata al documento corrente");

    const QStringList prima = istantanea();
    EXPECT_THROW(EliminazioneDocumento::elimina(form, 1, regoleFattura()), ErroreApplicazione);
    EXPECT_THROW(EliminazioneDocumento::elimina(form, 2, regoleFattura()), ErroreApplicazione);
    EXPECT_EQ(istantanea(), prima);
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 1), 2);
}

// A statement kept prepared on PostgreSQL runs, after a few runs, on a plan made without its
// values. In a company whose rows are nearly all typed (LinkDocHead 0) the checks for linked rows
// and the delete must still read VEN_Rows through an index on that plan: none of the statements
// the connection keeps scans it whole.
TEST_P(Eliminazione, PianiSenzaValoriSuGliIndici) {
    if (GetParam() != Motore::PostgreSQL)
        GTEST_SKIP() << "plans made without the values are PostgreSQL's";
    salvaFattura(1, 3);
    salvaFattura(2, 4);
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, Qta) SELECT 1000 + i / 5, i % 5 + 1, 1, 1 FROM "
        "generate_series(0, 19999) AS g(i)");
    sql("ANALYZE VEN_Rows");

    EXPECT_FALSE(EliminazioneDocumento::verifica(form, 1, regoleFattura()));
    EXPECT_EQ(CalcoloRighe::righeCollegate(form, 10), (QSet<int>{1, 2}));
    EXPECT_TRUE(CalcoloRighe::rigaRipresa(form, 10, 1));
    EXPECT_EQ(QuantitaEvase::righeEvase(form, 1).size(), 1);
    EliminazioneDocumento::elimina(form, 1, regoleFattura());

    const QSqlDatabase c = Connessioni::apri(form.parametri());
    QList<std::pair<QString, int>> istruzioni;
    {
        QSqlQuery q = Sql::eseguiUnaVolta(c, QStringLiteral("SELECT name, cardinality(parameter_types) FROM "
                                                            "pg_prepared_statements WHERE statement ILIKE "
                                                            "'%VEN_Rows%LinkDocHead%'"));
        while (q.next())
            istruzioni << std::pair{q.value(0).toString(), q.value(1).toInt()};
    }
    EXPECT_GE(istruzioni.size(), 4); // the four readers above keep theirs
    QStringList scansioni;
    Sql::esegui(c, QStringLiteral("SET plan_cache_mode = force_generic_plan"));
    for (const auto& [nome, valori] : std::as_const(istruzioni)) {
        QStringList nulli;
        for (int i = 0; i < valori; ++i)
            nulli << QStringLiteral("NULL");
        QSqlQuery q =
            Sql::eseguiUnaVolta(c, QStringLiteral("EXPLAIN EXECUTE %1%2")
                                       .arg(nome, valori ? "(" + nulli.join(',') + ")" : QString()));
        QString piano;
        while (q.next())
            piano += q.value(0).toString() + QLatin1Char('\n');
        if (piano.contains(QLatin1String("Seq Scan on ven_rows")))
            scansioni << piano;
    }
    Sql::esegui(c, QStringLiteral("RESET plan_cache_mode"));
    EXPECT_TRUE(scansioni.isEmpty()) << scansioni.join(QLatin1Char('\n')).toStdString();
}

// Named after the folder, so "ctest -R registrazioni" selects these tests.
INSTANTIATE_TEST_SUITE_P(registrazioni, Eliminazione, ::testing::ValuesIn(motoriProva()), nomeMotore);

} // namespace
