#pragma once

#include "Connessioni.h"
#include "SelezioneStampa.h"

#include <QDate>
#include <QString>

// The prints of the order and delivery-note report windows as plain functions of their
// selections: the template, the title, the selection formula and the criterion, and the
// queries of their exports with bound values. Codes go into the formula between quotes with
// their own quotes doubled; party keys go in as numbers.
namespace FormuleStampa {

using SelezioneStampa::Stampa;

// DettaglioDDT: delivery notes issued in a date range, for one customer ("" for any) and one
// number ("" for any), with rows still to invoice or invoiced in full.
struct SelezioneDDT {
    QDate dal;
    QDate al;
    QString idCliente;
    QString numero;
    bool fatturati = false;
};
Stampa dettaglioDDT(const SelezioneDDT& s);

// SituazioneOrdini: rows of customer orders or of supplier orders.
struct SelezioneOrdini {
    bool fornitore = false;
    QString idParte;  // "" for any party
    QDate docDal, docAl;
    QDate consDal, consAl;
    QString daArticolo, aArticolo, lotto, variante;
    QString idAgente; // "" for any agent; customer orders only
    bool chiusi = false;
    bool sintetico = false;
};
Stampa situazioneOrdini(const SelezioneOrdini& s);

using SelezioneStampa::Query;
// The export of customer order rows: orders (kind 2) of parties flagged as customers, rows
// with an item code, the selections except the agent; twelve columns, by document date,
// number and row.
Query esportazioneOrdini(const SelezioneOrdini& s);

// DispArticoli: the four warehouse reports of one set of selections.
enum class TipoDisponibilita { Valorizzazione = 1, Movimenti = 2, Lotti = 3, Varianti = 4 };
struct SelezioneDisponibilita {
    TipoDisponibilita tipo = TipoDisponibilita::Valorizzazione;
    QString daArticolo, aArticolo; // both empty or both filled
    QString categoria, famiglia, classe, natura;
    QDate dal, al;
    bool dalAttivo = false;        // "Da data" enabled: it is part of the valuation's criterion
    QString causale, deposito, variante;
    QString qta = QStringLiteral("Qualunque"); // "Qualunque", ">0", "=0", "<0"
    QString idCliente, idFornitore; // "" for none
    bool ultimoCosto = false, costoMedio = false, sintetica = false;
};
Stampa disponibilita(const SelezioneDisponibilita& s);

} // namespace FormuleStampa
