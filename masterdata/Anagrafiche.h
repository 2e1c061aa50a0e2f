#pragma once

#include <QString>

// Party roles: the flag columns of TAB_Anagrafiche and the role tables that go with them.
namespace Anagrafiche {

enum class Ruolo { Cliente, Fornitore, Vettore, Agente };

// The flag column of a role ("Cliente", "Fornitore", "Vettore", "Agente").
QString colonnaRuolo(Ruolo r);
// The role's own table (TAB_AnagClienti, TAB_AnagFornitori, TAB_AnagAgenti); empty for carriers,
// which have none.
QString tabellaRuolo(Ruolo r);
// The condition on a row of TAB_Anagrafiche that the party holds the role: its role row, or for
// carriers the flag (fixed names only).
QString condizioneRuolo(Ruolo r);

} // namespace Anagrafiche
