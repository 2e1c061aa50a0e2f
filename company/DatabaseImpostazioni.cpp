/*
 * The workstation's settings database: users with their password hashes, and the company databases
 * registered here with the order they are listed in. Every public function first calls creaSeManca
 * so both tables exist, then works on a connection from apri; a function that writes more than one
 * statement does so inside a Transazione on the same parameters and confirms it at the end.
 * Passwords are kept as libsodium crypto_pwhash strings, and an empty stored value accepts only an
 * empty password. OrderDisplay puts the company chosen last (0) before the others (1) and before
 * the ones registered since (MAX + 1).
 */
#include "DatabaseImpostazioni.h"

#include "Dialetto.h"
#include "Errori.h"
#include "Impostazioni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QByteArray>
#include <QSqlQuery>

#include <sodium.h>

namespace DatabaseImpostazioni {

namespace {

// sodium_init runs only on the first call, through the function-local static; its result is kept,
// so a failed start throws again on every later call instead of retrying.
void inizializzaSodium() {
    static const int esito = sodium_init();
    if (esito < 0)
        throw ErroreApplicazione(-1, QStringLiteral("Impossibile inizializzare la libreria crittografica."));
}

// A NULL column gives a null QString rather than the variant's conversion.
QString testo(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

QSqlDatabase apri() {
    return Connessioni::apri(parametri());
}

} // namespace

ParametriConnessione parametri() {
    ParametriConnessione p;
    p.tipo = ACCESS;
    p.database = QString::fromLatin1(NomeDB);
    p.utente = Impostazioni::passwordImpostazioni();
    p.password = Impostazioni::passwordImpostazioni();
    return p;
}

// Returns at once when both tables exist; otherwise creates the missing ones inside one
// transaction.
void creaSeManca() {
    QSqlDatabase db = apri();
    if (Dialetto::esisteTabella(db, QStringLiteral("Users")) &&
        Dialetto::esisteTabella(db, QStringLiteral("Databases")))
        return;
    // The write lock is taken first, so two programs starting together create it once.
    Transazione t(parametri());
    // Checked again inside the transaction: another program may have created the table between the
    // first check and the write lock.
    if (!Dialetto::esisteTabella(db, QStringLiteral("Users"))) {
        Sql::esegui(db,
                    QStringLiteral("CREATE TABLE Users (UserName TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, "
                                   "UserDescri TEXT COLLATE NOCASE, Password TEXT)"));
        // The first user: its password is set with --imposta-password, empty until then.
        Sql::esegui(
            db, QStringLiteral("INSERT INTO Users (UserName, UserDescri, Password) VALUES (:u, :d, NULL)"),
            {{QStringLiteral("u"), QStringLiteral("admin")},
             {QStringLiteral("d"), QStringLiteral("Amministratore")}});
    }
    // IF NOT EXISTS covers a database that already has Users but still lacks Databases.
    Sql::esegui(db, QStringLiteral("CREATE TABLE IF NOT EXISTS Databases (DataBaseName TEXT COLLATE NOCASE, "
                                   "DBDescrizione TEXT COLLATE NOCASE, Server TEXT COLLATE NOCASE, "
                                   "UID TEXT COLLATE NOCASE, OrderDisplay INTEGER)"));
    t.conferma();
}

QList<Utente> utenti() {
    creaSeManca();
    QList<Utente> u;
    QSqlQuery q =
        Sql::esegui(apri(), QStringLiteral("SELECT UserName, UserDescri FROM Users ORDER BY rowid"));
    while (q.next())
        u.append({testo(q.value(0)), testo(q.value(1))});
    return u;
}

// OrderDisplay stays a QVariant, so a NULL order is kept apart from 0; rowid orders rows with the
// same value.
QList<VoceDatabase> databases() {
    creaSeManca();
    QList<VoceDatabase> d;
    QSqlQuery q =
        Sql::esegui(apri(), QStringLiteral("SELECT DataBaseName, DBDescrizione, Server, UID, OrderDisplay "
                                           "FROM Databases ORDER BY OrderDisplay, rowid"));
    while (q.next())
        d.append({testo(q.value(0)), testo(q.value(1)), testo(q.value(2)), testo(q.value(3)), q.value(4)});
    return d;
}

// Nothing keeps names unique, so the earliest row of the name is the one returned; the NOCASE
// collation makes the match ignore case.
std::optional<VoceDatabase> database(const QString& nome) {
    creaSeManca();
    QSqlQuery q = Sql::esegui(apri(),
                              QStringLiteral("SELECT DataBaseName, DBDescrizione, Server, UID, OrderDisplay "
                                             "FROM Databases WHERE DataBaseName = :n ORDER BY rowid LIMIT 1"),
                              {{QStringLiteral("n"), nome}});
    if (!q.next())
        return std::nullopt;
    return VoceDatabase{testo(q.value(0)), testo(q.value(1)), testo(q.value(2)), testo(q.value(3)), q.value(4)};
}

bool verificaPassword(const QString& utente, const QString& password) {
    creaSeManca();
    QSqlQuery q = Sql::esegui(apri(), QStringLiteral("SELECT Password FROM Users WHERE UserName = :u"),
                              {{QStringLiteral("u"), utente}});
    // An unknown user never verifies.
    if (!q.next())
        return false;
    const QByteArray hash = testo(q.value(0)).toUtf8();
    // A NULL or empty stored password accepts only an empty password.
    if (hash.isEmpty())
        return password.isEmpty();
    inizializzaSodium();
    // A stored value that is not a hash (a clear-text password) never matches.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    QByteArray chiaro = password.toUtf8();
    const bool valida =
        crypto_pwhash_str_verify(hash.constData(), chiaro.constData(), quint64(chiaro.size())) == 0;
    // The clear-text copy is wiped once the check is done, whatever its outcome.
    sodium_memzero(chiaro.data(), size_t(chiaro.size()));
    return valida;
}

void impostaPassword(const QString& utente, const QString& password) {
    // Only the name is trimmed; the password is hashed exactly as given.
    const QString nome = utente.trimmed();
    if (nome.isEmpty())
        throw ErroreApplicazione(5, QStringLiteral("Il nome utente non può essere vuoto."));
    inizializzaSodium();
    QByteArray chiaro = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const int esito =
        crypto_pwhash_str(hash, chiaro.constData(), quint64(chiaro.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(chiaro.data(), size_t(chiaro.size()));
    // crypto_pwhash_str fails when it cannot get the memory MEMLIMIT_INTERACTIVE asks for, hence
    // this message.
    if (esito != 0)
        throw ErroreApplicazione(7, QStringLiteral("Memoria insufficiente per calcolare la password."));
    const QString impronta = QString::fromLatin1(hash);

    creaSeManca();
    QSqlDatabase db = apri();
    Transazione t(parametri());
    QSqlQuery q = Sql::esegui(db, QStringLiteral("UPDATE Users SET Password = :p WHERE UserName = :u"),
                              {{QStringLiteral("u"), nome}, {QStringLiteral("p"), impronta}});
    // No row updated means no such user: it is added, with its name as description. The UPDATE
    // matches the name ignoring case, through NOCASE.
    if (q.numRowsAffected() == 0)
        Sql::esegui(
            db, QStringLiteral("INSERT INTO Users (UserName, UserDescri, Password) VALUES (:u, :d, :p)"),
            {{QStringLiteral("u"), nome}, {QStringLiteral("d"), nome}, {QStringLiteral("p"), impronta}});
    t.conferma();
}

// The row of a company database registered on this workstation. It is listed after every other
// row: the company chosen at the last login stays first (an unmarked row would sort before it).
static void inserisciDatabase(const QSqlDatabase& db, const QString& nome, const QString& descrizione,
                              const QString& server, const QString& uid) {
    // On an empty table the subquery gives 0 + 1 = 1; after segnaDatabaseScelto (rows 0, 1, 1) a
    // new row gets 2.
    Sql::esegui(db,
                QStringLiteral(
                    "INSERT INTO Databases (DataBaseName, DBDescrizione, Server, UID, OrderDisplay) VALUES "
                    "(:n, :d, :s, :u, (SELECT COALESCE(MAX(OrderDisplay), 0) + 1 FROM Databases))"),
                {{QStringLiteral("n"), nome},
                 {QStringLiteral("d"), descrizione},
                 {QStringLiteral("s"), server},
                 {QStringLiteral("u"), uid}});
}

bool registraDatabase(const QString& nome, const QString& descrizione, const QString& server,
                      const QString& uid) {
    creaSeManca();
    QSqlDatabase db = apri();
    Transazione t(parametri());
    QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT 1 FROM Databases WHERE DataBaseName = :n"),
                              {{QStringLiteral("n"), nome}});
    // An existing name leaves its row as it is; the transaction is still confirmed and false tells
    // the caller.
    if (q.next()) {
        q.finish();
        t.conferma();
        return false;
    }
    // The SELECT is finished before the INSERT so its statement no longer holds the table.
    q.finish();
    inserisciDatabase(db, nome, descrizione, server, uid);
    t.conferma();
    return true;
}

std::optional<QString> registraOAggiorna(const QString& nome, const QString& descrizione,
                                         const QString& server, const QString& uid) {
    creaSeManca();
    QSqlDatabase db = apri();
    Transazione t(parametri());
    QSqlQuery q = Sql::esegui(
        db, QStringLiteral("SELECT Server FROM Databases WHERE DataBaseName = :n ORDER BY rowid LIMIT 1"),
        {{QStringLiteral("n"), nome}});
    // A name not yet registered is inserted and nullopt returned; otherwise the earliest row's
    // previous Server is returned.
    if (!q.next()) {
        q.finish();
        inserisciDatabase(db, nome, descrizione, server, uid);
        t.conferma();
        return std::nullopt;
    }
    const QString precedente = testo(q.value(0));
    q.finish();
    const Parametri riga{{QStringLiteral("n"), nome}};
    // Duplicates of the name are removed, keeping the earliest row, so the UPDATE changes a single
    // row.
    Sql::esegui(db,
                QStringLiteral("DELETE FROM Databases WHERE DataBaseName = :n AND rowid <> "
                               "(SELECT MIN(rowid) FROM Databases WHERE DataBaseName = :n)"),
                riga);
    // DataBaseName is rewritten with the spelling given, which may differ in case from the stored
    // one; UID is left as it was.
    Sql::esegui(
        db,
        QStringLiteral("UPDATE Databases SET DataBaseName = :n, DBDescrizione = :d, Server = :s "
                       "WHERE DataBaseName = :n"),
        {{QStringLiteral("n"), nome}, {QStringLiteral("d"), descrizione}, {QStringLiteral("s"), server}});
    t.conferma();
    return precedente;
}

bool rimuoviDatabase(const QString& nome) {
    creaSeManca();
    // Removes only the earliest row of the name, one statement with no transaction; true when a
    // row went.
    QSqlQuery q = Sql::esegui(apri(),
                              QStringLiteral("DELETE FROM Databases WHERE rowid = "
                                             "(SELECT MIN(rowid) FROM Databases WHERE DataBaseName = :n)"),
                              {{QStringLiteral("n"), nome}});
    return q.numRowsAffected() > 0;
}

void segnaDatabaseScelto(const QString& nome) {
    creaSeManca();
    QSqlDatabase db = apri();
    Transazione t(parametri());
    // Every row gets 1, then the chosen one 0 so it sorts first; an unknown name leaves them all
    // at 1.
    Sql::esegui(db, QStringLiteral("UPDATE Databases SET OrderDisplay = 1"));
    Sql::esegui(db, QStringLiteral("UPDATE Databases SET OrderDisplay = 0 WHERE DataBaseName = :n"),
                {{QStringLiteral("n"), nome}});
    t.conferma();
}

} // namespace DatabaseImpostazioni
