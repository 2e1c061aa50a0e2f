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
// the report layer's, and June's register beside its hand-written reading.
// Not a bar either: June 2024's sales and purchase registers (their preparation, and their
// statements by hand) in a company of 10,000 and one of 200,000 documents, the month holding the
// same 500 documents (a quarter with collection or shipping costs) in both: a month's register
// costs the same however large the company. "--piani" then prints the engine's plan of each of
// their statements in the large company. Nor March 2024 in a company of 200,000 documents over ten
// years (some 1,360 sales in the month, a quarter with costs, one in sixteen of all saved before
// the footer kept their costs' code): the sales and purchase registers prepared, and the month's
// invoices on the invoice layout as "Operazioni differite" prints them, prepared and as one PDF; on
// PostgreSQL left at its defaults, where a statement the planner deems costly is compiled (JIT)
// first. "--scala=0.2" runs on a fifth of every size. Every generated document has its rows.
// Engines: SQLite always; PostgreSQL when QUINTARIS_TEST_PG names a server ("host:port", user
// from QUINTARIS_TEST_PG_USER), as for the tests.

#include "AiutoBench.h"
#include "CreazioneDatabase.h"
#include "DocumentoReport.h"
#include "FormulaSelezione.h"
#include "Impostazioni.h"
#include "IvaSpese.h"
#include "ModelloReport.h"
#include "QN7Form.h"
#include "RiepilogoIva.h"
#include "Sql.h"
#include "Transazione.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

