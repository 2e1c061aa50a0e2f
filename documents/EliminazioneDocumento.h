#pragma once

#include "DatiDocumento.h"

#include <QString>

#include <optional>

class QN7Form;

// Deleting a document of either family: the refusals the window shows before asking, and the delete itself
// with everything that follows the document, in one transaction.
namespace EliminazioneDocumento {

// A refusal as the window shows it: heading and text of the message window.
struct Rifiuto {
    QString intestazione;
    QString testo;
};

// Something has been settled on the document's instalments.
Rifiuto rateChiuse();
// A later document (such as a credit note) took rows of this one.
Rifiuto documentoCollegato();

bool haRateSaldate(QN7Form& form, int idDoc, int tipoAnagrafica);
bool haDocumentiCollegati(QN7Form& form, int idDoc, FamigliaDocumento f = FamigliaDocumento::Vendite);

// The first refusal that applies to the document, in the order the window tests them.
std::optional<Rifiuto> verifica(QN7Form& form, int idDoc, const RegoleRegistrazione& regole);

// Deletes the document in one transaction: carried quantities given back to the source rows,
// the number given back when it is its year's last, head, footer, rows, instalments, row
// notes, stock movement and journal entry. The refusals are tested again inside it: one that
// applies throws and nothing is deleted.
void elimina(QN7Form& form, int idDoc, const RegoleRegistrazione& regole);

} // namespace EliminazioneDocumento
