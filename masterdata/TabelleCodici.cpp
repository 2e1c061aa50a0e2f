/*
 * Defines two code windows as data only: each Definizione fixes the table, key column, code
 * length, duplicate message, referencing columns and refusal texts, and each constructor passes it
 * unchanged to FinestraCodici.
 */
#include "TabelleCodici.h"

namespace {

// A unit stays deletable only while no item names it in CodUnMisBase; codes take at most 4
// characters.
const FinestraCodici::Definizione DefUnitaMisura{
    .finestra = QStringLiteral("UnitàMisura"),
    .caption = QStringLiteral("Unità di misura"),
    .titolo = QStringLiteral("Unità di misura"),
    .tabella = QStringLiteral("MAG_UnitaMisura"),
    .chiave = QStringLiteral("CodUnMis"),
    .altreColonne = {},
    .etichettaCodice = QStringLiteral("Codice"),
    .lunghezzaCodice = 4,
    .motivoDuplicato = QStringLiteral("Il codice per l'unità di misura inserita esiste già."),
    .riferimenti = {QStringLiteral("MAG_AnagArticoli.CodUnMisBase")},
    .intestazioneRifiuto = QStringLiteral("Non è possibile eliminare l'Unità di misura:"),
    .testoRifiuto = QStringLiteral("Risulta essere utilizzata nell'anagrafica articoli"),
    .guida = FinestraTabella::Guida::Si,
};

// A reason is checked against both the sales and the purchase footer columns, so a use in either
// one refuses the delete.
const FinestraCodici::Definizione DefCausaliTrasporto{
    .finestra = QStringLiteral("CausaliTrasporto"),
    .caption = QStringLiteral("Causali trasporto"),
    .titolo = QStringLiteral("Causali trasporto"),
    .tabella = QStringLiteral("TAB_CausaliTrasporto"),
    .chiave = QStringLiteral("CodCauTrasporto"),
    .altreColonne = {},
    .etichettaCodice = QStringLiteral("Codice"),
    .lunghezzaCodice = 4,
    .motivoDuplicato = QStringLiteral("Il codice per la Causale Trasporto inserita esiste già."),
    .riferimenti = {QStringLiteral("VEN_Footer.CausaleTrasporto"),
                    QStringLiteral("ACQ_Footer.CausaleTrasporto")},
    .intestazioneRifiuto = QStringLiteral("Non è possibile eliminare la Causale Trasporto:"),
    .testoRifiuto = QStringLiteral("Risulta essere utilizzato nel ciclo attivo o passivo"),
    .guida = FinestraTabella::Guida::Si,
};

} // namespace

UnitaMisura::UnitaMisura(QN7Form& form, QWidget* parent) : FinestraCodici(form, DefUnitaMisura, parent) {}

CausaliTrasporto::CausaliTrasporto(QN7Form& form, QWidget* parent)
    : FinestraCodici(form, DefCausaliTrasporto, parent) {}
