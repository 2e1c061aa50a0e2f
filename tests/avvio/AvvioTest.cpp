#include "AmbienteProva.h"

#include "Avvio.h"
#include "DatabaseImpostazioni.h"
#include "Dialetto.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "QN7Tab.h"
#include "Sql.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A private program folder with its own settings database, and the start-up hooks recorded.
class AvvioProva : public ::testing::Test {
protected:
    void SetUp() override {
        m_prima = Impostazioni::cartellaProgramma();
        Impostazioni::impostaCartellaProgramma(m_cartella.path());
        Avvio::impostaApriPrincipale([this] { ++principaleAperta; });
        Avvio::impostaApriNuovoDB([this](const QString& ditta) {
            ++nuovoDBAperto;
            dittaDaCollegare = ditta;
        });
        Avvio::impostaTermina([this] { ++terminato; });
        DatabaseImpostazioni::creaSeManca();
    }
    // The login window shown and activated, as the program opens it.
    static void attiva(Login& login) {
        login.show();
        QCoreApplication::processEvents();
        login.Form_Activate();
    }
    void TearDown() override {
        Avvio::impostaApriPrincipale({});
        Avvio::impostaApriNuovoDB({});
        Avvio::impostaTermina({});
        Connessioni::chiudiTutte();
        Impostazioni::impostaCartellaProgramma(m_prima);
    }
    void dueDatabase() {
        DatabaseImpostazioni::impostaPassword("mario", "Segreta1");
        registraLocale("Alfa", "Ditta Alfa", "(local)\\QUINTARIS", "sa");
        registraLocale("Beta", "Ditta Beta", "(local)\\BETA", "utbeta");
    }
    // A company of the embedded engine, registered with its file (empty: a database with no table).
    void registraLocale(const QString& nome, const QString& descrizione, const QString& server,
                        const QString& uid) {
        DatabaseImpostazioni::registraDatabase(nome, descrizione, server, uid);
        QDir().mkpath(m_cartella.filePath("Data"));
        QFile f(m_cartella.filePath("Data/" + nome + ".sqlite"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void scegli(QComboBox* c, const QString& testo) {
        const int i = c->findText(testo);
        ASSERT_GE(i, 0) << testo.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // The login shown and activated, company `ditta` chosen and "Conferma" clicked: the text of the
    // one question it asks, the login's yes/no with "No" as the default, answered `risposta`
    // ("<none>" when it asks another number of questions).
    QString domandaDiConferma(Login& login, const QString& ditta, Messaggi::Risposta risposta) {
        attiva(login);
        scegli(login.Combo2, ditta);
        RisposteProva risposte({risposta});
        QTest::mouseClick(login.Command1, Qt::LeftButton);
        EXPECT_EQ(risposte.richieste.size(), 1);
        if (risposte.richieste.size() != 1)
            return "<none>";
        const Messaggi::Richiesta& r = risposte.richieste[0];
        EXPECT_EQ(r.tipo, Messaggi::Tipo::SiNo);
        EXPECT_EQ(r.predefinita, Messaggi::No);
        EXPECT_EQ(r.titolo, "Login");
        return r.testo;
    }

    QTemporaryDir m_cartella;
    QString m_prima;
    int principaleAperta = 0;
    int nuovoDBAperto = 0;
    QString dittaDaCollegare;
    int terminato = 0;
};

TEST_F(AvvioProva, SplashMostraLaVersioneEPoiIlLogin) {
    QCoreApplication::setApplicationVersion("1.0.0");
    dueDatabase();
    RisposteProva risposte;
    Splash splash;
    splash.show();
    EXPECT_EQ(splash.Text1->text(), "Versione 1.0.0");
    EXPECT_EQ(NomeProdotto, "Corvella");
    EXPECT_EQ(splash.Timer1->interval(), 6000);
    ASSERT_NE(splash.login(), nullptr);
    EXPECT_FALSE(splash.login()->isVisible());
    QMetaObject::invokeMethod(splash.Timer1, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(splash.isVisible());
    ASSERT_TRUE(splash.login()->isVisible());
    EXPECT_EQ(splash.login()->windowTitle(), "Corvella 1.0 - Avvio applicazione");
    splash.login()->close();
}

TEST_F(AvvioProva, PasswordErrataAvvisaERiproponeIlDatabaseScelto) {
    dueDatabase();
    RisposteProva risposte;
    Login login;
    attiva(login);
    EXPECT_EQ(login.Combo1->itemText(0), "admin");
    scegli(login.Combo1, "mario");
    scegli(login.Combo2, "Beta");
    EXPECT_EQ(login.Text2->text(), "Ditta Beta");
    EXPECT_EQ(login.Text4->text(), "(local)\\BETA");
    login.Text3->setText("segreta1"); // case matters
    login.Command1->click();

    ASSERT_FALSE(risposte.richieste.isEmpty());
    const Messaggi::Richiesta& r = risposte.richieste.first();
    EXPECT_EQ(r.titolo, "Login Applicazione");
    EXPECT_EQ(r.intestazione, "Non è possibile effettuare l'accesso:");
    EXPECT_EQ(r.testo, "Password errata");
    EXPECT_EQ(principaleAperta, 0);
    EXPECT_TRUE(login.isVisible());
    // Back from the message: lists reloaded, the chosen database first, the first user again.
    EXPECT_EQ(login.Combo2->itemText(0), "Beta");
    EXPECT_EQ(login.Combo2->currentText(), "Beta");
    EXPECT_EQ(login.Combo1->currentIndex(), 0);
}

TEST_F(AvvioProva, PasswordGiustaPuntaEntrambeLeLibrerieSullAzienda) {
    dueDatabase();
    // The company as an earlier version made it: a footer table without the columns added since.
    ParametriConnessione beta;
    beta.tipo = SQLServer;
    beta.server = "(local)\\BETA";
    beta.database = "Beta";
    beta.utente = "utbeta";
    beta.password = Impostazioni::passwordSQL();
    Sql::esegui(Connessioni::apri(beta), "CREATE TABLE VEN_Footer (IDDoc INTEGER NOT NULL PRIMARY KEY)");
    RisposteProva risposte;
    auto* login = new Login();
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    QCoreApplication::processEvents(); // the window becomes active before the user types
    login->Form_Activate();
    scegli(login->Combo1, "mario");
    scegli(login->Combo2, "Beta");
    login->Text3->setText("Segreta1");
    login->Command1->click();

    for (const auto& r : risposte.richieste)
        ADD_FAILURE() << r.titolo.toStdString() << ": " << r.testo.toStdString();
    EXPECT_EQ(principaleAperta, 1);
    for (const ParametriConnessione& p : {objForm().parametri(), objTab().parametri()}) {
        EXPECT_EQ(p.tipo, SQLServer);
        EXPECT_EQ(p.server, "(local)\\BETA");
        EXPECT_EQ(p.database, "Beta");
        EXPECT_EQ(p.utente, "utbeta");
        EXPECT_EQ(p.password, Impostazioni::passwordSQL());
    }
    // Opening it brought it up to date.
    EXPECT_TRUE(Dialetto::colonne(Connessioni::apri(beta), "VEN_Footer").contains("PercIVASpese"));
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "Login");
}

// The company's PostgreSQL server does not answer (nothing listens on its port): "Conferma" tells
// it once, in plain words, naming the server and where it is set, and offers the window that links
// the company again; the login stays open without opening the main window. So for each way the
// port is given, with each answer.
TEST_F(AvvioProva, UnServerCheNonRispondeLoDiceUnaVoltaEOffreDiCollegareDiNuovoLaDitta) {
    const int porta = portaChiusa();
    ASSERT_GT(porta, 0);
    struct Caso {
        QString server;
        bool portaNelFile; // the server names no port: the settings file gives it
        Messaggi::Risposta risposta;
    };
    const Caso casi[] = {
        {QStringLiteral("127.0.0.1:%1\\QUINTARIS").arg(porta), false, Messaggi::No},
        {QStringLiteral("127.0.0.1\\QUINTARIS"), true, Messaggi::Si},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.server.toStdString());
        nuovoDBAperto = 0;
        DatabaseImpostazioni::registraDatabase("Gamma", "Ditta Gamma", c.server, "sa");
        if (c.portaNelFile)
            Impostazioni::imposta("Database/PortaPostgreSQL", porta);
        Login login;
        const QString testo = domandaDiConferma(login, "Gamma", c.risposta);
        SCOPED_TRACE(testo.toStdString());
        EXPECT_TRUE(testo.startsWith("Il server PostgreSQL non risponde:\r\n"));
        EXPECT_TRUE(testo.contains(QStringLiteral("server PostgreSQL 127.0.0.1:%1:").arg(porta)));
        EXPECT_TRUE(testo.contains("registrato per la ditta \"Gamma\""));
        EXPECT_EQ(
            testo.contains("chiave Database/PortaPostgreSQL del file " + Impostazioni::fileImpostazioni()),
            c.portaNelFile);
        EXPECT_TRUE(testo.contains("\"Collegamento a Database esistente (Installazione CLIENT)\""));
        EXPECT_FALSE(testo.contains("Error "));
        EXPECT_EQ(nuovoDBAperto, c.risposta == Messaggi::Si ? 1 : 0);
        if (c.risposta == Messaggi::Si) {
            EXPECT_EQ(dittaDaCollegare, "Gamma");
        }
        EXPECT_EQ(principaleAperta, 0);
        EXPECT_TRUE(login.isVisible());
        // Back from the message the login shows the company chosen, ready for another try.
        EXPECT_EQ(login.Combo2->currentText(), "Gamma");
        DatabaseImpostazioni::rimuoviDatabase("Gamma");
    }
}

// The company's database is not on its server: dropped from the PostgreSQL server, or its file gone
// on the embedded engine (a link to a wrong name alike). "Conferma" tells it once, in plain words,
// naming the database and the server and what to do (link the company again, or restore a backup
// from another company), and offers the window that links it again; no main window opens, and the
// embedded engine does not make an empty company in place of the missing file.
TEST_F(AvvioProva, UnDatabaseCheNonCeLoDiceEOffreDiCollegareDiNuovoLaDitta) {
    for (const Motore motore : motoriProva()) {
        SCOPED_TRACE(motore == Motore::SQLite ? "SQLite" : "PostgreSQL");
        ParametriConnessione p;
        {
            DatabaseProva ditta(motore);
            p = ditta.parametri();
        }
        DatabaseImpostazioni::registraDatabase(p.database, "Ditta sparita", p.server, p.utente);
        const QString server =
            motore == Motore::SQLite
                ? QDir::toNativeSeparators(p.fileSQLite())
                : QStringLiteral("server PostgreSQL %1:%2").arg(p.hostPostgreSQL()).arg(p.portaPostgreSQL());
        for (const Messaggi::Risposta risposta : {Messaggi::No, Messaggi::Si}) {
            nuovoDBAperto = 0;
            Login login;
            const QString testo = domandaDiConferma(login, p.database, risposta);
            SCOPED_TRACE(testo.toStdString());
            EXPECT_TRUE(testo.startsWith("Il database non si trova sul server:\r\n"));
            EXPECT_TRUE(testo.contains(QStringLiteral("database \"%1\" della ditta").arg(p.database)));
            EXPECT_TRUE(testo.contains(server));
            EXPECT_TRUE(testo.contains("\"Collegamento a Database esistente (Installazione CLIENT)\""));
            // The restore is made from another company, which an office with this one only makes first,
            // as a new company of the same name once this one's entry is gone.
            EXPECT_TRUE(
                testo.contains("(se non ce n'è, crearne prima una con \"Crea nuovo database ditta\", opzione "
                               "\"Nuovo database locale\", con un nome qualsiasi, ed entrarvi)"));
            EXPECT_TRUE(testo.contains(QStringLiteral("togliere questa ditta dall'elenco con \"Elimina database "
                                                      "ditta\", poi scegliere \"Restore database ditta\", "
                                                      "opzione \"Nuova ditta\", con il nome \"%1\"")
                                           .arg(p.database)));
            for (const char* motoreInglese : {"Error", "FATAL", "does not exist", "no such"})
                EXPECT_FALSE(testo.contains(motoreInglese)) << motoreInglese;
            EXPECT_EQ(nuovoDBAperto, risposta == Messaggi::Si ? 1 : 0);
            if (risposta == Messaggi::Si) {
                EXPECT_EQ(dittaDaCollegare, p.database);
            }
            EXPECT_EQ(principaleAperta, 0);
            EXPECT_TRUE(login.isVisible());
            EXPECT_EQ(login.Combo2->currentText(), p.database);
            EXPECT_FALSE(QFileInfo::exists(p.fileSQLite()));
        }
        DatabaseImpostazioni::rimuoviDatabase(p.database);
    }
}

TEST_F(AvvioProva, UtenteSenzaPasswordEntraConLaCasellaVuota) {
    registraLocale("Alfa", "Ditta Alfa", "(local)\\QUINTARIS", "sa");
    RisposteProva risposte;
    Login login;
    login.show();
    login.Form_Activate();
    EXPECT_EQ(login.Combo1->currentText(), "admin");
    login.Command1->click();
    EXPECT_EQ(principaleAperta, 1);
    EXPECT_EQ(objForm().NomeDB, "Alfa");
}

// Enter logs in as "Conferma" does, from the password box and from the lists; a wrong
// password typed and entered is refused the same way.
TEST_F(AvvioProva, InvioDaTastieraConfermaComeIlPulsante) {
    dueDatabase();
    RisposteProva risposte;
    Login login;
    attiva(login);
    scegli(login.Combo1, "mario");
    QTest::keyClicks(login.Text3, "segreta1");
    QTest::keyClick(login.Text3, Qt::Key_Return);
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].testo, "Password errata");
    EXPECT_EQ(principaleAperta, 0);

    scegli(login.Combo1, "mario");
    login.Text3->selectAll();
    QTest::keyClicks(login.Text3, "Segreta1");
    QTest::keyClick(login.Text3, Qt::Key_Enter); // the keypad's key
    EXPECT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(principaleAperta, 1);

    // The empty password of "admin", Enter pressed on the database list.
    Login altro;
    altro.show();
    QCoreApplication::processEvents();
    altro.Form_Activate();
    QTest::keyClick(altro.Combo2, Qt::Key_Return);
    EXPECT_EQ(principaleAperta, 2);
    EXPECT_EQ(risposte.richieste.size(), 1);
}

TEST_F(AvvioProva, SenzaDatabaseENoIlProgrammaTermina) {
    RisposteProva risposte({Messaggi::No});
    Login login;
    login.show();
    login.Form_Activate();
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::SiNo);
    EXPECT_EQ(risposte.richieste[0].titolo, "Quintaris Software");
    EXPECT_TRUE(risposte.richieste[0].testo.startsWith("Il programma non presenta database disponibili."));
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(terminato, 1);
    EXPECT_EQ(nuovoDBAperto, 0);
    EXPECT_EQ(principaleAperta, 0);
}

TEST_F(AvvioProva, SenzaDatabaseESiApreLaCreazioneDatabase) {
    RisposteProva risposte({Messaggi::Si});
    Login login;
    login.show();
    login.Form_Activate();
    EXPECT_EQ(nuovoDBAperto, 1);
    EXPECT_TRUE(dittaDaCollegare.isEmpty());
    EXPECT_EQ(terminato, 0);
    EXPECT_EQ(objForm().NomeDB, "Master");
}

} // namespace
