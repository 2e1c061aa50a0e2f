/*
 * Builds the master-data window for either items or services, chosen by the Profilo passed in, on
 * top of FinestraTabella. Each box is tied to a column of MAG_AnagArticoli through lega, which
 * takes a reader that fills the box and a writer that returns the value to store. Two
 * CodiciArticolo grids keep the record's equivalent codes and barcodes. LOADxLettura shows a
 * record: it fills the item summary, reformats amounts and reloads both grids. SalvaDati stamps
 * the record's code on every grid row and writes both grid batches before the base class writes
 * the record, while Modifica, Salva, Annulla and statoIniziale lock or unlock the grids to follow
 * the window's edit state.
 */
#include "FinestraArticolo.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "Caselle.h"
#include "DatiGriglia.h"
#include "Disponibilita.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "RigheGriglia.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Name of the key field: the window's CampoChiave, the grid column that links each code row to its
// item, and the field SalvaDati reads the saved code from.
const QString ColCodArt = QStringLiteral("CodArt");

// Numbers as the boxes show them: decimal comma, no thousands separator.
QString testoNumero(double n) {
    // The default QLocale is used, so the decimal mark follows the running locale; only the
    // thousands grouping is switched off.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // FloatingPointShortest gives the fewest digits that still read back as the same double, so
    // under a comma locale 2.5 shows as "2,5" rather than "2,500000".
    return l.toString(n, 'f', QLocale::FloatingPointShortest);
}

// Yields an invalid QVariant when FlexGrid::numero finds no number, so a caller can tell an
// unreadable box apart from a typed zero.
QVariant numeroDaTesto(const QString& testo) {
    const auto n = FlexGrid::numero(testo);
    return n ? QVariant(*n) : QVariant();
}

// True for an invalid variant and also for a valid one that holds null, such as a database NULL
// read into a field.
bool vuoto(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

} // namespace

// ---- code grids ----

CodiciArticolo::CodiciArticolo(FinestraRecord* finestra, int numero, QWidget* contenitore)
    : QObject(finestra), m_finestra(finestra), m_numero(numero) {
    // The grid goes into contenitore's existing layout, so that widget must already have one. Grid
    // and data source are named after numero, for example numero 2 gives Fg2 and Adodc2.
    griglia = new FlexGrid(contenitore);
    griglia->setObjectName(QStringLiteral("Fg%1").arg(numero));
    griglia->setToolTip(QStringLiteral("Tasto destro per il Menù rapido"));
    contenitore->layout()->addWidget(griglia);
    dati = new DatiGriglia(finestra, DatiGriglia::Tipo::Modifica);
    dati->setObjectName(QStringLiteral("Adodc%1").arg(numero));
    dati->setGriglia(griglia);
    // Every grid starts locked. The window unlocks it only when a record is new or being edited.
    blocca(true);

    // Grid 1 gets the quick menu named ActiveBar22 and any other number gets ActiveBar24. Its
    // Aggiungi and Elimina tools reach ToolClick.
    barra = RigheGriglia::creaMenuRapido(
        finestra, griglia, numero == 1 ? QStringLiteral("ActiveBar22") : QStringLiteral("ActiveBar24"));
    connect(barra, &ActiveBar::ToolClick, this, [this](Strumento* t) { ToolClick(t); });

    // A direct connection is required because the handler writes Cancel through a reference. The
    // write must happen inside the emitting call for the grid to see it before the edit starts.
    connect(
        griglia, &FlexGrid::BeforeEdit, this,
        [this](int, int Col, bool& Cancel) {
            ErroreTrappola::esegui(m_finestra->nome(), griglia->objectName() + QStringLiteral("_BeforeEdit"),
                                   [&] {
                                       // The CodArt column can never be edited, since its value
                                       // comes from the record. Other columns take a maximum
                                       // length only when lunghezzaMassima has been set, which the
                                       // window does just for the barcode grid of items.
                                       if (griglia->ColKey(Col).compare(ColCodArt, Qt::CaseInsensitive) == 0)
                                           Cancel = true;
                                       else if (lunghezzaMassima)
                                           griglia->setEditMaxLength(lunghezzaMassima());
                                   });
        },
        Qt::DirectConnection);
    // Each finished cell edit runs the duplicate check for that row, inside the window's error
    // trap.
    connect(griglia, &FlexGrid::AfterEdit, this, [this](int Row, int) {
        ErroreTrappola::esegui(m_finestra->nome(), griglia->objectName() + QStringLiteral("_AfterEdit"),
                               [&] { dopoModifica(Row); });
    });
}

// Database column holding the code in this grid's table: CodArtEquiv for grid 1, TextCode
// otherwise.
QString CodiciArticolo::colonnaCodice() const {
    return m_numero == 1 ? QStringLiteral("CodArtEquiv") : QStringLiteral("TextCode");
}

// Heading given to the code column in carica. motiviVuoti and dopoModifica find the column by this
// heading, so it must match the name set in TABColsFormName.
QString CodiciArticolo::intestazioneCodice() const {
    return m_numero == 1 ? QStringLiteral("Codici Equivalenti") : QStringLiteral("Codici BarCode");
}

void CodiciArticolo::carica() {
    const bool primo = m_numero == 1;
    // Grid 1 uses the window's first set of table properties and grid 2 the set with the "2"
    // suffix. Each holds the query, the column names and the :ID parameter read by the matching
    // loader.
    m_finestra->setProperty(primo ? "TABFormSQL" : "TABFormSQL2",
                            primo ? QStringLiteral("SELECT CodArt,CodArtEquiv FROM Mag_ArticoliEquivalenti "
                                                   "WHERE CodArt = :ID ORDER BY CodArtEquiv")
                                  : QStringLiteral("SELECT CodArt,TextCode FROM Mag_BarCodeArticoli WHERE "
                                                   "CodArt = :ID ORDER BY TextCode"));
    m_finestra->setProperty(primo ? "TABColsFormName" : "TABColsFormName2",
                            QStringLiteral("CodArt,") + intestazioneCodice());
    // The rows are selected by the window's current ID, so ID must already be set to the record to
    // show, including for a new record.
    m_finestra->setProperty(primo ? "TABFormParametri" : "TABFormParametri2",
                            QVariantMap{{QStringLiteral("ID"), m_finestra->ID}});
    if (primo)
        objTab().LoadFormTable(m_finestra, false);
    else
        objTab().LoadFormTable2(m_finestra, false);
    // CodArt is hidden right after every load, because each row repeats the record's code.
    formatta();
}

void CodiciArticolo::formatta() {
    const int col = griglia->ColIndex(ColCodArt);
    if (col >= 0)
        griglia->setColHidden(col, true);
}

// Reloads the grid after a row was added or removed, passing true to the loader. The CodArt column
// is hidden both before and after the call so it stays hidden whatever the reload does to it.
void CodiciArticolo::riformatta() {
    formatta();
    if (m_numero == 1)
        objTab().LoadFormTable(m_finestra, true);
    else
        objTab().LoadFormTable2(m_finestra, true);
    formatta();
}

void CodiciArticolo::blocca(bool bloccata) {
    RigheGriglia::blocca(griglia, bloccata);
}

