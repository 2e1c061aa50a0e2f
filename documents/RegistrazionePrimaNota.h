#pragma once

#include "DatiDocumento.h"

class QN7Form;

// The generated first-entry journal entry of a document (PrimaNota_Head, PrimaNota_Cont): one
// entry per document and journal reason with one line on the party's account carrying the
// shown document total (debit for a customer's document, credit for a supplier's), rewritten
// under the same key at every save, removed with the document.
namespace RegistrazionePrimaNota {

// Writes the entry; `numero` is the document number. Returns the entry key; 0 when the rules
// give no journal reason.
int registra(QN7Form& form, const TestaDocumento& testa, const QString& numero,
             const RegoleRegistrazione& regole);

// Removes the document's entry of that reason and its lines.
void elimina(QN7Form& form, int idDoc, const QString& causale);

} // namespace RegistrazionePrimaNota
