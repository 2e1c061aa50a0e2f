#include "CreazioneDatabase.h"

#include "Dialetto.h"
#include "Errori.h"
#include "IvaSpese.h"
#include "Sql.h"
#include "Transazione.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QThread>

#include <algorithm>
#include <optional>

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
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}\\z"));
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
        eseguiSulServer(p, QStringLiteral("CREATE DATABASE \"%1\"").arg(p.database));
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

void tabelleDiBase(const ParametriConnessione& p) {
    struct Riga {
        const char* codice;
        const char* descrizione;
        int percentuale;
    };
    static const Riga Iva[] = {{"22", "Aliquota ordinaria 22%", 22}, {"10", "Aliquota ridotta 10%", 10},
                               {"5", "Aliquota ridotta 5%", 5},      {"4", "Aliquota minima 4%", 4},
                               {"ES10", "Esente art. 10", 0},        {"NI8", "Non imponibile art. 8", 0},
                               {"FC15", "Escluso art. 15", 0}};
    static const Riga Unita[] = {{"PZ", "Pezzi", 0}, {"KG", "Chilogrammi", 0}, {"LT", "Litri", 0},
                                 {"MT", "Metri", 0}, {"CF", "Confezioni", 0},  {"NR", "Numero", 0}};
    static const Riga Causali[] = {{"VEN", "Vendita", 0},
                                   {"CV", "Conto visione", 0},
                                   {"RES", "Reso", 0},
                                   {"CL", "Conto lavorazione", 0}};
    QSqlDatabase db = Connessioni::apri(p);
    Transazione t(p);
    // One prepared statement per table; a code the company already has is kept.
    const auto inserisci = [&db](const QString& sql, const auto& righe, bool conPercentuale) {
        QSqlQuery q(db);
        if (!q.prepare(sql))
            Sql::lancia(q.lastError(), sql);
        for (const Riga& r : righe) {
            q.bindValue(QStringLiteral(":c"), QString::fromUtf8(r.codice));
            q.bindValue(QStringLiteral(":d"), QString::fromUtf8(r.descrizione));
            if (conPercentuale)
                q.bindValue(QStringLiteral(":p"), r.percentuale);
            if (!q.exec())
                Sql::lancia(q.lastError(), sql);
        }
    };
    inserisci(QStringLiteral("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, :d, :p) "
                             "ON CONFLICT DO NOTHING"),
              Iva, true);
    inserisci(QStringLiteral("INSERT INTO MAG_UnitaMisura (CodUnMis, Descrizione) VALUES (:c, :d) "
                             "ON CONFLICT DO NOTHING"),
              Unita, false);
    inserisci(
        QStringLiteral("INSERT INTO TAB_CausaliTrasporto (CodCauTrasporto, Descrizione) VALUES (:c, :d) "
                       "ON CONFLICT DO NOTHING"),
        Causali, false);
    t.conferma();
}

void datiDimostrativi(const ParametriConnessione& p) {
    QSqlDatabase db = Connessioni::apri(p);
    Transazione t(p);
    Sql::esegui(
        db,
        QStringLiteral("UPDATE TAB_ParametriAzienda SET RagioneSociale = :nome, Indirizzo = :indirizzo, "
                       "Cap = :cap, Citta = :citta, Provincia = :provincia, PartitaIva = :piva, "
                       "CodiceFiscale = :piva, CodIVABolli = COALESCE((SELECT CodIVA FROM TAB_IVA "
                       "WHERE CodIVA = :iva), CodIVABolli) WHERE COALESCE(RagioneSociale, '') = ''"),
        {{QStringLiteral("nome"), QStringLiteral("Azienda Dimostrativa Srl")},
         {QStringLiteral("indirizzo"), QStringLiteral("Via Roma 1")},
         {QStringLiteral("cap"), QStringLiteral("40121")},
         {QStringLiteral("citta"), QStringLiteral("Bologna")},
         {QStringLiteral("provincia"), QStringLiteral("BO")},
         {QStringLiteral("piva"), QStringLiteral("12345678903")},
         {QStringLiteral("iva"), QStringLiteral("22")}});
    t.conferma();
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
    eseguiSulServer(p, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(p.database));
}

namespace {
const char ColonneIvaPiede[] =
    "IDDoc, CodIVA1, CodIVA2, CodIVA3, CodIVA4, CodIVA5, Imponibile1, Imponibile2, Imponibile3, Imponibile4, "
    "Imponibile5, Aliquota1, Aliquota2, Aliquota3, Aliquota4, Aliquota5, SpeseIncasso, SpeseSped, "
    "CodIVASpese, PercIVASpese";
} // namespace

