#pragma once

#include "FinestraStampa.h"
#include "PropostaOrdini.h"

class QCheckBox;
class QLineEdit;
class QN7Form;

// "Proposta Ord. Fornitore": the figures of the chosen items (or of the first-level
// components of one bill of materials) written into Temp_PropostaOrdFor by PropostaOrdini,
// then printed on Rpt/Acquisti/PrOrdFor.rpt. With nothing selected it says so and leaves the
// scratch table as it was.
class StatoOrdinativi : public FinestraStampa {
    Q_OBJECT

public:
    explicit StatoOrdinativi(QN7Form& form, QWidget* parent = nullptr);

    QLineEdit *Text2, *Text21, *Text20, *Text3, *Text5, *Text26, *Text27, *Text24, *Text25, *Text28, *Text29;
    QCheckBox* Check2;

    PropostaOrdini::Selezione selezione() const;

protected:
    void anteprima() override;

private:
    QN7Form& m_form;
};
