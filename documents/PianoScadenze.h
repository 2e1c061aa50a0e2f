#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QN7Form;

// The instalments of a document: the plan computed from its payment terms (a pure function,
// shared by every document and instalment window) and the writer of the table Scadenze.
namespace PianoScadenze {

// One row of the payment terms (TAB_CondizioniPagamentoRows).
struct RigaCondizioni {
    int nrRata = 0;
    int ggRata = 0;                // days
    bool fineMese = false;         // due at a month end
    QVariant idTipologiaPagamento; // payment type; null: none
};

// The payment terms (TAB_CondizioniPagamentoHead and its rows).
struct Condizioni {
    int nrRate = 0;                     // 0: paid at once
    std::optional<int> tipoGestioneIva; // 0 spread, 1 with the first, 2 first is the VAT alone
    std::optional<double> speseIncasso; // collection costs (TAB_CondizioniPagamentoHead.SpeseIncasso)
    QList<RigaCondizioni> righe;
    QString codice; // CodPagamento, named when the terms cannot plan the instalments
};

// One planned instalment.
struct Rata {
    int nrRata = 0;
    QDate dataScadenza;
    QVariant idTipologiaPagamento;
    double importo = 0;   // to the cent; the instalments add up to the whole amount
    bool saldata = false; // paid at once: settled on the document date
};

// Payment type of the single instalment of terms without instalments.
inline constexpr int TipologiaPagataSubito = 2;

// The plan: `daPagare` (the document's amount to pay) and `iva` (its VAT) shared out as the terms
// say, the instalments adding up to `daPagare` to the cent; with `speseCondizioni` the terms'
// collection costs are added to the taxable part first (a document whose payment look-up leaves
// them out of its amount to pay: the supplier's invoice), otherwise the amount to pay already
// holds them. Due dates counted from `dataDocumento`; at a month end the `giornoFisso` days (the
// party's fixed payment day, when it has one) are added. Refuses (`Rifiuto`, so the save stores
// nothing) when the terms lack the row of an instalment.
QList<Rata> calcola(const Condizioni& condizioni, double daPagare, double iva, const QDate& dataDocumento,
                    std::optional<int> giornoFisso, bool speseCondizioni = false);

// Due date of one terms row for a document of that date.
QDate scadenza(const QDate& dataDocumento, int ggRata, bool fineMese, std::optional<int> giornoFisso);

// The terms of a payment code; refuses when the code names no terms.
Condizioni leggiCondizioni(QN7Form& form, const QString& codPagamento);
// The party's fixed payment day (customer table for side 1, supplier table for side 2).
std::optional<int> giornoFisso(QN7Form& form, int tipoAnagrafica, const QVariant& idAnagrafica);

// The document the instalments belong to.
struct Documento {
    int idDoc = 0;
    int tipoAnagrafica = 1; // 1 customer (due in ImportoDare), 2 supplier (due in ImportoAvere)
    QVariant idAnagrafica;
    QString numeroDocumento;
    QDate dataDocumento;
};

// The one instalment of a credit note: minus the credited amount, due on the document date,
// payment type 2; the note its row carries is ("Nota Credito N° " + number on
// side 1, "Nota Credito Ricevuta N° " + number on side 2).
Rata rataNotaCredito(double importo, const QDate& dataDocumento);
QString annotazioniNotaCredito(int tipoAnagrafica, const QString& numeroDocumento);

// Writes the plan into Scadenze in one transaction. While nothing of the document has been
// settled its instalments are replaced (under their own keys, new ones for instalments beyond
// them); afterwards they are rewritten in place by instalment number, keeping keys and settled
// amounts (a number missing is added), and those with a higher number stay. Other documents' and
// manual instalments are never touched. `annotazioni`, when not empty, is written on every
// instalment (credit notes).
void scrivi(QN7Form& form, const Documento& documento, const QList<Rata>& rate,
            const QString& annotazioni = {});

// Amount settled on the document's instalments (collected or paid).
double importoSaldato(QN7Form& form, int idDoc, int tipoAnagrafica);

} // namespace PianoScadenze
