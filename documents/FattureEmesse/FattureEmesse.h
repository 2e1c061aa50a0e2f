#pragma once

#include "EditorDocumento.h"

// The invoice window ("Fatture a Cliente"): sales invoices, document kind 4, on the shared
// document editor. Everything that makes it the invoice window is in its profile: names and
// titles, numbering series, print layouts, the import of delivery notes, orders and offers,
// the stock and journal postings, customer instalments and the delete guards, and the
// controls of its head and tabs.
class FattureEmesse : public EditorDocumento {
    Q_OBJECT

public:
    explicit FattureEmesse(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
    // The controls of the invoice window by role; the other sales windows that repeat the
    // invoice's controls start from it.
    static QHash<CampoDocumento, ControlloDocumento> controlli();
};
