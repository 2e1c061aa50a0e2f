/*
 * Runs the price-list window: a head row edited through bound fields inherited from
 * FinestraCodici, plus a grid of item and service rows whose changes stay pending in Adodc1.
 * Loading a list fills the fields, derives the kind's meaning, loads the rows for the code and
 * locks the grid; "Nuovo", "Modifica" and "Annulla" unlock or relock it, and "Salva" ends any cell
 * edit, checks the rows, then writes rows and head together. Grid events handle kind changes, item
 * lookups by code or description, duplicate items and numeric checks. Every handler runs inside
 * ErroreTrappola::esegui under its own name, except the key-translation slot.
 */
#include "Listini.h"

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
#include "Report.h"
#include "RigheGriglia.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Caption of every notice this window shows.
const QString Titolo = QStringLiteral("Listini");

// Column keys of the rows grid, in the order caricaRighe names them; colonna turns each into an
// index.
const QString ColTipo = QStringLiteral("Tipo");
const QString ColArticolo = QStringLiteral("Articolo");
const QString ColDescrizione = QStringLiteral("Descrizione");
const QString ColImporto = QStringLiteral("Importo");
const QString ColSconto1 = QStringLiteral("Sconto1 %");
const QString ColSconto2 = QStringLiteral("Sconto2 %");
const QString ColCodListino = QStringLiteral("CodListino");

// The item lookup: its columns and their keys.
const QString SelezioneArticoli = QStringLiteral(
    "SELECT CodArt, Descrizione, CodUnMisBase,CodIVA,Lotto,NoMovMag,CodCategoria FROM MAG_AnagArticoli ");
// Column keys for the lookup grid, one per selected field of SelezioneArticoli and in the same
// order.
const QString ColonneArticoli =
    QStringLiteral("Codice,Descrizione,UnMis,CodIVA,Lotti,NoMovMag,CodCatMerceologica");
// Items and services still in production (a NULL mark is not out of production).
const QString InProduzione = QStringLiteral("COALESCE(FuoriProduzione,0) <> 1");

// Head table, code of up to 4 characters, and the four columns that block a delete while any of
// them holds the code.
const FinestraCodici::Definizione Def{
    .finestra = QStringLiteral("Listini"),
    .caption = QStringLiteral("Listini"),
    .titolo = Titolo,
    .tabella = QStringLiteral("TAB_Listini"),
    .chiave = QStringLiteral("CodListino"),
    .altreColonne = QStringLiteral(",TipoListino,ConIVA,ListinoBloccato,UltVariazione"),
    .etichettaCodice = QStringLiteral("Codice"),
    .lunghezzaCodice = 4,
    .motivoDuplicato = QStringLiteral("Il Codice Listino inserito esiste già."),
    .riferimenti = {QStringLiteral("VEN_Head.CodListino"), QStringLiteral("ACQ_Head.CodListino"),
                    QStringLiteral("TAB_AnagClienti.CodListino"),
                    QStringLiteral("TAB_AnagFornitori.CodListino")},
    .intestazioneRifiuto = QStringLiteral("Non è possibile eliminare il Listino:"),
    .testoRifiuto =
        QStringLiteral("Risulta essere utilizzato nel ciclo attivo o passivo oppure associato in anagrafica"),
    .guida = FinestraTabella::Guida::Si,
};

// Draws a 16x16 transparent icon: a rounded square inset by one pixel (14x14, corner radius 3) in
// `colore`, with `lettera` centred in white.
QPixmap immagine(const QColor& colore, const QString& lettera) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(colore);
    g.setPen(Qt::NoPen);
    g.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, lettera);
    return p;
}

// True when FlexGrid::numero can read the text as a number; callers use it for price and
// discounts.
bool numerico(const QString& testo) {
    return FlexGrid::numero(testo).has_value();
}

} // namespace

