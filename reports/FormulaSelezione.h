#pragma once

#include "Connessioni.h"

#include <QHash>
#include <QString>

// The record selection formulas the windows hand to the report viewer, turned into an SQL
// condition whose values are bound parameters. The language is the one the windows write:
//
//   {Table.Field} op value [AND {Table.Field} op value ...] [;]
//
// with op one of = <> < <= > >=, and value a number (12, -3.5), a text between single or double
// quotes (a doubled quote stands for one), a date #m/d/yyyy#, or another declared field
// ({VEN_Rows.Qta}>{VEN_Rows.QtaFatturata}). Table and field names are
// matched without regard to case against the fields the report declares; anything else is
// refused with ErroreApplicazione (ErroreFormula) and a message that says what is wrong.
namespace FormulaSelezione {

inline constexpr int ErroreFormula = 20515;

struct Condizione {
    QString sql;         // "1 = 1" for an empty formula
    Parametri parametri; // values bound to the placeholders of sql
};

// campi: field name as a formula writes it ("TAB_Anagrafiche.IDAnagrafica") -> SQL expression.
// Placeholders are named prefisso + a counter (":sel1", ":sel2", ...).
Condizione traduci(const QString& formula, const QHash<QString, QString>& campi,
                   const QString& prefisso = QStringLiteral("sel"));

} // namespace FormulaSelezione
