/*
 * Splits a long HTML body into slices, each laid out as its own QTextDocument and cut only before
 * top-level tables, and draws any vertical stretch of the result. Affettatrice takes the HTML
 * piece by piece through aggiungi. scorri tracks the open tags to find each top-level table and
 * its end. fetta lays out the text up to a cut together with the table that follows, and fine lays
 * out the rest. CorpoImpaginato draws a part from the kept slices or, when memory ran out, by
 * laying out again the HTML between two anchors.
 */
#include "CorpoAFette.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <limits>

void preparaTesto(QTextDocument& doc, QPaintDevice& dispositivo, const QString& stile) {
    // The layout measures with the device's metrics, so the heights computed here match what is
    // later painted on it.
    doc.documentLayout()->setPaintDevice(&dispositivo);
    QFont carattere = doc.defaultFont();
    carattere.setPointSizeF(9);
    doc.setDefaultFont(carattere);
    doc.setDocumentMargin(0);
    doc.setDefaultStyleSheet(stile);
}

namespace {

// The top-level elements of a laid-out text (tables and paragraphs; the empty blocks the layout
// keeps between tables take no room), in their order: where each begins and ends.
struct Elemento {
    double inizio;
    double fine;
    bool tabella;
};

QVector<Elemento> elementi(const QTextDocument* doc) {
    QVector<Elemento> e;
    if (!doc)
        return e;
    QAbstractTextDocumentLayout* l = doc->documentLayout();
    for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
        QRectF r;
        QTextFrame* f = it.currentFrame();
        if (f) {
            r = l->frameBoundingRect(f);
        } else {
            const QTextBlock b = it.currentBlock();
            // An empty block with no horizontal rule is the filler between tables and is skipped.
            // A rule has no text but does take room, so it is kept.
            if (b.text().isEmpty() &&
                !b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
                continue;
            r = l->blockBoundingRect(b);
        }
        // Zero-height elements are dropped, so callers only see what takes vertical space.
        if (r.height() > 0)
            e.append({r.top(), r.bottom(), f != nullptr});
    }
    return e;
}

} // namespace

namespace {

std::unique_ptr<QTextDocument> nuovoTesto(const QString& html, QPaintDevice& dispositivo,
                                          const QString& stile, double larghezza) {
    auto t = std::make_unique<QTextDocument>();
    preparaTesto(*t, dispositivo, stile);
    // The width first: the HTML is then laid out once, at that width.
    t->setTextWidth(larghezza);
    t->setHtml(html);
    return t;
}

} // namespace

void CorpoImpaginato::disegnaFette(QPainter& p, double da, double a, double y) {
    for (std::size_t i = 0; i < fette.size(); ++i) {
        // Slice i runs from its own start to the next slice's start. The first slice reaches up
        // without limit and the last down without limit, so every height falls in exactly one
        // slice.
        const double inizioFetta = i == 0 ? std::numeric_limits<double>::lowest() : fette[i].da;
        const double fineFetta = i + 1 < fette.size() ? fette[i + 1].da : std::numeric_limits<double>::max();
        if (inizioFetta >= a || fineFetta <= da)
            continue;
        // The clip starts half a unit inside the part's top, or half a unit above the slice's
        // start. It ends half a unit above the slice's end or the part's bottom, so two
        // neighbouring slices share no band.
        const double sopra = inizioFetta > da ? inizioFetta - 0.5 : da + 0.5;
        const double sotto = (fineFetta < a ? fineFetta : a) - 0.5;
        if (sotto <= sopra)
            continue;
        const Fetta& f = fette[i];
        p.save();
        // Body height da lands at y. A slice's own coordinates are the body's minus scarto, hence
        // the clip rectangle is shifted by it.
        p.translate(0, y - da + f.scarto);
        f.testo->drawContents(&p, QRectF(0, sopra - f.scarto, larghezza, sotto - sopra));
        p.restore();
    }
}

