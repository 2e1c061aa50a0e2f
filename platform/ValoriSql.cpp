/*
 * Turns the values the Qt SQL drivers return into the program's values. A null of any type becomes
 * a valid, null QString variant. On SQLite, each column's declared type is read from the statement
 * behind the query. It turns DATE, DATETIME and TIMESTAMP texts into QDate and QDateTime, and it
 * gives each column's type by SQLite's affinity. The declared types are read with
 * tipiDichiaratiSQLite after the query runs, then passed to tipiColonne and leggi.
 */
#include "ValoriSql.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

namespace ValoriSql {

bool numerico(QMetaType t) {
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool decimale(QMetaType t) {
    return t.id() == QMetaType::Double || t.id() == QMetaType::Float;
}

QVariant nullo() {
    // A QVariant built from a metatype is valid but holds a null value, so isValid and isNull are
    // both true.
    return QVariant(QMetaType::fromType<QString>());
}

QVariant normalizza(const QVariant& v) {
    // Every null, an invalid QVariant included, becomes the same null QString, so a NULL from an
    // integer or date column no longer carries that type.
    if (v.isNull())
        return nullo();
    return v;
}

QVector<QByteArray> tipiDichiaratiSQLite(const QSqlQuery& q, int colonne) {
    QVector<QByteArray> tipi(colonne);
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    // The handle's type name identifies the SQLite driver. Any other engine, or no result, leaves
    // every entry empty, so the driver's own types are used.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return tipi;
    sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    if (!stmt)
        return tipi;
    for (int i = 0; i < colonne; ++i) {
        // SQLite gives no declared type for an expression column; its entry stays empty.
        const char* t = sqlite3_column_decltype(stmt, i);
        tipi[i] = t ? QByteArray(t).toUpper() : QByteArray();
    }
    return tipi;
}

QVariant convertiSQLite(const QVariant& v, const QByteArray& tipo) {
    if (v.isNull() || tipo.isEmpty() || v.typeId() != QMetaType::QString)
        return v;
    if (tipo == "DATE") {
        const QString s = v.toString();
        // Only the first ten characters are parsed, so a text with a time after the date still
        // gives its date. A text that does not parse is returned as it was.
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : v;
    }
    if (tipo == "DATETIME" || tipo == "TIMESTAMP") {
        const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : v;
    }
    return v;
}

namespace {
// SQLite's affinity rules applied to a declared type.
QMetaType tipoDichiarato(const QByteArray& t) {
    if (t == "DATE")
        return QMetaType::fromType<QDate>();
    if (t == "DATETIME" || t == "TIMESTAMP")
        return QMetaType::fromType<QDateTime>();
    // Exact names are checked first, then substrings in this order. INT wins over the text and
    // blob checks, so BIGINT is an integer and VARCHAR(20) a string; anything unmatched becomes
    // double.
    if (t.contains("INT"))
        return QMetaType::fromType<qlonglong>();
    if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"))
        return QMetaType::fromType<QString>();
    if (t.contains("BLOB"))
        return QMetaType::fromType<QByteArray>();
    return QMetaType::fromType<double>(); // REAL, FLOAT, DOUBLE, NUMERIC, DECIMAL
}
} // namespace

QVector<QMetaType> tipiColonne(const QSqlQuery& q, const QVector<QByteArray>& dichiarati) {
    const QSqlRecord rec = q.record();
    QVector<QMetaType> tipi(rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        // value() yields an empty array past the vector's end, so a shorter or empty list falls
        // back to the driver's type for those columns.
        const QByteArray d = dichiarati.value(i);
        tipi[i] = d.isEmpty() ? rec.field(i).metaType() : tipoDichiarato(d);
    }
    return tipi;
}

QVariant leggi(const QSqlQuery& q, int i, bool sqlite, const QVector<QByteArray>& dichiarati) {
    return normalizza(sqlite ? convertiSQLite(q.value(i), dichiarati.value(i)) : q.value(i));
}

} // namespace ValoriSql
