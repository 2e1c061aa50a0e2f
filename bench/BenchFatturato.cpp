// The summary turnover of a year (Rpt/Fatturati/FattClienteSint.rpt through the report layer:
// its rows, its totals and its body) over a generated company, against one hand-written
// grouped query computing the same figures. The company: 1,000 customers, a year of 50,000
// sales documents (invoices, accompanying invoices, credit notes), as many of the year before
// and customer orders of both years, 10,000 received invoices. Bar: 3 times the hand-written
// query. Engines: SQLite always; PostgreSQL when QUINTARIS_TEST_PG names a server
// ("host:port", user from QUINTARIS_TEST_PG_USER), as for the tests.

#include "AiutoBench.h"
#include "CreazioneDatabase.h"
#include "DocumentoReport.h"
#include "Impostazioni.h"
#include "ModelloReport.h"
#include "QN7Form.h"
#include "SelezioneStampa.h"
#include "Sql.h"
#include "Transazione.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Ten percent of parties beyond these (Clienti + 100 in all) are created as suppliers; the
// purchases draw their parties from them.
constexpr int Clienti = 1000;
constexpr int DocumentiAnno = 50000;
constexpr int Acquisti = 10000;
const QDate Dal(2025, 1, 1);
const QDate Al(2025, 12, 31);
// Largest allowed ratio of the report's mean time to the hand-written query's, checked per engine
// in main.
const double Limite = 3.0;

// Filled in main before any benchmark is registered; BM_Fatturato reads it with at(), so a missing
// engine throws.
std::map<Motore, ParametriConnessione> g_database;
std::map<std::pair<bool, Motore>, double> g_ms; // (report?, engine) -> mean milliseconds
std::map<Motore, int> g_righe;                  // the customers of the year, by hand
// Set when a report iteration's row count differs from g_righe; it makes the process exit with 1
// whatever the timings.
bool g_errore = false;

// Builds the whole company set-based from one recursive number series inside a single transaction,
// then runs ANALYZE after the commit so the planner sees the final row counts.
ParametriConnessione creaAzienda(Motore m, const QString& nome) {
    ParametriConnessione p = AiutoBench::parametri(m, nome);
    CreazioneDatabase::crea(p);
    QSqlDatabase db = Connessioni::apri(p);
    // Day i of two years from 1/1/2024, spread over both.
    const QString giorno = m == Motore::SQLite
                               ? QStringLiteral("date('2024-01-01', '+' || (i % 731) || ' days')")
                               : QStringLiteral("DATE '2024-01-01' + CAST(i % 731 AS INTEGER)");
    // Yields i from 0 to :ultimo inclusive, so binding quanti - 1 gives exactly quanti rows:
    // ultimo(1100) gives i = 0..1099.
    const QString numeri =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT CAST(0 AS BIGINT) UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < :ultimo) ");
    const auto ultimo = [](int quanti) { return Parametri{{QStringLiteral("ultimo"), quanti - 1}}; };
    Transazione t(p);
    // Parties 1..1000 are customers and 1001..1100 suppliers (i < Clienti decides both flags).
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, "
                       "FineValidita) ") +
            numeri +
            QStringLiteral("SELECT i + 1, 'Parte ' || (100000 + i), CASE WHEN i < %1 THEN 1 ELSE 0 END, "
                           "CASE WHEN i < %1 THEN 0 ELSE 1 END, 0 FROM n")
                .arg(Clienti),
        ultimo(Clienti + 100));
    // Sales of two years: invoices (4), accompanying invoices (22), credit notes (5) and orders (2).
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, "
                       "NumeroDocumento, TotImponibile, TotImposta, TotDocumento) ") +
            numeri +
            QStringLiteral(
                "SELECT i + 1, CASE i % 10 WHEN 0 THEN 5 WHEN 1 THEN 22 WHEN 2 THEN 22 WHEN 3 THEN "
                "2 ELSE 4 END, 1 + (i / 7) % %1, ")
                .arg(Clienti) +
            giorno +
            QStringLiteral(", CAST(100000 + i AS VARCHAR(10)), 100 + i % 900, (100 + i % 900) * 0.22, "
                           "(100 + i % 900) * 1.22 FROM n"),
        ultimo(DocumentiAnno * 2 * 10 / 9));
    // 20,000 received documents over two years, one in ten of type 25 and the rest 13, cycling
    // over suppliers 1001..1100.
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, "
                       "NumeroDocumento, TotImponibile, TotImposta, TotDocumento) ") +
            numeri +
            QStringLiteral("SELECT i + 1, CASE WHEN i % 10 = 0 THEN 25 ELSE 13 END, %1 + 1 + i % 100, ")
                .arg(Clienti) +
            giorno + QStringLiteral(", 'F' || i, 500, 110, 610 FROM n"),
        ultimo(Acquisti * 2));
    t.conferma();
    // Run outside the transaction, once every row is committed.
    Sql::esegui(db, QStringLiteral("ANALYZE"));
    return p;
}

