#pragma once

#include "DatiDocumento.h"

class QN7Form;

// The stock movements of a document (MAG_Head, MAG_Rows): the one writer of every document
// kind, driven only by its RegoleRegistrazione. One movement per document and stock reason,
// found by the document key together with the reason (document keys of both families and
// movement keys overlap), rewritten under the same key at every save, removed with the
// document. Runs inside the caller's transaction.
namespace RegistrazioneMagazzino {

// Writes the movement of the document's stored rows: item rows with a positive quantity and
// an item code, of items that move stock, except those imported from a kind that moved the
// goods already; the rules say whether they go in the base unit. The head is written also
// when no row qualifies. A transfer (rules with its reasons and a destination warehouse)
// posts its two movements. `numero` is the document number. Returns the key of the movement
// that takes the goods from the document's warehouse; 0 when the rules give no stock reason.
int registra(QN7Form& form, const TestaDocumento& testa, const QString& numero,
             const RegoleRegistrazione& regole);

// Removes every movement of the document under the rules' reasons, heads and rows.
void elimina(QN7Form& form, int idDoc, const RegoleRegistrazione& regole);

} // namespace RegistrazioneMagazzino
