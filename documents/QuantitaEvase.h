#pragma once

#include "DatiDocumento.h"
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

// What the stored linked rows of the document (text rows aside) carried, by source row, with
// whether each source row is closed now (by F12 or its document's close flag, not by being
// carried whole). Read it before the rows of an edit are written.
RigheEvase righeEvase(QN7Form& form, int idDoc, FamigliaDocumento f = FamigliaDocumento::Vendite);

// Moves each source row of the stored linked rows (text rows aside) by what changed since
// `prima` (righeEvase before the edit's rows were written): a source row not closed then moves by
// the difference, a row closed then stays as it is, whatever the rows now hold; a source new to the
// document is carried whole. Throws, naming the source document, when a source row would carry
// more than its own quantity.
void aggiorna(QN7Form& form, int idDoc, const RigheEvase& prima,
              FamigliaDocumento f = FamigliaDocumento::Vendite);

// Takes back from the source rows the quantities of every stored linked row (text rows aside).
void restituisci(QN7Form& form, int idDoc, FamigliaDocumento f = FamigliaDocumento::Vendite);

} // namespace QuantitaEvase
