#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

class QSqlDatabase;

// Collection and shipping costs bear VAT at the rate of the company's expense VAT code as the
// document's save found it when it first stored the code, but the stored footer keeps them out
// of its code slots. A printed VAT breakdown (a document's, a register line's, or a register's
// summary of a period) puts them back under that code, so that its lines add up to the taxable
// and VAT totals.
namespace IvaSpese {

// VAT on an amount of costs at `aliquota` percent, to the cent.
double imposta(double spese, double aliquota);

// The VAT code the company charges the costs at (its parameter CodIVABolli, as it holds it: empty
// when none is set) and that code's rate, 0 when the code names no VAT code. A new document's save
// charges the costs at these and stores both in the footer (CodIVASpese, PercIVASpese), which its
// later edits, the prints and the VAT registers then read instead of the parameter.
struct CodiceSpese {
    QString codice;
    double aliquota = 0;
};
CodiceSpese dalParametro(const QSqlDatabase& db);

// The code and rate a document charges its costs at: those its footer (table `piede`) holds from
// its last save, so an edit keeps what the document charged, as its rows keep their codes. A
// footer saved before it kept them (PercIVASpese NULL: an earlier version's, not yet filled by the
// update) with costs takes those its totals show (dalleTotali), never today's parameter. A document
// never saved, or without costs, takes the parameter (dalParametro). A save reads it before it
// writes the edited rows, which the totals are read against.
CodiceSpese delDocumento(const QSqlDatabase& db, const QString& piede, const QVariant& idDoc);

// The head and rows tables of the family whose footer is `piede` (VEN_Footer, ACQ_Footer), and the
// kind (TipoDocumento) of its credit notes, whose head holds its VAT negated; empty for any other
// table.
struct Tabelle {
    QString piede, testa, righe;
    int notaCredito = 0;
};
std::optional<Tabelle> tabelle(const QString& piede);

// The start of a statement ("WITH ..., scelta AS (...)") whose CTE `scelta` gives, for each footer
// of t that meets `chiavi` (a condition on f.IDDoc; by default IDDoc > :dopo and <= :fino) and has
// collection or shipping costs and neither CodIVASpese nor PercIVASpese, the code (Codice) and rate
// (Perc) its stored totals show the costs were charged at: the head's VAT (negated back on a credit
// note: the sign comes from the kind, never from the total, so a document whose rows are negative
// keeps its own) less its rows' VAT per code, each to the cent, is the costs' VAT. None: code NULL
// and rate 0 (no VAT on the costs). One VAT code whose rate gives it: that code; several:
// CodIVABolli if among them, else the first code in order, at its rate. No code: code NULL and the
// rate that gives it (VAT * 100 / costs, to four decimals). A footer without a head row gives
// nothing. What the update fills such a footer with, and what a print reads for it until then.
// Each footer's rows are summed once, and the codes come from one join with TAB_IVA.
QString dalleTotali(const Tabelle& t,
                    const QString& chiavi = QStringLiteral("f.IDDoc > :dopo AND f.IDDoc <= :fino"));

// The scratch table a print reads the costs' code and rate of a footer not filled yet from
// (Report_IvaSpese: Piede, IDDoc, CodIVA, PercIVA), private to the connection (a TEMP table made
// when the connection has none) and emptied: a print fills it with completa for the footers it
// finds not filled, so it reads what the update will write, whatever number of codes the rows
// hold, and a footer filled since reads its own columns. The connection's store (Sql::ricorda)
// keeps that the table is made and whether completa may have filled it since: a print on a
// connection whose table is made and empty sends no statement.
void preparaCompletati(const QSqlDatabase& db);

// Adds to Report_IvaSpese the code and rate dalleTotali gives each of `documenti` (keys of the
// footer table t.piede, read unfilled) and returns them by key: the code NULL when the costs bear no
// code, the rate 0 when they bear no VAT. A footer another connection filled since it was read (the
// update at another workstation's login), which dalleTotali no longer gives, is returned with the
// code and rate it holds, as a print reading it again would show them; a key whose footer is still
// unfilled and that dalleTotali gives nothing for (no head row) is not returned. Nothing is run for
// no key; one statement for up to PerVolta keys, each footer, its head and its rows reached by key,
// and only when some key is left out, one more for those keys' footers.
struct Completato {
    QVariant codice;
    double aliquota = 0;
};
constexpr qsizetype PerVolta = 1000;
QHash<qlonglong, Completato> completa(const QSqlDatabase& db, const Tabelle& t,
                                      const QVector<qlonglong>& documenti);
// For tests: f runs on this thread at the start of every completa given keys, before its
// statement (another workstation filling footers just then); none when empty.
void impostaPrimaDiCompletare(std::function<void()> f);

// A line as read: a slot of the footer (or a sum of slots), or the costs of one document.
struct Voce {
    QString codice;
    double imponibile = 0;
    double imposta = 0;                  // ignored on a costs line
    std::optional<double> aliquotaSpese; // set on a costs line: the rate its VAT is worked out at
};

// A line of the breakdown: the taxable and the VAT of one code, to the cent; `prima` is the
// first line read for that code (its other columns describe the code).
struct Riga {
    QString codice;
    double imponibile = 0;
    double imposta = 0;
    int prima = 0;
};

// One line per code, in the order the codes first appear: the lines of a code added up, the
// costs (with their VAT) into the line of their code, or a line of their own when no slot
// holds it. Costs of nothing add no line.
QVector<Riga> perCodice(const QVector<Voce>& voci);

} // namespace IvaSpese
