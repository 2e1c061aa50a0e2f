#pragma once

#include <QString>
#include <stdexcept>

// A run-time error as the windows' error trap reports it: a number and a text.
class ErroreApplicazione : public std::runtime_error {
public:
    ErroreApplicazione(int numero, const QString& testo)
        : std::runtime_error(testo.toStdString()), m_numero(numero), m_testo(testo) {}
    int numero() const { return m_numero; }
    QString testo() const { return m_testo; }

private:
    int m_numero;
    QString m_testo;
};

// A failure reported by the database engine, with the engine's own number and text.
class ErroreDatabase : public ErroreApplicazione {
public:
    // An engine that gave no text (the server went away mid-statement) is explained all the same.
    ErroreDatabase(int numero, const QString& testo, const QString& codice = {})
        : ErroreApplicazione(numero, testo.trimmed().isEmpty() ? senzaTesto() : testo), m_codice(codice) {}
    static QString senzaTesto() {
        return QStringLiteral("il database non ha dato spiegazioni: connessione interrotta o server non "
                              "disponibile");
    }
    // The engine's native code as text (SQLSTATE on PostgreSQL, result code on SQLite).
    QString codice() const { return m_codice; }
    // True when the statement failed on a duplicate primary or unique key.
    bool violazioneChiave() const;
    // True when the engine found no room for what the statement writes: the disk holding the
    // database is full (SQLite SQLITE_FULL, or PostgreSQL 53100 disk_full).
    bool discoPieno() const;
    // True when the statement gave up waiting for a lock another connection holds: PostgreSQL's
    // lock_timeout (55P03) or a deadlock it broke (40P01), SQLite's busy or locked result (also in
    // its extended forms).
    bool bloccoNonOttenuto() const;
    // True when the code is SQLite's result code (a SQLSTATE has five characters, a SQLite code fewer).
    bool codiceSQLite() const;

    // What the connection showed when the statement failed (Connessioni::notaInterruzione): the
    // PostgreSQL server ("host:port") that dropped it, empty while the connection was alive; and
    // whether the statement may have changed data outside any transaction, so that its outcome
    // cannot be known.
    QString serverInterrotto() const { return m_serverInterrotto; }
    bool esitoIgnoto() const { return m_esitoIgnoto; }
    void segnaInterruzione(const QString& server, bool esitoIgnoto) {
        m_serverInterrotto = server;
        m_esitoIgnoto = esitoIgnoto;
    }

private:
    QString m_codice;
    QString m_serverInterrotto;
    bool m_esitoIgnoto = false;
};

// A refusal the user is told in plain words under a heading (a record changed by another
// workstation, a database in use): shown as it is, never as an error report.
class Rifiuto : public ErroreApplicazione {
public:
    Rifiuto(const QString& intestazione, const QString& testo)
        : ErroreApplicazione(0, testo), m_intestazione(intestazione) {}
    QString intestazione() const { return m_intestazione; }

private:
    QString m_intestazione;
};

// The server of a connection cannot be reached (stopped, a wrong address or port, no route to it):
// told in plain words, naming the server and where it is set.
class ServerIrraggiungibile : public Rifiuto {
public:
    using Rifiuto::Rifiuto;
};

// The server answers but is starting up or shutting down: out of reach only for now.
class ServerInRiavvio : public ServerIrraggiungibile {
public:
    using ServerIrraggiungibile::ServerIrraggiungibile;
};

// The database of a company is not on its server (dropped, its file gone, or the company linked to a
// wrong name or server): told naming both, with what to do.
class DatabaseAssente : public Rifiuto {
public:
    using Rifiuto::Rifiuto;
};

// A change of a table's structure that could not take its lock within a moment: another connection
// (a workstation with the company open) is reading or writing that table. Nothing was changed.
class StrutturaOccupata : public Rifiuto {
public:
    using Rifiuto::Rifiuto;
};

// A lock another transaction (another workstation's save) holds was not had within the bound, or the
// two waited for each other and the server broke the deadlock: the operation did nothing and can be
// repeated.
class AttesaScaduta : public Rifiuto {
public:
    using Rifiuto::Rifiuto;
};

// The connection dropped after a commit was sent and before its answer: whether it took effect
// cannot be known.
class EsitoIgnoto : public Rifiuto {
public:
    EsitoIgnoto(const QString& intestazione, const QString& testo, qlonglong transazione = 0)
        : Rifiuto(intestazione, testo), m_transazione(transazione) {}
    // The server's number of the transaction whose COMMIT lost its answer, taken before it was sent
    // (Dialetto::transazioneCorrente): what tells afterwards whether it committed; 0 when not taken.
    qlonglong transazione() const { return m_transazione; }

private:
    qlonglong m_transazione = 0;
};
