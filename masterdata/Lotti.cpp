/*
 * Edits the lots of one item in a modal grid whose data source writes each change at once, and
 * hands a chosen value back to a caller's control. LoadGRID stores the target and column and loads
 * the lots bound to Text1's code. Mostra then runs the modal loop or the test action held in
 * g_azione. BeforeEdit and Elimina share lottoLibero, which refuses renaming or removing a lot
 * found in sales, purchase or stock rows. Closing writes the current edit and deletes lots left
 * with an empty code.
 */
#include "Lotti.h"

#include "ActiveBar.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "Modale.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RigheGriglia.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// One action is shared by every Lotti window. While it is empty, Mostra runs the ordinary modal
// loop.
Lotti::AzioneModale g_azione;
const QString NomeFinestra = QStringLiteral("Lotti");
const QString Titolo = QStringLiteral("Gestione lotti");
const QString ColCodArt = QStringLiteral("CodArt");
const QString ColCodLotto = QStringLiteral("CodLotto");
} // namespace

void Lotti::impostaAzioneModale(AzioneModale azione) {
    g_azione = std::move(azione);
}

Lotti::Lotti(QWidget* parent) : QDialog(parent) {
    setObjectName(NomeFinestra);
    setWindowTitle(Titolo);
    setModal(true);
    resize(760, 420);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    auto* modulo = new QFormLayout;
    modulo->addRow(QStringLiteral("Codice articolo"), Text1);
    modulo->addRow(QStringLiteral("Descrizione"), Text2);

    Fg1 = new FlexGrid(this);
    Fg1->setObjectName(QStringLiteral("Fg1"));
    Fg1->setToolTip(QStringLiteral("Tasto destro per il Menù rapido"));
    Adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::Immediata);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    Adodc1->setGriglia(Fg1);

    ActiveBar22 = RigheGriglia::creaMenuRapido(this, Fg1, QStringLiteral("ActiveBar22"));
    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* t) { ToolClick(t); });

    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(modulo);
    layout->addWidget(Fg1, 1);
    layout->addWidget(ActiveBar23);

    connect(Fg1, &FlexGrid::DblClick, this, [this] { RiportaValore(); });
    // Enter is swallowed so the grid does not act on it, then it hands the value back like a
    // double click.
    connect(Fg1, &FlexGrid::KeyPress, this, [this](int& KeyAscii) {
        if (KeyAscii == 13) {
            KeyAscii = 0;
            RiportaValore();
        }
    });
    // A direct connection is needed because Cancel is a reference the grid reads back before
    // editing starts. The item column is never editable, and the column keys are compared without
    // regard to case.
    connect(
        Fg1, &FlexGrid::BeforeEdit, this,
        [this](int, int Col, bool& Cancel) {
            ErroreTrappola::esegui(NomeFinestra, QStringLiteral("Fg1_BeforeEdit"), [&] {
                const QString chiave = Fg1->ColKey(Col);
                if (chiave.compare(ColCodArt, Qt::CaseInsensitive) == 0)
                    Cancel = true;
                // A lot that documents or movements carry keeps its code.
                else if (chiave.compare(ColCodLotto, Qt::CaseInsensitive) == 0 &&
                         !lottoLibero(QStringLiteral("Non è possibile modificare il lotto selezionato:")))
                    Cancel = true;
            });
        },
        Qt::DirectConnection);
}

// The target and column are stored before the load, so a failed load, which the trap reports,
// still leaves them set. Text1 must already hold the item code, because it supplies :CodArt.
void Lotti::LoadGRID(QObject* AssegnaA, const QString& Mycolonna) {
    m_assegnaA = AssegnaA;
    m_colonna = Mycolonna;
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("LoadGRID"), [this] {
        TABFormSQL = QStringLiteral("SELECT CodArt,CodLotto,Descrizione,DataProduzione,DataScadenza,Escludi "
                                    "FROM MAG_AnagLotti WHERE CodArt = :CodArt ORDER BY CodLotto");
        TABFormParametri = {{QStringLiteral("CodArt"), Text1->text()}};
        TABColsFormName = QStringLiteral("CodArt,CodLotto,Descrizione,DataProduzione,DataScadenza,Escludi");
        objTab().LoadFormTable(this, false);
        objTab().UnlockRighe(this);
        Fg1->setSelectionMode(FlexGrid::flexSelectionByRow);
    });
}

void Lotti::Mostra() {
    Fg1->setFocus();
    eseguiModale(*this, g_azione);
}

