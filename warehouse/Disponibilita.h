#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class QN7Form;

// Item availability: the one place that knows which stock reasons load the warehouse ("CAR",
// "CPF", "ACQ", "NC") and which unload it ("SCAR", "SMP", "VEND", "SCON", "NCR"); any other
// reason counts nothing. Stock is never stored: every figure is summed from MAG_Head/MAG_Rows
// in the database, a fixed handful of statements per call whatever the number of items. A
// movement row without a variant may hold NULL or "": both mean "no variant" everywhere here,
// and nothing here writes the stock rows. The situations are written into Temp_SituazLotti,
// private to the form's connection, which each of them empties first. Failures throw
// ErroreDatabase.
namespace Disponibilita {

// Restrictions of one item's availability; each one absent means "all".
struct Filtro {
    std::optional<QString> codDep = {};      // MAG_Head.CodDep
    std::optional<QString> codLotto = {};    // MAG_Rows.CodLotto
    std::optional<QString> codVariante = {}; // MAG_Rows.CodVariante; "" is the item without a variant
    QDate finoAl = {};                       // movements dated on or before this day; invalid: every date
    std::optional<qlonglong> senzaMovimento = {}; // this movement's stored rows left out (one being edited)
    // The stored movement of this document (MAG_Head.IDDoc) under these reasons left out: a
    // document being edited, whose save writes its movement again.
    std::optional<qlonglong> senzaDocumento = {};
    QStringList causaliDocumento = {};
};

struct Quantita {
    double caricato = 0;
    double scaricato = 0;
    double disponibile() const { return caricato - scaricato; }
};

// Loaded, unloaded and available quantity of one item (one statement; no movement gives zeros).
Quantita articolo(QN7Form& form, const QString& codArt, const Filtro& filtro = {});

// The lots of one item in MAG_AnagLotti, each with its quantities over every warehouse and
// date (a lot without movements with zeros), written into Temp_SituazLotti in one statement.
void situazioneLottiArticolo(QN7Form& form, const QString& codArt);

// What the warehouse reports choose: an item range (only when `daArticolo` is not empty, from
// it to `aArticolo` inclusive), a warehouse (empty: all) and the day the movements run up to
// (invalid: every date).
struct Selezione {
    QString daArticolo = {};
    QString aArticolo = {};
    QString codDep = {};
    QDate finoAl = {};
};

// One row per (item, variant) pair met in any movement row of the range, whatever its reason,
// date or warehouse, the variant in CodLotto ("" for none); the quantities count only the
// movements up to the day in the chosen warehouse, so a pair that moved elsewhere shows zeros.
void situazioneVarianti(QN7Form& form, const Selezione& selezione);

// One row per (item, lot) pair of the range with a load or an unload up to the day in the
// warehouse; rows without a lot take no part.
void situazioneLotti(QN7Form& form, const Selezione& selezione);

// Unit cost of every row of Temp_SituazLotti (item, variant in CodLotto) into CostoMedio, from
// the rows of received invoices of that item and variant: the plain mean of their unit prices
// dated from `dal` to `al` (each row once, NULL prices skipped), or the unit price of the last
// one registered on or before `al`. 0 when there is none.
enum class Costo { Medio, Ultimo };
void costi(QN7Form& form, Costo costo, const QDate& dal, const QDate& al);

// Quantities still open on the item's order rows (Qta less QtaFatturata, whatever the order's
// closed flag): to deliver on customer orders, to receive on supplier orders.
struct Ordinato {
    double daConsegnare = 0;
    double daRicevere = 0;
};
Ordinato ordiniAperti(QN7Form& form, const QString& codArt);

// The same figures for set-based statements over many items: SQL expressions of the item
// named by `articolo` (a column of the caller's query, not aliased r, h, vr, vh, ar or ah):
// availability over every warehouse, lot, variant and date, and the open order quantities.
QString espressioneDisponibile(const QString& articolo);
QString espressioneDaConsegnare(const QString& articolo);
QString espressioneDaRicevere(const QString& articolo);

// A query giving, as its one column V, `valore` (over rows m, heads h and what `unione` joins) of
// the latest stock row of the item named by `articolo` (a parameter or a column of the caller's
// query) whose head meets `condizione`: newest date first, then the highest movement and row. The
// filled rows are walked back by the index on (CodArt, DataMov, IDMovMag, IDRiga) until one that
// meets it; the rows an older company has not had their date filled on yet (DataMov NULL, see
// CreazioneDatabase::aggiorna) are read with their head's date, from the same index's range on
// (CodArt, NULL), empty once filled: the answer is the same before and after the filling.
QString ultimaRiga(const QString& valore, const QString& articolo, const QString& condizione,
                   const QString& unione = QString());

// ultimaRiga for the item's latest load from a party ("ACQ", "CAR" or "CPF" whose head names a row
// of TAB_Anagrafiche, joined as a): only the rows whose CaricoFornitore says so, or has not been
// worked out yet (NULL), are walked, by the partial index that holds just them, so an item never
// bought from a supplier is answered without reading its other rows, however many.
QString ultimoFornitore(const QString& valore, const QString& articolo);

// MAG_Rows.CaricoFornitore of the rows of the movement `movimento` (a parameter or a column of the
// caller's query), read from its head as the triggers of 45_date_movimenti.sql work it out: for the
// stock postings, which write it with the rows.
QString caricoFornitore(const QString& movimento);

} // namespace Disponibilita
