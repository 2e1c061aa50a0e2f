#include "SalvataggioDocumento.h"

#include "Arrotondamento.h"
#include "Errori.h"
#include "IvaSpese.h"
#include "PianoScadenze.h"
#include "QN7Form.h"
#include "QuantitaEvase.h"
#include "RegistrazioneMagazzino.h"
#include "RegistrazionePrimaNota.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"
#include "TotaliDocumento.h"
#include "Transazione.h"

#include <QSqlQuery>

using namespace RegistrazioniComuni;

namespace {

// The supplier becomes the last supplier of every item or service coded on the rows; each
// coded row with a taxable amount and a quantity sets the item's standard cost to its unit cost,
// the last such row in row order winning. The quotient is worked out here to four decimals,
// since an engine dividing two whole NUMERIC values would truncate it. Only the items whose last
// supplier or cost changes are written. A cost that changes moves the item's version: an item window
// holding it in edit, whose save would write the cost it shows back, finds it changed and stores
// nothing over it. The last supplier is not among its boxes: its change moves no version
// (VersioniRecord::colonneLibere), so it refuses no edit of the item.
void registraCostiArticoli(const QSqlDatabase& db, const QString& righe, const Parametri& chiave,
                           const QVariant& fornitore) {
    Parametri p = chiave;
    p.insert(QStringLiteral("fornitore"), fornitore);
    p.insert(QStringLiteral("diverso"), fornitore);
    Sql::esegui(db,
                QStringLiteral("UPDATE MAG_AnagArticoli SET IDUltFornitore = :fornitore WHERE CodArt IN "
                               "(SELECT CodArt FROM %1 WHERE IDDoc = :id AND CodArt IS NOT NULL) AND "
                               "(IDUltFornitore IS NULL OR IDUltFornitore <> :diverso)")
                    .arg(righe),
                p);
    QHash<QString, double> costi;
    QStringList ordine;
    QSqlQuery q =
        Sql::esegui(db,
                    QStringLiteral("SELECT CodArt, Imponibile, Qta FROM %1 WHERE IDDoc = :id AND "
                                   "CodArt IS NOT NULL AND Imponibile <> 0 AND Qta <> 0 ORDER BY IDRiga")
                        .arg(righe),
                    chiave);
    while (q.next()) {
        const QString cod = q.value(0).toString();
        if (!costi.contains(cod))
            ordine.append(cod);
        costi.insert(cod, arrotonda(q.value(1).toDouble() / q.value(2).toDouble(), 4));
    }
    Sql::Preparate istruzioni(db);
    for (const QString& cod : std::as_const(ordine))
        istruzioni.esegui(
            QStringLiteral(
                "UPDATE MAG_AnagArticoli SET CostoStandard = :costo, Versione = Versione + 1 WHERE "
                "CodArt = :cod AND (CostoStandard IS NULL OR CostoStandard <> :nuovo)"),
            {{QStringLiteral("costo"), costi.value(cod)},
             {QStringLiteral("cod"), cod},
             {QStringLiteral("nuovo"), costi.value(cod)}});
}

} // namespace

