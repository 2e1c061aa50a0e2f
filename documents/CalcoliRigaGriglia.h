#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

class QN7Form;

// Rules of the document rows grid that need no widget: the row numbers, and the quantities the
// row checks compare against (stock of an item, of a lot, the part of a source row still open).
namespace CalcoliRigaGriglia {

// One row of the grid, in grid order, for the numbering: its number now, and whether it is
// fixed (a later document points at it, so its number never changes).
struct RigaNumerata {
    int numero = 0;
    bool fissa = false;
};

// New numbers for the rows, in grid order: each fixed row keeps its own; every other row takes
// the lowest number above the one before it that no fixed row holds and no other row took, and
// never one of the reserved numbers (rows of later documents point at them). So the rows run
// 1, 2, ... n where nothing is fixed.
QVector<int> numeraRighe(const QVector<RigaNumerata>& righe, const QSet<int>& riservati = {});

// The numbers of this document's rows that rows of other documents point at (LinkDocRow of
// the rows whose LinkDocHead is the document).
QSet<int> righeCollegate(QN7Form& form, qlonglong idDoc);

// Loaded and unloaded quantity of an item: in one warehouse, or of one lot over every warehouse.
struct Giacenza {
    double caricato = 0;
    double scaricato = 0;
    double disponibile() const { return caricato - scaricato; }
};
Giacenza giacenzaDeposito(QN7Form& form, const QString& codArt, const QString& codDep);
Giacenza giacenzaLotto(QN7Form& form, const QString& codArt, const QString& codLotto);

// What a source row still has open for import: Qta less QtaFatturata (0 when there is no such row).
double residuoImportabile(QN7Form& form, qlonglong idDocSorgente, int rigaSorgente);

// A quantity as the messages show it: decimal comma, no grouping, no trailing zeros.
QString numeroMessaggio(double valore);

} // namespace CalcoliRigaGriglia
