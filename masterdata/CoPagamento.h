#pragma once

#include "FinestraCodici.h"

#include <QString>
#include <QVariantMap>

class ActiveBar;
class DatiGriglia;
class FlexGrid;
class QComboBox;
class QGroupBox;
class QLineEdit;

// The payment terms: the head row of TAB_CondizioniPagamentoHead (code, description, number of
// instalments, collection expenses, how VAT is spread) and its instalments in the grid Fg1
// (TAB_CondizioniPagamentoRows), numbered 1 to the number of instalments without gaps, since
// the documents look each instalment up by its number.
//
// The grid's added, changed and removed rows stay pending in Adodc1 until "Salva", which writes
// them with the head in one transaction; the rows of a new term exist only in the window until
// then and are written straight under the typed code. A term named by a document can be edited,
// but its number of instalments cannot.
class CoPagamento : public FinestraCodici {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)

public:
    explicit CoPagamento(QN7Form& form, QWidget* parent = nullptr);

    // Query, column keys and bound key of the instalment grid (QN7Tab reads them by name).
    QString TABFormSQL;
    QString TABColsFormName;
    QVariantMap TABFormParametri;

    void LOADxLettura(RecordsetPtr RS) override;
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2 = {}) override;
    void NUOVO() override;
    void ELIMINA() override;
    // Hides "Cod" and gives "Tipologia di pagamento" the list of the payment types.
    void FormatGRID() override;
    // Writes 1, 2, 3 ... into "Rata", top to bottom.
    void NumeraRighe();

    QLineEdit* Text3;  // number of instalments
    QComboBox* Combo1; // VAT mode "0", "1", "2"
    QLineEdit* Text4;  // meaning of the VAT mode, never editable
    QLineEdit* Text5;  // collection expenses, "€ 0#.00"
    QGroupBox* Frame1;
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22; // the grid's quick menu: "Aggiungi", "Elimina"

protected:
    bool CheckCAMPI() override;
    bool CheckBeforeDELETE() override;
    void eliminaRecord() override;
    void Modifica() override;
    void Salva() override;
    void scartaModificheRighe() override;
    void statoIniziale() override;

private:
    void caricaRighe(const QString& codice);
    void bloccaRighe(bool bloccata);
    void aggiungiRiga();
    void eliminaRiga();
    void Combo1_Click();
    void Text3_Change();
    void Text5_Validate();
};
