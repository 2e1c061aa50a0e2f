#pragma once

#include "FinestraStampa.h"

class CasellaData;
class CodeLookupField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QN7Form;

// The schedule print's selection and what it hands to the viewer, without widgets.
namespace FormulaScadenzario {

struct Selezione {
    int tipo = 1;       // 1 receivables (customers), 2 payables (suppliers)
    bool tutti = false; // every party of the side
    QString idParte;    // the party's key, possibly between quotes
    QDate dal, al;      // due dates, both included
    bool soloAperte = false;
    bool soloChiuse = false;
    QString idAgente;   // "" for none; receivables only
    QString agente;     // the agent's name, shown in the criterion
};

// The print on Rpt/Contabilita/Scadenzario.rpt: the formula by party, due dates, open or
// closed, side and agent, and the criterion. A side other than 1 or 2 prints nothing (empty file).
SelezioneStampa::Stampa stampa(const Selezione& s);

} // namespace FormulaScadenzario

// "Selezione stampa Scadenzario Clienti" / "… Fornitori": the instalments of one side by due
// dates, for one party or all, only open or only closed, and for customers only the documents
// of one agent. A schedule window opens it with carica() on its side and party.
class StampaScadenzario : public FinestraStampa {
    Q_OBJECT
    Q_PROPERTY(int TipoScadenzario READ tipoScadenzario)

public:
    explicit StampaScadenzario(QN7Form& form, QWidget* parent = nullptr);

    // Prepares the window for a side (1 or 2) and the party a schedule window shows.
    void carica(int tipoScadenzario, const QString& idParte);
    int tipoScadenzario() const { return m_tipo; }

    QLabel* Label1 = nullptr; // index 0: "Cliente"/"Fornitore"
    QLineEdit* Text1 = nullptr;
    QLineEdit* TextIDAnag = nullptr;
    QCheckBox* Check1 = nullptr;
    CasellaData* Cal1 = nullptr;
    CasellaData* Cal2 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QLabel* LabelAgente = nullptr; // Label1 index 3
    QLineEdit* Text2 = nullptr;
    QLineEdit* TextIDAg = nullptr;

    FormulaScadenzario::Selezione selezione() const;

protected:
    void anteprima() override;

private:
    void Check2_Click();
    void Check3_Click();

    QN7Form& m_form;
    int m_tipo = 1;
    CodeLookupField* m_parte = nullptr;
    CodeLookupField* m_agente = nullptr;
};
