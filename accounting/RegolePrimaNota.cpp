/*
 * Implements the journal-entry rules as free functions over plain values and a QN7Form. Totali
 * keeps its sums as integer ten-thousandths, and scostamento, proponiSaldo and motiviCheckCAMPI
 * all read those integers, so every line must go through aggiungi before the totals are judged.
 * protocolloProposto asks ProssimoNumero for a number to show, while protocolloDaSalvare takes one
 * through RegNumeroDoc during the save. elimina reads the entry's protocol before it deletes the
 * rows, and all of it runs in one Transazione.
 */
#include "RegolePrimaNota.h"

#include "Arrotondamento.h"
#include "QN7Form.h"
#include "Transazione.h"

#include <cmath>

namespace RegolePrimaNota {

// INC and PAG bind the sides only for the line kinds they name. Any other kind under them, for
// example Fornitore (2) under INC, matches neither test and falls through to the final true, so
// both of its sides stay free.
bool latoModificabile(const QString& causale, int tipoRiga, Lato lato) {
    if (causale == QLatin1String("INC")) {
        if (tipoRiga == Cliente)
            return lato == Lato::Avere;
        if (tipoRiga == Altro)
            return lato == Lato::Dare;
    } else if (causale == QLatin1String("PAG")) {
        if (tipoRiga == Fornitore)
            return lato == Lato::Dare;
        if (tipoRiga == Altro)
            return lato == Lato::Avere;
    }
    return true;
}

void Totali::aggiungi(double importoDare, double importoAvere) {
    // llround brings each amount to the nearest ten-thousandth. For example, 12.345 adds 123450,
    // and a binary 0.1 that is slightly above or below its value still adds exactly 1000.
    dare += std::llround(importoDare * 10000.0);
    avere += std::llround(importoAvere * 10000.0);
    ++righe;
}

double Totali::scostamento() const {
    // The subtraction is done on integers and is only then scaled. For example, dare 1000000 and
    // avere 999900 give 100 ten-thousandths, which is 0.01. A difference under half a cent reads
    // as 0, so the entry counts as balanced.
    const double d = arrotonda((dare - avere) / 10000.0, 2);
    return d == 0.0 ? 0.0 : d; // no "-0"
}

// Equal totals fall to the Dare branch with an amount of 0. For example, dare 1500000 (150.00) and
// avere 1000000 (100.00) propose Avere 50.00. The amount is the full ten-thousandth difference and
// is not brought to cents.
Saldo proponiSaldo(const Totali& t) {
    if (t.dare > t.avere)
        return {Lato::Avere, (t.dare - t.avere) / 10000.0};
    return {Lato::Dare, (t.avere - t.dare) / 10000.0};
}

// Row numbers are i + 1, so the first line reads "alla riga 1". An account that is only blanks
// counts as missing. An empty line list gives the "almeno una riga" reason but no per-row reasons,
// and its zero totals balance.
QString motiviCheckCAMPI(const QString& causale, const QVector<QString>& contiRighe, const Totali& t) {
    QStringList motivi;
    if (causale.isEmpty())
        motivi << QStringLiteral("Necessaria la Causale della registrazione");
    if (contiRighe.isEmpty())
        motivi << QStringLiteral("Inserire almeno una riga nel documento");
    for (int i = 0; i < contiRighe.size(); ++i)
        if (contiRighe[i].trimmed().isEmpty())
            motivi << QStringLiteral("Inserire il Codice Conto alla riga %1").arg(i + 1);
    if (!t.bilanciata())
        motivi << QStringLiteral("La registrazione presenta uno scostamento");
    return motivi.join(QStringLiteral("\r\n"));
}

// An invalid new date keeps the stored protocol. An entry never saved has an invalid stored date,
// so it always gets a fresh proposal for the year of the new date.
QString protocolloProposto(QN7Form& form, const ProtocolloSalvato& salvato, const QDate& nuovaData) {
    if (!nuovaData.isValid())
        return salvato.protocollo;
    if (salvato.dataRegistrazione.isValid() && salvato.dataRegistrazione.year() == nuovaData.year())
        return salvato.protocollo;
    return QN7Form::NumeroSeiCifre(form.ProssimoNumero(nuovaData.year(), QStringLiteral("Protocollo")));
}

QString protocolloDaSalvare(QN7Form& form, const QString& testo, const QDate& dataRegistrazione,
                            const ProtocolloSalvato& salvato, const QString& proposto) {
    const QString t = testo.trimmed();
    // spostata holds only for an entry that was already saved, has moved to another year and still
    // shows an old number. For example, stored in 2023 as "000012", redated into 2024 with the box
    // still showing "000012": it takes the 2024 counter's next number.
    const bool spostata = salvato.dataRegistrazione.isValid() &&
                          salvato.dataRegistrazione.year() != dataRegistrazione.year() &&
                          (t == salvato.protocollo || t == proposto);
    // The untrimmed text is returned as typed; the trimmed copy only decides emptiness and the
    // comparisons above.
    if (!t.isEmpty() && !spostata)
        return testo;
    return QN7Form::NumeroSeiCifre(form.RegNumeroDoc(QStringLiteral("Protocollo"), dataRegistrazione.year()));
}

void elimina(QN7Form& form, qlonglong idPrimaNota) {
    const Parametri id{{QStringLiteral("ID"), idPrimaNota}};
    Transazione t(form.parametri());
    const RecordsetPtr rs = form.GetRecordset(
        QStringLiteral("SELECT Protocollo, DataRegistrazione FROM PrimaNota_Head WHERE IDPrimaNota = :ID"), id);
    if (!rs->Eof()) {
        bool numerico = false;
        // toLongLong fails on a protocol that is not purely a number, so such a protocol leaves
        // the counter untouched.
        const qlonglong protocollo = rs->testo(QStringLiteral("Protocollo")).trimmed().toLongLong(&numerico);
        const QDate data = rs->Field(QStringLiteral("DataRegistrazione")).toDate();
        // Only the year's last protocol goes back, so no number is ever handed out twice.
        if (numerico && data.isValid())
            form.EseguiQuery(QStringLiteral("UPDATE TAB_Numerazioni SET Protocollo = Protocollo - 1 "
                                            "WHERE Anno = :anno AND Protocollo = :p"),
                             {{QStringLiteral("anno"), data.year()}, {QStringLiteral("p"), protocollo}});
    }
    // The lines are deleted before the head, and conferma is reached only after all three
    // statements have returned.
    form.EseguiQuery(QStringLiteral("DELETE FROM PrimaNota_Cont WHERE IDPrimaNota = :ID"), id);
    form.EseguiQuery(QStringLiteral("DELETE FROM PrimaNota_Head WHERE IDPrimaNota = :ID"), id);
    t.conferma();
}

} // namespace RegolePrimaNota
