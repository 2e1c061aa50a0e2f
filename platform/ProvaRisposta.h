#pragma once

#include "Connessioni.h"

namespace Connessioni {

// How this thread's PostgreSQL connection for p answers a probe (provaRisposta): it answered (or
// nothing needs asking: another engine, a statement of the connection under way), the answer is
// still awaited, or the connection is to be opened afresh (none open, or the server or the network
// dropped it), which a Sonda then asks about.
enum class Risposta { Data, Attesa, DaRiaprire };

// Whether the connection answers, asked without holding the thread for more than `ms`
// milliseconds: an empty statement is sent on the idle connection and its answer awaited that
// long. One still awaited stays on the connection: a later call reads it without waiting (it had
// its moment), and the next statement on the connection (apri) takes it in first, waiting for it as
// for any statement, so the driver never finds it half read (or giving the connection up as below).
// The connection is given up (closed, DaRiaprire) only when reading its socket fails or the network
// layer has been sending the probe again, unacknowledged, for SilenzioRete seconds (the network is
// not delivering, and the data would wait out the network's bound behind growing resends); one
// packet lost and resent on a lossy link never gives up a live connection and the session's
// temporary tables, and a server merely slow to answer is never taken for gone, its host
// acknowledging at once.
Risposta provaRisposta(const ParametriConnessione& p, int ms);

} // namespace Connessioni
