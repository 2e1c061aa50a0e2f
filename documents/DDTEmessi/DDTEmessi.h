#pragma once

#include "EditorDocumento.h"

// The delivery note window to a customer ("DDT a Cliente"): document kind 3 on the shared
// document editor. A delivery note goes with the goods: it takes the open rows of the customer's
// orders, leaves a warehouse (or moves the goods into another one), numbers itself per year on
// its own series, can be closed as a whole ("Chiudi DDT") so that no invoice takes it, and
// prints on a layout chosen from Rpt/Fincati/DDTEmessi.
class DDTEmessi : public EditorDocumento {
    Q_OBJECT

public:
    explicit DDTEmessi(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
    // The controls of the delivery note windows by role; the supplier window leaves some out.
    static QHash<CampoDocumento, ControlloDocumento> controlli();
};
