// The saves that write the item master, through the real windows, on a company of 10,000 stored
// received invoices (5 rows, an "ACQ" movement of 5 rows, an "FR" entry and two supplier
// instalments each), 200 suppliers and 5,000 items:
// - Ricevuta_nuova_salva: "Salva" of a new received invoice of 500 rows over 500 distinct stored
//   items; the save makes the invoice's supplier the last supplier of every item and the row's unit
//   cost its standard cost. Supplier and prices alternate from one invoice to the next, so each
//   save changes both on all 500 items;
// - Ricevuta_prezzi_salva: "Salva" of such a stored invoice after "Modifica" and a new price on
//   each of its 500 rows (the rows and the 500 items' costs written again, with the postings);
// - Ricevuta_invariata_salva: "Salva" of the stored invoice after "Modifica" with nothing changed
//   (the 500 items take the same supplier again, their costs stay);
// - Articolo_modifica_salva: the item window on a stored item: "Modifica", its description typed
//   over, "Salva" (the save and the window's reload with the item's summary).
// Each figure is the median of 11 rounds (31 for the item) after one untimed round (statements
// prepared, caches warm), reported as the benchmark's one iteration, so that a burst of another
// program on a shared machine does not decide it; only the presses are timed (the rows put in the
// grid are not). Meant for side by side runs of two builds,
// e.g. bench/affiancati.sh BUILD_A BUILD_B bench_acquisto. Engines: SQLite always; PostgreSQL when
// QUINTARIS_TEST_PG names a server ("host:port", user from QUINTARIS_TEST_PG_USER), as for the tests.

#include "AiutoBench.h"
#include "Browser.h"
#include "CreazioneDatabase.h"
#include "DocumentiVendita.h"
#include "EditorDocumento.h"
#include "FattureRicevute/FattureRicevute.h"
#include "FinestraArticolo.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ImportazioneRighe.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "Sql.h"
#include "Transazione.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int Fatture = 10000;
constexpr int Articoli = 5000;
constexpr int Righe = 500;
constexpr int VolteRicevuta = 11;
constexpr int VolteArticolo = 31;

std::map<Motore, ParametriConnessione> g_database;
int g_numero = 0;     // the supplier's number of the last new invoice
QStringList g_errori; // messages shown and checks failed: they fail the run

// Item k's code, "ACQ00001" to "ACQ05000"; the invoices' rows take the first 500.
QString articolo(int k) {
    return QStringLiteral("ACQ%1").arg(k, 5, 10, QLatin1Char('0'));
}

