#include "PosizioneFinestra.h"

#include "Impostazioni.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QToolBar>
#include <QWidget>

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
    // Inside the area, title bar included.
    r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
    r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
    return r;
}

void colloca(QWidget* w, const QString& nome) {
    const QByteArray salvata =
        QSettings(fileFinestre(), QSettings::IniFormat).value(chiave(nome)).toByteArray();
    if (!salvata.isEmpty() && w->restoreGeometry(salvata))
        return;
    QWidget* centro = principale();
    const QScreen* schermo = centro ? centro->screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    // Room for the window frame around the client area.
    const QRect area = schermo->availableGeometry().adjusted(8, 32, -8, -8);
    const QRect r = geometriaPredefinita(w, area, centro ? centro->frameGeometry() : QRect());
    w->resize(r.size());
    w->move(r.topLeft());
}

void ricorda(const QWidget* w, const QString& nome) {
    QSettings s(fileFinestre(), QSettings::IniFormat);
    s.setValue(chiave(nome), w->saveGeometry());
}

} // namespace PosizioneFinestra
