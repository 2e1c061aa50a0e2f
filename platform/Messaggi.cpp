#include "Messaggi.h"

#include <QApplication>
#include <QMessageBox>

namespace Messaggi {

namespace {
Gestore g_gestore;
MostraBox g_box;
PreparaBox g_preparaBox;
} // namespace

void impostaGestore(Gestore g) { g_gestore = std::move(g); }
void impostaFinestraBox(MostraBox f) { g_box = std::move(f); }
void impostaPreparazioneBox(PreparaBox f) { g_preparaBox = std::move(f); }

int mostra(const Richiesta& r) {
    if (r.tipo == Tipo::Box && g_preparaBox) {
        try {
            g_preparaBox(r);
        } catch (...) {
        }
    }
    if (g_gestore)
        return g_gestore(r);
    QWidget* padre = QApplication::activeWindow();
    switch (r.tipo) {
    case Tipo::OkAnnulla: {
        const auto b = QMessageBox::question(padre, r.titolo, r.testo, QMessageBox::Ok | QMessageBox::Cancel,
                                             QMessageBox::Ok);
        return b == QMessageBox::Ok ? OK : Annulla;
    }
    case Tipo::SiNo: {
        const auto b = QMessageBox::question(padre, r.titolo, r.testo, QMessageBox::Yes | QMessageBox::No,
                                             r.predefinita == No ? QMessageBox::No : QMessageBox::Yes);
        return b == QMessageBox::Yes ? Si : No;
    }
    case Tipo::Avviso:
        QMessageBox::information(padre, r.titolo, r.testo);
        return OK;
    case Tipo::Attenzione:
        QMessageBox::warning(padre, r.titolo, r.testo);
        return OK;
    case Tipo::Errore:
        QMessageBox::critical(padre, r.titolo, r.testo);
        return OK;
    case Tipo::Box:
        if (g_box)
            g_box(r.titolo, r.intestazione, r.testo);
        else
            QMessageBox::information(padre, r.titolo, r.intestazione + QStringLiteral("\n\n") + r.testo);
        return OK;
    }
    return OK;
}

int domandaOkAnnulla(const QString& testo, const QString& titolo) {
    return mostra({Tipo::OkAnnulla, titolo, testo, {}});
}
int domandaSiNo(const QString& testo, const QString& titolo, Risposta predefinita) {
    return mostra({Tipo::SiNo, titolo, testo, {}, predefinita});
}
void avviso(const QString& testo, const QString& titolo, Tipo tipo) { mostra({tipo, titolo, testo, {}}); }

} // namespace Messaggi
