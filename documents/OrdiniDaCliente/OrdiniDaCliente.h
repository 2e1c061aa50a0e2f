#pragma once

#include "EditorDocumento.h"

// The customer order window ("Ordini da Cliente"): document kind 2 on the shared document
// editor. An order moves no stock, writes no journal entry and builds no instalments; it takes
// the open rows of the customer's offers (their quantities carried at its first save), numbers
// itself per year on its own series, can be closed as a whole ("Chiudi Ordine") and prints on a
// chosen layout or as its detail report.
class OrdiniDaCliente : public EditorDocumento {
    Q_OBJECT

public:
    explicit OrdiniDaCliente(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
};
