// Two transactions that each wait for what the other holds: the server breaks the deadlock within a
// moment, ending one of them. The one ended is told as what happened (another workstation or window
// was saving the same data at the same moment), once, in plain words: nothing saved or deleted, the
// window as it was, the action to be repeated; repeated, it goes through.

#include "ServerDiProva.h"

#include "AliquoteIVA.h"

namespace {

// A window's action whose transaction first writes a row, then, in a trigger of the company, waits
// for what another transaction holds; that other transaction then writes the same row.
struct Caso {
    const char* caso;
    std::function<FinestraRecord*(QN7Form&)> apri; // the window, ready for its action
    int strumento;                                 // "Salva" 3, "Elimina" 2
    const char* trigger;
    const char* riga; // the other transaction's write of the row the action holds (:id)
    const char* intestazione;
    const char* testo;
    const char* fatto; // what the database holds once the action is repeated (a count, "1")
};

} // namespace

TEST_F(ServerFermato, UnoStalloFraDueSalvataggiLoDiceComEAvvenuto) {
    const ParametriConnessione p = m_server->parametri();
    const Caso casi[] = {
        {"il salvataggio di una fattura",
         [](QN7Form& form) -> FinestraRecord* {
             clienteDaFatturare(form);
             auto* f = nuovaFatturaDaSalvare();
             f->show();
             return f;
         },
         3, "CREATE TRIGGER attende BEFORE INSERT ON VEN_Rows FOR EACH ROW EXECUTE FUNCTION attende_la_prova()",
         "UPDATE VEN_Head SET Commento = 'Altra' WHERE IDDoc = :id", "Non è possibile salvare a causa dei seguenti motivi:",
         "Un'altra postazione, o un'altra finestra, stava salvando gli stessi dati nello stesso momento: i due "
         "salvataggi si attendevano a vicenda e il server ha interrotto questo.\r\n\r\nNulla è stato salvato: i "
         "dati restano nella finestra e il salvataggio si può ripetere.",
         "SELECT COUNT(*) AS n FROM VEN_Rows"},
        {"l'eliminazione di un'aliquota",
         [](QN7Form& form) -> FinestraRecord* {
             form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
             auto* f = new AliquoteIVA(objForm());
             f->ID = "22";
             objForm().RSxModifica(f, "SELECT * FROM TAB_IVA WHERE CodIVA = :ID", {{"ID", "22"}});
             f->show();
             return f;
         },
         2, "CREATE TRIGGER attende BEFORE DELETE ON TAB_IVA FOR EACH ROW EXECUTE FUNCTION attende_la_prova()",
         "UPDATE TAB_IVA SET Descrizione = 'Altra' WHERE CodIVA = :id", "Dati in uso da un'altra postazione:",
         "Un'altra postazione, o un'altra finestra, stava salvando gli stessi dati nello stesso momento: le due "
         "operazioni si attendevano a vicenda e il server ha interrotto questa.\r\n\r\nL'operazione non è stata "
         "eseguita e nel database non è cambiato nulla: si può ripetere.",
         "SELECT 1 - COUNT(*) AS n FROM TAB_IVA"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.caso);
        QN7Form form;
        apriAzienda(form, p);
        form.EseguiQuery(FunzioneCheAttende);
        form.EseguiQuery(caso.trigger);
        QPointer<FinestraRecord> f = caso.apri(form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        const QVariant id = f->ID;

        // The other transaction: holds what the trigger waits for, and once the action waits there, writes
        // the row the action holds.
        std::atomic<int> presa{0};
        std::thread altra([&] {
            ParametriConnessione s = sessioneDellaProva(p);
            s.postazione = "altra";
            try {
                const QSqlDatabase db = Connessioni::apri(s);
                // The server looks for the deadlock from the action's side first, whatever the load.
                Sql::esegui(db, "SET deadlock_timeout = '30s'");
                Sql::esegui(db, "BEGIN");
                Sql::esegui(db, "SELECT pg_advisory_xact_lock(4242)");
                presa = 1;
                QElapsedTimer t;
                t.start();
                for (;;) {
                    QSqlQuery q = Sql::esegui(db, "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = "
                                                  "'Lock' AND datname = current_database()");
                    if ((q.next() && q.value(0).toInt() > 0) || t.elapsed() > 60000)
                        break;
                    QThread::msleep(20);
                }
                Sql::esegui(db, caso.riga, {{"id", id}});
                Sql::esegui(db, "ROLLBACK");
            } catch (const std::exception&) {
                presa = -1;
            }
            Connessioni::chiudi(s);
        });
        while (presa == 0)
            QThread::msleep(5);
        ASSERT_EQ(presa, 1);
        QElapsedTimer t;
        t.start();
        {
            RisposteProva r({Messaggi::OK});
            clicca(f, caso.strumento);
            const QList<Messaggi::Richiesta> detti = avvisi(r.richieste);
            ASSERT_EQ(detti.size(), 1) << testi(r.richieste);
            EXPECT_EQ(detti[0].intestazione, caso.intestazione);
            EXPECT_EQ(detti[0].testo, caso.testo);
        }
        // Told once the server broke the deadlock, not after the lock's bound.
        EXPECT_LT(t.elapsed(), Connessioni::AttesaBlocco * 1000);
        altra.join();
        EXPECT_EQ(presa, 1);
        EXPECT_EQ(form.GetTesto(caso.fatto, "n"), "0");
        EXPECT_EQ(f->inModifica(), caso.strumento == 3);

        // Repeated, it goes through.
        {
            RisposteProva r({Messaggi::OK});
            clicca(f, caso.strumento);
            EXPECT_TRUE(avvisi(r.richieste).isEmpty()) << testi(r.richieste);
        }
        EXPECT_EQ(form.GetTesto(caso.fatto, "n"), "1");
        delete f.data();
        chiudiAzienda(p);
    }
}
