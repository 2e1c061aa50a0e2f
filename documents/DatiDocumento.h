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
    QString suffisso;
    QString codPagamento;
    QString codListino;
    QString codDep;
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
    // Source documents whose quantities the stored rows had already carried before this edit's
    // rows were written (QuantitaEvase::documentiEvasi, read before the rows grid is written).
    // Absent: none on a document never saved; on a saved one, every source its rows name.
    std::optional<QSet<int>> documentiGiaEvasi;
};

// What differs between document kinds in the save and its postings. The document window's
// profile supplies it; nothing in the shared services names a kind's literal.
struct RegoleRegistrazione {
    int tipoDocumento = 0;
    QString serieNumerazione;            // counter column of TAB_Numerazioni
    QString causaleMagazzino;            // stock reason; empty: no stock movement
    bool ultimaModificaMagazzino = true; // the movement head carries UltimaModifica
    QString causalePrimaNota;            // journal reason; empty: no journal entry
    QString contoPrimaNota;              // account of the journal line
    int tipoAnagraficaScadenze = 0;      // 1 customer instalments, 2 supplier; 0: none
    int tipoCliFor = 1;                  // party side of the journal entry and of its line (1 customer)
    // Kind of the source documents that already moved their goods: rows imported from them
    // take no part in the stock movement (delivery notes to customers).
    int tipoDocumentoGiaMovimentato = 3;
};
