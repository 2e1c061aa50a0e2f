#pragma once

#include "DatiDocumento.h"
#include "OspiteRighe.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The fields of a sales document window, by what they hold. The same control name stands for
// different fields in different document windows, so the editor reaches every head and footer
// control by its role; the kind's profile says which control (object name) plays each role and
// with which label. A role the profile leaves out is not built and every step on it is skipped.
enum class CampoDocumento {
    // head, above the tabs
    CodiceCliente,
    NomeCliente,
    IndirizzoCliente,
    PulsanteCliente,
    Data,
    Numero,
    Suffisso,
    IdDocumento, // the document key, shown and never edited
    Pagamento,
    PulsantePagamento,
    DescrizionePagamento,
    Listino,
    PulsanteListino,
    DescrizioneListino,
    Chiuso,         // the document is closed: later documents import nothing of it
    InEvidenza,     // highlighted in the lists
    IdNoteArticoli, // hidden: a stored value only loaded and written back
    // "Dettaglio": totals and the grid help
    TotImponibile,
    TotImposta,
    TotDocumento,
    TotDaPagare,
    GuidaGriglia,
    // "Generale"
    NostroRif,
    VostroRif,
    Commento,
    Deposito,
    PulsanteDeposito,
    DescrizioneDeposito,
    DepositoDest, // destination warehouse: the document moves goods between two warehouses
    PulsanteDepositoDest,
    DescrizioneDepositoDest,
    BancaDitta,
    GruppoParametri,
    ScadenzeInFattura,
    StampaNoteArticoli,
    DataFineVal, // end of validity (offers)
    // "Spese/Sconti"
    SpeseBolli,
    SpeseIncasso,
    Acconto,
    SpeseSped,
    GruppoSconto,
    PercSconto,
    ImportoSconto,
    GruppoAgente,
    Agente,
    PulsanteAgente,
    CodiceAgente,
    Perc1,
    Perc2,
    // "Trasporto"
    Aspetto,
    Porto,
    DescrizionePorto,
    Trasporto,
    DescrizioneTrasporto,
    Causale,
    PulsanteCausale,
    DescrizioneCausale,
    OraTrasporto,
    DataTrasporto,
    DataEvasione,
    Colli,
    PesoNetto,
    PesoLordo,
    Cubaggio,
    Vettore,
    PulsanteVettore,
    NomeVettore,
    // "Indirizzi"
    IndirizzoMerce,
    PulsanteIndirizzo,
    DescrizioneIndirizzo,
    GruppoSpedizione,
    RagSocSped,
    IndirizzoSped,
    CapSped,
    CittaSped,
    ProvSped,
    // "Spedizione"
    Caricatore, // the loader: a carrier party marked as loader (Contatto = 1)
    PulsanteCaricatore,
    NomeCaricatore,
    NomeCompilatore,
    LuogoCompilaz,
    LuogoCarico,
    PropMerce,
    BancaliATerra,
};

// The tabs of the document window; the profile says which it has, in which order and under
// which title.
enum class SchedaDocumento { Dettaglio, Generale, Spese, Trasporto, Indirizzi, Spedizione };

struct SchedaProfilo {
    SchedaDocumento scheda;
    QString titolo;
};

inline size_t qHash(CampoDocumento c, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(c), seed);
}

// One control of the window: its object name and the label beside it (a group box's title,
// a check box's or button's caption; empty: no label).
struct ControlloDocumento {
    QString nome;
    QString etichetta;
};

// A tool of the record toolbar that fills the document from earlier documents of one kind.
struct FonteImportazione {
    int strumento = 0; // identifier on the record toolbar
    QString nome;      // name the click is dispatched on
    QString caption;
    QString tooltip;
    bool secondaBanda = false;   // shown on the second band
    bool soloInModifica = false; // enabled with edit mode, disabled back in browse mode
    int tipoDocumento = 0;       // kind of the source documents
    QString titoloRifiuto;       // message window while no party is chosen
    QString intestazioneRifiuto;
    QString testoRifiuto;
};

// One entry of the kind's own part of the record toolbar, after the record tools 0 to 8, in
// band order. A record tool (such as 6 "Stampa") named here moves to this place on the band.
struct StrumentoDocumento {
    enum class Tipo {
        Strumento,
        Separatore,
        Layout,                   // the combo of the print layouts, with its tool's identifier
        Importazioni,             // the first-band import tools of the profile
        ImportazioniSecondaBanda, // the second-band ones, after a separator
    };
    Tipo tipo = Tipo::Strumento;
    int id = 0;
    QString nome;
    QString caption;
    QString tooltip;

