#pragma once

#include "Connessioni.h"

#include <QDateTime>
#include <QString>

class QN7Form;

// The key-only rows "Nuovo" reserves carry who reserved them (RiservataDa host, RiservataPid
// process) and when (RiservataIl). Housekeeping removes only reservations nobody can still be
// holding: unmarked ones, those older than a day, and those of this host whose process is gone.
// A reservation of a running workstation is never touched, so its record can always be saved.
namespace Riservazioni {

// The mark of this workstation: host name, process id, time now.
QString host();
qint64 processo();

// The row of a reservation: the key and, when the table has them, the mark's columns, inserted
// on the open connection. Names are fixed fragments given by the callers. Returns the version the
// row was given (VersioniRecord), read inside the caller's transaction; 0 when the table has none.
qlonglong inserisci(const QSqlDatabase& db, const QString& tabella, const QString& colonnaChiave,
                    qlonglong chiave);

// Removes the abandoned reservations of one table: rows whose `colonnaVuota` is NULL (never
// saved) and that are unmarked, reserved before `primaDi`, or reserved on this host by a process
// that is no longer running, or (`ancheProprie`) by this very process. Returns the rows removed.
int pulisci(QN7Form& form, const QString& tabella, const QString& colonnaVuota, bool ancheProprie = false,
            const QDateTime& primaDi = QDateTime::currentDateTime().addDays(-1));

// What a workstation runs when it opens a company: every table "Nuovo" reserves in.
void pulisciAllApertura(QN7Form& form);

// Whether a process of this host is running (tests stand in for a killed workstation).
bool processoAttivo(qint64 pid);

} // namespace Riservazioni