// Returns one message per data row whose code cell is empty, each ending in CRLF, for example rows
// 2 and 4 give two messages naming "riga 2" and "riga 4". If the code column is not found, the
// result is empty.
QString CodiciArticolo::motiviVuoti() const {
    QString motivi;
    const int col = griglia->ColIndex(intestazioneCodice());
    if (col < 0)
        return motivi;
    const QString testo = m_numero == 1
                              ? QStringLiteral("Il Codice Equivalente alla riga %1 non può essere nullo.")
                              : QStringLiteral("Il Codice BarCode alla riga %1 non può essere nullo.");
    // Row 0 is the heading row, so data rows start at 1.
    for (int r = 1; r < griglia->Rows(); ++r)
        if (griglia->TextMatrix(r, col).isEmpty())
            motivi += testo.arg(r) + QStringLiteral("\r\n");
    return motivi;
}

// Without a loaded recordset there is nothing to write. Otherwise every row's CodArt is set to the
// saved code, and only cells that differ are touched, so rows already carrying that code are not
// changed.
void CodiciArticolo::scrivi(const QString& codice) {
    if (!griglia->recordset())
        return;
    const int col = griglia->ColIndex(ColCodArt);
    for (int r = 1; r < griglia->Rows(); ++r)
        if (griglia->TextMatrix(r, col) != codice)
            griglia->setTextMatrix(r, col, codice);
    // Sends every pending grid change, including added and removed rows, to the table in one
    // batch.
    dati->UpdateBatch();
}

void CodiciArticolo::scarta() {
    // Pending row changes are dropped only when the grid has a recordset to drop them from.
    if (griglia->recordset())
        dati->CancelBatch();
}

// Only the tools named Aggiungi and Elimina do anything; any other tool name is ignored.
void CodiciArticolo::ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(m_finestra->nome(), barra->objectName() + QStringLiteral("_ToolClick"), [&] {
        if (Tool->Name() == QLatin1String("Aggiungi"))
            aggiungi();
        else if (Tool->Name() == QLatin1String("Elimina"))
            elimina();
    });
}

void CodiciArticolo::aggiungi() {
    // A grid that cannot be edited, because it is locked, or that has no recordset, takes no new
    // rows.
    if (griglia->Editable() == FlexGrid::flexEDNone || !griglia->recordset())
        return;
    // The new row is appended, made current and given the window's ID in CodArt, so it belongs to
    // the record shown even before SalvaDati stamps the saved code.
    griglia->AddItem();
    griglia->setRow(griglia->Rows() - 1);
    griglia->setTextMatrix(griglia->Row(), griglia->ColIndex(ColCodArt), m_finestra->ID.toString());
    riformatta();
}

void CodiciArticolo::elimina() {
    if (griglia->Editable() == FlexGrid::flexEDNone || !griglia->recordset())
        return;
    // A row is removed only when at least one data row exists and the current row is not the
    // heading row 0.
    if (griglia->Rows() >= 2 && griglia->Row() >= 1)
        griglia->RemoveItem(griglia->Row());
    riformatta();
}

// Checks the code just typed in grid row riga against the stored table and removes the row when
// another stored row already holds that code.
void CodiciArticolo::dopoModifica(int riga) {
    const int col = griglia->ColIndex(intestazioneCodice());
    Recordset* rs = griglia->recordset();
    // Edits outside the data rows, a grid without a recordset, or a code column that cannot be
    // found are ignored.
    if (col < 0 || !rs || riga < 1 || riga >= griglia->Rows())
        return;
    const QString valore = griglia->TextMatrix(riga, col);
    // An empty code is not checked here. CheckCAMPI reports it on save through motiviVuoti.
    if (valore.isEmpty())
        return;
    // Any stored row holding the code, except the stored row this grid row was read from.
    const QString c = colonnaCodice();
    // Values the source row was read with. Grid row riga matches recordset row riga-1 because of
    // the heading row.
    const QVariant codiceOriginale = rs->valoreOriginale(riga - 1, col);
    const QVariant articoloOriginale = rs->valoreOriginale(riga - 1, griglia->ColIndex(ColCodArt));
    const QString tabella =
        m_numero == 1 ? QStringLiteral("Mag_ArticoliEquivalenti") : QStringLiteral("Mag_BarCodeArticoli");
    Parametri p{{QStringLiteral("v"), valore}};
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :v").arg(c, tabella);
    // For a row read from the database, its own stored row is excluded, so typing back the same
    // code is not a duplicate. For example, a row read as (A1, X) that is set to X again finds no
    // match. A newly added row has no stored values, so any stored match counts.
    if (!vuoto(codiceOriginale) && !vuoto(articoloOriginale)) {
        sql += QStringLiteral(" AND NOT (CodArt = :a AND %1 = :o)").arg(c);
        p.insert(QStringLiteral("a"), articoloOriginale);
        p.insert(QStringLiteral("o"), codiceOriginale);
    }
    // An empty result means no other stored row holds the code. Only the stored table is searched,
    // not other unsaved grid rows.
    if (objForm().GetTesto(sql + QStringLiteral(" LIMIT 1"), c, p).isEmpty())
        return;
    if (m_numero == 1)
        Messaggi::mostra({Messaggi::Tipo::Box, QStringLiteral("Codici Equivalenti"),
                          QStringLiteral("Il codice equivalente inserito esiste già. Inserirne uno diverso"),
                          QStringLiteral("Codice esistente:")});
    else
        Messaggi::mostra({Messaggi::Tipo::Box, QStringLiteral("Codici BarCode"),
                          QStringLiteral("Il codice BarCode inserito esiste già. Inserirne uno diverso"),
                          QStringLiteral("Codice esistente:")});
    // The duplicate row is removed from the grid, not just reset, and the grid is then reloaded.
    griglia->RemoveItem(riga);
    riformatta();
}

// ---- window ----

