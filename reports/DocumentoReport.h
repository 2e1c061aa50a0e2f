#pragma once

#include "FoglioEtichette.h"
#include "FormulaSelezione.h"
#include "ModelloReport.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class QN7Form;
class QPagedPaintDevice;

// A report filled with its data: the template's rows selected through a company connection
// (with the caller's selection formula as bound condition), its totals, groups and linked lists
// computed by the database, and the body and bands rendered from the template's mustache tags
// straight from the rows read. QTextDocument lays them out; a template with bands is paged here
// (a document per group when the template asks, its head and foot on every page with "Pagina n
// di m", top-level elements never split, the closing band on the last page): its body is
// rendered and measured a few pages at a time, and a long one laid out again page by page when
// painted, so each page costs the same and no text grows past a few pages. It is painted on a
// PDF writer or a printer.
// A template with [etichette] is a label sheet instead, painted by FoglioEtichette.
class DocumentoReport {
public:
    static constexpr int ErroreRendering = 20520;

    // The values of the formula fields and the title.
    struct Intestazione {
        QString titolo;
        QString criterio;     // {@Criterio}
        QString nomeDatabase; // {@NomeDatabase}
    };
    // Called after each page is painted.
    using Avanzamento = std::function<void(int pagina, int pagine)>;

    // The template's SELECT with the formula's condition in place of {filtro}; throws for a
    // formula the template cannot take.
    static FormulaSelezione::Condizione istruzione(const ModelloReport& m, const QString& formula);
    // A statement of the template with `condizione` in place of {filtro} (and its values); one
    // without {filtro} as it stands, with no values.
    static FormulaSelezione::Condizione conFiltro(const QString& sql,
                                                  const FormulaSelezione::Condizione& condizione);

    // Reads the rows through the form's connection fields (its pooled connection, so the
    // private print lists filled meanwhile are seen), checks the template's tags and renders the
    // bands; the body is rendered from the rows read when it is laid out (or asked for).
    static DocumentoReport prepara(QN7Form& form, const ModelloReport& m, const QString& formula,
                                   const Intestazione& intestazione);

    // The body; for a paged report every document's bands and body, one after the other.
    const QString& html() const;
    int numeroRighe() const { return m_righe; }
    const QString& titolo() const { return m_titolo; }
    QPageLayout impaginazione() const;

    // Lays the body out on the device's page and paints pages da to a (from 1; a = 0 means the
    // last); returns the number of pages of the report.
    int disegna(QPagedPaintDevice& dispositivo, const Avanzamento& avanzamento = {}, int da = 1,
                int a = 0) const;
    // The whole report as a PDF file, on the template's page.
    QByteArray pdf(const Avanzamento& avanzamento = {}) const;

    // One document of a paged report: its bands as HTML, the page numbers marked for each page
    // to fill; its body comes from the rows when it is laid out.
    struct Fascicolo {
        QString testata;
        QString chiusura;
        QString piede;
    };

private:
    struct Contenuto;

    int disegnaABande(QPagedPaintDevice& dispositivo, const Avanzamento& avanzamento, int da, int a) const;

    std::shared_ptr<const Contenuto> m_contenuto; // the rows read and the body's template
    mutable std::optional<QString> m_html;
    bool m_aBande = false;
    QString m_stile;
    QVector<Fascicolo> m_fascicoli; // empty: the body flows over the pages as one text
    std::shared_ptr<const FoglioEtichette> m_foglio; // a label sheet: paints every page
    QString m_titolo;
    int m_righe = 0;
    QPageLayout::Orientation m_orientamento = QPageLayout::Portrait;
    double m_margineMm = 12.0;
};
