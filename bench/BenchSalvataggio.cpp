// Saving an invoice of 500 rows with its postings (head, footer and VAT breakdown, number,
// stock movement, journal entry, instalments), rows written in the same transaction as the
// window does, beside the engine's raw cost of inserting the same 500 rows in one transaction.
// The bar is 3 times the raw cost. Engines: SQLite always; PostgreSQL when QUINTARIS_TEST_PG
// names a server ("host:port", user from QUINTARIS_TEST_PG_USER), as for the tests.

#include "AiutoBench.h"
#include "CreazioneDatabase.h"
#include "DatiDocumento.h"
#include "Impostazioni.h"
#include "QN7Form.h"
#include "SalvataggioDocumento.h"
#include "Sql.h"
#include "Transazione.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Per engine, main builds one database seeded with a customer, a three-instalment payment term,
// two VAT codes, three items and a numbering row, then registers two manually timed benchmarks on
// it. Both take document IDs from the same g_prossimoId counter, so every iteration of either
// writes rows under a fresh IDDoc and rows accumulate across both runs. BM_RigheGrezze stores its
// mean milliseconds in g_grezzoMs and BM_SalvaFattura stores its own in g_salvataggioMs. After the
// runs, main divides the two means and returns 1 if any engine exceeds VolteAmmesse.
constexpr int Righe = 500;
constexpr double VolteAmmesse = 3.0;

std::map<Motore, ParametriConnessione> g_database;
std::map<Motore, double> g_grezzoMs, g_salvataggioMs;
// The next IDDoc per engine, shared by both benchmarks; it only grows, so no two iterations write
// the same document.
std::map<Motore, int> g_prossimoId;