void CorpoImpaginato::disegna(QPainter& p, double da, double a, double y) {
    // Kept slices exist only while impagina had memory for them; otherwise the part's HTML is laid
    // out again from the anchors.
    if (!fette.empty()) {
        disegnaFette(p, da, a, y);
        return;
    }
    const double sopra = da + 0.5;
    const double sotto = a - 0.5;
    if (sotto <= sopra || ancore.isEmpty())
        return;
    // The last anchor at or above the part's top (the body's start lies above everything) and
    // the first at or below its bottom past it.
    const auto dopo = std::upper_bound(ancore.cbegin(), ancore.cend(), da,
                                       [](double v, const Ancora& x) { return v < x.y; });
    // The body's start anchor lies at the lowest double, so upper_bound always leaves at least it
    // behind.
    const Ancora& partenza = dopo == ancore.cbegin() ? ancore.first() : *(dopo - 1);
    auto arrivo = std::lower_bound(dopo, ancore.cend(), a, [](const Ancora& x, double v) { return x.y < v; });
    // An anchor at the same or an earlier HTML position would give an empty or reversed range, so
    // the search moves on to the first one past the start.
    while (arrivo != ancore.cend() && arrivo->posizione <= partenza.posizione)
        ++arrivo;
    const qsizetype daPosizione = partenza.posizione;
    const qsizetype aPosizione = arrivo == ancore.cend() ? html.size() : arrivo->posizione;
    // The cached layout is reused while it starts at the same anchor and reaches at least as far,
    // so a later part between the same anchors lays out nothing.
    if (!m_testo || m_testoDa != daPosizione || m_testoA < aPosizione) {
        m_testo = nuovoTesto(html.mid(daPosizione, aPosizione - daPosizione), *dispositivo, stile, larghezza);
        m_testoDa = daPosizione;
        m_testoA = aPosizione;
        m_scarto = 0;
        // Past the body's start, the re-laid text begins with the anchored table, and the offset
        // moves its top onto the recorded height. For example, an anchor at 1200 and a first top
        // of 0 give scarto 1200.
        if (!partenza.inizioCorpo) {
            const QVector<Elemento> e = elementi(m_testo.get());
            m_scarto = partenza.y - (e.isEmpty() ? 0 : e.first().inizio);
        }
    }
    p.save();
    p.translate(0, y - da + m_scarto);
    m_testo->drawContents(&p, QRectF(0, sopra - m_scarto, larghezza, sotto - sopra));
    p.restore();
    // Once the text reaching the HTML's end has drawn through the body's end, the cached layout is
    // freed.
    if (m_testoA == html.size() && a >= fine)
        m_testo.reset();
}

void Affettatrice::aggiungi(const QString& html) {
    // Records that some non-blank HTML arrived; without it, fine lays out nothing.
    if (!m_testo && !html.trimmed().isEmpty())
        m_testo = true;
    m_attesa += html;
    scorri();
    // Cuts from index 1 can end a slice. Cut 0 is the table the slice already begins with, or the
    // body's first table.
    while (m_tagli.size() > 1) {
        // The first cut past the slice's size whose table is known whole.
        int k = 1;
        while (k < m_tagli.size() && m_tagli[k].inizio < m_soglia)
            ++k;
        // Slicing waits while no cut lies past the threshold, or while the table at that cut has
        // not closed, because fetta lays that whole table out with the slice.
        if (k >= m_tagli.size() || m_tagli[k].fine < 0)
            break;
        fetta(k);
    }
}

CorpoImpaginato Affettatrice::fine() {
    // The remainder becomes the last slice, with every pending cut and no following table.
    if (m_testo)
        impagina(m_attesa.size(), int(m_tagli.size()), false);
    m_risultato.testo = m_testo;
    m_risultato.dispositivo = &m_dispositivo;
    m_risultato.stile = m_stile;
    m_risultato.larghezza = m_larghezza;
    // The body starts at its first element's top; fine is kept no smaller, which covers a body
    // with no elements.
    m_risultato.inizio = m_risultato.inizi.isEmpty() ? 0 : m_risultato.inizi.first();
    m_risultato.fine = std::max(m_risultato.fine, m_risultato.inizio);
    return std::move(m_risultato);
}

void Affettatrice::fetta(int k) {
    const Taglio t = m_tagli[k];
    // Laid out first, while the pending text and the cuts still hold their old positions.
    impagina(t.inizio, k, true);
    m_attesa.remove(0, t.inizio);
    m_pos -= t.inizio;
    // Cut k becomes cut 0 at position 0, since the next slice begins with that table.
    m_tagli.remove(0, k);
    for (Taglio& x : m_tagli) {
        x.inizio -= t.inizio;
        if (x.fine >= 0)
            x.fine -= t.inizio;
    }
}

