/*
 * A table view that shows one of three sources through the Modello proxy: a Recordset, an
 * ElencoPaginato read a page at a time, or its own Libero table of texts. The proxy adds
 * per-column headings, lists of entries and number formats, plus per-cell colours, pictures,
 * alignment and bold. The public methods count rows from 1, with row 0 as the heading, while the
 * models count from 0; indice and controllaColonna convert and validate, throwing numbered
 * ErroreApplicazione errors. An edit runs edit, BeforeEdit, the Delegato's editor, commitData with
 * ValidateEdit, setModelData, scriviDaEditor, then closeEditor, with flags carrying the outcome
 * between the steps. Column settings and cell attributes live apart from the source: attributes
 * are keyed by 0-based row and shifted as rows come and go.
 */
#include "FlexGrid.h"

#include "CasellaData.h"
#include "Caselle.h"
#include "ElencoPaginato.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "Messaggi.h"
#include "Recordset.h"
#include "UscitaCasella.h"
#include "ValoriSql.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Each failing check throws an ErroreApplicazione with the number and text the window traps show.
// Being [[noreturn]], they end the calling path, so callers need no value after them.
[[noreturn]] void rigaNonValida() {
    throw ErroreApplicazione(381, QStringLiteral("Invalid Row value"));
}
[[noreturn]] void colonnaNonValida() {
    throw ErroreApplicazione(381, QStringLiteral("Invalid Col value"));
}
[[noreturn]] void nonAggiornabile() {
    throw ErroreApplicazione(3251,
                             QStringLiteral("Current Recordset does not support updating. This may be a "
                                            "limitation of the provider, or of the selected locktype."));
}
[[noreturn]] void tipoNonCorrispondente() {
    throw ErroreApplicazione(13, QStringLiteral("Type mismatch"));
}

using ValoriSql::numerico;

// A whole-number column is numeric but not decimal: a value typed into it is rounded by
// valoreDaTesto, and one with a fraction is refused by motivoRifiuto.
bool intero(const QMetaType& t) {
    return numerico(t) && !ValoriSql::decimale(t);
}

// Shows a double in the current locale, without group separators, using no more digits than a
// double holds for sure.
QString testoNumero(double d) {
    if (!std::isfinite(d))
        return QString::number(d);
    // Whole values under 1e15 print as integers, so 3.0 shows "3" and 1e14 shows all its digits
    // rather than an exponent.
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    // Fifteen significant digits, as many as a double holds for sure (and as many as the widest
    // number taken has): 1234567,89 typed shows 1234567,89, not the binary 1234567,8899999999.
    const double a = std::fabs(d);
    // The digits before the point decide how many decimals are asked for. For 1234567.89 there are
    // 7, so 15 - 7 = 8 decimals, giving "1234567,89000000" before trimming.
    const int cifreIntere = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 1;
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // The clamp keeps 0 to 10 decimals. 0.5 counts one integer digit and gets 10 decimals, while a
    // number of 15 or more integer digits gets none and so no decimal point.
    QString s = l.toString(d, 'f', std::clamp(15 - cifreIntere, 0, 10));
    const QChar sep = l.decimalPoint().at(0);
    // Trailing zeros are cut only when there is a decimal point, so "10000000000000000" keeps its
    // zeros. A point left bare is removed too.
    if (s.contains(sep)) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(sep))
            s.chop(1);
    }
    return s;
}

// A date typed in a cell is read as the date box reads it; a text set by code may also be the
// database's own form (yyyy-mm-dd).
QDate dataDaTesto(const QString& t) {
    // The date box's own reading is tried first and counts only if it gives a valid date. Then the
    // yyyy-MM-dd form is tried; when neither fits, the result is an invalid QDate.
    if (const std::optional<QDate> d = CasellaData::leggi(t); d && d->isValid())
        return *d;
    return QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
}

// A text written into a cell, as a value of the column's type.
QVariant valoreDaTesto(const QString& testo, const QMetaType& tipo) {
    // The trimmed text decides emptiness and parsing, but a text column gets the untrimmed
    // original at the end.
    const QString t = testo.trimmed();
    if (numerico(tipo)) {
        // An empty entry in a numeric, date, date-time or boolean column becomes a null value, not
        // zero and not a refusal.
        if (t.isEmpty())
            return {};
        const std::optional<double> n = FlexGrid::numero(t);
        // A text that is not a number within FlexGrid::numero's limits throws Type mismatch (13).
        if (!n)
            tipoNonCorrispondente();
        // A whole-number column takes the value rounded half away from zero: 2.5 becomes 3 and
        // -2.5 becomes -3.
        if (intero(tipo))
            return QVariant(qlonglong(std::llround(*n)));
        return QVariant(*n);
    }
    if (tipo.id() == QMetaType::QDate) {
        if (t.isEmpty())
            return {};
        const QDate d = dataDaTesto(t);
        if (!d.isValid())
            tipoNonCorrispondente();
        return d;
    }
    if (tipo.id() == QMetaType::QDateTime) {
        if (t.isEmpty())
            return {};
        // The full "dd/MM/yyyy hh:mm:ss" form is tried first; a date alone is taken at the start
        // of its day.
        QDateTime d = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (!d.isValid()) {
            const QDate g = dataDaTesto(t);
            if (!g.isValid())
                tipoNonCorrispondente();
            d = g.startOfDay();
        }
        return d;
    }
    if (tipo.id() == QMetaType::Bool) {
        if (t.isEmpty())
            return {};
        // Only "0" and "false" (in any case) give 0. Any other non-empty text, "no" included,
        // gives 1. Both results are ints.
        if (t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        return 1;
    }
    return testo; // texts keep their blanks (a code of one blank is a value of its own)
}

// Whether a text converts to the column's type.
bool valoreDaTestoValido(const QString& testo, const QMetaType& tipo) {
    // Checks by running the conversion and catching its ErroreApplicazione, so it accepts exactly
    // what valoreDaTesto accepts.
    try {
        valoreDaTesto(testo, tipo);
        return true;
    } catch (const ErroreApplicazione&) {
        return false;
    }
}

// Turns a Qt key into the code the KeyDown handlers receive. F1 to F24 count up from 112, so F3
// gives 114. Letters and digits keep Qt's own code, which is their uppercase ASCII. The listed
// keys map one by one, and any other key gives 0, which keyPressEvent treats as no code.
int codiceTasto(const QKeyEvent* e) {
    const int k = e->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k;
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

// Modifier bits as the key and mouse events report them: Shift 1, Control 2, Alt 4, added
// together, so Shift with Control gives 3.
int statoShift(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::ControlModifier)
        s |= 2;
    if (m & Qt::AltModifier)
        s |= 4;
    return s;
}

// An alignment number packs the horizontal choice in a / 3 (0 left, 1 centre, 2 right) and the
// vertical in a % 3 (0 top, 1 centre, 2 bottom). So 7 gives right and vertically centred; a
// quotient above 2 falls back to left.
QVariant allineamentoQt(int a) {
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    switch (a / 3) {
    case 1:
        h = Qt::AlignHCenter;
        break;
    case 2:
        h = Qt::AlignRight;
        break;
    default:
        break;
    }
    switch (a % 3) {
    case 0:
        v = Qt::AlignTop;
        break;
    case 2:
        v = Qt::AlignBottom;
        break;
    default:
        break;
    }
    return QVariant::fromValue(h | v);
}

// Reads a column's list text into (stored value, shown name) pairs separated by "|". The text
// "..." means a cell button and gives no entries; empty parts are skipped.
QVector<QPair<QString, QString>> vociLista(const QString& lista) {
    QVector<QPair<QString, QString>> voci;
    if (lista == QLatin1String("..."))
        return voci;
    for (const QString& parte : lista.split(QLatin1Char('|'))) {
        if (parte.isEmpty())
            continue;
        if (parte.startsWith(QLatin1Char('#'))) {
            // An entry starting with "#" is "#value;name", and only the part of the name before a
            // tab is shown: "#7;Sette\tnote" gives value "7" shown as "Sette". Without ";" the
            // value stands for itself. Any other entry is both value and name.
            const int pv = int(parte.indexOf(QLatin1Char(';')));
            const QString valore = pv < 0 ? parte.mid(1) : parte.mid(1, pv - 1);
            QString testo = pv < 0 ? valore : parte.mid(pv + 1);
            testo = testo.section(QLatin1Char('\t'), 0, 0);
            voci.append({valore, testo});
        } else {
            voci.append({parte, parte});
        }
    }
    return voci;
}

} // namespace

// ---- the view's model: the source seen through the grid's headings, lists, formats and attributes ----

class FlexGrid::Modello : public QIdentityProxyModel {
public:
    explicit Modello(FlexGrid* g) : QIdentityProxyModel(g), m_g(g) {}

    // Row r of the view is grid row r + 1, because the grid counts the heading as row 0; cell
    // attributes are looked up with that row.
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid())
            return {};
        const int r = i.row(), c = i.column();
        const Cella* x = m_g->cella(r + 1, c);
        switch (role) {
        // Display shows the formatted text or the list name. The edit role gives the stored value
        // as plain text, which is what the editors start from.
        case Qt::DisplayRole:
            return m_g->testoVisualizzato(r, c);
        case Qt::EditRole:
            return testoValore(m_g->valoreSorgente(r, c));
        case Qt::BackgroundRole:
            return x && x->sfondo.isValid() ? QVariant(QBrush(x->sfondo)) : QVariant();
        case Qt::ForegroundRole:
            return x && x->testo.isValid() ? QVariant(QBrush(x->testo)) : QVariant();
        case Qt::DecorationRole:
            return x && !x->immagine.isNull() ? QVariant(x->immagine) : QVariant();
        case Qt::TextAlignmentRole:
            // An explicit alignment wins unless it is general or unset (negative). Otherwise
            // numeric columns align right and all others left.
            if (x && x->allineamento >= 0 && x->allineamento != flexAlignGeneral)
                return allineamentoQt(x->allineamento);
            return allineamentoQt(m_g->colonnaNumerica(c) ? flexAlignRightCenter : flexAlignLeftCenter);
        case Qt::FontRole:
            // Only a bold cell returns a font, derived from the grid's own; other cells leave the
            // font to the view.
            if (x && x->grassetto) {
                QFont f = m_g->font();
                f.setBold(true);
                return f;
            }
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        // Row headings are hidden, so only horizontal headings take the grid's texts and heading
        // attributes.
        if (o != Qt::Horizontal)
            return QIdentityProxyModel::headerData(s, o, role);
        const auto it = m_g->m_celleIntestazione.constFind(s);
        const Cella* x = it == m_g->m_celleIntestazione.cend() ? nullptr : &it.value();
        switch (role) {
        case Qt::DisplayRole:
            // The heading text is the column's own text when one was set, otherwise the source's
            // heading.
            return m_g->intestazione(s);
        case Qt::FontRole:
            if (x && x->grassetto) {
                QFont f = m_g->horizontalHeader()->font();
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            // A heading without explicit alignment returns nothing, leaving the header's default;
            // cells instead fall back by column type.
            return x && x->allineamento >= 0 && x->allineamento != flexAlignGeneral
                       ? allineamentoQt(x->allineamento)
                       : QVariant();
        case Qt::BackgroundRole:
            return x && x->sfondo.isValid() ? QVariant(QBrush(x->sfondo)) : QVariant();
        case Qt::ForegroundRole:
            return x && x->testo.isValid() ? QVariant(QBrush(x->testo)) : QVariant();
        case Qt::DecorationRole:
            return x && !x->immagine.isNull() ? QVariant(x->immagine) : QVariant();
        default:
            return {};
        }
    }

private:
    FlexGrid* m_g;
};