FinestraArticolo::FinestraArticolo(QN7Form& modulo, Profilo profilo, QWidget* parent)
    : FinestraTabella(modulo,
                      profilo == Profilo::Articolo ? QStringLiteral("AnagraficaArticoli")
                                                   : QStringLiteral("AnagraficaServizi"),
                      profilo == Profilo::Articolo ? QStringLiteral("Anagrafica Articoli")
                                                   : QStringLiteral("Anagrafica Servizi"),
                      profilo == Profilo::Articolo ? QStringLiteral("Anagrafica Articoli")
                                                   : QStringLiteral("Anagrafica Servizi"),
                      Guida::Si, parent),
      m_profilo(profilo) {
    resize(860, 620);
    // Records are keyed by CodArt, and :ID in the queries below stands for that key.
    CampoChiave = ColCodArt;
    // Items read every column of rows with TipoArticolo 1. Services read only the listed columns
    // of rows with TipoArticolo 2, and QuerySalva for services also carries TipoArticolo.
    if (articolo()) {
        QueryLista = QStringLiteral("SELECT * FROM MAG_AnagArticoli WHERE TipoArticolo = 1 ORDER BY CodArt");
        QuerySalva = QStringLiteral("SELECT * FROM MAG_AnagArticoli WHERE CodArt = :ID");
    } else {
        QueryLista =
            QStringLiteral("SELECT CodArt, Descrizione, CodUnMisBase, CodIVA, Lotto, NoMovMag, "
                           "CodCategoria, PrezzoVendita, CostoStandard, IncTrasp, DescrizioneAgg, Versione "
                           "FROM MAG_AnagArticoli WHERE TipoArticolo = 2 ORDER BY CodArt");
        QuerySalva =
            QStringLiteral("SELECT CodArt, Descrizione, CodUnMisBase, CodIVA, CodCategoria, IncTrasp, "
                           "DescrizioneAgg, PrezzoVendita, CostoStandard, TipoArticolo "
                           "FROM MAG_AnagArticoli WHERE CodArt = :ID");
    }
    QueryElimina = QStringLiteral("DELETE FROM MAG_AnagArticoli WHERE CodArt = :ID");

    if (articolo()) {
        // "Listini" and the empty tool 28 stand between the empty tool 19 and "Help".
        Strumento* listini = ActiveBar21->aggiungiStrumento(
            21, QStringLiteral("Listini"), QStringLiteral("Listini"), QStringLiteral("Listini"));
        Strumento* vuoto28 =
            ActiveBar21->aggiungiStrumento(28, QStringLiteral("Tool28"), QString(), QString());
        // Each tool is taken out and inserted before the tool at index 9. Doing listini first and
        // then vuoto28 leaves them in that order, just ahead of that tool.
        for (Strumento* s : {listini, vuoto28}) {
            ActiveBar21->removeAction(s);
            ActiveBar21->insertAction(&ActiveBar21->Tools(9), s);
        }
    }

    // Code and description above the tabs.
    Text1 = casella(QStringLiteral("Text1"), QStringLiteral("Codice"), ColCodArt, 25, Ruolo::Codice);
    Text2 =
        casella(QStringLiteral("Text2"), QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 50);
    // TipoArticolo has no reader, so no box shows it. Its writer always returns 1 for items and 2
    // for services, so a saved row carries the window's own type.
    lega(QStringLiteral("TipoArticolo"), {}, [this] { return QVariant(articolo() ? 1 : 2); });

    SSTab2 = new QTabWidget(this);
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    // Placed at position 2 of the window layout with stretch 1, so the tabs take the spare height.
    layoutFinestra->insertWidget(2, SSTab2, 1);

    auto* principale = new QWidget(SSTab2);
    auto* lPrincipale = new QVBoxLayout(principale);
    auto* generale = new QGroupBox(QStringLiteral("Generale"), principale);
    auto* fGenerale = new QFormLayout(generale);
    lPrincipale->addWidget(generale);
    SSTab2->addTab(principale, QStringLiteral("Principale"));

    // For services there is no separate tab: the purchase/sales fields go into a group box on the
    // first tab, and acquistoVendita stays the first tab's widget.
    QWidget* acquistoVendita = principale;
    QFormLayout* fAcquistoVendita = nullptr;
    if (articolo()) {
        acquistoVendita = new QWidget(SSTab2);
        fAcquistoVendita = new QFormLayout(acquistoVendita);
        SSTab2->addTab(acquistoVendita, QStringLiteral("Dati Acquisto/Vendita"));
    } else {
        auto* gruppo = new QGroupBox(QStringLiteral("Dati Acquisto/Vendita"), principale);
        fAcquistoVendita = new QFormLayout(gruppo);
        lPrincipale->addWidget(gruppo);
    }

    // The description box and the "..." button must exist before codiceScelto, which creates the
    // code box beside them and lays all three out in one row.
    Text4 = descrizione("Text4", generale);
    Command1 = pulsante("Command1", generale);
    Text3 = codiceScelto(QStringLiteral("Text3"), QStringLiteral("Unità di misura principale"),
                         QStringLiteral("CodUnMisBase"), Text4, Command1,
                         QStringLiteral("SELECT Descrizione FROM MAG_UnitaMisura WHERE CodUnMis = :c"),
                         QStringLiteral("Descrizione"), fGenerale);
    Text6 = descrizione("Text6", generale);
    Command2 = pulsante("Command2", generale);
    Text5 = codiceScelto(QStringLiteral("Text5"), QStringLiteral("IVA"), QStringLiteral("CodIVA"), Text6,
                         Command2, QStringLiteral("SELECT Descrizione FROM TAB_IVA WHERE CodIVA = :c"),
                         QStringLiteral("Descrizione"), fGenerale);

    // The category: with the classification codes for items, on the first tab for services.
    QGroupBox* specifiche = nullptr;
    // For services, the category row goes into the Generale form and its widgets into the Generale
    // group.
    QFormLayout* fSpecifiche = fGenerale;
    if (articolo()) {
        specifiche = new QGroupBox(QStringLiteral("Specifiche articolo"), acquistoVendita);
        fSpecifiche = new QFormLayout(specifiche);
    }
    QWidget* genitoreCategoria = specifiche ? static_cast<QWidget*>(specifiche) : generale;
    Text8 = descrizione("Text8", genitoreCategoria);
    Command3 = pulsante("Command3", genitoreCategoria);
    Text7 = codiceScelto(
        QStringLiteral("Text7"), QStringLiteral("Categoria merceologica"), QStringLiteral("CodCategoria"),
        Text8, Command3,
        QStringLiteral("SELECT Descrizione FROM Mag_CategorieMerceologiche WHERE CodCatMerc = :c"),
        QStringLiteral("Descrizione"), fSpecifiche);

    // Incidenza trasporto goes on the purchase/sales tab for items and in Generale for services. A
    // null value shows as "0".
    Text9 = importo(QStringLiteral("Text9"), QStringLiteral("Incidenza trasporto"),
                    QStringLiteral("IncTrasp"), true, articolo() ? fAcquistoVendita : fGenerale);

    if (articolo()) {
        Text25 = descrizione("Text25", specifiche);
        Command5 = pulsante("Command5", specifiche);
        Text24 = codiceScelto(
            QStringLiteral("Text24"), QStringLiteral("Classe articolo"), QStringLiteral("CodClasse"), Text25,
            Command5, QStringLiteral("SELECT Descrizione FROM MAG_ClasseArticoli WHERE CodClasse = :c"),
            QStringLiteral("Descrizione"), fSpecifiche);
        Text27 = descrizione("Text27", specifiche);
        Command6 = pulsante("Command6", specifiche);
        Text26 = codiceScelto(QStringLiteral("Text26"), QStringLiteral("Famiglia"),
                              QStringLiteral("CodFamiglia"), Text27, Command6,
                              QStringLiteral("SELECT Descrizione FROM MAG_Famiglie WHERE CodFamiglia = :c"),
                              QStringLiteral("Descrizione"), fSpecifiche);
        Text29 = descrizione("Text29", specifiche);
        Command7 = pulsante("Command7", specifiche);
        Text28 = codiceScelto(
            QStringLiteral("Text28"), QStringLiteral("Natura articolo"), QStringLiteral("CodNatura"), Text29,
            Command7, QStringLiteral("SELECT Descrizione FROM MAG_NaturaArticoli WHERE CodNatura = :c"),
            QStringLiteral("Descrizione"), fSpecifiche);
        // Tab index opened in SpecificheArticolo by F4 on each box. Text26 maps to -1, so F4 there
        // brings that window up without changing its tab.
        m_schedeF4 = {{Text7, 3}, {Text24, 1}, {Text26, -1}, {Text28, 2}};
        for (QLineEdit* c : {Text7, Text24, Text26, Text28})
            c->setToolTip(QStringLiteral("F4 per inserimento rapido"));
    }

    // Created with the window as parent and moved onto the Dettaglio tab further down. It starts
    // disabled like the other input boxes.
    Text15 = new QPlainTextEdit(this);
    Text15->setObjectName(QStringLiteral("Text15"));
    Text15->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text15->setEnabled(false);
    segnaCampoInput(Text15);
    connect(Text15, &QPlainTextEdit::textChanged, this, [this] {
        // At most 3000 characters.
        const QString t = Text15->toPlainText();
        // Longer text is cut back to its first 3000 characters, for example a 3500-character paste
        // keeps the first 3000. The setPlainText call fires textChanged again, but the text then
        // fits, so the cut does not repeat.
        if (t.size() > 3000)
            Text15->setPlainText(t.left(3000));
    });
    // DescrizioneAgg is read into and written from the plain text. An empty box stores the empty
    // text, not null.
    lega(
        QStringLiteral("DescrizioneAgg"), [this](const QVariant& v) { Text15->setPlainText(v.toString()); },
        [this] { return QVariant(Text15->toPlainText()); });

    if (articolo()) {
        Text22 = casella(QStringLiteral("Text22"), QStringLiteral("Ubicazione"), QStringLiteral("Ubicazione"),
                         20, Ruolo::Dato, fGenerale);
        Check1 =
            spunta(QStringLiteral("Check1"), QStringLiteral("Lotti"), QStringLiteral("Lotto"), fGenerale);
        Check2 = spunta(QStringLiteral("Check2"), QStringLiteral("Non movimentare magazzino"),
                        QStringLiteral("NoMovMag"), fGenerale);
        Check3 = spunta(QStringLiteral("Check3"), QStringLiteral("Fuori produzione"),
                        QStringLiteral("FuoriProduzione"), fGenerale);
        Check4 = spunta(QStringLiteral("Check4"), QStringLiteral("Materia Prima"),
                        QStringLiteral("TipoArticoloProduzione"), fGenerale);
        // A lot-managed item always moves stock.
        connect(Check1, &QCheckBox::toggled, this, [this](bool si) {
            if (si)
                Check2->setChecked(false);
        });
        connect(Check2, &QCheckBox::toggled, this, [this](bool si) {
            if (si)
                Check1->setChecked(false);
        });

        // The summary: read-only, filled by every load.
        auto* progressivo = new QGroupBox(QStringLiteral("Progressivo articolo"), principale);
        auto* fProgressivo = new QFormLayout(progressivo);
        auto* ordini = new QGroupBox(QStringLiteral("Situazione ordini"), principale);
        auto* fOrdini = new QFormLayout(ordini);
        // Every summary box is read-only and never takes focus. Highlighted boxes are also
        // right-aligned, bold and green. The form layout takes each box into its group when the
        // row is added.
        auto casellaRiepilogo = [this](const char* nome, const QString& etichetta, QFormLayout* modulo,
                                       bool evidenza) {
            QLineEdit* c = descrizione(nome, this);
            if (evidenza) {
                c->setAlignment(Qt::AlignRight);
                QFont f = c->font();
                f.setBold(true);
                c->setFont(f);
                QPalette p = c->palette();
                p.setColor(QPalette::Text, QColor(0, 192, 0));
                c->setPalette(p);
            }
            modulo->addRow(etichetta, c);
            return c;
        };
        Text10 = casellaRiepilogo("Text10", QStringLiteral("Disponibilità"), fProgressivo, true);
        Text11 = casellaRiepilogo("Text11", QStringLiteral("Ultimo prezzo d'acquisto"), fProgressivo, false);
        // The price boxes are right-aligned like the highlighted ones but stay in the normal font
        // and colour.
        Text11->setAlignment(Qt::AlignRight);
        Text12 = casellaRiepilogo("Text12", QStringLiteral("Ultimo prezzo di vendita"), fProgressivo, false);
        Text12->setAlignment(Qt::AlignRight);
        Text13 = casellaRiepilogo("Text13", QStringLiteral("Data ultimo acquisto"), fProgressivo, false);
        Text14 = casellaRiepilogo("Text14", QStringLiteral("Data ultima vendita"), fProgressivo, false);
        Text16 = casellaRiepilogo("Text16", QStringLiteral("Ultimo Fornitore"), fProgressivo, false);
        Text17 = casellaRiepilogo("Text17", QStringLiteral("Ordinato da Cliente"), fOrdini, true);
        Text18 = casellaRiepilogo("Text18", QStringLiteral("Ordinato a Fornitore"), fOrdini, true);
        lPrincipale->addWidget(progressivo);
        lPrincipale->addWidget(ordini);

        // Prezzo vendita uses false for nulloZero, so a null price shows as an empty box rather
        // than "0".
        Text23 = importo(QStringLiteral("Text23"), QStringLiteral("Prezzo vendita"),
                         QStringLiteral("PrezzoVendita"), false, fAcquistoVendita);
        Text19 = importo(QStringLiteral("Text19"), QStringLiteral("Costo standard"),
                         QStringLiteral("CostoStandard"), true, fAcquistoVendita);

        // The preferred supplier: the party's number, its name beside it.
        Text20 = descrizione("Text20", acquistoVendita);
        Command4 = pulsante("Command4", acquistoVendita);
        // The supplier box is filled only by the Command4 search. Listing it in m_codiciScelti
        // lets Backspace clear it, but it has no F4 tab.
        Text21 = new QLineEdit(acquistoVendita);
        Text21->setObjectName(QStringLiteral("Text21"));
        Text21->setReadOnly(true);
        Text21->setEnabled(false);
        segnaCampoInput(Text21);
        Text21->installEventFilter(this);
        m_codiciScelti << Text21;
        auto* rigaFornitore = new QHBoxLayout;
        rigaFornitore->addWidget(Text21);
        rigaFornitore->addWidget(Command4);
        rigaFornitore->addWidget(Text20, 1);
        fAcquistoVendita->addRow(QStringLiteral("Fornitore preferenziale"), rigaFornitore);
        connect(Text21, &QLineEdit::textChanged, this, [this](const QString& testo) {
            ErroreTrappola::esegui(nome(), QStringLiteral("Text21_Change"), [&] {
                // The name is looked up only when the box holds an integer. Any other text,
                // including empty, clears the name beside it.
                bool numero = false;
                const qlonglong id = testo.toLongLong(&numero);
                Text20->setText(
                    !numero ? QString()
                            : form().GetTesto(QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche "
                                                             "WHERE IDAnagrafica = :c"),
                                              QStringLiteral("RagioneSociale"), {{QStringLiteral("c"), id}}));
            });
        });
        connect(Command4, &QPushButton::clicked, this, [this] {
            ricerca(Command4, QStringLiteral("Command4_Click"),
                    QStringLiteral(
                        "SELECT RagioneSociale,RagioneSociale2,PartitaIva,CodiceFiscale,Indirizzo,Citta,"
                        "CAP,Provincia,Telefono,IDAnagrafica FROM TAB_Anagrafiche WHERE Fornitore = 1 "
                        "AND FineValidita = 0 ORDER BY RagioneSociale"),
                    QStringLiteral(
                        "RagioneSociale,RagioneSocialeAgg,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,"
                        "Provincia,Telefono,IDAnagrafica"),
                    QStringLiteral("Anagrafica Fornitori"), Text21, QStringLiteral("IDAnagrafica"));
        });

        // Sales unit and conversion factor.
        auto* conversione =
            new QGroupBox(QStringLiteral("Parametri conversione unità di misura"), acquistoVendita);
        // The same hint appears on the group box and on its factor label.
        const QString suggerimento =
            QStringLiteral("Fattore di conversione = 1 Unità di misura base : Quantità "
                           "equivalente in Unità di misura vendite");
        conversione->setToolTip(suggerimento);
        auto* fConversione = new QFormLayout(conversione);
        Text31 = descrizione("Text31", conversione);
        Command8 = pulsante("Command8", conversione);
        Text30 = codiceScelto(QStringLiteral("Text30"), QStringLiteral("Unità di misura vendite"),
                              QStringLiteral("CodUnMisVend"), Text31, Command8,
                              QStringLiteral("SELECT Descrizione FROM MAG_UnitaMisura WHERE CodUnMis = :c"),
                              QStringLiteral("Descrizione"), fConversione);
        Text32 = new QLineEdit(conversione);
        Text32->setObjectName(QStringLiteral("Text32"));
        Caselle::limitaTesto(Text32, 50);
        Text32->setEnabled(false);
        segnaCampoInput(Text32);
        auto* etichettaFattore = new QLabel(QStringLiteral("Fattore di conversione (?)"), conversione);
        etichettaFattore->setToolTip(suggerimento);
        fConversione->addRow(etichettaFattore, Text32);
        // Another sales unit makes the factor be typed again.
        connect(Text30, &QLineEdit::textChanged, this, [this] { Text32->clear(); });
        connect(Text32, &QLineEdit::editingFinished, this, [this] {
            // Text that is no number is 0; a number too large to store is refused.
            if (Text32->text().isEmpty())
                return;
            // numeroDigitato reports whether the text was refused and, when it reads a number, its
            // value.
            const Caselle::NumeroDigitato n = Caselle::numeroDigitato(Text32, windowTitle());
            // Text that is not refused but yields no number becomes "0", for example "abc".
            if (!n.rifiutato && !n.valore)
                Text32->setText(QStringLiteral("0"));
        });
        // A null factor shows as an empty box, and any other value in its shortest form. The
        // writer stores 0 when the text is not a number, so an empty box saves 0 while "1,5" saves
        // 1.5.
        lega(
            QStringLiteral("FattoreConversione"),
            [this](const QVariant& v) { Text32->setText(vuoto(v) ? QString() : testoNumero(v.toDouble())); },
            [this] {
                const QVariant n = numeroDaTesto(Text32->text());
                return n.isValid() ? n : QVariant(0);
            });
        // Last, as the row is read: the preferred supplier, written only when one is chosen.
        lega(
            QStringLiteral("IDFornitore"), [this](const QVariant& v) { Text21->setText(v.toString()); },
            [this] { return Text21->text().isEmpty() ? QVariant() : QVariant(Text21->text().toLongLong()); });

        // The conversion group comes after the preferred supplier row, and the item specifics
        // group comes last on the tab.
        fAcquistoVendita->addRow(conversione);
        fAcquistoVendita->addRow(specifiche);
    } else {
        Text19 = importo(QStringLiteral("Text19"), QStringLiteral("Costo standard"),
                         QStringLiteral("CostoStandard"), true, fAcquistoVendita);
        // For services, Text10 is an amount bound to PrezzoVendita, not the availability box items
        // use. NUOVO relies on this when it resets the service amount.
        Text10 = importo(QStringLiteral("Text10"), QStringLiteral("Importo Servizio"),
                         QStringLiteral("PrezzoVendita"), true, fAcquistoVendita);
    }
    lPrincipale->addStretch();

    // "Dettaglio": the additional description and the two code grids.
    auto* dettaglio = new QWidget(SSTab2);
    auto* lDettaglio = new QVBoxLayout(dettaglio);
    lDettaglio->addWidget(new QLabel(QStringLiteral("Descrizione aggiuntiva"), dettaglio));
    Text15->setParent(dettaglio);
    lDettaglio->addWidget(Text15);
    auto* righe = new QHBoxLayout;
    auto* gEquivalenti = new QGroupBox(QStringLiteral("Articoli equivalenti"), dettaglio);
    // Each group box needs a layout of its own, because CodiciArticolo adds its grid through
    // contenitore->layout().
    new QVBoxLayout(gEquivalenti);
    auto* gBarcode = new QGroupBox(QStringLiteral("Articoli BarCode"), dettaglio);
    new QVBoxLayout(gBarcode);
    righe->addWidget(gEquivalenti);
    righe->addWidget(gBarcode);
    lDettaglio->addLayout(righe, 1);
    SSTab2->addTab(dettaglio, QStringLiteral("Dettaglio"));
    // Grid 1 holds equivalent codes and grid 2 holds barcodes; the number picks the table, the
    // column and the messages in CodiciArticolo.
    equivalenti = new CodiciArticolo(this, 1, gEquivalenti);
    barcode = new CodiciArticolo(this, 2, gBarcode);
    // The grids and data sources are also exposed under the window's own Fg1, Fg2, Adodc1 and
    // Adodc2 fields.
    Fg1 = equivalenti->griglia;
    Fg2 = barcode->griglia;
    Adodc1 = equivalenti->dati;
    Adodc2 = barcode->dati;

    connect(Command1, &QPushButton::clicked, this, [this] {
        // Each "..." button opens a search list over the table. The chosen row's value in the
        // named column goes into the code box, whose textChanged then looks up the description.
        ricerca(Command1, QStringLiteral("Command1_Click"),
                QStringLiteral("SELECT CodUnMis,Descrizione FROM MAG_UnitaMisura ORDER BY CodUnMis"),
                QStringLiteral("CodUnMisura,Descrizione"), QStringLiteral("Unità di misura"), Text3,
                QStringLiteral("CodUnMisura"));
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        ricerca(Command2, QStringLiteral("Command2_Click"),
                QStringLiteral("SELECT CodIva,Descrizione FROM TAB_IVA ORDER BY CodIVA"),
                QStringLiteral("CodiceIVA,Descrizione"), QStringLiteral("Aliquote IVA"), Text5,
                QStringLiteral("CodiceIVA"));
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        ricerca(Command3, QStringLiteral("Command3_Click"),
                QStringLiteral(
                    "SELECT CodCatMerc,Descrizione FROM Mag_CategorieMerceologiche ORDER BY CodCatMerc"),
                QStringLiteral("CodCategoriaMerc,Descrizione"), QStringLiteral("Categorie merceologiche"),
                Text7, QStringLiteral("CodCategoriaMerc"));
    });

    if (articolo()) {
        connect(Command5, &QPushButton::clicked, this, [this] {
            ricerca(Command5, QStringLiteral("Command5_Click"),
                    QStringLiteral("SELECT CodClasse,Descrizione FROM MAG_ClasseArticoli ORDER BY CodClasse"),
                    QStringLiteral("CodClasse,Descrizione"), QStringLiteral("Classi articolo"), Text24,
                    QStringLiteral("CodClasse"));
        });
        connect(Command6, &QPushButton::clicked, this, [this] {
            ricerca(Command6, QStringLiteral("Command6_Click"),
                    QStringLiteral("SELECT CodFamiglia,Descrizione FROM MAG_Famiglie ORDER BY CodFamiglia"),
                    QStringLiteral("CodFamiglia,Descrizione"), QStringLiteral("Famiglie articolo"), Text26,
                    QStringLiteral("CodFamiglia"));
        });
        connect(Command7, &QPushButton::clicked, this, [this] {
            ricerca(Command7, QStringLiteral("Command7_Click"),
                    QStringLiteral("SELECT CodNatura,Descrizione FROM MAG_NaturaArticoli ORDER BY CodNatura"),
                    QStringLiteral("CodNatura,Descrizione"), QStringLiteral("Nature articolo"), Text28,
                    QStringLiteral("CodNatura"));
        });
        connect(Command8, &QPushButton::clicked, this, [this] {
            ricerca(Command8, QStringLiteral("Command8_Click"),
                    QStringLiteral("SELECT CodUnMis,Descrizione FROM MAG_UnitaMisura ORDER BY CodUnMis"),
                    QStringLiteral("CodUnMisura,Descrizione"), QStringLiteral("Unità di misura"), Text30,
                    QStringLiteral("CodUnMisura"));
        });

        // Barcodes are as long as item codes at most, read anew for every edit.
        barcode->lunghezzaMassima = [this] {
            return form()
                .GetTesto(QStringLiteral("SELECT LUNCODICEARTICOLO FROM TAB_ParametriAzienda"),
                          QStringLiteral("LUNCODICEARTICOLO"))
                .trimmed()
                .toInt();
        };

        // Any label explains the conversion factor.
        for (QLabel* l : findChildren<QLabel*>())
            l->installEventFilter(this);

        // Form_Load: the code length of the company.
        ErroreTrappola::esegui(nome(), QStringLiteral("Form_Load"), [this] {
            bool numero = false;
            const int n = form()
                              .GetTesto(QStringLiteral("SELECT LUNCODICEARTICOLO FROM TAB_ParametriAzienda"),
                                        QStringLiteral("LUNCODICEARTICOLO"))
                              .trimmed()
                              .toInt(&numero);
            if (!numero || n <= 0)
                throw ErroreApplicazione(13, QStringLiteral("Type mismatch"));
            Caselle::limitaTesto(Text1, n);
        });
    }
}

