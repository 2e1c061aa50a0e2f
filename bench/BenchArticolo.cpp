// The item window's summary (latest purchase and sale: price, date, supplier; availability;
// open orders) and the supplier order proposal of one item, over the company of AziendaMagazzino
// (200,000 movements, 1,000,000 stock rows) with three items more: one never moved, one with
// 100,000 rows, one in every other movement, and one never bought from a supplier, with 100,000
// rows in movements of its own that name no supplier (loads without a party, sales to customers).
// Bars per engine and item (never moved, a typical one of about fifty rows, the one of 100,000,
// the one never bought from a supplier): the window showing the item (its record and the
// summary), the item's availability alone (part of the summary, a sum over every row of the
// item), the order proposal of that item alone. Engines: SQLite always; PostgreSQL when
// QUINTARIS_TEST_PG names a server ("host:port", user from QUINTARIS_TEST_PG_USER).

#include "AiutoBench.h"
#include "AziendaMagazzino.h"
#include "Dialetto.h"
#include "Disponibilita.h"
#include "FinestraArticolo.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "PropostaOrdini.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "Sql.h"
#include "Transazione.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

const QDate Oggi(2025, 1, 10);
const QString Pieno = QStringLiteral("ARTPIENO");
const QString Nuovo = QStringLiteral("ARTNUOVO");
const QString SenzaFornitore = QStringLiteral("ARTSENZAFORN");

std::map<Motore, ParametriConnessione> g_database;
bool g_messaggio = false; // a message was shown

// The item of a bar: never moved, a typical one, the one of 100,000 rows, the one never bought
// from a supplier.
QString codice(int caso) {
    return caso == 0 ? Nuovo : caso == 1 ? AziendaMagazzino::codice(1) : caso == 2 ? Pieno : SenzaFornitore;
}

ParametriConnessione crea(Motore m, const QString& nome) {
    ParametriConnessione p = AziendaMagazzino::crea(m, nome);
    QSqlDatabase db = Connessioni::apri(p);
    {
        Transazione t(p);
        for (const QString& c : {Pieno, Nuovo, SenzaFornitore})
            Sql::esegui(
                db,
                QStringLiteral("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag, "
                               "Lotto) VALUES (:c, 1, :c2, 0, 0)"),
                {{QStringLiteral("c"), c}, {QStringLiteral("c2"), c}});
        // Row 6 of every other movement, whatever its reason and date; with the movement's date and
        // load mark where the rows keep them, as the stock postings write them.
        const bool conData = Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("DataMov"));
        const bool conCarico =
            Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("CaricoFornitore"));
        const QString colonne = QString(conData ? QStringLiteral(", DataMov") : QString()) +
                                (conCarico ? QStringLiteral(", CaricoFornitore") : QString());
        Sql::esegui(
            db,
            QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ValUnit, ImpRiga%1) "
                           "WITH RECURSIVE n(i) AS (SELECT CAST(0 AS BIGINT) UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 99999) SELECT 2 * i + 1, 6, :c, 1 + i % 9, 10, 10 * (1 + i % 9)%2 "
                           "FROM n")
                .arg(
                    colonne,
                    QString(conData ? QStringLiteral(", (SELECT h.DataDoc FROM MAG_Head h WHERE h.IDMovMag = "
                                                     "2 * i + 1)")
                                    : QString()) +
                        (conCarico ? QStringLiteral(", (SELECT CASE WHEN h.CodCausale IN ('ACQ','CAR','CPF') "
                                                    "AND h.IDAnagrafica IS NOT NULL THEN 1 ELSE 0 END FROM "
                                                    "MAG_Head h WHERE h.IDMovMag = 2 * i + 1)")
                                   : QString())),
            {{QStringLiteral("c"), Pieno}});
        // 100,000 movements after the company's, over five years, loads ("CAR") without a party and
        // sales ("VEND") to customers by turns, each with one row of the item; the movement's date
        // and load mark on the rows where the table has them.
        const QString giorno = m == Motore::SQLite
                                   ? QStringLiteral("date('2020-01-01', '+' || (i % 1826) || ' days')")
                                   : QStringLiteral("DATE '2020-01-01' + CAST(i % 1826 AS INTEGER)");
        const QString numeri =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT CAST(0 AS BIGINT) UNION ALL SELECT i + 1 "
                           "FROM n WHERE i < 99999) ");
        const qlonglong primo = AziendaMagazzino::Movimenti + 1;
        Sql::esegui(
            db,
            QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, IDAnagrafica) ") +
                numeri +
                QStringLiteral(
                    "SELECT :primo + i, CASE WHEN i % 2 = 0 THEN 'CAR' ELSE 'VEND' END, 'MAG1', %1, "
                    "CASE WHEN i % 2 = 0 THEN NULL ELSE 1 + i % 100 END FROM n")
                    .arg(giorno),
            {{QStringLiteral("primo"), primo}});
        Sql::esegui(
            db,
            (QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ValUnit, ImpRiga%1) ") +
             numeri + QStringLiteral("SELECT :primo + i, 1, :c, 1 + i % 9, 10, 10 * (1 + i % 9)%2 FROM n"))
                .arg(colonne, QString(conData ? QStringLiteral(", ") + giorno : QString()) +
                                  (conCarico ? QStringLiteral(", 0") : QString())),
            {{QStringLiteral("primo"), primo}, {QStringLiteral("c"), SenzaFornitore}});
        t.conferma();
    }
    AiutoBench::dopoGenerazione(db, m);
    return p;
}

