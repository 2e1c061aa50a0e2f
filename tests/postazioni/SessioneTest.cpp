// A company connection's session, and the scratch rows it holds: a link that loses packets keeps it,
// however often "Annulla" asks whether the server answers; and when it is replaced all the same (the
// server started again, the network's bounds ending the connection), the supplier order proposal's
// print and a list over its rows read them written again in the new session, never an empty proposal.

#include "ElencoPaginato.h"
#include "ProvaRisposta.h"
#include "ProxyDiProva.h"
#include "ReteDiProva.h"
#include "Report.h"
#include "StatoOrdinativi.h"

#include <optional>

namespace {

qlonglong processoServer(const ParametriConnessione& p) {
    QSqlQuery q = Sql::esegui(Connessioni::apri(p), "SELECT pg_backend_pid() AS pid");
    return q.next() ? q.value(0).toLongLong() : -1;
}

int righeProposta(const ParametriConnessione& p) {
    QSqlQuery q = Sql::esegui(Connessioni::apri(p), "SELECT COUNT(*) FROM Temp_PropostaOrdFor");
    return q.next() ? q.value(0).toInt() : -1;
}

class Sessione : public ServerFermato, public FinestreDelTest {};

} // namespace

TEST_F(Sessione, LaPropostaOrdiniSiRiscriveQuandoLaSessioneCambia) {
    struct Caso {
        const char* caso;
        bool rete; // the network's bounds end the connection, else the server starts again
    };
    for (const Caso caso : {Caso{"il server riparte", false}, Caso{"la rete chiude il collegamento", true}}) {
        SCOPED_TRACE(caso.caso);
        const ParametriConnessione p = m_server->parametri();
        std::optional<ReteDiProva> rete;
        if (caso.rete) {
            rete.emplace(p.portaPostgreSQL());
            if (!rete->pronta()) {
                std::cout << "skipped: a network namespace needs root and iproute2\n";
                continue;
            }
        }
        ASSERT_TRUE(copiaModello("Rpt/Acquisti/PrOrdFor.rpt"));
        QN7Form form;
        apriAzienda(form, p);
        for (const char* art : {"A1", "A2"})
            form.EseguiQuery("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES (:a, 1, :a)",
                             {{"a", QString(art)}});
        const ParametriConnessione postazione = rete ? rete->parametri(p) : p;
        objForm().impostaParametri(postazione);
        objTab().impostaParametri(postazione);

        // The proposal of A1, previewed.
        RisposteProva r;
        StatoOrdinativi f(objForm());
        f.Text2->setText("A1");
        emit f.ActiveBar22->ToolClick(&f.ActiveBar22->Tools(6));
        ASSERT_TRUE(Report::aperta()) << testi(r.richieste);
        ASSERT_TRUE(Report::aperta()->documento()) << testi(r.richieste);
        EXPECT_EQ(Report::aperta()->documento()->numeroRighe(), 1);
        const qlonglong prima = processoServer(postazione);

        if (rete) {
            // Silent until the connection's own bounds end it, then back.
            ASSERT_TRUE(rete->cade());
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 30000 && !Connessioni::finitaDallaRete(postazione))
                QThread::msleep(100);
            ASSERT_TRUE(Connessioni::finitaDallaRete(postazione));
            ASSERT_TRUE(rete->torna());
        } else {
            m_server->ferma();
            ASSERT_TRUE(m_server->avvia());
        }

        // The print of the proposal read again, and a list over its rows: as prepared, in a new session.
        Report::istanza()->LoadReport("\\Rpt\\Acquisti\\PrOrdFor.rpt", "Stampa Proposta Ord. Fornitore", QString(),
                                      "CodArt=A1; ");
        ASSERT_TRUE(Report::aperta()->documento());
        EXPECT_EQ(Report::aperta()->documento()->numeroRighe(), 1);
        EXPECT_NE(processoServer(postazione), prima) << "the session was not replaced";
        // Replaced once more, by a close: a list reads the rows written again too.
        Connessioni::chiudi(postazione);
        ElencoPaginatoPtr elenco = ElencoPaginato::apri(postazione, "SELECT CodArt FROM Temp_PropostaOrdFor");
        EXPECT_EQ(elenco->rowCount(), 1);
        elenco.reset();
        EXPECT_TRUE(r.richieste.isEmpty()) << testi(r.richieste);
        delete Report::aperta();
        chiudiAzienda(p);
    }
}

// A lossy link (both ways, one packet in four lost after one that passed) while "Annulla" asks again
// and again whether the server answers (a probe awaited a moment, then read by itself until answered,
// or taken in by the next statement at once, as "Nuovo" does): no probe holds the program past its
// moment, none gives the connection up, and the session is the same throughout, the proposal's
// scratch row still there.
TEST_F(ServerFermato, UnaReteChePerdePacchettiTieneLaSessione) {
    const ParametriConnessione p = m_server->parametri();
    ReteDiProva rete(p.portaPostgreSQL());
    if (!rete.pronta())
        GTEST_SKIP() << "a network namespace needs root and iproute2";
    QN7Form form;
    apriAzienda(form, p);
    const ParametriConnessione inRete = rete.parametri(p);
    Sql::esegui(Connessioni::apri(inRete), "INSERT INTO Temp_PropostaOrdFor (CodArt, Ordine) VALUES ('A1', 1)");
    const qlonglong pid = processoServer(inRete);

    if (!rete.perde(25)) {
        rete.torna();
        chiudiAzienda(p);
        GTEST_SKIP() << "random loss needs tc's netem or a TUN device";
    }
    auto fine = qScopeGuard([&] { rete.torna(); });
    QElapsedTimer t;
    t.start();
    int prove = 0, attese = 0;
    qint64 massima = 0;
    while (t.elapsed() < 40000) {
        ++prove;
        QElapsedTimer prova;
        prova.start();
        Connessioni::Risposta r = Connessioni::provaRisposta(inRete, 300);
        massima = std::max(massima, prova.elapsed());
        if (r == Connessioni::Risposta::Attesa) {
            ++attese;
            // Every other time read by itself, a look every 100 ms; else the next statement takes it in.
            QElapsedTimer attesa;
            attesa.start();
            while (prove % 2 == 0 && r == Connessioni::Risposta::Attesa && attesa.elapsed() < 60000) {
                QThread::msleep(100);
                prova.restart();
                r = Connessioni::provaRisposta(inRete, 0);
                massima = std::max(massima, prova.elapsed());
            }
        }
        ASSERT_NE(r, Connessioni::Risposta::DaRiaprire) << "given up at probe " << prove << " after "
                                                         << t.elapsed() << " ms";
        ASSERT_EQ(processoServer(inRete), pid) << "the connection was opened afresh at probe " << prove;
    }
    EXPECT_LT(massima, 1000);
    EXPECT_GT(attese, 0) << "no probe met a lost packet";
    RecordProperty("prove", prove);
    RecordProperty("attese", attese);
    fine.dismiss();
    ASSERT_TRUE(rete.torna());
    EXPECT_EQ(righeProposta(inRete), 1);
    Connessioni::chiudi(inRete);
    chiudiAzienda(p);
}
