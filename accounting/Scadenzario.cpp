/*
 * Implements the customer or supplier instalment window; a static Profilo fixes its captions, role
 * column and side. Each time a party is chosen, the closed filter is toggled, or a save or cancel
 * re-reads, LOADxLettura loads that party's instalments into Fg1 through Adodc1 and FormatGRID
 * computes the totals from the grid text. In edit mode the settled amounts can be typed or spread
 * by Command2. Salva writes the batch only after verificaRigheInvariate has matched each changed
 * row against the stored one.
 */
#include "Scadenzario.h"

#include "AggiungiScadenza.h"
#include "Arrotondamento.h"
#include "Box.h"
#include "Browser.h"
#include "Caselle.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "Modulo.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "RegoleScadenzario.h"
#include "RigheGriglia.h"
#include "StampaScadenzario.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include <cmath>
#include <utility>

namespace {

// The fragment is appended to the WHERE clause to hide instalments whose two amounts are equal; it
// is cleared when Check1 asks for closed instalments too.
const QString FiltroAperte = QStringLiteral(" AND ImportoDare <> ImportoAvere");
// Amounts as every amount box shows them, with at least two whole digits: "€ 05,00", "€ 150,00".
const QString FormatoImporto = QStringLiteral("€ 0#.00");
// The grid's amounts in cents, as the totals under it: "36,60".
const QString FormatoImportoGriglia = QStringLiteral("#0.00");
const QString QueryParte = QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID");
// Error of a batch row that no longer matches what was read.
constexpr int RigaCambiata = -2147217864;
// Manual instalments: light blue in every column.
const QColor ColoreManuale(192, 255, 255);

QString formato(double v) {
    return FlexGrid::formattaNumero(v, FormatoImporto);
}

// Text that is not a number, an empty cell included, counts as 0, so sums and allocations never
// stop on a blank cell.
double numeroBox(const QString& testo) {
    return FlexGrid::numero(testo).value_or(0);
}

} // namespace

// The profile is built on the first call and the same object is returned by reference every time
// after that.
const Scadenzario::Profilo& Scadenzario::profiloAttivo() {
    static const Profilo p{QStringLiteral("ScadenzarioAttivo"),   QStringLiteral("Scadenzario Clienti"),
                           QStringLiteral("Cliente"),             QStringLiteral("Cliente"),
                           QStringLiteral("Anagrafica Clienti"),  QStringLiteral("Saldo Dare"),
                           QStringLiteral("Attivo"),              1};
    return p;
}

const Scadenzario::Profilo& Scadenzario::profiloPassivo() {
    static const Profilo p{QStringLiteral("ScadenzarioPassivo"),   QStringLiteral("Scadenzario Fornitori"),
                           QStringLiteral("Fornitore"),            QStringLiteral("Fornitore"),
                           QStringLiteral("Anagrafica Fornitori"), QStringLiteral("Saldo Avere"),
                           QStringLiteral("Passivo"),              2};
    return p;
}

// m_filtroAperte starts as the open-only fragment, so the first load hides settled instalments.
Scadenzario::Scadenzario(QN7Form& form, const Profilo& profilo, QWidget* parent)
    : FinestraRecordSingolo(form, profilo.nome, parent), m_profilo(profilo), m_filtroAperte(FiltroAperte) {
    setWindowTitle(profilo.caption);
    TitoloMessaggi = profilo.caption;
    costruisci();
    // Form_Load: open instalments only; the print is available.
    ActiveBar21->Tools(6).setEnabled(true);
}

