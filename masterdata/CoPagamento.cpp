/*
 * Edits payment terms: a head row handled by the code window, with the number of instalments,
 * collection costs and VAT mode bound to boxes, plus its instalment rows in grid Fg1. The rows are
 * loaded by code and locked while only reading; a new record or an edit unlocks them. The quick
 * menu adds or removes rows, and each change reloads, reformats and renumbers the grid. At save,
 * CheckCAMPI requires as many rows as "Nr. Rate" and the days on each row. SalvaDati then writes
 * the rows together with the head, and a delete removes both.
 */
#include "CoPagamento.h"

#include "ActiveBar.h"
#include "Caselle.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RigheGriglia.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The two titles differ only in case: questions use the first and reasons or refusals the second,
// and ELIMINA and CheckBeforeDELETE swap TitoloMessaggi between them.
const QString TitoloDomande = QStringLiteral("Condizioni di Pagamento");
const QString TitoloMotivi = QStringLiteral("Condizioni di pagamento");
// Used both to show the collection costs and to round the value that is stored.
const QString FormatoImporto = QStringLiteral("€ 0#.00");

// Keys of the grid columns, matching the names listed in TABColsFormName in caricaRighe.
const QString ColCod = QStringLiteral("Cod");
const QString ColRata = QStringLiteral("Rata");
const QString ColGiorni = QStringLiteral("Giorni");
const QString ColFineMese = QStringLiteral("FineMese");
const QString ColTipologia = QStringLiteral("Tipologia di pagamento");

// The payment type every new instalment starts with.
constexpr int TipologiaNuovaRata = 5;

// Five references block deletion: sales and purchase heads, customers, suppliers and journal
// entries.
const FinestraCodici::Definizione Def{
    .finestra = QStringLiteral("CoPagamento"),
    .caption = QStringLiteral("Condizioni di pagamento"),
    .titolo = TitoloMotivi,
    .tabella = QStringLiteral("TAB_CondizioniPagamentoHead"),
    .chiave = QStringLiteral("CodPagamento"),
    .altreColonne = QStringLiteral(",NrRate,SpeseIncasso,TipoGestioneIva"),
    .etichettaCodice = QStringLiteral("Codice"),
    .lunghezzaCodice = 4,
    .motivoDuplicato = QStringLiteral("Il codice per la condizione di pagamento esiste già."),
    .riferimenti = {QStringLiteral("VEN_Head.CodPagamento"), QStringLiteral("ACQ_Head.CodPagamento"),
                    QStringLiteral("TAB_AnagClienti.CodPagamento"),
                    QStringLiteral("TAB_AnagFornitori.CodPagamento"),
                    QStringLiteral("PrimaNota_Head.CodPagamento")},
    .intestazioneRifiuto = QStringLiteral("Non è possibile eliminare la condizione di pagamento:"),
    .testoRifiuto = QStringLiteral("Risulta essere utilizzata nel ciclo attivo o passivo"),
    .guida = FinestraTabella::Guida::Si,
};

QString formattaImporto(double v) {
    return FlexGrid::formattaNumero(v, FormatoImporto);
}

} // namespace

