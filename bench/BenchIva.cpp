// The VAT summary and the sales VAT register over a generated company: 10,000 sales documents
// in 2023 and 50,000 in 2024 (invoices, accompanying invoices and credit notes, footers with up
// to three VAT codes) and 10,000 purchase documents in 2024. Bars, per engine:
// - the sums of a quarter through the real window (RiepilogoIva, choosing the period) at most
//   2 times the two hand-written sum queries;
// - the rows the year's register reads (the report's statements and their filling) at most 3
//   times the hand-written queries that read the same documents and VAT slots;
// - the PDF of the whole year's register: its time at 50,000 documents at most 5.5 times its
//   time at 10,000 (each page costs the same however long the register); each large run sits
//   between two small ones and is compared with their mean, twice, and the lower ratio counts.
// The hand-written queries are prepared once, as a careful program keeps them. Also shown: the
// register's own statements run by hand, to tell the database's share of the second bar from
// the report layer's, and June's register beside its hand-written reading. "--scala=0.2" runs
// on a fifth of every size.
// Engines: SQLite always; PostgreSQL when QUINTARIS_TEST_PG names a server ("host:port", user
// from QUINTARIS_TEST_PG_USER), as for the tests.

#include "AiutoBench.h"
#include "CreazioneDatabase.h"
#include "DocumentoReport.h"
#include "Impostazioni.h"
#include "ModelloReport.h"
#include "QN7Form.h"
#include "RiepilogoIva.h"
#include "FormulaSelezione.h"
#include "Sql.h"
#include "Transazione.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// The sizes above; "--scala=0.2" runs on a fifth of each (the bars are ratios).
int Vendite2023 = 10000;
int Vendite2024 = 50000;
int Acquisti = 10000;

std::map<Motore, ParametriConnessione> g_database;
std::map<std::pair<std::string, Motore>, double> g_ms;
// The PDF runs of each engine in the order they ran: the year and the time.
std::map<Motore, std::vector<std::pair<int, double>>> g_pdf;