// ---- the heading row: the size of a heading kept until its text, font, picture or the style change ----

class FlexGrid::Intestazione : public QHeaderView {
public:
    explicit Intestazione(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    // The view asks the size of every heading each time its layout is done again (each read of
    // the grid's rows): the style measures a heading once.
    QSize sectionSizeFromContents(int sezione) const override {
        // Before a model is set there is nothing to key a cache on, so the base measure is used.
        QAbstractItemModel* m = model();
        if (!m)
            return QHeaderView::sectionSizeFromContents(sezione);
        const QVariant suggerita = m->headerData(sezione, orientation(), Qt::SizeHintRole);
        const QVariant carattere = m->headerData(sezione, orientation(), Qt::FontRole);
        const QVariant immagine = m->headerData(sezione, orientation(), Qt::DecorationRole);
        // A size hint, or a font or picture the cache cannot key on, bypasses the cache and is
        // measured every time.
        if (suggerita.isValid() || (carattere.isValid() && !carattere.canConvert<QFont>()) ||
            (immagine.isValid() && immagine.typeId() != QMetaType::QPixmap))
            return QHeaderView::sectionSizeFromContents(sezione);
        const QString testo = m->headerData(sezione, orientation(), Qt::DisplayRole).toString();
        const QFont f = carattere.isValid() ? qvariant_cast<QFont>(carattere) : font();
        // The pixmap's cache key stands for the picture, with 0 meaning none.
        const qint64 chiaveImmagine = immagine.isValid() ? qvariant_cast<QPixmap>(immagine).cacheKey() : 0;
        // The whole cache is dropped when the header's font or sort indicator changes, since both
        // alter every size. It is also dropped once it reaches 1024 entries, so it cannot grow
        // without end.
        if (!(m_font == font()) || m_ordinamento != isSortIndicatorShown() || m_dimensioni.size() >= 1024) {
            m_font = font();
            m_ordinamento = isSortIndicatorShown();
            m_dimensioni.clear();
        }
        // A match needs the same text, font and picture. The section number is not part of the
        // key, so equal headings share one measure.
        for (const Dimensione& d : std::as_const(m_dimensioni))
            if (d.testo == testo && d.immagine == chiaveImmagine && d.font == f)
                return d.dimensione;
        const QSize dimensione = QHeaderView::sectionSizeFromContents(sezione);
        m_dimensioni.append({testo, f, chiaveImmagine, dimensione});
        return dimensione;
    }

    // Any change event, such as palette, style or font, drops the cached sizes before the header
    // reacts to it.
    void changeEvent(QEvent* e) override {
        m_dimensioni.clear();
        QHeaderView::changeEvent(e);
    }

private:
    struct Dimensione {
        QString testo;
        QFont font;
        qint64 immagine;
        QSize dimensione;
    };
    // Mutable because sectionSizeFromContents is const yet fills the cache.
    mutable QVector<Dimensione> m_dimensioni;
    mutable QFont m_font;
    mutable bool m_ordinamento = false;
};

// ---- the cells of an unbound grid ----

class FlexGrid::Libero : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Rows and columns of the grid's own text table. A valid parent has no children, since the
    // table is flat.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_celle.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_colonne; }
    QVariant data(const QModelIndex& i, int role) const override {
        // Only the display and edit roles carry the text; colours and the other attributes come
        // from the Modello's cell attributes.
        if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return m_celle[i.row()][i.column()];
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override {
        if (!i.isValid() || role != Qt::EditRole)
            return false;
        // Every value is stored as text, so a number written here keeps only its string form.
        m_celle[i.row()][i.column()] = v.toString();
        emit dataChanged(i, i);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        return i.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
    }
    QVariant headerData(int, Qt::Orientation, int) const override { return {}; }

    // New rows get one empty text per current column, so every row keeps m_colonne entries. A
    // negative count means zero.
    void impostaRighe(int n) {
        n = qMax(0, n);
        const int ora = int(m_celle.size());
        if (n > ora) {
            beginInsertRows({}, ora, n - 1);
            m_celle.resize(n, QVector<QString>(m_colonne));
            endInsertRows();
        } else if (n < ora) {
            beginRemoveRows({}, n, ora - 1);
            m_celle.resize(n);
            endRemoveRows();
        }
    }
    // The count changes and each row is resized between the begin and end calls, so views see a
    // consistent table when the end signal fires.
    void impostaColonne(int n) {
        n = qMax(0, n);
        if (n > m_colonne) {
            beginInsertColumns({}, m_colonne, n - 1);
            m_colonne = n;
            for (auto& r : m_celle)
                r.resize(n);
            endInsertColumns();
        } else if (n < m_colonne) {
            beginRemoveColumns({}, n, m_colonne - 1);
            m_colonne = n;
            for (auto& r : m_celle)
                r.resize(n);
            endRemoveColumns();
        }
    }
    // Values past the column count are dropped and missing ones left empty. riga must be between 0
    // and the row count.
    void inserisci(int riga, const QStringList& valori) {
        QVector<QString> r(m_colonne);
        for (int i = 0; i < m_colonne && i < valori.size(); ++i)
            r[i] = valori[i];
        beginInsertRows({}, riga, riga);
        m_celle.insert(riga, r);
        endInsertRows();
    }
    // A block of rows is announced once and filled in place, far cheaper than one insertion per
    // row for large loads.
    void inserisci(int riga, const QVector<QVector<QString>>& righe) {
        beginInsertRows({}, riga, riga + int(righe.size()) - 1);
        m_celle.insert(riga, righe.size(), QVector<QString>(m_colonne));
        for (int i = 0; i < righe.size(); ++i)
            for (int c = 0; c < m_colonne && c < righe[i].size(); ++c)
                m_celle[riga + i][c] = righe[i][c];
        endInsertRows();
    }
    void rimuovi(int riga) {
        beginRemoveRows({}, riga, riga);
        m_celle.removeAt(riga);
        endRemoveRows();
    }
    // A stable sort of whole rows by one column. Descending order swaps the operands rather than
    // negating the result, so equal rows keep their order either way.
    void sort(int col, Qt::SortOrder order) override {
        if (col < 0 || col >= m_colonne)
            return;
        beginResetModel();
        std::stable_sort(m_celle.begin(), m_celle.end(), [col, order](const auto& a, const auto& b) {
            const QString& x = order == Qt::AscendingOrder ? a[col] : b[col];
            const QString& y = order == Qt::AscendingOrder ? b[col] : a[col];
            // When both texts read as numbers they compare numerically, so "9" comes before "10";
            // otherwise they compare as text, ignoring case.
            const auto nx = FlexGrid::numero(x), ny = FlexGrid::numero(y);
            if (nx && ny)
                return *nx < *ny;
            return x.compare(y, Qt::CaseInsensitive) < 0;
        });
        endResetModel();
    }

private:
    // Rows of texts, each holding m_colonne entries.
    QVector<QVector<QString>> m_celle;
    int m_colonne = 0;
};

// ---- editors: a text box (or the list of a combo column), the cell button, typed keys ----

class FlexGrid::Delegato : public QStyledItemDelegate {
public:
    explicit Delegato(FlexGrid* g) : QStyledItemDelegate(g), m_g(g) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& idx) const override {
        // Remembers the edited cell for commitData, closeEditor and the key filter, which
        // otherwise have only the editor widget.
        m_g->m_inModifica = idx;
        const Colonna* c = m_g->colonna(idx.column());
        QWidget* w = nullptr;
        if (c && !c->voci.isEmpty()) {
            // A name or a code may be typed as well as chosen; what is not on the list is refused
            // when the editor closes (scriviDaEditor).
            auto* cb = new QComboBox(parent);
            cb->setEditable(true);
            cb->setInsertPolicy(QComboBox::NoInsert);
            cb->setFrame(false);
            // Each item shows the name and carries the stored value as its data, which
            // setEditorData searches.
            for (const auto& v : c->voci)
                cb->addItem(v.second, v.first);
            auto* io = const_cast<Delegato*>(this);
            QObject::connect(cb, &QComboBox::activated, io, [io, cb] {
                // Picking an item commits and closes at once with SubmitModelCache, which
                // closeEditor treats like Enter, moving on along the row.
                emit io->commitData(cb);
                emit io->closeEditor(cb, QAbstractItemDelegate::SubmitModelCache);
            });
            // Enter is taken before the box acts on it (eventFilter).
            cb->lineEdit()->installEventFilter(io);
            w = cb;
        } else {
            auto* le = new QLineEdit(parent);
            le->setFrame(false);
            // The limit stops typing; a longer value already in the cell is shown and kept whole.
            Caselle::limitaTesto(le, m_g->m_lunghezzaMassima);
            w = le;
        }
        // m_editor is what FinishEditing and EditText act on.
        m_g->m_editor = w;
        return w;
    }

