#include "AmbienteProva.h"

#include "AmministrazioneDatabase.h"
#include "Avvio.h"
#include "BackupDatabase.h"
#include "CreazioneDatabase.h"
#include "DatabaseImpostazioni.h"
#include "Dialetto.h"
#include "DropDatabase.h"
#include "Errori.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Modulo.h"
#include "NomiServer.h"
#include "NuovoDB.h"
#include "Principale.h"
#include "ProvaFinestre.h"
#include "RegistroFinestre.h"
#include "Restore.h"
#include "Sql.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

const QString NomePericoloso = QStringLiteral("x'; DROP TABLE Users; --");

QVariant valore(const ParametriConnessione& p, const QString& sql, const Parametri& par = {}) {
    QSqlQuery q = Sql::esegui(Connessioni::apri(p), sql, par);
    return q.next() ? q.value(0) : QVariant();
}

void esegui(const ParametriConnessione& p, const QString& sql, const Parametri& par = {}) {
    Sql::esegui(Connessioni::apri(p), sql, par);
}

QStringList tabelle(const ParametriConnessione& p) {
    const QString sql =
        p.motore() == Motore::SQLite
            ? QStringLiteral(
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'")
            : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                             "AND table_type = 'BASE TABLE'");
    QStringList t;
    QSqlQuery q = Sql::esegui(Connessioni::apri(p), sql);
    while (q.next())
        t << q.value(0).toString().toLower();
    t.sort();
    return t;
}

QString descrizioneIVA(const ParametriConnessione& p, const QString& codice) {
    return valore(p, QStringLiteral("SELECT Descrizione FROM TAB_IVA WHERE CodIVA = :c"),
                  {{QStringLiteral("c"), codice}})
        .toString();
}

void scegli(QComboBox* c, const QString& testo) {
    const int i = c->findText(testo);
    ASSERT_GE(i, 0) << testo.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

template <class T> T* controllo(QWidget* w, const char* nome) {
    T* c = w->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// Types into a box as the user does: all it holds selected, then the text typed over it.
void digita(QWidget* w, const char* nome, const QString& testo) {
    auto* e = controllo<QLineEdit>(w, nome);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    if (testo.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, testo);
}

void premi(QWidget* w, const char* nome) {
    controllo<QPushButton>(w, nome)->click();
}

// Company databases on the test's engine, with the program folder's settings database; objForm
// points at the fixture's database, which plays the company the program has open.
class AmministrazioneProva : public ProvaDatabase {
protected:
    void SetUp() override {
        ProvaDatabase::SetUp();
        m_salvati = objForm().parametri();
        objForm().impostaParametri(db->parametri());
        NomeProdotto = QStringLiteral("Corvella");
        DatabaseImpostazioni::creaSeManca();
        Impostazioni::imposta(QStringLiteral("Database/ServerPostgreSQL"),
                              GetParam() == Motore::PostgreSQL ? qEnvironmentVariable("QUINTARIS_TEST_PG")
                                                               : QString());
        Modulo::impostaSceltaCartella([this](const QString& iniziale, const QString&) {
            inizialeScelta = iniziale;
            return cartellaScelta;
        });
    }

    void TearDown() override {
        Modulo::impostaSceltaCartella({});
        for (const QString& nome : std::as_const(m_ditte)) {
            try {
                if (CreazioneDatabase::esiste(ditta(nome)))
                    CreazioneDatabase::elimina(ditta(nome));
            } catch (const std::exception& e) {
                ADD_FAILURE() << "removing " << nome.toStdString() << ": " << e.what();
            }
        }
        for (const auto& d : DatabaseImpostazioni::databases())
            DatabaseImpostazioni::rimuoviDatabase(d.nome);
        QDir(AmministrazioneDatabase::cartellaBackup()).removeRecursively();
        const QDir dati(AmministrazioneDatabase::cartellaDati());
        for (const QString& f :
             dati.entryList({QStringLiteral("*bak*"), QStringLiteral("*BAK")}, QDir::Files))
            QFile::remove(dati.filePath(f));
        objForm().impostaParametri(m_salvati);
        ProvaDatabase::TearDown();
    }

    // A company name of this test: as given on the embedded engine (a private folder), unique
    // per process on the shared PostgreSQL server.
    QString nomeDitta(const QString& base) {
        const QString nome = GetParam() == Motore::SQLite
                                 ? base
                                 : QStringLiteral("%1_%2").arg(base).arg(QCoreApplication::applicationPid());
        if (!m_ditte.contains(nome))
            m_ditte << nome;
        return nome;
    }
    ParametriConnessione ditta(const QString& nome) const {
        ParametriConnessione p = db->parametri();
        p.database = nome;
        return p;
    }
    // The entry the windows offer for the test's server, and the name they register.
    QString voceServer() const {
        return GetParam() == Motore::SQLite ? QStringLiteral("(local)")
                                            : qEnvironmentVariable("QUINTARIS_TEST_PG");
    }
    QString serverRegistrato() const { return NomiServer::normalizza(voceServer()); }
    // The restore window lists the instances by their full name.
    QString voceRestore() const {
        return GetParam() == Motore::SQLite ? AmministrazioneDatabase::serverLocale() : voceServer();
    }

    // Creates and registers a company through the new-database window.
    void creaConNuovoDB(const QString& nome, const QString& descrizione) {
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        scegli(w.Combo1, voceServer());
        digita(&w, "Text3", nome);
        digita(&w, "Text2", descrizione);
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].testo,
                  QStringLiteral("Inserimento nuovo database '%1' completato con successo.").arg(nome));
        EXPECT_FALSE(w.isVisible());
    }

    // A VAT code with this description (a new company already holds the usual codes).
    void aggiungiIVA(const ParametriConnessione& p, const QString& codice, const QString& descrizione) {
        esegui(p, QStringLiteral("DELETE FROM TAB_IVA WHERE CodIVA = :c"), {{QStringLiteral("c"), codice}});
        esegui(p, QStringLiteral("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, :d, 22)"),
               {{QStringLiteral("c"), codice}, {QStringLiteral("d"), descrizione}});
    }

    // Databases and files a restore of the company may leave behind.
    QStringList avanziRipristino(const QString& nome) {
        QStringList avanzi;
        if (GetParam() == Motore::SQLite) {
            avanzi = QDir(AmministrazioneDatabase::cartellaDati())
                         .entryList({QStringLiteral("ripristino_*"), QStringLiteral("sostituito_*")});
        } else {
            QSqlQuery q = Sql::esegui(Connessioni::apri(ditta(QStringLiteral("master"))),
                                      QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE :r "
                                                     "OR datname LIKE :s"),
                                      {{QStringLiteral("r"), QStringLiteral("ripristino_%1_%").arg(nome)},
                                       {QStringLiteral("s"), QStringLiteral("sostituito_%1_%").arg(nome)}});
            while (q.next())
                avanzi << q.value(0).toString();
        }
        return avanzi;
    }

    QString cartellaScelta;
    QString inizialeScelta;

private:
    ParametriConnessione m_salvati;
    QStringList m_ditte;
};

TEST_P(AmministrazioneProva, NuovoDBCreaLaDittaConLoSchemaELaRegistra) {
    const QString nome = nomeDitta(QStringLiteral("Ditta02"));
    const ParametriConnessione aperta = objForm().parametri();
    {
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        EXPECT_EQ(w.Combo1->itemText(0), "(local)");
        EXPECT_EQ(w.Label1->text(), "Sarà utilizzato il server locale");
        EXPECT_FALSE(w.Text4->isEnabled());
        scegli(w.Combo1, voceServer());
        digita(&w, "Text3", nome);
        digita(&w, "Text2", "Seconda ditta 'prova'");
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].titolo, "Nuovo database ditta");
        EXPECT_EQ(w.Text1->toPlainText(),
                  QStringLiteral("--> Avvio creazione nuova ditta '%1'\n--> Creazione nuova ditta completa\n"
                                 "--> Inserimento dati in database '%1' \n"
                                 "--> Creazione dei riferimenti database '%1' in corso")
                      .arg(nome));
        EXPECT_FALSE(w.isVisible());
    }
    // Registered for the login, on the normalised server, with the full schema and seed.
    const auto voci = DatabaseImpostazioni::databases();
    ASSERT_EQ(voci.size(), 1);
    EXPECT_EQ(voci[0].nome, nome);
    EXPECT_EQ(voci[0].descrizione, "Seconda ditta 'prova'");
    EXPECT_EQ(voci[0].server, serverRegistrato());
    EXPECT_EQ(voci[0].uid, "sa");
    // Listed after the company chosen at the last login (OrderDisplay 0), not before it.
    EXPECT_EQ(voci[0].ordine.toString(), "1");
    EXPECT_EQ(tabelle(ditta(nome)), tabelle(db->parametri()));
    const QString tipologie = QStringLiteral("SELECT COUNT(*) FROM TAB_TipologiePagamento");
    EXPECT_EQ(valore(ditta(nome), tipologie).toInt(), valore(db->parametri(), tipologie).toInt());
    // The usual VAT codes, units and transport reasons, so a first invoice needs no detour.
    EXPECT_EQ(
        valore(ditta(nome), QStringLiteral("SELECT PercIVA FROM TAB_IVA WHERE CodIVA = '22'")).toDouble(),
        22);
    EXPECT_EQ(valore(ditta(nome), QStringLiteral("SELECT COUNT(*) FROM TAB_IVA")).toInt(), 7);
    EXPECT_EQ(
        valore(ditta(nome), QStringLiteral("SELECT Descrizione FROM MAG_UnitaMisura WHERE CodUnMis = 'PZ'"))
            .toString(),
        "Pezzi");
    EXPECT_EQ(valore(ditta(nome), QStringLiteral("SELECT COUNT(*) FROM TAB_CausaliTrasporto")).toInt(), 4);
    EXPECT_EQ(objForm().parametri().server, aperta.server);
    EXPECT_EQ(objForm().NomeDB, aperta.database);

    // The same name again, no longer registered here: the engine's refusal goes to the trap; only
    // "Annulla" is enabled, nothing is registered and objForm is back on the open company.
    DatabaseImpostazioni::rimuoviDatabase(nome);
    {
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        scegli(w.Combo1, voceServer());
        digita(&w, "Text3", nome);
        digita(&w, "Text2", "Doppione");
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Box);
        EXPECT_TRUE(
            risposte.richieste[0].testo.contains("in procedure Command1_Click line: 0 of Form NuovoDB"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.Command1->isEnabled());
        EXPECT_TRUE(w.Command2->isEnabled());
        EXPECT_EQ(objForm().NomeDB, aperta.database);
        EXPECT_EQ(objForm().NomeServer, aperta.server);
    }
    EXPECT_TRUE(DatabaseImpostazioni::databases().isEmpty());
}

