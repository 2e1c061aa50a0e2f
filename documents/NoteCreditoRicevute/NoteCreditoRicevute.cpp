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
    // The cancel and close questions name the window, as the issued note's do (not the caption,
    // as the received invoice's).
    p.titoliDallaCaption = false;

    p.regole.tipoDocumento = 25;
    p.regole.piede.remove(QStringLiteral("SpeseSped"));
    p.regole.causaleMagazzino = QStringLiteral("NCR");
    p.regole.causalePrimaNota = QStringLiteral("NR");
    // Goods given back neither record the supplier's cost nor skip rows of received delivery notes.
    p.regole.costiArticoli = false;
    p.regole.tipoDocumentoGiaMovimentato = 0;

    p.cartellaLayout = QStringLiteral("NoteCreditoRicevute");
    p.captionStampa = QStringLiteral("Stampa Note Credito da Fornitore");
    // Not the received invoice's toolbar, imports or fixed layout: a credit note's own.
    p.reportFissi.clear();
    p.finestraScadenzario.clear();
    using S = StrumentoDocumento;
    p.strumenti = {S::separatore(),
                   {S::Tipo::Strumento, 29, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")}};
    p.intestazioneCollegato.clear();
    p.testoCollegato.clear();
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
