/*
 * Helpers shared by the document postings. Each one builds its SQL text from fixed table and
 * column names, binds every value under a generated placeholder, and runs it on the connection
 * returned for the form's parameters. conNuoveChiavi wraps the caller's writes in a named
 * savepoint, so a duplicate-key failure can be undone and retried after the key counter is
 * realigned without ending the surrounding transaction. eliminaRegistrazione deletes a posting's
 * rows before its head. restituisciNumero steps a numbering series back by one, but only while the
 * series still holds the number being returned.
 */
#include "RegistrazioniComuni.h"

#include "ContatoriChiavi.h"
#include "Dialetto.h"
#include "Errori.h"
#include "QN7Form.h"
#include "Sql.h"
#include "Transazione.h"

#include <QSqlQuery>

namespace RegistrazioniComuni {

QSqlDatabase connessione(QN7Form& form) {
    return Connessioni::apri(form.parametri());
}

void inserisci(const QSqlDatabase& db, const QString& tabella, const Colonne& colonne) {
    // Placeholders are numbered by position, so no two columns share a bound name: three columns
    // give "(a, b, c) VALUES (:v0, :v1, :v2)".
    QStringList nomi, segnaposto;
    Parametri p;
    for (int i = 0; i < colonne.size(); ++i) {
        const QString chiave = QStringLiteral("v%1").arg(i);
        nomi << colonne[i].first;
        segnaposto << QLatin1Char(':') + chiave;
        p.insert(chiave, colonne[i].second);
    }
    Sql::esegui(db,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(tabella, nomi.join(QStringLiteral(", ")), segnaposto.join(QStringLiteral(", "))),
                p);
}

int aggiorna(const QSqlDatabase& db, const QString& tabella, const Colonne& colonne,
             const QString& condizione, const Parametri& parametriCondizione) {
    QStringList assegna;
    // The condition's parameters are copied first and the column values are added under v0, v1, …;
    // a condition parameter named like v0 would be overwritten, so conditions use other names, as
    // "voce" does in the journal entry.
    Parametri p = parametriCondizione;
    for (int i = 0; i < colonne.size(); ++i) {
        const QString chiave = QStringLiteral("v%1").arg(i);
        assegna << colonne[i].first + QStringLiteral(" = :") + chiave;
        p.insert(chiave, colonne[i].second);
    }
    QSqlQuery q = Sql::esegui(db,
                              QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                  .arg(tabella, assegna.join(QStringLiteral(", ")), condizione),
                              p);
    // The number of rows the UPDATE touched, as the driver reports it.
    return q.numRowsAffected();
}

QVariant testo(const QString& s) {
    return QVariant(s.isNull() ? QStringLiteral("") : s);
}

QVariant data(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

double numero(const QVariant& v) {
    // Both an invalid variant, which is what an absent row gives, and a NULL read as 0.
    return (!v.isValid() || v.isNull()) ? 0.0 : v.toDouble();
}

void conNuoveChiavi(const QSqlDatabase& db, const QString& tabella, const QString& colonna, int quante,
                    const std::function<void(const QList<qlonglong>&)>& scrivi) {
    // Rolls back to the savepoint and then releases it, so the next attempt can set it again.
    // Failures of this clean-up are swallowed, so the error that is rethrown is the original one.
    auto indietro = [&db] {
        try {
            Sql::esegui(db, QStringLiteral("ROLLBACK TO SAVEPOINT qg_nuove_chiavi"));
            Sql::esegui(db, QStringLiteral("RELEASE SAVEPOINT qg_nuove_chiavi"));
        } catch (...) {
        }
    };
    for (int tentativo = 1;; ++tentativo) {
        // Set before the keys are taken, so a rollback to it also undoes everything this attempt
        // wrote on the connection.
        Sql::esegui(db, QStringLiteral("SAVEPOINT qg_nuove_chiavi"));
        try {
            scrivi(ContatoriChiavi::prendi(db, tabella, colonna, quante));
            Sql::esegui(db, QStringLiteral("RELEASE SAVEPOINT qg_nuove_chiavi"));
            return;
        } catch (const ErroreDatabase& e) {
            indietro();
            // Only a key violation is retried, and only for up to five attempts: a fifth
            // violation, or any other database error, leaves with the savepoint already undone.
            if (!e.violazioneChiave() || tentativo >= 5)
                throw;
            // A key stored by other means (older data): the counter moves past the highest key.
            ContatoriChiavi::allinea(db, tabella, colonna);
        } catch (...) {
            // Any other exception, for example one thrown by scrivi, also undoes the attempt
            // before it propagates.
            indietro();
            throw;
        }
    }
}

qlonglong conNuovaChiave(const QSqlDatabase& db, const QString& tabella, const QString& colonna,
                         const std::function<void(qlonglong)>& scrivi) {
    // Captured from the callback, so the caller gets back the very key that scrivi used.
    qlonglong chiave = 0;
    conNuoveChiavi(db, tabella, colonna, 1, [&](const QList<qlonglong>& chiavi) {
        chiave = chiavi.first();
        scrivi(chiave);
    });
    return chiave;
}

void eliminaRegistrazione(QN7Form& form, int idDoc, const QString& causale, const QString& tabellaTesta,
                          const QString& tabellaRighe, const QString& chiave) {
    // Without a reason there is no transaction and nothing is deleted.
    if (causale.isEmpty())
        return;
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    const Parametri p{{QStringLiteral("id"), idDoc}, {QStringLiteral("c"), causale}};
    // Rows are deleted first, while their heads still exist for the sub-select to find them; %3
    // appears twice, because the key column is both the filter and the selected column.
    Sql::esegui(
        db,
        QStringLiteral("DELETE FROM %1 WHERE %3 IN (SELECT %3 FROM %2 WHERE IDDoc = :id AND CodCausale = :c)")
            .arg(tabellaRighe, tabellaTesta, chiave),
        p);
    // Uses the same id and reason parameters as the row deletion, so both statements match one
    // head set.
    Sql::esegui(db, QStringLiteral("DELETE FROM %1 WHERE IDDoc = :id AND CodCausale = :c").arg(tabellaTesta),
                p);
    t.conferma();
}

void restituisciNumero(const QSqlDatabase& db, const QString& serie, const QDate& data, const QString& numero) {
    bool numerico = false;
    // Surrounding spaces are ignored: " 12 " gives 12, while "A12" or an invalid date leaves the
    // counter untouched.
    const int n = numero.trimmed().toInt(&numerico);
    if (!numerico || !data.isValid())
        return;
    const QString col = Dialetto::nome(QN7Form::colonnaSerie(serie));
    // A conditional step back: a counter at 12 given number 12 becomes 11, while a counter at 13
    // given number 12 is not touched. The counter column comes from the series through
    // colonnaSerie and then Dialetto::nome.
    Sql::esegui(db, QStringLiteral("UPDATE TAB_Numerazioni SET %1 = %1 - 1 WHERE Anno = :anno AND %1 = :numero").arg(col),
                {{QStringLiteral("anno"), data.year()}, {QStringLiteral("numero"), n}});
}

} // namespace RegistrazioniComuni
