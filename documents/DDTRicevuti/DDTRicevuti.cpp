#include "DDTRicevuti.h"

#include "DDTEmessi/DDTEmessi.h"
#include "FattureRicevute/FattureRicevute.h"

using C = CampoDocumento;

DDTRicevuti::DDTRicevuti(QN7Form& form, QWidget* parent) : EditorDocumento(form, profilo(), parent) {}

ProfiloDocumento DDTRicevuti::profilo() {
    // The received invoice's window with the kind's own values.
    ProfiloDocumento p = FattureRicevute::profilo();
    p.nomeFinestra = QStringLiteral("DDTRicevuti");
    p.caption = QStringLiteral("DDT da Fornitore");
    p.titoloMessaggi = p.caption;
    p.nomeErrori = p.nomeFinestra;
    p.regole.tipoDocumento = 12;
    p.regole.piede.remove(QStringLiteral("SpeseSped"));
    // Every received row loads the stock; no journal entry and no instalments of its own, though
    // "Modifica" still asks about paid supplier instalments of its key.
    p.regole.tipoDocumentoGiaMovimentato = 0;
    p.regole.causalePrimaNota.clear();
    p.regole.contoPrimaNota.clear();
    p.regole.tipoAnagraficaScadenze = 0;
    p.finestraScadenzario.clear();
    p.reportFissi = {
        {QStringLiteral("Stampa"), QStringLiteral("DDTRic.rpt"), QStringLiteral("Stampa DDT da Fornitore")}};
    p.importazioni = {FattureRicevute::fonteImportazione(9, QStringLiteral("ImportaOrdine"),
                                                         QStringLiteral("Importa Ordine"), false, 11)};
    using S = StrumentoDocumento;
    p.strumenti = {
        S::separatore(),
        S::importazioni(),
        S::separatore(),
        {S::Tipo::Strumento, 6, QStringLiteral("Stampa"), QStringLiteral("Stampa"), {}},
        {S::Tipo::Strumento, 10, QStringLiteral("Eti"), QStringLiteral("Stampa etichette"),
         QStringLiteral("Stampa etichette")},
        S::separatore(),
        {S::Tipo::Strumento, 24, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")}};
    p.avvisoImportato = {
        QStringLiteral("DDT da Fornitore"), QStringLiteral("D.d.t. importato in fattura:"),
        QStringLiteral("Non sarà possibile modificare o eliminare le righe i cui articoli sono "
                       "stati già importati in una fattura.\r\nE' necessario eliminare la "
                       "fattuta relativa per effettuare l'operazione di modifica o eliminazione.")};
    p.domandaChiusura = DDTEmessi::profilo().domandaChiusura;
    p.cartellaLayout = QStringLiteral("DDTRicevuti");
    p.captionStampa = QStringLiteral("Stampa DDT da Fornitore");
    p.titoloCollegato = QStringLiteral("DDT Ricevuti");
    p.intestazioneCollegato = QStringLiteral("Non è possibile eliminare il DDT:");
    p.testoCollegato = QStringLiteral("Esiste una Fattura collegata al documento corrente");

    // Rows a received invoice took refuse every edit and their removal; rows carried from an
    // order keep their lot editable.
    p.righe.bloccoRigheRiprese = true;
    p.righe.rigaRipresaSeconda = QStringLiteral("E' necessario eliminare la fattura relativa per effettuare "
                                                "l'operazione di modifica o eliminazione.");
    p.righe.lottoImportateModificabile = true;

    // No payment boxes or shipping costs; the closed flag instead.
    for (C c : {C::TotDaPagare, C::Acconto, C::SpeseSped})
        p.controlli.remove(c);
    p.controlli.insert(C::Chiuso, {QStringLiteral("Check2"), QStringLiteral("Chiudi DDT")});
    return p;
}