    void setEditorData(QWidget* editor, const QModelIndex& idx) const override {
        // The editor starts from the stored value as text, not from the formatted display.
        const QString t = testoValore(m_g->valoreSorgente(idx.row(), idx.column()));
        if (auto* cb = qobject_cast<QComboBox*>(editor)) {
            // An exact match on the stored value is tried first, then a match ignoring case. When
            // neither is found, the box shows the cell's displayed text, so a value off the list
            // still reads as it did.
            int i = cb->findData(t);
            for (int k = 0; i < 0 && k < cb->count(); ++k)
                if (cb->itemData(k).toString().compare(t, Qt::CaseInsensitive) == 0)
                    i = k;
            cb->setCurrentIndex(i);
            if (i < 0)
                cb->setEditText(m_g->testoVisualizzato(idx.row(), idx.column()));
            cb->lineEdit()->selectAll(); // the first key typed replaces what is shown
        } else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
            le->setText(t);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& idx) const override {
        QString t;
        if (auto* cb = qobject_cast<QComboBox*>(editor))
            t = cb->currentText(); // read against the list by scriviDaEditor
        else if (auto* le = qobject_cast<QLineEdit*>(editor))
            t = le->text();
        m_g->scriviDaEditor(idx, t);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& opt,
                              const QModelIndex& idx) const override {
        QRect r = opt.rect;
        const Colonna* c = m_g->colonna(idx.column());
        // The editor stops one pixel before the cell button, so the button stays visible and
        // clickable beside it.
        if (c && c->pulsante)
            r.setRight(m_g->rettangoloPulsanteIn(opt.rect).left() - 1);
        editor->setGeometry(r);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
        QStyledItemDelegate::paint(p, opt, idx);
        // The button is drawn only where pulsanteVisibile allows it: the current cell of an
        // editable grid, in a "..." column.
        if (!m_g->pulsanteVisibile(idx))
            return;
        QStyleOptionButton b;
        b.rect = m_g->rettangoloPulsanteIn(opt.rect);
        b.text = QStringLiteral("...");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        b.palette = opt.palette;
        m_g->style()->drawControl(QStyle::CE_PushButton, &b, p, m_g);
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        auto* ke = e->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(e) : nullptr;
        // A list cell's editor, or the text box within it: Enter ends the edit at once, as a
        // choice in the list does, before the box would take the text for a choice of its own.
        auto* cb = qobject_cast<QComboBox*>(o);
        // The filter is installed on the combo's line edit, so the event may come from the box
        // itself or from the text box inside it.
        auto* contenitore = qobject_cast<QComboBox*>(o->parent());
        const bool testoLista = !cb && contenitore && contenitore->lineEdit() == o;
        if (testoLista)
            cb = contenitore;
        if (cb && ke && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            // Only the editor open now commits. A box that is no longer the open editor still
            // swallows Enter, so it never acts on it.
            if (cb == m_g->m_editor && m_g->inModifica()) {
                emit commitData(cb);
                emit closeEditor(cb, QAbstractItemDelegate::SubmitModelCache);
            }
            return true;
        }
        if (testoLista)
            return false; // the rest is the box's own
        // While the window's edit is being abandoned the editor losing the focus (to the question,
        // or as the grid is disabled) neither reads nor closes it: a Cancel finds it as it was.
        if (e->type() == QEvent::FocusOut && UscitaCasella::Abbandono::in(m_g))
            return false;
        if (ke) {
            auto* le = qobject_cast<QLineEdit*>(o);
            const QString t = ke->text();
            // Only printable characters typed into a line editor reach KeyPressEdit, which gets
            // the grid's row (counted from 1) and the column.
            if (le && !t.isEmpty() && t.at(0).isPrint()) {
                const QModelIndex idx = m_g->m_inModifica;
                int ascii = t.at(0).unicode();
                const int originale = ascii;
                if (ascii == '.' && idx.isValid() && m_g->colonnaNumerica(idx.column()))
                    ascii = ','; // the Italian decimal separator
                // A KeyPressEdit handler may close the editor or reload the grid; the guarded
                // pointer shows whether the editor still exists before it is touched again.
                QPointer<QLineEdit> vivo(le);
                if (idx.isValid())
                    emit m_g->KeyPressEdit(idx.row() + 1, idx.column(), ascii);
                if (!vivo)
                    return true;
                // When the code differs from the key typed (by the "." swap, or as the handlers
                // left it), the key itself is swallowed. The new character is inserted instead, or
                // nothing when the code is 0, so "." typed in a numeric column shows ",".
                if (ascii != originale) {
                    if (ascii > 0)
                        le->insert(QString(QChar(ascii)));
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(o, e);
    }

private:
    FlexGrid* m_g;
};

// ---- FlexGrid ----

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent) {
    // The proxy and the delegate are children of the grid. The header is replaced after setModel,
    // and the view hands it the proxy as its model.
    m_modello = new Modello(this);
    m_delegato = new Delegato(this);
    setItemDelegate(m_delegato);
    setModel(m_modello);
    setHorizontalHeader(new Intestazione(this));
    verticalHeader()->hide();
    // Headings do not react to clicks; the grid is sorted only through Sort.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(flexSelectionFree);
    setEditable(flexEDNone);
    // Applies the default alternate colour through the palette and turns alternating row colours
    // on.
    setBackColorAlternate(m_coloreAlternato);

    connect(m_modello, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int prima, int ultima) { righeInserite(prima, ultima); });
    connect(m_modello, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int prima, int ultima) { righeRimosse(prima, ultima); });
    // A reset of the source drops every cell attribute, shows all columns, then hides again those
    // marked hidden in the column settings.
    connect(m_modello, &QAbstractItemModel::modelReset, this, [this] {
        m_celle.clear();
        for (int c = 0; c < m_colonne.size() && c < Cols(); ++c)
            setColumnHidden(c, false);
        for (int c = 0; c < m_colonne.size() && c < Cols(); ++c)
            if (m_colonne[c].nascosta)
                setColumnHidden(c, true);
        // After a reset there may be no current cell. One is set on the first row, then
        // AfterRowColChange fires if the position changed.
        primaCellaCorrente();
        segnalaSpostamento();
    });
    // A layout change can reorder rows, as a sort does, so per-row attributes no longer line up
    // with their rows and are dropped.
    connect(m_modello, &QAbstractItemModel::layoutChanged, this, [this] { m_celle.clear(); });
    // Any change may change what the edit rules say of the current cell's button.
    const auto dimentica = [this] { m_pulsanteConsentito.reset(); };
    connect(m_modello, &QAbstractItemModel::layoutChanged, this, dimentica);
    connect(m_modello, &QAbstractItemModel::modelReset, this, dimentica);
    connect(m_modello, &QAbstractItemModel::dataChanged, this, dimentica);
    connect(m_modello, &QAbstractItemModel::rowsInserted, this, dimentica);
    connect(m_modello, &QAbstractItemModel::rowsRemoved, this, dimentica);
    // Binds an empty Libero, so a new grid starts on an editable text table with no rows.
    scollega();
}

// Members such as m_sorgente are destroyed before the QObject base deletes its child proxy, so the
// proxy is detached here while the source is still alive. With signals blocked and the proxy's
// connections cut, no slot runs on a half-destroyed grid.
FlexGrid::~FlexGrid() {
    // The view lets go of the source before the source can go, telling no one.
    blockSignals(true);
    disconnect(m_modello, nullptr, this, nullptr);
    m_modello->setSourceModel(nullptr);
}

// -- binding --

void FlexGrid::collega(std::shared_ptr<QAbstractItemModel> sorgente) {
    // An open editor is cancelled, not committed, since its cell is about to belong to another
    // source.
    if (inModifica())
        FinishEditing(true);
    // The previous source is held until setSourceModel below has let go of it, so the proxy never
    // refers to a freed model.
    const std::shared_ptr<QAbstractItemModel> vecchia = m_sorgente; // alive until the view lets go
    if (m_elenco)
        disconnect(m_elenco, nullptr, this, nullptr);
    m_sorgente = std::move(sorgente);
    // Later methods branch on which of these pointers is set. A model of none of these kinds is
    // read through its data() and cannot be written.
    m_rs = dynamic_cast<Recordset*>(m_sorgente.get());
    m_elenco = dynamic_cast<ElencoPaginato*>(m_sorgente.get());
    m_libero = dynamic_cast<Libero*>(m_sorgente.get());
    // Column settings and heading attributes belong to the old source's columns and are dropped.
    // The proxy's reset on setSourceModel clears the per-row attributes.
    m_colonne.clear();
    m_celleIntestazione.clear();
    m_suIntestazione = false;
    m_col = 0;
    m_modello->setSourceModel(m_sorgente.get());
    // A page-read error from a scrolling list is queued, so the trap's message opens after
    // fetchMore has returned. It is reported under the grid's name plus "_FetchMore" and the
    // window's name.
    if (m_elenco)
        connect(
            m_elenco, &ElencoPaginato::erroreLettura, this,
            [this](int numero, const QString& testo) {
                ErroreTrappola::mostra(ErroreApplicazione(numero, testo),
                                       objectName() + QStringLiteral("_FetchMore"),
                                       window() ? window()->objectName() : QString());
            },
            Qt::QueuedConnection);
}

void FlexGrid::associa(std::shared_ptr<Recordset> rs) {
    collega(std::move(rs));
}
void FlexGrid::associa(std::shared_ptr<ElencoPaginato> elenco) {
    collega(std::move(elenco));
}
// Prepares for a Recordset reading its rows again in place. The edit is cancelled and column
// settings go, and until dopoRilettura m_rilettura keeps row insertions, removals and current-cell
// changes from moving the grid's position.
void FlexGrid::primaDiRileggere() {
    if (inModifica())
        FinishEditing(true);
    m_colonne.clear();
    m_celleIntestazione.clear();
    m_suIntestazione = false;
    m_col = 0;
    m_rilettura = true;
}

// Ends the reread. Stale cell attributes and the cached button permission are dropped, every
// column is shown again (their settings were cleared), and the first row at the remembered column
// becomes current before one move is signalled.
void FlexGrid::dopoRilettura() {
    m_rilettura = false;
    m_celle.clear();
    m_pulsanteConsentito.reset();
    for (int c = 0; c < Cols(); ++c)
        if (isColumnHidden(c))
            setColumnHidden(c, false);
    if (m_modello->rowCount() > 0 && Cols() > 0) {
        const QModelIndex primo = m_modello->index(0, qBound(0, m_col, Cols() - 1));
        if (currentIndex() != primo)
            setCurrentIndex(primo);
    }
    segnalaSpostamento();
}

// A snapshot of what the grid adds to its source, for ripristinaAspetto after a reload. Hidden
// columns record width 0, so a restore leaves their width alone.
std::shared_ptr<const FlexGrid::Aspetto> FlexGrid::aspetto() const {
    auto a = std::make_shared<Aspetto>();
    a->colonne = m_colonne;
    a->celle = m_celle;
    a->celleIntestazione = m_celleIntestazione;
    for (int c = 0; c < Cols(); ++c)
        a->larghezze << (isColumnHidden(c) ? 0 : columnWidth(c));
    a->riga = Row();
    a->col = Col();
    a->editable = m_editable;
    a->selezione = m_modoSelezione;
    return a;
}

