#include "AmbienteProva.h"

#include "Avvio.h"
#include "CreazioneDatabase.h"
#include "DatabaseImpostazioni.h"
#include "Dialetto.h"
#include "Impostazioni.h"
#include "Sql.h"
#include "VersioniRecord.h"

#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A workstation of the earlier version on the company: in a thread with its own connection it takes
// what it holds (runs its statements: an open list of documents, a save under way; or takes the
// company's update turn) and holds it until it is let go, 40 seconds at most: longer than any bound
// the tests put on a wait behind it, so a wait that lasts as long as the other holds on fails them.
class AltraPostazione {
public:
    // What it takes, on its connection; the returned function lets it go.
    using Prende = std::function<std::function<void()>(const ParametriConnessione&)>;

    AltraPostazione(const ParametriConnessione& p, const QStringList& istruzioni)
        : AltraPostazione(p, [istruzioni](const ParametriConnessione& c) {
              const QSqlDatabase db = Connessioni::apri(c);
              for (const QString& s : istruzioni)
                  Sql::esegui(db, s);
              return std::function<void()>([db] { Sql::esegui(db, "ROLLBACK"); });
          }) {}
    AltraPostazione(const ParametriConnessione& p, const Prende& prende) {
        m_thread = std::thread([this, p, prende] {
            try {
                std::function<void()> lasciaAndare = prende(p);
                segnala(m_pronta);
                {
                    std::unique_lock l(m_m);
                    m_c.wait_for(l, 40s, [this] { return m_lasciata; });
                }
                lasciaAndare();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "other workstation: " << e.what();
                segnala(m_pronta);
            }
            Connessioni::chiudi(p);
        });
        std::unique_lock l(m_m);
        m_c.wait(l, [this] { return m_pronta; });
    }
    ~AltraPostazione() { lascia(); }
    void lascia() {
        segnala(m_lasciata);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void segnala(bool& b) {
        std::lock_guard l(m_m);
        b = true;
        m_c.notify_all();
    }
    std::mutex m_m;
    std::condition_variable m_c;
    bool m_pronta = false;
    bool m_lasciata = false;
    std::thread m_thread;
};

struct Caso {
    Motore motore;
    const char* nome;
    QStringList altra; // what the other workstation holds
    bool elenco;       // on a list's own connection, as the program reads a list
    bool rifiutata;
};

void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.nome;
}

// The day an office updates its workstations one at a time: a company made by the earlier version
// (its sales footers without the columns added since), registered in this workstation's settings.
class AggiornamentoAlLogin : public ::testing::TestWithParam<Caso> {
protected:
    void SetUp() override {
        m_prima = Impostazioni::cartellaProgramma();
        Impostazioni::impostaCartellaProgramma(m_cartella.path());
        Avvio::impostaApriPrincipale([this] { ++principaleAperta; });
        DatabaseImpostazioni::creaSeManca();
        DatabaseImpostazioni::impostaPassword("mario", "Segreta1");
        ditta = std::make_unique<DatabaseProva>(GetParam().motore);
        const ParametriConnessione& p = ditta->parametri();
        comeVersionePrecedente(Connessioni::apri(p), {QStringLiteral("VEN_Footer")});
        Connessioni::chiudiTutte();
        DatabaseImpostazioni::registraDatabase(p.database, "Ditta", p.server, p.utente);
    }
    void TearDown() override {
        Avvio::impostaApriPrincipale({});
        Connessioni::chiudiTutte();
        ditta.reset();
        Impostazioni::impostaCartellaProgramma(m_prima);
    }
    // The user picks himself and the company, types the password and clicks "Conferma"; how long
    // the click took.
    qint64 accedi(Login& login) {
        login.Combo1->setCurrentIndex(login.Combo1->findText("mario"));
        emit login.Combo1->activated(login.Combo1->currentIndex());
        login.Combo2->setCurrentIndex(login.Combo2->findText(ditta->parametri().database));
        emit login.Combo2->activated(login.Combo2->currentIndex());
        login.Text3->clear();
        QTest::keyClicks(login.Text3, "Segreta1");
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(login.Command1, Qt::LeftButton);
        return t.elapsed();
    }
    bool haColonne() {
        const ParametriConnessione p = ditta->altraPostazione("verifica");
        const bool c = Dialetto::colonne(Connessioni::apri(p), "VEN_Footer").contains("PercIVASpese", Qt::CaseInsensitive);
        Connessioni::chiudi(p);
        return c;
    }
    // Whether every versioned table has its triggers (and the counter with them).
    bool haVersioni() {
        const ParametriConnessione p = ditta->altraPostazione("verifica");
        const bool v = VersioniRecord::mancanti(Connessioni::apri(p)).nessuna();
        Connessioni::chiudi(p);
        return v;
    }

