#include "RegistrazioneFinestre.h"

#include "Globali.h"
#include "NumerazioneDocumenti.h"
#include "ParametriAzienda.h"
#include "RegistroFinestre.h"

void registraFinestre() {
    // One line per window: RegistroFinestre::registra("Name", [] { return new Window(); });
    RegistroFinestre::registra("ParametriAzienda", [] { return new ParametriAzienda(objForm()); });
    RegistroFinestre::registra("NumerazioneDocumenti", [] { return new NumerazioneDocumenti(objForm()); });
}
