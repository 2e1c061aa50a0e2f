#include "Sql.h"

#include <QRegularExpression>

#include "Arrotondamento.h"
#include "Errori.h"

#include <QCache>
#include <QCoreApplication>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlResult>
#include <QSqlError>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

#include <cmath>

namespace Sql {

void lancia(const QSqlError& e, const QString& sql) {
    const QString codice = e.nativeErrorCode();
    bool ok = false;
    int numero = codice.toInt(&ok);
    if (!ok)
        numero = -2147217900; // the generic number of a refused statement
    QString testo = e.databaseText().trimmed();
    if (testo.isEmpty())
        testo = e.text().trimmed();
    if (testo.isEmpty())
        testo = e.driverText().trimmed();
    // Some drivers close a lost connection's text with an empty "()" of their own.
    static const QRegularExpression vuote(QStringLiteral("\\s*\\(\\s*\\)$"));
    testo.remove(vuote);
    // The driver said nothing: most often the server went away mid-statement.
    if (testo.isEmpty())
        testo =
            e.type() == QSqlError::ConnectionError
                ? QStringLiteral("connessione al database interrotta: server non disponibile")
                : QStringLiteral("il database non ha dato spiegazioni: connessione interrotta o server non "
                                 "disponibile");
    Q_UNUSED(sql);
    throw ErroreDatabase(numero, testo, codice);
}

void lancia(const QSqlDatabase& db, const QSqlError& e, const QString& sql) {
    try {
        lancia(e, sql);
    } catch (ErroreDatabase& d) {
        Connessioni::notaInterruzione(db, d, sql);
        throw;
    }
}

QVariant valoreDaLegare(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return QVariant(v.toBool() ? 1 : 0);
    if (!v.isNull() && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)) {
        // Every decimal column is NUMERIC(19,4): four decimals, as PostgreSQL keeps them, where
        // SQLite would store the binary remainder (3.9995999999999996); infinite, NaN and values
        // beyond the column's range are refused on both engines alike.
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 1e15)
            throw ErroreApplicazione(6, QStringLiteral("Overflow"));
        const double r = arrotonda(d, 4);
        return QVariant(r == 0 ? 0.0 : r);
    }
    return v;
}

namespace {
void dopoCambioSchema(const QSqlDatabase& db, const QString& sql);
void rilasciaDopoLaTransazione(const QSqlDatabase& db, QSqlQuery&& q);
} // namespace

QSqlQuery eseguiUnaVolta(const QSqlDatabase& db, const QString& sql, const Parametri& p, bool soloAvanti) {
    QSqlQuery q(db);
    q.setForwardOnly(soloAvanti);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (p.isEmpty()) {
        if (!q.exec(sql))
            lancia(db, q.lastError(), sql);
    } else {
        if (!q.prepare(sql))
            lancia(db, q.lastError(), sql);
        for (auto it = p.cbegin(); it != p.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), valoreDaLegare(it.value()));
        if (!q.exec()) {
            const QSqlError e = q.lastError();
            rilasciaDopoLaTransazione(db, std::move(q));
            lancia(db, e, sql);
        }
    }
    dopoCambioSchema(db, sql);
    return q;
}

namespace {

// A statement kept prepared on a connection (with what a caller worked out about its result),
// and the names it was last given values for.
struct Voce : IstruzioneRiusata {
    QStringList nomi;
    int generazione = 0; // of its connection's schema, when it was prepared
};

// What one connection keeps: its idle statements, by form of reading and text, and what callers
// worked out about its database (ricorda), all on the schema of the moment. A change of it (a
// table made again, a column added) lets them all go; they all go with the connection.
struct Riserva {
    Riserva(const QSqlDatabase& db)
        : driver(db.driver()), nome(db.connectionName()), postgres(db.driverName() == QLatin1String("QPSQL")) {}
    const QSqlDriver* driver;
    QString nome;
    bool postgres;
    QCache<QString, Voce> libere{400};
    QHash<QString, std::shared_ptr<const void>> ricordi;
    int generazione = 0;
    qint64 versioneSchema = -1; // SQLite's schema_version when last looked at
    std::unique_ptr<QSqlQuery> leggiVersione;
    quint64 operazioneVista = 0; // the operation of the main thread it was looked at in
    quint64 cambiVisti = 0;      // the process's schema changes known then
    // Statements let go inside a PostgreSQL transaction, released on the server once it ends.
    std::vector<QSqlQuery> daRilasciare;
};

QMutex g_mutexRiserve;
QHash<QString, std::shared_ptr<Riserva>> g_riserve; // by connection name

// Schema changes run through any connection of this process: every connection looks at SQLite's
// schema again before its next kept statement.
std::atomic<quint64> g_cambiSchema{0};
// The main thread's operation: what runs between two turns of its event loop (a key, a click, a
// window's activation). Another workstation's schema change is looked for once in each.
quint64 g_operazione = 1;
bool g_finePrenotata = false;
std::atomic<qint64> g_sguardiSchema{0};

bool threadPrincipale() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The current operation ends when the event loop turns again.
void prenotaFineOperazione() {
    if (g_finePrenotata)
        return;
    g_finePrenotata = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            g_finePrenotata = false;
            ++g_operazione;
        },
        Qt::QueuedConnection);
}