    QTemporaryDir m_cartella;
    QString m_prima;
    std::unique_ptr<DatabaseProva> ditta;
    int principaleAperta = 0;
};

// "Conferma" beside a workstation that holds the footers: answered within seconds, in plain words,
// the login stays open and the company closed; a third workstation reading the footers meanwhile
// is not held up. Once the other lets go, the next "Conferma" adds the columns and logs in. On
// SQLite a reader holds nothing an added column needs; a writer does.
TEST_P(AggiornamentoAlLogin, LAltraPostazioneNonFermaIlLoginNeLaTerza) {
    const Caso& caso = GetParam();
    ParametriConnessione vecchia = ditta->altraPostazione("vecchia");
    // A list keeps its transaction open on a connection of its own, which the server does not end for
    // being idle (ElencoPaginato): the other holds on until the test lets it go, however slow the machine.
    vecchia.elenco = caso.elenco;
    vecchia.copieTemporanee = !caso.elenco;
    auto altra = std::make_unique<AltraPostazione>(vecchia, caso.altra);
    RisposteProva risposte;
    Login login;
    login.show();
    QCoreApplication::processEvents();
    login.Form_Activate();

    // The third workstation reads the footers while the login is at work.
    qint64 lettura = -1;
    std::thread terza([&] {
        const ParametriConnessione p = ditta->altraPostazione("terza");
        try {
            const QSqlDatabase db = Connessioni::apri(p);
            std::this_thread::sleep_for(300ms);
            QElapsedTimer t;
            t.start();
            Sql::esegui(db, "SELECT COUNT(*) FROM VEN_Footer").next();
            lettura = t.elapsed();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "third workstation: " << e.what();
        }
        Connessioni::chiudi(p);
    });
    const qint64 durata = accedi(login);
    terza.join();

    // Seconds, on a loaded machine too; held for as long as the other workstation holds on (40 s)
    // without the bound. The reader waits at most for the login's moment on the lock.
    EXPECT_LT(durata, 15000);
    EXPECT_GE(lettura, 0);
    EXPECT_LT(lettura, 4000);
    if (caso.rifiutata) {
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].intestazione, "Non è possibile effettuare l'accesso:");
        EXPECT_TRUE(risposte.richieste[0].testo.contains("è aperta in un'altra postazione"));
        EXPECT_TRUE(risposte.richieste[0].testo.contains("premere di nuovo \"Conferma\""));
        EXPECT_EQ(principaleAperta, 0);
        EXPECT_TRUE(login.isVisible());
        EXPECT_FALSE(haColonne());

        altra->lascia();
        risposte.richieste.clear();
        accedi(login);
    }
    for (const auto& r : risposte.richieste)
        ADD_FAILURE() << r.intestazione.toStdString() << " " << r.testo.toStdString();
    EXPECT_EQ(principaleAperta, 1);
    EXPECT_TRUE(haColonne());
    EXPECT_TRUE(haVersioni());
}

std::vector<Caso> casi() {
    std::vector<Caso> c{
        {Motore::SQLite, "SQLite_unElencoAperto", {"BEGIN", "SELECT * FROM VEN_Footer"}, true, false},
        {Motore::SQLite, "SQLite_unSalvataggioInCorso", {"BEGIN IMMEDIATE"}, false, true},
    };
    if (motoriProva().size() > 1)
        c.push_back({Motore::PostgreSQL,
                     "PostgreSQL_unElencoAperto",
                     {"BEGIN", "DECLARE elenco CURSOR FOR SELECT * FROM VEN_Footer", "FETCH 10 FROM elenco"},
                     true,
                     true});
    return c;
}

