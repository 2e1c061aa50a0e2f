#pragma once

#include "FinestraRecordSingolo.h"

#include <QList>
#include <QString>

#include <exception>
#include <utility>

class ActiveBar;
class DatiGriglia;
class FlexGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

// The company parameters window: the single row of TAB_ParametriAzienda (registered office,
// operating site, invoice-number prefix and suffix, VAT code of expenses, item-code length,
// account-code mask, years in line, switches), the VAT periodicity of SCAD_ParametriIVA and the
// company's bank accounts of TAB_BancheAzienda in the grid Fg1. A save writes all three in one
// transaction. The window never inserts or deletes the parameter row.
class ParametriAzienda : public FinestraRecordSingolo {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)

public:
    explicit ParametriAzienda(QN7Form& form, QWidget* parent = nullptr);

    // Tabs of SSTab1.
    enum Scheda { SedeLegale = 0, ParametriIVA = 1, Impostazioni = 2, BancheDitta = 3, SedeOperativa = 4 };

    // Opens the parameter row (a window already in edit mode is only brought forward) and, when
    // scheda is not negative, shows that tab: the invoice windows open it on BancheDitta.
    void apri(int scheda = -1);

    void LOADxLettura(RecordsetPtr rs) override;
    void SalvaDati(RecordsetPtr rs, RecordsetPtr rs2 = {}) override;
    void FormatGRID() override;
    // No new parameter row and no removal.
    void NUOVO() override {}
    void ELIMINA() override {}

    QString TABFormSQL;
    QString TABColsFormName;

    QTabWidget* SSTab1;
    // Registered office (tab 0).
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text6, *Text7, *Text10, *Text11, *Text8, *Text9, *Text13,
        *Text14, *Text15;
    // VAT (tab 1): Text5 the VAT code of expenses (chosen with Command2), Text12 its description.
    QLineEdit *Text5, *Text12;
    QPushButton* Command2;
    QRadioButton *Option1, *Option2;
    QCheckBox *Check5, *Check2;
    // Settings (tab 2).
    QLineEdit *Text16, *Text17, *Text18, *Text19;
    QComboBox* Combo2;
    QCheckBox *Check8, *Check7, *Check1, *Check3, *Check4, *Check6;
    // Company banks (tab 3).
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22;
    // Operating site (tab 4).
    QLineEdit *Text20, *Text21, *Text22, *Text23, *Text26, *Text27, *Text24, *Text25, *Text28, *Text29;
    QStatusBar* ActiveBar23;

protected:
    bool CheckCAMPI() override;
    void Modifica() override;
    void Salva() override;
    void scartaModificheRighe() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void costruisci();
    void caricaParametri();
    void ActiveBar22_ToolClick(Strumento* Tool);
    void Command2_Click();
    void Text5_Change();
    void Text19_Change();
    void compilaSportello(int riga);
    void mostraErroreRiga(const std::exception& e, const QString& procedura);

    // The text boxes and switches with their columns of TAB_ParametriAzienda.
    QList<std::pair<QLineEdit*, QString>> m_testi;
    QList<std::pair<QCheckBox*, QString>> m_flag;
};