// Lays out the party row, the grid, the totals and the status bar from top to bottom, then
// disables every control. The browse or edit state enables them later.
void Scadenzario::costruisci() {
    ActiveBar21->aggiungiStrumento(9, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help"));

    auto* testa = new QHBoxLayout;
    Label1 = new QLabel(m_profilo.etichettaParte, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("Index", 0);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    segnaCampoInput(Text1);
    Command1 = new QPushButton(QStringLiteral("..."), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // A hidden box that the Browser fills with the chosen party key; Command1_Click reads it back.
    TextIDAnag = new QLineEdit(this);
    TextIDAnag->setObjectName(QStringLiteral("TextIDAnag"));
    TextIDAnag->hide();
    Check1 = new QCheckBox(QStringLiteral("Mostra rate chiuse"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    testa->addWidget(Label1);
    testa->addWidget(Text1, 1);
    testa->addWidget(Command1);
    testa->addWidget(Check1);
    layoutFinestra->addLayout(testa);

    Frame1 = new QGroupBox(QStringLiteral("Estratto Conto"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* lFrame = new QVBoxLayout(Frame1);
    Fg1 = new FlexGrid(Frame1);
    Fg1->setObjectName(QStringLiteral("Fg1"));
    Fg1->setToolTip(QStringLiteral("Tasto Destro per Inserire una Scadenza manualmente"));
    lFrame->addWidget(Fg1);
    layoutFinestra->addWidget(Frame1, 1);
    // Adodc1 holds the recordset behind Fg1 in Modifica mode. SalvaDati saves its pending batch
    // and Annulla cancels it.
    Adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::Modifica);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    Adodc1->setGriglia(Fg1);
    // The grid's menu is offered only while browsing (Fg1_MouseDown), so the grid gets none.
    ActiveBar22 = RigheGriglia::creaMenuRapido(this, Fg1, QStringLiteral("ActiveBar22"));
    Fg1->setMenuRapido(nullptr);
    ActiveBar22->Tools(0).setToolTip(QStringLiteral("Aggiungi scadenza manuale"));
    ActiveBar22->Tools(1).setToolTip(QStringLiteral("Elimina scadenza selezionata"));

    auto* totali = new QFormLayout;
    const auto casella = [this](const char* nome, bool input) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nome));
        if (input)
            segnaCampoInput(t);
        else
            t->setReadOnly(true);
        return t;
    };
    Text2 = casella("Text2", false);
    Text3 = casella("Text3", false);
    Text4 = casella("Text4", false);
    // Only Text5 is typed into; Text2, Text3 and Text4 show the totals that FormatGRID computes.
    Text5 = casella("Text5", true);
    Command2 = new QPushButton(QStringLiteral("Automatico"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    segnaCampoInput(Command2);
    totali->addRow(QStringLiteral("Totale Dare"), Text2);
    totali->addRow(QStringLiteral("Totale Avere"), Text3);
    totali->addRow(m_profilo.etichettaSaldo, Text4);
    auto* chiudi = new QHBoxLayout;
    chiudi->addWidget(Text5, 1);
    chiudi->addWidget(Command2);
    totali->addRow(QStringLiteral("Importo da chiudere"), chiudi);
    layoutFinestra->addLayout(totali);
    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    layoutFinestra->addWidget(ActiveBar23);
    QN7Form::AbilitaControlli(this, false);

    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // Validation runs when editing of the box finishes. textEdited clears m_importoRifiutato, so a
    // newly typed amount is no longer treated as already refused.
    connect(Text5, &QLineEdit::editingFinished, this, [this] { Text5_Validate(); });
    connect(Text5, &QLineEdit::textEdited, this, [this] { m_importoRifiutato = false; });
    // A direct connection, so the handler has set Cancel (passed by reference) before the grid
    // goes on with the edit.
    connect(Fg1, &FlexGrid::BeforeEdit, this,
            [this](int r, int c, bool& Cancel) { Fg1_BeforeEdit(r, c, Cancel); }, Qt::DirectConnection);
    connect(
        Fg1, &FlexGrid::ValidateEdit, this,
        [this](int r, int c, bool& Cancel) { Fg1_ValidateEdit(r, c, Cancel); }, Qt::DirectConnection);
    connect(Fg1, &FlexGrid::AfterEdit, this, [this](int r, int c) { Fg1_AfterEdit(r, c); });
    // A typed '.' becomes ',', the decimal comma the grid's amounts use.
    connect(Fg1, &FlexGrid::KeyPressEdit, this,
            [](int, int, int& KeyAscii) {
                if (KeyAscii == '.')
                    KeyAscii = ',';
            },
            Qt::DirectConnection);
    connect(Fg1, &FlexGrid::MouseDown, this, [this](int Button, int, int, int) { Fg1_MouseDown(Button); });
    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* t) { ActiveBar22_ToolClick(t); });
}

QString Scadenzario::colonnaDovuto() const {
    return RegoleScadenzario::colonnaDovuto(m_profilo.tipoAnagrafica);
}

QString Scadenzario::colonnaSaldato() const {
    return RegoleScadenzario::colonnaSaldato(m_profilo.tipoAnagrafica);
}

void Scadenzario::LOADxLettura(RecordsetPtr RS) {
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [&] {
        for (int id : {0, 2, 7, 8})
            ActiveBar21->Tools(id).setEnabled(false);
        QN7Form::AbilitaControlli(this, false);
        // A missing or empty recordset leaves the party name blank. The recordset is closed as
        // soon as the name has been read.
        Text1->setText(RS && !RS->Eof() ? RS->testo(QStringLiteral("RagioneSociale")) : QString());
        if (RS)
            RS->Close();
        // The openers give the key bare or in quotes: it is bound as the number.
        ID = RegoleScadenzario::chiaveAnagrafica(ID);
        // Side and open filter are fixed fragments; the party is bound.
        TABFormSQL = QStringLiteral("SELECT DataScadenza,NrRata,ImportoDare,ImportoAvere,IDTipologiaPagamento,"
                                    "DataDoc,NumeroDocumento,IDDoc,Annotazioni,IDAnagrafica,TipoAnagrafica,"
                                    "IDScadenza,TipoRata FROM Scadenze WHERE TipoAnagrafica=%1%2 AND "
                                    "IDAnagrafica = :ID ORDER BY DataScadenza ASC, DataDoc ASC, "
                                    "NumeroDocumento ASC, IDScadenza ASC")
                         .arg(m_profilo.tipoAnagrafica)
                         .arg(m_filtroAperte);
        TABColsFormName = QStringLiteral("Scadenza,Rata,ImportoDare,ImportoAvere,TipoPagamento,DataDoc,NumDoc,"
                                         "IDDoc,Annotazioni,IDAnag,TipoAnag,IDScadenza,TipoRata");
        // ID is already a number or null at this point. A null key binds :ID to null, so no
        // instalment matches.
        TABFormParametri = {{QStringLiteral("ID"), ID}};
        // BloccoRighe locks the rows for browsing after the load. The ORDER BY ends on IDScadenza,
        // which makes the row order stable; Command2's allocation fills the rows in that order.
        objTab().LoadFormTable(this, false);
        objTab().BloccoRighe(this);
        FormatGRID();
    });
}

// Sums the text shown in the cells rather than the recordset, so the totals follow edits that are
// not yet saved. The sum is brought to cents only at the end.
double Scadenzario::somma(const QString& colonna) const {
    const int c = Fg1->ColIndex(colonna);
    double s = 0;
    for (int r = 1; r < Fg1->Rows(); ++r)
        s += numeroBox(Fg1->TextMatrix(r, c));
    return arrotonda(s, 2);
}

void Scadenzario::FormatGRID() {
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [&] {
        // These columns stay in the grid for the handlers to read (TipoRata, IDScadenza) but are
        // hidden from view.
        for (const char* c : {"IDDoc", "IDAnag", "TipoAnag", "IDScadenza", "TipoRata"})
            Fg1->setColHidden(Fg1->ColIndex(QString::fromLatin1(c)), true);
        // The payment column offers a list built from the key and description of each payment
        // type.
        Fg1->setColComboList(Fg1->ColIndex(QStringLiteral("TipoPagamento")),
                             objTab().LoadGRIDList(QStringLiteral("SELECT IDTipologiaPagamento,Descrizione FROM "
                                                                  "TAB_TipologiePagamento ORDER BY "
                                                                  "IDTipologiaPagamento"),
                                                   QStringLiteral("IDTipologiaPagamento"),
                                                   QStringLiteral("Descrizione")));
        for (const char* c : {"ImportoDare", "ImportoAvere"})
            Fg1->setColFormat(Fg1->ColIndex(QString::fromLatin1(c)), FormatoImportoGriglia);
        // Sized again now that payment types show by name and amounts in cents.
        Fg1->AutoSize(0, Fg1->Cols() - 1);
        // With only the header row, both totals stay 0 and no column is summed.
        double dare = 0, avere = 0;
        if (Fg1->Rows() > 1) {
            dare = somma(QStringLiteral("ImportoDare"));
            avere = somma(QStringLiteral("ImportoAvere"));
        }
        // The balance is due minus settled on either side. For example, a supplier with Avere 500
        // and Dare 200 shows 300.
        const double saldo = m_profilo.tipoAnagrafica == 2 ? avere - dare : dare - avere;
        const int tipoRata = Fg1->ColIndex(QStringLiteral("TipoRata"));
        // Every row with TipoRata 3 is painted ColoreManuale across all columns; these are the
        // light-blue rows the Elimina message refers to.
        for (int r = 1; r < Fg1->Rows(); ++r)
            if (Fg1->TextMatrix(r, tipoRata).trimmed() == QLatin1String("3"))
                Fg1->setCellBackColor(r, 0, r, Fg1->Cols() - 1, ColoreManuale);
        Text2->setText(formato(dare));
        Text3->setText(formato(avere));
        Text4->setText(formato(arrotonda(saldo, 2)));
        // A non-empty Text5 is shown again in the amount format; text that is not a number becomes
        // 0.
        if (!Text5->text().isEmpty())
            Text5->setText(formato(numeroBox(Text5->text())));
    });
}

void Scadenzario::ricaricaParte() {
    // Reads the party name for the current key and reloads the whole grid through LOADxLettura;
    // the filter, party, save and cancel paths all go through this.
    LOADxLettura(form().GetRecordset(QueryParte, {{QStringLiteral("ID"), RegoleScadenzario::chiaveAnagrafica(ID)}}));
}

// Browsing state: controls off, rows locked, the party choice and the closed filter enabled, the
// amount box emptied, printing available.
void Scadenzario::modoConsultazione() {
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    objTab().BloccoRighe(this);
    Command1->setEnabled(true);
    Check1->setEnabled(true);
    Text5->clear();
    ActiveBar21->Tools(6).setEnabled(true);
}

// Edit mode disables the party choice and the closed filter. Both of those reload the grid through
// ricaricaParte, which would replace the rows being edited.
void Scadenzario::Modifica() {
    QN7Form::ButtonModifica(this);
    QN7Form::AbilitaControlli(this, true);
    objTab().UnlockRighe(this);
    Command1->setEnabled(false);
    Check1->setEnabled(false);
}

void Scadenzario::Salva() {
    // One transaction for every changed row. On failure nothing is stored and the window stays
    // in edit mode with what was typed (RSxSalvare puts the controls back).
    try {
        form().RSxSalvare(this, QStringLiteral("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID"),
                          {{QStringLiteral("ID"), ID}});
    } catch (const ErroreApplicazione& e) {
        // RigaCambiata comes from verificaRigheInvariate and gets the concurrency warning; any
        // other application error goes to the standard error display. Either way the method
        // returns before leaving edit mode.
        if (e.numero() == RigaCambiata)
            Messaggi::avviso(messaggioConcorrenza(), m_profilo.caption, Messaggi::Tipo::Attenzione);
        else
            ErroreTrappola::mostra(e, QStringLiteral("SalvaDati"), nome());
        return;
    } catch (const std::exception& e) {
        ErroreTrappola::mostra(e, QStringLiteral("SalvaDati"), nome());
        return;
    }
    // Browse mode returns only after a save that did not throw.
    modoConsultazione();
    // The main list follows the party's instalments once they are stored.
    rileggiDopoConferma(
        [this] {
            ricaricaParte();
            EVENTITreeView();
        },
        QStringLiteral("Scadenze salvate"), Rilettura::Finestra);
}

// Before anything is written, each edited row is compared field by field with the stored row as it
// is now. A missing row or any difference throws RigaCambiata.
void Scadenzario::verificaRigheInvariate() {
    RecordsetPtr rs = Adodc1->Recordset();
    if (!rs)
        return;
    const int chiave = rs->indiceCampo(QStringLiteral("IDScadenza"));
    const QString colonne = rs->nomiCampi().join(QLatin1Char(','));
    // Null equals only null. Doubles match within 0.00005, half of a stored ten-thousandth.
    // Anything else matches by value or by text, so 3 and "3" count as equal.
    auto uguali = [](const QVariant& a, const QVariant& b) {
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull();
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
            return std::abs(a.toDouble() - b.toDouble()) < 0.00005;
        return a == b || a.toString() == b.toString();
    };
    // Rows whose current values all equal the originals are skipped, so unedited rows cost no
    // query.
    for (int r = 0; r < rs->RecordCount(); ++r) {
        bool cambiata = false;
        for (int c = 0; c < rs->FieldCount() && !cambiata; ++c)
            cambiata = !uguali(rs->valore(r, c), rs->valoreOriginale(r, c));
        if (!cambiata)
            continue;
        // The stored row must still be the one the grid read.
        RecordsetPtr ora = form().GetRecordset(QStringLiteral("SELECT %1 FROM Scadenze WHERE IDScadenza = :id").arg(colonne),
                                               {{QStringLiteral("id"), rs->valoreOriginale(r, chiave)}});
        // An empty result means the row is gone, which counts as changed.
        bool invariata = !ora->Eof();
        for (int c = 0; c < rs->FieldCount() && invariata; ++c)
            invariata = uguali(ora->Field(c), rs->valoreOriginale(r, c));
        if (!invariata)
            throw ErroreDatabase(RigaCambiata, messaggioConcorrenza());
    }
}

// rs1 is closed and the second recordset is ignored. The check runs before UpdateBatch, so on a
// conflict no row is written.
void Scadenzario::SalvaDati(RecordsetPtr rs1, RecordsetPtr) {
    if (rs1)
        rs1->Close();
    verificaRigheInvariate();
    Adodc1->UpdateBatch();
    objTab().BloccoRighe(this);
}

void Scadenzario::Annulla() {
    // Any answer other than OK leaves the edits and the edit mode in place.
    if (form().MSGYesNO(QStringLiteral("Si desidera annullare l'operazione?"), titoloDomande()) != Messaggi::OK)
        return;
    // CancelBatch drops the grid's pending changes before browse mode returns and the party is
    // re-read.
    scartaModificheRighe();
    modoConsultazione();
    rileggiDopoAbbandono([this] { ricaricaParte(); });
}

void Scadenzario::scartaModificheRighe() {
    Adodc1->CancelBatch();
}

void Scadenzario::statoIniziale() {
    FinestraRecordSingolo::statoIniziale();
    // The box is unticked and the filter is reset together, so the two stay consistent for the
    // next load.
    Check1->setChecked(false);
    m_filtroAperte = FiltroAperte;
    Command1->setEnabled(true);
    Check1->setEnabled(true);
    ActiveBar21->Tools(6).setEnabled(true);
}

void Scadenzario::closeEvent(QCloseEvent* e) {
    FinestraRecordSingolo::closeEvent(e);
    // The print window is closed only when this window's close was accepted; a refused close keeps
    // it open.
    if (e->isAccepted())
        chiudiStampa();
}

void Scadenzario::Check1_Click() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Check1_Click"), [&] {
        // Ticked removes the fragment, so every instalment of the party shows.
        m_filtroAperte = Check1->isChecked() ? QString() : FiltroAperte;
        ricaricaParte();
    });
}

