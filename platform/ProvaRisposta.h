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
// The connection is given up (closed, DaRiaprire) only when the network's bounds or the server
// ended it (reading its socket fails, or the kernel calls it no longer established): a lossy link,
// however long it resends the probe, never gives up a live connection and the session's temporary
// tables on a guess; while it resends, the answer is awaited (Attesa), and a server merely slow to
// answer is never taken for gone.
Risposta provaRisposta(const ParametriConnessione& p, int ms);

} // namespace Connessioni
