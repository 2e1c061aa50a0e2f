/*
 * Hides the differences between SQLite and PostgreSQL: schema-script placeholders and splitting,
 * catalog look-ups of columns, keys and indexes, late additions of columns and indexes to existing
 * company databases, transaction outcomes, and per-connection TEMP copies of scratch tables. Every
 * function finds the engine again from the driver name through motore, so nothing is kept between
 * calls except what struttura and haColonna store with Sql::ricorda. Catalog look-ups refuse
 * malformed table names before any query. aggiungiColonna and aggiungiIndice read the current
 * columns or index state first, then run their DDL inside conAttesaBreve, which shortens the lock
 * wait and puts it back.
 */
#include "Dialetto.h"

#include "Errori.h"
#include "Sql.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace Dialetto {

// Any driver name other than QPSQL counts as SQLite.
Motore motore(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL") ? Motore::PostgreSQL : Motore::SQLite;
}

QString tipi(const QString& ddl, Motore m) {
    QString s = ddl;
    const bool pg = m == Motore::PostgreSQL;
    // Both choices compare case-insensitively: CITEXT on PostgreSQL, TEXT with the NOCASE
    // collation on SQLite.
    s.replace(QLatin1String("@TESTO@"),
              pg ? QStringLiteral("CITEXT") : QStringLiteral("TEXT COLLATE NOCASE"));
    s.replace(QLatin1String("@IMPORTO@"), QStringLiteral("NUMERIC(19,4)"));
    s.replace(QLatin1String("@FLAG@"), QStringLiteral("SMALLINT NOT NULL DEFAULT 0"));
    s.replace(QLatin1String("@DATAORA@"), pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME"));
    s.replace(QLatin1String("@DATA@"), QStringLiteral("DATE"));
    s.replace(QLatin1String("@BLOB@"), pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"));
    return s;
}

// Newlines alone end lines (a trailing CR is dropped). A ";" only ends a statement as the last
// character of a trimmed line, so "A;B" on one line stays one statement. Only whole lines starting
// with "--" are skipped, not comments after code. Example: "CREATE TABLE X (\nA INT);\n-- c\nDROP
// Y;" gives "CREATE TABLE X (\nA INT)" and "DROP Y".
QStringList istruzioni(const QString& script) {
    QStringList risultato;
    QString corrente;
    const QStringList righe = script.split(QLatin1Char('\n'));
    for (QString riga : righe) {
        if (riga.endsWith(QLatin1Char('\r')))
            riga.chop(1);
        const QString t = riga.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--")))
            continue;
        corrente += riga + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            // The trim leaves the ";" last, so chop removes exactly it.
            corrente = corrente.trimmed();
            corrente.chop(1);
            risultato << corrente;
            corrente.clear();
        }
    }
    // A last statement with no closing ";" is still returned.
    if (!corrente.trimmed().isEmpty())
        risultato << corrente.trimmed();
    return risultato;
}

QStringList perMotore(const QStringList& istruzioni, Motore m) {
    const QLatin1String sqlite("@SQLITE@"), pg("@POSTGRESQL@");
    QStringList risultato;
    for (const QString& i : istruzioni) {
        if (i.startsWith(sqlite)) {
            if (m == Motore::SQLite)
                risultato << i.mid(sqlite.size()).trimmed();
        } else if (i.startsWith(pg)) {
            if (m == Motore::PostgreSQL)
                risultato << i.mid(pg.size()).trimmed();
        } else {
            risultato << i;
        }
    }
    return risultato;
}

QString nome(const QString& identificatore) {
    // Example: "1Tab" becomes "\"1Tab\"". "Tab1" and the empty string are returned unchanged.
    if (!identificatore.isEmpty() && identificatore.at(0).isDigit())
        return QLatin1Char('"') + identificatore + QLatin1Char('"');
    return identificatore;
}

namespace {
// A scratch or print-list table, which every connection has a private copy of.
bool scratch(const QString& n) {
    // The match is case-insensitive: "TEMP_A" and "report_vendite" are scratch, while
    // "report_default" is not.
    return n.startsWith(QLatin1String("Temp_"), Qt::CaseInsensitive) ||
           (n.startsWith(QLatin1String("Report_"), Qt::CaseInsensitive) &&
            n.compare(QLatin1String("Report_Default"), Qt::CaseInsensitive) != 0);
}

bool nomeValido(const QString& t) {
    // Only ASCII letters, digits and underscores are accepted. \z rejects a trailing newline, and
    // an empty name fails.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+\\z"));
    return re.match(t).hasMatch();
}
} // namespace

QStringList chiaviPrimarie(const QSqlDatabase& db, const QString& tabella) {
    QStringList chiavi;
    // A malformed name gives an empty list without querying, so callers read it as a missing
    // table.
    if (!nomeValido(tabella))
        return chiavi;
    if (motore(db) == Motore::SQLite) {
        // table_info lists the temp schema's copy first, as name resolution does.
        QSqlQuery q = Sql::esegui(
            db, QStringLiteral("SELECT name, pk FROM pragma_table_info(:t) WHERE pk > 0 ORDER BY pk"),
            {{QStringLiteral("t"), tabella}});
        while (q.next())
            chiavi << q.value(0).toString();
    } else {
        // to_regclass yields NULL for an unknown table, so the query returns no rows instead of
        // failing. An unquoted name is folded to lower case. Columns come in table order, not key
        // order.
        QSqlQuery q = Sql::esegui(db,
                                  QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON "
                                                 "a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
                                                 "WHERE i.indrelid = to_regclass(:t) AND i.indisprimary "
                                                 "ORDER BY a.attnum"),
                                  {{QStringLiteral("t"), nome(tabella)}});
        while (q.next())
            chiavi << q.value(0).toString();
    }
    return chiavi;
}