void Scadenzario::Command1_Click() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Command1_Click"), [&] {
        // The box is cleared first, so an empty box after LoadTable means nothing was chosen and
        // the grid is left as it was.
        TextIDAnag->clear();
        Browser b(this);
        // The role column is one of the two fixed names of the profiles.
        b.TABFormSQL = QStringLiteral("SELECT RagioneSociale,RagioneSociale2,PartitaIva,CodiceFiscale,Indirizzo,"
                                      "Citta,CAP,Provincia,Telefono,IDAnagrafica FROM TAB_Anagrafiche WHERE "
                                      "%1 = 1 AND FineValidita = 0 ORDER BY RagioneSociale")
                           .arg(m_profilo.ruolo);
        b.TABColsFormName = QStringLiteral("RagioneSociale,RagioneSocialeAgg,PartitaIva,CodiceFiscale,Indirizzo,"
                                           "Città,CAP,Provincia,Telefono,IDAnagrafica");
        b.LoadTable(m_profilo.captionRicerca, TextIDAnag, QStringLiteral("IDAnagrafica"));
        if (TextIDAnag->text().isEmpty())
            return;
        // The chosen key is normalised before it is bound, exactly like a key coming from an
        // opener.
        ID = RegoleScadenzario::chiaveAnagrafica(TextIDAnag->text());
        ricaricaParte();
    });
}

