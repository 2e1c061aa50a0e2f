#pragma once

#include "Connessioni.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// What the benchmark programs share: the engines they run on, the fields of their throw-away
// company databases, the wait for a first paint and the removal at the end.
namespace AiutoBench {

// QT_QPA_PLATFORM offscreen unless one is set, and the Italian locale; before the QApplication.
void preparaAmbiente();

// SQLite always; PostgreSQL when QUINTARIS_TEST_PG names a server ("host:port"), as for the tests.
std::vector<std::pair<Motore, const char*>> motori();

// The fields of company database `nome` on engine `m` (PostgreSQL user from
// QUINTARIS_TEST_PG_USER, password from QUINTARIS_TEST_PG_PASSWORD); not yet created.
ParametriConnessione parametri(Motore m, const QString& nome);

// Rows numbered 1 to the bound :quante, as n(i), each giving the select list `%1` (to fill with
// QString::arg): the source of set-based generation.
QString numeri(Motore m);

// In the open transaction on `db`: 2,000 customers paying "RD", and `fatture` sales invoices
// (kind 4, keys 1..fatture, one customer in turn, 500 + VAT 110) with a footer, 5 rows of ART1 at
// VAT 22 and a "VEND" stock movement head of the same key out of 'SEDE'. `data` and `numero` are
// the expressions of invoice i's date and number; the movements' rows are the caller's.
void fattureVendita(const QSqlDatabase& db, Motore m, int fatture, const QString& data,
                    const QString& numero);

// In the open transaction on `db`: the key counters of the parties, of the document heads `testate`
// (VEN_Head, ACQ_Head), of the stock movements, the journal entries and the instalments taken past
// the rows generated with their own keys, as a company's would be, so no save pays for catching
// them up.
void chiaviDopoGenerazione(const QSqlDatabase& db, const QString& testate);

// The engine's upkeep of freshly generated rows (statistics, visibility map, the checkpoint of
// the log) done at once, so it does not run in the background of the measures.
void dopoGenerazione(const QSqlDatabase& db, Motore m);

// Removes every database of `database`, reporting a failure on stderr.
void eliminaDatabase(const std::map<Motore, ParametriConnessione>& database);

// The statements of a careful hand-written program: each text prepared once on its connection
// (a QSqlQuery of the driver), then at each run only bound and executed. The caller reads the
// rows, then finishes the query.
class IstruzioniAMano {
public:
    explicit IstruzioniAMano(const QSqlDatabase& db) : m_db(db) {}
    QSqlQuery& esegui(const QString& sql, const Parametri& p = {});

private:
    QSqlDatabase m_db;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_istruzioni;
};

// The milliseconds since `t` started.
inline double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// The median of the times `v` (of an even count, the upper middle one); 0 when there is none.
template <class Tempi> double mediana(Tempi v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Installed as an event filter, notes the first paint.
class Pittura : public QObject {
public:
    bool dipinto = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            dipinto = true;
        return false;
    }
};

} // namespace AiutoBench
