#include "ProvaFatture.h"

#include "CasellaCodici.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Every document window: all of them have the carriage ("Porto", Combo1 with Text15 beside it)
// and transport ("Trasporto a cura del ...", Combo2 with Text19) combos.
std::vector<FinestraFatture> finestreConCodici() {
    std::vector<FinestraFatture> l = finestreDocumenti();
    for (const FinestraFatture& f : finestreNoteCredito())
        l.push_back(f);
    for (const FinestraFatture& f : finestreRicevute())
        l.push_back(f);
    return l;
}

const QString MessaggioPorto =
    "Codice non valido: %1. Scrivere uno dei codici 01 Franco, 02 Assegnato, o lasciare la casella vuota.";
const QString MessaggioTrasporto = "Codice non valido: %1. Scrivere uno dei codici 01 Mittente, 02 Destinatario, "
                                   "03 Vettore, o lasciare la casella vuota.";

// How the user leaves the combo after typing.
enum class Uscita { Tab, Invio, ClicAltrove, Salva };

class CodiciTrasporto : public Fatture {
protected:
    // A stored document of the kind (carriage "01", transport "03"), opened and put in edit
    // mode in a shown, active window.
    EditorDocumento& apriInModifica() {
        fattura(4, QDate(2025, 1, 10), "000005");
        sql(QString("UPDATE %1 SET CodPorto = '01', CodTrasporto = '03' WHERE IDDoc = 4").arg(tabelle().piede));
        EditorDocumento& f = finestra();
        apri(f, 4);
        premi(f, 1);
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_TRUE(f.inModifica());
        // The tab of the combos brought forward with a click on its title.
        for (QTabWidget* schede : f.findChildren<QTabWidget*>())
            for (int i = 0; i < schede->count(); ++i)
                if (schede->widget(i)->isAncestorOf(f.campo(C::Porto)))
                    QTest::mouseClick(schede->tabBar(), Qt::LeftButton, {},
                                      schede->tabBar()->tabRect(i).center());
        EXPECT_TRUE(f.campo(C::Porto)->isVisible());
        return f;
    }
    // The stored codes, "carriage|transport".
    QString codiciRegistrati() {
        return valore(QString("SELECT COALESCE(CodPorto, '') || '|' || COALESCE(CodTrasporto, '') FROM %1 "
                              "WHERE IDDoc = 4")
                          .arg(tabelle().piede));
    }
    static CasellaCodici* combo(EditorDocumento& f, const char* nome) {
        auto* c = f.findChild<CasellaCodici*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    // Into the combo with the mouse, what it shows selected with Ctrl+A, then typed over.
    static void digita(CasellaCodici* c, const QString& testo) {
        QTest::mouseClick(c->lineEdit(), Qt::LeftButton);
        QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
        if (testo.isEmpty())
            QTest::keyClick(c, Qt::Key_Delete);
        else
            QTest::keyClicks(c, testo);
    }
    // Leaves the combo as `u` says; the messages shown meanwhile.
    QList<Messaggi::Richiesta> esci(EditorDocumento& f, CasellaCodici* c, Uscita u) {
        RisposteProva r;
        switch (u) {
        case Uscita::Tab:
            QTest::keyClick(c, Qt::Key_Tab);
            break;
        case Uscita::Invio:
            QTest::keyClick(c, Qt::Key_Return);
            break;
        case Uscita::ClicAltrove: {
            // As the platform delivers it: to the window, which hands it to the box under the
            // pointer.
            QLineEdit* altrove = f.casella(C::Aspetto);
            QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, altrove->mapTo(&f, altrove->rect().center()));
            break;
        }
        case Uscita::Salva:
            premi(f, 3);
            break;
        }
        // A refused click brings the focus back when the events queued are run.
        QCoreApplication::processEvents();
        return r.richieste;
    }
};

