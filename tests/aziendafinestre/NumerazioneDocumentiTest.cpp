/*
 * Tests the window that edits the per-year document counters stored in TAB_Numerazioni. Each test
 * seeds two years and opens one of them the way the main list does. It then drives the toolbar:
 * tool 1 enters edit mode, tool 3 saves and tool 4 cancels, while boxes are filled with simulated
 * keystrokes. The checks cover the widgets, the stored counters read straight from the table, the
 * prompts captured by RisposteProva and the aggiornamentiLista refresh count. The fixture keeps
 * the window in f so that TearDown can destroy it before the base fixture is torn down.
 */
#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "Dialetto.h"
#include "Globali.h"
#include "NumerazioneDocumenti.h"
#include "QN7Tab.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// Exact body of the validation message. When two boxes hold bad text it still appears once, as the
// two-box case below expects.
const QString SoloNumeri = "I campi possono contenere solo valori numerici\r\n";

class NumerazioneDocumentiProva : public ProvaFinestre {
protected:
    // Year 2024 has four counters set and the rest NULL. Year 2025 holds only the invoice counter,
    // so a save of 2024 can be checked to leave it alone.
    void SetUp() override {
        ProvaFinestre::SetUp();
        form.EseguiQuery(
            "INSERT INTO TAB_Numerazioni (Anno, \"1_Offerte\", \"4_FattureEmesse\", MovMagCar, Protocollo) "
            "VALUES (2024, 3, 40, 7, 11)");
        form.EseguiQuery("INSERT INTO TAB_Numerazioni (Anno, \"4_FattureEmesse\") VALUES (2025, 5)");
    }
    void TearDown() override {
        // The window goes first, so it never outlives what the base fixture tears down.
        f.reset();
        ProvaFinestre::TearDown();
    }

    // Opens a year as the main list does: the key is the list cell's text.
    NumerazioneDocumenti& apri(const QString& anno) {
        // Each call replaces and destroys the previous window, as the second apri in the first
        // test relies on.
        f = std::make_unique<NumerazioneDocumenti>(objForm());
        f->ID = anno;
        objForm().RSxModifica(f.get(), "SELECT * FROM TAB_Numerazioni WHERE Anno = :ID", {{"ID", f->ID}});
        return *f;
    }
    void premi(int id) { f->ActiveBar21->Tools(id).trigger(); }
    void scrivi(QLineEdit* t, const QString& testo) {
        // An assert on a disabled box fails the test, instead of the keystrokes being silently
        // ignored.
        ASSERT_TRUE(t->isEnabled()) << t->objectName().toStdString();
        // Selecting all and deleting before typing keeps the box's own key handling in play, such
        // as the six-character limit checked below.
        t->selectAll();
        QTest::keyClick(t, Qt::Key_Delete);
        QTest::keyClicks(t, testo);
    }
    QVariant contatore(int anno, const QString& colonna) {
        // Reads the counter without going through the window. Digit-leading names such as
        // 1_Offerte, which the seed SQL quotes, pass through Dialetto::nome.
        return form.GetValore("SELECT " + Dialetto::nome(colonna) +
                                  " AS C FROM TAB_Numerazioni WHERE Anno = :a",
                              "C", {{"a", anno}});
    }

    std::unique_ptr<NumerazioneDocumenti> f;
};

TEST_P(NumerazioneDocumentiProva, AperturaInConsultazione) {
    NumerazioneDocumenti& w = apri("2024");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Numerazione Documenti");
    EXPECT_EQ(w.Text1->text(), "2024");
    EXPECT_EQ(w.Text2->text(), "3");
    EXPECT_EQ(w.Text5->text(), "40");
    EXPECT_EQ(w.Text8->text(), "7");
    EXPECT_EQ(w.Text11->text(), "11");
    EXPECT_EQ(w.Text3->text(), "") << "a NULL counter shows empty";
    EXPECT_EQ(w.Label1_13->text(), "FattureAccomp.");
    // In browse mode tool 1 is enabled and tools 0, 2, 3, 4, 7 and 8 are not.
    for (int id : {0, 2, 3, 4, 7, 8})
        EXPECT_FALSE(w.ActiveBar21->Tools(id).isEnabled()) << id;
    EXPECT_TRUE(w.ActiveBar21->Tools(1).isEnabled());
    EXPECT_FALSE(w.Text5->isEnabled());

    premi(1);
    EXPECT_TRUE(w.Text5->isEnabled());
    EXPECT_TRUE(w.Text14->isEnabled());
    EXPECT_FALSE(w.Text1->isEnabled()) << "the year is never editable";
    // Seven digits are typed and only the first six are kept.
    scrivi(w.Text5, "1234567");
    EXPECT_EQ(w.Text5->text(), "123456");

    // The company that shows accompanying invoices as till receipts.
    form.EseguiQuery("UPDATE TAB_ParametriAzienda SET VisualizzaDispComplMenu = 1");
    EXPECT_EQ(apri("2025").Label1_13->text(), "Ricevute fiscali");
}