bool Scadenzario::Text5_Validate() {
    bool valido = true;
    ErroreTrappola::esegui(nome(), QStringLiteral("Text5_Validate"), [&] {
        if (Text5->text().isEmpty())
            return;
        // Text that is no number becomes 0. A number too large to store, or below zero (a
        // collection or payment is never negative), is refused; the box is emptied, so the
        // allocation never runs on an amount nobody typed.
        const Caselle::NumeroDigitato v = Caselle::numeroDigitato(Text5, m_profilo.caption);
        if (v.rifiutato) {
            Text5->clear();
            valido = false;
            m_importoRifiutato = true;
            return;
        }
        // The sign is judged at cents: a value that rounds to zero cents is not negative here.
        if (v.valore && arrotonda(*v.valore, 2) < 0) {
            Text5->clear();
            valido = false;
            m_importoRifiutato = true;
            Box::ShowMe(m_profilo.caption, QStringLiteral("Valore inserito non valido:"),
                        QStringLiteral("L'importo da chiudere non può essere negativo."));
            Text5->setFocus(Qt::OtherFocusReason);
            return;
        }
        // An empty value from numeroDigitato becomes 0 in the box.
        Text5->setText(formato(v.valore ? arrotonda(*v.valore, 2) : 0));
    });
    return valido;
}