QStringList colonne(const QSqlDatabase& db, const QString& tabella) {
    QStringList c;
    if (!nomeValido(tabella))
        return c;
    if (motore(db) == Motore::SQLite) {
        QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT name FROM pragma_table_info(:t) ORDER BY cid"),
                                  {{QStringLiteral("t"), tabella}});
        while (q.next())
            c << q.value(0).toString();
    } else {
        QSqlQuery q =
            Sql::esegui(db,
                        QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(:t) "
                                       "AND attnum > 0 AND NOT attisdropped ORDER BY attnum"),
                        {{QStringLiteral("t"), nome(tabella)}});
        while (q.next())
            c << q.value(0).toString();
    }
    return c;
}

bool esisteTabella(const QSqlDatabase& db, const QString& tabella) {
    return !colonne(db, tabella).isEmpty();
}

StrutturaTabella struttura(const QSqlDatabase& db, const QString& tabella) {
    // Lower-cased, so "Clienti" and "CLIENTI" share one stored entry.
    const QString chiave = QStringLiteral("struttura|") + tabella.toLower();
    if (const auto kept = Sql::ricordo<StrutturaTabella>(db, chiave))
        return *kept;
    StrutturaTabella s;
    s.colonne = colonne(db, tabella);
    // A missing table is not stored, so a table created later is found at the next call.
    if (s.colonne.isEmpty())
        return s;
    s.chiavi = chiaviPrimarie(db, tabella);
    Sql::ricorda(db, chiave, std::make_shared<const StrutturaTabella>(s));
    return s;
}

bool haColonna(const QSqlDatabase& db, const QString& tabella, const QString& colonna) {
    const QString chiave = QStringLiteral("colonne|") + tabella.toLower();
    std::shared_ptr<const QStringList> c = Sql::ricordo<QStringList>(db, chiave);
    if (!c) {
        c = std::make_shared<const QStringList>(colonne(db, tabella));
        // An empty list is not stored either, so a later call reads the catalog again.
        if (!c->isEmpty())
            Sql::ricorda(db, chiave, c);
    }
    return c->contains(colonna, Qt::CaseInsensitive);
}

