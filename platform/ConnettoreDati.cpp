/*
 * Opens a pooled connection from the stored parameters and runs the stored SQL with bound values,
 * either as a recordset or as a statement returning its affected-row count.
 */
#include "ConnettoreDati.h"

#include "Sql.h"

void ConnettoreDati::ApriConn() { Connessioni::apri(m_p); }

RecordsetPtr ConnettoreDati::ApriRS(const Parametri& parametri, Recordset::Modo modo) {
    return Recordset::apri(m_p, m_sql, parametri, modo);
}

int ConnettoreDati::EseguiSQL(const Parametri& parametri) {
    QSqlDatabase db = Connessioni::apri(m_p);
    QSqlQuery q = Sql::esegui(db, m_sql, parametri);
    return q.numRowsAffected();
}
