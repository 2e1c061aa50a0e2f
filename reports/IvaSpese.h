#pragma once

#include <QString>
#include <QVector>

#include <optional>

// Collection and shipping costs bear VAT at the rate of the company's expense VAT code, but the
// stored footer keeps them out of its code slots. A printed VAT breakdown (a document's, or a
// register's summary of a period) puts them back under their code, so that its lines add up to
// the taxable and VAT totals.
namespace IvaSpese {

// VAT on an amount of costs at `aliquota` percent, to the cent.
double imposta(double spese, double aliquota);

// A line as read: a slot of the footer (or a sum of slots), or the costs of one document.
struct Voce {
    QString codice;
    double imponibile = 0;
    double imposta = 0;                  // ignored on a costs line
    std::optional<double> aliquotaSpese; // set on a costs line: the rate its VAT is worked out at
};

// A line of the breakdown: the taxable and the VAT of one code, to the cent; `prima` is the
// first line read for that code (its other columns describe the code).
struct Riga {
    QString codice;
    double imponibile = 0;
    double imposta = 0;
    int prima = 0;
};

// One line per code, in the order the codes first appear: the lines of a code added up, the
// costs (with their VAT) into the line of their code, or a line of their own when no slot
// holds it. Costs of nothing add no line.
QVector<Riga> perCodice(const QVector<Voce>& voci);

} // namespace IvaSpese
