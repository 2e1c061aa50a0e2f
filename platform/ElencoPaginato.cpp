#include "ElencoPaginato.h"

#include "Dialetto.h"
#include "Errori.h"
#include "NomiCampi.h"
#include "RigheTemporanee.h"
#include "Sql.h"
#include "ValoriSql.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <libpq-fe.h>

#include <cstring>
#include <poll.h>
#include <limits>

namespace {

QMutex g_mutex;
QHash<QString, QSet<int>> g_postiOccupati; // by the window connection's key

QSet<QString> g_inPreparazione;   // list connections still reading the catalog, by name
QHash<QString, int> g_pronte;     // list connections set up, by name: their server process
QHash<QString, int> g_interrotte; // preparations stopped for a list, by name: their server process
QSet<QString> g_inUso;            // list connections a list is reading on, by name

void inviaPreparazione(const QSqlDatabase& db);

PGconn* connessionePG(const QSqlDatabase& db) {
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        throw ErroreDatabase(-2147467259, QStringLiteral("No PostgreSQL connection for the list."));
    return *static_cast<PGconn* const*>(h.constData());
}

// The Qt driver reads the end of a result only at its connection's next statement, and a
// statement kept prepared (Sql::esegui) is not released when its query goes: what a finished
// statement left on a list connection (a count) is read before libpq sends its own.
void leggiRisultatiLasciati(PGconn* pg) {
    while (PGresult* r = PQgetResult(pg))
        PQclear(r);
}

// Sends a stopped preparation again once the program is idle, if its connection is still the
// same and no list reads on it (the list that gives it back asks again).
void riprendiPreparazione(const QString& nome, int processo) {
    if (!QCoreApplication::instance())
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [nome, processo] {
        {
            QMutexLocker l(&g_mutex);
            if (g_interrotte.value(nome) != processo || g_inUso.contains(nome))
                return;
        }
        if (!QSqlDatabase::contains(nome))
            return;
        const QSqlDatabase db = QSqlDatabase::database(nome, false);
        if (!db.isOpen() || db.driverName() != QLatin1String("QPSQL"))
            return;
        PGconn* pg = connessionePG(db);
        leggiRisultatiLasciati(pg);
        if (PQbackendPID(pg) != processo || PQtransactionStatus(pg) != PQTRANS_IDLE)
            return;
        inviaPreparazione(db);
    });
}

// Settings of a PostgreSQL list connection: no compiling of the query to machine code, which
// the server does for a query it expects to cost much (a list of 200,000 documents) and which
// takes longer than reading a page.
const char* const ImpostazioniElenco = "SET jit = off";

// Stops the statement running on a list connection: through the company's own connection
// (pg_cancel_backend, one round trip), or else through a cancel request of libpq (a new
// connection to the server).
void ferma(PGconn* pg, const ParametriConnessione& azienda) {
    try {
        QSqlQuery q = Sql::esegui(Connessioni::apri(azienda), QStringLiteral("SELECT pg_cancel_backend(:processo)"),
                                  {{QStringLiteral("processo"), PQbackendPID(pg)}});
        if (q.next() && q.value(0).toBool())
            return;
    } catch (const std::exception&) {
    }
    if (PGcancel* c = PQgetCancel(pg)) {
        char errore[256];
        PQcancel(c, errore, sizeof errore);
        PQfreeCancel(c);
    }
}

// Makes a list connection ready: stops the reading `preparaConnessione` left running on it,
// and sets up a PostgreSQL one once per server process.
void preparaPerElenco(const QSqlDatabase& db, const ParametriConnessione& azienda) {
    if (Dialetto::motore(db) != Motore::PostgreSQL)
        return;
    PGconn* pg = connessionePG(db);
    bool attesa = false, pronta = false;
    {
        QMutexLocker l(&g_mutex);
        attesa = g_inPreparazione.remove(db.connectionName());
        pronta = g_pronte.value(db.connectionName()) == PQbackendPID(pg);
    }
    if (attesa) {
        // A list asked for while the preparation still runs does not wait for the rest of it:
        // the server stops it where it is (what it has read so far stays read, and this list
        // reads the rest it needs), and it runs again, whole, once the program is idle.
        const bool fermata = PQconsumeInput(pg) == 1 && PQisBusy(pg);
        // A stop that reaches the server process before it has begun the statement is not
        // kept: it is asked again until the statement ends.
        for (bool occupata = fermata; occupata;) {
            ferma(pg, azienda);
            pollfd lettura{PQsocket(pg), POLLIN, 0};
            for (int i = 0; i < 4 && occupata; ++i)
                occupata = ::poll(&lettura, 1, 1) >= 0 && PQconsumeInput(pg) == 1 && PQisBusy(pg);
        }
        bool interrotta = false;
        while (PGresult* r = PQgetResult(pg)) {
            if (PQresultStatus(r) == PGRES_FATAL_ERROR) {
                const char* stato = PQresultErrorField(r, PG_DIAG_SQLSTATE);
                if (stato && qstrcmp(stato, "57014") == 0)
                    interrotta = true;
                else // the lists work without it, only slower at first: the refusal is reported
                    qWarning("List connection not prepared: %s", PQresultErrorMessage(r));
            }
            PQclear(r);
        }
        if (fermata) {
            // A stop that arrives after the preparation ended (it ended just before, or an
            // earlier stop ended it) is taken by one statement of no consequence, so none of
            // the list's own is stopped.
            PQclear(PQexec(pg, "SELECT 1"));
        }
        if (interrotta) {
            const QString nome = db.connectionName();
            const int processo = PQbackendPID(pg);
            {
                QMutexLocker l(&g_mutex);
                g_interrotte.insert(nome, processo);
            }
            riprendiPreparazione(nome, processo);
        }
    }
    if (!pronta) {
        Sql::esegui(db, QString::fromLatin1(ImpostazioniElenco));
        QMutexLocker l(&g_mutex);
        g_pronte.insert(db.connectionName(), PQbackendPID(pg));
    }
}

