#include "CasellaData.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>

namespace {
// The value that stands for "no date": below any date the windows use.
const QDate DataVuota(1752, 9, 14);
} // namespace

CasellaData::CasellaData(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(DataVuota);
    setSpecialValueText(QStringLiteral(" "));
    setDate(DataVuota);
    // An empty box opens the calendar on the current month.
    calendarWidget()->installEventFilter(this);
}

QDate CasellaData::valore() const {
    return vuota() ? QDate() : date();
}

void CasellaData::impostaValore(const QDate& data) {
    setDate(data.isValid() && data > DataVuota ? data : DataVuota);
}

bool CasellaData::vuota() const {
    return date() <= DataVuota;
}

void CasellaData::svuota() {
    setDate(DataVuota);
}

void CasellaData::stepBy(int steps) {
    if (vuota()) {
        setDate(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(steps);
}

void CasellaData::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete) {
        svuota();
        e->accept();
        return;
    }
    if (vuota() && !e->text().isEmpty() && e->text().at(0).isDigit()) {
        // Typing into an empty box edits today's date from its first section.
        setDate(QDate::currentDate());
        setCurrentSectionIndex(0);
        setSelectedSection(sectionAt(0));
    }
    QDateEdit::keyPressEvent(e);
}

bool CasellaData::eventFilter(QObject* o, QEvent* e) {
    if (o == calendarWidget() && e->type() == QEvent::Show && vuota()) {
        const QDate oggi = QDate::currentDate();
        calendarWidget()->setCurrentPage(oggi.year(), oggi.month());
    }
    return QDateEdit::eventFilter(o, e);
}