// "Collegamento a Database esistente" registers a database only when its server answers and holds
// it; otherwise one plain message, nothing registered, and the window ready for a correction. A
// name already registered keeps one row, pointed at the server typed, and the message says so.
TEST_P(AmministrazioneProva, CollegamentoRegistraSoloUnDatabaseCheIlServerContiene) {
    const QString nome = nomeDitta(QStringLiteral("ONeill"));
    const QString digitato = QString(nome).insert(1, QLatin1Char('\''));
    CreazioneDatabase::crea(ditta(nome));
    const int porta = portaChiusa();
    ASSERT_GT(porta, 0);
    const QString spento = QStringLiteral("127.0.0.1:%1").arg(porta);
    // Links with the server and the name typed; the messages given, the window open or not.
    const auto collega = [&](const QString& server, const QString& testoNome, bool* aperta = nullptr) {
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        QTest::mouseClick(w.Option2, Qt::LeftButton);
        EXPECT_TRUE(w.Text4->isEnabled());
        EXPECT_FALSE(w.Combo1->isEnabled());
        digita(&w, "Text4", server);
        digita(&w, "Text3", testoNome);
        digita(&w, "Text2", "Remota");
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        if (aperta) {
            *aperta = w.isVisible();
            // Refused: both buttons enabled again, for a correction.
            EXPECT_TRUE(w.Command1->isEnabled());
            EXPECT_TRUE(w.Command2->isEnabled());
            EXPECT_TRUE(w.Text1->toPlainText().isEmpty());
        }
        return risposte.richieste;
    };
    struct Rifiutato {
        QString server;
        QString nome;
        const char* intestazione;
        QString spiegazione;
    };
    const Rifiutato rifiutati[] = {
        // Nothing listens on the port: the server typed in the window is named, and where it was typed.
        {spento, digitato, "Il server PostgreSQL non risponde:",
         QStringLiteral("server PostgreSQL %1: il server è spento").arg(spento)},
        // The server answers, but holds no database of that name.
        {voceServer(), QStringLiteral("Assente"),
         "Il database non si trova sul server:", QStringLiteral("non contiene il database \"Assente\"")},
    };
    for (const Rifiutato& c : rifiutati) {
        SCOPED_TRACE(c.server.toStdString());
        bool aperta = false;
        const auto richieste = collega(c.server, c.nome, &aperta);
        ASSERT_EQ(richieste.size(), 1);
        SCOPED_TRACE(richieste[0].testo.toStdString());
        EXPECT_EQ(richieste[0].tipo, Messaggi::Tipo::Box);
        EXPECT_EQ(richieste[0].titolo, "NuovoDB");
        EXPECT_EQ(richieste[0].intestazione, QString::fromUtf8(c.intestazione));
        EXPECT_TRUE(richieste[0].testo.contains(c.spiegazione));
        EXPECT_FALSE(richieste[0].testo.contains("Error "));
        EXPECT_TRUE(aperta);
        EXPECT_TRUE(DatabaseImpostazioni::databases().isEmpty());
    }
    {
        const auto richieste = collega(spento, digitato);
        ASSERT_EQ(richieste.size(), 1);
        EXPECT_TRUE(richieste[0].testo.contains("Il server è quello scritto nella casella \"Inserire il nome "
                                                "del Server SQL\"."));
    }

    // The server that holds it: quotes dropped from the name, the server upper-cased with the
    // instance appended.
    {
        bool aperta = true;
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        QTest::mouseClick(w.Option2, Qt::LeftButton);
        digita(&w, "Text4", voceServer());
        digita(&w, "Text3", digitato);
        digita(&w, "Text2", "Remota");
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        aperta = w.isVisible();
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].testo,
                  QStringLiteral("Inserimento nuovo database '%1' completato con successo.").arg(digitato));
        EXPECT_EQ(w.Text1->toPlainText(),
                  QStringLiteral("--> Creazione dei riferimenti database '%1' in corso").arg(digitato));
        EXPECT_FALSE(aperta);
    }
    auto voci = DatabaseImpostazioni::databases();
    ASSERT_EQ(voci.size(), 1);
    EXPECT_EQ(voci[0].nome, nome);
    EXPECT_EQ(voci[0].server, serverRegistrato());

    // The server moved: the row names one that no longer answers, twice over (the original let a name
    // be registered twice). Linked again, the name keeps one row, on the server typed, its UID kept.
    const QString vecchio = NomiServer::normalizza(spento);
    {
        QSqlDatabase impostazioni = Connessioni::apri(DatabaseImpostazioni::parametri());
        Sql::esegui(impostazioni, QStringLiteral("UPDATE Databases SET Server = :s, UID = 'utente'"),
                    {{QStringLiteral("s"), vecchio}});
        Sql::esegui(impostazioni,
                    QStringLiteral("INSERT INTO Databases (DataBaseName, DBDescrizione, Server, UID) "
                                   "VALUES (:n, 'Doppione', :s, 'sa')"),
                    {{QStringLiteral("n"), nome}, {QStringLiteral("s"), vecchio}});
    }
    ASSERT_EQ(DatabaseImpostazioni::databases().size(), 2);
    {
        const auto richieste = collega(voceServer(), nome);
        ASSERT_EQ(richieste.size(), 1);
        EXPECT_EQ(richieste[0].tipo, Messaggi::Tipo::Avviso);
        EXPECT_EQ(richieste[0].titolo, "Nuovo database ditta");
        EXPECT_EQ(
            richieste[0].testo,
            QStringLiteral("Il database '%1' era già registrato in questa postazione con il server %2: ora "
                           "è collegato al server %3.")
                .arg(nome, vecchio, serverRegistrato()));
    }
    voci = DatabaseImpostazioni::databases();
    ASSERT_EQ(voci.size(), 1);
    EXPECT_EQ(voci[0].nome, nome);
    EXPECT_EQ(voci[0].server, serverRegistrato());
    EXPECT_EQ(voci[0].descrizione, "Remota");
    EXPECT_EQ(voci[0].uid, "utente");
}

// A new company ("Nuovo database locale", or a restore as "Nuova ditta") under a name registered
// with another server, in its case or another: refused before anything is created, with one message
// naming the name and the link option; the registered row keeps pointing at its company.
TEST_P(AmministrazioneProva, UnaNuovaDittaNonPrendeIlNomeDiUnaRegistrata) {
    const QString nome = nomeDitta(QStringLiteral("Registrata"));
    DatabaseImpostazioni::registraDatabase(nome, "Ditta vera", "ALTROSRV\\QUINTARIS", "sa");
    QDir().mkpath(AmministrazioneDatabase::cartellaDati());
    AmministrazioneDatabase::backup(db->parametri(), AmministrazioneDatabase::cartellaDati());
    const auto controlla = [&](const RisposteProva& risposte, QPlainTextEdit* avanzamento) {
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].intestazione, "Non è possibile creare la ditta:");
        EXPECT_TRUE(risposte.richieste[0].testo.contains(QStringLiteral("Il nome \"%1\"").arg(nome)));
        EXPECT_TRUE(risposte.richieste[0].testo.contains(
            "opzione \"Collegamento a Database esistente (Installazione CLIENT)\""));
        EXPECT_TRUE(avanzamento->toPlainText().isEmpty());
        EXPECT_FALSE(CreazioneDatabase::esiste(ditta(nome)));
        const auto voci = DatabaseImpostazioni::databases();
        ASSERT_EQ(voci.size(), 1);
        EXPECT_EQ(voci[0].nome, nome);
        EXPECT_EQ(voci[0].server, "ALTROSRV\\QUINTARIS");
        EXPECT_EQ(voci[0].descrizione, "Ditta vera");
    };
    for (const QString& digitato : {nome, nome.toLower()}) {
        SCOPED_TRACE(digitato.toStdString());
        {
            RisposteProva risposte;
            NuovoDB w;
            w.show();
            scegli(w.Combo1, voceServer());
            digita(&w, "Text3", digitato);
            digita(&w, "Text2", "Nuova");
            QTest::mouseClick(w.Command1, Qt::LeftButton);
            controlla(risposte, w.Text1);
            EXPECT_TRUE(w.isVisible());
        }
        {
            RisposteProva risposte;
            std::unique_ptr<QWidget> finestra(Restore::apri());
            ASSERT_NE(finestra, nullptr);
            auto* r = static_cast<Restore*>(finestra.get());
            scegli(r->Combo1, voceRestore());
            digita(r, "Text3", digitato);
            digita(r, "Text2", "Nuova");
            QTest::mouseClick(r->Command1, Qt::LeftButton);
            controlla(risposte, r->Text1);
        }
    }
}