qlonglong transazioneCorrente(const QSqlDatabase& db) {
    if (motore(db) != Motore::PostgreSQL)
        return 0;
    // Returns 0 on SQLite, or when no row comes back.
    QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT txid_current() AS t"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

EsitoTransazione esitoTransazione(const QSqlDatabase& db, qlonglong transazione) {
    // Zero or negative numbers are never sent to the server.
    if (motore(db) != Motore::PostgreSQL || transazione <= 0)
        return EsitoTransazione::Ignoto;
    // A number the server has not handed out (its start after a crash lost the transaction with the
    // log that held it) never committed: the server would refuse to be asked about it.
    QSqlQuery q = Sql::esegui(db,
                              QStringLiteral("SELECT CASE WHEN CAST(:t AS BIGINT) < "
                                             "txid_snapshot_xmax(txid_current_snapshot()) THEN "
                                             "txid_status(CAST(:t AS BIGINT)) ELSE 'aborted' END AS esito"),
                              {{QStringLiteral("t"), transazione}});
    // No row, or a NULL status (a transaction too old to tell), becomes empty text and so Ignoto.
    const QString esito = q.next() ? q.value(0).toString() : QString();
    if (esito == QLatin1String("committed"))
        return EsitoTransazione::Confermata;
    if (esito == QLatin1String("aborted"))
        return EsitoTransazione::Annullata;
    if (esito == QLatin1String("in progress"))
        return EsitoTransazione::InCorso;
    return EsitoTransazione::Ignoto;
}

bool scrittaDa(const QSqlDatabase& db, const QString& tabella, const QString& colonnaChiave,
               const QVariant& chiave, qlonglong transazione) {
    if (motore(db) != Motore::PostgreSQL || transazione <= 0)
        return false;
    // xmin holds the low 32 bits of the number txid_current() gives.
    QSqlQuery q = Sql::esegui(
        db,
        QStringLiteral("SELECT CAST(CAST(xmin AS TEXT) AS BIGINT) AS x FROM %1 WHERE %2 = :k").arg(tabella, colonnaChiave),
        {{QStringLiteral("k"), chiave}});
    // Example: transaction 0x100000005 (epoch 1) matches a row whose xmin is 5.
    return q.next() && q.value(0).toLongLong() == (transazione & 0xFFFFFFFFLL);
}

bool aggiungiColonna(const QSqlDatabase& db, const QString& tabella, const QString& colonna,
                     const QString& tipo) {
    const QStringList prima = colonne(db, tabella);
    // Nothing is done, and false returned, for a missing table or an existing column (any case).
    if (prima.isEmpty() || prima.contains(colonna, Qt::CaseInsensitive))
        return false;
    const Motore m = motore(db);
    conAttesaBreve(db, [&] {
        if (m == Motore::PostgreSQL) {
            // Added meanwhile by another workstation: no failure, which would spoil a transaction.
            Sql::esegui(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2 %3")
                                .arg(nome(tabella), nome(colonna), tipi(tipo, m)));
            return;
        }
        // SQLite has no IF NOT EXISTS for columns. A failure is forgiven when the column is there
        // after it, added by another connection between the check and the ALTER.
        try {
            Sql::esegui(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                .arg(nome(tabella), nome(colonna), tipi(tipo, m)));
        } catch (const ErroreDatabase&) {
            // Any other failure, including a lock not obtained, reaches conAttesaBreve unchanged.
            if (!colonne(db, tabella).contains(colonna, Qt::CaseInsensitive))
                throw;
        }
    });
    return true;
}

namespace {
// Whether the index exists: 1 valid, 0 absent; -1 on PostgreSQL for one a concurrent build that
// failed left behind, unusable (INVALID).
int haIndice(const QSqlDatabase& db, const QString& indice) {
    // On SQLite an existing index is always valid, so -1 never comes from here.
    if (motore(db) == Motore::SQLite) {
        QSqlQuery q = Sql::esegui(
            db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = :i COLLATE NOCASE"),
            {{QStringLiteral("i"), indice}});
        return q.next() ? 1 : 0;
    }
    QSqlQuery q = Sql::esegui(
        db, QStringLiteral("SELECT CASE WHEN i.indisvalid THEN 1 ELSE -1 END FROM pg_index i "
                           "WHERE i.indexrelid = to_regclass(:i)"),
        {{QStringLiteral("i"), nome(indice)}});
    // No row (to_regclass found nothing) gives 0.
    return q.next() ? q.value(0).toInt() : 0;
}
} // namespace

bool esisteIndice(const QSqlDatabase& db, const QString& indice) {
    return haIndice(db, indice) == 1;
}

bool aggiungiIndice(const QSqlDatabase& db, const QString& indice, const QString& tabella, const QString& colonne,
                    const QString& condizione) {
    const QStringList presenti = Dialetto::colonne(db, tabella);
    // "A, B" splits into "A" and " B". Each part is trimmed before the check, and any part not
    // among the columns stops the build.
    const QStringList elenco = colonne.split(QLatin1Char(','));
    const auto manca = [&presenti](const QString& c) {
        return !presenti.contains(c.trimmed(), Qt::CaseInsensitive);
    };
    if (presenti.isEmpty() || std::any_of(elenco.cbegin(), elenco.cend(), manca))
        return false;
    const int stato = haIndice(db, indice);
    // With stato -1 the build goes on and first drops the invalid index.
    if (stato == 1)
        return false;
    // The condition is appended as written, making a partial index.
    const QString dove = condizione.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condizione;
    if (motore(db) == Motore::PostgreSQL) {
        // Built concurrently: other workstations keep saving to the table meanwhile, whatever its
        // size. A build that fails leaves the index unusable: dropped, here or at a later run.
        const auto elimina = [&] {
            Sql::esegui(db, QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS %1").arg(nome(indice)));
        };
        conAttesaBreve(db, [&] {
            if (stato == -1)
                elimina();
            try {
                // CONCURRENTLY cannot run inside a transaction block, hence the caller must be
                // outside one.
                Sql::esegui(db, QStringLiteral("CREATE INDEX CONCURRENTLY IF NOT EXISTS %1 ON %2 (%3)%4")
                                    .arg(nome(indice), nome(tabella), colonne, dove));
            } catch (const ErroreDatabase&) {
                // A valid index now means another workstation built it: no failure.
                if (haIndice(db, indice) == 1)
                    return;
                // The drop's own failure is swallowed, so the build's error is the one rethrown.
                try {
                    elimina();
                } catch (const ErroreDatabase&) {
                }
                throw;
            }
        });
        return true;
    }
    conAttesaBreve(db, [&] {
        try {
            Sql::esegui(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)%4")
                                .arg(nome(indice), nome(tabella), colonne, dove));
        } catch (const ErroreDatabase&) {
            // Same forgiving rule as for columns: the error stands only while the index is still
            // missing.
            if (haIndice(db, indice) != 1)
                throw;
        }
    });
    return true;
}

void conAttesaBreve(const QSqlDatabase& db, const std::function<void()>& corpo) {
    const Motore m = motore(db);
    // The wait in force, put back afterwards (a call inside another leaves the outer one's).
    QSqlQuery q = Sql::esegui(db, m == Motore::PostgreSQL ? QStringLiteral("SELECT current_setting('lock_timeout')")
                                                          : QStringLiteral("PRAGMA busy_timeout"));
    // With no row this stays empty, which SQLite restores as 0 and which PostgreSQL may refuse
    // (silently, in ripristina).
    const QString attesa = q.next() ? q.value(0).toString() : QString();
    // The read must end before the setting statements run on the same connection.
    q.finish();
    const auto imposta = [&db, m](const QString& valore) {
        // is_local false keeps the value for the session, not only the current transaction, so the
        // restore below is needed.
        if (m == Motore::PostgreSQL)
            Sql::esegui(db, QStringLiteral("SELECT set_config('lock_timeout', :v, false)"),
                        {{QStringLiteral("v"), valore}});
        else
            Sql::esegui(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(valore.toInt()));
    };
    const auto ripristina = [&] {
        // Inside a transaction that failed the statement cannot run; its rollback puts the wait back.
        try {
            imposta(attesa);
        } catch (...) {
        }
    };
    // One second on both engines: "1s" for lock_timeout, 1000 ms for busy_timeout.
    imposta(m == Motore::PostgreSQL ? QStringLiteral("1s") : QStringLiteral("1000"));
    try {
        corpo();
    } catch (const ErroreDatabase& e) {
        // The wait is restored before the error is translated, so neither branch leaves the
        // one-second setting behind.
        ripristina();
        // Only a lock not obtained becomes StrutturaOccupata. Every other database error is
        // rethrown as it came.
        if (e.bloccoNonOttenuto())
            throw StrutturaOccupata(
                QStringLiteral("La ditta è in uso da un'altra postazione:"),
                QStringLiteral("Un'altra postazione ha la ditta aperta e ne sta leggendo o salvando i dati: "
                               "questa postazione deve aggiungere alla ditta le colonne della versione "
                               "nuova del programma e ora non può farlo. Nulla è stato modificato."));
        throw;
    } catch (...) {
        ripristina();
        throw;
    }
    ripristina();
}

QStringList colonneData(const QSqlDatabase& db, const QString& tabella) {
    QStringList c;
    if (!nomeValido(tabella))
        return c;
    // SQLite matches the declared type text, so only columns declared DATE or DATETIME (the types
    // tipi writes) are listed. On PostgreSQL, date and timestamp count, and timestamptz does not.
    QSqlQuery q =
        motore(db) == Motore::SQLite
            ? Sql::esegui(db,
                          QStringLiteral("SELECT name FROM pragma_table_info(:t) "
                                         "WHERE UPPER(type) IN ('DATE', 'DATETIME') ORDER BY cid"),
                          {{QStringLiteral("t"), tabella}})
            : Sql::esegui(db,
                          QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(:t) "
                                         "AND attnum > 0 AND NOT attisdropped "
                                         "AND atttypid IN ('date'::regtype, 'timestamp'::regtype) "
                                         "ORDER BY attnum"),
                          {{QStringLiteral("t"), nome(tabella)}});
    while (q.next())
        c << q.value(0).toString();
    return c;
}