// The fields of the n-th list connection beside the window's one. Queries over the scratch
// tables read on the shared connection: no copies here.
ParametriConnessione parametriElenco(const ParametriConnessione& base, int n) {
    ParametriConnessione p = base;
    p.postazione += QStringLiteral("|elenco%1").arg(n);
    p.copieTemporanee = false;
    p.elenco = true;
    return p;
}

// A connection of the lists, beside the window's one, held by one list while it still has
// rows to read: a pending read keeps its snapshot, so another list must not share it (on
// SQLite it would see that old snapshot instead of the current rows). Connections stay in the
// pool once opened, so taking a free one costs nothing.
class PostoElenco {
public:
    explicit PostoElenco(const ParametriConnessione& base) : m_base(base), m_chiave(base.chiave()) {
        QMutexLocker l(&g_mutex);
        QSet<int>& occupati = g_postiOccupati[m_chiave];
        while (occupati.contains(m_indice))
            ++m_indice;
        occupati.insert(m_indice);
        m_p = parametriElenco(base, m_indice);
    }
    ~PostoElenco() {
        int interrotta = 0;
        {
            QMutexLocker l(&g_mutex);
            g_postiOccupati[m_chiave].remove(m_indice);
            if (!m_nome.isEmpty()) {
                g_inUso.remove(m_nome);
                interrotta = g_interrotte.value(m_nome);
            }
        }
        if (interrotta)
            riprendiPreparazione(m_nome, interrotta);
    }
    PostoElenco(const PostoElenco&) = delete;
    PostoElenco& operator=(const PostoElenco&) = delete;
    const ParametriConnessione& parametri() const { return m_p; }
    QSqlDatabase db() const {
        QSqlDatabase d = Connessioni::apri(m_p);
        m_nome = d.connectionName();
        {
            QMutexLocker l(&g_mutex);
            g_inUso.insert(m_nome);
        }
        preparaPerElenco(d, m_base);
        return d;
    }

private:
    ParametriConnessione m_base;
    ParametriConnessione m_p;
    mutable QString m_nome;
    QString m_chiave;
    int m_indice = 0;
};

// Runs a list's read on one of the lists' connections. The server may have dropped that
// connection while it was idle (a restart) without the connection knowing yet: the read then
// runs once more, on the connection opened afresh, and only a failure of that one is reported.
template <class F> auto suConnessioneElenco(const ParametriConnessione& azienda, F leggi) {
    for (int volta = 0;; ++volta) {
        auto posto = std::make_unique<PostoElenco>(azienda);
        const ParametriConnessione p = posto->parametri();
        try {
            return leggi(std::move(posto));
        } catch (const ErroreDatabase& e) {
            if (volta > 0 || !Connessioni::riapriSeCaduta(p, e))
                throw;
        }
    }
}

