#pragma once

#include "EditorDocumento.h"

// The offer window ("Offerte"): document kind 1 on the shared document editor. An offer moves
// no stock, writes no journal entry and builds no instalments; its rows carry no lots, variants
// or weights and check no availability. Customer orders and invoices take its rows by import:
// a row taken that way can no longer change, and editing the offer starts with a notice.
class Offerte : public EditorDocumento {
    Q_OBJECT

public:
    explicit Offerte(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
};
