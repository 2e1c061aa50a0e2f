#pragma once

#include "ProvaFinestre.h"

#include "FinestraAnagrafica.h"

#include <QString>
#include <QVariant>

// The party windows on a fresh company database: objForm and objTab point at it, the windows
// are registered by name as the program registers them, the card templates are beside the
// program, and the main list's refreshes are counted.
class ProvaAnagrafiche : public ProvaFinestre {
protected:
    void SetUp() override;
    void TearDown() override;

    // A party holding the given roles; customers and suppliers get their role row (account
    // 1.001 or 2.001).
    void parte(int id, const QString& nome, bool cliente, bool fornitore = false, const QString& piva = {});
    void sportello(int id, const QString& abi, const QString& cab, const QString& banca,
                   const QString& indirizzo, const QString& citta);

    // The window on a stored party, as the main window opens it.
    static void apri(FinestraAnagrafica& f, int id);
};
