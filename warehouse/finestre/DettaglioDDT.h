#pragma once

#include "FinestraStampa.h"
#include "FormuleStampa.h"

class CasellaData;
class CodeLookupField;
class QLineEdit;
class QN7Form;
class QRadioButton;

// "Dettaglio DDT Emessi": the rows of the delivery notes issued in a date range (one month
// back to today at opening), for one customer and one number, still to invoice ("Da
// Fatturare") or invoiced in full ("Fatturati"), printed on Rpt/Vendite/DettaglioDDT.rpt.
// A customer counts while its name box Text1 holds text; Backspace there drops it.
class DettaglioDDT : public FinestraStampa {
    Q_OBJECT

public:
    explicit DettaglioDDT(QN7Form& form, QWidget* parent = nullptr);

    CasellaData* Cal1;
    CasellaData* Cal2;
    QLineEdit* Text1;
    QLineEdit* TextIDAnag;
    QLineEdit* Text2;
    QRadioButton* Option1;
    QRadioButton* Option2;

    FormuleStampa::SelezioneDDT selezione() const;

protected:
    void anteprima() override;

private:
    QN7Form& m_form;
    CodeLookupField* m_cliente;
};
