/*
 * Implements the bill-of-materials window: the head fields are bound to Distinta_Head through
 * lega, and the component rows are loaded into Fg1 by QN7Tab, which reads the TABFormSQL,
 * TABColsFormName and TABFormParametri properties by name. Row edits stay pending in Adodc1:
 * UpdateBatch writes them just before the base save, and CancelBatch drops them. A new bill's rows
 * carry the NuovoCodice() marker as CodPadre until SalvaDati rewrites it to the chosen product
 * code. The total is recomputed from the grid by totaleDistinta after each row change. The lega
 * getter writes that computed value, never Text4's formatted text. The grid's editable state
 * decides whether the quick menu and the cell lookups act at all.
 */
#include "DistintaBase.h"

#include "Arrotondamento.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Lotti.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "Report.h"
#include "RigheGriglia.h"
#include "Transazione.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString Finestra = QStringLiteral("DistintaBase");
const QString Titolo = QStringLiteral("Distinta base");
const QString FormatoImporto = QStringLiteral("€ 0#.00");
const QString QueryRighe =
    QStringLiteral("SELECT Sequenza,TipoFiglio,CodFiglio,Descrizione,CodUnMis,Qta,CodLotto,CodVariante,"
                   "PrezzoAcquisto,CodPadre FROM Distinta_Child WHERE CodPadre = :ID ORDER BY Sequenza");
// Grid keys, one per selected column and in the same order: Nr is Sequenza, Tipo is TipoFiglio,
// Codice is CodFiglio, Lotto is CodLotto, Variante is CodVariante. col() finds columns by these
// keys.
const QString ColonneRighe =
    QStringLiteral("Nr,Tipo,Codice,Descrizione,UnMis,Qta,Lotto,Variante,PrezzoAcquisto,CodPadre");
// Matches no bill: the grid of a new bill starts empty.
const QString NessunaDistinta = QStringLiteral("@72#§");

// A 12×12 square of a single colour, used as the cell picture that marks a row's type.
QPixmap immagineTipo(const QColor& colore) {
    QPixmap p(12, 12);
    p.fill(colore);
    return p;
}

} // namespace

// Rows with any variant text are skipped. For example, (2, 3.50, "") and (1, 10, "V1") give 2 ×
// 3.50 = 7.00 before arrotonda.
double totaleDistinta(const QList<RigaTotaleDistinta>& righe) {
    double totale = 0;
    for (const RigaTotaleDistinta& r : righe)
        if (r.variante.isEmpty())
            totale += r.qta * r.prezzo;
    return arrotonda(totale);
}

