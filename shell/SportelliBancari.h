#pragma once

class FlexGrid;
class QN7Form;
class QWidget;

// The archive of Italian bank branches (TAB_AbiCab) as the bank-account grids use it: the
// lookup that writes a branch number into the grid's current cell, and the fill of a row's
// name, address, town, ABI and CAB from a branch number.
namespace SportelliBancari {

// Shows the archive's lookup (owned by `finestra`); the chosen branch number goes into the
// current cell of `griglia`.
void scegli(QWidget* finestra, FlexGrid* griglia);

// Reads branch `id` through `form`; when it exists, writes its "Descrizione", "Indirizzo",
// "Città", "ABI" and "CAB" into those columns of row `riga` of `griglia` and returns true.
bool compila(QN7Form& form, FlexGrid* griglia, int riga, long long id);

} // namespace SportelliBancari
