#pragma once

#include "FamigliaDocumento.h"
#include "IvaSpese.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <QHash>
#include <QSet>

#include <optional>
#include <utility>

// The values of a sales document as its window holds them when it is saved: the head and
// footer boxes read as typed values. The save service writes them, with the postings that
// follow from them, in one transaction; the window only fills this structure.

struct TestaDocumento {
    int idDoc = 0;
    QVariant idAnagrafica; // customer key
    QDate dataDocumento;
    QString numeroDocumento; // empty on a document never saved: the save numbers it
    // The number a change of date proposed (empty: none). A proposal is never stored as such:
    // moved into another year the document takes that year's number from the counter, dated
    // back into its stored year it keeps its stored number.
    QString numeroProposto;
    QString suffisso;
    QString codPagamento;
    QString codListino;
    QString codDep;
    QString codDepDest;                  // destination warehouse of a transfer; empty: none
    std::optional<double> totImponibile; // shown taxable total
    double totImpostaMostrata = 0;       // shown VAT total (reaches the journal entry)
    double totDocumentoMostrato = 0;     // shown document total (journal, stock movement)
    double totDaPagare = 0;
    std::optional<double> acconto; // absent: the stored advance stays as it is
    bool stampaNoteArticoli = false;
    bool scadenzeInFattura = false;
    QString nostroRif;
    QString vostroRif;
    QString commento;
    QString nomeCliente; // customer name as shown (journal line); empty: read from the party
    QDate dataEvasione;  // expected delivery (invalid: none)
    QDate dataFineVal;   // end of validity (invalid: none)
    bool inEvidenza = false;
    QString idNoteArticoli; // written back only when not empty
    // Closes the document at the save: every row counts as fully carried forward.
    bool chiudi = false;
};

// The head and footer columns only some kinds have; a kind writes only its own, so the others
// keep what is stored (the footer, written whole, leaves them at their default).
struct ColonneDocumento {
    bool suffisso = true;
    bool deposito = true;
    bool scadenzeInFattura = true;
    bool speseSped = true;
    bool dataEvasione = false;
    bool inEvidenza = false;
    bool idNoteArticoli = false;
    bool totDaPagare = true;
    bool acconto = true;
    bool depositoDest = false; // CodDepDest: the destination warehouse of a transfer
    bool dataFineVal = false;  // DataFineVal: the end of validity
};

// The footer boxes. An amount or number left empty is absent, a text empty, a key or date null:
// the kind's footer rules say what an empty box stores.
struct PiedeDocumento {
    std::optional<double> speseBolli;
    std::optional<double> speseIncasso;
    std::optional<double> speseSped;
    double importoSconto = 0;
    double percSconto = 0;
    QString aspetto;
    QString codPorto;
    QString causaleTrasporto;
    QString oraTrasporto;
    QDate dataTrasporto; // invalid: none
    QString codTrasporto;
    std::optional<double> totNumColli;
    std::optional<double> totPesoNetto;
    std::optional<double> totPesoLordo;
    std::optional<double> totCubaggio;
    QVariant idVettore1; // null: none
    QString ragSocSped;
    QString indirizzoSped;
    QString capSped;
    QString cittaSped;
    QString provSped;
    QVariant idIndirizzoMerce;   // null: none
    QVariant idAgente;           // null: none
    std::optional<double> perc1; // agent commissions; absent: left empty
    std::optional<double> perc2;
    // dispatch
    QVariant idVettore3; // the loader's party key; null: none
    QString nomeCompilatore;
    QString luogoCompilaz;
    QString luogoCarico;
    QString propMerce;
    QString bancaliATerra;
};

// What the stored rows of a document carried into one source row, and whether that row was
// closed explicitly (by F12 or by its document's close flag; a row carried whole is not closed).
struct RigaEvasa {
    double qta = 0;
    bool chiusa = false;
};
// By source row: the source document's key and the row's number (LinkDocHead, LinkDocRow).
using RigheEvase = QHash<std::pair<int, int>, RigaEvasa>;

struct DocumentoDaSalvare {
    TestaDocumento testa;
    PiedeDocumento piede;
    ColonneDocumento colonne;
    // What the stored rows carried, by source row, read before this edit's rows were written
    // (QuantitaEvase::righeEvase), as the window passes it: the save moves each source row not
    // closed by what changed and leaves a closed one as it is. Absent: documentiGiaEvasi rules.
    std::optional<RigheEvase> righeEvase;
    // Without righeEvase: the source documents whose quantities the stored rows had already
    // carried before this edit's rows were written (QuantitaEvase::documentiEvasi), skipped.
    // Absent: none on a document never saved; on a saved one, every source its rows name.
    std::optional<QSet<int>> documentiGiaEvasi;
    // The code and rate the costs are charged at (IvaSpese::delDocumento), read before this edit's
    // rows were written, as the window passes it. Absent: read by the save.
    std::optional<IvaSpese::CodiceSpese> codiceSpese;
};