// Builds the window on the shared code-table layout, then adds the kind, date, options and rows
// below the fields; "A" marks item rows and "S" service rows.
Listini::Listini(QN7Form& form, QWidget* parent) : FinestraCodici(form, Def, parent) {
    resize(820, 600);
    Image1 = immagine(QColor(0x2e, 0x6d, 0xb4), QStringLiteral("A"));
    Image2 = immagine(QColor(0x3a, 0x9a, 0x4a), QStringLiteral("S"));

    // The kind of list and, beside it, what it means.
    auto* rigaTipo = new QWidget(this);
    auto* lTipo = new QHBoxLayout(rigaTipo);
    lTipo->setContentsMargins(0, 0, 0, 0);
    Combo1 = new QComboBox(rigaTipo);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->addItems({QStringLiteral("1"), QStringLiteral("2")}); // formatFields
    Combo1->setCurrentIndex(-1);
    Combo1->setEnabled(false);
    segnaCampoInput(Combo1);
    Text4 = new QLineEdit(rigaTipo);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setEnabled(false);
    lTipo->addWidget(Combo1);
    lTipo->addWidget(Text4, 1);
    moduloCampi->addRow(QStringLiteral("Tipo Listino"), rigaTipo);
    // Write: only "1" or "2" are stored as numbers; with "3" or an empty box the invalid QVariant
    // leaves TipoListino unchanged.
    lega(
        QStringLiteral("TipoListino"),
        [this](const QVariant& v) { Combo1->setEditText(v.isNull() ? QString() : v.toString()); },
        [this] {
            // An emptied kind leaves the stored one as it is.
            const QString t = Combo1->currentText();
            return t == QLatin1String("1") || t == QLatin1String("2") ? QVariant(t.toInt()) : QVariant();
        });

    // The box is never enabled; the date is stamped by the writer, not typed.
    Text5 = new QLineEdit(this);
    Text5->setObjectName(QStringLiteral("Text5"));
    Text5->setEnabled(false);
    moduloCampi->addRow(QStringLiteral("Ultima Variazione"), Text5);
    lega(
        QStringLiteral("UltVariazione"),
        [this](const QVariant& v) {
            // Example: a stored date of 3 March 2024 shows as "03/03/2024"; NULL shows an empty
            // box.
            Text5->setText(v.isNull() ? QString() : v.toDate().toString("dd/MM/yyyy"));
        },
        [] { return QVariant(QDate::currentDate()); });

    // The options; a new list keeps the ticks of the list shown before.
    auto* opzioni = new QGroupBox(QStringLiteral("Opzioni"), this);
    // Both options are bound through lega, not spunta: NULL or 0 reads unticked, any other value
    // ticked, and saving stores 1 or 0.
    auto* lOpzioni = new QHBoxLayout(opzioni);
    Check1 = new QCheckBox(QStringLiteral("Listino Ivato"), opzioni);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check2 = new QCheckBox(QStringLiteral("Listino bloccato"), opzioni);
    Check2->setObjectName(QStringLiteral("Check2"));
    for (QCheckBox* c : {Check1, Check2}) {
        c->setEnabled(false);
        segnaCampoInput(c);
        lOpzioni->addWidget(c);
    }
    lOpzioni->addStretch();
    moduloCampi->addRow(opzioni);
    lega(
        QStringLiteral("ConIVA"),
        [this](const QVariant& v) { Check1->setChecked(!v.isNull() && v.toInt() != 0); },
        [this] { return QVariant(Check1->isChecked() ? 1 : 0); });
    lega(
        QStringLiteral("ListinoBloccato"),
        [this](const QVariant& v) { Check2->setChecked(!v.isNull() && v.toInt() != 0); },
        [this] { return QVariant(Check2->isChecked() ? 1 : 0); });

    // The rows.
    const GrigliaRighe righe = aggiungiGrigliaRighe(QStringLiteral("Dettaglio Articoli"),
                                                    QStringLiteral("Tasto Destro per il Menù Rapido"));
    // The frame, grid and data control are kept as members so events and the save can reach them.
    Frame1 = righe.frame;
    Fg1 = righe.griglia;
    Adodc1 = righe.dati;

    // The grid's quick menu dispatches by tool name; any name other than "Aggiungi" or "Elimina"
    // does nothing.
    ActiveBar22 = RigheGriglia::creaMenuRapido(this, Fg1, QStringLiteral("ActiveBar22"), true);
    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* t) {
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar22_ToolClick"), [&] {
            if (t->Name() == QLatin1String("Aggiungi"))
                aggiungiRiga();
            else if (t->Name() == QLatin1String("Elimina"))
                eliminaRiga();
        });
    });

    // BeforeEdit, KeyPressEdit, ValidateEdit and KeyDown use direct connections because their
    // handlers change reference arguments (length limit, key, Cancel, key code) that the grid
    // reads as soon as the signal returns.
    connect(
        Fg1, &FlexGrid::BeforeEdit, this,
        [this](int, int Col, bool&) {
            // Only the description is capped, at 50 characters; other columns keep the grid's
            // limit.
            ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_BeforeEdit"), [&] {
                if (Col == colonna(ColDescrizione))
                    Fg1->setEditMaxLength(50);
            });
        },
        Qt::DirectConnection);
    connect(
        Fg1, &FlexGrid::KeyPressEdit, this,
        [this](int, int Col, int& KeyAscii) {
            // Outside the description a typed '.' becomes ',', so prices and discounts are always
            // typed with a comma.
            if (KeyAscii == '.' && Col != colonna(ColDescrizione))
                KeyAscii = ',';
        },
        Qt::DirectConnection);
    connect(
        Fg1, &FlexGrid::ValidateEdit, this,
        [this](int Row, int Col, bool& Cancel) {
            ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_ValidateEdit"),
                                   [&] { Fg1_ValidateEdit(Row, Col, Cancel); });
        },
        Qt::DirectConnection);
    connect(Fg1, &FlexGrid::AfterEdit, this, [this](int Row, int Col) {
        ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_AfterEdit"), [&] { Fg1_AfterEdit(Row, Col); });
    });
    connect(Fg1, &FlexGrid::CellButtonClick, this, [this](int Row, int Col) {
        ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_CellButtonClick"),
                               [&] { Fg1_CellButtonClick(Row, Col); });
    });
    connect(
        Fg1, &FlexGrid::KeyDown, this,
        [this](int& KeyCode, int) {
            ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_KeyDown"), [&] { Fg1_KeyDown(KeyCode); });
        },
        Qt::DirectConnection);

    // Choosing a kind from the list shows its meaning at once; editingFinished covers text typed
    // into the box.
    connect(Combo1, &QComboBox::activated, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Combo1_Click"), [this] { Combo1_Click(); });
    });
    connect(Combo1->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Combo1_Validate"), [this] { Combo1_Validate(); });
    });

    // Form_Load: the list shown can be printed.
    ActiveBar21->Tools(6).setEnabled(true);
}

