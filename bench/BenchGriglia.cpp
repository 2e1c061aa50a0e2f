// A list of 1,000,000 parties: time until the grid has painted its first screen, and the
// memory that took, beside the engine's own time for the first 200 rows of the same query.
// Engines: SQLite always; PostgreSQL when QUINTARIS_TEST_PG names a server ("host:port", user
// from QUINTARIS_TEST_PG_USER), as for the tests.

#include "AiutoBench.h"
#include "CreazioneDatabase.h"
#include "DatiGriglia.h"
#include "FlexGrid.h"
#include "Impostazioni.h"
#include "QN7Tab.h"
#include "Sql.h"
#include "Transazione.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>

#include <map>

namespace {

// Each generated party has Cliente = 1, so the list's filter keeps all 1,000,000 rows and the
// ORDER BY must sort all of them.
constexpr int Righe = 1000000;

const QString Query = QStringLiteral(
    "SELECT RagioneSociale, PartitaIva, Indirizzo, Citta, Cap, Provincia, Telefono, IDAnagrafica "
    "FROM TAB_Anagrafiche WHERE Cliente = :c ORDER BY RagioneSociale");
// One heading for each selected column, in the same order: eight columns, eight headings.
const QString Colonne =
    QStringLiteral("Ragione sociale,Partita IVA,Indirizzo,Città,CAP,Provincia,Telefono,Codice");

// BM_Query200Righe fills these means per engine, and BM_GrigliaPrimaSchermata divides by them. For
// an engine, the two query benchmarks must therefore run before its grid benchmark.
std::map<Motore, ParametriConnessione> g_database;
std::map<Motore, double> g_grezzoMs, g_limitataMs;

// Reads the resident size in kB from the "VmRSS:" line. For "VmRSS:\t  51234 kB", mid(6) gives "\t
// 51234 kB", which is trimmed and split to 51234. Where the file or the line is missing, it
// returns 0.
long memoriaResidenteKB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& riga : f.readAll().split('\n'))
        if (riga.startsWith("VmRSS:"))
            return riga.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

