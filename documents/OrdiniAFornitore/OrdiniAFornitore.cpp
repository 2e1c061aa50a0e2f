#include "OrdiniAFornitore.h"

#include "DDTEmessiAFornitore/DDTEmessiAFornitore.h"
#include "OrdiniDaCliente/OrdiniDaCliente.h"

using C = CampoDocumento;

OrdiniAFornitore::OrdiniAFornitore(QN7Form& form, QWidget* parent)
    : EditorDocumento(form, profilo(), parent) {}

ProfiloDocumento OrdiniAFornitore::profilo() {
    // The customer order's profile (closing, row locks, amounts on quantity and net price,
    // unknown codes leaving the row, printing by the formula on the key) on the purchase tables,
    // with the supplier as party.
    ProfiloDocumento p = OrdiniDaCliente::profilo();
    p.nomeFinestra = QStringLiteral("OrdiniAFornitore");
    p.caption = QStringLiteral("Ordini a Fornitore");
    p.titoloMessaggi = QStringLiteral("Ordini a Fornitore");
    p.nomeErrori = QStringLiteral("OrdiniaFornitore");

    p.regole.tipoDocumento = 11;
    p.regole.famiglia = FamigliaDocumento::Acquisti;
    p.regole.serieNumerazione = QStringLiteral("11_OrdiniAFornitore");
    p.regole.tipoCliFor = 2;
    // The purchase footer: expenses, packages, weights, volume and carrier NULL when empty; the
    // transport date and time are the receipt's columns.
    using R = RegolaPiede;
    p.regole.piede = {
        {QStringLiteral("aspetto"), R::Sempre},          {QStringLiteral("CodPorto"), R::Sempre},
        {QStringLiteral("CausaleTrasporto"), R::Sempre}, {QStringLiteral("OraRic"), R::Sempre},
        {QStringLiteral("CodTrasporto"), R::Sempre},     {QStringLiteral("DataRic"), R::NullSeVuota},
        {QStringLiteral("IDVettore1"), R::NullSeVuota},
    };
    for (const char* c :
         {"SpeseBolli", "SpeseIncasso", "TotNumColli", "TotPesoNetto", "TotPesoLordo", "TotCubaggio"})
        p.regole.piede.insert(QString::fromLatin1(c), R::NullSeVuota);

    p.colonnaLayout = QStringLiteral("11_OrdiniAFornitore");
    p.cartellaLayout = QStringLiteral("OrdiniAFornitore");
    p.layoutProprio = QStringLiteral("Ordine.rpt");
    p.captionStampa = QStringLiteral("Stampa OrdiniAFornitore");
    p.formulaStampa = QStringLiteral("{ACQ_Head.IDDoc}=%1");
    p.reportFissi.clear();
    p.importazioni.clear();
    using S = StrumentoDocumento;
    p.strumenti = {
        S::separatore(),
        S::record(6),
        {S::Tipo::Layout, 23, QStringLiteral("Tool23"), QStringLiteral("Fincati"),
         QStringLiteral("Fincati disponibili")},
        S::separatore(),
        {S::Tipo::Strumento, 22, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help")},
    };
    p.schede = {{SchedaDocumento::Dettaglio, QStringLiteral("Dettaglio")},
                {SchedaDocumento::Generale, QStringLiteral("Generale")},
                {SchedaDocumento::Spese, QStringLiteral("Spese")},
                {SchedaDocumento::Trasporto, QStringLiteral("Trasporto")}};

    // Purchase rows: the suppliers' account, purchase lists, no weight, lot, stock check or
    // long texts; Enter on an unknown code offers to create the item.
    p.contoRighe = QStringLiteral("2.001");
    p.tipoListino = 2;
    p.righeConPeso = false;
    p.noteRighe = false;
    p.righe.giacenza = RegoleRighe::Giacenza::Nessuna;
    p.righe.lottoAncheImportate = false;
    p.righe.lottoNascosto = true;
    p.righe.offriNuovoArticolo = true;
    p.righe.rigaRipresaSeconda = QStringLiteral(
        "E' necessario eliminare il DDT relativo per effettuare l'operazione di modifica o eliminazione.");

    // The supplier as the supplier delivery note has it; the order never refuses its look-up,
    // and the payment terms leave the collection costs alone.
    p.parteDi(DDTEmessiAFornitore::profilo());
    p.parteBloccataDaImportate = false;
    p.pagamentoSpeseIncasso = false;
    p.speseNulleVuote = true;
    p.nuovoImportiAZero = false;
    p.colliNonNumerici.clear();
    p.daPagareNulloVuoto = false;

    p.avvisoImportato.titolo = QStringLiteral("OrdiniAFornitore");
    p.intestazioneCollegato = QStringLiteral("Non è possibile eliminare l'Ordine da fornitore:");
    p.testoCollegato = QStringLiteral("Esiste un documento collegato a quello corrente");

    // The customer order's controls without highlighting, notes key, amount to pay, advance,
    // agent and shipping address.
    for (C c : {C::InEvidenza,
                C::IdNoteArticoli,
                C::TotDaPagare,
                C::Acconto,
                C::GruppoAgente,
                C::Agente,
                C::PulsanteAgente,
                C::CodiceAgente,
                C::Perc1,
                C::Perc2,
                C::GruppoSconto,
                C::PercSconto,
                C::ImportoSconto,
                C::IndirizzoMerce,
                C::PulsanteIndirizzo,
                C::DescrizioneIndirizzo,
                C::GruppoSpedizione,
                C::RagSocSped,
                C::IndirizzoSped,
                C::CapSped,
                C::CittaSped,
                C::ProvSped})
        p.controlli.remove(c);
    p.controlli[C::CodiceCliente].etichetta = QStringLiteral("Fornitore");
    p.controlli[C::NomeCliente].etichetta = QStringLiteral("Fornitore");
    return p;
}