// Description boxes are read-only and skipped by Tab focus; only lookups fill them.
QLineEdit* FinestraArticolo::descrizione(const char* nome, QWidget* genitore) {
    auto* c = new QLineEdit(genitore);
    c->setObjectName(QString::fromLatin1(nome));
    c->setReadOnly(true);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

// The narrow "..." button starts disabled like the other input controls.
QPushButton* FinestraArticolo::pulsante(const char* nome, QWidget* genitore) {
    auto* b = new QPushButton(QStringLiteral("..."), genitore);
    b->setObjectName(QString::fromLatin1(nome));
    b->setMaximumWidth(30);
    b->setEnabled(false);
    segnaCampoInput(b);
    return b;
}

QLineEdit* FinestraArticolo::importo(const QString& nome, const QString& etichetta, const QString& colonna,
                                     bool nulloZero, QFormLayout* modulo) {
    // The box is created without a column name; its column is bound right below with a
    // number-aware reader and writer.
    QLineEdit* c = casella(nome, etichetta, QString(), 50, Ruolo::Dato, modulo);
    m_importi << c;
    lega(
        colonna,
        [c, nulloZero](const QVariant& v) {
            QLocale l;
            l.setNumberOptions(QLocale::OmitGroupSeparator);
            // A null value shows "0" or an empty box according to nulloZero. Any other value shows
            // four decimals with no grouping, for example 12.5 becomes "12,5000" under a comma
            // locale.
            c->setText(vuoto(v) ? (nulloZero ? QStringLiteral("0") : QString())
                                : l.toString(v.toDouble(), 'f', 4));
        },
        [c] { return numeroDaTesto(c->text()); });
    // Each finished edit reformats the amount with the company's number of decimals.
    connect(c, &QLineEdit::editingFinished, this,
            [this, c, nome] { validaImporto(c, nome + QStringLiteral("_Validate")); });
    return c;
}

QLineEdit* FinestraArticolo::codiceScelto(const QString& nomeCasella, const QString& etichetta,
                                          const QString& colonna, QLineEdit* descrizione,
                                          QPushButton* pulsante, const QString& sqlDescrizione,
                                          const QString& colonnaDescrizione, QFormLayout* modulo) {
    // The code box shares the description's parent widget and, like it, is read-only. Values reach
    // it only from the search button or a record load.
    auto* c = new QLineEdit(descrizione->parentWidget());
    c->setObjectName(nomeCasella);
    c->setReadOnly(true);
    c->setEnabled(false);
    segnaCampoInput(c);
    // The event filter and m_codiciScelti give the box its Backspace clearing and, where mapped,
    // its F4 shortcut.
    c->installEventFilter(this);
    m_codiciScelti << c;
    auto* riga = new QHBoxLayout;
    riga->addWidget(c);
    riga->addWidget(pulsante);
    riga->addWidget(descrizione, 1);
    modulo->addRow(etichetta, riga);
    // Every text change runs the description query with the code as :c. An empty code clears the
    // description without a query.
    connect(c, &QLineEdit::textChanged, this, [=, this](const QString& testo) {
        ErroreTrappola::esegui(nome(), c->objectName() + QStringLiteral("_Change"), [&] {
            descrizione->setText(testo.isEmpty() ? QString()
                                                 : form().GetTesto(sqlDescrizione, colonnaDescrizione,
                                                                   {{QStringLiteral("c"), testo}}));
        });
    });
    // A code never picked is stored as the empty text.
    lega(
        colonna, [c](const QVariant& v) { c->setText(v.toString()); }, [c] { return QVariant(c->text()); });
    return c;
}

// The button argument is not used. The search list is built over sql with the given column names
// and writes the chosen row's colonna into destinazione.
void FinestraArticolo::ricerca(QPushButton*, const QString& procedura, const QString& sql,
                               const QString& colonne, const QString& caption, QLineEdit* destinazione,
                               const QString& colonna) {
    ErroreTrappola::esegui(nome(), procedura, [&] {
        Browser b(this);
        b.TABFormSQL = sql;
        b.TABColsFormName = colonne;
        b.LoadTable(caption, destinazione, colonna);
    });
}

// Read from the company parameters on every call. A non-zero Decimali4ValUnit gives four decimals;
// zero or null gives two.
QString FinestraArticolo::formatoImporto() {
    const QVariant d4 = form().GetValore(QStringLiteral("SELECT Decimali4ValUnit FROM TAB_ParametriAzienda"),
                                         QStringLiteral("Decimali4ValUnit"));
    return !vuoto(d4) && d4.toInt() != 0 ? QStringLiteral("€ 0#.0000") : QStringLiteral("€ 0#.00");
}

void FinestraArticolo::validaImporto(QLineEdit* c, const QString& procedura) {
    ErroreTrappola::esegui(nome(), procedura, [&] {
        // Disabled boxes, that is boxes outside editing, are left as they are.
        if (!c->isEnabled())
            return;
        // Text that is no number is 0; a number too large to store is refused.
        const Caselle::NumeroDigitato n = Caselle::numeroDigitato(c, windowTitle());
        // Refused text stays as typed. Otherwise the value is formatted, and text that yields no
        // number becomes 0 in the company's format.
        if (!n.rifiutato)
            c->setText(FlexGrid::formattaNumero(n.valore.value_or(0.0), formatoImporto()));
    });
}

// Reformats every amount box, plus the last purchase and sale prices for items. Boxes whose text
// is not a number, such as empty ones, are left alone.
void FinestraArticolo::formattaImporti() {
    const QString formato = formatoImporto();
    QList<QLineEdit*> caselle = m_importi;
    if (articolo())
        caselle << Text11 << Text12;
    for (QLineEdit* c : std::as_const(caselle)) {
        const auto n = FlexGrid::numero(c->text());
        if (n)
            c->setText(FlexGrid::formattaNumero(*n, formato));
    }
}

void FinestraArticolo::riepilogo() {
    // Every summary query takes the item code as :k.
    const Parametri k{{QStringLiteral("k"), ID.toString()}};
    const auto valore = [&](const QString& sql, const QString& campo) {
        return form().GetValore(sql, campo, k);
    };
    // Document causal codes that count as purchases, and on the next line as sales, for the latest
    // price, date and supplier.
    const QString acquisti = QStringLiteral("h.CodCausale IN ('ACQ','CAR','CPF')");
    const QString vendite = QStringLiteral("h.CodCausale IN ('VEND','SCON')");
    // Column %1 of the item's latest movement whose head meets %2 (joined with %3): newest date
    // first and, on one date, the highest IDMovMag, read by the index on the item's rows whatever
    // their number.
    const auto ultimo = [](const QString& valore, const QString& condizione, const QString& unione) {
        return Disponibilita::ultimaRiga(valore, QStringLiteral(":k"), condizione, unione);
    };

    const double disponibile = Disponibilita::articolo(form(), ID.toString()).disponibile();
    Text10->setText(testoNumero(disponibile));
    QPalette p = Text10->palette();
    // Negative availability shows red and zero or more shows green, overriding the green set when
    // the box was made.
    p.setColor(QPalette::Text, disponibile < 0 ? QColor(255, 0, 0) : QColor(0, 192, 0));
    Text10->setPalette(p);

    // Unit value of the latest movement; none when its quantity is 0.
    const auto prezzo = [&](const QString& causali) {
        const QVariant v =
            valore(ultimo(QStringLiteral("CASE WHEN m.Qta <> 0 THEN m.ImpRiga * 1.0 / m.Qta END"), causali,
                          QString()),
                   QStringLiteral("V"));
        return vuoto(v) ? QString() : testoNumero(v.toDouble());
    };
    const auto data = [&](const QString& causali) {
        const QVariant v =
            valore(ultimo(QStringLiteral("h.DataDoc"), causali, QString()), QStringLiteral("V"));
        if (vuoto(v))
            return QString();
        // The document date may arrive as a date or a date-time, and both are shown as
        // day/month/year.
        const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    };
    Text11->setText(prezzo(acquisti));
    Text12->setText(prezzo(vendite));
    Text13->setText(data(acquisti));
    Text14->setText(data(vendite));
    // Name of the latest supplier of the item, or empty text when there is none.
    Text16->setText(form().GetTesto(
        Disponibilita::ultimoFornitore(QStringLiteral("a.RagioneSociale"), QStringLiteral(":k")),
        QStringLiteral("V"), k));
    // Quantities still to deliver to customers and still to receive from suppliers.
    const Disponibilita::Ordinato ordinato = Disponibilita::ordiniAperti(form(), ID.toString());
    Text17->setText(testoNumero(ordinato.daConsegnare));
    Text18->setText(testoNumero(ordinato.daRicevere));
}

void FinestraArticolo::caricaGriglie() {
    equivalenti->carica();
    barcode->carica();
}

void FinestraArticolo::bloccaGriglie(bool bloccate) {
    equivalenti->blocca(bloccate);
    barcode->blocca(bloccate);
}

void FinestraArticolo::LOADxLettura(RecordsetPtr RS) {
    // The base class loads the record into the boxes first, so ID and the box texts are current
    // before the summary and grids are filled.
    FinestraTabella::LOADxLettura(RS);
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [this] {
        // The key cannot be changed once a record is shown.
        if (Text1)
            Text1->setEnabled(false);
        if (articolo())
            riepilogo();
        formattaImporti();
        caricaGriglie();
        // The grids stay editable only when the window is already in edit.
        bloccaGriglie(!inModifica());
    });
}

