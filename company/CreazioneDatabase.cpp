#include "CreazioneDatabase.h"

#include "Dialetto.h"
#include "Errori.h"
#include "Sql.h"
#include "Transazione.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>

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
// The movements' date on their rows (MAG_Rows.DataMov) for a company made before it: the
// column, the triggers that keep it and its filling from the heads, in one transaction whose
// locks are waited for a moment only (as the footers' columns).
void dataSuRighe(const ParametriConnessione& p, const QSqlDatabase& db) {
    const QStringList c = Dialetto::colonne(db, QStringLiteral("MAG_Rows"));
    if (c.isEmpty() || c.contains(QStringLiteral("DataMov"), Qt::CaseInsensitive))
        return;
    Dialetto::conAttesaBreve(db, [&] {
        Transazione t(p);
        if (Dialetto::aggiungiColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("DataMov"),
                                      QStringLiteral("@DATA@"))) {
            const Motore m = Dialetto::motore(db);
            for (const QString& istruzione : Dialetto::perMotore(
                     Dialetto::istruzioni(leggi(QStringLiteral(":/schema/45_date_movimenti.sql"))), m))
                Sql::esegui(db, istruzione);
            Sql::esegui(db, QStringLiteral("UPDATE MAG_Rows SET DataMov = (SELECT h.DataDoc FROM MAG_Head h "
                                           "WHERE h.IDMovMag = MAG_Rows.IDMovMag)"));
        }
        t.conferma();
    });
}
} // namespace

void aggiorna(const ParametriConnessione& p) {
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
    const QSqlDatabase db = Connessioni::apri(p);
    // Read without any lock: a company up to date (every login but the first after an update)
    // opens no transaction and changes nothing.
    bool manca = false;
    for (const auto& a : aggiunte) {
        const QStringList c = Dialetto::colonne(db, QString::fromLatin1(a[0]));
        manca = manca || (!c.isEmpty() && !c.contains(QString::fromLatin1(a[1]), Qt::CaseInsensitive));
    }
    // The columns, and what fills them, in one transaction whose locks are waited for a moment
    // only: a workstation of the earlier version with a list of documents open holds a read on
    // the table and would otherwise keep this one, and every other reader behind it, waiting.
    if (manca)
        Dialetto::conAttesaBreve(db, [&] {
            Transazione t(p);
            // The costs' VAT of the documents saved before the columns came is filled from their
            // totals once, with the columns: a later login finds them there and fills nothing.
            for (const auto& a : aggiunte)
                if (Dialetto::aggiungiColonna(db, QString::fromLatin1(a[0]), QString::fromLatin1(a[1]),
                                              QString::fromLatin1(a[2])) &&
                    qstrcmp(a[1], "PercIVASpese") == 0)
                    riempiIvaSpese(db, QString::fromLatin1(a[0]));
            t.conferma();
        });
    dataSuRighe(p, db);
    // The indexes only make reads faster: one whose lock is not had in a moment is left to a later
    // login, and the company opens without it.
    for (const auto& i : indici) {
        try {
            Dialetto::aggiungiIndice(db, QString::fromLatin1(i[0]), QString::fromLatin1(i[1]),
                                     QString::fromLatin1(i[2]));
        } catch (const StrutturaOccupata&) {
        }
    }
}

namespace {

// An amount rounded to the cent half away from zero, as the program rounds (Arrotondamento.h),
// written in SQL both engines read alike.
QString alCentesimo(const QString& x) {
    return QStringLiteral("ROUND(%1 + CASE WHEN %1 < 0 THEN -0.000000001 ELSE 0.000000001 END, 2)").arg(x);
}

} // namespace

void riempiIvaSpese(const QSqlDatabase& db, const QString& piede) {
    static const struct {
        const char *piede, *testa, *righe;
    } famiglie[] = {{"VEN_Footer", "VEN_Head", "VEN_Rows"}, {"ACQ_Footer", "ACQ_Head", "ACQ_Rows"}};
    for (const auto& f : famiglie) {
        if (piede.compare(QLatin1String(f.piede), Qt::CaseInsensitive) != 0)
            continue;
        // A database without the tables the totals are read from has nothing to fill.
        const QStringList colonne = Dialetto::colonne(db, piede);
        if (!colonne.contains(QStringLiteral("SpeseIncasso"), Qt::CaseInsensitive) ||
            !colonne.contains(QStringLiteral("SpeseSped"), Qt::CaseInsensitive) ||
            !Dialetto::esisteTabella(db, QLatin1String(f.testa)) ||
            !Dialetto::esisteTabella(db, QLatin1String(f.righe)) ||
            !Dialetto::esisteTabella(db, QStringLiteral("TAB_IVA")))
            return;
        // The save stored as head VAT each code's VAT of the rows to the cent, summed, plus the
        // costs' VAT (negative as a whole on a credit note): what the head holds beyond its rows'
        // VAT is the VAT the costs were charged. The code whose rate gives exactly that on the
        // costs is theirs; no code, or several (two codes at one rate), leaves the footer as it
        // is.
        const QString condizione = QStringLiteral("CodIVASpese IS NULL AND PercIVASpese IS NULL AND "
                                                  "COALESCE(SpeseIncasso, 0) + COALESCE(SpeseSped, 0) <> 0");
        Sql::esegui(
            db,
            QStringLiteral(
                "WITH codici AS (SELECT r.IDDoc AS IDDoc, %4 AS Iva FROM %3 r WHERE r.CodIVA <> '' AND "
                "r.IDDoc IN (SELECT IDDoc FROM %1 WHERE %5) GROUP BY r.IDDoc, r.CodIVA), "
                "righe AS (SELECT IDDoc, SUM(Iva) AS Iva FROM codici GROUP BY IDDoc), "
                "spese AS (SELECT f.IDDoc AS IDDoc, COALESCE(f.SpeseIncasso, 0) + COALESCE(f.SpeseSped, 0) "
                "AS Spese, ABS(h.TotImposta) - COALESCE(g.Iva, 0) AS Iva FROM %1 f "
                "JOIN %2 h ON h.IDDoc = f.IDDoc LEFT JOIN righe g ON g.IDDoc = f.IDDoc WHERE %5), "
                "scelta AS (SELECT s.IDDoc AS IDDoc, MIN(i.CodIVA) AS Codice, MIN(i.PercIVA) AS Perc "
                "FROM spese s JOIN TAB_IVA i ON ABS(%6 - s.Iva) < 0.001 GROUP BY s.IDDoc "
                "HAVING COUNT(*) = 1) "
                "UPDATE %1 SET CodIVASpese = scelta.Codice, PercIVASpese = scelta.Perc FROM scelta "
                "WHERE %1.IDDoc = scelta.IDDoc")
                .arg(QLatin1String(f.piede), QLatin1String(f.testa), QLatin1String(f.righe),
                     alCentesimo(QStringLiteral("SUM(r.Imposta)")), condizione,
                     alCentesimo(QStringLiteral("s.Spese * i.PercIVA / 100.0"))));
    }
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
