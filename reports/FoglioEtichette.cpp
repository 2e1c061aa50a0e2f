/*
 * Turns a label sheet's settings and a report's rows into painted pages of adhesive labels.
 * Formato::leggi checks the [etichette] settings, FoglioEtichette::leggi runs the report's
 * statement and keeps the code, description and barcode of each row, and disegna lays the labels
 * on the sheet's grid page by page, calling disegnaEtichetta for each cell whose label has a code.
 * Each label draws its text with Qt's font metrics and its bars through zint, scaled into the room
 * the text leaves. Bad settings come back as text, while a missing column or a device that cannot
 * be painted throws ErroreApplicazione with ErroreRendering.
 */
#include "FoglioEtichette.h"

#include "DocumentoReport.h"
#include "Errori.h"
#include "QN7Form.h"

#include <zint.h>

#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Never returns: the failures raised here become an ErroreApplicazione carrying
// DocumentoReport::ErroreRendering.
[[noreturn]] void errore(const QString& testo) {
    throw ErroreApplicazione(DocumentoReport::ErroreRendering, testo);
}

// "A4", or "<width> x <height>" in millimetres.
bool formatoPagina(const QString& testo, QPageSize& pagina) {
    // Names are matched after trimming and lowering case, so " Letter " and "LETTER" both give
    // QPageSize::Letter; anything else falls through to the measured form.
    static const QHash<QString, QPageSize::PageSizeId> nomi = {
        {QStringLiteral("a3"), QPageSize::A3},
        {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},
        {QStringLiteral("letter"), QPageSize::Letter},
    };
    const auto nome = nomi.constFind(testo.trimmed().toLower());
    if (nome != nomi.cend()) {
        pagina = QPageSize(*nome);
        return true;
    }
    // Width and height, optionally with decimals, separated by x or X with any spaces around, e.g.
    // "100 x 50.5"; each must then lie between 10 and 2000 mm.
    static const QRegularExpression misure(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*[xX]\\s*(\\d+(?:\\.\\d+)?)\\s*$"));
    const auto m = misure.match(testo);
    const double l = m.captured(1).toDouble();
    const double a = m.captured(2).toDouble();
    if (!m.hasMatch() || l < 10 || a < 10 || l > 2000 || a > 2000)
        return false;
    // ExactMatch keeps the custom size as given instead of letting Qt snap it to a nearby standard
    // size.
    pagina = QPageSize(QSizeF(l, a), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return true;
}

// The text in at most `righe` lines of `larghezza`; the last one shown ends in an ellipsis when
// the text goes on.
QStringList righeDiTesto(const QString& testo, const QFont& carattere, QPaintDevice* dispositivo,
                         double larghezza, int righe) {
    QStringList r;
    // simplified() folds newlines and runs of spaces into single spaces, so the description flows
    // as one paragraph.
    QTextLayout layout(testo.simplified(), carattere, dispositivo);
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(larghezza);
        // On the last allowed line the whole remaining text is elided to the width instead of
        // being broken further: with righe = 2 the first line breaks normally and the second holds
        // the rest, ending in an ellipsis if it is longer. Shorter text ends the loop when
        // createLine returns an invalid line.
        if (r.size() == righe - 1) {
            const QString resto = layout.text().mid(l.textStart());
            r << QFontMetricsF(carattere, dispositivo).elidedText(resto, Qt::ElideRight, larghezza);
            break;
        }
        // Trimmed so the space at which the line breaks is not drawn.
        r << layout.text().mid(l.textStart(), l.textLength()).trimmed();
    }
    layout.endLayout();
    return r;
}

// Deleter for unique_ptr, so the zint symbol is freed on every return path of disegnaBarre.
struct CancellaSimbolo {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// The bars of a barcode scaled into `area`; nothing when zint cannot encode the text (a Code 128
// of characters outside Latin-1), so the label still shows its code and description.
void disegnaBarre(QPainter& p, const QRectF& area, const QString& barcode) {
    const FoglioEtichette::Simbologia tipo = FoglioEtichette::simbologia(barcode);
    if (tipo == FoglioEtichette::Simbologia::Nessuna)
        return;
    std::unique_ptr<zint_symbol, CancellaSimbolo> s(ZBarcode_Create());
    if (!s)
        return;
    QByteArray dati;
    if (tipo == FoglioEtichette::Simbologia::Ean13) {
        // The first twelve digits: zint adds the check digit, which is known to match.
        s->symbology = BARCODE_EANX;
        dati = barcode.left(12).toLatin1();
    } else {
        s->symbology = BARCODE_CODE128;
        // UNICODE_MODE makes zint take the input bytes as UTF-8, matching toUtf8 below.
        s->input_mode = UNICODE_MODE;
        dati = barcode.toUtf8();
    }
    // show_hrt = 0 leaves out zint's human-readable text; disegnaEtichetta writes the digits
    // itself under the bars.
    s->show_hrt = 0;
    // Results at or above ZINT_ERROR are failures; lower values are warnings and still leave a
    // drawable vector.
    if (ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char*>(dati.constData()),
                                          int(dati.size()), 0) >= ZINT_ERROR ||
        !s->vector)
        return;
    // The bars' own extent, whatever room zint leaves around them.
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    // Only rectangles with colour -1 are measured, and the same ones are painted below; their
    // bounding box is the source rectangle mapped onto area.
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        if (r->colour != -1)
            continue;
        x0 = std::min<double>(x0, r->x);
        y0 = std::min<double>(y0, r->y);
        x1 = std::max<double>(x1, r->x + r->width);
        y1 = std::max<double>(y1, r->y + r->height);
    }
    // No bars, or a box of zero width or height: nothing is drawn, which also keeps the divisors
    // of the scales below above zero.
    if (x1 <= x0 || y1 <= y0)
        return;
    // Separate horizontal and vertical scales stretch the bars to fill area exactly, so the aspect
    // ratio is not kept; e.g. bars spanning 100 units in a 400-pixel-wide area give sx = 4.
    const double sx = area.width() / (x1 - x0);
    const double sy = area.height() / (y1 - y0);
    // save/restore give the caller back its pen and brush for the digits drawn next.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next)
        if (r->colour == -1)
            p.drawRect(QRectF(area.left() + (r->x - x0) * sx, area.top() + (r->y - y0) * sy, r->width * sx,
                              r->height * sy));
    p.restore();
}

} // namespace

