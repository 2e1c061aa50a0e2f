// The stock check of a row's quantity through the real window, on the company of AziendaMagazzino
// (1,000,000 stock rows), on each engine: the customer order's (one item over every warehouse)
// and the delivery note's (one item in the note's warehouse, the note's own stored movement left
// out). A stored document is put in edit mode; each measure writes a quantity into a row of a
// different item and runs the grid's after-edit step, as typing into the cell does. Reported:
// - the whole quantity edit (edit rules' reads, stock check, amounts, totals);
// - the stock check alone: the same edit less the edit of an item kept out of stock movements
//   (which reads its flag and checks nothing);
// - the best single aggregate query of one item's loads and unloads on the same data (for the
//   delivery note: in its warehouse, without its own movement).
// Bar: the stock check within 1.5 times the query. PostgreSQL when QUINTARIS_TEST_PG names a
// server, as for the tests.

#include "AiutoBench.h"
#include "AziendaMagazzino.h"
#include "DDTEmessi/DDTEmessi.h"
#include "DocumentiVendita.h"
#include "EditorDocumento.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "OrdiniDaCliente/OrdiniDaCliente.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RigheDocumento.h"
#include "Sql.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int Misure = 300;
constexpr double Limite = 1.5;

using AiutoBench::mediana;
using AiutoBench::ms;

// A different item at each measure, spread over the items.
QString articolo(int i) {
    return AziendaMagazzino::codice((i * 7919 + 13) % AziendaMagazzino::Articoli);
}

struct Tempi {
    double modifica = 0;  // the whole quantity edit
    double senzaGiacenza = 0; // the same edit of an item kept out of stock movements
    double query = 0;     // the hand-written aggregate
};

// The delivery note measured: key, warehouse, and its stored "VEND" movement of five rows.
constexpr int Ddt = 900001;
const QString DepositoDdt = QStringLiteral("MAG1");

void preparaDati(QSqlDatabase& db) {
    Sql::esegui(db, QStringLiteral("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag) "
                                   "VALUES ('FUORI', 1, 'Fuori magazzino', 1)"));
    Sql::esegui(db, QStringLiteral("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, CodDep) VALUES "
                                   "(:id, 3, 1, :dep)"),
                {{QStringLiteral("id"), Ddt}, {QStringLiteral("dep"), DepositoDdt}});
    Sql::esegui(db, QStringLiteral("INSERT INTO VEN_Footer (IDDoc) VALUES (:id)"), {{QStringLiteral("id"), Ddt}});
    Sql::esegui(db, QStringLiteral("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Qta, FattoreConversione) "
                                   "VALUES (:id, 1, 1, :art, 1, 1)"),
                {{QStringLiteral("id"), Ddt}, {QStringLiteral("art"), articolo(100)}});
    Sql::esegui(db, QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, IDDoc) VALUES (:id, 'VEND', "
                                   ":dep, :id)"),
                {{QStringLiteral("id"), Ddt}, {QStringLiteral("dep"), DepositoDdt}});
    for (int i = 0; i < 5; ++i)
        Sql::esegui(db, QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (:id, :r, :art, 1)"),
                    {{QStringLiteral("id"), Ddt}, {QStringLiteral("r"), i + 1}, {QStringLiteral("art"), articolo(100 + i)}});
}