// Index of a grid column by key; callers treat a negative result as a missing column.
int Listini::colonna(const QString& chiave) const {
    return Fg1->ColIndex(chiave);
}

// ---- fields ----

void Listini::Combo1_Click() {
    // Example: "1" shows "Cliente", "2" shows "Fornitore", while "3" clears both the meaning and
    // the box.
    const QString t = Combo1->currentText();
    if (t == QLatin1String("1")) {
        Text4->setText(QStringLiteral("Cliente"));
    } else if (t == QLatin1String("2")) {
        Text4->setText(QStringLiteral("Fornitore"));
    } else {
        Text4->clear();
        Combo1->setCurrentIndex(-1);
        Combo1->setEditText(QString());
    }
}

// Validation only runs the click logic when there is text, so an emptied box just clears the
// meaning.
void Listini::Combo1_Validate() {
    // An emptied kind shows no meaning; a kind other than 1 or 2 is dropped.
    if (Combo1->currentText().isEmpty())
        Text4->clear();
    else
        Combo1_Click();
}

// ---- grid ----

void Listini::caricaRighe(const QString& codice) {
    // QN7Tab reads these three properties by name during LoadFormTable, so they must be set before
    // the call.
    TABFormSQL =
        QStringLiteral("SELECT TipoRiga,CodArt,Descrizione,Importo,PercSconto1,PercSconto2,CodListino "
                       "FROM TAB_ListiniRows WHERE CodListino = :ID");
    // Same order as the SELECT list, so each field lands under its key.
    TABColsFormName = QStringLiteral("Tipo,Articolo,Descrizione,Importo,Sconto1 %,Sconto2 %,CodListino");
    // The code is bound as :ID, never pasted into the query.
    TABFormParametri = {{QStringLiteral("ID"), codice}};
    objTab().LoadFormTable(this, false);
}

void Listini::bloccaRighe(bool bloccata) {
    RigheGriglia::blocca(Fg1, bloccata);
}

