#pragma once

#include <QString>
#include <QStringList>

// The field names of a result as the statement writes them. PostgreSQL folds every unquoted
// name to lower case ("codiva"), SQLite keeps the spelling: a heading or a field list read from
// a result would then differ between the engines. The names come back from the statement's
// select list: an alias ("... AS TipoDoc"), or a column, bare or qualified ("TAB_IVA.CodIVA");
// a field the list does not name (a "*", an expression without an alias) keeps the engine's name.
namespace NomiCampi {

// `campi` (the engine's names, in order) respelled as the select list of `sql` writes them,
// compared without regard to case.
QStringList comeScritti(const QString& sql, const QStringList& campi);

} // namespace NomiCampi
