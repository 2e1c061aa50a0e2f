#pragma once

#include "FinestraCodici.h"

// The accounting reasons of the journal (SCAD_CausaliContabili). The codes the documents write
// their own journal entries under cannot be used here; a reason that a journal entry names
// cannot be deleted.
class CausaliContabili : public FinestraCodici {
    Q_OBJECT

public:
    explicit CausaliContabili(QN7Form& form, QWidget* parent = nullptr);

    // The documents' own codes: issued and received invoices, accompanying invoices, issued and
    // received credit notes (any case).
    static bool codiceRiservato(const QString& codice);

protected:
    // Code, reserved code, description, duplicate code.
    bool CheckCAMPI() override;
};
