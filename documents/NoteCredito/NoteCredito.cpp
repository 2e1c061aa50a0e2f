/*
 * Gives the customer credit note its profile by starting from FattureEmesse::profilo() and
 * overriding it. The overrides are names, the kind-5 numbering and ledger rules, a rebuilt footer
 * rule set, two invoice import tools, the toolbar, tabs and layout, and a trimmed control set.
 * regoleNotaCredito then applies the rules shared with the other credit note. It must run last,
 * after the controls are reset to FattureEmesse::controlli(), or its removals and its warehouse
 * controls would be overwritten. The constructor only hands this profile to EditorDocumento.
 */
#include "NoteCredito.h"

#include "FattureEmesse/FattureEmesse.h"

using C = CampoDocumento;

NoteCredito::NoteCredito(QN7Form& form, QWidget* parent) : EditorDocumento(form, profilo(), parent) {}

// The members are positional in FonteImportazione's order. `parte` fills both refusal texts, so
// "cliente" gives "Necessario il cliente:".
FonteImportazione NoteCredito::fonteFattura(int strumento, const QString& nome, const QString& caption,
                                           bool secondaBanda, int tipoDocumento, const QString& titolo,
                                           const QString& parte) {
    // Imports need the party first; they are offered in edit mode only.
    return {strumento,
            nome,
            caption,
            {},
            secondaBanda,
            true,
            tipoDocumento,
            titolo,
            QStringLiteral("Necessario il %1:").arg(parte),
            QStringLiteral("Occorre inserire prima il %1 per effettuare la procedura di importazione Fattura")
                .arg(parte)};
}

void NoteCredito::regoleNotaCredito(ProfiloDocumento& p) {
    // This edits only what it names, so anything the family's profile set elsewhere stands.
    p.ivaNegativa = true;
    // The VAT stored negative, one credit instalment, no default banks.
    p.regole.notaCredito = true;
    p.regole.banchePredefinite = false;
    p.righe.testoRigaImportataPrecedente =
        QStringLiteral("La riga è stata importata da Fattura in un'operazione precedente");
    p.pagamentoNascosto = true;
    p.predefinitiSoloVuoti = true;
    // Nothing imports from a credit note: no later-document notice at "Modifica".
    p.avvisoImportato = {};
    p.noteRighe = false;
    p.pannelliStato = {QStringLiteral("INS"), QStringLiteral("CAPS"), QStringLiteral("NUM"), QStringLiteral("SCRL")};

    // No free-goods rows, no amounts from the parameters and no price-list tool on the rows.
    p.righe.omaggi = false;
    p.righe.importiDaParametri = false;
    p.righe.strumentoListini = false;
    p.righe.intestazioneImportabile = QStringLiteral("Superata la quantità importabile da Fattura");
    p.righe.testoImportabile =
        QStringLiteral("La riga è stata importata da Fattura\r\n- La quantità importabile è di ");

    // Collection costs and stamp duty only: no shipping costs, discount, advance or amount to pay.
    for (C c : {C::TotDaPagare, C::Acconto, C::SpeseSped, C::GruppoSconto, C::PercSconto, C::ImportoSconto,
                C::Listino, C::PulsanteListino, C::DescrizioneListino, C::GruppoParametri})
        p.controlli.remove(c);
    // The warehouse in "Generale".
    p.controlli.insert(C::Deposito, {QStringLiteral("Text42"), QStringLiteral("Deposito")});
    // The button and the description have no label of their own, unlike Text42.
    p.controlli.insert(C::PulsanteDeposito, {QStringLiteral("Command7"), {}});
    p.controlli.insert(C::DescrizioneDeposito, {QStringLiteral("Text43"), {}});
}

