#pragma once

#include "EditorDocumento.h"

// The supplier order window ("Ordini a Fornitore"): document kind 11, the first purchase
// document on the shared document editor (ACQ_Head, ACQ_Footer, ACQ_Rows). It imports nothing,
// moves no stock, writes no journal entry or instalments; it numbers itself per year on its own
// series, can be closed as a whole ("Chiudi Ordine") or row by row, and prints on a chosen layout.
class OrdiniAFornitore : public EditorDocumento {
    Q_OBJECT

public:
    explicit OrdiniAFornitore(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
};