// A workstation whose only company is registered on a server that no longer answers: the login
// names that server and offers "Crea nuovo database ditta" ready to link the company again; with
// the right server typed there, the next "Conferma" logs in, without a restart.
TEST_P(AmministrazioneProva, LAccessoOffreDiCollegareDiNuovoLaDittaIlCuiServerNonRisponde) {
    if (GetParam() != Motore::PostgreSQL)
        GTEST_SKIP() << "only a server can stop answering";
    const QString nome = nomeDitta(QStringLiteral("Spostata"));
    CreazioneDatabase::crea(ditta(nome));
    const int porta = portaChiusa();
    ASSERT_GT(porta, 0);
    const QString vecchio = NomiServer::normalizza(QStringLiteral("127.0.0.1:%1").arg(porta));
    // The company's login as the fixture reaches the test server.
    DatabaseImpostazioni::registraDatabase(nome, "Ditta spostata", vecchio, db->parametri().utente);
    RegistroFinestre::registra(QStringLiteral("NuovoDB"), [] { return new NuovoDB(); });
    Avvio::impostaApriNuovoDB(&NuovoDB::apri);
    int principale = 0;
    Avvio::impostaApriPrincipale([&] { ++principale; });
    struct Ripristino {
        ~Ripristino() {
            Avvio::impostaApriNuovoDB({});
            Avvio::impostaApriPrincipale({});
            RegistroFinestre::azzera();
        }
    } ripristino;

    Login login;
    login.show();
    QCoreApplication::processEvents();
    login.Form_Activate();
    EXPECT_EQ(login.Combo2->currentText(), nome);
    {
        RisposteProva risposte({Messaggi::Si});
        QTest::mouseClick(login.Command1, Qt::LeftButton);
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::SiNo);
        EXPECT_TRUE(risposte.richieste[0].testo.contains(
            QStringLiteral("server PostgreSQL 127.0.0.1:%1: il server è spento").arg(porta)));
        EXPECT_EQ(principale, 0);
    }
    auto* w = qobject_cast<NuovoDB*>(RegistroFinestre::aperta(QStringLiteral("NuovoDB")));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Option2->isChecked());
    EXPECT_TRUE(w->Text4->isEnabled());
    EXPECT_EQ(w->Text3->text(), nome);
    EXPECT_EQ(w->Text2->text(), "Ditta spostata");
    EXPECT_EQ(w->Text4->text(), vecchio);
    {
        RisposteProva risposte;
        w->Text4->selectAll();
        QTest::keyClicks(w->Text4, voceServer());
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_TRUE(risposte.richieste[0].testo.contains(
            QStringLiteral("ora è collegato al server %1.").arg(serverRegistrato())));
        EXPECT_FALSE(w->isVisible());
    }
    const auto voci = DatabaseImpostazioni::databases();
    ASSERT_EQ(voci.size(), 1);
    EXPECT_EQ(voci[0].server, serverRegistrato());
    EXPECT_EQ(voci[0].uid, db->parametri().utente);

    // The login window, still open, logs in on the server the row names now.
    {
        RisposteProva risposte;
        QTest::mouseClick(login.Command1, Qt::LeftButton);
        for (const auto& r : risposte.richieste)
            ADD_FAILURE() << r.titolo.toStdString() << ": " << r.testo.toStdString();
    }
    EXPECT_EQ(principale, 1);
    EXPECT_EQ(objForm().NomeServer, serverRegistrato());
    EXPECT_EQ(objForm().NomeDB, nome);
}

TEST_P(AmministrazioneProva, NomiNonValidiRifiutatiPrimaDiOgniIstruzione) {
    const auto fileDati = [] { return QDir(AmministrazioneDatabase::cartellaDati()).entryList(QDir::Files); };
    const QStringList primaDati = fileDati();
    {
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        scegli(w.Combo1, voceServer());
        digita(&w, "Text3", NomePericoloso);
        digita(&w, "Text2", "Attacco");
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Attenzione);
        EXPECT_TRUE(risposte.richieste[0].testo.contains("non è valido"));
        EXPECT_TRUE(w.Text1->toPlainText().isEmpty());
        EXPECT_TRUE(w.Command1->isEnabled());
        EXPECT_TRUE(w.isVisible());
    }
    // The restore window refuses it as a new company name too.
    cartellaScelta = AmministrazioneDatabase::cartellaBackup();
    {
        RisposteProva risposte({Messaggi::OK, Messaggi::OK});
        BackupDatabase(nullptr);
        ASSERT_TRUE(QFile::exists(QDir(cartellaScelta).filePath(db->parametri().database + ".bak")));
    }
    {
        RisposteProva risposte;
        Restore w;
        digita(&w, "Text3", NomePericoloso);
        digita(&w, "Text2", "Attacco");
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_TRUE(risposte.richieste[0].testo.contains("non è valido"));
        EXPECT_TRUE(w.Text1->toPlainText().isEmpty());
    }
    // A settings row holding such a name cannot be dropped: the trap reports it, nothing is asked.
    DatabaseImpostazioni::registraDatabase(NomePericoloso, "Riga", serverRegistrato(), "sa");
    {
        RisposteProva risposte;
        DropDatabase w;
        scegli(w.Combo2, NomePericoloso);
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Box);
        EXPECT_TRUE(risposte.richieste[0].testo.contains("Nome database non valido"));
    }
    // The interface itself checks the name before any statement, path or program.
    ParametriConnessione p = ditta(NomePericoloso);
    const QString cartella = AmministrazioneDatabase::cartellaBackup();
    EXPECT_THROW(AmministrazioneDatabase::backup(p, cartella), ErroreApplicazione);
    EXPECT_THROW(
        AmministrazioneDatabase::ripristina(p, QDir(cartella).filePath(db->parametri().database + ".bak"),
                                            AmministrazioneDatabase::Destinazione::Nuovo),
        ErroreApplicazione);
    EXPECT_THROW(AmministrazioneDatabase::elimina(p), ErroreApplicazione);
    p.database = QStringLiteral("../Active/Settings");
    EXPECT_THROW(AmministrazioneDatabase::elimina(p), ErroreApplicazione);
    // The whole text is the name: a trailing line end is no part of a valid one.
    for (const char* nome : {"Ditta\n", "Ditta\r\n", "\nDitta", "Dit\nta"}) {
        EXPECT_FALSE(CreazioneDatabase::nomeValido(QString::fromLatin1(nome))) << nome;
        p.database = QString::fromLatin1(nome);
        EXPECT_THROW(AmministrazioneDatabase::elimina(p), ErroreApplicazione) << nome;
    }
    EXPECT_TRUE(CreazioneDatabase::nomeValido(QStringLiteral("Ditta")));

    EXPECT_EQ(fileDati(), primaDati);
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files).size(), 1);
    const auto voci = DatabaseImpostazioni::databases();
    ASSERT_EQ(voci.size(), 1);
    EXPECT_EQ(voci[0].nome, NomePericoloso);
    ASSERT_EQ(DatabaseImpostazioni::utenti().size(), 1);
    EXPECT_TRUE(Dialetto::esisteTabella(Connessioni::apri(DatabaseImpostazioni::parametri()), "Users"));
    EXPECT_TRUE(QFile::exists(Impostazioni::percorso("Active/Settings.db")));
}

TEST_P(AmministrazioneProva, BackupEPoiRestoreRiportanoIDati) {
    const QString nome = nomeDitta(QStringLiteral("Ditta02"));
    creaConNuovoDB(nome, QStringLiteral("Seconda ditta"));
    aggiungiIVA(ditta(nome), "22", "Ordinaria");
    // The company as an earlier version made it: its footers without the costs' VAT code (nor the
    // VAT registers' index, which holds it).
    comeVersionePrecedente(Connessioni::apri(ditta(nome)), {QStringLiteral("VEN_Footer")});
    const auto aggiornata = [this](const QString& d) {
        return Dialetto::colonne(Connessioni::apri(ditta(d)), QStringLiteral("VEN_Footer"))
            .contains(QStringLiteral("CodIVASpese"), Qt::CaseInsensitive);
    };

    // Backup of the open company, as the tools menu runs it with the program logged on it.
    objForm().impostaParametri(ditta(nome));
    cartellaScelta = AmministrazioneDatabase::cartellaBackup();
    {
        RisposteProva risposte({Messaggi::Annulla});
        BackupDatabase(nullptr);
        EXPECT_EQ(inizialeScelta, AmministrazioneDatabase::cartellaBackup() + "/");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].testo,
                  QStringLiteral("Effettuare il backup del database corrrente nel percorso '%1'?")
                      .arg(cartellaScelta));
        EXPECT_EQ(risposte.richieste[0].titolo, "Corvella");
    }
    const QString file = QDir(cartellaScelta).filePath(nome + ".bak");
    EXPECT_FALSE(QFile::exists(file));
    {
        RisposteProva risposte({Messaggi::OK, Messaggi::OK});
        BackupDatabase(nullptr);
        ASSERT_EQ(risposte.richieste.size(), 2);
        EXPECT_EQ(risposte.richieste[1].testo,
                  QStringLiteral("Backup del database '%1' in '%2' eseguito correttamente.")
                      .arg(nome, cartellaScelta));
        EXPECT_EQ(risposte.richieste[1].titolo, "Backup database");
    }
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(QDir(cartellaScelta).entryList(QDir::Files), QStringList{nome + ".bak"});
    EXPECT_EQ(objForm().NomeDB, nome);

    // The company changes afterwards; the program is back on the other company.
    esegui(ditta(nome), QStringLiteral("UPDATE TAB_IVA SET Descrizione = 'Cambiata' WHERE CodIVA = '22'"));
    aggiungiIVA(ditta(nome), "12", "Ridotta");
    objForm().impostaParametri(db->parametri());
    // The replacement is asked first, naming company and file; "No" leaves the company as it is.
    {
        RisposteProva risposte({Messaggi::No});
        Restore w;
        w.show();
        scegli(w.Combo1, voceRestore());
        w.Option2->click();
        scegli(w.Combo3, nome);
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::SiNo);
        EXPECT_EQ(risposte.richieste[0].predefinita, Messaggi::No);
        EXPECT_TRUE(risposte.richieste[0].testo.contains(QStringLiteral("'%1'").arg(nome)));
        EXPECT_TRUE(risposte.richieste[0].testo.contains(QStringLiteral("'Backup/%1.bak'").arg(nome)));
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Text1->toPlainText().isEmpty());
    }
    EXPECT_EQ(descrizioneIVA(ditta(nome), "22"), "Cambiata");
    {
        RisposteProva risposte({Messaggi::Si});
        Restore w;
        w.show();
        ASSERT_EQ(w.Combo2->count(), 1);
        EXPECT_EQ(w.Combo2->itemText(0), QStringLiteral("Backup/%1.bak").arg(nome));
        EXPECT_FALSE(w.Combo3->isEnabled());
        scegli(w.Combo1, voceRestore());
        w.Option2->click();
        EXPECT_FALSE(w.Text3->isEnabled());
        scegli(w.Combo3, nome);
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 2) << risposte.richieste.last().testo.toStdString();
        EXPECT_EQ(risposte.richieste[1].testo,
                  QStringLiteral("Restore database 'Backup/%1.bak' completato con successo.").arg(nome));
        EXPECT_EQ(risposte.richieste[1].titolo, "Restore database ditta");
        EXPECT_EQ(w.Text1->toPlainText(),
                  QStringLiteral("--> Avvio restore database ditta 'Backup/%1.bak'\n--> Restore in corso")
                      .arg(nome));
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(descrizioneIVA(ditta(nome), "22"), "Ordinaria");
    EXPECT_FALSE(
        valore(ditta(nome), QStringLiteral("SELECT CodIVA FROM TAB_IVA WHERE CodIVA = '12'")).isValid());
    EXPECT_TRUE(aggiornata(nome)) << "the restored copy gets the columns added since";
    EXPECT_EQ(objForm().NomeDB, db->parametri().database);
    EXPECT_EQ(objForm().NomeServer, db->parametri().server);
    EXPECT_EQ(DatabaseImpostazioni::databases().size(), 1);
    EXPECT_TRUE(avanziRipristino(nome).isEmpty());
    // The restored company still takes new rows (keys and types intact).
    aggiungiIVA(ditta(nome), "04", "Minima");

    // The same backup into a new company, which is then registered.
    const QString nuova = nomeDitta(QStringLiteral("Ditta03"));
    {
        RisposteProva risposte;
        Restore w;
        scegli(w.Combo1, voceRestore());
        digita(&w, "Text3", nuova);
        digita(&w, "Text2", "Copia della seconda");
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1) << risposte.richieste[0].testo.toStdString();
        EXPECT_EQ(risposte.richieste[0].testo,
                  QStringLiteral("Creazione nuova ditta '%1' completata con successo.").arg(nuova));
        EXPECT_EQ(risposte.richieste[0].titolo, "Nuovo database ditta");
    }
    EXPECT_EQ(descrizioneIVA(ditta(nuova), "22"), "Ordinaria");
    EXPECT_TRUE(aggiornata(nuova));
    const auto voci = DatabaseImpostazioni::databases();
    ASSERT_EQ(voci.size(), 2);
    EXPECT_EQ(voci[1].nome, nuova);
    EXPECT_EQ(voci[1].descrizione, "Copia della seconda");
    EXPECT_EQ(voci[1].server, serverRegistrato());
}

