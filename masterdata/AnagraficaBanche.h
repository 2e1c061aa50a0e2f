#pragma once

#include "FinestraTabella.h"

class QLineEdit;

// The archive of Italian bank branches (TAB_AbiCab), keyed by a reserved number. The accounts of
// customers, suppliers and the company copy a branch's values, so a branch can always be deleted.
class AnagraficaBanche : public FinestraTabella {
    Q_OBJECT

public:
    explicit AnagraficaBanche(QN7Form& form, QWidget* parent = nullptr);

    QLineEdit *Text1, *Text3, *Text2, *Text4, *Text6, *Text5;

protected:
    bool CheckCAMPI() override;
    // Every tool shows the hourglass while it works.
    void ActiveBar21_ToolClick(Strumento* Tool) override;
};