// Starts from Formato's defaults and overwrites only the settings named; on the first unknown name
// or bad value it stops and returns the partly filled format with errore set, so callers must
// check errore before using the result. A key given twice keeps its last valid value.
FoglioEtichette::Formato FoglioEtichette::Formato::leggi(const QVector<QPair<QString, QString>>& impostazioni,
                                                         QString& errore) {
    Formato f;
    errore.clear();
    // Columns and rows are parsed as doubles so they can share the table below with the sizes;
    // they become int only after every setting has been checked.
    double colonne = f.colonne, righe = f.righe;
    // The numeric settings: where each goes, its range, whether it counts labels.
    const struct {
        const char* nome;
        double* valore;
        double minimo, massimo;
        bool intero;
    } numeri[] = {
        {"colonne", &colonne, 1, 50, true},
        {"righe", &righe, 1, 100, true},
        {"larghezza", &f.larghezza, 10, 2000, false},
        {"altezza", &f.altezza, 5, 2000, false},
        {"margine sinistro", &f.margineSinistro, 0, 2000, false},
        {"margine superiore", &f.margineSuperiore, 0, 2000, false},
    };
    // Pointers into f: assigning through them fills the format directly.
    const QHash<QString, QString*> colonneDati = {
        {QStringLiteral("codice"), &f.colonnaCodice},
        {QStringLiteral("descrizione"), &f.colonnaDescrizione},
        {QStringLiteral("barcode"), &f.colonnaBarcode},
    };
    for (const auto& [chiave, valore] : impostazioni) {
        // Keys are matched with inner whitespace collapsed and case ignored, so "Margine
        // Superiore" matches "margine superiore".
        const QString nome = chiave.simplified().toLower();
        bool valido = true;
        bool noto = false;
        if (nome == QLatin1String("pagina")) {
            noto = true;
            valido = formatoPagina(valore, f.pagina);
        } else if (QString* colonna = colonneDati.value(nome)) {
            noto = true;
            *colonna = valore.trimmed();
        }
        // Every key also passes through this loop; only a numeric name changes noto and valido
        // here, so "pagina" and the column names keep the outcome set above.
        for (const auto& n : numeri) {
            if (nome != QLatin1String(n.nome))
                continue;
            noto = true;
            bool numero = false;
            const double v = valore.toDouble(&numero);
            // Counts must be whole: "3" and "3.0" pass, "3.5" fails; sizes may be fractional.
            valido = numero && v >= n.minimo && v <= n.massimo && (!n.intero || v == std::floor(v));
            if (valido)
                *n.valore = v;
        }
        if (!noto) {
            errore = QStringLiteral("impostazione delle etichette sconosciuta \"%1\".").arg(chiave.trimmed());
            return f;
        }
        if (!valido) {
            errore = QStringLiteral("valore non valido \"%1 = %2\" nella sezione [etichette].")
                         .arg(chiave.trimmed(), valore.trimmed());
            return f;
        }
    }
    f.colonne = int(colonne);
    f.righe = int(righe);
    // Description and barcode columns may be left out, the code may not, since a label without a
    // code is drawn blank.
    if (f.colonnaCodice.isEmpty()) {
        errore = QStringLiteral("la sezione [etichette] deve indicare la colonna del codice (codice = ...).");
        return f;
    }
    // 0.01 mm of tolerance for sheets whose labels fill the page exactly.
    const QSizeF pagina = f.pagina.size(QPageSize::Millimeter);
    // With the defaults on A4 (210 x 297 mm): 0 + 3 × 70 = 210 fits exactly and 0.5 + 8 × 37 =
    // 296.5 fits within 297. This check comes last, so the returned format is complete even when
    // it reports this error.
    if (f.margineSinistro + f.colonne * f.larghezza > pagina.width() + 0.01 ||
        f.margineSuperiore + f.righe * f.altezza > pagina.height() + 0.01)
        errore = QStringLiteral("le etichette escono dalla pagina.");
    return f;
}

