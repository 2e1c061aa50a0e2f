/*
 * Tests for the supplier registry window, run as parameterised tests through MOTORI_PROVA. The
 * first test opens a new record and presses save with invalid and then valid fields. It checks the
 * rejection message that RisposteProva collects and the rows in the database. The second test
 * loads an existing supplier, copies it into the customer registry twice and prints its card. Both
 * tests seed records with the fixture's parte and trigger window commands by number with premi.
 */
#include "ProvaAnagrafiche.h"

#include "ActiveBar.h"
#include "AnagraficaClienti.h"
#include "AnagraficaFornitori.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "RegistroFinestre.h"
#include "Report.h"

#include <QLineEdit>

namespace {

// The empty subclass gives these tests their own suite name and reuses every helper of
// ProvaAnagrafiche.
class Fornitori : public ProvaAnagrafiche {};

TEST_P(Fornitori, IControlliRifiutanoIlSalvataggioENonScrivonoNulla) {
    // Supplier 1 owns VAT number 11111111111 and customer 2 owns 22222222222, so the cases below
    // can collide with one or the other.
    parte(1, "Fornitore Uno", false, true, "11111111111");
    parte(2, "Cliente Due", true, false, "22222222222");
    RisposteProva r;
    AnagraficaFornitori f(objForm());
    premi(f, 0);
    // The new record takes the next identifier after the two seeded ones and is proposed account
    // 2.001.
    ASSERT_EQ(f.ID.toInt(), 3);
    EXPECT_EQ(f.Text20->text(), "2.001");
    EXPECT_EQ(f.Text19->text(), "Fornitori");
    // An expected "<null>" from this query means record 3 has not been written yet.
    const QString riservata = "SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 3";

    const struct {
        const char* nome;
        const char* conto;
        const char* piva;
        const char* motivi; // nullptr: saved
    } casi[] = {
        {"", "9.999", "", "Necessaria la ragione sociale\r\nInserire il codice conto\r\n"},
        {"Fornitore Tre", "2.001", "11111111111",
         "Un fornitore con la Partita IVA indicata è già presente in anagrafica\r\n"},
        // A customer with the same VAT number does not count.
        {"Fornitore Tre", "2.001", "22222222222", nullptr},
    };
    // The cases share one form in order, so only the last, valid case leaves record 3 saved.
    for (const auto& c : casi) {
        // Failures are labelled with the VAT number of the case.
        SCOPED_TRACE(c.piva);
        // Clearing the collected requests makes each case check only its own message.
        r.richieste.clear();
        scrivi(f, "Text1", c.nome);
        f.Text20->setText(c.conto); // the stored or proposed account; the box takes no typing
        scrivi(f, "Text3", c.piva);
        // Command 3 saves the record.
        premi(f, 3);
        if (c.motivi) {
            // Every reason for rejection arrives in a single message, one reason per
            // CRLF-terminated line.
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].titolo, "Anagrafica Fornitori");
            EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
            EXPECT_EQ(r.richieste[0].testo, c.motivi);
            // A rejected save keeps the form in edit mode.
            EXPECT_TRUE(f.inModifica());
            EXPECT_EQ(valore(riservata), "<null>");
            // Only the seeded supplier 1 is still in the supplier table.
            EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagFornitori"), 1);
        } else {
            EXPECT_TRUE(r.richieste.isEmpty());
            EXPECT_FALSE(f.inModifica());
            EXPECT_EQ(valore(riservata), "Fornitore Tre");
            EXPECT_EQ(valore("SELECT CodConto FROM TAB_AnagFornitori WHERE IDAnagrafica = 3"), "2.001");
            EXPECT_EQ(valore("SELECT Fornitore FROM TAB_Anagrafiche WHERE IDAnagrafica = 3"), "1");
        }
    }

    // Saved again with its own VAT number: no other supplier has it.
    premi(f, 1);
    // If record 3 were not left out of the duplicate check, this save would report its own VAT
    // number as taken.
    premi(f, 3);
    EXPECT_TRUE(r.richieste.isEmpty());
    EXPECT_FALSE(f.inModifica());
}

TEST_P(Fornitori, InserisciClienteUnaVoltaELaScheda) {
    // No VAT number is passed, so this supplier uses parte's default.
    parte(5, "Epsilon", false, true);
    form.EseguiQuery(
        "INSERT INTO TAB_BancheFornitori (IDBanca, IDAnagrafica, Descrizione) VALUES (1, 5, 'Banca')");
    RisposteProva r;
    // The window is taken from the registry, which builds it with the factory that the fixture's
    // SetUp registers.
    auto* f = qobject_cast<AnagraficaFornitori*>(RegistroFinestre::finestra("AnagraficaFornitori"));
    ASSERT_NE(f, nullptr);
    apri(*f, 5);
    // Two rows are one fixed row plus the single bank account, since the customer grid with no
    // accounts reports 1.
    ASSERT_EQ(f->Fg1->Rows(), 2);
    EXPECT_EQ(f->Fg1->ColIndex("Default"), -1) << "supplier accounts have no default";
    EXPECT_EQ(cella(f->Fg1, 1, "Descrizione"), "Banca");

    // This queues an OK answer for the confirmation that command 23 asks.
    r.aggiungi(Messaggi::OK);
    premi(*f, 23);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Si desidera inserire il fornitore corrente nell'Anagrafica clienti?");
    EXPECT_EQ(r.richieste[0].titolo, "Anagrafica Fornitori");
    // The copied customer gets account 1.001, not the supplier's 2.001.
    EXPECT_EQ(valore("SELECT CodConto FROM TAB_AnagClienti WHERE IDAnagrafica = 5"), "1.001");
    EXPECT_EQ(valore("SELECT Cliente FROM TAB_Anagrafiche WHERE IDAnagrafica = 5"), "1");
    auto* clienti = qobject_cast<AnagraficaClienti*>(RegistroFinestre::aperta("AnagraficaClienti"));
    ASSERT_NE(clienti, nullptr);
    EXPECT_TRUE(clienti->isVisible());
    EXPECT_EQ(clienti->Text1->text(), "Epsilon");
    EXPECT_EQ(clienti->Text20->text(), "1.001");
    EXPECT_EQ(clienti->Fg1->Rows(), 1) << "bank accounts are not copied";

    r.richieste.clear();
    r.aggiungi(Messaggi::OK);
    // The second copy still asks for confirmation and then warns, and the customer table keeps one
    // row.
    premi(*f, 23);
    ASSERT_EQ(r.richieste.size(), 2);
    EXPECT_EQ(r.richieste[1].tipo, Messaggi::Tipo::Attenzione);
    EXPECT_EQ(r.richieste[1].testo, "Il Fornitore corrente è già presente anche in Anagrafica Clienti");
    EXPECT_EQ(r.richieste[1].titolo, "Anagrafica Fornitori");
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagClienti"), 1);

    // Command 6 prints the supplier card into the open report.
    premi(*f, 6);
    ASSERT_NE(Report::aperta(), nullptr);
    ASSERT_NE(Report::aperta()->documento(), nullptr);
    EXPECT_EQ(Report::aperta()->documento()->numeroRighe(), 1);
    EXPECT_TRUE(Report::aperta()->documento()->html().contains("Fornitore: Epsilon"));
}

} // namespace

// This instantiates the parameterised Fornitori tests.
MOTORI_PROVA(Fornitori);
