/*
 * Builds one detail grid of a party window with its data control and shortcut-menu band, and hands
 * the grid to QN7Tab by writing its query, column keys and ID parameter into window properties
 * before each load. The base RigheAnagrafica does the shared work: carica publishes the properties
 * and loads, aggiungi and elimina change one row and reload with the second argument true, and
 * every event body runs through trappola. BancheAnagrafica adds the bank query, the Descrizione
 * cell button and filling a row from a branch archive number; IndirizziAnagrafica adds only its
 * query and columns. The virtual formatta runs after every load, so column set-up follows the
 * data.
 */
#include "RigheAnagrafica.h"

#include "ActiveBar.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "FinestraRecord.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RigheGriglia.h"
#include "SportelliBancari.h"

#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Column keys are matched against ColKey case-insensitively, so "NR" or "idanagrafica" count too.
const QString ColNr = QStringLiteral("Nr");
const QString ColIDAnagrafica = QStringLiteral("IDAnagrafica");

// The window's members of grid 1 or 2, by the names QN7Tab looks them up.
const char* proprietaSql(int n) {
    // Any numero other than 1 selects the grid 2 names.
    return n == 1 ? "TABFormSQL" : "TABFormSQL2";
}
const char* proprietaColonne(int n) {
    return n == 1 ? "TABColsFormName" : "TABColsFormName2";
}
const char* proprietaParametri(int n) {
    return n == 1 ? "TABFormParametri" : "TABFormParametri2";
}

} // namespace

template <class F> void RigheAnagrafica::trappola(const QString& controllo, const char* evento, F&& f) {
    // The procedure name joins control and event, e.g. "Fg1" and "BeforeEdit" give
    // "Fg1_BeforeEdit".
    ErroreTrappola::esegui(m_finestra->nome(), controllo + QLatin1Char('_') + QLatin1String(evento),
                           std::forward<F>(f));
}

// The window is the QObject parent, so this object lives and dies with it.
RigheAnagrafica::RigheAnagrafica(FinestraRecord* finestra, int numero, QWidget* contenitore)
    : QObject(finestra), m_finestra(finestra), m_numero(numero) {
    griglia = new FlexGrid(contenitore);
    // The names Fg1 or Fg2 double as the control part of the error-trap procedure names.
    griglia->setObjectName(QStringLiteral("Fg%1").arg(numero));
    // Without a layout the grid is only parented to contenitore, not placed by one.
    if (contenitore->layout())
        contenitore->layout()->addWidget(griglia);
    dati = new DatiGriglia(finestra, DatiGriglia::Tipo::Modifica);
    dati->setObjectName(QStringLiteral("Adodc%1").arg(numero));
    dati->setGriglia(griglia);
    // The grid starts read-only until the window enters edit mode.
    blocca(true);

    // The grid's tools: a band that shows only as the grid's shortcut menu.
    barra = RigheGriglia::creaMenuRapido(
        finestra, griglia, numero == 1 ? QStringLiteral("ActiveBar22") : QStringLiteral("ActiveBar24"), true);
    barra->insertSeparator(&barra->Tools(1));
    connect(barra, &ActiveBar::ToolClick, this, [this](Strumento* t) { ToolClick(t); });

    // A direct connection is required because the slot answers through the Cancel reference; a
    // queued call would run after the edit had already begun.
    connect(
        griglia, &FlexGrid::BeforeEdit, this,
        [this](int, int Col, bool& Cancel) {
            trappola(griglia->objectName(), "BeforeEdit", [&] {
                const QString chiave = griglia->ColKey(Col);
                // Nr and IDAnagrafica are written by aggiungi, so editing them is refused
                // outright.
                if (chiave.compare(ColNr, Qt::CaseInsensitive) == 0 ||
                    chiave.compare(ColIDAnagrafica, Qt::CaseInsensitive) == 0)
                    Cancel = true;
                else if (m_capLimitato && chiave.compare(QLatin1String("Cap"), Qt::CaseInsensitive) == 0)
                    griglia->setEditMaxLength(50);
            });
        },
        Qt::DirectConnection);
    // The edit is passed on to dopoModifica, empty in the base class.
    connect(griglia, &FlexGrid::AfterEdit, this, [this](int Row, int Col) {
        trappola(griglia->objectName(), "AfterEdit", [&] { dopoModifica(Row, Col); });
    });
}

