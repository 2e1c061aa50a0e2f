#include "CasellaData.h"

#include "Messaggi.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {
// The value that stands for "no date": below any date the windows use.
const QDate DataVuota(1752, 9, 14);

// A text with the shape of a whole date: day, month and year all typed.
bool dataCompleta(const QString& t) {
    static const QRegularExpression forma(QStringLiteral("^\\s*\\d{1,2}/\\d{1,2}/\\d{4}\\s*\\z"));
    return forma.match(t).hasMatch();
}

QDate leggiData(const QString& t) {
    return QDate::fromString(t.trimmed(), QStringLiteral("d/M/yyyy"));
}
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
    const QDate nuova = data.isValid() && data > DataVuota ? data : DataVuota;
    // The box already shows this date as it writes it (nothing typed since): its text is not
    // laid out again, as stepping through records sets it over and over.
    if (nuova != date() || lineEdit()->isModified())
        setDate(nuova);
    m_precedente = date();
}

bool CasellaData::vuota() const {
    return date() <= DataVuota;
}

void CasellaData::svuota() {
    setDate(DataVuota);
    m_precedente = date();
}

QValidator::State CasellaData::validate(QString& input, int& pos) const {
    // A whole date that does not exist stays as typed, for the check when the box is left;
    // the base would shift it to a date nobody typed.
    if (dataCompleta(input) && !leggiData(input).isValid())
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

bool CasellaData::accettaTesto() {
    const QString t = lineEdit()->text();
    if (!dataCompleta(t) || leggiData(t).isValid())
        return true;
    // The previous date is shown again before the message.
    setDate(m_precedente.isValid() ? m_precedente : date());
    Messaggi::avviso(QStringLiteral("La data %1 non esiste.").arg(t.trimmed()),
                     QStringLiteral("Data non valida"), Messaggi::Tipo::Attenzione);
    return false;
}

void CasellaData::focusInEvent(QFocusEvent* e) {
    m_precedente = date();
    QDateEdit::focusInEvent(e);
}

void CasellaData::focusOutEvent(QFocusEvent* e) {
    if (accettaTesto())
        m_precedente = date();
    QDateEdit::focusOutEvent(e);
    m_precedente = date();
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
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!accettaTesto()) {
            e->accept();
            return;
        }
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
