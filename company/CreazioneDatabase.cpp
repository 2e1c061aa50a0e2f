#include "CreazioneDatabase.h"

#include "Dialetto.h"
#include "Errori.h"
#include "Sql.h"
#include "Transazione.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace CreazioneDatabase {

namespace {

ParametriConnessione amministrazione(const ParametriConnessione& p) {
    ParametriConnessione m = p;
    m.database = QStringLiteral("master");
    return m;
}

QString leggi(const QString& risorsa) {
    QFile f(risorsa);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroreApplicazione(53, QStringLiteral("File not found: %1").arg(risorsa));
    return QString::fromUtf8(f.readAll());
}

} // namespace

bool nomeValido(const QString& nome) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    return re.match(nome).hasMatch() && nome.compare(QLatin1String("master"), Qt::CaseInsensitive) != 0 &&
           nome.compare(QLatin1String("postgres"), Qt::CaseInsensitive) != 0 &&
           !nome.startsWith(QLatin1String("template"), Qt::CaseInsensitive);
}

QStringList scriptSchema() {
    QDir d(QStringLiteral(":/schema"));
    QStringList files = d.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QStringList percorsi;
    for (const QString& f : files)
        percorsi << d.filePath(f);
    return percorsi;
}

bool esiste(const ParametriConnessione& p) {
    if (p.motore() == Motore::SQLite)
        return QFile::exists(p.fileSQLite());
    QSqlDatabase db = Connessioni::apri(amministrazione(p));
    QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"),
                              {{QStringLiteral("n"), p.database}});
    return q.next();
}

void crea(const ParametriConnessione& p) {
    if (!nomeValido(p.database))
        throw ErroreApplicazione(5, QStringLiteral("Nome database non valido: %1").arg(p.database));
    if (esiste(p))
        throw ErroreApplicazione(58, QStringLiteral("Il database %1 esiste già.").arg(p.database));

    const Motore motore = p.motore();
    if (motore == Motore::PostgreSQL) {
        // The name was checked above: letters, digits and "_" only.
        QSqlDatabase m = Connessioni::apri(amministrazione(p));
        Sql::esegui(m, QStringLiteral("CREATE DATABASE \"%1\"").arg(p.database));
    }
    try {
        // The creating connection is not a company connection yet (no private scratch copies).
        ParametriConnessione c = p;
        c.postazione = QStringLiteral("creazione");
        {
            QSqlDatabase db = Connessioni::apri(c);
            if (motore == Motore::PostgreSQL)
                Sql::esegui(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
            Transazione t(c);
            for (const QString& script : scriptSchema())
                for (const QString& istruzione :
                     Dialetto::perMotore(Dialetto::istruzioni(Dialetto::tipi(leggi(script), motore)), motore))
                    Sql::esegui(db, istruzione);
            t.conferma();
        }
        Connessioni::chiudi(c);
    } catch (...) {
        try {
            elimina(p);
        } catch (...) {
        }
        throw;
    }
}

void elimina(const ParametriConnessione& p) {
    Connessioni::chiudiDatabase(p.database);
    if (p.motore() == Motore::SQLite) {
        const QString f = p.fileSQLite();
        QFile::remove(f + QStringLiteral("-wal"));
        QFile::remove(f + QStringLiteral("-shm"));
        if (QFile::exists(f) && !QFile::remove(f))
            throw ErroreApplicazione(75, QStringLiteral("Path/File access error: %1").arg(f));
        return;
    }
    if (!nomeValido(p.database))
        throw ErroreApplicazione(5, QStringLiteral("Nome database non valido: %1").arg(p.database));
    QSqlDatabase m = Connessioni::apri(amministrazione(p));
    Sql::esegui(m, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(p.database));
}

} // namespace CreazioneDatabase
