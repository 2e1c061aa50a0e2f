/*
 * Computes the row numbers and the quantity checks of the document rows grid from database
 * queries. Stock is the sum of MAG_Rows quantities under the loading reasons minus the sum under
 * the unloading reasons, filtered by warehouse or by lot. The open part of a source row comes from
 * its Qta and QtaFatturata.
 */
#include "CalcoliRigaGriglia.h"

#include "Arrotondamento.h"
#include "QN7Form.h"
#include "Recordset.h"

#include <QLocale>

namespace CalcoliRigaGriglia {

namespace {

// A NULL or missing value counts as 0, so a sum over no rows gives 0 rather than an error.
double numero(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// Stock reasons that load the warehouse and those that unload it.
const QString Carichi = QStringLiteral("MAG_Head.CodCausale IN ('CAR','CPF','ACQ','NC')");
const QString Scarichi = QStringLiteral("MAG_Head.CodCausale IN ('SCAR','SMP','VEND','SCON','NCR')");

// Joins each movement row to its head so the reason and the warehouse, both on the head, can be
// filtered. The reason list and the condition are fixed texts, while item, warehouse and lot go in
// as parameters.
double somma(QN7Form& form, const QString& causali, const QString& condizione, const Parametri& p) {
    return numero(form.GetValore(QStringLiteral("SELECT SUM(MAG_Rows.Qta) AS Somma FROM MAG_Rows INNER JOIN "
                                                "MAG_Head ON MAG_Head.IDMovMag = MAG_Rows.IDMovMag WHERE ") +
                                     causali + QStringLiteral(" AND ") + condizione,
                                 QStringLiteral("Somma"), p));
}

} // namespace

// Two passes: fixed and reserved numbers are collected first so no free row can take one. Example:
// [free, fixed 1, free] gives 1 taken, so the first free row goes to 2. The fixed row keeps 1
// while precedente stays 2, and the last free row gets 3, giving [2, 1, 3].
QVector<int> numeraRighe(const QVector<RigaNumerata>& righe, const QSet<int>& riservati) {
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

// Document 0 has no links. Rows with the same IDDoc point within the document itself and are left
// out, as are NULL row numbers.
QSet<int> righeCollegate(QN7Form& form, qlonglong idDoc) {
    QSet<int> r;
    if (idDoc == 0)
        return r;
    RecordsetPtr rs = form.GetRecordset(
        QStringLiteral("SELECT DISTINCT LinkDocRow FROM VEN_Rows WHERE LinkDocHead = :ID AND IDDoc <> :ID"),
        {{QStringLiteral("ID"), idDoc}});
    for (; !rs->Eof(); rs->MoveNext())
        if (!rs->Field(0).isNull())
            r.insert(rs->Field(0).toInt());
    rs->Close();
    return r;
}

Giacenza giacenzaDeposito(QN7Form& form, const QString& codArt, const QString& codDep) {
    const Parametri p{{QStringLiteral("art"), codArt}, {QStringLiteral("dep"), codDep}};
    const QString condizione = QStringLiteral("MAG_Rows.CodArt = :art AND MAG_Head.CodDep = :dep");
    // disponibile is loaded minus unloaded; for instance 10 loaded and 3 unloaded gives 7.
    return {somma(form, Carichi, condizione, p), somma(form, Scarichi, condizione, p)};
}

Giacenza giacenzaLotto(QN7Form& form, const QString& codArt, const QString& codLotto) {
    const Parametri p{{QStringLiteral("art"), codArt}, {QStringLiteral("lotto"), codLotto}};
    const QString condizione = QStringLiteral("MAG_Rows.CodArt = :art AND MAG_Rows.CodLotto = :lotto");
    return {somma(form, Carichi, condizione, p), somma(form, Scarichi, condizione, p)};
}

double residuoImportabile(QN7Form& form, qlonglong idDocSorgente, int rigaSorgente) {
    // A source row never carried has no carried quantity yet: its whole quantity is open.
    return numero(
        form.GetValore(QStringLiteral("SELECT (Qta - COALESCE(QtaFatturata, 0)) AS Residuo FROM "
                                      "VEN_Rows WHERE IDDoc = :doc AND IDRiga = :riga"),
                       QStringLiteral("Residuo"),
                       {{QStringLiteral("doc"), idDocSorgente}, {QStringLiteral("riga"), rigaSorgente}}));
}

QString numeroMessaggio(double valore) {
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Quantities carry four decimals: the binary noise of a difference is not shown.
    return l.toString(arrotonda(valore, 4), 'f', QLocale::FloatingPointShortest);
}

} // namespace CalcoliRigaGriglia