namespace {

// The sizes above; "--scala=0.2" runs on a fifth of each (the bars are ratios).
int Vendite2023 = 10000;
int Vendite2024 = 50000;
int Acquisti = 10000;

std::map<Motore, ParametriConnessione> g_database;
std::map<std::pair<std::string, Motore>, double> g_ms;
// The PDF runs of each engine in the order they ran: the year and the time.
std::map<Motore, std::vector<std::pair<int, double>>> g_pdf;

QString giorno(Motore m, const QString& inizio, const QString& giorni) {
    return m == Motore::SQLite ? QStringLiteral("date('%1', '+' || (%2) || ' days')").arg(inizio, giorni)
                               : QStringLiteral("DATE '%1' + CAST(%2 AS INTEGER)").arg(inizio, giorni);
}

// What a generated company holds: `vendite` sales and `acquisti` purchase documents, dated by
// SQL over their ordinal i (from 0); with `spese`, one document in four carries collection
// costs and one in eight shipping costs too, at the code and rate the save stored, except one in
// sixteen, saved before the footer kept them (the parameters' code 22 then).
struct Composizione {
    int vendite;
    QString dataVendite;
    int acquisti;
    QString dataAcquisti;
    bool spese;
};

ParametriConnessione crea(Motore m, const QString& nome, const Composizione& c) {
    ParametriConnessione p = AiutoBench::parametri(m, nome);
    CreazioneDatabase::crea(p);
    QSqlDatabase db = Connessioni::apri(p);
    const QString numeri = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT CAST(0 AS BIGINT) UNION ALL SELECT i + 1 FROM n "
                                          "WHERE i < :ultimo) ");
    // Slot amounts of document i: 22 % on 100..149, 10 % on 50 for two in three, 4 % on 20 for one in three.
    const QString imp1 = QStringLiteral("(100 + i % 50)");
    const QString imp2 = QStringLiteral("(CASE WHEN i % 3 > 0 THEN 50 ELSE 0 END)");
    const QString imp3 = QStringLiteral("(CASE WHEN i % 3 = 2 THEN 20 ELSE 0 END)");
    const QString incasso = QStringLiteral("CASE WHEN i % 4 = 0 THEN 2.5 END");
    const QString sped = QStringLiteral("CASE WHEN i % 8 = 0 THEN 10 END");
    const QString spese = c.spese ? QStringLiteral("(COALESCE(%1, 0) + COALESCE(%2, 0))").arg(incasso, sped)
                                  : QStringLiteral("0");
    const QString iva = QStringLiteral("ROUND(%1 * 0.22 + %2 * 0.10 + %3 * 0.04 + %4 * 0.22, 2)")
                            .arg(imp1, imp2, imp3, spese);
    const QString imponibile = QStringLiteral("(%1 + %2 + %3 + %4)").arg(imp1, imp2, imp3, spese);
    // The costs' columns of a footer: the amounts, then the code and rate the save stored.
    const QString colonneSpese =
        c.spese ? QStringLiteral(", SpeseIncasso, SpeseSped, CodIVASpese, PercIVASpese") : QString();
    const QString valoriSpese =
        c.spese ? QStringLiteral(", %1, %2, CASE WHEN i % 4 = 0 AND i % 16 <> 0 THEN '22' END, "
                                 "CASE WHEN i % 4 = 0 AND i % 16 <> 0 THEN 22 END")
                      .arg(incasso, sped)
                : QString();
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
    if (c.spese) {
        Sql::esegui(db, QStringLiteral("UPDATE TAB_IVA SET PercIVA = 22 WHERE CodIVA = '22'"));
        Sql::esegui(db, QStringLiteral("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'"));
    }
    Sql::esegui(db, QStringLiteral("DELETE FROM SCAD_ParametriIVA"));
    Sql::esegui(db, QStringLiteral("INSERT INTO SCAD_ParametriIVA (IVATrimestrale) VALUES (1)"));
    // Sales: one in ten a credit note, two an accompanying invoice.
    const QString tipo = QStringLiteral("CASE i % 10 WHEN 0 THEN 5 WHEN 1 THEN 22 WHEN 2 THEN 22 ELSE 4 END");
    Sql::esegui(
        db,
        QStringLiteral(
            "INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, DataDocumento, "
            "TotImponibile, TotImposta, TotDocumento) ") +
            numeri +
            QStringLiteral("SELECT i + 1, %1, 1 + i % 100, CAST(100000 + i AS VARCHAR(10)), %2, %3, "
                           "CASE WHEN i % 10 = 0 THEN -%4 ELSE %4 END, %3 + %4 FROM n")
                .arg(tipo, c.dataVendite, imponibile, iva),
        ultimo(c.vendite));
    Sql::esegui(db,
                QStringLiteral(
                    "INSERT INTO VEN_Footer (IDDoc, CodIVA1, Imponibile1, Aliquota1, CodIVA2, Imponibile2, "
                    "Aliquota2, CodIVA3, Imponibile3, Aliquota3%1) ")
                        .arg(colonneSpese) +
                    numeri +
                    QStringLiteral(
                        "SELECT i + 1, '22', %1, ROUND(%1 * 0.22, 2), CASE WHEN i % 3 > 0 THEN '10' END, "
                        "CASE WHEN i % 3 > 0 THEN %2 END, CASE WHEN i % 3 > 0 THEN ROUND(%2 * 0.10, 2) END, "
                        "CASE WHEN i % 3 = 2 THEN '4' END, CASE WHEN i % 3 = 2 THEN %3 END, "
                        "CASE WHEN i % 3 = 2 THEN ROUND(%3 * 0.04, 2) END%4 FROM n")
                        .arg(imp1, imp2, imp3, valoriSpese),
                ultimo(c.vendite));
    Sql::esegui(
        db,
        QStringLiteral(
            "INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, DataDocumento, "
            "TotImponibile, TotImposta, TotDocumento) ") +
            numeri +
            QStringLiteral(
                "SELECT i + 1, CASE WHEN i % 10 = 0 THEN 25 ELSE 13 END, 1 + i % 100, 'F' || i, %1, "
                "%2, CASE WHEN i % 10 = 0 THEN -%3 ELSE %3 END, %2 + %3 FROM n")
                .arg(c.dataAcquisti, imponibile, iva),
        ultimo(c.acquisti));
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO ACQ_Footer (IDDoc, CodIVA1, Imponibile1, Aliquota1%1) ")
                .arg(colonneSpese) +
            numeri +
            QStringLiteral("SELECT i + 1, '22', CASE WHEN i % 10 = 0 THEN NULL ELSE %1 END, "
                           "CASE WHEN i % 10 = 0 THEN NULL ELSE %2 END%3 FROM n")
                .arg(QStringLiteral("(%1 + %2 + %3)").arg(imp1, imp2, imp3),
                     QStringLiteral("ROUND(%1 * 0.22 + %2 * 0.10 + %3 * 0.04, 2)").arg(imp1, imp2, imp3),
                     valoriSpese),
        ultimo(c.acquisti));
    // The rows of every document, one for each VAT code of its slots, as the save stored them: the
    // head's VAT less theirs is the costs' VAT.
    for (const auto& [famiglia, quanti] :
         {std::pair{QStringLiteral("VEN"), c.vendite}, std::pair{QStringLiteral("ACQ"), c.acquisti}}) {
        int riga = 0;
        for (const auto& [codice, importo, aliquota] :
             {std::tuple{QStringLiteral("22"), imp1, QStringLiteral("0.22")},
              std::tuple{QStringLiteral("10"), imp2, QStringLiteral("0.10")},
              std::tuple{QStringLiteral("4"), imp3, QStringLiteral("0.04")}})
            Sql::esegui(
                db,
                QStringLiteral("INSERT INTO %1_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, "
                               "Qta, ValoreUnitario, PercSconto1, PercSconto2, CodIVA, Imponibile, Imposta, "
                               "Totale) ")
                        .arg(famiglia) +
                    numeri +
                    QStringLiteral("SELECT i + 1, %1, 1, 'ART' || (i % 500), 'Articolo ' || (i % 500), "
                                   "'PZ', 1, %2, 0, 0, '%3', %2, ROUND(%2 * %4, 2), "
                                   "%2 + ROUND(%2 * %4, 2) FROM n WHERE %2 <> 0")
                        .arg(++riga)
                        .arg(importo, codice, aliquota),
                ultimo(quanti));
    }
    t.conferma();
    AiutoBench::dopoGenerazione(db, m);
    return p;
}

