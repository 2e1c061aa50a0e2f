#pragma once

#include "CalcoloRighe.h"
#include "Errori.h"
#include "RegistrazioneMagazzino.h"

#include <QList>
#include <QString>

#include <optional>

class QN7Form;
class Recordset;

// The rules of a manual stock movement ("CAR", "CPF", "SCAR", "SCON") as plain functions: the
// row amounts after an edit, the checks before a save, the save itself (number, head, standard
// cost, raw-material unload) and the delete, each in one transaction. The window reads its
// controls into these structures and shows what they return.
namespace RegoleMovimenti {

// The reasons that load goods from a supplier ("CAR", "CPF"); the others unload to a customer.
bool causaleCarico(const QString& causale);
// The finished-product load, whose save explodes the bills of materials.
bool causaleProdottoFinito(const QString& causale);
// The caption of the party: "Fornitore" for a load, "Cliente" otherwise (no reason included).
QString etichettaParte(const QString& causale);
// The numbering series of a reason ("MovMagCar", ...).
QString serie(const QString& causale);

// The window's list: the manual movements newest first (the key closes the order, so stepping
// never skips or repeats one), each head with the descriptions of its reason
// ("DescrizioneCausale") and warehouse ("DescrizioneDeposito") and the company's grid switches
// ("ParDecimali4ValUnit", "ParAbilitaVariante"), so showing a movement reads no more.
QString listaMovimenti();

// Company switches the rows read, afresh at each use.
struct Parametri {
    bool decimali4ValUnit = false;
    bool scontrinoIvato = false; // a till sale's unit values are typed with VAT
    bool abilitaVariante = false;
};
Parametri leggiParametri(QN7Form& form);
// The grid's switches (four-decimal unit values, variants) as the window's list brings them with
// the head it reads; nullopt for a head read without them.
std::optional<Parametri> parametriGriglia(const Recordset& rs);

// The numeric cells of a row (an empty or non-numeric cell is 0; the factor 1 when empty).
struct Riga {
    double qta = 0;
    double valUnit = 0;
    double sconto1 = 0;
    double sconto2 = 0;
    double fattoreConversione = 1;
    double aliquota = 0; // VAT rate of the row's code, percent
};

// What an edit of the cell `colonna` (its column key) makes of the row.
struct Ricalcolo {
    double qta = 0;
    bool qtaConvertita = false; // the typed quantity was in the row's unit: tell the user
    double valUnit = 0;
    bool valUnitNettato = false; // a till sale's VAT-inclusive value netted of its VAT
    CalcoloRighe::ImportiRiga importi;
};
// The row recomputation: a quantity typed in an unload ("SCAR", "SCON") is multiplied by the
// row's conversion factor (only for an edit of "Qta"); a unit value typed in a till sale with
// SCONTRINOIVATO is netted of VAT; then discounts in cascade, the taxable amount rounded to the
// cent (unrounded in that till sale) and the VAT on it, unrounded.
Ricalcolo ricalcola(const QString& causale, const QString& colonna, const Riga& riga, const Parametri& p);

// What entering an item puts into a movement row.
struct ArticoloRiga {
    bool trovato = false; // false: the code names no item, the row keeps its cells
    QString descrizione;
    QString codIVA;
    QString unMis;
    double fattoreConversione = 1;
    double qta = 1;
    std::optional<double> valUnit; // empty: the row keeps its unit value
    // Set when the movement has a price list: the list's price and discounts, or zeros when the
    // list lacks the item or is blocked.
    std::optional<CalcoloRighe::PrezzoListino> listino;
};
// An unload or a till sale of an item with a sales unit starts from quantity 0 in that unit
// with the item's factor; a load, or an item without a sales unit, from 1 in the base unit.
// The starting value: the standard cost in a "CAR", the sale price in a "SCON".
ArticoloRiga articolo(QN7Form& form, const QString& causale, const QString& codArt, const QString& codListino);

// A shortage warning for the message window.
struct AvvisoScorta {
    QString titolo;
    QString intestazione;
    QString testo;
};
// What a row of an unload or till sale asks of the stock: quantity `qta` (base unit) of the
// item, in the lot when `lotto` is not empty (every warehouse), else in the warehouse
// `deposito`. `altreRighe` is what the grid's other rows of the movement take of the same
// stock; the stored rows of the movement `idMovMag` are left out, since the grid holds them.
// Nothing for a load, a row without item or enough stock.
std::optional<AvvisoScorta> verificaScorta(QN7Form& form, const QString& causale, qlonglong idMovMag,
                                           const QString& codArt, const QString& lotto,
                                           const QString& deposito, double qta, double altreRighe);

// What the checks before a save read of each row.
struct RigaControllo {
    QString codArt;
    QString codIVA;
};
// The reasons a movement cannot be saved, each followed by a line break; empty when it can.
QString motiviSalvataggio(const QString& causale, const QList<RigaControllo>& righe);

// Saves a movement whose rows are already written (the window's batch, in the same
// transaction): the number, when the movement has none, from the reason's series of the year
// of its date (six digits); the head; for a load the standard cost of each item loaded with a
// non-zero amount and quantity (amount / quantity of its last such row); for a finished-product
// load its raw-material unload; then the movement's rows of items that do not move stock, or of
// codes that are no items, go. One transaction: on failure nothing is stored. Returns the
// number.
QString salva(QN7Form& form, RegistrazioneMagazzino::TestaManuale testa);

// The standard cost step of a load, alone.
void aggiornaCostoStandard(QN7Form& form, qlonglong idMovMag);

// A movement a document or a load owns (IDDoc set) is read-only: the refusal the window shows
// under `intestazione`, or nothing for a manual movement (or one no longer stored).
std::optional<Rifiuto> verificaProprietario(QN7Form& form, qlonglong idMovMag, const QString& intestazione);
QString intestazioneEliminazione();
QString intestazioneModifica();

// Deletes a manual movement in one transaction: its number given back when it is still its
// series' last of the year of its stored date, its rows and head, a load's raw-material
// unload. A movement a document or a load owns is refused (throws Rifiuto), nothing deleted.
void elimina(QN7Form& form, qlonglong idMovMag);

} // namespace RegoleMovimenti
