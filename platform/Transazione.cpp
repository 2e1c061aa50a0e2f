#include "Transazione.h"

#include "Dialetto.h"
#include "Errori.h"
#include "Sql.h"

#include <QSqlDatabase>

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
        Sql::esegui(db, QStringLiteral("ROLLBACK"));
        throw ErroreApplicazione(-2147168242, QStringLiteral("Transaction aborted: an inner step failed."));
    }
    try {
        Sql::esegui(db, QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            Sql::esegui(db, QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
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
    QSqlDatabase db = QSqlDatabase::database(m_nome, false);
    if (db.isOpen()) {
        try {
            Sql::esegui(db, QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}