void RigheAnagrafica::carica() {
    // All three properties must be set before LoadFormTable reads them; the ID entry binds the :ID
    // of query().
    m_finestra->setProperty(proprietaSql(m_numero), query());
    m_finestra->setProperty(proprietaColonne(m_numero), colonne());
    m_finestra->setProperty(proprietaParametri(m_numero),
                            QVariantMap{{QStringLiteral("ID"), m_finestra->ID}});
    if (m_numero == 1)
        objTab().LoadFormTable(m_finestra, false);
    else
        objTab().LoadFormTable2(m_finestra, false);
    // Runs after the load so the subclass set-up applies to the freshly bound columns.
    formatta();
}

void RigheAnagrafica::blocca(bool bloccata) {
    RigheGriglia::blocca(griglia, bloccata);
}

void RigheAnagrafica::scrivi() {
    // Writes the grid's pending added, changed and removed rows; scarta drops them instead.
    dati->UpdateBatch();
}

void RigheAnagrafica::scarta() {
    dati->CancelBatch();
}

void RigheAnagrafica::ToolClick(Strumento* Tool) {
    trappola(barra->objectName(), "ToolClick", [&] {
        // Tool names are matched exactly; any other tool does nothing.
        if (Tool->Name() == QLatin1String("Aggiungi"))
            aggiungi();
        else if (Tool->Name() == QLatin1String("Elimina"))
            elimina();
    });
}

void RigheAnagrafica::aggiungi() {
    // Rows change only while the window is editing and the grid is bound to the party.
    if (griglia->Editable() == FlexGrid::flexEDNone || !griglia->recordset())
        return;
    const int colNr = griglia->ColIndex(ColNr);
    // Row 0 is the header, so Rows() >= 2 means at least one data row exists. With rows numbered 1
    // and 2, Rows() is 3, row 2 is read and the new row gets 3; an empty grid gives 1.
    int numero = 1;
    if (griglia->Rows() >= 2) {
        // ValueMatrix reads the current row, so the caret is moved to the last row first.
        griglia->setRow(griglia->Rows() - 1);
        numero = int(griglia->ValueMatrix(griglia->Row(), colNr)) + 1;
    }
    griglia->AddItem(QString::number(numero));
    griglia->setRow(griglia->Rows() - 1);
    // The key goes in as the ID's text without single quotes, e.g. '123' becomes 123.
    const QString chiave = m_finestra->ID.toString().remove(QLatin1Char('\''));
    griglia->setTextMatrix(griglia->Row(), griglia->ColIndex(ColIDAnagrafica), chiave);
    // The grid is reloaded with the row in place, then formatted again.
    if (m_numero == 1)
        objTab().LoadFormTable(m_finestra, true);
    else
        objTab().LoadFormTable2(m_finestra, true);
    formatta();
}

void RigheAnagrafica::elimina() {
    if (griglia->Editable() == FlexGrid::flexEDNone || !griglia->recordset())
        return;
    // Only a data row under the caret is removed; the header row 0 and an empty grid are left
    // alone, though the reload still runs.
    if (griglia->Rows() >= 2 && griglia->Row() >= 1)
        griglia->RemoveItem(griglia->Row());
    if (m_numero == 1)
        objTab().LoadFormTable(m_finestra, true);
    else
        objTab().LoadFormTable2(m_finestra, true);
    formatta();
}

// ---- bank accounts ----

BancheAnagrafica::BancheAnagrafica(FinestraRecord* finestra, QWidget* contenitore, const QString& tabella,
                                   bool conDefault)
    : RigheAnagrafica(finestra, 1, contenitore), m_tabella(tabella), m_conDefault(conDefault) {
    // The postcode limit follows conDefault, so it holds only for the table with the default
    // column.
    m_capLimitato = conDefault;
    griglia->setToolTip(QStringLiteral("Tasto destro per il Menù rapido / Click nel campo Descrizione per "
                                       "selezionare una banca dall'Anagrafica Banche"));
    // The Descrizione cell button opens the branch choice; buttons of other columns are ignored.
    connect(griglia, &FlexGrid::CellButtonClick, this, [this](int, int Col) {
        trappola(griglia->objectName(), "CellButtonClick", [&] {
            if (griglia->ColKey(Col).compare(QLatin1String("Descrizione"), Qt::CaseInsensitive) == 0)
                sceltaSportello();
        });
    });
}

