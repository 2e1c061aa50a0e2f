#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

// Every modal question and notice of the program goes through here, so a test can answer
// or record them instead of blocking on a dialog.
//
// A message gives the keyboard back: the window it came from is active again afterwards, with the
// focus where it was, whether the user answered it or a test's handler did.
namespace Messaggi {

// Answers, with the values the windows compare against.
enum Risposta { OK = 1, Annulla = 2, Si = 6, No = 7 };

enum class Tipo {
    OkAnnulla,   // question with OK and Cancel (question icon)
    SiNo,        // question with Yes and No
    Avviso,      // notice with OK (information icon)
    Attenzione,  // notice with OK (exclamation icon)
    Errore,      // notice with OK (critical icon)
    Box          // the program's own message window: title, heading, text
};

struct Richiesta {
    Tipo tipo;
    QString titolo;
    QString testo;
    QString intestazione; // Box only
    Risposta predefinita = Si; // SiNo only: the button Enter presses
};

using Gestore = std::function<int(const Richiesta&)>;

// Installs a handler that answers instead of the dialogs (tests); an empty one restores them.
void impostaGestore(Gestore g);
// Shows (or hands to the handler) and returns the answer; notices return OK.
int mostra(const Richiesta& r);

// The window a message shown now comes from, and belongs to: the active one or, while none is
// (a look-up window has just closed), the one the user last worked in that is still shown.
QWidget* finestraDiProvenienza();

// The box a question or a notice (any request but a Box) is shown in, over `padre`, not shown yet:
// its buttons, and as its default button (the one Enter presses) the request's. risposta reads the
// answer from the button clicked once it has closed.
std::unique_ptr<QMessageBox> finestra(const Richiesta& r, QWidget* padre);
int risposta(const Richiesta& r, const QMessageBox& box);

int domandaOkAnnulla(const QString& testo, const QString& titolo);
int domandaSiNo(const QString& testo, const QString& titolo, Risposta predefinita = Si);
void avviso(const QString& testo, const QString& titolo, Tipo tipo = Tipo::Avviso);

// Who shows the program's message window (set by the shell; a plain box until then).
using MostraBox = std::function<void(const QString& titolo, const QString& intestazione, const QString& testo)>;
void impostaFinestraBox(MostraBox f);

// Runs before every Box request is shown or answered by the test handler (the shell's
// housekeeping and error report); its failures are ignored.
using PreparaBox = std::function<void(const Richiesta&)>;
void impostaPreparazioneBox(PreparaBox f);

} // namespace Messaggi
