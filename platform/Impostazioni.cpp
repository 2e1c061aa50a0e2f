/*
 * Resolves paths against a program folder (the one set explicitly, else the executable's folder,
 * else the current directory) and keeps settings in Active/Corvella.ini there through QSettings in
 * INI format. Each read or write opens the file anew, so no settings object outlives a call. A
 * write creates the Active folder, flushes, then narrows the file's permissions.
 */
#include "Impostazioni.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// Empty until impostaCartellaProgramma is called; while empty, cartellaProgramma falls back to the
// application or current folder.
QString g_cartella;
} // namespace

namespace Impostazioni {

QString cartellaProgramma() {
    if (!g_cartella.isEmpty())
        return g_cartella;
    // Without a QCoreApplication the executable's folder is not asked for, so code run before the
    // application exists gets the current directory.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void impostaCartellaProgramma(const QString& cartella) {
    g_cartella = QDir(cartella).absolutePath();
}

QString percorso(const QString& relativo) {
    QString r = relativo;
    // Backslashes become slashes first, so "Rpt\a.rpt" resolves to "<folder>/Rpt/a.rpt".
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(r))
        return QDir::cleanPath(r);
    return QDir::cleanPath(cartellaProgramma() + QLatin1Char('/') + r);
}

QString fileImpostazioni() {
    return percorso(QStringLiteral("Active/Corvella.ini"));
}

QVariant valore(const QString& chiave, const QVariant& predefinito) {
    QSettings s(fileImpostazioni(), QSettings::IniFormat);
    return s.value(chiave, predefinito);
}

void imposta(const QString& chiave, const QVariant& v) {
    creaCartella(percorso(QStringLiteral("Active")));
    {
        QSettings s(fileImpostazioni(), QSettings::IniFormat);
        s.setValue(chiave, v);
        s.sync();
    }
    proteggiFile(fileImpostazioni());
}

void proteggiFile(const QString& file) {
    if (!QFileInfo::exists(file))
        return;
    // Only a file named Corvella.ini gets 0600; any other file gets 0640.
    const bool soloProprietario = QFileInfo(file).fileName() == QLatin1String("Corvella.ini");
    QFile::setPermissions(file, soloProprietario ? (QFile::ReadOwner | QFile::WriteOwner)
                                                 : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
}

void proteggiCartella(const QString& cartella) {
    if (QFileInfo(cartella).isDir())
        QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup);
}

void creaCartella(const QString& cartella) {
    // Checked before mkpath, so a folder that already existed keeps its permissions.
    const bool nuova = !QFileInfo::exists(cartella);
    QDir().mkpath(cartella);
    if (nuova)
        proteggiCartella(cartella);
}

QString passwordImpostazioni() {
    return valore(QStringLiteral("Database/PasswordImpostazioni"), QStringLiteral("qx7#tum")).toString();
}
QString passwordSQL() {
    return valore(QStringLiteral("Database/PasswordSQL"), passwordSQLPredefinita()).toString();
}
QString passwordSQLPredefinita() {
    return QStringLiteral("qe9%47!mor");
}
int portaPostgreSQL() {
    return valore(QStringLiteral("Database/PortaPostgreSQL"), 5432).toInt();
}
QString indirizzoSegnalazioni() {
    return valore(QStringLiteral("Segnalazioni/Indirizzo"), QString()).toString();
}
QString indirizzoGuida() {
    return valore(QStringLiteral("Guida/Indirizzo"), QStringLiteral("https://www.quintaris.it/guida/"))
        .toString();
}

} // namespace Impostazioni
