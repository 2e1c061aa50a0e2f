#include "RegistrazioneFinestre.h"

#include "AliquoteIVA.h"
#include "AnagraficaBanche.h"
#include "AnagraficaClienti.h"
#include "AnagraficaFornitori.h"
#include "AnagraficaVettori.h"
#include "BackupDatabase.h"
#include "CausaliContabili.h"
#include "Depositi.h"
#include "DropDatabase.h"
#include "Globali.h"
#include "NumerazioneDocumenti.h"
#include "NuovoDB.h"
#include "ParametriAzienda.h"
#include "PianoDeiConti.h"
#include "RegistroFinestre.h"
#include "Restore.h"
#include "TabelleCodici.h"

#include <QApplication>

void registraFinestre() {
    // One line per window: RegistroFinestre::registra("Name", [] { return new Window(); });
    RegistroFinestre::registra("ParametriAzienda", [] { return new ParametriAzienda(objForm()); });
    RegistroFinestre::registra("NumerazioneDocumenti", [] { return new NumerazioneDocumenti(objForm()); });
    RegistroFinestre::registra("NuovoDB", [] { return new NuovoDB(); });
    RegistroFinestre::registra("Restore", [] { return Restore::apri(); });
    RegistroFinestre::registra("DropDatabase", [] { return new DropDatabase(); });
    RegistroFinestre::registra("BackupDatabase", [] { return BackupDatabase(QApplication::activeWindow()); });
    RegistroFinestre::registra("AliquoteIVA", [] { return new AliquoteIVA(objForm()); });
    RegistroFinestre::registra("AnagraficaVettori", [] { return new AnagraficaVettori(objForm()); });
    RegistroFinestre::registra("UnitàMisura", [] { return new UnitaMisura(objForm()); });
    RegistroFinestre::registra("CausaliTrasporto", [] { return new CausaliTrasporto(objForm()); });
    RegistroFinestre::registra("PianoDeiConti", [] { return new PianoDeiConti(objForm()); });
    RegistroFinestre::registra("CausaliContabili", [] { return new CausaliContabili(objForm()); });
    RegistroFinestre::registra("Depositi", [] { return new Depositi(objForm()); });
    RegistroFinestre::registra("AnagraficaBanche", [] { return new AnagraficaBanche(objForm()); });
    RegistroFinestre::registra("AnagraficaClienti", [] { return new AnagraficaClienti(objForm()); });
    RegistroFinestre::registra("AnagraficaFornitori", [] { return new AnagraficaFornitori(objForm()); });
}
