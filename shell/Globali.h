#pragma once

#include <QString>

class QN7Form;
class QN7Tab;

// The program's module globals: the single instances of the two library classes, created on
// first use and released when the main window closes (objTab first).
QN7Form& objForm();
QN7Tab& objTab();
void rilasciaOggetti();

extern QString NomeProdotto;     // product name, set by the splash window
extern QString InfoSistema;      // operating-system description, set by the main window
extern QString CartellaIniziale; // first folder of the folder picker