namespace SalvataggioDocumento {

namespace {

constexpr int SlotIva = 5;

struct TotaleIva {
    QString codice;
    double imponibile = 0;
    double imposta = 0;
};

// The stored rows' taxable and VAT amounts by VAT code (rows without a code left out).
QList<TotaleIva> totaliPerCodice(const QSqlDatabase& db, const TabelleDocumento& tab, int idDoc) {
    QList<TotaleIva> l;
    QSqlQuery q = Sql::esegui(db,
                              QStringLiteral("SELECT CodIVA, SUM(Imponibile), SUM(Imposta) FROM %1 WHERE "
                                             "IDDoc = :id AND CodIVA <> '' GROUP BY CodIVA ORDER BY CodIVA")
                                  .arg(tab.righe),
                              {{QStringLiteral("id"), idDoc}});
    while (q.next())
        l.append({q.value(0).toString(), numero(q.value(1)), numero(q.value(2))});
    return l;
}

QVariant primoValore(const QSqlDatabase& db, const QString& sql, const Parametri& p = {}) {
    QSqlQuery q = Sql::esegui(db, sql, p);
    return q.next() ? q.value(0) : QVariant();
}

// A footer box: its column, the value it gives and whether it was left empty.
struct Casella {
    QString colonna;
    QVariant valore;
    bool vuota = false;
};

Casella casella(const QString& colonna, const QString& t) {
    return {colonna, testo(t), t.isEmpty()};
}
Casella importo(const QString& colonna, const std::optional<double>& v) {
    return {colonna, v.value_or(0.0), !v};
}
Casella chiaveCasella(const QString& colonna, const QVariant& k) {
    const bool vuota = !k.isValid() || k.isNull();
    return {colonna, vuota ? QVariant() : k, vuota};
}

// Adds the box's column as the kind's rule says; a column the kind does not list stays NULL.
void scriviCasella(Colonne& colonne, const Casella& c, const RegolePiede& regole) {
    const auto r = regole.constFind(c.colonna);
    if (r == regole.constEnd())
        return;
    switch (*r) {
    case RegolaPiede::Sempre:
        colonne.append({c.colonna, c.valore});
        break;
    case RegolaPiede::ZeroSeVuota:
        colonne.append({c.colonna, c.vuota ? QVariant(0.0) : c.valore});
        break;
    case RegolaPiede::SeCompilata:
    case RegolaPiede::NullSeVuota:
        if (!c.vuota)
            colonne.append({c.colonna, c.valore});
        break;
    }
}

// The head as the previous save stored it.
struct Salvato {
    bool presente = false;
    QString numero;
    QDate data;
    QString suffisso;
};

// The number the document is stored with. None yet, or a proposal (or the stored number) of a
// document moved into another year: the year's next from the counter. A proposal of a document
// dated back into its stored year: the stored number. A number typed: as typed, refused when
// another document of the kind holds it in that year with the same suffix.
QString numeroDaRegistrare(QN7Form& form, const QSqlDatabase& db, const TestaDocumento& testa,
                           const Salvato& salvato, const RegoleRegistrazione& regole) {
    // A kind without numbering stores the number its party gave, exactly as typed.
    if (regole.serieNumerazione.isEmpty())
        return testa.numeroDocumento;
    const int anno = testa.dataDocumento.year();
    QString numero = testa.numeroDocumento;
    bool dalContatore = numero.trimmed().isEmpty();
    if (!dalContatore && salvato.presente) {
        const bool proposto = !testa.numeroProposto.isEmpty() && numero == testa.numeroProposto;
        if (salvato.data.year() != anno)
            dalContatore = proposto || numero == salvato.numero;
        else if (proposto)
            numero = salvato.numero;
    }
    if (dalContatore)
        return QN7Form::NumeroSeiCifre(form.RegNumeroDoc(regole.serieNumerazione, anno));
    const bool invariato = salvato.presente && numero == salvato.numero && salvato.data.year() == anno &&
                           testa.suffisso == salvato.suffisso;
    if (invariato)
        return numero;
    const bool suffisso = tabelle(regole.famiglia).suffisso;
    Parametri p{{QStringLiteral("tipo"), regole.tipoDocumento},
                {QStringLiteral("da"), QDate(anno, 1, 1)},
                {QStringLiteral("a"), QDate(anno + 1, 1, 1)},
                {QStringLiteral("numero"), numero},
                {QStringLiteral("id"), testa.idDoc}};
    if (suffisso)
        p.insert(QStringLiteral("suffisso"), testa.suffisso);
    QSqlQuery q = Sql::esegui(
        db,
        QStringLiteral("SELECT IDDoc FROM %1 WHERE TipoDocumento = :tipo AND DataDocumento >= :da "
                       "AND DataDocumento < :a AND NumeroDocumento = :numero%2 AND IDDoc <> :id")
            .arg(tabelle(regole.famiglia).testa,
                 suffisso ? QStringLiteral(" AND COALESCE(Suffisso, '') = :suffisso") : QString()),
        p);
    if (q.next())
        throw ErroreApplicazione(-1, QStringLiteral("Il numero %1%2 è già assegnato a un altro documento "
                                                    "dell'anno %3.")
                                         .arg(numero, testa.suffisso, QString::number(anno)));
    return numero;
}

} // namespace

QString salva(QN7Form& form, const DocumentoDaSalvare& doc, const RegoleRegistrazione& regole) {
    const TestaDocumento& testa = doc.testa;
    const PiedeDocumento& piede = doc.piede;
    const int id = testa.idDoc;
    const Parametri chiave{{QStringLiteral("id"), id}};

    const TabelleDocumento tab = tabelle(regole.famiglia);
    const bool vendite = regole.famiglia == FamigliaDocumento::Vendite;
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);

