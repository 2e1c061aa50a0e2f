#include "Errori.h"

bool ErroreDatabase::violazioneChiave() const {
    // PostgreSQL: SQLSTATE 23505; SQLite: SQLITE_CONSTRAINT_PRIMARYKEY (1555) or _UNIQUE (2067),
    // or the plain constraint code 19 with the engine's "UNIQUE constraint" text.
    if (m_codice == QLatin1String("23505") || m_codice == QLatin1String("1555") ||
        m_codice == QLatin1String("2067"))
        return true;
    return testo().contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive) ||
           testo().contains(QLatin1String("duplicate key"), Qt::CaseInsensitive);
}

bool ErroreDatabase::discoPieno() const {
    if (m_codice == QLatin1String("53100"))
        return true;
    // SQLite: result code 13, or an extended code built on it (the low byte); a SQLSTATE has five
    // characters, a SQLite code fewer.
    bool numero = false;
    const int n = m_codice.toInt(&numero);
    return numero && m_codice.size() < 5 && (n & 0xff) == 13;
}
