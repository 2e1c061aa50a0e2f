#include "Sql.h"

#include <QRegularExpression>

#include "Arrotondamento.h"
#include "Errori.h"

#include <QMutex>
#include <QSqlError>

#include <memory>

#include <cmath>

namespace Sql {

void lancia(const QSqlError& e, const QString& sql) {
    const QString codice = e.nativeErrorCode();
    bool ok = false;
    int numero = codice.toInt(&ok);
    if (!ok)
        numero = -2147217900; // the generic number of a refused statement
    QString testo = e.databaseText().trimmed();
    if (testo.isEmpty())
        testo = e.text().trimmed();
    if (testo.isEmpty())
        testo = e.driverText().trimmed();
    // Some drivers close a lost connection's text with an empty "()" of their own.
    static const QRegularExpression vuote(QStringLiteral("\\s*\\(\\s*\\)$"));
    testo.remove(vuote);
    // The driver said nothing: most often the server went away mid-statement.
    if (testo.isEmpty())
        testo =
            e.type() == QSqlError::ConnectionError
                ? QStringLiteral("connessione al database interrotta: server non disponibile")
                : QStringLiteral("il database non ha dato spiegazioni: connessione interrotta o server non "
                                 "disponibile");
    Q_UNUSED(sql);
    throw ErroreDatabase(numero, testo, codice);
}

QVariant valoreDaLegare(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return QVariant(v.toBool() ? 1 : 0);
    if (!v.isNull() && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)) {
        // Every decimal column is NUMERIC(19,4): four decimals, as PostgreSQL keeps them, where
        // SQLite would store the binary remainder (3.9995999999999996); infinite, NaN and values
        // beyond the column's range are refused on both engines alike.
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 1e15)
            throw ErroreApplicazione(6, QStringLiteral("Overflow"));
        const double r = arrotonda(d, 4);
        return QVariant(r == 0 ? 0.0 : r);
    }
    return v;
}

QSqlQuery esegui(const QSqlDatabase& db, const QString& sql, const Parametri& p, bool soloAvanti) {
    QSqlQuery q(db);
    q.setForwardOnly(soloAvanti);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (p.isEmpty()) {
        if (!q.exec(sql))
            lancia(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(sql))
        lancia(q.lastError(), sql);
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), valoreDaLegare(it.value()));
    if (!q.exec())
        lancia(q.lastError(), sql);
    return q;
}

QSqlQuery& Preparate::preparata(const QString& sql) {
    auto it = m_istruzioni.find(sql);
    if (it == m_istruzioni.end()) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q.prepare(sql))
            lancia(q.lastError(), sql);
        it = m_istruzioni.insert(sql, q);
    }
    return it.value();
}

QSqlQuery& Preparate::esegui(const QString& sql, const Parametri& p) {
    QSqlQuery& q = preparata(sql);
    for (auto v = p.cbegin(); v != p.cend(); ++v)
        q.bindValue(QLatin1Char(':') + v.key(), valoreDaLegare(v.value()));
    if (!q.exec())
        lancia(q.lastError(), sql);
    return q;
}

QSqlQuery& Preparate::esegui(const QString& sql, const QStringList& segnaposto, const QVector<QVariant>& valori) {
    QSqlQuery& q = preparata(sql);
    for (int i = 0; i < valori.size() && i < segnaposto.size(); ++i)
        q.bindValue(segnaposto[i], valoreDaLegare(valori[i]));
    if (!q.exec())
        lancia(q.lastError(), sql);
    return q;
}

namespace {
// Per connection name: the statements kept prepared, by precision and text.
struct Riusate {
    QHash<QString, std::shared_ptr<IstruzioneRiusata>> istruzioni;
};
QMutex g_mutexRiusate;
QHash<QString, Riusate> g_riusate;
constexpr int MassimoRiusate = 256;
} // namespace

std::shared_ptr<IstruzioneRiusata> preparataRiusata(const QSqlDatabase& db, const QString& sql, const Parametri& p,
                                                    QSql::NumericalPrecisionPolicy precisione) {
    const QString chiave = QString::number(int(precisione)) + QLatin1Char('|') + sql;
    std::shared_ptr<IstruzioneRiusata> r;
    {
        QMutexLocker l(&g_mutexRiusate);
        r = g_riusate[db.connectionName()].istruzioni.value(chiave);
    }
    if (!r) {
        r = std::make_shared<IstruzioneRiusata>(IstruzioneRiusata{QSqlQuery(db), {}});
        r->query.setForwardOnly(true);
        r->query.setNumericalPrecisionPolicy(precisione);
        if (!r->query.prepare(sql))
            lancia(r->query.lastError(), sql);
        QMutexLocker l(&g_mutexRiusate);
        Riusate& tutte = g_riusate[db.connectionName()];
        // Bounded: texts built from a user's choices cannot pile up.
        if (tutte.istruzioni.size() >= MassimoRiusate)
            tutte.istruzioni.clear();
        tutte.istruzioni.insert(chiave, r);
    }
    QSqlQuery* q = &r->query;
    for (auto v = p.cbegin(); v != p.cend(); ++v)
        q->bindValue(QLatin1Char(':') + v.key(), valoreDaLegare(v.value()));
    if (!q->exec()) {
        // A failed statement is prepared afresh next time (a table dropped and made again).
        const QSqlError e = q->lastError();
        {
            QMutexLocker l(&g_mutexRiusate);
            g_riusate[db.connectionName()].istruzioni.remove(chiave);
        }
        lancia(e, sql);
    }
    return r;
}

void dimenticaConnessione(const QString& nomeConnessione) {
    Riusate via;
    {
        QMutexLocker l(&g_mutexRiusate);
        via = g_riusate.take(nomeConnessione);
    }
}

} // namespace Sql
