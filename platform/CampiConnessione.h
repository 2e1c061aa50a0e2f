#pragma once

#include "Connessioni.h"

// The five public connection fields that QN7Form and QN7Tab each carry, read by every
// operation at the moment it runs.
struct CampiConnessione {
    Tipo_C TipoConn = ACCESS;
    QString NomeServer;
    QString NomeDB;
    QString IDAccesso;
    QString PasswordDB;

    ParametriConnessione parametri() const {
        return {TipoConn, NomeServer, NomeDB, IDAccesso, PasswordDB, m_postazione};
    }
    void impostaParametri(const ParametriConnessione& p) {
        TipoConn = p.tipo;
        NomeServer = p.server;
        NomeDB = p.database;
        IDAccesso = p.utente;
        PasswordDB = p.password;
        m_postazione = p.postazione;
    }

private:
    QString m_postazione;
};
