/*
 * Shows one item's rows in the price lists of the chosen kinds and lets them be edited in a grid
 * whose changes are held in Adodc1 until saved. LOADxLettura builds the row query from
 * condizioneTipi and the non-blocked filter, loads the grid and locks or unlocks it by mode. Both
 * FormatGRID and the quick-menu handler re-apply the list column's combo and hide the item column
 * after each change. Salva checks the numeric cells, drops rows without a list, writes the batch
 * in one transaction, then returns to default mode and reloads. Annulla and statoIniziale cancel
 * the batch or relock the rows.
 */
#include "ListiniArticolo.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "RigheGriglia.h"
#include "Transazione.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Header keys used with ColIndex to find the list and item columns; they must match the names in
// TABColsFormName.
const QString ColListino = QStringLiteral("Listino");
const QString ColCodArt = QStringLiteral("CodArt");

// %1 receives the grid row number, so the same text serves both the cell check and the save check.
const QString MotivoNumerico =
    QStringLiteral("Inserire un valore numerico nei campi Sconto1 %, Sconto2 % e Importo alla riga %1");

// Lists that are not blocked (a NULL mark is not blocked).
const QString NonBloccato = QStringLiteral("COALESCE(ListinoBloccato,0) <> 1");

} // namespace

ListiniArticolo::ListiniArticolo(QN7Form& form, QWidget* parent)
    : FinestraTabella(form, QStringLiteral("ListiniArticolo"), QStringLiteral("Listini Articolo/Servizio"),
                      QStringLiteral("Listini"), Guida::Si, parent) {
    resize(640, 480);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEnabled(false);
    moduloCampi->addRow(QStringLiteral("Codice Articolo"), Text1);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setEnabled(false);
    moduloCampi->addRow(QStringLiteral("Descrizione"), Text2);

    // The base class hands the rows grid, its frame and its pending-change data source back
    // together.
    const GrigliaRighe righe = aggiungiGrigliaRighe(QStringLiteral("Listini associati all'articolo"));
    Frame1 = righe.frame;
    Fg1 = righe.griglia;
    Adodc1 = righe.dati;

    ActiveBar22 = RigheGriglia::creaMenuRapido(this, Fg1, QStringLiteral("ActiveBar22"), true);
    // Whichever tool is clicked, the grid is reloaded and reformatted afterwards, so a row added
    // or removed gets the list combo and the hidden item column too.
    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* t) {
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar22_ToolClick"), [&] {
            if (t->Name() == QLatin1String("Aggiungi"))
                aggiungiRiga();
            else if (t->Name() == QLatin1String("Elimina"))
                eliminaRiga();
            objTab().LoadFormTable(this, true);
            FormatGRID();
        });
    });
    // A direct connection is needed because the handler changes KeyAscii through a reference that
    // the grid reads back at once. In every column except the list code, a typed '.' becomes ',',
    // so "12.5" in Importo is entered as "12,5", while list codes keep their dots.
    connect(
        Fg1, &FlexGrid::KeyPressEdit, this,
        [this](int, int Col, int& KeyAscii) {
            if (KeyAscii == '.' && Col != Fg1->ColIndex(ColListino))
                KeyAscii = ',';
        },
        Qt::DirectConnection);
    // Direct for the same reason: Cancel must be set before the grid accepts the edit.
    connect(
        Fg1, &FlexGrid::ValidateEdit, this,
        [this](int Row, int Col, bool& Cancel) {
            // A price or discount is a number (or nothing).
            if (Col == Fg1->ColIndex(ColListino) || Col == Fg1->ColIndex(ColCodArt))
                return;
            const QString testo = Fg1->EditText();
            // Blank or whitespace-only text is accepted, so a price or discount can be left empty.
            if (testo.trimmed().isEmpty() || FlexGrid::numero(testo))
                return;
            // Cancelling keeps the cell in edit with the rejected text and shows the row number.
            Cancel = true;
            Messaggi::avviso(MotivoNumerico.arg(Row), QStringLiteral("Listini"), Messaggi::Tipo::Attenzione);
        },
        Qt::DirectConnection);
    connect(Fg1, &FlexGrid::CellButtonClick, this, [this](int Row, int Col) {
        ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_CellButtonClick"),
                               [&] { Fg1_CellButtonClick(Row, Col); });
    });
    strumentiRecordSpenti();
}

