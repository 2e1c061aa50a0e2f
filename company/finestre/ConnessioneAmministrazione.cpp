/*
 * Implements the guard that points objForm at a server's master database for the administration
 * windows and puts the saved fields back in its destructor. Alongside it are the helpers those
 * windows share: yielding so the progress box can repaint, refusing a name this workstation has
 * already registered, and building the common progress box, buttons and status bar.
 */
#include "ConnessioneAmministrazione.h"

#include "DatabaseImpostazioni.h"
#include "Errori.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "QN7Form.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

ConnessioneAmministrazione::ConnessioneAmministrazione(const QString& server)
    : m_salvati(objForm().parametri()), m_server(parametri(server, QStringLiteral("master"))) {
    objForm().impostaParametri(m_server);
}

ParametriConnessione ConnessioneAmministrazione::parametri(const QString& server, const QString& database) {
    ParametriConnessione p = objForm().parametri();
    // Only the settings-database kind is swapped to the company login; for a company connection
    // its user and password carry over unchanged.
    if (p.tipo == ACCESS) {
        // Pointed at the settings database: the server is reached with the company login.
        p.utente = QStringLiteral("sa");
        p.password = Impostazioni::passwordSQL();
    }
    p.tipo = SQLServer;
    p.server = server;
    p.database = database;
    return p;
}

ConnessioneAmministrazione::~ConnessioneAmministrazione() {
    objForm().impostaParametri(m_salvati);
}

ParametriConnessione ConnessioneAmministrazione::database(const QString& nome) const {
    // Same server and login as the guard's master connection with only the database name replaced,
    // so objForm is left untouched.
    ParametriConnessione p = m_server;
    p.database = nome;
    return p;
}

namespace AmministrazioneFinestre {

void cedi() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void rifiutaNomeRegistrato(const QString& nome, const QString& intestazione) {
    // The lookup ignores case, so "Rossi" is refused when "ROSSI" is listed; the message quotes
    // the stored spelling and its server.
    if (const auto d = DatabaseImpostazioni::database(nome))
        throw Rifiuto(
                intestazione,
                QStringLiteral("Il nome \"%1\" è già registrato in questa postazione per la ditta del server "
                               "%2: una nuova ditta non può prenderne il posto. Nulla è stato creato.\r\n"
                               "Scegliere un altro nome; per collegare il nome \"%1\" a un'altra ditta "
                               "usare la finestra \"Crea nuovo database ditta\", opzione \"Collegamento a "
                               "Database esistente (Installazione CLIENT)\".")
                .arg(d->nome, d->server));
}

Avanzamento creaAvanzamento(QWidget* finestra, const QString& captionConferma) {
    Avanzamento a;
    a.stato = new QPlainTextEdit(finestra);
    a.stato->setObjectName(QStringLiteral("Text1"));
    a.stato->setReadOnly(true);
    a.conferma = new QPushButton(captionConferma, finestra);
    a.conferma->setObjectName(QStringLiteral("Command1"));
    a.annulla = new QPushButton(QStringLiteral("Annulla"), finestra);
    a.annulla->setObjectName(QStringLiteral("Command2"));
    a.barra = new QStatusBar(finestra);
    a.barra->setObjectName(QStringLiteral("ActiveBar23"));
    a.barra->setSizeGripEnabled(false);
    a.pulsanti = new QHBoxLayout;
    a.pulsanti->addStretch();
    a.pulsanti->addWidget(a.conferma);
    a.pulsanti->addWidget(a.annulla);
    return a;
}

} // namespace AmministrazioneFinestre
