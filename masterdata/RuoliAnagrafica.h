#pragma once

#include "Anagrafiche.h"

#include <QString>
#include <QVariant>

class QN7Form;

// The role rules of a party (TAB_Anagrafiche with its role flags and role rows), each one
// transaction on the form's connection.
namespace RuoliAnagrafica {

// True when the party has the role's row (customers, suppliers, agents) or, for carriers,
// which have none, its flag.
bool haRuolo(QN7Form& form, Anagrafiche::Ruolo ruolo, const QVariant& id);

// Removes a role from a party: its role row and the rows that belong to the role (customers:
// bank accounts and shipping addresses; suppliers: bank accounts). The party row goes too
// unless the party holds another role, in which case only the role's flag is cleared, so a
// later party given the same key never inherits them.
void eliminaRuolo(QN7Form& form, Anagrafiche::Ruolo ruolo, const QVariant& id);

// Gives a party the customer or supplier role: a role row holding only the key and the
// account, and the flag. False, and nothing written, when the party already has the role.
bool aggiungiRuolo(QN7Form& form, Anagrafiche::Ruolo ruolo, const QVariant& id, const QString& conto);

} // namespace RuoliAnagrafica
