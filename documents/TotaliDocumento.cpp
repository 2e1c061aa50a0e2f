/*
 * Computes the totals a document window shows, from the sums of its rows grid and the values in
 * its head boxes, without touching any widget. leggiParametri reads the expense VAT rate and the
 * automatic-packages flag from the database on each call. leggiCasella turns one head box's text
 * into an optional number. The caller fills Ingressi from these results and the grid sums, and
 * calcola turns it into the Totali the window writes back.
 */
#include "TotaliDocumento.h"

#include "Arrotondamento.h"
#include "Connessioni.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "IvaSpese.h"
#include "QN7Form.h"

namespace TotaliDocumento {

double ivaSuSpese(double speseIncasso, double speseSpedizione, double aliquota) {
    return IvaSpese::imposta(speseIncasso + speseSpedizione, aliquota);
}

ParametriTotali leggiParametri(QN7Form& form, FamigliaDocumento famiglia, qlonglong idDoc) {
    ParametriTotali p;
    p.aliquotaSpese =
        IvaSpese::delDocumento(Connessioni::apri(form.parametri()), tabelle(famiglia).piede, idDoc).aliquota;
    const QVariant colli =
        form.GetValore(QStringLiteral("SELECT NrColliAutomatico FROM TAB_ParametriAzienda"),
                       QStringLiteral("NrColliAutomatico"));
    // The flag is on only when the query returns a non-null value that converts to a nonzero
    // number; no row (an invalid QVariant) or NULL both count as off.
    p.colliAutomatico = colli.isValid() && !colli.isNull() && colli.toDouble() != 0;
    return p;
}

std::optional<double> leggiCasella(const QString& testo) {
    QString t = testo;
    // The euro sign and '%' are removed anywhere in the text, not only as a prefix, so a box
    // holding just "€ " trims to empty and gives nothing rather than an error.
    t.remove(QChar(0x20AC)).remove(QLatin1Char('%'));
    if (t.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> v = FlexGrid::numero(t);
    if (!v)
        throw ErroreApplicazione(13, QStringLiteral("Type mismatch"));
    return v;
}

Totali calcola(const Ingressi& in) {
    Totali t;
    // Returns before any cost is read, so every other field keeps its default: zeros, no advance,
    // no package count.
    if (in.righeDati < 1) {
        t.senzaRighe = true;
        return t;
    }
    const double incasso = in.speseIncasso.value_or(0);
    const double spedizione = in.speseSpedizione.value_or(0);
    const double spese = incasso + spedizione;
    const double bolli = in.speseBolli.value_or(0);

    // Example: importoSconto 5, sommaImponibile 200, percSconto 2 gives 5 + 200 * 2 / 100 = 9.00.
    t.sconto = arrotonda(in.importoSconto + in.sommaImponibile * in.percSconto / 100.0, 2);
    t.ivaSpese = ivaSuSpese(incasso, spedizione, in.parametri.aliquotaSpese);
    t.imponibile = arrotonda(in.sommaImponibile + spese, 2);
    t.imposta = arrotonda(in.sommaImposta + t.ivaSpese, 2);
    // Example: sommaTotale 244, costs 3 + 2, VAT on costs 1.10 at 22%, discount 9, stamp duty 2
    // gives 244 + 5 + 1.10 - 9 + 2 = 243.10.
    t.totale = arrotonda(in.sommaTotale + spese + t.ivaSpese - t.sconto + bolli, 2);
    t.acconto = in.acconto;
    // With an advance of 50 the example pays 193.10; without one, the already rounded total is
    // used as is.
    t.daPagare = in.acconto ? arrotonda(t.totale - *in.acconto, 2) : t.totale;
    if (in.parametri.colliAutomatico)
        t.numColli = in.sommaQta;
    return t;
}

} // namespace TotaliDocumento
