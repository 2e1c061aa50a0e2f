#include "CreazioneDatabase.h"

#include "ContatoriChiavi.h"
#include "Dialetto.h"
#include "Errori.h"
#include "IvaSpese.h"
#include "Sql.h"
#include "Transazione.h"
#include "VersioniRecord.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QThread>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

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
        // The creating connection is not a company connection yet: no private scratch copies, and
        // none of the lists' connections that a company connection opens beside it.
        ParametriConnessione c = p;
        c.postazione = QStringLiteral("creazione");
        c.copieTemporanee = false;
        {
            QSqlDatabase db = Connessioni::apri(c);
            if (motore == Motore::PostgreSQL)
                Sql::esegui(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
            Transazione t(c);
            for (const QString& script : scriptSchema())
                for (const QString& istruzione :
                     Dialetto::perMotore(Dialetto::istruzioni(Dialetto::tipi(leggi(script), motore)), motore))
                    Sql::esegui(db, istruzione);
            VersioniRecord::crea(db, VersioniRecord::mancanti(db));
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

// The partial indexes of the rows still to fill, one per filling.
const char SenzaIvaSpese[] = "ix_%1_SenzaIvaSpese";
const char DaCompletare[] = "ix_MAG_Rows_DaCompletare";

// How long a batch of a filling should take: its rows stay locked (on SQLite the whole file for
// writing) that long, well under the second another workstation is told to wait at most.
constexpr qint64 DurataPezzo = 250;

// How far each filling has gone through its table by key, in the company itself, so that the next
// login goes on from there: table, last key of the ranges filled.
const char Avanzamento[] = "StatoRiempimenti";

void creaAvanzamento(const QSqlDatabase& db) {
    if (Dialetto::esisteTabella(db, QString::fromLatin1(Avanzamento)))
        return;
    Dialetto::conAttesaBreve(db, [&] {
        Sql::esegui(db,
                    Dialetto::tipi(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Tabella @TESTO@ NOT NULL "
                                                  "PRIMARY KEY, UltimaChiave BIGINT NOT NULL)")
                                       .arg(QLatin1String(Avanzamento)),
                                   Dialetto::motore(db)));
    });
}

// One batch of a filling, in its own short transaction whose locks are waited for a moment only
// (conAttesaBreve, which throws StrutturaOccupata). On PostgreSQL the statement is not compiled
// (JIT): for the estimate of a large batch the server would spend longer compiling than filling.
void pezzo(const ParametriConnessione& p, const QSqlDatabase& db, const QString& riempi, qlonglong dopo,
           qlonglong fino, const std::function<void()>& poi = {}) {
    Dialetto::conAttesaBreve(db, [&] {
        Transazione tr(p);
        if (p.motore() == Motore::PostgreSQL)
            Sql::esegui(db, QStringLiteral("SET LOCAL jit = off"));
        Sql::esegui(db, riempi, {{QStringLiteral("dopo"), dopo}, {QStringLiteral("fino"), fino}});
        if (poi)
            poi();
        tr.conferma();
    });
}

// SQLite lets a save waiting for the write lock try again only now and then (at most every 100 ms):
// between two batches the filling leaves it that long, or the next batch would take the lock first,
// batch after batch.
void pausaSQLite(const ParametriConnessione& p) {
    if (p.motore() == Motore::SQLite)
        QThread::msleep(120);
}

// The rows of `tabella` that meet `vuota`, found by the partial index that holds only them
// (`indice`): in batches of about `perVolta` of them by key, each repeating `vuota` on its rows.
// For the rows an earlier version writes empty after the table was filled.
bool ripassa(const ParametriConnessione& p, const QSqlDatabase& db, const QString& tabella,
             const QString& chiave, const QString& vuota, const QString& riempi, int perVolta,
             const QDeadlineTimer& scadenza) {
    const QString prossimo = QStringLiteral("SELECT MAX(%2) FROM (SELECT %2 FROM %1 WHERE %2 > :dopo AND %3 "
                                            "ORDER BY %2 LIMIT %4) x")
                                 .arg(tabella, chiave, vuota)
                                 .arg(perVolta);
    // The keys are bound as the column's type: the first one less one, not the type's least value.
    QSqlQuery minimo = Sql::esegui(db, QStringLiteral("SELECT MIN(%2) FROM %1").arg(tabella, chiave));
    const QVariant primaChiave = minimo.next() ? minimo.value(0) : QVariant();
    minimo.finish();
    if (primaChiave.isNull())
        return true;
    qlonglong dopo = primaChiave.toLongLong() - 1;
    for (bool primo = true;; primo = false) {
        QSqlQuery q = Sql::esegui(db, prossimo, {{QStringLiteral("dopo"), dopo}});
        const QVariant fino = q.next() ? q.value(0) : QVariant();
        q.finish();
        if (fino.isNull())
            return true;
        if (!primo) {
            if (scadenza.hasExpired())
                return false;
            pausaSQLite(p);
        }
        pezzo(p, db, riempi, dopo, fino.toLongLong());
        dopo = fino.toLongLong();
    }
}

// Fills the rows of `tabella` that meet `vuota`, `riempi` (with :dopo and :fino, a range of its
// integer key `chiave`) filling those of one range and repeating `vuota` on its rows, so that one
// written meanwhile is left as it is.
//
// Until the table is filled, the filling walks it once by key, in ranges: each batch reads and
// writes only the rows of its range, whatever was filled before, and the last key done is kept
// with the batch (StatoRiempimenti, under the walk's name `passata`: a walk that fills more than an
// earlier version's walked starts again under a name of its own), so the next login goes on from
// there. The first range of a
// run holds about `perVolta` keys; each next one as many as fill in about DurataPezzo. Once the
// walk has reached the last key the table is filled, and the partial index `indice` of the rows
// still empty is built (by the caller, as a new company has it): from then on a run finds those an
// earlier version writes empty meanwhile by that index, never reading the table (ripassa).
//
// Each batch is its own short transaction (pezzo): other workstations wait for one batch at most,
// and a run cut off keeps what its batches filled. No batch but the first starts after `scadenza`.
// True when the walk is over (nothing left to fill, but for rows written empty since).
bool riempiAPezzi(const ParametriConnessione& p, const QString& tabella, const QString& chiave,
                  const QString& vuota, const QString& riempi, const QString& indice, const QString& passata,
                  int perVolta, const QDeadlineTimer& scadenza) {
    const QSqlDatabase db = Connessioni::apri(p);
    if (Dialetto::esisteIndice(db, indice))
        return ripassa(p, db, tabella, chiave, vuota, riempi, perVolta, scadenza);
    creaAvanzamento(db);
    const Parametri nome{{QStringLiteral("t"), passata}};
    QSqlQuery fatto = Sql::esegui(
        db, QStringLiteral("SELECT UltimaChiave FROM %1 WHERE Tabella = :t").arg(QLatin1String(Avanzamento)),
        nome);
    const QVariant ultima = fatto.next() ? fatto.value(0) : QVariant();
    fatto.finish();
    // The next key still to walk, and the last one: look-ups in the key's index, never a read of
    // the rows done. The keys are bound as the column's type, so a range ends at the last key.
    const QString seguente = QStringLiteral("SELECT MIN(%2) FROM %1 WHERE %2 > :dopo").arg(tabella, chiave);
    const auto leggi = [&db](const QString& sql, const Parametri& valori = {}) {
        QSqlQuery q = Sql::esegui(db, sql, valori);
        const QVariant v = q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    };
    const QString massima = QStringLiteral("SELECT MAX(%2) FROM %1").arg(tabella, chiave);
    qlonglong ultimaChiave = leggi(massima).toLongLong();
    std::optional<qlonglong> dopo;
    if (!ultima.isNull())
        dopo = ultima.toLongLong();
    const QString segna = QStringLiteral("INSERT INTO %1 (Tabella, UltimaChiave) VALUES (:t, :k) ON CONFLICT "
                                         "(Tabella) DO UPDATE SET UltimaChiave = excluded.UltimaChiave "
                                         "WHERE %1.UltimaChiave < excluded.UltimaChiave")
                              .arg(QLatin1String(Avanzamento));
    qlonglong passo = std::max(1, perVolta);
    for (bool primo = true;; primo = false) {
        const QVariant prossima = dopo ? leggi(seguente, {{QStringLiteral("dopo"), *dopo}})
                                       : leggi(QStringLiteral("SELECT MIN(%2) FROM %1").arg(tabella, chiave));
        if (prossima.isNull())
            return true;
        if (!primo) {
            if (scadenza.hasExpired())
                return false;
            pausaSQLite(p);
        }
        // A gap in the keys is stepped over, not walked.
        const qlonglong inizio = prossima.toLongLong() - 1;
        if (inizio + passo > ultimaChiave) // rows written since are walked too
            ultimaChiave = leggi(massima).toLongLong();
        const qlonglong fino = std::min(inizio + passo, ultimaChiave);
        QElapsedTimer tempo;
        tempo.start();
        pezzo(p, db, riempi, inizio, fino, [&] {
            Sql::esegui(db, segna, {{QStringLiteral("t"), passata}, {QStringLiteral("k"), fino}});
        });
        dopo = fino;
        // The next range as large as fills in DurataPezzo, growing at most fourfold at a time.
        const double fattore =
            std::clamp(double(DurataPezzo) / double(std::max<qint64>(1, tempo.elapsed())), 0.5, 4.0);
        passo = std::max<qlonglong>(1, qlonglong(double(passo) * fattore));
    }
}

// The columns added to the footers after companies were first created, with their type as the
// scripts have it: table, column, type.
const char* const Aggiunte[][3] = {
    // The VAT code and rate the save charged the collection and shipping costs at.
    {"VEN_Footer", "CodIVASpese", "@TESTO@"},
    {"VEN_Footer", "PercIVASpese", "@IMPORTO@"},
    {"ACQ_Footer", "CodIVASpese", "@TESTO@"},
    {"ACQ_Footer", "PercIVASpese", "@IMPORTO@"},
};

// Whether a footer table the company has lacks one of the columns above.
bool mancanoColonnePiedi(const QSqlDatabase& db) {
    for (const auto& a : Aggiunte) {
        const QStringList c = Dialetto::colonne(db, QString::fromLatin1(a[0]));
        if (!c.isEmpty() && !c.contains(QString::fromLatin1(a[1]), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Whether the company's stock rows lack the movement's date or load mark (a company without stock
// tables has nothing to add).
bool mancanoColonneRighe(const QSqlDatabase& db) {
    const QStringList righe = Dialetto::colonne(db, QStringLiteral("MAG_Rows"));
    return !righe.isEmpty() &&
           (!righe.contains(QStringLiteral("DataMov"), Qt::CaseInsensitive) ||
            !righe.contains(QStringLiteral("CaricoFornitore"), Qt::CaseInsensitive)) &&
           Dialetto::esisteTabella(db, QStringLiteral("MAG_Head"));
}

// Whether a table the company has lacks a column this version writes.
bool mancanoColonne(const QSqlDatabase& db) {
    return mancanoColonnePiedi(db) || mancanoColonneRighe(db);
}

// What the movement's head says, on its rows (MAG_Rows.DataMov, MAG_Rows.CaricoFornitore), for a
// company made before either: the columns missing and the triggers that keep both from then on
// (replacing those of an earlier version), alone in one short transaction whose locks are waited
// for a moment only (as the footers' columns). The rows are filled afterwards (riempiDataMovimenti).
void dataSuRighe(const ParametriConnessione& p, const QSqlDatabase& db) {
    if (!mancanoColonneRighe(db))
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

// The server's lock of a company's update (advisory, so per database): the program's mark and the
// update's.
constexpr int BloccoProgramma = 0x51474147;
constexpr int BloccoAggiornamento = 1;

} // namespace

TurnoAggiornamento::TurnoAggiornamento(const ParametriConnessione& p, std::chrono::milliseconds attesa)
    : m_p(p) {
    if (p.motore() != Motore::PostgreSQL)
        return;
    const QSqlDatabase db = Connessioni::apri(p);
    const Parametri chiave{{QStringLiteral("a"), BloccoProgramma},
                           {QStringLiteral("b"), BloccoAggiornamento}};
    // Asked again and again rather than waited for in one statement: a statement waiting would hold
    // a snapshot, which the other's concurrent index builds wait for in turn.
    const QDeadlineTimer scadenza(attesa);
    for (;;) {
        QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT pg_try_advisory_lock(:a, :b)"), chiave);
        m_preso = q.next() && q.value(0).toBool();
        q.finish();
        if (m_preso || scadenza.hasExpired())
            break;
        QThread::msleep(50);
    }
}

TurnoAggiornamento::~TurnoAggiornamento() {
    if (!m_preso)
        return;
    // A connection the server dropped has let the lock go with it.
    try {
        Sql::esegui(Connessioni::apri(m_p), QStringLiteral("SELECT pg_advisory_unlock(:a, :b)"),
                    {{QStringLiteral("a"), BloccoProgramma}, {QStringLiteral("b"), BloccoAggiornamento}});
    } catch (...) {
    }
}

bool TurnoAggiornamento::ottenuto() const {
    return m_preso || m_p.motore() != Motore::PostgreSQL;
}

void aggiorna(const ParametriConnessione& p, std::chrono::milliseconds durata) {
    // The indexes added since whose columns need no filling, as the scripts have them: index,
    // table, columns. The VAT registers' footer columns, read by key without the table.
    static const char* const indici[][3] = {
        {"ix_VEN_Footer_Iva", "VEN_Footer", ColonneIvaPiede},
        {"ix_ACQ_Footer_Iva", "ACQ_Footer", ColonneIvaPiede},
    };
    const QSqlDatabase db = Connessioni::apri(p);
    // One workstation at a time: another one updating the company is waited for a moment; after
    // that the company is opened as it is when it has the columns this version writes (what is
    // left is done at a later login), and refused while it lacks them.
    const TurnoAggiornamento turno(p, std::chrono::milliseconds(1000));
    if (!turno.ottenuto()) {
        if (mancanoColonne(db) || !VersioniRecord::mancanti(db).nessuna())
            throw AggiornamentoInCorso(
                QStringLiteral("La ditta è in aggiornamento:"),
                QStringLiteral("Un'altra postazione sta aggiornando la ditta alla versione nuova del "
                               "programma. Nulla è stato modificato."));
        return;
    }
    // The key counters the company lacks (an earlier version, and a new company, make each at the
    // table's first key): made now, one look at the catalogue when none is missing, so that no save
    // has to make one, on this workstation or on one of an earlier version. Such a workstation making
    // one at this very moment makes it first, and a save making one holds its name past the lock
    // bound only while it is stuck: the next login makes the rest, and meanwhile a first key makes
    // its own.
    try {
        ContatoriChiavi::creaMancanti(p);
    } catch (const ErroreDatabase& e) {
        if (!e.violazioneChiave() && !e.bloccoNonOttenuto())
            throw;
    }
    // The columns are looked for without any lock: a company up to date (every login but the first
    // after an update) opens no transaction and changes nothing. The missing ones are added alone,
    // in one short transaction whose locks are waited for a moment only: a
    // workstation of the earlier version with a list of documents open holds a read on the table
    // and would otherwise keep this one, and every other reader behind it, waiting. Nothing else
    // runs under the lock that adds them.
    if (mancanoColonnePiedi(db))
        Dialetto::conAttesaBreve(db, [&] {
            Transazione t(p);
            for (const auto& a : Aggiunte)
                Dialetto::aggiungiColonna(db, QString::fromLatin1(a[0]), QString::fromLatin1(a[1]),
                                          QString::fromLatin1(a[2]));
            t.conferma();
        });
    dataSuRighe(p, db);
    // The versions' counter and triggers (VersioniRecord), alone in one short transaction as the
    // columns above: the saves of this version count on them, so the company is not opened without.
    if (const VersioniRecord::Mancanze mancanze = VersioniRecord::mancanti(db); !mancanze.nessuna())
        Dialetto::conAttesaBreve(db, [&] {
            Transazione t(p);
            VersioniRecord::crea(db, mancanze);
            t.conferma();
        });
    // From here on the login's time, `durata`, is shared by the indexes and the fillings; what is
    // not done in it is left to a later login. The company reads right at every step: the readers
    // of the rows still empty work out what is missing (IvaSpese::dalleTotali,
    // Disponibilita::ultimaRiga), and the indexes only make reads faster.
    const QDeadlineTimer scadenza(durata);
    // An index whose lock is not had in a moment is left to a later login. On SQLite a build holds
    // the write lock: a save waiting for it gets it before the next build.
    const auto aggiungi = [&db, &p](const QString& indice, const QString& tabella, const QString& colonne,
                                    const QString& dove) {
        try {
            if (Dialetto::aggiungiIndice(db, indice, tabella, colonne, dove))
                pausaSQLite(p);
        } catch (const StrutturaOccupata&) {
        }
    };
    for (const auto& i : indici)
        aggiungi(QString::fromLatin1(i[0]), QString::fromLatin1(i[1]), QString::fromLatin1(i[2]), QString());
    // Each filling in turn, while there is time; a batch whose lock is not had in a moment stops
    // them for this login. Once a table is filled its indexes on the filled column are built, by a
    // login that has time for them (else by the next one): the partial one of the rows still empty,
    // and the stock rows' by item and date (all of them, and the loads from a party alone), which
    // kept up during the filling would have cost it a write per row.
    struct Riempimento {
        std::function<bool()> riempi;
        std::vector<std::array<QString, 4>> indici; // index, table, columns, condition
    };
    const QString iva = QString::fromLatin1(IvaSpeseVuota);
    const Riempimento riempimenti[] = {
        {[&] { return riempiIvaSpese(p, QStringLiteral("VEN_Footer"), 1000, scadenza); },
         {{QString::fromLatin1(SenzaIvaSpese).arg(QLatin1String("VEN_Footer")), QStringLiteral("VEN_Footer"),
           QStringLiteral("IDDoc"), iva}}},
        {[&] { return riempiIvaSpese(p, QStringLiteral("ACQ_Footer"), 1000, scadenza); },
         {{QString::fromLatin1(SenzaIvaSpese).arg(QLatin1String("ACQ_Footer")), QStringLiteral("ACQ_Footer"),
           QStringLiteral("IDDoc"), iva}}},
        {[&] { return riempiDataMovimenti(p, 1000, scadenza); },
         {{QStringLiteral("ix_MAG_Rows_CodArt_DataMov"), QStringLiteral("MAG_Rows"),
           QStringLiteral("CodArt, DataMov, IDMovMag, IDRiga"), QString()},
          {QString::fromLatin1(DaCompletare), QStringLiteral("MAG_Rows"), QStringLiteral("IDMovMag"),
           QString::fromLatin1(RigaDaCompletare)},
          {QStringLiteral("ix_MAG_Rows_CodArt_Fornitore"), QStringLiteral("MAG_Rows"),
           QStringLiteral("CodArt, DataMov, IDMovMag, IDRiga"), QString::fromLatin1(RigaDaFornitore)}}},
    };
    // How long the login's last index build took: the next one starts only with as much time left
    // (the largest comes first), so the builds of a large table spread over logins.
    qint64 ultimaCostruzione = 0;
    for (const Riempimento& r : riempimenti) {
        if (scadenza.hasExpired())
            return;
        bool finito = false;
        QElapsedTimer tempo;
        tempo.start();
        try {
            finito = r.riempi();
        } catch (const StrutturaOccupata&) {
            return;
        }
        // A login that spent much of its time filling the table builds them at the next one, and
        // one whose time is too short for the next build leaves it and the others to the next.
        if (finito && tempo.elapsed() < durata.count() / 5)
            for (const auto& i : r.indici) {
                if (scadenza.hasExpired() || scadenza.remainingTime() < ultimaCostruzione)
                    return;
                QElapsedTimer costruzione;
                costruzione.start();
                aggiungi(i[0], i[1], i[2], i[3]);
                ultimaCostruzione = costruzione.elapsed();
            }
    }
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
    return riempiAPezzi(p, piede, QStringLiteral("IDDoc"), QString::fromLatin1(IvaSpeseVuota), riempi,
                        QString::fromLatin1(SenzaIvaSpese).arg(piede), piede, perVolta, scadenza);
}

bool riempiDataMovimenti(const ParametriConnessione& p, int perVolta, const QDeadlineTimer& scadenza) {
    const QSqlDatabase db = Connessioni::apri(p);
    if (!Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("DataMov")) ||
        !Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("CaricoFornitore")) ||
        !Dialetto::esisteTabella(db, QStringLiteral("MAG_Head")))
        return false;
    // As the triggers of 45_date_movimenti.sql would have written them; a row without a head is no
    // load from a party. The walk of the version before filled the date alone, under the table's
    // name: this one walks every row again for the load mark.
    return riempiAPezzi(
        p, QStringLiteral("MAG_Rows"), QStringLiteral("IDMovMag"), QString::fromLatin1(RigaDaCompletare),
        QStringLiteral(
            "UPDATE MAG_Rows SET DataMov = (SELECT h.DataDoc FROM MAG_Head h WHERE h.IDMovMag = "
            "MAG_Rows.IDMovMag), CaricoFornitore = COALESCE((SELECT CASE WHEN h.CodCausale IN "
            "('ACQ','CAR','CPF') AND h.IDAnagrafica IS NOT NULL THEN 1 ELSE 0 END FROM MAG_Head h "
            "WHERE h.IDMovMag = MAG_Rows.IDMovMag), 0) WHERE IDMovMag > :dopo AND IDMovMag <= :fino "
            "AND CaricoFornitore IS NULL"),
        QString::fromLatin1(DaCompletare), QStringLiteral("MAG_Rows.CaricoFornitore"), perVolta, scadenza);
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
