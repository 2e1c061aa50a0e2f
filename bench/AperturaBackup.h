#pragma once

#include "Connessioni.h"

#include <QStringList>
#include <QVector>

// A company's opening and its backup, on a company the caller generated, registered in the
// settings database of the program folder (Impostazioni::cartellaProgramma) as the login lists it.
namespace AperturaBackup {

// Brings the company up to date as its first login would (the update's columns, its fillings and
// their indexes), untimed: the openings measured afterwards are those of a company up to date.
void preparaDitta(const ParametriConnessione& p);

// The company's opening, `volte` times after one opening untimed (the process's first): the
// login window shown, user "admin" (no password) and the company chosen, "Conferma" clicked (the
// connection, the update check), until the main window has painted. Between two openings the
// main window and the login go and every connection is closed, untimed. The milliseconds of the
// first opening go to `prima`. Failures go to `errori`.
QVector<double> misuraApertura(const ParametriConnessione& p, int volte, double& prima, QStringList& errori);

// "Backup database ditta" of the company, `volte` times: AmministrazioneDatabase::backup into a
// folder of its own (on PostgreSQL pg_dump), the file removed after each, untimed. The size of
// the last backup file goes to `byte`.
QVector<double> misuraBackup(const ParametriConnessione& p, int volte, qint64& byte, QStringList& errori);

} // namespace AperturaBackup
