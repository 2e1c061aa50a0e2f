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

// A document's body laid out in slices, each a text of its own: where the body may go on to a
// new page (the top of each top-level element) and where its content begins and ends, all
// measured from the top of the first slice as if the body were one text.
struct CorpoImpaginato {
    struct Fetta {
        // The laid-out text; past the report's memory budget only its HTML is kept, and it is
        // laid out again when its pages are painted.
        std::unique_ptr<QTextDocument> testo;
        QString html;
        double scarto = 0; // where the slice's own top lies in the body
        double da = 0;     // where its own elements begin in the body (the first slice: from the top)
    };
    std::vector<Fetta> fette;
    QVector<double> inizi;
    double inizio = 0;
    double fine = 0;
    QPaintDevice* dispositivo = nullptr;
    QString stile;
    double larghezza = 0;
    bool vuoto() const { return fette.empty(); }

    // Paints the part [da, a) of the body with its top at y on the painter; the parts are
    // painted in order, so a slice laid out again is dropped once painted. As with one text, the
    // layout draws what touches the clip's edges: the clip stays just inside the part (and just
    // above a slice's first element, which the slice before holds too but does not show).
    void disegna(QPainter& p, double da, double a, double y);
};

// Cuts the HTML of a body, as it is rendered, into slices of whole top-level elements and lays
// each out on its own. A slice ends before a top-level table; it also holds that table, which
// the next slice begins with, so the next slice is placed where the table lies after the ones
// before: the positions are those of one text (a table's place depends only on what stands
// just before it). Only tables the HTML opens and closes at the top level are cut before; a
// body whose tags do not nest plainly is laid out as one text.
class Affettatrice {
public:
    // `memoria`: how many characters of HTML may still stay laid out (shared by the documents
    // of a report); past it a slice keeps its HTML only.
    Affettatrice(QPaintDevice& dispositivo, const QString& stile, double larghezza, qsizetype soglia,
                 qsizetype& memoria)
        : m_dispositivo(dispositivo), m_stile(stile), m_larghezza(larghezza), m_soglia(soglia),
          m_memoria(memoria) {}

    void aggiungi(const QString& html);

    CorpoImpaginato fine();

private:
    struct Taglio {
        qsizetype inizio;
        qsizetype fine = -1; // past the table's closing tag, once read
        bool celle = false;
    };

    void fetta(int k);

    void impagina(const QString& html, bool conSeguente);

    // Reads the tags of the pending HTML as far as they are whole, noting where each table the
    // top level opens begins and ends.
    void scorri();

    QPaintDevice& m_dispositivo;
    const QString& m_stile;
    double m_larghezza;
    qsizetype m_soglia;
    qsizetype& m_memoria;
    CorpoImpaginato m_risultato;
    double m_seguente = 0;
    bool m_testo = false;

    QString m_attesa; // rendered, not yet laid out
    qsizetype m_pos = 0;
    QStringList m_aperti;
    QString m_grezzo;
    bool m_affidabile = true;
    QVector<Taglio> m_tagli;
};
