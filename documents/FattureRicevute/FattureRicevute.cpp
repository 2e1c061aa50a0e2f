#include "FattureRicevute.h"

#include "FattureEmesse/FattureEmesse.h"
#include "OrdiniAFornitore/OrdiniAFornitore.h"

using C = CampoDocumento;

FonteImportazione FattureRicevute::fonteImportazione(int strumento, const QString& nome,
                                                     const QString& caption, bool secondaBanda,
                                                     int tipoDocumento) {
    // Imports need the supplier first; they are offered in edit mode only.
    const bool ordine = tipoDocumento == 11;
    const QString titolo =
        ordine ? QStringLiteral("Importazione Ordine") : QStringLiteral("Importazione D.d.t.");
    return {strumento,
            nome,
            caption,
            titolo,
            secondaBanda,
            true,
            tipoDocumento,
            titolo,
            QStringLiteral("Necessario il fornitore:"),
            QStringLiteral("Occorre inserire prima il fornitore per effettuare la procedura di ") +
                (ordine ? QStringLiteral("importazione Ordine a Fornitore")
                        : QStringLiteral("importazione D.d.t."))};
}

FattureRicevute::FattureRicevute(QN7Form& form, QWidget* parent) : EditorDocumento(form, profilo(), parent) {}

ProfiloDocumento FattureRicevute::profilo() {
    // The supplier order's purchase family, supplier look-up, lists and footer rules, with the
    // kind's own number, rows and controls.
    ProfiloDocumento p = OrdiniAFornitore::profilo();
    p.nomeFinestra = QStringLiteral("FattureRicevute");
    p.caption = QStringLiteral("Fatture da Fornitore");
    p.titoloMessaggi = p.caption;
    p.nomeErrori = p.nomeFinestra;
    // Questions ("Annulla", paid instalments, closing) are titled with the caption.
    p.titoliDallaCaption = true;
    // Closing in edit mode asks under the window's name.
    p.chiusuraColNome = true;

    // The supplier's own number, typed: no counter series and no length limit.
    p.regole.tipoDocumento = 13;
    p.regole.serieNumerazione.clear();
    p.lunghezzaNumero = 0;
    p.regole.piede.insert(QStringLiteral("SpeseSped"), RegolaPiede::NullSeVuota);
    // Goods received load the stock under "ACQ", except rows a received delivery note already
    // loaded; the invoice credits the supplier in the journal under "FR" and plans the supplier's
    // instalments; every item on the rows records its supplier and cost.
    p.regole.causaleMagazzino = QStringLiteral("ACQ");
    p.regole.tipoDocumentoGiaMovimentato = 12;
    p.regole.causalePrimaNota = QStringLiteral("FR");
    p.regole.contoPrimaNota = QStringLiteral("2.001");
    p.regole.tipoAnagraficaScadenze = 2;
    // Its payment look-up leaves the terms' collection costs out of the document: the supplier's
    // instalments add them.
    p.regole.speseCondizioniNelleRate = true;
    p.regole.costiArticoli = true;
    // Paid supplier instalments (side 2) lock the payment terms and the delete.
    p.guardiaRateIncassate = true;
    p.latoRate = 2;
    p.intestazioneRateChiuse = QStringLiteral("Non è possibile eliminare il documento:");
    p.testoRateChiuse =
        QStringLiteral("Il documento presenta rate chiuse.\r\nE' possibile utilizzare lo scadenziario "
                       "passivo per riaprire le rate.");
    p.finestraScadenzario = QStringLiteral("ScadenzarioPassivo");

    p.colonnaLayout.clear();
    p.cartellaLayout = QStringLiteral("FattureRicevute");
    p.captionStampa = QStringLiteral("Stampa Fatture da Fornitore");
    p.reportFissi = {{QStringLiteral("Stampa"), QStringLiteral("FattRic.rpt"), p.captionStampa}};
    p.importazioni = {
        fonteImportazione(9, QStringLiteral("ImportaDDT"), QStringLiteral("Importa D.d.t."), false, 12),
        fonteImportazione(11, QStringLiteral("ImportaOrdine"), QStringLiteral("Importa Ordine"), true, 11)};
    using S = StrumentoDocumento;
    p.strumenti = {
        S::separatore(),
        {S::Tipo::Strumento, 34, QStringLiteral("Scadenzario"), QStringLiteral("Scadenzario"),
         QStringLiteral("Scadenzario fornitore")},
        S::importazioni(),
        S::separatore(),
        {S::Tipo::Strumento, 6, QStringLiteral("Stampa"), QStringLiteral("Stampa"), {}},
        {S::Tipo::Strumento, 10, QStringLiteral("Eti"), QStringLiteral("Stampa etichette"),
         QStringLiteral("Stampa etichette")},
        S::separatore(),
        {S::Tipo::Strumento, 29, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")},
        S::importazioni(true)};
    p.avvisoImportato = {};
    p.domandaChiusura.clear();
    p.titoloCollegato.clear();
    p.intestazioneCollegato = QStringLiteral("Non è possibile eliminare la Fattura:");
    p.testoCollegato = QStringLiteral("Esiste una Nota Credito Ricevuta collegata al documento corrente");
    p.listinoInParametri = true;
    p.testaOrdine = false;
    p.daPagareNulloVuoto = true;
    // Rows carried from the supplier's documents keep the supplier: its look-up does nothing.
    p.parteBloccataDaImportate = true;

    // Purchase rows with lots picked from the item's lots, the account look-up, no row closing
    // and no stock check; an unknown code still recomputes the row; imported rows keep their
    // item, kind and lot.
    p.righe = {};
    p.righe.giacenza = RegoleRighe::Giacenza::Nessuna;
    p.righe.importiDaParametri = false;
    p.righe.omaggi = false;
    p.righe.unitaVendita = false;
    p.righe.giacenzaInUnitaBase = false;
    p.righe.offriNuovoArticolo = true;
    p.righe.pulsanteConto = true;
    p.righe.lottiDaAnagrafica = true;

    // The supplier order's controls without its closed flag and delivery date, with the
    // invoice's amount to pay, advance and shipping costs, the key shown, the warehouse in
    // "Generale" and the price list in its "Parametri" group.
    p.controlli.remove(C::Chiuso);
    p.controlli.remove(C::DataEvasione);
    const auto fattura = FattureEmesse::controlli();
    for (C c : {C::TotDaPagare, C::Acconto, C::SpeseSped})
        p.controlli.insert(c, fattura.value(c));
    p.controlli.insert(C::IdDocumento, {QStringLiteral("TextIdDoc"), QStringLiteral("IDDoc")});
    p.controlli.insert(C::Deposito, {QStringLiteral("Text42"), QStringLiteral("Deposito")});
    p.controlli.insert(C::PulsanteDeposito, {QStringLiteral("Command7"), {}});
    p.controlli.insert(C::DescrizioneDeposito, {QStringLiteral("Text43"), {}});
    p.controlli.insert(C::GruppoParametri, {QStringLiteral("Frame2"), QStringLiteral("Parametri")});
    return p;
}
