// The stock movement window at two company sizes, 10,000 and 500,000 manual movements (two
// rows each: 20,000 and 1,000,000 stock rows), on each engine, through the real window:
// - "Successivo" from a movement in the middle, beside one keyset query for the neighbouring
//   movement on the list's order;
// - the reload of the window (as after "Salva"), beside the same keyset query;
// - "Modifica" + "Salva" of a movement;
// - the activation clean-up (after the company's one-time check of every row, timed once and
//   printed), beside what a hand-written program runs for it: the items that do not move stock
//   and still have rows, each probed through the rows' item index, prepared once;
// - "Modifica", every row's quantity corrected, "Salva", of two loads ("CAR") of 120 and 480 rows
//   of distinct items, beside the raw writes of the 480-row one (its rows' quantity, its head and
//   its items' standard costs; prepared statements; one transaction);
// - the minimal reads of a step, hand-written and prepared once: that keyset query, the head with
//   its descriptions in one joined read by key, and its rows by key.
// Bars: "Successivo" and the reload within 3 times the minimal reads (the bare keyset query is
// printed beside them for information: a step must also read and show head, descriptions and
// rows); "Salva" of 480 rows within 3 times its raw writes and 4.5 times the 120-row one (its
// rows' share grows linearly); at the larger size "Successivo", the reload, "Salva" and the
// activation within 1.2 times the smaller figure. The activation beside its hand-written delete is
// printed for information. Repeated times are medians.
// PostgreSQL when QUINTARIS_TEST_PG names a server, as for the tests.
//
// Usage: bench_movimenti [scales...] (default 10000 500000).

#include "AiutoBench.h"
#include "ContatoriChiavi.h"
#include "CreazioneDatabase.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "MovMagazzino.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RegoleMovimenti.h"
#include "Sql.h"
#include "Transazione.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

const QString Lista = RegoleMovimenti::listaMovimenti();
const int RigheCaricoPiccolo = 120;
const int RigheCaricoGrande = 480;

// The key of the generated load of `righe` rows.
qlonglong chiaveCarico(int movimenti, int righe) {
    return movimenti + (righe == RigheCaricoPiccolo ? 1 : 2);
}

