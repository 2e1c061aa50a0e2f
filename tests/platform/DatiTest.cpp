/*
 * Exercises the form's data calls against a real database for each engine the fixture is run with.
 * GetValore and GetTesto read one field, EseguiQuery writes with named bound values, and
 * Transazione groups writes. The form's CaricaCampoAnag, MSGYesNO and static date formatters are
 * covered too. Most tests work through the fixture's form, so a row inserted in one step is what
 * the next read sees. Transazione objects take the same form.parametri(), so they wrap the form's
 * own statements. Tests that open extra connections close or remove them, and the last two tests
 * need no database.
 */
#include "AmbienteProva.h"

#include "CheckpointSfondo.h"
#include "Connessioni.h"
#include "ConnettoreDati.h"
#include "Errori.h"
#include "Sql.h"
#include "Transazione.h"
#include "Arrotondamento.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QLineEdit>
#include <QWidget>

#include <limits>

namespace {

class Dati : public ProvaDatabase {
protected:
    // The description is a QVariant so that a caller can store NULL, as the "N" row below does
    // with QVariant(); every value travels as a bound parameter, never spliced into the text.
    void inserisciIVA(const QString& cod, const QVariant& descr, double perc) {
        form.EseguiQuery(QStringLiteral("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, :d, :p)"),
                         {{"c", cod}, {"d", descr}, {"p", perc}});
    }
};

// Three outcomes must stay apart: no matching row gives an invalid QVariant, a NULL column gives a
// valid but null one, and GetTesto flattens both to an empty string.
TEST_P(Dati, GetValoreDistingueNessunaRigaNullEValore) {
    inserisciIVA("22", "Aliquota ordinaria", 22);
    inserisciIVA("N", QVariant(), 0);
    const QString sql = QStringLiteral("SELECT Descrizione FROM TAB_IVA WHERE CodIVA = :c");

    const QVariant nessuna = form.GetValore(sql, "Descrizione", {{"c", "XX"}});
    EXPECT_FALSE(nessuna.isValid());
    EXPECT_EQ(form.GetTesto(sql, "Descrizione", {{"c", "XX"}}), QString());

    const QVariant nullo = form.GetValore(sql, "Descrizione", {{"c", "N"}});
    EXPECT_TRUE(nullo.isValid());
    EXPECT_TRUE(nullo.isNull());
    EXPECT_EQ(form.GetTesto(sql, "Descrizione", {{"c", "N"}}), QString());

    // The field name is looked up without regard to case: "descrizione" finds the Descrizione
    // column.
    EXPECT_EQ(form.GetValore(sql, "descrizione", {{"c", "22"}}).toString(), "Aliquota ordinaria");
}

TEST_P(Dati, TestiConApiciEPercentualiTornanoUguali) {
    // Each text carries a quote, percent, underscore, double quote, semicolon or comment marker,
    // so any splicing into SQL text would break or change it on the way back.
    const QStringList testi{"L'Aquila d'Abruzzo", "sconto 50% \"netto\"", "a_b%c;--'"};
    int i = 0;
    for (const QString& t : testi)
        inserisciIVA(QStringLiteral("C%1").arg(++i), t, 0);
    i = 0;
    for (const QString& t : testi)
        EXPECT_EQ(form.GetTesto("SELECT Descrizione FROM TAB_IVA WHERE CodIVA = :c", "Descrizione",
                                {{"c", QStringLiteral("C%1").arg(++i)}}),
                  t);
    // A LIKE on a typed value with % matches as a pattern only through the bound value.
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS N FROM TAB_IVA WHERE LOWER(Descrizione) LIKE LOWER(:v)", "N",
                            {{"v", "%aquila%"}}),
              "1");
}

