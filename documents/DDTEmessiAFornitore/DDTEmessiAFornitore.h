#pragma once

#include "EditorDocumento.h"

// The delivery note window to a supplier ("DDT a Fornitore"): document kind 13 of the sales
// tables on the shared document editor. It is the customer delivery note with fewer fields (no
// suffix, closed flag, destination warehouse or dispatch tab; rows without weight), no order
// import, no duplication and no row long texts; its party is a supplier.
class DDTEmessiAFornitore : public EditorDocumento {
    Q_OBJECT

public:
    explicit DDTEmessiAFornitore(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
};
