/*
 * Implements the selection helpers: a settable "today" for default dates, month shifts that keep
 * the day, quoting of texts and dates for formulas, and a builder that joins conditions with AND.
 */
#include "SelezioneStampa.h"

namespace SelezioneStampa {

namespace {
// Default-constructed and therefore invalid, so oggi reads the clock until impostaOggi stores a
// valid date.
QDate g_oggi;
}

QDate oggi() {
    return g_oggi.isValid() ? g_oggi : QDate::currentDate();
}

void impostaOggi(const QDate& data) {
    g_oggi = data;
}

QDate giornoNelMese(const QDate& data, int mese) {
    if (mese < 1 || mese > 12)
        return data;
    // For example, 31 January moved to month 2 is an invalid 31 February, so the original date
    // comes back.
    const QDate d(data.year(), mese, data.day());
    return d.isValid() ? d : data;
}

QString testo(const QString& valore) {
    QString v = valore;
    return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString data(const QDate& d) {
    return QLatin1Char('#') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
}

QString dataTesto(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

Formula& Formula::operator<<(const QString& condizione) {
    if (!m_testo.isEmpty())
        m_testo += QLatin1String(" AND ");
    m_testo += condizione;
    return *this;
}

} // namespace SelezioneStampa
