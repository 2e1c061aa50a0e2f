/*
 * Runs the tools-menu backup under a wait cursor. It makes the program's backup folder and offers
 * it, asks for a destination folder and a yes/no confirmation, then has AmministrazioneDatabase
 * write the open company's backup there and reports success. Clessidra keeps the cursor override
 * paired with its removal, and every failure goes to the main window's error trap after the
 * pointer is restored.
 */
#include "BackupDatabase.h"

#include "AmministrazioneDatabase.h"
#include "ErroreTrappola.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "Modulo.h"
#include "QN7Form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

namespace {

// The hourglass while the tool works; the pointer is back to normal however it ends.
class Clessidra {
public:
    Clessidra() { imposta(); }
    ~Clessidra() { togli(); }
    void imposta() {
        if (!m_attiva) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_attiva = true;
        }
    }
    void togli() {
        if (m_attiva) {
            QApplication::restoreOverrideCursor();
            m_attiva = false;
        }
    }

private:
    // Keeps setOverrideCursor and restoreOverrideCursor paired. Qt stacks override cursors, so a
    // second set would need two restores, and an extra restore would pop a cursor set by someone
    // else.
    bool m_attiva = false;
};

} // namespace

QWidget* BackupDatabase(QWidget* proprietario) {
    Clessidra clessidra;
    try {
        const QString iniziale = AmministrazioneDatabase::cartellaBackup() + QLatin1Char('/');
        // The program's own folder, made as its other folders are (0750).
        Impostazioni::creaCartella(iniziale);
        const QString cartella = Modulo::BrowseForFolder(
            proprietario, iniziale, QStringLiteral("Please select a folder:"), false, false);
        if (cartella.isEmpty())
            return nullptr;
        if (objForm().MSGYesNO(
                QStringLiteral("Effettuare il backup del database corrrente nel percorso '%1'?")
                    .arg(cartella),
                NomeProdotto) == Messaggi::Annulla)
            return nullptr;
        clessidra.imposta();
        const QString db = objForm().NomeDB;
        // Uses the connection fields objForm holds now, so the backup is of the company currently
        // open; db is read first so the message names it.
        AmministrazioneDatabase::backup(objForm().parametri(), cartella);
        // Lets the window repaint before the pointer returns to normal and the message box
        // appears; user input is held back meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        clessidra.togli();
        Messaggi::avviso(
            QStringLiteral("Backup del database '%1' in '%2' eseguito correttamente.").arg(db, cartella),
            QStringLiteral("Backup database"));
    } catch (const std::exception& e) {
        // Told as the main window's tool tells its errors: under the program's name.
        clessidra.togli();
        ErroreTrappola::mostra(e, QStringLiteral("ActiveBar24_ToolClick"),
                               {NomeProdotto, QStringLiteral("principale")});
    } catch (...) {
        clessidra.togli();
        ErroreTrappola::mostraSconosciuto(QStringLiteral("ActiveBar24_ToolClick"),
                                          {NomeProdotto, QStringLiteral("principale")});
    }
    return nullptr;
}
