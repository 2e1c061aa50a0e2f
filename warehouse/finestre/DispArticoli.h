#pragma once

#include "FinestraStampa.h"
#include "FormuleStampa.h"

class CasellaData;
class CodeLookupField;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QN7Form;
class QRadioButton;

// "Disponibilità articoli": four warehouse reports from one set of selections. The valuation
// (Option1), the lot (Option3) and the variant (Option4) reports first compute their scratch
// rows in Temp_SituazLotti through the availability service; the movements (Option2) read
// the stock tables. Each option enables its boxes as the table of enableOpzione() says; the
// two cost boxes exclude each other while the valuation is chosen. A failure while the
// scratch rows are computed is shown and no report opens.
class DispArticoli : public FinestraStampa {
    Q_OBJECT

public:
    explicit DispArticoli(QN7Form& form, QWidget* parent = nullptr);

    QLineEdit *Text1, *Text2, *Text3, *Text5, *Text26, *Text27, *Text24, *Text25, *Text28, *Text29;
    QRadioButton *Option1, *Option2, *Option3, *Option4;
    CasellaData *Cal1, *Cal2;
    QLineEdit *Text4, *Text42, *Text6;
    QComboBox* Combo1;
    QLineEdit *Text8, *IDAnagCliente, *Text7, *IDAnagFornitore;
    QCheckBox *Check1, *Check2, *Check3;

    FormuleStampa::SelezioneDisponibilita selezione() const;

protected:
    void anteprima() override;

private:
    void opzione(int n);
    void DELTMPTab();

    QN7Form& m_form;
    QWidget *Command4, *Command9, *Command3, *Command10, *Command11;
};