QString testoData(const QString& espressione, Motore m) {
    // arg fills only %1. %d, %m and %Y are not numbered markers, so they reach strftime untouched.
    // Both forms give two-digit day, two-digit month and four-digit year.
    return m == Motore::PostgreSQL ? QStringLiteral("to_char(%1, 'DD/MM/YYYY')").arg(espressione)
                                   : QStringLiteral("strftime('%d/%m/%Y', %1)").arg(espressione);
}

QString letteraleLike(const QString& testo) {
    QString t = testo;
    // "!" goes first, or the "!" added before "%" and "_" would be doubled. Example: "50%_a!"
    // becomes "50!%!_a!!".
    t.replace(QLatin1Char('!'), QStringLiteral("!!"));
    t.replace(QLatin1Char('%'), QStringLiteral("!%"));
    t.replace(QLatin1Char('_'), QStringLiteral("!_"));
    return t;
}

QStringList tabelleTemporanee(const QSqlDatabase& db) {
    QStringList t;
    // SQLite lists the main schema only, PostgreSQL the public schema only, so existing TEMP
    // copies are not listed.
    QSqlQuery q = motore(db) == Motore::SQLite
                      ? Sql::esegui(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))
                      : Sql::esegui(db, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                       "WHERE table_schema = 'public'"));
    while (q.next()) {
        const QString n = q.value(0).toString();
        if (scratch(n))
            t << n;
    }
    return t;
}