ParametriConnessione creaDatabase(Motore m) {
    // The name carries the process id and the engine, so runs at the same time each get their own
    // database.
    ParametriConnessione p = AiutoBench::parametri(
        m, QStringLiteral("bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
    CreazioneDatabase::crea(p);
    QSqlDatabase db = Connessioni::apri(p);
    {
        Transazione t(p);
        // The recursive CTE numbers the parties from 1 to :quante and inserts them in a single
        // statement, inside the transaction that conferma commits.
        Sql::esegui(db,
                    QStringLiteral(
                        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, Indirizzo, "
                        "Citta, Cap, Provincia, Telefono, Cliente) "
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :quante) "
                        "SELECT i, 'Ditta ' || i, '0' || (10000000000 + i), 'Via Roma ' || i, 'Milano', "
                        "'20100', 'MI', '02 ' || i, 1 FROM n"),
                    {{QStringLiteral("quante"), Righe}});
        t.conferma();
    }
    // Run after the commit, so the planner has the table's statistics before any timing.
    Sql::esegui(db, QStringLiteral("ANALYZE"));
    return p;
}

// The engine alone: the same query through the driver, its first 200 rows read; with
// `limitata` the query itself asks for 200 rows only (the engine's best case).
void BM_Query200Righe(benchmark::State& state, Motore m, bool limitata) {
    const ParametriConnessione& p = g_database.at(m);
    QSqlDatabase db = Connessioni::apri(p);
    // LIMIT follows the ORDER BY, so the engine still returns the first 200 rows in name order.
    const QString sql = limitata ? Query + QStringLiteral(" LIMIT 200") : Query;
    QElapsedTimer t;
    double totale = 0;
    for (auto _ : state) {
        t.start();
        QSqlQuery q = Sql::esegui(db, sql, {{QStringLiteral("c"), 1}});
        int n = 0;
        // Stops at 200 rows even without LIMIT; the engine may still have had to sort every row
        // before the first next().
        while (n < 200 && q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++n;
        }
        // Releases the result set before the next iteration starts a new query.
        q.finish();
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        // The library takes seconds; totale keeps milliseconds for the mean stored below.
        state.SetIterationTime(ms / 1000.0);
    }
    (limitata ? g_limitataMs : g_grezzoMs)[m] = totale / double(state.iterations());
}

// The list window: its grid bound through its data control, headings and sizes applied,
// shown, until its first screen is painted.
void BM_GrigliaPrimaSchermata(benchmark::State& state, Motore m) {
    QN7Tab tab;
    tab.impostaParametri(g_database.at(m));
    long memoria = 0;
    double totale = 0;
    int righe = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        // Read before the window is built, so the difference is the growth from loading and
        // painting the grid.
        const long prima = memoriaResidenteKB();
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("principale"));
        w->resize(1280, 800);
        auto* fg1 = new FlexGrid(w);
        fg1->setObjectName(QStringLiteral("Fg1"));
        fg1->setGeometry(0, 0, 1280, 800);
        auto* adodc1 = new DatiGriglia(w, DatiGriglia::Tipo::SolaLettura);
        adodc1->setObjectName(QStringLiteral("adodc1"));
        // The statement, headings and parameter that LoadTable reads from the window, with the
        // named children it finds.
        w->setProperty("TABSQL", Query);
        w->setProperty("TABColsName", Colonne);
        w->setProperty("TABParametri", QVariantMap{{QStringLiteral("c"), 1}});
        AiutoBench::Pittura pittura;
        fg1->viewport()->installEventFilter(&pittura);

        t.start();
        tab.LoadTable(w);
        w->show();
        // Spins the event loop until the viewport's filter records its first paint; only then does
        // the clock stop.
        while (!pittura.dipinto)
            QCoreApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);

        memoria = memoriaResidenteKB() - prima;
        // The grid's rows less one, reported as the rows it read.
        righe = fg1->Rows() - 1;
        fg1->viewport()->removeEventFilter(&pittura);
        // Deleting the window deletes its grid and data control, its children. The processEvents
        // that follows handles what the deletion left pending before the next iteration.
        delete w;
        QCoreApplication::processEvents();
    }
    const double media = totale / double(state.iterations());
    state.counters["righe_lette"] = righe;
    state.counters["memoria_kB"] = double(memoria);
    // The ratios appear only when the matching query benchmark ran for this engine with a positive
    // mean. For example, 120 ms against 40 ms gives 3.
    if (g_grezzoMs.count(m) && g_grezzoMs[m] > 0)
        state.counters["volte_la_query"] = media / g_grezzoMs[m];
    if (g_limitataMs.count(m) && g_limitataMs[m] > 0)
        state.counters["volte_LIMIT_200"] = media / g_limitataMs[m];
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    benchmark::Initialize(&argc, argv);

    const auto motori = AiutoBench::motori();
    for (const auto& [m, nome] : motori) {
        g_database[m] = creaDatabase(m);
        // Each engine's connections are opened once before timing, as a running program has them.
        {
            // The window lives on the stack; its grid and data control go with it at the block's
            // end.
            QN7Tab tab;
            tab.impostaParametri(g_database[m]);
            QWidget w;
            auto* fg1 = new FlexGrid(&w);
            fg1->setObjectName(QStringLiteral("Fg1"));
            (new DatiGriglia(&w, DatiGriglia::Tipo::SolaLettura))->setObjectName(QStringLiteral("adodc1"));
            w.setProperty("TABSQL", Query);
            w.setProperty("TABColsName", Colonne);
            w.setProperty("TABParametri", QVariantMap{{QStringLiteral("c"), 1}});
            tab.LoadTable(&w);
        }
        // Registered in this order, the two query benchmarks run before the grid benchmark they
        // are compared with.
        benchmark::RegisterBenchmark((std::string("Query_prime_200_righe/") + nome).c_str(), BM_Query200Righe,
                                     m, false)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Query_LIMIT_200/") + nome).c_str(), BM_Query200Righe, m,
                                     true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Griglia_prima_schermata/") + nome).c_str(),
                                     BM_GrigliaPrimaSchermata, m)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The databases are dropped only after every benchmark has run.
    AiutoBench::eliminaDatabase(g_database);
    return 0;
}
