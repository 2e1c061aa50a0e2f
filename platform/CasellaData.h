#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>

#include <optional>

class QCalendarWidget;

// The date box of the windows: a text box that takes the date as the user writes it, with a
// calendar button inside its right edge, and an empty state (a date never given shows a blank
// box and reads as an invalid QDate, so it is stored as NULL instead of a date nobody chose).
//
// The text is read as a whole: day, month and year separated by "/", "." or "-" (the same one
// twice), with or without leading zeros ("5/3/2025", "05.03.2025", "5-3-2025"), or eight digits
// together ("05032025"); a year of two digits is 2000 and after ("5/3/25" is 05/03/2025). It is
// read only when the box is confirmed or left: Enter (which confirms the date and nothing else:
// a dialog's default button is not pressed), Tab or Shift+Tab, a click anywhere else (the
// toolbar's tools too), a function key or a window's shortcut. Typing, deleting and pasting
// just edit the text: no keystroke is dropped, completed or moved. A text that is no date, names
// a day that does not exist (31/02/2025, 00/00/0000) or a year outside 1900-9999 is refused with
// one message naming the text and the form to write ("Data non valida: 31/02/2025. Scrivere la
// data come gg/mm/aaaa."); the box shows again the date it held, keeps the focus, and the click
// or key that left it does nothing. An emptied text empties the box. Delete empties the box at
// once; Up and Down move the date by a day (an empty box starts from today); the button, F4 or
// Alt+Down open the calendar. Leaving the box follows UscitaCasella.
//
// valoreCambiato is emitted once per change of the date held, whichever way it came (the text
// read, the calendar, Delete, the arrows, impostaValore), never per keystroke.
class CasellaData : public QLineEdit {
    Q_OBJECT

public:
    explicit CasellaData(QWidget* parent = nullptr);

    // The date held; invalid when the box is empty. Text being typed counts once it is read.
    QDate valore() const;
    // Shows a date; an invalid one empties the box. Any text being typed is dropped.
    void impostaValore(const QDate& data);
    bool vuota() const;
    void svuota();
    // Moves the date by whole days; an empty box takes today.
    void stepBy(int giorni);

    // Reads the text typed since the date was last shown: true when it is taken (or nothing was
    // typed), false after refusing it with the message.
    bool conferma();
    // Opens the calendar on the date held (on today's month when empty), once the text is read.
    void apriCalendario();

    // The date a text stands for: an invalid QDate for an empty text, nothing for a text that
    // is no date of the box's range. The grids read their date cells through it too.
    static std::optional<QDate> leggi(const QString& testo);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valoreCambiato(const QDate& data);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Takes a date as the value held and shows it; the signal when it changed.
    void prendi(const QDate& data);
    // The box's text differs from the date held: something was typed.
    bool inAttesa() const;

    QDate m_valore;
    QPointer<QCalendarWidget> m_calendario;
};