// True when the query names one of the private scratch tables, which only the shared
// connection sees with its rows.
bool usaTabelleScratch(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("\\b(Temp_\\w+|Report_\\w+)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto it = re.globalMatch(sql);
    while (it.hasNext())
        if (it.next().captured(1).compare(QLatin1String("Report_Default"), Qt::CaseInsensitive) != 0)
            return true;
    return false;
}

QString senzaPuntoEVirgola(QString sql) {
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

[[noreturn]] void lanciaParametroMancante(const QString& nome) {
    throw ErroreApplicazione(
        -2147217904, QStringLiteral("No value given for one or more required parameters. (%1)").arg(nome));
}

} // namespace

// Reads the rows of one query, a number at a time.
class ElencoPaginato::Lettore {
public:
    virtual ~Lettore() = default;
    // Appends up to n rows to `celle` and returns how many; fewer means the rows have ended.
    virtual int leggi(int n, ElencoPaginato::Celle& celle) = 0;
    // No row is left to read.
    virtual bool finito() const = 0;
    QStringList campi;
    QVector<QMetaType> tipi;
};

namespace {

// A forward-only statement: SQLite steps it as rows are asked for.
class LettoreQuery : public ElencoPaginato::Lettore {
public:
    LettoreQuery(const QSqlDatabase& db, const QString& sql, const Parametri& p,
                 std::unique_ptr<PostoElenco> posto = {})
        : m_posto(std::move(posto)), m_connessione(db.connectionName()) {
        m_sqlite = Dialetto::motore(db) == Motore::SQLite;
        m_q = Sql::eseguiUnaVolta(db, sql, p, true);
        const QSqlRecord rec = m_q.record();
        for (int i = 0; i < rec.count(); ++i)
            campi << rec.fieldName(i);
        m_dichiarati = m_sqlite ? ValoriSql::tipiDichiaratiSQLite(m_q, rec.count()) : QVector<QByteArray>();
        tipi = ValoriSql::tipiColonne(m_q, m_dichiarati);
        // SQLite keeps dates as texts: only the columns declared as dates are converted.
        m_date.resize(rec.count());
        for (int i = 0; i < m_dichiarati.size(); ++i)
            m_date[i] = !m_dichiarati[i].isEmpty() && (tipi.value(i).id() == QMetaType::QDate ||
                                                       tipi.value(i).id() == QMetaType::QDateTime);
    }
    ~LettoreQuery() override { m_q.finish(); }

    bool finito() const override { return m_finito; }

    int leggi(int n, ElencoPaginato::Celle& celle) override {
        int lette = 0;
        const int colonne = int(campi.size());
        while (!m_finito && lette < n) {
            if (!m_q.next()) {
                m_finito = true;
                const QSqlError e = m_q.lastError();
                // Ending releases the statement, and with it the snapshot it was reading.
                m_q.finish();
                m_posto.reset();
                if (e.isValid() && e.type() != QSqlError::NoError)
                    Sql::lancia(QSqlDatabase::database(m_connessione, false), e);
                break;
            }
            m_riga.resize(colonne);
            for (int i = 0; i < colonne; ++i) {
                m_riga[i] = m_q.value(i);
                if (m_date[i])
                    m_riga[i] = ValoriSql::convertiSQLite(m_riga[i], m_dichiarati[i]);
            }
            celle.aggiungiRiga(m_riga.constData());
            ++lette;
        }
        return lette;
    }

private:
    std::unique_ptr<PostoElenco> m_posto;
    QString m_connessione;
    QSqlQuery m_q;
    bool m_finito = false;
    bool m_sqlite = false;
    QVector<QByteArray> m_dichiarati;
    QVector<bool> m_date;     // by column, declared as a date or a time
    QVector<QVariant> m_riga; // the row being read, kept from one row to the next
};

// A PostgreSQL server-side cursor. The driver would otherwise pull the whole result into
// memory; a cursor is also planned for its first rows. The cursors of a connection live in
// one read transaction, opened with the first and committed after the last is closed.
class LettoreCursore : public ElencoPaginato::Lettore {
public:
    LettoreCursore(std::unique_ptr<PostoElenco> posto, const QString& sql, const Parametri& p)
        : m_posto(std::move(posto)), m_db(m_posto->db()) {
        static int contatore = 0;
        m_nome = QStringLiteral("qg_elenco_%1").arg(++contatore);
        PGconn* pg = connessionePG(m_db);
        leggiRisultatiLasciati(pg);
        dichiara(pg, sql, p, PQtransactionStatus(pg) == PQTRANS_IDLE);
        m_aperto = true;
        // The columns come with the first page (an empty page still describes them).
        preleva(ElencoPaginato::Pagina, nullptr);
    }

    ~LettoreCursore() override {
        try {
            chiudi();
        } catch (...) {
        }
    }

    bool finito() const override { return m_fineCursore && m_primaPronta >= m_pronte.righe(); }

    int leggi(int n, ElencoPaginato::Celle& celle) override {
        int lette = 0;
        const int colonne = int(campi.size());
        // First the rows of the page read with the declaration: handed over whole when they
        // are the first rows asked for, as when the list opens.
        if (m_primaPronta == 0 && m_pronte.righe() > 0 && celle.righe() == 0 && n >= m_pronte.righe()) {
            lette = m_pronte.righe();
            celle = std::move(m_pronte);
            m_pronte = ElencoPaginato::Celle();
        }
        for (; lette < n && m_primaPronta < m_pronte.righe(); ++lette, ++m_primaPronta) {
            m_riga.resize(colonne);
            for (int i = 0; i < colonne; ++i)
                m_riga[i] = m_pronte.valore(m_primaPronta, i);
            celle.aggiungiRiga(m_riga.constData());
        }
        if (m_primaPronta >= m_pronte.righe() && m_pronte.righe() > 0) {
            m_pronte = ElencoPaginato::Celle();
            m_primaPronta = 0;
        }
        while (lette < n && !m_fineCursore)
            lette += preleva(n - lette, &celle);
        return lette;
    }

private:
    // DECLARE cannot be prepared by the driver: the statement goes through libpq with the
    // values as real parameters ($1, $2 ...). It goes in one round trip with what surrounds
    // it: the transaction's start when no other list is open, otherwise a savepoint and its
    // release, so a failing declaration does not spoil the transaction of the open lists.
    void dichiara(PGconn* pg, const QString& sql, const Parametri& p, bool inizia) {
        QString testo;
        QStringList nomi;
        QList<QByteArray> valori;
        QVector<int> formati;
        QVector<bool> nulli;
        traduciSegnaposti(sql, p, testo, nomi);
        for (const QString& nome : std::as_const(nomi)) {
            const QVariant v = Sql::valoreDaLegare(p.value(nome));
            int formato = 0;
            QByteArray b;
            bool nullo = !v.isValid() || v.isNull();
            if (!nullo) {
                switch (v.typeId()) {
                case QMetaType::QDate:
                    b = v.toDate().toString(Qt::ISODate).toUtf8();
                    break;
                case QMetaType::QDateTime:
                    b = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8();
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    b = QByteArray::number(v.toDouble(), 'g', 17);
                    break;
                case QMetaType::QByteArray:
                    b = v.toByteArray();
                    formato = 1;
                    break;
                default:
                    b = v.toString().toUtf8();
                }
            }
            valori << b;
            formati << formato;
            nulli << nullo;
        }
        QVector<const char*> puntatori(valori.size());
        QVector<int> lunghezze(valori.size());
        for (int i = 0; i < valori.size(); ++i) {
            puntatori[i] = nulli[i] ? nullptr : valori[i].constData();
            lunghezze[i] = valori[i].size();
        }
        const QByteArray istruzione =
            (QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(m_nome) + testo).toUtf8();
        const QList<QByteArray> prima{inizia ? QByteArrayLiteral("BEGIN") : QByteArrayLiteral("SAVEPOINT qg_dichiara")};
        const QList<QByteArray> dopo{inizia ? QList<QByteArray>() : QList<QByteArray>{"RELEASE SAVEPOINT qg_dichiara"}};
        if (PQenterPipelineMode(pg) != 1)
            lanciaErroreConnessione(pg);
        bool inviato = true;
        for (const QByteArray& c : prima)
            inviato = inviato && PQsendQueryParams(pg, c.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        inviato = inviato && PQsendQueryParams(pg, istruzione.constData(), int(valori.size()), nullptr,
                                               puntatori.constData(), lunghezze.constData(), formati.constData(),
                                               0) == 1;
        for (const QByteArray& c : dopo)
            inviato = inviato && PQsendQueryParams(pg, c.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        inviato = inviato && PQpipelineSync(pg) == 1;
        // A result per statement, each followed by a null one, then the sync's; after a failure
        // the following statements come back as not run.
        PGresult* errore = nullptr;
        bool nulloPrima = false;
        while (inviato) {
            PGresult* r = PQgetResult(pg);
            if (!r) {
                // Two nulls in a row: the connection is gone.
                if (nulloPrima || PQstatus(pg) != CONNECTION_OK)
                    break;
                nulloPrima = true;
                continue;
            }
            nulloPrima = false;
            const ExecStatusType stato = PQresultStatus(r);
            if (stato == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            if (stato != PGRES_COMMAND_OK && stato != PGRES_PIPELINE_ABORTED && !errore)
                errore = r;
            else
                PQclear(r);
        }
        PQexitPipelineMode(pg);
        if (!inviato || (!errore && PQstatus(pg) != CONNECTION_OK))
            lanciaErroreConnessione(pg);
        if (!errore)
            return;
        const QString codice = QString::fromUtf8(PQresultErrorField(errore, PG_DIAG_SQLSTATE));
        QString messaggio = QString::fromUtf8(PQresultErrorField(errore, PG_DIAG_MESSAGE_PRIMARY)).trimmed();
        if (messaggio.isEmpty())
            messaggio = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
        PQclear(errore);
        try {
            if (inizia) {
                Sql::esegui(m_db, QStringLiteral("ROLLBACK"));
            } else {
                Sql::esegui(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT qg_dichiara"));
                Sql::esegui(m_db, QStringLiteral("RELEASE SAVEPOINT qg_dichiara"));
                chiudiTransazioneSeUltimo();
            }
        } catch (...) {
        }
        bool ok = false;
        int numero = codice.toInt(&ok);
        if (!ok)
            numero = -2147217900;
        ErroreDatabase e(numero, messaggio, codice);
        Connessioni::notaInterruzione(m_db, e);
        throw e;
    }

    // libpq's own failure of the connection (no result from the server).
    [[noreturn]] void lanciaErroreConnessione(PGconn* pg) const {
        ErroreDatabase e(-2147467259, QString::fromUtf8(PQerrorMessage(pg)).trimmed());
        Connessioni::notaInterruzione(m_db, e);
        throw e;
    }

    // ":name" placeholders become $n (one number per distinct name); quoted texts, quoted
    // names, comments and "::" casts are left alone.
    static void traduciSegnaposti(const QString& sql, const Parametri& p, QString& testo, QStringList& nomi) {
        testo.reserve(sql.size());
        for (int i = 0; i < sql.size();) {
            const QChar c = sql.at(i);
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                int j = i + 1;
                while (j < sql.size()) {
                    if (sql.at(j) == c) {
                        if (j + 1 < sql.size() && sql.at(j + 1) == c) {
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    ++j;
                }
                testo += sql.mid(i, j + 1 - i);
                i = j + 1;
            } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('-')) {
                int j = sql.indexOf(QLatin1Char('\n'), i);
                if (j < 0)
                    j = sql.size();
                testo += sql.mid(i, j - i);
                i = j;
            } else if (c == QLatin1Char(':') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char(':')) {
                testo += QStringLiteral("::");
                i += 2;
            } else if (c == QLatin1Char(':') && i + 1 < sql.size() &&
                       (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
                int j = i + 1;
                while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                    ++j;
                const QString nome = sql.mid(i + 1, j - i - 1);
                if (!p.contains(nome))
                    lanciaParametroMancante(nome);
                int n = int(nomi.indexOf(nome));
                if (n < 0) {
                    nomi << nome;
                    n = int(nomi.size()) - 1;
                }
                testo += QLatin1Char('$') + QString::number(n + 1);
                i = j;
            } else {
                testo += c;
                ++i;
            }
        }
    }

    // Fetches up to `quante` rows (at least a page, at most the largest one) into `celle`, or
    // when null into the rows kept for the first read.
    int preleva(int quante, ElencoPaginato::Celle* celle) {
        if (m_fineCursore)
            return 0;
        // The number is the program's own (FETCH takes no parameters).
        quante = qBound(int(ElencoPaginato::Pagina), quante, int(ElencoPaginato::PaginaMassima));
        QSqlQuery q = Sql::esegui(m_db, QStringLiteral("FETCH FORWARD %1 FROM %2").arg(quante).arg(m_nome));
        if (campi.isEmpty()) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                campi << rec.fieldName(i);
            tipi = ValoriSql::tipiColonne(q, {});
        }
        const int colonne = int(campi.size());
        if (!celle) {
            m_pronte = ElencoPaginato::Celle(colonne);
            celle = &m_pronte;
        }
        int lette = 0;
        m_riga.resize(colonne);
        while (q.next()) {
            for (int i = 0; i < colonne; ++i)
                m_riga[i] = q.value(i);
            celle->aggiungiRiga(m_riga.constData());
            ++lette;
        }
        if (lette < quante) {
            m_fineCursore = true;
            chiudi();
        }
        return lette;
    }

    void chiudi() {
        if (!m_aperto)
            return;
        m_aperto = false;
        if (m_db.isOpen()) {
            Sql::esegui(m_db, QStringLiteral("CLOSE %1").arg(m_nome));
            chiudiTransazioneSeUltimo();
        }
        m_posto.reset();
        // Nor does a list read to its end hold the connection, which may be closed and opened
        // afresh for the next list.
        m_db = QSqlDatabase();
    }

    void chiudiTransazioneSeUltimo() {
        QSqlQuery q = Sql::esegui(m_db, QStringLiteral("SELECT COUNT(*) FROM pg_cursors"));
        if (q.next() && q.value(0).toInt() == 0) {
            q.finish();
            Sql::esegui(m_db, QStringLiteral("COMMIT"));
        }
    }

    std::unique_ptr<PostoElenco> m_posto;
    QSqlDatabase m_db;
    QString m_nome;
    bool m_aperto = false;
    bool m_fineCursore = false;
    ElencoPaginato::Celle m_pronte; // the first page, fetched with the declaration
    int m_primaPronta = 0;          // its first row not yet handed out
    QVector<QVariant> m_riga;       // the row being read, kept from one row to the next
};

} // namespace

namespace {
enum TipoCella : quint8 { Nulla, Intero, Lungo, Decimale, Flag, Data, Testo, Altro };
} // namespace

void ElencoPaginato::Celle::aggiungiRiga(const QVariant* valori) {
    const int inBlocco = m_righe % RigheBlocco;
    if (inBlocco == 0 && size_t(m_righe / RigheBlocco) == m_blocchi.size()) {
        Blocco b{std::unique_ptr<quint8[]>(new quint8[size_t(RigheBlocco) * size_t(m_colonne)]),
                 std::unique_ptr<quint32[]>(new quint32[RigheBlocco]),
                 {}};
        // A block takes about what the previous one took.
        if (!m_blocchi.empty())
            b.dati.reserve(m_blocchi.back().dati.size());
        m_blocchi.push_back(std::move(b));
    }
    Blocco& b = m_blocchi[size_t(m_righe / RigheBlocco)];
    b.inizio[inBlocco] = quint32(b.dati.size());
    quint8* tipi = b.tipi.get() + size_t(inBlocco) * size_t(m_colonne);
    for (int c = 0; c < m_colonne; ++c) {
        const QVariant& v = valori[c];
        quint8 tipo = Altro;
        quint64 dato = 0;
        const int id = v.typeId();
        if (v.isNull()) {
            tipo = Nulla;
        } else if (id == QMetaType::QString) {
            const QString& t = *static_cast<const QString*>(v.constData());
            tipo = Testo;
            dato = quint64(m_testi.size()) | (quint64(quint32(t.size())) << 32);
            m_testi.insert(m_testi.end(), reinterpret_cast<const char16_t*>(t.utf16()),
                           reinterpret_cast<const char16_t*>(t.utf16()) + t.size());
        } else {
            switch (id) {
            case QMetaType::Int:
                tipo = Intero;
                dato = quint64(qint64(v.toInt()));
                break;
            case QMetaType::LongLong:
                tipo = Lungo;
                dato = quint64(v.toLongLong());
                break;
            case QMetaType::Double: {
                tipo = Decimale;
                const double d = v.toDouble();
                std::memcpy(&dato, &d, sizeof d);
                break;
            }
            case QMetaType::Bool:
                tipo = Flag;
                dato = v.toBool() ? 1 : 0;
                break;
            case QMetaType::QDate:
                if (v.toDate().isValid()) {
                    tipo = Data;
                    dato = quint64(v.toDate().toJulianDay());
                }
                break;
            default:
                break;
            }
        }
        if (tipo == Altro) {
            dato = quint64(m_altri.size());
            m_altri.append(v);
        }
        tipi[c] = tipo;
        if (tipo != Nulla)
            b.dati.push_back(dato);
    }
    ++m_righe;
}

QVariant ElencoPaginato::Celle::valore(int riga, int colonna) const {
    const Blocco& b = m_blocchi[size_t(riga / RigheBlocco)];
    const quint8* tipi = b.tipi.get() + size_t(riga % RigheBlocco) * size_t(m_colonne);
    if (tipi[colonna] == Nulla)
        return ValoriSql::nullo();
    // The value's place: the row's first, past the cells before it that are not NULL.
    size_t i = b.inizio[riga % RigheBlocco];
    for (int c = 0; c < colonna; ++c)
        i += tipi[c] != Nulla;
    const quint64 dato = b.dati[i];
    switch (tipi[colonna]) {
    case Intero:
        return QVariant(int(qint64(dato)));
    case Lungo:
        return QVariant(qlonglong(dato));
    case Decimale: {
        double d;
        std::memcpy(&d, &dato, sizeof d);
        return QVariant(d);
    }
    case Flag:
        return QVariant(dato != 0);
    case Data:
        return QVariant(QDate::fromJulianDay(qint64(dato)));
    case Testo: {
        const qsizetype lunghezza = qsizetype(dato >> 32);
        static const char16_t vuoto = 0;
        const char16_t* inizio = lunghezza ? m_testi.data() + (dato & 0xffffffffu) : &vuoto;
        return QVariant(QString(reinterpret_cast<const QChar*>(inizio), lunghezza));
    }
    default:
        return m_altri[qsizetype(dato)];
    }
}

void ElencoPaginato::Celle::tronca(int righe) {
    righe = qMax(0, righe);
    if (righe >= m_righe)
        return;
    // The texts and other values of the dropped rows are the last ones kept.
    size_t primoTesto = m_testi.size();
    qsizetype primoAltro = m_altri.size();
    bool testoTrovato = false, altroTrovato = false;
    for (int r = righe; r < m_righe && !(testoTrovato && altroTrovato); ++r) {
        const Blocco& b = m_blocchi[size_t(r / RigheBlocco)];
        const quint8* tipi = b.tipi.get() + size_t(r % RigheBlocco) * size_t(m_colonne);
        size_t i = b.inizio[r % RigheBlocco];
        for (int c = 0; c < m_colonne; ++c) {
            if (tipi[c] == Nulla)
                continue;
            if (tipi[c] == Testo && !testoTrovato) {
                primoTesto = size_t(b.dati[i] & 0xffffffffu);
                testoTrovato = true;
            } else if (tipi[c] == Altro && !altroTrovato) {
                primoAltro = qsizetype(b.dati[i]);
                altroTrovato = true;
            }
            ++i;
        }
    }
    m_testi.resize(primoTesto);
    m_altri.resize(primoAltro);
    m_righe = righe;
    m_blocchi.resize(size_t((m_righe + RigheBlocco - 1) / RigheBlocco));
    if (m_righe % RigheBlocco != 0) {
        Blocco& b = m_blocchi.back();
        b.dati.resize(b.inizio[m_righe % RigheBlocco]);
    }
}

std::unique_ptr<ElencoPaginato::Lettore> ElencoPaginato::nuovoLettore(const QString& sql) const {
    if (usaTabelleScratch(sql)) {
        // Scratch tables are private to the shared connection and small: read them whole, as written
        // in its session.
        RigheTemporanee::controlla(m_conn, sql);
        QSqlDatabase db = Connessioni::apri(m_conn);
        auto l = std::make_unique<LettoreQuery>(db, sql, m_parametri);
        return l;
    }
    return suConnessioneElenco(m_conn, [&](std::unique_ptr<PostoElenco> posto) -> std::unique_ptr<Lettore> {
        QSqlDatabase db = posto->db();
        if (Dialetto::motore(db) == Motore::PostgreSQL)
            return std::make_unique<LettoreCursore>(std::move(posto), sql, m_parametri);
        return std::make_unique<LettoreQuery>(db, sql, m_parametri, std::move(posto));
    });
}

void ElencoPaginato::preparaConnessione(const ParametriConnessione& azienda) {
    QSqlDatabase db = Connessioni::apri(parametriElenco(azienda, 0));
    // The check for scratch tables each list makes compiles its pattern at its first use.
    usaTabelleScratch(QString());
    if (Dialetto::motore(db) == Motore::SQLite) {
        // SQLite reads the company's schema with a connection's first statement.
        Sql::esegui(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).finish();
        return;
    }
    // A new server process pays, at its first query over a table, for reading the table's
    // description from the catalog (columns, indexes, types), and at its first plan and run of
    // a shape of query for what it looks up and sets up once: the statistics of the columns it
    // filters, joins and sorts on, the operators and the index support of their types, the
    // index's root and first pages, the memory a page of wide rows takes. A first list would
    // pay all that; the connection's server process does it now, while the program goes on,
    // and the first list waits for what is left.
    // For every table: a row (the description). For every plain index: its last row in the
    // index's order, read through the index (its scan and support functions), a page of them
    // for the primary key (the newest rows, next to each other: the memory a page of the
    // table's rows takes), and the plan of the table joined with itself on the index's first
    // column in the same order (the join's selectivity and costing, the sort operators).
    // Sorting is off, so no statement reads a whole table, and no index gives more than a page
    // of rows: the cost does not grow with the company's documents. The largest tables (those of
    // the lists) come first, so a list asked for soon after finds them read. A statement the server
    // refuses (a type without equality) is skipped. Then the case-insensitive text's
    // comparisons and ordering once: the server loads that type's library and looks its
    // operators up at their first use.
    PGconn* pg = connessionePG(db);
    {
        QMutexLocker l(&g_mutex);
        if (g_inPreparazione.contains(db.connectionName()) ||
            g_pronte.value(db.connectionName()) == PQbackendPID(pg))
            return;
    }
    if (PQtransactionStatus(pg) != PQTRANS_IDLE)
        return;
    // The program's own first pass through a list's reading, on a row of each kind of value the
    // lists show: the libraries' functions it calls are bound and their code paged in now (a few
    // milliseconds), not under the first list the user opens.
    try {
        apri(azienda,
             QStringLiteral("SELECT 1 AS i, 2::bigint AS l, 'a'::text AS t, 1.5::numeric AS n, 2.5::float8 AS f, "
                            "true AS b, CURRENT_DATE AS d, LOCALTIMESTAMP AS o, NULL::text AS z WHERE 1 = :uno"),
             {{QStringLiteral("uno"), 1}});
    } catch (const std::exception& e) {
        qWarning("List connection not prepared: %s", e.what());
    }
    inviaPreparazione(db);
}

namespace {

// Sends the preparation described above on a list connection, without waiting for it.
void inviaPreparazione(const QSqlDatabase& db) {
    PGconn* pg = connessionePG(db);
    leggiRisultatiLasciati(pg);
    // The settings first, on their own: a stopped preparation does not take them back.
    PQclear(PQexec(pg, ImpostazioniElenco));
    const QByteArray istruzioni =
        "DO $$ DECLARE t text; i record; BEGIN "
        "PERFORM set_config('enable_sort', 'off', true); "
        "FOR t IN SELECT c.relname FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace "
        "WHERE s.nspname = 'public' AND c.relkind IN ('r', 'p') "
        "AND c.relname NOT ILIKE 'temp\\_%' AND c.relname NOT ILIKE 'report\\_%' ORDER BY c.reltuples DESC LOOP "
        "EXECUTE format('SELECT * FROM %I LIMIT 1', t); END LOOP; "
        "FOR i IN SELECT c.relname AS tabella, "
        "(SELECT quote_ident(a.attname) FROM pg_attribute a WHERE a.attrelid = x.indrelid "
        "AND a.attnum = x.indkey[0]) AS primo, CASE WHEN x.indisprimary THEN 200 ELSE 1 END AS righe, "
        "(SELECT string_agg(format('a.%I DESC', a.attname), ', ' ORDER BY k.n) "
        "FROM unnest(x.indkey[0:x.indnkeyatts - 1]) WITH ORDINALITY k(att, n) "
        "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.att) AS ordine "
        "FROM pg_index x JOIN pg_class c ON c.oid = x.indrelid "
        "JOIN pg_class ci ON ci.oid = x.indexrelid JOIN pg_am m ON m.oid = ci.relam "
        "JOIN pg_namespace s ON s.oid = c.relnamespace "
        "WHERE s.nspname = 'public' AND m.amname = 'btree' AND c.relname NOT ILIKE 'temp\\_%' "
        "AND c.relname NOT ILIKE 'report\\_%' AND 0 <> ALL (x.indkey) "
        "AND x.indexprs IS NULL AND x.indpred IS NULL ORDER BY c.reltuples DESC, x.indisprimary DESC LOOP "
        "BEGIN "
        "EXECUTE format('SELECT * FROM %I a ORDER BY %s LIMIT %s', i.tabella, i.ordine, i.righe); "
        "EXECUTE format('EXPLAIN SELECT * FROM %1$I a LEFT JOIN %1$I b ON b.%2$s = a.%2$s ORDER BY %3$s', "
        "i.tabella, i.primo, i.ordine); "
        "EXCEPTION WHEN OTHERS THEN NULL; END; END LOOP; "
        "BEGIN PERFORM x FROM (VALUES ('a'::citext), ('B'::citext)) v(x) WHERE x = 'a' OR x < 'c' ORDER BY x; "
        "EXCEPTION WHEN OTHERS THEN NULL; END; END $$";
    if (PQsendQuery(pg, istruzioni.constData()) == 1) {
        QMutexLocker l(&g_mutex);
        g_inPreparazione.insert(db.connectionName());
        g_pronte.insert(db.connectionName(), PQbackendPID(pg));
        g_interrotte.remove(db.connectionName());
    }
}

} // namespace

ElencoPaginatoPtr ElencoPaginato::apri(const ParametriConnessione& conn, const QString& sql,
                                       const Parametri& parametri) {
    ElencoPaginatoPtr e(new ElencoPaginato());
    e->m_conn = conn;
    e->m_sql = senzaPuntoEVirgola(sql);
    e->m_parametri = parametri;
    e->m_lettore = e->nuovoLettore(e->m_sql);
    const bool tutto = usaTabelleScratch(e->m_sql);
    e->m_celle = Celle(int(e->m_lettore->campi.size()));
    e->m_nRighe = e->m_lettore->leggi(tutto ? std::numeric_limits<int>::max() : Pagina, e->m_celle);
    e->m_campiMotore = e->m_lettore->campi;
    e->m_campi = NomiCampi::comeScritti(e->m_sql, e->m_campiMotore);
    e->m_tipi = e->m_lettore->tipi;
    return e;
}

ElencoPaginato::~ElencoPaginato() = default;

bool ElencoPaginato::completo() const {
    return !m_lettore || m_lettore->finito();
}

QVariant ElencoPaginato::valore(int riga, int campo) const {
    if (riga < 0 || riga >= m_nRighe || campo < 0 || campo >= m_campi.size())
        return {};
    return m_celle.valore(riga, campo);
}

void ElencoPaginato::leggiPagina(int quante) {
    if (completo())
        return;
    // The view learns of the new rows once they are all read; a failed read leaves the rows
    // as they were.
    int lette = 0;
    try {
        lette = m_lettore->leggi(quante, m_celle);
    } catch (...) {
        m_celle.tronca(m_nRighe);
        throw;
    }
    if (lette == 0)
        return;
    beginInsertRows({}, m_nRighe, m_nRighe + lette - 1);
    m_nRighe += lette;
    endInsertRows();
}

void ElencoPaginato::caricaFinoA(int riga) {
    while (riga >= m_nRighe && !completo())
        leggiPagina(qBound(int(Pagina), riga + 1 - m_nRighe, int(PaginaMassima)));
}

void ElencoPaginato::caricaTutto() {
    while (!completo())
        leggiPagina(PaginaMassima);
}

int ElencoPaginato::conteggio() {
    if (completo())
        return m_nRighe;
    if (m_conteggio < 0)
        m_conteggio = suConnessioneElenco(m_conn, [this](std::unique_ptr<PostoElenco> posto) {
            QSqlQuery q = Sql::esegui(posto->db(), QStringLiteral("SELECT COUNT(*) FROM (%1) elenco").arg(m_sql),
                                      m_parametri);
            return q.next() ? q.value(0).toInt() : 0;
        });
    return m_conteggio;
}

void ElencoPaginato::ordina(int colonna, bool crescente) {
    if (colonna < 0 || colonna >= m_campi.size())
        throw ErroreApplicazione(381, QStringLiteral("Invalid Col value"));
    // The column goes by its position: names may repeat in a join.
    const QString sql =
        QStringLiteral("SELECT * FROM (%1) elenco ORDER BY %2 %3")
            .arg(m_sql)
            .arg(colonna + 1)
            .arg(crescente ? QStringLiteral("ASC NULLS FIRST") : QStringLiteral("DESC NULLS LAST"));
    std::unique_ptr<Lettore> lettore = nuovoLettore(sql);
    const bool tutto = usaTabelleScratch(sql);
    Celle celle(int(lettore->campi.size()));
    const int righe = lettore->leggi(tutto ? std::numeric_limits<int>::max() : Pagina, celle);
    beginResetModel();
    m_lettore = std::move(lettore);
    m_celle = std::move(celle);
    m_nRighe = righe;
    endResetModel();
}

int ElencoPaginato::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nRighe;
}
int ElencoPaginato::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_campi.size());
}

QVariant ElencoPaginato::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = valore(index.row(), index.column());
    return v.isNull() ? QVariant() : v;
}

QVariant ElencoPaginato::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_campi.value(section);
    return section + 1;
}

Qt::ItemFlags ElencoPaginato::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool ElencoPaginato::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !completo();
}

void ElencoPaginato::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    // A view asking again soon after a page (the user scrolling fast, or dragging to the end)
    // gets pages twice as large each time, so reaching the end of a long list takes a few
    // reads and repaints instead of one per 200 rows; a pause starts again from one page.
    if (m_ultimaLettura.isValid() && m_ultimaLettura.elapsed() < 300)
        m_pagina = qMin(m_pagina * 2, int(PaginaMassima));
    else
        m_pagina = Pagina;
    try {
        leggiPagina(m_pagina);
        m_ultimaLettura.start();
    } catch (const ErroreApplicazione& e) {
        m_lettore.reset();
        emit erroreLettura(e.numero(), e.testo());
    } catch (const std::exception& e) {
        m_lettore.reset();
        emit erroreLettura(-2147467259, QString::fromUtf8(e.what()));
    }
}

void ElencoPaginato::sort(int column, Qt::SortOrder order) {
    try {
        ordina(column, order == Qt::AscendingOrder);
    } catch (const ErroreApplicazione& e) {
        emit erroreLettura(e.numero(), e.testo());
    }
}
