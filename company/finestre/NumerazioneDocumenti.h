#pragma once

#include "FinestraRecordSingolo.h"

#include <QList>
#include <QString>

#include <utility>

class QLabel;
class QLineEdit;
class QStatusBar;

// The numbering editor: the counters of one year's row of TAB_Numerazioni, which the user may
// overwrite (for example to continue a numbering begun elsewhere); the next document of a series
// takes the stored counter plus 1. The year itself is never changed.
class NumerazioneDocumenti : public FinestraRecordSingolo {
    Q_OBJECT

public:
    explicit NumerazioneDocumenti(QN7Form& form, QWidget* parent = nullptr);

    void LOADxLettura(RecordsetPtr rs) override;
    void SalvaDati(RecordsetPtr rs, RecordsetPtr rs2 = {}) override;
    // Years are neither created nor removed here.
    void NUOVO() override {}
    void ELIMINA() override {}

    // Text1 the year (never editable); Text2 ... Text14 the counters.
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text14, *Text6, *Text7, *Text12, *Text8, *Text9,
        *Text10, *Text13, *Text11;
    // Caption above Text14: "FattureAccomp." or, when the company shows accompanying invoices as
    // till receipts, "Ricevute fiscali".
    QLabel* Label1_13;
    QLabel* Label2;
    QStatusBar* ActiveBar23;

protected:
    bool CheckCAMPI() override;

private:
    // Counter boxes with their columns, in the order the save writes them.
    QList<std::pair<QLineEdit*, QString>> m_contatori;
};