DistintaBase::DistintaBase(QN7Form& form, QWidget* parent)
    : FinestraTabella(form, Finestra, Titolo, Titolo, Guida::No, parent) {
    resize(900, 600);
    CampoChiave = QStringLiteral("CodDistinta");
    QueryLista = QStringLiteral(
        "SELECT CodDistinta,Descrizione,TotaleDistinta,Annotazioni,Versione FROM Distinta_Head ORDER BY "
        "CodDistinta");
    QuerySalva = QStringLiteral("SELECT CodDistinta,Descrizione,TotaleDistinta,Annotazioni FROM "
                                "Distinta_Head WHERE CodDistinta = :ID");

    // Registers the copy tool under index 19. strumentiConsultazione and DuplicaDocumento enable
    // and disable it by that index.
    ActiveBar21->aggiungiStrumento(19, QStringLiteral("Duplica"), QStringLiteral("Duplica distinta"),
                                   QStringLiteral("Duplica distinta"));
    ActiveBar21->Tools(6).setEnabled(true);

    // Finished product: a code filled only by its lookup, and its description beside it.
    Text1 = casella(QStringLiteral("Text1"), QStringLiteral("Prodotto finito"), QStringLiteral("CodDistinta"),
                    0, Ruolo::Codice);
    Text1->setReadOnly(true);
    Text1->setToolTip(QStringLiteral("F4 per Nuovo Inserimento"));
    // The filter below mirrors Text1's enabled state onto Command1, and turns F4 into a new record
    // in the item master.
    Text1->installEventFilter(this);
    Command1 = new QPushButton(QStringLiteral("..."), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setEnabled(false);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    Text2->setStyleSheet(QStringLiteral("background-color: #e0e0e0;"));
    auto* riga = new QHBoxLayout;
    riga->addWidget(Command1);
    riga->addWidget(Text2, 1);
    moduloCampi->addRow(QStringLiteral("Descrizione"), riga);
    // Text2 is not made by casella, so Descrizione is bound to it by hand: a loaded value is
    // shown, and Text2's text is given back.
    lega(
        QStringLiteral("Descrizione"), [this](const QVariant& v) { Text2->setText(v.toString()); },
        [this] { return QVariant(Text2->text()); });
    Text3 = casella(QStringLiteral("Text3"), QStringLiteral("Annotazioni"), QStringLiteral("Annotazioni"), 8);
    // The total follows the rows; it is shown, not typed.
    Text4 =
        casella(QStringLiteral("Text4"), QStringLiteral("Totale distinta (escl. Varianti)"), QString(), 50);
    Text4->setReadOnly(true);
    // A loaded total is only formatted for display. The getter returns totale() from the grid, so
    // the euro-formatted text is never parsed back.
    lega(
        QStringLiteral("TotaleDistinta"),
        [this](const QVariant& v) { Text4->setText(FlexGrid::formattaNumero(v.toDouble(), FormatoImporto)); },
        [this] { return QVariant(totale()); });

    // The button follows the code box: usable only while a new bill is edited.
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Any change of the code, whether from the lookup or from a load, refreshes the description
    // from MAG_AnagArticoli.
    connect(Text1, &QLineEdit::textChanged, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Text1_Change"), [this] {
            Text2->setText(this->form().GetTesto(
                QStringLiteral("SELECT Descrizione FROM MAG_AnagArticoli WHERE CodArt = :c"),
                QStringLiteral("Descrizione"), {{QStringLiteral("c"), Text1->text()}}));
        });
    });

    // Rows grid.
    auto* gruppo = new QGroupBox(QStringLiteral("Composizione articolo"), this);
    auto* layoutGruppo = new QVBoxLayout(gruppo);
    Fg1 = new FlexGrid(gruppo);
    Fg1->setObjectName(QStringLiteral("Fg1"));
    Fg1->setToolTip(QStringLiteral("Tasto Destro per Menù Rapido"));
    layoutGruppo->addWidget(Fg1);
    // Puts the rows group before the last two items of the window layout, with stretch 1 so it
    // takes the spare height.
    layoutFinestra->insertWidget(layoutFinestra->count() - 2, gruppo, 1);
    Adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::Modifica);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    Adodc1->setGriglia(Fg1);
    // The grid starts read-only; nuovo and Modifica unlock the rows through objTab().UnlockRighe.
    Fg1->setEditable(FlexGrid::flexEDNone);
    Fg1->setSelectionMode(FlexGrid::flexSelectionByRow);

    ActiveBar22 = RigheGriglia::creaMenuRapido(this, Fg1, QStringLiteral("ActiveBar22"), false,
                                               QStringLiteral("Aggiungi riga"),
                                               QStringLiteral("Elimina riga selezionata"));
    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* t) { ActiveBar22_ToolClick(t); });

    // Direct connections let the handler write Cancel back, and KeyCode below, before the grid
    // goes on with the edit or the key.
    connect(
        Fg1, &FlexGrid::BeforeEdit, this,
        [this](int Row, int Col, bool& Cancel) { Fg1_BeforeEdit(Row, Col, Cancel); }, Qt::DirectConnection);
    connect(Fg1, &FlexGrid::AfterEdit, this, [this](int Row, int Col) { Fg1_AfterEdit(Row, Col); });
    connect(
        Fg1, &FlexGrid::KeyDown, this, [this](int& KeyCode, int) { Fg1_KeyDown(KeyCode); },
        Qt::DirectConnection);
    connect(Fg1, &FlexGrid::CellButtonClick, this,
            [this](int Row, int Col) { Fg1_CellButtonClick(Row, Col); });
}

