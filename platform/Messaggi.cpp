#include "Messaggi.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace Messaggi {

namespace {
Gestore g_gestore;
MostraBox g_box;
PreparaBox g_preparaBox;

// The program's windows in the order the user last activated them, the latest first.
QList<QPointer<QWidget>> g_attivate;

void annotaAttiva() {
    QWidget* w = QApplication::activeWindow();
    if (!w)
        return;
    g_attivate.removeIf([w](const QPointer<QWidget>& p) { return !p || p == w; });
    g_attivate.prepend(w);
    if (g_attivate.size() > 32)
        g_attivate.removeLast();
}

// From the application's start: the window a message comes from may have been activated before
// any message was shown.
void seguiAttivazioni() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow*) { annotaAttiva(); });
}
Q_COREAPP_STARTUP_FUNCTION(seguiAttivazioni)

// Where the keyboard was when a message came.
struct Provenienza {
    QPointer<QWidget> finestra;
    QPointer<QWidget> fuoco;
};

// After the message the window is active again, with the focus where it was. A window that
// closed meanwhile, or that is active already with its focus in place, is left alone; a window
// not yet active again takes the focus back when it is.
void restituisci(const Provenienza& p) {
    QWidget* w = p.finestra;
    if (!w || !w->isVisible())
        return;
    if (QWidget* f = p.fuoco;
        f && f->window() == w && f->isVisible() && f->isEnabled() && w->focusWidget() != f)
        f->setFocus(Qt::ActiveWindowFocusReason);
    if (QApplication::activeWindow() != w)
        w->activateWindow();
}
} // namespace

QWidget* finestraDiProvenienza() {
    QWidget* w = QApplication::activeWindow();
    if (w && w->isVisible())
        return w;
    // A window that has just closed (a look-up, whose choice brought the message) is no longer
    // active, and the one below it is not active yet.
    for (const QPointer<QWidget>& p : std::as_const(g_attivate))
        if (p && p->isVisible())
            return p;
    return nullptr;
}

void impostaGestore(Gestore g) { g_gestore = std::move(g); }
void impostaFinestraBox(MostraBox f) { g_box = std::move(f); }
void impostaPreparazioneBox(PreparaBox f) { g_preparaBox = std::move(f); }

std::unique_ptr<QMessageBox> finestra(const Richiesta& r, QWidget* padre) {
    QMessageBox::Icon icona = QMessageBox::Information;
    QMessageBox::StandardButtons pulsanti = QMessageBox::Ok;
    QMessageBox::StandardButton predefinito = QMessageBox::Ok;
    switch (r.tipo) {
    case Tipo::OkAnnulla:
        icona = QMessageBox::Question;
        pulsanti = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Tipo::SiNo:
        icona = QMessageBox::Question;
        pulsanti = QMessageBox::Yes | QMessageBox::No;
        predefinito = r.predefinita == No ? QMessageBox::No : QMessageBox::Yes;
        break;
    case Tipo::Attenzione:
        icona = QMessageBox::Warning;
        break;
    case Tipo::Errore:
        icona = QMessageBox::Critical;
        break;
    case Tipo::Avviso:
    case Tipo::Box:
        break;
    }
    auto box = std::make_unique<QMessageBox>(icona, r.titolo, r.testo, pulsanti, padre);
    box->setDefaultButton(predefinito);
    return box;
}

int risposta(const Richiesta& r, const QMessageBox& box) {
    const QMessageBox::StandardButton b = box.standardButton(box.clickedButton());
    switch (r.tipo) {
    case Tipo::OkAnnulla:
        return b == QMessageBox::Ok ? OK : Annulla;
    case Tipo::SiNo:
        return b == QMessageBox::Yes ? Si : No;
    default:
        return OK;
    }
}

namespace {
// The dialog of a request, above the window it comes from.
int chiedi(const Richiesta& r, QWidget* padre) {
    if (r.tipo == Tipo::Box) {
        if (g_box)
            g_box(r.titolo, r.intestazione, r.testo);
        else
            QMessageBox::information(padre, r.titolo, r.intestazione + QStringLiteral("\n\n") + r.testo);
        return OK;
    }
    const std::unique_ptr<QMessageBox> box = finestra(r, padre);
    box->exec();
    return risposta(r, *box);
}
} // namespace

int mostra(const Richiesta& r) {
    if (r.tipo == Tipo::Box && g_preparaBox) {
        try {
            g_preparaBox(r);
        } catch (...) {
        }
    }
    QWidget* padre = finestraDiProvenienza();
    const Provenienza provenienza{padre, padre ? padre->focusWidget() : nullptr};
    const int risposta = g_gestore ? g_gestore(r) : chiedi(r, padre);
    restituisci(provenienza);
    return risposta;
}

int domandaOkAnnulla(const QString& testo, const QString& titolo) {
    return mostra({Tipo::OkAnnulla, titolo, testo, {}});
}
int domandaSiNo(const QString& testo, const QString& titolo, Risposta predefinita) {
    return mostra({Tipo::SiNo, titolo, testo, {}, predefinita});
}
void avviso(const QString& testo, const QString& titolo, Tipo tipo) { mostra({tipo, titolo, testo, {}}); }

} // namespace Messaggi