// %1 is ",BancaDefault" or nothing and %2 the table, e.g. "...IDAnagrafica,BancaDefault FROM
// TAB_BancheClienti WHERE...".
QString BancheAnagrafica::query() const {
    // The table name is one of the two the windows pass, never input.
    return QStringLiteral(
               "SELECT IDBanca,Descrizione,Agenzia,Indirizzo,Cap,Citta,provincia,CodNazione,NumeroCC,"
               "ABI,CAB,IBAN,CircuitoBancario,IDAnagrafica%1 FROM %2 WHERE IDAnagrafica = :ID "
               "ORDER BY IDBanca")
        .arg(m_conDefault ? QStringLiteral(",BancaDefault") : QString(), m_tabella);
}

QString BancheAnagrafica::colonne() const {
    // One key per selected field in the same order, so IDBanca sits under "Nr" and BancaDefault
    // under "Default".
    return QStringLiteral(
               "Nr,Descrizione,Agenzia,Indirizzo,CAP,Città,Provincia,CodNazione,NumeroCC,ABI,CAB,IBAN,"
               "CircuitoBancario,IDAnagrafica") +
           (m_conDefault ? QStringLiteral(",Default") : QString());
}

void BancheAnagrafica::formatta() {
    const int col = griglia->ColIndex(QStringLiteral("Descrizione"));
    // The "..." list gives the Descrizione cells the button that fires CellButtonClick; a grid
    // without that column is left unchanged.
    if (col >= 0)
        griglia->setColComboList(col, QStringLiteral("..."));
}

void BancheAnagrafica::sceltaSportello() {
    SportelliBancari::scegli(m_finestra, griglia);
    // The current row is then completed from whatever number the cell holds; a name leaves it as
    // it is.
    compilaDaSportello(griglia->Row());
}

void BancheAnagrafica::dopoModifica(int riga, int col) {
    if (griglia->ColKey(col).compare(QLatin1String("Descrizione"), Qt::CaseInsensitive) == 0)
        compilaDaSportello(riga);
}

void BancheAnagrafica::compilaDaSportello(int riga) {
    const int colDescrizione = griglia->ColIndex(QStringLiteral("Descrizione"));
    // Row 0 is the header and rows past the end do not exist, so both are skipped, as is a grid
    // without Descrizione.
    if (riga < 1 || riga >= griglia->Rows() || colDescrizione < 0)
        return;
    // Only a whole number is an archive number; anything else is a bank name.
    static const QRegularExpression cifre(QStringLiteral("^[0-9]{1,9}\\z"));
    const QString testo = griglia->TextMatrix(riga, colDescrizione).trimmed();
    if (!cifre.match(testo).hasMatch())
        return;
    // A number absent from the archive only warns; the cell keeps the typed number.
    if (!SportelliBancari::compila(objForm(), griglia, riga, testo.toLongLong()))
        Messaggi::avviso(
            QStringLiteral("Nell'archivio degli sportelli bancari non è presente il numero %1").arg(testo),
            m_finestra->windowTitle(), Messaggi::Tipo::Attenzione);
}

// ---- shipping addresses ----

IndirizziAnagrafica::IndirizziAnagrafica(FinestraRecord* finestra, QWidget* contenitore)
    : RigheAnagrafica(finestra, 2, contenitore) {
    griglia->setToolTip(QStringLiteral("Tasto destro per il Menù Rapido"));
}

QString IndirizziAnagrafica::query() const {
    // One key per selected field, in the same order, so IDIndirizzo is the "Nr" column.
    return QStringLiteral(
        "SELECT IDIndirizzo,RagioneSociale,RagioneSociale2,Indirizzo,Cap,Citta,provincia,"
        "IDAnagrafica FROM TAB_AnagIndirizzi WHERE IDAnagrafica = :ID ORDER BY IDIndirizzo");
}

QString IndirizziAnagrafica::colonne() const {
    return QStringLiteral("Nr,RagioneSociale,RagioneSociale2,Indirizzo,Cap,Citta,provincia,IDAnagrafica");
}
