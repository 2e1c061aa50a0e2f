#include "Offerte.h"

#include "OrdiniDaCliente/OrdiniDaCliente.h"

using C = CampoDocumento;

Offerte::Offerte(QN7Form& form, QWidget* parent) : EditorDocumento(form, profilo(), parent) {}

ProfiloDocumento Offerte::profilo() {
    // The customer order's profile (customer, no postings or default banks, printing by the
    // formula on the key, row account, rows a later document took locked, amounts without the
    // invoice switches, unknown codes leaving the row) with the offer's own values.
    ProfiloDocumento p = OrdiniDaCliente::profilo();
    p.nomeFinestra = QStringLiteral("Offerte");
    p.caption = QStringLiteral("Offerte");
    p.titoloMessaggi = QStringLiteral("Offerte");

    p.regole.tipoDocumento = 1;
    p.regole.serieNumerazione = QStringLiteral("1_Offerte");
    // The order's six-character limit on the number box is the order's own.
    p.lunghezzaNumero = 0;
    p.colonnaLayout = QStringLiteral("1_Offerte");
    p.cartellaLayout = QStringLiteral("Offerte");
    p.layoutProprio = QStringLiteral("Offerta.rpt");
    p.captionStampa = QStringLiteral("Stampa Offerte");
    p.formulaStampa = QStringLiteral("{VEN_Head.IDDOC}=%1;");
    p.reportFissi = {{QStringLiteral("Dettaglio"), QStringLiteral("DetOff.rpt"),
                      QStringLiteral("Stampa Dettaglio Offerta")}};
    // An offer imports nothing.
    p.importazioni.clear();
    using S = StrumentoDocumento;
    using T = S::Tipo;
    p.strumenti = {
        S::separatore(),
        {T::Strumento, 23, QStringLiteral("Duplica"), QStringLiteral("Duplica Offerta"),
         QStringLiteral("Duplica documento corrente")},
        {T::Strumento, 25, QStringLiteral("Dettaglio"), QStringLiteral("Dettaglio"),
         QStringLiteral("Dettaglio offerta")},
        S::record(6),
        {T::Layout, 30, QStringLiteral("Fincati"), QStringLiteral("Fincati disponibili"), {}},
        S::separatore(),
        {T::Strumento, 22, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")},
    };
    // The toolbar's edits switch "Duplica" off; a saved offer turns it on again.
    p.duplicaSpentaInModifica = true;

    // The rows: no weight, lot or variant, no stock check and no row closing.
    p.righeConPeso = false;
    p.righe.giacenza = RegoleRighe::Giacenza::Nessuna;
    p.righe.lottiEVarianti = false;
    p.righe.lottoAncheImportate = false;
    p.righe.chiusuraRiga = false;
    p.righe.rigaRipresaSeconda = QStringLiteral(
        "E' necessario eliminare l'Ordine relativo per effettuare l'operazione di modifica o eliminazione.");
    p.avvisoImportato = {
        QStringLiteral("Offerte"), QStringLiteral("Offerta importata in Ordine:"),
        QStringLiteral("Non sarà possibile modificare o eliminare le righe i cui articoli sono stati già "
                       "importati in un Ordine.\r\n") +
            p.righe.rigaRipresaSeconda};
    p.intestazioneCollegato = QStringLiteral("Non è possibile eliminare l'Offerta:");
    // "Non Fatturare" ticks without a question; an offer stored closed stays closed.
    p.domandaChiusura.clear();
    p.giorniValidita = 30;
    p.colliNonNumerici.clear();
    p.listinoInParametri = true;
    p.testaOrdine = false;

    // The order's controls without its highlight flag, delivery date, notes key, advance, amount to pay
    // and agent. The cash discount sits in the boxes that are the amount to pay and the advance
    // on the order and the invoice.
    for (C c : {C::InEvidenza, C::IdNoteArticoli, C::DataEvasione, C::Acconto, C::TotDaPagare,
                C::GruppoAgente, C::Agente, C::PulsanteAgente, C::CodiceAgente, C::Perc1, C::Perc2})
        p.controlli.remove(c);
    p.controlli.insert(C::Chiuso, {QStringLiteral("Check2"), QStringLiteral("Non Fatturare")});
    p.controlli.insert(C::DataFineVal, {QStringLiteral("Cal4"), QStringLiteral("Data Fine Validità")});
    p.controlli.insert(C::GruppoSconto, {QStringLiteral("Frame2"), QStringLiteral("Sconto Cassa")});
    p.controlli.insert(C::ImportoSconto, {QStringLiteral("Text35"), QStringLiteral("Importo sconto")});
    p.controlli.insert(C::PercSconto, {QStringLiteral("Text36"), QStringLiteral("Sconto %")});
    return p;
}