bool FoglioEtichette::ean13Valido(const QString& codice) {
    // Exactly thirteen ASCII digits; any other length or character is not EAN-13.
    static const QRegularExpression tredici(QStringLiteral("^[0-9]{13}$"));
    if (!tredici.match(codice).hasMatch())
        return false;
    // Weights 1 and 3 alternating from the left; the check digit brings the sum to a multiple of ten.
    int somma = 0;
    // For 123456789012 the weighted sum is 92, so the check digit is (10 - 2) % 10 = 8 and
    // 1234567890128 is valid; the outer % 10 turns a sum already divisible by ten into check digit
    // 0 rather than 10.
    for (int i = 0; i < 12; ++i)
        somma += codice.at(i).digitValue() * (i % 2 ? 3 : 1);
    return (10 - somma % 10) % 10 == codice.at(12).digitValue();
}

FoglioEtichette::Simbologia FoglioEtichette::simbologia(const QString& barcode) {
    if (barcode.isEmpty())
        return Simbologia::Nessuna;
    // A numeric code with a wrong check digit, or of any length other than 13, is drawn as Code
    // 128.
    return ean13Valido(barcode) ? Simbologia::Ean13 : Simbologia::Code128;
}

FoglioEtichette::FoglioEtichette(const Formato& formato, QVector<Etichetta> etichette)
    : m_formato(formato), m_etichette(std::move(etichette)) {}

FoglioEtichette FoglioEtichette::leggi(QN7Form& form, const Formato& formato, const QString& sql,
                                       const Parametri& p) {
    RecordsetPtr rs = form.GetRecordset(sql, p);
    const QStringList colonne = rs->nomiCampi();
    // Finds a column by name ignoring case; an empty name (an optional column not set) gives -1,
    // read as empty text, while a name the query lacks throws before any row is read.
    const auto indice = [&](const QString& nome) {
        if (nome.isEmpty())
            return -1;
        for (int i = 0; i < colonne.size(); ++i)
            if (colonne[i].compare(nome, Qt::CaseInsensitive) == 0)
                return i;
        errore(QStringLiteral("Le etichette mostrano la colonna %1, che la query del report non restituisce.")
                   .arg(nome));
    };
    const int codice = indice(formato.colonnaCodice);
    const int descrizione = indice(formato.colonnaDescrizione);
    const int barcode = indice(formato.colonnaBarcode);
    // Values are trimmed, so a code of only spaces counts as empty and leaves its cell blank.
    const auto testo = [&rs](int i) { return i < 0 ? QString() : rs->Field(i).toString().trimmed(); };
    QVector<Etichetta> etichette;
    // Labels keep the query's row order, which is the order of the cells on the sheet.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        etichette.append({testo(codice), testo(descrizione), testo(barcode)});
    rs->Close();
    return FoglioEtichette(formato, std::move(etichette));
}

int FoglioEtichette::pagine() const {
    // Ceiling division with at least one page: 25 labels at 24 per page give (25 + 23) / 24 = 2
    // pages; no labels still give one empty page.
    const int n = m_formato.perPagina();
    return std::max(1, int((m_etichette.size() + n - 1) / n));
}