TEST_P(NumerazioneDocumentiProva, SoloNumeriUnaVoltaSola) {
    NumerazioneDocumenti& w = apri("2024");
    struct Caso {
        QList<QLineEdit*> caselle;
        const char* testo;
    };
    // Letters, a comma decimal and a minus sign are all rejected; the second case puts bad text in
    // two boxes at once.
    for (const Caso& c : {Caso{{w.Text5}, "12a"}, Caso{{w.Text2, w.Text13}, "x"}, Caso{{w.Text11}, "1,5"},
                          Caso{{w.Text6}, "-3"}}) {
        SCOPED_TRACE(c.testo);
        premi(1);
        for (QLineEdit* t : c.caselle)
            scrivi(t, c.testo);
        {
            RisposteProva risposte;
            premi(3);
            ASSERT_EQ(risposte.richieste.size(), 1);
            EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Box);
            EXPECT_EQ(risposte.richieste[0].titolo, "Numerazione Documenti");
            EXPECT_EQ(risposte.richieste[0].intestazione,
                      "Non è possibile salvare a causa dei seguenti motivi:");
            EXPECT_EQ(risposte.richieste[0].testo, SoloNumeri);
        }
        // A refused save stays in edit mode, keeps the typed text and writes nothing to the table.
        EXPECT_TRUE(w.inModifica());
        EXPECT_EQ(c.caselle.first()->text(), c.testo);
        EXPECT_EQ(contatore(2024, "4_FattureEmesse").toInt(), 40);
        EXPECT_EQ(contatore(2024, "1_Offerte").toInt(), 3);
        // OK confirms the cancel, so the next case starts again from browse mode with the stored
        // values.
        RisposteProva annulla({Messaggi::OK});
        premi(4);
        EXPECT_EQ(w.Text5->text(), "40");
    }
    EXPECT_EQ(aggiornamentiLista, 0);
}

TEST_P(NumerazioneDocumentiProva, IlContatoreSalvatoDecideIlProssimoNumero) {
    NumerazioneDocumenti& w = apri("2024");
    premi(1);
    scrivi(w.Text5, "12");
    scrivi(w.Text2, "");
    scrivi(w.Text14, "8");
    {
        RisposteProva risposte;
        premi(3);
        EXPECT_TRUE(risposte.richieste.isEmpty());
    }
    EXPECT_EQ(contatore(2024, "4_FattureEmesse").toInt(), 12);
    EXPECT_EQ(contatore(2024, "22_FattureAccompagnatorie").toInt(), 8);
    EXPECT_EQ(contatore(2024, "1_Offerte").toInt(), 0) << "an empty box stores 0";
    EXPECT_EQ(contatore(2024, "MovMagCar").toInt(), 7);
    EXPECT_EQ(contatore(2025, "4_FattureEmesse").toInt(), 5) << "other years untouched";
    EXPECT_FALSE(w.inModifica());
    EXPECT_FALSE(w.Text5->isEnabled());
    EXPECT_EQ(w.Text5->text(), "12");
    EXPECT_EQ(w.Text2->text(), "0");
    EXPECT_FALSE(w.ActiveBar21->Tools(0).isEnabled());
    EXPECT_EQ(aggiornamentiLista, 1);
    // RegNumeroDoc yields the stored counter plus one: 12 gives 13 here, and 2 gives 3 after the
    // counter is lowered.
    EXPECT_EQ(objForm().RegNumeroDoc("4_FattureEmesse", 2024), 13);

    // Lowering below numbers already issued is accepted.
    premi(1);
    scrivi(w.Text5, "2");
    premi(3);
    EXPECT_EQ(objForm().RegNumeroDoc("4_FattureEmesse", 2024), 3);
}

TEST_P(NumerazioneDocumentiProva, AnnullaEChiusura) {
    NumerazioneDocumenti& w = apri("2024");
    premi(1);
    scrivi(w.Text5, "99");
    {
        RisposteProva risposte({Messaggi::Annulla});
        premi(4);
        ASSERT_EQ(risposte.richieste.size(), 1);
        // The cancel and close prompts use the title without a space, unlike the save message box.
        EXPECT_EQ(risposte.richieste[0].titolo, "NumerazioneDocumenti");
        EXPECT_EQ(risposte.richieste[0].testo, "Si desidera annullare l'operazione?");
    }
    EXPECT_TRUE(w.inModifica());
    EXPECT_EQ(w.Text5->text(), "99");
    {
        RisposteProva risposte({Messaggi::Annulla});
        EXPECT_FALSE(w.close());
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].titolo, "NumerazioneDocumenti");
        EXPECT_EQ(risposte.richieste[0].testo, "Si desidera abbandonare la registrazione?");
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Text5->text(), "99");
    {
        RisposteProva risposte({Messaggi::OK});
        premi(4);
    }
    EXPECT_FALSE(w.inModifica());
    EXPECT_EQ(w.Text5->text(), "40");
    EXPECT_EQ(contatore(2024, "4_FattureEmesse").toInt(), 40);
}

MOTORI_PROVA(NumerazioneDocumentiProva);

} // namespace