void Scadenzario::Command2_Click() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Command2_Click"), [&] {
        // An amount refused when the box was left (by this very click) has been told already.
        if (std::exchange(m_importoRifiutato, false) || !Text5_Validate())
            return;
        if (Text5->text().isEmpty()) {
            Messaggi::avviso(QStringLiteral("Nessun importo inserito."), m_profilo.caption, Messaggi::Tipo::Attenzione);
            return;
        }
        // Closed instalments are hidden first, and Check1_Click reloads the grid, so the
        // allocation sees open rows only.
        if (Check1->isChecked()) {
            Check1->setChecked(false);
            Check1_Click();
        }
        // Fewer than two rows means only the header is left, so there is no instalment to close.
        if (Fg1->Rows() < 2) {
            Messaggi::avviso(QStringLiteral("Nessun rata aperta disponibile."), m_profilo.caption,
                             Messaggi::Tipo::Attenzione);
            return;
        }
        const double importo = numeroBox(Text5->text());
        const double saldo = numeroBox(Text4->text());
        // The amount is compared with the balance shown in Text4. On a refusal the box is emptied.
        // On OK every open instalment is closed and the excess is left unassigned.
        if (importo > saldo &&
            form().MSGYesNO(QStringLiteral("L'importo inserito supera il valore complessivo delle rate da chiudere.\r\n"
                                           "Proseguire chiudendo tutte le rate?"),
                            nome()) != Messaggi::OK) {
            Text5->clear();
            return;
        }
        const int cDovuto = Fg1->ColIndex(colonnaDovuto()), cSaldato = Fg1->ColIndex(colonnaSaldato());
        QList<RegoleScadenzario::Rata> rate;
        // Grid row r becomes rate r - 1, because row 0 is the header.
        for (int r = 1; r < Fg1->Rows(); ++r)
            rate.append({numeroBox(Fg1->TextMatrix(r, cDovuto)), numeroBox(Fg1->TextMatrix(r, cSaldato))});
        const QList<double> saldati = RegoleScadenzario::ripartisci(rate, importo);
        // Only amounts that changed are written back, so untouched rows stay unmodified in the
        // batch.
        for (int r = 1; r < Fg1->Rows(); ++r)
            if (saldati[r - 1] != rate[r - 1].saldato)
                Fg1->setValueMatrix(r, cSaldato, saldati[r - 1]);
        FormatGRID();
    });
}

