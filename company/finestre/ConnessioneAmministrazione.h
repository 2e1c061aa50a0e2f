#pragma once

#include "Connessioni.h"

#include <QString>

// While a database administration window works on a server, objForm points at that server's
// administration database ("master"), as the windows always did; this guard sets that up and
// puts the five connection fields back when it goes out of scope, after a failure too.
class ConnessioneAmministrazione {
public:
    explicit ConnessioneAmministrazione(const QString& server);
    ~ConnessioneAmministrazione();
    ConnessioneAmministrazione(const ConnessioneAmministrazione&) = delete;
    ConnessioneAmministrazione& operator=(const ConnessioneAmministrazione&) = delete;

    // The fields of a company database on the same server, with the same login.
    ParametriConnessione database(const QString& nome) const;

private:
    ParametriConnessione m_salvati;
    ParametriConnessione m_server;
};

namespace AmministrazioneFinestre {

// Lets the progress box repaint between two steps; user input waits until the step ends.
void cedi();

} // namespace AmministrazioneFinestre
