#pragma once

#include "DatiDocumento.h"

class QN7Form;

// The generated first-entry journal entry of a document (PrimaNota_Head, PrimaNota_Cont): one
// entry per document and journal reason with one line debiting the party's account with the
// shown document total, rewritten under the same key at every save, removed with the document.
namespace RegistrazionePrimaNota {

// Writes the entry; `numero` is the document number. Returns the entry key; 0 when the rules
// give no journal reason.
int registra(QN7Form& form, const TestaDocumento& testa, const QString& numero,
             const RegoleRegistrazione& regole);

// Removes the document's entry of that reason and its lines.
void elimina(QN7Form& form, int idDoc, const QString& causale);

} // namespace RegistrazionePrimaNota
