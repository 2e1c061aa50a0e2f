#pragma once

#include "DatiDocumento.h"

#include <QString>

class QN7Form;

// The save of a sales document with everything that follows from it, without any widget.
namespace SalvataggioDocumento {

// Saves the document in one transaction (joining the caller's, inside which the window has
// already written the rows): the number first when the document has none (the year's next of
// the series, six digits), the head, the footer written anew (each column by the kind's rule,
// RegoleRegistrazione::piede) with the breakdown of the stored rows by VAT code (at most five
// codes), the head's VAT and total from the stored rows plus the VAT on the expenses, the
// default banks of the company and the customer, the stock movement, the journal entry, the
// quantities carried into the source rows, the instalments.
// Any failure stores nothing and reaches the caller. Returns the document number.
QString salva(QN7Form& form, const DocumentoDaSalvare& doc, const RegoleRegistrazione& regole);

} // namespace SalvataggioDocumento
