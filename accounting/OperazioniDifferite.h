#pragma once

#include "FinestraStampa.h"

class CasellaData;
class CodeLookupField;
class QComboBox;
class QLineEdit;
class QN7Form;

// "Operazioni differite": prints in one run every issued invoice, accompanying invoice or
// customer delivery note of a date range, optionally of a number range, one customer and one
// item, on a layout of the kind's folder. The chosen documents go into the connection's print
// list Report_IdFatture, which the layouts read; the viewer empties it when it closes.
class OperazioniDifferite : public FinestraStampa {
    Q_OBJECT

public:
    explicit OperazioniDifferite(QN7Form& form, QWidget* parent = nullptr);

    QComboBox* Combo1 = nullptr; // kind
    QComboBox* Combo2 = nullptr; // layout
    CasellaData* Cal1 = nullptr;
    CasellaData* Cal2 = nullptr;
    QLineEdit* Text2 = nullptr; // first number
    QLineEdit* Text3 = nullptr; // last number
    QLineEdit* Text1 = nullptr; // customer's name
    QLineEdit* TextIDAnag = nullptr;
    QLineEdit* Text4 = nullptr; // item

    // The kind chosen: its VEN_Head.TipoDocumento and its layout folder under Rpt/Fincati/.
    int tipoDocumento() const;
    QString cartella() const;

protected:
    void anteprima() override;

private:
    void Combo1_Click();

    QN7Form& m_form;
};