// Set-based generation in one transaction, then the engine's upkeep; the key counters start
// past the rows written, as a company's would.
ParametriConnessione crea(Motore m, const QString& nome) {
    const ParametriConnessione p = AiutoBench::parametri(m, nome);
    CreazioneDatabase::crea(p);
    QSqlDatabase db = Connessioni::apri(p);
    const bool sqlite = m == Motore::SQLite;
    const auto codice = [sqlite](const QString& n) {
        return sqlite ? QStringLiteral("printf('ACQ%05d', %1)").arg(n)
                      : QStringLiteral("('ACQ' || lpad((%1)::text, 5, '0'))").arg(n);
    };
    // The date of document `n` of the 10,000, over ten years.
    const auto data = [sqlite](const QString& n) {
        return (sqlite ? QStringLiteral("date('2016-12-01', '+' || ((%1) * 3650 / %2) || ' days')")
                       : QStringLiteral("(DATE '2016-12-01' + ((%1) * 3650 / %2))"))
            .arg(n)
            .arg(Fatture);
    };
    const QString i = QStringLiteral("i");
    const QString doc = QStringLiteral("((i - 1) / 5 + 1)"), rata = QStringLiteral("((i - 1) / 2 + 1)");
    const QString fornitore = QStringLiteral("5001 + i % 200"),
                  articoloRiga = codice(QStringLiteral("1 + i % 5000"));
    Transazione t(p);
    for (const char* s :
         {"INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)",
          "INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('SEDE', 'Sede', 1)",
          "INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
          "TipoGestioneIva) VALUES ('RB60', 'Ri.Ba. 30/60', 2, 0, 0)",
          "INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
          "IDTipologiaPagamento) "
          "VALUES ('RB60', 1, 30, 1, 4), ('RB60', 2, 60, 1, 4)"})
        Sql::esegui(db, QString::fromLatin1(s));
    const std::pair<QString, int> istruzioni[] = {
        {QStringLiteral(
             "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore, FineValidita) ") +
             AiutoBench::numeri(m).arg(QStringLiteral("5000 + i, 'Fornitore ' || i, 1, 0")),
         200},
        {QStringLiteral("INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodPagamento) ") +
             AiutoBench::numeri(m).arg(QStringLiteral("5000 + i, 'RB60'")),
         200},
        {QStringLiteral(
             "INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, TipoArticolo, CodIVA, CodUnMisBase, "
             "CostoStandard, NoMovMag, FuoriProduzione) ") +
             AiutoBench::numeri(m).arg(codice(QStringLiteral("i")) +
                                       QStringLiteral(", 'Articolo ' || i, 1, '22', 'PZ', 10, 0, 0")),
         Articoli},
        {QStringLiteral(
             "INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
             "CodPagamento, CodDep, TotImponibile, TotImposta, TotDocumento, TotDaPagare) ") +
             AiutoBench::numeri(m).arg(
                 QStringLiteral("i, 13, %1, %2, 'F-' || i, 'RB60', 'SEDE', 500, 110, 610, 610")
                     .arg(fornitore, data(i))),
         Fatture},
        {QStringLiteral("INSERT INTO ACQ_Footer (IDDoc, SpeseIncasso, CodIVA1, Imponibile1, Aliquota1) ") +
             AiutoBench::numeri(m).arg(QStringLiteral("i, 0, '22', 500, 110")),
         Fatture},
        {QStringLiteral(
             "INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, "
             "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale, TipoDocumento, LinkDocHead, "
             "LinkDocRow, QtaFatturata) ") +
             AiutoBench::numeri(m).arg(
                 QStringLiteral("%1, (i - 1) % 5 + 1, 1, %2, 'Riga', 'PZ', 1, 100, '22', "
                                "'2.001', 100, 22, 122, 13, 0, 0, 0")
                     .arg(doc, articoloRiga)),
         Fatture * 5},
        {QStringLiteral(
             "INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, Totale, IDAnagrafica, "
             "IDDoc, TipoCliFor) ") +
             AiutoBench::numeri(m).arg(
                 QStringLiteral("i, 'ACQ', 'SEDE', %1, 'F-' || i, 610, %2, i, 2").arg(data(i), fornitore)),
         Fatture},
        {QStringLiteral(
             "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, ValUnit, CodIVA, "
             "ImpRiga, Imposta, Totale, LinkDocRow) ") +
             AiutoBench::numeri(m).arg(
                 QStringLiteral("%1, (i - 1) % 5 + 1, %2, 'Riga', 'PZ', 1, 100, '22', 100, 22, 122, %1")
                     .arg(doc, articoloRiga)),
         Fatture * 5},
        {QStringLiteral(
             "INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataDocumento, NumeroDocumento, "
             "Protocollo, Commento, Riferimento, TipoCliFor, TotImponibile, TotImposta, TotDocumento, "
             "IDDoc) ") +
             AiutoBench::numeri(m).arg(
                 QStringLiteral("i, 'FR', %1, 'F-' || i, '0', '', '', 2, 500, 110, 610, i").arg(data(i))),
         Fatture},
        {QStringLiteral("INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, Descrizione, CodConto, ImportoDare, "
                        "ImportoAvere, Annotazioni, IDCliFor, IDPrimaNota) ") +
             AiutoBench::numeri(m).arg(
                 QStringLiteral("1, 2, 'Fornitore', '2.001', 0, 610, '', %1, i").arg(fornitore)),
         Fatture},
        {QStringLiteral(
             "INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NumeroDocumento, "
             "DataDoc, NrRata, DataScadenza, IDTipologiaPagamento, ImportoDare, ImportoAvere) ") +
             AiutoBench::numeri(m).arg(
                 QStringLiteral("i, 2, 5001 + %1 % 200, %1, 'F-' || %1, %2, (i - 1) % 2 + 1, %2, 4, 0, 305")
                     .arg(rata, data(rata))),
         Fatture * 2},
    };
    for (const auto& [sql, quante] : istruzioni)
        Sql::esegui(db, sql, {{QStringLiteral("quante"), quante}});
    AiutoBench::chiaviDopoGenerazione(db, QStringLiteral("ACQ_Head"));
    t.conferma();
    AiutoBench::dopoGenerazione(db, m);
    return p;
}

