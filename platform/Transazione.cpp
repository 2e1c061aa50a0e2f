#include "Transazione.h"

#include "Dialetto.h"
#include "Errori.h"
#include "Sql.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSqlDatabase>

namespace {

QMutex g_mutex;
QHash<QString, QList<std::function<void()>>> g_dopoConferma; // by connection name
thread_local std::function<void()> t_dopoOgniConferma;

QList<std::function<void()>> prendiDopoConferma(const QString& nome) {
    QMutexLocker l(&g_mutex);
    return g_dopoConferma.take(nome);
}

// A kept statement whose plan no longer fits a table another workstation changed.
bool pianoScaduto(const ErroreDatabase& e) {
    return e.codice() == QLatin1String("0A000");
}

} // namespace

void Transazione::impostaDopoOgniConferma(std::function<void()> f) {
    t_dopoOgniConferma = std::move(f);
}

void Transazione::dopoConferma(const ParametriConnessione& conn, std::function<void()> f) {
    const QString nome = Connessioni::apri(conn).connectionName();
    if (Connessioni::profonditaTransazione(nome) == 0) {
        f();
        return;
    }
    QMutexLocker l(&g_mutex);
    g_dopoConferma[nome].append(std::move(f));
}

Transazione::Transazione(const ParametriConnessione& conn) : m_conn(conn) {
    QSqlDatabase db = Connessioni::apri(conn);
    m_nome = db.connectionName();
    int& profondita = Connessioni::profonditaTransazione(m_nome);
    if (profondita == 0) {
        // SQLite: take the write lock at the start, so two savers queue instead of failing
        // when one upgrades its read lock.
        Sql::esegui(db, Dialetto::motore(db) == Motore::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                                               : QStringLiteral("BEGIN"));
        Connessioni::transazioneFallita(m_nome) = false;
    }
    ++profondita;
}

void Transazione::conferma() {
    if (m_chiusa)
        return;
    m_chiusa = true;
    int& profondita = Connessioni::profonditaTransazione(m_nome);
    --profondita;
    if (profondita > 0)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_nome, false);
    if (Connessioni::transazioneFallita(m_nome)) {
        prendiDopoConferma(m_nome);
        Sql::terminaTransazione(db, QStringLiteral("ROLLBACK"));
        throw ErroreApplicazione(-2147168242, QStringLiteral("Transaction aborted: an inner step failed."));
    }
    // A save's transaction is numbered first: should the commit's answer be lost, the window asks
    // the server afterwards whether this very transaction committed.
    qlonglong numero = 0;
    if (Connessioni::Salvataggio::inCorso()) {
        try {
            numero = Dialetto::transazioneCorrente(db);
        } catch (...) {
            prendiDopoConferma(m_nome);
            try {
                Sql::terminaTransazione(db, QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            throw;
        }
    }
    try {
        Sql::terminaTransazione(db, QStringLiteral("COMMIT"));
    } catch (const std::exception& e) {
        prendiDopoConferma(m_nome);
        // The commit was sent and the connection dropped before its answer: the server may have
        // stored it or not.
        const auto* d = dynamic_cast<const ErroreDatabase*>(&e);
        if (d && Connessioni::caduta(m_conn, *d))
            Connessioni::lanciaEsitoIgnoto(m_conn, numero);
        try {
            Sql::terminaTransazione(db, QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    Connessioni::transazioneConfermata(m_nome);
    if (t_dopoOgniConferma)
        t_dopoOgniConferma();
    for (const auto& f : prendiDopoConferma(m_nome))
        f();
}

Transazione::~Transazione() {
    if (m_chiusa)
        return;
    int& profondita = Connessioni::profonditaTransazione(m_nome);
    --profondita;
    if (profondita > 0) {
        Connessioni::transazioneFallita(m_nome) = true;
        return;
    }
    prendiDopoConferma(m_nome);
    QSqlDatabase db = QSqlDatabase::database(m_nome, false);
    if (db.isOpen()) {
        try {
            Sql::terminaTransazione(db, QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

void Transazione::esegui(const ParametriConnessione& conn, const std::function<void()>& corpo,
                         const std::function<void()>& ripristina) {
    const bool esterna =
        Connessioni::profonditaTransazione(Connessioni::apri(conn).connectionName()) == 0;
    for (int tentativo = 1;; ++tentativo) {
        try {
            Transazione t(conn);
            corpo();
            t.conferma();
            return;
        } catch (const ErroreDatabase& e) {
            // Rolled back by now, and the connection's kept statements gone with the store.
            if (!esterna || tentativo > 1 || !pianoScaduto(e))
                throw;
        }
        if (ripristina)
            ripristina();
    }
}
