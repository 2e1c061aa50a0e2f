/*
 * This is the date box. The date held lives in m_valore, and the text only shows it, so typed text
 * counts as pending whenever it differs from the held date's text. Every change of the date goes
 * through prendi, which rewrites the text only when it differs and emits valoreCambiato only on a
 * real change. conferma parses pending text with leggi and either takes it or shows the held date
 * again with a warning. The UscitaCasella made in the constructor calls it when the box is left,
 * and Enter, the arrows and the calendar call it first.
 */
#include "CasellaData.h"

#include "Messaggi.h"
#include "UscitaCasella.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOption>

namespace {

// The shown text and the pending check both use this format, so a date typed another way
// ("5/3/2025") stays pending until read.
const QString Formato = QStringLiteral("dd/MM/yyyy");

// The empty state maps to an empty text, so an empty box with nothing typed is never pending.
QString testoDi(const QDate& data) {
    return data.isValid() ? data.toString(Formato) : QString();
}

// The style's drop-down arrow, as a combo box or a date picker shows it.
QIcon frecciaCalendario(const QWidget* w) {
    // The arrow is drawn at the screen's pixel ratio so it stays sharp: at ratio 2 the pixmap is
    // 24x24.
    const qreal scala = w->devicePixelRatioF();
    QPixmap p(QSize(12, 12) * scala);
    p.setDevicePixelRatio(scala);
    p.fill(Qt::transparent);
    QPainter pittore(&p);
    QStyleOption o;
    o.initFrom(w);
    o.rect = QRect(0, 0, 12, 12);
    w->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &o, &pittore, w);
    return QIcon(p);
}

} // namespace

CasellaData::CasellaData(QWidget* parent) : QLineEdit(parent) {
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    QAction* pulsante = addAction(frecciaCalendario(this), QLineEdit::TrailingPosition);
    pulsante->setToolTip(QStringLiteral("Calendario (F4)"));
    connect(pulsante, &QAction::triggered, this, &CasellaData::apriCalendario);
    // The three hooks are: whether text is pending, reading it, and showing the held date again.
    new UscitaCasella(
        this, [this] { return inAttesa(); }, [this] { return conferma(); },
        [this] { setText(testoDi(m_valore)); });
}

std::optional<QDate> CasellaData::leggi(const QString& testo) {
    // Day, month and year apart, with one separator throughout ("/", "." or "-"), or eight
    // digits together (ddmmyyyy); a year of two digits is of this century.
    static const QRegularExpression separata(
        QStringLiteral("^([0-9]{1,2})([/.-])([0-9]{1,2})\\2([0-9]{2}|[0-9]{4})$"));
    static const QRegularExpression unita(QStringLiteral("^([0-9]{2})([0-9]{2})([0-9]{4})$"));
    const QString t = testo.trimmed();
    // An empty text gives the empty state, unlike nullopt, which means refused.
    if (t.isEmpty())
        return QDate();
    int giorno = 0;
    int mese = 0;
    QString anno;
    // The backreference makes the second separator match the first, so "5/3-2025" matches neither
    // pattern and is refused.
    if (const QRegularExpressionMatch m = separata.match(t); m.hasMatch()) {
        giorno = m.captured(1).toInt();
        mese = m.captured(3).toInt();
        anno = m.captured(4);
    } else if (const QRegularExpressionMatch m = unita.match(t); m.hasMatch()) {
        giorno = m.captured(1).toInt();
        mese = m.captured(2).toInt();
        anno = m.captured(3);
    } else {
        return std::nullopt;
    }
    // A two-digit year gets 2000 added ("25" gives 2025). QDate rejects month 13 or 31/02, and the
    // 1900 floor catches a year such as 0025.
    const QDate d(anno.size() == 2 ? 2000 + anno.toInt() : anno.toInt(), mese, giorno);
    if (!d.isValid() || d.year() < 1900)
        return std::nullopt;
    return d;
}

QDate CasellaData::valore() const {
    return m_valore;
}

void CasellaData::impostaValore(const QDate& data) {
    prendi(data.isValid() ? data : QDate());
}

bool CasellaData::vuota() const {
    return !m_valore.isValid();
}

void CasellaData::svuota() {
    prendi(QDate());
}

void CasellaData::stepBy(int giorni) {
    // Example: 28/02/2025 with Up gives 01/03/2025. An empty box takes today's date, not today
    // moved by giorni.
    prendi(m_valore.isValid() ? m_valore.addDays(giorni) : QDate::currentDate());
}

void CasellaData::prendi(const QDate& data) {
    // The change is compared before the assignment, so setting the same date again emits nothing.
    const bool cambiata = data != m_valore;
    m_valore = data;
    // The box already shows this date as it writes it (nothing typed since): its text is not
    // laid out again, as stepping through records sets it over and over.
    const QString t = testoDi(data);
    if (text() != t)
        setText(t);
    if (cambiata)
        emit valoreCambiato(m_valore);
}

