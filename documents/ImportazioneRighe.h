#pragma once

#include "ProfiloDocumento.h"
#include "Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

class FlexGrid;
class QN7Form;

// A document window that takes rows from earlier documents (the import window writes into it)
// and whose rows can be duplicated. Every document window is one: the import reaches it only
// through these members, never through a kind.
class DestinazioneImportazione {
public:
    virtual ~DestinazioneImportazione() = default;

    // The window's name (named in the refusal of a document already stored in it).
    virtual QString nomeDestinazione() const = 0;
    // The document key (ID) as a number; 0 while none.
    virtual qlonglong chiaveDestinazione() const = 0;
    // The party key of the head (empty: none chosen).
    virtual QString chiaveParteDestinazione() const = 0;
    // The rows grid Fg1, bound in batch mode to the document's rows.
    virtual FlexGrid* righeDestinazione() const = 0;
    // The party can no longer change (the look-up button Command1 is disabled).
    virtual void bloccaParte() = 0;
    // Writes a head value into the box of a role, as typing would; a role the window lacks is
    // skipped.
    virtual void scriviTesta(CampoDocumento ruolo, const QVariant& valore) = 0;
    // Keys and headings of the grid's columns again, without reading the rows.
    virtual void applicaColonneRighe() = 0;
    // Taxable amount, VAT and total of every data row from its quantity, price, discounts and
    // VAT code; the price stands as it is (it is never netted of VAT a second time).
    virtual void ricalcolaImportiRighe() = 0;
    virtual void NumeraRighe() = 0;
    virtual void FormatGRID() = 0;
    virtual void Totali() = 0;
    // The source documents imported during the edit in progress, "-" and the key each
    // ("-12-40"): the window's own list, emptied when it loads and when an edit is saved or
    // cancelled.
    virtual QString& giaImportati() = 0;
};

// Import of the open rows of an earlier document into a document being edited, and the row
// copy of a duplicated document, as plain functions. Nothing here writes to the database: the
// target's save stores the rows and carries their quantities into the sources.
namespace ImportazioneRighe {

// A kind of source document: its table family and names.
struct FonteDocumenti {
    int tipo = 0;
    QString prefisso; // "VEN_" (sales) or "ACQ_" (purchase); empty: a kind not supported
    QString nomeTipo; // in the reference row and the messages ("Ordine da Cliente")
    QString caption;  // of the import window
    bool valida() const { return !prefisso.isEmpty(); }
    bool vendita() const { return prefisso == QLatin1String("VEN_"); }
};
// Sales kinds 1 offers, 2 customer orders, 3 delivery notes, 4 invoices, 22 accompanying
// invoices; purchase kinds 11 supplier orders, 12 received delivery notes, 13 received invoices.
FonteDocumenti fonte(int tipoDocumento);

// The documents of the kind and party with at least one open row (Qta above QtaFatturata),
// newest first; binds :Tipo and :Parte. Columns: date, number, suffix (sales only), party name,
// key.
QString queryElenco(const FonteDocumenti& f);
QString colonneElenco(const FonteDocumenti& f);
Parametri parametriElenco(const FonteDocumenti& f, const QString& chiaveParte);

// The open rows of one source document, binding :ID, and their column keys.
QString queryRigheAperte(const FonteDocumenti& f);
QString colonneRigheAperte();

// One new grid row: its cells by column key (a key the grid lacks is skipped, a cell not named
// stays empty).
using RigaGriglia = QList<std::pair<QString, QVariant>>;

// The rows an import appends: every open row with its open quantity (Qta less QtaFatturata)
// and every text row, in row order, linked to the source row and document, under the target's
// key. A text row keeps only number, kind, item code, description, source document and key.
QList<RigaGriglia> righeDaImportare(QN7Form& form, const FonteDocumenti& f, qlonglong sorgente,
                                    qlonglong destinazione);

// The text row naming the source, after its rows:
// "Rif. <kind name> N° <number><suffix> del <date>" (the suffix only for sales sources).
QString testoRiferimento(const FonteDocumenti& f, const QString& numero, const QString& suffisso,
                         const QString& data);
RigaGriglia rigaRiferimento(const QString& testo, qlonglong sorgente, qlonglong destinazione);

// The stored rows of a sales document as rows of a new copy under key `nuovo`: the same
// values, their links to earlier documents cut, no carried quantity; text rows as above.
QList<RigaGriglia> righeCopiate(QN7Form& form, qlonglong origine, qlonglong nuovo);

// Appends rows to a rows grid in one step (the last one becomes the current row).
void aggiungiRighe(FlexGrid* griglia, const QList<RigaGriglia>& righe);

// Recomputes taxable amount, VAT and total of every data row but text rows from its quantity,
// price, discounts and VAT code, the price as the row holds it.
void ricalcolaImporti(QN7Form& form, FlexGrid* griglia);

// Whether the target's stored rows already carry rows of the source (a linked row with an item
// code): the source was imported in an earlier, saved edit.
bool giaRegistrato(QN7Form& form, const FonteDocumenti& f, qlonglong destinazione, qlonglong sorgente);

// The head values an import copies, in the order they are written: the source's payment terms
// and price list (orders, delivery notes, invoices of both families), then references, comment,
// goods address, expenses, cash discount, agent and commissions, shipping address, each only
// when the source holds a value (columns the family lacks are skipped).
QList<std::pair<CampoDocumento, QVariant>> valoriTesta(QN7Form& form, const FonteDocumenti& f,
                                                       qlonglong sorgente);

// The notice after importing an invoice whose instalments are all settled (accompanying
// invoices into a credit note, received invoices into a received credit note).
struct Avviso {
    QString titolo;
    QString testo;
};
std::optional<Avviso> avvisoSaldata(QN7Form& form, const FonteDocumenti& f, qlonglong sorgente);

// Whether the key is one of the entries (whole keys: after 12, 1 is not listed).
bool giaImportato(const QString& elenco, qlonglong chiave);
// Whether rows of the source already stand in the grid (a row linked to it).
bool inGriglia(FlexGrid* griglia, qlonglong sorgente);

} // namespace ImportazioneRighe
