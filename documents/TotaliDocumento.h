#pragma once

#include "FamigliaDocumento.h"

#include <QString>

#include <optional>

class QN7Form;

// Totals of a document as the window shows them, computed without any widget.

namespace TotaliDocumento {

// VAT on the collection and shipping costs at the rate (percent) of the company's
// expense VAT code, rounded to the cent.
double ivaSuSpese(double speseIncasso, double speseSpedizione, double aliquota);

// The company parameters the totals of a document use, read afresh at each use.
struct ParametriTotali {
    // Rate the document charges its costs at (IvaSpese::delDocumento: the one stored with it, or
    // CodIVABolli's for a new one); 0 when none.
    double aliquotaSpese = 0;
    bool colliAutomatico = false; // NrColliAutomatico: packages = sum of the row quantities
};
ParametriTotali leggiParametri(QN7Form& form, FamigliaDocumento famiglia, qlonglong idDoc);

// A head box as the window reads it: "€ " or "% " prefix dropped, decimal comma. Empty text
// gives nothing; a text that is not a number throws error 13 "Type mismatch".
std::optional<double> leggiCasella(const QString& testo);

// What the totals start from: the sums of the rows grid's columns and the head boxes
// (nothing = the box is empty).
struct Ingressi {
    int righeDati = 0; // data rows of the grid (heading row excluded)
    double sommaImponibile = 0;
    double sommaImposta = 0;
    double sommaTotale = 0;
    double sommaQta = 0;
    std::optional<double> speseIncasso;
    std::optional<double> speseSpedizione;
    std::optional<double> speseBolli;
    double importoSconto = 0;
    double percSconto = 0;
    std::optional<double> acconto;
    ParametriTotali parametri;
};

// What the window shows.
struct Totali {
    // No data rows: the taxable, VAT, total and to-pay boxes show "0" (unformatted) and nothing
    // else changes (packages, advance and the expenses' VAT keep their values).
    bool senzaRighe = false;
    double imponibile = 0;          // rows' taxable + expenses
    double imposta = 0;             // rows' VAT + VAT on expenses
    double totale = 0;              // + expenses and their VAT + stamp duty - cash discount
    double daPagare = 0;            // total - advance
    std::optional<double> acconto;  // nothing: the advance box stays empty
    std::optional<double> numColli; // set only when the package count is automatic
    double ivaSpese = 0;            // IVABoleInc: VAT on collection and shipping costs
    double sconto = 0;              // cash discount: amount + percentage of the rows' taxable
};

// The cash discount lowers only the total and the amount to pay; the stamp duty is added to
// the total without VAT; collection and shipping costs are taxable at the expense rate.
// Amounts are rounded half-up to the cent.
Totali calcola(const Ingressi& ingressi);

} // namespace TotaliDocumento
