#include "FattureAccompagnatorie.h"

#include "FattureEmesse/FattureEmesse.h"
#include "Principale.h"

FattureAccompagnatorie::FattureAccompagnatorie(QN7Form& form, QWidget* parent)
    : EditorDocumento(form, profilo(), parent) {
    // Opened by another path than the main window's list, it still shows the company's caption.
    setWindowTitle(CaptionFatAcc(form));
}

ProfiloDocumento FattureAccompagnatorie::profilo() {
    // The invoice's controls, look-ups, imports and guards, with the kind's own values.
    ProfiloDocumento p = FattureEmesse::profilo();
    p.nomeFinestra = QStringLiteral("FattureAccompagnatorie");
    p.caption.clear();
    p.titoloMessaggi.clear();
    p.titoliDallaCaption = true;
    p.nomeErrori = QStringLiteral("FA/RF");
    p.riformattaProvvigioniDuplicando = false;

    p.regole.tipoDocumento = 22;
    p.regole.serieNumerazione = QStringLiteral("22_FattureAccompagnatorie");
    p.regole.ultimaModificaMagazzino = false;
    p.regole.causalePrimaNota = QStringLiteral("FA");

    // Same layout folder and print title as the invoice; its own default layout.
    p.colonnaLayout = QStringLiteral("22_FattureAccompagnatorie");
    p.layoutProprio = QStringLiteral("FatturaAccompagnatoria.rpt");
    return p;
}