namespace {

// The footers still without their costs' code: the filling's rows, and the partial index that
// finds them (its WHERE and the queries' must match for the engines to use it).
const char IvaSpeseVuota[] = "CodIVASpese IS NULL AND PercIVASpese IS NULL AND "
                             "COALESCE(SpeseIncasso, 0) + COALESCE(SpeseSped, 0) <> 0";
// The stock rows an earlier version wrote, not worked out yet (their movement's date and whether it
// is a load from a party, see 45_date_movimenti.sql).
const char RigaDaCompletare[] = "CaricoFornitore IS NULL";
// The stock rows the latest supplier is looked for among (Disponibilita::ultimoFornitore).
const char RigaDaFornitore[] = "COALESCE(CaricoFornitore, 1) = 1";

// Fills the rows of `tabella` that meet `vuota` in batches by ranges of its integer key `chiave`,
// each holding about `perVolta` such rows: `riempi` (with :dopo and :fino, the range) fills one,
// repeating `vuota` on its rows so that one written meanwhile is left as it is. Each batch is its
// own short transaction whose locks are waited for a moment only (conAttesaBreve, which throws
// StrutturaOccupata): other workstations wait for one batch at most, and a run cut off keeps what
// its batches filled. No batch starts after `scadenza`. True when nothing is left to fill.
bool riempiAPezzi(const ParametriConnessione& p, const QString& tabella, const QString& chiave,
                  const QString& vuota, const QString& riempi, int perVolta, const QDeadlineTimer& scadenza) {
    const QSqlDatabase db = Connessioni::apri(p);
    const QString prossimo = QStringLiteral("SELECT MAX(%2) FROM (SELECT %2 FROM %1 WHERE %2 > :dopo AND %3 "
                                            "ORDER BY %2 LIMIT %4) x")
                                 .arg(tabella, chiave, vuota)
                                 .arg(perVolta);
    QSqlQuery primo = Sql::esegui(db, QStringLiteral("SELECT MIN(%2) FROM %1").arg(tabella, chiave));
    const QVariant minimo = primo.next() ? primo.value(0) : QVariant();
    primo.finish();
    if (minimo.isNull())
        return true;
    qlonglong dopo = minimo.toLongLong() - 1;
    for (;;) {
        QSqlQuery q = Sql::esegui(db, prossimo, {{QStringLiteral("dopo"), dopo}});
        const QVariant fino = q.next() ? q.value(0) : QVariant();
        q.finish();
        if (fino.isNull())
            return true;
        if (scadenza.hasExpired())
            return false;
        QElapsedTimer tempo;
        tempo.start();
        Dialetto::conAttesaBreve(db, [&] {
            Transazione tr(p);
            Sql::esegui(db, riempi, {{QStringLiteral("dopo"), dopo}, {QStringLiteral("fino"), fino}});
            tr.conferma();
        });
        dopo = fino.toLongLong();
        // SQLite lets a save waiting for the write lock try again only now and then: without a
        // pause the next batch would take the lock first, batch after batch.
        if (p.motore() == Motore::SQLite)
            QThread::msleep(std::max<qint64>(30, tempo.elapsed()));
    }
}

// What the movement's head says, on its rows (MAG_Rows.DataMov, MAG_Rows.CaricoFornitore), for a
// company made before either: the columns missing and the triggers that keep both from then on
// (replacing those of an earlier version), alone in one short transaction whose locks are waited
// for a moment only (as the footers' columns). The rows are filled afterwards (riempiDataMovimenti).
void dataSuRighe(const ParametriConnessione& p, const QSqlDatabase& db) {
    const QStringList c = Dialetto::colonne(db, QStringLiteral("MAG_Rows"));
    if (c.isEmpty() ||
        (c.contains(QStringLiteral("DataMov"), Qt::CaseInsensitive) &&
         c.contains(QStringLiteral("CaricoFornitore"), Qt::CaseInsensitive)) ||
        !Dialetto::esisteTabella(db, QStringLiteral("MAG_Head")))
        return;
    Dialetto::conAttesaBreve(db, [&] {
        Transazione t(p);
        const bool data = Dialetto::aggiungiColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("DataMov"),
                                                    QStringLiteral("@DATA@"));
        const bool carico = Dialetto::aggiungiColonna(
            db, QStringLiteral("MAG_Rows"), QStringLiteral("CaricoFornitore"), QStringLiteral("SMALLINT"));
        if (data || carico) {
            const Motore m = Dialetto::motore(db);
            for (const QString& istruzione : Dialetto::perMotore(
                     Dialetto::istruzioni(leggi(QStringLiteral(":/schema/45_date_movimenti.sql"))), m))
                Sql::esegui(db, istruzione);
        }
        t.conferma();
    });
}

} // namespace