// Returns null without touching any window when the code is empty or the registered
// "ListiniArticolo" window is not of this class.
ListiniArticolo* ListiniArticolo::apri(const QString& codiceArticolo, TipiListino tipi) {
    if (codiceArticolo.isEmpty())
        return nullptr;
    auto* w = qobject_cast<ListiniArticolo*>(RegistroFinestre::finestra(QStringLiteral("ListiniArticolo")));
    if (!w)
        return nullptr;
    // A window being edited is only brought forward: its item and pending rows stay.
    if (!w->inModifica()) {
        w->ID = codiceArticolo;
        w->TypeListino = tipi;
        w->LOADxLettura();
    }
    w->show();
    w->raise();
    return w;
}

// Fills p with one bound value per requested kind and returns the matching condition. For
// Cliente|Fornitore, p gets tipo1=1 and tipo2=2 and the result is "TipoListino IN
// (:tipo1,:tipo2)". For Fornitore alone, the result is "TipoListino IN (:tipo2)". With no kind set
// it returns "1 = 0", so no list matches and the grid comes up empty.
QString ListiniArticolo::condizioneTipi(Parametri& p) const {
    // Fixed placeholders chosen here; the kinds themselves are bound values.
    QStringList segnaposti;
    const std::pair<TipoListino, int> tipi[] = {{TipoListino::Cliente, 1}, {TipoListino::Fornitore, 2}};
    for (const auto& [tipo, valore] : tipi)
        if (TypeListino.testFlag(tipo)) {
            const QString nome = QStringLiteral("tipo%1").arg(valore);
            p.insert(nome, valore);
            segnaposti << QLatin1Char(':') + nome;
        }
    if (segnaposti.isEmpty())
        return QStringLiteral("1 = 0");
    return QStringLiteral("TipoListino IN (%1)").arg(segnaposti.join(QLatin1Char(',')));
}

void ListiniArticolo::bloccaRighe(bool bloccata) {
    RigheGriglia::blocca(Fg1, bloccata);
}

// Every place that turns the record tools off comes through here, so they all disable the same
// four toolbar indices.
void ListiniArticolo::strumentiRecordSpenti() {
    for (int i : {0, 2, 7, 8})
        ActiveBar21->Tools(i).setEnabled(false);
}

void ListiniArticolo::LOADxLettura(RecordsetPtr) {
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [this] {
        strumentiRecordSpenti();
        const QString codice = ID.toString();
        Text1->setText(codice);
        Text2->setText(
            form().GetTesto(QStringLiteral("SELECT Descrizione FROM MAG_AnagArticoli WHERE CodArt = :c"),
                            QStringLiteral("Descrizione"), {{QStringLiteral("c"), codice}}));
        // Pending events are processed and any cell still in edit is closed before the grid's
        // query is replaced and reloaded.
        QCoreApplication::processEvents();
        Fg1->FinishEditing(true);
        // The same map carries :ID and, after condizioneTipi, the kind placeholders, so one set of
        // bindings serves the whole query.
        Parametri p{{QStringLiteral("ID"), codice}};
        // The kinds form one group, and the blocked test applies to every kind they name.
        TABFormSQL =
            QStringLiteral("SELECT CodListino,Importo,PercSconto1,PercSconto2,CodArt FROM TAB_ListiniRows "
                           "WHERE CodArt = :ID AND CodListino IN (SELECT CodListino FROM TAB_Listini "
                           "WHERE (%1) AND %2) ORDER BY CodListino")
                .arg(condizioneTipi(p), NonBloccato);
        // These headers follow the SELECT order, and the ColIndex lookups elsewhere depend on them
        // ("Listino", "Importo", "Sconto1 %", "Sconto2 %", "CodArt").
        TABColsFormName = QStringLiteral("Listino,Importo,Sconto1 %,Sconto2 %,CodArt");
        TABFormParametri = p;
        objTab().LoadFormTable(this, false);
        // Rows are editable only in edit mode, so a reload during editing leaves them unlocked.
        bloccaRighe(!inModifica());
        FormatGRID();
    });
}