void BM_Riepilogo(benchmark::State& state, Motore m) {
    objForm().impostaParametri(g_database.at(m));
    objTab().impostaParametri(g_database.at(m));
    AnagraficaArticoli f(objForm());
    f.show();
    const QString cod = codice(int(state.range(0)));
    for (auto _ : state) {
        f.ID = cod;
        objForm().RSxModifica(&f, QStringLiteral("SELECT * FROM MAG_AnagArticoli WHERE CodArt = :ID"),
                              {{QStringLiteral("ID"), cod}});
    }
    if (f.Text1->text() != cod || g_messaggio)
        state.SkipWithError("the item did not load");
    f.close();
}

void BM_Disponibilita(benchmark::State& state, Motore m) {
    QN7Form form;
    form.impostaParametri(g_database.at(m));
    const QString cod = codice(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Disponibilita::articolo(form, cod).disponibile());
}

void BM_Proposta(benchmark::State& state, Motore m) {
    QN7Form form;
    form.impostaParametri(g_database.at(m));
    PropostaOrdini::Selezione s;
    s.codArt = codice(int(state.range(0)));
    for (auto _ : state)
        PropostaOrdini::calcola(form, s, Oggi);
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    benchmark::Initialize(&argc, argv);
    // A message would wait for an answer no one gives: it is printed, answered OK and fails the bar.
    Messaggi::impostaGestore([](const Messaggi::Richiesta& r) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(r.intestazione), qPrintable(r.testo));
        g_messaggio = true;
        return int(Messaggi::OK);
    });

    for (const auto& [m, nome] : AiutoBench::motori()) {
        QElapsedTimer t;
        t.start();
        g_database[m] =
            crea(m, QStringLiteral("bench_art_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
        std::printf("%s: azienda generata in %.1f s\n", nome, t.elapsed() / 1000.0);
        using Misura = void (*)(benchmark::State&, Motore);
        for (const auto& [misura, funzione] : {std::pair<const char*, Misura>{"Riepilogo", BM_Riepilogo},
                                               {"Disponibilita", BM_Disponibilita},
                                               {"Proposta", BM_Proposta}})
            benchmark::RegisterBenchmark((std::string(misura) + "/" + nome).c_str(), funzione, m)
                ->ArgName("nuovo0_tipico1_pieno2_senzafornitore3")
                ->DenseRange(0, 3)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Connessioni::chiudiTutte();
    AiutoBench::eliminaDatabase(g_database);
    return 0;
}
