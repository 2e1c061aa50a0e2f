#include "NoteCreditoRicevute.h"

#include "FattureRicevute/FattureRicevute.h"
#include "NoteCredito/NoteCredito.h"

using C = CampoDocumento;

NoteCreditoRicevute::NoteCreditoRicevute(QN7Form& form, QWidget* parent)
    : EditorDocumento(form, profilo(), parent) {}

ProfiloDocumento NoteCreditoRicevute::profilo() {
    // The received invoice's purchase family, supplier, typed number and warehouse, with the
    // credit note's own rules.
    ProfiloDocumento p = FattureRicevute::profilo();
    p.nomeFinestra = QStringLiteral("NoteCreditoRicevute");
    p.caption = QStringLiteral("Note Credito da Fornitore");
    p.titoloMessaggi = p.caption;
    p.nomeErrori = p.nomeFinestra;
    // The cancel and close questions name the window, as the issued note's do; the rest use the caption.
    p.titoliDallaCaption = false;

    p.regole.tipoDocumento = 25;
    p.regole.piede.remove(QStringLiteral("SpeseSped"));
    p.regole.causaleMagazzino = QStringLiteral("NCR");
    p.regole.causalePrimaNota = QStringLiteral("NR");
    // Goods given back neither record the supplier's cost nor skip rows of received delivery notes.
    p.regole.costiArticoli = false;
    p.regole.tipoDocumentoGiaMovimentato = 0;
    // The footer's VAT slots: codes only.
    p.regole.slotIvaSoloCodici = true;

    // One fixed layout, selected by the document's key.
    p.cartellaLayout = QStringLiteral("NoteCreditoRicevute");
    p.captionStampa = QStringLiteral("Stampa Note Credito da Fornitore");
    p.formulaStampa = QStringLiteral("{ACQ_Head.IDDoc}=%1");
    p.reportFissi = {{QStringLiteral("Stampa"), QStringLiteral("NotaCredRic.rpt"), p.captionStampa}};
    // Not the received invoice's toolbar or imports: a credit note's own.
    p.finestraScadenzario.clear();
    p.importazioni = {NoteCredito::fonteFattura(9, QStringLiteral("Importa"), QStringLiteral("Importa Fattura"),
                                                false, 13, QStringLiteral("Importazione Fattura"),
                                                QStringLiteral("fornitore"))};
    using S = StrumentoDocumento;
    p.strumenti = {S::separatore(),
                   S::importazioni(),
                   S::separatore(),
                   S::record(6),
                   {S::Tipo::Strumento, 22, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")}};
    p.intestazioneCollegato.clear();
    p.testoCollegato.clear();
    // The supplier look-up itself checks no rows: the import disables its button.
    p.parteBloccataDaImportate = false;
    p.motivoNumeroMancante = QStringLiteral("Necessario il Numero Documento");
    p.schede = {{SchedaDocumento::Dettaglio, QStringLiteral("Dettaglio")},
                {SchedaDocumento::Generale, QStringLiteral("Generale")},
                {SchedaDocumento::Spese, QStringLiteral("Spese")},
                {SchedaDocumento::Trasporto, QStringLiteral("Trasporto")}};

    // The item's sale price, the typed quantity checked against every warehouse (typed rows
    // only); an unknown code leaves the row as it was; the lot cell lists the lots' stock, as the
    // issued note's does, and there is no account look-up of the invoice.
    p.righe.prezzoVenditaAcquisti = true;
    p.righe.giacenza = RegoleRighe::Giacenza::TuttiIDepositi;
    p.righe.giacenzaInUnitaBase = false;
    p.righe.giacenzaAncheImportate = false;
    p.righe.articoloIgnotoFerma = true;
    p.righe.offriNuovoArticolo = false;
    p.righe.pulsanteConto = false;
    p.righe.lottiDaAnagrafica = false;

    for (C c : {C::IdDocumento})
        p.controlli.remove(c);
    NoteCredito::regoleNotaCredito(p);
    return p;
}