void ListiniArticolo::FormatGRID() {
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [this] {
        QCoreApplication::processEvents();
        objTab().LoadFormTable(this, true);
        const int listino = Fg1->ColIndex(ColListino);
        // Each column is looked up and skipped if missing, so formatting before the first load
        // does nothing harmful.
        if (listino >= 0)
            Fg1->setColComboList(listino, QStringLiteral("..."));
        const int art = Fg1->ColIndex(ColCodArt);
        if (art >= 0)
            Fg1->setColHidden(art, true);
    });
}

// Acts only on the list column of a data row, since row 0 is the header. The clicked cell is made
// current before the browser opens on Fg1.
void ListiniArticolo::Fg1_CellButtonClick(int Row, int Col) {
    const int listino = Fg1->ColIndex(ColListino);
    if (Col != listino || Row < 1)
        return;
    Fg1->setRow(Row);
    Fg1->setCol(listino);
    Browser b(this);
    Parametri p;
    // The browser offers the same kinds and excludes blocked lists, exactly as the row query does.
    b.TABFormSQL = QStringLiteral("SELECT CodListino,Descrizione,ConIVA,ListinoBloccato,UltimaModifica FROM "
                                  "TAB_Listini WHERE (%1) AND %2 ORDER BY CodListino")
                       .arg(condizioneTipi(p), NonBloccato);
    b.TABFormParametri = p;
    b.TABColsFormName = QStringLiteral("Codice,Descrizione,ListinoIvato,ListinoBloccato,UltimaVariazione");
    b.LoadTable(QStringLiteral("Listini"), Fg1, QStringLiteral("Codice"));
    // If the chosen code already appears in another row, the clicked row is removed outright
    // rather than reverted. An empty code skips the scan.
    const QString codice = Fg1->TextMatrix(Row, listino);
    for (int r = 1; r < Fg1->Rows() && !codice.isEmpty(); ++r)
        if (r != Row && Fg1->TextMatrix(r, listino) == codice) {
            Messaggi::avviso(QStringLiteral("Il listino richiamato è già inserito in elenco"),
                             QStringLiteral("Listini"));
            Fg1->RemoveItem(Row);
            FormatGRID();
            return;
        }
}

// Does nothing unless the grid is editable and bound to data. The new last row receives the item
// code with single quotes stripped, so "A'1" becomes "A1", and the cursor is moved to its list
// cell.
void ListiniArticolo::aggiungiRiga() {
    if (Fg1->Editable() == FlexGrid::flexEDNone || !Fg1->recordset())
        return;
    Fg1->AddItem(QString());
    const int riga = Fg1->Rows() - 1;
    Fg1->setRow(riga);
    Fg1->setTextMatrix(riga, Fg1->ColIndex(ColCodArt), ID.toString().remove(QLatin1Char('\'')));
    Fg1->setCol(Fg1->ColIndex(ColListino));
}

void ListiniArticolo::eliminaRiga() {
    if (Fg1->Editable() == FlexGrid::flexEDNone || !Fg1->recordset())
        return;
    // Needs a current data row; the header row 0 is never removed.
    if (Fg1->Rows() >= 2 && Fg1->Row() >= 1)
        Fg1->RemoveItem(Fg1->Row());
}