void aggiorna(const ParametriConnessione& p, std::chrono::milliseconds durata) {
    // The columns added after companies were first created, with their type as the scripts have
    // it: table, column, type.
    static const char* const aggiunte[][3] = {
        // The VAT code and rate the save charged the collection and shipping costs at.
        {"VEN_Footer", "CodIVASpese", "@TESTO@"},
        {"VEN_Footer", "PercIVASpese", "@IMPORTO@"},
        {"ACQ_Footer", "CodIVASpese", "@TESTO@"},
        {"ACQ_Footer", "PercIVASpese", "@IMPORTO@"},
    };
    // The indexes added since, as the scripts have them: index, table, columns.
    static const char* const indici[][3] = {
        // The VAT registers' footer columns, read by key without the table.
        {"ix_VEN_Footer_Iva", "VEN_Footer", ColonneIvaPiede},
        {"ix_ACQ_Footer_Iva", "ACQ_Footer", ColonneIvaPiede},
        // An item's latest rows in date order (needs the movements' date on the rows, below).
        {"ix_MAG_Rows_CodArt_DataMov", "MAG_Rows", "CodArt, DataMov, IDMovMag, IDRiga"},
    };
    // The rows still to fill, each table's by a partial index that holds only them: index, table,
    // key, condition. Built once a filling is done (on an empty set, so in a moment): from then on a
    // login finds what an earlier version left empty without reading the table.
    static const char* const daRiempire[][4] = {
        {"ix_VEN_Footer_SenzaIvaSpese", "VEN_Footer", "IDDoc", IvaSpeseVuota},
        {"ix_ACQ_Footer_SenzaIvaSpese", "ACQ_Footer", "IDDoc", IvaSpeseVuota},
        {"ix_MAG_Rows_DaCompletare", "MAG_Rows", "IDMovMag", RigaDaCompletare},
    };
    const QSqlDatabase db = Connessioni::apri(p);
    // Read without any lock: a company up to date (every login but the first after an update)
    // opens no transaction and changes nothing.
    bool manca = false;
    for (const auto& a : aggiunte) {
        const QStringList c = Dialetto::colonne(db, QString::fromLatin1(a[0]));
        manca = manca || (!c.isEmpty() && !c.contains(QString::fromLatin1(a[1]), Qt::CaseInsensitive));
    }
    // The columns alone, in one short transaction whose locks are waited for a moment only: a
    // workstation of the earlier version with a list of documents open holds a read on the table
    // and would otherwise keep this one, and every other reader behind it, waiting. Nothing else
    // runs under the lock that adds them.
    if (manca)
        Dialetto::conAttesaBreve(db, [&] {
            Transazione t(p);
            for (const auto& a : aggiunte)
                Dialetto::aggiungiColonna(db, QString::fromLatin1(a[0]), QString::fromLatin1(a[1]),
                                          QString::fromLatin1(a[2]));
            t.conferma();
        });
    dataSuRighe(p, db);
    // Then the rows to fill, in short batches, for `durata` at most: a batch whose lock is not had
    // in a moment, or the time up, leaves the rest to a later login, which goes on from what is
    // still empty. Their readers work out what is missing meanwhile (IvaSpese::dalleTotali,
    // Disponibilita::ultimaRiga), so the company reads right at every step.
    const QDeadlineTimer scadenza(durata);
    bool finiti[3] = {false, false, false};
    try {
        finiti[0] = riempiIvaSpese(p, QStringLiteral("VEN_Footer"), 1000, scadenza);
        finiti[1] = riempiIvaSpese(p, QStringLiteral("ACQ_Footer"), 1000, scadenza);
        finiti[2] = riempiDataMovimenti(p, 1000, scadenza);
    } catch (const StrutturaOccupata&) {
    }
    // The indexes only make reads faster: one whose lock is not had in a moment is left to a later
    // login, and the company opens without it.
    const auto aggiungi = [&db](const char* indice, const char* tabella, const char* colonne, const char* dove) {
        try {
            Dialetto::aggiungiIndice(db, QString::fromLatin1(indice), QString::fromLatin1(tabella),
                                     QString::fromLatin1(colonne), QString::fromLatin1(dove));
        } catch (const StrutturaOccupata&) {
        }
    };
    for (const auto& i : indici)
        aggiungi(i[0], i[1], i[2], "");
    for (int i = 0; i < 3; ++i)
        if (finiti[i])
            aggiungi(daRiempire[i][0], daRiempire[i][1], daRiempire[i][2], daRiempire[i][3]);
    // The loads from a party, once every row is worked out: small then, where it would hold the
    // whole table before.
    if (finiti[2])
        aggiungi("ix_MAG_Rows_CodArt_Fornitore", "MAG_Rows", "CodArt, DataMov, IDMovMag, IDRiga",
                 RigaDaFornitore);
}

