/*
 * Tests the Setup window, whose two buttons each start one installer script from the
 * Corvella_Files folder under the directory the window is given, and then close the window. The
 * fixture writes shell scripts into a temporary directory, opens the window with a recorder in
 * place of the real process start, and clicks buttons by object name. Parameterized cases cover
 * both buttons, first for a normal start and then for a missing script. Two further tests keep the
 * real start, checking the folder the script runs in and that a non-executable file is reported
 * without running. Error messages are captured by a RisposteProva created before the click.
 */
#include "Setup.h"
#include "AmbienteProva.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

// One recorded process start: the program path and argument list passed to the callback installed
// in apri.
struct Avvio {
    QString programma;
    QStringList argomenti;
};

// One parameter case: the object name of the button to press, the script it must start, and
// whether Command2 is expected to be disabled after the press.
struct Passo {
    const char* pulsante;
    const char* file;
    bool command2Disabilitato;
};

// gtest uses this overload to print a case in failure output, for example "Command1 ->
// prerequisiti".
void PrintTo(const Passo& p, std::ostream* os) {
    *os << p.pulsante << " -> " << p.file;
}

// Every test gets a fresh temporary directory and an empty list of recorded starts.
class FinestraSetup : public ::testing::Test {
protected:
    // A stand-in installer in the launcher's Corvella_Files/ folder.
    QString scriviInstallatore(const QString& nome, const QByteArray& corpo, bool eseguibile = true) {
        // mkpath succeeds when the folder already exists, so a test can write both scripts in
        // turn.
        QDir(cartella.path()).mkpath(QStringLiteral("Corvella_Files"));
        const QString percorso = cartella.filePath(QStringLiteral("Corvella_Files/") + nome);
        QFile f(percorso);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The shebang line lets the file be started directly by the shell.
        f.write("#!/bin/sh\n" + corpo + "\n");
        f.close();
        // Permissions are applied after closing. Without ExeOwner the file stays readable but
        // cannot be executed, which FileNonEseguibileSegnalatoSenzaAvviare relies on.
        QFileDevice::Permissions permessi = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (eseguibile)
            permessi |= QFileDevice::ExeOwner;
        f.setPermissions(permessi);
        return percorso;
    }

    // Opens the window with the process start recorded instead of run.
    std::unique_ptr<::Setup> apri(bool registraAvvii = true) {
        // The window gets the temporary directory as its base, so it looks for Corvella_Files
        // there.
        auto w = std::make_unique<::Setup>(cartella.path());
        if (registraAvvii)
            w->impostaAvvio([this](const QString& programma, const QStringList& argomenti) {
                avvii.push_back({programma, argomenti});
                return true;
            });
        w->show();
        // Waiting for exposure means a later isVisible() of false shows the button closed the
        // window, not that it never appeared.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
    // after recording the failure.
    static void premi(::Setup& w, const char* nome) {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(nome));
        ASSERT_NE(b, nullptr) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Removed together with its contents when the fixture is destroyed.
    QTemporaryDir cartella;
    std::vector<Avvio> avvii;
};

TEST_F(FinestraSetup, MostraDidascalieESuggerimenti) {
    auto w = apri();
    EXPECT_EQ(w->objectName(), "Setup");
    EXPECT_EQ(w->windowTitle(), "Installazione di Corvella");
    for (const char* nome : {"Image1", "Label1", "Label2", "Label4"})
        EXPECT_NE(w->findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;
    // Expected caption and tooltip for each button, in order.
    const std::pair<const char*, std::pair<QString, QString>> attesi[] = {
        {"Command1", {"1) Verifica e Installa Pacchetti Debian", "Installa con apt-get i pacchetti Debian mancanti"}},
        {"Command2",
         {"2) Compila e Installa Corvella", "Compila Corvella dai sorgenti e lo installa in /opt/quintaris"}},
    };
    // Label texts are gathered first, then each button's text and tooltip are added by the loop
    // below.
    QStringList testi{w->Label2->text(), w->Label4->text()};
    for (const auto& [nome, attese] : attesi) {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(nome));
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_EQ(b->text(), attese.first);
        EXPECT_EQ(b->toolTip(), attese.second);
        EXPECT_TRUE(b->isEnabled());
        testi << b->text() << b->toolTip();
    }
    // The steps as the two scripts carry them out: Debian packages, then the program's build.
    EXPECT_TRUE(w->Label2->text().contains("pacchetti Debian")) << w->Label2->text().toStdString();
    EXPECT_TRUE(w->Label2->text().contains("compilato dai sorgenti")) << w->Label2->text().toStdString();
    // The check is case-insensitive, so ".NET" or "WINDOWS" in any gathered text also fails.
    for (const QString& t : testi)
        for (const char* altro : {"Windows", ".net", "Framework", "SQL Server", "antivirus"})
            EXPECT_FALSE(t.contains(QString::fromLatin1(altro), Qt::CaseInsensitive))
                << t.toStdString() << " names " << altro;
}

class PassoSetup : public FinestraSetup, public ::testing::WithParamInterface<Passo> {};

TEST_P(PassoSetup, AvviaSoloIlSuoInstallatoreEChiude) {
    const Passo p = GetParam();
    // Both scripts exist, so the test proves that only the pressed button's script is started.
    const QString prerequisiti = scriviInstallatore("prerequisiti", "exit 0");
    const QString corvella = scriviInstallatore("corvella", "exit 0");
    auto w = apri();

    premi(*w, p.pulsante);

    ASSERT_EQ(avvii.size(), 1u);
    // The expected path is picked by file name: "prerequisiti" maps to the first script, anything
    // else to the corvella one.
    EXPECT_EQ(avvii[0].programma, QString::fromLatin1(p.file) == "prerequisiti" ? prerequisiti : corvella);
    EXPECT_TRUE(avvii[0].argomenti.isEmpty());
    EXPECT_FALSE(w->isVisible());
    // Command1 ends disabled in both cases. Command2 is disabled only when it was the button
    // pressed.
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_EQ(w->Command2->isEnabled(), !p.command2Disabilitato);
}

TEST_P(PassoSetup, SenzaCartellaInstallatoriSegnalaIlFileEChiude) {
    const Passo p = GetParam();
    // No script is written, so Corvella_Files does not exist when the button is pressed.
    auto w = apri();
    RisposteProva risposte;

    premi(*w, p.pulsante);

    EXPECT_TRUE(avvii.empty());
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Errore);
    // The error text must contain the full path of the missing script under Corvella_Files.
    const QString atteso = cartella.filePath(QStringLiteral("Corvella_Files/") + QString::fromLatin1(p.file));
    EXPECT_TRUE(risposte.richieste[0].testo.contains(atteso)) << risposte.richieste[0].testo.toStdString();
    EXPECT_FALSE(w->isVisible());
}