void ListiniArticolo::ActiveBar21_ToolClick(Strumento* Tool) {
    const QString n = Tool->Name();
    // Help goes to the base class outside the error trap; every other tool reformats the grid
    // unless the cancel is declined.
    if (n == QLatin1String("Help")) {
        FinestraTabella::ActiveBar21_ToolClick(Tool);
        return;
    }
    ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"), [&] {
        bool formatta = true;
        if (n == QLatin1String("Modifica"))
            modifica();
        else if (n == QLatin1String("Salva"))
            salvaDallaBarra();
        else if (n == QLatin1String("Annulla"))
            formatta = annulla();
        if (formatta)
            FormatGRID();
    });
}

void ListiniArticolo::modifica() {
    QN7Form::ButtonModifica(this);
    bloccaRighe(false);
}

// The order matters: the open cell is closed first, then every numeric cell is checked, then rows
// without a list are dropped, and only then is anything written.
void ListiniArticolo::Salva() {
    if (!Fg1->FinishEditing())
        return; // the cell refused what was typed (it has told why)
    // A price or discount is a number: nothing is written otherwise.
    const int numeri[] = {Fg1->ColIndex(QStringLiteral("Importo")),
                          Fg1->ColIndex(QStringLiteral("Sconto1 %")),
                          Fg1->ColIndex(QStringLiteral("Sconto2 %"))};
    QString motivi;
    // The loop stops at a row's first bad cell, so each row is reported once. Row 3 with "abc" in
    // Importo and "x" in Sconto1 gives a single line for row 3.
    for (int r = 1; r < Fg1->Rows(); ++r)
        for (int c : numeri) {
            const QString t = Fg1->TextMatrix(r, c);
            if (c >= 0 && !t.isEmpty() && !FlexGrid::numero(t)) {
                motivi += MotivoNumerico.arg(r) + QStringLiteral("\r\n");
                break;
            }
        }
    if (!verificaMotivi(motivi))
        return;
    // Rows left without a list are never written.
    const int listino = Fg1->ColIndex(ColListino);
    // Walking the rows backwards keeps the indices of rows not yet visited valid as empty ones are
    // removed.
    for (int r = Fg1->Rows() - 1; r >= 1 && listino >= 0; --r)
        if (Fg1->TextMatrix(r, listino).isEmpty())
            Fg1->RemoveItem(r);
    {
        // The batch and the clean-up share one transaction. An exception from either leaves
        // conferma unreached.
        Transazione t(form().parametri());
        Adodc1->UpdateBatch();
        form().EseguiQuery(QStringLiteral("DELETE FROM TAB_ListiniRows WHERE CodListino = :vuoto"),
                           {{QStringLiteral("vuoto"), QString()}});
        t.conferma();
    }
    // Default mode, relocked rows and a reload follow only a completed write.
    QN7Form::ButtonDefault(this);
    bloccaRighe(true);
    rileggiDopoConferma([this] { LOADxLettura(); }, QStringLiteral("Prezzi salvati"), Rilettura::Finestra);
}

void ListiniArticolo::strumentiDopoSalvataggio() {
    strumentiRecordSpenti();
}

// Returns false when the user declines, so the caller skips reformatting. On confirmation the
// pending batch is cancelled and the rows are relocked.
bool ListiniArticolo::annulla() {
    if (form().MSGYesNO(QStringLiteral("Si desidera annullare l'operazione?"), nome()) != Messaggi::OK)
        return false;
    QN7Form::ButtonDefault(this);
    scartaModificheRighe();
    bloccaRighe(true);
    strumentiRecordSpenti();
    return true;
}

void ListiniArticolo::scartaModificheRighe() {
    Fg1->FinishEditing(true);
    Adodc1->CancelBatch();
}

void ListiniArticolo::statoIniziale() {
    FinestraTabella::statoIniziale();
    bloccaRighe(true);
    strumentiRecordSpenti();
}