    static StrumentoDocumento separatore() { return {Tipo::Separatore, 0, {}, {}, {}}; }
    static StrumentoDocumento importazioni(bool secondaBanda = false) {
        return {secondaBanda ? Tipo::ImportazioniSecondaBanda : Tipo::Importazioni, 0, {}, {}, {}};
    }
    // A record tool moved to this place (given with a name, it takes the entry's caption and tip).
    static StrumentoDocumento record(int id) { return {Tipo::Strumento, id, {}, {}, {}}; }
};

// A report the toolbar prints on the document shown, always the same file: no default kept.
struct ReportFisso {
    QString strumento; // name of the tool
    QString file;      // in the kind's layout folder
    QString caption;
};

// A notice shown at "Modifica" while a later document imported rows of this one.
struct AvvisoDocumento {
    QString titolo;
    QString intestazione;
    QString testo;
};

// The party look-up of the head (customers, or suppliers).
struct RicercaParte {
    QString caption;
    QString sql;
    QString colonne;
    QString colonna; // the column copied into the party key box
};

// Everything that sets one document kind apart in the shared editor: names, titles, numbering,
// print layouts, import sources, postings, guards and its control names. The editor names no
// kind; each kind's window gives its profile.
struct ProfiloDocumento {
    QString nomeFinestra;   // object name: title of the cancel and close questions
    QString caption;        // window caption
    QString titoloMessaggi; // title of the validation list, refusals and the delete question
    // The titles follow the window's caption, as whoever opens the window sets it: the
    // validation list, refusals, notices and every question (titoloMessaggi unused).
    bool titoliDallaCaption = false;
    // The close question keeps the window's name as title, also where the titles follow the caption.
    bool chiusuraColNome = false;
    // The window's name in its error reports (the text after "of Form"; empty: nomeFinestra).
    QString nomeErrori;
    // "Duplica" passes the agent's commission boxes through the percentage format again
    // (otherwise they keep the text the duplicated document shows).
    bool riformattaProvvigioniDuplicando = true;
    RegoleRegistrazione regole; // kind, numbering series, stock and journal reasons, instalments

    // Print: the default-layout column of Report_Default, the layout folder under Rpt/Fincati
    // and the viewer's caption.
    QString colonnaLayout;
    QString cartellaLayout;
    // The kind's own layout of the folder, offered first while the column remembers none (the
    // folder also holds other prints, such as a detail layout, which must not come first).
    QString layoutProprio;
    QString captionStampa;
    // How the document reaches the layout: a selection formula with %1 for the key (e.g.
    // "{VEN_Head.IDDoc}=%1"), or, when empty, the list Report_IdFatture.
    QString formulaStampa;
    // With a formula, the list Report_IdFatture is filled as well (layouts may read either).
    bool elencoConFormula = false;
    QList<ReportFisso> reportFissi;

    // The toolbar's own tools (see StrumentoDocumento).
    QList<StrumentoDocumento> strumenti;

    // Account of a new item row (and of every row but text rows at each layout pass).
    QString contoRighe;
    // Kind of the price lists the head offers (1 sales, 2 purchase).
    int tipoListino = 1;
    // How the rows grid behaves where the kinds differ (defaults: the invoices').
    RegoleRighe righe;

    // The panes of the status band ActiveBar23, showing their captions (the lock states cannot
    // be read portably).
    QStringList pannelliStato = {QStringLiteral("Stato"), QStringLiteral("INS"), QStringLiteral("CAPS"),
                                 QStringLiteral("NUM"), QStringLiteral("SCRL")};

    // The tabs in order (empty: "Dettaglio", "Generale", "Spese/Sconti", "Trasporto",
    // "Indirizzi").
    QList<SchedaProfilo> schede;

    // Condition of the carrier look-up over TAB_Anagrafiche (a fixed fragment, never input).
    QString filtroVettori = QStringLiteral("Vettore = 1");
    // The price list sits in the "Parametri" group of "Generale" (otherwise in the head).
    bool listinoInParametri = false;
    // The head as the orders lay it out: each label above its box, the date and the number side
    // by side over the payment terms, the closed and highlighted flags in a column of their own.
    bool testaOrdine = false;
    // The party's key box (role CodiceCliente) is out of sight: only its name and address show.
    bool codiceParteNascosto = false;
    // The payment-terms look-up rewrites the collection costs with the terms' own.
    bool pagamentoSpeseIncasso = true;
    // The party look-up is refused while rows carried from earlier documents stand in the grid.
    bool parteBloccataDaImportate = true;
    // "Nuovo" writes a formatted zero into the empty expense, discount and advance boxes
    // (otherwise they stay empty).
    bool nuovoImportiAZero = true;

