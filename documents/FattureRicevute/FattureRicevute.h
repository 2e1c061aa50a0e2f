#pragma once

#include "EditorDocumento.h"

// The received invoice window ("Fatture da Fornitore"): document kind 13 on the purchase tables
// (ACQ_Head, ACQ_Footer, ACQ_Rows). The number is the supplier's own, typed as it stands on the
// invoice: no counter series. Its rows carry purchase prices, lots picked from the item's lots
// and the posting account; its totals add collection and shipping costs and the stamp duty, and
// the amount to pay is the total less the advance.
class FattureRicevute : public EditorDocumento {
    Q_OBJECT

public:
    explicit FattureRicevute(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
    // An import tool of the received documents (source kind 11 orders, 12 delivery notes).
    static FonteImportazione fonteImportazione(int strumento, const QString& nome, const QString& caption,
                                               bool secondaBanda, int tipoDocumento);
};