void premi(FinestraRecord& f, int strumento) {
    f.ActiveBar21->Tools(strumento).trigger();
}

// The 500 rows' unit price of round `volta`: 50 and 51 by turns, 2 pieces each, VAT 22.
int prezzo(int volta) {
    return 50 + volta % 2;
}

// Row `nr`'s cells at unit price `p`.
ImportazioneRighe::RigaGriglia riga(int nr, int p, const QString& conto) {
    return {{QStringLiteral("Tipo"), 1},
            {QStringLiteral("Articolo"), articolo(nr)},
            {QStringLiteral("Descrizione"), QStringLiteral("Riga %1").arg(nr)},
            {QStringLiteral("UnMis"), QStringLiteral("PZ")},
            {QStringLiteral("Qta"), 2},
            {QStringLiteral("ValoreUnitario"), p},
            {QStringLiteral("CodIVA"), QStringLiteral("22")},
            {QStringLiteral("CodConto"), conto},
            {QStringLiteral("Imponibile"), 2 * p},
            {QStringLiteral("Imposta"), 2 * p * 22 / 100.0},
            {QStringLiteral("Totale"), 2 * p * 122 / 100.0},
            {QStringLiteral("FattoreConversione"), 1}};
}

// A new received invoice in the window, up to "Salva" (not pressed): the first supplier of the
// look-up in even rounds, the second in odd ones, a number of its own, 500 rows of items 1 to 500.
void preparaNuova(EditorDocumento& f, int volta) {
    premi(f, 0);
    Browser::impostaAzioneModale([volta](Browser& b) {
        if (volta % 2)
            QTest::keyClick(b.Fg1, Qt::Key_Down);
        QTest::keyClick(b.Fg1, Qt::Key_Return);
    });
    f.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    Browser::impostaAzioneModale({});
    f.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("R-%1").arg(++g_numero));
    FlexGrid* g = f.Fg1;
    const QString conto = g->TextMatrix(1, g->ColIndex(QStringLiteral("CodConto")));
    for (const auto& [chiave, v] : riga(1, prezzo(volta), conto))
        g->setValueMatrix(1, g->ColIndex(chiave), v);
    QList<ImportazioneRighe::RigaGriglia> righe;
    for (int nr = 2; nr <= Righe; ++nr)
        righe << riga(nr, prezzo(volta), conto);
    ImportazioneRighe::aggiungiRighe(g, righe);
    f.Totali();
}

// Every row of the stored invoice in edit at the price of round `volta`, then its totals.
void cambiaPrezzi(EditorDocumento& f, int volta) {
    FlexGrid* g = f.Fg1;
    const int p = prezzo(volta);
    for (int r = 1; r < g->Rows(); ++r)
        for (const auto& [chiave, v] : {std::pair<QString, QVariant>{QStringLiteral("ValoreUnitario"), p},
                                        {QStringLiteral("Imponibile"), 2 * p},
                                        {QStringLiteral("Imposta"), 2 * p * 22 / 100.0},
                                        {QStringLiteral("Totale"), 2 * p * 122 / 100.0}})
            g->setValueMatrix(r, g->ColIndex(chiave), v);
    f.Totali();
}

