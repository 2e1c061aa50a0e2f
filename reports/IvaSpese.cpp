#include "IvaSpese.h"

#include "Arrotondamento.h"
#include "Sql.h"

#include <QSqlQuery>

#include <algorithm>

namespace IvaSpese {

double imposta(double spese, double aliquota) {
    return arrotonda(spese * aliquota / 100.0, 2);
}

CodiceSpese dalParametro(const QSqlDatabase& db) {
    QSqlQuery q =
        Sql::esegui(db, QStringLiteral("SELECT p.CodIVABolli, i.PercIVA FROM TAB_ParametriAzienda p "
                                       "LEFT JOIN TAB_IVA i ON i.CodIVA = p.CodIVABolli"));
    CodiceSpese c;
    if (q.next()) {
        c.codice = q.value(0).toString();
        c.aliquota = q.value(1).isNull() ? 0.0 : q.value(1).toDouble();
    }
    return c;
}

CodiceSpese delDocumento(const QSqlDatabase& db, const QString& piede, const QVariant& idDoc) {
    QSqlQuery q = Sql::esegui(
        db, QStringLiteral("SELECT CodIVASpese, PercIVASpese FROM %1 WHERE IDDoc = :id").arg(piede),
        {{QStringLiteral("id"), idDoc}});
    if (q.next() && !q.value(1).isNull())
        return {q.value(0).toString(), q.value(1).toDouble()};
    q.finish();
    return dalParametro(db);
}

QVector<Riga> perCodice(const QVector<Voce>& voci) {
    QVector<Riga> righe;
    for (int i = 0; i < voci.size(); ++i) {
        const Voce& v = voci[i];
        if (v.aliquotaSpese && v.imponibile == 0)
            continue;
        const double iva = v.aliquotaSpese ? imposta(v.imponibile, *v.aliquotaSpese) : v.imposta;
        auto r =
            std::find_if(righe.begin(), righe.end(), [&v](const Riga& x) { return x.codice == v.codice; });
        if (r == righe.end()) {
            righe.append({v.codice, v.imponibile, iva, i});
        } else {
            r->imponibile += v.imponibile;
            r->imposta += iva;
        }
    }
    for (Riga& r : righe) {
        r.imponibile = arrotonda(r.imponibile, 2);
        r.imposta = arrotonda(r.imposta, 2);
    }
    return righe;
}

} // namespace IvaSpese
