#pragma once

#include "EditorDocumento.h"

// The credit note received from a supplier ("Note Credito da Fornitore"): document kind 25 on the
// purchase tables, with the supplier's own number typed and no counter. Like the issued credit
// note it stores its VAT negative and keeps the payment terms hidden; its rows propose the item's
// sale price and warn when the quantity exceeds the stock of every warehouse.
class NoteCreditoRicevute : public EditorDocumento {
    Q_OBJECT

public:
    explicit NoteCreditoRicevute(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
};