void Scadenzario::Fg1_BeforeEdit(int Row, int Col, bool& Cancel) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_BeforeEdit"), [&] {
        // A manual row (TipoRata 3) may be edited in any column. Other rows only allow Scadenza,
        // TipoPagamento, Annotazioni and the settled column.
        if (Fg1->TextMatrix(Row, Fg1->ColIndex(QStringLiteral("TipoRata"))).trimmed() == QLatin1String("3"))
            return;
        const QString chiave = Fg1->ColKey(Col);
        const bool libera = chiave.compare(QLatin1String("Scadenza"), Qt::CaseInsensitive) == 0 ||
                            chiave.compare(QLatin1String("TipoPagamento"), Qt::CaseInsensitive) == 0 ||
                            chiave.compare(QLatin1String("Annotazioni"), Qt::CaseInsensitive) == 0 ||
                            chiave.compare(colonnaSaldato(), Qt::CaseInsensitive) == 0;
        if (!libera)
            Cancel = true;
    });
}

void Scadenzario::Fg1_ValidateEdit(int Row, int Col, bool& Cancel) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_ValidateEdit"), [&] {
        // A negative settled amount belongs only to an instalment due below zero (a credit
        // note's); on any other it would count as an amount owed, not settled.
        if (Row < 1 || Row >= Fg1->Rows() || Col != Fg1->ColIndex(colonnaSaldato()))
            return;
        const std::optional<double> saldato = FlexGrid::numero(Fg1->EditText());
        // The edit passes when the text is not a number, rounds to zero or more, or sits on a
        // negative instalment. For example, due 100 with -20 typed is cancelled.
        if (!saldato || arrotonda(*saldato, 2) >= 0 ||
            numeroBox(Fg1->TextMatrix(Row, Fg1->ColIndex(colonnaDovuto()))) < 0)
            return;
        Cancel = true;
        Box::ShowMe(m_profilo.caption, QStringLiteral("Valore inserito non valido:"),
                    QStringLiteral("Non è possibile inserire un importo in chiusura negativo su una rata "
                                   "positiva."));
    });
}

