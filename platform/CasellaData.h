#pragma once

#include <QDate>
#include <QDateEdit>

// The date picker of the windows (dd/mm/yyyy, calendar pop-up) with an empty state: a date
// that was never given shows a blank box and reads as an invalid QDate, so it is stored as
// NULL instead of a date nobody chose. Delete empties the box; typing a digit, stepping or the
// calendar start from today when it is empty.
//
// The empty state is the picker's minimum date shown as a blank, so code that saves and puts
// back a QDateTimeEdit's value (a failed save) keeps it empty.
//
// A typed date that does not exist (31/02/2026, 00/00/0000) is never repaired into another
// one: when the box is left or Enter is pressed it is refused with a message and the box shows
// again the date it held before the edit.
class CasellaData : public QDateEdit {
    Q_OBJECT

public:
    explicit CasellaData(QWidget* parent = nullptr);

    // The date shown; invalid when the box is empty.
    QDate valore() const;
    // Shows a date; an invalid one empties the box.
    void impostaValore(const QDate& data);
    bool vuota() const;
    void svuota();

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // False, after the message, when the text typed is no date; the previous date is shown.
    bool accettaTesto();

    QDate m_precedente;
};
