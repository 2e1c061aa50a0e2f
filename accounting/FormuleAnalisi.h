#pragma once

#include "SelezioneStampa.h"

#include <QDate>
#include <QString>

// The prints and exports of the analysis windows (turnover per customer or supplier, agents'
// sales) as plain functions of their selections: the template, the title, the selection
// formula and the criterion, and the export queries with bound values. Party keys go into the
// formula as numbers without their quotes; codes between quotes with their own quotes doubled.
namespace FormuleAnalisi {

using SelezioneStampa::Query;
using SelezioneStampa::Stampa;

// FatturatoCliente: sales invoices and accompanying invoices of customers, or received
// invoices of suppliers, in a range of document dates.
struct SelezioneFatturato {
    bool fornitore = false;
    bool tutteLeParti = false; // "Tutti i clienti/fornitori": no party condition
    QString idParte{};         // the party's key (ignored with tutteLeParti)
    bool tutteLeCategorie = true;
    QString categoria{};    // merchandise category code (ignored with tutteLeCategorie)
    bool sintetico = false; // summary report: one line per party, never a category
    QDate dal{}, al{};      // both included
};
// The report: detailed or summary file of the mode, formula by category, party and dates,
// criterion with the category or "Tutte".
Stampa fatturato(const SelezioneFatturato& s);
// The export: one line per document (party's name, date, number, taxable, VAT, total) of the
// parties flagged as customers (suppliers), by date and number.
Query esportazioneFatturato(const SelezioneFatturato& s);

// SituazioneAgenti: customer orders (kind 2) or issued invoices (kind 4) with their agent.
struct SelezioneAgenti {
    QString idCliente{}; // "" for any customer
    QString cliente{};   // the customer's name, shown in the criterion
    QString idAgente{};  // "" for any agent
    QString agente{};    // the agent's name, shown in the criterion
    bool fatture = false;
    QDate dal{}, al{}; // both included
};
Stampa situazioneAgenti(const SelezioneAgenti& s);
// The export: one line per document with the agent's description, the customer's name, date,
// number, stored totals and the footer's two percentages; without an agent, documents without
// one too (empty agent columns). By date and number.
Query esportazioneAgenti(const SelezioneAgenti& s);

} // namespace FormuleAnalisi