QPageLayout FoglioEtichette::impaginazione() const {
    // Zero margins because cells are placed from the sheet's edge; margins a printer keeps anyway
    // are offset in disegna.
    return QPageLayout(m_formato.pagina, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

int FoglioEtichette::disegna(QPagedPaintDevice& dispositivo, const std::function<void(int, int)>& avanzamento,
                             int da, int a) const {
    const int totale = pagine();
    // The range is clamped into 1..totale: with 3 pages, da = 5 paints only page 3, and an a below
    // da is raised to da.
    const int prima = std::clamp(da, 1, totale);
    const int ultima = a <= 0 ? totale : std::clamp(a, prima, totale);
    // Device pixels per millimetre from the logical horizontal resolution, used for both axes.
    const double mm = dispositivo.logicalDpiX() / 25.4;
    // The painter starts where the device's margins end (a printer may keep some); the cells are
    // placed from the sheet's edge.
    const QPointF origine = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX()).topLeft();
    QPainter p;
    if (!p.begin(&dispositivo))
        errore(QStringLiteral("Impossibile scrivere le etichette."));
    const int perPagina = m_formato.perPagina();
    for (int pagina = prima; pagina <= ultima; ++pagina) {
        // newPage only between pages, since the device already holds a first page when painting
        // begins.
        if (pagina > prima)
            dispositivo.newPage();
        // The labels of this page: page 2 at 24 per page covers indices 24 to 47, cut at the
        // number of labels.
        const int inizio = (pagina - 1) * perPagina;
        const int fine = std::min<int>(inizio + perPagina, m_etichette.size());
        for (int i = inizio; i < fine; ++i) {
            const int posto = i - inizio;
            // Cells fill row by row: slot 4 with 3 columns is column 1, row 1, at 0 + 70 mm across
            // and 0.5 + 37 mm down with the defaults.
            const QRectF cella(
                (m_formato.margineSinistro + (posto % m_formato.colonne) * m_formato.larghezza) * mm,
                (m_formato.margineSuperiore + (posto / m_formato.colonne) * m_formato.altezza) * mm,
                m_formato.larghezza * mm, m_formato.altezza * mm);
            // A label with an empty code leaves its cell blank but keeps its slot, so the
            // following labels stay in place.
            if (!m_etichette[i].codice.isEmpty())
                disegnaEtichetta(p, cella.translated(-origine), m_etichette[i], mm);
        }
        // Called once per painted page with that page and the report's total, not the size of the
        // range painted.
        if (avanzamento)
            avanzamento(pagina, totale);
    }
    p.end();
    return totale;
}

void FoglioEtichette::disegnaEtichetta(QPainter& p, const QRectF& cella, const Etichetta& e,
                                       double mm) const {
    // Top down: the code in bold, two lines of description, then the bars over the barcode's
    // digits in the room left.
    const QRectF area = cella.adjusted(3 * mm, 2.5 * mm, -3 * mm, -2.5 * mm);
    // Every measure below is in device pixels through mm; each element moves y down and the
    // barcode gets only what is left.
    QPaintDevice* dispositivo = p.device();
    double y = area.top();
    QFont codice(QStringLiteral("Sans Serif"));
    codice.setPointSizeF(10);
    codice.setBold(true);
    p.setFont(codice);
    const QFontMetricsF mc(codice, dispositivo);
    // The code stays on one line, elided rather than wrapped.
    p.drawText(QPointF(area.left(), y + mc.ascent()), mc.elidedText(e.codice, Qt::ElideRight, area.width()));
    y += mc.height() + 0.5 * mm;

    QFont testo(QStringLiteral("Sans Serif"));
    testo.setPointSizeF(8);
    p.setFont(testo);
    const QFontMetricsF mt(testo, dispositivo);
    for (const QString& riga : righeDiTesto(e.descrizione, testo, dispositivo, area.width(), 2)) {
        p.drawText(QPointF(area.left(), y + mt.ascent()), riga);
        y += mt.height();
    }

    // No barcode: the label ends after its description.
    if (simbologia(e.barcode) == Simbologia::Nessuna)
        return;
    QFont cifre(QStringLiteral("Sans Serif"));
    cifre.setPointSizeF(7);
    const QFontMetricsF mb(cifre, dispositivo);
    // Height left for the bars, from 1 mm below the description down to the line of digits at the
    // bottom; under 3 mm neither bars nor digits are drawn.
    const double barre = area.bottom() - mb.height() - (y + 1 * mm);
    if (barre < 3 * mm)
        return;
    // A short code is not stretched over the whole label: at most 50 mm wide, centred.
    const double larghezza = std::min(area.width(), 50 * mm);
    const QRectF zona(area.left() + (area.width() - larghezza) / 2, y + 1 * mm, larghezza, barre);
    disegnaBarre(p, zona, e.barcode);
    p.setFont(cifre);
    // Digits just below the bars, centred in the same width and elided if wider; they are drawn
    // even when disegnaBarre drew nothing.
    p.drawText(QRectF(zona.left(), zona.bottom(), zona.width(), mb.height()), Qt::AlignHCenter | Qt::AlignTop,
               mb.elidedText(e.barcode, Qt::ElideRight, zona.width()));
}
