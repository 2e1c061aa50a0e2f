#pragma once

#include "FinestraCodici.h"

class QCheckBox;

// The warehouses (MAG_Depositi), each with its default mark. A warehouse that a sales or purchase
// document names, or that is marked as default, cannot be deleted.
class Depositi : public FinestraCodici {
    Q_OBJECT

public:
    explicit Depositi(QN7Form& form, QWidget* parent = nullptr);

    QCheckBox* Check1; // "Predefinito"

protected:
    bool CheckBeforeDELETE() override;
};
