/*
 * Maps each party role to its flag column in TAB_Anagrafiche and to its own role table, and builds
 * from these the SQL condition that a party holds the role.
 */
#include "Anagrafiche.h"

namespace Anagrafiche {

QString colonnaRuolo(Ruolo r) {
    switch (r) {
    case Ruolo::Cliente:
        return QStringLiteral("Cliente");
    case Ruolo::Fornitore:
        return QStringLiteral("Fornitore");
    case Ruolo::Vettore:
        return QStringLiteral("Vettore");
    case Ruolo::Agente:
        return QStringLiteral("Agente");
    }
    // Reached only by a value outside the enum, which gives an empty name.
    return {};
}

QString tabellaRuolo(Ruolo r) {
    switch (r) {
    case Ruolo::Cliente:
        return QStringLiteral("TAB_AnagClienti");
    case Ruolo::Fornitore:
        return QStringLiteral("TAB_AnagFornitori");
    case Ruolo::Agente:
        return QStringLiteral("TAB_AnagAgenti");
    case Ruolo::Vettore:
        return {};
    }
    return {};
}

QString condizioneRuolo(Ruolo r) {
    const QString tabella = tabellaRuolo(r);
    if (tabella.isEmpty())
        return QStringLiteral("TAB_Anagrafiche.%1 = 1").arg(colonnaRuolo(r));
    // Both %1 take the table name. Cliente, for example, gives EXISTS (SELECT 1 FROM
    // TAB_AnagClienti WHERE TAB_AnagClienti.IDAnagrafica = TAB_Anagrafiche.IDAnagrafica).
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %1.IDAnagrafica = TAB_Anagrafiche.IDAnagrafica)")
        .arg(tabella);
}

} // namespace Anagrafiche