void FinestraArticolo::SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2) {
    // The rows go under the code saved, together with the record.
    const QString codice = rs1->Eof() ? Text1->text() : rs1->Field(ColCodArt).toString();
    equivalenti->scrivi(codice);
    barcode->scrivi(codice);
    // The code rows are written before the record itself.
    FinestraTabella::SalvaDati(rs1, rs2);
}

void FinestraArticolo::NUOVO() {
    FinestraTabella::NUOVO();
    ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [this] {
        Text15->clear();
        // For services the second amount reset is Text10, the service amount.
        for (QLineEdit* c : {Text9, articolo() ? Text23 : Text10, Text19})
            c->setText(QStringLiteral("00,00 €"));
        // The grids reload for the window's current ID and are unlocked for input.
        caricaGriglie();
        bloccaGriglie(false);
    });
}

void FinestraArticolo::FormatGRID() {
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [this] {
        equivalenti->formatta();
        barcode->formatta();
    });
}

// Gathers one line per failed rule and hands them all to verificaMotivi.
bool FinestraArticolo::CheckCAMPI() {
    QString motivi = seVuota(Text1, QStringLiteral("Necessario il Codice identificativo"));
    // An apostrophe in the code stops the check at once, with only this message, and skips the
    // rules below.
    if (Text1->text().contains(QLatin1Char('\'')))
        return verificaMotivi(
            QStringLiteral("Il Codice identificativo non può contenere il carattere '\r\n"));
    motivi += motivoCodiceRiservato(Text1->text());
    motivi += seVuota(Text2, QStringLiteral("Necessaria la Descrizione"));
    if (!articolo())
        motivi += seVuota(Text5, QStringLiteral("Necessario il Codice IVA"));
    // When a sales unit is chosen, the factor must be present and not the text "0".
    if (articolo() && !Text30->text().isEmpty() &&
        (Text32->text().isEmpty() || Text32->text() == QLatin1String("0")))
        motivi += QStringLiteral("Necessario Fattore di Conversione diverso da 0\r\n");
    // Only a new code is checked against the table, so an existing record saves under its own
    // code.
    if (nuovoCodice() && !Text1->text().isEmpty() &&
        !form()
             .GetTesto(QStringLiteral("SELECT CodArt FROM MAG_AnagArticoli WHERE CodArt = :k"), ColCodArt,
                       {{QStringLiteral("k"), Text1->text()}})
             .isEmpty())
        motivi += QStringLiteral("Il codice articolo è già presente in anagrafica\r\n");
    motivi += equivalenti->motiviVuoti();
    motivi += barcode->motiviVuoti();
    return verificaMotivi(motivi);
}

