/*
 * The rules behind the stock movement window, kept apart from its widgets: which reasons count as
 * loads, the list query, the company switches, an item's defaults for a new row, the shortage
 * check, a row's recomputation, the save checks, and the save and delete steps. The window asks
 * these functions and writes back what they return; only salva and elimina write to the database,
 * each inside its own Transazione. Both call conferma only as their last step, so a throw before
 * it skips the confirmation.
 */
#include "RegoleMovimenti.h"

#include "Arrotondamento.h"
#include "Disponibilita.h"
#include "Errori.h"
#include "QN7Form.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QSqlQuery>

namespace RegoleMovimenti {

namespace {

// A switch counts as set only when the value is present, not null and numerically non-zero: null,
// 0 or a non-numeric text read as false, 1 as true.
bool vero(const QVariant& v) {
    return v.isValid() && !v.isNull() && v.toDouble() != 0;
}

// Only a till sale with the company's VAT-inclusive switch takes typed prices as VAT-inclusive.
bool tillSaleIvata(const QString& causale, const Parametri& p) {
    return causale == QLatin1String("SCON") && p.scontrinoIvato;
}

} // namespace

// CAR and CPF are loads; every other reason, including SCAR, SCON and an empty one, is treated as
// an unload.
bool causaleCarico(const QString& causale) {
    return causale == QLatin1String("CAR") || causale == QLatin1String("CPF");
}

bool causaleProdottoFinito(const QString& causale) {
    return causale == QLatin1String("CPF");
}

// An empty reason is not a load, so it labels the party "Cliente".
QString etichettaParte(const QString& causale) {
    return causaleCarico(causale) ? QStringLiteral("Fornitore") : QStringLiteral("Cliente");
}

// The numbering series of a reason, e.g. "CAR" gives "MovMagCAR"; salva takes numbers from it and
// elimina hands them back to it, so both must build the name the same way.
QString serie(const QString& causale) {
    return QStringLiteral("MovMag") + causale;
}

QString listaMovimenti() {
    // The reasons are compared one by one rather than with IN: SQLite builds a scratch index for
    // an IN list of more than two constants on every run, and a step runs this filter three times.
    return QStringLiteral(
        "SELECT MAG_Head.*, c.Descrizione AS DescrizioneCausale, d.Descrizione AS DescrizioneDeposito, (SELECT "
        "Decimali4ValUnit FROM TAB_ParametriAzienda LIMIT 1) AS ParDecimali4ValUnit, (SELECT AbilitaVariante FROM "
        "TAB_ParametriAzienda LIMIT 1) AS ParAbilitaVariante FROM MAG_Head "
        "LEFT JOIN MAG_CausaliMagazzino c ON c.CodCausale = MAG_Head.CodCausale LEFT JOIN MAG_Depositi d ON d.CodDep "
        "= MAG_Head.CodDep WHERE (MAG_Head.CodCausale = 'CAR' OR MAG_Head.CodCausale = 'CPF' OR MAG_Head.CodCausale "
        "= 'SCAR' OR MAG_Head.CodCausale = 'SCON') AND MAG_Head.IDDoc IS NULL "
        "ORDER BY MAG_Head.DataDoc DESC, MAG_Head.NumDoc DESC, MAG_Head.IDMovMag DESC");
}

// With no row in TAB_ParametriAzienda the three switches keep Parametri's defaults; finish
// releases the reused statement so its next run starts over.
Parametri leggiParametri(QN7Form& form) {
    // One read for the three switches: every edit of a cell asks for them.
    Parametri p;
    const std::shared_ptr<Sql::IstruzioneRiusata> istruzione = Sql::preparataRiusata(
        Connessioni::apri(form.parametri()),
        QStringLiteral("SELECT Decimali4ValUnit, SCONTRINOIVATO, AbilitaVariante FROM TAB_ParametriAzienda"), {});
    QSqlQuery* q = &istruzione->query;
    if (q->next()) {
        p.decimali4ValUnit = vero(q->value(0));
        p.scontrinoIvato = vero(q->value(1));
        p.abilitaVariante = vero(q->value(2));
    }
    q->finish();
    return p;
}

// Reads the switches from the two columns listaMovimenti adds to every row, saving a query; a
// recordset without them gives nullopt and the caller must read them itself. scontrinoIvato is
// never set here and keeps its default.
std::optional<Parametri> parametriGriglia(const Recordset& rs) {
    if (!rs.haCampo(QStringLiteral("ParDecimali4ValUnit")) || !rs.haCampo(QStringLiteral("ParAbilitaVariante")))
        return std::nullopt;
    Parametri p;
    p.decimali4ValUnit = vero(rs.Field(QStringLiteral("ParDecimali4ValUnit")));
    p.abilitaVariante = vero(rs.Field(QStringLiteral("ParAbilitaVariante")));
    return p;
}

// An unknown item returns trovato false and every other field at its default. valUnit is set only
// for CAR (standard cost) and SCON (sale price); CPF and SCAR keep the default.
ArticoloRiga articolo(QN7Form& form, const QString& causale, const QString& codArt, const QString& codListino) {
    ArticoloRiga a;
    RecordsetPtr rs = form.GetRecordset(
        QStringLiteral("SELECT Descrizione, CodUnMisBase, CodUnMisVend, CodIVA, FattoreConversione, CostoStandard, "
                       "PrezzoVendita FROM MAG_AnagArticoli WHERE CodArt = :art"),
        {{QStringLiteral("art"), codArt}});
    if (rs->Eof())
        return a;
    a.trovato = true;
    a.descrizione = rs->testo(QStringLiteral("Descrizione"));
    a.codIVA = rs->testo(QStringLiteral("CodIVA"));
    const QString vendita = rs->testo(QStringLiteral("CodUnMisVend"));
    // An unload of an item with a sales unit uses that unit, its factor and quantity 0; e.g. sales
    // unit "CF" with factor 12 gives unMis "CF", factor 12, qta 0, while a CAR of the same item
    // gets the base unit, factor 1 and qta 1.
    if (!vendita.isEmpty() && !causaleCarico(causale)) {
        a.unMis = vendita;
        a.fattoreConversione = rs->Field(QStringLiteral("FattoreConversione")).toDouble();
        a.qta = 0;
    } else {
        a.unMis = rs->testo(QStringLiteral("CodUnMisBase"));
        a.fattoreConversione = 1;
        a.qta = 1;
    }
    if (causale == QLatin1String("CAR"))
        a.valUnit = rs->Field(QStringLiteral("CostoStandard")).toDouble();
    else if (causale == QLatin1String("SCON"))
        a.valUnit = rs->Field(QStringLiteral("PrezzoVendita")).toDouble();
    rs->Close();
    a.listino = CalcoloRighe::prezzoListino(form, codListino, codArt);
    return a;
}

// Loads and rows without a reason or item are never checked. Availability leaves out this
// movement's stored rows (senzaMovimento) and then subtracts altreRighe, the quantity the caller
// counts in the grid's other rows; with a lot it is the lot's availability, otherwise the
// warehouse's.
std::optional<AvvisoScorta> verificaScorta(QN7Form& form, const QString& causale, qlonglong idMovMag,
                                           const QString& codArt, const QString& lotto,
                                           const QString& deposito, double qta, double altreRighe) {
    if (causale.isEmpty() || causaleCarico(causale) || codArt.isEmpty())
        return std::nullopt;
    Disponibilita::Filtro filtro;
    filtro.senzaMovimento = idMovMag;
    if (lotto.isEmpty())
        filtro.codDep = deposito;
    else
        filtro.codLotto = lotto;
    const Disponibilita::Quantita g = Disponibilita::articolo(form, codArt, filtro);
    const double disponibile = g.disponibile() - altreRighe;
    // Rounded to four decimals so a tiny float residue does not warn: available 10, other rows 3,
    // qta 7 gives 0 and no warning; qta 7.5 gives -0.5 and a warning quoting 7 available.
    if (arrotonda(disponibile - qta, 4) >= 0)
        return std::nullopt;
    if (lotto.isEmpty())
        return AvvisoScorta{QStringLiteral("Magazzino"), QStringLiteral("Quantità non disponibile:"),
                            QStringLiteral("E' stata superata la quantità disponibile dell'articolo selezionato\r\n"
                                           "Sono disponibili ") +
                                CalcoloRighe::numeroMessaggio(disponibile) +
                                QStringLiteral(" unità dell'articolo selezionato nel deposito ") + deposito};
    return AvvisoScorta{QStringLiteral("Gestione Lotti"), QStringLiteral("Quantità non disponibile nel lotto:"),
                        QStringLiteral("E' stata superata la quantità disponibile per il lotto.\r\n"
                                       "Nel lotto sono disponibili ") +
                            CalcoloRighe::numeroMessaggio(disponibile) +
                            QStringLiteral(" unità dell'articolo selezionato")};
}

// Starts from the row's own quantity and price and changes them only for the edited column; the
// two flags tell the caller which of them now differ from what the grid holds.
Ricalcolo ricalcola(const QString& causale, const QString& colonna, const Riga& riga, const Parametri& p) {
    Ricalcolo r;
    r.qta = riga.qta;
    r.valUnit = riga.valUnit;
    // A quantity typed in an unload is in the row's unit (the item's sales unit): stored in the
    // base unit. Only the user's edit of the quantity converts it, never a later recomputation.
    if (!causaleCarico(causale) && colonna.compare(QLatin1String("Qta"), Qt::CaseInsensitive) == 0 &&
        riga.qta != 0 && riga.fattoreConversione != 1 && riga.fattoreConversione != 0) {
        // E.g. 2 typed in a unit with factor 12 is stored as 24; a factor of 0 or 1, or a zero
        // quantity, leaves the value as typed.
        r.qta = riga.qta * riga.fattoreConversione;
        r.qtaConvertita = true;
    }
    const bool ivata = tillSaleIvata(causale, p);
    // Only an edit of the price in such a till sale replaces it with CalcoloRighe::prezzoNetto of
    // the typed value and the row's rate; other columns keep the stored price.
    if (ivata && colonna.compare(QLatin1String("ValUnit"), Qt::CaseInsensitive) == 0) {
        r.valUnit = CalcoloRighe::prezzoNetto(riga.valUnit, riga.aliquota);
        r.valUnitNettato = true;
    }
    CalcoloRighe::Riga c;
    c.qta = r.qta;
    c.valoreUnitario = r.valUnit;
    c.sconto1 = riga.sconto1;
    c.sconto2 = riga.sconto2;
    c.aliquota = riga.aliquota;
    CalcoloRighe::ParametriRighe cp;
    // A till sale with VAT-inclusive values keeps its amounts unrounded, so they add back to
    // the values typed.
    cp.prezziIvati = ivata;
    r.importi = CalcoloRighe::importi(c, cp);
    return r;
}

// Collects every reason in one text, each ending with \r\n and rows counted from 1; an empty
// result lets the save go on. E.g. two rows, the second without VAT code, gives "Inserire il
// Codice IVA alla riga 2".
QString motiviSalvataggio(const QString& causale, const QList<RigaControllo>& righe) {
    QString motivi;
    if (causale.isEmpty())
        motivi += QStringLiteral("Necessaria la causale di magazzino\r\n");
    if (righe.isEmpty())
        motivi += QStringLiteral("Inserire almeno una riga nel documento\r\n");
    for (int i = 0; i < righe.size(); ++i) {
        if (righe[i].codIVA.isEmpty())
            motivi += QStringLiteral("Inserire il Codice IVA alla riga %1\r\n").arg(i + 1);
        if (righe[i].codArt.isEmpty())
            motivi += QStringLiteral("Inserire il codice articolo alla riga %1\r\n").arg(i + 1);
    }
    return motivi;
}

// E.g. item A with rows IDRiga 5 (ImpRiga 30, Qta 4) and IDRiga 9 (ImpRiga 20, Qta 8): row 9 is
// numbered 1, so the cost becomes 2.5; an item whose cost is already 2.5 is not touched and its
// version does not move.
void aggiornaCostoStandard(QN7Form& form, qlonglong idMovMag) {
    // One pass over the movement's rows numbers each item's rows from its last (highest IDRiga)
    // with a non-zero amount and quantity; each item loaded takes that row's quotient, found by
    // key. "* 1.0" keeps the division decimal on both engines. A cost that changes moves the item's
    // version: an item window holding it in edit finds it changed at its save and stores nothing over it.
    form.EseguiQuery(
        QStringLiteral(
            "WITH ultime AS (SELECT r.CodArt AS CodArt, ROUND(r.ImpRiga * 1.0 / r.Qta, 4) AS Costo, "
            "ROW_NUMBER() OVER (PARTITION BY r.CodArt ORDER BY r.IDRiga DESC) AS n FROM MAG_Rows r "
            "WHERE r.IDMovMag = :id AND r.ImpRiga <> 0 AND r.Qta <> 0) "
            "UPDATE MAG_AnagArticoli SET CostoStandard = u.Costo, Versione = Versione + 1 FROM ultime u "
            "WHERE u.n = 1 AND MAG_AnagArticoli.CodArt = u.CodArt AND "
            "(MAG_AnagArticoli.CostoStandard IS NULL OR MAG_AnagArticoli.CostoStandard <> u.Costo)"),
        {{QStringLiteral("id"), idMovMag}});
}

// The head is taken by value so the number assigned here can be returned to the window; a blank
// number is taken from the reason's series for the year of the movement's date, a number already
// present is kept.
QString salva(QN7Form& form, RegistrazioneMagazzino::TestaManuale testa) {
    Transazione t(form.parametri());
    // The number first, so everything written below carries it.
    if (testa.numero.trimmed().isEmpty())
        testa.numero = QN7Form::NumeroSeiCifre(form.RegNumeroDoc(serie(testa.causale), testa.data.year()));
    RegistrazioneMagazzino::scriviTestaManuale(form, testa);
    // Only loads set standard costs, and only CPF writes the raw-material unload.
    if (causaleCarico(testa.causale))
        aggiornaCostoStandard(form, testa.idMovMag);
    if (causaleProdottoFinito(testa.causale))
        RegistrazioneMagazzino::registraScaricoMateriePrime(form, testa.idMovMag);
    // Rows of an item that does not move stock, or of a code that is no item, do not stay.
    RegistrazioneMagazzino::eliminaRigheNonMovimentabili(form, testa.idMovMag);
    t.conferma();
    return testa.numero;
}

QString intestazioneEliminazione() {
    return QStringLiteral("Non è possibile eliminare il movimento di magazzino:");
}

QString intestazioneModifica() {
    return QStringLiteral("Non è possibile modificare il movimento di magazzino:");
}

// Refused when the movement has an IDDoc or the reason ACQ or VEND; a key with no movement yields
// no refusal.
std::optional<Rifiuto> verificaProprietario(QN7Form& form, qlonglong idMovMag, const QString& intestazione) {
    RecordsetPtr rs = form.GetRecordset(QStringLiteral("SELECT IDDoc, CodCausale FROM MAG_Head WHERE IDMovMag = :id"),
                                        {{QStringLiteral("id"), idMovMag}});
    std::optional<Rifiuto> r;
    if (!rs->Eof()) {
        const QString causale = rs->Field(QStringLiteral("CodCausale")).toString();
        const QVariant idDoc = rs->Field(QStringLiteral("IDDoc"));
        if ((idDoc.isValid() && !idDoc.isNull()) || causale == QLatin1String("ACQ") ||
            causale == QLatin1String("VEND"))
            r.emplace(intestazione,
                      QStringLiteral("Il movimento è legato ad un documento del ciclo attivo o passivo\r\n"
                                     "Per eliminare il movimento di magazzino è necessario eliminare il "
                                     "D.d.t. o la fattura collegata."));
    }
    rs->Close();
    return r;
}

// The refusal is thrown as the Rifiuto itself, before any number is returned or row deleted.
void elimina(QN7Form& form, qlonglong idMovMag) {
    Transazione t(form.parametri());
    // Checked again inside the transaction: the movement as it is now.
    if (std::optional<Rifiuto> r = verificaProprietario(form, idMovMag, intestazioneEliminazione()))
        throw *r;
    const QSqlDatabase db = RegistrazioniComuni::connessione(form);
    {
        QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT NumDoc, CodCausale, DataDoc FROM MAG_Head WHERE IDMovMag = :id"),
                                  {{QStringLiteral("id"), idMovMag}});
        if (q.next()) {
            const QString numero = q.value(0).toString();
            const QString causale = q.value(1).toString();
            const QDate data = q.value(2).toDate();
            // Finished before restituisciNumero runs further statements on the same connection.
            q.finish();
            // A movement without reason has no series, so its number is not handed back.
            if (!causale.isEmpty())
                RegistrazioniComuni::restituisciNumero(db, serie(causale), data, numero);
        }
    }
    // The movement is deleted only after its number has been handed back to the series, all inside
    // the same transaction.
    RegistrazioneMagazzino::eliminaMovimentoManuale(form, idMovMag);
    t.conferma();
}

} // namespace RegoleMovimenti
