#include "PosizioneFinestra.h"

#include "Impostazioni.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace PosizioneFinestra {

namespace {

QString fileFinestre() {
    return Impostazioni::percorso(QStringLiteral("Active/Finestre.ini"));
}

QString chiave(const QString& nome) {
    return QStringLiteral("Finestre/%1").arg(nome);
}

// The open main window, the one record windows centre on.
QWidget* principale() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("principale") && w->isVisible())
            return w;
    return nullptr;
}

std::optional<QMargins> g_cornice;
// The frame a window placed here was last shown with.
QMargins g_corniceVista;

QMargins marginiDi(const QWidget* w) {
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return QMargins(std::max(0, g.left() - f.left()), std::max(0, g.top() - f.top()),
                    std::max(0, f.right() - g.right()), std::max(0, f.bottom() - g.bottom()));
}

// The screen a geometry lies on most (the main window's, or the first, when on none).
const QScreen* schermoDi(const QRect& r, const QWidget* principale) {
    if (const QScreen* s = QGuiApplication::screenAt(r.center()))
        return s;
    return principale ? principale->screen() : QGuiApplication::primaryScreen();
}

// Once the window manager has framed the window (its first exposure), the frame it drew is
// known: the window is put back within the screen if the frame expected was smaller, and that
// frame is the one expected next time. A window the program resized meanwhile is left as it is.
class SorveglianzaCornice : public QObject {
public:
    SorveglianzaCornice(QWidget* w, QObject* parent) : QObject(parent), m_w(w), m_dimensione(w->size()) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Expose && m_w && m_w->windowHandle() == o &&
            m_w->windowHandle()->isExposed()) {
            verifica();
            deleteLater();
        }
        return QObject::eventFilter(o, e);
    }

private:
    void verifica() {
        const QMargins m = marginiDi(m_w);
        if (m.isNull() || g_cornice)
            return;
        g_corniceVista = m;
        if (m_w->size() != m_dimensione ||
            (m_w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        if (const QScreen* s = schermoDi(m_w->frameGeometry(), principale())) {
            const QRect r = dentro(m_w->geometry(), m, s->availableGeometry());
            if (r != m_w->geometry())
                m_w->setGeometry(r);
        }
    }
    QPointer<QWidget> m_w;
    QSize m_dimensione; // as placed
};

void sorvegliaCornice(QWidget* w) {
    w->winId();
    if (QWindow* finestra = w->windowHandle())
        finestra->installEventFilter(new SorveglianzaCornice(w, finestra));
}

void disponi(QWidget* w, const QSize& s) {
    w->resize(s);
    if (QLayout* l = w->layout())
        l->activate();
}

// Height the grid lacks to show `righe` rows under its heading.
int altezzaMancante(const QTableView* g, int righe) {
    const int intestazione = g->horizontalHeader()->isVisible() ? g->horizontalHeader()->height() : 0;
    const int serve = intestazione + righe * g->verticalHeader()->defaultSectionSize() + 2 * g->frameWidth() +
                      (g->horizontalScrollBar()->isVisible() ? g->horizontalScrollBar()->height() : 0);
    return std::max(0, serve - g->height());
}

} // namespace

QRect geometriaPredefinita(QWidget* w, const QRect& area, const QRect& centro, int righe) {
    // Sizes cached while the window was being built (a tab page laid out before its group
    // boxes were filled) are read afresh, as showing the window does: else the window grows
    // when shown and its bottom falls off the screen.
    for (QWidget* c : w->findChildren<QWidget*>())
        c->updateGeometry();
    QSize s = w->size().expandedTo(w->minimumSizeHint());
    disponi(w, s);
    // Every tool on view: each toolbar as wide as its tools ask for.
    int larghezza = s.width();
    for (const QToolBar* t : w->findChildren<QToolBar*>()) {
        if (!t->isVisibleTo(w) || t->orientation() != Qt::Horizontal)
            continue;
        larghezza = std::max(larghezza, s.width() - t->width() + t->sizeHint().width());
    }
    s.setWidth(std::min(larghezza, area.width()));
    disponi(w, s);
    // The rows grid: its rows on view, as far as the area allows (the layout may share the
    // added height with other stretching parts, hence the few passes).
    if (const auto* g = w->findChild<QTableView*>(QStringLiteral("Fg1"))) {
        for (int passo = 0; passo < 4 && g->isVisibleTo(w); ++passo) {
            const int manca = altezzaMancante(g, righe);
            if (manca == 0 || s.height() >= area.height())
                break;
            s.setHeight(std::min(s.height() + manca, area.height()));
            disponi(w, s);
        }
    }
    s = s.boundedTo(area.size());
    disponi(w, s);
    QRect r(QPoint(), s);
    r.moveCenter((centro.isEmpty() ? area : centro).center());
    return dentro(r, QMargins(), area);
}