ParametriConnessione crea(Motore m, const QString& nome) {
    ParametriConnessione p = AiutoBench::parametri(m, nome);
    CreazioneDatabase::crea(p);
    QSqlDatabase db = Connessioni::apri(p);
    const auto giorno = [m](const char* inizio, const char* giorni) {
        return m == Motore::SQLite ? QStringLiteral("date('%1', '+' || (%2) || ' days')").arg(QLatin1String(inizio), QLatin1String(giorni))
                                   : QStringLiteral("DATE '%1' + CAST(%2 AS INTEGER)").arg(QLatin1String(inizio), QLatin1String(giorni));
    };
    const QString numeri = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT CAST(0 AS BIGINT) UNION ALL SELECT i + 1 FROM n "
                                          "WHERE i < :ultimo) ");
    // Slot amounts of document i: 22 % on 100..149, 10 % on 50 for two in three, 4 % on 20 for one in three.
    const QString imp1 = QStringLiteral("(100 + i % 50)");
    const QString imp2 = QStringLiteral("(CASE WHEN i % 3 > 0 THEN 50 ELSE 0 END)");
    const QString imp3 = QStringLiteral("(CASE WHEN i % 3 = 2 THEN 20 ELSE 0 END)");
    const QString iva = QStringLiteral("ROUND(%1 * 0.22 + %2 * 0.10 + %3 * 0.04, 2)").arg(imp1, imp2, imp3);
    const QString imponibile = QStringLiteral("(%1 + %2 + %3)").arg(imp1, imp2, imp3);
    const auto ultimo = [](int quanti) { return Parametri{{QStringLiteral("ultimo"), quanti - 1}}; };
    Transazione t(p);
    Sql::esegui(db, QStringLiteral("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, Cliente, Fornitore) ") +
                        numeri + QStringLiteral("SELECT i + 1, 'Parte ' || i, '0123456789' || (i % 10), 1, 1 FROM n"),
                ultimo(100));
    for (const char* codice : {"22", "10", "4"})
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) SELECT :c, 'IVA ' || :c, 0 "
                                   "WHERE NOT EXISTS (SELECT 1 FROM TAB_IVA WHERE CodIVA = :c)"),
                    {{QStringLiteral("c"), QString::fromLatin1(codice)}});
    Sql::esegui(db, QStringLiteral("DELETE FROM SCAD_ParametriIVA"));
    Sql::esegui(db, QStringLiteral("INSERT INTO SCAD_ParametriIVA (IVATrimestrale) VALUES (1)"));
    // Sales: the first 10,000 in 2023, the rest in 2024; one in ten a credit note, two an
    // accompanying invoice.
    const QString data = QStringLiteral("CASE WHEN i < %1 THEN %2 ELSE %3 END")
                             .arg(Vendite2023)
                             .arg(giorno("2023-01-01", "i % 365"), giorno("2024-01-01", "i % 366"));
    const QString tipo = QStringLiteral("CASE i % 10 WHEN 0 THEN 5 WHEN 1 THEN 22 WHEN 2 THEN 22 ELSE 4 END");
    Sql::esegui(db,
                QStringLiteral("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, DataDocumento, "
                               "TotImponibile, TotImposta, TotDocumento) ") +
                    numeri +
                    QStringLiteral("SELECT i + 1, %1, 1 + i % 100, CAST(100000 + i AS VARCHAR(10)), %2, %3, "
                                   "CASE WHEN i % 10 = 0 THEN -%4 ELSE %4 END, %3 + %4 FROM n")
                        .arg(tipo, data, imponibile, iva),
                ultimo(Vendite2023 + Vendite2024));
    Sql::esegui(db,
                QStringLiteral("INSERT INTO VEN_Footer (IDDoc, CodIVA1, Imponibile1, Aliquota1, CodIVA2, Imponibile2, "
                               "Aliquota2, CodIVA3, Imponibile3, Aliquota3) ") +
                    numeri +
                    QStringLiteral("SELECT i + 1, '22', %1, ROUND(%1 * 0.22, 2), CASE WHEN i % 3 > 0 THEN '10' END, "
                                   "CASE WHEN i % 3 > 0 THEN %2 END, CASE WHEN i % 3 > 0 THEN ROUND(%2 * 0.10, 2) END, "
                                   "CASE WHEN i % 3 = 2 THEN '4' END, CASE WHEN i % 3 = 2 THEN %3 END, "
                                   "CASE WHEN i % 3 = 2 THEN ROUND(%3 * 0.04, 2) END FROM n")
                        .arg(imp1, imp2, imp3),
                ultimo(Vendite2023 + Vendite2024));
    Sql::esegui(db,
                QStringLiteral("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, DataDocumento, "
                               "TotImponibile, TotImposta, TotDocumento) ") +
                    numeri +
                    QStringLiteral("SELECT i + 1, CASE WHEN i % 10 = 0 THEN 25 ELSE 13 END, 1 + i % 100, 'F' || i, %1, "
                                   "%2, CASE WHEN i % 10 = 0 THEN -%3 ELSE %3 END, %2 + %3 FROM n")
                        .arg(giorno("2024-01-01", "i % 366"), imponibile, iva),
                ultimo(Acquisti));
    Sql::esegui(db,
                QStringLiteral("INSERT INTO ACQ_Footer (IDDoc, CodIVA1, Imponibile1, Aliquota1) ") + numeri +
                    QStringLiteral("SELECT i + 1, '22', CASE WHEN i % 10 = 0 THEN NULL ELSE %1 END, "
                                   "CASE WHEN i % 10 = 0 THEN NULL ELSE %2 END FROM n")
                        .arg(imponibile, iva),
                ultimo(Acquisti));
    t.conferma();
    return p;
}

QString formula(int anno) {
    return RiepilogoIva::registro(false, {QDate(anno, 1, 1), QDate(anno, 12, 31)}).formula;
}

// The register's period: the year 2024, or one of its months (1 to 12).
struct Periodo {
    QDate dal, al;
    QString formula;
};
Periodo periodo(int mese) {
    const QDate dal(2024, mese ? mese : 1, 1);
    const QDate al = mese ? dal.addMonths(1).addDays(-1) : QDate(2024, 12, 31);
    return {dal, al, RiepilogoIva::registro(false, {dal, al}).formula};
}

ModelloReport registro() {
    return ModelloReport::carica(QStringLiteral(QG_RUNTIME_DIR "/Rpt/Contabilita/RegVendite.rpt"));
}

