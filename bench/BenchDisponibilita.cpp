// Item availability over the company of AziendaMagazzino (1,000,000 stock rows), through the
// availability service and through the best hand-written query on the same data, as a careful
// program runs it: prepared once on the connection, then bound and executed at each run. Bars:
// one item's availability 1.5 times the hand-written query; the situations (lots of an item with
// 50 lots, variants and lots of all items), which fill the connection's lot situation, 3 times the
// same filling from one hand-written grouped query. Engines: SQLite always; PostgreSQL when QUINTARIS_TEST_PG
// names a server ("host:port", user from QUINTARIS_TEST_PG_USER), as for the tests.

#include "AiutoBench.h"
#include "AziendaMagazzino.h"
#include "Disponibilita.h"
#include "Impostazioni.h"
#include "QN7Form.h"
#include "Sql.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using AziendaMagazzino::Articoli;
using AziendaMagazzino::codice;
const QDate Giorno(2024, 6, 30);

std::map<Motore, ParametriConnessione> g_database;
// Mean milliseconds per measure and engine.
std::map<std::pair<std::string, Motore>, double> g_ms;

struct Misura {
    std::string nome;
    double limite; // service time / hand-written time
};
const std::vector<Misura> Misure{{"Articolo", 1.5},           {"Articolo_deposito", 1.5},
                                 {"Articolo_lotto", 1.5},     {"Articolo_fino_al_giorno", 1.5},
                                 {"Lotti_articolo_50", 3.0},  {"Situazione_varianti", 3.0},
                                 {"Situazione_lotti", 3.0}};

