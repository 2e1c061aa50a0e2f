#pragma once

#include "SelezioneStampa.h"

#include <QString>

class QN7Form;

// The label sheet of the window "Stampa etichette": the rows of Report_MovBarCode (one per label
// position, in print order by Posizione) built from a received document, a stock movement or a
// single item, and the print that shows them.
namespace Etichette {

enum class Origine { DocumentoRicevuto, Movimento };

// The window's boxes as typed.
struct Richiesta {
    QString chiave;   // IDDoc or IDMovMag; empty: the single item
    Origine origine = Origine::DocumentoRicevuto;
    QString articolo; // the single item's code
    QString copie;    // labels of the single item
    QString salta;    // empty positions before the first label
};

// The most labels (copies, positions skipped or units of a document) one sheet takes.
constexpr int MassimoEtichette = 32767;

// Builds the sheet in one transaction: the positions skipped, then the single item's copies or
// one label per unit of each row of the document or movement (its quantity to a whole number,
// halves to the even one; rows of 0 or less, or without quantity, give none), each with the
// item's first barcode in code order ("" when it has none). The document's labels also go into
// Report_Articoli, one row per label. Throws Rifiuto (nothing written) for counts that are not
// numbers or too many labels, for neither key nor item, for a key that names nothing, and for
// a document without labels.
void prepara(QN7Form& form, const Richiesta& r);

// The print of the sheet.
SelezioneStampa::Stampa stampa();

} // namespace Etichette
