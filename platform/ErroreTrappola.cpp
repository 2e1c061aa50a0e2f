#include "ErroreTrappola.h"

#include "Errori.h"
#include "Messaggi.h"

namespace ErroreTrappola {

namespace {
constexpr int NumeroGenerico = -2147467259; // "Unspecified error"

void mostraTesto(const QString& t, const QString& finestra) {
    Messaggi::mostra({Messaggi::Tipo::Box, finestra, t, intestazione()});
}
} // namespace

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

void mostra(const std::exception& e, const QString& procedura, const Mittente& finestra) {
    mostraTesto(testo(e, procedura, finestra.finestra), finestra.titolo);
}

void mostraSconosciuto(const QString& procedura, const Mittente& finestra) {
    mostraTesto(testo(NumeroGenerico, QStringLiteral("Unspecified error"), procedura, finestra.finestra),
                finestra.titolo);
}

} // namespace ErroreTrappola