// How the save writes one footer column from its box. The footer row is written whole, so a
// column left unwritten, or one the kind does not list, stays NULL.
enum class RegolaPiede {
    Sempre,      // the box as it stands: "" for an empty text, 0 for an empty amount
    SeCompilata, // only when the box is filled
    ZeroSeVuota, // a number, 0 for an empty box
    NullSeVuota, // NULL for an empty box
};

using RegolePiede = QHash<QString, RegolaPiede>;

// The footer as the invoices and the orders write it: amounts and numbers 0 when empty, texts
// as typed, keys, dates and commissions NULL when empty.
inline RegolePiede regolePiedeFatture() {
    using R = RegolaPiede;
    RegolePiede r;
    for (const char* c : {"SpeseBolli", "SpeseIncasso", "SpeseSped", "ImportoSconto", "PercSconto",
                          "TotNumColli", "TotPesoNetto", "TotPesoLordo", "TotCubaggio"})
        r.insert(QString::fromLatin1(c), R::ZeroSeVuota);
    for (const char* c : {"aspetto", "CodPorto", "CausaleTrasporto", "OraTrasporto", "CodTrasporto",
                          "RagSocSped", "IndirizzoSped", "CapSped", "CittaSped", "ProvSped"})
        r.insert(QString::fromLatin1(c), R::Sempre);
    for (const char* c : {"Datatrasporto", "IDVettore1", "IDIndirizzoMerce", "IDagente", "Perc1", "Perc2",
                          "ImpPerc1", "ImpPerc2"})
        r.insert(QString::fromLatin1(c), R::NullSeVuota);
    return r;
}

// What differs between document kinds in the save and its postings. The document window's
// profile supplies it; nothing in the shared services names a kind's literal.
struct RegoleRegistrazione {
    // The document family: VEN_Head/VEN_Rows (sales) or ACQ_Head/ACQ_Rows (purchases).
    using Famiglia = FamigliaDocumento;

    int tipoDocumento = 0;
    Famiglia famiglia = Famiglia::Vendite;
    QString serieNumerazione;             // counter column of TAB_Numerazioni
    QString causaleMagazzino;             // stock reason; empty: no stock movement
    bool ultimaModificaMagazzino = false; // the movement head carries UltimaModifica
    // Rows moved in the item's base unit: quantity times the row's conversion factor, unit
    // value divided by it (a missing or zero factor counts as 1). Otherwise as the row holds them.
    bool quantitaInUnitaBase = false;
    // Kind of the source documents that already moved their goods: rows imported from them
    // take no part in the stock movement. 0: every row takes part.
    int tipoDocumentoGiaMovimentato = 0;
    // Transfer between warehouses: with a destination warehouse the document posts under
    // `causaleUscitaTrasferimento` from its warehouse (in the head it otherwise holds under
    // `causaleMagazzino`) and under `causaleEntrataTrasferimento` into the destination, the
    // same rows; without one, its movement under the entry reason is removed. Empty: none.
    QString causaleUscitaTrasferimento;
    QString causaleEntrataTrasferimento;
    QString causalePrimaNota;       // journal reason; empty: no journal entry
    QString contoPrimaNota;         // account of the journal line
    int tipoAnagraficaScadenze = 0; // 1 customer instalments, 2 supplier; 0: none
    // The terms' collection costs are added to the instalments (the payment look-up does not copy
    // them into the document, so its amount to pay leaves them out).
    bool speseCondizioniNelleRate = false;
    // Purchase kinds: the party becomes the last supplier of every item on the rows, and a row's
    // unit cost net of discounts (taxable amount over quantity) the item's standard cost.
    bool costiArticoli = false;
    // Role of the document's party (1 customer, 2 supplier): the journal entry and its line,
    // and MAG_Head.TipoCliFor of the stock movements.
    int tipoCliFor = 1;
    // The head takes the company's and the customer's default banks.
    bool banchePredefinite = true;
    // The footer columns the kind writes, each with its rule (see RegolaPiede).
    RegolePiede piede = regolePiedeFatture();
    // The footer's VAT slots hold the codes only (their taxable and VAT columns stay empty).
    bool slotIvaSoloCodici = false;
    // Credit notes: the head's VAT total is stored negative (the document total stays positive),
    // and the instalments are one credit instalment (PianoScadenze::rataNotaCredito) of minus
    // the shown taxable and VAT, in place of the plan of the payment terms.
    bool notaCredito = false;
};
