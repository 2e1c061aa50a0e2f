#include "VersioniRecord.h"

#include "Dialetto.h"
#include "Sql.h"

#include <QHash>

#include <algorithm>

namespace VersioniRecord {

namespace {

// Columns no window shows or writes, by table (as the tables are created, unquoted).
const struct {
    const char* tabella;
    const char* colonne[4];
} Libere[] = {
    {"MAG_AnagArticoli", {"IDUltFornitore"}},
    {"TAB_Anagrafiche", {"Cliente", "Fornitore", "Vettore", "Agente"}},
};

// The tables with the column Versione, from the catalogue; on PostgreSQL, with `senzaTrigger`, only
// those that lack their trigger.
QStringList tabelleConVersione(const QSqlDatabase& db, bool pg, bool senzaTrigger = false) {
    QSqlQuery q =
        pg ? Sql::esegui(db,
                         QStringLiteral("SELECT c.relname FROM pg_attribute a JOIN pg_class c ON c.oid = "
                                        "a.attrelid WHERE a.attname = 'versione' AND NOT a.attisdropped AND "
                                        "c.relkind = 'r' AND c.relnamespace = CAST(current_schema() AS "
                                        "regnamespace)%1 ORDER BY c.relname")
                             .arg(senzaTrigger ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM pg_trigger t "
                                                                "WHERE t.tgrelid = c.oid AND t.tgname = "
                                                                "'tr_versione')")
                                               : QString()))
           : Sql::esegui(db,
                         QStringLiteral("SELECT m.name FROM sqlite_master m WHERE m.type = 'table' AND "
                                        "EXISTS (SELECT 1 FROM pragma_table_info(m.name) c WHERE c.name = "
                                        "'Versione' COLLATE NOCASE) ORDER BY m.name"));
    QStringList nomi;
    while (q.next())
        nomi << q.value(0).toString();
    return nomi;
}

// The body of a PostgreSQL trigger function: an UPDATE that leaves Versione as it is and changes no
// other column but the table's free ones keeps the row's version; any other write takes the
// sequence's next value. The row after the write, its free columns put back as they were, compares
// with the row before as text, exactly (citext's own comparison would ignore a change of case); the
// free columns are named by table, in branches run only for that table.
// `riservabile`: a reservation's INSERT (its RiservataDa mark set) starts at 0.
QString corpoFunzione(bool riservabile) {
    QStringList rami;
    for (const auto& l : Libere) {
        QStringList rimesse;
        for (const char* c : l.colonne)
            if (c)
                rimesse << QStringLiteral("r.%1 := OLD.%1;").arg(QString::fromLatin1(c).toLower());
        rami << QStringLiteral("TG_TABLE_NAME = '%1' THEN %2")
                    .arg(QString::fromLatin1(l.tabella).toLower(), rimesse.join(QLatin1Char(' ')));
    }
    return QStringLiteral(" DECLARE r RECORD; BEGIN %1IF TG_OP = 'UPDATE' AND NEW.Versione IS NOT DISTINCT "
                          "FROM OLD.Versione THEN r := NEW; IF %2 END IF; IF CAST(r AS TEXT) = CAST(OLD AS "
                          "TEXT) THEN RETURN NEW; END IF; END IF; NEW.Versione := nextval('versioni_record'); "
                          "RETURN NEW; END ")
        .arg(riservabile ? QStringLiteral("IF TG_OP = 'INSERT' AND NEW.RiservataDa IS NOT NULL THEN "
                                          "NEW.Versione := 0; RETURN NEW; END IF; ")
                         : QString(),
             rami.join(QStringLiteral(" ELSIF ")));
}

QString nomeFunzione(bool riservabile) {
    return riservabile ? QStringLiteral("versione_nuova_riservabile") : QStringLiteral("versione_nuova");
}

// The two SQLite triggers of a table as this program makes them, by name: the text the catalogue
// keeps of each. An UPDATE moves the version only when Versione or another column but the free ones
// changes value, compared byte by byte (the columns compare without regard to case).
QList<std::pair<QString, QString>> triggerSQLite(const QSqlDatabase& db, const QString& tabella) {
    const QString t = Dialetto::nome(tabella);
    const bool riservabile = Dialetto::haColonna(db, tabella, QStringLiteral("RiservataDa"));
    const QStringList libere = colonneLibere(tabella);
    QStringList cambiate{QStringLiteral("NEW.Versione IS NOT OLD.Versione")};
    for (const QString& c : Dialetto::colonne(db, tabella)) {
        if (c.compare(QLatin1String("Versione"), Qt::CaseInsensitive) == 0 ||
            libere.contains(c, Qt::CaseInsensitive))
            continue;
        const QString n = Dialetto::nome(c);
        cambiate << QStringLiteral("NEW.%1 IS NOT OLD.%1 COLLATE BINARY").arg(n);
    }
    const QString corpo =
        QStringLiteral("BEGIN UPDATE ContatoreVersioni SET Ultima = Ultima + 1; UPDATE %1 "
                       "SET Versione = (SELECT Ultima FROM ContatoreVersioni) WHERE rowid = "
                       "NEW.rowid; END")
            .arg(t);
    const QString nuova = QStringLiteral("tr_") + tabella + QStringLiteral("_Versione_Nuova");
    const QString modifica = QStringLiteral("tr_") + tabella + QStringLiteral("_Versione");
    return {
        {nuova, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW%3 %4")
                    .arg(nuova, t,
                         riservabile ? QStringLiteral(" WHEN NEW.RiservataDa IS NULL") : QString(), corpo)},
        {modifica, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 FOR EACH ROW WHEN %3 %4")
                       .arg(modifica, t, cambiate.join(QStringLiteral(" OR ")), corpo)},
    };
}

} // namespace