// Rerun after each load, added or removed row and kind change, because the pictures follow each
// row's current kind.
void Listini::FormatGRID() {
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [this] {
        const int cod = colonna(ColCodListino);
        if (cod >= 0)
            Fg1->setColHidden(cod, true);
        const int art = colonna(ColArticolo);
        if (art >= 0)
            Fg1->setColComboList(art, QStringLiteral("..."));
        const int tipo = colonna(ColTipo);
        if (tipo < 0)
            return;
        // Rows start at 1; row 0 is the header. A kind other than "1" or "2" keeps whatever
        // picture the cell had.
        Fg1->setColComboList(tipo, QStringLiteral("#1;Articolo|#2;Servizio"));
        Fg1->setCol(tipo);
        for (int r = 1; r < Fg1->Rows(); ++r) {
            const QString k = Fg1->TextMatrix(r, tipo);
            if (k == QLatin1String("1"))
                Fg1->setCellPicture(r, tipo, Image1);
            else if (k == QLatin1String("2"))
                Fg1->setCellPicture(r, tipo, Image2);
        }
    });
}

// Example: with no current data row, or a kind cell holding "3" or nothing, the result is 0, and
// lookups skip the row.
int Listini::tipoRiga() const {
    const int r = Fg1->Row();
    if (r < 1 || r >= Fg1->Rows())
        return 0;
    const QString k = Fg1->TextMatrix(r, colonna(ColTipo));
    return k == QLatin1String("1") ? 1 : k == QLatin1String("2") ? 2 : 0;
}

// The guard requires an editable grid with a recordset bound, which caricaRighe supplies and
// bloccaRighe(false) unlocks.
void Listini::aggiungiRiga() {
    // Rows change only while the list is being edited.
    if (Fg1->Editable() == FlexGrid::flexEDNone || !Fg1->recordset())
        return;
    Fg1->AddItem(QString());
    const int riga = Fg1->Rows() - 1;
    Fg1->setRow(riga);
    // A new row starts as an item (kind 1).
    Fg1->setValueMatrix(riga, colonna(ColTipo), 1);
    // Price and discounts start at zero, as after a kind change, so a row given only an item
    // and a price saves.
    Fg1->setValueMatrix(riga, colonna(ColImporto), 0);
    Fg1->setValueMatrix(riga, colonna(ColSconto1), 0);
    Fg1->setValueMatrix(riga, colonna(ColSconto2), 0);
    // The row carries the list's code; quotes are stripped, so an ID of "'AB01'" becomes "AB01".
    Fg1->setTextMatrix(riga, colonna(ColCodListino), ID.toString().remove(QLatin1Char('\'')));
    // Reloads the grid table after the new row, then FormatGRID puts the kind picture on it.
    objTab().LoadFormTable(this, true);
    FormatGRID();
}

// Same guard as aggiungiRiga: rows are removed only while the list is edited.
void Listini::eliminaRiga() {
    if (Fg1->Editable() == FlexGrid::flexEDNone || !Fg1->recordset())
        return;
    // A row is removed only when there is a data row below the header and one is current.
    if (Fg1->Rows() >= 2 && Fg1->Row() >= 1)
        Fg1->RemoveItem(Fg1->Row());
    objTab().LoadFormTable(this, true);
    FormatGRID();
}

// Only the price and discount columns are checked; other columns pass untouched.
void Listini::Fg1_ValidateEdit(int Row, int Col, bool& Cancel) {
    // A price or discount is a number (or nothing, which "Salva" reports).
    if (Col != colonna(ColImporto) && Col != colonna(ColSconto1) && Col != colonna(ColSconto2))
        return;
    const QString testo = Fg1->EditText();
    if (testo.trimmed().isEmpty() || numerico(testo))
        return;
    // Cancel refuses the typed text; for example "abc" in Importo at row 3 is rejected with a
    // notice naming row 3.
    Cancel = true;
    Messaggi::avviso(
        QStringLiteral("Inserire un valore numerico nei campi Sconto1 %, Sconto2 % e Importo alla riga %1")
            .arg(Row),
        Titolo, Messaggi::Tipo::Attenzione);
}

// Only a change of kind clears the row; edits to other columns keep it.
void Listini::Fg1_AfterEdit(int Row, int Col) {
    // A new kind starts the row afresh.
    if (Col != colonna(ColTipo))
        return;
    Fg1->setTextMatrix(Row, colonna(ColDescrizione), QString());
    // A single blank marks "no item": CheckCAMPI reports it like an empty code.
    Fg1->setTextMatrix(Row, colonna(ColArticolo), QStringLiteral(" "));
    Fg1->setValueMatrix(Row, colonna(ColImporto), 0);
    Fg1->setValueMatrix(Row, colonna(ColSconto1), 0);
    Fg1->setValueMatrix(Row, colonna(ColSconto2), 0);
    FormatGRID();
}