// A statement let go on a PostgreSQL connection inside a transaction waits for its end: its
// release (DEALLOCATE) is refused inside a failed transaction, and the statement would stay on the
// server for the connection's life. Elsewhere it goes at once.
void rilascia(Riserva& r, QSqlQuery&& q) {
    if (!r.postgres || Connessioni::profonditaTransazione(r.nome) == 0)
        return;
    QMutexLocker l(&g_mutexRiserve);
    r.daRilasciare.push_back(std::move(q));
}

// Gives a statement back to its connection's idle ones, if the connection and its schema are
// still the same.
void restituisci(std::unique_ptr<Voce> voce, const std::weak_ptr<Riserva>& riserva, const QString& chiave) {
    if (voce->query.isActive())
        voce->query.finish();
    std::shared_ptr<Riserva> r = riserva.lock();
    if (!r)
        return;
    {
        QMutexLocker l(&g_mutexRiserve);
        if (voce->generazione == r->generazione) {
            // The least used idle statement goes when the connection keeps too many.
            r->libere.insert(chiave, voce.release());
            return;
        }
    }
    rilascia(*r, std::move(voce->query));
}

// Lets everything kept on the connection go (the statements in use go when given back).
void schemaCambiato(Riserva& r) {
    std::vector<std::unique_ptr<Voce>> libere;
    {
        QMutexLocker l(&g_mutexRiserve);
        ++r.generazione;
        const QList<QString> chiavi = r.libere.keys();
        for (const QString& k : chiavi)
            libere.emplace_back(r.libere.take(k));
        r.ricordi.clear();
    }
    for (const std::unique_ptr<Voce>& v : libere)
        rilascia(r, std::move(v->query));
}

// SQLite prepares a statement again by itself when it finds the schema changed as it runs,
// but the driver then reads its row with the number of columns of the old one (and overruns
// it when a column was added): the statements prepared on another schema (changed by this
// connection or another one) are let go first, and the connection reads the new schema before
// the next is prepared. One step of a kept PRAGMA, once in each operation of the main thread
// (and again after a schema change run by this process), before each kept statement elsewhere
// (no event loop marks an operation's end there).
void controllaSchemaSQLite(Riserva& r, const QSqlDatabase& db, bool subito = false) {
    const quint64 cambi = g_cambiSchema.load();
    const bool principale = threadPrincipale();
    if (!subito && principale && r.operazioneVista == g_operazione && r.cambiVisti == cambi)
        return;
    if (principale) {
        r.operazioneVista = g_operazione;
        prenotaFineOperazione();
    }
    r.cambiVisti = cambi;
    ++g_sguardiSchema;
    if (!r.leggiVersione) {
        r.leggiVersione = std::make_unique<QSqlQuery>(db);
        r.leggiVersione->setForwardOnly(true);
        if (!r.leggiVersione->prepare(QStringLiteral("PRAGMA schema_version")))
            lancia(r.leggiVersione->lastError());
    }
    QSqlQuery& q = *r.leggiVersione;
    if (!q.exec())
        lancia(q.lastError());
    const qint64 versione = q.next() ? q.value(0).toLongLong() : -1;
    q.finish();
    if (versione != r.versioneSchema) {
        if (r.versioneSchema != -1) {
            schemaCambiato(r);
            // Reading the version leaves the connection's copy of the schema as it was: a
            // statement over the schema's table has it read again, so the next ones are
            // prepared on the new one.
            eseguiUnaVolta(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).finish();
        }
        r.versioneSchema = versione;
    }
}

