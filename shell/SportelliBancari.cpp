/*
 * Works with the TAB_AbiCab branch archive for the bank grids. scegli opens a Browser look-up
 * keyed by IDAbiCab on the grid. compila reads one branch by number and copies five of its fields
 * into a grid row, locating each column by key.
 */
#include "SportelliBancari.h"

#include "Browser.h"
#include "FlexGrid.h"
#include "QN7Form.h"

#include <utility>

namespace SportelliBancari {

void scegli(QWidget* finestra, FlexGrid* griglia) {
    Browser b(finestra);
    b.TABFormSQL = QStringLiteral(
        "SELECT IDAbiCab,CodABI,CodCAB,Citta,Descrizione,Indirizzo FROM TAB_AbiCab ORDER BY Citta");
    // Gives one key per selected column. The town's key is spelled Città although the column is
    // Citta.
    b.TABColsFormName = QStringLiteral("IDAbiCab,CodABI,CodCAB,Città,Descrizione,Indirizzo");
    b.LoadTable(QStringLiteral("Archivio degli sportelli bancari italiani"), griglia,
                QStringLiteral("IDAbiCab"));
}

bool compila(QN7Form& form, FlexGrid* griglia, int riga, long long id) {
    RecordsetPtr rs = form.GetRecordset(
        QStringLiteral(
            "SELECT IDAbiCab,CodABI,CodCAB,Citta,Descrizione,Indirizzo FROM TAB_AbiCab WHERE IDAbiCab = :id"),
        {{QStringLiteral("id"), qlonglong(id)}});
    // When the branch is missing, the recordset is closed and nothing is written, so the row keeps
    // its old cells.
    if (rs->Eof()) {
        rs->Close();
        return false;
    }
    // Each pair is a grid column key and the recordset field copied into it. They differ for
    // Città, ABI and CAB.
    const std::pair<const char*, const char*> copie[] = {{"Descrizione", "Descrizione"},
                                                         {"Indirizzo", "Indirizzo"},
                                                         {"Città", "Citta"},
                                                         {"ABI", "CodABI"},
                                                         {"CAB", "CodCAB"}};
    // ColIndex resolves every column by its key on each call. The row index riga is used as given.
    for (const auto& [colonna, campo] : copie)
        griglia->setTextMatrix(riga, griglia->ColIndex(QString::fromUtf8(colonna)),
                               rs->testo(QString::fromLatin1(campo)));
    rs->Close();
    return true;
}

} // namespace SportelliBancari