void Affettatrice::impagina(qsizetype propri, int tagli, bool conSeguente) {
    // With a following table, the text runs through that table's end. For example, 5000 characters
    // of its own and a table closing at 5800 give a length of 5800, yet only the first 5000 join
    // the HTML.
    const qsizetype lunghezza = conSeguente ? m_tagli[tagli].fine : propri;
    auto testo = nuovoTesto(m_attesa.left(lunghezza), m_dispositivo, m_stile, m_larghezza);
    QVector<Elemento> e = elementi(testo.get());
    const bool prima = m_risultato.ancore.isEmpty();
    double scarto = 0;
    double cima = 0;
    if (prima) {
        // The body's start anchor, at HTML position 0 and above every height, is the first one
        // added.
        m_risultato.ancore.append({0, std::numeric_limits<double>::lowest(), true});
    } else {
        // The slice's first table is the one the previous slice ended with.
        const double primo = e.isEmpty() ? 0 : e.first().inizio;
        // This text's first element is the table laid out last time as the following one; scarto
        // shifts the layout so that table sits where it was measured.
        scarto = m_seguente - primo;
        cima = m_seguente;
    }
    // Each of the slice's own tables is an anchor when the laid-out tables are the ones cut
    // (the table the next slice begins with last); otherwise only the slice's start is.
    QVector<double> tabelle;
    for (const Elemento& x : std::as_const(e))
        if (x.tabella)
            tabelle << scarto + x.inizio;
    // Anchors are kept only when the laid-out tables match the cuts one for one. Otherwise, only
    // the slice's start becomes an anchor.
    if (tabelle.size() == tagli + (conSeguente ? 1 : 0)) {
        for (int j = 0; j < tagli; ++j)
            m_risultato.ancore.append({m_base + m_tagli[j].inizio, tabelle[j], false});
    } else if (!prima) {
        m_risultato.ancore.append({m_base, m_seguente, false});
    }
    if (conSeguente) {
        // The table the next slice begins with is the last element; it shows on the next one.
        const Elemento seguente = e.isEmpty() ? Elemento{0, 0, false} : e.takeLast();
        m_seguente = scarto + seguente.inizio;
        // The next slice holds a few pages, at as many characters as this one took for its height.
        const double alto = m_seguente - cima;
        // Characters per unit of height, times the page height, times PagineFetta. For example,
        // 20000 characters over 1000 units with m_pagina 800 give 16000 per page, before the
        // multiplier and the clamp.
        if (alto > 0 && propri > 0)
            m_soglia = std::clamp(qsizetype(double(propri) / alto * m_pagina * PagineFetta), FettaMinima,
                                  FettaMassima);
    }
    for (const Elemento& x : std::as_const(e)) {
        m_risultato.inizi << scarto + x.inizio;
        m_risultato.fine = std::max(m_risultato.fine, scarto + x.fine);
    }
    m_risultato.html += QStringView(m_attesa).left(propri);
    m_base += propri;
    // Each kept layout costs its length from the allowance. Once the allowance runs out, m_memoria
    // stays at -1, every slice is dropped and drawing goes through the anchors.
    if (m_memoria >= lunghezza) {
        m_memoria -= lunghezza;
        m_risultato.fette.push_back({std::move(testo), scarto, cima});
    } else {
        m_memoria = -1;
        m_risultato.fette.clear();
    }
}

