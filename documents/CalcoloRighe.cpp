/*
 * Row computations for the documents: company switches, VAT rate, row amounts, item defaults with
 * price list, row numbering and links, stock and the open quantity of a source row. The item
 * defaults are read from MAG_AnagArticoli and then overlaid by the customer's VAT code and by the
 * document's price list, in that order. Row tables are chosen per document family through
 * tabelle(f).righe. Stock queries are delegated to Disponibilita with a filter that can leave out
 * the document's own movement.
 */
#include "CalcoloRighe.h"

#include "Arrotondamento.h"
#include "Disponibilita.h"
#include "QN7Form.h"
#include "Recordset.h"

#include <QLocale>

namespace CalcoloRighe {

namespace {

// True for any nonzero numeric value; NULL or missing is false.
bool vero(const QVariant& v) {
    return v.isValid() && !v.isNull() && v.toDouble() != 0;
}

double numero(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// Each switch costs one query on the single parameters row.
bool parametro(QN7Form& form, const QString& colonna) {
    // Column names come from the fixed list below, never from input.
    return vero(form.GetValore(QStringLiteral("SELECT %1 FROM TAB_ParametriAzienda").arg(colonna), colonna));
}

// The customer key as the database holds it; nothing for an empty or non-numeric key.
std::optional<qlonglong> chiaveCliente(const QVariant& id) {
    // For example " 42 " gives 42, while an empty or "A1" key gives nothing, so no customer lookup
    // is made.
    bool ok = false;
    const qlonglong n = id.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

ParametriRighe leggiParametri(QN7Form& form) {
    ParametriRighe p;
    p.controlliFattoConv = parametro(form, QStringLiteral("ControlliFattoConv"));
    p.prezziIvati = parametro(form, QStringLiteral("GestisceGerarchiaArticoli"));
    p.decimali4ValUnit = parametro(form, QStringLiteral("Decimali4ValUnit"));
    return p;
}

// An empty code, or a code with no row, gives rate 0.
double aliquotaIVA(QN7Form& form, const QString& codIVA) {
    if (codIVA.isEmpty())
        return 0;
    return numero(form.GetValore(QStringLiteral("SELECT PercIVA FROM TAB_IVA WHERE CodIVA = :cod"),
                                 QStringLiteral("PercIVA"), {{QStringLiteral("cod"), codIVA}}));
}

// Example: unit 100, discounts 10 and 5, quantity 3. d1 = 10 and d2 = 4.5, so net = 85.5 × 3 =
// 256.5, rounded to two decimals unless prezziIvati. At 22% the tax is 56.43 and the total 312.93.
// The tax itself is not rounded. A note row yields all zeros, and a gift row carries only its tax,
// as both tax and total.
ImportiRiga importi(const Riga& riga, const ParametriRighe& parametri) {
    ImportiRiga r;
    if (riga.tipo == Nota)
        return r;
    // With controlliFattoConv the weight, not the quantity, multiplies the price.
    const double q = parametri.controlliFattoConv ? riga.peso : riga.qta;
    const double u = riga.valoreUnitario;
    const double d1 = u * riga.sconto1 / 100.0;
    const double d2 = (u - d1) * riga.sconto2 / 100.0;
    const double netto = (u - d1 - d2) * q;
    const double imponibile = parametri.prezziIvati ? netto : arrotonda(netto, 2);
    const double imposta = imponibile * riga.aliquota / 100.0;
    if (riga.tipo == Omaggio) {
        r.imposta = imposta;
        r.totale = imposta;
    } else {
        r.imponibile = imponibile;
        r.imposta = imposta;
        r.totale = imponibile + imposta;
    }
    return r;
}

// Takes VAT out of a gross price: 122 at 22% gives 122 × 100 / 122 = 100.
double prezzoNetto(double prezzoIvato, double aliquota) {
    return prezzoIvato * 100.0 / (aliquota + 100.0);
}

std::optional<PrezzoListino> prezzoListino(QN7Form& form, const QString& codListino, const QString& codArt) {
    // No list code means no list price at all; a list code without a usable row gives a result
    // marked not found.
    if (codListino.isEmpty())
        return std::nullopt;
    const Parametri p{{QStringLiteral("listino"), codListino}, {QStringLiteral("art"), codArt}};
    const bool conIVA =
        vero(form.GetValore(QStringLiteral("SELECT ConIVA FROM TAB_Listini WHERE CodListino = :listino"),
                            QStringLiteral("ConIVA"), p));
    // Rows of a list whose ListinoBloccato is 1 are never returned; a NULL flag counts as not
    // blocked.
    RecordsetPtr rs = form.GetRecordset(
        QStringLiteral(
            "SELECT TAB_ListiniRows.Importo, TAB_ListiniRows.PercSconto1, TAB_ListiniRows.PercSconto2 "
            "FROM TAB_ListiniRows INNER JOIN TAB_Listini ON TAB_ListiniRows.CodListino = "
            "TAB_Listini.CodListino WHERE TAB_ListiniRows.CodArt = :art AND "
            "TAB_ListiniRows.CodListino = :listino AND COALESCE(TAB_Listini.ListinoBloccato, 0) <> 1"),
        p);
    PrezzoListino prezzo;
    if (rs->Eof())
        return prezzo;
    prezzo.trovato = true;
    const double importo = numero(rs->Field(QStringLiteral("Importo")));
    prezzo.sconto1 = numero(rs->Field(QStringLiteral("PercSconto1")));
    prezzo.sconto2 = numero(rs->Field(QStringLiteral("PercSconto2")));
    if (conIVA) {
        // A VAT-inclusive list is netted at the item's own rate, whatever code the row carries.
        const double aliquota = numero(form.GetValore(
            QStringLiteral("SELECT PercIVA FROM TAB_IVA INNER JOIN MAG_AnagArticoli ON TAB_IVA.CodIVA = "
                           "MAG_AnagArticoli.CodIVA WHERE MAG_AnagArticoli.CodArt = :art"),
            QStringLiteral("PercIVA"), {{QStringLiteral("art"), codArt}}));
        prezzo.valoreUnitario = prezzoNetto(importo, aliquota);
    } else {
        prezzo.valoreUnitario = importo;
    }
    return prezzo;
}

namespace {

// The document's price list, when it has one, gives the price and discounts.
DefaultArticolo applicaListino(QN7Form& form, const QString& codListino, const QString& codArt,
                               DefaultArticolo a) {
    // An empty list code leaves the item's own price and discounts untouched.
    if (const auto listino = prezzoListino(form, codListino, codArt)) {
        a.valoreUnitario = listino->valoreUnitario;
        a.sconto1 = listino->sconto1;
        a.sconto2 = listino->sconto2;
    }
    return a;
}

} // namespace

// Builds the defaults in order: item row, then unit and factor, then the customer's VAT code, then
// the price list. The last step to set a field wins.
DefaultArticolo articolo(QN7Form& form, const QString& codArt, const QVariant& idCliente,
                         const QString& codListino, bool unitaVendita) {
    DefaultArticolo a;
    RecordsetPtr rs = form.GetRecordset(
        QStringLiteral(
            "SELECT Descrizione, CodUnMisBase, CodUnMisVend, CodIVA, FattoreConversione, PrezzoVendita "
            "FROM MAG_AnagArticoli WHERE CodArt = :art"),
        {{QStringLiteral("art"), codArt}});
    if (rs->Eof())
        return a;
    a.trovato = true;
    a.descrizione = rs->testo(QStringLiteral("Descrizione"));
    a.codIVA = rs->testo(QStringLiteral("CodIVA"));
    const QString codUnMisVend = unitaVendita ? rs->testo(QStringLiteral("CodUnMisVend")) : QString();
    // Without unitaVendita the base unit is used. With a sale unit, its factor is taken unless
    // NULL. With no sale unit, the base unit is used with factor 1.
    if (!unitaVendita) {
        a.unMis = rs->testo(QStringLiteral("CodUnMisBase"));
    } else if (!codUnMisVend.isEmpty()) {
        a.unMis = codUnMisVend;
        const QVariant fattore = rs->Field(QStringLiteral("FattoreConversione"));
        if (!fattore.isNull())
            a.fattoreConversione = fattore.toDouble();
    } else {
        a.unMis = rs->testo(QStringLiteral("CodUnMisBase"));
        a.fattoreConversione = 1.0;
    }
    a.valoreUnitario = numero(rs->Field(QStringLiteral("PrezzoVendita")));

    // The customer's default VAT code replaces the item's only when sale units are used, the key
    // is numeric and the code is not empty.
    if (const auto cliente = unitaVendita ? chiaveCliente(idCliente) : std::nullopt) {
        const QString ivaCliente = form.GetTesto(
            QStringLiteral("SELECT CodIVADefault FROM TAB_AnagClienti WHERE IDAnagrafica = :id"),
            QStringLiteral("CodIVADefault"), {{QStringLiteral("id"), *cliente}});
        if (!ivaCliente.isEmpty())
            a.codIVA = ivaCliente;
    }

    return applicaListino(form, codListino, codArt, a);
}

DefaultArticolo articoloAcquisto(QN7Form& form, const QString& codArt, const QString& codListino,
                                 bool prezzoVendita) {
    DefaultArticolo a;
    // The price column is one of two fixed names, read back under the same name.
    const QString prezzo = prezzoVendita ? QStringLiteral("PrezzoVendita") : QStringLiteral("CostoStandard");
    RecordsetPtr rs = form.GetRecordset(
        QStringLiteral("SELECT Descrizione, CodUnMisBase, CodIVA, %1 FROM MAG_AnagArticoli WHERE CodArt = :art")
            .arg(prezzo),
        {{QStringLiteral("art"), codArt}});
    if (rs->Eof())
        return a;
    a.trovato = true;
    a.descrizione = rs->testo(QStringLiteral("Descrizione"));
    a.codIVA = rs->testo(QStringLiteral("CodIVA"));
    a.unMis = rs->testo(QStringLiteral("CodUnMisBase"));
    // Purchase defaults never carry a unit factor, and mantieniFattore marks that.
    a.mantieniFattore = true;
    a.valoreUnitario = numero(rs->Field(prezzo));
    rs->Close();
    return applicaListino(form, codListino, codArt, a);
}

// ---- row numbers and stock ----
QVector<int> numeraRighe(const QVector<RigaNumerata>& righe, const QSet<int>& riservati) {
    // Same numbering as in CalcoliRigaGriglia: fixed and reserved numbers are set aside, and each
    // free row takes the next number that is not taken.
    QSet<int> occupati = riservati;
    for (const RigaNumerata& r : righe)
        if (r.fissa)
            occupati.insert(r.numero);
    QVector<int> nuovi;
    nuovi.reserve(righe.size());
    int precedente = 0;
    for (const RigaNumerata& r : righe) {
        int n = r.numero;
        if (!r.fissa) {
            n = precedente + 1;
            while (occupati.contains(n))
                ++n;
            occupati.insert(n);
        }
        nuovi.append(n);
        precedente = qMax(precedente, n);
    }
    return nuovi;
}

// Like the CalcoliRigaGriglia version, but on the row table of the given family.
QSet<int> righeCollegate(QN7Form& form, qlonglong idDoc, FamigliaDocumento f) {
    QSet<int> r;
    if (idDoc == 0)
        return r;
    RecordsetPtr rs = form.GetRecordset(
        // "LinkDocHead > 0": read through the links' index also by the plan made without the value
        // (see EliminazioneDocumento::haDocumentiCollegati).
        QStringLiteral("SELECT DISTINCT LinkDocRow FROM %1 WHERE LinkDocHead = :ID AND LinkDocHead > 0 AND "
                       "IDDoc <> :ID")
            .arg(tabelle(f).righe),
        {{QStringLiteral("ID"), idDoc}});
    for (; !rs->Eof(); rs->MoveNext())
        if (!rs->Field(0).isNull())
            r.insert(rs->Field(0).toInt());
    rs->Close();
    return r;
}

// True when at least one row of another document points at this row. Document 0 and row numbers
// below 1 are never looked up.
bool rigaRipresa(QN7Form& form, qlonglong idDoc, int idRiga, FamigliaDocumento f) {
    if (idDoc == 0 || idRiga <= 0)
        return false;
    // On the index of (LinkDocHead, LinkDocRow), also by the plan made without the values ("LinkDocHead
    // > 0", see EliminazioneDocumento::haDocumentiCollegati); the document's own rows never point at it.
    return form
        .GetValore(QStringLiteral("SELECT 1 AS Ripresa FROM %1 WHERE LinkDocHead = :ID AND LinkDocHead > 0 AND "
                                  "LinkDocRow = :riga AND IDDoc <> :ID LIMIT 1")
                       .arg(tabelle(f).righe),
                   QStringLiteral("Ripresa"),
                   {{QStringLiteral("ID"), idDoc}, {QStringLiteral("riga"), idRiga}})
        .isValid();
}

// Marks the whole quantity of the row as carried, so that Qta less QtaFatturata becomes 0.
void chiudiRiga(QN7Form& form, qlonglong idDoc, int idRiga, FamigliaDocumento f) {
    form.EseguiQuery(QStringLiteral("UPDATE %1 SET QtaFatturata = Qta WHERE IDDoc = :ID AND IDRiga = :riga")
                         .arg(tabelle(f).righe),
                     {{QStringLiteral("ID"), idDoc}, {QStringLiteral("riga"), idRiga}});
}

namespace {
// The document's own movement is left out of stock only when both its id and its reasons are
// known; otherwise the filter is unchanged.
Disponibilita::Filtro senzaProprio(Disponibilita::Filtro f, const MovimentoProprio& proprio) {
    if (proprio.idDoc != 0 && !proprio.causali.isEmpty()) {
        f.senzaDocumento = proprio.idDoc;
        f.causaliDocumento = proprio.causali;
    }
    return f;
}
} // namespace

Giacenza giacenzaArticolo(QN7Form& form, const QString& codArt, const MovimentoProprio& proprio) {
    return Disponibilita::articolo(form, codArt, senzaProprio({}, proprio));
}

Giacenza giacenzaDeposito(QN7Form& form, const QString& codArt, const QString& codDep,
                          const MovimentoProprio& proprio) {
    // The filter starts from the warehouse or, in giacenzaLotto, the lot, and is then narrowed by
    // senzaProprio.
    return Disponibilita::articolo(form, codArt, senzaProprio({.codDep = codDep}, proprio));
}

Giacenza giacenzaLotto(QN7Form& form, const QString& codArt, const QString& codLotto,
                       const MovimentoProprio& proprio) {
    return Disponibilita::articolo(form, codArt, senzaProprio({.codLotto = codLotto}, proprio));
}

// Adds back what this document's own rows already take from the source row, leaving out rows of
// TipoRiga 3. Example: Qta 10 and QtaFatturata 6, with this document's linked rows totalling 4,
// gives 10 − 6 + 4 = 8. The source key is passed under two names, one for each place it appears in
// the query.
double residuoImportabile(QN7Form& form, qlonglong idDocSorgente, int rigaSorgente, FamigliaDocumento f,
                          qlonglong idDoc) {
    // A source row never carried has no carried quantity yet: its whole quantity is open.
    return numero(form.GetValore(
        QStringLiteral("SELECT (s.Qta - COALESCE(s.QtaFatturata, 0) + COALESCE((SELECT SUM(r.Qta) FROM %1 r "
                       "WHERE r.IDDoc = :mio AND r.LinkDocHead = :doc2 AND r.LinkDocRow = :riga2 AND "
                       "COALESCE(r.TipoRiga, 0) <> 3), 0)) AS Residuo FROM %1 s WHERE s.IDDoc = :doc AND "
                       "s.IDRiga = :riga")
            .arg(tabelle(f).righe),
        QStringLiteral("Residuo"),
        {{QStringLiteral("mio"), idDoc},
         {QStringLiteral("doc"), idDocSorgente},
         {QStringLiteral("riga"), rigaSorgente},
         {QStringLiteral("doc2"), idDocSorgente},
         {QStringLiteral("riga2"), rigaSorgente}}));
}

QString numeroMessaggio(double valore) {
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Quantities carry four decimals: the binary noise of a difference is not shown.
    return l.toString(arrotonda(valore, 4), 'f', QLocale::FloatingPointShortest);
}

} // namespace CalcoloRighe