// The window of the kind on its stored document, in edit mode.
template <class Finestra>
Tempi misura(const ParametriConnessione& p, int id, const QString& condizione, const Parametri& parametri) {
    objForm().impostaParametri(p);
    objTab().impostaParametri(p);
    QSqlDatabase db = Connessioni::apri(p);

    auto* f = new Finestra(objForm());
    f->ID = id;
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{QStringLiteral("ID"), id}});
    f->ActiveBar21->Tools(1).trigger(); // "Modifica"
    FlexGrid* g = f->Fg1;
    const int qta = g->ColIndex(QStringLiteral("Qta"));
    const auto modifica = [&](const QString& codice, int i) {
        g->setTextMatrix(1, g->ColIndex(QStringLiteral("Tipo")), QStringLiteral("1"));
        g->setTextMatrix(1, g->ColIndex(QStringLiteral("Articolo")), codice);
        g->setTextMatrix(1, g->ColIndex(QStringLiteral("FattoreConversione")), QStringLiteral("1"));
        g->setTextMatrix(1, qta, QString::number(1 + i % 50));
        g->setRow(1);
        g->setCol(qta);
        QElapsedTimer t;
        t.start();
        f->righe()->Fg1_AfterEdit(1, qta);
        return ms(t);
    };
    const QString somma = QStringLiteral(
        "SELECT SUM(CASE WHEN h.CodCausale IN ('CAR','CPF','ACQ','NC') THEN r.Qta ELSE 0 END), "
        "SUM(CASE WHEN h.CodCausale IN ('SCAR','SMP','VEND','SCON','NCR') THEN r.Qta ELSE 0 END) "
        "FROM MAG_Rows r INNER JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag WHERE r.CodArt = :art") + condizione;
    const auto query = [&](int i) {
        Parametri pq = parametri;
        pq.insert(QStringLiteral("art"), articolo(i));
        QElapsedTimer t;
        t.start();
        QSqlQuery q = Sql::esegui(db, somma, pq);
        while (q.next())
            q.value(0);
        return ms(t);
    };

    // A warm-up round, then the three measures interleaved so that they share the machine's moods.
    for (int i = 0; i < 20; ++i) {
        modifica(articolo(i), i);
        query(i);
    }
    std::vector<double> conGiacenza, senza, grezza;
    for (int i = 0; i < Misure; ++i) {
        conGiacenza.push_back(modifica(articolo(i + 100), i));
        senza.push_back(modifica(QStringLiteral("FUORI"), i));
        grezza.push_back(query(i + 100));
    }
    f->ActiveBar21->Tools(4).trigger(); // "Annulla"
    delete f;
    return {mediana(conGiacenza), mediana(senza), mediana(grezza)};
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    Impostazioni::impostaCartellaProgramma(cartella.path());
    // The stock warnings and the questions answered at once.
    Messaggi::impostaGestore([](const Messaggi::Richiesta&) { return int(Messaggi::OK); });

    std::map<Motore, ParametriConnessione> database;
    int esito = 0;
    for (const auto& [m, nome] : AiutoBench::motori()) {
        QElapsedTimer t;
        t.start();
        database[m] = AziendaMagazzino::crea(
            m, QStringLiteral("bench_giac_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(m)));
        std::printf("%s: azienda generata in %.1f s\n", nome, t.elapsed() / 1000.0);
        {
            QSqlDatabase db = Connessioni::apri(database[m]);
            preparaDati(db);
        }
        const std::pair<const char*, Tempi> casi[] = {
            {"ordine", misura<OrdiniDaCliente>(database[m], 1, {}, {})},
            {"DDT", misura<DDTEmessi>(database[m], Ddt,
                                      QStringLiteral(" AND h.CodDep = :dep AND NOT (COALESCE(h.IDDoc, 0) = :doc AND "
                                                     "h.CodCausale IN ('VEND', 'SCAR', 'CAR'))"),
                                      {{QStringLiteral("dep"), DepositoDdt}, {QStringLiteral("doc"), Ddt}})}};
        for (const auto& [caso, x] : casi) {
            const double giacenza = std::max(0.0, x.modifica - x.senzaGiacenza);
            const double volte = x.query > 0 ? giacenza / x.query : 0;
            const bool entro = volte <= Limite;
            std::printf("%s %s: modifica della quantita' %.3f ms, senza controllo %.3f ms; controllo di giacenza "
                        "%.3f ms, query %.3f ms = %.2f volte (massimo %.1f): %s; modifica intera %.2f volte la query\n",
                        nome, caso, x.modifica, x.senzaGiacenza, giacenza, x.query, volte, Limite,
                        entro ? "OK" : "TROPPO LENTO", x.query > 0 ? x.modifica / x.query : 0);
            if (!entro)
                esito = 1;
        }
    }
    objForm().impostaParametri({});
    objTab().impostaParametri({});
    AiutoBench::eliminaDatabase(database);
    return esito;
}