// Without a current data row nothing is handed back, and the window still closes. The value is
// read from the column named in LoadGRID on the current row.
void Lotti::RiportaValore() {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("RiportaValore"), [this] {
        if (Fg1->Rows() > 1 && Fg1->Row() >= 1) {
            Fg1->setCol(Fg1->ColIndex(m_colonna));
            const QString testo = Fg1->TextMatrix(Fg1->Row(), Fg1->Col());
            // The target is held by QPointer, so a target destroyed meanwhile reads as null and
            // raises error 424.
            QObject* d = m_assegnaA;
            if (!d)
                throw ErroreApplicazione(424, QStringLiteral("Object required"));
            // The targets are tried in order: a grid's current cell, a text box, a combo box, then
            // a "text" property. setProperty returns false for an object without a declared text
            // property, which raises error 438.
            if (auto* griglia = qobject_cast<FlexGrid*>(d))
                griglia->setTextMatrix(griglia->Row(), griglia->Col(), testo);
            else if (auto* casella = qobject_cast<QLineEdit*>(d))
                casella->setText(testo);
            else if (auto* combo = qobject_cast<QComboBox*>(d))
                combo->setCurrentText(testo);
            else if (!d->setProperty("text", testo))
                throw ErroreApplicazione(438,
                                         QStringLiteral("Object doesn't support this property or method"));
        }
    });
    // Closing lies outside the trap, so it happens even when handing back fails.
    close();
}

void Lotti::ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("ActiveBar22_ToolClick"), [&] {
        if (Tool->Name() == QLatin1String("Aggiungi"))
            Aggiungi();
        else if (Tool->Name() == QLatin1String("Elimina"))
            Elimina();
        objTab().LoadFormTable(this, true);
    });
}

void Lotti::Aggiungi() {
    if (!Fg1->recordset())
        return;
    // Written to the table once its first cell has been edited.
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Tab-separated cells fill the item code, leave the lot code and description empty, and set
    // today's date as production and expiry dates.
    Fg1->AddItem(Text1->text() + QStringLiteral("\t\t\t") + oggi + QLatin1Char('\t') + oggi);
    Fg1->setRow(Fg1->Rows() - 1);
    // The lot code starts as the empty text (not NULL), as the closing clean-up looks for it.
    Fg1->setValueMatrix(Fg1->Row(), Fg1->ColIndex(ColCodLotto), QStringLiteral(""));
    Fg1->setCol(Fg1->ColIndex(ColCodLotto));
}

void Lotti::Elimina() {
    if (!Fg1->recordset() || Fg1->Rows() < 2 || Fg1->Row() < 1)
        return;
    // If the check throws, the trap reports it, libero stays false and the row is kept.
    bool libero = false;
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("CheckBeforeDELETE"),
                           [&] { libero = CheckBeforeDELETE(); });
    if (libero)
        Fg1->RemoveItem(Fg1->Row());
}

bool Lotti::lottoLibero(const QString& intestazione) {
    // With no current data row, or an empty lot code, the lot counts as free.
    if (Fg1->Row() < 1)
        return true;
    const QString lotto = Fg1->TextMatrix(Fg1->Row(), Fg1->ColIndex(ColCodLotto));
    if (lotto.isEmpty())
        return true;
    const Parametri p{{QStringLiteral("L"), lotto}};
    // The sales, purchase and stock-movement tables are searched in that order, stopping at the
    // first table that returns a row.
    for (const char* sql : {"SELECT CodArt FROM VEN_Rows WHERE CodLotto = :L LIMIT 1",
                            "SELECT CodArt FROM ACQ_Rows WHERE CodLotto = :L LIMIT 1",
                            "SELECT CodArt FROM MAG_Rows WHERE CodLotto = :L LIMIT 1"}) {
        if (objForm().GetValore(QString::fromLatin1(sql), ColCodArt, p).isValid()) {
            Messaggi::mostra({Messaggi::Tipo::Box, Titolo,
                              QStringLiteral("Risulta essere utilizzato nel ciclo attivo o passivo"),
                              intestazione});
            return false;
        }
    }
    return true;
}

bool Lotti::CheckBeforeDELETE() {
    return lottoLibero(QStringLiteral("Non è possibile eliminare il lotto selezionato:"));
}

// Both steps are trapped, so the dialog still closes when either of them fails.
void Lotti::closeEvent(QCloseEvent* e) {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("Form_Unload"), [this] {
        Adodc1->Update(); // the edit in progress is written first
        objForm().EseguiQuery(QStringLiteral("DELETE FROM MAG_AnagLotti WHERE CodLotto = ''"));
    });
    QDialog::closeEvent(e);
}

void Lotti::keyPressEvent(QKeyEvent* e) {
    // Escape has no function of its own.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