// Decimal columns keep four decimals on both engines; infinite, NaN and out-of-range numbers are
// refused before any statement runs.
TEST_P(Dati, NumeriLegatiAQuattroDecimaliEFinitiSoltanto) {
    // Stored at four decimals, 3.9995999999999996 comes back as exactly 3.9996.
    inserisciIVA("A", "Quattro decimali", 3.9995999999999996);
    EXPECT_EQ(form.GetValore("SELECT PercIVA FROM TAB_IVA WHERE CodIVA = 'A'", "PercIVA").toDouble(), 3.9996);
    // 1e308 and 1e15 are refused alongside infinity and NaN, so the accepted range ends below
    // 1e15.
    for (const double v : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                           1e308, 1e15})
        EXPECT_THROW(inserisciIVA("X", "Rifiutato", v), ErroreApplicazione) << v;
    // Zero rows with code X proves each refusal happened before the INSERT reached the engine.
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS N FROM TAB_IVA WHERE CodIVA = 'X'", "N"), "0");
    // A number without a value stays NULL.
    form.EseguiQuery(QStringLiteral("INSERT INTO TAB_IVA (CodIVA, PercIVA) VALUES ('N', :p)"),
                     {{"p", QVariant(QMetaType::fromType<double>())}});
    EXPECT_TRUE(form.GetValore("SELECT PercIVA FROM TAB_IVA WHERE CodIVA = 'N'", "PercIVA").isNull());
}

TEST_P(Dati, ErroreDelMotoreArrivaComeEccezioneConNumeroETesto) {
    try {
        form.EseguiQuery("INSERT INTO TabellaCheNonEsiste (X) VALUES (1)");
        FAIL() << "no exception";
    } catch (const ErroreDatabase& e) {
        // The exception carries the engine's own error number, never zero here, and its message
        // text.
        EXPECT_NE(e.numero(), 0);
        EXPECT_FALSE(e.testo().isEmpty());
    }
    inserisciIVA("22", "a", 22);
    try {
        inserisciIVA("22", "b", 22);
        FAIL() << "no exception";
    } catch (const ErroreDatabase& e) {
        // A second insert of code 22 must be recognised as a key violation, not just a generic
        // engine error.
        EXPECT_TRUE(e.violazioneChiave()) << e.testo().toStdString();
    }
}

TEST_P(Dati, TransazioneAnnullataNonLasciaNulla) {
    {
        // The transaction is left without conferma(), so its destructor rolls back the first
        // insert even though that statement succeeded.
        Transazione t(form.parametri());
        inserisciIVA("A", "primo", 4);
        EXPECT_THROW(inserisciIVA("A", "doppione", 4), ErroreDatabase);
        // left without conferma(): everything rolls back
    }
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS N FROM TAB_IVA", "N"), "0");

    {
        // Nested transactions: the inner conferma() alone stores nothing; B and C are both stored
        // only when the outer one confirms, giving a count of 2.
        Transazione esterna(form.parametri());
        inserisciIVA("B", "esterno", 10);
        {
            Transazione interna(form.parametri());
            inserisciIVA("C", "interno", 10);
            interna.conferma();
        }
        esterna.conferma();
    }
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS N FROM TAB_IVA", "N"), "2");

    {
        Transazione esterna(form.parametri());
        inserisciIVA("D", "esterno", 10);
        {
            // An inner transaction that ends without confirming makes the outer conferma() throw,
            // and D and E are both discarded, so the count stays at 2.
            Transazione interna(form.parametri()); // fails: no conferma
            inserisciIVA("E", "interno", 10);
        }
        EXPECT_THROW(esterna.conferma(), ErroreApplicazione);
    }
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS N FROM TAB_IVA", "N"), "2");
}

// A commit that leaves the embedded engine's log over its mark gets it copied back into the
// company file by the background checkpoint: the log never keeps growing.
TEST_P(Dati, IlLogDelMotoreIncorporatoTornaNelFile) {
    const ParametriConnessione p = form.parametri();
    if (p.motore() != Motore::SQLite)
        GTEST_SKIP() << "the embedded engine's own log";
    // The connection is opened before the size is read, so prima measures the file as it already
    // is.
    Connessioni::apri(p);
    const QString file = p.fileSQLite();
    const qint64 prima = QFileInfo(file).size();
    {
        // About 3,000 pages of 4 KB in one transaction.
        Transazione t(p);
        const QString lunga(3000, QLatin1Char('x'));
        for (int i = 0; i < 4000; ++i)
            inserisciIVA(QStringLiteral("L%1").arg(i), lunga, 0);
        t.conferma();
    }
    CheckpointSfondo::attendi();
    // 4000 rows of 3000 characters come to about 12 MB; the check asks for only 2000 pages of 4096
    // bytes (8,192,000 bytes) above the starting size, which leaves room for page overhead.
    EXPECT_GT(QFileInfo(file).size(), prima + 2000 * 4096) << "the rows reached the file";
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS N FROM TAB_IVA", "N"), "4000");
}