// A statement that changes the schema (or may: a DO block).
bool cambiaSchema(const QString& sql) {
    const QStringView testa = QStringView(sql).trimmed().left(6);
    for (const char* parola : {"CREATE", "DROP", "ALTER", "DO"})
        if (testa.startsWith(QLatin1String(parola), Qt::CaseInsensitive))
            return true;
    return false;
}

std::shared_ptr<Riserva> riservaDi(const QSqlDatabase& db) {
    QMutexLocker l(&g_mutexRiserve);
    std::shared_ptr<Riserva>& r = g_riserve[db.connectionName()];
    if (!r || r->driver != db.driver())
        r = std::make_shared<Riserva>(db);
    return r;
}

// A statement of this connection changed the schema: what it kept goes. SQLite's new version is
// read at once, so the next look does not take this change for another connection's; the other
// connections of this process look again before their next kept statement.
void dopoCambioSchema(const QSqlDatabase& db, const QString& sql) {
    if (!cambiaSchema(sql))
        return;
    ++g_cambiSchema;
    const std::shared_ptr<Riserva> r = riservaDi(db);
    schemaCambiato(*r);
    if (db.driverName() == QLatin1String("QSQLITE"))
        controllaSchemaSQLite(*r, db, true);
}

void rilasciaDopoLaTransazione(const QSqlDatabase& db, QSqlQuery&& q) {
    if (db.driverName() == QLatin1String("QPSQL") && Connessioni::profonditaTransazione(db.connectionName()) > 0)
        rilascia(*riservaDi(db), std::move(q));
}

// The result the caller holds: reads through the kept statement, and gives it back when the
// caller's query goes. Running it again is refused (it would change the kept statement).
class RisultatoRiservato final : public QSqlResult {
public:
    RisultatoRiservato(std::unique_ptr<Voce> voce, std::weak_ptr<Riserva> riserva, QString chiave)
        : QSqlResult(voce->query.driver()), m_voce(std::move(voce)), m_riserva(std::move(riserva)),
          m_chiave(std::move(chiave)) {
        QSqlQuery& q = m_voce->query;
        QSqlResult::setQuery(q.lastQuery());
        QSqlResult::setForwardOnly(q.isForwardOnly());
        QSqlResult::setSelect(q.isSelect());
        QSqlResult::setActive(q.isActive());
        QSqlResult::setAt(q.at());
        QSqlResult::setNumericalPrecisionPolicy(q.numericalPrecisionPolicy());
    }
    ~RisultatoRiservato() override {
        try {
            restituisci(std::move(m_voce), m_riserva, m_chiave);
        } catch (...) {
        }
    }
    QVariant handle() const override { return m_voce->query.result()->handle(); }

protected:
    QVariant data(int i) override { return m_voce->query.value(i); }
    bool isNull(int i) override { return m_voce->query.isNull(i); }
    bool fetch(int i) override { return dopo(m_voce->query.seek(i)); }
    bool fetchNext() override { return dopo(m_voce->query.next()); }
    bool fetchPrevious() override { return dopo(m_voce->query.previous()); }
    bool fetchFirst() override { return dopo(m_voce->query.first()); }
    bool fetchLast() override { return dopo(m_voce->query.last()); }
    int size() override { return m_voce->query.size(); }
    int numRowsAffected() override { return m_voce->query.numRowsAffected(); }
    QSqlRecord record() const override { return m_voce->query.record(); }
    QVariant lastInsertId() const override { return m_voce->query.lastInsertId(); }
    void detachFromResultSet() override { m_voce->query.finish(); }
    bool nextResult() override { return dopo(m_voce->query.nextResult()); }
    void setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy policy) override {
        QSqlResult::setNumericalPrecisionPolicy(policy);
        m_voce->query.setNumericalPrecisionPolicy(policy);
    }
    bool reset(const QString&) override { return rifiuta(); }
    bool prepare(const QString&) override { return rifiuta(); }
    bool savePrepare(const QString&) override { return rifiuta(); }
    bool exec() override { return rifiuta(); }
    bool execBatch(bool) override { return rifiuta(); }

