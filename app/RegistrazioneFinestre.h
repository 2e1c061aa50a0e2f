#pragma once

// Registers the factory of every window of the program (one line per window).
void registraFinestre();