// Every embedded connection (the settings database; a company's window, list and second
// workstation connections) keeps its log and waits for the disk at each commit: a power cut
// or a system crash takes back no save that was reported done.
TEST_P(Dati, OgniConnessioneIncorporataAttendeIlDiscoAOgniCommit) {
    ParametriConnessione impostazioni;
    impostazioni.tipo = ACCESS;
    impostazioni.database = QStringLiteral("Active/ProvaSincronia.mdb");
    QList<std::pair<const char*, ParametriConnessione>> connessioni{{"impostazioni", impostazioni}};
    if (form.parametri().motore() == Motore::SQLite) {
        ParametriConnessione elenco = form.parametri();
        // A copy of the company's parameters with copieTemporanee off, so that both settings of
        // the flag are checked.
        elenco.copieTemporanee = false;
        connessioni.append({"finestra", form.parametri()});
        connessioni.append({"elenco", elenco});
        connessioni.append({"altra postazione", db->altraPostazione(QStringLiteral("B"))});
    }
    for (const auto& [nome, p] : connessioni) {
        const QSqlDatabase c = Connessioni::apri(p);
        QSqlQuery q = Sql::esegui(c, QStringLiteral("PRAGMA synchronous"));
        ASSERT_TRUE(q.next()) << nome;
        EXPECT_EQ(q.value(0).toInt(), 2) << nome << ": FULL";
        q = Sql::esegui(c, QStringLiteral("PRAGMA journal_mode"));
        ASSERT_TRUE(q.next()) << nome;
        EXPECT_EQ(q.value(0).toString(), "wal") << nome;
    }
    const QString file = impostazioni.fileSQLite();
    Connessioni::chiudi(impostazioni);
    // The settings file and its -wal and -shm companions are removed so that the next run starts
    // from nothing.
    for (const char* coda : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(coda));
}

TEST_P(Dati, CambiareNomeDBTraDueChiamateUsaIlNuovoDatabase) {
    DatabaseProva secondo(GetParam());
    inserisciIVA("22", "nel primo", 22);
    const QString sql = QStringLiteral("SELECT COUNT(*) AS N FROM TAB_IVA");
    EXPECT_EQ(form.GetTesto(sql, "N"), "1");
    // Changing NomeDB between two calls must make the very next call use the new database: 1 row
    // in the first, 0 in the second.
    form.NomeDB = secondo.parametri().database;
    EXPECT_EQ(form.GetTesto(sql, "N"), "0");
}

TEST_P(Dati, TabelleDiAppoggioPrivateAOgniPostazione) {
    // Two forms at workstations A and B share the company database, yet each sees only its own
    // Report_IdFatture rows: 3 for A, the single 99 for B.
    QN7Form a, b;
    a.impostaParametri(db->altraPostazione("A"));
    b.impostaParametri(db->altraPostazione("B"));
    a.EseguiQuery("DELETE FROM Report_IdFatture");
    b.EseguiQuery("DELETE FROM Report_IdFatture");
    for (int i = 1; i <= 3; ++i)
        a.EseguiQuery("INSERT INTO Report_IdFatture (IDDoc) VALUES (:i)", {{"i", i}});
    b.EseguiQuery("INSERT INTO Report_IdFatture (IDDoc) VALUES (:i)", {{"i", 99}});
    EXPECT_EQ(a.GetTesto("SELECT COUNT(*) AS N FROM Report_IdFatture", "N"), "3");
    EXPECT_EQ(b.GetTesto("SELECT COUNT(*) AS N FROM Report_IdFatture", "N"), "1");
    EXPECT_EQ(b.GetTesto("SELECT IDDoc FROM Report_IdFatture", "IDDoc"), "99");
}

