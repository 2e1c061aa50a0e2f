#pragma once

#include <QString>

class ActiveBar;
class FlexGrid;
class QWidget;

// What the windows with a rows grid share: the grid's shortcut menu and its locking.
namespace RigheGriglia {

// The tools of a rows grid: a hidden band named `nome` (owned by `finestra`) with "Aggiungi"
// (tool 0) and "Elimina" (tool 1), shown only as the grid's shortcut menu; `separatore` puts a
// line between the two in the menu. Clicks come out as the band's ToolClick.
ActiveBar* creaMenuRapido(QWidget* finestra, FlexGrid* griglia, const QString& nome, bool separatore = false,
                          const QString& captionAggiungi = QStringLiteral("Aggiungi"),
                          const QString& captionElimina = QStringLiteral("Elimina"));

// A locked grid is read-only and selects whole rows; an unlocked one is edited by keyboard and
// mouse with free selection.
void blocca(FlexGrid* griglia, bool bloccata);

} // namespace RigheGriglia
