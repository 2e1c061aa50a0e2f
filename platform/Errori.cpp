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

bool ErroreDatabase::codiceSQLite() const {
    bool numero = false;
    m_codice.toInt(&numero);
    return numero && m_codice.size() < 5;
}

bool ErroreDatabase::discoPieno() const {
    if (m_codice == QLatin1String("53100"))
        return true;
    // SQLite: result code 13, or an extended code built on it (the low byte).
    return codiceSQLite() && (m_codice.toInt() & 0xff) == 13;
}

bool ErroreDatabase::bloccoNonOttenuto() const {
    if (codiceSQLite()) {
        const int codice = m_codice.toInt() & 0xff;
        return codice == 5 || codice == 6;
    }
    return m_codice == QLatin1String("55P03") || m_codice == QLatin1String("40P01");
}
