#pragma once

#include "FoglioEtichette.h"

#include <QHash>
#include <QPageLayout>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// A report template: a UTF-8 text file under Rpt/ made of sections, each opened by a line
// holding only its name in square brackets; lines starting with "#" are comments, except in
// the body. "[html]" must be the last section: everything after it is the body.
//
//   [query]    the base SELECT with its fixed restrictions; "{filtro}" marks where the
//              condition of the caller's selection formula goes (omit it for a report that
//              takes no formula). One statement.
//   [campi]    "Table.Field = SQL expression": the fields a selection formula may name.
//   [gruppi]   one column of the query per line, outermost first; the query orders by them.
//   [totali]   "name = SQL aggregate" over the query's columns, computed by the database for the
//              whole report and for every group (the report's own, when all are plain SUMs of
//              numeric columns, are added up from the rows read).
//   [elenco Nome: Colonna]
//              a second SELECT, run once for the whole report; every row and group of the main
//              query gets, as the list {{#Nome}}, the rows of this one whose Colonna equals its
//              own (a document's rows, its instalments). It must return Colonna. Where it
//              says "{filtro}" it takes the caller's condition too.
//   [query Nome]
//              a further SELECT run once with the caller's condition in place of "{filtro}";
//              its rows are the list {{#Nome}} of the whole report (a summary beside the
//              document list: the VAT per code of a register).
//              A list or query that returns the column AliquotaSpese is a VAT breakdown: rows of
//              CodIVA, Imponibile and Imposta, and a costs row (AliquotaSpese = the rate, its
//              Imponibile the collection and shipping costs) per document; its rows are merged per
//              code by IvaSpese::perCodice (per link value for a list), the costs' VAT worked out
//              at that rate, each line to the cent. A costs row of a footer the update has not
//              filled yet names the footer table (VEN_Footer, ACQ_Footer) in the column
//              PiedeDaCompletare, beside the document's IDDoc, while the connection's
//              Report_IvaSpese (IvaSpese::preparaCompletati, emptied at each such print) lacks it:
//              the report then fills it for those documents (IvaSpese::completa); a list counts
//              and shows those lines with the code and rate filled, without reading them again
//              (its lines keep their place: it orders them by document, not by code), and the
//              statements read after it read them from the table (a footer another connection
//              filled meanwhile shows the code and rate it holds). A [query] (ordered by code)
//              is read again instead. A list that reads TAB_IVA describes the code in its
//              columns other than the link, IDDoc, CodIVA, Imponibile, Imposta, AliquotaSpese
//              and PiedeDaCompletare (the same on every line of a code): a line given another
//              code than it was read with takes them from the list's first line read with that
//              code, and the list is read again only when no line is.
//   [pagina]   "orientamento = verticale|orizzontale", "margine = <millimetres>",
//              "salto = gruppo": every outermost group is a document of its own, on new pages
//              numbered from 1, with the bands and the body filled from that group.
//   [stile]    CSS for the body and every band.
//   [testata], [piede]
//              HTML bands painted at the top and at the foot of every page; they also see
//              {{Pagina}} and {{Pagine}}, counted per document.
//   [chiusura] HTML band painted once per document, at the foot of its last page (totals).
//   [etichette]
//              the report is a sheet of labels instead of a text: its rows fill the sheet's
//              cells in order (see FoglioEtichette.h for the settings); [html] and the bands
//              are then not needed.
//   [html]     the body: HTML with mustache tags. Values: {{@Criterio}}, {{@NomeDatabase}},
//              {{@NomeAzienda}} (the company name of its parameters, else the database name),
//              {{Titolo}}, {{DataStampa}}, the totals, {{#righe}}...{{/righe}} over the rows
//              (columns by name, without regard to case) and {{#gruppi}}...{{/gruppi}} over the
//              groups (each with its first row's columns, its totals, its righe and any inner
//              gruppi). Every {{value}} is HTML-escaped; a NULL or empty value counts as false
//              in a section ({{#Campo}}...{{/Campo}} shows only when it has a value).
//
// A template with bands or "salto = gruppo" is paged by the report itself: the body flows
// between the bands and each of its top-level elements (a paragraph, a table) stays whole on
// one page, so a row that must never be split is written as its own table. Without them
// the body flows over the pages as one text.
struct ModelloReport {
    static constexpr int ErroreModello = 20507;

    QString file;
    QString query;
    QVector<QPair<QString, QString>> campi;
    QStringList gruppi;
    QVector<QPair<QString, QString>> totali;
    // A list linked to the main query's rows (see [elenco]).
    struct Elenco {
        QString nome;
        QString colonna;
        QString query;
    };
    QVector<Elenco> elenchi;
    // A further query of the whole report (see [query Nome]).
    struct QueryNominata {
        QString nome;
        QString query;
    };
    QVector<QueryNominata> queryNominate;
    QString html;
    QString stile;
    QString testata;
    QString piede;
    QString chiusura;
    bool saltoPerGruppo = false;
    QPageLayout::Orientation orientamento = QPageLayout::Portrait;
    double margineMm = 12.0;
    std::optional<FoglioEtichette::Formato> etichette;

    QHash<QString, QString> campiFormula() const;
    bool accettaFormula() const;
    // True when the report pages itself (bands, or a document per group).
    bool aBande() const;

    // Reads a template file; throws ErroreApplicazione (ErroreModello) when it is missing,
    // unreadable or malformed.
    static ModelloReport carica(const QString& percorso);
    static ModelloReport daTesto(const QString& testo, const QString& nome = {});
};