TEST_P(Dati, CaricaCampoAnagCompostoDallAnagrafica) {
    form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIVA, Indirizzo, Cap, Citta, "
                     "Provincia) VALUES (1, 'Rossi', '01234567890', 'Via Roma 1', '20100', 'Milano', 'MI')");
    form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Indirizzo, Citta) "
                     "VALUES (2, 'Bianchi', 'Via Po 2', 'Torino')");
    QWidget finestra;
    auto* campo = new QLineEdit(&finestra);
    campo->setText("invariato");
    // An empty identifier leaves the field's text as it was.
    form.CaricaCampoAnag(&finestra, "", campo);
    EXPECT_EQ(campo->text(), "invariato");
    form.CaricaCampoAnag(&finestra, "1", campo);
    // With a VAT number present, the text opens with "Partita IVA: " and a CRLF, then address,
    // postcode, city and province joined by single spaces.
    EXPECT_EQ(campo->text(), "Partita IVA: 01234567890\r\nVia Roma 1 20100 Milano MI");
    form.CaricaCampoAnag(&finestra, "2", campo);
    // Without a VAT number the line is omitted; the missing Cap and Provincia still leave their
    // separating spaces, hence "Via Po 2", two spaces, "Torino" and a trailing space.
    EXPECT_EQ(campo->text(), "Via Po 2  Torino ");
}

TEST_P(Dati, MSGYesNORestituisceUnoODue) {
    // RisposteProva scripts the dialog answers in order, OK then Annulla, and records each request
    // it receives.
    RisposteProva r({Messaggi::OK, Messaggi::Annulla});
    // MSGYesNO maps OK to 1 and Annulla to 2, showing an OK/Cancel dialog whose title is the
    // second argument.
    EXPECT_EQ(form.MSGYesNO("Confermi la cancellazione?", "AnagraficaClienti"), 1);
    EXPECT_EQ(form.MSGYesNO("Confermi la cancellazione?", "AnagraficaClienti"), 2);
    ASSERT_EQ(r.richieste.size(), 2);
    EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::OkAnnulla);
    EXPECT_EQ(r.richieste[0].titolo, "AnagraficaClienti");
}

MOTORI_PROVA(Dati);

TEST(FormatDate, ConversioniPerSQL) {
    struct Caso {
        QVariant in;
        QString data, iso;
    };
    // Day/month text is swapped to month/day with its parts copied as written, so "5/3/2026" gives
    // "3/5/2026" and the ISO form "202635". A QDate is zero-padded, and empty or invalid input
    // gives empty strings.
    const Caso casi[] = {
        {QString("25/12/2026"), "12/25/2026", "20261225"},
        {QString("5/3/2026"), "3/5/2026", "202635"},
        {QDate(2026, 1, 7), "01/07/2026", "20260107"},
        {QString(""), "", ""},
        {QVariant(), "", ""},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(QN7Form::FormatDate(c.in), c.data) << c.in.toString().toStdString();
        EXPECT_EQ(QN7Form::FormatDateISO(c.in), c.iso) << c.in.toString().toStdString();
    }
    // Text already in year-month-day form with dashes is refused rather than misread.
    EXPECT_THROW(QN7Form::FormatDate(QString("2026-01-07")), ErroreApplicazione);
}

} // namespace

namespace {
TEST(Arrotondamento, MetaPerEccessoAlCentesimo) {
    const struct {
        double in;
        int decimali;
        double atteso;
    } casi[] = {{1.005, 2, 1.01}, {2.675, 2, 2.68}, {-2.675, 2, -2.68}, {1.004999, 2, 1.0},
                {0.125, 2, 0.13},  {10.0, 2, 10.0},  {1.23456, 4, 1.2346}, {0.0, 2, 0.0}};
    for (const auto& c : casi)
        EXPECT_DOUBLE_EQ(arrotonda(c.in, c.decimali), c.atteso) << c.in;
}
} // namespace
