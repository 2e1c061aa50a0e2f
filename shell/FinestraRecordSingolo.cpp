/*
 * Dispatches the single-record windows' toolbar by tool name to edit, save, cancel, print or the
 * video guide, under the error trap named after the window; any other tool name does nothing.
 */
#include "FinestraRecordSingolo.h"

#include "ActiveBar.h"
#include "ErroreTrappola.h"
#include "Modulo.h"

void FinestraRecordSingolo::ActiveBar21_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"), [&] {
        const QString n = Tool->Name();
        if (n == QLatin1String("Modifica"))
            Modifica();
        else if (n == QLatin1String("Salva"))
            salvaDallaBarra();
        else if (n == QLatin1String("Annulla"))
            Annulla();
        else if (n == QLatin1String("Stampa"))
            Stampa();
        else if (n == QLatin1String("Help"))
            Modulo::ApriGuidaVideo();
    });
}
