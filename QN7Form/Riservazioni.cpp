#include "Riservazioni.h"

#include "Dialetto.h"
#include "QN7Form.h"
#include "Sql.h"
#include "VersioniRecord.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace Riservazioni {

QString host() {
    return QSysInfo::machineHostName();
}

qint64 processo() {
    return QCoreApplication::applicationPid();
}

bool processoAttivo(qint64 pid) {
    if (pid <= 0)
        return false;
    // Signal 0 only asks whether the process exists; EPERM means it exists under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

qlonglong inserisci(const QSqlDatabase& db, const QString& tabella, const QString& colonnaChiave,
                    qlonglong chiave) {
    const QString t = Dialetto::nome(tabella), c = Dialetto::nome(colonnaChiave);
    // The database gives the row its version: the reservation's edit checks that one.
    const auto versione = [&]() -> qlonglong {
        return Dialetto::haColonna(db, tabella, QStringLiteral("Versione"))
                   ? std::max<qlonglong>(0, VersioniRecord::leggi(db, tabella, colonnaChiave, chiave))
                   : 0;
    };
    if (!Dialetto::haColonna(db, tabella, QStringLiteral("RiservataDa"))) {
        Sql::esegui(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (:id)").arg(t, c),
                    {{QStringLiteral("id"), chiave}});
        return versione();
    }
    Sql::esegui(db,
                QStringLiteral("INSERT INTO %1 (%2, RiservataDa, RiservataPid, RiservataIl) "
                               "VALUES (:id, :host, :pid, :il)")
                    .arg(t, c),
                {{QStringLiteral("id"), chiave},
                 {QStringLiteral("host"), host()},
                 {QStringLiteral("pid"), processo()},
                 {QStringLiteral("il"), QDateTime::currentDateTime()}});
    return versione();
}

int pulisci(QN7Form& form, const QString& tabella, const QString& colonnaVuota, bool ancheProprie,
            const QDateTime& primaDi) {
    const QSqlDatabase db = Connessioni::apri(form.parametri());
    QString t = Dialetto::nome(tabella);
    // Reservations are the few rows whose column is NULL. The embedded engine's planner knows only
    // how many rows share a value on average, and for a column of few values (a movement's reason)
    // would read the whole table for them: the column's index is named.
    if (Dialetto::motore(db) == Motore::SQLite) {
        const QString indice = QStringLiteral("ix_%1_%2").arg(tabella, colonnaVuota);
        QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = :n"),
                                  {{QStringLiteral("n"), indice}});
        if (q.next())
            t += QStringLiteral(" INDEXED BY ") + indice;
    }
    if (!Dialetto::haColonna(db, tabella, QStringLiteral("RiservataDa")))
        return form.EseguiQuery(QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL").arg(t, colonnaVuota));
    int rimosse = form.EseguiQuery(
        QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL AND (RiservataDa IS NULL OR RiservataIl IS NULL "
                       "OR RiservataIl < :prima)")
            .arg(t, colonnaVuota),
        {{QStringLiteral("prima"), primaDi}});
    // The processes of this host that hold reservations; those no longer running lose them.
    QList<qint64> processi;
    {
        QSqlQuery q = Sql::esegui(
            db,
            QStringLiteral("SELECT DISTINCT RiservataPid FROM %1 WHERE %2 IS NULL AND RiservataDa = :host")
                .arg(t, colonnaVuota),
            {{QStringLiteral("host"), host()}});
        while (q.next())
            processi << q.value(0).toLongLong();
    }
    for (qint64 pid : std::as_const(processi))
        if ((ancheProprie && pid == processo()) || !processoAttivo(pid))
            rimosse += form.EseguiQuery(
                QStringLiteral(
                    "DELETE FROM %1 WHERE %2 IS NULL AND RiservataDa = :host AND RiservataPid = :pid")
                    .arg(t, colonnaVuota),
                {{QStringLiteral("host"), host()}, {QStringLiteral("pid"), pid}});
    return rimosse;
}

void pulisciAllApertura(QN7Form& form) {
    pulisci(form, QStringLiteral("TAB_Anagrafiche"), QStringLiteral("RagioneSociale"));
    pulisci(form, QStringLiteral("TAB_AbiCab"), QStringLiteral("Descrizione"));
    pulisci(form, QStringLiteral("VEN_Head"), QStringLiteral("IDAnagrafica"));
    pulisci(form, QStringLiteral("ACQ_Head"), QStringLiteral("IDAnagrafica"));
    pulisci(form, QStringLiteral("MAG_Head"), QStringLiteral("CodCausale"));
    pulisci(form, QStringLiteral("PrimaNota_Head"), QStringLiteral("DataDocumento"));
}

} // namespace Riservazioni
