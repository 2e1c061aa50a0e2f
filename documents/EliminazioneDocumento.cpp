#include "EliminazioneDocumento.h"

#include "Errori.h"
#include "PianoScadenze.h"
#include "QN7Form.h"
#include "QuantitaEvase.h"
#include "RegistrazioneMagazzino.h"
#include "RegistrazionePrimaNota.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QSqlQuery>

using namespace RegistrazioniComuni;

namespace EliminazioneDocumento {

Rifiuto rateChiuse() {
    return {QStringLiteral("Non è possibile eliminare il documento:"),
            QStringLiteral(
                "Il documento presenta rate chiuse.\nE' possibile utilizzare lo scadenziario attivo per "
                "riaprire le rate.")};
}

Rifiuto documentoCollegato() {
    return {QStringLiteral("Non è possibile eliminare la Fattura:"),
            QStringLiteral("Esiste una Nota Credito collegata al documento corrente")};
}

bool haRateSaldate(QN7Form& form, int idDoc, int tipoAnagrafica) {
    return tipoAnagrafica != 0 && PianoScadenze::importoSaldato(form, idDoc, tipoAnagrafica) != 0;
}

bool haDocumentiCollegati(QN7Form& form, int idDoc, FamigliaDocumento f) {
    // "LinkDocHead > 0" says what the key implies, for the plan PostgreSQL makes without the value
    // once the kept statement has run a few times: most rows hold 0 (typed, not imported), so an
    // equality with an unknown value looks like matching nearly every row and the plan reads the
    // whole table. The range on the index's first column tells it that few rows qualify.
    QSqlQuery q =
        Sql::esegui(connessione(form),
                    QStringLiteral("SELECT 1 FROM %1 WHERE LinkDocHead = :id AND LinkDocHead > 0 LIMIT 1")
                        .arg(tabelle(f).righe),
                    {{QStringLiteral("id"), idDoc}});
    return q.next();
}

std::optional<Rifiuto> verifica(QN7Form& form, int idDoc, const RegoleRegistrazione& regole) {
    if (haRateSaldate(form, idDoc, regole.tipoAnagraficaScadenze))
        return rateChiuse();
    if (haDocumentiCollegati(form, idDoc, regole.famiglia))
        return documentoCollegato();
    return std::nullopt;
}

void elimina(QN7Form& form, int idDoc, const RegoleRegistrazione& regole) {
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    if (const auto rifiuto = verifica(form, idDoc, regole))
        throw ErroreApplicazione(-1, rifiuto->intestazione + QLatin1Char(' ') + rifiuto->testo);

    const TabelleDocumento tab = tabelle(regole.famiglia);
    // Its own head first, as every save of it takes it, then the heads and rows of its sources: a
    // save of this document at the same moment never waits on this delete in a circle.
    Sql::esegui(db, QStringLiteral("UPDATE %1 SET Versione = Versione + 1 WHERE IDDoc = :id").arg(tab.testa),
                {{QStringLiteral("id"), idDoc}});
    QuantitaEvase::restituisci(form, idDoc, regole.famiglia);

    // The number goes back only when it is still its year's last.
    const Parametri id{{QStringLiteral("id"), idDoc}};
    {
        QSqlQuery q = Sql::esegui(
            db,
            QStringLiteral("SELECT NumeroDocumento, DataDocumento FROM %1 WHERE IDDoc = :id").arg(tab.testa),
            id);
        if (q.next() && !regole.serieNumerazione.isEmpty()) {
            const QString numero = q.value(0).toString();
            const QDate data = q.value(1).toDate();
            q.finish();
            restituisciNumero(db, regole.serieNumerazione, data, numero);
        }
    }

    for (const QString& tabella : {tab.testa, tab.piede, tab.righe})
        Sql::esegui(db, QStringLiteral("DELETE FROM %1 WHERE IDDoc = :id").arg(tabella), id);
    if (regole.tipoAnagraficaScadenze != 0)
        Sql::esegui(db, QStringLiteral("DELETE FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = :tipo"),
                    {{QStringLiteral("id"), idDoc}, {QStringLiteral("tipo"), regole.tipoAnagraficaScadenze}});
    // Long texts only a sales document has: a purchase key names another document's notes.
    if (tab.note)
        Sql::esegui(db, QStringLiteral("DELETE FROM Note WHERE IDDoc = :id AND TipoTab = 1"), id);
    RegistrazioneMagazzino::elimina(form, idDoc, regole);
    RegistrazionePrimaNota::elimina(form, idDoc, regole.causalePrimaNota);
    t.conferma();
}

} // namespace EliminazioneDocumento
