#pragma once

#include "Connessioni.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// New numeric keys from a counter that only goes up: a key handed out is never handed out
// again, whatever happens to its row (deleted, rolled back, left by a crash). SQLite keeps one
// row per table in ContatoriChiavi, updated atomically inside the caller's transaction;
// PostgreSQL one sequence per table ("chiavi_<table>"), which no transaction holds or gives back.
// Table and column names are fixed fragments given by the callers, never input.
namespace ContatoriChiavi {

// n new keys (n >= 1) of `colonna` in `tabella`, ascending. A table without a counter yet (a
// company created before the counters) gets one that starts past its highest key.
QList<qlonglong> prendi(const QSqlDatabase& db, const QString& tabella, const QString& colonna, int n = 1);

// Makes the counters of the tables whose keys the program takes from one (the parties, the
// documents' heads, the stock movements, the journal entries, the instalments, the banks), each
// started past the keys stored, where the company lacks them: at the company's update, so that no
// save has to make one, on this version or an earlier one (PostgreSQL: their sequences; the embedded
// engine's rows are made by the first key inside its transaction, which the file's write lock already
// takes in turn). A company that has them all is only read; the missing ones are made in one
// transaction on `p` (part of the one open, if any).
void creaMancanti(const ParametriConnessione& p);

// Moves the counter past the highest key stored, and past `presa` (a key it gave that was found
// taken: rows written with their own keys, as older data may be), so the next key is a new one.
// Never moves it back.
void allinea(const QSqlDatabase& db, const QString& tabella, const QString& colonna, qlonglong presa = 0);

} // namespace ContatoriChiavi
