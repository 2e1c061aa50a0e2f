/*
 * Turns values read from SQL into the text a report shows and into keys that group rows, and reads
 * a statement's rows into a compact table. leggiTabella runs the statement, notes each column's
 * name and a lower-case lookup, takes the column types, and on SQLite converts the columns
 * declared as dates before each row joins the cells. chiaveGruppo joins the keys of a row's first
 * grouping columns, so rows with equal keys fall in one group.
 */
#include "DatiReport.h"

#include "Dialetto.h"
#include "Sql.h"
#include "ValoriSql.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

QString testoValore(const QVariant& v, QMetaType tipo) {
    if (!v.isValid() || v.isNull())
        return {};
    // A decimal column keeps its decimals when the engine gives a whole value as an integer.
    const bool decimale = tipo.id() == QMetaType::Double || tipo.id() == QMetaType::Float;
    // A decimal column's value is shown as a double even when it arrives as an integer; a string
    // value keeps its own formatting.
    switch (decimale && v.canConvert<double>() && v.typeId() != QMetaType::QString ? int(QMetaType::Double)
                                                                                   : v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case QMetaType::Double:
    case QMetaType::Float: {
        const QLocale locale;
        QString t = locale.toString(v.toDouble(), 'f', 4);
        const QChar virgola = locale.decimalPoint().at(0);
        // Trailing zeros are cut while more than two decimals remain: 5 gives "5.0000", then
        // "5.000", then "5.00", where the loop stops.
        while (t.endsWith(QLatin1Char('0')) && t.indexOf(virgola) < t.size() - 3)
            t.chop(1);
        return t;
    }
    // Binary columns show nothing.
    case QMetaType::QByteArray:
        return {};
    default:
        return v.toString();
    }
}

QString chiaveValore(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\x01");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: {
        // As the number's shortest form below, without going through a double.
        const qlonglong n = v.toLongLong();
        // Within ±10^15 the digits are exact and match the double form below, so an integer 42 and
        // a decimal 42.0 both give "42".
        if (n > -1000000000000000LL && n < 1000000000000000LL)
            return QString::number(n);
        return QString::number(v.toDouble(), 'g', 15);
    }
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        // Lower case makes text group without regard to case.
        return v.toString().toLower();
    }
}

Tabella leggiTabella(const QSqlDatabase& db, const FormulaSelezione::Condizione& c) {
    QSqlQuery q = Sql::esegui(db, c.sql, c.parametri);
    Tabella t;
    const QSqlRecord rec = q.record();
    t.larghezza = rec.count();
    for (int i = 0; i < t.larghezza; ++i) {
        t.colonne << rec.fieldName(i);
        // insert overwrites, so a repeated name maps to its last column.
        t.perNome.insert(t.colonne.last().toLower(), i);
    }
    const bool sqlite = Dialetto::motore(db) == Motore::SQLite;
    const QVector<QByteArray> dichiarati =
        sqlite ? ValoriSql::tipiDichiaratiSQLite(q, t.larghezza) : QVector<QByteArray>();
    t.tipi = ValoriSql::tipiColonne(q, dichiarati);
    // SQLite gives dates as text: only the columns declared as dates are converted.
    QVector<int> date;
    for (int i = 0; i < dichiarati.size(); ++i)
        if (dichiarati[i] == "DATE" || dichiarati[i] == "DATETIME" || dichiarati[i] == "TIMESTAMP")
            date << i;
    t.celle = ElencoPaginato::Celle(t.larghezza);
    // One buffer is reused for every row, because the cells take the values from its data.
    QVector<QVariant> riga(t.larghezza);
    while (q.next()) {
        for (int i = 0; i < t.larghezza; ++i)
            riga[i] = q.value(i);
        for (const int i : std::as_const(date))
            riga[i] = ValoriSql::convertiSQLite(riga[i], dichiarati[i]);
        t.celle.aggiungiRiga(riga.constData());
        ++t.righe;
    }
    return t;
}

QString chiaveGruppo(const QVector<QVariant>& riga, const QVector<int>& indici, int livelli) {
    QStringList k;
    for (int l = 0; l < livelli; ++l)
        k << chiaveValore(riga[indici[l]]);
    // The separator keeps ("a","bc") and ("ab","c") from giving the same key.
    return k.join(QChar(0x1f));
}

QString chiaveGruppo(const Tabella& t, int riga, const QVector<int>& indici, int livelli) {
    QStringList k;
    for (int l = 0; l < livelli; ++l)
        k << chiaveValore(t.valore(riga, indici[l]));
    return k.join(QChar(0x1f));
}
