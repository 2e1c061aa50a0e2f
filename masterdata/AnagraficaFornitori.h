#pragma once

#include "FinestraAnagrafica.h"

// The supplier window "AnagraficaFornitori": a party with the supplier role (TAB_AnagFornitori)
// and its bank accounts (Fg1). Its checks at "Salva" refuse the save: a name, a known account,
// and a VAT number and tax code no other supplier has.
class AnagraficaFornitori : public FinestraAnagrafica {
    Q_OBJECT

public:
    explicit AnagraficaFornitori(QN7Form& form, QWidget* parent = nullptr);

protected:
    bool CheckCAMPI() override;
};
