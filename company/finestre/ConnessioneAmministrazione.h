#pragma once

#include "Connessioni.h"

#include <QString>

class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;

// While a database administration window works on a server, objForm points at that server's
// administration database ("master"), as the windows always did; this guard sets that up and
// puts the five connection fields back when it goes out of scope, after a failure too.
class ConnessioneAmministrazione {
public:
    explicit ConnessioneAmministrazione(const QString& server);
    ~ConnessioneAmministrazione();
    ConnessioneAmministrazione(const ConnessioneAmministrazione&) = delete;
    ConnessioneAmministrazione& operator=(const ConnessioneAmministrazione&) = delete;

    // The fields of a company database on the same server, with the same login.
    ParametriConnessione database(const QString& nome) const;

    // The fields the guard points objForm at, for a database of that server, without touching
    // objForm: the login of the open company, or, while objForm reads the settings database, the
    // company login ("sa" and the key Database/PasswordSQL as the settings file holds it now).
    static ParametriConnessione parametri(const QString& server, const QString& database);

private:
    ParametriConnessione m_salvati;
    ParametriConnessione m_server;
};

namespace AmministrazioneFinestre {

// Lets the progress box repaint between two steps; user input waits until the step ends.
void cedi();

// A new company (created, or restored as "Nuova ditta") never takes a name this workstation has
// registered: the row would point every workstation sharing the settings at the new company.
// Throws a Rifiuto naming the name, its server and the link option, which alone re-links a name.
void rifiutaNomeRegistrato(const QString& nome, const QString& intestazione);

// The lower part the database windows share: the read-only progress box "Text1", the buttons
// "Command1" (with `captionConferma`) and "Command2" ("Annulla"), right-aligned in `pulsanti`,
// and the status bar "ActiveBar23"; all created in that order, owned by `finestra`. The window
// puts them in its own layout.
struct Avanzamento {
    QPlainTextEdit* stato;
    QPushButton* conferma;
    QPushButton* annulla;
    QStatusBar* barra;
    QHBoxLayout* pulsanti;
};
Avanzamento creaAvanzamento(QWidget* finestra, const QString& captionConferma);

} // namespace AmministrazioneFinestre