TEST_P(AmministrazioneProva, RestoreDaFileNonValidoLasciaIlDatabaseComEra) {
    const QString nome = nomeDitta(QStringLiteral("Ditta02"));
    AmministrazioneDatabase::crea(ditta(nome));
    DatabaseImpostazioni::registraDatabase(nome, "Seconda ditta", serverRegistrato(), "sa");
    aggiungiIVA(ditta(nome), "22", "Ordinaria");

    QDir().mkpath(AmministrazioneDatabase::cartellaDati());
    const QString dati = AmministrazioneDatabase::cartellaDati();
    {
        QFile f(QDir(dati).filePath("Rovinato.bak"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray spazzatura(64 * 1024, '\0');
        for (int i = 0; i < spazzatura.size(); ++i)
            spazzatura[i] = char((i * 7919) % 251);
        f.write(spazzatura);
    }
    {
        // A well-formed but empty file: nothing of a company in it.
        QFile f(QDir(dati).filePath("Vuoto.bak"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // What the refusal says of the file, in plain Italian on both engines (pg_restore's own words are
    // English).
    const QString spiegazione = GetParam() == Motore::SQLite
                                    ? QStringLiteral("(il file non è un database)")
                                    : QStringLiteral("(il file non è un backup di PostgreSQL)");
    for (const char* file : {"Data/Rovinato.bak", "Data/Vuoto.bak"}) {
        SCOPED_TRACE(file);
        RisposteProva risposte({Messaggi::Si});
        Restore w;
        w.show();
        scegli(w.Combo2, QString::fromLatin1(file));
        scegli(w.Combo1, voceRestore());
        w.Option2->click();
        scegli(w.Combo3, nome);
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 2);
        const auto& r = risposte.richieste[1];
        EXPECT_EQ(r.tipo, Messaggi::Tipo::Box);
        EXPECT_EQ(r.titolo, "Restore");
        EXPECT_TRUE(
            r.testo.contains(QStringLiteral("Il file '%1' non è un backup valido di un database ditta %2. "
                                            "Il database '%3' non è stato modificato.")
                                 .arg(QFileInfo(QString::fromLatin1(file)).fileName(), spiegazione, nome)))
            << r.testo.toStdString();
        for (const char* inglese : {"pg_restore", "error:", "input file", "archive"})
            EXPECT_FALSE(r.testo.contains(QLatin1String(inglese))) << inglese;
        EXPECT_TRUE(r.testo.contains(QStringLiteral("Il database '%1' non è stato modificato.").arg(nome)));
        EXPECT_TRUE(r.testo.contains("in procedure Command1_Click line: 0 of Form Restore"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(objForm().NomeDB, db->parametri().database);
        EXPECT_EQ(objForm().NomeServer, db->parametri().server);
        EXPECT_EQ(descrizioneIVA(ditta(nome), "22"), "Ordinaria");
        EXPECT_TRUE(avanziRipristino(nome).isEmpty()) << avanziRipristino(nome).join(' ').toStdString();
    }
    EXPECT_EQ(tabelle(ditta(nome)), tabelle(db->parametri()));
    EXPECT_EQ(DatabaseImpostazioni::databases().size(), 1);
}

TEST_P(AmministrazioneProva, RestoreElencaIBackupERifiutaLaDittaAperta) {
    // No backup anywhere: the load says so and the tools menu gets no window.
    {
        RisposteProva risposte;
        EXPECT_EQ(Restore::apri(), nullptr);
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].titolo, "Restore");
        EXPECT_TRUE(risposte.richieste[0].testo.startsWith("Non è possibile effettuare il restore:\r\nNon è "
                                                           "stato individuato alcun file con estensione .bak "
                                                           "nella directory "));
    }
    const QString dati = AmministrazioneDatabase::cartellaDati();
    const QString backup = AmministrazioneDatabase::cartellaBackup();
    QDir().mkpath(dati);
    QDir().mkpath(backup);
    for (const QString& f : {dati + "/Copia.BAK", dati + "/old.bak.bak", dati + "/Alfa.bak",
                             backup + "/Beta.bak", backup + "/Note.txt"}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    DatabaseImpostazioni::registraDatabase(db->parametri().database, "Aperta", serverRegistrato(), "sa");
    QWidget* w = Restore::apri();
    ASSERT_NE(w, nullptr);
    auto* restore = static_cast<Restore*>(w);
    QStringList voci;
    for (int i = 0; i < restore->Combo2->count(); ++i)
        voci << restore->Combo2->itemText(i);
    EXPECT_EQ(voci, (QStringList{"Data/Alfa.bak", "Data/old.bak.bak", "Backup/Beta.bak"}));
    EXPECT_EQ(restore->Combo2->currentData().toString(), QDir(dati).absoluteFilePath("Alfa.bak"));

    restore->Option2->click();
    scegli(restore->Combo3, db->parametri().database);
    // The user is told to log into another company first; in an office with this company only, how
    // to make one.
    const QString inUso =
        QStringLiteral("Non è possibile effettuare il restore poichè il database su cui salvare i "
                       "dati è in uso: è la ditta aperta in questo programma.\r\n");
    const QString unaSola =
        inUso + "Non c'è un'altra ditta a cui accedere: crearne prima una con \"Strumenti\", \"Crea nuovo "
                "database\", opzione \"Nuovo database locale\", con un nome qualsiasi; poi uscire dal "
                "programma, al login scegliere la nuova ditta e ripetere il restore.";
    const QString altre = inUso +
                          "Accedere prima a un'altra ditta (uscire dal programma e, al login, scegliere "
                          "un'altra ditta), poi ripetere il restore.";
    for (const QString& atteso : {unaSola, altre}) {
        RisposteProva risposte;
        premi(restore, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].intestazione, "Non è possibile effettuare il Restore:");
        EXPECT_EQ(risposte.richieste[0].testo, atteso);
        EXPECT_TRUE(restore->Text1->toPlainText().isEmpty());
        DatabaseImpostazioni::registraDatabase(QStringLiteral("Altra"), "Altra ditta", serverRegistrato(),
                                               "sa");
    }
    delete w;
}

TEST_P(AmministrazioneProva, DropDatabaseChiedeConfermaEdEliminaDatabaseERiga) {
    const QString nome = nomeDitta(QStringLiteral("Ditta02"));
    AmministrazioneDatabase::crea(ditta(nome));
    DatabaseImpostazioni::registraDatabase(db->parametri().database, "Aperta", serverRegistrato(), "sa");
    DatabaseImpostazioni::registraDatabase(nome, "Seconda ditta", serverRegistrato(), "sa");
    const QString altra = nomeDitta(QStringLiteral("Altra"));
    AmministrazioneDatabase::crea(ditta(altra));
    DatabaseImpostazioni::registraDatabase(altra, "Altra ditta", serverRegistrato(), "sa");

    DropDatabase w;
    w.show();
    ASSERT_EQ(w.Combo2->count(), 3);
    EXPECT_EQ(w.Combo2->currentText(), db->parametri().database);
    EXPECT_EQ(w.Text2->text(), "Aperta");
    {
        // The open company is refused before any question.
        RisposteProva risposte;
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].titolo, "Elimina database");
        EXPECT_EQ(risposte.richieste[0].intestazione, "Impossibile eliminare");
    }
    scegli(w.Combo2, nome);
    EXPECT_EQ(w.Text2->text(), "Seconda ditta");
    EXPECT_EQ(w.Text4->text(), serverRegistrato());
    const QString domanda =
        QStringLiteral(
            "ELIMINAZIONE DEFINITIVA DATI.\r\nI dati del database ditta '%1' sul SERVER SQL '%2' saranno "
            "eliminati definitivamente.\r\n Non sarà possibile ripristinarli se non si dispone di un "
            "backup precedente.\r\nPROCEDERE CON L'ELIMINAZIONE DEFINITIVA?")
            .arg(nome, serverRegistrato());
    {
        // Enter on the question, as it comes, keeps the company: the removal cannot be undone.
        DomandeConInvio invio;
        premi(&w, "Command1");
        ASSERT_EQ(invio.richieste.size(), 1);
        EXPECT_EQ(invio.richieste[0].tipo, Messaggi::Tipo::SiNo);
        EXPECT_EQ(invio.richieste[0].titolo, "ATTENZIONE!");
        EXPECT_EQ(invio.richieste[0].testo, domanda);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Text1->toPlainText().isEmpty());
    }
    EXPECT_TRUE(CreazioneDatabase::esiste(ditta(nome)));
    EXPECT_EQ(DatabaseImpostazioni::databases().size(), 3);

    {
        RisposteProva risposte({Messaggi::Si, Messaggi::OK});
        scegli(w.Combo2, nome);
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 2);
        EXPECT_EQ(risposte.richieste[0].testo, domanda);
        EXPECT_EQ(risposte.richieste[1].testo,
                  QStringLiteral("Database ditta '%1' eliminato con successo.").arg(nome));
        EXPECT_EQ(risposte.richieste[1].titolo, "Database ditta eliminato");
        EXPECT_EQ(
            w.Text1->toPlainText(),
            QStringLiteral("--> Avvio eliminazione dati ditta '%1'\n--> Eliminazione dati ditta completa\n"
                           "--> Eliminazione riferimenti database '%1' in corso")
                .arg(nome));
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_FALSE(CreazioneDatabase::esiste(ditta(nome)));
    // Nothing of the company is left in the data folder, its lock file neither.
    EXPECT_EQ(QDir(AmministrazioneDatabase::cartellaDati()).entryList({nome + "*"}, QDir::Files),
              QStringList());
    QStringList rimaste;
    for (const auto& d : DatabaseImpostazioni::databases())
        rimaste << d.nome;
    EXPECT_EQ(rimaste, (QStringList{db->parametri().database, altra}));
    EXPECT_TRUE(CreazioneDatabase::esiste(ditta(altra)));
    EXPECT_EQ(objForm().NomeDB, db->parametri().database);
    EXPECT_EQ(objForm().NomeServer, db->parametri().server);
}

// A company whose database is gone (its file removed by hand after a session left its lock file
// beside it; its database dropped on the server), chosen at the last login: "Elimina database
// ditta", after the same question, removes its row and says once that the database was no longer
// there; the next login proposes another company. Nothing else is touched: the other company and
// the data folder's files stay, no empty database is made and no lock file is left.
TEST_P(AmministrazioneProva, DropDatabaseDiUnaDittaSenzaDatabaseNeTogliLaRiga) {
    const QString aperta = db->parametri().database;
    const QString nome = nomeDitta(QStringLiteral("Sparita"));
    AmministrazioneDatabase::crea(ditta(nome));
    Connessioni::apri(ditta(nome));
    CreazioneDatabase::elimina(ditta(nome));
    const QString blocco = ditta(nome).fileSQLite() + ".lock";
    if (GetParam() == Motore::SQLite) {
        ASSERT_TRUE(QFile::exists(blocco));
    }
    ASSERT_FALSE(CreazioneDatabase::esiste(ditta(nome)));
    DatabaseImpostazioni::registraDatabase(aperta, "Aperta", serverRegistrato(), db->parametri().utente);
    DatabaseImpostazioni::registraDatabase(nome, "Sparita", serverRegistrato(), db->parametri().utente);
    DatabaseImpostazioni::segnaDatabaseScelto(nome);
    // A backup of the company in the data folder, which the removal leaves alone.
    const QDir dati(AmministrazioneDatabase::cartellaDati());
    ASSERT_TRUE(QDir().mkpath(dati.path()));
    QFile copia(dati.filePath(nome + ".bak"));
    ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
    copia.close();
    QStringList file = dati.entryList(QDir::Files);
    file.removeOne(QFileInfo(blocco).fileName());

    DropDatabase w;
    w.show();
    scegli(w.Combo2, nome);
    {
        RisposteProva risposte({Messaggi::Si, Messaggi::OK});
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        ASSERT_EQ(risposte.richieste.size(), 2);
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::SiNo);
        EXPECT_TRUE(risposte.richieste[0].testo.startsWith("ELIMINAZIONE DEFINITIVA DATI."));
        EXPECT_EQ(risposte.richieste[1].tipo, Messaggi::Tipo::Avviso);
        EXPECT_EQ(risposte.richieste[1].titolo, "Elimina database");
        EXPECT_EQ(
            risposte.richieste[1].testo,
            QStringLiteral("Il database della ditta '%1' non si trovava più sul server '%2': la ditta è "
                           "stata tolta dall'elenco delle ditte della finestra di accesso.")
                .arg(nome, serverRegistrato()));
        EXPECT_EQ(
            w.Text1->toPlainText(),
            QStringLiteral("--> Avvio eliminazione dati ditta '%1'\n--> Il database non si trova più sul "
                           "server\n--> Eliminazione riferimenti database '%1' in corso")
                .arg(nome));
        EXPECT_FALSE(w.isVisible());
    }
    QStringList rimaste;
    for (const auto& d : DatabaseImpostazioni::databases())
        rimaste << d.nome;
    EXPECT_EQ(rimaste, QStringList{aperta});
    EXPECT_FALSE(CreazioneDatabase::esiste(ditta(nome)));
    EXPECT_EQ(dati.entryList(QDir::Files), file);
    EXPECT_TRUE(Dialetto::esisteTabella(Connessioni::apri(db->parametri()), "TAB_IVA"));
    EXPECT_EQ(objForm().NomeDB, aperta);

    Login login;
    login.show();
    QCoreApplication::processEvents();
    login.Form_Activate();
    EXPECT_EQ(login.Combo2->currentText(), aperta);
    EXPECT_EQ(login.Combo2->findText(nome), -1);
}

