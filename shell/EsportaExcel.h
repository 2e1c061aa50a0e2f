#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class QAbstractItemModel;
class Recordset;

// The export of a list to a spreadsheet (the main list's "Excel" tool and the analysis
// windows): a new .xlsx file in the temporary folder, named after `filename`, then opened with
// the desktop's spreadsheet application (AperturaFile::apri); when nothing opens it, the user is
// told, once the desktop's opener has answered, where it was saved (its full path) and may save a
// copy elsewhere through the standard save dialog. Row 1 holds the field names (bold,
// coloured, bordered) when bHeaders is true, and stays empty otherwise; record n is row n + 1; every field is
// a column, its width fitted to the content. Texts, numbers and dates are written as typed cells (dates with
// a date format, decimals with a number format); NULL leaves the cell empty.
//
// A recordset positioned after its last record (always so when it has none) gives the notice
// "Per esportare i dati in Microsoft Excel è necessario almeno un record nella griglia principale"
// and writes nothing; otherwise it is read from its first record and left at its end. Any failure
// is shown by the error trap of "EsportaInExcel" in "principale", with the advice to install
// the spreadsheet program. Ffmt is accepted and not used, as by the original callers.
void EsportaInExcel(Recordset& RS, const QString& filename = QStringLiteral("CorvellaGridData"),
                    int Ffmt = -4143, bool bHeaders = true);
// The same for the rows of a model (a grid's): headings from its horizontal header, values
// from its edit role; a model without rows is reported as empty.
void EsportaInExcel(const QAbstractItemModel& modello,
                    const QString& filename = QStringLiteral("CorvellaGridData"), int Ffmt = -4143,
                    bool bHeaders = true);

class QN7Form;

// The export of a query's rows, read through the form's connection with bound values (the
// analysis windows' "Excel"): no row gives the notice "Nessun record trovato per
// l'esportazione" (title "Esportazione dati in Excel") and writes no file; a failing query
// throws for the caller's trap.
void EsportaQuery(QN7Form& form, const QString& sql, const QVariantMap& parametri = {});

namespace EsportaExcel {

// Replacement for tests: what opens the written file (true when an application took it).
void impostaApriFile(std::function<bool(const QString& file)> f);
// Replacement for tests: the save dialog of the copy (the chosen file, "" for none).
void impostaSceltaCopia(std::function<QString(const QString& proposto)> f);

} // namespace EsportaExcel
