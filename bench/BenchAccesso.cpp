// A PostgreSQL company's opening at login: the window's connection (with its private scratch
// copies), the update check of CreazioneDatabase::aggiorna on an up-to-date company, and a
// list's connection beside it, each measure from no connection open. The server's logins are
// counted in its log (log_connections=on) by whoever runs the program: it prints the company's
// name and how many openings it made, the estimating runs included. Runs only when
// QUINTARIS_TEST_PG names a server ("host:port", user from QUINTARIS_TEST_PG_USER).

#include "AiutoBench.h"
#include "CreazioneDatabase.h"
#include "Impostazioni.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

std::map<Motore, ParametriConnessione> g_database;
long g_aperture = 0; // openings measured, the estimating runs included

void BM_Accesso(benchmark::State& state) {
    const ParametriConnessione p = g_database.at(Motore::PostgreSQL);
    ParametriConnessione elenco = p;
    elenco.postazione += QStringLiteral("|elenco0");
    elenco.copieTemporanee = false;
    elenco.elenco = true;
    for (auto _ : state) {
        Connessioni::apri(p);
        CreazioneDatabase::aggiorna(p);
        Connessioni::apri(elenco);
        ++g_aperture;
        state.PauseTiming();
        Connessioni::chiudiTutte();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    benchmark::Initialize(&argc, argv);
    for (const auto& [m, nome] : AiutoBench::motori()) {
        if (m != Motore::PostgreSQL)
            continue;
        g_database[m] =
            AiutoBench::parametri(m, QStringLiteral("bench_acc_%1").arg(QCoreApplication::applicationPid()));
        CreazioneDatabase::crea(g_database[m]);
        std::printf("ditta %s\n", qPrintable(g_database[m].database));
        benchmark::RegisterBenchmark("Accesso/PostgreSQL", BM_Accesso)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("aperture della ditta misurate: %ld\n", g_aperture);
    Connessioni::chiudiTutte();
    AiutoBench::eliminaDatabase(g_database);
    return 0;
}
