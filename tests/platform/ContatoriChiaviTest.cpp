#include "AmbienteProva.h"

#include "ContatoriChiavi.h"
#include "Sql.h"
#include "Transazione.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QMutex>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

class PrimaChiave : public ProvaDatabase {};

// Two workstations take the first key of a table without a counter yet, the second while the first's
// transaction, which made the counter, is still open: the second waits for it, then takes the next
// key from the same counter. (PostgreSQL: a sequence made by two transactions at once collides in the
// server's catalogue; SQLite: the second waits for the file's write lock.)
TEST_P(PrimaChiave, LaSecondaPostazioneAttendeIlContatoreCheLaPrimaStaFacendo) {
    const bool pg = GetParam() == Motore::PostgreSQL;
    if (pg)
        form.EseguiQuery("DROP SEQUENCE IF EXISTS chiavi_mag_head");
    const ParametriConnessione a = db->altraPostazione("A");
    const ParametriConnessione b = db->altraPostazione("B");
    qlonglong chiaveA = 0;
    qlonglong chiaveB = 0;
    QString erroreB;
    {
        Transazione ta(a);
        chiaveA = ContatoriChiavi::prendi(Connessioni::apri(a), "MAG_Head", "IDMovMag").first();
        QThread* altra = QThread::create([&] {
            try {
                Transazione tb(b);
                chiaveB = ContatoriChiavi::prendi(Connessioni::apri(b), "MAG_Head", "IDMovMag").first();
                tb.conferma();
            } catch (const std::exception& e) {
                erroreB = QString::fromUtf8(e.what());
            }
            Connessioni::chiudi(b);
        });
        altra->start();
        // B waits on the server for what A's transaction holds (on SQLite, for the file's lock).
        bool attende = !pg;
        if (pg) {
            const ParametriConnessione osservatore = db->altraPostazione("osservatore");
            QElapsedTimer t;
            t.start();
            while (!attende && t.elapsed() < 30000) {
                QSqlQuery q =
                    Sql::esegui(Connessioni::apri(osservatore),
                                "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                "AND datname = current_database()");
                attende = q.next() && q.value(0).toInt() > 0;
                if (!attende)
                    QThread::msleep(20);
            }
            Connessioni::chiudi(osservatore);
        } else {
            QThread::msleep(300);
        }
        EXPECT_TRUE(attende);
        ta.conferma();
        altra->wait();
        delete altra;
    }
    Connessioni::chiudi(a);
    EXPECT_TRUE(erroreB.isEmpty()) << erroreB.toStdString();
    EXPECT_EQ(chiaveA, 1);
    EXPECT_EQ(chiaveB, 2);
}

// Callers outside any transaction (a tool's data set-up, an import) take the first key of a table
// without a counter all at once: each gets its own keys, none meets the other's making of the counter.
TEST_P(PrimaChiave, FuoriDaUnaTransazioneLaPrimaChiaveSiPrendeInsieme) {
    const bool pg = GetParam() == Motore::PostgreSQL;
    constexpr int Postazioni = 8;
    for (int giro = 0; giro < 3; ++giro) {
        if (pg)
            form.EseguiQuery("DROP SEQUENCE IF EXISTS chiavi_mag_head");
        else
            form.EseguiQuery("DELETE FROM ContatoriChiavi WHERE Tabella = 'MAG_Head'");
        QVector<ParametriConnessione> postazioni;
        for (int i = 0; i < Postazioni; ++i) {
            postazioni << db->altraPostazione(QString("P%1").arg(i));
            Connessioni::apri(postazioni.last()); // opened before the start, so all begin together
        }
        QAtomicInt pronte = 0;
        QVector<qlonglong> chiavi(Postazioni, 0);
        QStringList errori;
        QMutex m;
        QList<QThread*> fili;
        for (int i = 0; i < Postazioni; ++i) {
            fili << QThread::create([&, i] {
                pronte.fetchAndAddOrdered(1);
                while (pronte.loadAcquire() < Postazioni)
                    QThread::yieldCurrentThread();
                try {
                    chiavi[i] =
                        ContatoriChiavi::prendi(Connessioni::apri(postazioni[i]), "MAG_Head", "IDMovMag")
                            .first();
                } catch (const std::exception& e) {
                    QMutexLocker l(&m);
                    errori << QString::fromUtf8(e.what());
                }
                Connessioni::chiudi(postazioni[i]);
            });
        }
        // PostgreSQL: the callers are let go together from behind the counters' lock of that name, held
        // meanwhile by another session (the program's mark of the counters, 0x5147434B), so their makings
        // of the sequence meet.
        std::unique_ptr<ParametriConnessione> guardia;
        if (pg) {
            guardia = std::make_unique<ParametriConnessione>(db->altraPostazione("guardia"));
            Sql::esegui(Connessioni::apri(*guardia), "BEGIN");
            Sql::esegui(Connessioni::apri(*guardia),
                        "SELECT pg_advisory_xact_lock(1363624779, hashtext('chiavi_mag_head'))");
        }
        for (QThread* f : fili)
            f->start();
        if (guardia) {
            // Watched from outside the guard's transaction, which sees the server's activity as it was
            // at its start.
            const ParametriConnessione osservatore = db->altraPostazione("osservatore");
            QElapsedTimer t;
            t.start();
            for (int attese = 0; attese < Postazioni && t.elapsed() < 15000;) {
                QSqlQuery q = Sql::esegui(Connessioni::apri(osservatore),
                                          "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = "
                                          "'Lock' AND datname = current_database()");
                attese = q.next() ? q.value(0).toInt() : 0;
                if (attese < Postazioni)
                    QThread::msleep(10);
            }
            Connessioni::chiudi(osservatore);
            Sql::esegui(Connessioni::apri(*guardia), "COMMIT");
            Connessioni::chiudi(*guardia);
        }
        for (QThread* f : fili) {
            f->wait();
            delete f;
        }
        EXPECT_TRUE(errori.isEmpty()) << errori.join('\n').toStdString();
        QVector<qlonglong> ordinate = chiavi;
        std::sort(ordinate.begin(), ordinate.end());
        QVector<qlonglong> attese;
        for (int i = 1; i <= Postazioni; ++i)
            attese << i;
        EXPECT_EQ(ordinate, attese) << "giro " << giro;
    }
}

} // namespace

MOTORI_PROVA(PrimaChiave);