private:
    bool dopo(bool ok) {
        QSqlResult::setAt(m_voce->query.at());
        if (!ok && m_voce->query.lastError().isValid())
            setLastError(m_voce->query.lastError());
        return ok;
    }
    bool rifiuta() {
        setLastError(QSqlError(QStringLiteral("Sql"),
                               QStringLiteral("a statement kept prepared runs again only through Sql::esegui"),
                               QSqlError::StatementError));
        return false;
    }

    std::unique_ptr<Voce> m_voce;
    std::weak_ptr<Riserva> m_riserva;
    QString m_chiave;
};

// Statements worth keeping: those that read or write rows (PostgreSQL prepares no other kind).
bool riusabile(const QString& sql) {
    int i = 0;
    while (i < sql.size() && (sql.at(i).isSpace() || sql.at(i) == QLatin1Char('(')))
        ++i;
    const QStringView testa = QStringView(sql).mid(i, 6);
    for (const char* parola : {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE"})
        if (testa.startsWith(QLatin1String(parola), Qt::CaseInsensitive))
            return true;
    return false;
}

// A kept statement whose plan no longer fits its tables (PostgreSQL: "cached plan must not change
// result type", a table it reads was made again with other columns): it is dropped, and run
// once more freshly prepared when no transaction is open. SQLite prepares such a one again by
// itself.
bool pianoScaduto(const QSqlError& e) {
    return e.nativeErrorCode() == QLatin1String("0A000");
}

} // namespace

namespace {

// A statement taken from its connection's store and run: the caller holds it until given back.
struct Presa {
    std::unique_ptr<Voce> voce;
    std::shared_ptr<Riserva> riserva;
    QString chiave;
};

// Runs a statement kept on its connection: the idle one of this text and form of reading, or
// one prepared now. On SQLite the schema is looked at first; on PostgreSQL a kept statement whose
// plan no longer fits is dropped, with all the connection keeps, and run once more freshly
// prepared when no transaction is open.
Presa prendi(const QSqlDatabase& db, const QString& sql, const Parametri& p, bool soloAvanti,
             QSql::NumericalPrecisionPolicy precisione) {
    Presa presa;
    presa.chiave = QString(QLatin1Char(soloAvanti ? 'A' : 'S')) + QChar(u'0' + int(precisione)) + sql;
    presa.riserva = riservaDi(db);
    Riserva& riserva = *presa.riserva;
    if (db.driverName() == QLatin1String("QSQLITE"))
        controllaSchemaSQLite(riserva, db);
    std::unique_ptr<Voce>& voce = presa.voce;
    {
        QMutexLocker l(&g_mutexRiserve);
        voce.reset(riserva.libere.take(presa.chiave));
    }
    for (bool riusata = voce != nullptr;; riusata = false) {
        if (!voce) {
            voce = std::make_unique<Voce>();
            voce->query = QSqlQuery(db);
            {
                QMutexLocker l(&g_mutexRiserve);
                voce->generazione = riserva.generazione;
            }
            voce->query.setForwardOnly(soloAvanti);
            if (!voce->query.prepare(sql))
                lancia(db, voce->query.lastError(), sql);
        }
        QSqlQuery& q = voce->query;
        q.setNumericalPrecisionPolicy(precisione);
        // A name given a value at the last run and none now is NULL, as on a fresh statement.
        for (const QString& nome : std::as_const(voce->nomi))
            if (!p.contains(nome))
                q.bindValue(QLatin1Char(':') + nome, QVariant());
        for (auto it = p.cbegin(); it != p.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), valoreDaLegare(it.value()));
        voce->nomi = p.keys();
        if (q.exec())
            return presa;
        const QSqlError e = q.lastError();
        if (pianoScaduto(e)) {
            rilascia(riserva, std::move(voce->query));
            voce.reset();
            schemaCambiato(riserva);
            if (riusata && Connessioni::profonditaTransazione(db.connectionName()) == 0)
                continue;
        } else {
            // The statement itself stays sound (the engine refused these values, or a
            // transaction already failed): kept for the next run. Dropping it now would
            // release it inside a failed transaction, which the server refuses.
            restituisci(std::move(voce), presa.riserva, presa.chiave);
        }
        lancia(db, e, sql);
    }
}

} // namespace