int DistintaBase::col(const char* chiave) const {
    return Fg1->ColIndex(QString::fromLatin1(chiave));
}

// The CodPadre given to a new row: the new-record marker while a new bill is edited, the stored
// code otherwise. SalvaDati replaces the marker with the chosen product code.
QString DistintaBase::chiaveRighe() const {
    return nuovoCodice() ? NuovoCodice() : ID.toString();
}

// F4 returns true, so the key stops at the read-only box. If the item window is not registered, or
// is not a FinestraRecord, nothing opens.
bool DistintaBase::eventFilter(QObject* o, QEvent* e) {
    if (o == Text1 && e->type() == QEvent::EnabledChange)
        Command1->setEnabled(Text1->isEnabled());
    if (o == Text1 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) {
        ErroreTrappola::esegui(nome(), QStringLiteral("Text1_KeyDown"), [] {
            if (auto* articoli = qobject_cast<FinestraRecord*>(
                    RegistroFinestre::finestra(QStringLiteral("AnagraficaArticoli")))) {
                articoli->NUOVO();
                articoli->show();
                articoli->raise();
            }
        });
        return true;
    }
    return FinestraTabella::eventFilter(o, e);
}

void DistintaBase::legaRighe(const QString& codice) {
    TABFormSQL = QueryRighe;
    TABColsFormName = ColonneRighe;
    TABFormParametri = {{QStringLiteral("ID"), codice}};
    objTab().LoadFormTable(this, false);
}

// The base loads the head first, so Text1 already holds the code the rows are read by. Rows stay
// locked unless the window is in edit mode.
void DistintaBase::LOADxLettura(RecordsetPtr RS) {
    FinestraTabella::LOADxLettura(RS);
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [this] {
        legaRighe(Text1->text());
        FormatGRID();
        if (!inModifica())
            objTab().BloccoRighe(this);
    });
}

// A grid with no columns is not bound yet, so there is nothing to format. Row 0 is the header.
// Type value 0 and type value 1 each get their own picture; any other value gets none. The "..."
// lists give Codice, Lotto and Variante the cell button that Fg1_CellButtonClick handles.
void DistintaBase::FormatGRID() {
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [this] {
        if (Fg1->Cols() == 0)
            return;
        const int tipo = col("Tipo");
        Fg1->setColComboList(tipo, QStringLiteral("#0;Articolo"));
        if (Fg1->Rows() > 1)
            Fg1->setCol(tipo);
        static const QPixmap articolo = immagineTipo(QColor(70, 130, 180));
        static const QPixmap altro = immagineTipo(QColor(218, 165, 32));
        for (int r = 1; r < Fg1->Rows(); ++r) {
            const double v = Fg1->ValueMatrix(r, tipo);
            if (v == 0)
                Fg1->setCellPicture(r, tipo, articolo);
            else if (v == 1)
                Fg1->setCellPicture(r, tipo, altro);
        }
        Fg1->setColHidden(col("CodPadre"), true);
        for (const char* c : {"Codice", "Lotto", "Variante"})
            Fg1->setColComboList(col(c), QStringLiteral("..."));
    });
}

// Renumbers by grid position, so a removal closes the gap: Nr 1, 2, 4 becomes 1, 2, 3.
void DistintaBase::NumeraRighe() {
    ErroreTrappola::esegui(nome(), QStringLiteral("NumeraRighe"), [this] {
        const int nr = col("Nr");
        for (int r = 1; r < Fg1->Rows(); ++r)
            Fg1->setValueMatrix(r, nr, r);
    });
}