void Affettatrice::scorri() {
    static const QStringList vuoti = {
        QStringLiteral("area"),  QStringLiteral("base"), QStringLiteral("br"),    QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"),   QStringLiteral("img"),   QStringLiteral("input"),
        QStringLiteral("link"),  QStringLiteral("meta"), QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr")};
    static const QStringList grezzi = {QStringLiteral("style"), QStringLiteral("script"),
                                       QStringLiteral("textarea"), QStringLiteral("title"),
                                       QStringLiteral("xmp")};
    const qsizetype n = m_attesa.size();
    // Resumes at m_pos. When a comment, a tag or a raw element is cut off by the end of the text,
    // it returns with m_pos at its start, so the next aggiungi scans it again.
    while (m_affidabile) {
        if (!m_grezzo.isEmpty()) {
            // Inside style, script and similar elements the text is not markup. The scan jumps to
            // their closing tag, which is then read as a normal end tag.
            const qsizetype chiusa =
                m_attesa.indexOf(QStringLiteral("</") + m_grezzo, m_pos, Qt::CaseInsensitive);
            if (chiusa < 0)
                return;
            m_pos = chiusa;
            m_grezzo.clear();
        }
        const qsizetype aperta = m_attesa.indexOf(QLatin1Char('<'), m_pos);
        if (aperta < 0) {
            m_pos = n;
            return;
        }
        m_pos = aperta;
        if (QStringView(m_attesa).mid(aperta, 4) == QLatin1String("<!--")) {
            const qsizetype fine = m_attesa.indexOf(QLatin1String("-->"), aperta + 4);
            if (fine < 0)
                return;
            m_pos = fine + 3;
            continue;
        }
        qsizetype i = aperta + 1;
        if (i >= n)
            return;
        const bool chiusura = m_attesa[i] == QLatin1Char('/');
        if (chiusura)
            ++i;
        const qsizetype inizioNome = i;
        while (i < n && m_attesa[i].isLetterOrNumber() && m_attesa[i].unicode() < 128)
            ++i;
        if (i >= n)
            return;
        if (i == inizioNome) {
            // "<!DOCTYPE ...>", "<?...>": skipped whole; a lone "<" is text.
            if (!chiusura && (m_attesa[i] == QLatin1Char('!') || m_attesa[i] == QLatin1Char('?'))) {
                const qsizetype fine = m_attesa.indexOf(QLatin1Char('>'), i);
                if (fine < 0)
                    return;
                m_pos = fine + 1;
            } else {
                m_pos = i;
            }
            continue;
        }
        const QString nome = m_attesa.mid(inizioNome, i - inizioNome).toLower();
        // The end of the tag, past quoted attribute values.
        QChar virgolette;
        while (i < n && (!virgolette.isNull() || m_attesa[i] != QLatin1Char('>'))) {
            if (!virgolette.isNull()) {
                if (m_attesa[i] == virgolette)
                    virgolette = QChar();
            } else if (m_attesa[i] == QLatin1Char('"') || m_attesa[i] == QLatin1Char('\''))
                virgolette = m_attesa[i];
            ++i;
        }
        if (i >= n)
            return;
        // A slash right before '>' marks a self-closed tag, which opens nothing.
        const bool chiusoDaSe = m_attesa[i - 1] == QLatin1Char('/');
        m_pos = i + 1;
        if (chiusura) {
            // Every end tag must close the innermost open element. An end tag left implicit, as
            // HTML allows for some elements, also stops the cutting for good.
            if (m_aperti.isEmpty() || m_aperti.last() != nome) {
                m_affidabile = false; // tags that do not nest plainly: no further cut
                return;
            }
            m_aperti.removeLast();
            // A top-level table closing completes the last cut; its fine is the position just past
            // '>'.
            if (m_aperti.isEmpty() && nome == QLatin1String("table") && !m_tagli.isEmpty() &&
                m_tagli.last().fine < 0) {
                // A table without cells may leave nothing to place the next slice by.
                if (m_tagli.last().celle)
                    m_tagli.last().fine = m_pos;
                else
                    m_tagli.removeLast();
            }
            continue;
        }
        // Cells count only while the outermost open element is the table of the pending cut.
        if ((nome == QLatin1String("td") || nome == QLatin1String("th")) && !m_tagli.isEmpty() &&
            m_tagli.last().fine < 0 && !m_aperti.isEmpty() && m_aperti.first() == QLatin1String("table"))
            m_tagli.last().celle = true;
        if (vuoti.contains(nome) || chiusoDaSe)
            continue;
        if (grezzi.contains(nome))
            m_grezzo = nome;
        // Each top-level table that opens becomes a cut at its '<', with its end not yet known.
        if (m_aperti.isEmpty() && nome == QLatin1String("table"))
            m_tagli.append(Taglio{aperta});
        m_aperti << nome;
    }
}
