/*
 * Builds the invoice window's profile, the one value the shared document editor is built from:
 * names and titles, the numbering, stock and journal rules of document kind 4, print layouts, the
 * customer look-up, three import sources, the toolbar, the delete refusals and the map from editor
 * roles to the form's controls. The constructor only hands this profile to EditorDocumento, so the
 * window's behaviour is changed here rather than in overridden methods. The accompanying invoice
 * starts from this whole profile and overrides some of its values, and the received invoice copies
 * three entries of controlli(), so edits here reach those windows as well.
 */
#include "FattureEmesse.h"

using C = CampoDocumento;

// The profile depends on nothing in the form, so every invoice window gets the same settings.
FattureEmesse::FattureEmesse(QN7Form& form, QWidget* parent) : EditorDocumento(form, profilo(), parent) {}

// Each entry maps an editor role to the object name of a control on the form and its caption,
// empty where the entry gives none. FattureRicevute reads TotDaPagare, Acconto and SpeseSped from
// this map by role; QHash::value gives a default-constructed entry for a role that is missing, so
// removing one of those three leaves that window with an empty control.
QHash<CampoDocumento, ControlloDocumento> FattureEmesse::controlli() {
    return {
        {C::CodiceCliente, {QStringLiteral("TextIDAnag"), QStringLiteral("Cliente")}},
        {C::PulsanteCliente, {QStringLiteral("Command1"), {}}},
        {C::NomeCliente, {QStringLiteral("Text1"), QStringLiteral("Cliente")}},
        {C::IndirizzoCliente, {QStringLiteral("Text2"), {}}},
        {C::Data, {QStringLiteral("Cal2"), QStringLiteral("Documento del")}},
        {C::Numero, {QStringLiteral("Text3"), QStringLiteral("Numero")}},
        {C::Suffisso, {QStringLiteral("Text46"), QStringLiteral("Suffisso")}},
        {C::Pagamento, {QStringLiteral("Text4"), QStringLiteral("Condizione di pagamento")}},
        {C::PulsantePagamento, {QStringLiteral("Command2"), {}}},
        {C::DescrizionePagamento, {QStringLiteral("Text5"), {}}},
        {C::Listino, {QStringLiteral("Text33"), QStringLiteral("Codice Listino")}},
        {C::PulsanteListino, {QStringLiteral("Command6"), {}}},
        {C::DescrizioneListino, {QStringLiteral("Text34"), {}}},

        {C::TotImponibile, {QStringLiteral("Text6"), QStringLiteral("Totale imponibile")}},
        {C::TotImposta, {QStringLiteral("Text7"), QStringLiteral("Totale imposta")}},
        {C::TotDocumento, {QStringLiteral("Text8"), QStringLiteral("Totale documento")}},
        {C::TotDaPagare, {QStringLiteral("Text35"), QStringLiteral("Totale da pagare")}},
        {C::GuidaGriglia,
         {QStringLiteral("Label2"), QStringLiteral("? Guida alle funzionalità rapide della Griglia")}},

        {C::NostroRif, {QStringLiteral("Text9"), QStringLiteral("Nostro riferimento")}},
        {C::VostroRif, {QStringLiteral("Text10"), QStringLiteral("Vostro Riferimento")}},
        {C::Commento, {QStringLiteral("Text11"), QStringLiteral("Commento")}},
        {C::Deposito, {QStringLiteral("Text45"), QStringLiteral("Deposito")}},
        {C::PulsanteDeposito, {QStringLiteral("Command8"), {}}},
        {C::DescrizioneDeposito, {QStringLiteral("Text44"), {}}},
        {C::BancaDitta, {QStringLiteral("Command9"), QStringLiteral("Seleziona Banca Azienda")}},
        {C::GruppoParametri, {QStringLiteral("Frame3"), QStringLiteral("Parametri")}},
        {C::ScadenzeInFattura, {QStringLiteral("Check2"), QStringLiteral("Stampa Scadenze in Fattura")}},
        {C::StampaNoteArticoli, {QStringLiteral("Check1"), QStringLiteral("Stampa Note Articoli")}},

        {C::SpeseBolli, {QStringLiteral("Text12"), QStringLiteral("Spese bolli")}},
        {C::SpeseIncasso, {QStringLiteral("Text13"), QStringLiteral("Spese incasso")}},
        {C::Acconto, {QStringLiteral("Text36"), QStringLiteral("Acconto")}},
        {C::SpeseSped, {QStringLiteral("Text37"), QStringLiteral("Spese di trasporto")}},
        {C::GruppoSconto, {QStringLiteral("Frame2"), QStringLiteral("Sconto cassa")}},
        {C::PercSconto, {QStringLiteral("Text38"), QStringLiteral("Sconto %")}},
        {C::ImportoSconto, {QStringLiteral("Text39"), QStringLiteral("Importo sconto")}},
        {C::GruppoAgente, {QStringLiteral("Frame4"), QStringLiteral("Agente di vendita")}},
        {C::Agente, {QStringLiteral("Text42"), QStringLiteral("Agente")}},
        {C::PulsanteAgente, {QStringLiteral("Command7"), {}}},
        {C::CodiceAgente, {QStringLiteral("Text43"), {}}},
        {C::Perc1, {QStringLiteral("Text40"), QStringLiteral("Perc 1")}},
        {C::Perc2, {QStringLiteral("Text41"), QStringLiteral("Perc 2")}},

        {C::Aspetto, {QStringLiteral("Text14"), QStringLiteral("Aspetto")}},
        {C::Porto, {QStringLiteral("Combo1"), QStringLiteral("Porto")}},
        {C::DescrizionePorto, {QStringLiteral("Text15"), {}}},
        {C::Trasporto, {QStringLiteral("Combo2"), QStringLiteral("Trasporto a cura del ...")}},
        {C::DescrizioneTrasporto, {QStringLiteral("Text19"), {}}},
        {C::Causale, {QStringLiteral("Text16"), QStringLiteral("Causale trasporto")}},
        {C::PulsanteCausale, {QStringLiteral("Command3"), {}}},
        {C::DescrizioneCausale, {QStringLiteral("Text17"), {}}},
        {C::OraTrasporto, {QStringLiteral("Text18"), QStringLiteral("Ora trasporto")}},
        {C::DataTrasporto, {QStringLiteral("Cal3"), QStringLiteral("Data trasporto")}},
        {C::Colli, {QStringLiteral("Text20"), QStringLiteral("Nr. colli")}},
        {C::PesoNetto, {QStringLiteral("Text21"), QStringLiteral("Peso netto")}},
        {C::PesoLordo, {QStringLiteral("Text22"), QStringLiteral("Peso lordo")}},
        {C::Cubaggio, {QStringLiteral("Text23"), QStringLiteral("Cubaggio")}},
        {C::Vettore, {QStringLiteral("Text24"), QStringLiteral("Vettore")}},
        {C::PulsanteVettore, {QStringLiteral("Command4"), {}}},
        {C::NomeVettore, {QStringLiteral("Text25"), {}}},

        {C::IndirizzoMerce, {QStringLiteral("Text32"), QStringLiteral("Indirizzo di spedizione merce")}},
        {C::PulsanteIndirizzo, {QStringLiteral("Command5"), {}}},
        {C::DescrizioneIndirizzo, {QStringLiteral("Text31"), {}}},
        {C::GruppoSpedizione,
         {QStringLiteral("Frame1"), QStringLiteral("Indirizzo di spedizione merce specifico")}},
        {C::RagSocSped, {QStringLiteral("Text26"), QStringLiteral("Ragione sociale")}},
        {C::IndirizzoSped, {QStringLiteral("Text27"), QStringLiteral("Indirizzo")}},
        {C::CapSped, {QStringLiteral("Text28"), QStringLiteral("C.a.p.")}},
        {C::CittaSped, {QStringLiteral("Text29"), QStringLiteral("Città")}},
        {C::ProvSped, {QStringLiteral("Text30"), QStringLiteral("Prov.")}},
    };
}