bool FinestraArticolo::CheckBeforeDELETE() {
    // An item cannot be deleted while any of the four row tables refers to it; a service only
    // while stock rows do.
    if (articolo())
        return nessunRiferimento(
            {QStringLiteral("MAG_Rows.CodArt"), QStringLiteral("VEN_Rows.CodArt"),
             QStringLiteral("ACQ_Rows.CodArt"), QStringLiteral("TAB_ListiniRows.CodArt")},
            QStringLiteral("Non è possibile eliminare l'articolo:"),
            QStringLiteral("Risulta essere movimentato nel magazzino oppure utilizzato nei listini"));
    return nessunRiferimento({QStringLiteral("MAG_Rows.CodArt")},
                             QStringLiteral("Non è possibile eliminare l'articolo:"),
                             QStringLiteral("Risulta essere movimentato nel magazzino"));
}

void FinestraArticolo::eliminaRecord() {
    // The delete and the stock-row check run as one statement, so an item moved in stock is never
    // removed. :Mossi carries the same ID.
    const int tolti = form().EseguiQuery(
        QStringLiteral("DELETE FROM MAG_AnagArticoli WHERE CodArt = :ID AND NOT EXISTS (SELECT 1 FROM MAG_Rows "
                       "WHERE MAG_Rows.CodArt = :Mossi)"),
        {{QStringLiteral("ID"), ID}, {QStringLiteral("Mossi"), ID}});
    // Nothing deleted: the check again, which now shows why (nothing when the item had gone).
    if (tolti == 0)
        CheckBeforeDELETE();
}

