// The supplier order proposal and the valuation over the company of AziendaMagazzino
// (1,000,000 stock rows, customer and supplier orders, received invoices), through the services
// and through hand-written statements on the same data. Bars: the proposal of the 1,000 items
// of one category 3 times one hand-written grouped query computing the same figures; the
// valuation (variant situation of every item, then its last cost) 3 times its hand-written
// statements. Engines: SQLite always; PostgreSQL when QUINTARIS_TEST_PG names a server
// ("host:port", user from QUINTARIS_TEST_PG_USER), as for the tests.

#include "AiutoBench.h"
#include "AziendaMagazzino.h"
#include "Disponibilita.h"
#include "Impostazioni.h"
#include "PropostaOrdini.h"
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

const QDate Giorno(2024, 6, 30);
const QDate Oggi(2025, 1, 10);

std::map<Motore, ParametriConnessione> g_database;
// Mean milliseconds per measure and engine.
std::map<std::pair<std::string, Motore>, double> g_ms;

struct Misura {
    std::string nome;
    double limite; // service time / hand-written time
};
const std::vector<Misura> Misure{{"Proposta_categoria", 3.0}, {"Valorizzazione", 3.0}};

const QString Carico = QStringLiteral("h.CodCausale IN ('CAR','CPF','ACQ','NC')");
const QString Scarico = QStringLiteral("h.CodCausale IN ('SCAR','SMP','VEND','SCON','NCR')");

// Reads every row of a hand-written query, as the service's caller would read its result.
void leggiTutto(const QSqlDatabase& db, const QString& sql, const Parametri& p) {
    QSqlQuery q = Sql::esegui(db, sql, p);
    while (q.next())
        benchmark::DoNotOptimize(q.value(0));
}

// Per item of the category: availability, open customer and supplier orders, last supplier,
// last price and date of the most recent load.
void propostaAMano(QSqlDatabase& db) {
    // The most recent load of each item of the category, by date then movement.
    const QString ultimi = QStringLiteral(
        "SELECT * FROM (SELECT r.CodArt, %1, ROW_NUMBER() OVER (PARTITION BY r.CodArt ORDER BY h.DataDoc DESC, "
        "h.IDMovMag DESC) AS n FROM MAG_Rows r INNER JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag %2 "
        "WHERE r.CodArt IN (SELECT CodArt FROM a) AND h.CodCausale IN ('ACQ','CAR','CPF') %3) x WHERE n = 1");
    leggiTutto(
        db,
        QStringLiteral(
            "WITH a AS (SELECT CodArt FROM MAG_AnagArticoli WHERE CodCategoria = :cat), "
            "d AS (SELECT r.CodArt, SUM(CASE WHEN %1 THEN r.Qta ELSE 0 END) - SUM(CASE WHEN %2 THEN r.Qta ELSE 0 "
            "END) AS Disp FROM MAG_Rows r INNER JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag "
            "WHERE r.CodArt IN (SELECT CodArt FROM a) GROUP BY r.CodArt), "
            "v AS (SELECT vr.CodArt, SUM(vr.Qta - COALESCE(vr.QtaFatturata, 0)) AS Qta FROM VEN_Rows vr INNER JOIN "
            "VEN_Head vh ON vh.IDDoc = vr.IDDoc WHERE vr.CodArt IN (SELECT CodArt FROM a) AND vh.TipoDocumento = 2 "
            "GROUP BY vr.CodArt), "
            "o AS (SELECT ar.CodArt, SUM(ar.Qta - COALESCE(ar.QtaFatturata, 0)) AS Qta FROM ACQ_Rows ar INNER JOIN "
            "ACQ_Head ah ON ah.IDDoc = ar.IDDoc WHERE ar.CodArt IN (SELECT CodArt FROM a) AND ah.TipoDocumento = 11 "
            "GROUP BY ar.CodArt), "
            "u AS (%3), f AS (%4) "
            "SELECT a.CodArt, COALESCE(d.Disp, 0), COALESCE(v.Qta, 0), COALESCE(o.Qta, 0), "
            "COALESCE(f.IDAnagrafica, 0), COALESCE(u.Prezzo, 0), COALESCE(u.DataDoc, :oggi) FROM a "
            "LEFT JOIN d ON d.CodArt = a.CodArt LEFT JOIN v ON v.CodArt = a.CodArt LEFT JOIN o ON "
            "o.CodArt = a.CodArt LEFT JOIN u ON u.CodArt = a.CodArt LEFT JOIN f ON f.CodArt = a.CodArt "
            "ORDER BY a.CodArt")
            .arg(Carico, Scarico,
                 ultimi.arg(QStringLiteral("r.ImpRiga * 1.0 / r.Qta AS Prezzo, h.DataDoc"), QString(),
                            QStringLiteral("AND r.Qta <> 0")),
                 ultimi.arg(QStringLiteral("h.IDAnagrafica"),
                            QStringLiteral("INNER JOIN TAB_Anagrafiche t ON t.IDAnagrafica = h.IDAnagrafica"),
                            QString())),
        {{QStringLiteral("cat"), AziendaMagazzino::Categoria}, {QStringLiteral("oggi"), Oggi}});
}