// The number continues from the last row's Nr; Rows() includes the header, so below 2 means no
// rows and the number is 1. For example, a last Nr of 3 gives 4. The new row becomes current. Only
// tipoArticolo presets the type to 0; otherwise the type is left empty.
void DistintaBase::aggiungiRiga(bool tipoArticolo) {
    int numero = 1;
    if (Fg1->Rows() >= 2) {
        Fg1->setRow(Fg1->Rows() - 1);
        numero = int(Fg1->ValueMatrix(Fg1->Row(), col("Nr"))) + 1;
    }
    Fg1->AddItem(QString::number(numero));
    Fg1->setRow(Fg1->Rows() - 1);
    Fg1->setTextMatrix(Fg1->Row(), col("CodPadre"), chiaveRighe());
    if (tipoArticolo)
        Fg1->setValueMatrix(Fg1->Row(), col("Tipo"), 0);
    objTab().LoadFormTable(this, true);
    FormatGRID();
}

// Reads every data row's quantity, price and variant text; an unbound grid totals 0.
double DistintaBase::totale() const {
    QList<RigaTotaleDistinta> righe;
    if (Fg1->Cols() == 0)
        return 0;
    const int qta = col("Qta"), prezzo = col("PrezzoAcquisto"), variante = col("Variante");
    for (int r = 1; r < Fg1->Rows(); ++r)
        righe.append({Fg1->ValueMatrix(r, qta), Fg1->ValueMatrix(r, prezzo), Fg1->TextMatrix(r, variante)});
    return totaleDistinta(righe);
}

// Display only; the value that gets saved comes from the lega getter.
void DistintaBase::ricalcolaTotale() {
    Text4->setText(FlexGrid::formattaNumero(totale(), FormatoImporto));
}

// Acts only on key code 40, only while the grid is editable by keyboard and mouse, and only on the
// last row. It appends an article row and updates the total.
void DistintaBase::Fg1_KeyDown(int& KeyCode) {
    if (KeyCode != 40 || Fg1->Editable() != FlexGrid::flexEDKbdMouse || Fg1->Row() != Fg1->Rows() - 1)
        return;
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_KeyDown"), [&] {
        aggiungiRiga(true);
        KeyCode = 0; // the cursor stays in the new row
        ricalcolaTotale();
    });
}

// "Elimina" needs a data row selected. Both tools end by reloading, formatting, renumbering and
// totalling, so Nr stays gapless and the total stays current.
void DistintaBase::ActiveBar22_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar22_ToolClick"), [&] {
        // Rows change only while the bill is edited.
        if (Fg1->Editable() == FlexGrid::flexEDNone || !Fg1->recordset())
            return;
        if (Tool->Name() == QLatin1String("Aggiungi")) {
            aggiungiRiga(false);
        } else if (Tool->Name() == QLatin1String("Elimina")) {
            if (Fg1->Rows() < 2 || Fg1->Row() < 1)
                return;
            Fg1->RemoveItem(Fg1->Row());
        }
        objTab().LoadFormTable(this, true);
        FormatGRID();
        NumeraRighe();
        ricalcolaTotale();
    });
}

// A missing item or a NULL Lotto gives 0, so the item counts as not lot-managed.
bool DistintaBase::gestitoALotti(const QString& codice) const {
    return form()
               .GetValore(QStringLiteral("SELECT Lotto FROM MAG_AnagArticoli WHERE CodArt = :c"),
                          QStringLiteral("Lotto"), {{QStringLiteral("c"), codice}})
               .toInt() != 0;
}

