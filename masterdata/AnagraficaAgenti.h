#pragma once

#include "FinestraTabella.h"

class QLineEdit;

// The sales agents: a party row of TAB_Anagrafiche flagged Agente, whose name column holds the
// agent code, with its role row in TAB_AnagAgenti (name, sub-agent, two commission
// percentages). The key is reserved at "Nuovo"; a save writes both rows in one transaction.
// An agent named by a sales document footer cannot be deleted. "Stampa" prints the agent card.
class AnagraficaAgenti : public FinestraTabella {
    Q_OBJECT

public:
    explicit AnagraficaAgenti(QN7Form& form, QWidget* parent = nullptr);

    void LOADxLettura(RecordsetPtr RS) override;
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr RS2) override;
    void NUOVO() override;

    QLineEdit *Text1, *Text2, *Text16, *Text3, *Text4; // agent
    QLineEdit *Text6, *Text8, *Text9, *Text7, *Text10, *Text11, *Text12, *Text13, *Text14,
        *Text15;      // "Recapito"
    QLineEdit* Text5; // key

    // A percentage as the boxes show it: "% 12,00".
    static QString formattaPercentuale(double valore);

protected:
    bool CheckCAMPI() override;
    bool CheckBeforeDELETE() override;
    void eliminaRecord() override;
    void ActiveBar21_ToolClick(Strumento* Tool) override;
    void Modifica() override;
    void Salva() override;
    void strumentiDopoSalvataggio() override;
    void Annulla() override;
    void statoIniziale() override;
    // A party that is no longer an agent is, for this window, deleted.
    QString condizioneRecord() const override;

private:
    void percentuale_Validate(QLineEdit* casella);
    static double valorePercentuale(const QLineEdit* casella);
    void Stampa();
};
