#pragma once

#include "Connessioni.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The settings database Active/Settings.db (SQLite, reached as kind ACCESS with the name
// "Active/Settings.mdb"): the application users (Users) and the company databases of this
// installation (Databases). Passwords are stored only as libsodium hashes.
namespace DatabaseImpostazioni {

// Name the windows give the settings database.
inline constexpr const char* NomeDB = "Active/Settings.mdb";

// The connection fields of the settings database (kind ACCESS, fixed credential from the
// settings file).
ParametriConnessione parametri();

// Creates the tables when missing; a newly created database holds one user "admin" with no
// password. Every function below calls it first.
void creaSeManca();

struct Utente {
    QString nome;        // UserName
    QString descrizione; // UserDescri (NULL as "")
};

struct VoceDatabase {
    QString nome;        // DataBaseName
    QString descrizione; // DBDescrizione
    QString server;      // Server
    QString uid;         // UID
    QVariant ordine;     // OrderDisplay (0 for the company chosen at the last login)
};

// Users in the table's order.
QList<Utente> utenti();
// Company databases ordered by OrderDisplay (unmarked rows first), then in the table's order.
QList<VoceDatabase> databases();

// The first row (in the table's order) of a company database name, in any case; nothing when the
// name is not listed.
std::optional<VoceDatabase> database(const QString& nome);

// True when the typed password matches the user's stored hash; a user whose stored password
// is NULL or empty logs in with an empty password only. An unknown user never matches.
bool verificaPassword(const QString& utente, const QString& password);

// Stores the hash of the password, creating the user when missing. Throws
// ErroreApplicazione on an empty user name or when hashing fails.
void impostaPassword(const QString& utente, const QString& password);

// Adds a row for a company database unless one with that name (in any case) is already
// listed; its OrderDisplay is one more than the highest, so it is listed after every other row and
// the login keeps preselecting the company chosen last. Returns true when a row was added.
bool registraDatabase(const QString& nome, const QString& descrizione, const QString& server,
                      const QString& uid);

// Registers a company database as registraDatabase does; when the name (in any case) is already
// listed, points that row at `server` with this name and description instead, keeping its UID and
// OrderDisplay, and removes any other row of the name: one row per name. Returns the server the row
// had, or nothing when a row was added. One transaction.
std::optional<QString> registraOAggiorna(const QString& nome, const QString& descrizione,
                                         const QString& server, const QString& uid);

// Removes the first row (in the table's order) of a company database; true when one was removed.
bool rimuoviDatabase(const QString& nome);

// Marks the database chosen at login: OrderDisplay 0 for it, 1 for every other row.
void segnaDatabaseScelto(const QString& nome);

} // namespace DatabaseImpostazioni
