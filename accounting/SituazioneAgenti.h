#pragma once

#include "FinestraStampa.h"
#include "FormuleAnalisi.h"

class CasellaData;
class CodeLookupField;
class QLineEdit;
class QN7Form;
class QRadioButton;

// "Situazione Agenti": the customer orders or issued invoices of a range of document dates
// with the agent and the two commission percentages of their footer, for one customer and
// one agent or all, printed through the viewer by agent ("Anteprima") or listed per document
// in a spreadsheet ("Excel").
class SituazioneAgenti : public FinestraStampa {
    Q_OBJECT

public:
    explicit SituazioneAgenti(QN7Form& form, QWidget* parent = nullptr);

    CasellaData* Cal1 = nullptr;
    CasellaData* Cal2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* TextIDAnag = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QRadioButton* Option3 = nullptr; // "Ordini da cliente"
    QRadioButton* Option2 = nullptr; // "Fatture emesse"

    FormuleAnalisi::SelezioneAgenti selezione() const;

protected:
    void anteprima() override;
    void excel() override;

private:
    QN7Form& m_form;
    CodeLookupField* m_cliente = nullptr;
    CodeLookupField* m_agente = nullptr;
};
