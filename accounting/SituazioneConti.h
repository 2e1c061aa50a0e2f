#pragma once

#include "FinestraStampa.h"
#include "SchedaContabile.h"

class CasellaData;
class CodeLookupField;
class QLabel;
class QLineEdit;
class QN7Form;
class QRadioButton;

// "Scheda Contabile": the ledger card of the journal lines of a document-date range (the current
// month at opening), narrowed by account, reason and party, or every customer's (supplier's)
// line when none is chosen; printed on Rpt/Contabilita/SchedaContabile.rpt (by party) or
// SchedaContabileConto.rpt (by account). Codes and names come only from the look-ups; Backspace
// empties a box (in the party's name it drops the party); switching between "Clienti" and
// "Fornitori" drops it too.
class SituazioneConti : public FinestraStampa {
    Q_OBJECT

public:
    explicit SituazioneConti(QN7Form& form, QWidget* parent = nullptr);

    CasellaData* Cal1;
    CasellaData* Cal2;
    QLineEdit* Text1;  // account
    QLineEdit* Text19; // its description
    QLineEdit* Text2;  // reason
    QLineEdit* Text3;  // its description
    QRadioButton* Option1; // "Clienti"
    QRadioButton* Option2; // "Fornitori"
    QLabel* Label1_4;      // "Cliente" / "Fornitore"
    QLineEdit* Text4;      // the party's name
    QLineEdit* TextIDAnag; // the party's key

    SchedaContabile::Selezione selezione() const;

protected:
    void anteprima() override;

private:
    void sceltaParte();

    QN7Form& m_form;
    CodeLookupField* m_conto;
    CodeLookupField* m_causale;
    CodeLookupField* m_parte;
};