// Starts from a default ProfiloDocumento, so any field not set below keeps the struct's default,
// both here and in the windows that build on this profile.
ProfiloDocumento FattureEmesse::profilo() {
    ProfiloDocumento p;
    p.nomeFinestra = QStringLiteral("FattureEmesse");
    // The accompanying invoice clears both strings and takes its titles from the caption the main
    // window gives it, so these two texts reach only this window.
    p.caption = QStringLiteral("Fatture a Cliente");
    p.titoloMessaggi = QStringLiteral("Fatture a Cliente");

    // The accompanying invoice replaces kind and series with 22 and 22_FattureAccompagnatorie and
    // keeps the stock reason VEND and the other stock settings below.
    p.regole.tipoDocumento = 4;
    p.regole.serieNumerazione = QStringLiteral("4_FattureEmesse");
    p.regole.causaleMagazzino = QStringLiteral("VEND");
    // The stock movement records its time of posting; the accompanying invoice sets this to false.
    p.regole.ultimaModificaMagazzino = true;
    p.regole.quantitaInUnitaBase = true;
    p.regole.tipoDocumentoGiaMovimentato = 3; // delivery notes moved their goods
    p.regole.tipoCliFor = 1;
    // Journal reason FE on account 1.001; the accompanying invoice keeps the account and posts
    // under FA, while the received invoice uses FR on 2.001 and plans its instalments under kind 2
    // instead of 1.
    p.regole.causalePrimaNota = QStringLiteral("FE");
    p.regole.contoPrimaNota = QStringLiteral("1.001");
    p.regole.tipoAnagraficaScadenze = 1;

    // The accompanying invoice sets its own column and default layout but keeps this folder and
    // print caption, so both kinds print from FattureEmesse under "Stampa Fatture".
    p.colonnaLayout = QStringLiteral("4_FattureEmesse");
    p.cartellaLayout = QStringLiteral("FattureEmesse");
    p.layoutProprio = QStringLiteral("Fattura.rpt");
    p.captionStampa = QStringLiteral("Stampa Fatture");
    p.contoRighe = QStringLiteral("1.001");
    p.tipoListino = 1;

    // The customer look-up: window title, query, column headings and the key column. The query
    // selects ten columns and ten headings follow in the same order, with the key IDAnagrafica
    // last in both; only rows with Cliente = 1 and FineValidita = 0 are listed, sorted by
    // RagioneSociale.
    p.ricercaParte = {
        QStringLiteral("Anagrafica Clienti"),
        QStringLiteral("SELECT RagioneSociale,RagioneSociale2,PartitaIva,CodiceFiscale,Indirizzo,Citta,"
                       "CAP,Provincia,Telefono,IDAnagrafica FROM TAB_Anagrafiche WHERE Cliente = 1 AND "
                       "FineValidita = 0 ORDER BY RagioneSociale"),
        QStringLiteral("RagioneSociale,RagioneSocialeAgg,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,"
                       "Provincia,Telefono,IDAnagrafica"),
        QStringLiteral("IDAnagrafica")};
    p.tabellaParte = QStringLiteral("TAB_AnagClienti");
    p.finestraParte = QStringLiteral("AnagraficaClienti");
    p.titoloParteMancante = QStringLiteral("Necessario il cliente");
    p.finestraScadenzario = QStringLiteral("ScadenzarioAttivo");

    // One heading for all three imports; each keeps its own message text.
    const QString necessario = QStringLiteral("Necessario il cliente:");
    // Each source gives tool number, name, caption, window title, second-band flag, edit-mode-only
    // flag, source document kind, import title and the refusal shown without a customer. Source
    // kinds: 3 delivery notes, 2 customer orders, 1 offers. Only the delivery-note import is
    // limited to edit mode; orders and offers carry the second-band flag.
    p.importazioni = {
        {9, QStringLiteral("ImportaDDT"), QStringLiteral("Importa D.d.t."),
         QStringLiteral("Importazione D.d.t."), false, true, 3, QStringLiteral("Importazione D.d.t."),
         necessario,
         QStringLiteral(
             "Occorre inserire prima il cliente per effettuare la procedura di importazione D.d.t.")},
        {11, QStringLiteral("ImportaOrdine"), QStringLiteral("Importa Ordine"),
         QStringLiteral("Importazione Ordine"), true, false, 2, QStringLiteral("Importazione Ordine"),
         necessario,
         QStringLiteral(
             "Occorre inserire prima il cliente per effettuare la procedura di importazione Ordine da "
             "Cliente")},
        {31, QStringLiteral("ImportaOfferta"), QStringLiteral("Importa Offerta"),
         QStringLiteral("Importa Offerta"), true, false, 1,
         QStringLiteral("Importazione Offerta Contab. Lavori"), necessario,
         QStringLiteral(
             "Occorre inserire prima il cliente per effettuare la procedura di importazione Offerta")},
    };

    using S = StrumentoDocumento;
    using T = S::Tipo;
    // Toolbar in order: separator, Duplica (34), importazioni(), Scadenzario (32), separator, the
    // print layouts (30), separator, Help (10), importazioni(true); the two importazioni entries
    // mark where the import tools above are placed.
    p.strumenti = {
        S::separatore(),
        {T::Strumento, 34, QStringLiteral("Duplica"), QStringLiteral("Duplica"), QStringLiteral("Duplica")},
        S::importazioni(),
        {T::Strumento, 32, QStringLiteral("Scadenzario"), QStringLiteral("Scadenzario"),
         QStringLiteral("Scadenzario cliente")},
        S::separatore(),
        {T::Layout, 30, QStringLiteral("fincati"), QStringLiteral("fincati"),
         QStringLiteral("fincati disponibili")},
        S::separatore(),
        {T::Strumento, 10, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")},
        S::importazioni(true),
    };
    p.pesoEColliDaParametri = true;
    p.colliAutomatici = true;

    // Settled customer instalments lock the payment terms and the delete; the heading and text
    // below are what that refusal shows, the text split over two lines by the CR LF.
    p.guardiaRateIncassate = true;
    p.intestazioneRateChiuse = QStringLiteral("Non è possibile eliminare il documento:");
    p.testoRateChiuse =
        QStringLiteral("Il documento presenta rate chiuse.\r\nE' possibile utilizzare lo scadenziario "
                       "attivo per riaprire le rate.");
    // Refusal for an invoice whose rows a later document, such as a credit note, has taken; it is
    // tested again inside the delete transaction.
    p.intestazioneCollegato = QStringLiteral("Non è possibile eliminare la Fattura:");
    p.testoCollegato = QStringLiteral("Esiste una Nota Credito collegata al documento corrente");

    // Set last; the accompanying invoice inherits this map unchanged through the copied profile.
    p.controlli = controlli();
    return p;
}