// One update at a time on PostgreSQL: while another workstation updates the company (holds its
// turn), "Conferma" waits about a second for it, then opens a company that has this version's
// columns as it is (its filling and indexes left to a later login) and refuses, in plain words,
// one that lacks them, changing nothing. Once the other is done the next "Conferma" updates it.
TEST_P(AggiornamentoAlLogin, LAggiornamentoDiUnAltraPostazioneSiAttendeUnMomento) {
    if (GetParam().motore != Motore::PostgreSQL)
        GTEST_SKIP() << "on SQLite each step of the update takes the file's write lock";
    const ParametriConnessione p = ditta->parametri();
    const auto vuote = [&] {
        const ParametriConnessione v = ditta->altraPostazione("verifica");
        QSqlQuery q =
            Sql::esegui(Connessioni::apri(v), "SELECT COUNT(*) FROM MAG_Rows WHERE DataMov IS NULL");
        const int n = q.next() ? q.value(0).toInt() : -1;
        q.finish();
        Connessioni::chiudi(v);
        return n;
    };
    for (const bool conColonne : {false, true}) {
        SCOPED_TRACE(conColonne ? "with the columns" : "without the columns");
        if (conColonne) {
            // The columns added by an update cut short before any filling.
            CreazioneDatabase::aggiorna(p, std::chrono::milliseconds(0));
            Connessioni::chiudi(p);
            const ParametriConnessione v = ditta->altraPostazione("verifica");
            Sql::esegui(Connessioni::apri(v),
                        "INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc) VALUES (1, 'CAR', :d)",
                        {{"d", QDate(2024, 5, 1)}});
            Sql::esegui(Connessioni::apri(v),
                        "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 1, 'A', 1)");
            Sql::esegui(Connessioni::apri(v), "UPDATE MAG_Rows SET DataMov = NULL, CaricoFornitore = NULL");
            Connessioni::chiudi(v);
            ASSERT_EQ(vuote(), 1);
        }
        principaleAperta = 0;
        RisposteProva risposte;
        Login login;
        login.show();
        QCoreApplication::processEvents();
        login.Form_Activate();
        {
            const AltraPostazione altra(ditta->altraPostazione("altra"), [](const ParametriConnessione& c) {
                auto turno = std::make_shared<CreazioneDatabase::TurnoAggiornamento>(c, 0ms);
                if (!turno->ottenuto())
                    throw std::runtime_error("the update's turn not had");
                return std::function<void()>([turno]() mutable { turno.reset(); });
            });
            // The turn awaited for its moment, not for as long as the other holds it; the rest of the
            // login takes a few seconds on a loaded machine.
            const qint64 durata = accedi(login);
            EXPECT_GE(durata, 900);
            EXPECT_LT(durata, 15000);
            if (conColonne) {
                for (const auto& r : risposte.richieste)
                    ADD_FAILURE() << r.intestazione.toStdString() << " " << r.testo.toStdString();
                EXPECT_EQ(principaleAperta, 1);
                EXPECT_EQ(vuote(), 1) << "left to a later login";
            } else {
                ASSERT_EQ(risposte.richieste.size(), 1);
                EXPECT_EQ(risposte.richieste[0].intestazione, "Non è possibile effettuare l'accesso:");
                EXPECT_TRUE(risposte.richieste[0].testo.contains("viene aggiornata in questo momento da "
                                                                 "un'altra postazione"));
                EXPECT_TRUE(risposte.richieste[0].testo.contains("Nulla è stato modificato."));
                EXPECT_TRUE(risposte.richieste[0].testo.contains("premere di nuovo \"Conferma\""));
                EXPECT_EQ(principaleAperta, 0);
                EXPECT_TRUE(login.isVisible());
                EXPECT_FALSE(haColonne());
            }
        }
        if (conColonne)
            continue;
        risposte.richieste.clear();
        Connessioni::chiudi(p);
        accedi(login);
        for (const auto& r : risposte.richieste)
            ADD_FAILURE() << r.intestazione.toStdString() << " " << r.testo.toStdString();
        EXPECT_EQ(principaleAperta, 1);
        EXPECT_TRUE(haColonne());
        EXPECT_TRUE(haVersioni());
        // Back to the earlier version's company for the second case.
        Connessioni::chiudiTutte();
        comeVersionePrecedente(Connessioni::apri(ditta->altraPostazione("verifica")));
        Connessioni::chiudiTutte();
    }
    // Once the other workstation is done, the next login fills what the first left.
    Connessioni::chiudiTutte();
    CreazioneDatabase::aggiorna(p);
    EXPECT_EQ(vuote(), 0);
}

