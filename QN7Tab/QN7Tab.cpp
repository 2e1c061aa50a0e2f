#include "QN7Tab.h"

void QN7Tab::impostaParametri(const ParametriConnessione& p) {
    TipoConn = p.tipo;
    NomeServer = p.server;
    NomeDB = p.database;
    IDAccesso = p.utente;
    PasswordDB = p.password;
    m_postazione = p.postazione;
}
