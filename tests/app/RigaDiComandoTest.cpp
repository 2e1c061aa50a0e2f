/*
 * Runs the built program as a child process for its command-line tasks, then checks the results
 * from the test process. SetUp points Impostazioni at a temporary program folder, and esegui
 * passes that same folder to the child, so both read and write one settings database. TearDown
 * closes every connection before putting the previous folder back. The tests cover setting a
 * password from standard input, creating a company once and registering it, and the demo company
 * built from the run script's own command line.
 */
#include "AmbienteProva.h"

#include "DatabaseImpostazioni.h"
#include "Impostazioni.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the program's command-line tasks in a private program folder, then reads that
// folder's settings database from here.
class RigaDiComando : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder in use before the test is kept so TearDown can restore it for later tests.
        m_precedente = Impostazioni::cartellaProgramma();
        Impostazioni::impostaCartellaProgramma(m_cartella.path());
    }
    void TearDown() override {
        // Connections opened by the test on the temporary folder's databases are closed before the
        // folder setting changes back.
        Connessioni::chiudiTutte();
        Impostazioni::impostaCartellaProgramma(m_precedente);
    }

    struct Esito {
        int codice;
        QString uscita;
    };
    // Output and errors are merged into one channel so a message can be found whichever stream it
    // went to; the input is written and the channel closed so a program waiting for answers sees
    // end of input, which is how the empty-input case is reached.
    Esito esegui(const QStringList& argomenti, const QByteArray& ingresso = {}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(PROGRAMMA),
                QStringList{"--cartella-programma", m_cartella.path()} + argomenti);
        EXPECT_TRUE(p.waitForStarted());
        p.write(ingresso);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        // exitCode is only meaningful after a normal exit, so a crash or kill reports -1, which is
        // never 0.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAll())};
    }
    // Every byte the settings database keeps on disk.
    QByteArray fileImpostazioni() {
        // The main file and its "-wal" file are read together so a plain-text password written to
        // either one would be found; a missing file is skipped.
        QByteArray tutto;
        for (const char* suffisso : {"", "-wal"}) {
            QFile f(Impostazioni::percorso(QStringLiteral("Active/Settings.db") + QLatin1String(suffisso)));
            if (f.open(QIODevice::ReadOnly))
                tutto += f.readAll();
        }
        return tutto;
    }
    QStringList utenti() {
        QStringList n;
        for (const auto& u : DatabaseImpostazioni::utenti())
            n << u.nome;
        return n;
    }

    QTemporaryDir m_cartella;

private:
    QString m_precedente;
};

// The password is given twice on standard input as confirmation; the output must not echo it, and
// the check is case-sensitive, since "pa55-mario" fails.
TEST_F(RigaDiComando, ImpostaPasswordCreaLUtenteESalvaSoloLImpronta) {
    const Esito e = esegui({"--imposta-password", "mario"}, "Pa55-mario\nPa55-mario\n");
    ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    EXPECT_FALSE(e.uscita.contains("Pa55"));
    EXPECT_EQ(utenti(), (QStringList{"admin", "mario"}));
    EXPECT_TRUE(DatabaseImpostazioni::verificaPassword("mario", "Pa55-mario"));
    EXPECT_FALSE(DatabaseImpostazioni::verificaPassword("mario", "pa55-mario"));
    // Connections are closed before the raw bytes are read, so the test does not hold the database
    // open while the files are read.
    Connessioni::chiudiTutte();
    EXPECT_FALSE(fileImpostazioni().contains("Pa55-mario"));

    // Running it again changes the password of the same user.
    ASSERT_EQ(esegui({"--imposta-password", "mario"}, "Altra\nAltra\n").codice, 0);
    EXPECT_TRUE(DatabaseImpostazioni::verificaPassword("mario", "Altra"));
    EXPECT_FALSE(DatabaseImpostazioni::verificaPassword("mario", "Pa55-mario"));
}

TEST_F(RigaDiComando, ImpostaPasswordRifiutaRisposteDiverseOMancanti) {
    // Two different answers, a single answer, and no input at all: each must end with a nonzero
    // code and without the confirmation message.
    const std::vector<QByteArray> ingressi{"uno\ndue\n", "solo-una\n", ""};
    for (const QByteArray& ingresso : ingressi) {
        const Esito e = esegui({"--imposta-password", "luigi"}, ingresso);
        EXPECT_NE(e.codice, 0) << ingresso.constData();
        EXPECT_FALSE(e.uscita.contains("impostata")) << e.uscita.toStdString();
    }
    EXPECT_FALSE(utenti().contains("luigi"));
    // The option with no user name is refused as well.
    EXPECT_NE(esegui({"--imposta-password"}, "x\nx\n").codice, 0);
}

