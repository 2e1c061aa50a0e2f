/*
 * Checks the settings database kept under the program folder: its creation on first use with a
 * single admin, how passwords are stored and checked, and the list of registered company databases
 * with the last chosen one moved first. The fixture points the program folder at a fresh temporary
 * directory for each test and restores the previous one afterwards, so every test starts without a
 * settings file; the helpers read the Users table directly to see what was stored.
 */
#include "AmbienteProva.h"

#include "DatabaseImpostazioni.h"
#include "Errori.h"
#include "Impostazioni.h"
#include "Sql.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Each test gets its own program folder, so it starts without a settings database.
class ArchivioImpostazioni : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so TearDown can put back the folder the process had before.
        m_precedente = Impostazioni::cartellaProgramma();
        Impostazioni::impostaCartellaProgramma(m_cartella.path());
    }
    void TearDown() override {
        // Closed while the program folder is still the temporary one, before the previous folder
        // is restored.
        Connessioni::chiudi(DatabaseImpostazioni::parametri());
        Impostazioni::impostaCartellaProgramma(m_precedente);
    }
    QSqlDatabase conn() { return Connessioni::apri(DatabaseImpostazioni::parametri()); }
    // An empty string means the user has no row.
    QString passwordSalvata(const QString& utente) {
        QSqlQuery q = Sql::esegui(conn(), "SELECT Password FROM Users WHERE UserName = :u", {{"u", utente}});
        return q.next() ? q.value(0).toString() : QString();
    }
    QStringList nomiDatabase() {
        QStringList n;
        for (const auto& d : DatabaseImpostazioni::databases())
            n << d.nome;
        return n;
    }

private:
    // QTemporaryDir removes the directory, settings file included, when the fixture is destroyed.
    QTemporaryDir m_cartella;
    QString m_precedente;
};

TEST_F(ArchivioImpostazioni, CreatoAlPrimoUsoConAdminSenzaPassword) {
    // This first call creates Active/Settings.db, seeded with admin only and no databases.
    const auto utenti = DatabaseImpostazioni::utenti();
    EXPECT_TRUE(QFile::exists(Impostazioni::percorso("Active/Settings.db")));
    ASSERT_EQ(utenti.size(), 1);
    EXPECT_EQ(utenti[0].nome, "admin");
    EXPECT_TRUE(DatabaseImpostazioni::databases().isEmpty());

    // An empty stored password logs in with an empty box only.
    EXPECT_TRUE(DatabaseImpostazioni::verificaPassword("admin", ""));
    EXPECT_FALSE(DatabaseImpostazioni::verificaPassword("admin", "x"));
    // A user that is not listed never logs in, not even with an empty box.
    EXPECT_FALSE(DatabaseImpostazioni::verificaPassword("nessuno", ""));

    // Emptying Users does not bring back a password-less admin.
    Sql::esegui(conn(), "DELETE FROM Users");
    // On an existing file with an empty Users table, creaSeManca does not seed admin again.
    DatabaseImpostazioni::creaSeManca();
    EXPECT_TRUE(DatabaseImpostazioni::utenti().isEmpty());
}