void FinestraArticolo::ActiveBar21_ToolClick(Strumento* Tool) {
    // Services use the base toolbar handling with no wait cursor.
    if (!articolo()) {
        FinestraTabella::ActiveBar21_ToolClick(Tool);
        return;
    }
    // The hourglass while the tool runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The scope guard restores the cursor on every exit, including an early return or an exception
    // from the tool.
    const auto ripristina = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (Tool->Name() == QLatin1String("Listini"))
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"), [this] { Listini(); });
    else
        FinestraTabella::ActiveBar21_ToolClick(Tool);
}

void FinestraArticolo::Listini() {
    // The price list changed most recently (lists never changed last).
    const QString codice = form().GetTesto(
        QStringLiteral(
            "SELECT CodListino FROM TAB_Listini ORDER BY CASE WHEN UltVariazione IS NULL THEN 1 ELSE 0 "
            "END, UltVariazione DESC LIMIT 1"),
        QStringLiteral("CodListino"));
    auto* w = qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(QStringLiteral("Listini")));
    // Nothing happens when the registry has no window named Listini of this kind.
    if (!w)
        return;
    // Opens that window in edit mode on the chosen list. With no lists at all, the code is empty.
    form().RSxModifica(w, QStringLiteral("SELECT * FROM TAB_Listini WHERE CodListino = :ID"),
                       {{QStringLiteral("ID"), codice}}, codice);
}

