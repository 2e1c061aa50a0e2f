#pragma once

#include "Connessioni.h"
#include "Recordset.h"

// The data connector: configured member by member, then asked for a recordset or to run
// one statement. Values always travel as bound parameters. The connection itself is taken
// from the shared pool, so a fresh connector per call costs nothing.
class ConnettoreDati {
public:
    void ConnType(Tipo_C tipo) { m_p.tipo = tipo; }
    void ServerName(const QString& s) { m_p.server = s; }
    void DBName(const QString& s) { m_p.database = s; }
    void UserID(const QString& s) { m_p.utente = s; }
    void DBPassword(const QString& s) { m_p.password = s; }
    void SQLString(const QString& s) { m_sql = s; }

    void ApriConn();
    RecordsetPtr ApriRS(const Parametri& parametri = {}, Recordset::Modo modo = Recordset::Modo::Immediato);
    // Runs the statement; returns the number of rows it touched.
    int EseguiSQL(const Parametri& parametri = {});

    const ParametriConnessione& parametri() const { return m_p; }
    void impostaParametri(const ParametriConnessione& p) { m_p = p; }

private:
    ParametriConnessione m_p;
    QString m_sql;
};