// Every (item, variant) pair with its quantities up to the day, then the last received-invoice
// price of every pair.
void valorizzazioneAMano(QSqlDatabase& db) {
    leggiTutto(db,
               QStringLiteral("SELECT r.CodArt, COALESCE(r.CodVariante, ''), SUM(CASE WHEN %1 THEN r.Qta ELSE 0 "
                              "END), SUM(CASE WHEN %2 THEN r.Qta ELSE 0 END) FROM MAG_Rows r INNER JOIN MAG_Head h "
                              "ON h.IDMovMag = r.IDMovMag WHERE h.DataDoc <= :giorno "
                              "GROUP BY r.CodArt, COALESCE(r.CodVariante, '')")
                   .arg(Carico, Scarico),
               {{QStringLiteral("giorno"), Giorno}});
    leggiTutto(db,
               QStringLiteral("SELECT CodArt, Variante, ValoreUnitario FROM (SELECT ar.CodArt, "
                              "COALESCE(ar.CodVariante, '') AS Variante, ar.ValoreUnitario, ROW_NUMBER() OVER "
                              "(PARTITION BY ar.CodArt, COALESCE(ar.CodVariante, '') ORDER BY ah.DataDocumento DESC, "
                              "ah.IDDoc DESC, ar.IDRiga DESC) AS n FROM ACQ_Rows ar INNER JOIN ACQ_Head ah ON "
                              "ah.IDDoc = ar.IDDoc WHERE ah.TipoDocumento = 13 AND ah.DataDocumento <= :giorno) u "
                              "WHERE n = 1"),
               {{QStringLiteral("giorno"), Giorno}});
}

// The pair of one measure: the hand-written way and the service's.
struct Coppia {
    std::function<void(QSqlDatabase&)> aMano;
    std::function<void(QN7Form&)> servizio;
};

std::map<std::string, Coppia> coppie() {
    std::map<std::string, Coppia> c;
    c["Proposta_categoria"] = {propostaAMano, [](QN7Form& f) {
                                   PropostaOrdini::Selezione s;
                                   s.categoria = AziendaMagazzino::Categoria;
                                   PropostaOrdini::calcola(f, s, Oggi);
                               }};
    c["Valorizzazione"] = {valorizzazioneAMano, [](QN7Form& f) {
                               Disponibilita::situazioneVarianti(f, {.finoAl = Giorno});
                               Disponibilita::costi(f, Disponibilita::Costo::Ultimo, Giorno, Giorno);
                           }};
    return c;
}

void BM_Misura(benchmark::State& state, Motore m, std::string nome, bool servizio) {
    const ParametriConnessione& p = g_database.at(m);
    QSqlDatabase db = Connessioni::apri(p);
    QN7Form form;
    form.impostaParametri(p);
    const Coppia c = coppie().at(nome);
    QElapsedTimer t;
    double totale = 0;
    for (auto _ : state) {
        t.start();
        if (servizio)
            c.servizio(form);
        else
            c.aMano(db);
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_ms[{nome + (servizio ? "/servizio" : "/a_mano"), m}] = totale / double(state.iterations());
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    benchmark::Initialize(&argc, argv);

    const auto motori = AiutoBench::motori();
    for (const auto& [m, nome] : motori) {
        QElapsedTimer t;
        t.start();
        g_database[m] = AziendaMagazzino::crea(
            m, QStringLiteral("bench_prop_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
        std::printf("%s: azienda generata in %.1f s\n", nome, t.elapsed() / 1000.0);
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
            if (mano == g_ms.end() || serv == g_ms.end() || mano->second <= 0)
                continue;
            const double volte = serv->second / mano->second;
            const bool entro = volte <= x.limite;
            std::printf("%s %s: a mano %.3f ms, servizio %.3f ms = %.2f volte (massimo %.1f): %s\n", nome,
                        x.nome.c_str(), mano->second, serv->second, volte, x.limite, entro ? "OK" : "TROPPO LENTO");
            if (!entro)
                esito = 1;
        }
    }
    Connessioni::chiudiTutte();
    AiutoBench::eliminaDatabase(g_database);
    return esito;
}