void Scadenzario::Fg1_AfterEdit(int Row, int) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_AfterEdit"), [&] {
        if (Row < 1 || Row >= Fg1->Rows())
            return;
        const int cDovuto = Fg1->ColIndex(colonnaDovuto()), cSaldato = Fg1->ColIndex(colonnaSaldato());
        const QString testo = Fg1->TextMatrix(Row, cSaldato).trimmed();
        const double dovuto = numeroBox(Fg1->TextMatrix(Row, cDovuto));
        // For example, due 100 with 120 typed is rewritten to 100 and the message is shown.
        const RegoleScadenzario::Saldato s = RegoleScadenzario::correggiSaldato(dovuto, numeroBox(testo));
        if (s.oltreRata)
            Box::ShowMe(m_profilo.caption, QStringLiteral("Valore inserito non valido:"),
                        QStringLiteral("Non è possibile inserire un importo in chiusura superiore al valore "
                                       "della rata."));
        // Only a value that changes is written back, so an untouched row stays unchanged.
        if (testo.isEmpty() || s.importo != numeroBox(testo) || !FlexGrid::numero(testo))
            Fg1->setValueMatrix(Row, cSaldato, s.importo);
        FormatGRID();
    });
}

void Scadenzario::Fg1_MouseDown(int Button) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_MouseDown"), [&] {
        // Only a right click (Button 2) opens the menu, and only while the grid is not editable,
        // that is, while browsing.
        if (Button != 2 || Fg1->Editable() != FlexGrid::flexEDNone)
            return;
        QMenu menu(this);
        // The menu reuses the two ActiveBar22 tool actions, so it offers the same commands and
        // tooltips as the bar.
        menu.addAction(&ActiveBar22->Tools(0));
        menu.addAction(&ActiveBar22->Tools(1));
        menu.exec(QCursor::pos());
    });
}

