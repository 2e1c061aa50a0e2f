/*
 * Builds the lookup dialog: a toolbar, a read-only grid fed by its data source, and a status bar.
 * LoadTable records the target and the column key, has objTab load the window's query into the
 * grid, then runs the window through eseguiModale with the shared test action. A double click or
 * Enter reaches scegli, which copies the chosen cell into the target through assegna and closes
 * the window. Every handler runs inside ErroreTrappola under the window name "Browser", so a
 * failure is reported and does not escape to Qt.
 */
#include "Browser.h"

#include "ActiveBar.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Modale.h"
#include "QN7Tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// One action shared by every Browser in the program; each LoadTable passes it to eseguiModale.
Browser::AzioneModale g_azione;
// Used both as the object name and as the window name in error reports.
const QString NomeFinestra = QStringLiteral("Browser");
} // namespace

void Browser::impostaAzioneModale(AzioneModale azione) {
    g_azione = std::move(azione);
}

Browser::Browser(QWidget* parent) : QDialog(parent) {
    setObjectName(NomeFinestra);
    setModal(true);
    resize(820, 480);

    ActiveBar22 = new ActiveBar(this);
    ActiveBar22->setObjectName(QStringLiteral("ActiveBar22"));
    ActiveBar22->aggiungiStrumento(0, QStringLiteral("A-Z"), QStringLiteral("A-Z"),
                                   QStringLiteral("Ordinamento griglia"));
    ActiveBar22->aggiungiStrumento(1, QStringLiteral("Facilita"), QStringLiteral("Facilita"),
                                   QStringLiteral("Vista facilitata"));

    Fg1 = new FlexGrid(this);
    Fg1->setObjectName(QStringLiteral("Fg1"));
    Fg1->setToolTip(QStringLiteral("Doppio Click per selezionare una riga"));
    Fg1->setSelectionMode(FlexGrid::flexSelectionByRow);

    Adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::SolaLettura);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    Adodc1->setGriglia(Fg1);

    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ActiveBar22);
    layout->addWidget(Fg1, 1);
    layout->addWidget(ActiveBar23);

    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* Tool) {
        ErroreTrappola::esegui(NomeFinestra, QStringLiteral("ActiveBar22_ToolClick"), [&] {
            // "A-Z" has no action of its own.
            if (Tool->Name() == QLatin1String("Facilita"))
                objTab().VistaAlternata(this);
        });
    });
    connect(Fg1, &FlexGrid::DblClick, this, [this] { scegli(QStringLiteral("Fg1_DblClick")); });
    connect(Fg1, &FlexGrid::KeyPress, this, [this](int& KeyAscii) {
        // 13 is Enter, which chooses a row like a double click; the key is written back through
        // the reference as 0 before the choice runs.
        if (KeyAscii == 13) {
            KeyAscii = 0;
            scegli(QStringLiteral("Fg1_KeyPress"));
        }
    });
}

void Browser::LoadTable(const QString& CaptionForm, QObject* AssegnaA, const QString& Mycolonna) {
    setWindowTitle(CaptionForm);
    m_destinazione = AssegnaA;
    m_colonna = Mycolonna;
    // A failed load has already been reported by the trap; returning here leaves the window
    // unshown and the target unchanged.
    if (!ErroreTrappola::esegui(NomeFinestra, QStringLiteral("LoadTable"),
                                [&] { objTab().LoadFormTable(this, false); }))
        return;
    Fg1->setFocus();
    eseguiModale(*this, g_azione);
}

void Browser::scegli(const QString& procedura) {
    ErroreTrappola::esegui(NomeFinestra, procedura, [&] {
        // Row 0 holds the headings, so fewer than 2 rows means there is no data row: nothing is
        // copied, but the window still closes.
        if (Fg1->Rows() >= 2) {
            // Moves the current column to the one whose key was given, so the cell read is at the
            // current row in that column.
            Fg1->setCol(Fg1->ColIndex(m_colonna));
            assegna(Fg1->TextMatrix(Fg1->Row(), Fg1->Col()));
        }
        accept();
    });
}

void Browser::assegna(const QString& testo) {
    // m_destinazione is a QPointer, so a target destroyed while the list was open reads as null
    // here and raises error 424.
    QObject* d = m_destinazione;
    if (!d)
        throw ErroreApplicazione(424, QStringLiteral("Object required"));
    // Checked in this order; any other object needs a declared "text" property, or error 438 is
    // raised.
    if (auto* griglia = qobject_cast<FlexGrid*>(d))
        griglia->setTextMatrix(griglia->Row(), griglia->Col(), testo);
    else if (auto* testoRiga = qobject_cast<QLineEdit*>(d))
        testoRiga->setText(testo);
    else if (auto* combo = qobject_cast<QComboBox*>(d))
        combo->setCurrentText(testo);
    else if (!d->setProperty("text", testo))
        throw ErroreApplicazione(438, QStringLiteral("Object doesn't support this property or method"));
}
