#pragma once

// The one rounding of amounts: half-up (away from zero) to the given decimals. A tiny margin
// absorbs the binary error of products such as 1.005 x 100, so 1.005 rounds to 1.01 as it
// would on paper; no extra amount is ever added to what is stored.
double arrotonda(double valore, int decimali = 2);
