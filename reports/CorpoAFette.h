#pragma once

#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QVector>

#include <memory>
#include <vector>

class QPaintDevice;

// A text laid out on the device: the report's font and style, no margin of its own.
void preparaTesto(QTextDocument& doc, QPaintDevice& dispositivo, const QString& stile);

// A document's body measured in slices, each a text of its own: where the body may go on to a
// new page (the top of each top-level element) and where its content begins and ends, all
// measured from the top of the first slice as if the body were one text. A short report keeps
// its slices laid out for painting; a long one keeps the HTML and the places the body may be
// laid out from, and each page lays out its own part when painted.
struct CorpoImpaginato {
    // A place the body may be laid out from: the body's start, or a top-level table with its top
    // in the body (a table's place depends only on what stands just before it).
    struct Ancora {
        qsizetype posizione = 0;
        double y = 0;
        bool inizioCorpo = false;
    };
    // A measured slice kept laid out, while the report is short enough to keep them all.
    struct Fetta {
        std::unique_ptr<QTextDocument> testo;
        double scarto = 0; // where the slice's own top lies in the body
        double da = 0;     // where its own elements begin in the body (the first slice: from the top)
    };
    std::vector<Fetta> fette; // empty: each page lays out its own part
    QString html;
    QVector<Ancora> ancore; // in the body's order
    QVector<double> inizi;
    double inizio = 0;
    double fine = 0;
    QPaintDevice* dispositivo = nullptr;
    QString stile;
    double larghezza = 0;
    bool testo = false;
    bool vuoto() const { return !testo; }

    // Paints the part [da, a) of the body with its top at y on the painter, from the slices
    // kept or else by laying out the HTML from the last anchor at or above da to the first at
    // or below a, so a page costs its own content only; that text is kept for the next part
    // while it holds it (a body without tables is one text). As with one text, the layout draws
    // what touches the clip's edges: the clip stays just inside the part (and, across kept
    // slices, just above a slice's first element, which the slice before holds too but does
    // not show).
    void disegna(QPainter& p, double da, double a, double y);

private:
    void disegnaFette(QPainter& p, double da, double a, double y);

    std::unique_ptr<QTextDocument> m_testo;
    qsizetype m_testoDa = -1;
    qsizetype m_testoA = -1;
    double m_scarto = 0;
};

// Cuts the HTML of a body, as it is rendered, into slices of whole top-level elements of a few
// pages each, lays each out once to measure it and keeps its HTML. A slice ends before a
// top-level table; it also holds that table, which the next slice begins with, so the next
// slice is placed where the table lies after the ones before: the positions are those of one
// text (a table's place depends only on what stands just before it). Each top-level table
// becomes an anchor a page may be laid out from, when the slice's tables are the ones its HTML
// holds. Only tables the HTML opens and closes at the top level are cut before; a body whose
// tags do not nest plainly is laid out as one text.
class Affettatrice {
public:
    // `pagina`: the height the body has on a page; a slice holds a few times that once the
    // first one has shown how many characters of HTML it takes. `memoria`: how many characters of
    // HTML may still stay laid out (shared by the documents of a report); the slices are kept
    // while the whole report fits, and once it does not (`memoria` then below 0) none is: each
    // page is laid out when painted, so every page of a long report costs the same.
    Affettatrice(QPaintDevice& dispositivo, const QString& stile, double larghezza, double pagina,
                 qsizetype& memoria)
        : m_dispositivo(dispositivo), m_stile(stile), m_larghezza(larghezza), m_pagina(pagina),
          m_memoria(memoria) {}

    // How many pages a slice holds; the size of the first slice, in characters of HTML, and the
    // bounds of the others.
    static constexpr int PagineFetta = 4;
    static constexpr qsizetype PrimaFetta = 16000;
    static constexpr qsizetype FettaMinima = 2000;
    static constexpr qsizetype FettaMassima = 40000;

    void aggiungi(const QString& html);

    CorpoImpaginato fine();

private:
    struct Taglio {
        qsizetype inizio;
        qsizetype fine = -1; // past the table's closing tag, once read
        bool celle = false;
    };

    void fetta(int k);

    // Lays out the slice: its own part of the pending HTML (`propri` characters, whose tables
    // are the first `tagli` cuts), then, with `conSeguente`, the table the next slice begins with.
    void impagina(qsizetype propri, int tagli, bool conSeguente);

    // Reads the tags of the pending HTML as far as they are whole, noting where each table the
    // top level opens begins and ends.
    void scorri();

    QPaintDevice& m_dispositivo;
    const QString& m_stile;
    double m_larghezza;
    double m_pagina;
    qsizetype& m_memoria;
    qsizetype m_soglia = PrimaFetta;
    CorpoImpaginato m_risultato;
    double m_seguente = 0;
    bool m_testo = false;
    qsizetype m_base = 0; // where the pending HTML begins in the body

    QString m_attesa; // rendered, not yet laid out
    qsizetype m_pos = 0;
    QStringList m_aperti;
    QString m_grezzo;
    bool m_affidabile = true;
    QVector<Taglio> m_tagli;
};
