#pragma once

#include <QDate>
#include <QString>

class QN7Form;

// The supplier order proposal: the figures of a set of items written into
// Temp_PropostaOrdFor (private to the form's connection), emptied first. Per item:
// availability over everything, quantities open on customer and supplier orders, the unit
// price (ImpRiga / Qta) and date of its most recent load ("ACQ", "CAR", "CPF": latest date,
// then highest IDMovMag; rows of quantity 0 skipped), the supplier of its most recent load
// whose party exists; 0, 0 and `oggi` when there is none. A fixed number of statements
// whatever the number of items; the column Ordine keeps the order of the run. Failures throw.
namespace PropostaOrdini {

struct Selezione {
    QString idFornitore; // the item's preferred supplier (MAG_AnagArticoli.IDFornitore)
    QString codArt;
    QString categoria, famiglia, classe, natura;
    bool distinta = false; // bill-of-materials mode: codArt is the parent
};

// True when no box is filled (the check box alone selects nothing).
bool vuota(const Selezione& s);

// Item mode: every item card matching the selections, by code, with QtaDB 0. Bill-of-materials mode: the
// parent row first (CodPadre, no CodArt nor QtaDB), then the first-level components of
// codArt in Sequenza order with their QtaDB, the other selections applied to their cards.
void calcola(QN7Form& form, const Selezione& s, const QDate& oggi);

// "Fornitore=<name>; CodArt=...; CodCategoria=...; ..." for each filled box.
QString criterio(const Selezione& s, const QString& nomeFornitore);

} // namespace PropostaOrdini