TEST_F(ArchivioImpostazioni, PasswordSalvataComeImprontaEVerificataEsatta) {
    DatabaseImpostazioni::impostaPassword("mario", "Segreta!1");
    ASSERT_EQ(DatabaseImpostazioni::utenti().size(), 2);
    EXPECT_EQ(DatabaseImpostazioni::utenti()[1].nome, "mario");
    const QString salvata = passwordSalvata("mario");
    // The stored value is an Argon2id encoded hash, so the typed password itself never appears in
    // it.
    EXPECT_TRUE(salvata.startsWith("$argon2id$")) << salvata.toStdString();
    EXPECT_FALSE(salvata.contains("Segreta"));

    // Case, a missing character, a trailing space and an empty box all fail: no trimming or case
    // folding is applied.
    const std::vector<std::pair<QString, bool>> casi{
        {"Segreta!1", true}, {"segreta!1", false}, {"Segreta!", false}, {"Segreta!1 ", false}, {"", false}};
    for (const auto& [typed, atteso] : casi)
        EXPECT_EQ(DatabaseImpostazioni::verificaPassword("mario", typed), atteso) << typed.toStdString();

    // Setting it again replaces it; the user row is not duplicated.
    DatabaseImpostazioni::impostaPassword("mario", "Nuova");
    EXPECT_FALSE(DatabaseImpostazioni::verificaPassword("mario", "Segreta!1"));
    EXPECT_TRUE(DatabaseImpostazioni::verificaPassword("mario", "Nuova"));
    EXPECT_EQ(DatabaseImpostazioni::utenti().size(), 2);

    // Setting admin's password ends the empty-box login.
    DatabaseImpostazioni::impostaPassword("admin", "root#1");
    EXPECT_FALSE(DatabaseImpostazioni::verificaPassword("admin", ""));
    EXPECT_TRUE(DatabaseImpostazioni::verificaPassword("admin", "root#1"));

    // A blank user name is refused with ErroreApplicazione.
    EXPECT_THROW(DatabaseImpostazioni::impostaPassword("  ", "x"), ErroreApplicazione);
}

TEST_F(ArchivioImpostazioni, UnaPasswordInChiaroNonVieneMaiAccettata) {
    DatabaseImpostazioni::creaSeManca();
    // A plain-text value written straight into Users is never accepted, not even when typed
    // exactly.
    Sql::esegui(conn(), "UPDATE Users SET Password = :p WHERE UserName = 'admin'", {{"p", "chiaro"}});
    EXPECT_FALSE(DatabaseImpostazioni::verificaPassword("admin", "chiaro"));
    EXPECT_FALSE(DatabaseImpostazioni::verificaPassword("admin", ""));
}

TEST_F(ArchivioImpostazioni, DatabaseRegistratiUnaVoltaEIlSceltoInTesta) {
    EXPECT_TRUE(DatabaseImpostazioni::registraDatabase("Alfa", "Prima ditta", "(local)\\QUINTARIS", "sa"));
    EXPECT_TRUE(DatabaseImpostazioni::registraDatabase("Beta", "Seconda ditta", "SERVER1\\QUINTARIS", "sa"));
    EXPECT_TRUE(DatabaseImpostazioni::registraDatabase("Gamma", "Terza ditta", "(local)\\QUINTARIS", "sa"));
    // A name differing only in case counts as already registered, so false is returned and nothing
    // is added.
    EXPECT_FALSE(DatabaseImpostazioni::registraDatabase("BETA", "Doppione", "(local)\\QUINTARIS", "sa"));

    const auto voci = DatabaseImpostazioni::databases();
    ASSERT_EQ(voci.size(), 3);
    EXPECT_EQ(voci[1].nome, "Beta");
    EXPECT_EQ(voci[1].descrizione, "Seconda ditta");
    EXPECT_EQ(voci[1].server, "SERVER1\\QUINTARIS");
    EXPECT_EQ(voci[1].uid, "sa");

    // Matching is case-insensitive; the chosen name moves first and the others keep their
    // registration order.
    DatabaseImpostazioni::segnaDatabaseScelto("gamma");
    EXPECT_EQ(nomiDatabase(), (QStringList{"Gamma", "Alfa", "Beta"}));
    DatabaseImpostazioni::segnaDatabaseScelto("Beta");
    EXPECT_EQ(nomiDatabase(), (QStringList{"Beta", "Alfa", "Gamma"}));
    // A row added later goes after every other, the company chosen last staying first.
    DatabaseImpostazioni::registraDatabase("Delta", "Quarta ditta", "(local)\\QUINTARIS", "sa");
    EXPECT_EQ(nomiDatabase(), (QStringList{"Beta", "Alfa", "Gamma", "Delta"}));

    // Values with quotes are stored as typed.
    EXPECT_TRUE(DatabaseImpostazioni::registraDatabase("Epsilon", "L'Aquila", "(local)\\QUINTARIS", "sa"));
    EXPECT_EQ(DatabaseImpostazioni::databases()[4].descrizione, "L'Aquila");
}

} // namespace
