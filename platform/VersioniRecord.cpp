#include "VersioniRecord.h"

#include "Dialetto.h"
#include "Sql.h"

#include <algorithm>

namespace VersioniRecord {

QStringList mancanti(const QSqlDatabase& db) {
    const bool pg = Dialetto::motore(db) == Motore::PostgreSQL;
    // The counter is made in the one transaction that makes every table's triggers: a company that has
    // it (every login but the first of this version) is looked at no further.
    {
        QSqlQuery c = Sql::esegui(
            db, pg ? QStringLiteral("SELECT 1 WHERE to_regclass('versioni_record') IS NOT NULL")
                   : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ContatoreVersioni'"));
        if (c.next())
            return {};
    }
    QSqlQuery q =
        pg
            ? Sql::esegui(
                  db,
                  QStringLiteral("SELECT c.relname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                 "WHERE a.attname = 'versione' AND NOT a.attisdropped AND c.relkind = 'r' "
                                 "AND c.relnamespace = CAST(current_schema() AS regnamespace) AND NOT EXISTS "
                                 "(SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid AND t.tgname = "
                                 "'tr_versione') ORDER BY c.relname"))
            : Sql::esegui(db, QStringLiteral(
                                  "SELECT m.name FROM sqlite_master m WHERE m.type = 'table' AND EXISTS "
                                  "(SELECT 1 FROM pragma_table_info(m.name) c WHERE c.name = 'Versione' "
                                  "COLLATE NOCASE) AND (SELECT COUNT(*) FROM sqlite_master t WHERE t.type = "
                                  "'trigger' AND t.tbl_name = m.name AND (t.name = 'tr_' || m.name || "
                                  "'_Versione' OR t.name = 'tr_' || m.name || '_Versione_Nuova')) < 2 "
                                  "ORDER BY m.name"));
    QStringList tabelle;
    while (q.next())
        tabelle << q.value(0).toString();
    return tabelle;
}

void crea(const QSqlDatabase& db, const QStringList& tabelle) {
    const bool pg = Dialetto::motore(db) == Motore::PostgreSQL;
    if (pg) {
        Sql::esegui(db, QStringLiteral("CREATE SEQUENCE IF NOT EXISTS versioni_record"));
        Sql::esegui(db, QStringLiteral("CREATE OR REPLACE FUNCTION versione_nuova() RETURNS trigger LANGUAGE "
                                       "plpgsql AS $$ BEGIN NEW.Versione := nextval('versioni_record'); "
                                       "RETURN NEW; END $$"));
        Sql::esegui(db,
                    QStringLiteral("CREATE OR REPLACE FUNCTION versione_nuova_riservabile() RETURNS trigger "
                                   "LANGUAGE plpgsql AS $$ BEGIN IF TG_OP = 'INSERT' AND NEW.RiservataDa IS "
                                   "NOT NULL THEN NEW.Versione := 0; ELSE NEW.Versione := "
                                   "nextval('versioni_record'); END IF; RETURN NEW; END $$"));
    } else {
        Sql::esegui(db,
                    QStringLiteral("CREATE TABLE IF NOT EXISTS ContatoreVersioni (Ultima INTEGER NOT NULL)"));
        Sql::esegui(db, QStringLiteral("INSERT INTO ContatoreVersioni (Ultima) SELECT 0 WHERE NOT EXISTS "
                                       "(SELECT 1 FROM ContatoreVersioni)"));
    }
    // The names come from the catalogue (mancanti), never from input.
    for (const QString& tabella : tabelle) {
        const QString t = Dialetto::nome(tabella);
        // A reservation's row (its key fresh from ContatoriChiavi, which never hands one out twice, so
        // no edit ever read a version of it) starts at 0, as a workstation of an earlier version
        // reserving a key checks it at its save.
        const bool riservabile = Dialetto::haColonna(db, tabella, QStringLiteral("RiservataDa"));
        if (pg) {
            // No DROP first: even one that finds no trigger waits for the table's exclusive lock,
            // behind every reader. The table lacks the trigger (mancanti), and the update's turn
            // keeps another workstation from making it meanwhile.
            Sql::esegui(db,
                        QStringLiteral("CREATE TRIGGER tr_versione BEFORE INSERT OR UPDATE ON %1 FOR EACH "
                                       "ROW EXECUTE FUNCTION %2()")
                            .arg(t, riservabile ? QStringLiteral("versione_nuova_riservabile")
                                                : QStringLiteral("versione_nuova")));
            continue;
        }
        const QString corpo =
            QStringLiteral("BEGIN UPDATE ContatoreVersioni SET Ultima = Ultima + 1; UPDATE %1 "
                           "SET Versione = (SELECT Ultima FROM ContatoreVersioni) WHERE rowid = "
                           "NEW.rowid; END")
                .arg(t);
        for (const auto& [nome, evento] :
             {std::pair{QStringLiteral("_Versione_Nuova"), QStringLiteral("INSERT")},
              std::pair{QStringLiteral("_Versione"), QStringLiteral("UPDATE")}}) {
            const QString trigger = QStringLiteral("tr_") + tabella + nome;
            Sql::esegui(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger));
            const QString quando = riservabile && evento == QLatin1String("INSERT")
                                       ? QStringLiteral(" WHEN NEW.RiservataDa IS NULL")
                                       : QString();
            Sql::esegui(db, QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW%4 %5")
                                .arg(trigger, evento, t, quando, corpo));
        }
    }
    // Past every version stored, read once the triggers hold the tables against writes: a row written
    // from now on takes its version from the counter.
    qlonglong massima = 0;
    QSqlQuery tutte =
        pg ? Sql::esegui(db,
                         QStringLiteral("SELECT c.relname FROM pg_attribute a JOIN pg_class c ON c.oid = "
                                        "a.attrelid WHERE a.attname = 'versione' AND NOT a.attisdropped AND "
                                        "c.relkind = 'r' AND c.relnamespace = CAST(current_schema() AS "
                                        "regnamespace)"))
           : Sql::esegui(db,
                         QStringLiteral("SELECT m.name FROM sqlite_master m WHERE m.type = 'table' AND "
                                        "EXISTS (SELECT 1 FROM pragma_table_info(m.name) c WHERE c.name = "
                                        "'Versione' COLLATE NOCASE)"));
    QStringList nomi;
    while (tutte.next())
        nomi << tutte.value(0).toString();
    tutte.finish();
    for (const QString& tabella : std::as_const(nomi)) {
        QSqlQuery q =
            Sql::esegui(db, QStringLiteral("SELECT MAX(Versione) FROM %1").arg(Dialetto::nome(tabella)));
        if (q.next())
            massima = std::max(massima, q.value(0).toLongLong());
    }
    const Parametri p{{QStringLiteral("m"), massima}};
    if (pg)
        Sql::esegui(db,
                    QStringLiteral("SELECT setval('versioni_record', GREATEST(CAST(:m AS BIGINT), 1, "
                                   "(SELECT last_value FROM versioni_record)))"),
                    p);
    else
        Sql::esegui(db, QStringLiteral("UPDATE ContatoreVersioni SET Ultima = :m WHERE Ultima < :m"), p);
}

qlonglong leggi(const QSqlDatabase& db, const QString& tabella, const QString& colonnaChiave,
                const QVariant& chiave) {
    QSqlQuery q = Sql::esegui(
        db,
        QStringLiteral("SELECT Versione FROM %1 WHERE %2 = :k").arg(Dialetto::nome(tabella), colonnaChiave),
        {{QStringLiteral("k"), chiave}});
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace VersioniRecord