TEST_F(RigaDiComando, CreaAziendaUnaVoltaSolaERegistraIlDatabase) {
    // Run twice; the second run must also succeed, and the registry must still hold a single
    // entry.
    for (int volta = 0; volta < 2; ++volta) {
        const Esito e = esegui({"--crea-azienda", "Demo", "Azienda dimostrativa"});
        ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    }
    EXPECT_TRUE(QFile::exists(Impostazioni::percorso("Data/Demo.sqlite")));
    const auto voci = DatabaseImpostazioni::databases();
    ASSERT_EQ(voci.size(), 1);
    EXPECT_EQ(voci[0].nome, "Demo");
    EXPECT_EQ(voci[0].descrizione, "Azienda dimostrativa");
    EXPECT_EQ(voci[0].server, "(local)\\QUINTARIS");
    EXPECT_EQ(voci[0].uid, "sa");

    // The company database opens with the login's values and holds the parameters row.
    QN7Form form;
    form.TipoConn = SQLServer;
    form.NomeServer = voci[0].server;
    form.NomeDB = voci[0].nome;
    form.IDAccesso = voci[0].uid;
    form.PasswordDB = Impostazioni::passwordSQL();
    EXPECT_EQ(form.GetTesto("SELECT COUNT(*) AS N FROM TAB_ParametriAzienda", "N"), "1");
    // A first invoice needs no detour: VAT 22 % and the unit "PZ" are there.
    EXPECT_EQ(form.GetValore("SELECT PercIVA FROM TAB_IVA WHERE CodIVA = '22'", "PercIVA").toDouble(), 22);
    EXPECT_EQ(form.GetTesto("SELECT CodUnMis FROM MAG_UnitaMisura WHERE CodUnMis = 'PZ'", "CodUnMis"), "PZ");

    // A name containing a quote is refused with its message, and the registry keeps only the one
    // entry.
    const Esito e = esegui({"--crea-azienda", "Nome'Errato"});
    EXPECT_NE(e.codice, 0);
    EXPECT_TRUE(e.uscita.contains("Nome database non valido")) << e.uscita.toStdString();
    EXPECT_EQ(DatabaseImpostazioni::databases().size(), 1);
}

// The demo company as scripts/run creates it (its own command line, read from the script) has a
// name, an address, a VAT number and VAT code 22 on its collection costs; a company created
// without --dati-dimostrativi has none of them.
TEST_F(RigaDiComando, LAziendaDimostrativaDiScriptsRunHaIntestazioneEIvaSulleSpese) {
    QFile script(QStringLiteral(SCRIPT_RUN));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList argomenti;
    // The last non-comment line mentioning --crea-azienda wins, since each match overwrites the
    // list; mid(1) drops the program word so the list starts with the option itself.
    for (const QString& riga : QString::fromUtf8(script.readAll()).split('\n'))
        if (!riga.trimmed().startsWith('#') && riga.contains("--crea-azienda"))
            argomenti = QProcess::splitCommand(riga).mid(1);
    ASSERT_EQ(argomenti.value(0), "--crea-azienda") << argomenti.join(' ').toStdString();
    const QString nome = argomenti.value(1);
    // The demo command runs twice to show that repeating it is accepted, and "Altra" is created
    // without the demo data to compare against.
    for (const QStringList& comando : {argomenti, argomenti, QStringList{"--crea-azienda", "Altra"}}) {
        const Esito e = esegui(comando);
        ASSERT_EQ(e.codice, 0) << e.uscita.toStdString();
    }

    const auto dati = [](const QString& database) {
        QN7Form form;
        form.TipoConn = SQLServer;
        form.NomeServer = "(local)\\QUINTARIS";
        form.NomeDB = database;
        form.IDAccesso = "sa";
        form.PasswordDB = Impostazioni::passwordSQL();
        // The LEFT JOIN brings in the VAT percentage of the code on collection costs
        // (CodIVABolli); when no VAT row matches, COALESCE turns the missing percentage into 0.
        return form.GetTesto(
            "SELECT RagioneSociale || '|' || Indirizzo || '|' || Cap || '|' || Citta || '|' || "
            "PartitaIva || '|' || CodIVABolli || '|' || COALESCE(i.PercIVA, 0) AS Dati FROM "
            "TAB_ParametriAzienda p LEFT JOIN TAB_IVA i ON i.CodIVA = p.CodIVABolli",
            "Dati");
    };
    EXPECT_EQ(dati(nome), "Azienda Dimostrativa Srl|Via Roma 1|40121|Bologna|12345678903|22|22");
    // For the plain company every header field comes back empty and the percentage comes back as
    // 0, so "||||||0".
    EXPECT_EQ(dati("Altra"), "||||||0");
}

} // namespace
