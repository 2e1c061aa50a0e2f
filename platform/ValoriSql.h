#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QVariant>
#include <QVector>

class QSqlQuery;

// How values read from the engines become the program's values, shared by the recordset and
// the paged lists: NULL as a valid, null QVariant; SQLite texts of DATE columns as QDate; the
// type of each column as the program sees it.
namespace ValoriSql {

// Whether a column or value type is a number, and a number with decimals.
bool numerico(QMetaType t);
bool decimale(QMetaType t);

// A NULL that callers can tell apart from "no value": valid and null.
QVariant nullo();
QVariant normalizza(const QVariant& v);

// Declared types of the columns of an executed SQLite statement (upper case; empty for
// expressions); empty for other engines.
QVector<QByteArray> tipiDichiaratiSQLite(const QSqlQuery& q, int colonne);
// A value read from SQLite, converted by its column's declared type (DATE texts to QDate).
QVariant convertiSQLite(const QVariant& v, const QByteArray& tipo);

// The type of each column: on SQLite from the declared type (by its affinity), otherwise
// (and for expressions) the driver's own.
QVector<QMetaType> tipiColonne(const QSqlQuery& q, const QVector<QByteArray>& dichiarati);

// A value read by a query at column i, converted as above.
QVariant leggi(const QSqlQuery& q, int i, bool sqlite, const QVector<QByteArray>& dichiarati);

} // namespace ValoriSql