    // The state before this save: a head never saved has no customer.
    QSqlQuery prima = Sql::esegui(
        db,
        QStringLiteral("SELECT IDAnagrafica, NumeroDocumento, DataDocumento, %1 FROM %2 WHERE IDDoc = :id")
            .arg(tab.suffisso ? QStringLiteral("Suffisso") : QStringLiteral("NULL AS Suffisso"), tab.testa),
        chiave);
    const bool testaPresente = prima.next();
    const bool giaSalvato = testaPresente && !prima.value(0).isNull();
    const Salvato salvato{giaSalvato, giaSalvato ? prima.value(1).toString() : QString(),
                          giaSalvato ? prima.value(2).toDate() : QDate(),
                          giaSalvato ? prima.value(3).toString() : QString()};
    prima.finish();
    const QSet<int> giaEvasi =
        doc.righeEvase || doc.documentiGiaEvasi
            ? doc.documentiGiaEvasi.value_or(QSet<int>())
            : (giaSalvato ? QuantitaEvase::documentiEvasi(form, id, regole.famiglia) : QSet<int>());

    // The number first, so that everything written below carries it.
    const QString numero = numeroDaRegistrare(form, db, testa, salvato, regole);

    // VAT of the stored rows: each code's VAT to the cent, summed; then the VAT on the expenses,
    // at the code the document charges them at (stored with it; the parameter's for a new one),
    // which the footer keeps for the next edit, the prints and the registers.
    const QList<TotaleIva> perCodice = totaliPerCodice(db, tab, id);
    double ivaRighe = 0;
    for (const TotaleIva& x : perCodice)
        ivaRighe += arrotonda(x.imposta, 2);
    ivaRighe = arrotonda(ivaRighe, 2);
    const IvaSpese::CodiceSpese codiceSpese =
        doc.codiceSpese ? *doc.codiceSpese : IvaSpese::delDocumento(db, tab.piede, id);
    const double ivaSpese = TotaliDocumento::ivaSuSpese(
        piede.speseIncasso.value_or(0), doc.colonne.speseSped ? piede.speseSped.value_or(0) : 0.0,
        codiceSpese.aliquota);
    const double totImposta = arrotonda(ivaRighe + ivaSpese, 2);
    const double totImpostaSalvata = regole.notaCredito ? -totImposta : totImposta;
    const double totDocumento =
        arrotonda(arrotonda(testa.totImponibile.value_or(0) + ivaRighe, 2) + ivaSpese, 2);

