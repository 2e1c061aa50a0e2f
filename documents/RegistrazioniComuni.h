#pragma once

#include "Connessioni.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>

class QN7Form;

// What the document save and its postings share: the form's pooled connection (so every
// statement joins the open transaction), statements built from fixed column lists with bound
// values, and new keys taken inside the transaction.
namespace RegistrazioniComuni {

using Colonne = QList<std::pair<QString, QVariant>>;

QSqlDatabase connessione(QN7Form& form);

// "INSERT INTO t (a, b) VALUES (:v0, :v1)" with the values bound; names are fixed fragments.
void inserisci(const QSqlDatabase& db, const QString& tabella, const Colonne& colonne);
// "UPDATE t SET a = :v0, b = :v1 WHERE <condizione>" with the condition's own bound values.
int aggiorna(const QSqlDatabase& db, const QString& tabella, const Colonne& colonne,
             const QString& condizione, const Parametri& parametriCondizione);

// A text as a bound value: always text, "" for an empty one (a null QString would bind NULL).
QVariant testo(const QString& s);
// A date as a bound value: NULL when invalid.
QVariant data(const QDate& d);
// A number read from the database: NULL and no row read as 0.
double numero(const QVariant& v);

// Runs `scrivi` with `quante` new keys of `colonna` (ascending, from the table's key counter,
// so never a key handed out before). A key found taken by rows written with their own keys
// rolls back only this step (a savepoint), moves the counter past them and tries again, so the
// caller's transaction goes on.
void conNuoveChiavi(const QSqlDatabase& db, const QString& tabella, const QString& colonna, int quante,
                    const std::function<void(const QList<qlonglong>& chiavi)>& scrivi);
// The same for one key, which it returns.
qlonglong conNuovaChiave(const QSqlDatabase& db, const QString& tabella, const QString& colonna,
                         const std::function<void(qlonglong chiave)>& scrivi);

// Gives a deleted record's number back to the series `serie` of the year of `data`: the
// counter goes back by one only while it still equals that number, so an older number leaves
// it alone. Nothing for a number that is not numeric or a date that is not valid.
void restituisciNumero(const QSqlDatabase& db, const QString& serie, const QDate& data, const QString& numero);

// Removes the posting of one document with one reason: its rows (in `tabellaRighe`, joined by
// `chiave`) and its head (`tabellaTesta`, which holds IDDoc and CodCausale). Nothing without
// a reason. Table and column names are fixed fragments given by the callers.
void eliminaRegistrazione(QN7Form& form, int idDoc, const QString& causale, const QString& tabellaTesta,
                          const QString& tabellaRighe, const QString& chiave);

} // namespace RegistrazioniComuni
