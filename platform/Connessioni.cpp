#include "Connessioni.h"

#include "Dialetto.h"
#include "Errori.h"
#include "Impostazioni.h"
#include "Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QThread>

#include <map>

Motore ParametriConnessione::motore() const {
    if (tipo == ACCESS)
        return Motore::SQLite;
    return server.trimmed().startsWith(QLatin1String("(local)"), Qt::CaseInsensitive) ? Motore::SQLite
                                                                                       : Motore::PostgreSQL;
}

bool ParametriConnessione::aziendale() const {
    return tipo != ACCESS && database.compare(QLatin1String("master"), Qt::CaseInsensitive) != 0;
}

QString ParametriConnessione::fileSQLite() const {
    if (tipo == ACCESS) {
        // The settings database keeps its original relative name; its file is a SQLite one.
        QString nome = database;
        if (nome.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
            nome = nome.left(nome.size() - 4) + QLatin1String(".db");
        return Impostazioni::percorso(nome);
    }
    return Impostazioni::percorso(QStringLiteral("Data/") + database + QStringLiteral(".sqlite"));
}

QString ParametriConnessione::hostPostgreSQL() const {
    QString h = server.trimmed().section(QLatin1Char('\\'), 0, 0);
    if (h.contains(QLatin1Char(':')))
        h = h.section(QLatin1Char(':'), 0, 0);
    if (h.isEmpty() || h == QLatin1String("."))
        h = QStringLiteral("localhost");
    return h;
}

int ParametriConnessione::portaPostgreSQL() const {
    const QString h = server.trimmed().section(QLatin1Char('\\'), 0, 0);
    if (h.contains(QLatin1Char(':'))) {
        bool ok = false;
        const int porta = h.section(QLatin1Char(':'), 1, 1).toInt(&ok);
        if (ok)
            return porta;
    }
    return Impostazioni::portaPostgreSQL();
}

QString ParametriConnessione::chiave() const {
    if (motore() == Motore::SQLite)
        return QStringLiteral("sqlite|%1|%2|%3").arg(fileSQLite(), utente, postazione);
    return QStringLiteral("pg|%1|%2|%3|%4|%5")
        .arg(hostPostgreSQL())
        .arg(portaPostgreSQL())
        .arg(database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0 ? QStringLiteral("postgres")
                                                                                   : database,
             utente, postazione);
}

namespace {

struct StatoConnessione {
    int profondita = 0;
    bool fallita = false;
};

QMutex g_mutex;
std::map<QString, StatoConnessione> g_stati; // by connection name
QHash<QString, QString> g_database;       // connection name -> database name

QString nomeConnessione(const ParametriConnessione& p) {
    return QStringLiteral("%1#%2").arg(p.chiave()).arg(reinterpret_cast<quintptr>(QThread::currentThread()));
}

QSqlDatabase apriNuova(const QString& nome, const ParametriConnessione& p) {
    QSqlDatabase db;
    if (p.motore() == Motore::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        const QString file = p.fileSQLite();
        QDir().mkpath(QFileInfo(file).absolutePath());
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        db.setHostName(p.hostPostgreSQL());
        db.setPort(p.portaPostgreSQL());
        db.setDatabaseName(p.database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("postgres")
                               : p.database);
        db.setUserName(p.utente);
        db.setPassword(p.password);
    }
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
        Sql::lancia(e);
    }
    try {
        if (p.motore() == Motore::SQLite) {
            // WAL: a list being read never blocks another user's save.
            Sql::esegui(db, QStringLiteral("PRAGMA journal_mode=WAL"));
            Sql::esegui(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        } else {
            Sql::esegui(db, QStringLiteral("SET client_min_messages TO warning"));
        }
        if (p.aziendale() && p.copieTemporanee)
            Dialetto::creaCopieTemporanee(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
        throw;
    }
    return db;
}

} // namespace

namespace Connessioni {

QSqlDatabase apri(const ParametriConnessione& p) {
    const QString nome = nomeConnessione(p);
    if (QSqlDatabase::contains(nome)) {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        if (db.isOpen())
            return db;
        QSqlDatabase::removeDatabase(nome);
    }
    QSqlDatabase db = apriNuova(nome, p);
    QMutexLocker l(&g_mutex);
    g_stati[nome] = {};
    g_database.insert(nome, p.database);
    return db;
}

static void rimuovi(const QString& nome) {
    {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    QMutexLocker l(&g_mutex);
    g_stati.erase(nome);
    g_database.remove(nome);
}

void chiudi(const ParametriConnessione& p) {
    const QString nome = nomeConnessione(p);
    if (QSqlDatabase::contains(nome))
        rimuovi(nome);
}

void chiudiDatabase(const QString& database) {
    QStringList nomi;
    {
        QMutexLocker l(&g_mutex);
        for (auto it = g_database.cbegin(); it != g_database.cend(); ++it)
            if (it.value().compare(database, Qt::CaseInsensitive) == 0)
                nomi << it.key();
    }
    for (const QString& nome : nomi)
        rimuovi(nome);
}

void chiudiTutte() {
    for (const QString& nome : QSqlDatabase::connectionNames())
        rimuovi(nome);
}

int& profonditaTransazione(const QString& nomeConnessione) {
    QMutexLocker l(&g_mutex);
    return g_stati[nomeConnessione].profondita;
}

bool& transazioneFallita(const QString& nomeConnessione) {
    QMutexLocker l(&g_mutex);
    return g_stati[nomeConnessione].fallita;
}

} // namespace Connessioni
