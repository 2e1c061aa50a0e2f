// The logins of an updated workstation on a company an earlier version made: 200,000 sales
// documents (two rows each, a quarter of them with collection or shipping costs, some charged no
// VAT) whose footers lack the costs' VAT code and rate, and as many stock movements (five rows
// each, 1,000,000 rows over 1,000 items) whose rows lack the movement's date. The workstation logs
// in again and again (CreazioneDatabase::aggiorna) until nothing is left to fill, or 15 logins,
// while another workstation of the earlier version on its own connection reads a footer and a
// movement's rows by key and saves a document and a movement (written again without the new
// columns, one transaction each) in turn, 20 ms apart, throughout. The measures: each login's
// time (printed, one line each), how many logins the filling took (the rows still empty when it
// stopped short), the login after those, and how long the other workstation's reads and saves
// waited (max and median over all the logins). Not a bar: the same source is built
// against the commit before the change to set the figures side by side. "--documenti=N" changes
// the number of documents and of movements, "--righe=N" the rows of a movement, "--accessi=N"
// the most logins tried.
// Engines: SQLite always; PostgreSQL when QUINTARIS_TEST_PG names a server ("host:port", user
// from QUINTARIS_TEST_PG_USER), as for the tests.

#include "AiutoBench.h"
#include "CreazioneDatabase.h"
#include "Dialetto.h"
#include "Impostazioni.h"
#include "Sql.h"
#include "Transazione.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

int Documenti = 200000;
int RighePerMovimento = 5;
int AccessiMassimi = 15;

ParametriConnessione creaVersionePrecedente(Motore m) {
    ParametriConnessione p = AiutoBench::parametri(m, QStringLiteral("bench_aggiornamento"));
    CreazioneDatabase::crea(p);
    const QSqlDatabase db = Connessioni::apri(p);
    const QString numeri =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT CAST(0 AS BIGINT) UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < :ultimo) ");
    const Parametri ultimo{{QStringLiteral("ultimo"), Documenti - 1}};
    // Row amounts 100..149 at 22 % and 50 at 10 %; costs on one document in four, charged 22 %
    // but on one in sixteen, charged none (no expense code then).
    const QString spese =
        QStringLiteral("(CASE WHEN i % 4 = 0 THEN 2.5 ELSE 0 END + CASE WHEN i % 8 = 0 THEN 10 ELSE 0 END)");
    const QString ivaSpese =
        QStringLiteral("CASE WHEN i % 16 = 0 THEN 0 ELSE ROUND(%1 * 0.22, 2) END").arg(spese);
    const QString ivaRighe = QStringLiteral("(ROUND((100 + i % 50) * 0.22, 2) + 5)");
    Transazione t(p);
    Sql::esegui(
        db,
        QStringLiteral(
            "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (1, 'Cliente', 1)"));
    for (const int perc : {22, 10})
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, :c, :p)"),
                    {{QStringLiteral("c"), QString::number(perc)}, {QStringLiteral("p"), perc}});
    Sql::esegui(db, QStringLiteral("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'"));
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, "
                       "DataDocumento, TotImponibile, TotImposta, TotDocumento) ") +
            numeri +
            QStringLiteral("SELECT i + 1, 4, 1, CAST(100000 + i AS VARCHAR(10)), :data, 150 + i % 50 + %1, "
                           "%2 + %3, 150 + i % 50 + %1 + %2 + %3 FROM n")
                .arg(spese, ivaRighe, ivaSpese),
        {{QStringLiteral("ultimo"), Documenti - 1}, {QStringLiteral("data"), QDate(2024, 6, 1)}});
    for (const char* riga :
         {"1, '22', 1, 100 + i % 50, ROUND((100 + i % 50) * 0.22, 2)", "2, '10', 1, 50, 5"})
        Sql::esegui(
            db,
            QStringLiteral("INSERT INTO VEN_Rows (IDDoc, IDRiga, CodIVA, Qta, Imponibile, Imposta) ") +
                numeri + QStringLiteral("SELECT i + 1, %1 FROM n").arg(QLatin1String(riga)),
            ultimo);
    Sql::esegui(
        db,
        QStringLiteral(
            "INSERT INTO VEN_Footer (IDDoc, CodIVA1, Imponibile1, Aliquota1, CodIVA2, Imponibile2, "
            "Aliquota2, SpeseIncasso, SpeseSped) ") +
            numeri +
            QStringLiteral("SELECT i + 1, '22', 100 + i % 50, ROUND((100 + i % 50) * 0.22, 2), '10', 50, 5, "
                           "CASE WHEN i % 4 = 0 THEN 2.5 END, CASE WHEN i % 8 = 0 THEN 10 END FROM n"),
        ultimo);
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc) ") + numeri +
            QStringLiteral("SELECT i + 1, CASE WHEN i % 3 = 0 THEN 'CAR' ELSE 'VEND' END, :data FROM n"),
        {{QStringLiteral("ultimo"), Documenti - 1}, {QStringLiteral("data"), QDate(2024, 6, 1)}});
    for (int riga = 1; riga <= RighePerMovimento; ++riga)
        Sql::esegui(
            db,
            QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) ") + numeri +
                QStringLiteral("SELECT i + 1, %1, 'A' || CAST((i + %2) % 1000 AS VARCHAR(10)), 2, 20 FROM n")
                    .arg(riga)
                    .arg(7 * (riga - 1)),
            ultimo);
    t.conferma();
    // The stock rows without the movement's date and load mark, where this version has them: their
    // indexes, triggers and columns.
    if (Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("DataMov"))) {
        for (const char* i : {"ix_MAG_Rows_CodArt_DataMov", "ix_MAG_Rows_SenzaData",
                              "ix_MAG_Rows_CodArt_Fornitore", "ix_MAG_Rows_DaCompletare"})
            Sql::esegui(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(i)));
        if (m == Motore::SQLite) {
            for (const char* t : {"tr_MAG_Rows_DataMov", "tr_MAG_Head_DataMov_Nuova", "tr_MAG_Head_DataMov"})
                Sql::esegui(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(t)));
        } else {
            Sql::esegui(db, QStringLiteral("DROP TRIGGER IF EXISTS tr_MAG_Rows_DataMov ON MAG_Rows"));
            Sql::esegui(db, QStringLiteral("DROP TRIGGER IF EXISTS tr_MAG_Head_DataMov ON MAG_Head"));
        }
        Sql::esegui(db, QStringLiteral("ALTER TABLE MAG_Rows DROP COLUMN DataMov"));
        if (Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("CaricoFornitore")))
            Sql::esegui(db, QStringLiteral("ALTER TABLE MAG_Rows DROP COLUMN CaricoFornitore"));
    }
    // As the earlier version left it: no costs' code and rate, nor the registers' index on them.
    for (const char* piede : {"VEN_Footer", "ACQ_Footer"}) {
        Sql::esegui(db, QStringLiteral("DROP INDEX IF EXISTS ix_%1_Iva").arg(QLatin1String(piede)));
        Sql::esegui(db, QStringLiteral("DROP INDEX IF EXISTS ix_%1_SenzaIvaSpese").arg(QLatin1String(piede)));
        for (const char* colonna : {"CodIVASpese", "PercIVASpese"})
            Sql::esegui(db, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                                .arg(QLatin1String(piede), QLatin1String(colonna)));
    }
    AiutoBench::dopoGenerazione(db, m);
    return p;
}