    RicercaParte ricercaParte;
    QString tabellaParte;        // role table of the party: its default terms, list and agent
    QString finestraParte;       // the party's card, opened by F4 in the party's name
    QString titoloParteMancante; // the party's reason in the validation list
    // Takes the party of another kind (look-up, role table, card, validation reason).
    void parteDi(const ProfiloDocumento& altro) {
        ricercaParte = altro.ricercaParte;
        tabellaParte = altro.tabellaParte;
        finestraParte = altro.finestraParte;
        titoloParteMancante = altro.titoloParteMancante;
    }
    QString finestraScadenzario; // window of the party's instalments ("" none)

    QList<FonteImportazione> importazioni;

    // What a package, weight or volume box shows at once when its text is not a number.
    QString colliNonNumerici;
    // The grid's weight column follows the company switch ControlliFattoConv (else always
    // hidden).
    bool pesoEColliDaParametri = false;
    // The package count follows the rows' quantities when NrColliAutomatico is set (else the
    // packages are always typed).
    bool colliAutomatici = false;
    // A stored NULL amount to pay loads as an empty box (otherwise as a zero amount).
    bool daPagareNulloVuoto = false;
    // Stored NULL totals (taxable, VAT, document) load as empty boxes (otherwise as zero amounts).
    bool totaliNulliVuoti = false;
    // Stored NULL stamp, collection and shipping costs and advance load as empty boxes (otherwise
    // as zero amounts); an empty shipping-costs box then stores NULL (by the footer rule) and an
    // empty advance box leaves the stored advance as it is.
    bool speseNulleVuote = false;
    // The rows carry a weight column ("Peso", PesoNetto).
    bool righeConPeso = true;
    // The payment-terms look-up is a hidden stored value: loaded, filled from the party and
    // written back, never shown; its button is never enabled and no reason asks for it.
    bool pagamentoNascosto = false;
    // The party's defaults fill only the boxes that are empty (otherwise they replace them).
    bool predefinitiSoloVuoti = false;
    // The validation's reason for an empty number box, right after the party's (empty: none).
    QString motivoNumeroMancante;
    // The most characters the number box takes (0: no limit).
    int lunghezzaNumero = 0;
    // The kind stores its VAT total negative (credit notes): the VAT box shows it with its sign
    // changed, and a NULL as an empty box.
    bool ivaNegativa = false;
    // The rows' long texts (F12): copied at "Modifica", put back at "Annulla" and when an edit
    // is abandoned by closing the window. Without them the window neither edits nor copies any.
    bool noteRighe = true;
    // Notice at "Modifica" while a later document holds rows of this one (empty title: none).
    AvvisoDocumento avvisoImportato;
    // Question asked before the closed flag is ticked (role Chiuso), titled as the cancel
    // question (empty: the flag ticks without a question).
    QString domandaChiusura;
    // Days after today a new or duplicated document's validity ends (role DataFineVal).
    int giorniValidita = 0;
    // The toolbar's "Nuovo" and "Modifica" disable "Duplica" (the main window's "Nuovo" and
    // "Duplica" itself leave it as it is); "Salva" and "Annulla" enable it again.
    bool duplicaSpentaInModifica = false;

    // Delete guards: the amounts collected on the document's instalments (regole's party kind)
    // block the delete, the payment-terms look-up and ask before "Modifica"; a later document
    // that imported rows of this one blocks the delete.
    bool guardiaRateIncassate = false;
    // Instalment side the guards read (1 customer, 2 supplier); 0: the side the kind's save
    // writes (regole.tipoAnagraficaScadenze).
    int latoRate = 0;
    QString intestazioneRateChiuse; // delete refusal while instalments are collected
    QString testoRateChiuse;
    // Delete refusal while a later document links it: its own title (empty: titoloMessaggi),
    // heading and text.
    QString titoloCollegato;
    QString intestazioneCollegato;
    QString testoCollegato;

    // The controls, by role. A role the kind has is loaded and saved; one it has not is neither
    // shown nor written, so its column keeps what is stored.
    QHash<CampoDocumento, ControlloDocumento> controlli;

    bool ha(CampoDocumento c) const { return controlli.contains(c); }
    QString nome(CampoDocumento c) const { return controlli.value(c).nome; }

    // The layout folder below the program folder ("\\Rpt\\Fincati\\<folder>\\"), and a layout
    // file in it, as the report viewer takes them.
    QString percorsoLayout(const QString& file = {}) const;
};