// Nr and CodPadre are filled only by code. Column keys are compared without regard to case.
void DistintaBase::Fg1_BeforeEdit(int Row, int Col, bool& Cancel) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_BeforeEdit"), [&] {
        const QString chiave = Fg1->ColKey(Col);
        if (chiave.compare(QLatin1String("Nr"), Qt::CaseInsensitive) == 0 ||
            chiave.compare(QLatin1String("CodPadre"), Qt::CaseInsensitive) == 0)
            Cancel = true;
        // A lot-managed component takes its lot before its quantity.
        else if (chiave.compare(QLatin1String("Qta"), Qt::CaseInsensitive) == 0 &&
                 Fg1->TextMatrix(Row, col("Lotto")).isEmpty() &&
                 gestitoALotti(Fg1->TextMatrix(Row, col("Codice"))))
            Cancel = true;
    });
}

// Also called after a variant lookup, so the total drops that row at once.
void DistintaBase::Fg1_AfterEdit(int Row, int Col) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_AfterEdit"), [&] {
        // Clears from the column after Codice up to, but not including, the last one. With the
        // ColonneRighe order that is Descrizione through PrezzoAcquisto, which keeps CodPadre. A
        // single space in Codice counts as empty in CheckCAMPI, so a component must be picked
        // again.
        if (Row >= 1 && Row < Fg1->Rows() && Col == col("Tipo")) {
            // A new type: the component is chosen again.
            for (int c = col("Codice") + 1; c < Fg1->Cols() - 1; ++c)
                Fg1->setValueMatrix(Row, c, QVariant());
            Fg1->setTextMatrix(Row, col("Codice"), QStringLiteral(" "));
            FormatGRID();
        }
        // The current cell is taken before the total and put back afterwards, if that row is still
        // in range.
        const int riga = Fg1->Row(), colonna = Fg1->Col();
        ricalcolaTotale();
        if (riga >= 1 && riga < Fg1->Rows()) {
            Fg1->setRow(riga);
            Fg1->setCol(colonna);
        }
    });
}

void DistintaBase::Fg1_CellButtonClick(int Row, int Col) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_CellButtonClick"), [&] {
        // The lookups change rows only while the bill is edited.
        if (Fg1->Editable() == FlexGrid::flexEDNone)
            return;
        const QString chiave = Fg1->ColKey(Col);
        // Only production items of article type 1 are listed. Each Browser lives in its own block.
        // A found item refills description, unit and standard cost, resets the quantity to 0 and
        // clears lot and variant. The recordset is closed whether or not a row came back.
        if (chiave.compare(QLatin1String("Codice"), Qt::CaseInsensitive) == 0) {
            {
                Browser b(this);
                b.TABFormSQL =
                    QStringLiteral("SELECT CodArt, Descrizione, CodUnMisBase, CodIVA, CodCategoria "
                                   "FROM MAG_AnagArticoli WHERE TipoArticoloProduzione = 1 AND "
                                   "TipoArticolo = 1 ORDER BY CodArt");
                b.TABColsFormName = QStringLiteral("Codice,Descrizione,UnMis,CodIVA,CodCatMerceologica");
                b.LoadTable(QStringLiteral("Anagrafica articoli"), Fg1, QStringLiteral("Codice"));
            }
            RecordsetPtr rs = form().GetRecordset(
                QStringLiteral(
                    "SELECT Descrizione,CodUnMisBase,CostoStandard FROM MAG_AnagArticoli WHERE CodArt = :c"),
                {{QStringLiteral("c"), Fg1->TextMatrix(Row, Col)}});
            if (!rs->Eof()) {
                Fg1->setValueMatrix(Row, col("Descrizione"), rs->Field(QStringLiteral("Descrizione")));
                Fg1->setValueMatrix(Row, col("UnMis"), rs->Field(QStringLiteral("CodUnMisBase")));
                Fg1->setValueMatrix(Row, col("Qta"), 0);
                Fg1->setValueMatrix(Row, col("PrezzoAcquisto"), rs->Field(QStringLiteral("CostoStandard")));
                Fg1->setValueMatrix(Row, col("Lotto"), QVariant());
                Fg1->setValueMatrix(Row, col("Variante"), QVariant());
                ricalcolaTotale();
            }
            rs->Close();
        } else if (chiave.compare(QLatin1String("Lotto"), Qt::CaseInsensitive) == 0) {
            const QString codice = Fg1->TextMatrix(Row, col("Codice"));
            // The lot window opens only for a lot-managed component, preset with its code and
            // description.
            if (codice.isEmpty() || !gestitoALotti(codice))
                return;
            auto* lotti = qobject_cast<Lotti*>(RegistroFinestre::finestra(QStringLiteral("Lotti")));
            if (!lotti)
                return;
            lotti->Text1->setText(codice);
            lotti->Text2->setText(Fg1->TextMatrix(Row, col("Descrizione")));
            lotti->LoadGRID(Fg1, QStringLiteral("CodLotto"));
            lotti->Mostra();
        } else if (chiave.compare(QLatin1String("Variante"), Qt::CaseInsensitive) == 0) {
            {
                Browser b(this);
                b.TABFormSQL = QStringLiteral("SELECT CodVariante,Descrizione FROM MAG_Varianti");
                b.TABColsFormName = QStringLiteral("CodVariante,Descrizione");
                b.LoadTable(QStringLiteral("Varianti Articolo"), Fg1, QStringLiteral("CodVariante"));
            }
            Fg1_AfterEdit(Fg1->Row(), Fg1->Col());
        }
    });
}