// The name carries the process id and the engine's number, so each engine of each run builds and
// later deletes a company of its own.
ParametriConnessione creaDatabase(Motore m) {
    return AziendaMagazzino::crea(
        m, QStringLiteral("bench_disp_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
}

// Reasons counted as loads; a movement whose reason is in neither this list nor the unloads adds
// to neither sum.
const QString Carico = QStringLiteral("h.CodCausale IN ('CAR','CPF','ACQ','NC')");
const QString Scarico = QStringLiteral("h.CodCausale IN ('SCAR','SMP','VEND','SCON','NCR')");
// Two unnamed sums, loads first and unloads second; leggiTutto reads only the first column of each
// row.
const QString Somme = QStringLiteral("SUM(CASE WHEN %1 THEN r.Qta ELSE 0 END), SUM(CASE WHEN %2 THEN r.Qta ELSE 0 "
                                     "END)")
                          .arg(Carico, Scarico);
// The aliases c and s are the columns that riempi's outer SELECT reads, so every grouped query
// given to riempi must also name its item column a and its lot or variant column b.
const QString SommeNominate = QStringLiteral("SUM(CASE WHEN %1 THEN r.Qta ELSE 0 END) AS c, SUM(CASE WHEN %2 THEN "
                                             "r.Qta ELSE 0 END) AS s")
                                  .arg(Carico, Scarico);

// Reads every row of a hand-written query, kept prepared, as the service's caller would read
// its result.
void leggiTutto(AiutoBench::IstruzioniAMano& db, const QString& sql, const Parametri& p) {
    // The statement stays prepared across iterations; finish at the end releases its result so the
    // next execution can reuse it.
    QSqlQuery& q = db.esegui(sql, p);
    // Each row is stepped through and its first value touched, so fetching is timed and not
    // optimised away.
    while (q.next())
        benchmark::DoNotOptimize(q.value(0));
    q.finish();
}

// Fills the connection's lot situation from a hand-written grouped query (columns a, b, c, s), as
// the service does: emptied, then filled in one statement.
void riempi(AiutoBench::IstruzioniAMano& db, const QString& sql, const Parametri& p) {
    // Emptied before each filling, so the table holds one situation only and does not grow across
    // iterations.
    db.esegui(QStringLiteral("DELETE FROM Temp_SituazLotti")).finish();
    // Qta is loads minus unloads: with c 30 and s 12 the row gets Qta 18, QtaOrdinata 30,
    // QtaImpegnata 12.
    db.esegui(QStringLiteral("INSERT INTO Temp_SituazLotti (CodArt, CodLotto, Qta, QtaOrdinata, QtaImpegnata) "
                             "SELECT a, b, c - s, c, s FROM (%1) t")
                  .arg(sql),
              p)
        .finish();
}

// The pair of one measure: the hand-written way and the service's, each given the iteration.
struct Coppia {
    std::function<void(AiutoBench::IstruzioniAMano&, int)> aMano;
    std::function<void(QN7Form&, int)> servizio;
};

// Rebuilt at each call; every key must match a name in Misure, since BM_Misura looks it up with
// at(), which throws on an unknown name.
std::map<std::string, Coppia> coppie() {
    // Builds the hand-written side of a single-item measure from an extra WHERE condition,
    // appended after the item filter, and a function giving the bound values for iteration i.
    const auto articoloMano = [](const QString& condizione, const std::function<Parametri(int)>& parametri) {
        return [=](AiutoBench::IstruzioniAMano& db, int i) {
            leggiTutto(db,
                       QStringLiteral("SELECT %1 FROM MAG_Rows r INNER JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag "
                                      "WHERE r.CodArt = :art%2")
                           .arg(Somme, condizione),
                       parametri(i));
        };
    };
    // The item steps by 37 per iteration, wrapping at Articoli, so iteration 2 asks for codice(74
    // % Articoli) and consecutive runs do not repeat the same item.
    const auto art = [](int i) { return Parametri{{QStringLiteral("art"), codice((i * 37) % Articoli)}}; };
    // Only items whose index is a multiple of ten: iteration 1 gives codice(370) when Articoli /
    // 10 exceeds 37.
    const auto artLotto = [](int i) { return codice(((i * 37) % (Articoli / 10)) * 10); };
    std::map<std::string, Coppia> c;
    // The service side picks the same item as the hand-written side at each iteration, so the two
    // bars sum over the same rows; its result is discarded.
    c["Articolo"] = {articoloMano({}, art),
                     [](QN7Form& f, int i) { Disponibilita::articolo(f, codice((i * 37) % Articoli)); }};
    c["Articolo_deposito"] = {
        articoloMano(QStringLiteral(" AND h.CodDep = :dep"),
                     [](int i) {
                         return Parametri{{QStringLiteral("art"), codice((i * 37) % Articoli)},
                                          {QStringLiteral("dep"), QStringLiteral("MAG2")}};
                     }),
        [](QN7Form& f, int i) {
            Disponibilita::articolo(f, codice((i * 37) % Articoli), {.codDep = QStringLiteral("MAG2")});
        }};
    c["Articolo_lotto"] = {
        articoloMano(QStringLiteral(" AND r.CodLotto = :lotto"),
                     [=](int i) {
                         return Parametri{{QStringLiteral("art"), artLotto(i)},
                                          {QStringLiteral("lotto"), QStringLiteral("L2")}};
                     }),
        [=](QN7Form& f, int i) { Disponibilita::articolo(f, artLotto(i), {.codLotto = QStringLiteral("L2")}); }};
    c["Articolo_fino_al_giorno"] = {
        articoloMano(QStringLiteral(" AND h.DataDoc <= :giorno"),
                     [](int i) {
                         return Parametri{{QStringLiteral("art"), codice((i * 37) % Articoli)},
                                          {QStringLiteral("giorno"), Giorno}};
                     }),
        [](QN7Form& f, int i) { Disponibilita::articolo(f, codice((i * 37) % Articoli), {.finoAl = Giorno}); }};
    // Always item codice(0), whatever the iteration, so every run fills the same situation.
    c["Lotti_articolo_50"] = {
        [](AiutoBench::IstruzioniAMano& db, int) {
            riempi(db,
                   QStringLiteral("SELECT r.CodArt AS a, r.CodLotto AS b, %1 FROM MAG_Rows r INNER JOIN MAG_Head h ON "
                                  "h.IDMovMag = r.IDMovMag WHERE r.CodArt = :art GROUP BY r.CodArt, r.CodLotto")
                       .arg(SommeNominate),
                   {{QStringLiteral("art"), codice(0)}});
        },
        [](QN7Form& f, int) { Disponibilita::situazioneLottiArticolo(f, codice(0)); }};
    // A missing variant is grouped as the empty string, so rows with a NULL variant and an empty
    // one fall into one group.
    c["Situazione_varianti"] = {
        [](AiutoBench::IstruzioniAMano& db, int) {
            riempi(db,
                   QStringLiteral("SELECT r.CodArt AS a, COALESCE(r.CodVariante, '') AS b, %1 FROM MAG_Rows r "
                                  "INNER JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag WHERE h.DataDoc <= :giorno "
                                  "GROUP BY r.CodArt, COALESCE(r.CodVariante, '')")
                       .arg(SommeNominate),
                   {{QStringLiteral("giorno"), Giorno}});
        },
        [](QN7Form& f, int) { Disponibilita::situazioneVarianti(f, {.finoAl = Giorno}); }};
    // Rows without a lot are left out, and only movements up to Giorno count.
    c["Situazione_lotti"] = {
        [](AiutoBench::IstruzioniAMano& db, int) {
            riempi(db,
                   QStringLiteral("SELECT r.CodArt AS a, r.CodLotto AS b, %1 FROM MAG_Rows r INNER JOIN MAG_Head h ON "
                                  "h.IDMovMag = r.IDMovMag WHERE r.CodLotto <> '' AND h.DataDoc <= :giorno "
                                  "GROUP BY r.CodArt, r.CodLotto")
                       .arg(SommeNominate),
                   {{QStringLiteral("giorno"), Giorno}});
        },
        [](QN7Form& f, int) { Disponibilita::situazioneLotti(f, {.finoAl = Giorno}); }};
    return c;
}

void BM_Misura(benchmark::State& state, Motore m, std::string nome, bool servizio) {
    const ParametriConnessione& p = g_database.at(m);
    AiutoBench::IstruzioniAMano db(Connessioni::apri(p));
    QN7Form form;
    form.impostaParametri(p);
    // Copied out of the temporary map that coppie returns, so the lambdas outlive it.
    const Coppia c = coppie().at(nome);
    QElapsedTimer t;
    double totale = 0;
    int i = 0;
    for (auto _ : state) {
        // Restarted in each iteration, so only the call itself is timed; the time goes to the
        // library in seconds because the bars use manual time.
        t.start();
        if (servizio)
            c.servizio(form, i);
        else
            c.aMano(db, i);
        ++i;
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    // The mean per iteration in milliseconds, stored under the key main looks up when it compares
    // the two sides.
    g_ms[{nome + (servizio ? "/servizio" : "/a_mano"), m}] = totale / double(state.iterations());
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    benchmark::Initialize(&argc, argv);

    // Fetched once, so registration and the final check walk the same engines.
    const auto motori = AiutoBench::motori();
    for (const auto& [m, nome] : motori) {
        QElapsedTimer t;
        t.start();
        g_database[m] = creaDatabase(m);
        std::printf("%s: azienda generata in %.1f s\n", nome, t.elapsed() / 1000.0);
        // Each measure is registered twice per engine, hand-written then service, with manual time
        // so the bars report what SetIterationTime received.
        for (const Misura& x : Misure)
            for (const bool servizio : {false, true})
                benchmark::RegisterBenchmark((x.nome + (servizio ? "/servizio/" : "/a_mano/") + nome).c_str(),
                                             BM_Misura, m, x.nome, servizio)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int esito = 0;
    for (const auto& [m, nome] : motori) {
        for (const Misura& x : Misure) {
            const auto mano = g_ms.find({x.nome + "/a_mano", m});
            const auto serv = g_ms.find({x.nome + "/servizio", m});
            // A pair is skipped when either bar did not run, for instance when left out by a
            // filter, or when the hand-written mean is not positive, which would make the ratio
            // meaningless.
            if (mano == g_ms.end() || serv == g_ms.end() || mano->second <= 0)
                continue;
            // Service mean over hand-written mean: 3 ms against 2 ms gives 1.5, which passes a
            // limit of 1.5 since the check is less than or equal.
            const double volte = serv->second / mano->second;
            const bool entro = volte <= x.limite;
            std::printf("%s %s: a mano %.3f ms, servizio %.3f ms = %.2f volte (massimo %.1f): %s\n", nome,
                        x.nome.c_str(), mano->second, serv->second, volte, x.limite, entro ? "OK" : "TROPPO LENTO");
            // Any measure over its limit on any engine makes the program exit with 1, while the
            // remaining pairs are still printed.
            if (!entro)
                esito = 1;
        }
    }
    Connessioni::chiudiTutte();
    // The companies are deleted only after every connection is closed.
    AiutoBench::eliminaDatabase(g_database);
    return esito;
}
