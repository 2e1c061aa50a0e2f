/*
 * Tests the date box CasellaData in a small active window, placed between two line edits so focus
 * can enter and leave it by keyboard. Typed text becomes the date only when focus leaves, or when
 * a tool that takes no focus or a toolbar action runs. An invalid date raises one message and
 * blocks that action. The calendar opens from its button or with F4.
 */
#include "AmbienteProva.h"

#include "ActiveBar.h"
#include "CasellaData.h"
#include "VociData.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidget>

namespace {

class CasellaDataProva : public ::testing::Test {
protected:
    void SetUp() override {
        finestra.setWindowTitle("Prova date");
        auto* l = new QFormLayout(&finestra);
        prima = new QLineEdit(&finestra);
        box = new CasellaData(&finestra);
        dopo = new QLineEdit(&finestra);
        l->addRow("Prima", prima);
        l->addRow("Data", box);
        l->addRow("Dopo", dopo);
        finestra.show();
        finestra.activateWindow();
        // The key and focus checks need the window to be truly active, or Tab and focusWidget
        // would not behave as the tests expect.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
    }
    QWidget finestra;
    QLineEdit* prima = nullptr;
    CasellaData* box = nullptr;
    QLineEdit* dopo = nullptr;
};

TEST_F(CasellaDataProva, OgniVoceLettaAllUscitaPresaEsattaORifiutata) {
    VociData::prova(box, prima, dopo, "Prova date", QDate(2025, 1, 15));
}

// A box that never held a date starts empty; its text emptied, it is empty again, once.
TEST_F(CasellaDataProva, SvuotataConLaCancellazioneDelTesto) {
    box->impostaValore(QDate(2025, 1, 15));
    QSignalSpy cambi(box, &CasellaData::valoreCambiato);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_FALSE(box->vuota()) << "read only when left";
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(box->vuota());
    EXPECT_EQ(box->text(), "");
    // Clearing a box that held a date emits valoreCambiato exactly once.
    EXPECT_EQ(cambi.size(), 1);
    // Text typed and then clicked on a toolbar-like control that takes no focus is read first.
    auto* strumento = new QToolButton(&finestra);
    strumento->setFocusPolicy(Qt::NoFocus);
    strumento->show();
    bool cliccato = false;
    QObject::connect(strumento, &QToolButton::clicked, [&] { cliccato = true; });
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, "3/4/2026");
    // The tool takes no focus, so the box never loses it, yet "3/4/2026" is still read first, day
    // first, as 3 April 2026.
    VociData::clic(strumento);
    EXPECT_TRUE(cliccato);
    EXPECT_EQ(box->valore(), QDate(2026, 4, 3));
    // A refused text keeps the tool from acting.
    cliccato = false;
    {
        RisposteProva r;
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, "30/02/2026");
        VociData::clic(strumento);
        // "30/02/2026" is refused with one message; the earlier date stays and focus remains in
        // the box.
        EXPECT_EQ(r.richieste.size(), 1);
    }
    EXPECT_FALSE(cliccato);
    EXPECT_EQ(box->valore(), QDate(2026, 4, 3));
    EXPECT_EQ(QApplication::focusWidget(), box);
}

// A toolbar tool run without a click on the window (its menu, a shortcut) reads the box first too,
// and does not act on a date it refuses.
TEST_F(CasellaDataProva, UnoStrumentoDellaBarraLeggeLaDataPrima) {
    auto* barra = new ActiveBar(&finestra);
    Strumento* salva = barra->aggiungiStrumento(3, "Salva", "Salva", "Salva");
    int azioni = 0;
    QObject::connect(barra, &ActiveBar::ToolClick, [&](Strumento*) { ++azioni; });
    box->impostaValore(QDate(2025, 1, 15));
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "28/02/2025");
    // Triggering the action directly still reads "28/02/2025" before ToolClick reaches the
    // counter.
    salva->trigger();
    EXPECT_EQ(azioni, 1);
    EXPECT_EQ(box->valore(), QDate(2025, 2, 28));
    {
        RisposteProva r;
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, "31/02/2025");
        salva->trigger();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Data non valida: 31/02/2025. Scrivere la data come gg/mm/aaaa.");
    }
    // On refusal ToolClick is not emitted, so azioni stays 1.
    EXPECT_EQ(azioni, 1);
    EXPECT_EQ(box->valore(), QDate(2025, 2, 28));
}

TEST_F(CasellaDataProva, CalendarioDalPulsante) {
    box->impostaValore(QDate(2025, 1, 15));
    QSignalSpy cambi(box, &CasellaData::valoreCambiato);
    auto* pulsante = box->findChild<QToolButton*>();
    ASSERT_TRUE(pulsante);
    QTest::mouseClick(pulsante, Qt::LeftButton);
    auto* calendario = box->findChild<QCalendarWidget*>();
    ASSERT_TRUE(calendario);
    ASSERT_TRUE(calendario->isVisible());
    EXPECT_EQ(calendario->selectedDate(), QDate(2025, 1, 15));
    // Keys go to the calendar's focused child when it has one, or else to the calendar itself.
    QWidget* giorni = calendario->focusWidget() ? calendario->focusWidget() : calendario;
    // Right moves the selection from 15 to 16 January, and Return takes it, closes the popup and
    // emits one change.
    QTest::keyClick(giorni, Qt::Key_Right);
    QTest::keyClick(giorni, Qt::Key_Return);
    EXPECT_FALSE(calendario->isVisible());
    EXPECT_EQ(box->valore(), QDate(2025, 1, 16));
    EXPECT_EQ(cambi.size(), 1);
    // An empty box opens on today.
    box->svuota();
    // F4 opens the same calendar, and for an empty box it preselects today.
    QTest::keyClick(box, Qt::Key_F4);
    EXPECT_TRUE(calendario->isVisible());
    EXPECT_EQ(calendario->selectedDate(), QDate::currentDate());
    // Escape closes it without choosing, so the box stays empty.
    QTest::keyClick(calendario->focusWidget() ? calendario->focusWidget() : calendario, Qt::Key_Escape);
    EXPECT_FALSE(calendario->isVisible());
    EXPECT_TRUE(box->vuota());
}

} // namespace