bool CasellaData::inAttesa() const {
    // Text retyped to exactly the held date's text does not count as pending.
    return text() != testoDi(m_valore);
}

bool CasellaData::conferma() {
    if (!inAttesa())
        return true;
    const QString scritto = text();
    if (const std::optional<QDate> d = leggi(scritto)) {
        prendi(*d);
        return true;
    }
    // The date held is shown again before the message, so nothing reads the refused text.
    setText(testoDi(m_valore));
    // The selection lets the user type over the held date at once.
    selectAll();
    Messaggi::avviso(
        QStringLiteral("Data non valida: %1. Scrivere la data come gg/mm/aaaa.").arg(scritto.trimmed()),
        UscitaCasella::titolo(this), Messaggi::Tipo::Attenzione);
    return false;
}

void CasellaData::apriCalendario() {
    // Pending text is read first, so the calendar opens on the date just typed. A refused text
    // leaves it closed.
    if (!isEnabled() || isReadOnly() || !conferma())
        return;
    if (!m_calendario) {
        m_calendario = new QCalendarWidget(this);
        // As a popup, the calendar closes itself on a click outside it.
        m_calendario->setWindowFlags(Qt::Popup);
        m_calendario->setGridVisible(true);
        // This is the same 1900 floor as leggi, so the calendar offers no date the text would
        // refuse.
        m_calendario->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
        m_calendario->installEventFilter(this);
        // Both signals choose a date: clicked, and activated for Enter or a double-click.
        const auto scegli = [this](const QDate& data) {
            m_calendario->hide();
            setFocus(Qt::PopupFocusReason);
            prendi(data);
        };
        connect(m_calendario, &QCalendarWidget::clicked, this, scegli);
        connect(m_calendario, &QCalendarWidget::activated, this, scegli);
    }
    // An empty box opens on the current month.
    const QDate d = m_valore.isValid() ? m_valore : QDate::currentDate();
    m_calendario->setSelectedDate(d);
    m_calendario->setCurrentPage(d.year(), d.month());
    m_calendario->adjustSize();
    // The calendar goes under the box by default. With 100 pixels left below the box and a
    // calendar 200 tall, it goes above the box's top edge instead.
    QPoint punto = mapToGlobal(QPoint(0, height()));
    if (const QScreen* schermo = screen()) {
        const QRect area = schermo->availableGeometry();
        const QSize s = m_calendario->sizeHint();
        if (punto.y() + s.height() > area.bottom())
            punto.setY(mapToGlobal(QPoint(0, 0)).y() - s.height());
        // The max keeps clamp's bounds from crossing when the calendar is wider than the screen;
        // it is then pinned to the left edge.
        punto.setX(std::clamp(punto.x(), area.left(), std::max(area.left(), area.right() - s.width())));
    }
    m_calendario->move(punto);
    m_calendario->show();
    m_calendario->setFocus(Qt::PopupFocusReason);
}

void CasellaData::keyPressEvent(QKeyEvent* e) {
    const int tasto = e->key();
    const bool alt = e->modifiers() & Qt::AltModifier;
    // Delete empties the box only with no modifier besides the keypad flag, so Shift+Delete keeps
    // the line edit's own handling.
    if (tasto == Qt::Key_Delete && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        svuota();
        e->accept();
        return;
    }
    if (tasto == Qt::Key_F4 || (tasto == Qt::Key_Down && alt)) {
        apriCalendario();
        e->accept();
        return;
    }
    // The arrows step only after pending text is read: 05/03/2025 typed, then Up, gives
    // 06/03/2025. A refused text does not step, and the key is consumed either way.
    if (tasto == Qt::Key_Up || tasto == Qt::Key_Down) {
        if (conferma())
            stepBy(tasto == Qt::Key_Up ? 1 : -1);
        e->accept();
        return;
    }
    // Enter confirms the date, and only that (a dialog's default button is not pressed with it).
    if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
        if (conferma()) {
            // On success, the line edit's own handling still runs for the key; the accept after it
            // keeps the key from the dialog.
            QLineEdit::keyPressEvent(e);
            selectAll();
        }
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

bool CasellaData::eventFilter(QObject* o, QEvent* e) {
    if (o == m_calendario && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Escape closes the calendar without choosing a date, so the date held is unchanged.
        m_calendario->hide();
        setFocus(Qt::PopupFocusReason);
        return true;
    }
    return QLineEdit::eventFilter(o, e);
}

QSize CasellaData::sizeHint() const {
    // Room for a date, in place of the text box's usual width of 17 characters.
    const QFontMetrics fm(font());
    QSize s = QLineEdit::sizeHint();
    // The 17 "x" widths of the base hint are replaced by a date's width, with one digit to spare.
    s.setWidth(s.width() - fm.horizontalAdvance(QLatin1Char('x')) * 17 +
               fm.horizontalAdvance(QStringLiteral("00/00/00000")));
    return s;
}

QSize CasellaData::minimumSizeHint() const {
    // The box never shrinks below a full date.
    return sizeHint();
}
