#pragma once

#include <QDialog>

// Shows a modal dialog. When a test has set an action, the dialog is shown, the action acts
// on it in place of the user, and the dialog is closed if the action left it open.
template <class Finestra, class Azione> void eseguiModale(Finestra& finestra, const Azione& azione) {
    if (azione) {
        finestra.show();
        azione(finestra);
        if (finestra.isVisible())
            finestra.close();
        return;
    }
    finestra.exec();
}
