#pragma once

#include "Disponibilita.h"
#include "FamigliaDocumento.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

class QN7Form;

// The rules of a document row as plain functions: the row amounts, the price a price
// list gives an item, the defaults an item puts into a row, the row numbers, and the quantities
// the row checks compare against (stock of an item, of a lot, the part of a source row still
// open). They return values; the rows grid writes them into its cells.
namespace CalcoloRighe {

// Row kinds (TipoRiga).
enum TipoRiga { Articolo = 1, Servizio = 2, Nota = 3, Omaggio = 4 };

// Company switches that drive the row amounts, read afresh at each use (no parameters row or a
// NULL switch reads false).
struct ParametriRighe {
    bool controlliFattoConv = false; // the billed quantity is the row's weight, not its quantity
    bool prezziIvati = false;      // GestisceGerarchiaArticoli: unit prices typed with VAT, amounts unrounded
    bool decimali4ValUnit = false; // unit prices shown with four decimals
};
ParametriRighe leggiParametri(QN7Form& form);

// Rate (percent) of a VAT code; 0 for an empty code or a code not in TAB_IVA.
double aliquotaIVA(QN7Form& form, const QString& codIVA);

// The numeric values of a row's cells (an empty cell is 0).
struct Riga {
    int tipo = Articolo;
    double qta = 0;
    double peso = 0;
    double valoreUnitario = 0; // net of VAT
    double sconto1 = 0;        // percent
    double sconto2 = 0;        // percent, applied after the first
    double aliquota = 0;       // VAT rate of the row's code, percent
};

struct ImportiRiga {
    double imponibile = 0;
    double imposta = 0;
    double totale = 0;
};

// Taxable amount, VAT and total of a row. The taxable amount is rounded half-up to the cent
// (not with prezziIvati, whose amounts keep their precision so they add back to the typed
// VAT-inclusive prices); the VAT is its rate applied to it. A free-goods row bills nothing: its
// taxable amount is 0 and its VAT (due on the goods given) is its total. A text row carries no
// amounts at all.
ImportiRiga importi(const Riga& riga, const ParametriRighe& parametri);

// A unit price typed VAT-inclusive, netted at the rate (percent); not rounded.
double prezzoNetto(double prezzoIvato, double aliquota);

// The price a price list gives an item.
struct PrezzoListino {
    bool trovato = false;      // false: the item is not in the list, or the list is blocked
    double valoreUnitario = 0; // net of VAT (a VAT-inclusive list is netted at the item's own rate)
    double sconto1 = 0;
    double sconto2 = 0;
};
// Nothing when the document has no price list (codListino empty): the row keeps its price and
// discounts. Otherwise the list's price and discounts, or zeros when the list has none for the item.
std::optional<PrezzoListino> prezzoListino(QN7Form& form, const QString& codListino, const QString& codArt);

// What choosing an item puts into a row. When the item exists the row also gets the lot emptied
// and the quantity 1; kind, variant, weight, account, notes and source links stay as they are.
struct DefaultArticolo {
    bool trovato = false; // false: nothing is copied into the row
    QString descrizione;
    QString codIVA;                           // the customer's default VAT code when it has one
    QString unMis;                            // sales unit, or the base unit when there is none
    std::optional<double> fattoreConversione; // empty: the item's factor is not set
    bool mantieniFattore = false;             // the row's factor cell is left as it is
    double qta = 1;
    double valoreUnitario = 0;     // the item's sale price, or the price list's
    std::optional<double> sconto1; // set only when the document has a price list
    std::optional<double> sconto2;
};
// idCliente is the document's customer key (empty: none); codListino the document's price list.
// Without unitaVendita the row takes the item's base unit and no factor (the cell is left as it
// is), and no customer VAT code.
DefaultArticolo articolo(QN7Form& form, const QString& codArt, const QVariant& idCliente,
                         const QString& codListino, bool unitaVendita = true);
// The same for a purchase row: base unit, the item's standard cost (or, prezzoVendita, its sale
// price) as price, the item's VAT code (no party default), the row's conversion factor left as it
// is; then the document's price list.
DefaultArticolo articoloAcquisto(QN7Form& form, const QString& codArt, const QString& codListino,
                                 bool prezzoVendita = false);

// ---- row numbers and stock ----

// One row of the grid, in grid order, for the numbering: its number now, and whether it is
// fixed (a later document points at it, so its number never changes).
struct RigaNumerata {
    int numero = 0;
    bool fissa = false;
};

// New numbers for the rows, in grid order: each fixed row keeps its own; every other row takes
// the lowest number above the one before it that no fixed row holds and no other row took, and
// never one of the reserved numbers (rows of later documents point at them). So the rows run
// 1, 2, ... n where nothing is fixed.
QVector<int> numeraRighe(const QVector<RigaNumerata>& righe, const QSet<int>& riservati = {});

// The numbers of this document's rows that rows of other documents point at (LinkDocRow of
// the rows whose LinkDocHead is the document).
QSet<int> righeCollegate(QN7Form& form, qlonglong idDoc, FamigliaDocumento f = FamigliaDocumento::Vendite);

// Whether a row of another document was taken from this document's row number idRiga (its
// LinkDocHead is the document and its LinkDocRow the number).
bool rigaRipresa(QN7Form& form, qlonglong idDoc, int idRiga,
                 FamigliaDocumento f = FamigliaDocumento::Vendite);

// Closes one stored row: its stored quantity counts as carried forward (QtaFatturata = Qta), so
// no later document offers it for import. A row never stored is not touched.
void chiudiRiga(QN7Form& form, qlonglong idDoc, int idRiga, FamigliaDocumento f = FamigliaDocumento::Vendite);

// Loaded and unloaded quantity of an item: in one warehouse, over every warehouse, or of one lot
// over every warehouse; the stored movement of the document being edited (its key and reasons)
// left out, since its save writes it again.
using Giacenza = Disponibilita::Quantita;
struct MovimentoProprio {
    qlonglong idDoc = 0; // 0: nothing left out
    QStringList causali;
};
Giacenza giacenzaDeposito(QN7Form& form, const QString& codArt, const QString& codDep,
                          const MovimentoProprio& proprio = {});
Giacenza giacenzaArticolo(QN7Form& form, const QString& codArt, const MovimentoProprio& proprio = {});
Giacenza giacenzaLotto(QN7Form& form, const QString& codArt, const QString& codLotto,
                       const MovimentoProprio& proprio = {});

// What a source row still has open for import: Qta less QtaFatturata (0 when there is no such row),
// plus what the stored rows of document idDoc carried from it, since its save takes that back first.
double residuoImportabile(QN7Form& form, qlonglong idDocSorgente, int rigaSorgente,
                          FamigliaDocumento f = FamigliaDocumento::Vendite, qlonglong idDoc = 0);

// A quantity as the messages show it: decimal comma, no grouping, no trailing zeros.
QString numeroMessaggio(double valore);

} // namespace CalcoloRighe