bool riempiIvaSpese(const ParametriConnessione& p, const QString& piede, int perVolta,
                    const QDeadlineTimer& scadenza) {
    const std::optional<IvaSpese::Tabelle> t = IvaSpese::tabelle(piede);
    if (!t)
        return true;
    const QSqlDatabase db = Connessioni::apri(p);
    // A database without the tables the totals are read from has nothing to fill.
    const QStringList colonne = Dialetto::colonne(db, piede);
    for (const char* c : {"SpeseIncasso", "SpeseSped", "CodIVASpese", "PercIVASpese"})
        if (!colonne.contains(QLatin1String(c), Qt::CaseInsensitive))
            return false;
    if (!Dialetto::esisteTabella(db, t->testa) || !Dialetto::esisteTabella(db, t->righe) ||
        !Dialetto::esisteTabella(db, QStringLiteral("TAB_IVA")) ||
        !Dialetto::esisteTabella(db, QStringLiteral("TAB_ParametriAzienda")))
        return false;
    // Only the footers still to fill are read and written, so a footer saved meanwhile with its
    // code (by this version) is left as it is and one an earlier version saves again empty is
    // filled at a later login.
    const QString riempi =
        IvaSpese::dalleTotali(*t) +
        QStringLiteral(" UPDATE %1 SET CodIVASpese = scelta.Codice, PercIVASpese = scelta.Perc FROM scelta "
                       "WHERE %1.IDDoc = scelta.IDDoc AND %1.IDDoc > :dopo AND %1.IDDoc <= :fino AND "
                       "%1.CodIVASpese IS NULL AND %1.PercIVASpese IS NULL")
            .arg(piede);
    return riempiAPezzi(p, piede, QStringLiteral("IDDoc"), QString::fromLatin1(IvaSpeseVuota), riempi, perVolta,
                        scadenza);
}

bool riempiDataMovimenti(const ParametriConnessione& p, int perVolta, const QDeadlineTimer& scadenza) {
    const QSqlDatabase db = Connessioni::apri(p);
    if (!Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("DataMov")) ||
        !Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("CaricoFornitore")) ||
        !Dialetto::esisteTabella(db, QStringLiteral("MAG_Head")))
        return false;
    // As the triggers of 45_date_movimenti.sql would have written them; a row without a head is no
    // load from a party.
    return riempiAPezzi(
        p, QStringLiteral("MAG_Rows"), QStringLiteral("IDMovMag"), QString::fromLatin1(RigaDaCompletare),
        QStringLiteral(
            "UPDATE MAG_Rows SET DataMov = (SELECT h.DataDoc FROM MAG_Head h WHERE h.IDMovMag = "
            "MAG_Rows.IDMovMag), CaricoFornitore = COALESCE((SELECT CASE WHEN h.CodCausale IN "
            "('ACQ','CAR','CPF') AND h.IDAnagrafica IS NOT NULL THEN 1 ELSE 0 END FROM MAG_Head h "
            "WHERE h.IDMovMag = MAG_Rows.IDMovMag), 0) WHERE IDMovMag > :dopo AND IDMovMag <= :fino "
            "AND CaricoFornitore IS NULL"),
        perVolta, scadenza);
}

void eseguiSulServer(const ParametriConnessione& p, const QString& sql) {
    const ParametriConnessione m = amministrazione(p);
    try {
        Sql::esegui(Connessioni::apri(m), sql);
    } catch (const ErroreDatabase& e) {
        Connessioni::controllaDiritti(m, e);
        throw;
    }
}

} // namespace CreazioneDatabase
