#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <QSet>

#include <optional>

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
    QString codDepDest; // destination warehouse of a transfer; empty: none
    std::optional<double> totImponibile; // shown taxable total
    double totImpostaMostrata = 0;       // shown VAT total (reaches the journal entry)
    double totDocumentoMostrato = 0;     // shown document total (journal, stock movement)
    double totDaPagare = 0;
    double acconto = 0;
    bool stampaNoteArticoli = false;
    bool scadenzeInFattura = false;
    QString nostroRif;
    QString vostroRif;
    QString commento;
    QString nomeCliente; // customer name as shown (journal line); empty: read from the party
    QDate dataEvasione;  // expected delivery (invalid: none)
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
};

struct PiedeDocumento {
    double speseBolli = 0;
    double speseIncasso = 0;
    double speseSped = 0;
    double importoSconto = 0;
    double percSconto = 0;
    QString aspetto;
    QString codPorto;
    QString causaleTrasporto;
    QString oraTrasporto;
    QDate dataTrasporto; // invalid: none
    QString codTrasporto;
    double totNumColli = 0;
    double totPesoNetto = 0;
    double totPesoLordo = 0;
    double totCubaggio = 0;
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
};

struct DocumentoDaSalvare {
    TestaDocumento testa;
    PiedeDocumento piede;
    ColonneDocumento colonne;
    // Source documents whose quantities the stored rows had already carried before this edit's
    // rows were written (QuantitaEvase::documentiEvasi, read before the rows grid is written).
    // Absent: none on a document never saved; on a saved one, every source its rows name.
    std::optional<QSet<int>> documentiGiaEvasi;
};

// What differs between document kinds in the save and its postings. The document window's
// profile supplies it; nothing in the shared services names a kind's literal.
struct RegoleRegistrazione {
    // The document family: VEN_Head/VEN_Rows (sales) or ACQ_Head/ACQ_Rows (purchases).
    enum class Famiglia { Vendite, Acquisti };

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
    // Role of the document's party (1 customer, 2 supplier): the journal entry and its line,
    // and MAG_Head.TipoCliFor of the stock movements.
    int tipoCliFor = 1;
    // The head takes the company's and the customer's default banks.
    bool banchePredefinite = true;
};
