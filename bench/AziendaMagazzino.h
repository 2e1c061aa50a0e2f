#pragma once

#include "Connessioni.h"

#include <QString>

// The throw-away company of the warehouse benchmarks: 20,000 items (one in twenty, 1,000 in
// all, of category "CAT1"), 200,000 movements of five rows over five years (1,000,000 stock
// rows, three warehouses, every reason, a party on every movement, lots on one item in ten,
// variants on one in seven), 20,000 customer orders, 10,000 supplier orders and 10,000
// received invoices of five rows each.
namespace AziendaMagazzino {

constexpr int Articoli = 20000;
constexpr int Movimenti = 200000;
constexpr int RighePerMovimento = 5;
const QString Categoria = QStringLiteral("CAT1");

// The code of item k (0 <= k < Articoli).
QString codice(int k);

// Creates, fills and analyses company database `nome` on engine `m`; returns its fields.
ParametriConnessione crea(Motore m, const QString& nome);

} // namespace AziendaMagazzino
