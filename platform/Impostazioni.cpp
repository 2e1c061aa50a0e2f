#include "Impostazioni.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
QString g_cartella;

QString fileImpostazioni() { return Impostazioni::percorso(QStringLiteral("Active/Corvella.ini")); }
} // namespace

namespace Impostazioni {

QString cartellaProgramma() {
    if (!g_cartella.isEmpty())
        return g_cartella;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void impostaCartellaProgramma(const QString& cartella) { g_cartella = QDir(cartella).absolutePath(); }

QString percorso(const QString& relativo) {
    QString r = relativo;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(r))
        return QDir::cleanPath(r);
    return QDir::cleanPath(cartellaProgramma() + QLatin1Char('/') + r);
}

QVariant valore(const QString& chiave, const QVariant& predefinito) {
    QSettings s(fileImpostazioni(), QSettings::IniFormat);
    return s.value(chiave, predefinito);
}

void imposta(const QString& chiave, const QVariant& v) {
    QDir().mkpath(percorso(QStringLiteral("Active")));
    QSettings s(fileImpostazioni(), QSettings::IniFormat);
    s.setValue(chiave, v);
}

QString passwordImpostazioni() {
    return valore(QStringLiteral("Database/PasswordImpostazioni"), QStringLiteral("qx7#tum")).toString();
}
QString passwordSQL() { return valore(QStringLiteral("Database/PasswordSQL"), QStringLiteral("qe9%47!mor")).toString(); }
int portaPostgreSQL() { return valore(QStringLiteral("Database/PortaPostgreSQL"), 5432).toInt(); }
QString indirizzoSegnalazioni() { return valore(QStringLiteral("Segnalazioni/Indirizzo"), QString()).toString(); }
QString indirizzoGuida() {
    return valore(QStringLiteral("Guida/Indirizzo"), QStringLiteral("https://www.quintaris.it/guida/")).toString();
}

} // namespace Impostazioni
