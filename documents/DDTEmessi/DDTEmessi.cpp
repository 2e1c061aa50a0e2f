#include "DDTEmessi.h"

#include "FattureEmesse/FattureEmesse.h"

using C = CampoDocumento;

DDTEmessi::DDTEmessi(QN7Form& form, QWidget* parent) : EditorDocumento(form, profilo(), parent) {}

QHash<CampoDocumento, ControlloDocumento> DDTEmessi::controlli() {
    // The invoice's head, totals, references, transport and addresses; no amount to pay, company
    // bank, instalment print, advance, shipping costs, cash discount or agent. The warehouse, the
    // destination warehouse, the closed flag and the dispatch tab are the delivery note's own.
    QHash<CampoDocumento, ControlloDocumento> c = FattureEmesse::controlli();
    for (C r : {C::TotDaPagare, C::BancaDitta, C::ScadenzeInFattura, C::Acconto, C::SpeseSped, C::GruppoSconto,
                C::PercSconto, C::ImportoSconto, C::GruppoAgente, C::Agente, C::PulsanteAgente, C::CodiceAgente,
                C::Perc1, C::Perc2})
        c.remove(r);
    c.insert(C::Chiuso, {QStringLiteral("Check2"), QStringLiteral("Chiudi DDT")});
    c.insert(C::Deposito, {QStringLiteral("Text42"), QStringLiteral("Deposito")});
    c.insert(C::PulsanteDeposito, {QStringLiteral("Command7"), {}});
    c.insert(C::DescrizioneDeposito, {QStringLiteral("Text43"), {}});
    c.insert(C::DepositoDest, {QStringLiteral("Text36"), QStringLiteral("Deposito destinazione")});
    c.insert(C::PulsanteDepositoDest, {QStringLiteral("Command8"), {}});
    c.insert(C::DescrizioneDepositoDest, {QStringLiteral("Text35"), {}});
    c.insert(C::GruppoSpedizione, {QStringLiteral("Frame1"), QStringLiteral("Indirizzo di spedizione merce")});
    c.insert(C::Caricatore, {QStringLiteral("Text37"), QStringLiteral("Caricatore")});
    c.insert(C::PulsanteCaricatore, {QStringLiteral("Command9"), {}});
    c.insert(C::NomeCaricatore, {QStringLiteral("Text38"), {}});
    c.insert(C::NomeCompilatore, {QStringLiteral("Text39"), QStringLiteral("Nome compilatore")});
    c.insert(C::LuogoCompilaz, {QStringLiteral("Text40"), QStringLiteral("Luogo compilazione")});
    c.insert(C::LuogoCarico, {QStringLiteral("Text41"), QStringLiteral("Luogo di carico")});
    c.insert(C::PropMerce, {QStringLiteral("Text44"), QStringLiteral("Proprietà merce")});
    c.insert(C::BancaliATerra, {QStringLiteral("Text45"), QStringLiteral("Bancali a terra")});
    return c;
}