QSqlQuery esegui(const QSqlDatabase& db, const QString& sql, const Parametri& p, bool soloAvanti) {
    if (!riusabile(sql) || (p.isEmpty() && db.driverName() != QLatin1String("QSQLITE")))
        return eseguiUnaVolta(db, sql, p, soloAvanti);
    Presa presa = prendi(db, sql, p, soloAvanti, QSql::LowPrecisionDouble);
    return QSqlQuery(new RisultatoRiservato(std::move(presa.voce), presa.riserva, presa.chiave));
}

std::shared_ptr<IstruzioneRiusata> preparataRiusata(const QSqlDatabase& db, const QString& sql, const Parametri& p,
                                                    QSql::NumericalPrecisionPolicy precisione) {
    Presa presa = prendi(db, sql, p, true, precisione);
    // Given back to the store when the caller lets it go.
    return std::shared_ptr<IstruzioneRiusata>(
        presa.voce.release(), [riserva = std::weak_ptr<Riserva>(presa.riserva), chiave = presa.chiave](
                                  IstruzioneRiusata* i) {
            try {
                restituisci(std::unique_ptr<Voce>(static_cast<Voce*>(i)), riserva, chiave);
            } catch (...) {
            }
        });
}

std::shared_ptr<const void> ricordo(const QSqlDatabase& db, const QString& chiave) {
    const std::shared_ptr<Riserva> r = riservaDi(db);
    if (db.driverName() == QLatin1String("QSQLITE"))
        controllaSchemaSQLite(*r, db);
    QMutexLocker l(&g_mutexRiserve);
    return r->ricordi.value(chiave);
}

void ricorda(const QSqlDatabase& db, const QString& chiave, std::shared_ptr<const void> valore) {
    const std::shared_ptr<Riserva> r = riservaDi(db);
    QMutexLocker l(&g_mutexRiserve);
    r->ricordi.insert(chiave, std::move(valore));
}

QSqlQuery& Preparate::preparata(const QString& sql) {
    auto it = m_istruzioni.find(sql);
    if (it == m_istruzioni.end()) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q.prepare(sql))
            lancia(m_db, q.lastError(), sql);
        it = m_istruzioni.insert(sql, q);
    }
    return it.value();
}

QSqlQuery& Preparate::esegui(const QString& sql, const Parametri& p) {
    QSqlQuery& q = preparata(sql);
    for (auto v = p.cbegin(); v != p.cend(); ++v)
        q.bindValue(QLatin1Char(':') + v.key(), valoreDaLegare(v.value()));
    if (!q.exec())
        lancia(m_db, q.lastError(), sql);
    return q;
}

QSqlQuery& Preparate::esegui(const QString& sql, const QStringList& segnaposto, const QVector<QVariant>& valori) {
    QSqlQuery& q = preparata(sql);
    for (int i = 0; i < valori.size() && i < segnaposto.size(); ++i)
        q.bindValue(segnaposto[i], valoreDaLegare(valori[i]));
    if (!q.exec())
        lancia(m_db, q.lastError(), sql);
    return q;
}

Preparate::~Preparate() {
    for (QSqlQuery& q : m_istruzioni)
        rilasciaDopoLaTransazione(m_db, std::move(q));
}

void transazioneChiusa(const QSqlDatabase& db) {
    std::vector<QSqlQuery> daRilasciare;
    QMutexLocker l(&g_mutexRiserve);
    if (const std::shared_ptr<Riserva> r = g_riserve.value(db.connectionName()))
        daRilasciare.swap(r->daRilasciare);
    l.unlock();
    // Released now, outside the lock: one round trip each.
}

void terminaTransazione(const QSqlDatabase& db, const QString& istruzione) {
    try {
        esegui(db, istruzione);
    } catch (...) {
        transazioneChiusa(db);
        throw;
    }
    transazioneChiusa(db);
}

qint64 sguardiSchema() {
    return g_sguardiSchema.load();
}

void dimenticaConnessione(const QString& nomeConnessione) {
    std::shared_ptr<Riserva> riserva;
    {
        QMutexLocker l(&g_mutexRiserve);
        riserva = g_riserve.take(nomeConnessione);
    }
}

} // namespace Sql
