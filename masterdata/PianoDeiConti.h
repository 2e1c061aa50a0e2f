#pragma once

#include "FinestraCodici.h"

class QGroupBox;
class QLabel;
class QRadioButton;

// The chart of accounts (TAB_PianoDeiConti). A new account code is typed against the company's
// account-code structure (StrutturaConto), which the label under the code box holds while a new
// account is entered; its level follows the separators typed. An account that a journal line
// names cannot be deleted.
class PianoDeiConti : public FinestraCodici {
    Q_OBJECT

public:
    explicit PianoDeiConti(QN7Form& form, QWidget* parent = nullptr);

    void NUOVO() override;

    QLabel* Label2;        // the account-code structure, while a new account is typed
    QGroupBox* Frame2;     // "Livello"
    QRadioButton* Option1; // "Mastro" (TipoConto 2)
    QRadioButton* Option2; // "Gruppo" (1)
    QRadioButton* Option3; // "Sottoconto" (0)

protected:
    // Code, description, duplicate code, a new code ending with the separator.
    bool CheckCAMPI() override;
    void Salva() override;
    void Annulla() override;
    void statoIniziale() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Text1_Change();
    // Selects the button of a level (TipoConto 2, 1, 0); any other value selects none.
    void mostraLivello(int tipoConto);
};
