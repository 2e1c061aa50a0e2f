#include "OrdiniDaCliente.h"

#include "FattureEmesse/FattureEmesse.h"

using C = CampoDocumento;

OrdiniDaCliente::OrdiniDaCliente(QN7Form& form, QWidget* parent) : EditorDocumento(form, profilo(), parent) {}

ProfiloDocumento OrdiniDaCliente::profilo() {
    ProfiloDocumento p;
    p.nomeFinestra = QStringLiteral("OrdiniDaCliente");
    p.caption = QStringLiteral("Ordini da Cliente");
    p.titoloMessaggi = QStringLiteral("Ordini da Cliente");

    // No stock movement, journal entry or instalment; no default banks.
    p.regole.tipoDocumento = 2;
    p.regole.serieNumerazione = QStringLiteral("2_OrdiniDaCliente");
    p.regole.banchePredefinite = false;

    p.colonnaLayout = QStringLiteral("2_OrdiniDaCliente");
    p.cartellaLayout = QStringLiteral("OrdiniDaCliente");
    p.layoutProprio = QStringLiteral("Ordine.rpt");
    p.captionStampa = QStringLiteral("Stampa OrdiniDaCliente");
    p.formulaStampa = QStringLiteral("{VEN_Head.IDDoc}=%1");
    p.reportFissi = {{QStringLiteral("Dettaglio"), QStringLiteral("DettOrd.rpt"),
                      QStringLiteral("Stampa Dettaglio OrdineDaCliente")}};
    p.contoRighe = QStringLiteral("1.001");
    p.tipoListino = 1;
    // The rows: stock of every warehouse (the order names none), rows closed one by one, rows
    // a delivery note or invoice took goods from locked, amounts on the quantity and net price.
    p.righe.giacenza = RegoleRighe::Giacenza::TuttiIDepositi;
    p.righe.lottoAncheImportate = true;
    p.righe.chiusuraRiga = true;
    p.righe.bloccoRigheRiprese = true;
    p.righe.rigaRipresaSeconda = QStringLiteral(
        "E' necessario eliminare il DDT o la fattura relativa per effettuare l'operazione di modifica o "
        "eliminazione.");
    p.righe.importiDaParametri = false;
    p.righe.articoloIgnotoFerma = true;

    // The customer as the invoice has it.
    p.parteDi(FattureEmesse::profilo());

    p.importazioni = {
        {25, QStringLiteral("ImportaOfferta"), QStringLiteral("Importa Offerta"),
         QStringLiteral("Importa Offerta"), false, true, 1, QStringLiteral("Importazione Offerta"),
         QStringLiteral("Necessario il cliente:"),
         QStringLiteral(
             "Occorre inserire prima il cliente per effettuare la procedura di importazione Offerta")},
    };
    using S = StrumentoDocumento;
    using T = S::Tipo;
    p.strumenti = {
        S::separatore(),
        {T::Strumento, 34, QStringLiteral("Duplica"), QStringLiteral("Duplica"), QStringLiteral("Duplica")},
        S::separatore(),
        S::importazioni(),
        S::separatore(),
        {T::Strumento, 29, QStringLiteral("Dettaglio"), QStringLiteral("Dettaglio"),
         QStringLiteral("Dettaglio ordine")},
        S::record(6),
        {T::Layout, 33, QStringLiteral("Fincati"), QStringLiteral("Fincati disponibili"),
         QStringLiteral("Fincati disponibili")},
        S::separatore(),
        {T::Strumento, 24, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")},
    };
    p.colliNonNumerici = QStringLiteral("00,00");
    p.daPagareNulloVuoto = true;
    // The number box takes the six digits of the order's series.
    p.lunghezzaNumero = 6;
    p.avvisoImportato = {
        QStringLiteral("OrdiniDaCliente"), QStringLiteral("Ordine importato in DDT o Fattura:"),
        QStringLiteral(
            "Non sarà possibile modificare o eliminare le righe i cui articoli sono stati già "
            "importati in un DDT o fattura.\r\nE' necessario eliminare il DDT o la fattura relativa "
            "per effettuare l'operazione di modifica o eliminazione.")};
    p.domandaChiusura = QStringLiteral(
        "Attenzione! Abilitando questo flag il documento non potrà più essere importato per la "
        "fatturazione. Sarà necessario cancellare e reinserire il documento.\r\nProseguire?");

    p.intestazioneCollegato = QStringLiteral("Non è possibile eliminare l'Ordine da Cliente:");
    p.testoCollegato = QStringLiteral("Esiste un documento collegato a quello corrente");

    // The head of its own; the price list in "Parametri" beside the item notes' flag.
    p.testaOrdine = true;
    p.listinoInParametri = true;
    // The party's key is held out of sight (the offer and the received documents too).
    p.codiceParteNascosto = true;

    // The invoice's controls, without suffix, warehouse, company bank, instalment print and
    // shipping costs; with the order's flags, delivery date and hidden notes key.
    p.controlli = FattureEmesse::controlli();
    for (C c : {C::Suffisso, C::Deposito, C::PulsanteDeposito, C::DescrizioneDeposito, C::BancaDitta,
                C::ScadenzeInFattura, C::SpeseSped})
        p.controlli.remove(c);
    p.controlli.insert(C::Chiuso, {QStringLiteral("Check2"), QStringLiteral("Chiudi Ordine")});
    p.controlli.insert(C::InEvidenza, {QStringLiteral("Check3"), QStringLiteral("In Evidenza")});
    p.controlli.insert(C::IdNoteArticoli, {QStringLiteral("Text37"), {}});
    p.controlli.insert(C::DataEvasione, {QStringLiteral("Cal4"), QStringLiteral("Data prevista consegna")});
    p.controlli[C::GruppoSconto].etichetta = QStringLiteral("Sconto Cassa");
    return p;
}