void FinestraArticolo::apriSpecifiche(QLineEdit* casella) {
    QWidget* w = RegistroFinestre::finestra(QStringLiteral("SpecificheArticolo"));
    if (!w)
        return;
    w->show();
    w->raise();
    // A box with no entry in m_schedeF4, or Text26 with -1, leaves the tab as it is.
    const int scheda = m_schedeF4.value(casella, -1);
    if (auto* tab = w->findChild<QTabWidget*>(QStringLiteral("SSTab1")); tab && scheda >= 0)
        tab->setCurrentIndex(scheda);
}

void FinestraArticolo::Modifica() {
    // Unlocks the grids after the base class has put the window into edit.
    FinestraTabella::Modifica();
    bloccaGriglie(false);
}

void FinestraArticolo::Salva() {
    FinestraTabella::Salva();
    // The grids lock only when saving actually left edit mode, so a failed save keeps them
    // editable.
    if (!inModifica())
        bloccaGriglie(true);
}

void FinestraArticolo::Annulla() {
    FinestraTabella::Annulla();
    // As in Salva, the grids lock only when the window has really left edit mode.
    if (!inModifica())
        bloccaGriglie(true);
}

// Drops the unsaved row changes in both grids.
void FinestraArticolo::scartaModificheRighe() {
    equivalenti->scarta();
    barcode->scarta();
}

void FinestraArticolo::statoIniziale() {
    FinestraTabella::statoIniziale();
    Text15->clear();
    // The base class reset leaves the additional description in place, so it is cleared here, and
    // the grids are locked.
    bloccaGriglie(true);
}

bool FinestraArticolo::eventFilter(QObject* o, QEvent* e) {
    // A press on any filtered label shows the conversion-factor note and is consumed, so the label
    // sees no click.
    if (e->type() == QEvent::MouseButtonPress && qobject_cast<QLabel*>(o)) {
        Messaggi::avviso(
            QStringLiteral("Il Fattore di conversione deve essere calcolato dividendo 1 Unità di misura "
                           "base per la Quantità equivalente in Unità di misura vendite"),
            QStringLiteral("Informazione sul Fattore di conversione"), Messaggi::Tipo::Avviso);
        return true;
    }
    auto* casella = qobject_cast<QLineEdit*>(o);
    // Keys are handled only for picked-code boxes. Backspace clears such a box even though it is
    // read-only.
    if (e->type() == QEvent::KeyPress && casella && m_codiciScelti.contains(casella)) {
        const int tasto = static_cast<QKeyEvent*>(e)->key();
        if (tasto == Qt::Key_Backspace) {
            casella->clear();
            return true;
        }
        // F4 acts only on an enabled box that has an entry in m_schedeF4, and the key is then
        // consumed.
        if (tasto == Qt::Key_F4 && m_schedeF4.contains(casella) && casella->isEnabled()) {
            ErroreTrappola::esegui(nome(), casella->objectName() + QStringLiteral("_KeyDown"),
                                   [&] { apriSpecifiche(casella); });
            return true;
        }
    }
    // All other events go to the base class filter.
    return FinestraTabella::eventFilter(o, e);
}
