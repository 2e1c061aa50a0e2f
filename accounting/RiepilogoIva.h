#pragma once

#include "FinestraStampa.h"

#include <QDate>

class QComboBox;
class QLabel;
class QLineEdit;
class QN7Form;
class QRadioButton;

// "Riepilogo IVA": the VAT of one month or quarter of a year (as the company's VAT periodicity
// says): sales ("IVA Debito", invoices, credit notes and accompanying invoices), purchases ("IVA
// Credito", received invoices and credit notes) and their difference, green when the credit
// covers the debit, red otherwise; "Anteprima" prints the purchase or sales VAT register of the
// period. It writes nothing.
class RiepilogoIva : public FinestraStampa {
    Q_OBJECT

public:
    explicit RiepilogoIva(QN7Form& form, QWidget* parent = nullptr);

    // The first and last day of period `indice` of `anno`: quarters when trimestrale, months
    // otherwise.
    struct Periodo {
        QDate dal;
        QDate al;
    };
    static Periodo periodo(int anno, bool trimestrale, int indice);
    // The print of a register of one period: purchases (acquisti) or sales.
    static SelezioneStampa::Stampa registro(bool acquisti, const Periodo& p);

    QComboBox* Combo1 = nullptr; // periods
    QComboBox* Combo2 = nullptr; // year
    QLabel* Label1 = nullptr;    // index 0: the period's label
    QLineEdit* Text1 = nullptr;  // IVA Credito
    QLineEdit* Text2 = nullptr;  // IVA Debito
    QLineEdit* Text3 = nullptr;  // IVA periodo
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;

    const Periodo& periodoScelto() const { return m_periodo; }

protected:
    void anteprima() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Form_Load();
    void Combo1_Click();

    QN7Form& m_form;
    Periodo m_periodo;
};
