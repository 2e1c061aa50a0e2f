#include "AmbienteProva.h"

#include "Connessioni.h"
#include "Errori.h"
#include "Sql.h"
#include "Transazione.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

namespace {

// The statements Sql::esegui keeps prepared on their connection between runs.
class IstruzioniPreparate : public ProvaDatabase {
protected:
    QSqlDatabase conn() { return Connessioni::apri(form.parametri()); }
    bool postgres() { return form.parametri().motore() == Motore::PostgreSQL; }
    void inserisciIVA(const QString& cod, const QString& descr, double perc) {
        Sql::esegui(conn(), QStringLiteral("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, :d, :p)"),
                    {{"c", cod}, {"d", descr}, {"p", perc}});
    }
    QStringList codici(QSqlQuery q) {
        QStringList c;
        while (q.next())
            c << q.value(0).toString();
        return c;
    }
};

const QString PerAliquota = QStringLiteral("SELECT CodIVA FROM TAB_IVA WHERE PercIVA >= :p ORDER BY CodIVA");

// A second run of a text binds its new values into the statement already prepared: the same
// engine statement on SQLite, no new one on the PostgreSQL server.
TEST_P(IstruzioniPreparate, UnaSecondaEsecuzioneRiusaLaStessaIstruzione) {
    inserisciIVA("A", "a", 4);
    inserisciIVA("B", "b", 10);
    inserisciIVA("C", "c", 22);
    EXPECT_EQ(codici(Sql::esegui(conn(), PerAliquota, {{"p", 0}})), QStringList({"A", "B", "C"}));
    const int primaSulServer = postgres() ? istruzioniSulServer() : 0;
    QVariant maniglia;
    for (const auto& [aliquota, attesi] :
         {std::pair{10, QStringList{"B", "C"}}, {22, {"C"}}, {30, {}}, {0, {"A", "B", "C"}}}) {
        QSqlQuery q = Sql::esegui(conn(), PerAliquota, {{"p", aliquota}});
        if (!postgres()) {
            // The engine statement itself (sqlite3_stmt*).
            const QVariant h = q.result()->handle();
            if (maniglia.isValid())
                EXPECT_EQ(*static_cast<void* const*>(h.constData()), *static_cast<void* const*>(maniglia.constData()));
            maniglia = h;
        }
        EXPECT_EQ(codici(std::move(q)), attesi) << aliquota;
    }
    if (postgres())
        EXPECT_EQ(istruzioniSulServer(), primaSulServer);
    // Rows touched, as before.
    EXPECT_EQ(Sql::esegui(conn(), QStringLiteral("UPDATE TAB_IVA SET Descrizione = :d WHERE PercIVA >= :p"),
                          {{"d", "x"}, {"p", 10}})
                  .numRowsAffected(),
              2);
}

// The same text run again while a caller still reads its rows (a nested call) gets a statement
// of its own: the outer reading goes on undisturbed. (The rows are read scrollable: PostgreSQL's
// driver drops a forward reading left pending by any other statement on the connection.)
TEST_P(IstruzioniPreparate, LoStessoTestoDentroUnaLetturaAperta) {
    inserisciIVA("A", "a", 4);
    inserisciIVA("B", "b", 10);
    inserisciIVA("C", "c", 22);
    QSqlQuery esterna = Sql::esegui(conn(), PerAliquota, {{"p", 0}}, false);
    QStringList lette;
    while (esterna.next()) {
        lette << esterna.value(0).toString();
        if (lette.size() == 1)
            EXPECT_EQ(codici(Sql::esegui(conn(), PerAliquota, {{"p", 10}}, false)), QStringList({"B", "C"}));
    }
    EXPECT_EQ(lette, QStringList({"A", "B", "C"}));
    // And once both are given back, the text runs as ever.
    EXPECT_EQ(codici(Sql::esegui(conn(), PerAliquota, {{"p", 22}}, false)), QStringList({"C"}));
    EXPECT_EQ(codici(Sql::esegui(conn(), PerAliquota, {{"p", 10}})), QStringList({"B", "C"}));
}

// A name given no value at this run is NULL, not the value of the run before.
TEST_P(IstruzioniPreparate, UnNomeSenzaValoreENullNonIlValorePrecedente) {
    inserisciIVA("A", "d", 4);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM TAB_IVA WHERE CodIVA = :a OR Descrizione = :b");
    QSqlQuery q = Sql::esegui(conn(), sql, {{"a", "X"}, {"b", "d"}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    q = Sql::esegui(conn(), sql, {{"a", "X"}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

// A statement that fails is not kept in a failed state: the same text runs afterwards, inside
// and outside a transaction.
TEST_P(IstruzioniPreparate, DopoUnErroreLoStessoTestoRiesce) {
    inserisciIVA("A", "a", 4);
    EXPECT_THROW(inserisciIVA("A", "doppione", 4), ErroreDatabase);
    inserisciIVA("B", "b", 10);
    {
        Transazione t(form.parametri());
        EXPECT_THROW(inserisciIVA("B", "doppione", 4), ErroreDatabase);
    }
    {
        Transazione t(form.parametri());
        inserisciIVA("C", "c", 22);
        t.conferma();
    }
    EXPECT_EQ(codici(Sql::esegui(conn(), PerAliquota, {{"p", 0}})), QStringList({"A", "B", "C"}));
    // A statement the engine refuses to prepare leaves nothing behind either.
    const QString errata = QStringLiteral("SELECT Manca FROM TAB_IVA WHERE CodIVA = :c");
    EXPECT_THROW(Sql::esegui(conn(), errata, {{"c", "A"}}), ErroreDatabase);
    EXPECT_THROW(Sql::esegui(conn(), errata, {{"c", "A"}}), ErroreDatabase);
}

// A table dropped and made again with other columns, while its statement is kept: the next run
// reads the new table.
TEST_P(IstruzioniPreparate, TabellaTemporaneaRifattaConAltreColonne) {
    Sql::esegui(conn(), QStringLiteral("CREATE TEMP TABLE ProvaRiserva (x INTEGER)"));
    Sql::esegui(conn(), QStringLiteral("INSERT INTO ProvaRiserva (x) VALUES (:x)"), {{"x", 1}});
    const QString sql = QStringLiteral("SELECT * FROM ProvaRiserva WHERE x = :x");
    EXPECT_EQ(Sql::esegui(conn(), sql, {{"x", 1}}).record().count(), 1);
    Sql::esegui(conn(), QStringLiteral("DROP TABLE ProvaRiserva"));
    Sql::esegui(conn(), QStringLiteral("CREATE TEMP TABLE ProvaRiserva (x INTEGER, y INTEGER)"));
    Sql::esegui(conn(), QStringLiteral("INSERT INTO ProvaRiserva (x, y) VALUES (:x, :y)"), {{"x", 1}, {"y", 7}});
    QSqlQuery q = Sql::esegui(conn(), sql, {{"x", 1}});
    EXPECT_EQ(q.record().count(), 2);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toInt(), 7);
}

// A column added by another workstation to a table a kept statement reads whole: the next run
// reads the new column.
TEST_P(IstruzioniPreparate, ColonnaAggiuntaDaUnAltraPostazione) {
    inserisciIVA("A", "a", 4);
    const QString sql = QStringLiteral("SELECT * FROM TAB_IVA WHERE CodIVA = :c");
    const int prima = Sql::esegui(conn(), sql, {{"c", "A"}}).record().count();
    QN7Form altra;
    altra.impostaParametri(db->altraPostazione(QStringLiteral("P1")));
    altra.EseguiQuery(QStringLiteral("ALTER TABLE TAB_IVA ADD COLUMN ProvaRiserva INTEGER"));
    altra.EseguiQuery(QStringLiteral("UPDATE TAB_IVA SET ProvaRiserva = 5"));
    Connessioni::chiudi(altra.parametri());
    QSqlQuery q = Sql::esegui(conn(), sql, {{"c", "A"}});
    EXPECT_EQ(q.record().count(), prima + 1);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(prima).toInt(), 5);
}

// A column added by another program, whose statement never passes through this one's data layer:
// the next operation, once the event loop has turned, reads the new column with its value.
TEST_P(IstruzioniPreparate, ColonnaAggiuntaDaUnAltroProgrammaLettaAllOperazioneSeguente) {
    inserisciIVA("A", "a", 4);
    const QString sql = QStringLiteral("SELECT * FROM TAB_IVA WHERE CodIVA = :c");
    const int prima = Sql::esegui(conn(), sql, {{"c", "A"}}).record().count();
    const ParametriConnessione altra = db->altraPostazione(QStringLiteral("P1"));
    {
        QSqlQuery q(Connessioni::apri(altra));
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE TAB_IVA ADD COLUMN ProvaAltrove INTEGER DEFAULT 5")))
            << q.lastError().text().toStdString();
    }
    Connessioni::chiudi(altra);
    QCoreApplication::processEvents();
    QSqlQuery q = Sql::esegui(conn(), sql, {{"c", "A"}});
    EXPECT_EQ(q.record().count(), prima + 1);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(prima).toInt(), 5);
}

// Inside a transaction a kept statement meets a table another workstation changed (PostgreSQL
// refuses its plan, and the transaction with it): the transaction is rolled back and runs once
// more from the start on fresh statements, so its writes are stored once; the statements of the
// failed run are released on the server. SQLite sees the change before the statement runs.
TEST_P(IstruzioniPreparate, TransazioneRipetutaDopoUnaColonnaAggiuntaDaUnAltraPostazione) {
    inserisciIVA("A", "a", 4);
    const QString sql = QStringLiteral("SELECT * FROM TAB_IVA WHERE CodIVA = :c");
    const int prima = Sql::esegui(conn(), sql, {{"c", "A"}}).record().count();
    const int primaSulServer = postgres() ? istruzioniSulServer() : 0;
    QN7Form altra;
    altra.impostaParametri(db->altraPostazione(QStringLiteral("P1")));
    altra.EseguiQuery(QStringLiteral("ALTER TABLE TAB_IVA ADD COLUMN ProvaRiserva INTEGER"));
    Connessioni::chiudi(altra.parametri());

    int corse = 0;
    int ripristini = 0;
    int colonne = 0;
    Transazione::esegui(
        form.parametri(),
        [&] {
            ++corse;
            inserisciIVA("B", "b", 10);
            colonne = Sql::esegui(conn(), sql, {{"c", "A"}}).record().count();
        },
        [&] { ++ripristini; });
    EXPECT_EQ(corse, postgres() ? 2 : 1);
    EXPECT_EQ(ripristini, corse - 1);
    EXPECT_EQ(colonne, prima + 1);
    EXPECT_EQ(codici(Sql::esegui(conn(), PerAliquota, {{"p", 0}})), QStringList({"A", "B"}));
    if (postgres())
        EXPECT_LE(istruzioniSulServer(), primaSulServer + 1); // the one list read added
}

// A table read through a recordset and GetValore, a column added to it by this connection or by
// another workstation, the same reads again: the new column is there with its value, and the
// recordset writes it back. Several rounds: SQLite's driver read a row past its end with the old
// number of columns, which crashed only now and then.
TEST_P(IstruzioniPreparate, LettureDiUnaTabellaACuiSiAggiungeUnaColonna) {
    inserisciIVA("A", "a", 4);
    inserisciIVA("B", "b", 10);
    const QString tutte = QStringLiteral("SELECT * FROM TAB_IVA ORDER BY CodIVA");
    const QString una = QStringLiteral("SELECT * FROM TAB_IVA WHERE CodIVA = :c");
    for (const bool altraPostazione : {false, true}) {
        for (int giro = 1; giro <= 5; ++giro) {
            const QString colonna = QStringLiteral("Aggiunta%1%2").arg(altraPostazione ? "Altra" : "Questa").arg(giro);
            SCOPED_TRACE(colonna.toStdString());
            const int prima = form.GetRecordset(tutte)->FieldCount();
            EXPECT_EQ(form.GetValore(una, QStringLiteral("CodIVA"), {{"c", "B"}}).toString(), "B");
            QN7Form chi;
            chi.impostaParametri(altraPostazione ? db->altraPostazione(QStringLiteral("P1")) : form.parametri());
            chi.EseguiQuery(QStringLiteral("ALTER TABLE TAB_IVA ADD COLUMN %1 INTEGER").arg(colonna));
            chi.EseguiQuery(QStringLiteral("UPDATE TAB_IVA SET %1 = :v").arg(colonna), {{"v", giro}});
            if (altraPostazione)
                Connessioni::chiudi(chi.parametri());
            RecordsetPtr rs = form.GetRecordset(tutte);
            ASSERT_EQ(rs->FieldCount(), prima + 1);
            ASSERT_EQ(rs->RecordCount(), 2);
            EXPECT_EQ(rs->Field(colonna).toInt(), giro);
            EXPECT_EQ(form.GetValore(una, colonna, {{"c", "B"}}).toInt(), giro);
            rs->setField(colonna, 40 + giro);
            rs->Update();
            EXPECT_EQ(form.GetValore(una, colonna, {{"c", "A"}}).toInt(), 40 + giro);
        }
    }
}

// A reading left half-way gives its statement back finished: it keeps no old snapshot of the
// data, and the connection sees what another workstation writes afterwards.
TEST_P(IstruzioniPreparate, UnaLetturaLasciataAMetaNonTrattieneIlDatabase) {
    inserisciIVA("A", "a", 4);
    inserisciIVA("B", "b", 10);
    {
        QSqlQuery q = Sql::esegui(conn(), PerAliquota, {{"p", 0}});
        ASSERT_TRUE(q.next());
    }
    QN7Form altra;
    altra.impostaParametri(db->altraPostazione(QStringLiteral("P1")));
    altra.EseguiQuery(QStringLiteral("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('C', 'c', 22)"));
    EXPECT_EQ(codici(Sql::esegui(conn(), PerAliquota, {{"p", 0}})), QStringList({"A", "B", "C"}));
    // Nor does it stop the connection from changing the schema (SQLite refuses to drop a table a
    // statement still reads).
    {
        QSqlQuery q = Sql::esegui(conn(), QStringLiteral("SELECT CodArt FROM MAG_AnagLotti WHERE CodArt <> :c"),
                                  {{"c", "-"}});
        q.next();
    }
    Sql::esegui(conn(), QStringLiteral("CREATE TEMP TABLE ProvaRiserva (x INTEGER)"));
    Sql::esegui(conn(), QStringLiteral("SELECT x FROM ProvaRiserva WHERE x = :x"), {{"x", 1}}).next();
    Sql::esegui(conn(), QStringLiteral("DROP TABLE ProvaRiserva"));
    Connessioni::chiudi(altra.parametri());
}

// A connection closed and opened again prepares its statements afresh; a query still held from
// the old connection goes without harm.
TEST_P(IstruzioniPreparate, ConnessioneChiusaERiaperta) {
    inserisciIVA("A", "a", 4);
    EXPECT_EQ(codici(Sql::esegui(conn(), PerAliquota, {{"p", 0}})), QStringList({"A"}));
    {
        QSqlQuery vecchia = Sql::esegui(conn(), PerAliquota, {{"p", 0}});
        Connessioni::chiudi(form.parametri());
    }
    inserisciIVA("B", "b", 10);
    EXPECT_EQ(codici(Sql::esegui(conn(), PerAliquota, {{"p", 0}})), QStringList({"A", "B"}));
    Connessioni::chiudi(form.parametri());
    EXPECT_EQ(codici(Sql::esegui(conn(), PerAliquota, {{"p", 5}})), QStringList({"B"}));
}

MOTORI_PROVA(IstruzioniPreparate);

} // namespace
