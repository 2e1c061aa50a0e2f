/*
 * Rounds the magnitude half-up at the given scale, then restores the sign.
 */
#include "Arrotondamento.h"

#include <cmath>

double arrotonda(double valore, int decimali) {
    const double scala = std::pow(10.0, decimali);
    const double segno = valore < 0 ? -1.0 : 1.0;
    return segno * std::floor(std::abs(valore) * scala + 0.5 + 1e-7) / scala;
}
