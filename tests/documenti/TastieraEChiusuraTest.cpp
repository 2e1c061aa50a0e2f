#include "ProvaFatture.h"

#include "CasellaCodici.h"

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
    // Types a text into a box of the document as a user does: its tab brought forward with a
    // click on the title, a click in the box, all selected and the text typed. The box's text
    // part is returned.
    static QLineEdit* digitaNelCampo(EditorDocumento& f, C c, const char* testo) {
        QWidget* campo = f.campo(c);
        EXPECT_NE(campo, nullptr);
        if (!campo)
            return nullptr;
        for (QTabWidget* schede : f.findChildren<QTabWidget*>())
            for (int i = 0; i < schede->count(); ++i)
                if (schede->widget(i)->isAncestorOf(campo))
                    QTest::mouseClick(schede->tabBar(), Qt::LeftButton, {},
                                      schede->tabBar()->tabRect(i).center());
        auto* combo = qobject_cast<CasellaCodici*>(campo);
        QLineEdit* casella = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(campo);
        EXPECT_NE(casella, nullptr);
        if (!casella)
            return nullptr;
        QTest::mouseClick(casella, Qt::LeftButton);
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, testo);
        EXPECT_EQ(QApplication::focusWidget(), campo);
        return casella;
    }
    // Types a text into a cell of the rows grid, clicked first, leaving its editor open.
    static QLineEdit* digitaInCella(EditorDocumento& f, int riga, const char* colonna, const char* testo) {
        FlexGrid* g = f.Fg1;
        const QRect r = g->visualRect(g->model()->index(riga - 1, g->ColIndex(colonna)));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(g->Col(), g->ColIndex(colonna));
        // The keys go where the focus is: the first one opens the editor.
        for (const char* c = testo; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
        return editorAperto(g);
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

// The window closed by its title bar's close box with a text its date box, its code combo or the
// grid's number or list cell being edited refuses: one question, answered with a click on its
// button. OK closes the window and says nothing of the box or cell (the record is abandoned);
// Cancel keeps the window with the text as it was.
TEST_P(TastieraEChiusura, ChiusaConUnTestoRifiutatoChiedeUnaVoltaSola) {
    struct Caso {
        C campo;             // the box typed into, unless
        const char* colonna; // the first row's cell of this column is
        const char* testo;
        int risposta;
    };
    for (const Caso& c :
         {Caso{C::Data, nullptr, "32/13/2025", Messaggi::OK}, Caso{C::Data, nullptr, "32/13/2025", Messaggi::Annulla},
          Caso{C::Porto, nullptr, "zz", Messaggi::OK}, Caso{C::Porto, nullptr, "zz", Messaggi::Annulla},
          Caso{C::Data, "Qta", "12x", Messaggi::OK}, Caso{C::Data, "Qta", "12x", Messaggi::Annulla},
          Caso{C::Data, "Tipo", "zz", Messaggi::OK}, Caso{C::Data, "Tipo", "zz", Messaggi::Annulla},
          Caso{C::Colli, nullptr, "99999999999999999999", Messaggi::OK},
          Caso{C::Colli, nullptr, "99999999999999999999", Messaggi::Annulla}}) {
        SCOPED_TRACE(std::string(c.colonna ? c.colonna : "") + " " + c.testo +
                     (c.risposta == Messaggi::OK ? " OK" : " Annulla"));
        EditorDocumento& f = nuova();
        ASSERT_FALSE(HasFatalFailure());
        const QPointer<QLineEdit> casella =
            c.colonna ? digitaInCella(f, 1, c.colonna, c.testo) : digitaNelCampo(f, c.campo, c.testo);
        ASSERT_TRUE(casella);
        // The widget that has the keys: the box, or the cell's editor (a list cell's combo).
        const QPointer<QWidget> campo = QApplication::focusWidget();
        ASSERT_TRUE(campo && (campo.data() == casella.data() || campo->isAncestorOf(casella)));

        // The question shown over the window, its button clicked as the platform delivers it.
        QList<Messaggi::Richiesta> richieste;
        {
            DomandeCliccate domande(c.risposta);
            f.windowHandle()->close();
            QCoreApplication::processEvents();
            richieste = domande.richieste;
        }

        ASSERT_EQ(richieste.size(), 1) << richieste.last().testo.toStdString();
        EXPECT_EQ(richieste[0].testo, "Si desidera abbandonare la registrazione?");
        if (c.risposta == Messaggi::OK) {
            EXPECT_FALSE(f.isVisible());
            continue;
        }
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.inModifica());
        ASSERT_TRUE(casella) << "the cell's edit ended";
        EXPECT_EQ(casella->text(), c.testo);
        EXPECT_TRUE(QTest::qWaitFor([&] { return campo && QApplication::focusWidget() == campo; }))
            << tastiera();
        // Closed again and answered OK: the window goes, with no word of the text.
        DomandeCliccate ancora(Messaggi::OK);
        f.windowHandle()->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(ancora.richieste.size(), 1);
        EXPECT_FALSE(f.isVisible());
    }
}

// "Annulla" in edit mode with a text that the date box, the code combo, or the grid's number or
// list cell being edited refuses: the question comes at once, without the refusal. OK shows the
// stored invoice again, out of edit mode, and stores nothing; Cancel keeps the edit with the text
// as it was and the keyboard where it was, and "Annulla" asked again then drops it.
TEST_P(TastieraEChiusura, AnnullaConUnTestoRifiutatoChiedeSoltanto) {
    fattura(1, QDate(2025, 3, 5), "1");
    sql(QString("UPDATE %1 SET CodPorto = '01' WHERE IDDoc = 1").arg(tabelle().piede));
    struct Caso {
        C campo;             // the box typed into, unless
        const char* colonna; // the first row's cell of this column is
        const char* testo;
        const char* salvato; // what the box or cell shows of the stored invoice
    };
    const auto testi = [](const QList<Messaggi::Richiesta>& l) {
        QStringList t;
        for (const Messaggi::Richiesta& r : l)
            t << r.testo;
        return t.join(" / ").toStdString();
    };
    for (const Caso& c :
         {Caso{C::Data, nullptr, "32/13/2025", "05/03/2025"}, Caso{C::Porto, nullptr, "zz", "01"},
          Caso{C::Data, "Qta", "12x", "1"}, Caso{C::Data, "Tipo", "zz", "1"}})
        for (const int risposta : {Messaggi::OK, Messaggi::Annulla}) {
            SCOPED_TRACE(std::string(c.colonna ? c.colonna : "") + " " + c.testo +
                         (risposta == Messaggi::OK ? " OK" : " Annulla"));
            EditorDocumento& f = finestra();
            apri(f, 1);
            f.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            clicStrumento(f, 1);
            ASSERT_TRUE(f.inModifica());
            // A cell's editor goes once the edit ends.
            const QPointer<QLineEdit> casella =
                c.colonna ? digitaInCella(f, 1, c.colonna, c.testo) : digitaNelCampo(f, c.campo, c.testo);
            ASSERT_TRUE(casella);
            // The widget that has the keys: the box, or the cell's editor (a list cell's combo).
            const QPointer<QWidget> fuoco = QApplication::focusWidget();
            ASSERT_TRUE(fuoco && (fuoco.data() == casella.data() || fuoco->isAncestorOf(casella)));

            QList<Messaggi::Richiesta> richieste;
            {
                DomandeCliccate domande(risposta);
                clicStrumento(f, 4);
                QCoreApplication::processEvents();
                richieste = domande.richieste;
            }
            ASSERT_EQ(richieste.size(), 1) << testi(richieste);
            EXPECT_EQ(richieste[0].testo, "Si desidera annullare l'operazione?");
            if (risposta == Messaggi::OK) {
                EXPECT_FALSE(f.inModifica());
                if (c.colonna) {
                    EXPECT_EQ(editorAperto(f.Fg1), nullptr);
                    EXPECT_EQ(cella(f.Fg1, 1, c.colonna), c.salvato);
                } else {
                    EXPECT_EQ(casella->text(), c.salvato);
                }
                EXPECT_EQ(
                    valore(QString("SELECT DataDocumento FROM %1 WHERE IDDoc = 1").arg(tabelle().testa)),
                    "2025-03-05");
                EXPECT_EQ(valore(QString("SELECT CodPorto FROM %1 WHERE IDDoc = 1").arg(tabelle().piede)),
                          "01");
                EXPECT_EQ(
                    valore(QString("SELECT Qta FROM %1 WHERE IDDoc = 1").arg(tabelle().righe)).toDouble(), 1);
                f.close();
                continue;
            }
            EXPECT_TRUE(f.inModifica());
            ASSERT_TRUE(casella) << "the cell's edit ended";
            EXPECT_EQ(casella->text(), c.testo);
            if (c.colonna)
                EXPECT_EQ(editorAperto(f.Fg1), casella.data());
            EXPECT_TRUE(QTest::qWaitFor([&] { return fuoco && QApplication::focusWidget() == fuoco; }))
                << tastiera();
            // Asked again and answered OK: the edit goes, with no word of the text.
            DomandeCliccate ancora(Messaggi::OK);
            clicStrumento(f, 4);
            QCoreApplication::processEvents();
            EXPECT_EQ(ancora.richieste.size(), 1) << testi(ancora.richieste);
            EXPECT_FALSE(f.inModifica());
            f.close();
        }
}

FINESTRE_FATTURE(TastieraEChiusura);

} // namespace
