#pragma once

#include <QString>

#include <exception>
#include <utility>

// The error trap of every window procedure: a run-time error is shown in Box with the window's
// name as title, the heading "Si è verificato il seguente errore:" and the text
// "Error <n> (<description>) in procedure <procedure> line: 0 of Form <window>"; then the
// procedure ends normally and its caller goes on.
namespace ErroreTrappola {

QString intestazione();

QString testo(int numero, const QString& descrizione, const QString& procedura, const QString& finestra,
              int riga = 0);
// Number and description of an exception: an ErroreApplicazione (or ErroreDatabase) gives its
// own, any other exception the generic number -2147467259 and its message.
QString testo(const std::exception& e, const QString& procedura, const QString& finestra);

void mostra(const std::exception& e, const QString& procedura, const QString& finestra);
void mostraSconosciuto(const QString& procedura, const QString& finestra);

// Runs f under the trap; false when an error was trapped and shown.
template <class F> bool esegui(const QString& finestra, const QString& procedura, F&& f) {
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

} // namespace ErroreTrappola
