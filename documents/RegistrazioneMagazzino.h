#pragma once

#include "DatiDocumento.h"

class QN7Form;

// The stock movement of a sales document (MAG_Head, MAG_Rows): one movement per document and
// stock reason, rewritten under the same key at every save, removed with the document.
namespace RegistrazioneMagazzino {

// Writes the movement of the document's stored rows: item rows with a positive quantity and
// an item code that were typed or imported from a document that has not moved its goods
// already, of items that move stock; quantities in the base unit. The head is written also
// when no row qualifies. `numero` is the document number. Returns the movement key; 0 when the
// rules give no stock reason.
int registra(QN7Form& form, const TestaDocumento& testa, const QString& numero,
             const RegoleRegistrazione& regole);

// Removes the document's movement of that reason, head and rows.
void elimina(QN7Form& form, int idDoc, const QString& causale);

} // namespace RegistrazioneMagazzino
