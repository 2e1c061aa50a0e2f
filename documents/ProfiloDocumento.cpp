/*
 * Joins the layout folder and file below Rpt\Fincati; an empty file leaves a trailing backslash.
 */
#include "ProfiloDocumento.h"

QString ProfiloDocumento::percorsoLayout(const QString& file) const {
    return QStringLiteral("\\Rpt\\Fincati\\") + cartellaLayout + QStringLiteral("\\") + file;
}
