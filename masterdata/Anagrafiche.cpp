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

} // namespace Anagrafiche
