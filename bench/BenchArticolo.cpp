// The item window's summary (latest purchase and sale: price, date, supplier; availability;
// open orders) and the supplier order proposal of one item, over the company of AziendaMagazzino
// (200,000 movements, 1,000,000 stock rows) with two items more: one never moved and one with
// 100,000 rows, one in every other movement. Bars per engine and item (never moved, a typical
// one of about fifty rows, the one of 100,000): the window showing the item (its record and the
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

std::map<Motore, ParametriConnessione> g_database;
bool g_messaggio = false; // a message was shown

// The item of a bar: never moved, a typical one, the one of 100,000 rows.
QString codice(int caso) {
    return caso == 0 ? Nuovo : caso == 1 ? AziendaMagazzino::codice(1) : Pieno;
}

ParametriConnessione crea(Motore m, const QString& nome) {
    ParametriConnessione p = AziendaMagazzino::crea(m, nome);
    QSqlDatabase db = Connessioni::apri(p);
    {
        Transazione t(p);
        for (const QString& c : {Pieno, Nuovo})
            Sql::esegui(db,
                        QStringLiteral("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag, "
                                       "Lotto) VALUES (:c, 1, :c2, 0, 0)"),
                        {{QStringLiteral("c"), c}, {QStringLiteral("c2"), c}});
        // Row 6 of every other movement, whatever its reason and date; with the movement's date
        // where the rows keep it, as the stock postings write it.
        const bool conData = Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("DataMov"));
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ValUnit, ImpRiga%1) "
                                   "WITH RECURSIVE n(i) AS (SELECT CAST(0 AS BIGINT) UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i < 99999) SELECT 2 * i + 1, 6, :c, 1 + i % 9, 10, 10 * (1 + i % 9)%2 "
                                   "FROM n")
                        .arg(conData ? QStringLiteral(", DataMov") : QString(),
                             conData ? QStringLiteral(", (SELECT h.DataDoc FROM MAG_Head h WHERE h.IDMovMag = "
                                                      "2 * i + 1)")
                                     : QString()),
                    {{QStringLiteral("c"), Pieno}});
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
                ->ArgName("nuovo0_tipico1_pieno2")
                ->DenseRange(0, 2)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Connessioni::chiudiTutte();
    AiutoBench::eliminaDatabase(g_database);
    return 0;
}