using AiutoBench::mediana;

void BM_PrimoAccesso(benchmark::State& state, Motore m) {
    for (auto _ : state) {
        const ParametriConnessione p = creaVersionePrecedente(m);
        std::atomic<bool> fine{false};
        std::atomic<bool> pronta{false};
        std::vector<double> letture, salvataggi;
        std::thread altra([&] {
            ParametriConnessione a = p;
            a.postazione = QStringLiteral("vecchia");
            try {
                const QSqlDatabase db = Connessioni::apri(a);
                std::mt19937 caso(7);
                std::uniform_int_distribution<int> chiave(1, Documenti);
                QElapsedTimer t;
                pronta = true;
                while (!fine) {
                    const int k = chiave(caso);
                    t.start();
                    QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT * FROM VEN_Footer WHERE IDDoc = :k"),
                                              {{QStringLiteral("k"), k}});
                    q.next();
                    q.finish();
                    letture.push_back(t.nsecsElapsed() / 1e6);
                    // A save of the earlier version: the head, then the footer written again
                    // with the columns it knows.
                    t.start();
                    Transazione tr(a);
                    Sql::esegui(
                        db,
                        QStringLiteral("UPDATE VEN_Head SET TotDocumento = TotDocumento WHERE IDDoc = :k"),
                        {{QStringLiteral("k"), k}});
                    Sql::esegui(db, QStringLiteral("DELETE FROM VEN_Footer WHERE IDDoc = :k"),
                                {{QStringLiteral("k"), k}});
                    Sql::esegui(
                        db,
                        QStringLiteral(
                            "INSERT INTO VEN_Footer (IDDoc, CodIVA1, Imponibile1, Aliquota1, CodIVA2, "
                            "Imponibile2, Aliquota2) VALUES (:k, '22', 100, 22, '10', 50, 5)"),
                        {{QStringLiteral("k"), k}});
                    tr.conferma();
                    salvataggi.push_back(t.nsecsElapsed() / 1e6);
                    // A movement's rows read, then the movement saved again as that version does.
                    t.start();
                    QSqlQuery r = Sql::esegui(db, QStringLiteral("SELECT * FROM MAG_Rows WHERE IDMovMag = :k"),
                                              {{QStringLiteral("k"), k}});
                    while (r.next()) {
                    }
                    r.finish();
                    letture.push_back(t.nsecsElapsed() / 1e6);
                    t.start();
                    Transazione tm(a);
                    Sql::esegui(db, QStringLiteral("UPDATE MAG_Head SET DataDoc = DataDoc WHERE IDMovMag = :k"),
                                {{QStringLiteral("k"), k}});
                    Sql::esegui(db, QStringLiteral("DELETE FROM MAG_Rows WHERE IDMovMag = :k"),
                                {{QStringLiteral("k"), k}});
                    Sql::esegui(db,
                                QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) "
                                               "VALUES (:k, 1, 'A1', 2, 20), (:j, 2, 'A2', 2, 20)"),
                                {{QStringLiteral("k"), k}, {QStringLiteral("j"), k}});
                    tm.conferma();
                    salvataggi.push_back(t.nsecsElapsed() / 1e6);
                    // A busy office, not a loop: a few saves a second.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
                pronta = true;
            }
            Connessioni::chiudi(a);
        });
        while (!pronta)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Rows still to fill, counted on a connection of its own between two logins.
        ParametriConnessione c = p;
        c.postazione = QStringLiteral("conta");
        const auto restano = [&c] {
            const QSqlDatabase db = Connessioni::apri(c);
            qlonglong n = 0;
            if (Dialetto::haColonna(db, QStringLiteral("VEN_Footer"), QStringLiteral("CodIVASpese"))) {
                QSqlQuery q = Sql::esegui(
                    db, QStringLiteral(
                            "SELECT COUNT(*) FROM VEN_Footer WHERE CodIVASpese IS NULL AND PercIVASpese "
                            "IS NULL AND COALESCE(SpeseIncasso, 0) + COALESCE(SpeseSped, 0) <> 0"));
                n += q.next() ? q.value(0).toLongLong() : 0;
            }
            // The rows not worked out yet: without the load mark where the build has it, else
            // without the date.
            const QString vuota =
                Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("CaricoFornitore"))
                    ? QStringLiteral("CaricoFornitore IS NULL")
                    : QStringLiteral("DataMov IS NULL");
            if (Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("DataMov"))) {
                QSqlQuery r =
                    Sql::esegui(db, QStringLiteral("SELECT COUNT(*) FROM MAG_Rows WHERE %1").arg(vuota));
                n += r.next() ? r.value(0).toLongLong() : 0;
            }
            return n;
        };
        const char* motore = m == Motore::SQLite ? "SQLite" : "PostgreSQL";
        std::vector<double> accessi;
        qlonglong rimaste = -1;
        QElapsedTimer t;
        do {
            t.start();
            CreazioneDatabase::aggiorna(p);
            accessi.push_back(t.nsecsElapsed() / 1e9);
            rimaste = restano();
            std::printf("%s login %zu: %.2f s, rows left %lld\n", motore, accessi.size(), accessi.back(),
                        rimaste);
            std::fflush(stdout);
        } while (rimaste > 0 && int(accessi.size()) < AccessiMassimi);
        // The next login: once everything is filled, a login of every day after.
        t.start();
        CreazioneDatabase::aggiorna(p);
        const double dopo = t.nsecsElapsed() / 1e6;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fine = true;
        altra.join();
        state.SetIterationTime(accessi.front());
        state.counters["accesso_1_s"] = accessi.front();
        state.counters["accesso_2_s"] = accessi.size() > 1 ? accessi[1] : 0;
        state.counters["accessi_poi_max_s"] =
            accessi.size() > 1 ? *std::max_element(accessi.begin() + 1, accessi.end()) : 0;
        state.counters["accessi"] = double(accessi.size());
        state.counters["righe_vuote_alla_fine"] = double(rimaste);
        state.counters["lettura_max_ms"] =
            letture.empty() ? 0 : *std::max_element(letture.begin(), letture.end());
        state.counters["lettura_mediana_ms"] = mediana(letture);
        state.counters["salva_max_ms"] =
            salvataggi.empty() ? 0 : *std::max_element(salvataggi.begin(), salvataggi.end());
        state.counters["salva_mediana_ms"] = mediana(salvataggi);
        state.counters["accesso_dopo_ms"] = dopo;
        Connessioni::chiudiTutte();
        AiutoBench::eliminaDatabase({{m, p}});
    }
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    for (int i = 1; i < argc;) {
        const struct {
            const char* nome;
            int* valore;
            int minimo;
        } opzioni[] = {{"--documenti=", &Documenti, 100},
                       {"--righe=", &RighePerMovimento, 1},
                       {"--accessi=", &AccessiMassimi, 1}};
        bool presa = false;
        for (const auto& o : opzioni)
            if (std::strncmp(argv[i], o.nome, std::strlen(o.nome)) == 0) {
                *o.valore = std::max(o.minimo, std::atoi(argv[i] + std::strlen(o.nome)));
                presa = true;
            }
        if (!presa) {
            ++i;
            continue;
        }
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
    }
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    benchmark::Initialize(&argc, argv);
    for (const auto& [m, nome] : AiutoBench::motori())
        benchmark::RegisterBenchmark((std::string("PrimoAccesso/") + nome).c_str(), BM_PrimoAccesso, m)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