    // Head: the kind's own columns only.
    const ColonneDocumento& proprie = doc.colonne;
    Colonne colonne{{QStringLiteral("TipoDocumento"), regole.tipoDocumento},
                    {QStringLiteral("IDAnagrafica"), testa.idAnagrafica},
                    {QStringLiteral("DataDocumento"), data(testa.dataDocumento)},
                    {QStringLiteral("NumeroDocumento"), testo(numero)}};
    if (proprie.suffisso)
        colonne.append({QStringLiteral("Suffisso"), testo(testa.suffisso)});
    colonne.append({QStringLiteral("CodPagamento"), testo(testa.codPagamento)});
    if (testa.totImponibile)
        colonne.append({QStringLiteral("TotImponibile"), *testa.totImponibile});
    colonne.append({{QStringLiteral("TotImposta"), totImpostaSalvata},
                    {QStringLiteral("TotDocumento"), totDocumento},
                    {QStringLiteral("StampaNoteArticoli"), testa.stampaNoteArticoli ? 1 : 0}});
    if (proprie.scadenzeInFattura)
        colonne.append({QStringLiteral("ScadenzeInFattura"), testa.scadenzeInFattura ? 1 : 0});
    colonne.append({{QStringLiteral("NostroRif"), testo(testa.nostroRif)},
                    {QStringLiteral("VostroRif"), testo(testa.vostroRif)},
                    {QStringLiteral("Commento"), testo(testa.commento)},
                    {QStringLiteral("CodListino"), testo(testa.codListino)}});
    if (proprie.totDaPagare)
        colonne.append({QStringLiteral("TotDaPagare"), testa.totDaPagare});
    if (proprie.deposito)
        colonne.append({QStringLiteral("CodDep"), testo(testa.codDep)});
    if (proprie.depositoDest)
        colonne.append({QStringLiteral("CodDepDest"), testo(testa.codDepDest)});
    if (proprie.acconto && testa.acconto)
        colonne.append({QStringLiteral("Acconto"), *testa.acconto});
    if (proprie.dataEvasione)
        colonne.append({QStringLiteral("DataEvasione"), data(testa.dataEvasione)});
    if (proprie.dataFineVal)
        colonne.append({QStringLiteral("DataFineVal"), data(testa.dataFineVal)});
    if (proprie.inEvidenza)
        colonne.append({QStringLiteral("InEvidenza"), testa.inEvidenza ? 1 : 0});
    if (proprie.idNoteArticoli && !testa.idNoteArticoli.trimmed().isEmpty())
        colonne.append({QStringLiteral("IdNoteArticoli"), testa.idNoteArticoli.trimmed().toLongLong()});
    // Default banks of the company and of the customer; none found leaves the column as it was.
    if (regole.banchePredefinite) {
        const QVariant bancaDitta = primoValore(
            db,
            QStringLiteral("SELECT IDBanca FROM TAB_BancheAzienda WHERE BancaDefault = 1 ORDER BY IDBanca"));
        if (bancaDitta.isValid() && !bancaDitta.isNull())
            colonne.append({QStringLiteral("IDBancaDitta"), bancaDitta});
        const QVariant bancaCliente =
            primoValore(db,
                        QStringLiteral("SELECT IDBanca FROM TAB_BancheClienti WHERE BancaDefault = 1 "
                                       "AND IDAnagrafica = :cliente ORDER BY IDBanca"),
                        {{QStringLiteral("cliente"), testa.idAnagrafica}});
        if (bancaCliente.isValid() && !bancaCliente.isNull())
            colonne.append({QStringLiteral("IDBanca"), bancaCliente});
    }
    if (testaPresente) {
        aggiorna(db, tab.testa, colonne, QStringLiteral("IDDoc = :id"), chiave);
    } else {
        colonne.prepend({QStringLiteral("IDDoc"), id});
        inserisci(db, tab.testa, colonne);
    }

    // Footer, written whole, with the VAT breakdown: each column the kind lists by its rule.
    Sql::esegui(db, QStringLiteral("DELETE FROM %1 WHERE IDDoc = :id").arg(tab.piede), chiave);
    const double imponibile = testa.totImponibile.value_or(0);
    // The agent's commissions on the taxable total, to the cent.
    auto provvigione = [imponibile](const std::optional<double>& perc) {
        return perc ? std::optional<double>(arrotonda(imponibile * *perc / 100.0, 2)) : std::nullopt;
    };
    const QList<Casella> caselle{
        importo(QStringLiteral("SpeseBolli"), piede.speseBolli),
        importo(QStringLiteral("SpeseIncasso"), piede.speseIncasso),
        importo(QStringLiteral("ImportoSconto"), piede.importoSconto),
        importo(QStringLiteral("PercSconto"), piede.percSconto),
        casella(QStringLiteral("aspetto"), piede.aspetto),
        casella(QStringLiteral("CodPorto"), piede.codPorto),
        casella(QStringLiteral("CausaleTrasporto"), piede.causaleTrasporto),
        // The transport date and time: the receipt's columns in a purchase footer.
        casella(vendite ? QStringLiteral("OraTrasporto") : QStringLiteral("OraRic"), piede.oraTrasporto),
        {vendite ? QStringLiteral("Datatrasporto") : QStringLiteral("DataRic"), data(piede.dataTrasporto),
         !piede.dataTrasporto.isValid()},
        casella(QStringLiteral("CodTrasporto"), piede.codTrasporto),
        importo(QStringLiteral("TotNumColli"), piede.totNumColli),
        importo(QStringLiteral("TotPesoNetto"), piede.totPesoNetto),
        importo(QStringLiteral("TotPesoLordo"), piede.totPesoLordo),
        importo(QStringLiteral("TotCubaggio"), piede.totCubaggio),
        chiaveCasella(QStringLiteral("IDVettore1"), piede.idVettore1),
        casella(QStringLiteral("RagSocSped"), piede.ragSocSped),
        casella(QStringLiteral("IndirizzoSped"), piede.indirizzoSped),
        casella(QStringLiteral("CapSped"), piede.capSped),
        casella(QStringLiteral("CittaSped"), piede.cittaSped),
        casella(QStringLiteral("ProvSped"), piede.provSped),
        chiaveCasella(QStringLiteral("IDIndirizzoMerce"), piede.idIndirizzoMerce),
        chiaveCasella(QStringLiteral("IDagente"), piede.idAgente),
        importo(QStringLiteral("Perc1"), piede.perc1),
        importo(QStringLiteral("Perc2"), piede.perc2),
        importo(QStringLiteral("ImpPerc1"), provvigione(piede.perc1)),
        importo(QStringLiteral("ImpPerc2"), provvigione(piede.perc2)),
        chiaveCasella(QStringLiteral("IdVettore3"), piede.idVettore3),
        casella(QStringLiteral("NomeCompilatore"), piede.nomeCompilatore),
        casella(QStringLiteral("LuogoCompilaz"), piede.luogoCompilaz),
        casella(QStringLiteral("LuogoCarico"), piede.luogoCarico),
        casella(QStringLiteral("PropMerce"), piede.propMerce),
        casella(QStringLiteral("BancaliATerra"), piede.bancaliATerra),
    };
    Colonne piedeCol{{QStringLiteral("IDDoc"), id}};
    for (const Casella& c : caselle)
        scriviCasella(piedeCol, c, regole.piede);
    if (proprie.speseSped)
        scriviCasella(piedeCol, importo(QStringLiteral("SpeseSped"), piede.speseSped), regole.piede);
    // The code and rate the costs' VAT was charged at, beside the slots, which leave it out.
    piedeCol.append({QStringLiteral("CodIVASpese"), codiceSpese.codice});
    piedeCol.append({QStringLiteral("PercIVASpese"), codiceSpese.aliquota});
    for (int n = 0; n < perCodice.size() && n < SlotIva; ++n) {
        const QString s = QString::number(n + 1);
        piedeCol.append({QStringLiteral("CodIVA") + s, perCodice[n].codice});
        if (regole.slotIvaSoloCodici)
            continue;
        piedeCol.append({QStringLiteral("Imponibile") + s, perCodice[n].imponibile});
        piedeCol.append({QStringLiteral("Aliquota") + s, perCodice[n].imposta});
    }
    inserisci(db, tab.piede, piedeCol);

