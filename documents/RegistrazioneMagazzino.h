#pragma once

#include "DatiDocumento.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

class QN7Form;

// The stock movements of a document (MAG_Head, MAG_Rows): the one writer of every document
// kind, driven only by its RegoleRegistrazione. One movement per document and stock reason,
// found by the document key together with the reason (document keys of both families and
// movement keys overlap), rewritten under the same key at every save, removed with the
// document. Runs inside the caller's transaction.
namespace RegistrazioneMagazzino {

// Writes the movement of the document's stored rows: item rows with a positive quantity and
// an item code, of items that move stock, except those imported from a kind that moved the
// goods already; the rules say whether they go in the base unit. The head is written also
// when no row qualifies. A transfer (rules with its reasons and a destination warehouse)
// posts its two movements. `numero` is the document number. Returns the key of the movement
// that takes the goods from the document's warehouse; 0 when the rules give no stock reason.
int registra(QN7Form& form, const TestaDocumento& testa, const QString& numero,
             const RegoleRegistrazione& regole);

// Removes every movement of the document under the rules' reasons, heads and rows.
void elimina(QN7Form& form, int idDoc, const RegoleRegistrazione& regole);

// ---- manual movements (the stock movement window) ----

// The head of a manual movement as its window holds it at the save.
struct TestaManuale {
    qlonglong idMovMag = 0;
    QString causale;
    QDate data;
    QString numero;
    QVariant idAnagrafica; // null: no party
    QVariant tipoCliFor;   // null: none
    QString commento;
    QString codListino;
    QString codDep;
    std::optional<double> totale; // absent: the stored total stays
};

// Writes the head by its key; a reserved row removed meanwhile is written again. UltimaModifica
// is today.
void scriviTestaManuale(QN7Form& form, const TestaManuale& testa);

// The raw-material unload of the finished-product load `idCarico`, built from the load's stored
// rows and the bills of materials as they are now: the old unload (heads "SMP" whose IDDoc is
// the load) goes and a new head is written under a new key, with the load's date and warehouse,
// holding one row per component of each load row (rows numbered from 1 over the whole unload,
// load rows in their order, components in theirs; quantity = component quantity x row
// quantity, unit value = the component's standard cost, NULL as 0). Components whose code is
// not an item, or of an item that does not move stock, are left out (the latter after numbering,
// as every writer removes them). FlagNumerazioneDistinteEFFAuto chooses the variants: off, the
// components common to every variant and those of the row's variant, each with its own; on,
// the common ones, then, for a row with a variant, every component of some variant, written
// with the row's. Returns the new key.
qlonglong registraScaricoMateriePrime(QN7Form& form, qlonglong idCarico);

// Deletes a manual movement's rows and head and, for a load, its raw-material unload.
void eliminaMovimentoManuale(QN7Form& form, qlonglong idMovMag);

// Removes, from every movement, the rows of items flagged NoMovMag (or without the flag) and of
// codes that are no longer items. The first time in a company every row is checked and the
// company's parameters record it (RigheMagazzinoVerificate); afterwards only the rows of the
// items flagged or without flag are looked for, through the item table and the rows' item index,
// since no writer leaves a code that is no item. Returns the rows removed.
int eliminaRigheNonMovimentabili(QN7Form& form);

// The same removal within one movement, by its key: what a writer runs after writing its rows.
int eliminaRigheNonMovimentabili(QN7Form& form, qlonglong idMovMag);

} // namespace RegistrazioneMagazzino