// A text typed into the carriage or transport combo is read when the combo is left, by Tab,
// Enter, a click elsewhere or a toolbar tool: a code is taken and its meaning shown beside it,
// an empty text empties both, anything else (a code's meaning too) is refused in one message
// naming the codes and their meanings, the combo keeps the focus and shows what it held, and
// the tool does nothing. The save stores the codes taken; the document shows them when opened.
TEST_P(CodiciTrasporto, UnTestoDigitatoELettoAllUscitaERifiutatoSeNonECodice) {
    EditorDocumento& f = apriInModifica();
    ASSERT_FALSE(HasFatalFailure());
    CasellaCodici* porto = combo(f, "Combo1");
    CasellaCodici* trasporto = combo(f, "Combo2");
    ASSERT_TRUE(porto && trasporto);
    EXPECT_EQ(porto->currentText(), "01");
    EXPECT_EQ(testo(f, "Text15"), "Franco");
    EXPECT_EQ(testo(f, "Text19"), "Vettore");

    struct Caso {
        const char* combo;
        const char* digitato;
        Uscita uscita;
        bool rifiutato;
        const char* codice;  // what the combo shows afterwards
        const char* significato;
    };
    const Caso casi[] = {
        {"Combo1", "Franco", Uscita::Tab, true, "01", "Franco"},
        {"Combo2", "Mittente", Uscita::ClicAltrove, true, "03", "Vettore"},
        {"Combo1", "2", Uscita::Invio, true, "01", "Franco"},
        {"Combo1", "Assegnato", Uscita::Salva, true, "01", "Franco"},
        {"Combo1", "02", Uscita::Tab, false, "02", "Assegnato"},
        {"Combo2", "", Uscita::ClicAltrove, false, "", ""},
        {"Combo2", " 01 ", Uscita::Invio, false, "01", "Mittente"},
        {"Combo2", "04", Uscita::Tab, true, "01", "Mittente"},
    };
    for (const Caso& caso : casi) {
        const bool diPorto = QLatin1String(caso.combo) == QLatin1String("Combo1");
        SCOPED_TRACE(std::string(caso.combo) + " \"" + caso.digitato + "\" uscita " +
                     std::to_string(int(caso.uscita)));
        CasellaCodici* c = diPorto ? porto : trasporto;
        digita(c, QString::fromUtf8(caso.digitato));
        const QList<Messaggi::Richiesta> messaggi = esci(f, c, caso.uscita);
        if (caso.rifiutato) {
            ASSERT_EQ(messaggi.size(), 1);
            EXPECT_EQ(messaggi[0].testo,
                      (diPorto ? MessaggioPorto : MessaggioTrasporto).arg(QString::fromUtf8(caso.digitato)));
            EXPECT_EQ(messaggi[0].titolo, f.windowTitle());
            EXPECT_EQ(QApplication::focusWidget(), c)
                << "the refused combo keeps the focus, not "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
            EXPECT_TRUE(f.inModifica()) << "the tool did nothing";
            EXPECT_EQ(codiciRegistrati(), "01|03");
        } else {
            EXPECT_TRUE(messaggi.isEmpty()) << messaggi.value(0).testo.toStdString();
            if (caso.uscita != Uscita::Invio)
                EXPECT_NE(QApplication::focusWidget(), c);
        }
        EXPECT_EQ(c->currentText(), caso.codice);
        EXPECT_EQ(testo(f, diPorto ? "Text15" : "Text19"), caso.significato);
    }

    // Opening the list is not leaving the combo: a text typed before is replaced by the entry
    // chosen there with a click.
    {
        RisposteProva r;
        digita(trasporto, "xx");
        QStyleOptionComboBox opzioni;
        opzioni.initFrom(trasporto);
        opzioni.editable = true;
        opzioni.subControls = QStyle::SC_All;
        const QRect freccia = trasporto->style()->subControlRect(QStyle::CC_ComboBox, &opzioni,
                                                                 QStyle::SC_ComboBoxArrow, trasporto);
        QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, trasporto->mapTo(&f, freccia.center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return trasporto->view()->isVisible(); }));
        // The list lets a click through once the opening click could no longer be a double one.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QAbstractItemView* lista = trasporto->view();
        const QPoint voce = lista->visualRect(trasporto->model()->index(3, 0)).center();
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, voce);
        QCoreApplication::processEvents();
        EXPECT_TRUE(r.richieste.isEmpty()) << r.richieste.value(0).testo.toStdString();
        EXPECT_EQ(trasporto->currentText(), "03");
        EXPECT_EQ(testo(f, "Text19"), "Vettore");
    }
    // A code typed and not yet left is read by "Salva" and stored.
    digita(trasporto, "02");
    ASSERT_TRUE(esci(f, trasporto, Uscita::Salva).isEmpty());
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(codiciRegistrati(), "02|02");
    EXPECT_EQ(testo(f, "Text15"), "Assegnato");
    EXPECT_EQ(testo(f, "Text19"), "Destinatario");
    // Opened again, the document shows the codes stored and their meanings.
    EditorDocumento& g = finestra();
    apri(g, 4);
    EXPECT_EQ(combo(g, "Combo1")->currentText(), "02");
    EXPECT_EQ(testo(g, "Text15"), "Assegnato");
    EXPECT_EQ(combo(g, "Combo2")->currentText(), "02");
    EXPECT_EQ(testo(g, "Text19"), "Destinatario");
}

INSTANTIATE_TEST_SUITE_P(Finestre, CodiciTrasporto,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreConCodici())),
                         nomeProvaFatture);

} // namespace