// Widths of 0, or missing ones, are left as they are. The current cell is restored only if its row
// still exists, and row 0 puts the grid on the heading.
void FlexGrid::ripristinaAspetto(const Aspetto& a) {
    if (inModifica())
        FinishEditing(true);
    m_colonne = a.colonne;
    m_celle = a.celle;
    m_celleIntestazione = a.celleIntestazione;
    m_pulsanteConsentito.reset();
    setEditable(a.editable);
    setSelectionMode(a.selezione);
    for (int c = 0; c < Cols(); ++c) {
        const Colonna* k = colonna(c);
        setColumnHidden(c, k && k->nascosta);
        if (c < a.larghezze.size() && a.larghezze[c] > 0)
            setColumnWidth(c, a.larghezze[c]);
    }
    // Heading attributes were replaced wholesale, so every heading is told to refresh.
    if (Cols() > 0)
        emit m_modello->headerDataChanged(Qt::Horizontal, 0, Cols() - 1);
    m_col = qBound(0, a.col, qMax(0, Cols() - 1));
    if (a.riga == 0) {
        setRow(0);
    } else if (a.riga >= 1 && a.riga < Rows() && Cols() > 0) {
        m_suIntestazione = false;
        setCurrentIndex(m_modello->index(a.riga - 1, m_col));
    }
    viewport()->update();
    segnalaSpostamento();
}

void FlexGrid::scollega() {
    auto libero = std::make_shared<Libero>();
    libero->impostaRighe(0);
    collega(libero);
}

void FlexGrid::primaCellaCorrente() {
    // Acts only when no cell is current and the heading row is not chosen, so a grid the user has
    // already moved in keeps its place.
    if (currentIndex().isValid() || m_suIntestazione || m_modello->rowCount() == 0 || Cols() == 0)
        return;
    setCurrentIndex(m_modello->index(0, qBound(0, m_col, Cols() - 1)));
}

// Cell attributes follow their rows. With view rows 2 to 4 inserted (n = 3), the attributes of row
// 5 move to row 8 and those of row 1 stay.
void FlexGrid::righeInserite(int prima, int ultima) {
    const int n = ultima - prima + 1;
    QMap<int, QHash<int, Cella>> nuove;
    for (auto it = m_celle.cbegin(); it != m_celle.cend(); ++it)
        nuove.insert(it.key() >= prima ? it.key() + n : it.key(), it.value());
    m_celle = nuove;
    if (!m_rilettura)
        primaCellaCorrente();
}

// Attributes of removed rows are dropped and later rows move up: removing rows 2 to 3 moves row
// 6's attributes to row 4.
void FlexGrid::righeRimosse(int prima, int ultima) {
    const int n = ultima - prima + 1;
    QMap<int, QHash<int, Cella>> nuove;
    for (auto it = m_celle.cbegin(); it != m_celle.cend(); ++it) {
        if (it.key() < prima)
            nuove.insert(it.key(), it.value());
        else if (it.key() > ultima)
            nuove.insert(it.key() - n, it.value());
    }
    m_celle = nuove;
    if (!m_rilettura)
        segnalaSpostamento();
}

// -- sizes and current cell --

int FlexGrid::Rows() const {
    // One more than the source's rows, for the heading row 0. For an ElencoPaginato this counts
    // only the rows read so far.
    return m_modello->rowCount() + 1;
}

void FlexGrid::setRows(int righe) {
    // There is always at least the heading row, so setRows(0) acts like setRows(1) and leaves no
    // data rows.
    righe = qMax(1, righe);
    if (m_libero) {
        m_libero->impostaRighe(righe - 1);
    } else if (m_rs) {
        // A Recordset grows and shrinks one row at a time at its end.
        while (Rows() < righe)
            m_rs->inserisciRiga(m_rs->RecordCount());
        while (Rows() > righe)
            m_rs->eliminaRiga(m_rs->RecordCount() - 1);
    } else if (righe != Rows()) {
        // Any other source cannot change its row count, though asking for the current count is not
        // an error.
        nonAggiornabile();
    }
}

int FlexGrid::Cols() const {
    return m_modello->columnCount();
}

void FlexGrid::setCols(int colonne) {
    // A request for the current count succeeds with any source; only the grid's own table can
    // change its column count.
    if (colonne == Cols())
        return;
    if (!m_libero || colonne < 0)
        throw ErroreApplicazione(380, QStringLiteral("Invalid property value"));
    m_libero->impostaColonne(colonne);
    // Settings of columns that no longer exist are dropped; new columns start without any.
    m_colonne.resize(qMin(int(m_colonne.size()), colonne));
    primaCellaCorrente();
}

int FlexGrid::Row() const {
    // 0 on the heading row, -1 when no cell is current, otherwise the view's row plus one.
    if (m_suIntestazione)
        return 0;
    const QModelIndex c = currentIndex();
    return c.isValid() ? c.row() + 1 : -1;
}

void FlexGrid::setRow(int riga) {
    // Choosing row 0 clears the current cell and the selection; Col() then reports the remembered
    // m_col.
    if (riga == 0) {
        m_suIntestazione = true;
        selectionModel()->clearCurrentIndex();
        clearSelection();
        segnalaSpostamento();
        return;
    }
    // A scrolling list reads pages until the requested row is loaded, so setRow(5000) works when
    // only 200 rows are read, if the query has that many. The range check comes after, against the
    // new count.
    if (m_elenco && riga > 0)
        m_elenco->caricaFinoA(riga - 1);
    if (riga < 1 || riga >= Rows() || Cols() == 0)
        rigaNonValida();
    m_suIntestazione = false;
    // The column is taken from m_col, clamped to the existing columns.
    setCurrentIndex(m_modello->index(riga - 1, qBound(0, m_col, Cols() - 1)));
    segnalaSpostamento();
}

int FlexGrid::Col() const {
    const QModelIndex c = currentIndex();
    // With no current cell, this reports the column last set by setCol or by moving.
    return c.isValid() ? c.column() : m_col;
}

void FlexGrid::setCol(int colonna) {
    controllaColonna(colonna);
    m_col = colonna;
    const QModelIndex c = currentIndex();
    // On the heading row only m_col changes, and it takes effect on the next move to a data row.
    if (c.isValid() && c.column() != colonna)
        setCurrentIndex(m_modello->index(c.row(), colonna));
    segnalaSpostamento();
}

// AfterRowColChange fires once per real change of position, with the old and new row and column;
// calls with no move emit nothing.
void FlexGrid::segnalaSpostamento() {
    const int r = Row(), c = Col();
    if (r == m_rigaSegnalata && c == m_colSegnalata)
        return;
    const int vr = m_rigaSegnalata, vc = m_colSegnalata;
    m_rigaSegnalata = r;
    m_colSegnalata = c;
    emit AfterRowColChange(vr, vc, r, c);
}

void FlexGrid::setEditable(int modo) {
    // Turning editing off ends an open edit first.
    if (modo == flexEDNone && inModifica())
        FinishEditing();
    m_editable = modo;
    m_pulsanteConsentito.reset();
    // An editable grid opens an editor on double click, the platform's edit key or any typed key,
    // and BeforeEdit may still refuse each one.
    setEditTriggers(modo == flexEDNone ? NoEditTriggers : DoubleClicked | EditKeyPressed | AnyKeyPressed);
    viewport()->update(); // cell buttons show only while editable
}

