#include "AmbienteProva.h"

#include "AmministrazioneDatabase.h"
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
#include "Restore.h"
#include "Sql.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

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

void digita(QWidget* w, const char* nome, const QString& testo) {
    auto* e = controllo<QLineEdit>(w, nome);
    e->clear();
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
    EXPECT_TRUE(voci[0].ordine.isNull());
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

    // The same name again: the engine's refusal goes to the trap; only "Annulla" is enabled,
    // nothing is registered and objForm is back on the open company.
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
    EXPECT_EQ(DatabaseImpostazioni::databases().size(), 1);

    // "Collegamento a Database esistente" only registers: quotes dropped from the name, the
    // server upper-cased with the instance appended.
    {
        RisposteProva risposte;
        NuovoDB w;
        w.show();
        w.Option2->click();
        EXPECT_TRUE(w.Text4->isEnabled());
        EXPECT_FALSE(w.Combo1->isEnabled());
        digita(&w, "Text4", "srv01");
        digita(&w, "Text3", "O'Neill");
        digita(&w, "Text2", "Remota");
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].testo,
                  "Inserimento nuovo database 'O'Neill' completato con successo.");
        EXPECT_EQ(w.Text1->toPlainText(), "--> Creazione dei riferimenti database 'O'Neill' in corso");
    }
    const auto dopo = DatabaseImpostazioni::databases();
    ASSERT_EQ(dopo.size(), 2);
    EXPECT_EQ(dopo[1].nome, "ONeill");
    EXPECT_EQ(dopo[1].server, "SRV01\\QUINTARIS");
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
        EXPECT_TRUE(r.testo.contains("non è un backup valido di un database ditta")) << r.testo.toStdString();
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
    RisposteProva risposte;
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
    premi(restore, "Command1");
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].intestazione, "Non è possibile effettuare il Restore:");
    EXPECT_EQ(risposte.richieste[0].testo,
              "Non è possibile effettuare il restore poichè il database su cui salvare i dati è in uso.");
    EXPECT_TRUE(restore->Text1->toPlainText().isEmpty());
    delete w;
}

TEST_P(AmministrazioneProva, DropDatabaseChiedeConfermaEdEliminaDatabaseERiga) {
    const QString nome = nomeDitta(QStringLiteral("Ditta02"));
    AmministrazioneDatabase::crea(ditta(nome));
    DatabaseImpostazioni::registraDatabase(db->parametri().database, "Aperta", serverRegistrato(), "sa");
    DatabaseImpostazioni::registraDatabase(nome, "Seconda ditta", serverRegistrato(), "sa");
    const QString sparita = nomeDitta(QStringLiteral("Sparita"));
    DatabaseImpostazioni::registraDatabase(sparita, "Senza database", serverRegistrato(), "sa");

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
        RisposteProva risposte({Messaggi::No});
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::SiNo);
        EXPECT_EQ(risposte.richieste[0].titolo, "ATTENZIONE!");
        EXPECT_EQ(risposte.richieste[0].testo, domanda);
        EXPECT_TRUE(w.isVisible());
    }
    EXPECT_TRUE(CreazioneDatabase::esiste(ditta(nome)));
    EXPECT_EQ(DatabaseImpostazioni::databases().size(), 3);

    // A row whose database is gone: the removal fails and the row stays.
    {
        RisposteProva risposte({Messaggi::Si});
        scegli(w.Combo2, sparita);
        premi(&w, "Command1");
        ASSERT_EQ(risposte.richieste.size(), 2);
        EXPECT_EQ(risposte.richieste[1].tipo, Messaggi::Tipo::Box);
        EXPECT_TRUE(
            risposte.richieste[1].testo.contains("in procedure Command1_Click line: 0 of Form DropDatabase"));
        EXPECT_EQ(objForm().NomeDB, db->parametri().database);
        EXPECT_EQ(objForm().NomeServer, db->parametri().server);
    }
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
    QStringList rimaste;
    for (const auto& d : DatabaseImpostazioni::databases())
        rimaste << d.nome;
    EXPECT_EQ(rimaste, (QStringList{db->parametri().database, sparita}));
    EXPECT_EQ(objForm().NomeDB, db->parametri().database);
    EXPECT_EQ(objForm().NomeServer, db->parametri().server);
}

} // namespace

MOTORI_PROVA(AmministrazioneProva);