// Whether this process still holds the company open: on the embedded engine its lock (an exclusive
// lock from a fresh descriptor is refused), on PostgreSQL a session on the database (the server lets
// a closed one go a moment after the close).
bool apertaNelProcesso(const ParametriConnessione& p) {
    if (p.motore() == Motore::SQLite) {
        const int fd = ::open(QFile::encodeName(p.fileSQLite() + ".lock").constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool presa = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return !presa;
    }
    ParametriConnessione server = p;
    server.database = QStringLiteral("master");
    server.postazione = QStringLiteral("controllo");
    QElapsedTimer attesa;
    attesa.start();
    for (;;) {
        const int sessioni =
            valore(server, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = :d"),
                   {{QStringLiteral("d"), p.database}})
                .toInt();
        if (sessioni == 0)
            return false;
        // Long enough for a loaded machine; a connection kept stays until the program exits.
        if (attesa.elapsed() > 15000)
            return true;
        QThread::msleep(50);
    }
}

// A company created ("Nuovo database locale") or linked ("Collegamento a Database esistente") from
// the menu, by a desk logged into another company, stays closed in this program: no connection, no
// lock, no server session; another workstation restores or deletes it at once.
TEST_P(AmministrazioneProva, UnaDittaCreataOCollegataNonRestaApertaNelProgramma) {
    const QString creata = nomeDitta(QStringLiteral("Creata"));
    const QString collegata = nomeDitta(QStringLiteral("Collegata"));
    AmministrazioneDatabase::crea(ditta(collegata));
    ASSERT_FALSE(apertaNelProcesso(ditta(collegata)));
    const QString cartella = AmministrazioneDatabase::cartellaBackup();
    for (const auto& [nome, collegamento] : {std::pair{creata, false}, std::pair{collegata, true}}) {
        SCOPED_TRACE(nome.toStdString());
        {
            RisposteProva risposte;
            NuovoDB w;
            w.show();
            if (collegamento) {
                QTest::mouseClick(w.Option2, Qt::LeftButton);
                digita(&w, "Text4", voceServer());
            } else {
                scegli(w.Combo1, voceServer());
            }
            digita(&w, "Text3", nome);
            digita(&w, "Text2", "Nuova");
            QTest::mouseClick(w.Command1, Qt::LeftButton);
            ASSERT_EQ(risposte.richieste.size(), 1);
            EXPECT_EQ(risposte.richieste[0].testo,
                      QStringLiteral("Inserimento nuovo database '%1' completato con successo.").arg(nome));
        }
        EXPECT_EQ(objForm().NomeDB, db->parametri().database);
        EXPECT_FALSE(apertaNelProcesso(ditta(nome)));
        // Another workstation: a backup restored over it, then its removal.
        ParametriConnessione altra = ditta(nome);
        altra.postazione = QStringLiteral("B");
        const QString copia = AmministrazioneDatabase::backup(altra, cartella);
        AmministrazioneDatabase::ripristina(altra, copia, AmministrazioneDatabase::Destinazione::Esistente);
        EXPECT_TRUE(AmministrazioneDatabase::elimina(altra));
    }
}

// This process's sessions on the server's own database ("master"), as the server lists them: its
// connections, all opened afresh, carry the application name the test gives them (libpq's default,
// PGAPPNAME); the check's own does not count. The server lets a closed connection go a moment after
// the close.
class NomeApplicazione {
public:
    NomeApplicazione()
        : m_nome(QStringLiteral("amministrazione_%1").arg(QCoreApplication::applicationPid())) {
        qputenv("PGAPPNAME", m_nome.toUtf8());
        Connessioni::chiudiTutte();
    }
    ~NomeApplicazione() { qunsetenv("PGAPPNAME"); }
    int sessioniAlServer(const ParametriConnessione& p) const {
        ParametriConnessione server = p;
        server.database = QStringLiteral("master");
        server.postazione = QStringLiteral("controllo");
        QElapsedTimer attesa;
        attesa.start();
        for (;;) {
            const int n =
                valore(server,
                       QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = 'postgres' "
                                      "AND application_name = :a AND pid <> pg_backend_pid()"),
                       {{QStringLiteral("a"), m_nome}})
                    .toInt();
            if (n == 0 || attesa.elapsed() > 3000) {
                Connessioni::chiudi(server);
                return n;
            }
            QThread::msleep(50);
        }
    }

private:
    QString m_nome;
};

