// The main window's "Fatture a Cliente" list on a company with 200,000 invoices, beside the
// engine's own time for the first 200 rows (every column read) of the same query:
// - caricata: the node's refresh until the list is in the grid (first page read, grid bound and
//   shown, headings and widths set); the bar is 5 times the engine's time;
// - dipinta: until the grid's first screen is painted, which adds the toolkit's paint of it.
// Engines: SQLite always; PostgreSQL when QUINTARIS_TEST_PG names a server ("host:port", user
// from QUINTARIS_TEST_PG_USER), as for the tests.

#include "AiutoBench.h"
#include "CreazioneDatabase.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "Principale.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "Sql.h"
#include "Transazione.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

constexpr int Fatture = 200000;
constexpr double VolteAmmesse = 5.0;

std::map<Motore, ParametriConnessione> g_database;
std::map<Motore, QString> g_sql;
std::map<Motore, Parametri> g_parametri;
std::map<Motore, double> g_grezzoMs, g_caricataMs, g_dipintaMs;

ParametriConnessione creaDatabase(Motore m) {
    ParametriConnessione p = AiutoBench::parametri(
        m, QStringLiteral("bench_princ_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
    CreazioneDatabase::crea(p);
    QSqlDatabase db = Connessioni::apri(p);
    // Dates over about six years; only the seeding differs between the engines.
    const QString data = m == Motore::SQLite
                             ? QStringLiteral("date('2019-01-01', '+' || (i % 2200) || ' days')")
                             : QStringLiteral("DATE '2019-01-01' + (i % 2200)");
    const QString numeri =
        m == Motore::SQLite ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                             "WHERE i < :quante) SELECT %1 FROM n")
                            : QStringLiteral("SELECT %1 FROM generate_series(1, :quante) AS n(i)");
    {
        Transazione t(p);
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) ") +
                        numeri.arg(QStringLiteral("i, 'Cliente ' || i, 1")),
                    {{QStringLiteral("quante"), 2000}});
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, "
                                   "NumeroDocumento, Commento) ") +
                        numeri.arg(QStringLiteral("i, 4, 1 + i % 2000, %1, CAST(100000 + i % 5000 AS TEXT), "
                                                  "'Fattura ' || i")
                                       .arg(data)),
                    {{QStringLiteral("quante"), Fatture}});
        Sql::esegui(db, QStringLiteral("INSERT INTO VEN_Footer (IDDoc) SELECT IDDoc FROM VEN_Head"));
        t.conferma();
    }
    Sql::esegui(db, QStringLiteral("ANALYZE"));
    return p;
}

// The engine alone: the list's query through the driver, every column of its first 200 rows read.
void BM_Query200Righe(benchmark::State& state, Motore m) {
    QSqlDatabase db = Connessioni::apri(g_database.at(m));
    QElapsedTimer t;
    double totale = 0;
    for (auto _ : state) {
        t.start();
        QSqlQuery q = Sql::esegui(db, g_sql.at(m), g_parametri.at(m));
        const int colonne = q.record().count();
        int n = 0;
        while (n < 200 && q.next()) {
            for (int c = 0; c < colonne; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++n;
        }
        q.finish();
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_grezzoMs[m] = totale / double(state.iterations());
}

// The main window shows the list of the node "Fatture a Cliente" until its first screen is painted.
void BM_ListaFatture(benchmark::State& state, Motore m, Principale* w) {
    objForm().impostaParametri(g_database.at(m));
    objTab().impostaParametri(g_database.at(m));
    QElapsedTimer t;
    double totale = 0, caricata = 0;
    int righe = 0;
    for (auto _ : state) {
        w->Fg1->hide();
        QCoreApplication::processEvents();
        AiutoBench::Pittura pittura;
        w->Fg1->viewport()->installEventFilter(&pittura);
        t.start();
        w->OpzioneAttiva = QStringLiteral("Fatture a Cliente");
        w->EVENTITreeView();
        caricata += t.nsecsElapsed() / 1e6;
        while (!pittura.dipinto)
            QCoreApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
        w->Fg1->viewport()->removeEventFilter(&pittura);
        righe = w->Fg1->Rows() - 1;
    }
    g_dipintaMs[m] = totale / double(state.iterations());
    g_caricataMs[m] = caricata / double(state.iterations());
    state.counters["righe_lette"] = righe;
    state.counters["caricata_ms"] = g_caricataMs[m];
    if (g_grezzoMs[m] > 0) {
        state.counters["volte_caricata"] = g_caricataMs[m] / g_grezzoMs[m];
        state.counters["volte_dipinta"] = g_dipintaMs[m] / g_grezzoMs[m];
    }
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    benchmark::Initialize(&argc, argv);
    // Any message of the window would block: report it and go on.
    Messaggi::impostaGestore([](const Messaggi::Richiesta& r) {
        std::fprintf(stderr, "messaggio: %s / %s\n", qPrintable(r.titolo), qPrintable(r.testo));
        return int(Messaggi::OK);
    });
    NomeProdotto = QStringLiteral("Corvella");

    const auto motori = AiutoBench::motori();
    std::map<Motore, Principale*> finestre;
    for (const auto& [m, nome] : motori) {
        g_database[m] = creaDatabase(m);
        objForm().impostaParametri(g_database[m]);
        objTab().impostaParametri(g_database[m]);
        // The window as after the login; a first load opens the engine's connections, as a running
        // program has them, and gives the list's query.
        auto* w = new Principale();
        w->show();
        w->OpzioneAttiva = QStringLiteral("Fatture a Cliente");
        w->EVENTITreeView();
        QCoreApplication::processEvents();
        g_sql[m] = w->TABSQL;
        g_parametri[m] = w->TABParametri;
        finestre[m] = w;
        benchmark::RegisterBenchmark((std::string("Query_prime_200_righe/") + nome).c_str(), BM_Query200Righe,
                                     m)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Lista_Fatture_a_Cliente/") + nome).c_str(),
                                     BM_ListaFatture, m, w)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int esito = 0;
    for (const auto& [m, nome] : motori) {
        if (!g_grezzoMs.count(m) || !g_caricataMs.count(m))
            continue;
        const double volte = g_caricataMs[m] / g_grezzoMs[m];
        const bool entro = volte <= VolteAmmesse;
        std::printf("%s: query %.2f ms; lista caricata %.2f ms = %.1f volte (massimo %.0f): %s; "
                    "prima schermata dipinta %.2f ms = %.1f volte\n",
                    nome, g_grezzoMs[m], g_caricataMs[m], volte, VolteAmmesse, entro ? "OK" : "TROPPO LENTA",
                    g_dipintaMs[m], g_dipintaMs[m] / g_grezzoMs[m]);
        if (!entro)
            esito = 1;
    }
    for (auto& [m, w] : finestre)
        delete w;
    Connessioni::chiudiTutte();
    AiutoBench::eliminaDatabase(g_database);
    return esito;
}