// Set-based generation in one transaction: 1,000 items, movements over five years with two rows
// each, the key counter past them.
void genera(const ParametriConnessione& p, Motore m, int movimenti) {
    QSqlDatabase db = Connessioni::apri(p);
    const bool sqlite = m == Motore::SQLite;
    const QString data = sqlite ? QStringLiteral("date('2021-01-01', '+' || (i * 1825 / %1) || ' days')")
                                : QStringLiteral("(DATE '2021-01-01' + (i * 1825 / %1))");
    const QString numero = sqlite ? QStringLiteral("printf('%06d', i)") : QStringLiteral("lpad(i::text, 6, '0')");
    Transazione t(p);
    Sql::esegui(db, QStringLiteral("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)"));
    Sql::esegui(db, QStringLiteral("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('MAG1', 'Sede', 1)"));
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, TipoArticolo, CodIVA, NoMovMag, "
                       "Lotto) ") +
            AiutoBench::numeri(m).arg(QStringLiteral("'A' || i, 'Articolo ' || i, 1, '22', 0, 0")),
        {{QStringLiteral("quante"), 1000}});
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, Totale) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral("i, CASE i % 4 WHEN 0 THEN 'CAR' WHEN 1 THEN 'SCAR' WHEN 2 THEN "
                               "'SCON' ELSE 'CPF' END, 'MAG1', %1, %2, 2.44")
                    .arg(data.arg(movimenti), numero)),
        {{QStringLiteral("quante"), movimenti}});
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, ValUnit, "
                       "CodIVA, ImpRiga, Imposta, Totale) ") +
            AiutoBench::numeri(m).arg(
                QStringLiteral("(i - 1) / 2 + 1, (i - 1) % 2 + 1, 'A' || (1 + i % 1000), 'Riga', "
                               "'PZ', 1, 1, '22', 1, 0.22, 1.22")),
        {{QStringLiteral("quante"), movimenti * 2}});
    // A few services that never move stock (no rows), as a company has.
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, TipoArticolo, CodIVA, NoMovMag, "
                       "Lotto) ") +
            AiutoBench::numeri(m).arg(QStringLiteral("'S' || i, 'Servizio ' || i, 2, '22', 1, 0")),
        {{QStringLiteral("quante"), 20}});
    // Two loads of distinct items, 120 and 480 rows, after the others.
    for (const int righe : {RigheCaricoPiccolo, RigheCaricoGrande}) {
        const qlonglong id = chiaveCarico(movimenti, righe);
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, Totale) "
                                   "VALUES (:id, 'CAR', 'MAG1', :d, :n, 0)"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("d"), QDate(2021, 6, 1)},
                     {QStringLiteral("n"), QStringLiteral("9%1").arg(righe, 5, 10, QLatin1Char('0'))}});
        Sql::esegui(
            db,
            QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, Qta, "
                           "ValUnit, CodIVA, ImpRiga, Imposta, Totale) ") +
                AiutoBench::numeri(m).arg(QStringLiteral(":id, i, 'A' || i, 'Riga', 'PZ', 2, 1.5 + i, '22', "
                                                         "3 + 2 * i, 0.22, 1.22")),
            {{QStringLiteral("quante"), righe}, {QStringLiteral("id"), id}});
    }
    ContatoriChiavi::prendi(db, QStringLiteral("MAG_Head"), QStringLiteral("IDMovMag"));
    t.conferma();
    AiutoBench::dopoGenerazione(db, m);
}

using AiutoBench::mediana;
using AiutoBench::ms;

// The writes the save of load `id` makes once each of its `righe` rows got quantity `qta`, done
// raw: the rows' quantity, its head, and the standard cost of each of its items (its row's amount
// over quantity); prepared statements, one transaction. Returns the time taken.
double scritturaGrezzaCarico(const ParametriConnessione& p, qlonglong id, int righe, double qta,
                             QStringList& errori) {
    QSqlDatabase db = Connessioni::apri(p);
    struct Istruzioni {
        QSqlQuery riga, testa, costo;
    };
    static std::map<QString, Istruzioni> preparate;
    auto& [riga, testa, costo] = preparate[db.connectionName()];
    if (testa.lastQuery().isEmpty()) {
        riga = QSqlQuery(db);
        testa = QSqlQuery(db);
        costo = QSqlQuery(db);
        if (!riga.prepare(QStringLiteral("UPDATE MAG_Rows SET Qta = :q WHERE IDMovMag = :id AND IDRiga = :r")) ||
            !testa.prepare(QStringLiteral("UPDATE MAG_Head SET CodCausale = :c, DataDoc = :d, NumDoc = :n, "
                                          "Commento = :k, CodDep = :dep, UltimaModifica = :u, Totale = :t, "
                                          "Versione = Versione + 1 WHERE IDMovMag = :id")) ||
            !costo.prepare(QStringLiteral("UPDATE MAG_AnagArticoli SET CostoStandard = :costo WHERE CodArt = :art")))
            errori << riga.lastError().text() + testa.lastError().text() + costo.lastError().text();
    }
    QElapsedTimer t;
    t.start();
    if (!db.transaction())
        errori << db.lastError().text();
    for (int r = 1; r <= righe; ++r) {
        riga.bindValue(QStringLiteral(":q"), qta);
        riga.bindValue(QStringLiteral(":id"), id);
        riga.bindValue(QStringLiteral(":r"), r);
        if (!riga.exec())
            errori << riga.lastError().text();
    }
    testa.bindValue(QStringLiteral(":c"), QStringLiteral("CAR"));
    testa.bindValue(QStringLiteral(":d"), QDate(2021, 6, 1));
    testa.bindValue(QStringLiteral(":n"), QStringLiteral("900480"));
    testa.bindValue(QStringLiteral(":k"), QString());
    testa.bindValue(QStringLiteral(":dep"), QStringLiteral("MAG1"));
    testa.bindValue(QStringLiteral(":u"), QDate::currentDate());
    testa.bindValue(QStringLiteral(":t"), 0.0);
    testa.bindValue(QStringLiteral(":id"), id);
    if (!testa.exec())
        errori << testa.lastError().text();
    for (int r = 1; r <= righe; ++r) {
        costo.bindValue(QStringLiteral(":costo"), (3.0 + 2 * r) / qta);
        costo.bindValue(QStringLiteral(":art"), QStringLiteral("A%1").arg(r));
        if (!costo.exec())
            errori << costo.lastError().text();
    }
    if (!db.commit())
        errori << db.lastError().text();
    return ms(t);
}

