#pragma once

#include "FamigliaDocumento.h"
#include "Recordset.h"

#include <QString>
#include <QList>
#include <QVariant>

class QN7Form;

// The records of the documents of every kind: head, footer and rows of the document's family
// (VEN_Head, VEN_Footer, VEN_Rows for sales; ACQ_Head, ACQ_Footer, ACQ_Rows for purchases), the
// default print layouts Report_Default. Statements bind every value; the document key is bound as
// :ID. The sales rows' long texts (Note) are NoteRighe's.
//
// Rules the document windows keep: a new document reserves a head holding only its key, whose
// IDAnagrafica stays NULL until the first save, so leaving such an edit removes only that head;
// rows are numbered 1..n in the order they stand in the window; the footer is written whole at
// every save.
namespace DocumentiVendita {

// Head and footer of one document through a left join (a head without footer comes back with
// the footer's columns NULL), binding :ID.
QString queryDocumento(FamigliaDocumento f = FamigliaDocumento::Vendite);
RecordsetPtr caricaDocumento(QN7Form& form, const QVariant& id,
                             FamigliaDocumento f = FamigliaDocumento::Vendite);

// Every document of one kind, newest first (date, then number, descending), binding :Tipo; each
// head and footer with what a window shows of its party without a look-up: ParteTrovata (the
// party's key, NULL when its row is missing), ParteRagioneSociale, PartePartitaIVA,
// ParteIndirizzo, ParteCap, ParteCitta, ParteProvincia, and the agent's name AgenteRagioneSociale.
QString queryElenco(FamigliaDocumento f = FamigliaDocumento::Vendite);
// Its bound value.
Parametri parametriElenco(int tipoDocumento);

// The rows of a document in the columns of the rows grid, in row order, binding :ID; without
// `peso` the weight column (PesoNetto, key "Peso") is left out. QtaFatturata is not among them,
// so writing the grid back never touches it.
QString queryRighe(bool peso = true, FamigliaDocumento f = FamigliaDocumento::Vendite);
// Column keys of the rows grid, one per column of queryRighe.
QString colonneRighe(bool peso = true);

// The key the window holds (a number, its text, or its text between single quotes) as a number;
// 0 when it names none.
qlonglong chiave(const QVariant& id);

// Removes the head of a document never saved (IDAnagrafica NULL); a saved one stays. True when
// a head went.
bool rimuoviTestataAbbandonata(QN7Form& form, const QVariant& id,
                               FamigliaDocumento f = FamigliaDocumento::Vendite);
// The statement that does it, its key bound as :ID (chiave(id)).
QString testoRimozioneTestata(FamigliaDocumento f = FamigliaDocumento::Vendite);

// The default print layout of a series (a column of Report_Default named as the numbering
// counters, e.g. the one of the invoices); "" when none. The column must be one of the fixed
// list; anything else is refused.
QString layoutPredefinito(QN7Form& form, const QString& colonna);
void impostaLayoutPredefinito(QN7Form& form, const QString& colonna, const QString& file);

// The print layouts of a folder under Rpt/Fincati/ ("FattureEmesse"): the report templates
// (.rpt) it holds, by name; none for a missing folder.
QStringList fincati(const QString& cartella);

} // namespace DocumentiVendita