    // Postings, all carrying the number.
    RegistrazioneMagazzino::registra(form, testa, numero, regole);
    RegistrazionePrimaNota::registra(form, testa, numero, regole);
    if (doc.righeEvase)
        QuantitaEvase::aggiorna(form, id, *doc.righeEvase, regole.famiglia);
    else
        QuantitaEvase::registra(form, id, giaEvasi, regole.famiglia);
    if (regole.costiArticoli)
        registraCostiArticoli(db, tab.righe, chiave, testa.idAnagrafica);
    // A closed document: every row counts as carried forward, so no later document imports it.
    if (testa.chiudi) {
        Sql::esegui(db, QStringLiteral("UPDATE %1 SET QtaFatturata = Qta WHERE IDDoc = :id").arg(tab.righe),
                    chiave);
        Sql::esegui(db, QStringLiteral("UPDATE %1 SET Chiuso = 1 WHERE IDDoc = :id").arg(tab.testa), chiave);
    }
    if (regole.tipoAnagraficaScadenze != 0 && regole.notaCredito) {
        // One credit instalment of minus the taxable and VAT shown (no stamp duty).
        const double credito = testa.totImponibile.value_or(0) + testa.totImpostaMostrata;
        PianoScadenze::scrivi(
            form, {id, regole.tipoAnagraficaScadenze, testa.idAnagrafica, numero, testa.dataDocumento},
            {PianoScadenze::rataNotaCredito(credito, testa.dataDocumento)},
            PianoScadenze::annotazioniNotaCredito(regole.tipoAnagraficaScadenze, numero));
    } else if (regole.tipoAnagraficaScadenze != 0) {
        const PianoScadenze::Condizioni condizioni = PianoScadenze::leggiCondizioni(form, testa.codPagamento);
        const auto giorno =
            PianoScadenze::giornoFisso(form, regole.tipoAnagraficaScadenze, testa.idAnagrafica);
        const QList<PianoScadenze::Rata> rate =
            PianoScadenze::calcola(condizioni, testa.totDaPagare, totImposta, testa.dataDocumento, giorno,
                                   regole.speseCondizioniNelleRate);
        PianoScadenze::scrivi(
            form, {id, regole.tipoAnagraficaScadenze, testa.idAnagrafica, numero, testa.dataDocumento}, rate);
    }

    t.conferma();
    return numero;
}

} // namespace SalvataggioDocumento
