#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <stdexcept>
#include <utility>

// The error trap of every window procedure: a run-time error is shown in Box with the window's
// name as title, the heading "Si è verificato il seguente errore:" and the text
// "Error <n> (<description>) in procedure <procedure> line: 0 of Form <window>"; then the
// procedure ends normally and its caller goes on. A failure that shows a PostgreSQL server gone
// (out of reach, a connection it dropped mid-statement, a commit left without answer) is told in
// plain words instead (Connessioni::rifiutoServer), once in the user's action: the outermost
// procedure under the trap is the action (Connessioni::Azione), which goes no further once told.
// During a save, such a failure is kept by the save instead (Connessioni::Salvataggio), which
// tells it once. A full disk is told in plain words too, once in the action
// (Connessioni::rifiutoDisco).
namespace ErroreTrappola {

// Who reports: the title of the message and the window's name after "of Form". A window
// name alone stands for both.
struct Mittente {
    Mittente(const QString& finestra) : titolo(finestra), finestra(finestra) {}
    Mittente(const char* finestra) : Mittente(QString::fromUtf8(finestra)) {}
    Mittente(const QString& titolo, const QString& finestra) : titolo(titolo), finestra(finestra) {}
    QString titolo;
    QString finestra;
};

QString intestazione();

QString testo(int numero, const QString& descrizione, const QString& procedura, const QString& finestra,
              int riga = 0);
// Number and description of an exception: an ErroreApplicazione (or ErroreDatabase) gives its
// own, any other exception the generic number -2147467259 and its message.
QString testo(const std::exception& e, const QString& procedura, const QString& finestra);

void mostra(const std::exception& e, const QString& procedura, const Mittente& finestra);
void mostraSconosciuto(const QString& procedura, const Mittente& finestra);

// For the procedures that show their errors in a text of their own: true when the trap would show
// none of its own for `e` (collected by a Raccolta, kept by a save, or told as a refusal in plain
// words, which this does); the caller then shows nothing.
bool trattato(const std::exception& e, const QString& titolo);

// The plain trap a few procedures have instead: "Error <n> (<description>) in procedure
// <procedure> of Form <window>", without the line part, in the standard message box.
QString testoSenzaRiga(const std::exception& e, const QString& procedura, const QString& finestra);
void mostraInAvviso(const std::exception& e, const QString& procedura, const QString& finestra);

// While one is alive on this thread, errors trapped are collected instead of shown: a caller
// that runs a step whose procedures trap their own errors learns whether it failed, and why.
class Raccolta {
public:
    Raccolta();
    ~Raccolta();
    Raccolta(const Raccolta&) = delete;
    Raccolta& operator=(const Raccolta&) = delete;
    // "<n> (<description>)" of each error trapped meanwhile, "; "-joined; empty when none.
    QString errori() const;
    void aggiungi(const QString& errore) { m_errori << errore; }
    // Collects a failure: its number and description, and whether it shows the server gone.
    void aggiungi(const std::exception& e);
    // Whether one of the failures collected shows the PostgreSQL server gone (out of reach, or the
    // connection dropped): the caller tells that in plain words, not the engine's text.
    bool serverAssente() const { return m_serverAssente; }

private:
    QStringList m_errori;
    bool m_serverAssente = false;
    Raccolta* m_precedente;
};

// How many errors the traps of this thread have caught so far (shown, kept by a save, collected
// or left untold in an action that told one): a step that runs procedures trapping their own
// errors learns whether any failed.
quint64 trappati();

// A procedure run under the trap, for as long as it runs: the outermost one is the user's action.
class Procedura {
public:
    Procedura();
    ~Procedura();
    Procedura(const Procedura&) = delete;
    Procedura& operator=(const Procedura&) = delete;
};

// Runs f under the trap; false when an error was trapped and shown.
template <class F> bool esegui(const Mittente& finestra, const QString& procedura, F&& f) {
    const Procedura inCorso;
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        mostra(e, procedura, finestra);
    } catch (...) {
        mostraSconosciuto(procedura, finestra);
    }
    return false;
}

// Runs f under the plain trap; false when an error was trapped and shown.
template <class F> bool eseguiInAvviso(const QString& finestra, const QString& procedura, F&& f) {
    const Procedura inCorso;
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        mostraInAvviso(e, procedura, finestra);
    } catch (...) {
        mostraInAvviso(std::runtime_error("Unspecified error"), procedura, finestra);
    }
    return false;
}

} // namespace ErroreTrappola