// The window's measures on one company.
std::map<QString, double> misura(const ParametriConnessione& p, int movimenti, QStringList& errori) {
    objForm().impostaParametri(p);
    objTab().impostaParametri(p);
    Messaggi::impostaGestore([&](const Messaggi::Richiesta& r) {
        if (r.tipo == Messaggi::Tipo::Box || r.testo.contains(QLatin1String("Error")))
            errori << r.testo;
        return int(Messaggi::OK);
    });
    QSqlDatabase db = Connessioni::apri(p);
    std::map<QString, double> v;
    MovMagazzino f(objForm());
    const qlonglong centro = movimenti / 2;
    auto apri = [&](qlonglong id) {
        f.ID = id;
        objForm().RSxModifica(&f, QStringLiteral("SELECT * FROM MAG_Head WHERE IDMovMag = :ID"),
                              {{QStringLiteral("ID"), id}});
    };
    apri(centro);

    // One keyset query for the neighbour, as the engine runs it with bound values.
    {
        RecordsetPtr rs = objForm().GetRecordset(QStringLiteral("SELECT DataDoc, NumDoc FROM MAG_Head WHERE IDMovMag = :k"),
                                                 {{QStringLiteral("k"), centro}});
        const QVariant d = rs->Field(0), n = rs->Field(1);
        QVector<double> tempi;
        for (int i = 0; i < 41; ++i) {
            QElapsedTimer t;
            t.start();
            QSqlQuery q = Sql::esegui(
                db,
                QStringLiteral("SELECT * FROM MAG_Head WHERE (CodCausale = 'CAR' OR CodCausale = 'CPF' OR CodCausale = 'SCAR' "
                               "OR CodCausale = 'SCON') AND IDDoc IS "
                               "NULL AND (DataDoc, NumDoc, IDMovMag) > (:d, :n, :k) ORDER BY DataDoc, NumDoc, "
                               "IDMovMag LIMIT 1"),
                {{QStringLiteral("d"), d}, {QStringLiteral("n"), n}, {QStringLiteral("k"), centro}});
            q.next();
            tempi << ms(t);
        }
        v[QStringLiteral("keyset_ms")] = mediana(tempi);
    }
    // What a step must do at the least, hand-written: the keyset query for the neighbour's key,
    // its head with the descriptions the window shows in one joined read by key, and its rows by
    // key, every statement prepared once and every value read. The window shows all of it, so
    // this is the work its step is measured against.
    {
        Sql::Preparate preparate(db);
        const QString vicino = QStringLiteral(
            "SELECT IDMovMag FROM MAG_Head WHERE (CodCausale = 'CAR' OR CodCausale = 'CPF' OR CodCausale = 'SCAR' OR "
            "CodCausale = 'SCON') AND IDDoc IS NULL AND "
            "(DataDoc, NumDoc, IDMovMag) > (:d, :n, :k) ORDER BY DataDoc, NumDoc, IDMovMag LIMIT 1");
        const QString testa = QStringLiteral(
            "SELECT h.*, c.Descrizione AS DescrizioneCausale, a.RagioneSociale, a.PartitaIVA, a.Indirizzo, a.Cap, "
            "a.Citta, a.Provincia, l.Descrizione AS DescrizioneListino, d.Descrizione AS DescrizioneDeposito FROM "
            "MAG_Head h LEFT JOIN MAG_CausaliMagazzino c ON c.CodCausale = h.CodCausale LEFT JOIN TAB_Anagrafiche a "
            "ON a.IDAnagrafica = h.IDAnagrafica LEFT JOIN TAB_Listini l ON l.CodListino = h.CodListino LEFT JOIN "
            "MAG_Depositi d ON d.CodDep = h.CodDep WHERE h.IDMovMag = :k");
        const QString righe = QStringLiteral(
            "SELECT IDRiga,CodArt,Descrizione,CodUnMis,CodLotto,CodVariante,Qta,ValUnit,PercSconto1,PercSconto2,"
            "CodIVA,ImpRiga,Imposta,Totale,FattoreConversione,IDMovMag FROM MAG_Rows WHERE IDMovMag = :k ORDER BY "
            "IDRiga");
        auto leggiTutto = [](QSqlQuery& q) {
            int valori = 0;
            const int colonne = q.record().count();
            while (q.next())
                for (int i = 0; i < colonne; ++i)
                    valori += q.value(i).isValid();
            q.finish();
            return valori;
        };
        // The three measures interleaved, from the record the window shows, so that they share
        // the machine's moods: the minimal reads of the step, the step, the reload.
        QVector<double> minime, passi, ricariche;
        for (int i = 0; i < 42; ++i) {
            const qlonglong corrente = f.ID.toLongLong();
            RecordsetPtr rs = objForm().GetRecordset(
                QStringLiteral("SELECT DataDoc, NumDoc FROM MAG_Head WHERE IDMovMag = :k"), {{QStringLiteral("k"), corrente}});
            const QVariant d = rs->Field(0), n = rs->Field(1);
            rs->Close();
            QElapsedTimer t;
            t.start();
            QSqlQuery& q = preparate.esegui(vicino, {{QStringLiteral("d"), d}, {QStringLiteral("n"), n},
                                                     {QStringLiteral("k"), corrente}});
            q.next();
            const QVariant k = q.value(0);
            q.finish();
            leggiTutto(preparate.esegui(testa, {{QStringLiteral("k"), k}}));
            leggiTutto(preparate.esegui(righe, {{QStringLiteral("k"), k}}));
            const double minima = ms(t);
            t.start();
            f.ActiveBar21->Tools(8).trigger();
            const double passo = ms(t);
            t.start();
            objForm().MoveRecord(QStringLiteral("IDMovMag"), &f, QStringLiteral("reload"), Lista);
            const double ricarica = ms(t);
            if (i == 0) // the first round prepares the statements
                continue;
            minime << minima;
            passi << passo;
            ricariche << ricarica;
        }
        v[QStringLiteral("lettura_minima_ms")] = mediana(minime);
        v[QStringLiteral("successivo_ms")] = mediana(passi);
        v[QStringLiteral("ricarica_ms")] = mediana(ricariche);
    }
    {
        apri(centro);
        QVector<double> tempi;
        for (int i = 0; i < 15; ++i) {
            f.ActiveBar21->Tools(1).trigger();
            QElapsedTimer t;
            t.start();
            f.ActiveBar21->Tools(3).trigger();
            tempi << ms(t);
            if (f.inModifica())
                errori << QStringLiteral("the save did not end the edit");
        }
        v[QStringLiteral("salva_ms")] = mediana(tempi);
    }
    {
        // The company's one-time check of every row, at the first activation.
        QElapsedTimer t;
        t.start();
        f.Form_Activate();
        v[QStringLiteral("attivazione_prima_ms")] = ms(t);
        // What a hand-written program runs for the clean-up: the items that do not move stock
        // and still have rows, each probed through the rows' item index, one statement prepared
        // once (none has rows, so no delete follows).
        QSqlQuery pulizia(db);
        pulizia.setForwardOnly(true);
        if (!pulizia.prepare(QStringLiteral("SELECT a.CodArt FROM MAG_AnagArticoli a WHERE (a.NoMovMag IS NULL OR "
                                            "a.NoMovMag <> 0) AND EXISTS (SELECT 1 FROM MAG_Rows r WHERE r.CodArt = "
                                            "a.CodArt)")))
            errori << pulizia.lastError().text();
        QVector<double> grezze, attivazioni;
        for (int i = 0; i < 62; ++i) {
            t.start();
            if (!pulizia.exec())
                errori << pulizia.lastError().text();
            while (pulizia.next())
                errori << QStringLiteral("a service has rows");
            const double grezza = ms(t);
            t.start();
            f.Form_Activate();
            const double attivazione = ms(t);
            if (i < 2) // the first rounds prepare the statements
                continue;
            grezze << grezza;
            attivazioni << attivazione;
        }
        v[QStringLiteral("pulizia_grezza_ms")] = mediana(grezze);
        v[QStringLiteral("attivazione_ms")] = mediana(attivazioni);
    }
    // "Salva" of the two loads, beside the raw writes of the larger one.
    for (const int righe : {RigheCaricoPiccolo, RigheCaricoGrande}) {
        const qlonglong id = chiaveCarico(movimenti, righe);
        apri(id);
        if (f.Fg1->Rows() != righe + 1)
            errori << QStringLiteral("the load shows %1 rows").arg(f.Fg1->Rows() - 1);
        QVector<double> salva, grezze;
        for (int i = 0; i < 11; ++i) {
            // Every row's quantity corrected, 2 and 3 in turn, so the save writes them all.
            const double qta = i % 2 == 0 ? 3 : 2;
            if (righe == RigheCaricoGrande)
                grezze << scritturaGrezzaCarico(p, id, righe, qta, errori);
            f.ActiveBar21->Tools(1).trigger();
            const int colonnaQta = f.Fg1->ColIndex(QStringLiteral("Qta"));
            for (int r = 1; r < f.Fg1->Rows(); ++r)
                f.Fg1->setValueMatrix(r, colonnaQta, qta);
            QElapsedTimer t;
            t.start();
            f.ActiveBar21->Tools(3).trigger();
            salva << ms(t);
            if (f.inModifica())
                errori << QStringLiteral("the save of the load did not end the edit");
        }
        v[QStringLiteral("salva_%1_ms").arg(righe)] = mediana(salva);
        if (!grezze.isEmpty())
            v[QStringLiteral("grezzo_salva_%1_ms").arg(righe)] = mediana(grezze);
    }
    f.close();
    Messaggi::impostaGestore({});
    return v;
}

} // namespace

