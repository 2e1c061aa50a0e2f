#include "AmbienteProva.h"

#include "ContatoriChiavi.h"
#include "Sql.h"
#include "Transazione.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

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

} // namespace

MOTORI_PROVA(PrimaChiave);