// The same figures by hand: per customer the documents, taxable, VAT and total of the year's
// invoices and accompanying invoices, read to the last row; returns the rows.
int aMano(QSqlDatabase& db) {
    // Keeps only types 4 and 22 within Dal..Al. Credit notes, orders and the other year fall out,
    // as the report's date formula is expected to do.
    QSqlQuery q = Sql::esegui(
        db,
        QStringLiteral(
            "SELECT h.IDAnagrafica, a.RagioneSociale, COUNT(*), SUM(h.TotImponibile), SUM(h.TotImposta), "
            "SUM(h.TotDocumento) FROM VEN_Head h INNER JOIN TAB_Anagrafiche a ON a.IDAnagrafica = "
            "h.IDAnagrafica WHERE h.TipoDocumento IN (4, 22) AND h.DataDocumento >= :dal AND "
            "h.DataDocumento <= :al GROUP BY h.IDAnagrafica, a.RagioneSociale ORDER BY a.RagioneSociale"),
        {{QStringLiteral("dal"), Dal}, {QStringLiteral("al"), Al}});
    // Every row is fetched and one value touched through DoNotOptimize, so the engine's whole
    // result is paid for; the count becomes the report's expected row number.
    int righe = 0;
    for (; q.next(); ++righe)
        benchmark::DoNotOptimize(q.value(3));
    return righe;
}

// Connection, form, model and selection formula are set up before the loop, so only preparing the
// report or running the query is timed.
void BM_Fatturato(benchmark::State& state, Motore m, bool report) {
    const ParametriConnessione& p = g_database.at(m);
    QSqlDatabase db = Connessioni::apri(p);
    QN7Form form;
    form.impostaParametri(p);
    const ModelloReport modello =
        ModelloReport::carica(QStringLiteral(QG_RUNTIME_DIR "/Rpt/Fatturati/FattClienteSint.rpt"));
    SelezioneStampa::Formula f;
    f << QStringLiteral("{VEN_Head.DataDocumento}>=") + SelezioneStampa::data(Dal) +
             QStringLiteral(" AND {VEN_Head.DataDocumento}<=") + SelezioneStampa::data(Al);
    QElapsedTimer t;
    double totale = 0;
    // Timed by hand because the benchmarks use UseManualTime: each iteration's elapsed time is
    // handed to SetIterationTime in seconds.
    for (auto _ : state) {
        t.start();
        if (report) {
            const DocumentoReport d =
                DocumentoReport::prepara(form, modello, f.testo(), {"Fatturato", "", ""});
            // The row count is compared with the hand-written query's, which main computed once
            // per engine before registration.
            if (d.numeroRighe() != g_righe.at(m)) {
                g_errore = true;
                state.SkipWithError("the report does not hold the customers of the hand-written query");
            }
            benchmark::DoNotOptimize(d.html().size());
        } else {
            aMano(db);
        }
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    // Mean milliseconds over the iterations run; main compares the two means per engine.
    g_ms[{report, m}] = totale / double(state.iterations());
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    // Called after QCoreApplication exists and before registration, so benchmark's own flags are
    // consumed from argv.
    benchmark::Initialize(&argc, argv);

    const auto motori = AiutoBench::motori();
    for (const auto& [m, nome] : motori) {
        QElapsedTimer t;
        t.start();
        // Process id and engine number make the database name distinct per run and per engine.
        g_database[m] = creaAzienda(
            m, QStringLiteral("bench_fatt_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
        {
            QSqlDatabase db = Connessioni::apri(g_database[m]);
            // Counted once here, outside any timing; BM_Fatturato checks every report against it.
            g_righe[m] = aMano(db);
        }
        std::printf("%s: azienda generata in %.1f s, %d clienti con fatture nell'anno\n", nome,
                    t.elapsed() / 1000.0, g_righe[m]);
        for (const bool report : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("Fatturato_sintetico_anno/") + (report ? "report/" : "a_mano/") + nome).c_str(),
                BM_Fatturato, m, report)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    // Each engine runs its hand-written benchmark before its report, registration order following
    // {false, true}.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int esito = g_errore ? 1 : 0;
    for (const auto& [m, nome] : motori) {
        const auto mano = g_ms.find({false, m});
        const auto rep = g_ms.find({true, m});
        // An engine is skipped when either mean is missing, for example when a filter left one
        // benchmark out, or when the hand mean is not positive, so the division below never
        // divides by zero.
        if (mano == g_ms.end() || rep == g_ms.end() || mano->second <= 0)
            continue;
        // With the hand query at 20 ms and the report at 50 ms, volte = 2.5, within Limite 3.0,
        // and "OK" is printed.
        const double volte = rep->second / mano->second;
        const bool entro = volte <= Limite;
        std::printf("%s Fatturato sintetico dell'anno: a mano %.3f ms, report %.3f ms = %.2f volte (massimo "
                    "%.1f): %s\n",
                    nome, mano->second, rep->second, volte, Limite, entro ? "OK" : "TROPPO LENTO");
        if (!entro)
            esito = 1;
    }
    Connessioni::chiudiTutte();
    // The generated databases are dropped only after every connection is closed.
    AiutoBench::eliminaDatabase(g_database);
    return esito;
}