// `p` is taken by value, so adding the kind :k does not change the caller's parameters.
void Listini::sfoglia(const QString& caption, const QString& condizione, Parametri p) {
    Browser b(this);
    // The condition is a fixed fragment of this window; every value is bound.
    b.TABFormSQL = SelezioneArticoli + QStringLiteral("WHERE TipoArticolo = :k AND ") + condizione +
                   QStringLiteral(" AND ") + InProduzione + QStringLiteral(" ORDER BY CodArt");
    b.TABColsFormName = ColonneArticoli;
    p.insert(QStringLiteral("k"), tipoRiga());
    b.TABFormParametri = p;
    // Writes the chosen "Codice" into the grid's current cell, which is why callers move to the
    // item column first.
    b.LoadTable(caption, Fg1, QStringLiteral("Codice"));
}

// Only the item column's button of a data row opens the lookup.
void Listini::Fg1_CellButtonClick(int Row, int Col) {
    const int art = colonna(ColArticolo);
    if (Col != art || Row < 1)
        return;
    Fg1->setRow(Row);
    Fg1->setCol(art);
    // A row without a kind (made in the per-item window) has no lookup.
    if (tipoRiga() == 0)
        return;
    sfoglia(QStringLiteral("Anagrafiche"), QStringLiteral("1 = 1"), {});
    const QString codice = Fg1->TextMatrix(Row, art);
    // A blank code skips the scan, so several rows with no item are not flagged as duplicates.
    bool doppio = false;
    for (int r = 1; r < Fg1->Rows() && !codice.trimmed().isEmpty(); ++r)
        if (r != Row && Fg1->TextMatrix(r, art) == codice)
            doppio = true;
    if (doppio) {
        Messaggi::avviso(QStringLiteral("L'articolo richiamato esiste già nel listino"), Titolo);
        // The duplicate is replaced by the blank marker, so "Salva" asks for a code on that row.
        Fg1->setTextMatrix(Row, art, QStringLiteral(" "));
    }
    // Reselects the row before GetArticolo, which reads the current row.
    Fg1->setRow(Row);
    GetArticolo();
}

void Listini::GetArticolo() {
    const int r = Fg1->Row();
    if (r < 1 || r >= Fg1->Rows())
        return;
    // Reads the item's description by code; when the result is invalid the cell keeps its current
    // text.
    const QVariant d = form().GetValore(
        QStringLiteral("SELECT Descrizione FROM MAG_AnagArticoli WHERE CodArt = :c"),
        QStringLiteral("Descrizione"), {{QStringLiteral("c"), Fg1->TextMatrix(r, colonna(ColArticolo))}});
    if (d.isValid())
        Fg1->setTextMatrix(r, colonna(ColDescrizione), d.toString());
}

void Listini::Fg1_KeyDown(int KeyCode) {
    const int col = Fg1->Col();
    const int r = Fg1->Row();
    // Key codes 115 and 116 act on the item and description columns, 13 on a non-empty
    // description, and 40 on the last row while editing appends a row.
    if (KeyCode == 115 && col == colonna(ColArticolo))
        apriArticolo();
    else if (KeyCode == 13 && col == colonna(ColDescrizione) && r >= 1 && !Fg1->TextMatrix(r, col).isEmpty())
        cercaPerCodice();
    else if (KeyCode == 40 && Fg1->Editable() != FlexGrid::flexEDNone && r == Fg1->Rows() - 1)
        aggiungiRiga();
    else if (KeyCode == 116 && col == colonna(ColDescrizione) && r >= 1)
        cercaPerDescrizione();
}

void Listini::apriArticolo() {
    const int k = tipoRiga();
    if (k == 0)
        return;
    // Prefix search: the cell text plus "%", case-insensitive, among items of the row's kind.
    const Parametri p{{QStringLiteral("k"), k}, {QStringLiteral("p"), Fg1->Text() + QStringLiteral("%")}};
    const QString codice =
        form().GetTesto(QStringLiteral("SELECT CodArt FROM MAG_AnagArticoli WHERE TipoArticolo = "
                                       ":k AND LOWER(CodArt) LIKE LOWER(:p) ORDER BY CodArt LIMIT 1"),
                        QStringLiteral("CodArt"), p);
    // No matching code: nothing opens.
    if (codice.isEmpty())
        return;
    // Kind 1 opens the item window, kind 2 the service window, looked up in the window registry;
    // if that window is not a FinestraRecord, nothing happens.
    auto* w = qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(
        k == 1 ? QStringLiteral("AnagraficaArticoli") : QStringLiteral("AnagraficaServizi")));
    if (!w)
        return;
    // Loads the found code into that window for editing.
    form().RSxModifica(
        w, QStringLiteral("SELECT * FROM MAG_AnagArticoli WHERE TipoArticolo = :k AND CodArt = :ID"),
        {{QStringLiteral("k"), k}, {QStringLiteral("ID"), codice}}, codice);
}