CoPagamento::CoPagamento(QN7Form& form, QWidget* parent) : FinestraCodici(form, Def, parent) {
    // The description takes at most 30 characters.
    Caselle::limitaTesto(Text2, 30);

    // Given no column, this box is bound through lega instead. A null value shows as empty, and
    // saving stores toInt, so an empty box saves 0.
    Text3 = casella(QStringLiteral("Text3"), QStringLiteral("Nr. Rate"), QString(), 2);
    lega(
        QStringLiteral("NrRate"),
        [this](const QVariant& v) { Text3->setText(v.isNull() ? QString() : v.toString()); },
        [this] { return QVariant(Text3->text().toInt()); });

    // The VAT mode and, beside it, what it means.
    auto* rigaIva = new QWidget(this);
    auto* lIva = new QHBoxLayout(rigaIva);
    lIva->setContentsMargins(0, 0, 0, 0);
    Combo1 = new QComboBox(rigaIva);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    Combo1->setCurrentIndex(-1);
    Combo1->setEnabled(false);
    segnaCampoInput(Combo1);
    Text4 = new QLineEdit(rigaIva);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setEnabled(false);
    lIva->addWidget(Combo1);
    lIva->addWidget(Text4, 1);
    moduloCampi->addRow(QStringLiteral("Gestione IVA"), rigaIva);
    // Loading selects the item whose text equals the stored value; findText gives -1 for an
    // unknown value, leaving nothing selected. Saving gives null when nothing is selected,
    // otherwise the item as a number from 0 to 2.
    lega(
        QStringLiteral("TipoGestioneIva"),
        [this](const QVariant& v) {
            Combo1->setCurrentIndex(v.isNull() ? -1 : Combo1->findText(v.toString()));
        },
        [this] { return Combo1->currentIndex() < 0 ? QVariant() : QVariant(Combo1->currentText().toInt()); });

    Text5 = casella(QStringLiteral("Text5"), QStringLiteral("Spese incasso"), QString(), 0);
    lega(
        QStringLiteral("SpeseIncasso"),
        [this](const QVariant& v) { Text5->setText(v.isNull() ? QString() : formattaImporto(v.toDouble())); },
        [this] {
            // The amount the box shows, to the cent; an empty box leaves the column as it is.
            if (Text5->text().isEmpty())
                return QVariant();
            // Parsing, formatting and parsing again stores the value with the two decimals the box
            // would show, not the raw typed digits. Text that does not parse counts as 0.
            const double v = FlexGrid::numero(Text5->text()).value_or(0);
            return QVariant(FlexGrid::numero(formattaImporto(v)).value_or(0));
        });

    // The instalments.
    const GrigliaRighe righe = aggiungiGrigliaRighe(
        QStringLiteral("Dettaglio Rate"),
        QStringLiteral(
            "Tasto destro per il Menù rapido / Inserire un numero righe corrispondente a  Nr. Rate"));
    Frame1 = righe.frame;
    Fg1 = righe.griglia;
    Adodc1 = righe.dati;

    // The quick menu's tools "Aggiungi" and "Elimina" are dispatched by name below.
    ActiveBar22 = RigheGriglia::creaMenuRapido(this, Fg1, QStringLiteral("ActiveBar22"));
    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* t) {
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar22_ToolClick"), [&] {
            if (t->Name() == QLatin1String("Aggiungi"))
                aggiungiRiga();
            else if (t->Name() == QLatin1String("Elimina"))
                eliminaRiga();
        });
    });
    // Cancel is a reference that the handler sets, so the slot has to run inside the signal's
    // emission, hence the direct connection.
    connect(
        Fg1, &FlexGrid::BeforeEdit, this,
        [this](int, int Col, bool& Cancel) {
            ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_BeforeEdit"), [&] {
                // The number follows the row's place; the code follows the term.
                const QString chiave = Fg1->ColKey(Col);
                // The keys are compared without case.
                if (chiave.compare(ColRata, Qt::CaseInsensitive) == 0 ||
                    chiave.compare(ColCod, Qt::CaseInsensitive) == 0)
                    Cancel = true;
            });
        },
        Qt::DirectConnection);

    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Combo1_Click"), [this] { Combo1_Click(); });
    });
    connect(Text3, &QLineEdit::textChanged, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Text3_Change"), [this] { Text3_Change(); });
    });
    connect(Text5, &QLineEdit::editingFinished, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Text5_Validate"), [this] { Text5_Validate(); });
    });
}

// ---- fields ----

void CoPagamento::Combo1_Click() {
    // Index -1, meaning nothing selected, clears the description.
    switch (Combo1->currentIndex()) {
    case 0:
        Text4->setText(QStringLiteral("Ripartita sulle rate"));
        break;
    case 1:
        Text4->setText(QStringLiteral("Sommata 1° rata"));
        break;
    case 2:
        Text4->setText(QStringLiteral("1° rata solo IVA"));
        break;
    default:
        Text4->clear();
    }
}

void CoPagamento::Text3_Change() {
    // A number of instalments is digits only.
    static const QRegularExpression cifre(QStringLiteral("^[0-9]+\\z"));
    // Any non-digit empties the whole box: "1a" becomes "", not "1".
    if (!Text3->text().isEmpty() && !cifre.match(Text3->text()).hasMatch())
        Text3->clear();
}

void CoPagamento::Text5_Validate() {
    // Text that is no number is 0; a number too large to store is refused.
    const Caselle::NumeroDigitato n = Caselle::numeroDigitato(Text5, windowTitle());
    // A refused number leaves the box's text as typed.
    if (!n.rifiutato)
        Text5->setText(formattaImporto(n.valore.value_or(0)));
}

