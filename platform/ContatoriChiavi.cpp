#include "ContatoriChiavi.h"

#include "Dialetto.h"
#include "Errori.h"
#include "Sql.h"
#include "Transazione.h"

#include <QRegularExpression>

#include <algorithm>

namespace ContatoriChiavi {

namespace {

void controllaNomi(const QString& tabella, const QString& colonna) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(tabella).hasMatch() || !re.match(colonna).hasMatch())
        throw ErroreApplicazione(5, QStringLiteral("Invalid procedure call or argument"));
}

QString sequenza(const QString& tabella) {
    return QStringLiteral("chiavi_") + tabella.toLower();
}

// The highest key stored, 0 on an empty table (read through the primary key's index).
qlonglong ultimaChiave(const QSqlDatabase& db, const QString& tabella, const QString& colonna) {
    QSqlQuery q =
        Sql::esegui(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 DESC LIMIT 1").arg(colonna, tabella));
    return q.next() ? q.value(0).toLongLong() : 0;
}

QList<qlonglong> prendiSQLite(const QSqlDatabase& db, const QString& tabella, const QString& colonna, int n) {
    const Parametri p{{QStringLiteral("t"), tabella}, {QStringLiteral("n"), n}};
    for (int volta = 0; volta < 2; ++volta) {
        QSqlQuery q = Sql::esegui(
            db,
            QStringLiteral(
                "UPDATE ContatoriChiavi SET Ultimo = Ultimo + :n WHERE Tabella = :t RETURNING Ultimo"),
            p);
        if (q.next()) {
            const qlonglong ultimo = q.value(0).toLongLong();
            q.finish();
            QList<qlonglong> chiavi;
            for (int i = n - 1; i >= 0; --i)
                chiavi << ultimo - i;
            return chiavi;
        }
        q.finish();
        Sql::esegui(
            db,
            QStringLiteral("INSERT INTO ContatoriChiavi (Tabella, Ultimo) VALUES (:t, :u) "
                           "ON CONFLICT (Tabella) DO NOTHING"),
            {{QStringLiteral("t"), tabella}, {QStringLiteral("u"), ultimaChiave(db, tabella, colonna)}});
    }
    throw ErroreApplicazione(5, QStringLiteral("Contatore delle chiavi di %1 non disponibile").arg(tabella));
}

// The server's lock of a sequence's making (advisory, held to the end of the transaction): the
// program's mark of the counters, then the sequence's name as the server hashes it.
constexpr int BloccoContatori = 0x5147434B;

bool mancaSequenza(const QSqlDatabase& db, const QString& s) {
    QSqlQuery c =
        Sql::esegui(db, QStringLiteral("SELECT to_regclass(:s) IS NULL"), {{QStringLiteral("s"), s}});
    return c.next() && c.value(0).toBool();
}

// Makes the sequence of `tabella`, started past the keys stored. Two transactions making one name at
// once collide in the server's catalogue, and the second fails when the first commits: each maker
// waits its turn on the lock of that name (a statement's lock wait, bounded by the connection's
// lock_timeout), and the next one's CREATE, which looks the name up after the wait, finds the
// sequence the first committed and leaves it.
void creaSequenza(const QSqlDatabase& db, const QString& tabella, const QString& colonna) {
    const QString s = sequenza(tabella);
    Sql::esegui(db, QStringLiteral("SELECT pg_advisory_xact_lock(:a, hashtext(:s))"),
                {{QStringLiteral("a"), BloccoContatori}, {QStringLiteral("s"), s}});
    // The name is built from a checked identifier.
    Sql::esegui(db, QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1").arg(s));
    allinea(db, tabella, colonna);
}

// creaSequenza for a caller outside any transaction: the lock of the name lasts only as long as the
// transaction it is taken in, so the making gets one of its own, committed before the first key is
// taken (a statement on its own would release the lock before the CREATE).
void creaSequenzaDaSola(const QSqlDatabase& db, const QString& tabella, const QString& colonna) {
    const QString nome = db.connectionName();
    int& profondita = Connessioni::profonditaTransazione(nome);
    Sql::esegui(db, QStringLiteral("BEGIN"));
    ++profondita;
    try {
        creaSequenza(db, tabella, colonna);
    } catch (...) {
        --profondita;
        try {
            Sql::terminaTransazione(db, QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    --profondita;
    Sql::terminaTransazione(db, QStringLiteral("COMMIT"));
}

QList<qlonglong> prendiPostgreSQL(const QSqlDatabase& db, const QString& tabella, const QString& colonna,
                                  int n) {
    const QString s = sequenza(tabella);
    // Made by the company's update; a table outside the list, or a company no update of this
    // version has reached yet (a new one among them), gets it at its first key.
    if (mancaSequenza(db, s)) {
        if (Connessioni::profonditaTransazione(db.connectionName()) > 0)
            creaSequenza(db, tabella, colonna);
        else
            creaSequenzaDaSola(db, tabella, colonna);
    }
    QSqlQuery q = Sql::esegui(
        db, QStringLiteral("SELECT nextval(CAST(:s AS regclass)) FROM generate_series(1, :n) ORDER BY 1"),
        {{QStringLiteral("s"), s}, {QStringLiteral("n"), n}});
    QList<qlonglong> chiavi;
    while (q.next())
        chiavi << q.value(0).toLongLong();
    return chiavi;
}

// The tables whose keys come from a counter, and their key columns.
struct Contatore {
    const char* tabella;
    const char* colonna;
};
constexpr Contatore Contatori[] = {
    {"TAB_Anagrafiche", "IDAnagrafica"},
    {"TAB_AbiCab", "IDAbiCab"},
    {"VEN_Head", "IDDoc"},
    {"ACQ_Head", "IDDoc"},
    {"MAG_Head", "IDMovMag"},
    {"PrimaNota_Head", "IDPrimaNota"},
    {"Scadenze", "IDScadenza"},
};

} // namespace

void creaMancanti(const ParametriConnessione& p) {
    if (p.motore() != Motore::PostgreSQL)
        return;
    const QSqlDatabase db = Connessioni::apri(p);
    QStringList nomi;
    for (const Contatore& c : Contatori)
        nomi << sequenza(QString::fromLatin1(c.tabella));
    QSqlQuery q = Sql::esegui(
        db,
        QStringLiteral("SELECT s FROM unnest(string_to_array(:n, ',')) AS s WHERE to_regclass(s) IS NULL"),
        {{QStringLiteral("n"), nomi.join(QLatin1Char(','))}});
    QStringList mancanti;
    while (q.next())
        mancanti << q.value(0).toString();
    q.finish();
    if (mancanti.isEmpty())
        return;
    Transazione t(p);
    for (const Contatore& c : Contatori)
        if (mancanti.contains(sequenza(QString::fromLatin1(c.tabella))))
            creaSequenza(db, QString::fromLatin1(c.tabella), QString::fromLatin1(c.colonna));
    t.conferma();
}

QList<qlonglong> prendi(const QSqlDatabase& db, const QString& tabella, const QString& colonna, int n) {
    controllaNomi(tabella, colonna);
    if (n < 1)
        n = 1;
    return Dialetto::motore(db) == Motore::SQLite ? prendiSQLite(db, tabella, colonna, n)
                                                  : prendiPostgreSQL(db, tabella, colonna, n);
}

void allinea(const QSqlDatabase& db, const QString& tabella, const QString& colonna, qlonglong presa) {
    controllaNomi(tabella, colonna);
    if (Dialetto::motore(db) == Motore::SQLite) {
        const QString ultima =
            QStringLiteral("(SELECT %1 FROM %2 ORDER BY %1 DESC LIMIT 1)").arg(colonna, tabella);
        const Parametri t{{QStringLiteral("t"), tabella}};
        Sql::esegui(
            db,
            QStringLiteral("UPDATE ContatoriChiavi SET Ultimo = %1 WHERE Tabella = :t AND Ultimo < %1")
                .arg(ultima),
            t);
        // The key found taken may be in no row this connection reads, and the attempt that took it
        // from the counter was rolled back with it: the counter moves past it all the same.
        if (presa > 0)
            Sql::esegui(
                db,
                QStringLiteral("UPDATE ContatoriChiavi SET Ultimo = :k WHERE Tabella = :t AND Ultimo < :k2"),
                {{QStringLiteral("t"), tabella},
                 {QStringLiteral("k"), presa},
                 {QStringLiteral("k2"), presa}});
        return;
    }
    // A sequence is only ever advanced: setting it could move it back under a key another
    // workstation has just been given. Its name is built from a checked identifier.
    const QString s = sequenza(tabella);
    QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT last_value, is_called FROM %1").arg(s));
    const qlonglong data =
        q.next() ? (q.value(1).toBool() ? q.value(0).toLongLong() : q.value(0).toLongLong() - 1) : 0;
    q.finish();
    const qlonglong mancano = std::max(ultimaChiave(db, tabella, colonna), presa) - data;
    if (mancano > 0)
        Sql::esegui(db,
                    QStringLiteral("SELECT COUNT(nextval(CAST(:s AS regclass))) FROM generate_series(1, :k)"),
                    {{QStringLiteral("s"), s}, {QStringLiteral("k"), mancano}});
}

} // namespace ContatoriChiavi