// Uses the description cell's text as a code prefix.
void Listini::cercaPerCodice() {
    const int r = Fg1->Row();
    const Parametri p{
        {QStringLiteral("p"), Fg1->TextMatrix(r, colonna(ColDescrizione)) + QStringLiteral("%")}};
    // Counting and picking read the same items: codes with that beginning, in production.
    const QString condizione = QStringLiteral("LOWER(CodArt) LIKE LOWER(:p)");
    const QString filtro = condizione + QStringLiteral(" AND ") + InProduzione;
    const int n =
        form()
            .GetValore(QStringLiteral("SELECT COUNT(CodArt) AS NumArticoli FROM MAG_AnagArticoli WHERE ") +
                           filtro,
                       QStringLiteral("NumArticoli"), p)
            .toInt();
    const int art = colonna(ColArticolo);
    // With 0 or 1 match the first code by CodArt goes straight into the cell; with 2 or more the
    // lookup opens, and only for rows with a kind.
    if (n < 2) {
        Fg1->setTextMatrix(r, art,
                           form().GetTesto(QStringLiteral("SELECT CodArt FROM MAG_AnagArticoli WHERE ") +
                                               filtro + QStringLiteral(" ORDER BY CodArt LIMIT 1"),
                                           QStringLiteral("CodArt"), p));
        // Moved to the item column after writing, so the cursor lands on the code just set.
        Fg1->setCol(art);
    } else {
        Fg1->setCol(art);
        if (tipoRiga() != 0)
            sfoglia(QStringLiteral("Anagrafica articoli"), condizione, p);
    }
    Fg1->setRow(r);
    GetArticolo();
}

// Searches by the description's beginning; unlike cercaPerCodice it always opens the lookup, when
// the row has a kind.
void Listini::cercaPerDescrizione() {
    const int r = Fg1->Row();
    const Parametri p{
        {QStringLiteral("p"), Fg1->TextMatrix(r, colonna(ColDescrizione)) + QStringLiteral("%")}};
    Fg1->setCol(colonna(ColArticolo));
    if (tipoRiga() != 0)
        sfoglia(QStringLiteral("Anagrafica articoli"), QStringLiteral("LOWER(Descrizione) LIKE LOWER(:p)"),
                p);
    Fg1->setRow(r);
    GetArticolo();
}

// ---- record ----

void Listini::LOADxLettura(RecordsetPtr RS) {
    // The base fills the bound fields first, so Combo1 holds the stored kind when Combo1_Click
    // derives its meaning.
    FinestraCodici::LOADxLettura(RS);
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [this] {
        Combo1_Click();
        // Rows are loaded for the code shown in Text1 and stay locked until "Modifica" or "Nuovo".
        caricaRighe(Text1->text());
        bloccaRighe(true);
        FormatGRID();
    });
}

void Listini::NUOVO() {
    FinestraCodici::NUOVO();
    ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [this] {
        // When the base did not enter edit mode, the grid and fields stay as they were.
        if (!inModifica())
            return;
        // Binds a rows table for the new code before aggiungiRiga, whose guard needs a recordset
        // and an unlocked grid.
        caricaRighe(NuovoCodice());
        bloccaRighe(false);
        // A new list starts as kind "1" with its meaning shown and one item row.
        Combo1->setCurrentIndex(0);
        Combo1_Click();
        aggiungiRiga();
        // Printing stays off until the new list is saved.
        ActiveBar21->Tools(6).setEnabled(false);
        Text1->setFocus();
    });
}

// The base's usatoNeiDocumenti check is made before entering edit mode; the notice never stops the
// edit.
void Listini::Modifica() {
    const bool inUso = usatoNeiDocumenti(QStringLiteral("CodListino"));
    // A notice only: a list in use can still be edited.
    if (inUso)
        Messaggi::avviso(QStringLiteral("Il listino risulta essere utilizzato nel ciclo attivo o passivo."),
                         Titolo);
    FinestraCodici::Modifica();
    // Rows unlock only after the base has switched the fields to edit mode.
    bloccaRighe(false);
}

