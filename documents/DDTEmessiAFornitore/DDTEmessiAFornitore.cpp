#include "DDTEmessiAFornitore.h"

#include "DDTEmessi/DDTEmessi.h"

using C = CampoDocumento;

DDTEmessiAFornitore::DDTEmessiAFornitore(QN7Form& form, QWidget* parent)
    : EditorDocumento(form, profilo(), parent) {}

ProfiloDocumento DDTEmessiAFornitore::profilo() {
    // The customer delivery note's layouts, texts and guards, with the supplier as party.
    ProfiloDocumento p = DDTEmessi::profilo();
    p.nomeFinestra = QStringLiteral("DDTEmessiAFornitore");
    p.caption = QStringLiteral("DDT a Fornitore");
    p.titoloMessaggi = p.caption;
    p.avvisoImportato.titolo = p.caption;

    // Always out of the warehouse: no transfer.
    p.regole.tipoDocumento = 13;
    p.regole.serieNumerazione = QStringLiteral("13_DDTAFornitore");
    p.regole.causaleUscitaTrasferimento.clear();
    p.regole.causaleEntrataTrasferimento.clear();
    p.regole.tipoCliFor = 2;
    // The rows move as they stand, without unit conversion.
    p.regole.quantitaInUnitaBase = false;
    // The footer: no dispatch columns; expenses, packages, weights and volume only when filled.
    using R = RegolaPiede;
    for (const char* c :
         {"IdVettore3", "NomeCompilatore", "LuogoCompilaz", "LuogoCarico", "PropMerce", "BancaliATerra"})
        p.regole.piede.remove(QString::fromLatin1(c));
    for (const char* c :
         {"SpeseBolli", "SpeseIncasso", "TotNumColli", "TotPesoNetto", "TotPesoLordo", "TotCubaggio"})
        p.regole.piede.insert(QString::fromLatin1(c), R::SeCompilata);

    p.colonnaLayout = QStringLiteral("13_DDTAFornitore");
    p.captionStampa = QStringLiteral("Stampa DDT a Fornitore");

    p.schede = {{SchedaDocumento::Dettaglio, QStringLiteral("Dettaglio")},
                {SchedaDocumento::Generale, QStringLiteral("Generale")},
                {SchedaDocumento::Spese, QStringLiteral("Spese")},
                {SchedaDocumento::Trasporto, QStringLiteral("Trasporto")},
                {SchedaDocumento::Indirizzi, QStringLiteral("Indirizzi")}};
    p.filtroVettori = QStringLiteral("Vettore = 1");
    p.pagamentoSpeseIncasso = false;
    p.speseNulleVuote = true;
    p.righeConPeso = false;
    p.noteRighe = false;
    // The rows: no free goods; amounts on the quantity; the lot checked on every row and the
    // stock on the quantity as typed; an item brings its base unit and its own VAT code.
    p.righe.omaggi = false;
    p.righe.importiAPeso = false;
    p.righe.lottoAncheImportate = true;
    p.righe.giacenzaInUnitaBase = false;
    p.righe.unitaVendita = false;
    // The packages are always typed.
    p.colliAutomatici = false;

    p.ricercaParte = {
        QStringLiteral("Anagrafica Fornitori"),
        QStringLiteral("SELECT RagioneSociale,RagioneSociale2,PartitaIva,CodiceFiscale,Indirizzo,Citta,"
                       "CAP,Provincia,Telefono,IDAnagrafica FROM TAB_Anagrafiche WHERE Fornitore = 1 AND "
                       "FineValidita = 0 ORDER BY RagioneSociale"),
        QStringLiteral("RagioneSociale,RagioneSocialeAgg,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,"
                       "Provincia,Telefono,IDAnagrafica"),
        QStringLiteral("IDAnagrafica")};
    p.tabellaParte = QStringLiteral("TAB_AnagFornitori");
    p.finestraParte = QStringLiteral("AnagraficaFornitori");
    p.titoloParteMancante = QStringLiteral("Necessario il fornitore");

    // No order import and no "Duplica".
    p.importazioni.clear();
    using S = StrumentoDocumento;
    using T = S::Tipo;
    p.strumenti = {
        S::separatore(),
        S::record(6),
        {T::Layout, 25, QStringLiteral("Fincati"), QStringLiteral("Fincati disponibili"), {}},
        S::separatore(),
        {T::Strumento, 24, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")},
    };

    // The customer's controls without suffix, closed flag, destination warehouse and dispatch tab.
    for (C c : {C::Suffisso, C::Chiuso, C::DepositoDest, C::PulsanteDepositoDest, C::DescrizioneDepositoDest,
                C::Caricatore, C::PulsanteCaricatore, C::NomeCaricatore, C::NomeCompilatore, C::LuogoCompilaz,
                C::LuogoCarico, C::PropMerce, C::BancaliATerra})
        p.controlli.remove(c);
    p.controlli[C::CodiceCliente].etichetta = QStringLiteral("Fornitore");
    p.controlli[C::NomeCliente].etichetta = QStringLiteral("Fornitore");
    return p;
}