// ---- grid ----

void CoPagamento::caricaRighe(const QString& codice) {
    // Ordered by number, so renumbering after a removal only ever moves numbers down.
    TABFormSQL = QStringLiteral("SELECT CodPagamento,NrRata,GgRata,FineMese,IdTipologiaPagamento FROM "
                                "TAB_CondizioniPagamentoRows WHERE CodPagamento = :ID ORDER BY NrRata");
    // The keys follow the order of the SELECT's columns.
    TABColsFormName = QStringLiteral("Cod,Rata,Giorni,FineMese,Tipologia di pagamento");
    // The code is bound as :ID in the query above.
    TABFormParametri = {{QStringLiteral("ID"), codice}};
    objTab().LoadFormTable(this, false);
}

void CoPagamento::bloccaRighe(bool bloccata) {
    RigheGriglia::blocca(Fg1, bloccata);
}

// Each step runs only if its column is present. The code column is hidden, and the payment-type
// cells get a drop-down of TAB_TipologiePagamento.
void CoPagamento::FormatGRID() {
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [this] {
        const int cod = Fg1->ColIndex(ColCod);
        if (cod >= 0)
            Fg1->setColHidden(cod, true);
        const int tipologia = Fg1->ColIndex(ColTipologia);
        if (tipologia >= 0)
            Fg1->setColComboList(
                tipologia,
                objTab().LoadGRIDList(QStringLiteral("SELECT IDTipologiaPagamento,Descrizione "
                                                     "FROM TAB_TipologiePagamento ORDER BY "
                                                     "IDTipologiaPagamento"),
                                      QStringLiteral("IDTipologiaPagamento"), QStringLiteral("Descrizione")));
    });
}

void CoPagamento::NumeraRighe() {
    ErroreTrappola::esegui(nome(), QStringLiteral("NumeraRighe"), [this] {
        const int col = Fg1->ColIndex(ColRata);
        if (col < 0)
            return;
        // Row 0 is the header, so row r gets the number r, and only cells that differ are written.
        // After removing row 2 of rows numbered 1, 2, 3, the last row goes from 3 to 2.
        for (int r = 1; r < Fg1->Rows(); ++r)
            if (Fg1->TextMatrix(r, col) != QString::number(r))
                Fg1->setValueMatrix(r, col, r);
    });
}

void CoPagamento::aggiungiRiga() {
    // Rows change only while the term is being edited.
    if (Fg1->Editable() == FlexGrid::flexEDNone || !Fg1->recordset())
        return;
    const int colRata = Fg1->ColIndex(ColRata);
    // The next number is the last row's number plus one, or 1 when only the header is left. With
    // Rows() = 4, a last number of 3 gives 4.
    const int numero = Fg1->Rows() >= 2 ? int(Fg1->ValueMatrix(Fg1->Rows() - 1, colRata)) + 1 : 1;
    Fg1->AddItem(QString());
    const int riga = Fg1->Rows() - 1;
    Fg1->setRow(riga);
    // The new row gets the current code with any single quote removed, "FineMese" 0 and the
    // default payment type.
    Fg1->setTextMatrix(riga, Fg1->ColIndex(ColCod), ID.toString().remove(QLatin1Char('\'')));
    Fg1->setValueMatrix(riga, colRata, numero);
    Fg1->setValueMatrix(riga, Fg1->ColIndex(ColFineMese), 0);
    Fg1->setValueMatrix(riga, Fg1->ColIndex(ColTipologia), TipologiaNuovaRata);
    // Every row change reloads, then reformats and renumbers the grid, in that order.
    objTab().LoadFormTable(this, true);
    FormatGRID();
    NumeraRighe();
}

void CoPagamento::eliminaRiga() {
    if (Fg1->Editable() == FlexGrid::flexEDNone || !Fg1->recordset())
        return;
    // Only a data row is removed; the header row 0 is never taken.
    if (Fg1->Rows() >= 2 && Fg1->Row() >= 1)
        Fg1->RemoveItem(Fg1->Row());
    objTab().LoadFormTable(this, true);
    FormatGRID();
    NumeraRighe();
}

// ---- record ----

void CoPagamento::LOADxLettura(RecordsetPtr RS) {
    // The base load comes first, then the VAT description, the rows of the code now in Text1, the
    // lock and the formatting.
    FinestraCodici::LOADxLettura(RS);
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [this] {
        Combo1_Click();
        caricaRighe(Text1->text());
        bloccaRighe(true);
        FormatGRID();
    });
}