void Listini::Salva() {
    // What is being typed counts, as when the cell is left; a value the cell refuses stops here.
    const int art = colonna(ColArticolo);
    // If the cell refuses the text being typed, FinishEditing fails and nothing is saved.
    if (Fg1->FinishEditing()) {
        if (art >= 0)
            Fg1->setCol(art);
        FinestraCodici::Salva();
        // The rows relock only when the save left edit mode; a save refused by CheckCAMPI keeps
        // them editable.
        if (!inModifica())
            bloccaRighe(true);
    }
}

// Printing comes back after a successful save.
void Listini::strumentiDopoSalvataggio() {
    ActiveBar21->Tools(6).setEnabled(true);
}

// Collects every reason before answering, so a single notice lists the code, description, row and
// duplicate problems together.
bool Listini::CheckCAMPI() {
    QString motivi = motivoCodice() + motivoDescrizione();
    const int art = colonna(ColArticolo);
    // Example: rows 2 and 4 with an empty or blank item add two lines, "riga 2" and "riga 4".
    for (int r = 1; r < Fg1->Rows() && art >= 0; ++r) {
        const QString codice = Fg1->TextMatrix(r, art);
        if (codice.isEmpty() || codice == QLatin1String(" "))
            motivi += QStringLiteral("Inserire il codice articolo alla riga %1\r\n").arg(r);
    }
    const int numeri[] = {colonna(ColSconto1), colonna(ColSconto2), colonna(ColImporto)};
    // The break adds at most one numeric reason per row, even when price and both discounts are
    // all wrong.
    for (int r = 1; r < Fg1->Rows(); ++r)
        for (int c : numeri)
            if (c >= 0 && !numerico(Fg1->TextMatrix(r, c))) {
                motivi +=
                    QStringLiteral("Inserire un valore numerico nei campi Sconto1 %, Sconto2 % e Importo "
                                   "alla riga %1\r\n")
                        .arg(r);
                break;
            }
    return verificaMotivi(motivi + motivoDuplicato());
}

// Rows are passed to salvaRighe before the head is written by the base.
void Listini::SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2) {
    // The rows go under the code being saved: the rows of a new list have lived only in the
    // window so far, and are written now, with the head, in the save's transaction.
    salvaRighe(Fg1, Adodc1, QStringLiteral("CodListino"));
    FinestraCodici::SalvaDati(rs1, rs2);
}

// If the base kept edit mode, the grid and tools stay as they are.
void Listini::Annulla() {
    FinestraCodici::Annulla();
    if (inModifica())
        return;
    bloccaRighe(true);
    ActiveBar21->Tools(6).setEnabled(true);
}

// Ends any open cell edit, then CancelBatch drops the rows added, changed or removed since the
// last load.
void Listini::scartaModificheRighe() {
    Fg1->FinishEditing(true);
    Adodc1->CancelBatch();
}

// Besides the base's reset, clears the kind, its meaning and the date, locks the rows and
// re-enables printing.
void Listini::statoIniziale() {
    FinestraCodici::statoIniziale();
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    Text4->clear();
    Text5->clear();
    bloccaRighe(true);
    ActiveBar21->Tools(6).setEnabled(true);
}

// Deletes the rows in TAB_ListiniRows with this list's CodListino together with the head.
void Listini::eliminaRecord() {
    // The head and its rows go together.
    eliminaConRighe(QStringLiteral("TAB_ListiniRows"), QStringLiteral("CodListino"));
}

// Only "Stampa" is handled here; every other tool goes to FinestraCodici.
void Listini::ActiveBar21_ToolClick(Strumento* Tool) {
    if (Tool->Name() == QLatin1String("Stampa"))
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"), [this] { Stampa(); });
    else
        FinestraCodici::ActiveBar21_ToolClick(Tool);
}

// The empty formula and criterion arguments leave the selection to the report template.
void Listini::Stampa() {
    // The template selects what it prints: no formula, no criterion.
    Report::istanza()->LoadReport(QStringLiteral("\\Rpt\\Tabelle\\ListinoArticoli.rpt"),
                                  QStringLiteral("Stampa Listini"), QString(), QString());
}
