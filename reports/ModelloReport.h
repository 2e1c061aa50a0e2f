#pragma once

#include <QHash>
#include <QPageLayout>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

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
//              whole report and for every group.
//   [pagina]   "orientamento = verticale|orizzontale", "margine = <millimetres>".
//   [html]     the body: HTML with mustache tags. Values: {{@Criterio}}, {{@NomeDatabase}},
//              {{Titolo}}, {{DataStampa}}, the totals, {{#righe}}...{{/righe}} over the rows
//              (columns by name, without regard to case) and {{#gruppi}}...{{/gruppi}} over the
//              groups (each with its first row's columns, its totals, its righe and any inner
//              gruppi). Every {{value}} is HTML-escaped.
struct ModelloReport {
    static constexpr int ErroreModello = 20507;

    QString file;
    QString query;
    QVector<QPair<QString, QString>> campi;
    QStringList gruppi;
    QVector<QPair<QString, QString>> totali;
    QString html;
    QPageLayout::Orientation orientamento = QPageLayout::Portrait;
    double margineMm = 12.0;

    QHash<QString, QString> campiFormula() const;
    bool accettaFormula() const;

    // Reads a template file; throws ErroreApplicazione (ErroreModello) when it is missing,
    // unreadable or malformed.
    static ModelloReport carica(const QString& percorso);
    static ModelloReport daTesto(const QString& testo, const QString& nome = {});
};