void CoPagamento::NUOVO() {
    FinestraCodici::NUOVO();
    ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [this] {
        // Stops if the base did not enter editing.
        if (!inModifica())
            return;
        caricaRighe(NuovoCodice());
        bloccaRighe(false);
        // A new term starts with zero instalments and VAT mode 0, "Ripartita sulle rate".
        Text3->setText(QStringLiteral("0"));
        Combo1->setCurrentIndex(0);
        Combo1_Click();
        FormatGRID();
    });
}

void CoPagamento::Modifica() {
    // A term used by documents asks first; any answer but OK leaves the record unedited.
    const bool inUso = usatoNeiDocumenti(QStringLiteral("CodPagamento"));
    if (inUso &&
        form().MSGYesNO(QStringLiteral("La Condizione di Pagamento risulta essere utilizzata nel ciclo "
                                       "attivo o passivo. Il numero rate non è modificabile.\r\nProseguire?"),
                        TitoloDomande) != Messaggi::OK)
        return;
    // The rows are unlocked even for a term in use; only the number box is disabled.
    FinestraCodici::Modifica();
    bloccaRighe(false);
    // The documents count on the instalments they were made with.
    if (inUso)
        Text3->setEnabled(false);
}

void CoPagamento::Salva() {
    // What is being typed counts, as when the box or cell is left.
    Fg1->FinishEditing();
    // The collection costs are reformatted only when the box is enabled and holds text.
    if (Text5->isEnabled() && !Text5->text().isEmpty())
        Text5_Validate();
    FinestraCodici::Salva();
}

bool CoPagamento::CheckCAMPI() {
    QString motivi =
        motivoCodice() + motivoDescrizione() + seVuota(Text3, QStringLiteral("Necessario il numero rate"));
    // The data rows exclude the header and never go below zero.
    const int righe = qMax(0, Fg1->Rows() - 1);
    // An empty box counts as 0: with "3" typed and two rows, the mismatch reason is added.
    if ((QStringLiteral("0") + Text3->text()).toInt() != righe)
        motivi += QStringLiteral("Il numero rate non corrisponde al numero righe inserite\r\n");
    const int giorni = Fg1->ColIndex(ColGiorni);
    // Every row with empty days adds its own reason, numbered by row; the check is skipped if the
    // column is absent.
    for (int r = 1; r <= righe && giorni >= 0; ++r)
        if (Fg1->TextMatrix(r, giorni).isEmpty())
            motivi += QStringLiteral("Inserire i giorni rata alla riga %1\r\n").arg(r);
    return verificaMotivi(motivi + motivoDuplicato());
}

void CoPagamento::SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2) {
    // The instalments go under the code being saved: the rows of a new term have lived only in
    // the window so far, and are written now, with the head, in the save's transaction.
    salvaRighe(Fg1, Adodc1, QStringLiteral("CodPagamento"));
    FinestraCodici::SalvaDati(rs1, rs2);
}

void CoPagamento::scartaModificheRighe() {
    // Drops the grid's pending row changes.
    Adodc1->CancelBatch();
}

void CoPagamento::statoIniziale() {
    FinestraCodici::statoIniziale();
    // Clears the VAT mode, and with it the description, and locks the rows.
    Combo1->setCurrentIndex(-1);
    bloccaRighe(true);
}

void CoPagamento::ELIMINA() {
    // The delete question has its own title; the refusal keeps the window's.
    TitoloMessaggi = TitoloDomande;
    // The guard restores the reasons title even if the base delete throws.
    const auto ripristina = qScopeGuard([this] { TitoloMessaggi = TitoloMotivi; });
    FinestraCodici::ELIMINA();
}

bool CoPagamento::CheckBeforeDELETE() {
    TitoloMessaggi = TitoloMotivi;
    // Afterwards this restores TitoloDomande, the value ELIMINA sets for as long as it runs.
    const auto ripristina = qScopeGuard([this] { TitoloMessaggi = TitoloDomande; });
    return FinestraCodici::CheckBeforeDELETE();
}

void CoPagamento::eliminaRecord() {
    // The head and its instalments go together.
    eliminaConRighe(QStringLiteral("TAB_CondizioniPagamentoRows"), QStringLiteral("CodPagamento"));
}
