/*
 * Turns the selections of the ledger card into a print request: each filter is added to a Formula
 * and, in readable form, to the criterion text, so the report and its heading always list the same
 * conditions.
 */
#include "SchedaContabile.h"

namespace SchedaContabile {

using SelezioneStampa::data;
using SelezioneStampa::dataTesto;
using SelezioneStampa::Formula;
using SelezioneStampa::testo;

QDate primoGiorno(const QDate& oggi) {
    return QDate(oggi.year(), oggi.month(), 1);
}

QDate ultimoGiorno(const QDate& oggi) {
    return QDate(oggi.year(), oggi.month(), oggi.daysInMonth());
}

SelezioneStampa::Stampa stampa(const Selezione& s) {
    Formula f;
    f << QStringLiteral("{PrimaNota_Head.DataDocumento}>=") + data(s.dal) +
             QStringLiteral(" AND {PrimaNota_Head.DataDocumento}<=") + data(s.al);
    QString criterio =
        QStringLiteral("Data documento dal ") + dataTesto(s.dal) + QStringLiteral(" al ") + dataTesto(s.al);
    if (!s.causale.isEmpty()) {
        f << QStringLiteral("{PrimaNota_Head.CodCausale}=") + testo(s.causale);
        criterio += QStringLiteral(", CodCausale=") + s.causale;
    }
    if (!s.conto.isEmpty()) {
        f << QStringLiteral("{PrimaNota_Cont.CodConto}=") + testo(s.conto);
        criterio += QStringLiteral(", CodConto=") + s.conto;
    }
    // An account or a reason both switches to the per-account template and drops the
    // customer-or-supplier filter below.
    const bool contoOCausale = !s.conto.isEmpty() || !s.causale.isEmpty();
    if (!s.idParte.isEmpty()) {
        // The key goes in as a number; a key that is not one selects nobody.
        bool numero = false;
        // Quotes and spaces are stripped before parsing, so "'42'" gives
        // {PrimaNota_Cont.IDCliFor}=42, while "abc" gives =-1.
        const qlonglong id = QString(s.idParte).remove(QLatin1Char('\'')).trimmed().toLongLong(&numero);
        f << QStringLiteral("{PrimaNota_Cont.IDCliFor}=") + QString::number(numero ? id : -1);
        criterio += QStringLiteral(", per ") + s.nomeParte;
    } else if (!contoOCausale) {
        // Only when no party, account or reason is chosen: Fornitori filters on type 2, Clienti on
        // type 1.
        f << QStringLiteral("{PrimaNota_Head.TipoCliFor}=") + (s.fornitori ? QStringLiteral("2") : QStringLiteral("1"));
        criterio += s.fornitori ? QStringLiteral(", per tutti i fornitori") : QStringLiteral(", per tutti i clienti");
    }
    const QString file = contoOCausale ? QStringLiteral("\\Rpt\\Contabilita\\SchedaContabileConto.rpt")
                                       : QStringLiteral("\\Rpt\\Contabilita\\SchedaContabile.rpt");
    // Template, window title, formula text and criterion, in the order the Stampa fields take
    // them.
    return {file, QStringLiteral("Stampa Scheda contabile"), f.testo(), criterio};
}

} // namespace SchedaContabile