// How many of the 500 items hold supplier `fornitore` as the last one and cost `costo`.
int articoliRegistrati(const QSqlDatabase& db, qlonglong fornitore, int costo) {
    QSqlQuery q =
        Sql::esegui(db,
                    QStringLiteral("SELECT COUNT(*) FROM MAG_AnagArticoli WHERE CodArt BETWEEN :da AND "
                                   ":a AND IDUltFornitore = :f AND CostoStandard = :c"),
                    {{QStringLiteral("da"), articolo(1)},
                     {QStringLiteral("a"), articolo(Righe)},
                     {QStringLiteral("f"), fornitore},
                     {QStringLiteral("c"), costo}});
    return q.next() ? q.value(0).toInt() : -1;
}

qlonglong fornitoreDi(const QSqlDatabase& db, qlonglong id) {
    QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT IDAnagrafica FROM ACQ_Head WHERE IDDoc = :id"),
                              {{QStringLiteral("id"), id}});
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The received invoice window on a stored invoice in the middle of the company's.
std::unique_ptr<FattureRicevute> finestraRicevute(Motore m) {
    objForm().impostaParametri(g_database.at(m));
    objTab().impostaParametri(g_database.at(m));
    auto f = std::make_unique<FattureRicevute>(objForm());
    f->ID = Fatture / 2;
    objForm().RSxModifica(f.get(), DocumentiVendita::queryDocumento(FamigliaDocumento::Acquisti),
                          {{QStringLiteral("ID"), Fatture / 2}});
    return f;
}

// One untimed round of `giro` (which gives its time in seconds), then `volte` rounds: their median
// is the benchmark's one iteration.
template <class Giro> void misura(benchmark::State& state, int volte, Giro giro) {
    giro();
    for (auto _ : state) {
        QVector<double> tempi;
        for (int i = 0; i < volte; ++i)
            tempi << giro();
        state.SetIterationTime(AiutoBench::mediana(tempi));
    }
}

// "Salva" pressed, in seconds; a window still in edit is a failed save.
double salva(EditorDocumento& f, const char* cosa) {
    QElapsedTimer t;
    t.start();
    premi(f, 3);
    const double s = t.nsecsElapsed() / 1e9;
    if (f.inModifica())
        g_errori << QStringLiteral("%1: the received invoice was not saved").arg(QLatin1String(cosa));
    return s;
}

void BM_RicevutaNuova(benchmark::State& state, Motore m) {
    const auto f = finestraRicevute(m);
    const QSqlDatabase db = Connessioni::apri(g_database.at(m));
    int volta = 0;
    qlonglong precedente = 0;
    misura(state, VolteRicevuta, [&] {
        preparaNuova(*f, volta);
        const double s = salva(*f, "new");
        // Each save moves every item to another supplier and another cost.
        const qlonglong fornitore = fornitoreDi(db, DocumentiVendita::chiave(f->ID));
        if (fornitore == precedente || articoliRegistrati(db, fornitore, prezzo(volta)) != Righe)
            g_errori << QStringLiteral("new: supplier %1 after %2, items not all registered")
                            .arg(fornitore)
                            .arg(precedente);
        precedente = fornitore;
        ++volta;
        return s;
    });
    f->close();
}

// A stored 500-row invoice in edit, saved: after a new price on every row (`prezzi`), or unchanged.
void risalva(benchmark::State& state, Motore m, bool prezzi) {
    const auto f = finestraRicevute(m);
    const QSqlDatabase db = Connessioni::apri(g_database.at(m));
    preparaNuova(*f, 0);
    salva(*f, "stored");
    const qlonglong fornitore = fornitoreDi(db, DocumentiVendita::chiave(f->ID));
    int volta = 0;
    const auto giro = [&] {
        premi(*f, 1);
        if (prezzi)
            cambiaPrezzi(*f, ++volta);
        return salva(*f, prezzi ? "prices" : "unchanged");
    };
    misura(state, VolteRicevuta, giro);
    if (f->Fg1->Rows() != Righe + 1 || articoliRegistrati(db, fornitore, prezzo(volta)) != Righe)
        g_errori << QStringLiteral("stored: %1 rows shown, items not all at the last price")
                        .arg(f->Fg1->Rows() - 1);
    f->close();
}

