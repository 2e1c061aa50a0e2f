#include "UscitaCasella.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

bool tastoFunzione(int tasto) {
    return tasto >= Qt::Key_F1 && tasto <= Qt::Key_F35;
}

const char* const ProprietaAbbandono = "abbandonaModifica";

// The windows whose edit is being abandoned now.
QList<QPointer<QWidget>>& inAbbandono() {
    static QList<QPointer<QWidget>> finestre;
    return finestre;
}

} // namespace

// Watches the application's clicks for the guard while its box has the focus. Apart from the
// guard, so the box's own events, which the application's filter sees too, are read once.
class UscitaCasella::Clic : public QObject {
public:
    explicit Clic(UscitaCasella* guardia) : QObject(guardia), m_guardia(guardia) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            return m_guardia->clic(o);
        return false;
    }

private:
    UscitaCasella* m_guardia;
};

UscitaCasella::UscitaCasella(QWidget* casella, std::function<bool()> inAttesa, std::function<bool()> conferma,
                             std::function<void()> scarta)
    : QObject(casella), m_casella(casella), m_inAttesa(std::move(inAttesa)), m_conferma(std::move(conferma)),
      m_scarta(std::move(scarta)) {
    setObjectName(QStringLiteral("UscitaCasella"));
    casella->installEventFilter(this);
}

UscitaCasella* UscitaCasella::di(const QWidget* casella) {
    return casella ? casella->findChild<UscitaCasella*>(QStringLiteral("UscitaCasella"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

QString UscitaCasella::titolo(const QWidget* casella) {
    const QString t = casella->window()->windowTitle();
    return t.isEmpty() ? QApplication::applicationDisplayName() : t;
}

void UscitaCasella::segnaAbbandono(QAction* strumento) {
    strumento->setProperty(ProprietaAbbandono, true);
}

bool UscitaCasella::abbandona(const QObject* o) {
    // A toolbar shows a tool as a button whose default action it is.
    if (const auto* b = qobject_cast<const QToolButton*>(o))
        o = b->defaultAction();
    return o && o->property(ProprietaAbbandono).toBool();
}

// A plain box of the window being abandoned does not see the focus go: its typing is not ended,
// so no check tied to its end (a number out of range, a percentage) speaks over the question.
// A Cancel gives the focus back to it with the text as it was, and the next real leave reads it.
class UscitaCasella::Abbandono::Fuoco : public QObject {
public:
    explicit Fuoco(QWidget* finestra) : m_finestra(finestra) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::FocusOut || !m_finestra)
            return false;
        const auto* casella = qobject_cast<const QLineEdit*>(o);
        return casella && casella->window() == m_finestra;
    }

private:
    QPointer<QWidget> m_finestra;
};

UscitaCasella::Abbandono::Abbandono(QWidget* finestra) : m_finestra(finestra) {
    inAbbandono().append(m_finestra);
    if (finestra) {
        m_fuoco = new Fuoco(finestra);
        qApp->installEventFilter(m_fuoco);
    }
}

UscitaCasella::Abbandono::~Abbandono() {
    if (m_fuoco) {
        qApp->removeEventFilter(m_fuoco);
        delete m_fuoco;
    }
    // Its own entry, and any of a window deleted meanwhile.
    QList<QPointer<QWidget>>& l = inAbbandono();
    if (const qsizetype i = l.indexOf(m_finestra); i >= 0)
        l.removeAt(i);
    l.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
}

bool UscitaCasella::Abbandono::in(const QWidget* w) {
    const QWidget* finestra = w ? w->window() : nullptr;
    return finestra && std::any_of(inAbbandono().cbegin(), inAbbandono().cend(),
                                   [finestra](const QPointer<QWidget>& p) { return p.data() == finestra; });
}

void UscitaCasella::osserva(bool si) {
    if (si && !m_osservatore) {
        m_osservatore = new Clic(this);
        qApp->installEventFilter(m_osservatore);
    } else if (!si && m_osservatore) {
        // Not deleted at once: the application may be handing it an event.
        qApp->removeEventFilter(m_osservatore);
        m_osservatore->deleteLater();
        m_osservatore = nullptr;
    }
}

bool UscitaCasella::eventFilter(QObject* o, QEvent* e) {
    if (o != m_casella)
        return false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (m_tastoRifiutato != 0 && k->key() == m_tastoRifiutato) {
            m_tastoRifiutato = 0;
            e->accept();
            return true;
        }
        m_tastoRifiutato = 0;
        // Tab and Shift+Tab leave the box, and the window's function keys act, only once the
        // text is read.
        const bool tab = (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
                         !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if ((tab || tastoFunzione(k->key())) && !m_conferma()) {
            e->accept();
            return true;
        }
        return false;
    }
    case QEvent::ShortcutOverride: {
        // A window's shortcut (F10 "Salva", Ctrl+...) acts on the text read: the box says first
        // whether the key is its own (Ctrl+C, Delete, ...); for any other, the text is read,
        // and a refused one keeps the shortcut, and the key's press, from acting.
        o->event(e);
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool scorciatoia =
            tastoFunzione(k->key()) || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!e->isAccepted() && scorciatoia && m_inAttesa() && !m_conferma()) {
            m_tastoRifiutato = k->key();
            e->accept();
        }
        return true;
    }
    case QEvent::FocusIn:
        // While the box has the focus, a click anywhere else reads the text first (a toolbar's
        // tool takes no focus, so the box would not be left).
        osserva(true);
        return false;
    case QEvent::Hide:
        // Off the screen (its window closed, the record abandoned): no click is read for it.
        osserva(false);
        return false;
    case QEvent::FocusOut: {
        // A popup, or another window, takes the focus for a while: the box is not left. Nor is it
        // by its window closing.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason ||
            !m_casella->window()->isVisible())
            return false;
        // Nor by its window's edit being abandoned (the box disabled, the focus moved by code).
        if (Abbandono::in(m_casella)) {
            osserva(false);
            return false;
        }
        // Nor is it left for its own popup (a combo's list takes the focus once shown).
        if (QWidget* nuovo = QApplication::focusWidget(); nuovo && !fuoriDallaCasella(nuovo))
            return false;
        if (m_conferma()) {
            osserva(false);
        } else {
            // A click on a control that takes the focus moved it here before the click itself is
            // delivered: the click does nothing, and the focus comes back to the box.
            m_clicRifiutato = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_clicRifiutato = false;
                    if (m_casella->isVisible() && m_casella->isEnabled())
                        m_casella->setFocus(Qt::OtherFocusReason);
                    else
                        osserva(false);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    default:
        return false;
    }
}

bool UscitaCasella::fuoriDallaCasella(QObject* o) const {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return false;
    // Up the parent chain across windows: the box's popups are its children.
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == m_casella)
            return false;
    return true;
}

bool UscitaCasella::clic(QObject* o) {
    if (!fuoriDallaCasella(o))
        return false;
    // A click in another window does not leave the box, which keeps the focus of its own: above
    // all a question over the box's window ("abandon the record?" as it closes), or any message.
    if (static_cast<QWidget*>(o)->window() != m_casella->window())
        return false;
    // The tool that abandons the edit throws the text away: it is not read first.
    if (abbandona(o))
        return false;
    if (m_clicRifiutato) {
        m_clicRifiutato = false;
        return true;
    }
    return m_inAttesa() && !m_conferma();
}
