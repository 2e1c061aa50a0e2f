#pragma once

#include "ProvaFinestre.h"

#include <QString>

// The payment-terms and agents windows on a fresh company database: objForm and objTab point
// at it, the agent card template is beside the program, and the main list's refreshes are
// counted.
class ProvaPagamenti : public ProvaFinestre {
protected:
    void SetUp() override;
    void TearDown() override;

    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
};
