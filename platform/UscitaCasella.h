#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QWidget;

// The leaving rule of a box whose typed text is read as a whole only when the box is left (the
// date box, the code combos): Tab or Shift+Tab, a click anywhere else in its window (a toolbar's
// tools too, which take no focus), the focus going elsewhere, a function key or a window's
// shortcut read the text first. A refused text keeps the focus in the box, and the key or click
// that left it does nothing. The box's popups (a calendar, a combo's list: widgets whose parent
// chain leads to the box) are not elsewhere, and neither is another window: the focus going to a
// popup or to another window, a click in a message or question over the box's window. Closing
// the window leaves nothing to read: a record abandoned is not checked. Nor does a tool that
// abandons the edit ("Annulla"): a click on it reads nothing, and while it acts (Abbandono) the
// window's boxes read nothing when left.
//
// The guard is a child of the box and watches its events (and, while the box has the focus,
// the application's clicks); the box keeps its own keys, Enter included.
class UscitaCasella : public QObject {
public:
    // inAttesa: something was typed since the value was last shown. conferma: reads it; true
    // when it is taken (or nothing was typed), false after refusing it with a message. scarta:
    // drops it unread, the box shows again the value it held.
    UscitaCasella(QWidget* casella, std::function<bool()> inAttesa, std::function<bool()> conferma,
                  std::function<void()> scarta);

    // The guard of a box, or nullptr: the toolbar asks the focused box before a tool acts.
    static UscitaCasella* di(const QWidget* casella);
    bool conferma() const { return m_conferma(); }
    // Drops what was typed in the box, if anything, without reading it.
    void scarta() const {
        if (m_inAttesa())
            m_scarta();
    }

    // A tool that abandons the edit in progress ("Annulla"): a click on its button, or the tool
    // itself, leaves the focused box unread.
    static void segnaAbbandono(QAction* strumento);
    static bool abbandona(const QObject* strumentoOPulsante);

    // While one lives, the edit of the window is being abandoned (asked, then thrown away): none
    // of its boxes, nor the grid's cell being edited, reads what was typed when it is left, so the
    // abandon never stops on a text it throws away, and a Cancel finds the text as it was.
    class Abbandono {
    public:
        explicit Abbandono(QWidget* finestra);
        ~Abbandono();
        Abbandono(const Abbandono&) = delete;
        Abbandono& operator=(const Abbandono&) = delete;

        // Whether the window of `w` is being abandoned.
        static bool in(const QWidget* w);

    private:
        class Fuoco;
        QPointer<QWidget> m_finestra;
        // Keeps the focus leaving a plain box of the window from ending its typing (and so from
        // running the checks it is tied to) while the question is open.
        QObject* m_fuoco = nullptr;
    };

    // The title of a refusal: the caption of the box's window, or the program's name.
    static QString titolo(const QWidget* casella);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class Clic;
    // A click on the application: true when it is stopped.
    bool clic(QObject* o);
    bool fuoriDallaCasella(QObject* o) const;
    void osserva(bool si);

    QWidget* m_casella;
    std::function<bool()> m_inAttesa;
    std::function<bool()> m_conferma;
    std::function<void()> m_scarta;
    QPointer<QObject> m_osservatore;
    // A key refused while leaving the box by a shortcut: its press that follows does nothing.
    int m_tastoRifiutato = 0;
    // The click that took the focus away from a box that refused its text.
    bool m_clicRifiutato = false;
};
