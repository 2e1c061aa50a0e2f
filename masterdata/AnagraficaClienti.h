#pragma once

#include "FinestraAnagrafica.h"

#include <optional>

class CasellaData;
class IndirizziAnagrafica;
class QPlainTextEdit;

// The customer window "AnagraficaClienti": a party with the customer role (TAB_AnagClienti),
// its bank accounts (Fg1) and shipping addresses (Fg2), the declaration of intent, the default
// VAT code, the agent with the customer's two commissions, and the memo. Its checks at "Salva"
// only warn ("Dati già esistenti:") and remind of missing data; the save goes on.
class AnagraficaClienti : public FinestraAnagrafica {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL2 MEMBER TABFormSQL2)
    Q_PROPERTY(QString TABColsFormName2 MEMBER TABColsFormName2)
    Q_PROPERTY(QVariantMap TABFormParametri2 MEMBER TABFormParametri2)

public:
    explicit AnagraficaClienti(QN7Form& form, QWidget* parent = nullptr);

    // Query, column keys and bound key of the address grid.
    QString TABFormSQL2;
    QString TABColsFormName2;
    QVariantMap TABFormParametri2;

    // Declaration of intent and default VAT code ("Fatturazione").
    QLineEdit *Text25, *Text24, *Text34, *Text35;
    CasellaData *Cal1, *Cal2;
    QPushButton* Command5;
    // Shipping addresses ("Spedizione merce").
    IndirizziAnagrafica* indirizzi;
    FlexGrid* Fg2;
    DatiGriglia* Adodc2;
    ActiveBar* ActiveBar24;
    // Agent and commissions, memo ("Altri dati").
    QLineEdit *Text33, *Text32, *Text31, *Text30;
    QPushButton* Command6;
    QPlainTextEdit* Text29;

    // A percentage as the boxes show it ("% 05,00"), and the number of a box's text ("% " and
    // the decimal comma allowed); nothing for a text that is not a number.
    static QString formatoPercentuale(double valore);
    static std::optional<double> numeroPercentuale(const QString& testo);

protected:
    bool CheckCAMPI() override;
    void caricaRuolo(const RecordsetPtr& RS) override;
    void scriviRuolo(const RecordsetPtr& rs1, const RecordsetPtr& RS2) override;
    void nuovoRuolo() override;
    QList<RigheAnagrafica*> righe() const override;

private:
    // The reminder of data left empty; false when something is missing (the save goes on).
    bool MsgCAMPI();
    void collegaPercentuale(QLineEdit* casella);
    void caricaAgente();
};