ProfiloDocumento DDTEmessi::profilo() {
    ProfiloDocumento p;
    p.nomeFinestra = QStringLiteral("DDTEmessi");
    p.caption = QStringLiteral("DDT a Cliente");
    p.titoloMessaggi = p.caption;
    p.titoliDallaCaption = true;

    // The goods leave the warehouse ("VEND"), or move into the destination warehouse ("SCAR" out,
    // "CAR" in); no journal entry, instalments or default banks.
    p.regole.tipoDocumento = 3;
    p.regole.serieNumerazione = QStringLiteral("3_DDTEmessi");
    p.regole.causaleMagazzino = QStringLiteral("VEND");
    p.regole.causaleUscitaTrasferimento = QStringLiteral("SCAR");
    p.regole.causaleEntrataTrasferimento = QStringLiteral("CAR");
    p.regole.tipoCliFor = 1;
    p.regole.banchePredefinite = false;
    // Moved in the item's base unit; rows imported from orders move like typed ones.
    p.regole.quantitaInUnitaBase = true;
    // The footer: expenses always; packages, weights and volume 0 when empty; carrier, loader and
    // pallets only when filled; no shipping costs, cash discount or agent.
    using R = RegolaPiede;
    p.regole.piede = {{QStringLiteral("SpeseBolli"), R::Sempre},
                      {QStringLiteral("SpeseIncasso"), R::Sempre},
                      {QStringLiteral("TotNumColli"), R::ZeroSeVuota},
                      {QStringLiteral("TotPesoNetto"), R::ZeroSeVuota},
                      {QStringLiteral("TotPesoLordo"), R::ZeroSeVuota},
                      {QStringLiteral("TotCubaggio"), R::ZeroSeVuota},
                      {QStringLiteral("Datatrasporto"), R::Sempre},
                      {QStringLiteral("IDVettore1"), R::SeCompilata},
                      {QStringLiteral("IdVettore3"), R::SeCompilata},
                      {QStringLiteral("IDIndirizzoMerce"), R::NullSeVuota},
                      {QStringLiteral("BancaliATerra"), R::SeCompilata}};
    for (const char* c : {"aspetto", "CodPorto", "CausaleTrasporto", "OraTrasporto", "CodTrasporto",
                          "RagSocSped", "IndirizzoSped", "CapSped", "CittaSped", "ProvSped",
                          "NomeCompilatore", "LuogoCompilaz", "LuogoCarico", "PropMerce"})
        p.regole.piede.insert(QString::fromLatin1(c), R::Sempre);

    // One layout folder for both delivery note windows; each keeps its own default. The layouts
    // read the list Report_IdFatture or the formula on the key.
    p.colonnaLayout = QStringLiteral("3_DDTEmessi");
    p.cartellaLayout = QStringLiteral("DDTEmessi");
    p.layoutProprio = QStringLiteral("DDT.rpt");
    p.captionStampa = QStringLiteral("Stampa DDT a Cliente");
    p.formulaStampa = QStringLiteral("{VEN_Head.IDDoc}=%1");
    p.elencoConFormula = true;
    p.contoRighe = QStringLiteral("1.001");
    p.tipoListino = 1;
    // The rows: the document's warehouse checked for typed and imported item rows, the lot only
    // for typed ones; amounts on the weight where the company bills so, typed prices never netted
    // of VAT; rows an invoice took locked; an unknown code leaves the row as it was.
    p.righe.giacenzaAncheImportate = true;
    p.righe.prezziDigitatiIvati = false;
    p.righe.bloccoRigheRiprese = true;
    p.righe.rigaRipresaSeconda = QStringLiteral(
        "E' necessario eliminare la fattura relativa per effettuare l'operazione di modifica o eliminazione.");
    p.righe.articoloIgnotoFerma = true;
    p.righe.pulsanteConto = true;
    p.righe.titoloImportate = QStringLiteral("DDT Emessi");
    // The weight column shows where the company bills by weight.
    p.pesoEColliDaParametri = true;

    p.schede = {{SchedaDocumento::Dettaglio, QStringLiteral("Dettaglio")},
                {SchedaDocumento::Generale, QStringLiteral("Generale")},
                {SchedaDocumento::Spese, QStringLiteral("Spese")},
                {SchedaDocumento::Indirizzi, QStringLiteral("Indirizzi")},
                {SchedaDocumento::Trasporto, QStringLiteral("Trasporto")},
                {SchedaDocumento::Spedizione, QStringLiteral("Spedizione")}};
    p.listinoInParametri = true;
    // Loaders (Contatto = 1) have their own look-up.
    p.filtroVettori = QStringLiteral("Vettore = 1 AND Contatto <> 1");

    // The customer as the invoice has it.
    p.parteDi(FattureEmesse::profilo());

    p.importazioni = {
        {9, QStringLiteral("ImportaOrdine"), QStringLiteral("Importa Ordine"),
         QStringLiteral("Importazione Ordine"), false, true, 2, QStringLiteral("Importazione Ordine"),
         QStringLiteral("Necessario il cliente:"),
         QStringLiteral(
             "Occorre inserire prima il cliente per effettuare la procedura di importazione Ordine")},
    };
    using S = StrumentoDocumento;
    using T = S::Tipo;
    p.strumenti = {
        {T::Strumento, 26, QStringLiteral("Duplica"), QStringLiteral("Duplica Documento"), {}},
        S::importazioni(),
        S::separatore(),
        S::record(6),
        {T::Layout, 25, QStringLiteral("Fincati"), QStringLiteral("Fincati disponibili"), {}},
        S::separatore(),
        {T::Strumento, 24, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")},
    };
    p.totaliNulliVuoti = true;
    p.colliAutomatici = true;

    p.avvisoImportato = {
        p.caption, QStringLiteral("D.d.t. importato in fattura:"),
        QStringLiteral("Non sarà possibile modificare o eliminare le righe i cui articoli sono stati già "
                       "importati in una fattura.\r\nE' necessario eliminare la fattuta relativa per "
                       "effettuare l'operazione di modifica o eliminazione")};
    p.domandaChiusura = QStringLiteral(
        "Attenzione! Abilitando questo flag il documento non potrà più essere importato per la "
        "fatturazione. Sarà necessario cancellare e reinserire il documento.\r\nProseguire?");

    p.titoloCollegato = QStringLiteral("DDT Emessi");
    p.intestazioneCollegato = QStringLiteral("Non è possibile eliminare il DDT:");
    p.testoCollegato = QStringLiteral("Esiste una Fattura collegata al documento corrente");

    p.controlli = controlli();
    return p;
}
