#pragma once

#include "FinestraCodici.h"

// The VAT codes (TAB_IVA): code, description and percentage. A code that document or stock rows
// use cannot be deleted.
class AliquoteIVA : public FinestraCodici {
    Q_OBJECT

public:
    explicit AliquoteIVA(QN7Form& form, QWidget* parent = nullptr);

    QLineEdit* Text3; // percentage, 0 to 100, shown "0#.00"

    // The percentage as the box shows it: at least two integer digits and two decimals.
    static QString formattaPercentuale(double perc);

protected:
    // Code, description, percentage, duplicate code.
    bool CheckCAMPI() override;

private:
    // While typing: a point becomes the decimal comma; a text that is no number, or a number
    // outside 0 to 100, empties the box.
    void Text3_Change();
    // Leaving the box: the number is shown formatted.
    void Text3_Validate();
};