// Only items with TipoArticoloProduzione 0 are offered. An empty code means nothing was chosen. A
// code that already has a head is cleared with its description and a warning, so one product has
// at most one bill.
void DistintaBase::Command1_Click() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Command1_Click"), [this] {
        {
            Browser b(this);
            b.TABFormSQL =
                QStringLiteral("SELECT CodArt, Descrizione, CodUnMisBase, CodIVA, Lotto, NoMovMag, "
                               "CodCategoria FROM MAG_AnagArticoli WHERE TipoArticoloProduzione = 0 "
                               "ORDER BY CodArt");
            b.TABColsFormName =
                QStringLiteral("Codice,Descrizione,UnMis,CodIVA,Lotti,NoMovMag,CodCatMerceologica");
            b.LoadTable(QStringLiteral("Anagrafica articoli"), Text1, QStringLiteral("Codice"));
        }
        if (Text1->text().isEmpty())
            return;
        if (form()
                .GetValore(QStringLiteral("SELECT CodDistinta FROM Distinta_Head WHERE CodDistinta = :c"),
                           QStringLiteral("CodDistinta"), {{QStringLiteral("c"), Text1->text()}})
                .isValid()) {
            Text1->clear();
            Text2->clear();
            Messaggi::avviso(QStringLiteral("La distinta per l'articolo selezionato è già esistente"),
                             Titolo);
        }
    });
}

// Re-enables the copy tool, index 19, together with tool 6.
void DistintaBase::strumentiConsultazione() {
    ActiveBar21->Tools(6).setEnabled(true);
    ActiveBar21->Tools(19).setEnabled(true);
}

void DistintaBase::NUOVO() {
    nuovo(true);
}

// svuota is false only from DuplicaDocumento, so the notes are kept and only Text1 and Text2 are
// cleared there. Pending row changes are dropped first. NessunaDistinta binds an empty grid to the
// rows query, and one article row is then added to start the bill.
void DistintaBase::nuovo(bool svuota) {
    ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [&] {
        if (!isVisible())
            show();
        scartaModificheRighe();
        // The marker before edit mode starts: the edit is of a new record, not of the one shown.
        ID = NuovoCodice();
        QN7Form::ButtonModifica(this);
        QN7Form::AbilitaControlli(this, true);
        if (svuota)
            QN7Form::SvuotaCampi(this);
        legaRighe(NessunaDistinta);
        objTab().UnlockRighe(this);
        aggiungiRiga(true);
        ricalcolaTotale();
        Text1->setEnabled(true);
        FormatGRID();
    });
}