// Every administration window leaves no connection to the server's own database once its operation
// ends, whether it succeeded or failed: "Crea nuovo database" (a new company, a link, a name the
// server refuses), "Backup database ditta", "Restore database ditta" (over a company, into a new
// one) and "Elimina database ditta".
TEST_P(AmministrazioneProva, LeFinestreDiAmministrazioneNonLascianoConnessioniAlServer) {
    if (GetParam() != Motore::PostgreSQL)
        GTEST_SKIP() << "the embedded engine has no server";
    const NomeApplicazione applicazione;
    const auto nessuna = [&](const char* dopo) {
        EXPECT_EQ(applicazione.sessioniAlServer(db->parametri()), 0) << "after " << dopo;
    };
    const QString nome = nomeDitta(QStringLiteral("Lasciata"));
    creaConNuovoDB(nome, QStringLiteral("Nuova"));
    nessuna("a new company");
    {
        // The same name, which the server holds already: refused.
        DatabaseImpostazioni::rimuoviDatabase(nome);
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        scegli(w.Combo1, voceServer());
        digita(&w, "Text3", nome);
        digita(&w, "Text2", "Doppione");
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_TRUE(w.isVisible());
    }
    nessuna("a refused creation");
    {
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        QTest::mouseClick(w.Option2, Qt::LeftButton);
        digita(&w, "Text4", voceServer());
        digita(&w, "Text3", nome);
        digita(&w, "Text2", "Collegata");
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_FALSE(w.isVisible());
    }
    nessuna("a link");

    objForm().impostaParametri(ditta(nome));
    cartellaScelta = AmministrazioneDatabase::cartellaBackup();
    {
        RisposteProva risposte({Messaggi::OK, Messaggi::OK});
        BackupDatabase(nullptr);
        ASSERT_EQ(risposte.richieste.size(), 2);
        EXPECT_TRUE(risposte.richieste[1].testo.contains("eseguito correttamente"));
    }
    objForm().impostaParametri(db->parametri());
    nessuna("a backup");
    for (const bool nuova : {false, true}) {
        RisposteProva risposte({Messaggi::Si});
        Restore w;
        w.show();
        scegli(w.Combo1, voceRestore());
        if (nuova) {
            digita(&w, "Text3", nomeDitta(QStringLiteral("Ripristinata")));
            digita(&w, "Text2", "Copia");
        } else {
            QTest::mouseClick(w.Option2, Qt::LeftButton);
            scegli(w.Combo3, nome);
        }
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        ASSERT_FALSE(risposte.richieste.isEmpty());
        EXPECT_TRUE(risposte.richieste.last().testo.contains("completat"))
            << risposte.richieste.last().testo.toStdString();
        nessuna(nuova ? "a restore into a new company" : "a restore");
    }
    {
        RisposteProva risposte({Messaggi::Si, Messaggi::OK});
        DropDatabase w;
        w.show();
        scegli(w.Combo2, nome);
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        ASSERT_EQ(risposte.richieste.size(), 2);
        EXPECT_FALSE(w.isVisible());
    }
    nessuna("a delete");
    EXPECT_FALSE(CreazioneDatabase::esiste(ditta(nome)));
}

// Scratch databases that earlier restores of a company left on the server (cut off by the network,
// or the program ended before it could drop them; a restored copy, or the earlier data a swap set
// aside) go at the next backup, restore or removal of that
// company; never one that a restore at work on another workstation holds (its name locked on the
// server), nor one a session is connected to (a restore of a version that locks no name), nor
// another company's.
TEST_P(AmministrazioneProva, LeCopieLasciateDaUnRestoreVannoAllaProssimaOperazioneSullaDitta) {
    if (GetParam() != Motore::PostgreSQL)
        GTEST_SKIP() << "the embedded engine has no server";
    const QString nome = nomeDitta(QStringLiteral("Avanzi"));
    CreazioneDatabase::crea(ditta(nome));
    const QString file =
        AmministrazioneDatabase::backup(ditta(nome), AmministrazioneDatabase::cartellaBackup());
    const QString lasciata = QStringLiteral("ripristino_%1_0123456789ab").arg(nome);
    // The company's earlier data a swap set aside, its drop never done (the program ended first).
    const QString messaDaParte = QStringLiteral("sostituito_%1_dddddddd0004").arg(nome);
    const QString tenuta = QStringLiteral("ripristino_%1_aaaaaaaa0001").arg(nome);
    const QString collegata = QStringLiteral("ripristino_%1_bbbbbbbb0002").arg(nome);
    const QString altrui = QStringLiteral("ripristino_%1_x_cccccccc0003").arg(nome);
    // Another workstation: its restore holds its scratch name as the program does (the lock's class,
    // the name's first eight random hex digits), and a session on another scratch database.
    ParametriConnessione altra = ditta(QStringLiteral("master"));
    altra.postazione = QStringLiteral("altra");

    const std::pair<const char*, std::function<void()>> operazioni[] = {
        {"backup",
         [&] { AmministrazioneDatabase::backup(ditta(nome), AmministrazioneDatabase::cartellaBackup()); }},
        {"restore",
         [&] {
             AmministrazioneDatabase::ripristina(ditta(nome), file,
                                                 AmministrazioneDatabase::Destinazione::Esistente);
         }},
        {"eliminazione", [&] { EXPECT_TRUE(AmministrazioneDatabase::elimina(ditta(nome))); }},
    };
    for (const auto& [operazione, esegui] : operazioni) {
        SCOPED_TRACE(operazione);
        for (const QString& d : {lasciata, messaDaParte, tenuta, collegata, altrui})
            CreazioneDatabase::eseguiSulServer(ditta(nome), QStringLiteral("CREATE DATABASE \"%1\"").arg(d));
        ASSERT_TRUE(valore(altra, QStringLiteral("SELECT pg_try_advisory_lock(:c, :k)"),
                           {{QStringLiteral("c"), 0x51475254}, {QStringLiteral("k"), int(0xaaaaaaaau)}})
                        .toBool());
        ParametriConnessione sessione = ditta(collegata);
        sessione.postazione = QStringLiteral("altra");
        sessione.copieTemporanee = false;
        Connessioni::apri(sessione);

        esegui();
        QStringList rimaste = avanziRipristino(nome);
        rimaste.sort();
        EXPECT_EQ(rimaste.join(", ").toStdString(),
                  QStringList({tenuta, collegata, altrui}).join(", ").toStdString());

        Connessioni::chiudi(sessione);
        Connessioni::chiudi(altra);
        for (const QString& d : {tenuta, collegata, altrui})
            CreazioneDatabase::eseguiSulServer(
                ditta(nome), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(d));
    }
    EXPECT_FALSE(CreazioneDatabase::esiste(ditta(nome)));
    Connessioni::chiudiTutte();
}

// The company chosen at the last login is the one the next start preselects, also after a new
// company was created (listed after it) and a company restored into a new name.
TEST_P(AmministrazioneProva, DopoUnaNuovaDittaIlLoginPropongaLaDittaDellUltimoAccesso) {
    const QString aperta = db->parametri().database;
    DatabaseImpostazioni::registraDatabase(nomeDitta(QStringLiteral("Prima")), "Mai aperta",
                                           serverRegistrato(), db->parametri().utente);
    DatabaseImpostazioni::registraDatabase(aperta, "Aperta", serverRegistrato(), db->parametri().utente);
    int principale = 0;
    Avvio::impostaApriPrincipale([&] { ++principale; });
    struct Ripristino {
        ~Ripristino() { Avvio::impostaApriPrincipale({}); }
    } ripristino;
    // A start of the program: the login window as it opens, the company it proposes; then,
    // with `scelta`, a login on that company.
    const auto avvio = [&](const QString& scelta = {}) {
        Login login;
        login.show();
        QCoreApplication::processEvents();
        login.Form_Activate();
        const QString proposta = login.Combo2->currentText();
        if (!scelta.isEmpty()) {
            RisposteProva risposte;
            scegli(login.Combo2, scelta);
            QTest::mouseClick(login.Command1, Qt::LeftButton);
            for (const auto& r : risposte.richieste)
                ADD_FAILURE() << r.titolo.toStdString() << ": " << r.testo.toStdString();
        }
        return proposta;
    };
    avvio(aperta);
    ASSERT_EQ(principale, 1);
    objForm().impostaParametri(db->parametri());

    creaConNuovoDB(nomeDitta(QStringLiteral("Nuova")), QStringLiteral("Appena creata"));
    EXPECT_EQ(avvio(), aperta);
    cartellaScelta = AmministrazioneDatabase::cartellaBackup();
    {
        RisposteProva risposte({Messaggi::OK, Messaggi::OK});
        BackupDatabase(nullptr);
    }
    {
        RisposteProva risposte;
        Restore w;
        scegli(w.Combo1, voceRestore());
        digita(&w, "Text3", nomeDitta(QStringLiteral("Copia")));
        digita(&w, "Text2", "Copia");
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
    }
    EXPECT_EQ(avvio(), aperta);
    QStringList ordine;
    for (const auto& d : DatabaseImpostazioni::databases())
        ordine << d.nome;
    EXPECT_EQ(ordine, (QStringList{aperta, nomeDitta("Prima"), nomeDitta("Nuova"), nomeDitta("Copia")}));
}

// A backup that cannot be written is told in plain Italian on both engines (pg_dump's own words
// are English); the earlier backup stays as it was.
TEST_P(AmministrazioneProva, UnBackupNonRiuscitoEDettoInItaliano) {
    cartellaScelta = AmministrazioneDatabase::cartellaBackup();
    const QString nome = db->parametri().database;
    const QString file = QDir(cartellaScelta).filePath(nome + ".bak");
    {
        RisposteProva risposte({Messaggi::OK, Messaggi::OK});
        BackupDatabase(nullptr);
    }
    QFile precedente(file);
    ASSERT_TRUE(precedente.open(QIODevice::ReadOnly));
    const QByteArray contenuto = precedente.readAll();
    precedente.close();
    // The new backup is written beside the old one first: a folder there, it cannot be.
    ASSERT_TRUE(QDir().mkpath(file + ".parziale"));
    RisposteProva risposte({Messaggi::OK, Messaggi::OK});
    BackupDatabase(nullptr);
    ASSERT_EQ(risposte.richieste.size(), 2);
    const Messaggi::Richiesta& r = risposte.richieste[1];
    SCOPED_TRACE(r.testo.toStdString());
    EXPECT_EQ(r.tipo, Messaggi::Tipo::Box);
    // Not made, and the earlier one is kept, as it says.
    EXPECT_TRUE(r.testo.contains(
        QStringLiteral(
            "(Backup del database '%1' non riuscito: %2; il file di backup precedente '%3' è rimasto "
            "com'era)")
            .arg(nome,
                 GetParam() == Motore::SQLite
                     ? QStringLiteral("impossibile aprire o creare il file")
                     : QStringLiteral("la copia del database dal server PostgreSQL non è stata completata"),
                 file)));
    for (const char* inglese : {"pg_dump", "error:", "could not", "unable"})
        EXPECT_FALSE(r.testo.contains(QLatin1String(inglese))) << inglese;
    ASSERT_TRUE(precedente.open(QIODevice::ReadOnly));
    EXPECT_EQ(precedente.readAll(), contenuto);
}

// ---- A PostgreSQL server that asks the program's role for its password ----

