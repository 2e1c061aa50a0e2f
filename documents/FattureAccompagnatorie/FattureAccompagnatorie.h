#pragma once

#include "EditorDocumento.h"

// The accompanying invoice window: the invoice that travels with the goods, document kind 22,
// on the shared document editor. It is the invoice window with its own numbering series, print
// default and journal reason, a stock movement that records no time of posting, titles taken
// from its caption (which the main window gives it: "Fatture accompagnatorie" or "Ricevute
// fiscali", see CaptionFatAcc) and error reports that name it "FA/RF".
class FattureAccompagnatorie : public EditorDocumento {
    Q_OBJECT

public:
    explicit FattureAccompagnatorie(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
};
