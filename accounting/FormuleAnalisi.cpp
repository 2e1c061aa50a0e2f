/*
 * Turns the print selections into two forms: report selection formulas in brace syntax with
 * literal values, joined by Formula, together with a criterion text and the report file; and SQL
 * exports whose named parameters are collected beside the text in Query::parametri. Both forms
 * apply the same party and date filters, but the formulas bound dates inclusively through date
 * while the exports use the half-open day range of giorni. Keys from the boxes go through chiave
 * in the formulas and through numero in the exports.
 */
#include "FormuleAnalisi.h"

namespace FormuleAnalisi {

using SelezioneStampa::data;
using SelezioneStampa::dataTesto;
using SelezioneStampa::Formula;

namespace {

// A key as the formulas write it: the box's text without quotes.
QString chiave(QString id) {
    // e.g. "12'" becomes "12", so the formula stays well formed.
    return id.remove(QLatin1Char('\''));
}

// A key as the exports bind it (a text that is no number selects nothing).
qlonglong numero(const QString& id) {
    // toLongLong gives 0 for text that is not a whole number, e.g. " 42 " gives 42 and "4a" gives
    // 0.
    return chiave(id).trimmed().toLongLong();
}

// "{T.DataDocumento}>=#d1# AND {T.DataDocumento}<=#d2#"
QString date(const QString& testa, const QDate& dal, const QDate& al) {
    const QString campo = QLatin1Char('{') + testa + QStringLiteral(".DataDocumento}");
    return campo + QStringLiteral(">=") + data(dal) + QStringLiteral(" AND ") + campo + QStringLiteral("<=") +
           data(al);
}

// Whole days, as the prints compare them: from the first day to before the day after the last.
void giorni(Query& q, const QString& testa, const QDate& dal, const QDate& al) {
    // Both placeholders are always named :Dal and :Al, so giorni may be called only once per
    // query.
    q.sql += QStringLiteral(" AND %1.DataDocumento >= :Dal AND %1.DataDocumento < :Al").arg(testa);
    q.parametri.insert(QStringLiteral("Dal"), dal);
    // One day past the end, e.g. al 31 March binds 1 April, so a document of 31 March carrying a
    // time of day is still included.
    q.parametri.insert(QStringLiteral("Al"), al.addDays(1));
}

} // namespace

Stampa fatturato(const SelezioneFatturato& s) {
    Formula f;
    QString categoria = QStringLiteral("Tutte");
    // The summary report gets no category filter and its criterion reads "Tutte" whatever the
    // boxes hold.
    if (!s.sintetico && !s.tutteLeCategorie) {
        f << QStringLiteral("{MAG_AnagArticoli.CodCategoria}=") + SelezioneStampa::testo(s.categoria);
        categoria = s.categoria;
    }
    // The key goes in bare, after chiave strips any quote.
    if (!s.tutteLeParti)
        f << QStringLiteral("{TAB_Anagrafiche.IDAnagrafica}=") + chiave(s.idParte);
    f << date(s.fornitore ? QStringLiteral("ACQ_Head") : QStringLiteral("VEN_Head"), s.dal, s.al);
    const QString criterio = QStringLiteral("Data documento dal ") + dataTesto(s.dal) +
                             QStringLiteral(" al ") + dataTesto(s.al) +
                             QStringLiteral(" - Categoria Merceologica: ") + categoria;
    // e.g. the supplier summary gives "\Rpt\Fatturati\FattFornitoreSint.rpt".
    QString file = s.fornitore ? QStringLiteral("\\Rpt\\Fatturati\\FattFornitore")
                               : QStringLiteral("\\Rpt\\Fatturati\\FattCliente");
    if (s.sintetico)
        file += QStringLiteral("Sint");
    return {file + QStringLiteral(".rpt"),
            s.fornitore ? QStringLiteral("Stampa Fatturato per fornitore")
                        : QStringLiteral("Stampa Fatturato per cliente"),
            f.testo(), criterio};
}

Query esportazioneFatturato(const SelezioneFatturato& s) {
    const QString testa = s.fornitore ? QStringLiteral("ACQ_Head") : QStringLiteral("VEN_Head");
    Query q;
    q.sql = QStringLiteral(
                "SELECT TAB_Anagrafiche.RagioneSociale, %1.DataDocumento AS Datadocumento,"
                " %1.NumeroDocumento, %1.TotImponibile AS TOTImponibile, %1.TotImposta AS TOTImposta,"
                " %1.TotDocumento AS TOTDocumento"
                " FROM %1 INNER JOIN TAB_Anagrafiche ON %1.IDAnagrafica = TAB_Anagrafiche.IDAnagrafica")
                .arg(testa);
    // Each side counts its own document kinds and only parties flagged for that side.
    q.sql += s.fornitore
                 ? QStringLiteral(" WHERE ACQ_Head.TipoDocumento = 13 AND TAB_Anagrafiche.Fornitore = 1")
                 : QStringLiteral(" WHERE VEN_Head.TipoDocumento IN (4, 22) AND TAB_Anagrafiche.Cliente = 1");
    if (!s.tutteLeParti) {
        q.sql += QStringLiteral(" AND TAB_Anagrafiche.IDAnagrafica = :IDAnag");
        // Bound as a number; a key that is not one binds 0.
        q.parametri.insert(QStringLiteral("IDAnag"), numero(s.idParte));
    }
    giorni(q, testa, s.dal, s.al);
    // IDDoc last keeps documents with the same date and number in a fixed order.
    q.sql += QStringLiteral(" ORDER BY %1.DataDocumento, %1.NumeroDocumento, %1.IDDoc").arg(testa);
    return q;
}

Stampa situazioneAgenti(const SelezioneAgenti& s) {
    Formula f;
    // Empty keys add no filter, so blank customer or agent boxes mean all.
    if (!s.idCliente.isEmpty())
        f << QStringLiteral("{TAB_Anagrafiche.IDAnagrafica}=") + chiave(s.idCliente);
    if (!s.idAgente.isEmpty())
        f << QStringLiteral("{TAB_AnagAgenti.IDAnagrafica}=") + chiave(s.idAgente);
    f << date(QStringLiteral("VEN_Head"), s.dal, s.al);
    f << (s.fatture ? QStringLiteral("{VEN_Head.TipoDocumento}=4")
                    : QStringLiteral("{VEN_Head.TipoDocumento}=2"));
    const QString criterio =
        QStringLiteral("Data documento dal ") + dataTesto(s.dal) + QStringLiteral(" al ") + dataTesto(s.al) +
        QStringLiteral(" - Agente: ") + s.agente + QStringLiteral(" - Cliente: ") + s.cliente +
        QStringLiteral(" - Tipo documento: ") +
        (s.fatture ? QStringLiteral("Fatture a Cliente") : QStringLiteral("Ordini da cliente"));
    return {QStringLiteral("\\Rpt\\Vendite\\SitAgenti.rpt"), QStringLiteral("Stampa Situazione Agenti"),
            f.testo(), criterio};
}

Query esportazioneAgenti(const SelezioneAgenti& s) {
    Query q;
    // The documents of the customers first (kind, dates, customer), then their footers and agents.
    q.sql = QStringLiteral("SELECT VEN_Head.IDDoc, TAB_Anagrafiche.RagioneSociale, VEN_Head.DataDocumento,"
                           " VEN_Head.NumeroDocumento, VEN_Head.TotImponibile, VEN_Head.TotImposta,"
                           " VEN_Head.TotDocumento FROM VEN_Head LEFT JOIN TAB_Anagrafiche"
                           " ON VEN_Head.IDAnagrafica = TAB_Anagrafiche.IDAnagrafica"
                           " WHERE TAB_Anagrafiche.Cliente = 1 AND VEN_Head.TipoDocumento = :Tipo");
    // 4 with fatture, else 2, the same kinds situazioneAgenti selects.
    q.parametri.insert(QStringLiteral("Tipo"), s.fatture ? 4 : 2);
    giorni(q, QStringLiteral("VEN_Head"), s.dal, s.al);
    if (!s.idCliente.isEmpty()) {
        q.sql += QStringLiteral(" AND TAB_Anagrafiche.IDAnagrafica = :IDCliente");
        q.parametri.insert(QStringLiteral("IDCliente"), numero(s.idCliente));
    }
    // Only the text is wrapped: the parameters bound so far (:Tipo, :Dal, :Al, :IDCliente) stay in
    // q.parametri and keep their places inside Q1.
    q.sql = QStringLiteral(
                "SELECT TAB_AnagAgenti.Descrizione AS Agente, Q1.RagioneSociale,"
                " Q1.DataDocumento AS Datadocumento, Q1.NumeroDocumento, Q1.TotImponibile AS Totimponibile,"
                " Q1.TotImposta AS Totimposta, Q1.TotDocumento, VEN_Footer.Perc1, VEN_Footer.Perc2 FROM (") +
            q.sql +
            QStringLiteral(") Q1 LEFT JOIN VEN_Footer ON Q1.IDDoc = VEN_Footer.IDDoc"
                           " LEFT JOIN TAB_AnagAgenti ON TAB_AnagAgenti.IDAnagrafica = VEN_Footer.IDagente");
    // The left joins keep documents lacking a footer or agent, but this filter on VEN_Footer drops
    // them once an agent is chosen.
    if (!s.idAgente.isEmpty()) {
        q.sql += QStringLiteral(" WHERE VEN_Footer.IDagente = :IDAgente");
        q.parametri.insert(QStringLiteral("IDAgente"), numero(s.idAgente));
    }
    q.sql += QStringLiteral(" ORDER BY Q1.DataDocumento, Q1.NumeroDocumento, Q1.IDDoc");
    return q;
}

} // namespace FormuleAnalisi
