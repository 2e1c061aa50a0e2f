#pragma once

#include "EditorDocumento.h"

// The received delivery note window ("DDT da Fornitore"): document kind 12, the received
// invoice's window without its payment boxes and shipping costs, with the closed flag
// "Chiudi DDT". Rows a received invoice took are locked; rows carried from an order keep their
// lot editable.
class DDTRicevuti : public EditorDocumento {
    Q_OBJECT

public:
    explicit DDTRicevuti(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
};