INSTANTIATE_TEST_SUITE_P(Avvio, AggiornamentoAlLogin, ::testing::ValuesIn(casi()),
                         [](const auto& i) { return std::string(i.param.nome); });

// Two workstations making their first login of the new version to one company at the same moment:
// both get in, without a failure (no deadlock between their index builds), and the company comes
// out whole: its columns, every row filled, every index and none left unusable.
class DueAccessiInsieme : public ::testing::TestWithParam<Motore> {};

TEST_P(DueAccessiInsieme, EntranoEntrambeELaDittaEAggiornataUnaVolta) {
    for (int volta = 1; volta <= 3; ++volta) {
        SCOPED_TRACE(volta);
        DatabaseProva ditta(GetParam());
        {
            const QSqlDatabase db = Connessioni::apri(ditta.parametri());
            // 3,000 movements of two rows and as many invoices with costs, by an earlier version.
            const QString numeri =
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 3000) ");
            Sql::esegui(db,
                        numeri +
                            "INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc) SELECT i, 'CAR', :d FROM n",
                        {{"d", QDate(2024, 5, 1)}});
            for (int riga = 1; riga <= 2; ++riga)
                Sql::esegui(db,
                            numeri + QStringLiteral(
                                         "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) SELECT i, %1, "
                                         "'A', 1 FROM n")
                                         .arg(riga));
            Sql::esegui(
                db, numeri + "INSERT INTO VEN_Head (IDDoc, TipoDocumento, TotImposta) SELECT i, 4, 0 FROM n");
            Sql::esegui(db, numeri + "INSERT INTO VEN_Footer (IDDoc, SpeseIncasso) SELECT i, 5 FROM n");
            comeVersionePrecedente(db);
        }
        Connessioni::chiudiTutte();
        EXPECT_TRUE(ditta.dalleDuePostazioni(
            [](QN7Form& form, int) { CreazioneDatabase::aggiorna(form.parametri()); }));
        // A third login finds the work done, or finishes what a cut-short one left.
        CreazioneDatabase::aggiorna(ditta.parametri());
        {
            const QSqlDatabase c = Connessioni::apri(ditta.parametri());
            const auto conta = [&c](const QString& sql) {
                QSqlQuery q = Sql::esegui(c, sql);
                return q.next() ? q.value(0).toInt() : -1;
            };
            EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_Rows WHERE DataMov IS NULL"), 0);
            EXPECT_EQ(conta("SELECT COUNT(*) FROM VEN_Footer WHERE PercIVASpese IS NULL"), 0);
            for (const char* indice :
                 {"ix_VEN_Footer_Iva", "ix_ACQ_Footer_Iva", "ix_VEN_Footer_SenzaIvaSpese",
                  "ix_MAG_Rows_CodArt_DataMov", "ix_MAG_Rows_CodArt_Fornitore", "ix_MAG_Rows_DaCompletare"})
                EXPECT_TRUE(Dialetto::esisteIndice(c, indice)) << indice;
            if (GetParam() == Motore::PostgreSQL) {
                EXPECT_EQ(conta("SELECT COUNT(*) FROM pg_index WHERE NOT indisvalid"), 0);
            }
        }
        Connessioni::chiudiTutte();
    }
}

MOTORI_PROVA(DueAccessiInsieme);

} // namespace
