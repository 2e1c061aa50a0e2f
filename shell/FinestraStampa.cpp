/*
 * Provides the shared frame of the report selection windows: a toolbar, a grid for the selection
 * boxes and a status bar. toolClick routes Anteprima and Excel to the subclass's virtual anteprima
 * or excel under the hourglass, and stampa records the last Stampa before passing it to the report
 * viewer. The layout helpers fill up to four label and control column pairs of the grid, and
 * backspace registers per-box actions that eventFilter runs on the Backspace key.
 */
#include "FinestraStampa.h"

#include "ActiveBar.h"
#include "CasellaData.h"
#include "CodeLookupField.h"
#include "ErroreTrappola.h"
#include "Report.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <string_view>

FinestraStampa::FinestraStampa(const QString& nome, const QString& caption, bool conExcel, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(nome);
    setWindowTitle(caption);
    // The window deletes itself when closed, so a pointer to it must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    ActiveBar22 = new ActiveBar(this);
    ActiveBar22->setObjectName(QStringLiteral("ActiveBar22"));
    ActiveBar22->setWindowTitle(QStringLiteral("Barra Strumenti"));
    ActiveBar22->aggiungiStrumento(6, QStringLiteral("Anteprima"), QStringLiteral("Anteprima"),
                                   QStringLiteral("Anteprima"));
    if (conExcel)
        ActiveBar22->aggiungiStrumento(26, QStringLiteral("Excel"), QStringLiteral("Excel"),
                                       QStringLiteral("Esporta in Excel"));
    connect(ActiveBar22, &ActiveBar::ToolClick, this, &FinestraStampa::toolClick);
    colonna->addWidget(ActiveBar22);

    auto* corpo = new QWidget(this);
    m_griglia = new QGridLayout(corpo);
    colonna->addWidget(corpo, 1);

    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    ActiveBar23->setSizeGripEnabled(false);
    for (const char* pannello : {"Stato", "INS", "CAPS", "NUM", "SCRL"}) {
        auto* l = new QLabel(QString::fromLatin1(pannello), ActiveBar23);
        l->setObjectName(QString::fromLatin1(pannello));
        // Only Stato stretches to fill the bar; the indicators keep their natural width.
        // string_view compares the text, not the pointer.
        ActiveBar23->addPermanentWidget(l, pannello == std::string_view("Stato") ? 1 : 0);
    }
    colonna->addWidget(ActiveBar23);
}

void FinestraStampa::toolClick(Strumento* t) {
    const bool anteprimaScelta = t->Name() == QLatin1String("Anteprima");
    if (!anteprimaScelta && t->Name() != QLatin1String("Excel"))
        return;
    // Tools(6) is the Anteprima tool even when Excel was clicked, so both actions disable it.
    Strumento& tool6 = ActiveBar22->Tools(6);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tool6.setEnabled(false);
    // trappola catches the error, so the tool and cursor below are restored on every path; an
    // escaping exception would skip both.
    trappola(QStringLiteral("ActiveBar22_ToolClick"), [&] {
        if (anteprimaScelta)
            anteprima();
        else
            excel();
    });
    tool6.setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void FinestraStampa::stampa(const SelezioneStampa::Stampa& s) {
    // Stored before LoadReport, so ultimaStampa holds the request even when the viewer then
    // reports an error.
    m_ultima = s;
    Report::istanza()->LoadReport(s.file, s.titolo, s.formula, s.criterio);
}

bool FinestraStampa::trappola(const QString& procedura, const std::function<void()>& f) {
    return ErroreTrappola::esegui(objectName(), procedura, f);
}

QLabel* FinestraStampa::riga(const QString& etichetta, QWidget* controllo, int colonna) {
    // Each colonna keeps its own row counter; the label goes in grid column 2·colonna and the
    // control beside it, e.g. the third row of colonna 1 uses row 2, columns 2 and 3. colonna must
    // be 0 to 3 to index m_righe.
    const int r = m_righe[colonna]++;
    QLabel* l = nullptr;
    // An empty label leaves its cell empty and the return value null.
    if (!etichetta.isEmpty()) {
        l = new QLabel(etichetta, this);
        m_griglia->addWidget(l, r, colonna * 2);
    }
    m_griglia->addWidget(controllo, r, colonna * 2 + 1);
    return l;
}

CodeLookupField* FinestraStampa::ricerca(const QString& etichetta, const QString& codice,
                                         const QString& pulsante, const QString& descrizione, int colonna) {
    CodeLookupField* r = nuovaRicerca(codice, pulsante, descrizione, this);
    riga(etichetta, r, colonna);
    return r;
}

CodeLookupField* FinestraStampa::nuovaRicerca(const QString& codice, const QString& pulsante,
                                              const QString& descrizione, QWidget* genitore) {
    auto* r = new CodeLookupField(codice, pulsante, descrizione, genitore);
    // No edit mode here: the boxes take no typing, the buttons always work.
    if (r->codice())
        r->codice()->setEnabled(true);
    if (r->pulsante())
        r->pulsante()->setEnabled(true);
    if (r->descrizione())
        r->descrizione()->setEnabled(true);
    return r;
}

CasellaData* FinestraStampa::casellaData(const QString& nome, const QString& etichetta, int colonna) {
    auto* c = new CasellaData(this);
    c->setObjectName(nome);
    riga(etichetta, c, colonna);
    return c;
}

void FinestraStampa::backspace(QLineEdit* box, std::function<void()> azione) {
    // A second call for the same box replaces its action.
    m_backspace.insert(box, std::move(azione));
    box->installEventFilter(this);
}

bool FinestraStampa::eventFilter(QObject* o, QEvent* e) {
    // Backspace on a registered box runs its action under the trap named objectName_KeyPress and
    // is consumed; other keys and boxes pass on.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace) {
        const auto it = m_backspace.constFind(o);
        if (it != m_backspace.constEnd()) {
            trappola(o->objectName() + QStringLiteral("_KeyPress"), *it);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
