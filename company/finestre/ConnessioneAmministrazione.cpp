#include "ConnessioneAmministrazione.h"

#include "Globali.h"
#include "Impostazioni.h"
#include "QN7Form.h"

#include <QCoreApplication>

ConnessioneAmministrazione::ConnessioneAmministrazione(const QString& server)
    : m_salvati(objForm().parametri()) {
    m_server = m_salvati;
    if (m_server.tipo == ACCESS) {
        // Pointed at the settings database: the server is reached with the company login.
        m_server.utente = QStringLiteral("sa");
        m_server.password = Impostazioni::passwordSQL();
    }
    m_server.tipo = SQLServer;
    m_server.server = server;
    m_server.database = QStringLiteral("master");
    objForm().impostaParametri(m_server);
}

ConnessioneAmministrazione::~ConnessioneAmministrazione() {
    objForm().impostaParametri(m_salvati);
}

ParametriConnessione ConnessioneAmministrazione::database(const QString& nome) const {
    ParametriConnessione p = m_server;
    p.database = nome;
    return p;
}

namespace AmministrazioneFinestre {

void cedi() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace AmministrazioneFinestre
