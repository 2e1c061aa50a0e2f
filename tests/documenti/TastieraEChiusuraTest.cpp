#include "ProvaFatture.h"

#include "CasellaCodici.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The keyboard after a message, and the window closed with a text its box refuses. An item with
// no stock in the default warehouse: choosing it warns.
class TastieraEChiusura : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "PrezzoVendita, FattoreConversione, Lotto, NoMovMag, FuoriProduzione) VALUES ('ART1', 1, "
            "'Vite inox', '22', 'PZ', 2.5, 1, 0, 0, 0)");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('DEP1', 'Sede', 1)");
    }
    // A new document of the customer in a shown window, active again after the look-up.
    EditorDocumento& nuova() {
        EditorDocumento& f = finestra();
        f.show();
        premi(f, 0);
        sceltaCliente(f);
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    // The window where the keys go now, and the widget that has them.
    static std::string tastiera() {
        QWidget* w = QApplication::activeWindow();
        QWidget* f = QApplication::focusWidget();
        return (w ? w->objectName().toStdString() : std::string("no window")) + " / " +
               (f ? f->objectName().toStdString() : std::string("no focus"));
    }
};

// A message over a window gives the keyboard back to it: after the stock warning that follows an
// item chosen in the "..." look-up of the rows grid, the invoice is active with the focus on the
// grid, so the quantity typed next lands in the row; the same after the warning of a quantity
// typed.
TEST_P(TastieraEChiusura, DopoLAvvisoDiMagazzinoSiScriveNellaFattura) {
    EditorDocumento& f = nuova();
    ASSERT_FALSE(HasFatalFailure());
    const QRect articolo = f.Fg1->visualRect(f.Fg1->model()->index(0, f.Fg1->ColIndex("Articolo")));
    QTest::mouseClick(f.Fg1->viewport(), Qt::LeftButton, {}, articolo.center());
    ASSERT_EQ(QApplication::focusWidget(), f.Fg1);

    // The look-up active, as its modal loop leaves it, when the user picks the item with Enter.
    Browser::impostaAzioneModale([](Browser& b) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &b; }));
        for (int r = 1; r < b.Fg1->Rows(); ++r)
            if (b.Fg1->TextMatrix(r, 0) == "ART1")
                b.Fg1->setRow(r);
        QTest::keyClick(b.Fg1, Qt::Key_Return);
    });
    {
        RisposteProva r;
        pulsante(f.Fg1, 1, "Articolo");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Quantità non disponibile:");
    }
    ASSERT_EQ(cella(f.Fg1, 1, "Articolo"), "ART1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &f; })) << tastiera();
    EXPECT_EQ(QApplication::focusWidget(), f.Fg1) << tastiera();
    EXPECT_EQ(f.Fg1->Col(), f.Fg1->ColIndex("Qta"));
    {
        RisposteProva r;
        digitaCella(f.Fg1, "5");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Quantità non disponibile:");
    }
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "5");
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &f) << tastiera();
    EXPECT_EQ(QApplication::focusWidget(), f.Fg1) << tastiera();

    RisposteProva chiusura({Messaggi::OK});
    f.close();
}

// The window closed by its title bar's close box with a text its date box or code combo refuses:
// one question, answered with a click on its button. OK closes the window and says nothing of the
// box (the record is abandoned); Cancel keeps the window with the text as it was.
TEST_P(TastieraEChiusura, ChiusaConUnTestoRifiutatoChiedeUnaVoltaSola) {
    struct Caso {
        C campo;
        const char* testo;
        int risposta;
    };
    for (const Caso& c :
         {Caso{C::Data, "32/13/2025", Messaggi::OK}, Caso{C::Data, "32/13/2025", Messaggi::Annulla},
          Caso{C::Porto, "zz", Messaggi::OK}, Caso{C::Porto, "zz", Messaggi::Annulla}}) {
        SCOPED_TRACE(std::string(c.testo) + (c.risposta == Messaggi::OK ? " OK" : " Annulla"));
        EditorDocumento& f = nuova();
        ASSERT_FALSE(HasFatalFailure());
        QWidget* campo = f.campo(c.campo);
        ASSERT_NE(campo, nullptr);
        // Its tab brought forward with a click on the title.
        for (QTabWidget* schede : f.findChildren<QTabWidget*>())
            for (int i = 0; i < schede->count(); ++i)
                if (schede->widget(i)->isAncestorOf(campo))
                    QTest::mouseClick(schede->tabBar(), Qt::LeftButton, {},
                                      schede->tabBar()->tabRect(i).center());
        auto* combo = qobject_cast<CasellaCodici*>(campo);
        QLineEdit* casella = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(campo);
        ASSERT_NE(casella, nullptr);
        QTest::mouseClick(casella, Qt::LeftButton);
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, c.testo);
        ASSERT_EQ(QApplication::focusWidget(), campo);

        // The question shown over the window, its button clicked as the platform delivers it.
        QList<Messaggi::Richiesta> richieste;
        Messaggi::impostaGestore([&](const Messaggi::Richiesta& r) {
            richieste << r;
            if (r.tipo != Messaggi::Tipo::OkAnnulla)
                return int(Messaggi::OK);
            QMessageBox domanda(QMessageBox::Question, r.titolo, r.testo,
                                QMessageBox::Ok | QMessageBox::Cancel, Messaggi::finestraDiProvenienza());
            domanda.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&domanda));
            QAbstractButton* b =
                domanda.button(c.risposta == Messaggi::OK ? QMessageBox::Ok : QMessageBox::Cancel);
            QTest::mouseClick(domanda.windowHandle(), Qt::LeftButton, {},
                              b->mapTo(&domanda, b->rect().center()));
            return c.risposta;
        });
        f.windowHandle()->close();
        QCoreApplication::processEvents();
        ripristinaGestoreProva();

        ASSERT_EQ(richieste.size(), 1) << richieste.last().testo.toStdString();
        EXPECT_EQ(richieste[0].testo, "Si desidera abbandonare la registrazione?");
        if (c.risposta == Messaggi::OK) {
            EXPECT_FALSE(f.isVisible());
            continue;
        }
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.inModifica());
        EXPECT_EQ(casella->text(), c.testo);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == campo; })) << tastiera();
        RisposteProva chiusura({Messaggi::OK});
        f.close();
    }
}

FINESTRE_FATTURE(TastieraEChiusura);

} // namespace