// The program reaches a PostgreSQL server as the role "sa" with the password of the key
// Database/PasswordSQL. The test server trusts its own user; this fixture makes "sa" as an office
// would (LOGIN and a password of its own, the right to create databases given later) and puts a
// password rule for it before the server's own rules, restoring them at the end. Several program
// folders stand for several workstations. One test only: the role and the rules are the server's,
// shared by every process of the test run.
class AccessoServerProva : public ::testing::Test {
protected:
    static constexpr const char* PasswordRuolo = "Ufficio-2024!";

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QUINTARIS_TEST_PG"))
            GTEST_SKIP() << "no PostgreSQL test server";
        m_prima = Impostazioni::cartellaProgramma();
        m_salvati = objForm().parametri();
        NomeProdotto = QStringLiteral("Corvella");
        m_amministratore.tipo = SQLServer;
        m_amministratore.server = qEnvironmentVariable("QUINTARIS_TEST_PG") + QStringLiteral("\\QUINTARIS");
        m_amministratore.database = QStringLiteral("master");
        m_amministratore.utente = qEnvironmentVariable("QUINTARIS_TEST_PG_USER", QStringLiteral("postgres"));
        m_amministratore.password = qEnvironmentVariable("QUINTARIS_TEST_PG_PASSWORD");
        m_amministratore.postazione = QStringLiteral("amministratore");
        if (!valore(m_amministratore,
                    QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"))
                 .toBool())
            GTEST_SKIP() << "the test server's user cannot change its access rules";

        esegui(m_amministratore,
               QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'sa') THEN "
                              "CREATE ROLE sa LOGIN; END IF; END $$"));
        esegui(m_amministratore, QStringLiteral("ALTER ROLE sa LOGIN NOCREATEDB"));
        esegui(m_amministratore, QStringLiteral("SET password_encryption = 'scram-sha-256'"));
        // ALTER ROLE takes no bound value: the password is the fixture's own constant.
        esegui(m_amministratore,
               QStringLiteral("ALTER ROLE sa PASSWORD '%1'").arg(QLatin1String(PasswordRuolo)));

        m_regole =
            valore(m_amministratore, QStringLiteral("SELECT pg_read_file(current_setting('hba_file'))"))
                .toString()
                .split(QLatin1Char('\n'));
        scriviRegole(QStringList{QStringLiteral("host all sa 127.0.0.1/32 scram-sha-256"),
                                 QStringLiteral("host all sa ::1/128 scram-sha-256")} +
                     m_regole);
        m_regoleCambiate = true;
        // The server reads its rules again on its own time: wait until "sa" needs its password.
        ParametriConnessione senza = sa(QString());
        senza.database = QStringLiteral("master");
        senza.postazione = QStringLiteral("attesa");
        for (int i = 0; i < 100; ++i) {
            try {
                Connessioni::apri(senza);
                Connessioni::chiudi(senza);
            } catch (const std::exception&) {
                break;
            }
            QTest::qWait(50);
        }
    }

    void TearDown() override {
        Avvio::impostaApriPrincipale({});
        Modulo::impostaSceltaCartella({});
        delete m_principale.data();
        Connessioni::chiudiTutte();
        if (m_regoleCambiate) {
            try {
                QSqlQuery q =
                    Sql::esegui(Connessioni::apri(m_amministratore),
                                QStringLiteral("SELECT datname FROM pg_database d JOIN pg_roles r ON "
                                               "r.oid = d.datdba WHERE r.rolname = 'sa'"));
                QStringList ditte;
                while (q.next())
                    ditte << q.value(0).toString();
                q = QSqlQuery();
                for (const QString& d : std::as_const(ditte)) {
                    if (CreazioneDatabase::nomeValido(d))
                        esegui(m_amministratore, QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE)").arg(d));
                    else
                        ADD_FAILURE() << "unexpected database of the role: " << d.toStdString();
                }
                esegui(m_amministratore, QStringLiteral("DROP ROLE IF EXISTS sa"));
                scriviRegole(m_regole);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "restoring the test server: " << e.what();
            }
        }
        Connessioni::chiudiTutte();
        objForm().impostaParametri(m_salvati);
        Impostazioni::impostaCartellaProgramma(m_prima);
    }

    static QVariant valore(const ParametriConnessione& p, const QString& sql, const Parametri& par = {}) {
        QSqlQuery q = Sql::esegui(Connessioni::apri(p), sql, par);
        return q.next() ? q.value(0) : QVariant();
    }
    static void esegui(const ParametriConnessione& p, const QString& sql, const Parametri& par = {}) {
        Sql::esegui(Connessioni::apri(p), sql, par);
    }

    // Writes the server's access rules (as the server's own user, through COPY) and reloads them.
    void scriviRegole(const QStringList& righe) {
        QSqlDatabase db = Connessioni::apri(m_amministratore);
        Sql::esegui(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS righe_hba (n INTEGER, riga TEXT)"));
        Sql::esegui(db, QStringLiteral("DELETE FROM righe_hba"));
        for (int i = 0; i < righe.size(); ++i)
            Sql::esegui(
                db, QStringLiteral("INSERT INTO righe_hba (n, riga) VALUES (:n, :r)"),
                {{QStringLiteral("n"), i}, {QStringLiteral("r"), QString(righe[i]).replace('\t', ' ')}});
        Sql::esegui(db,
                    QStringLiteral("DO $$ BEGIN EXECUTE format('COPY (SELECT riga FROM righe_hba ORDER BY n) "
                                   "TO %L', current_setting('hba_file')); END $$"));
        Sql::esegui(db, QStringLiteral("SELECT pg_reload_conf()"));
    }

    // A workstation: its own program folder, settings database and settings file.
    void postazione(QTemporaryDir& cartella) {
        ASSERT_TRUE(cartella.isValid());
        Connessioni::chiudiTutte();
        Impostazioni::impostaCartellaProgramma(cartella.path());
        DatabaseImpostazioni::creaSeManca();
        Impostazioni::imposta(QStringLiteral("Database/ServerPostgreSQL"), server());
        // Pointed at the settings database, as the program is before any company is open.
        objForm().impostaParametri(DatabaseImpostazioni::parametri());
    }
    // The key as the README has the office write it; a change is read by the next connection.
    void passwordSQL(const QString& password) {
        Impostazioni::imposta(QStringLiteral("Database/PasswordSQL"), password);
        Connessioni::chiudiTutte();
    }

    static QString server() { return qEnvironmentVariable("QUINTARIS_TEST_PG"); }
    ParametriConnessione sa(const QString& password, const QString& database = {}) const {
        ParametriConnessione p = m_amministratore;
        p.utente = QStringLiteral("sa");
        p.password = password;
        p.database = database;
        p.postazione.clear();
        return p;
    }
    bool esisteDitta(const QString& nome) {
        return valore(m_amministratore, QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :n"),
                      {{QStringLiteral("n"), nome}})
                   .toInt() == 1;
    }

    // A refusal of the server as the window shows it: in its own style, never an error report, naming
    // the server, the role, the key and this workstation's settings file.
    static void controllaRifiuto(const Messaggi::Richiesta& r, const QString& titolo,
                                 const QString& intestazione) {
        SCOPED_TRACE(r.testo.toStdString());
        EXPECT_EQ(r.tipo, Messaggi::Tipo::Box);
        EXPECT_EQ(r.titolo, titolo);
        EXPECT_EQ(r.intestazione, intestazione);
        EXPECT_FALSE(r.testo.contains(QLatin1String("Error ")));
        EXPECT_TRUE(r.testo.contains(server()));
        EXPECT_TRUE(r.testo.contains(QLatin1String("ruolo \"sa\"")));
        EXPECT_TRUE(r.testo.contains(QLatin1String("chiave Database/PasswordSQL del file ") +
                                     Impostazioni::fileImpostazioni()));
        // In plain Italian: not the server's own words.
        EXPECT_FALSE(r.testo.contains(QLatin1String("FATAL")));
        EXPECT_FALSE(r.testo.contains(QLatin1String("authentication")));
        EXPECT_FALSE(r.testo.contains(QLatin1String(PasswordRuolo)));
    }

    // "Conferma" in "Crea nuovo database ditta" on the server; the messages it gave.
    QList<Messaggi::Richiesta> creaConNuovoDB(const QString& nome, bool* chiusa = nullptr) {
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        scegli(w.Combo1, server());
        digita(&w, "Text3", nome);
        digita(&w, "Text2", QStringLiteral("Ditta in rete"));
        premi(&w, "Command1");
        if (chiusa)
            *chiusa = !w.isVisible();
        if (w.isVisible()) {
            EXPECT_TRUE(w.Command2->isEnabled());
        }
        return risposte.richieste;
    }

    // Logs in on the company as the login window does, the main window opening as the program opens
    // it; `aperto`: whether the login window stayed open. `primaDiConfermare` runs while the window
    // is open, the company chosen, before "Conferma".
    QList<Messaggi::Richiesta> accedi(const QString& nome, bool* aperto = nullptr,
                                      const std::function<void()>& primaDiConfermare = {}) {
        Avvio::impostaApriPrincipale([this] {
            m_principale = new Principale();
            m_principale->show();
        });
        RisposteProva risposte;
        Login login;
        login.show();
        QCoreApplication::processEvents();
        login.Form_Activate();
        scegli(login.Combo2, nome);
        if (primaDiConfermare)
            primaDiConfermare();
        QTest::mouseClick(login.Command1, Qt::LeftButton);
        if (aperto)
            *aperto = login.isVisible();
        return risposte.richieste;
    }

    ParametriConnessione m_amministratore;
    QPointer<Principale> m_principale;

private:
    QString m_prima;
    ParametriConnessione m_salvati;
    QStringList m_regole;
    bool m_regoleCambiate = false;
};