void creaCopieTemporanee(const QSqlDatabase& db) {
    if (motore(db) == Motore::SQLite) {
        // This covers the stored text with or without IF NOT EXISTS. Either way it becomes CREATE
        // TEMP TABLE IF NOT EXISTS, so repeated calls keep existing copies.
        static const QRegularExpression testa(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"),
                                              QRegularExpression::CaseInsensitiveOption);
        QStringList ddl;
        QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table'"));
        while (q.next())
            if (scratch(q.value(0).toString()))
                ddl << q.value(1).toString().replace(testa, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS "));
        // The listing is ended before the copies are created on the same connection. Only table
        // texts are copied, not their indexes.
        q.finish();
        for (const QString& d : std::as_const(ddl))
            Sql::esegui(db, d);
    } else {
        // Every copy in one round trip: the listing and the creations run on the server.
        Sql::esegui(db, QStringLiteral(
                            "DO $$ DECLARE t text; BEGIN "
                            "FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' "
                            "AND (tablename ILIKE 'temp\\_%' OR (tablename ILIKE 'report\\_%' "
                            "AND lower(tablename) <> 'report_default')) LOOP "
                            "EXECUTE format('CREATE TEMP TABLE IF NOT EXISTS %I (LIKE public.%I INCLUDING ALL)', t, t); "
                            "END LOOP; END $$"));
    }
}

void creaTemporanea(const QSqlDatabase& db, const QString& nome, const QString& colonne,
                    const QString& indice) {
    const Motore m = motore(db);
    // PostgreSQL would answer IF NOT EXISTS with a notice on every call: the name is looked up first.
    QSqlQuery q =
        m == Motore::SQLite
            ? Sql::esegui(db,
                          QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND "
                                         "name = :n COLLATE NOCASE"),
                          {{QStringLiteral("n"), nome}})
            : Sql::esegui(db, QStringLiteral("SELECT 1 WHERE to_regclass(:n) IS NOT NULL"),
                          {{QStringLiteral("n"), QStringLiteral("pg_temp.") + nome.toLower()}});
    // True when the connection already has a TEMP table by that name (case-insensitive on SQLite,
    // lower-cased in pg_temp on PostgreSQL). Then nothing is created, not even the index.
    const bool presente = q.next();
    q.finish();
    if (presente)
        return;
    // Placeholders in `colonne` are replaced. The index column list is used as given.
    Sql::esegui(db, tipi(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(nome, colonne), m));
    // Made with the table, in the connection's own schema on both engines (the table's).
    if (!indice.isEmpty())
        Sql::esegui(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1 ON %1 (%2)").arg(nome, indice));
}

} // namespace Dialetto