ParametriConnessione creaDatabase(Motore m) {
    // The name carries the process id and the engine number, so the two engines and concurrent
    // runs never share a database.
    ParametriConnessione p = AiutoBench::parametri(
        m, QStringLiteral("bench_salva_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
    CreazioneDatabase::crea(p);
    QSqlDatabase db = Connessioni::apri(p);
    Transazione t(p);
    for (const char* s :
         {"INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (1, 'Cliente', 1)",
          "INSERT INTO TAB_AnagClienti (IDAnagrafica, CodPagamento, GGFissoScadenza) VALUES (1, 'RB3', 10)",
          "INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, NrRate, TipoGestioneIva) VALUES ('RB3', 3, 1)",
          "INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, IDTipologiaPagamento) "
          "VALUES ('RB3', 1, 30, 1, 4)",
          "INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, IDTipologiaPagamento) "
          "VALUES ('RB3', 2, 60, 1, 4)",
          "INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, IDTipologiaPagamento) "
          "VALUES ('RB3', 3, 90, 1, 4)",
          "INSERT INTO TAB_IVA (CodIVA, PercIVA) VALUES ('22', 22)",
          "INSERT INTO TAB_IVA (CodIVA, PercIVA) VALUES ('10', 10)",
          "UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'",
          "INSERT INTO TAB_BancheAzienda (IDBanca, BancaDefault) VALUES (1, 1)",
          "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, NoMovMag) VALUES ('ART1', 1, 0)",
          "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, NoMovMag) VALUES ('ART2', 1, 0)",
          "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, NoMovMag) VALUES ('SERV', 2, 0)",
          "INSERT INTO TAB_Numerazioni (Anno, \"4_FattureEmesse\") VALUES (2026, 0)"})
        Sql::esegui(db, QString::fromLatin1(s));
    t.conferma();
    return p;
}

// The 500 rows of invoice `id` through one prepared statement, as a batch writes them: items in
// two VAT codes, services, a text row every 25.
void scriviRighe(const QSqlDatabase& db, int id) {
    QSqlQuery q(db);
    // A single prepared statement is reused for all 500 rows; only the bound values change from
    // row to row.
    q.prepare(QStringLiteral(
        "INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, ValoreUnitario, "
        "PercSconto1, PercSconto2, CodIVA, CodConto, Imponibile, Imposta, Totale, FattoreConversione, LinkDocHead, "
        "LinkDocRow) VALUES (:id, :nr, :tipo, :art, :descr, 'PZ', :qta, :prezzo, 0, 0, :iva, '1.001', :imp, :imposta, "
        ":tot, 1, 0, 0)"));
    for (int nr = 1; nr <= Righe; ++nr) {
        const bool testo = nr % 25 == 0;
        // Worked rows: nr 25 is a text row (tipo 3, no item, quantity and price 0, no VAT code).
        // nr 3 is a SERV service at 22% with qta 1+3%7=4, imp 42 and iva round(924)/100=9.24. nr 4
        // is ART2 at 10% with qta 5, imp 52.5 and iva 5.25.
        const int tipo = testo ? 3 : (nr % 3 == 0 ? 2 : 1);
        const QString art = testo ? QString() : (tipo == 2 ? QStringLiteral("SERV") : (nr % 2 ? "ART1" : "ART2"));
        const double aliquota = nr % 2 ? 22 : 10;
        const double qta = testo ? 0 : 1 + nr % 7, prezzo = testo ? 0 : 10.5;
        const double imp = qta * prezzo, iva = std::round(imp * aliquota) / 100.0;
        q.bindValue(QStringLiteral(":id"), id);
        q.bindValue(QStringLiteral(":nr"), nr);
        q.bindValue(QStringLiteral(":tipo"), tipo);
        // A row without an item gets an empty string bound, not a null value.
        q.bindValue(QStringLiteral(":art"), art.isNull() ? QStringLiteral("") : art);
        q.bindValue(QStringLiteral(":descr"), QStringLiteral("Riga %1").arg(nr));
        q.bindValue(QStringLiteral(":qta"), qta);
        q.bindValue(QStringLiteral(":prezzo"), prezzo);
        q.bindValue(QStringLiteral(":iva"), testo ? QString(QStringLiteral("")) : QString::number(aliquota, 'f', 0));
        q.bindValue(QStringLiteral(":imp"), imp);
        q.bindValue(QStringLiteral(":imposta"), testo ? 0.0 : iva);
        q.bindValue(QStringLiteral(":tot"), imp + (testo ? 0.0 : iva));
        // A failed row goes through Sql::lancia with the driver's error instead of being skipped.
        if (!q.exec())
            Sql::lancia(q.lastError());
    }
}

// The engine alone: the rows in one transaction.
void BM_RigheGrezze(benchmark::State& state, Motore m) {
    const ParametriConnessione& p = g_database.at(m);
    QSqlDatabase db = Connessioni::apri(p);
    QElapsedTimer t;
    double totale = 0;
    for (auto _ : state) {
        const int id = g_prossimoId[m]++;
        // The timer starts before the transaction opens, so its begin and commit are timed with
        // the rows.
        t.start();
        Transazione tr(p);
        scriviRighe(db, id);
        tr.conferma();
        // nsecsElapsed is converted to milliseconds for the mean; SetIterationTime expects
        // seconds, hence the further division by 1000.
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_grezzoMs[m] = totale / double(state.iterations());
}

// A new invoice saved as the window saves it: its reserved head, then in one transaction the
// rows and the save with every posting.
void BM_SalvaFattura(benchmark::State& state, Motore m) {
    const ParametriConnessione& p = g_database.at(m);
    QSqlDatabase db = Connessioni::apri(p);
    QN7Form form;
    form.impostaParametri(p);
    // The posting rules are built once, outside the loop, and every iteration reuses them.
    RegoleRegistrazione regole;
    regole.tipoDocumento = 4;
    regole.serieNumerazione = QStringLiteral("4_FattureEmesse");
    regole.causaleMagazzino = QStringLiteral("VEND");
    regole.ultimaModificaMagazzino = true;
    regole.quantitaInUnitaBase = true;
    regole.tipoDocumentoGiaMovimentato = 3;
    regole.causalePrimaNota = QStringLiteral("FE");
    regole.contoPrimaNota = QStringLiteral("1.001");
    regole.tipoAnagraficaScadenze = 1;
    QElapsedTimer t;
    double totale = 0;
    for (auto _ : state) {
        const int id = g_prossimoId[m]++;
        // The head row is inserted before t.start(), so reserving it stays outside the timed part,
        // as the window reserves it first.
        Sql::esegui(db, QStringLiteral("INSERT INTO VEN_Head (IDDoc) VALUES (:id)"), {{QStringLiteral("id"), id}});
        DocumentoDaSalvare d;
        d.testa.idDoc = id;
        d.testa.idAnagrafica = 1;
        d.testa.dataDocumento = QDate(2026, 1, 20);
        d.testa.codPagamento = QStringLiteral("RB3");
        d.testa.codDep = QStringLiteral("SEDE");
        // These totals are fixed values, not computed from the rows written by scriviRighe.
        d.testa.totImponibile = 10000;
        d.testa.totImpostaMostrata = 1600;
        d.testa.totDocumentoMostrato = 11600;
        d.testa.totDaPagare = 11600;
        d.piede.speseIncasso = 3;
        t.start();
        Transazione tr(p);
        scriviRighe(db, id);
        // DoNotOptimize keeps the save's result in use, so the call cannot be dropped.
        benchmark::DoNotOptimize(SalvataggioDocumento::salva(form, d, regole));
        tr.conferma();
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_salvataggioMs[m] = totale / double(state.iterations());
    // The ratio counter is set only once the raw benchmark of this engine has stored a positive
    // mean.
    if (g_grezzoMs[m] > 0)
        state.counters["volte"] = g_salvataggioMs[m] / g_grezzoMs[m];
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QCoreApplication app(argc, argv);
    // A temporary folder serves as the program folder, so the settings and files the run writes
    // live there and are removed when main returns.
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    // Initialize takes the benchmark library's own flags out of argv before any benchmark is
    // registered.
    benchmark::Initialize(&argc, argv);

    const auto motori = AiutoBench::motori();
    for (const auto& [m, nome] : motori) {
        // The database is created and its ID counter set to 1 before registration, so both
        // benchmarks find them in place when they run.
        g_database[m] = creaDatabase(m);
        g_prossimoId[m] = 1;
        benchmark::RegisterBenchmark((std::string("Righe_grezze_500/") + nome).c_str(), BM_RigheGrezze, m)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Salva_fattura_500_righe/") + nome).c_str(), BM_SalvaFattura, m)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    // Benchmarks run in registration order, so for each engine the raw rows run before the save,
    // which needs the raw mean for its counter.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int esito = 0;
    for (const auto& [m, nome] : motori) {
        // An engine whose two means were not both stored (for example, one filtered out) is left
        // out of the verdict.
        if (!g_grezzoMs.count(m) || !g_salvataggioMs.count(m))
            continue;
        const double volte = g_salvataggioMs[m] / g_grezzoMs[m];
        const bool entro = volte <= VolteAmmesse;
        std::printf("%s: righe grezze %.2f ms; salvataggio con registrazioni %.2f ms = %.1f volte (massimo %.0f): %s\n",
                    nome, g_grezzoMs[m], g_salvataggioMs[m], volte, VolteAmmesse, entro ? "OK" : "TROPPO LENTO");
        if (!entro)
            esito = 1;
    }
    // All connections are closed before the databases are removed.
    Connessioni::chiudiTutte();
    AiutoBench::eliminaDatabase(g_database);
    return esito;
}
