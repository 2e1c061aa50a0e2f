#pragma once

#include "FinestraCodici.h"

// The units of measure (MAG_UnitaMisura): a unit that an item uses as its base unit cannot be
// deleted.
class UnitaMisura : public FinestraCodici {
    Q_OBJECT

public:
    explicit UnitaMisura(QN7Form& form, QWidget* parent = nullptr);
};

// The transport reasons (TAB_CausaliTrasporto): a reason that a sales or purchase footer names
// cannot be deleted.
class CausaliTrasporto : public FinestraCodici {
    Q_OBJECT

public:
    explicit CausaliTrasporto(QN7Form& form, QWidget* parent = nullptr);
};