void DistintaBase::DuplicaDocumento() {
    ErroreTrappola::esegui(nome(), QStringLiteral("DuplicaDocumento"), [this] {
        // Only a stored bill is copied, from what the database holds.
        if (nuovoCodice() || !ID.isValid() || ID.toString().isEmpty())
            return;
        // Taken before nuovo replaces ID with the marker.
        const QString origine = ID.toString();
        nuovo(false);
        if (!inModifica())
            return;
        // Drops the starting row that nuovo added, so only copied rows remain.
        Fg1->RemoveItem(1);
        RecordsetPtr rs = form().GetRecordset(QueryRighe, {{QStringLiteral("ID"), origine}});
        const char* colonne[][2] = {{"Nr", "Sequenza"},         {"Tipo", "TipoFiglio"},
                                    {"Codice", "CodFiglio"},    {"Descrizione", "Descrizione"},
                                    {"UnMis", "CodUnMis"},      {"Lotto", "CodLotto"},
                                    {"Variante", "CodVariante"}};
        for (; !rs->Eof(); rs->MoveNext()) {
            Fg1->AddItem();
            const int r = Fg1->Rows() - 1;
            for (const auto& [chiave, campo] : colonne)
                Fg1->setValueMatrix(r, col(chiave), rs->Field(QString::fromLatin1(campo)));
            // An empty quantity or price becomes 0.
            Fg1->setValueMatrix(r, col("Qta"), rs->Field(QStringLiteral("Qta")).toDouble());
            Fg1->setValueMatrix(r, col("PrezzoAcquisto"),
                                rs->Field(QStringLiteral("PrezzoAcquisto")).toDouble());
            // Copied rows belong to the new bill, which is keyed by the marker until its save.
            Fg1->setTextMatrix(r, col("CodPadre"), NuovoCodice());
        }
        rs->Close();
        objTab().LoadFormTable(this, true);
        // The code is cleared, so a different finished product must be picked before saving. The
        // copy tool stays off until the tools are reset after a save or cancel.
        Text1->clear();
        Text2->clear();
        FormatGRID();
        ricalcolaTotale();
        ActiveBar21->Tools(19).setEnabled(false);
    });
}

// Collects every reason before verificaMotivi. Rows() below 2 means only the header, and the
// reported row numbers are grid rows.
bool DistintaBase::CheckCAMPI() {
    QString motivi = seVuota(Text1, QStringLiteral("Necessario il Codice identificativo"));
    if (Fg1->Rows() < 2)
        motivi += QStringLiteral("Inserire almeno una riga nella distinta\r\n");
    const int codice = col("Codice");
    for (int r = 1; codice >= 0 && r < Fg1->Rows(); ++r) {
        const QString c = Fg1->TextMatrix(r, codice);
        if (c.isEmpty() || c == QLatin1String(" "))
            motivi += QStringLiteral("Inserire il Codice alla riga %1\r\n").arg(r);
    }
    return verificaMotivi(motivi);
}

void DistintaBase::SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2) {
    // Head and rows together under the finished product's code, in the save's transaction.
    const QString codice = nuovoCodice() ? Text1->text() : ID.toString();
    const int padre = col("CodPadre");
    for (int r = 1; r < Fg1->Rows(); ++r)
        if (Fg1->TextMatrix(r, padre) != codice)
            Fg1->setTextMatrix(r, padre, codice);
    Adodc1->UpdateBatch();
    FinestraTabella::SalvaDati(rs1, rs2);
}

// The bill's key is the finished product's item code, so a single stock movement of that item is
// enough.
bool DistintaBase::movimentato() const {
    return form()
        .GetValore(QStringLiteral("SELECT CodArt FROM MAG_Rows WHERE CodArt = :ID LIMIT 1"),
                   QStringLiteral("CodArt"), parametriID())
        .isValid();
}

