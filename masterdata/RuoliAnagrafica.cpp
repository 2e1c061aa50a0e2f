/*
 * Reads and changes the roles of a party with SQL run through the form, each change inside a
 * Transazione on the form's connection that is confirmed only at its end. haRuolo asks
 * TAB_Anagrafiche for the party under the role's condition. eliminaRuolo deletes the role row and
 * the role's dependent rows, then uses haRuolo on the other roles to choose between clearing one
 * flag and deleting the party row. aggiungiRuolo checks haRuolo before inserting the role row and
 * setting the flag. Table, flag column and condition names all come from Anagrafiche.
 */
#include "RuoliAnagrafica.h"

#include "QN7Form.h"
#include "Transazione.h"

namespace RuoliAnagrafica {

namespace {

using Anagrafiche::Ruolo;

// Every role, walked by eliminaRuolo to look for one the party still holds.
const Ruolo TuttiIRuoli[] = {Ruolo::Cliente, Ruolo::Fornitore, Ruolo::Vettore, Ruolo::Agente};

// Rows that belong to a role besides its role row.
QStringList tabelleDelRuolo(Ruolo r) {
    switch (r) {
    case Ruolo::Cliente:
        return {QStringLiteral("TAB_BancheClienti"), QStringLiteral("TAB_AnagIndirizzi")};
    case Ruolo::Fornitore:
        return {QStringLiteral("TAB_BancheFornitori")};
    // Carriers and agents own no dependent rows, so they get an empty list.
    case Ruolo::Vettore:
    case Ruolo::Agente:
        break;
    }
    return {};
}

Parametri parametriID(const QVariant& id) {
    return {{QStringLiteral("ID"), id}};
}

} // namespace

bool haRuolo(QN7Form& form, Ruolo ruolo, const QVariant& id) {
    // The condition names only the fixed role list, never input.
    return !form.GetTesto(QStringLiteral("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID AND %1")
                              .arg(Anagrafiche::condizioneRuolo(ruolo)),
                          QStringLiteral("IDAnagrafica"), parametriID(id))
                .isEmpty();
}

void eliminaRuolo(QN7Form& form, Ruolo ruolo, const QVariant& id) {
    const Parametri p = parametriID(id);
    // Nothing is confirmed unless the run reaches t.conferma().
    Transazione t(form.parametri());
    const QString tabella = Anagrafiche::tabellaRuolo(ruolo);
    // An empty role table name skips the role-row delete.
    if (!tabella.isEmpty())
        form.EseguiQuery(QStringLiteral("DELETE FROM %1 WHERE IDAnagrafica = :ID").arg(tabella), p);
    for (const QString& righe : tabelleDelRuolo(ruolo))
        form.EseguiQuery(QStringLiteral("DELETE FROM %1 WHERE IDAnagrafica = :ID").arg(righe), p);
    bool altroRuolo = false;
    // The check runs after the deletes, on the same connection, so it sees the other roles as they
    // stand in this transaction.
    for (Ruolo r : TuttiIRuoli)
        if (r != ruolo && haRuolo(form, r, id))
            altroRuolo = true;
    if (altroRuolo)
        form.EseguiQuery(QStringLiteral("UPDATE TAB_Anagrafiche SET %1 = 0 WHERE IDAnagrafica = :ID")
                             .arg(Anagrafiche::colonnaRuolo(ruolo)),
                         p);
    else
        form.EseguiQuery(QStringLiteral("DELETE FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID"), p);
    t.conferma();
}

bool aggiungiRuolo(QN7Form& form, Ruolo ruolo, const QVariant& id, const QString& conto) {
    const Parametri p = parametriID(id);
    Transazione t(form.parametri());
    // An existing role confirms the empty transaction and writes nothing.
    if (haRuolo(form, ruolo, id)) {
        t.conferma();
        return false;
    }
    form.EseguiQuery(QStringLiteral("INSERT INTO %1 (IDAnagrafica, CodConto) VALUES (:ID, :conto)")
                         .arg(Anagrafiche::tabellaRuolo(ruolo)),
                     {{QStringLiteral("ID"), id}, {QStringLiteral("conto"), conto}});
    form.EseguiQuery(QStringLiteral("UPDATE TAB_Anagrafiche SET %1 = 1 WHERE IDAnagrafica = :ID")
                         .arg(Anagrafiche::colonnaRuolo(ruolo)),
                     p);
    t.conferma();
    return true;
}

} // namespace RuoliAnagrafica