void FlexGrid::setSelectionMode(int modo) {
    m_modoSelezione = modo;
    // Qt's selection is set to single here. By-row mode selects the whole row of the current cell,
    // and any other mode selects just that cell.
    QTableView::setSelectionMode(SingleSelection);
    setSelectionBehavior(modo == flexSelectionByRow ? SelectRows : SelectItems);
    if (currentIndex().isValid())
        selectionModel()->select(
            currentIndex(),
            QItemSelectionModel::ClearAndSelect |
                (modo == flexSelectionByRow ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
}

void FlexGrid::setBackColorAlternate(uint colore) {
    m_coloreAlternato = colore;
    QPalette p = palette();
    // The colour goes through coloreVB, so a system colour code follows the application palette.
    p.setColor(QPalette::AlternateBase, coloreVB(colore));
    setPalette(p);
    setAlternatingRowColors(true);
}

// -- cells --

void FlexGrid::controllaColonna(int col) const {
    if (col < 0 || col >= Cols())
        colonnaNonValida();
}

QModelIndex FlexGrid::indice(int row, int col) const {
    // Validates a grid row (from 1 to Rows() - 1) and a column, throwing 381, and returns the view
    // index of row - 1.
    if (row < 1 || row >= Rows())
        rigaNonValida();
    controllaColonna(col);
    return m_modello->index(row - 1, col);
}

// Reads by 0-based row straight from the source's own store, bypassing the proxy and any
// formatting; other models give their edit-role data.
QVariant FlexGrid::valoreSorgente(int riga, int col) const {
    if (m_rs)
        return m_rs->valore(riga, col);
    if (m_elenco)
        return m_elenco->valore(riga, col);
    return m_sorgente ? m_sorgente->data(m_sorgente->index(riga, col), Qt::EditRole) : QVariant();
}

QMetaType FlexGrid::tipoColonna(int col) const {
    if (m_rs)
        return m_rs->tipoCampo(col);
    if (m_elenco)
        return m_elenco->tipoCampo(col);
    // The grid's own table and other models are treated as text columns.
    return QMetaType::fromType<QString>();
}

bool FlexGrid::colonnaNumerica(int col) const {
    return numerico(tipoColonna(col));
}

QString FlexGrid::intestazione(int col) const {
    const Colonna* c = colonna(col);
    if (c && c->intestazione)
        return *c->intestazione;
    return m_sorgente ? m_sorgente->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

// A list column shows the name of the entry whose value matches ignoring case, or the raw text
// when none does. A format applies to a numeric value, or to a text that reads as a number, and
// never to an empty cell.
QString FlexGrid::testoVisualizzato(int riga, int col) const {
    const QVariant v = valoreSorgente(riga, col);
    const QString t = testoValore(v);
    const Colonna* c = colonna(col);
    if (!c)
        return t;
    if (!c->voci.isEmpty()) {
        for (const auto& voce : c->voci)
            if (voce.first.compare(t, Qt::CaseInsensitive) == 0)
                return voce.second;
        return t;
    }
    if (!c->formato.isEmpty() && !t.isEmpty()) {
        if (numerico(v.metaType()))
            return formattaNumero(v.toDouble(), c->formato);
        if (const auto n = numero(t))
            return formattaNumero(*n, c->formato);
    }
    return t;
}

// Row 0 gives the heading; other rows give the stored value as plain text, without list names or
// format.
QString FlexGrid::TextMatrix(int row, int col) const {
    if (row == 0) {
        controllaColonna(col);
        return intestazione(col);
    }
    const QModelIndex i = indice(row, col);
    return testoValore(valoreSorgente(i.row(), col));
}

void FlexGrid::setTextMatrix(int row, int col, const QString& testo) {
    if (row == 0) {
        controllaColonna(col);
        // Setting row 0 stores the heading text in the column settings, where it overrides the
        // source's heading.
        colonnaScrivibile(col).intestazione = testo;
        intestazioneCambiata(col);
        return;
    }
    const QModelIndex i = indice(row, col);
    scriviTesto(i.row(), col, testo);
}

// Libero stores the text as it is. A Recordset converts it to the column's type first, which may
// throw Type mismatch, and any other source throws 3251.
void FlexGrid::scriviTesto(int riga, int col, const QString& testo) {
    if (m_libero)
        m_libero->setData(m_libero->index(riga, col), testo, Qt::EditRole);
    else if (m_rs)
        m_rs->impostaValore(riga, col, valoreDaTesto(testo, m_rs->tipoCampo(col)));
    else
        nonAggiornabile();
}

// Libero keeps the value as testoValore writes it; a Recordset takes it unconverted.
void FlexGrid::scriviValore(int riga, int col, const QVariant& valore) {
    if (m_libero)
        m_libero->setData(m_libero->index(riga, col), testoValore(valore), Qt::EditRole);
    else if (m_rs)
        m_rs->impostaValore(riga, col, valore);
    else
        nonAggiornabile();
}

// A numeric value is returned as it is. Any other is read as a number from its text, with 0 for
// text that is not a number or is out of range.
double FlexGrid::ValueMatrix(int row, int col) const {
    const QModelIndex i = indice(row, col);
    const QVariant v = valoreSorgente(i.row(), col);
    if (numerico(v.metaType()))
        return v.toDouble();
    return numero(testoValore(v)).value_or(0.0);
}

void FlexGrid::setValueMatrix(int row, int col, const QVariant& valore) {
    const QModelIndex i = indice(row, col);
    scriviValore(i.row(), col, valore);
}

QString FlexGrid::Text() const {
    return TextMatrix(Row(), Col());
}
void FlexGrid::setText(const QString& testo) {
    setTextMatrix(Row(), Col(), testo);
}

// Empty text passes, and so does any text when the source is not a Recordset. The checks run in
// this order, so a huge number gets the range message rather than "not a number".
QString FlexGrid::motivoRifiuto(int col, const QString& testo) const {
    if (!m_rs)
        return {};
    const QMetaType tipo = m_rs->tipoCampo(col);
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return {};
    const QString nome = intestazione(col);
    if (numerico(tipo)) {
        const std::optional<double> n = numero(t);
        if (numeroFuoriMisura(t))
            return QStringLiteral("Nella colonna %1 inserire un numero compreso tra %2")
                .arg(nome, testoLimiteNumeri());
        // A PostgreSQL INTEGER column holds 32 bits.
        if (n && tipo.id() == QMetaType::Int && std::fabs(*n) > 2147483647.0)
            return QStringLiteral(
                       "Nella colonna %1 inserire un numero compreso tra -2.147.483.647 e 2.147.483.647")
                .arg(nome);
        if (!n)
            return QStringLiteral("Nella colonna %1 inserire un numero").arg(nome);
        // A whole-number column refuses a value of 2.5 here, although valoreDaTesto alone would
        // round it.
        if (intero(tipo) && *n != std::floor(*n))
            return QStringLiteral("Nella colonna %1 inserire un numero intero").arg(nome);
        return {};
    }
    // Dates are checked by converting them; text in any other column type is never refused here.
    if ((tipo.id() == QMetaType::QDate || tipo.id() == QMetaType::QDateTime) && !valoreDaTestoValido(t, tipo))
        return QStringLiteral("Nella colonna %1 inserire una data esistente (gg/mm/aaaa)").arg(nome);
    return {};
}

// Matches by the shown name first, then by the stored value, both trimmed and ignoring case, and
// returns the stored value. With "#1;Uno|#2;Due", "due" gives "2" and "1" gives "1".
std::optional<QString> FlexGrid::voceLista(int col, const QString& testo) const {
    const Colonna* c = colonna(col);
    if (!c)
        return std::nullopt;
    const QString t = testo.trimmed();
    // The name as the list shows it first, then the code it stores.
    for (const auto& v : c->voci)
        if (v.second.trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return v.first;
    for (const auto& v : c->voci)
        if (v.first.trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return v.first;
    return std::nullopt;
}

void FlexGrid::scriviDaEditor(const QModelIndex& index, const QString& testo) {
    QString valore = testo;
    const Colonna* c = colonna(index.column());
    if (c && !c->voci.isEmpty()) {
        // A list cell takes one of its entries, by name or code; the text it showed, left as it
        // was, keeps the cell's value (also one off the list). Anything else is refused.
        if (const std::optional<QString> voce = voceLista(index.column(), testo))
            valore = *voce;
        else if (testo.trimmed() == testoVisualizzato(index.row(), index.column()).trimmed())
            valore = testoValore(valoreSorgente(index.row(), index.column()));
        else {
            // closeEditor reads this reason and flag: it drops the value and shows the message
            // once the editor is closed.
            m_motivoRifiuto = QStringLiteral("Nella colonna %1 scegliere una voce dell'elenco")
                                  .arg(intestazione(index.column()));
            m_modificaRifiutata = true;
            return;
        }
    }
    // What does not fit the column is refused in plain words once the editor has closed.
    m_motivoRifiuto = motivoRifiuto(index.column(), valore);
    if (!m_motivoRifiuto.isEmpty()) {
        m_modificaRifiutata = true;
        return;
    }
    // A failure while writing is trapped here under "<grid>_ValidateEdit" instead of escaping into
    // Qt's commit path. The edit is then neither written nor marked refused.
    try {
        scriviTesto(index.row(), index.column(), valore);
        // m_modificaScritta makes closeEditor emit AfterEdit and queue the row for widening.
        m_modificaScritta = true;
    } catch (const std::exception& e) {
        ErroreTrappola::mostra(e, objectName() + QStringLiteral("_ValidateEdit"),
                               window() ? window()->objectName() : QString());
    }
}

// -- columns --

const FlexGrid::Colonna* FlexGrid::colonna(int col) const {
    // Null for a column without settings, since m_colonne may be shorter than the column count.
    return col >= 0 && col < m_colonne.size() ? &m_colonne[col] : nullptr;
}

FlexGrid::Colonna& FlexGrid::colonnaScrivibile(int col) {
    controllaColonna(col);
    // Settings grow on demand for a valid column, giving default settings to the columns before
    // it.
    if (col >= m_colonne.size())
        m_colonne.resize(col + 1);
    return m_colonne[col];
}

int FlexGrid::ColIndex(const QString& key) const {
    // Returns the first column whose non-empty key matches ignoring case, or -1 when none does; an
    // empty key never matches.
    for (int c = 0; c < m_colonne.size() && c < Cols(); ++c)
        if (!m_colonne[c].chiave.isEmpty() && m_colonne[c].chiave.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString FlexGrid::ColKey(int col) const {
    controllaColonna(col);
    const Colonna* c = colonna(col);
    return c ? c->chiave : QString();
}

void FlexGrid::setColKey(int col, const QString& key) {
    colonnaScrivibile(col).chiave = key;
}

bool FlexGrid::ColHidden(int col) const {
    controllaColonna(col);
    return isColumnHidden(col);
}

void FlexGrid::setColHidden(int col, bool nascosta) {
    // The hidden flag is kept in the settings too, so a reset of the source hides the column
    // again.
    colonnaScrivibile(col).nascosta = nascosta;
    setColumnHidden(col, nascosta);
}

QString FlexGrid::ColFormat(int col) const {
    controllaColonna(col);
    const Colonna* c = colonna(col);
    return c ? c->formato : QString();
}

void FlexGrid::setColFormat(int col, const QString& formato) {
    colonnaScrivibile(col).formato = formato;
    viewport()->update();
}

QString FlexGrid::ColComboList(int col) const {
    controllaColonna(col);
    const Colonna* c = colonna(col);
    return c ? c->lista : QString();
}

void FlexGrid::setColComboList(int col, const QString& lista) {
    Colonna& c = colonnaScrivibile(col);
    c.lista = lista;
    // "..." gives a cell button and no entries. Any other text gives a list and turns the button
    // off.
    c.pulsante = lista == QLatin1String("...");
    c.voci = vociLista(lista);
    viewport()->update();
}

// -- cell attributes --

const FlexGrid::Cella* FlexGrid::cella(int row, int col) const {
    // Row 0 looks in the heading attributes, data rows in m_celle keyed by 0-based row; the result
    // is null when the cell has no attributes.
    if (row == 0) {
        const auto it = m_celleIntestazione.constFind(col);
        return it == m_celleIntestazione.cend() ? nullptr : &it.value();
    }
    const auto r = m_celle.constFind(row - 1);
    if (r == m_celle.cend())
        return nullptr;
    const auto it = r->constFind(col);
    return it == r->cend() ? nullptr : &it.value();
}

// Creates the attribute entry on first write. A data row is validated first; the heading is
// checked by column only.
FlexGrid::Cella& FlexGrid::cellaScrivibile(int row, int col) {
    if (row == 0) {
        controllaColonna(col);
        return m_celleIntestazione[col];
    }
    const QModelIndex i = indice(row, col);
    return m_celle[i.row()][col];
}

// A heading change is announced at once or, inside a RinvioIntestazioni, merged into one range of
// columns.
void FlexGrid::intestazioneCambiata(int col) {
    if (m_rinvioIntestazioni == 0) {
        emit m_modello->headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    // Changes to columns 5, 2 and then 7 leave the range at 2 to 7, announced once.
    m_intestazionePrima = m_intestazionePrima < 0 ? col : qMin(m_intestazionePrima, col);
    m_intestazioneUltima = qMax(m_intestazioneUltima, col);
}

// Nesting is counted, and only the end of the outermost one emits the merged range.
FlexGrid::RinvioIntestazioni::RinvioIntestazioni(FlexGrid* g) : m_g(g) {
    if (m_g)
        ++m_g->m_rinvioIntestazioni;
}

FlexGrid::RinvioIntestazioni::~RinvioIntestazioni() {
    if (!m_g || --m_g->m_rinvioIntestazioni > 0 || m_g->m_intestazionePrima < 0)
        return;
    // The range is cut to the current columns, since columns may have been removed while the
    // changes were held.
    const int prima = m_g->m_intestazionePrima, ultima = qMin(m_g->m_intestazioneUltima, m_g->Cols() - 1);
    m_g->m_intestazionePrima = m_g->m_intestazioneUltima = -1;
    if (prima <= ultima)
        emit m_g->m_modello->headerDataChanged(Qt::Horizontal, prima, ultima);
}

namespace {
// Sets an attribute and repaints just that cell; the heading row is refreshed through
// intestazioneCambiata instead.
template <class F> void aggiornaCella(QTableView* v, QAbstractItemModel* m, int row, int col, F&& f) {
    f();
    if (row != 0)
        v->update(m->index(row - 1, col));
}
} // namespace

QColor FlexGrid::CellBackColor(int row, int col) const {
    // A data row is validated through indice, which throws 381 for a bad row or column; row 0 is
    // not checked.
    if (row != 0)
        indice(row, col);
    const Cella* c = cella(row, col);
    // Without a colour of its own, the heading reports the palette's button colour and a cell the
    // base colour.
    return c && c->sfondo.isValid() ? c->sfondo
                                    : palette().color(row == 0 ? QPalette::Button : QPalette::Base);
}

void FlexGrid::setCellBackColor(int row, int col, const QColor& colore) {
    aggiornaCella(this, m_modello, row, col, [&] { cellaScrivibile(row, col).sfondo = colore; });
    if (row == 0)
        intestazioneCambiata(col);
}

// The corners may be given in any order. Each cell of the rectangle is set and validated on its
// own, so a bad corner throws part way through.
void FlexGrid::setCellBackColor(int r1, int c1, int r2, int c2, const QColor& colore) {
    for (int r = qMin(r1, r2); r <= qMax(r1, r2); ++r)
        for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c)
            setCellBackColor(r, c, colore);
}

QColor FlexGrid::CellForeColor(int row, int col) const {
    if (row != 0)
        indice(row, col);
    const Cella* c = cella(row, col);
    return c && c->testo.isValid() ? c->testo : palette().color(QPalette::Text);
}

void FlexGrid::setCellForeColor(int row, int col, const QColor& colore) {
    aggiornaCella(this, m_modello, row, col, [&] { cellaScrivibile(row, col).testo = colore; });
    if (row == 0)
        intestazioneCambiata(col);
}

QPixmap FlexGrid::CellPicture(int row, int col) const {
    if (row != 0)
        indice(row, col);
    const Cella* c = cella(row, col);
    return c ? c->immagine : QPixmap();
}

void FlexGrid::setCellPicture(int row, int col, const QPixmap& immagine) {
    aggiornaCella(this, m_modello, row, col, [&] { cellaScrivibile(row, col).immagine = immagine; });
    if (row == 0)
        intestazioneCambiata(col);
}

int FlexGrid::CellAlignment(int row, int col) const {
    if (row != 0)
        indice(row, col);
    const Cella* c = cella(row, col);
    // An unset (negative) alignment is reported as general.
    return c && c->allineamento >= 0 ? c->allineamento : int(flexAlignGeneral);
}

void FlexGrid::setCellAlignment(int row, int col, int allineamento) {
    aggiornaCella(this, m_modello, row, col, [&] { cellaScrivibile(row, col).allineamento = allineamento; });
    if (row == 0)
        intestazioneCambiata(col);
}

bool FlexGrid::CellFontBold(int row, int col) const {
    if (row != 0)
        indice(row, col);
    const Cella* c = cella(row, col);
    return c && c->grassetto;
}

void FlexGrid::setCellFontBold(int row, int col, bool grassetto) {
    aggiornaCella(this, m_modello, row, col, [&] { cellaScrivibile(row, col).grassetto = grassetto; });
    if (row == 0)
        intestazioneCambiata(col);
}

// -- rows --

void FlexGrid::AddItem(const QString& item, int row) {
    // row is counted from 1, and any negative value appends. riga may equal the number of data
    // rows, which inserts after the last one.
    const int riga = row < 0 ? Rows() - 1 : row - 1;
    if (riga < 0 || riga > Rows() - 1)
        rigaNonValida();
    // Fields are separated by tabs, one per column; an empty item inserts an empty row.
    const QStringList valori = item.isEmpty() ? QStringList() : item.split(QLatin1Char('\t'));
    if (m_libero) {
        m_libero->inserisci(riga, valori);
    } else if (m_rs) {
        const int i = m_rs->inserisciRiga(riga);
        // Empty fields leave the Recordset's new cells unset. The others go through scriviTesto,
        // so a field that does not fit its column throws Type mismatch.
        for (int c = 0; c < valori.size() && c < Cols(); ++c)
            if (!valori[c].isEmpty())
                scriviTesto(i, c, valori[c]);
    } else {
        nonAggiornabile();
    }
}

// Appends many rows in one insertion. Null values stay empty, values beyond the column count are
// dropped, and the last row becomes current.
void FlexGrid::aggiungiRighe(const QList<QVector<QVariant>>& righe) {
    if (righe.isEmpty())
        return;
    const int prima = Rows() - 1;
    const int colonne = Cols();
    if (m_libero) {
        QVector<QVector<QString>> testi(righe.size());
        for (int i = 0; i < righe.size(); ++i) {
            testi[i].resize(qMin(int(righe[i].size()), colonne));
            for (int c = 0; c < testi[i].size(); ++c)
                if (righe[i][c].isValid() && !righe[i][c].isNull())
                    testi[i][c] = testoValore(righe[i][c]);
        }
        m_libero->inserisci(prima, testi);
    } else if (m_rs) {
        QList<QVector<QVariant>> valori(righe.size());
        for (int i = 0; i < righe.size(); ++i) {
            valori[i].resize(qMin(int(righe[i].size()), colonne));
            for (int c = 0; c < valori[i].size(); ++c)
                if (righe[i][c].isValid() && !righe[i][c].isNull())
                    valori[i][c] = righe[i][c];
        }
        m_rs->inserisciRighe(prima, valori);
    } else {
        nonAggiornabile();
    }
    setRow(Rows() - 1);
}

void FlexGrid::RemoveItem(int row) {
    // The row is validated before any open edit is cancelled.
    const QModelIndex i = indice(row, 0);
    if (inModifica())
        FinishEditing(true);
    if (m_libero)
        m_libero->rimuovi(i.row());
    else if (m_rs)
        m_rs->eliminaRiga(i.row());
    else
        nonAggiornabile();
}

// The four fonts widths are measured with: 0 a cell, 1 a bold cell, 2 a heading, 3 a bold heading.
// The index also picks larghezzaTesto's cache.
FlexGrid::Misura FlexGrid::misura() const {
    Misura m;
    m.fonti[0] = font();
    m.fonti[1] = font();
    m.fonti[1].setBold(true);
    m.fonti[2] = horizontalHeader()->font();
    m.fonti[3] = horizontalHeader()->font();
    m.fonti[3].setBold(true);
    for (int i = 0; i < 4; ++i)
        m.metriche[i].emplace(m.fonti[i]);
    // The margin on each side of a cell's text, one pixel more than the style's focus-frame
    // margin.
    m.margine = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    m.margineTestata = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    return m;
}

int FlexGrid::larghezzaCella(const Misura& m, int riga, int col, int& immagine) const {
    const Cella* x = cella(riga + 1, col);
    const int f = x && x->grassetto ? 1 : 0;
    // Text width in the cell's plain or bold font, plus a margin on each side.
    int w = larghezzaTesto(f, *m.metriche[f], m.fonti[f], testoVisualizzato(riga, col)) + 2 * m.margine;
    // A picture counts at most the view's icon width when one is set.
    if (x && !x->immagine.isNull()) {
        // The picture has the text's margins on both sides too.
        const int i =
            qMin(x->immagine.width(), iconSize().isValid() ? iconSize().width() : x->immagine.width()) +
            2 * m.margine;
        w += i;
        // The widest picture in the column is passed back through immagine, for AutoSize's list
        // names.
        immagine = qMax(immagine, i);
    }
    return w;
}

void FlexGrid::AutoSize(int col1, int col2) {
    // A single column when col2 is omitted (negative); the two ends may come in either order.
    if (col2 < 0)
        col2 = col1;
    controllaColonna(col1);
    controllaColonna(col2);
    // Polishing first makes the fonts and style metrics final before anything is measured.
    ensurePolished();
    // Only the loaded rows that fit on screen are measured, from the top one shown: a list of
    // a million rows sizes as fast as one of ten. A grid not laid out yet counts the screen.
    const int altezzaRiga = qMax(1, verticalHeader()->defaultSectionSize());
    int altezza = viewport()->height();
    if (const QScreen* s = screen())
        altezza = qMax(altezza, s->availableGeometry().height());
    // With a row height of 20, a screen height of 1000 and row 300 at the top, rows 300 to 350 are
    // measured (51 rows), or fewer at the end of the loaded rows.
    const int prima = qMax(0, rowAt(0));
    const int ultima = qMin(m_modello->rowCount(), prima + altezza / altezzaRiga + 1);

    const Misura m = misura();
    for (int c = qMin(col1, col2); c <= qMax(col1, col2); ++c) {
        if (isColumnHidden(c))
            continue;
        const Cella* h = cella(0, c);
        const int fh = h && h->grassetto ? 3 : 2;
        // The heading counts four times the header margin beyond its text.
        int larghezza =
            larghezzaTesto(fh, *m.metriche[fh], m.fonti[fh], intestazione(c)) + 4 * m.margineTestata;
        int immagine = 0;
        for (int r = prima; r < ultima; ++r)
            larghezza = qMax(larghezza, larghezzaCella(m, r, c, immagine));
        // A column of names may show any of them on any row (a row's value changes, rows come
        // into view), beside the widest picture of its rows.
        if (const Colonna* k = colonna(c))
            for (const auto& voce : k->voci)
                larghezza = qMax(larghezza, larghezzaTesto(0, *m.metriche[0], m.fonti[0], voce.second) +
                                                2 * m.margine + immagine);
        // One more pixel for the grid line when the grid is shown.
        setColumnWidth(c, larghezza + (showGrid() ? 1 : 0));
    }
}

void FlexGrid::allargaRigheLasciate() {
    // Rows removed since they were queued drop out, their persistent index having gone invalid.
    m_righeDaAllargare.removeIf([](const QPersistentModelIndex& i) { return !i.isValid(); });
    if (m_righeDaAllargare.isEmpty())
        return;
    // A click that left the row is being handled, or a second click of a double click may
    // follow: the columns wait until no button is down for a double-click interval.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        if (!m_attesaClic) {
            m_attesaClic = new QTimer(this);
            m_attesaClic->setSingleShot(true);
            connect(m_attesaClic, &QTimer::timeout, this, &FlexGrid::allargaRigheLasciate);
        }
        // The timer restarts while a button stays down, so the widening waits until the buttons
        // have been up for a full double-click interval.
        m_attesaClic->start(QApplication::doubleClickInterval());
        return;
    }
    // The queue is emptied as it is taken, and each row then widens the columns it overflows.
    for (const QPersistentModelIndex& i : std::exchange(m_righeDaAllargare, {}))
        allargaPerRiga(i.row());
}

// Only widens: a column never shrinks here, and hidden columns are skipped.
void FlexGrid::allargaPerRiga(int riga) {
    if (riga < 0 || riga >= m_modello->rowCount())
        return;
    const Misura m = misura();
    for (int c = 0; c < Cols(); ++c) {
        if (isColumnHidden(c))
            continue;
        int immagine = 0;
        const int w = larghezzaCella(m, riga, c, immagine) + (showGrid() ? 1 : 0);
        if (w > columnWidth(c))
            setColumnWidth(c, w);
    }
}

int FlexGrid::larghezzaTesto(int font, const QFontMetricsF& metrica, const QFont& f, const QString& testo) const {
    // One cache per font slot, cleared when the slot's font changes or the cache reaches 4096
    // texts, so a million equal values cost a single measure.
    Larghezze& l = m_larghezze[font];
    if (!(l.font == f) || l.testi.size() >= 4096) {
        l.font = f;
        l.testi.clear();
    }
    const auto it = l.testi.constFind(testo);
    if (it != l.testi.cend())
        return it.value();
    // Rounded up: a text a fraction of a pixel wider than its cell is drawn cut.
    const int w = int(std::ceil(metrica.horizontalAdvance(testo)));
    l.testi.insert(testo, w);
    return w;
}

void FlexGrid::changeEvent(QEvent* event) {
    // Another font or style measures texts anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        for (Larghezze& l : m_larghezze)
            l.testi.clear();
    QTableView::changeEvent(event);
}

void FlexGrid::Sort(int col, bool crescente) {
    controllaColonna(col);
    if (inModifica())
        FinishEditing();
    // A scrolling list sorts by asking the database again. Other sources sort through the proxy,
    // which passes the call on to the source; the grid's own table does its stable text sort.
    if (m_elenco)
        m_elenco->ordina(col, crescente);
    else
        m_modello->sort(col, crescente ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// -- editing --

bool FlexGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // An editor opens only on an editable grid that is not already editing, when the trigger is
    // allowed and the cell is editable. Anything else gets the plain view behaviour.
    const bool apre = index.isValid() && m_editable != flexEDNone && state() != EditingState &&
                      (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
                      (m_modello->flags(index) & Qt::ItemIsEditable);
    if (apre) {
        // The text limit is reset before BeforeEdit, so a limit from an earlier edit does not
        // carry over.
        m_lunghezzaMassima = 0;
        bool cancel = false;
        QPersistentModelIndex cella(index);
        QPointer<FlexGrid> vivo(this);
        emit BeforeEdit(index.row() + 1, index.column(), cancel);
        // BeforeEdit handlers may cancel, destroy the grid or change the rows. The guarded pointer
        // and the persistent index show whether the grid and the cell survived.
        if (!vivo || cancel || !cella.isValid())
            return false;
        return QTableView::edit(cella, trigger, event);
    }
    return QTableView::edit(index, trigger, event);
}

void FlexGrid::commitData(QWidget* editor) {
    // A message shown while the value is checked takes the focus from the editor, which would
    // commit and close it once more: the check in progress decides alone.
    if (m_convalida)
        return;
    // The scope guard clears the flag on every way out, early returns included.
    m_convalida = true;
    const auto fine = qScopeGuard([this] { m_convalida = false; });
    m_modificaScritta = false;
    m_modificaRifiutata = false;
    m_motivoRifiuto.clear();
    // An edit ending while the window's edit is abandoned is thrown away with it, unread.
    if (UscitaCasella::Abbandono::in(this))
        return;
    // ValidateEdit gets the grid row (from 1). Setting cancel refuses the edit with no message,
    // since m_motivoRifiuto stays empty.
    const QModelIndex idx = m_inModifica;
    if (idx.isValid()) {
        bool cancel = false;
        emit ValidateEdit(idx.row() + 1, idx.column(), cancel);
        if (cancel) {
            m_modificaRifiutata = true;
            return;
        }
    }
    // The view then calls the delegate's setModelData, which writes through scriviDaEditor and
    // sets the outcome flags.
    QTableView::commitData(editor);
}

void FlexGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // While a check is running, the editor closing on focus loss is ignored; the close comes from
    // whoever started the check.
    if (m_convalida)
        return;
    if (m_modificaRifiutata) {
        // A refused value is dropped: the cell keeps what it held and stays current, with the
        // focus on the grid; then the reason is told.
        m_modificaRifiutata = false;
        const QPersistentModelIndex idx = m_inModifica;
        const QString motivo = std::exchange(m_motivoRifiuto, QString());
        // Closed with no hint, so the view neither commits nor moves. The cell stays current and
        // the grid takes the focus back before the message takes it.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (idx.isValid() && currentIndex() != idx)
            setCurrentIndex(idx);
        setFocus(Qt::OtherFocusReason);
        if (!motivo.isEmpty()) {
            const QWidget* w = window();
            Messaggi::mostra({Messaggi::Tipo::Box, w ? w->windowTitle() : QString(), motivo,
                              QStringLiteral("Valore non valido")});
        }
        return;
    }
    const bool scritta = m_modificaScritta;
    m_modificaScritta = false;
    const QPersistentModelIndex idx = m_inModifica;
    const bool avanti = hint == QAbstractItemDelegate::EditNextItem;
    const bool indietro = hint == QAbstractItemDelegate::EditPreviousItem;
    // Tab and Shift+Tab hints reach the view as no hint, so the move happens below, after
    // AfterEdit.
    QTableView::closeEditor(editor, avanti || indietro ? QAbstractItemDelegate::NoHint : hint);
    QPointer<FlexGrid> vivo(this);
    // AfterEdit comes once the editor is closed, so its handler may reload the grid.
    if (scritta && idx.isValid())
        emit AfterEdit(idx.row() + 1, idx.column());
    // What was typed, and what the edit wrote in its row, is shown whole once the row is left:
    // a column too narrow for it grows then (it never shrinks under the user's eyes). Not now:
    // the click that closed the editor has yet to find the cell under the pointer.
    if (vivo && scritta && idx.isValid()) {
        // Rows are queued by a persistent index on their first column, so later insertions or
        // removals keep each entry on its row.
        const QModelIndex riga = m_modello->index(idx.row(), 0);
        if (!m_righeDaAllargare.contains(riga))
            m_righeDaAllargare.append(riga);
    }
    // Enter (or a choice in the cell's list) goes on to the next cell of the row, unless the
    // AfterEdit handlers took the cursor elsewhere.
    if (vivo && m_invioAvanti && hint == QAbstractItemDelegate::SubmitModelCache && idx.isValid() &&
        currentIndex() == idx)
        cellaSeguente(idx);
    if (!vivo || !(avanti || indietro))
        return;
    // Tab moves to the next or previous cell in the view's order and, if the grid is still
    // editable, opens the editor there too.
    const QModelIndex prossima = moveCursor(avanti ? MoveNext : MovePrevious, Qt::NoModifier);
    if (prossima.isValid()) {
        setCurrentIndex(prossima);
        if (m_editable != flexEDNone)
            edit(prossima, AllEditTriggers, nullptr);
    }
}

// moveCursor may wrap to another row or stay put; only a cell on the same row is taken, so at the
// last column nothing moves.
void FlexGrid::cellaSeguente(const QModelIndex& cella) {
    const QModelIndex prossima = moveCursor(MoveRight, Qt::NoModifier);
    if (prossima.isValid() && prossima.row() == cella.row())
        setCurrentIndex(prossima);
}

// Returns true when nothing was open or the value was accepted. annulla closes with
// RevertModelCache, without checking or writing. Otherwise the edit is committed and closed as the
// user would do it, giving false when the value is refused.
bool FlexGrid::FinishEditing(bool annulla) {
    if (!inModifica() || !m_editor)
        return true;
    QWidget* editor = m_editor;
    if (annulla) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    commitData(editor);
    const bool rifiutata = m_modificaRifiutata;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return !rifiutata;
}

// The text being typed while an editor is open; empty when there is none.
QString FlexGrid::EditText() const {
    if (!inModifica() || !m_editor)
        return {};
    if (auto* le = qobject_cast<QLineEdit*>(m_editor.data()))
        return le->text();
    if (auto* cb = qobject_cast<QComboBox*>(m_editor.data()))
        return cb->currentText();
    return {};
}

void FlexGrid::EditCell() {
    if (currentIndex().isValid())
        edit(currentIndex(), AllEditTriggers, nullptr);
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The cached button permission belongs to the old current cell.
    m_pulsanteConsentito.reset();
    // Rows going while the recordset reads again in place move the view's current cell; the
    // grid's own is set once they are all read.
    if (m_rilettura)
        return;
    // Widening waits until the user leaves the edited row, as closeEditor intends.
    if (!m_righeDaAllargare.isEmpty() && current.row() != previous.row())
        allargaRigheLasciate();
    if (current.isValid()) {
        m_suIntestazione = false;
        m_col = current.column();
    }
    segnalaSpostamento();
}

bool FlexGrid::pulsanteVisibile(const QModelIndex& index) const {
    // Only the current cell of an editable grid can show a button, and only in a "..." column.
    if (m_editable == flexEDNone || !index.isValid() || index != currentIndex())
        return false;
    const Colonna* c = colonna(index.column());
    if (!c || !c->pulsante)
        return false;
    if (!m_filtroPulsante)
        return true;
    // The filter is asked once and its answer cached until the current cell, the source, the
    // editable mode or the filter changes.
    if (!m_pulsanteConsentito)
        m_pulsanteConsentito = m_filtroPulsante(index.row() + 1, index.column());
    return *m_pulsanteConsentito;
}

void FlexGrid::setFiltroPulsante(FiltroPulsante filtro) {
    m_filtroPulsante = std::move(filtro);
    m_pulsanteConsentito.reset();
    viewport()->update();
}

QRect FlexGrid::rettangoloPulsanteIn(const QRect& cella) const {
    // The button is square where the cell allows it: a 100×20 cell gets a 20-pixel button at its
    // right, a 30×20 cell gets half its width, 15 pixels.
    const int w = qMin(cella.width() / 2, qMax(18, cella.height()));
    return QRect(cella.right() - w + 1, cella.top(), w, cella.height());
}

QRect FlexGrid::rettangoloPulsante(int row, int col) const {
    const QModelIndex i = indice(row, col);
    if (!pulsanteVisibile(i))
        return {};
    return rettangoloPulsanteIn(visualRect(i));
}

// -- keys and mouse --

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    // Outside an edit, KeyDown gets the key code and modifiers, then KeyPress the character.
    // Either handler may destroy the grid, which vivo detects.
    if (state() != EditingState) {
        QPointer<FlexGrid> vivo(this);
        int codice = codiceTasto(event);
        if (codice) {
            emit KeyDown(codice, statoShift(event->modifiers()));
            if (!vivo)
                return;
            if (codice == 0) {
                event->accept();
                return;
            }
        }
        const QString t = event->text();
        if (!t.isEmpty()) {
            int ascii = t.at(0).unicode();
            emit KeyPress(ascii);
            if (!vivo)
                return;
            // A KeyPress handler that sets the character to 0 swallows the key.
            if (ascii == 0) {
                event->accept();
                return;
            }
        }
        // A hidden grid stops here, once the events have been sent.
        if (!isVisible())
            return;
        // Enter on a cell left as it was goes on as it does after an edit.
        const bool invio = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Plain Enter, or keypad Enter with no other modifier, on an editable grid moves to the
        // next cell of the row instead of opening the editor.
        if (invio && m_invioAvanti && m_editable != flexEDNone &&
            !(event->modifiers() & ~Qt::KeypadModifier) && currentIndex().isValid()) {
            cellaSeguente(currentIndex());
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void FlexGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const QModelIndex cur = currentIndex();
        // A left click on the visible cell button ends any open edit and emits CellButtonClick
        // instead of selecting.
        if (pulsanteVisibile(cur) && rettangoloPulsanteIn(visualRect(cur)).contains(p)) {
            if (inModifica())
                FinishEditing();
            event->accept();
            emit CellButtonClick(cur.row() + 1, cur.column());
            return;
        }
    }
    QPointer<FlexGrid> vivo(this);
    // The edit in progress ends before the click acts, whether or not the editor lost the focus
    // to the click: its AfterEdit handlers, which may move the current cell, run first, and the
    // click then acts on the cell under the pointer. A value refused keeps the click from acting.
    if (inModifica() && !FinishEditing()) {
        event->accept();
        return;
    }
    if (!vivo)
        return;
    QTableView::mousePressEvent(event);
    if (!vivo)
        return;
    // Button codes as the handlers receive them: left 1, right 2, middle 4, any other 0.
    const int pulsante = event->button() == Qt::LeftButton     ? 1
                         : event->button() == Qt::RightButton  ? 2
                         : event->button() == Qt::MiddleButton ? 4
                                                               : 0;
    emit MouseDown(pulsante, statoShift(event->modifiers()), p.x(), p.y());
    if (!vivo)
        return;
    // The context menu opens only on an editable grid that has one.
    if (event->button() == Qt::RightButton && m_editable != flexEDNone && m_menu)
        m_menu->popup(event->globalPosition().toPoint());
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QPointer<FlexGrid> vivo(this);
    // DblClick fires before the view acts. A handler that hides or destroys the grid prevents the
    // view's own double-click handling, which may start an edit.
    emit DblClick();
    if (!vivo || !isVisible())
        return;
    QTableView::mouseDoubleClickEvent(event);
}

// -- values as text --

QColor FlexGrid::coloreVB(uint valore) {
    // With the top bit set, the low byte picks a colour from the application palette, and unknown
    // codes give the base colour. Otherwise the three low bytes are red, green and blue from the
    // lowest up, so 0x0000FF is pure red.
    if (valore & 0x80000000u) {
        const QPalette p = QApplication::palette();
        switch (valore & 0xFFu) {
        case 0x05:
            return p.color(QPalette::Base);
        case 0x08:
            return p.color(QPalette::Text);
        case 0x0D:
            return p.color(QPalette::Highlight);
        case 0x0E:
            return p.color(QPalette::HighlightedText);
        case 0x0F:
            return p.color(QPalette::Button);
        case 0x10:
            return p.color(QPalette::Dark);
        case 0x12:
            return p.color(QPalette::ButtonText);
        case 0x14:
            return p.color(QPalette::Light);
        case 0x16:
            return p.color(QPalette::Midlight);
        default:
            return p.color(QPalette::Base);
        }
    }
    return QColor(int(valore & 0xFFu), int((valore >> 8) & 0xFFu), int((valore >> 16) & 0xFFu));
}

// Null or invalid values give an empty text. Dates show as dd/MM/yyyy, and date-times at midnight
// as the date only. Doubles go through testoNumero, booleans give "1" or "0", and byte arrays give
// nothing.
QString FlexGrid::testoValore(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        return d.time() == QTime(0, 0) ? d.date().toString(QStringLiteral("dd/MM/yyyy"))
                                       : d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return testoNumero(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        return QString();
    default:
        return v.toString();
    }
}

namespace {
// A text of digits, sign and separators read as a number of any size ("€", "%" and blanks
// ignored); none for any other text.
std::optional<double> numeroSenzaLimiti(const QString& testo) {
    QString t = testo;
    t.remove(QChar(0x20AC)); // €
    t.remove(QLatin1Char('%'));
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    if (t.isEmpty())
        return std::nullopt;
    // Every character left must be a digit, ".", ",", "-" or "+", so "12 kg" is not a number.
    for (const QChar c : std::as_const(t))
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('.') &&
            c != QLatin1Char(',') && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return std::nullopt;
    bool ok = false;
    // The current locale is tried first, then the C locale. A result of infinity is kept even when
    // not read as valid, so it counts as out of range instead of as text.
    double d = QLocale().toDouble(t, &ok);
    if (!ok && !std::isinf(d))
        d = QLocale::c().toDouble(t, &ok);
    // Too many digits to be read at all is a number out of any range, not text.
    if (!ok && !std::isinf(d))
        return std::nullopt;
    return d;
}
} // namespace

// Returns the number only when it is finite and within ±NumeroMassimo, else none. -0 comes back as
// 0, so it shows without a sign.
std::optional<double> FlexGrid::numero(const QString& testo) {
    const std::optional<double> d = numeroSenzaLimiti(testo);
    if (!d || !std::isfinite(*d) || std::fabs(*d) > NumeroMassimo)
        return std::nullopt;
    return *d == 0 ? 0.0 : *d;
}

// True only for a text that reads as a number beyond the limit, including one too long to read;
// text that is not a number gives false.
bool FlexGrid::numeroFuoriMisura(const QString& testo) {
    const std::optional<double> d = numeroSenzaLimiti(testo);
    return d && !(std::fabs(*d) <= NumeroMassimo);
}

QString FlexGrid::testoLimiteNumeri() {
    return QStringLiteral("-%1 e %1").arg(formattaNumero(NumeroMassimo, QStringLiteral("#,##0.####")));
}

// The span from the first to the last "#", "0", "." or "," is the pattern, and the text before and
// after it is kept. A format with none of these characters is returned unchanged.
QString FlexGrid::formattaNumero(double numero, const QString& formato) {
    static const QString segnaposti = QStringLiteral("#0.,");
    int inizio = -1, fine = -1;
    for (int i = 0; i < formato.size(); ++i)
        if (segnaposti.contains(formato.at(i))) {
            if (inizio < 0)
                inizio = i;
            fine = i;
        }
    if (inizio < 0)
        return formato;
    const QString prefisso = formato.left(inizio);
    const QString suffisso = formato.mid(fine + 1);
    const QString schema = formato.mid(inizio, fine - inizio + 1);
    const int punto = int(schema.indexOf(QLatin1Char('.')));
    QString parteIntera = punto < 0 ? schema : schema.left(punto);
    const QString parteDecimale = punto < 0 ? QString() : schema.mid(punto + 1);
    const bool gruppi = parteIntera.contains(QLatin1Char(','));
    parteIntera.remove(QLatin1Char(','));
    const int primoZero = int(parteIntera.indexOf(QLatin1Char('0')));
    // The zeros from the first "0" on set the minimum number of integer digits: "#,##0" gives one.
    const int cifreIntere = primoZero < 0 ? 0 : int(parteIntera.size()) - primoZero;
    const int maxDecimali =
        int(parteDecimale.count(QLatin1Char('#')) + parteDecimale.count(QLatin1Char('0')));
    // Decimal "0"s at the start of the decimal part are always shown; "#" decimals show only when
    // they are not trailing zeros.
    int minDecimali = 0;
    while (minDecimali < parteDecimale.size() && parteDecimale.at(minDecimali) == QLatin1Char('0'))
        ++minDecimali;

    // Example: "€ #,##0.00" with 1234.5 in an Italian locale keeps the prefix "€ ", keeps both
    // decimals and groups "1234" as "1.234", giving "€ 1.234,50".
    QString cifre = QString::number(std::fabs(numero), 'f', maxDecimali);
    QString intero = cifre.section(QLatin1Char('.'), 0, 0);
    QString decimali = cifre.section(QLatin1Char('.'), 1, 1);
    while (decimali.size() > minDecimali && decimali.endsWith(QLatin1Char('0')))
        decimali.chop(1);
    // With no "0" before the point, a zero integer part is dropped: in an Italian locale "#.##"
    // shows 0.5 as ",5" while "0.##" shows "0,5".
    if (intero == QLatin1String("0") && cifreIntere == 0)
        intero.clear();
    while (intero.size() < cifreIntere)
        intero.prepend(QLatin1Char('0'));
    const QLocale l;
    if (gruppi)
        for (int i = int(intero.size()) - 3; i > 0; i -= 3)
            intero.insert(i, l.groupSeparator());
    static const QRegularExpression cifraSignificativa(QStringLiteral("[1-9]"));
    // A minus is shown only if a non-zero digit remains, so -0.001 with "0.00" shows "0,00"
    // without a sign.
    const bool negativo = numero < 0 && (intero.contains(cifraSignificativa) || decimali.contains(cifraSignificativa));
    QString s = prefisso + intero;
    if (!decimali.isEmpty())
        s += l.decimalPoint() + decimali;
    s += suffisso;
    return negativo ? QLatin1Char('-') + s : s;
}