QRect dentro(const QRect& geometria, const QMargins& cornice, const QRect& disponibile) {
    const QRect area = disponibile.marginsRemoved(cornice);
    QRect r(geometria.topLeft(), geometria.size().boundedTo(area.size()));
    r.moveLeft(
        std::clamp(r.left(), area.left(), std::max(area.left(), area.left() + area.width() - r.width())));
    r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.top() + area.height() - r.height())));
    return r;
}

QRect collocazione(QWidget* w, const QRect& disponibile, const QMargins& cornice, const QRect& centro,
                   int righe) {
    // The client area gets what the frame leaves of the available area; the frame is centred.
    const QPoint spostamento((cornice.left() - cornice.right()) / 2, (cornice.top() - cornice.bottom()) / 2);
    const QRect r = geometriaPredefinita(w, disponibile.marginsRemoved(cornice),
                                         centro.isEmpty() ? QRect() : centro.translated(spostamento), righe);
    return dentro(r, cornice, disponibile);
}

QMargins cornice() {
    if (g_cornice)
        return *g_cornice;
    // The main window's frame tells what the window manager adds; a maximised main window may
    // be drawn without its borders, so the frame a placed window showed counts too.
    QMargins m = g_corniceVista;
    if (const QWidget* p = principale()) {
        const QMargins dellaPrincipale = marginiDi(p);
        m = QMargins(std::max(m.left(), dellaPrincipale.left()), std::max(m.top(), dellaPrincipale.top()),
                     std::max(m.right(), dellaPrincipale.right()),
                     std::max(m.bottom(), dellaPrincipale.bottom()));
    }
    return m;
}

void impostaCornice(std::optional<QMargins> m) {
    g_cornice = m;
}

void colloca(QWidget* w, const QString& nome) {
    QWidget* centro = principale();
    const QMargins m = cornice();
    const QByteArray salvata =
        QSettings(fileFinestre(), QSettings::IniFormat).value(chiave(nome)).toByteArray();
    if (!salvata.isEmpty() && w->restoreGeometry(salvata)) {
        // Remembered on another screen, or under another frame: still wholly on the screen.
        if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            if (const QScreen* schermo = schermoDi(w->geometry(), centro)) {
                const QRect r = dentro(w->geometry(), m, schermo->availableGeometry());
                if (r != w->geometry())
                    w->setGeometry(r);
            }
        sorvegliaCornice(w);
        return;
    }
    const QScreen* schermo = centro ? centro->screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    w->setGeometry(
        collocazione(w, schermo->availableGeometry(), m, centro ? centro->frameGeometry() : QRect()));
    sorvegliaCornice(w);
}

void ricorda(const QWidget* w, const QString& nome) {
    QSettings s(fileFinestre(), QSettings::IniFormat);
    s.setValue(chiave(nome), w->saveGeometry());
}

void appartieneAllaPrincipale(QWidget* w, QWidget* principale) {
    if (!principale || w == principale || !w->isWindow() || !principale->isVisible() ||
        !principale->windowHandle())
        return;
    // Menus, tips, splash and tool windows keep the ways of their kind.
    const Qt::WindowType tipo = w->windowType();
    if (tipo != Qt::Window && tipo != Qt::Dialog)
        return;
    QWindow* finestra = w->windowHandle();
    if (!finestra)
        return;
    // A window with a parent widget already belongs to that one's window. A free modal window
    // belongs to the window it is opened from, which it blocks: it must not fall behind it.
    if (!w->parentWidget()) {
        QWidget* proprietario = principale;
        if (w->isModal())
            if (QWidget* attiva = QApplication::activeWindow(); attiva && attiva != w && attiva->windowHandle())
                proprietario = attiva;
        finestra->setTransientParent(proprietario->windowHandle());
    }
    // A window manager keeps a dialog above the window it belongs to, and leaves a plain window
    // free to fall behind it: the window becomes one, with a plain window's title buttons. It is
    // not yet mapped (the show event comes first), so the window system learns the type in time.
    if (tipo == Qt::Window) {
        const Qt::WindowFlags f = (w->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                  Qt::WindowCloseButtonHint;
        w->overrideWindowFlags(f);
        finestra->setFlags(f);
    }
}

} // namespace PosizioneFinestra