// The name generator returns the file name, so the cases appear as .../prerequisiti and
// .../corvella.
INSTANTIATE_TEST_SUITE_P(Passi, PassoSetup,
                         ::testing::Values(Passo{"Command1", "prerequisiti", false},
                                           Passo{"Command2", "corvella", true}),
                         [](const ::testing::TestParamInfo<Passo>& info) {
                             return std::string(info.param.file);
                         });

TEST_F(FinestraSetup, AvvioRealeEsegueIlFile) {
    // The script writes pwd to a .tmp file and then renames it to the marker path, so the marker
    // appears only once complete. "$(dirname "$0")/.." is the temporary directory's root.
    const QString segno = cartella.filePath("avviato");
    // The stand-in records the folder it runs in, so the marker proves where it was started.
    scriviInstallatore(
        "corvella",
        "pwd > \"$(dirname \"$0\")/../avviato.tmp\" && mv \"$(dirname \"$0\")/../avviato.tmp\" \"" +
            segno.toUtf8() + "\"");
    // false keeps the window's real process start.
    auto w = apri(false);

    premi(*w, "Command2");

    EXPECT_FALSE(w->isVisible());
    // The script runs asynchronously, so the marker is polled for up to 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(segno); }, 10000));
    QFile f(segno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // trimmed() drops pwd's newline. canonicalPath resolves symlinks in the temporary path, so
    // equal folders compare equal.
    EXPECT_EQ(QDir(QString::fromUtf8(f.readAll().trimmed())).canonicalPath(),
              QDir(cartella.filePath("Corvella_Files")).canonicalPath());
}

TEST_F(FinestraSetup, FileNonEseguibileSegnalatoSenzaAvviare) {
    const QString segno = cartella.filePath("avviato");
    // Written without the execute bit; if the script ran anyway, it would create the marker.
    const QString file = scriviInstallatore("prerequisiti", "touch \"" + segno.toUtf8() + "\"", false);
    auto w = apri(false);
    RisposteProva risposte;

    premi(*w, "Command1");

    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Errore);
    EXPECT_TRUE(risposte.richieste[0].testo.contains(file)) << risposte.richieste[0].testo.toStdString();
    EXPECT_FALSE(w->isVisible());
    // Gives any wrongly started process 200 ms to create the marker before its absence is checked.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(segno));
}

} // namespace
