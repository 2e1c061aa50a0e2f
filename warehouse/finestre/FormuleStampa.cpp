/*
 * Turns the selections of the order, delivery-note and warehouse report windows into print
 * descriptions and one export query, without touching any widget. Each print function pushes
 * clauses into a SelezioneStampa::Formula, skipping empty selections, and returns the report path,
 * the title, the formula's text and a readable criterion string. Codes go through testo(), dates
 * through data() and dataTesto(), and party keys through chiave(). esportazioneOrdini builds SQL
 * text with named placeholders and fills the matching values, so no selection text is written into
 * the statement. The anonymous helpers share the classification clauses and criterion pieces among
 * the availability reports.
 */
#include "FormuleStampa.h"

namespace FormuleStampa {

using SelezioneStampa::data;
using SelezioneStampa::dataTesto;
using SelezioneStampa::Formula;
using SelezioneStampa::testo;

namespace {

// A party key as the formulas write it: the box's text without quotes.
QString chiave(QString id) {
    // Every single quote is removed, so a box holding '42' yields 42 and the key is compared as a
    // bare number; a key without quotes comes back unchanged.
    return id.remove(QLatin1Char('\''));
}

} // namespace

// The date range is always part of the formula, while the customer and the number are added only
// when filled. Invoiced rows are those whose quantity equals the invoiced quantity; otherwise rows
// with quantity above it are chosen, so a partly invoiced row counts as still to invoice.
Stampa dettaglioDDT(const SelezioneDDT& s) {
    Formula f;
    if (!s.idCliente.isEmpty())
        f << QStringLiteral("{TAB_Anagrafiche.IDAnagrafica}=") + chiave(s.idCliente);
    f << QStringLiteral("{VEN_Head.DataDocumento}>=") + data(s.dal) +
             QStringLiteral(" AND {VEN_Head.DataDocumento}<=") + data(s.al);
    if (!s.numero.isEmpty())
        f << QStringLiteral("{VEN_Head.NumeroDocumento}=") + testo(s.numero);
    f << (s.fatturati ? QStringLiteral("{VEN_Rows.Qta}={VEN_Rows.QtaFatturata}")
                      : QStringLiteral("{VEN_Rows.Qta}>{VEN_Rows.QtaFatturata}"));
    // The criterion always lists the number, even when empty, and ends with this state text after
    // "DDT ".
    const QString stato = s.fatturati ? QStringLiteral(" - Fatturati") : QStringLiteral("Da Fatturare");
    const QString criterio = QStringLiteral("Data documento dal ") + dataTesto(s.dal) + QStringLiteral(" al ") +
                             dataTesto(s.al) + QStringLiteral(" - Numero Doc.: ") + s.numero +
                             QStringLiteral(" - DDT ") + stato;
    return {QStringLiteral("\\Rpt\\Vendite\\DettaglioDDT.rpt"), QStringLiteral("Dettaglio DDT Emessi"), f.testo(),
            criterio};
}

// Customer and supplier orders share one formula shape: the head and rows table names are chosen
// once and every field is written through campo, e.g. campo("ACQ_Head", "DataEvasione") gives
// {ACQ_Head.DataEvasione}. Both date ranges are always applied; item bounds, lot, variant and
// party only when filled.
Stampa situazioneOrdini(const SelezioneOrdini& s) {
    const QString head = s.fornitore ? QStringLiteral("ACQ_Head") : QStringLiteral("VEN_Head");
    const QString rows = s.fornitore ? QStringLiteral("ACQ_Rows") : QStringLiteral("VEN_Rows");
    const auto campo = [](const QString& tabella, const char* nome) {
        return QLatin1Char('{') + tabella + QLatin1Char('.') + QLatin1String(nome) + QLatin1Char('}');
    };
    Formula f;
    if (!s.idParte.isEmpty())
        f << QStringLiteral("{TAB_Anagrafiche.IDAnagrafica}=") + chiave(s.idParte);
    f << campo(head, "DataDocumento") + QStringLiteral(">=") + data(s.docDal) + QStringLiteral(" AND ") +
             campo(head, "DataDocumento") + QStringLiteral("<=") + data(s.docAl);
    f << campo(head, "DataEvasione") + QStringLiteral(">=") + data(s.consDal) + QStringLiteral(" AND ") +
             campo(head, "DataEvasione") + QStringLiteral("<=") + data(s.consAl);
    if (!s.daArticolo.isEmpty())
        f << campo(rows, "CodArt") + QStringLiteral(">=") + testo(s.daArticolo);
    if (!s.aArticolo.isEmpty())
        f << campo(rows, "CodArt") + QStringLiteral("<=") + testo(s.aArticolo);
    if (!s.lotto.isEmpty())
        f << campo(rows, "CodLotto") + QStringLiteral("=") + testo(s.lotto);
    if (!s.variante.isEmpty())
        f << campo(rows, "CodVariante") + QStringLiteral("=") + testo(s.variante);
    // The agent clause names VEN_Footer, so it is kept out of supplier formulas even when idAgente
    // is set.
    if (!s.fornitore && !s.idAgente.isEmpty())
        f << QStringLiteral("{VEN_Footer.IDAgente}=") + testo(s.idAgente);
    f << campo(rows, "Qta") + (s.chiusi ? QStringLiteral("=") : QStringLiteral(">")) + campo(rows, "QtaFatturata");

    // The criterion lists every selection, empty ones included, but neither the party nor the
    // agent.
    const QString criterio =
        QStringLiteral("Data documento dal ") + dataTesto(s.docDal) + QStringLiteral(" al ") + dataTesto(s.docAl) +
        QStringLiteral(" - Data prevista consegna dal ") + dataTesto(s.consDal) + QStringLiteral(" al ") +
        dataTesto(s.consAl) + QStringLiteral(" - Da Cod. Articolo: ") + s.daArticolo +
        QStringLiteral(" a Cod. Articolo: ") + s.aArticolo + QStringLiteral(" - ORDINI: ") +
        (s.chiusi ? QStringLiteral("Chiusi") : QStringLiteral("Aperti")) + QStringLiteral(" - Lotto: ") + s.lotto +
        QStringLiteral(" - Variante: ") + s.variante;

    // The supplier template has no summary variant, so sintetico matters only for customer orders.
    if (s.fornitore)
        return {QStringLiteral("\\Rpt\\Acquisti\\OrdiniAFornitore.rpt"),
                QStringLiteral("Stampa Situazione Ordini a Fornitore"), f.testo(), criterio};
    return {s.sintetico ? QStringLiteral("\\Rpt\\Vendite\\OrdiniDaClienteSint.rpt")
                        : QStringLiteral("\\Rpt\\Vendite\\OrdiniDaCliente.rpt"),
            QStringLiteral("Stampa Situazione Ordini da Cliente"), f.testo(), criterio};
}

// Only customer order tables are queried, whatever s.fornitore says, and the agent is not
// filtered. Head conditions collect in testa and go inside the Q1 subquery, row conditions collect
// in righe after the join, and each placeholder gets its value in q.parametri.
Query esportazioneOrdini(const SelezioneOrdini& s) {
    Query q;
    QString testa;
    if (!s.idParte.isEmpty()) {
        testa += QStringLiteral(" AND TAB_Anagrafiche.IDAnagrafica = :IDAnag");
        // The key is bound as a number; text that toLongLong cannot read binds 0.
        q.parametri.insert(QStringLiteral("IDAnag"), chiave(s.idParte).toLongLong());
    }
    // Whole days, as the print compares them.
    testa += QStringLiteral(" AND VEN_Head.DataDocumento >= :DocDal AND VEN_Head.DataDocumento < :DocAl"
                            " AND VEN_Head.DataEvasione >= :ConsDal AND VEN_Head.DataEvasione < :ConsAl");
    q.parametri.insert(QStringLiteral("DocDal"), s.docDal);
    // The upper bounds are exclusive and one day later, so a document of day D with any time of
    // day still falls within a range ending on D.
    q.parametri.insert(QStringLiteral("DocAl"), s.docAl.addDays(1));
    q.parametri.insert(QStringLiteral("ConsDal"), s.consDal);
    q.parametri.insert(QStringLiteral("ConsAl"), s.consAl.addDays(1));
    // Starting with a WHERE that is always present lets every later condition begin with AND,
    // whether or not any optional one is added.
    QString righe = QStringLiteral(" WHERE COALESCE(VEN_Rows.CodArt, '') <> ''");
    // An empty value adds neither the SQL piece nor its parameter, so every bound name has a
    // placeholder in the text.
    const auto condizione = [&](const QString& sql, const char* nome, const QString& valore) {
        if (valore.isEmpty())
            return;
        righe += sql;
        q.parametri.insert(QLatin1String(nome), valore);
    };
    condizione(QStringLiteral(" AND VEN_Rows.CodArt >= :DaArt"), "DaArt", s.daArticolo);
    condizione(QStringLiteral(" AND VEN_Rows.CodArt <= :AArt"), "AArt", s.aArticolo);
    condizione(QStringLiteral(" AND VEN_Rows.CodLotto = :Lotto"), "Lotto", s.lotto);
    condizione(QStringLiteral(" AND VEN_Rows.CodVariante = :Variante"), "Variante", s.variante);
    righe += s.chiusi ? QStringLiteral(" AND VEN_Rows.Qta = VEN_Rows.QtaFatturata")
                      : QStringLiteral(" AND VEN_Rows.Qta > VEN_Rows.QtaFatturata");
    // Q1 keeps order documents (TipoDocumento 2) of parties flagged as customers, plus the head
    // conditions; its columns are then joined to each matching row.
    q.sql = QStringLiteral(
                "SELECT Q1.RagioneSociale, Q1.Citta, Q1.DataDocumento, Q1.NumeroDocumento, Q1.NostroRif,"
                " VEN_Rows.CodArt, VEN_Rows.Descrizione, VEN_Rows.Qta, VEN_Rows.CodVariante, VEN_Rows.CodLotto,"
                " VEN_Rows.Annotazioni, Q1.Commento"
                " FROM (SELECT VEN_Head.IDDoc, TAB_Anagrafiche.RagioneSociale, TAB_Anagrafiche.Citta,"
                " VEN_Head.DataDocumento, VEN_Head.NumeroDocumento, VEN_Head.Commento, VEN_Head.NostroRif"
                " FROM VEN_Head INNER JOIN TAB_Anagrafiche ON VEN_Head.IDAnagrafica = TAB_Anagrafiche.IDAnagrafica"
                " WHERE VEN_Head.TipoDocumento = 2 AND TAB_Anagrafiche.Cliente = 1") +
            testa + QStringLiteral(") Q1 INNER JOIN VEN_Rows ON Q1.IDDoc = VEN_Rows.IDDoc") + righe +
            QStringLiteral(" ORDER BY Q1.DataDocumento, Q1.NumeroDocumento, VEN_Rows.IDRiga");
    return q;
}

namespace {

// The item range and the four classifications of the availability reports.
void classificazioni(Formula& f, const SelezioneDisponibilita& s) {
    // Each filled classification adds one equality on the item master, e.g. categoria "A1" gives
    // {MAG_AnagArticoli.CodCategoria}= followed by testo("A1"); empty ones add nothing.
    const auto condizione = [&f](const char* campo, const QString& valore) {
        if (!valore.isEmpty())
            f << QStringLiteral("{MAG_AnagArticoli.%1}=").arg(QLatin1String(campo)) + testo(valore);
    };
    condizione("CodCategoria", s.categoria);
    condizione("CodFamiglia", s.famiglia);
    condizione("CodClasse", s.classe);
    condizione("CodNatura", s.natura);
}

// Only the lower bound is tested: with daArticolo empty the text reads "Tutti gli articoli"
// whatever aArticolo holds.
QString articoli(const SelezioneDisponibilita& s) {
    return s.daArticolo.isEmpty() ? QStringLiteral("Tutti gli articoli")
                                  : QStringLiteral("Articoli dal ") + s.daArticolo + QStringLiteral(" al ") +
                                        s.aArticolo;
}

// Returns an empty string when no classification is filled; otherwise one " - label: value" piece
// for each filled one, in category, family, class, nature order.
QString criterioClassificazioni(const SelezioneDisponibilita& s) {
    QString c;
    const auto parte = [&c](const char* etichetta, const QString& valore) {
        if (!valore.isEmpty())
            c += QLatin1String(etichetta) + valore;
    };
    parte(" - CatMerc: ", s.categoria);
    parte(" - Famiglia: ", s.famiglia);
    parte(" - Classe: ", s.classe);
    parte(" - Natura: ", s.natura);
    return c;
}

} // namespace

Stampa disponibilita(const SelezioneDisponibilita& s) {
    Formula f;
    // Any other qta text is an operator and value written straight after the quantity field, e.g.
    // ">0" gives {Temp_SituazLotti.Qta}>0.
    const bool qualunque = s.qta == QLatin1String("Qualunque");
    switch (s.tipo) {
    case TipoDisponibilita::Valorizzazione: {
        if (!qualunque)
            f << QStringLiteral("{Temp_SituazLotti.Qta}") + s.qta;
        if (!s.daArticolo.isEmpty())
            f << QStringLiteral("{Temp_SituazLotti.CodArt}>=") + testo(s.daArticolo) +
                     QStringLiteral(" AND {Temp_SituazLotti.CodArt}<=") + testo(s.aArticolo);
        classificazioni(f, s);
        QString c = articoli(s) + criterioClassificazioni(s);
        if (!s.deposito.isEmpty())
            c += QStringLiteral(" - Deposito: ") + s.deposito;
        if (s.dalAttivo)
            c += QStringLiteral(" - da data: ") + dataTesto(s.dal);
        c += QStringLiteral(" - a data: ") + dataTesto(s.al) + QStringLiteral(" - Qta disponibile: ") + s.qta +
             (s.costoMedio ? QStringLiteral(" - COSTO MEDIO") : QStringLiteral(" - ULTIMO COSTO"));
        // The template follows ultimoCosto while the criterion's cost wording follows costoMedio;
        // the two flags are read separately.
        if (s.ultimoCosto)
            return {QStringLiteral("\\Rpt\\Magazzino\\InventarioSint.rpt"), QStringLiteral("Stampa Inventario"),
                    f.testo(), c};
        return {QStringLiteral("\\Rpt\\Magazzino\\InventarioCosto.rpt"),
                QStringLiteral("Stampa disponibilità articoli"), f.testo(), c};
    }
    // Movements filter on MAG_Head and MAG_Rows, with the date range always set and only the
    // category among the classifications; a customer and a supplier can both be given, each clause
    // adding its own TipoCliFor value, 1 or 2.
    case TipoDisponibilita::Movimenti: {
        if (!s.daArticolo.isEmpty())
            f << QStringLiteral("{MAG_Rows.CodArt}>=") + testo(s.daArticolo) +
                     QStringLiteral(" AND {MAG_Rows.CodArt}<=") + testo(s.aArticolo);
        if (!s.categoria.isEmpty())
            f << QStringLiteral("{MAG_AnagArticoli.CodCategoria}=") + testo(s.categoria);
        f << QStringLiteral("{MAG_Head.DataDoc}>=") + data(s.dal) + QStringLiteral(" AND {MAG_Head.DataDoc}<=") +
                 data(s.al);
        if (!s.causale.isEmpty())
            f << QStringLiteral("{MAG_Head.CodCausale}=") + testo(s.causale);
        if (!s.deposito.isEmpty())
            f << QStringLiteral("{MAG_Head.CodDep}=") + testo(s.deposito);
        if (!s.variante.isEmpty())
            f << QStringLiteral("{MAG_Rows.CodVariante}=") + testo(s.variante);
        if (!s.idCliente.isEmpty())
            f << QStringLiteral("{MAG_HEAD.IDAnagrafica}=") + chiave(s.idCliente) +
                     QStringLiteral(" AND {MAG_HEAD.TipoCliFor}=1");
        if (!s.idFornitore.isEmpty())
            f << QStringLiteral("{MAG_HEAD.IDAnagrafica}=") + chiave(s.idFornitore) +
                     QStringLiteral(" AND {MAG_HEAD.TipoCliFor}=2");
        // Unlike the other cases, this criterion prints every field, empty ones included.
        const QString c = QStringLiteral("Articoli dal ") + s.daArticolo + QStringLiteral(" al ") + s.aArticolo +
                          QStringLiteral(" - Movimenti dal ") + dataTesto(s.dal) + QStringLiteral(" al ") +
                          dataTesto(s.al) + QStringLiteral(" - CAUSALE: ") + s.causale +
                          QStringLiteral(" - CatMerc: ") + s.categoria + QStringLiteral(" - CodDep: ") + s.deposito;
        if (s.sintetica)
            return {QStringLiteral("\\Rpt\\Magazzino\\MovMagSint.rpt"),
                    QStringLiteral("Stampa Movimenti Magazzino Sintetica"), f.testo(), c};
        return {QStringLiteral("\\Rpt\\Magazzino\\MovMag.rpt"), QStringLiteral("Stampa Movimenti Magazzino"),
                f.testo(), c};
    }
    // Lots and variants share the formula; the variante box filters Temp_SituazLotti.CodLotto in
    // both, and only the variants criterion names it.
    case TipoDisponibilita::Lotti:
    case TipoDisponibilita::Varianti: {
        const bool lotti = s.tipo == TipoDisponibilita::Lotti;
        if (!qualunque)
            f << QStringLiteral("{Temp_SituazLotti.Qta}") + s.qta;
        if (!s.variante.isEmpty())
            f << QStringLiteral("{Temp_SituazLotti.CodLotto}=") + testo(s.variante);
        classificazioni(f, s);
        QString c = articoli(s) + QStringLiteral(" - Qta disponibile: ") + s.qta;
        if (!lotti)
            c += QStringLiteral(" - Variante:") + s.variante;
        c += QStringLiteral(" - A data: ") + dataTesto(s.al) + criterioClassificazioni(s) +
             QStringLiteral(" - CodDep: ") + s.deposito;
        if (lotti)
            return {QStringLiteral("\\Rpt\\Magazzino\\DispArtLotti.rpt"), QStringLiteral("Stampa Disponibilità Lotti"),
                    f.testo(), c};
        return {QStringLiteral("\\Rpt\\Magazzino\\DispArticoli.rpt"),
                QStringLiteral("Stampa Disponibilità Varianti"), f.testo(), c};
    }
    }
    // Reached only for a tipo outside the four cases, giving an empty Stampa.
    return {};
}

} // namespace FormuleStampa
