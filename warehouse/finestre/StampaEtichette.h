#pragma once

#include "Etichette.h"
#include "FinestraStampa.h"

class CodeLookupField;
class QLabel;
class QLineEdit;
class QN7Form;
class QRadioButton;

// "Stampa etichette": barcode labels of a received invoice or delivery note (Option1), of a
// stock movement (Option2), keyed in Text1 (digits only), or of one item (Text3, "N° copie"
// Text4), after "N° etichette da saltare" (Text2) empty positions; printed on
// Rpt/Magazzino/MovBarCode.rpt. Callers preset Text1 and Option2 directly.
class StampaEtichette : public FinestraStampa {
    Q_OBJECT

public:
    explicit StampaEtichette(QN7Form& form, QWidget* parent = nullptr);

    QRadioButton* Option1;
    QRadioButton* Option2;
    QLabel* Label1; // the key's caption: "IDDoc" or "IDMovMag"
    QLineEdit* Text1;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QLineEdit* Text2;

    Etichette::Richiesta richiesta() const;

protected:
    void anteprima() override;

private:
    QN7Form& m_form;
    CodeLookupField* m_articolo;
};
