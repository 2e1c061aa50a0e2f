#pragma once

#include "Connessioni.h"

#include <QString>
#include <QStringList>

#include <functional>

// Rows a window or a print writes into the scratch tables of a company connection (Temp_...,
// Report_...: private copies that live as long as the connection's session) go with that session.
// A connection the server or the network dropped is opened afresh by its next statement, with empty
// copies: a list or a print reading them then would show an empty list as if there were nothing.
// The writer records the session it wrote in and how to write the rows again; the reader asks
// first, and the rows are written again in the new session.
namespace RigheTemporanee {

// Runs `scrivi`, which writes rows into `tabelle` on the connection of p, and records the session it
// wrote them in and `scrivi` to write them again when that session is replaced. A session replaced
// while it ran (its rows written partly in the old one) has it run again, at most twice more.
void riempi(const ParametriConnessione& p, const QStringList& tabelle, const std::function<void()>& scrivi);
// Before a read of `sql` on the connection of p: each scratch table it names whose rows were written
// by riempi in a session since replaced has them written again, in the current one, by its writer.
void controlla(const ParametriConnessione& p, const QString& sql);

} // namespace RigheTemporanee