// The company of the year bars (sizes above, no costs), made at its first use.
const ParametriConnessione& azienda(Motore m) {
    auto it = g_database.find(m);
    if (it == g_database.end()) {
        QElapsedTimer t;
        t.start();
        const QString data = QStringLiteral("CASE WHEN i < %1 THEN %2 ELSE %3 END")
                                 .arg(Vendite2023)
                                 .arg(giorno(m, QStringLiteral("2023-01-01"), QStringLiteral("i % 365")),
                                      giorno(m, QStringLiteral("2024-01-01"), QStringLiteral("i % 366")));
        it =
            g_database
                .emplace(
                    m,
                    crea(
                        m,
                        QStringLiteral("bench_iva_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)),
                        {Vendite2023 + Vendite2024, data, Acquisti,
                         giorno(m, QStringLiteral("2024-01-01"), QStringLiteral("i % 366")), false}))
                .first;
        std::printf("%s: azienda generata in %.1f s\n", m == Motore::SQLite ? "SQLite" : "PostgreSQL",
                    t.elapsed() / 1000.0);
    }
    return it->second;
}

// The companies of the month's registers: `documenti` documents, four in five sales, of which a
// fixed set lies in June 2024 (MeseVendite sales, MeseAcquisti purchases, a quarter of them with
// costs) and the rest in the ten years before it; made at their first use.
int MeseVendite = 400;
int MeseAcquisti = 100;
std::map<std::pair<Motore, int>, ParametriConnessione> g_mese;

const ParametriConnessione& aziendaMese(Motore m, int documenti) {
    auto it = g_mese.find({m, documenti});
    if (it == g_mese.end()) {
        QElapsedTimer t;
        t.start();
        const auto data = [m](int nelMese) {
            return QStringLiteral("CASE WHEN i < %1 THEN %2 ELSE %3 END")
                .arg(nelMese)
                .arg(giorno(m, QStringLiteral("2024-06-01"), QStringLiteral("i % 30")),
                     giorno(m, QStringLiteral("2014-01-01"), QStringLiteral("i % 3800")));
        };
        const int acquisti = documenti / 5;
        it = g_mese
                 .emplace(std::pair{m, documenti},
                          crea(m,
                               QStringLiteral("bench_iva_%1_%2_%3")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(int(m))
                                   .arg(documenti),
                               {documenti - acquisti, data(MeseVendite), acquisti, data(MeseAcquisti), true}))
                 .first;
        std::printf("%s: azienda di %d documenti generata in %.1f s\n",
                    m == Motore::SQLite ? "SQLite" : "PostgreSQL", documenti, t.elapsed() / 1000.0);
    }
    return it->second;
}

// The company of March's prints: DocumentiAnni documents, four in five sales, spread evenly over
// the ten years 2015 to 2024, a quarter with costs (one in sixteen of all without the code and rate
// of their costs, as an earlier version saved them); March 2024 holds some 1,360 sales, 950 of them
// invoices. Made at its first use.
int DocumentiAnni = 200000;
std::map<Motore, ParametriConnessione> g_anni;

const ParametriConnessione& aziendaAnni(Motore m) {
    auto it = g_anni.find(m);
    if (it == g_anni.end()) {
        QElapsedTimer t;
        t.start();
        const QString data = giorno(m, QStringLiteral("2015-01-01"), QStringLiteral("i % 3653"));
        const int acquisti = DocumentiAnni / 5;
        it = g_anni
                 .emplace(m, crea(m,
                                  QStringLiteral("bench_iva_%1_%2_anni")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(int(m)),
                                  {DocumentiAnni - acquisti, data, acquisti, data, true}))
                 .first;
        std::printf("%s: azienda di %d documenti in dieci anni generata in %.1f s\n",
                    m == Motore::SQLite ? "SQLite" : "PostgreSQL", DocumentiAnni, t.elapsed() / 1000.0);
    }
    return it->second;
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

ModelloReport registro(bool acquisti = false) {
    return ModelloReport::carica(acquisti ? QStringLiteral(QG_RUNTIME_DIR "/Rpt/Contabilita/RegAcquisti.rpt")
                                          : QStringLiteral(QG_RUNTIME_DIR "/Rpt/Contabilita/RegVendite.rpt"));
}

void leggiTutto(QSqlQuery& q) {
    while (q.next())
        benchmark::DoNotOptimize(q.value(0));
    q.finish();
}

void BM_Somme(benchmark::State& state, Motore m, bool finestra) {
    const ParametriConnessione& p = azienda(m);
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
    IvaSpese::preparaCompletati(db);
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
    const ParametriConnessione& p = azienda(m);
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
    form.impostaParametri(azienda(m));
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

// June 2024's register (sales or purchases) in a company of `documenti` documents: the report's
// preparation (modo 1: its statements and their filling) or its statements run by hand (0).
void BM_Mese(benchmark::State& state, Motore m, int documenti, bool acquisti, int modo) {
    const ParametriConnessione& p = aziendaMese(m, documenti);
    QSqlDatabase db = Connessioni::apri(p);
    QN7Form form;
    form.impostaParametri(p);
    const ModelloReport modello = registro(acquisti);
    const QString f = RiepilogoIva::registro(acquisti, {QDate(2024, 6, 1), QDate(2024, 6, 30)}).formula;
    QElapsedTimer t;
    double totale = 0;
    for (auto _ : state) {
        t.start();
        if (modo == 1) {
            DocumentoReport d =
                DocumentoReport::prepara(form, modello, f, {QStringLiteral("Registro IVA"), {}, {}});
            benchmark::DoNotOptimize(d.numeroRighe());
        } else {
            istruzioniDelRegistro(db, modello, f);
        }
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_ms[{std::string("Mese/") + (acquisti ? "acquisti/" : "vendite/") +
              (modo == 1 ? "report/" : "istruzioni/") + std::to_string(documenti),
          m}] = totale / double(state.iterations());
}

// March 2024 in the company of ten years (aziendaAnni): the sales (0) or purchase (1) VAT register
// prepared as "Riepilogo IVA" prints it (its statements and their filling), or the month's
// invoices as "Operazioni differite" prints them on the invoice layout, one run: prepared (2), or
// prepared and written as one PDF (3).
void BM_Marzo(benchmark::State& state, Motore m, int cosa) {
    QN7Form form;
    form.impostaParametri(aziendaAnni(m));
    const QDate dal(2024, 3, 1), al(2024, 3, 31);
    const bool fatture = cosa >= 2;
    const ModelloReport modello =
        fatture
            ? ModelloReport::carica(QStringLiteral(QG_RUNTIME_DIR "/Rpt/Fincati/FattureEmesse/Fattura.rpt"))
            : registro(cosa == 1);
    const QString f = fatture ? QString() : RiepilogoIva::registro(cosa == 1, {dal, al}).formula;
    QElapsedTimer t;
    double totale = 0;
    int pagine = 0;
    for (auto _ : state) {
        t.start();
        if (fatture) {
            form.EseguiQuery(QStringLiteral("DELETE FROM Report_IdFatture"));
            form.EseguiQuery(
                QStringLiteral("INSERT INTO Report_IdFatture (IDDoc) SELECT VEN_Head.IDDoc FROM VEN_Head "
                               "WHERE VEN_Head.TipoDocumento = :Tipo AND VEN_Head.DataDocumento >= :Dal "
                               "AND VEN_Head.DataDocumento <= :Al"),
                {{QStringLiteral("Tipo"), 4}, {QStringLiteral("Dal"), dal}, {QStringLiteral("Al"), al}});
        }
        DocumentoReport d = DocumentoReport::prepara(form, modello, f, {QStringLiteral("Marzo"), {}, {}});
        benchmark::DoNotOptimize(d.numeroRighe());
        if (cosa == 3)
            benchmark::DoNotOptimize(d.pdf([&pagine](int, int n) { pagine = n; }).size());
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    if (pagine)
        state.counters["pagine"] = pagine;
}

// "--piani": the plans of June's register statements in the largest company, as the engine
// runs them with the period's dates (on PostgreSQL also the generic plan a statement kept
// prepared comes to), each line reading a whole document table marked.
void piani(Motore m, int documenti) {
    const QSqlDatabase db = Connessioni::apri(aziendaMese(m, documenti));
    IvaSpese::preparaCompletati(db);
    static const QRegularExpression tutta(
        QStringLiteral("(Seq Scan on|^SCAN) (ven_head|ven_footer|ven_rows|acq_head|acq_footer|acq_rows)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression segnaposto(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    const auto stampa = [&](const QString& titolo, const QString& sql, const Parametri& valori) {
        std::printf("--- %s\n", qPrintable(titolo));
        QSqlQuery q(db);
        bool ok = false;
        if (m == Motore::SQLite) {
            ok = q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            for (auto it = valori.cbegin(); ok && it != valori.cend(); ++it)
                q.bindValue(QLatin1Char(':') + it.key(), it.value().toDate().toString(Qt::ISODate));
            ok = ok && q.exec();
        } else {
            // The placeholders as the server numbers them, the statement prepared by name.
            QStringList nomi;
            QString testo = sql;
            for (auto it = segnaposto.globalMatch(sql); it.hasNext();) {
                const QString n = it.next().captured(1);
                if (!nomi.contains(n))
                    nomi << n;
            }
            std::sort(nomi.begin(), nomi.end(),
                      [](const QString& a, const QString& b) { return a.size() > b.size(); });
            QStringList argomenti;
            for (int i = 0; i < nomi.size(); ++i) {
                testo.replace(QLatin1Char(':') + nomi[i], QStringLiteral("$%1").arg(i + 1));
                argomenti
                    << QStringLiteral("DATE '%1'").arg(valori.value(nomi[i]).toDate().toString(Qt::ISODate));
            }
            ok = q.exec(QStringLiteral("PREPARE piano AS ") + testo) &&
                 q.exec(
                     QStringLiteral("EXPLAIN EXECUTE piano (%1)").arg(argomenti.join(QStringLiteral(", "))));
        }
        if (!ok) {
            std::printf("    (%s)\n", qPrintable(q.lastError().text()));
            return;
        }
        while (q.next()) {
            const QString riga = q.value(q.record().count() - 1).toString();
            std::printf("%s %s\n", tutta.match(riga.trimmed()).hasMatch() ? "!!" : "  ", qPrintable(riga));
        }
        if (m == Motore::PostgreSQL)
            q.exec(QStringLiteral("DEALLOCATE piano"));
    };
    for (const bool acquisti : {false, true}) {
        const ModelloReport modello = registro(acquisti);
        const QString f = RiepilogoIva::registro(acquisti, {QDate(2024, 6, 1), QDate(2024, 6, 30)}).formula;
        const FormulaSelezione::Condizione filtro = FormulaSelezione::traduci(f, modello.campiFormula());
        QVector<std::pair<QString, FormulaSelezione::Condizione>> istruzioni{
            {QStringLiteral("righe"), DocumentoReport::istruzione(modello, f)}};
        for (const auto& e : modello.elenchi)
            istruzioni.append(
                {QStringLiteral("elenco ") + e.nome, DocumentoReport::conFiltro(e.query, filtro)});
        for (const auto& q : modello.queryNominate)
            istruzioni.append(
                {QStringLiteral("query ") + q.nome, DocumentoReport::conFiltro(q.query, filtro)});
        for (const auto& [nome, c] : std::as_const(istruzioni)) {
            const QString titolo =
                QStringLiteral("%1, %2 documenti, registro %3, %4")
                    .arg(m == Motore::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"))
                    .arg(documenti)
                    .arg(acquisti ? QStringLiteral("acquisti") : QStringLiteral("vendite"), nome);
            stampa(titolo, c.sql, c.parametri);
            if (m == Motore::PostgreSQL) {
                QSqlQuery(db).exec(QStringLiteral("SET plan_cache_mode = force_generic_plan"));
                stampa(titolo + QStringLiteral(" (piano generico)"), c.sql, c.parametri);
                QSqlQuery(db).exec(QStringLiteral("RESET plan_cache_mode"));
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    std::vector<int> documentiMese{10000, 200000};
    bool conPiani = false;
    for (int i = 1; i < argc;) {
        if (std::strncmp(argv[i], "--scala=", 8) == 0) {
            const double scala = std::atof(argv[i] + 8);
            if (scala > 0) {
                Vendite2023 = std::max(1, int(Vendite2023 * scala));
                Vendite2024 = std::max(1, int(Vendite2024 * scala));
                Acquisti = std::max(1, int(Acquisti * scala));
                MeseVendite = std::max(1, int(MeseVendite * scala));
                MeseAcquisti = std::max(1, int(MeseAcquisti * scala));
                for (int& d : documentiMese)
                    d = std::max(10, int(d * scala));
                DocumentiAnni = std::max(10, int(DocumentiAnni * scala));
            }
        } else if (std::strcmp(argv[i], "--piani") == 0) {
            conPiani = true;
        } else {
            ++i;
            continue;
        }
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
    }
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    SelezioneStampa::impostaOggi({2024, 12, 31});
    benchmark::Initialize(&argc, argv);

    const auto motori = AiutoBench::motori();
    for (const auto& [m, nome] : motori) {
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
        // June's registers in a small and a large company, the same month's documents in both.
        for (const bool acquisti : {false, true})
            for (const int modo : {0, 1})
                for (const int documenti : documentiMese)
                    benchmark::RegisterBenchmark(
                        (std::string("Mese/") + (acquisti ? "acquisti/" : "vendite/") +
                         (modo == 1 ? "report/" : "istruzioni/") + std::to_string(documenti) + "/" + n)
                            .c_str(),
                        BM_Mese, m, documenti, acquisti, modo)
                        ->UseManualTime()
                        ->Iterations(30)
                        ->Unit(benchmark::kMillisecond);
        // March in the company of ten years: the two registers, the month's invoices.
        const char* marzo[] = {"registro_vendite", "registro_acquisti", "fatture_preparate", "fatture_pdf"};
        for (int cosa = 0; cosa < 4; ++cosa)
            benchmark::RegisterBenchmark((std::string("Marzo/") + marzo[cosa] + "/" + n).c_str(), BM_Marzo, m,
                                         cosa)
                ->UseManualTime()
                ->Iterations(cosa == 3   ? 2
                             : cosa == 2 ? 5
                                         : 20)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (conPiani)
        for (const auto& [m, nome] : motori)
            piani(m, documentiMese.back());

    // June's registers: the large company against the small one (flat when the month costs a
    // month).
    for (const auto& [m, nome] : motori)
        for (const std::string registro : {"vendite", "acquisti"})
            for (const std::string modo : {"istruzioni", "report"}) {
                const auto piccola = g_ms.find(
                    {"Mese/" + registro + "/" + modo + "/" + std::to_string(documentiMese.front()), m});
                const auto grande = g_ms.find(
                    {"Mese/" + registro + "/" + modo + "/" + std::to_string(documentiMese.back()), m});
                if (piccola != g_ms.end() && grande != g_ms.end() && piccola->second > 0)
                    std::printf(
                        "%s Registro %s di giugno, %s: %.3f ms a %d documenti, %.3f ms a %d = %.2f volte\n",
                        nome, registro.c_str(), modo.c_str(), piccola->second, documentiMese.front(),
                        grande->second, documentiMese.back(), grande->second / piccola->second);
            }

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
    for (const auto& [chiave, p] : g_mese)
        AiutoBench::eliminaDatabase({{chiave.first, p}});
    AiutoBench::eliminaDatabase(g_anni);
    return esito;
}