QStringList colonneLibere(const QString& tabella) {
    QStringList c;
    for (const auto& l : Libere)
        if (tabella.compare(QLatin1String(l.tabella), Qt::CaseInsensitive) == 0)
            for (const char* n : l.colonne)
                if (n)
                    c << QString::fromLatin1(n);
    return c;
}

Mancanze mancanti(const QSqlDatabase& db) {
    const bool pg = Dialetto::motore(db) == Motore::PostgreSQL;
    Mancanze m;
    if (pg) {
        // The counter is made in the one transaction that makes every table's trigger, so a company
        // that has it has them all; the functions are replaced as a whole when their text differs.
        QSqlQuery c = Sql::esegui(
            db,
            QStringLiteral(
                "SELECT to_regclass('versioni_record') IS NOT NULL, COALESCE((SELECT p.prosrc FROM pg_proc p "
                "WHERE p.proname = 'versione_nuova' AND p.pronamespace = CAST(current_schema() AS "
                "regnamespace)) = :a, FALSE) AND COALESCE((SELECT p.prosrc FROM pg_proc p WHERE p.proname = "
                "'versione_nuova_riservabile' AND p.pronamespace = CAST(current_schema() AS regnamespace)) = "
                ":b, FALSE)"),
            {{QStringLiteral("a"), corpoFunzione(false)}, {QStringLiteral("b"), corpoFunzione(true)}});
        c.next();
        m.contatore = !c.value(0).toBool();
        m.regola = !c.value(1).toBool();
        c.finish();
        if (m.contatore)
            m.tabelle = tabelleConVersione(db, true, true);
        return m;
    }
    // The triggers as the catalogue keeps them, by name; none without the counter, made with them.
    QHash<QString, QString> presenti;
    {
        QSqlQuery c = Sql::esegui(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type = "
                                                     "'trigger' OR (type = 'table' AND name = "
                                                     "'ContatoreVersioni')"));
        m.contatore = true;
        while (c.next()) {
            if (c.value(0).toString() == QLatin1String("table"))
                m.contatore = false;
            else
                presenti.insert(c.value(1).toString(), c.value(2).toString());
        }
    }
    // Each table's triggers against what this program makes now (a column added since, a free
    // column, an earlier version's trigger).
    for (const QString& tabella : tabelleConVersione(db, false)) {
        bool uguali = !m.contatore;
        if (uguali)
            for (const auto& [nome, testo] : triggerSQLite(db, tabella))
                uguali = uguali && presenti.value(nome) == testo;
        if (!uguali)
            m.tabelle << tabella;
    }
    return m;
}

void crea(const QSqlDatabase& db, const Mancanze& mancanze) {
    const bool pg = Dialetto::motore(db) == Motore::PostgreSQL;
    if (pg) {
        if (mancanze.contatore)
            Sql::esegui(db, QStringLiteral("CREATE SEQUENCE IF NOT EXISTS versioni_record"));
        // Replaced in place: the triggers keep calling them by name, and no table is locked for it.
        if (mancanze.contatore || mancanze.regola)
            for (const bool riservabile : {false, true})
                Sql::esegui(db, QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE "
                                               "plpgsql AS $$%2$$")
                                    .arg(nomeFunzione(riservabile), corpoFunzione(riservabile)));
    } else if (mancanze.contatore) {
        Sql::esegui(db,
                    QStringLiteral("CREATE TABLE IF NOT EXISTS ContatoreVersioni (Ultima INTEGER NOT NULL)"));
        Sql::esegui(db, QStringLiteral("INSERT INTO ContatoreVersioni (Ultima) SELECT 0 WHERE NOT EXISTS "
                                       "(SELECT 1 FROM ContatoreVersioni)"));
    }
    // The names come from the catalogue (mancanti), never from input.
    for (const QString& tabella : mancanze.tabelle) {
        if (pg) {
            // A reservation's row (its key fresh from ContatoriChiavi, which never hands one out twice,
            // so no edit ever read a version of it) starts at 0, as a workstation of an earlier version
            // reserving a key checks it at its save. No DROP first: even one that finds no trigger
            // waits for the table's exclusive lock, behind every reader. The table lacks the trigger
            // (mancanti), and the update's turn keeps another workstation from making it meanwhile.
            Sql::esegui(db, QStringLiteral("CREATE TRIGGER tr_versione BEFORE INSERT OR UPDATE ON %1 FOR "
                                           "EACH ROW EXECUTE FUNCTION %2()")
                                .arg(Dialetto::nome(tabella),
                                     nomeFunzione(Dialetto::haColonna(db, tabella, QStringLiteral("RiservataDa")))));
            continue;
        }
        for (const auto& [nome, testo] : triggerSQLite(db, tabella)) {
            Sql::esegui(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(nome));
            Sql::esegui(db, testo);
        }
    }
    if (!mancanze.contatore)
        return;
    // Past every version stored, read once the triggers hold the tables against writes: a row written
    // from now on takes its version from the counter.
    qlonglong massima = 0;
    for (const QString& tabella : tabelleConVersione(db, pg)) {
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
