#include "DDTRicevuti.h"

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
