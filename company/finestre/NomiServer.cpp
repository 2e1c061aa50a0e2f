/*
 * Trims and upper-cases a server name, appending the fixed instance suffix when no backslash
 * appears; empty yields the local server.
 */
#include "NomiServer.h"

namespace NomiServer {

QString normalizza(const QString& nome) {
    QString n = nome.trimmed().toUpper();
    if (n.isEmpty())
        return QStringLiteral("(local)\\QUINTARIS");
    if (!n.contains(QLatin1Char('\\')))
        n += QStringLiteral("\\QUINTARIS");
    return n;
}

} // namespace NomiServer
