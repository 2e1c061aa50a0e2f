/*
 * Tests the help links and folder chooser of Modulo with its outside effects replaced by hooks.
 * The fixture points the program folder at a temporary directory, collects every URL it would open
 * into `aperti`, and restores the hooks and folder afterwards.
 */
#include "AmbienteProva.h"

#include "Globali.h"
#include "Impostazioni.h"
#include "Modulo.h"

#include <QTemporaryDir>

namespace {

class ModuloProva : public ::testing::Test {
protected:
    void SetUp() override {
        m_prima = Impostazioni::cartellaProgramma();
        Impostazioni::impostaCartellaProgramma(m_cartella.path());
        Modulo::impostaApriIndirizzo([this](const QUrl& u) { aperti << u; });
    }
    void TearDown() override {
        Modulo::impostaApriIndirizzo({});
        // Cleared here as well, since a test may install its own folder chooser.
        Modulo::impostaSceltaCartella({});
        Impostazioni::impostaCartellaProgramma(m_prima);
    }
    QTemporaryDir m_cartella;
    QString m_prima;
    QList<QUrl> aperti;
};

TEST_F(ModuloProva, PagineDellaGuidaSulSitoImpostato) {
    // Each page name is appended to this base, which keeps its trailing slash.
    Impostazioni::imposta("Guida/Indirizzo", "https://guida.example.test/corvella/");
    Modulo::ApriHelpGriglia();
    Modulo::ApriGuidaVideo();
    ASSERT_EQ(aperti.size(), 2);
    EXPECT_EQ(aperti[0].toString(), "https://guida.example.test/corvella/help-funzionalita-griglia-corvella.aspx");
    EXPECT_EQ(aperti[1].toString(), "https://guida.example.test/corvella/help-video-guide-primo-utilizzo-corvella.aspx");
}

TEST_F(ModuloProva, SceltaCartellaAnnullataRestituisceVuoto) {
    QString iniziale, titolo;
    Modulo::impostaSceltaCartella([&](const QString& i, const QString& t) {
        iniziale = i;
        titolo = t;
        return QString();
    });
    // The backslash path reaches the chooser with forward slashes, and CartellaIniziale keeps that
    // form even when the choice is cancelled.
    EXPECT_EQ(Modulo::BrowseForFolder(nullptr, "C:\\Corvella\\Backup\\", "Please select a folder:"), QString());
    EXPECT_EQ(iniziale, "C:/Corvella/Backup/");
    EXPECT_EQ(titolo, "Please select a folder:");
    EXPECT_EQ(CartellaIniziale, "C:/Corvella/Backup/");
}

} // namespace