// The refusal is shown here and stops before the base delete starts.
void DistintaBase::ELIMINA() {
    bool bloccata = false;
    ErroreTrappola::esegui(nome(), QStringLiteral("ELIMINA"), [&] {
        if (movimentato()) {
            bloccata = true;
            Messaggi::mostra({Messaggi::Tipo::Box, nome(),
                              QStringLiteral("Il prodotto finito valorizzato è movimentato in magazzino"),
                              QStringLiteral("Non è possibile eliminare la distinta:")});
        }
    });
    if (!bloccata)
        FinestraTabella::ELIMINA();
}

bool DistintaBase::CheckBeforeDELETE() {
    if (!movimentato())
        return true;
    rifiuta(QStringLiteral("Non è possibile eliminare la distinta per l'articolo selezionato:"),
            QStringLiteral("L'articolo è movimentato nel magazzino"));
    return false;
}

// Head and rows are deleted in one transaction, confirmed only after both statements ran.
void DistintaBase::eliminaRecord() {
    Transazione t(form().parametri());
    form().EseguiQuery(QStringLiteral("DELETE FROM Distinta_Head WHERE CodDistinta = :ID"), parametriID());
    form().EseguiQuery(QStringLiteral("DELETE FROM Distinta_Child WHERE CodPadre = :ID"), parametriID());
    t.conferma();
}

void DistintaBase::ActiveBar21_ToolClick(Strumento* Tool) {
    const QString n = Tool->Name();
    if (n == QLatin1String("Duplica"))
        DuplicaDocumento();
    else if (n == QLatin1String("Stampa"))
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"), [this] { Stampa(); });
    else
        FinestraTabella::ActiveBar21_ToolClick(Tool);
}

// Only a stored bill prints. Quotes are doubled for the selection formula: code A'1 gives
// {Distinta_Head.CodDistinta}='A''1'.
void DistintaBase::Stampa() {
    if (!ID.isValid() || ID.toString().isEmpty() || nuovoCodice())
        return;
    QString chiave = ID.toString();
    chiave.replace(QLatin1Char('\''), QStringLiteral("''"));
    Report::istanza()->LoadReport(QStringLiteral("\\Rpt\\Magazzino\\distinta.rpt"),
                                  QStringLiteral("Stampa Distinta base"),
                                  QStringLiteral("{Distinta_Head.CodDistinta}='%1'").arg(chiave), QString());
}

void DistintaBase::Modifica() {
    // A moved product needs an explicit OK. After that the rows are unlocked, and Text1 is
    // disabled, which also disables Command1 through the event filter, so the code cannot change.
    if (movimentato() &&
        form().MSGYesNO(QStringLiteral("Attenzione! L'articolo in distinta risulta essere movimentato nel "
                                       "magazzino.\r\nProseguire?"),
                        Titolo) != Messaggi::OK)
        return;
    FinestraTabella::Modifica();
    objTab().UnlockRighe(this);
    Text1->setEnabled(false);
    ActiveBar21->Tools(6).setEnabled(false);
}

void DistintaBase::Salva() {
    // The edit in progress ends and the total follows the rows.
    Fg1->FinishEditing();
    ricalcolaTotale();
    FinestraTabella::Salva();
}

void DistintaBase::strumentiDopoSalvataggio() {
    strumentiConsultazione();
}

// The tools are restored only if the cancel actually left edit mode.
void DistintaBase::Annulla() {
    FinestraTabella::Annulla();
    if (!inModifica())
        strumentiConsultazione();
}

void DistintaBase::scartaModificheRighe() {
    // Only a grid bound to a recordset has pending changes to drop.
    if (Fg1->recordset())
        Adodc1->CancelBatch();
}

void DistintaBase::statoIniziale() {
    FinestraTabella::statoIniziale();
    // The grid is unbound and read-only until the next load or new bill.
    Fg1->scollega();
    Fg1->setEditable(FlexGrid::flexEDNone);
    Fg1->setSelectionMode(FlexGrid::flexSelectionByRow);
    strumentiConsultazione();
}
