/*
 * Defines the warehouse window on the shared code-table base: its table, key, extra Predefinito
 * column, code length 4, duplicate-code message, and the two document columns whose references
 * block a delete. The constructor adds the default checkbox bound to Predefinito. The delete check
 * adds a second refusal, for the default warehouse, on top of the base's reference check.
 */
#include "Depositi.h"

#include "QN7Form.h"

namespace {

const FinestraCodici::Definizione Def{
    .finestra = QStringLiteral("Depositi"),
    .caption = QStringLiteral("Depositi"),
    .titolo = QStringLiteral("Depositi"),
    .tabella = QStringLiteral("MAG_Depositi"),
    .chiave = QStringLiteral("CodDep"),
    .altreColonne = QStringLiteral(",Predefinito"),
    .etichettaCodice = QStringLiteral("Codice"),
    .lunghezzaCodice = 4,
    .motivoDuplicato = QStringLiteral("Il codice per il Deposito inserito esiste già."),
    .riferimenti = {QStringLiteral("VEN_Head.CodDep"), QStringLiteral("ACQ_Head.CodDep")},
    .intestazioneRifiuto = QStringLiteral("Non è possibile eliminare il Deposito:"),
    .testoRifiuto = QStringLiteral("Risulta essere utilizzato nel ciclo attivo o passivo"),
    .guida = FinestraTabella::Guida::Si,
};

} // namespace

Depositi::Depositi(QN7Form& form, QWidget* parent) : FinestraCodici(form, Def, parent) {
    Check1 = spunta(QStringLiteral("Check1"), QStringLiteral("Predefinito"), QStringLiteral("Predefinito"));
}

// The base check runs first, so its refusal is recorded before this one. A default warehouse
// returns false whatever the base found; otherwise the base result stands.
bool Depositi::CheckBeforeDELETE() {
    // Both refusals are told when both apply.
    const bool libero = FinestraCodici::CheckBeforeDELETE();
    // A missing row gives an invalid value and a NULL column a null one. Both count as not
    // default, so only a stored non-zero mark refuses the delete.
    const QVariant predefinito =
        form().GetValore(QStringLiteral("SELECT Predefinito FROM MAG_Depositi WHERE CodDep = :ID"),
                         QStringLiteral("Predefinito"), {{QStringLiteral("ID"), ID}});
    if (predefinito.isValid() && !predefinito.isNull() && predefinito.toInt() != 0) {
        rifiuta(QStringLiteral("Non è possibile eliminare il Deposito:"),
                QStringLiteral("Non è possibile eliminare un deposito predefinito.\r\nE' consigliabile avere "
                               "sempre un deposito predefinito per la corretta registrazione dei valori di "
                               "magazzino."));
        return false;
    }
    return libero;
}