void BM_RicevutaPrezzi(benchmark::State& state, Motore m) {
    risalva(state, m, true);
}

void BM_RicevutaInvariata(benchmark::State& state, Motore m) {
    risalva(state, m, false);
}

// The item window on a stored item (moved by 10 generated invoices): "Modifica", the description
// typed over as a user does, "Salva".
void BM_Articolo(benchmark::State& state, Motore m) {
    objForm().impostaParametri(g_database.at(m));
    objTab().impostaParametri(g_database.at(m));
    AnagraficaArticoli f(objForm());
    f.show();
    const QString cod = articolo(Articoli / 2);
    f.ID = cod;
    objForm().RSxModifica(&f, QStringLiteral("SELECT * FROM MAG_AnagArticoli WHERE CodArt = :ID"),
                          {{QStringLiteral("ID"), cod}});
    int volta = 0;
    const auto giro = [&] {
        QElapsedTimer t;
        t.start();
        premi(f, 1);
        f.Text2->selectAll();
        QTest::keyClick(f.Text2, Qt::Key_Delete);
        QTest::keyClicks(f.Text2, QStringLiteral("Articolo %1").arg(++volta));
        emit f.Text2->editingFinished();
        premi(f, 3);
        const double s = t.nsecsElapsed() / 1e9;
        if (f.inModifica())
            g_errori << QStringLiteral("the item was not saved");
        return s;
    };
    misura(state, VolteArticolo, giro);
    const QSqlDatabase db = Connessioni::apri(g_database.at(m));
    QSqlQuery q =
        Sql::esegui(db, QStringLiteral("SELECT Descrizione FROM MAG_AnagArticoli WHERE CodArt = :c"),
                    {{QStringLiteral("c"), cod}});
    if (!q.next() || q.value(0).toString() != QStringLiteral("Articolo %1").arg(volta))
        g_errori << QStringLiteral("the item's description was not stored");
    f.close();
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    benchmark::Initialize(&argc, argv);
    // A message would wait for an answer no one gives: it is noted, answered OK and fails the run.
    Messaggi::impostaGestore([](const Messaggi::Richiesta& r) {
        if (r.tipo == Messaggi::Tipo::Box || r.testo.contains(QLatin1String("Error")))
            g_errori << r.intestazione + QLatin1Char(' ') + r.testo;
        return int(Messaggi::OK);
    });

    for (const auto& [m, nome] : AiutoBench::motori()) {
        QElapsedTimer t;
        t.start();
        g_database[m] =
            crea(m, QStringLiteral("bench_acq_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
        std::fprintf(stderr, "%s: company generated in %.1f s\n", nome, t.elapsed() / 1000.0);
        using Misura = void (*)(benchmark::State&, Motore);
        for (const auto& [misura, funzione] :
             {std::pair<const char*, Misura>{"Ricevuta_nuova_salva", BM_RicevutaNuova},
              {"Ricevuta_prezzi_salva", BM_RicevutaPrezzi},
              {"Ricevuta_invariata_salva", BM_RicevutaInvariata},
              {"Articolo_modifica_salva", BM_Articolo}})
            benchmark::RegisterBenchmark((std::string(misura) + "/" + nome).c_str(), funzione, m)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Connessioni::chiudiTutte();
    AiutoBench::eliminaDatabase(g_database);
    for (const QString& e : std::as_const(g_errori))
        std::fprintf(stderr, "%s\n", qPrintable(e));
    return g_errori.isEmpty() ? 0 : 1;
}