void leggiTutto(QSqlQuery& q) {
    while (q.next())
        benchmark::DoNotOptimize(q.value(0));
    q.finish();
}

void BM_Somme(benchmark::State& state, Motore m, bool finestra) {
    const ParametriConnessione& p = g_database.at(m);
    // The hand-written statements as a careful program keeps them: prepared once.
    AiutoBench::IstruzioniAMano mano(Connessioni::apri(p));
    QN7Form form;
    form.impostaParametri(p);
    RiepilogoIva f(form);
    const RiepilogoIva::Periodo q2{QDate(2024, 4, 1), QDate(2024, 6, 30)};
    const Parametri date{{QStringLiteral("Dal"), q2.dal}, {QStringLiteral("Al"), q2.al}};
    QElapsedTimer t;
    double totale = 0;
    for (auto _ : state) {
        t.start();
        if (finestra) {
            f.Combo1->setCurrentIndex(1);
            emit f.Combo1->activated(1);
        } else {
            leggiTutto(mano.esegui(QStringLiteral("SELECT SUM(TotImposta) FROM VEN_Head WHERE DataDocumento >= :Dal "
                                                      "AND DataDocumento <= :Al AND TipoDocumento IN (4, 5, 22)"), date));
            leggiTutto(mano.esegui(QStringLiteral("SELECT SUM(TotImposta) FROM ACQ_Head WHERE DataDocumento >= :Dal "
                                                      "AND DataDocumento <= :Al AND TipoDocumento IN (13, 25)"), date));
        }
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_ms[{finestra ? "Somme/finestra" : "Somme/a_mano", m}] = totale / double(state.iterations());
}

// The statements the register runs (its rows with their VAT slots, any linked list, its summary
// per code) run and read by hand: what the report layer adds to them. Its totals are plain sums,
// which the report adds up from the rows read, so they run no statement.
void istruzioniDelRegistro(const QSqlDatabase& db, const ModelloReport& modello, const QString& formula) {
    const FormulaSelezione::Condizione c = DocumentoReport::istruzione(modello, formula);
    const FormulaSelezione::Condizione filtro = FormulaSelezione::traduci(formula, modello.campiFormula());
    QVector<FormulaSelezione::Condizione> istruzioni{c};
    for (const auto& e : modello.elenchi)
        istruzioni << DocumentoReport::conFiltro(e.query, filtro);
    for (const auto& q : modello.queryNominate)
        istruzioni << DocumentoReport::conFiltro(q.query, filtro);
    for (const auto& i : std::as_const(istruzioni)) {
        QSqlQuery q = Sql::esegui(db, i.sql, i.parametri);
        const int colonne = q.record().count();
        while (q.next())
            for (int k = 0; k < colonne; ++k)
                benchmark::DoNotOptimize(q.value(k));
    }
}

void BM_Registro(benchmark::State& state, Motore m, int modo, int mese) {
    const bool report = modo == 1;
    const ParametriConnessione& p = g_database.at(m);
    QSqlDatabase db = Connessioni::apri(p);
    AiutoBench::IstruzioniAMano mano(db);
    QN7Form form;
    form.impostaParametri(p);
    const ModelloReport modello = registro();
    const Periodo per = periodo(mese);
    const Parametri anno{{QStringLiteral("Dal"), per.dal}, {QStringLiteral("Al"), per.al}};
    QElapsedTimer t;
    double totale = 0;
    for (auto _ : state) {
        t.start();
        if (report) {
            DocumentoReport d = DocumentoReport::prepara(form, modello, per.formula, {QStringLiteral("Registro IVA vendite"), {}, {}});
            benchmark::DoNotOptimize(d.numeroRighe());
        } else if (modo == 2) {
            istruzioniDelRegistro(db, modello, per.formula);
        } else {
            leggiTutto(mano.esegui(QStringLiteral("SELECT h.IDDoc, h.DataDocumento, h.NumeroDocumento, h.TipoDocumento, "
                                                      "a.RagioneSociale, a.PartitaIva, h.TotImponibile, h.TotImposta, "
                                                      "h.TotDocumento FROM VEN_Head h LEFT JOIN TAB_Anagrafiche a ON "
                                                      "a.IDAnagrafica = h.IDAnagrafica WHERE h.TipoDocumento IN (4, 5, 22) "
                                                      "AND h.DataDocumento >= :Dal AND h.DataDocumento <= :Al "
                                                      "ORDER BY h.DataDocumento, h.NumeroDocumento, h.IDDoc"), anno));
            // The same content the register prints: all five VAT slots of each footer with the
            // codes' descriptions, and the summary per code summed here from those slots.
            QHash<QString, QString> descrizioni;
            for (QSqlQuery& q = mano.esegui(QStringLiteral("SELECT CodIVA, Descrizione FROM TAB_IVA")); q.next();)
                descrizioni.insert(q.value(0).toString(), q.value(1).toString());
            QMap<QString, std::pair<double, double>> perCodice;
            QSqlQuery& q = mano.esegui(QStringLiteral("SELECT f.IDDoc, h.TipoDocumento, f.CodIVA1, f.Imponibile1, f.Aliquota1, "
                                                         "f.CodIVA2, f.Imponibile2, f.Aliquota2, f.CodIVA3, f.Imponibile3, "
                                                         "f.Aliquota3, f.CodIVA4, f.Imponibile4, f.Aliquota4, f.CodIVA5, "
                                                         "f.Imponibile5, f.Aliquota5 FROM VEN_Footer f INNER JOIN VEN_Head h "
                                                         "ON h.IDDoc = f.IDDoc WHERE h.TipoDocumento IN (4, 5, 22) AND "
                                                         "h.DataDocumento >= :Dal AND h.DataDocumento <= :Al"), anno);
            while (q.next()) {
                const double segno = q.value(1).toInt() == 5 ? -1 : 1;
                for (int n = 0; n < 5; ++n) {
                    const QString codice = q.value(2 + 3 * n).toString();
                    if (codice.isEmpty())
                        continue;
                    benchmark::DoNotOptimize(descrizioni.value(codice));
                    auto& somma = perCodice[codice];
                    somma.first += segno * q.value(3 + 3 * n).toDouble();
                    somma.second += segno * q.value(4 + 3 * n).toDouble();
                }
            }
            q.finish();
            benchmark::DoNotOptimize(perCodice.size());
        }
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const std::string nome = mese ? "Registro_mese/" : "Registro/";
    g_ms[{nome + (modo == 1 ? "report" : modo == 2 ? "istruzioni" : "a_mano"), m}] = totale / double(state.iterations());
}

void BM_Pdf(benchmark::State& state, Motore m, int anno) {
    QN7Form form;
    form.impostaParametri(g_database.at(m));
    const ModelloReport modello = registro();
    QElapsedTimer t;
    double totale = 0;
    for (auto _ : state) {
        t.start();
        DocumentoReport d = DocumentoReport::prepara(form, modello, formula(anno), {QStringLiteral("Registro IVA vendite"), {}, {}});
        benchmark::DoNotOptimize(d.pdf().size());
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_pdf[m].emplace_back(anno, totale / double(state.iterations()));
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--scala=", 8) == 0) {
            const double scala = std::atof(argv[i] + 8);
            if (scala > 0) {
                Vendite2023 = std::max(1, int(Vendite2023 * scala));
                Vendite2024 = std::max(1, int(Vendite2024 * scala));
                Acquisti = std::max(1, int(Acquisti * scala));
            }
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    SelezioneStampa::impostaOggi({2024, 12, 31});
    benchmark::Initialize(&argc, argv);

    const auto motori = AiutoBench::motori();
    for (const auto& [m, nome] : motori) {
        QElapsedTimer t;
        t.start();
        g_database[m] = crea(m, QStringLiteral("bench_iva_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
        std::printf("%s: azienda generata in %.1f s\n", nome, t.elapsed() / 1000.0);
        const std::string n = nome;
        for (const bool finestra : {false, true})
            benchmark::RegisterBenchmark(("Somme/" + std::string(finestra ? "finestra/" : "a_mano/") + n).c_str(), BM_Somme, m,
                                         finestra)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        // The year's register, then June's.
        for (const int mese : {0, 6})
            for (const int modo : {0, 2, 1})
                benchmark::RegisterBenchmark(
                    ((mese ? "Registro_mese/" : "Registro/") +
                     std::string(modo == 1 ? "report/" : modo == 2 ? "istruzioni/" : "a_mano/") + n)
                        .c_str(),
                    BM_Registro, m, modo, mese)
                    ->UseManualTime()
                    // The same number of runs for the report and the readings it is compared with:
                    // left to itself the library runs the slow report once, cold, against the mean
                    // of several runs of the quick reading.
                    ->Iterations(mese ? 20 : 5)
                    ->Unit(benchmark::kMillisecond);
        // Each large run between two small ones, twice: the large one is compared with the mean
        // of the two around it, so a load that grows or falls on a shared machine weighs on both
        // sides; the lower of the two ratios counts.
        int turno = 0;
        for (const int anno : {2023, 2024, 2023, 2024, 2023})
            benchmark::RegisterBenchmark(("Pdf/" + std::to_string(anno == 2023 ? Vendite2023 : Vendite2024) + "/" +
                                          n + "/" + std::to_string(++turno))
                                             .c_str(),
                                         BM_Pdf, m, anno)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Each large PDF against the mean of the small ones run just before and after it.
    for (const auto& [m, nome] : motori) {
        const auto& corse = g_pdf[m];
        double migliore = 0;
        for (std::size_t i = 0; i < corse.size(); ++i) {
            if (corse[i].first != 2024)
                continue;
            double piccoli = 0;
            int quanti = 0;
            for (const std::size_t j : {i - 1, i + 1})
                if (j < corse.size() && corse[j].first == 2023) {
                    piccoli += corse[j].second;
                    ++quanti;
                }
            if (quanti == 0)
                continue;
            piccoli /= quanti;
            const double volte = corse[i].second / piccoli;
            std::printf("%s PDF del registro, %zu: %.3f ms contro %.3f ms (media dei piccoli intorno) = %.2f volte\n",
                        nome, i + 1, corse[i].second, piccoli, volte);
            if (migliore == 0 || volte < migliore) {
                migliore = volte;
                g_ms[{"Pdf/piccolo", m}] = piccoli;
                g_ms[{"Pdf/grande", m}] = corse[i].second;
            }
        }
    }

    const struct {
        const char* nome;
        const char* base;
        const char* misura;
        double limite;
    } confronti[] = {
        {"Somme del trimestre (finestra / a mano)", "Somme/a_mano", "Somme/finestra", 2.0},
        {"Righe del registro dell'anno (report / a mano)", "Registro/a_mano", "Registro/report", 3.0},
        {"PDF del registro (5 volte i documenti)", "Pdf/piccolo", "Pdf/grande", 5.5},
    };
    // Not a bar: the register's own statements by hand, against the hand-written reading and
    // against the report, to tell the database's share from the report layer's; and June's
    // register against its hand-written reading.
    for (const auto& [m, nome] : motori)
        for (const std::string periodo : {"Registro", "Registro_mese"}) {
            const auto a = g_ms.find({periodo + "/a_mano", m});
            const auto i = g_ms.find({periodo + "/istruzioni", m});
            const auto r = g_ms.find({periodo + "/report", m});
            if (a != g_ms.end() && i != g_ms.end() && r != g_ms.end() && a->second > 0 && i->second > 0)
                std::printf("%s %s: istruzioni a mano %.3f ms = %.2f volte la lettura a mano; il report %.3f ms ne e' "
                            "%.2f volte, %.2f volte la lettura a mano\n",
                            nome, periodo == "Registro" ? "Registro dell'anno" : "Registro del mese", i->second,
                            i->second / a->second, r->second, r->second / i->second, r->second / a->second);
        }
    int esito = 0;
    for (const auto& [m, nome] : motori)
        for (const auto& c : confronti) {
            const auto base = g_ms.find({c.base, m});
            const auto misura = g_ms.find({c.misura, m});
            if (base == g_ms.end() || misura == g_ms.end() || base->second <= 0)
                continue;
            const double volte = misura->second / base->second;
            const bool entro = volte <= c.limite;
            std::printf("%s %s: %.3f ms contro %.3f ms = %.2f volte (massimo %.1f): %s\n", nome, c.nome, misura->second,
                        base->second, volte, c.limite, entro ? "OK" : "TROPPO LENTO");
            if (!entro)
                esito = 1;
        }
    Connessioni::chiudiTutte();
    AiutoBench::eliminaDatabase(g_database);
    return esito;
}
