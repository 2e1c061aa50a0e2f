#pragma once

#include "FamigliaDocumento.h"

#include <QSet>

class QN7Form;

// Quantities of a document's imported rows carried into their source rows (QtaFatturata of
// the family's rows table): added when the document is saved, taken back when it is deleted.
namespace QuantitaEvase {

// The source documents the stored rows of the document have already carried: those a stored
// linked row (text rows aside) names. Read it before the rows of an edit are written.
QSet<int> documentiEvasi(QN7Form& form, int idDoc, FamigliaDocumento f = FamigliaDocumento::Vendite);

// Adds the quantity of every stored linked row (text rows aside) to its source row, except the
// rows taken from the sources in `giaEvasi`, which earlier saves carried. Throws, naming the
// source document, when a source row would carry more than its own quantity.
void registra(QN7Form& form, int idDoc, const QSet<int>& giaEvasi,
              FamigliaDocumento f = FamigliaDocumento::Vendite);

// Takes back from the source rows the quantities of every stored linked row (text rows aside).
void restituisci(QN7Form& form, int idDoc, FamigliaDocumento f = FamigliaDocumento::Vendite);

} // namespace QuantitaEvase