int main(int argc, char** argv) {
    AiutoBench::preparaAmbiente();
    QApplication app(argc, argv);
    // One folder per run, shared with the processes it starts: two runs at once never remove
    // each other's files.
    if (!qEnvironmentVariableIsSet("QG_BENCH_CARTELLA"))
        qputenv("QG_BENCH_CARTELLA", QStringLiteral("%1/bench_movimenti_%2")
                                         .arg(QDir::tempPath())
                                         .arg(QCoreApplication::applicationPid())
                                         .toLocal8Bit());
    const QString cartella = qEnvironmentVariable("QG_BENCH_CARTELLA");
    Impostazioni::impostaCartellaProgramma(cartella);
    QList<int> scale;
    for (const QString& a : app.arguments().mid(1))
        if (a.toInt() > 0)
            scale << a.toInt();
    if (scale.isEmpty())
        scale = {10000, 500000};

    int esito = 0;
    for (const auto& [m, nomeMotore] : AiutoBench::motori()) {
        std::map<int, std::map<QString, double>> misure;
        for (int n : scale) {
            const QString nome = QStringLiteral("bench_mov_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
            const ParametriConnessione p = AiutoBench::parametri(m, nome);
            QStringList errori;
            try {
                CreazioneDatabase::crea(p);
                QElapsedTimer t;
                t.start();
                genera(p, m, n);
                const double generazione = t.nsecsElapsed() / 1e9;
                misure[n] = misura(p, n, errori);
                misure[n][QStringLiteral("generazione_s")] = generazione;
            } catch (const std::exception& e) {
                errori << QString::fromLocal8Bit(e.what());
            }
            for (const QString& e : std::as_const(errori))
                std::fprintf(stderr, "message: %s\n", qPrintable(e));
            if (!errori.isEmpty())
                esito = 1;
            Connessioni::chiudiTutte();
            AiutoBench::eliminaDatabase({{m, p}});
        }
        for (const auto& [n, mi] : misure) {
            std::printf("\n%s, %d movements\n", nomeMotore, n);
            for (const auto& [k, v] : mi)
                std::printf("  %-22s %10.3f\n", qPrintable(k), v);
            auto x = [&](const char* k) {
                const auto it = mi.find(QString::fromLatin1(k));
                return it == mi.end() ? 0.0 : it->second;
            };
            auto rapporto = [&](const char* nome, double a, double b, double bar) {
                const double r = b > 0 ? a / b : 0;
                std::printf("  %-40s %6.2f (bar %.1f) %s\n", nome, r, bar, r <= bar ? "OK" : "OVER");
                if (r > bar)
                    esito = 1;
            };
            // The bare keyset query alone, for information: a step also reads and shows the head,
            // its descriptions and its rows, which no window can leave out.
            std::printf("  %-40s %6.2f (information)\n", "Successivo / bare keyset query",
                        x("keyset_ms") > 0 ? x("successivo_ms") / x("keyset_ms") : 0.0);
            std::printf("  %-40s %6.2f (information)\n", "reload / bare keyset query",
                        x("keyset_ms") > 0 ? x("ricarica_ms") / x("keyset_ms") : 0.0);
            rapporto("Successivo / minimal reads", x("successivo_ms"), x("lettura_minima_ms"), 3.0);
            rapporto("reload / minimal reads", x("ricarica_ms"), x("lettura_minima_ms"), 3.0);
            std::printf("  %-40s %6.2f (information)\n", "activation / hand-written clean-up",
                        x("pulizia_grezza_ms") > 0 ? x("attivazione_ms") / x("pulizia_grezza_ms") : 0.0);
            rapporto("Salva 480 rows / raw writes", x("salva_480_ms"), x("grezzo_salva_480_ms"), 3.0);
            rapporto("Salva 480 rows / Salva 120 rows", x("salva_480_ms"), x("salva_120_ms"), 4.5);
        }
        if (misure.size() >= 2) {
            const auto& piccola = misure.begin()->second;
            const auto& grande = misure.rbegin()->second;
            std::printf("\n%s, %d over %d movements\n", nomeMotore, misure.rbegin()->first, misure.begin()->first);
            for (const char* k : {"successivo_ms", "ricarica_ms", "salva_ms", "attivazione_ms"}) {
                const QString c = QString::fromLatin1(k);
                if (!piccola.count(c) || !grande.count(c) || piccola.at(c) <= 0)
                    continue;
                const double r = grande.at(c) / piccola.at(c);
                std::printf("  %-22s %6.2f (bar 1.2) %s\n", k, r, r <= 1.2 ? "OK" : "OVER");
                if (r > 1.2)
                    esito = 1;
            }
        }
    }
    QDir(cartella).removeRecursively();
    return esito;
}
