/*
 * Routes an exception caught by a window procedure to one place: the innermost Raccolta of the
 * thread collects it, a running save keeps it, a refusal is told in plain words, and anything else
 * is shown as a numbered error text under the window's title. Every trapping entry point adds to a
 * per-thread count before choosing, so trappati grows even when nothing is shown. Procedura
 * brackets a procedure with Connessioni::Azione::entra and esce, and the "told once in the action"
 * checks rely on that. Raccolta instances nest as a stack per thread, linked through m_precedente.
 */
#include "ErroreTrappola.h"

#include "Connessioni.h"
#include "Errori.h"
#include "Messaggi.h"

#include <utility>

namespace ErroreTrappola {

namespace {
constexpr int NumeroGenerico = -2147467259; // "Unspecified error"

// The innermost live Raccolta on this thread, or null. Each constructor pushes itself and each
// destructor restores the one before, so collectors must end in reverse order of creation.
thread_local Raccolta* t_raccolta = nullptr;
thread_local quint64 t_trappati = 0;

// Any ErroreApplicazione, including subclasses such as ErroreDatabase and Rifiuto, gives its own
// number and text. Any other exception gives the generic number, with what() read in the local
// 8-bit encoding.
std::pair<int, QString> numeroEDescrizione(const std::exception& e) {
    if (const auto* a = dynamic_cast<const ErroreApplicazione*>(&e))
        return {a->numero(), a->testo()};
    return {NumeroGenerico, QString::fromLocal8Bit(e.what())};
}

void mostraTesto(const QString& t, const QString& finestra) {
    Messaggi::mostra({Messaggi::Tipo::Box, finestra, t, intestazione()});
}

// A refusal told as it is, in plain words, under its heading: a server gone or a full disk once in
// the action (nothing at all when told already), a lock not had in time and any other Rifiuto every
// time. False for any other error.
bool mostraRifiuto(const std::exception& e, const QString& titolo) {
    // An earlier failure of this action was already told, so this one counts as handled and
    // nothing more is shown.
    if (Connessioni::Azione::giaDetta(e))
        return true;
    if (const std::optional<Rifiuto> s = Connessioni::rifiutoServer(e)) {
        Messaggi::mostra({Messaggi::Tipo::Box, titolo, s->testo(), s->intestazione()});
        // Marks the failure as told, so later failures of the same action stop at giaDetta.
        Connessioni::Azione::detta(e);
        return true;
    }
    if (const std::optional<Rifiuto> d = Connessioni::rifiutoDisco(e)) {
        Messaggi::mostra({Messaggi::Tipo::Box, titolo, d->testo(), d->intestazione()});
        Connessioni::Azione::detta(e);
        return true;
    }
    if (const std::optional<Rifiuto> b = Connessioni::rifiutoBlocco(e)) {
        Messaggi::mostra({Messaggi::Tipo::Box, titolo, b->testo(), b->intestazione()});
        return true;
    }
    if (const auto* r = dynamic_cast<const Rifiuto*>(&e)) {
        Messaggi::mostra({Messaggi::Tipo::Box, titolo, r->testo(), r->intestazione()});
        return true;
    }
    return false;
}
} // namespace

// Entry and exit must pair. esegui holds one as a local, so the destructor runs on every way out,
// an exception included.
Procedura::Procedura() {
    Connessioni::Azione::entra();
}

Procedura::~Procedura() {
    Connessioni::Azione::esce();
}

QString intestazione() {
    return QStringLiteral("Si è verificato il seguente errore:");
}

QString testo(int numero, const QString& descrizione, const QString& procedura, const QString& finestra,
              int riga) {
    return QStringLiteral("Error %1 (%2) in procedure %3 line: %4 of Form %5")
        .arg(QString::number(numero), descrizione, procedura, QString::number(riga), finestra);
}

QString testo(const std::exception& e, const QString& procedura, const QString& finestra) {
    if (const auto* a = dynamic_cast<const ErroreApplicazione*>(&e))
        return testo(a->numero(), a->testo(), procedura, finestra);
    return testo(NumeroGenerico, QString::fromLocal8Bit(e.what()), procedura, finestra);
}

Raccolta::Raccolta() : m_precedente(t_raccolta) {
    t_raccolta = this;
}

Raccolta::~Raccolta() {
    t_raccolta = m_precedente;
}

void Raccolta::aggiungi(const std::exception& e) {
    const auto [numero, descrizione] = numeroEDescrizione(e);
    aggiungi(QStringLiteral("%1 (%2)").arg(numero).arg(descrizione));
    // A server-gone failure is remembered besides its text, so the caller can tell it in plain
    // words once the collection ends.
    if (Connessioni::rifiutoServer(e))
        m_serverAssente = true;
}

QString Raccolta::errori() const {
    return m_errori.join(QStringLiteral("; "));
}

quint64 trappati() {
    return t_trappati;
}

void mostra(const std::exception& e, const QString& procedura, const Mittente& finestra) {
    ++t_trappati;
    if (t_raccolta) {
        t_raccolta->aggiungi(e);
        return;
    }
    // A save the server cut off tells it once, when it ends.
    if (Connessioni::Salvataggio::trattieni(e) || mostraRifiuto(e, finestra.titolo))
        return;
    mostraTesto(testo(e, procedura, finestra.finestra), finestra.titolo);
}

QString testoSenzaRiga(const std::exception& e, const QString& procedura, const QString& finestra) {
    const auto [numero, descrizione] = numeroEDescrizione(e);
    return QStringLiteral("Error %1 (%2) in procedure %3 of Form %4")
        .arg(QString::number(numero), descrizione, procedura, finestra);
}

// Follows the same order as mostra but without the final text: true means the caller must show
// nothing of its own.
bool trattato(const std::exception& e, const QString& titolo) {
    ++t_trappati;
    if (t_raccolta) {
        t_raccolta->aggiungi(e);
        return true;
    }
    return Connessioni::Salvataggio::trattieni(e) || mostraRifiuto(e, titolo);
}

void mostraInAvviso(const std::exception& e, const QString& procedura, const QString& finestra) {
    if (trattato(e, finestra))
        return;
    Messaggi::avviso(testoSenzaRiga(e, procedura, finestra), QString());
}

// A non-standard exception carries no text, so the generic number and description stand in. A
// Raccolta gets them in its usual "<n> (<description>)" form, and no refusal or save check
// applies.
void mostraSconosciuto(const QString& procedura, const Mittente& finestra) {
    ++t_trappati;
    if (t_raccolta) {
        t_raccolta->aggiungi(QStringLiteral("%1 (Unspecified error)").arg(NumeroGenerico));
        return;
    }
    mostraTesto(testo(NumeroGenerico, QStringLiteral("Unspecified error"), procedura, finestra.finestra),
                finestra.titolo);
}

} // namespace ErroreTrappola