void Scadenzario::ActiveBar22_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar22_ToolClick"), [&] {
        // The grid's tools work only while browsing.
        if (inModifica())
            return;
        const QString n = Tool->Name();
        if (n == QLatin1String("Aggiungi")) {
            AggiungiScadenza w(form(), this);
            w.TipoScadenzario = m_profilo.tipoManuale;
            w.apri();
            // A stored instalment's re-read formats the grid; nothing changed otherwise.
            return;
        } else if (n == QLatin1String("Elimina")) {
            const int r = Fg1->Row();
            if (r < 1 || r >= Fg1->Rows())
                return;
            // Only TipoRata 3 rows reach the delete, and eliminaManuale filters on TipoRata 3 as
            // well.
            if (Fg1->TextMatrix(r, Fg1->ColIndex(QStringLiteral("TipoRata"))).trimmed() == QLatin1String("3")) {
                RegoleScadenzario::eliminaManuale(
                    form(), Fg1->TextMatrix(r, Fg1->ColIndex(QStringLiteral("IDScadenza"))).toLongLong());
                // The re-read formats the grid.
                rileggiDopoConferma([this] { ricaricaParte(); }, QStringLiteral("Scadenza eliminata"),
                                    Rilettura::Finestra);
                return;
            } else {
                Box::ShowMe(m_profilo.caption, QStringLiteral("Non è possibile eliminare la scadenza:"),
                            QStringLiteral("E' possibile eliminare solo le scadenze manuali contrassegnate dalle "
                                           "righe azzurre."));
            }
        }
        // Reached for a tool with any other name and after the refused delete; the grid is
        // formatted again.
        FormatGRID();
    });
}

void Scadenzario::Stampa() {
    chiudiStampa();
    // The window is looked up in the registry by name. If it cannot be found or is not a
    // StampaScadenzario, nothing is printed and no message is shown.
    auto* w = qobject_cast<StampaScadenzario*>(RegistroFinestre::finestra(QStringLiteral("StampaScadenzario")));
    if (!w)
        return;
    // The window is loaded with the side and the party key as text; after chiaveAnagrafica the key
    // is a bare number.
    w->carica(m_profilo.tipoAnagrafica, ID.toString());
    w->show();
    w->raise();
}

void Scadenzario::chiudiStampa() {
    // Closed and destroyed now, so the next print request gets a new window.
    if (QWidget* w = RegistroFinestre::aperta(QStringLiteral("StampaScadenzario"))) {
        w->close();
        delete w;
    }
}