TEST_F(AccessoServerProva, LaDittaInReteSiCreaSoloConLaPasswordEIlDirittoDelRuolo) {
    const QString nome = QStringLiteral("Rete_%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir primaCartella;
    postazione(primaCartella);

    // The role's password not set, empty, wrong, then the right one while the role may not log in
    // and while it may not create databases: each is refused saying what to set, and nothing is
    // created or registered.
    struct Caso {
        const char* passwordSQL; // null: the key is not in the file
        const char* ruolo;       // what the role may do meanwhile
        const char* intestazione;
        const char* spiegazione;
    };
    const Caso casi[] = {
        {nullptr, "LOGIN", "Il server PostgreSQL ha rifiutato l'accesso:",
         "La password del ruolo non è stata impostata: la chiave Database/PasswordSQL del file %1 vale "
         "ancora "
         "la password predefinita del programma."},
        {"", "LOGIN", "Il server PostgreSQL ha rifiutato l'accesso:",
         "La password del ruolo non è stata impostata: la chiave Database/PasswordSQL del file %1 è vuota."},
        {"Sbagliata", "LOGIN",
         "Il server PostgreSQL ha rifiutato l'accesso:", "ha rifiutato la password del ruolo \"sa\""},
        {PasswordRuolo, "NOLOGIN", "Il server PostgreSQL ha rifiutato l'accesso:",
         "il ruolo deve esistere sul server con il diritto LOGIN e le regole di accesso del server "
         "(pg_hba.conf) devono ammettere questa postazione."},
        {PasswordRuolo, "LOGIN",
         "Il server PostgreSQL ha rifiutato l'operazione:", "deve poter creare database (CREATEDB)"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.passwordSQL ? c.passwordSQL : "(not set)") + " " + c.ruolo);
        if (c.passwordSQL)
            passwordSQL(QString::fromUtf8(c.passwordSQL));
        esegui(m_amministratore, QStringLiteral("ALTER ROLE sa %1").arg(QLatin1String(c.ruolo)));
        EXPECT_EQ(Impostazioni::passwordSQL() == Impostazioni::passwordSQLPredefinita(), !c.passwordSQL);
        bool chiusa = true;
        const auto richieste = creaConNuovoDB(nome, &chiusa);
        ASSERT_EQ(richieste.size(), 1);
        controllaRifiuto(richieste[0], QStringLiteral("NuovoDB"), QString::fromUtf8(c.intestazione));
        EXPECT_TRUE(richieste[0].testo.contains(
            QString::fromUtf8(c.spiegazione).replace(QLatin1String("%1"), Impostazioni::fileImpostazioni())));
        EXPECT_FALSE(chiusa);
        EXPECT_FALSE(esisteDitta(nome));
        EXPECT_TRUE(DatabaseImpostazioni::databases().isEmpty());
        EXPECT_EQ(objForm().parametri().tipo, ACCESS);
    }

    // Given the right: the company is created, owned by the role, and registered.
    esegui(m_amministratore, QStringLiteral("ALTER ROLE sa CREATEDB"));
    {
        bool chiusa = false;
        const auto richieste = creaConNuovoDB(nome, &chiusa);
        ASSERT_EQ(richieste.size(), 1);
        EXPECT_EQ(richieste[0].testo,
                  QStringLiteral("Inserimento nuovo database '%1' completato con successo.").arg(nome));
        EXPECT_TRUE(chiusa);
    }
    EXPECT_EQ(valore(m_amministratore,
                     QStringLiteral("SELECT r.rolname FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba "
                                    "WHERE d.datname = :n"),
                     {{QStringLiteral("n"), nome}})
                  .toString(),
              "sa");
    ASSERT_EQ(DatabaseImpostazioni::databases().size(), 1);
    EXPECT_EQ(DatabaseImpostazioni::databases()[0].server, NomiServer::normalizza(server()));
    // The background check of the server as the company's role, whose login asks for a password: the
    // check sends none and leaves at the request, which the server does not log as a failed login.
    {
        const LogServerProva log;
        for (int i = 0; i < 3; ++i) {
            const Connessioni::Sonda sonda(sa(QString::fromLatin1(PasswordRuolo), nome));
            ASSERT_TRUE(sonda.attendi(30000));
            EXPECT_TRUE(sonda.risponde());
        }
        if (log.disponibile()) {
            EXPECT_EQ(log.accessiFallitiCon(m_amministratore, {QStringLiteral("sa"), nome}), QStringList());
        }
    }

    // A second workstation: its own folder and settings file (the owner's only), the company
    // registered with "Collegamento a Database esistente", then opened at login.
    QTemporaryDir secondaCartella;
    postazione(secondaCartella);
    passwordSQL(QString::fromLatin1(PasswordRuolo));
    EXPECT_EQ(QFile::permissions(Impostazioni::fileImpostazioni()) &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner);
    {
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        w.Option2->click();
        digita(&w, "Text4", server());
        digita(&w, "Text3", nome);
        digita(&w, "Text2", QStringLiteral("Ditta in rete"));
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].testo,
                  QStringLiteral("Inserimento nuovo database '%1' completato con successo.").arg(nome));
    }
    {
        const auto richieste = accedi(nome);
        for (const auto& r : richieste)
            ADD_FAILURE() << r.titolo.toStdString() << ": " << r.testo.toStdString();
        ASSERT_FALSE(m_principale.isNull());
        EXPECT_TRUE(m_principale->windowTitle().endsWith(nome));
        EXPECT_EQ(objForm().parametri().utente, "sa");
        EXPECT_EQ(objForm()
                      .GetValore(QStringLiteral("SELECT COUNT(*) FROM TAB_IVA"), QStringLiteral("COUNT"))
                      .toInt(),
                  7);
        delete m_principale.data();
    }
    // A backup while the password is right, for the restore below.
    const QString cartellaBackup = AmministrazioneDatabase::cartellaBackup();
    Modulo::impostaSceltaCartella([&](const QString&, const QString&) { return cartellaBackup; });
    {
        RisposteProva risposte({Messaggi::OK, Messaggi::OK});
        BackupDatabase(nullptr);
        ASSERT_EQ(risposte.richieste.size(), 2);
        EXPECT_TRUE(risposte.richieste[1].testo.contains("eseguito correttamente"));
    }
    const QString file = QDir(cartellaBackup).filePath(nome + ".bak");
    ASSERT_TRUE(QFile::exists(file));

    // The password changed on this workstation only: login, backup, restore and delete are each
    // refused with the same explanation in their window's style; the company stays as it was. The
    // login tells it once and stays open, without a main window on a company it cannot read.
    passwordSQL(QStringLiteral("Cambiata"));
    {
        bool aperto = false;
        const auto richieste = accedi(nome, &aperto);
        ASSERT_EQ(richieste.size(), 1);
        controllaRifiuto(richieste[0], QStringLiteral("Login"),
                         QStringLiteral("Il server PostgreSQL ha rifiutato l'accesso:"));
        EXPECT_TRUE(m_principale.isNull());
        EXPECT_TRUE(aperto);
    }
    EXPECT_EQ(objForm().NomeDB, nome);
    {
        RisposteProva risposte({Messaggi::OK, Messaggi::OK});
        BackupDatabase(nullptr);
        ASSERT_EQ(risposte.richieste.size(), 2);
        controllaRifiuto(risposte.richieste[1], QStringLiteral("Corvella"),
                         QStringLiteral("Il server PostgreSQL ha rifiutato l'accesso:"));
    }
    objForm().impostaParametri(DatabaseImpostazioni::parametri());
    {
        // Refused before the question, which would ask to replace a company it cannot reach.
        RisposteProva risposte;
        Restore w;
        w.show();
        scegli(w.Combo1, server());
        w.Option2->click();
        scegli(w.Combo3, nome);
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        controllaRifiuto(risposte.richieste[0], QStringLiteral("Restore"),
                         QStringLiteral("Il server PostgreSQL ha rifiutato l'accesso:"));
        EXPECT_TRUE(w.isVisible());
    }
    {
        RisposteProva risposte({Messaggi::Si});
        DropDatabase w;
        w.show();
        scegli(w.Combo2, nome);
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 2);
        controllaRifiuto(risposte.richieste[1], QStringLiteral("DropDatabase"),
                         QStringLiteral("Il server PostgreSQL ha rifiutato l'accesso:"));
        EXPECT_TRUE(w.isVisible());
    }
    EXPECT_TRUE(esisteDitta(nome));
    EXPECT_EQ(DatabaseImpostazioni::databases().size(), 1);
    EXPECT_EQ(
        valore(sa(QString::fromLatin1(PasswordRuolo), nome), QStringLiteral("SELECT COUNT(*) FROM TAB_IVA"))
            .toInt(),
        7);

    // The key empty, then corrected in the settings file, as the README has it written, while the
    // login window is open: "Conferma" reads the file then, and logs in.
    passwordSQL(QString());
    const auto correggiIlFile = [this] {
        QFile file(Impostazioni::fileImpostazioni());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[Database]\nServerPostgreSQL=%1\nPasswordSQL=\"%2\"\n")
                       .arg(server(), QLatin1String(PasswordRuolo))
                       .toUtf8());
    };
    for (const auto& r : accedi(nome, nullptr, correggiIlFile))
        ADD_FAILURE() << r.titolo.toStdString() << ": " << r.testo.toStdString();
    ASSERT_FALSE(m_principale.isNull());
    EXPECT_EQ(objForm().NomeDB, nome);
    EXPECT_EQ(objForm().PasswordDB, QString::fromLatin1(PasswordRuolo));
}

// "Crea nuovo database ditta" on a listed PostgreSQL server that does not answer (nothing listens
// on its port): one message in plain words, naming the server and the key that lists it; the
// window stays open and nothing is registered.
TEST(ServerSpento, CreaNuovoDatabaseDittaDiceCheIlServerNonRisponde) {
    const int porta = portaChiusa();
    ASSERT_GT(porta, 0);
    const QString prima = Impostazioni::cartellaProgramma();
    const ParametriConnessione salvati = objForm().parametri();
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    Impostazioni::impostaCartellaProgramma(cartella.path());
    DatabaseImpostazioni::creaSeManca();
    const QString server = QStringLiteral("127.0.0.1:%1").arg(porta);
    Impostazioni::imposta(QStringLiteral("Database/ServerPostgreSQL"), server);
    objForm().impostaParametri(DatabaseImpostazioni::parametri());
    {
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        scegli(w.Combo1, server);
        digita(&w, "Text3", QStringLiteral("Spenta"));
        digita(&w, "Text2", QStringLiteral("Ditta sul server spento"));
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        ASSERT_EQ(risposte.richieste.size(), 1);
        const Messaggi::Richiesta& r = risposte.richieste[0];
        SCOPED_TRACE(r.testo.toStdString());
        EXPECT_EQ(r.titolo, QStringLiteral("NuovoDB"));
        EXPECT_EQ(r.intestazione, QStringLiteral("Il server PostgreSQL non risponde:"));
        EXPECT_TRUE(r.testo.contains(QStringLiteral("server PostgreSQL %1:").arg(server)));
        EXPECT_TRUE(r.testo.contains(QStringLiteral("chiave Database/ServerPostgreSQL del file ") +
                                     Impostazioni::fileImpostazioni()));
        EXPECT_FALSE(r.testo.contains(QLatin1String("Error ")));
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Command2->isEnabled());
    }
    EXPECT_TRUE(DatabaseImpostazioni::databases().isEmpty());
    EXPECT_EQ(objForm().parametri().tipo, ACCESS);
    Connessioni::chiudiTutte();
    objForm().impostaParametri(salvati);
    Impostazioni::impostaCartellaProgramma(prima);
}

} // namespace

MOTORI_PROVA(AmministrazioneProva);