ProfiloDocumento NoteCredito::profilo() {
    // The invoice's customer, look-ups and controls, with the credit note's own rules.
    ProfiloDocumento p = FattureEmesse::profilo();
    p.nomeFinestra = QStringLiteral("NoteCredito");
    p.caption = QStringLiteral("Note Credito a Cliente");
    p.titoloMessaggi = p.caption;
    p.nomeErrori = p.nomeFinestra;

    p.regole.tipoDocumento = 5;
    p.regole.serieNumerazione = QStringLiteral("5_NoteCredito");
    p.regole.causaleMagazzino = QStringLiteral("NC");
    p.regole.causalePrimaNota = QStringLiteral("NE");
    p.regole.tipoDocumentoGiaMovimentato = 0;
    p.regole.ultimaModificaMagazzino = false;
    // The footer: expenses, packages, weights, volume and carrier only when filled, the goods
    // address NULL when empty; no shipping costs, discount or agent.
    using R = RegolaPiede;
    // The invoice's footer rules are cleared first, so only the columns listed below are written,
    // each under its own rule.
    p.regole.piede = {};
    for (const char* c : {"SpeseBolli", "SpeseIncasso", "TotNumColli", "TotPesoNetto", "TotPesoLordo",
                          "TotCubaggio", "IDVettore1"})
        p.regole.piede.insert(QString::fromLatin1(c), R::SeCompilata);
    for (const char* c : {"aspetto", "CodPorto", "CausaleTrasporto", "OraTrasporto", "Datatrasporto",
                          "CodTrasporto", "RagSocSped", "IndirizzoSped", "CapSped", "CittaSped", "ProvSped"})
        p.regole.piede.insert(QString::fromLatin1(c), R::Sempre);
    p.regole.piede.insert(QStringLiteral("IDIndirizzoMerce"), R::NullSeVuota);

    // Tool 9 imports invoices (kind 4) and tool 10 imports accompanying invoices (kind 22) on the
    // second band, and both refusals name the customer. Only kind 22 gets the settled-invoice
    // notice from avvisoSaldata.
    p.importazioni = {
        fonteFattura(9, QStringLiteral("ImportaFattura"), QStringLiteral("Importa Fattura"), false, 4,
                     QStringLiteral("Importazione Fattura"), QStringLiteral("cliente")),
        fonteFattura(10, QStringLiteral("ImportaFatturaAcc"), QStringLiteral("Importa Fattura Accompagnatoria"),
                     true, 22, QStringLiteral("Importazione Fattura Accompagnatoria"), QStringLiteral("cliente"))};

    p.colonnaLayout = QStringLiteral("5_NoteCredito");
    p.cartellaLayout = QStringLiteral("FattureEmesse");
    p.captionStampa = QStringLiteral("Stampa Note Credito a Cliente");
    // None of the invoice's fixed reports carry over.
    p.reportFissi.clear();
    using S = StrumentoDocumento;
    using T = S::Tipo;
    // The import tools appear twice: once in the main set and once through importazioni(true),
    // presumably for the second band that tool 10 is assigned to.
    p.strumenti = {
        S::separatore(),
        S::importazioni(),
        S::separatore(),
        S::record(6),
        {T::Layout, 23, QStringLiteral("Fincati"), QStringLiteral("Fincati disponibili"), {}},
        {T::Strumento, 22, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")},
        S::importazioni(true),
    };
    p.schede = {{SchedaDocumento::Dettaglio, QStringLiteral("Dettaglio")},
                {SchedaDocumento::Generale, QStringLiteral("Generale")},
                {SchedaDocumento::Spese, QStringLiteral("Spese")},
                {SchedaDocumento::Trasporto, QStringLiteral("Trasporto")},
                {SchedaDocumento::Indirizzi, QStringLiteral("Indirizzi")}};

    // No stock check; the weight column is kept hidden and the packages typed.
    p.righe.giacenza = RegoleRighe::Giacenza::Nessuna;
    p.pesoEColliDaParametri = false;
    p.colliAutomatici = false;
    p.lunghezzaNumero = 6;

    // This replaces every control the invoice profile had with the invoice's own set. Suffix,
    // company bank, instalments in the invoice and all agent controls are then dropped, and
    // regoleNotaCredito removes more.
    p.controlli = FattureEmesse::controlli();
    for (C c : {C::Suffisso, C::BancaDitta, C::ScadenzeInFattura, C::GruppoAgente, C::Agente, C::PulsanteAgente,
                C::CodiceAgente, C::Perc1, C::Perc2})
        p.controlli.remove(c);
    regoleNotaCredito(p);
    return p;
}
