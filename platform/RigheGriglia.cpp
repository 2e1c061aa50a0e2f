/*
 * Builds a rows grid's add/delete shortcut menu from the tools of a hidden band, and switches a
 * grid between locked (read-only, row selection) and unlocked (free editing) states.
 */
#include "RigheGriglia.h"

#include "ActiveBar.h"
#include "FlexGrid.h"

#include <QMenu>

namespace RigheGriglia {

ActiveBar* creaMenuRapido(QWidget* finestra, FlexGrid* griglia, const QString& nome, bool separatore,
                          const QString& captionAggiungi, const QString& captionElimina) {
    auto* barra = new ActiveBar(finestra);
    barra->setObjectName(nome);
    barra->aggiungiStrumento(0, QStringLiteral("Aggiungi"), captionAggiungi, QStringLiteral("Aggiungi riga"));
    barra->aggiungiStrumento(1, QStringLiteral("Elimina"), captionElimina,
                             QStringLiteral("Elimina riga selezionata"));
    // The band stays hidden; the menu holds its own tool actions, so a menu click still arrives
    // through the band's tools.
    barra->hide();
    auto* menu = new QMenu(finestra);
    menu->addAction(&barra->Tools(0));
    if (separatore)
        menu->addSeparator();
    menu->addAction(&barra->Tools(1));
    griglia->setMenuRapido(menu);
    return barra;
}

void blocca(FlexGrid* griglia, bool bloccata) {
    // Locking sets editing and selection together, so they never disagree.
    griglia->setEditable(bloccata ? FlexGrid::flexEDNone : FlexGrid::flexEDKbdMouse);
    griglia->setSelectionMode(bloccata ? FlexGrid::flexSelectionByRow : FlexGrid::flexSelectionFree);
}

} // namespace RigheGriglia
