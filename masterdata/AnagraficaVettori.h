#pragma once

#include "FinestraTabella.h"

class QCheckBox;
class QLineEdit;

// The carriers: party rows of TAB_Anagrafiche with the role flag Vettore; "Caricatore" marks a
// loader. Carriers have no role table: everything is on the party row. A carrier named by a
// document footer cannot be deleted; a party that holds another role only loses the flag.
class AnagraficaVettori : public FinestraTabella {
    Q_OBJECT

public:
    explicit AnagraficaVettori(QN7Form& form, QWidget* parent = nullptr);

    QLineEdit *Text5, *Text1, *Text2, *Text3, *Text4, *Text6, *Text7, *Text10, *Text11, *Text8, *Text9,
        *Text12, *Text13, *Text14, *Text15;
    QCheckBox* Check1; // "Caricatore"

protected:
    bool CheckCAMPI() override;
    bool CheckBeforeDELETE() override;
    void eliminaRecord() override;
    // A party that is no longer a carrier is, for this window, deleted.
    QString condizioneRecord() const override;
};
