#pragma once

#include <QString>
#include <QVariant>

// The program folder and the settings file Active/Corvella.ini beside the program.
// Values that the original program had built in (the settings database credential,
// the company SQL password) live here with their original values as defaults.
namespace Impostazioni {

// Folder holding Active/, Data/, Rpt/ and the schema scripts; the executable's folder
// unless a caller (a test, the command line) chose another.
QString cartellaProgramma();
void impostaCartellaProgramma(const QString& cartella);

// Absolute path of a path relative to the program folder.
QString percorso(const QString& relativo);

// Absolute path of the settings file, Active/Corvella.ini in the program folder.
QString fileImpostazioni();

QVariant valore(const QString& chiave, const QVariant& predefinito = {});
void imposta(const QString& chiave, const QVariant& valore);

// Files the program creates are readable by their owner and group only: databases, backups and
// folders (0640, folders 0750); the settings file, which holds credentials, by its owner only
// (0600). Workstations sharing the program folder share it through that group.
void proteggiFile(const QString& file);
void proteggiCartella(const QString& cartella);
// mkpath, then proteggiCartella on the folder.
void creaCartella(const QString& cartella);

QString passwordImpostazioni();   // credential of the settings database
QString passwordSQL();            // password of the company SQL login
QString passwordSQLPredefinita(); // the built-in value, used while the key is not set
int portaPostgreSQL();            // port of the PostgreSQL servers
QString indirizzoSegnalazioni();  // error report address; empty = no report is sent
QString indirizzoGuida();         // help site address, up to the page names

} // namespace Impostazioni
