/*
 * Runs the program's main window: a navigation tree built from the Albero table, a list area (Fg1)
 * with its toolbar, and the bands for groups, company databases and status. A double-click on a
 * node stores its caption in OpzioneAttiva, and caricaNodo looks that caption up in Liste and
 * Finestre with trova, then either loads a list or opens a window. A list reaches
 * objTab().LoadTable through the members TABSQL, TABColsName and TABParametri; caricaLista sets
 * them, and the filters swap them for a single load and then restore them. The list tools find the
 * row's record window in the Record table by the same caption, so the captions of Albero, Liste,
 * Finestre and Record must agree. Each handler runs its body through ErroreTrappola::esegui under
 * this window's sender.
 */
#include "Principale.h"

#include "ActiveBar.h"
#include "Avvio.h"
#include "Connessioni.h"
#include "DatiGriglia.h"
#include "Dialetto.h"
#include "ElencoPaginato.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "EsportaExcel.h"
#include "FiltroDati.h"
#include "FinestraRecord.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "Modulo.h"
#include "PosizioneFinestra.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "Riservazioni.h"
#include "Transazione.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QSysInfo>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace {

// Object name of the window, and the window part of every error sender built by mittente.
const QString NomeFinestra = QStringLiteral("principale");

// Who reports the main window's errors: its messages carry the program's name as title, as its own
// questions do; the window's name stays in the error text ("of Form principale").
ErroreTrappola::Mittente mittente() {
    // While NomeProdotto is still empty, the window name serves as the message title as well.
    return {NomeProdotto.isEmpty() ? NomeFinestra : NomeProdotto, NomeFinestra};
}

// The window registered by the constructor; because it is a QPointer, istanza() gives null once
// that window is gone.
QPointer<Principale> g_istanza;
// Set by impostaApriCartella; while it is empty, the Documenti node opens its folder through
// QDesktopServices.
std::function<void(const QString&)> g_apriCartella;

// The mouse pointer is the hourglass while it lives.
class Clessidra {
public:
    // Qt keeps override cursors on a stack, so nested instances (a handler calling another that
    // makes its own) each pop only the cursor they pushed.
    Clessidra() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Clessidra() { QApplication::restoreOverrideCursor(); }
    // Not copyable, because a copy would restore the cursor a second time and pop a cursor pushed
    // by someone else.
    Clessidra(const Clessidra&) = delete;
    Clessidra& operator=(const Clessidra&) = delete;
};

// ---- the navigation tree ----

enum class Presenza { Sempre, CreaAutomPC };

// One node of the tree. chiave is the unique key that Nodo finds and the handlers test. padre
// names the chiave of an earlier row, because costruisciAlbero looks the parent up while adding.
// immagine is the index that iconaImmagine turns into an icon.
struct VoceAlbero {
    const char* chiave;
    const char* caption; // nullptr: the accompanying-invoice node, captioned at load
    const char* padre;   // nullptr: top level
    int immagine;
    Presenza presenza;
};

// Rows are added in this order: each group row comes before its items, which are appended to it in
// turn. Groups use image 2, the root 4 and items 3.
const VoceAlbero Albero[] = {
    {"Principale", "Menù principale", nullptr, 4, Presenza::Sempre},
    {"Tab", "Tabelle", nullptr, 2, Presenza::Sempre},
    {"AliIva", "Aliquote IVA", "Tab", 3, Presenza::Sempre},
    {"AnaArt", "Anagrafica articoli", "Tab", 3, Presenza::Sempre},
    {"SpeArt", "Specifiche articolo", "Tab", 3, Presenza::Sempre},
    {"AnaSer", "Anagrafica servizi", "Tab", 3, Presenza::Sempre},
    {"AnaCli", "Anagrafica clienti", "Tab", 3, Presenza::Sempre},
    {"AnaFor", "Anagrafica fornitori", "Tab", 3, Presenza::Sempre},
    {"AnaVet", "Anagrafica vettori", "Tab", 3, Presenza::Sempre},
    {"AnaAge", "Anagrafica agenti", "Tab", 3, Presenza::Sempre},
    {"AnaBan", "Anagrafica banche", "Tab", 3, Presenza::Sempre},
    {"CauTra", "Causali trasporto", "Tab", 3, Presenza::Sempre},
    {"UniMis", "Unità di misura", "Tab", 3, Presenza::Sempre},
    {"Deposi", "Depositi", "Tab", 3, Presenza::Sempre},
    {"ConPag", "Condizioni di pagamento", "Tab", 3, Presenza::Sempre},
    {"PiaCon", "Piano dei conti", "Tab", 3, Presenza::Sempre},
    {"CauCon", "Causali contabili", "Tab", 3, Presenza::Sempre},
    {"Distin", "Distinta base", "Tab", 3, Presenza::Sempre},
    {"Listin", "Listini", "Tab", 3, Presenza::Sempre},
    {"NumDoc", "Numerazione documenti", "Tab", 3, Presenza::Sempre},
    {"ParAzi", "Parametri azienda", "Tab", 3, Presenza::Sempre},
    {"Ope", "Gestione", nullptr, 2, Presenza::Sempre},
    {"Offert", "Offerte", "Ope", 3, Presenza::Sempre},
    {"OrdCli", "Ordini da Cliente", "Ope", 3, Presenza::Sempre},
    {"OrdFor", "Ordini a Fornitore", "Ope", 3, Presenza::Sempre},
    {"DdtEme", "DDT a Cliente", "Ope", 3, Presenza::Sempre},
    {"DdtFor", "DDT a Fornitore", "Ope", 3, Presenza::Sempre},
    {"FatEme", "Fatture a Cliente", "Ope", 3, Presenza::Sempre},
    {"FatAcc", nullptr, "Ope", 3, Presenza::Sempre},
    {"NotCre", "Note Credito a Cliente", "Ope", 3, Presenza::Sempre},
    {"NotRic", "Note Credito da Fornitore", "Ope", 3, Presenza::Sempre},
    {"DdtRic", "DDT da Fornitore", "Ope", 3, Presenza::Sempre},
    {"FatRic", "Fatture da Fornitore", "Ope", 3, Presenza::Sempre},
    {"MovMag", "Movimenti magazzino", "Ope", 3, Presenza::CreaAutomPC},
    {"ScaAtt", "Scadenzario Clienti", "Ope", 3, Presenza::Sempre},
    {"ScaPas", "Scadenzario Fornitori", "Ope", 3, Presenza::Sempre},
    {"PriNot", "Prima nota", "Ope", 3, Presenza::Sempre},
    {"Docume", "Documenti", "Ope", 3, Presenza::Sempre},
    {"Sta", "Stampe", nullptr, 2, Presenza::Sempre},
    {"DisArt", "Disponibilità articoli", "Sta", 3, Presenza::CreaAutomPC},
    {"FatCli", "Fatturato per cliente", "Sta", 3, Presenza::Sempre},
    {"FatFor", "Fatturato per fornitore", "Sta", 3, Presenza::Sempre},
    {"SitOrdCli", "Situazione Ordini da Cliente", "Sta", 3, Presenza::Sempre},
    {"SitOrdFor", "Situazione Ordini a Fornitore", "Sta", 3, Presenza::Sempre},
    {"POrdFo", "Proposta Ord. Fornitore", "Sta", 3, Presenza::Sempre},
    {"SitAge", "Situazione Agenti", "Sta", 3, Presenza::Sempre},
    {"RieIva", "Riepilogo IVA", "Sta", 3, Presenza::Sempre},
    {"DetDdtE", "Dettaglio DDT Emessi", "Sta", 3, Presenza::Sempre},
    {"SchCon", "Scheda contabile", "Sta", 3, Presenza::Sempre},
    {"StaEti", "Stampa etichette", "Sta", 3, Presenza::Sempre},
    {"OpeDif", "Operazioni differite", "Sta", 3, Presenza::Sempre},
};

// Tested on the caption text, not the key; in TreeView1_DblClick these four captions leave
// OpzioneAttiva as it was.
bool nodoRadiceOGruppo(const QString& caption) {
    return caption == QLatin1String("Menù principale") || caption == QLatin1String("Tabelle") ||
           caption == QLatin1String("Gestione") || caption == QLatin1String("Stampe");
}

// ---- the lists of the nodes ----

enum class TipoLista {
    Tabella,      // a query as it is
    DocVendita,   // base + years clause + order of the sales documents
    DocAcquisto,  // base + years clause + order of the purchase documents
    Movimenti,    // base + years clause on the movement date + order
    Scadenzario1, // receivables: opens the schedule window when nothing is open
    Scadenzario2, // payables
    PrimaNota,    // base + years clause on the document date + newest first
};

// One list node. chiudiDocumenti runs ChiudiDocumenti before the read, and colora paints closed
// rows after it. evidenza both hides the IdNoteArticoli column and paints the InEvidenza rows. All
// three default to false for the rows that leave them out.
struct VoceLista {
    const char* caption; // nullptr: the accompanying-invoice node
    TipoLista tipo;
    const char* sql;
    const char* colonne;
    bool chiudiDocumenti = false;
    bool colora = false;
    bool evidenza = false;
};

// Adjacent string literals join at compile time; this one ends in a space so that the FROM after
// it stays a separate word.
#define QG_ANAG_COLONNE_INDIRIZZO                                                                            \
    "TAB_Anagrafiche.Indirizzo,TAB_Anagrafiche.Citta,TAB_Anagrafiche.Cap,TAB_Anagrafiche.Provincia,"         \
    "TAB_Anagrafiche.Telefono,TAB_Anagrafiche.IdAnagrafica "

// Left joins, so a head without a party or a footer still appears, with NULL in those columns.
#define QG_VEN_DA                                                                                            \
    "FROM VEN_Head LEFT OUTER JOIN TAB_Anagrafiche ON VEN_Head.IdAnagrafica = TAB_Anagrafiche.IdAnagrafica " \
    "LEFT OUTER JOIN VEN_Footer ON VEN_Head.IDDOC=VEN_Footer.IDDOC "
#define QG_ACQ_DA                                                                                            \
    "FROM ACQ_Head LEFT OUTER JOIN TAB_Anagrafiche ON ACQ_Head.IdAnagrafica = TAB_Anagrafiche.IdAnagrafica " \
    "LEFT OUTER JOIN ACQ_Footer ON ACQ_Head.IDDOC=ACQ_Footer.IDDOC "
// Ends with a comma, because every list entry continues the column list right after it.
#define QG_VEN_CAMPI "SELECT TAB_Anagrafiche.RagioneSociale,VEN_Head.DataDocumento,VEN_Head.NumeroDocumento,"
#define QG_ACQ_CAMPI "SELECT TAB_Anagrafiche.RagioneSociale,ACQ_Head.DataDocumento,ACQ_Head.NumeroDocumento,"
// Each schedule entry adds its own WHERE right after this text and then QG_SCADENZE_ORDINE, whose
// leading AND needs that WHERE.
#define QG_SCADENZE                                                                                          \
    "SELECT TAB_Anagrafiche.RagioneSociale,Scadenze.DataScadenza,Scadenze.NrRata,Scadenze.ImportoDare,"      \
    "Scadenze.ImportoAvere,TAB_TipologiePagamento.Descrizione,Scadenze.DataDoc,Scadenze.NumeroDocumento,"    \
    "Scadenze.Partita,Scadenze.Annotazioni,Scadenze.IDAnagrafica FROM Scadenze "                             \
    "LEFT OUTER JOIN TAB_Anagrafiche ON Scadenze.IdAnagrafica = TAB_Anagrafiche.IdAnagrafica "               \
    "LEFT OUTER JOIN TAB_TipologiePagamento "                                                                \
    "ON Scadenze.IDTipologiaPagamento = TAB_TipologiePagamento.IDTipologiaPagamento "
// Keeps only instalments whose debit and credit amounts differ, listed by due date, then by
// document date and number.
#define QG_SCADENZE_ORDINE                                                                                   \
    " AND Scadenze.ImportoDare <> Scadenze.ImportoAvere "                                                    \
    "ORDER BY Scadenze.DataScadenza ASC, Scadenze.DataDoc ASC, Scadenze.NumeroDocumento ASC"

// Column captions that travel with the query, one per selected field in the same order: the client
// query selects 11 fields and this list holds 11 names.
const char* const ColonneParti = "RagioneSociale,RagioneSocialeAgg,PartitaIva,CodiceFiscale,CodConto,"
                                 "Indirizzo,Città,CAP,Provincia,Telefono,"
                                 "IdAnagrafica";
// Has no Chiuso column, so only entries whose colora stays false use it; dipingiRighe raises an
// error when ColIndex finds no Chiuso.
const char* const ColonneDoc = "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,IDDoc,Commento";
// dipingiRighe finds the closed flag through ColIndex under the caption Chiuso, so that caption
// must keep this spelling.
const char* const ColonneDocChiuso =
    "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,Chiuso,IDDoc,Commento";
const char* const ColonneScadenze =
    "RagioneSociale,DataScadenza,Rata,ImportoDare,ImportoAvere,Pagamento,DataDocumento,NumeroDocumento,Conto,"
    "Annotazioni,IDAnag";

// trova matches a node's caption against the first field, so each caption here must equal the one
// in Albero character for character. Document, movement and journal queries end inside their WHERE
// with a trailing space, because caricaNodo appends the years clause and an ORDER BY to them.
// Table queries carry their own ORDER BY and are used as they are.
const VoceLista Liste[] = {
    // Tables.
    {"Aliquote IVA", TipoLista::Tabella,
     "SELECT CodIVA,Descrizione,PercIVA FROM TAB_IVA WHERE CodIVA <> '@#[]' ORDER BY CodIVA",
     "Codice,Descrizione,%AliquotaIVA"},
    {"Anagrafica articoli", TipoLista::Tabella,
     "SELECT CodArt, Descrizione, CodUnMisBase,CodIVA,Lotto,TipoArticoloProduzione,NoMovMag,CodCategoria "
     "FROM MAG_AnagArticoli WHERE TipoArticolo=1 ORDER BY CodArt",
     "Codice,Descrizione,UnMis,CodIVA,Lotti,MateriaPrima,NoMovMag,CodCatMerceologica"},
    {"Anagrafica servizi", TipoLista::Tabella,
     "SELECT CodArt, Descrizione, CodUnMisBase,CodIVA,Lotto,NoMovMag,CodCategoria "
     "FROM MAG_AnagArticoli WHERE TipoArticolo=2 ORDER BY CodArt",
     "Codice,Descrizione,UnMis,CodIVA,Lotti,NoMovMag,CodCatMerceologica"},
    {"Anagrafica clienti", TipoLista::Tabella,
     "SELECT TAB_Anagrafiche.RagioneSociale,TAB_Anagrafiche.RagioneSociale2,TAB_Anagrafiche.PartitaIva,"
     "TAB_Anagrafiche.CodiceFiscale,TAB_AnagClienti.CodConto," QG_ANAG_COLONNE_INDIRIZZO
     "FROM TAB_Anagrafiche INNER JOIN TAB_AnagClienti "
     "ON (TAB_Anagrafiche.IdAnagrafica = TAB_AnagClienti.IdAnagrafica) WHERE Cliente = 1 ORDER BY "
     "RagioneSociale",
     ColonneParti},
    {"Anagrafica fornitori", TipoLista::Tabella,
     "SELECT TAB_Anagrafiche.RagioneSociale,TAB_Anagrafiche.RagioneSociale2,TAB_Anagrafiche.PartitaIva,"
     "TAB_Anagrafiche.CodiceFiscale,TAB_AnagFornitori.CodConto," QG_ANAG_COLONNE_INDIRIZZO
     "FROM TAB_Anagrafiche INNER JOIN TAB_AnagFornitori "
     "ON (TAB_Anagrafiche.IdAnagrafica = TAB_AnagFornitori.IdAnagrafica) WHERE Fornitore = 1 "
     "ORDER BY RagioneSociale",
     ColonneParti},
    {"Anagrafica vettori", TipoLista::Tabella,
     "SELECT TAB_Anagrafiche.RagioneSociale,TAB_Anagrafiche.PartitaIva,TAB_Anagrafiche.CodiceFiscale," //
     QG_ANAG_COLONNE_INDIRIZZO "FROM TAB_Anagrafiche WHERE Vettore = 1 ORDER BY RagioneSociale",
     "RagioneSociale,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,Provincia,Telefono,IdAnagrafica"},
    {"Anagrafica agenti", TipoLista::Tabella,
     "SELECT TAB_Anagrafiche.RagioneSociale,TAB_AnagAgenti.Descrizione,TAB_AnagAgenti.SubAgente,"
     "TAB_AnagAgenti.Perc1,TAB_AnagAgenti.Perc2," QG_ANAG_COLONNE_INDIRIZZO
     "FROM TAB_Anagrafiche INNER JOIN TAB_AnagAgenti "
     "ON (TAB_Anagrafiche.IDanagrafica=TAB_AnagAgenti.IDAnagrafica) WHERE Agente=1 "
     "ORDER BY TAB_Anagrafiche.Ragionesociale",
     "CodAgente,Descrizione,SubAgente,Perc1,Perc2,Indirizzo,Città,CAP,Provincia,Telefono,IdAnagrafica"},
    {"Anagrafica banche", TipoLista::Tabella,
     "SELECT IDAbiCab,Descrizione,Citta,Indirizzo,CodAbi,CodCab FROM TAB_AbiCab WHERE Descrizione <> "
     "'@#[]*§' "
     "ORDER BY IDAbiCab",
     "IDAbiCab,Descrizione,Citta,Indirizzo,CodAbi,CodCab"},
    {"Causali trasporto", TipoLista::Tabella,
     "SELECT CodCauTrasporto,Descrizione FROM TAB_CausaliTrasporto WHERE CodCauTrasporto <> '@#[]' "
     "ORDER BY CodCauTrasporto",
     "Codice,Descrizione"},
    {"Unità di misura", TipoLista::Tabella,
     "SELECT CodUnMis,Descrizione FROM MAG_UnitaMisura WHERE CodUnMis <> '@#[]' ORDER BY CodUnMis",
     "Codice,Descrizione"},
    {"Depositi", TipoLista::Tabella,
     "SELECT CodDep,Descrizione,Predefinito FROM MAG_Depositi WHERE CodDep <> '@#[]' ORDER BY CodDep",
     "Codice,Descrizione,Predefinito"},
    {"Condizioni di pagamento", TipoLista::Tabella,
     "SELECT CodPagamento,Descrizione,NrRate,SpeseIncasso,TipoGestioneIva FROM TAB_CondizioniPagamentoHead "
     "WHERE CodPagamento <> '@#[]' ORDER BY CodPagamento",
     "CodPagamento,Descrizione,NumeroRate,SpeseIncasso,TipoGestioneIVA"},
    {"Piano dei conti", TipoLista::Tabella,
     "SELECT CodConto,Descrizione,TipoConto FROM TAB_PianoDeiConti WHERE CodConto <> '@#[]' ORDER BY 1",
     "CodConto,Descrizione,Livello"},
    {"Causali contabili", TipoLista::Tabella,
     "SELECT CodCausale,Descrizione FROM SCAD_CausaliContabili WHERE CodCausale <> '@#[]' ORDER BY "
     "CodCausale",
     "CodCausale,Descrizione"},
    {"Distinta base", TipoLista::Tabella,
     "SELECT CodDistinta,Descrizione,TotaleDistinta,Annotazioni FROM Distinta_Head "
     "WHERE Descrizione <> '@#[]*§' ORDER BY CodDistinta",
     "CodDistinta,Descrizione,TotaleDistinta,Annotazioni"},
    {"Listini", TipoLista::Tabella,
     "SELECT CodListino,Descrizione,TipoListino,UltVariazione,ConIVA,ListinoBloccato FROM TAB_Listini "
     "WHERE CodListino <> '' ORDER BY CodListino,TipoListino",
     "Codice,Descrizione,TipoListino,UltVariazione,ListinoIvato,ListinoBloccato"},
    {"Numerazione documenti", TipoLista::Tabella,
     "SELECT Anno,\"1_Offerte\",\"2_OrdiniDaCliente\",\"3_DDTEmessi\",\"4_FattureEmesse\","
     "\"22_FattureAccompagnatorie\",\"5_NoteCredito\",\"11_OrdiniAFornitore\",\"13_DDTAFornitore\","
     "MovMagCar,MovMagScar,MovMagScon,Protocollo FROM TAB_Numerazioni ORDER BY Anno DESC",
     "Anno,Offerte,OrdiniDaCliente,DDTEmessi,FattureEmesse,FattureAccompagnatorie,NoteCredito,"
     "OrdiniAFornitore,"
     "DDTAFornitore,MovMagCar,MovMagScar,MovMagScon,Protocollo"},
    {"Parametri azienda", TipoLista::Tabella,
     "SELECT TAB_ParametriAzienda.RagioneSociale,TAB_ParametriAzienda.PartitaIva,"
     "TAB_ParametriAzienda.CodiceFiscale,TAB_ParametriAzienda.Indirizzo,TAB_ParametriAzienda.Citta,"
     "TAB_ParametriAzienda.Cap,TAB_ParametriAzienda.Provincia,TAB_ParametriAzienda.Telefono "
     "FROM TAB_ParametriAzienda WHERE TAB_ParametriAzienda.RagioneSociale <> '@#[]' "
     "ORDER BY TAB_ParametriAzienda.RagioneSociale",
     "RagioneSociale,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,Provincia,Telefono"},
    // Documents.
    {"Offerte", TipoLista::DocVendita,
     QG_VEN_CAMPI "VEN_Head.TipoDocumento,VEN_Head.Chiuso,VEN_Head.IdDoc,VEN_Head.Commento " QG_VEN_DA
                  "WHERE ((VEN_Head.TipoDocumento = 1)) ",
     ColonneDocChiuso, true, true, false},
    {"Ordini da Cliente", TipoLista::DocVendita,
     QG_VEN_CAMPI "VEN_Head.TipoDocumento,VEN_Head.Chiuso,VEN_Head.InEvidenza,VEN_Head.IdDoc,"
                  "VEN_Head.IdNoteArticoli,VEN_Head.Commento " QG_VEN_DA
                  "WHERE ((VEN_Head.TipoDocumento = 2)) ",
     "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,Chiuso,InEvidenza,IDDoc,IdNoteArticoli,Commento",
     true, true, true},
    {"Ordini a Fornitore", TipoLista::DocAcquisto,
     QG_ACQ_CAMPI "ACQ_Head.TipoDocumento,ACQ_Head.Chiuso,ACQ_Head.IdDoc,ACQ_Head.Commento " QG_ACQ_DA
                  "WHERE ((ACQ_Head.TipoDocumento = 11)) ",
     ColonneDocChiuso, true, true, false},
    {"DDT a Cliente", TipoLista::DocVendita,
     QG_VEN_CAMPI
     "VEN_Head.Suffisso,VEN_Head.TipoDocumento,VEN_Head.Chiuso,VEN_Head.IdDoc,VEN_Head.Commento " //
     QG_VEN_DA "WHERE ((VEN_Head.TipoDocumento = 3)) ",
     "RagioneSociale,DataDocumento,NumeroDocumento,Suffisso,TipoDoc,Chiuso,IDDoc,Commento", true, true,
     false},
    {"DDT a Fornitore", TipoLista::DocVendita,
     QG_VEN_CAMPI "VEN_Head.TipoDocumento,VEN_Head.Chiuso,VEN_Head.IdDoc,VEN_Head.Commento " QG_VEN_DA
                  "WHERE ((VEN_Head.TipoDocumento = 13)) ",
     ColonneDocChiuso},
    {"Fatture a Cliente", TipoLista::DocVendita,
     QG_VEN_CAMPI "VEN_Head.TipoDocumento,VEN_Head.IdDoc,VEN_Head.Commento " QG_VEN_DA
                  "WHERE ((VEN_Head.TipoDocumento = 4)) ",
     ColonneDoc},
    {nullptr, TipoLista::DocVendita,
     QG_VEN_CAMPI "VEN_Head.TipoDocumento,VEN_Head.IdDoc,VEN_Head.Commento " QG_VEN_DA
                  "WHERE ((VEN_Head.TipoDocumento = 22)) ",
     ColonneDoc},
    {"Note Credito a Cliente", TipoLista::DocVendita,
     QG_VEN_CAMPI "VEN_Head.TipoDocumento,VEN_Head.IdDoc,VEN_Head.Commento " QG_VEN_DA
                  "WHERE ((VEN_Head.TipoDocumento = 5)) ",
     ColonneDoc},
    {"Note Credito da Fornitore", TipoLista::DocAcquisto,
     QG_ACQ_CAMPI "ACQ_Head.TipoDocumento,ACQ_Head.IdDoc,ACQ_Head.Commento " QG_ACQ_DA
                  "WHERE ((ACQ_Head.TipoDocumento = 25)) ",
     ColonneDoc},
    {"DDT da Fornitore", TipoLista::DocAcquisto,
     QG_ACQ_CAMPI "ACQ_Head.TipoDocumento,ACQ_Head.Chiuso,ACQ_Head.IdDoc,ACQ_Head.Commento " QG_ACQ_DA
                  "WHERE ((ACQ_Head.TipoDocumento = 12)) ",
     ColonneDocChiuso, true, true, false},
    {"Fatture da Fornitore", TipoLista::DocAcquisto,
     QG_ACQ_CAMPI "ACQ_Head.TipoDocumento,ACQ_Head.IdDoc,ACQ_Head.Commento " QG_ACQ_DA
                  "WHERE ((ACQ_Head.TipoDocumento = 13)) ",
     ColonneDoc},
    // Stock movements, schedules.
    {"Movimenti magazzino", TipoLista::Movimenti,
     "SELECT CodCausale,DataDoc ,NumDoc,TAB_Anagrafiche.RagioneSociale,Totale,CodDep,Commento,"
     "MAG_Head.IdAnagrafica,IdMovMag FROM MAG_Head LEFT OUTER JOIN TAB_Anagrafiche "
     "ON (MAG_Head.IdAnagrafica = TAB_Anagrafiche.IdAnagrafica) "
     "WHERE (CodCausale <> 'ACQ' AND CodCausale <> 'VEND' AND CodCausale <> 'NC' AND CodCausale <> 'SMP')  ",
     "Causale,DataDocumento,NumeroDocumento,RagioneSociale,TOTMovimento,Deposito,Commento,IDAnag,IDMovMag"},
    {"Scadenzario Clienti", TipoLista::Scadenzario1,
     QG_SCADENZE "WHERE Scadenze.TipoAnagrafica=1" QG_SCADENZE_ORDINE, ColonneScadenze},
    {"Scadenzario Fornitori", TipoLista::Scadenzario2,
     QG_SCADENZE "WHERE Scadenze.TipoAnagrafica=2" QG_SCADENZE_ORDINE, ColonneScadenze},
    // The manual journal entries: neither the reserved rows (no reason yet) nor the generated ones.
    {"Prima nota", TipoLista::PrimaNota,
     "SELECT CodCausale,DataDocumento,NumeroDocumento,Protocollo,Commento,Riferimento,IDPrimaNota "
     "FROM PrimaNota_Head WHERE CodCausale <> '@#[]' AND CodCausale <> 'FE' AND CodCausale <> 'FA' "
     "AND CodCausale <> 'FR' AND CodCausale <> 'NE' AND CodCausale <> 'NR' ",
     "CodCausale,DataDocumento,NumeroDocumento,Protocollo,Commento,Riferimento,IDPrimaNota"},
};

// ---- the windows the nodes open instead of a list ----

struct VoceFinestra {
    const char* caption;
    // The name asked of RegistroFinestre; one name can serve two captions that differ only in
    // tipo.
    const char* finestra;
    bool chiudiPrima; // an open instance is closed first, so the window starts afresh
    const char* tipo; // its public text "Tipo", or nullptr
};

// Both FatturatoCliente rows and both SituazioneOrdini rows close an open instance first, so a
// window running under one caption is not reused when Tipo is set for the other.
const VoceFinestra Finestre[] = {
    {"Specifiche articolo", "SpecificheArticolo", false, nullptr},
    {"Disponibilità articoli", "DispArticoli", false, nullptr},
    {"Fatturato per cliente", "FatturatoCliente", true, "Cliente"},
    {"Fatturato per fornitore", "FatturatoCliente", true, "Fornitore"},
    {"Situazione Ordini da Cliente", "SituazioneOrdini", true, "da Cliente"},
    {"Situazione Ordini a Fornitore", "SituazioneOrdini", true, "a Fornitore"},
    {"Proposta Ord. Fornitore", "StatoOrdinativi", true, nullptr},
    {"Situazione Agenti", "SituazioneAgenti", true, nullptr},
    {"Riepilogo IVA", "RiepilogoIva", false, nullptr},
    {"Dettaglio DDT Emessi", "DettaglioDDT", true, nullptr},
    {"Scheda contabile", "SituazioneConti", true, nullptr},
    {"Stampa etichette", "StampaEtichette", false, nullptr},
    {"Operazioni differite", "OperazioniDifferite", false, nullptr},
};

// ---- the record windows of the list rows ----

enum class Nuovo { Niente, Semplice, ConFalso, ConVero };

// How a list row reaches its record window. nuovo picks what the Nuovo tool does: Niente does
// nothing, Semplice calls NUOVO(), and ConFalso and ConVero call NUOVO(bool) by name with false or
// true. elimina lets the Elimina tool act.
struct VoceRecord {
    const char* caption; // nullptr: the accompanying-invoice node
    const char* finestra;
    const char* colonna; // list column holding the key
    const char* query;   // the record, binding the window's ID as :ID (or the whole query)
    const char* pulizia; // removes the window's abandoned reserved row (:K), or nullptr
    Nuovo nuovo;
    bool elimina;
};

// The document record with its footer; Fg1_DblClick binds :ID to the window's ID.
#define QG_REC_VEN                                                                                           \
    "SELECT * FROM VEN_Head LEFT OUTER JOIN VEN_Footer ON VEN_Head.IDDOC=VEN_Footer.IDDoc WHERE "            \
    "VEN_Head.IDDoc = :ID"
#define QG_REC_ACQ                                                                                           \
    "SELECT * FROM ACQ_Head LEFT OUTER JOIN ACQ_Footer ON ACQ_Head.IDDOC=ACQ_Footer.IDDoc WHERE "            \
    "ACQ_Head.IDDoc = :ID"
// Each cleanup deletes the row with key :K only while one of its columns is still NULL (here
// RagioneSociale), so a row that has that column written is kept.
#define QG_PULIZIA_PARTE "DELETE FROM TAB_Anagrafiche WHERE IDAnagrafica = :K AND RagioneSociale IS NULL"
#define QG_PULIZIA_VEN "DELETE FROM VEN_Head WHERE IDDoc = :K AND IdAnagrafica IS NULL"
#define QG_PULIZIA_ACQ "DELETE FROM ACQ_Head WHERE IDDoc = :K AND IdAnagrafica IS NULL"

// The Parametri azienda query has no :ID, so Fg1_DblClick binds nothing and the window gets every
// row in name order. The two schedule rows and Numerazione documenti neither create nor delete
// records.
const VoceRecord Record[] = {
    {"Aliquote IVA", "AliquoteIVA", "Codice",
     "SELECT CodIVA,Descrizione,PercIVA,Versione FROM TAB_IVA WHERE CodIVA = :ID", nullptr, Nuovo::Semplice,
     true},
    {"Anagrafica articoli", "AnagraficaArticoli", "Codice",
     "SELECT "
     "CodArt,Descrizione,CodUnMisBase,CodUnMisVend,FattoreConversione,CodIVA,Lotto,NoMovMag,CodCategoria,"
     "CodClasse,CodFamiglia,CodNatura,IncTrasp,DescrizioneAgg,CostoStandard,IDFornitore,FuoriProduzione,"
     "TipoArticoloProduzione,PrezzoVendita,Ubicazione,Versione FROM MAG_AnagArticoli WHERE CodArt = :ID",
     nullptr, Nuovo::Semplice, true},
    {"Anagrafica servizi", "AnagraficaServizi", "Codice",
     "SELECT CodArt, Descrizione, CodUnMisBase,CodIVA,CodCategoria,IncTrasp,PrezzoVendita,costoStandard, "
     "DescrizioneAgg,Versione FROM MAG_AnagArticoli WHERE CodArt = :ID",
     nullptr, Nuovo::Semplice, true},
    {"Anagrafica clienti", "AnagraficaClienti", "IDAnagrafica",
     "SELECT * FROM TAB_Anagrafiche INNER JOIN TAB_AnagClienti "
     "ON (TAB_Anagrafiche.IdAnagrafica = TAB_AnagClienti.IdAnagrafica) WHERE TAB_Anagrafiche.IDAnagrafica = "
     ":ID",
     QG_PULIZIA_PARTE, Nuovo::Semplice, true},
    {"Anagrafica fornitori", "AnagraficaFornitori", "IDAnagrafica",
     "SELECT * FROM TAB_Anagrafiche INNER JOIN TAB_AnagFornitori "
     "ON (TAB_Anagrafiche.IdAnagrafica = TAB_AnagFornitori.IdAnagrafica) "
     "WHERE TAB_Anagrafiche.IDAnagrafica = :ID",
     QG_PULIZIA_PARTE, Nuovo::Semplice, true},
    {"Anagrafica vettori", "AnagraficaVettori", "IDAnagrafica",
     "SELECT * FROM TAB_Anagrafiche WHERE TAB_Anagrafiche.IDAnagrafica = :ID", QG_PULIZIA_PARTE,
     Nuovo::Semplice, true},
    {"Anagrafica agenti", "AnagraficaAgenti", "IDAnagrafica",
     "SELECT * FROM TAB_Anagrafiche INNER join TAB_AnagAgenti "
     "on TAB_Anagrafiche.IDanagrafica=TAB_AnagAgenti.IDanagrafica WHERE TAB_Anagrafiche.IDAnagrafica = :ID",
     QG_PULIZIA_PARTE, Nuovo::Semplice, true},
    {"Anagrafica banche", "AnagraficaBanche", "IDAbiCab", "SELECT * FROM TAB_AbiCab WHERE IDAbiCab = :ID",
     "DELETE FROM TAB_AbiCab WHERE IDAbiCab = :K AND Descrizione IS NULL", Nuovo::Semplice, true},
    {"Causali trasporto", "CausaliTrasporto", "Codice",
     "SELECT CodCauTrasporto,Descrizione,Versione FROM TAB_CausaliTrasporto WHERE CodCauTrasporto = :ID",
     nullptr, Nuovo::Semplice, true},
    {"Unità di misura", "UnitàMisura", "Codice",
     "SELECT CodUnMis,Descrizione,Versione FROM MAG_UnitaMisura WHERE CodUnMis = :ID", nullptr,
     Nuovo::Semplice, true},
    {"Depositi", "Depositi", "Codice",
     "SELECT CodDep,Descrizione,Predefinito,Versione FROM MAG_Depositi WHERE CodDep = :ID", nullptr,
     Nuovo::Semplice, true},
    {"Condizioni di pagamento", "CoPagamento", "CodPagamento",
     "SELECT CodPagamento,Descrizione,NrRate,SpeseIncasso,TipoGestioneIva,Versione FROM "
     "TAB_CondizioniPagamentoHead WHERE CodPagamento = :ID",
     nullptr, Nuovo::Semplice, true},
    {"Piano dei conti", "PianoDeiConti", "CodConto",
     "SELECT CodConto,Descrizione,TipoConto,Versione FROM TAB_PianoDeiConti WHERE CodConto = :ID", nullptr,
     Nuovo::Semplice, true},
    {"Causali contabili", "CausaliContabili", "CodCausale",
     "SELECT CodCausale,Descrizione,Versione FROM SCAD_CausaliContabili WHERE CodCausale = :ID", nullptr,
     Nuovo::Semplice, true},
    {"Distinta base", "DistintaBase", "CodDistinta",
     "SELECT CodDistinta,Descrizione,TotaleDistinta,Annotazioni,Versione FROM Distinta_Head WHERE "
     "CodDistinta = :ID",
     nullptr, Nuovo::ConVero, true},
    {"Listini", "Listini", "Codice", "SELECT * FROM TAB_Listini WHERE CODListino = :ID", nullptr,
     Nuovo::Semplice, true},
    {"Numerazione documenti", "NumerazioneDocumenti", "Anno",
     "SELECT * FROM TAB_Numerazioni WHERE Anno = :ID", nullptr, Nuovo::Niente, false},
    {"Parametri azienda", "ParametriAzienda", "RagioneSociale",
     "SELECT * FROM TAB_ParametriAzienda ORDER by RagioneSociale", nullptr, Nuovo::Niente, false},
    {"Offerte", "Offerte", "IDDoc", QG_REC_VEN, QG_PULIZIA_VEN, Nuovo::ConFalso, true},
    {"Ordini da Cliente", "OrdiniDaCliente", "IDDoc", QG_REC_VEN, QG_PULIZIA_VEN, Nuovo::ConFalso, true},
    {"Ordini a Fornitore", "OrdiniAFornitore", "IDDoc", QG_REC_ACQ, QG_PULIZIA_ACQ, Nuovo::Semplice, true},
    {"DDT a Cliente", "DDTEmessi", "IDDoc", QG_REC_VEN, QG_PULIZIA_VEN, Nuovo::ConFalso, true},
    {"DDT a Fornitore", "DDTEmessiAFornitore", "IDDoc", QG_REC_VEN, QG_PULIZIA_VEN, Nuovo::ConFalso, true},
    {"Fatture a Cliente", "FattureEmesse", "IDDoc", QG_REC_VEN, QG_PULIZIA_VEN, Nuovo::ConFalso, true},
    {nullptr, "FattureAccompagnatorie", "IDDoc", QG_REC_VEN, QG_PULIZIA_VEN, Nuovo::ConFalso, true},
    {"Note Credito a Cliente", "NoteCredito", "IDDoc", QG_REC_VEN, QG_PULIZIA_VEN, Nuovo::Semplice, true},
    {"Note Credito da Fornitore", "NoteCreditoRicevute", "IDDoc", QG_REC_ACQ, QG_PULIZIA_ACQ, Nuovo::Semplice,
     true},
    {"DDT da Fornitore", "DDTRicevuti", "IDDoc", QG_REC_ACQ, QG_PULIZIA_ACQ, Nuovo::Semplice, true},
    {"Fatture da Fornitore", "FattureRicevute", "IDDoc", QG_REC_ACQ, QG_PULIZIA_ACQ, Nuovo::Semplice, true},
    {"Movimenti magazzino", "MovMagazzino", "IDMovMag", "SELECT * FROM MAG_Head WHERE IDMovMag = :ID",
     "DELETE FROM MAG_Head WHERE IDMovMag = :K AND CodCausale IS NULL", Nuovo::Semplice, true},
    {"Scadenzario Clienti", "ScadenzarioAttivo", "IDAnag",
     "SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", nullptr, Nuovo::Niente, false},
    {"Scadenzario Fornitori", "ScadenzarioPassivo", "IDAnag",
     "SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", nullptr, Nuovo::Niente, false},
    {"Prima nota", "PrimeNote", "IDPrimaNota",
     "SELECT IDPrimaNota,CodCausale,DataRegistrazione,DataDocumento,NumeroDocumento,Protocollo,Commento,"
     "Riferimento,Versione FROM PrimaNota_Head WHERE IDPrimaNota = :ID",
     "DELETE FROM PrimaNota_Head WHERE IDPrimaNota = :K AND DataDocumento IS NULL", Nuovo::Semplice, true},
};

// The entry of a table for a node caption; the accompanying-invoice entry answers to its caption.
template <class Voce, std::size_t N>
const Voce* trova(const Voce (&tabella)[N], const QString& caption, const QString& captionFatAcc) {
    // An empty caption returns here because, with captionFatAcc also empty, the
    // accompanying-invoice entry would otherwise match it.
    if (caption.isEmpty())
        return nullptr;
    for (const Voce& v : tabella) {
        // The nullptr entry answers to whichever caption CaptionFatAcc holds, Ricevute fiscali or
        // Fatture accompagnatorie; the first matching entry wins.
        const QString c = v.caption ? QString::fromUtf8(v.caption) : captionFatAcc;
        if (c == caption)
            return &v;
    }
    return nullptr;
}

// The image of a tree node: folders from the style, a small drawn sheet for the items.
QIcon iconaImmagine(QStyle* stile, int immagine) {
    // 1 and 2 are the open and closed folders that TreeView1_DblClick sets on the groups, and 4 is
    // the root; 3 and any other number give a plain file icon.
    switch (immagine) {
    case 1:
        return stile->standardIcon(QStyle::SP_DirOpenIcon);
    case 2:
        return stile->standardIcon(QStyle::SP_DirClosedIcon);
    case 4:
        return stile->standardIcon(QStyle::SP_ComputerIcon);
    default:
        return stile->standardIcon(QStyle::SP_FileIcon);
    }
}

// The picture shown in the list area while no list is loaded.
QPixmap immagineLogo() {
    // A fixed 360 by 150 pixels, with the rounded panel inset 4 pixels on each side, the product
    // name on the upper band and a second line below it.
    QPixmap pm(360, 150);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x2f, 0x6f, 0xb0));
    g.setColorAt(1, QColor(0x17, 0x3f, 0x6e));
    QPainterPath forma;
    forma.addRoundedRect(QRectF(4, 4, pm.width() - 8, pm.height() - 8), 18, 18);
    p.fillPath(forma, g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(30);
    f.setBold(true);
    p.setFont(f);
    // A fixed name is drawn while NomeProdotto is still empty.
    const QString prodotto = NomeProdotto.isEmpty() ? QStringLiteral("Corvella") : NomeProdotto;
    p.drawText(QRect(0, 18, pm.width(), 70), Qt::AlignCenter, prodotto);
    f.setPointSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 88, pm.width(), 40), Qt::AlignCenter, QStringLiteral("Quintaris Software"));
    return pm;
}

// The years clause binds this name.
const QString ParametroAnni = QStringLiteral("DataInizioAnni");

// ---- filters ----

// The filters bind the typed text under this name.
const QString ParametroFiltro = QStringLiteral("ValoreFiltro");

// A list query without its ordering: the text before its first "ORDER BY".
QString senzaOrdine(const QString& sql) {
    // The first ORDER BY is cut, in any case, so that the filters can add their own order.
    // Example: "… WHERE x AND DataDocumento >= :DataInizioAnni ORDER BY y" keeps everything before
    // ORDER BY, years clause included. A query without ORDER BY comes back whole.
    const qsizetype p = sql.indexOf(QLatin1String("ORDER BY"), 0, Qt::CaseInsensitive);
    return p < 0 ? sql : sql.left(p);
}

// The condition of a filter on a field (a name the code has checked): its text, without regard
// to case, matches the bound pattern, where "!" escapes the typed "%" and "_". A date is
// matched as the list shows it, dd/mm/yyyy, on both engines.
QString condizioneFiltro(const QString& campo, bool data) {
    // Example: for filtro."RagioneSociale", not a date, the result is
    // LOWER(CAST(filtro."RagioneSociale" AS TEXT)) LIKE LOWER(:ValoreFiltro) ESCAPE '!'. A date
    // goes through Dialetto::testoData for the engine of objForm()'s parameters instead of CAST.
    const QString testo = data ? Dialetto::testoData(campo, objForm().parametri().motore())
                               : QStringLiteral("CAST(%1 AS TEXT)").arg(campo);
    return QStringLiteral("LOWER(%1) LIKE LOWER(:%2) ESCAPE '!'").arg(testo, ParametroFiltro);
}

// The list's bound values plus the pattern: the typed text taken literally, at the beginning of
// the field, or anywhere in it for a date field (a date, or a name containing "Data").
QVariantMap parametriFiltro(QVariantMap parametri, const QString& campo, const QString& testo, bool data) {
    // Example: typing ro on RagioneSociale gives the pattern ro%, a match at the start; typing 05/
    // on DataDocumento gives %05/%, a match anywhere. An empty box gives %, which matches every
    // row whose field is not NULL.
    QString t = Dialetto::letteraleLike(testo);
    // Names fold to lower case on PostgreSQL, so the test ignores case.
    if (data || campo.contains(QLatin1String("Data"), Qt::CaseInsensitive))
        t.prepend(QLatin1Char('%'));
    parametri.insert(ParametroFiltro, t + QLatin1Char('%'));
    return parametri;
}

// The tables a document or schedule list reads, whose columns the column filter accepts.
QStringList tabelleLista(TipoLista tipo) {
    // Tabella lists get no tables, so campoDellaLista finds no field for them and FiltraColonna
    // refuses every name.
    switch (tipo) {
    case TipoLista::DocVendita:
        return {QStringLiteral("VEN_Head"), QStringLiteral("VEN_Footer"), QStringLiteral("TAB_Anagrafiche")};
    case TipoLista::DocAcquisto:
        return {QStringLiteral("ACQ_Head"), QStringLiteral("ACQ_Footer"), QStringLiteral("TAB_Anagrafiche")};
    case TipoLista::Movimenti:
        return {QStringLiteral("MAG_Head"), QStringLiteral("TAB_Anagrafiche")};
    case TipoLista::Scadenzario1:
    case TipoLista::Scadenzario2:
        return {QStringLiteral("Scadenze"), QStringLiteral("TAB_Anagrafiche"),
                QStringLiteral("TAB_TipologiePagamento")};
    case TipoLista::PrimaNota:
        return {QStringLiteral("PrimaNota_Head")};
    case TipoLista::Tabella:
        break;
    }
    return {};
}

// A field typed into the column filter as SQL text: a column ("Campo" or "Tabella.Campo") of
// the list's tables, spelt as the schema has it, and in *data whether it holds a date; "" for
// anything else. Only names taken from the schema ever reach the query.
QString campoDellaLista(TipoLista tipo, const QString& scritto, bool* data) {
    // Example: ven_head.datadocumento on a sales list splits into two parts and matches VEN_Head
    // and its DataDocumento without regard to case. It then sets *data from Dialetto::colonneData
    // and returns the schema's spelling of both. a.b.c (three parts) and VEN_Head. (empty column)
    // give "". A bare column is taken from the first table in tabelleLista that has it.
    const QStringList parti = scritto.trimmed().split(QLatin1Char('.'));
    if (parti.size() > 2 || parti.last().isEmpty())
        return {};
    const QString tabellaScritta = parti.size() == 2 ? parti.first() : QString();
    const QString colonnaScritta = parti.last();
    // A connection opened from objForm()'s parameters, used here only to read the schema.
    QSqlDatabase db = Connessioni::apri(objForm().parametri());
    for (const QString& tabella : tabelleLista(tipo)) {
        if (!tabellaScritta.isEmpty() && tabella.compare(tabellaScritta, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& colonna : Dialetto::colonne(db, tabella))
            if (colonna.compare(colonnaScritta, Qt::CaseInsensitive) == 0) {
                *data = Dialetto::colonneData(db, tabella).contains(colonna);
                return tabellaScritta.isEmpty()
                           ? Dialetto::nome(colonna)
                           : Dialetto::nome(tabella) + QLatin1Char('.') + Dialetto::nome(colonna);
            }
    }
    return {};
}

} // namespace

// ---- window ----

Principale::Principale(QWidget* parent) : QMainWindow(parent) {
    setObjectName(NomeFinestra);
    // Registered before the controls and Form_Load, so istanza() already answers while they run.
    g_istanza = this;
    costruisciControlli();
    // Every record window refreshes this list after a save or delete; asked inside a save's
    // transaction, the list is read once that commits (it reads on a connection of its own).
    QPointer<Principale> io(this);
    // One list refresh serves all record windows. It holds a QPointer, so a call that arrives
    // after this window is gone does nothing.
    FinestraRecord::impostaAggiornamentoLista([io] {
        auto aggiorna = [io] {
            if (io)
                io->EVENTITreeView();
        };
        try {
            Transazione::dopoConferma(objForm().parametri(), aggiorna);
        } catch (const std::exception&) {
            // When dopoConferma throws, the list is read at once rather than not at all.
            aggiorna();
        }
    });
    // Key preview: the window's key handler sees every keystroke of its controls first; and
    // every window shown while this one is open is made to belong to it.
    qApp->installEventFilter(this);
    // Runs last because Form_Load writes to Text1, Fg1, the status band and the tree built above.
    Form_Load();
}

Principale::~Principale() {
    // Only the registered window clears the shared refresh callback, so a window destroyed after
    // another one took over leaves the newer callback in place.
    if (g_istanza == this) {
        FinestraRecord::impostaAggiornamentoLista({});
        g_istanza = nullptr;
    }
}

Principale* Principale::istanza() {
    return g_istanza.data();
}

// The replacement for opening the Documenti folder; an empty function brings back
// QDesktopServices.
void Principale::impostaApriCartella(std::function<void(const QString&)> f) {
    g_apriCartella = std::move(f);
}

void Principale::costruisciControlli() {
    // Side band "Menù": one tool per group of the tree.
    ActiveBar21 = new ActiveBar(this);
    ActiveBar21->setObjectName(QStringLiteral("ActiveBar21"));
    ActiveBar21->setWindowTitle(QStringLiteral("Menù"));
    ActiveBar21->setOrientation(Qt::Vertical);
    ActiveBar21->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ActiveBar21->setIconSize(QSize(32, 32));
    ActiveBar21->setMovable(false);
    // The second argument is the name the click handler compares with Name(), so Tabelle, Gestione
    // and Stampe must match ActiveBar21_ToolClick.
    Strumento* t = ActiveBar21->aggiungiStrumento(1, QStringLiteral("Tabelle"), QStringLiteral("Tabelle"),
                                                  QStringLiteral("Tabelle"));
    t->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    t = ActiveBar21->aggiungiStrumento(2, QStringLiteral("Gestione"), QStringLiteral("Gestione"),
                                       QStringLiteral("Operatività"));
    t->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    t = ActiveBar21->aggiungiStrumento(3, QStringLiteral("Stampe"), QStringLiteral("Stampe"),
                                       QStringLiteral("Stampe"));
    t->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    addToolBar(Qt::LeftToolBarArea, ActiveBar21);
    connect(ActiveBar21, &ActiveBar::ToolClick, this, [this](Strumento* s) { ActiveBar21_ToolClick(s); });

    // Tools menu of the company databases: the band "Strumenti" with its menu.
    ActiveBar24 = new ActiveBar(this);
    ActiveBar24->setObjectName(QStringLiteral("ActiveBar24"));
    ActiveBar24->setMovable(false);
    // The tools 1 to 5 below get strumenti as their last argument. ActiveBar24_ToolClick
    // dispatches on their names: Help goes to the video guide and the other four go through its
    // table of window names.
    Strumento* strumenti = ActiveBar24->aggiungiStrumento(
        0, QStringLiteral("Strumenti"), QStringLiteral("Strumenti"), QStringLiteral("Strumenti"));
    ActiveBar24->aggiungiStrumento(1, QStringLiteral("Nuova"), QStringLiteral("Crea nuovo database"),
                                   QStringLiteral("Crea nuovo database ditta"), strumenti);
    ActiveBar24->aggiungiStrumento(2, QStringLiteral("Backup"), QStringLiteral("Backup database"),
                                   QStringLiteral("Backup database ditta"), strumenti);
    ActiveBar24->aggiungiStrumento(3, QStringLiteral("Restore"), QStringLiteral("Restore database ditta"),
                                   QStringLiteral("Restore database ditta"), strumenti);
    ActiveBar24->aggiungiStrumento(4, QStringLiteral("Elimina"), QStringLiteral("Elimina database ditta"),
                                   QStringLiteral("Elimina database ditta"), strumenti);
    ActiveBar24->aggiungiStrumento(5, QStringLiteral("Help"), QStringLiteral("Help"),
                                   QStringLiteral("Help on-line"), strumenti);
    addToolBar(Qt::TopToolBarArea, ActiveBar24);
    connect(ActiveBar24, &ActiveBar::ToolClick, this, [this](Strumento* s) { ActiveBar24_ToolClick(s); });

    // Status band.
    ActiveBar23 = new ActiveBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    ActiveBar23->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, ActiveBar23);

    auto* centro = new QWidget(this);
    auto* griglia = new QGridLayout(centro);
    griglia->setContentsMargins(6, 6, 6, 6);
    griglia->setHorizontalSpacing(6);

    // The heading above tree and list. TreeView1_DblClick and ActiveBar21_ToolClick set it, and
    // caricaNodo and Form_KeyDown clear it. Form_KeyDown also reads it to tell whether a warehouse
    // list is shown.
    Text1 = new QLineEdit(centro);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    QFont f = Text1->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    Text1->setFont(f);
    griglia->addWidget(Text1, 0, 0, 1, 2);

    TreeView1 = new QTreeWidget(centro);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(true);
    TreeView1->setMinimumWidth(240);
    TreeView1->setMaximumWidth(300);
    // The double-click handler opens and closes the group itself, before it looks at it.
    TreeView1->setExpandsOnDoubleClick(false);
    griglia->addWidget(TreeView1, 1, 0);
    // The current item is set first because TreeView1_DblClick reads currentItem. A group is
    // toggled before the call so that the handler gives it the icon of its new state.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (!item)
            return;
        TreeView1->setCurrentItem(item);
        if (item->childCount() > 0)
            item->setExpanded(!item->isExpanded());
        TreeView1_DblClick();
    });

    auto* destra = new QWidget(centro);
    auto* colonna = new QVBoxLayout(destra);
    colonna->setContentsMargins(0, 0, 0, 0);
    // List toolbar: its tools act on the list of Fg1.
    ActiveBar22 = new ActiveBar(destra);
    ActiveBar22->setObjectName(QStringLiteral("ActiveBar22"));
    ActiveBar22->setMovable(false);
    // ActiveBar22_ToolClick compares these names: Proprieta is spelt there without the accent that
    // its caption has.
    ActiveBar22->aggiungiStrumento(0, QStringLiteral("Nuovo"), QStringLiteral("Nuovo"),
                                   QStringLiteral("Aggiungi Nuovo"));
    ActiveBar22->addSeparator();
    ActiveBar22->aggiungiStrumento(1, QStringLiteral("Proprieta"), QStringLiteral("Proprietà"),
                                   QStringLiteral("Proprietà"));
    ActiveBar22->addSeparator();
    ActiveBar22->aggiungiStrumento(2, QStringLiteral("Elimina"), QStringLiteral("Elimina"),
                                   QStringLiteral("Elimina"));
    ActiveBar22->addSeparator();
    ActiveBar22->aggiungiStrumento(3, QStringLiteral("Precedente"), QStringLiteral("Precedente"),
                                   QStringLiteral("Record precedente"));
    ActiveBar22->addSeparator();
    ActiveBar22->aggiungiStrumento(4, QStringLiteral("Successivo"), QStringLiteral("Successivo"),
                                   QStringLiteral("Record successivo"));
    ActiveBar22->addSeparator();
    ActiveBar22->aggiungiStrumento(5, QStringLiteral("A-Z"), QStringLiteral("Ordinamento"),
                                   QStringLiteral("Ordinamento griglia"));
    ActiveBar22->addSeparator();
    ActiveBar22->aggiungiStrumento(6, QStringLiteral("Facilita"), QStringLiteral("Vista facilitata"),
                                   QString());
    ActiveBar22->addSeparator();
    // The quick filter: a text box on the band.
    Filtra = new QLineEdit(ActiveBar22);
    Filtra->setObjectName(QStringLiteral("Filtra"));
    Filtra->setPlaceholderText(QStringLiteral("Filtra"));
    Filtra->setToolTip(QStringLiteral("Testo da filtrare sulla griglia dati"));
    Filtra->setClearButtonEnabled(false);
    Filtra->setMaximumWidth(200);
    ActiveBar22->addWidget(Filtra);
    ActiveBar22->addSeparator();
    ActiveBar22->aggiungiStrumento(8, QStringLiteral("Aggiorna"), QStringLiteral("Aggiorna"),
                                   QStringLiteral("Aggiorna"));
    ActiveBar22->addSeparator();
    ActiveBar22->aggiungiStrumento(9, QStringLiteral("FiltroDati"), QStringLiteral("FiltroDati"),
                                   QStringLiteral("Filtro dati personalizzato"));
    ActiveBar22->addSeparator();
    ActiveBar22->aggiungiStrumento(10, QStringLiteral("Excel"), QStringLiteral("Esporta in Excel"),
                                   QStringLiteral("Esporta in Excel i dati nella griglia"));
    colonna->addWidget(ActiveBar22);
    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* s) { ActiveBar22_ToolClick(s); });
    // Only the user's changes filter (textEdited): emptying the box from code starts nothing.
    connect(Filtra, &QLineEdit::textEdited, this, [this] { ActiveBar22_TextChange(); });

    // Fg1 and Image1 share cell (0,0) of this area; eventFilter keeps the logo visible while Fg1
    // is hidden, and Fg1 starts hidden.
    Picture1 = new QWidget(destra);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto* area = new QGridLayout(Picture1);
    area->setContentsMargins(0, 0, 0, 0);
    Fg1 = new FlexGrid(Picture1);
    Fg1->setObjectName(QStringLiteral("Fg1"));
    Fg1->setSelectionMode(FlexGrid::flexSelectionByRow);
    Fg1->hide();
    area->addWidget(Fg1, 0, 0);
    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(immagineLogo());
    Image1->setAlignment(Qt::AlignCenter);
    area->addWidget(Image1, 0, 0);
    colonna->addWidget(Picture1, 1);
    griglia->addWidget(destra, 1, 1);
    griglia->setColumnStretch(1, 1);
    griglia->setRowStretch(1, 1);
    setCentralWidget(centro);

    adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::SolaLettura);
    adodc1->setObjectName(QStringLiteral("adodc1"));

    // Opens the record of the current row, as the Proprieta tool does.
    connect(Fg1, &FlexGrid::DblClick, this, [this] { Fg1_DblClick(); });
    // Rows the list reads later are coloured as they arrive; a re-read order keeps the colours.
    connect(Fg1->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int prima, int ultima) {
                // Paints only while the painted list is still the one in the grid. caricaLista and
                // nascondiLista clear m_elencoColorato, so a new list is not painted under the old
                // list's settings.
                if (m_elencoColorato && m_elencoColorato == Fg1->elenco())
                    ErroreTrappola::esegui(mittente(), QStringLiteral("ColoraChiusi"),
                                           [&] { dipingiRighe(prima + 1, ultima + 1); });
            });
    // After a reset the whole list, rows 1 to Rows() - 1, is painted again.
    connect(Fg1->model(), &QAbstractItemModel::modelReset, this, [this] {
        if (m_elencoColorato && m_elencoColorato == Fg1->elenco())
            ErroreTrappola::esegui(mittente(), QStringLiteral("ColoraChiusi"),
                                   [&] { dipingiRighe(1, Fg1->Rows() - 1); });
    });
}

void Principale::Form_Load() {
    ErroreTrappola::esegui(mittente(), QStringLiteral("Form_Load"), [this] {
        // The operating system, as the error reports describe it.
        static const QRegularExpression reVersione(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
        const QRegularExpressionMatch m = reVersione.match(QSysInfo::kernelVersion());
        // Without a match Form_Load stops here after the warning, which skips the title, the
        // maximizing, the tree, the numbering row and the years clause.
        if (!m.hasMatch()) {
            Messaggi::avviso(QStringLiteral("Error Getting Version Information"), NomeProdotto);
            return;
        }
        const QString build = m.captured(3).isEmpty() ? QStringLiteral("0") : m.captured(3);
        InfoSistema = QStringLiteral("OS:") + QSysInfo::prettyProductName() +
                      QStringLiteral(" - Win version: ") + m.captured(1) + QLatin1Char('.') + m.captured(2) +
                      QStringLiteral(" - Build: ") + build;

        Clessidra clessidra;
        // The title joins the product name, the short version and the database name that objForm()
        // holds.
        setWindowTitle(NomeProdotto + QLatin1Char(' ') + Avvio::versioneBreve() +
                       QStringLiteral(" - Quintaris Software / ") + objForm().NomeDB);
        // The whole screen, also where no window manager maximizes it.
        if (const QScreen* schermo = screen())
            setGeometry(schermo->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
        Text1->setText(QStringLiteral("Menù Principale"));
        Fg1->hide();

        auto* stato = new QLabel(QStringLiteral("  Database: %1  ").arg(objForm().NomeDB), ActiveBar23);
        ActiveBar23->addWidget(stato);

        // Built here because the accompanying-invoice caption and the CreaAutomPC test both read
        // company parameters through objForm().
        costruisciAlbero();

        // Reservations left by this host's workstations that stopped, or older than a day.
        Riservazioni::pulisciAllApertura(objForm());
        // Lets the window repaint between the slower steps, under the hourglass.
        QCoreApplication::processEvents();
        // Makes sure the current year's row of TAB_Numerazioni exists.
        InsNumerazioneAnno(QDate::currentDate().year());
        QCoreApplication::processEvents();

        // Document lists show the documents of the last AnniInLinea years (0: every year), from
        // 1 January of the first of them.
        const QVariant anni = objForm().GetValore(
            QStringLiteral("SELECT AnniInLinea FROM TAB_ParametriAzienda"), QStringLiteral("AnniInLinea"));
        // A missing or NULL AnniInLinea raises error 94, which ErroreTrappola reports, and the
        // years clause then stays as it was.
        if (!anni.isValid() || anni.isNull())
            throw ErroreApplicazione(94, QStringLiteral("Invalid use of Null"));
        const int n = anni.toInt();
        if (n != 0) {
            // Example: with n = 3 in year Y, lists start at 1 January of Y - 2; n = 1 keeps only
            // the current year.
            m_dataFiltro = QDate(QDate::currentDate().year() - n + 1, 1, 1);
            // Starts with AND because every list query it is appended to already ends inside its
            // WHERE.
            FiltroAnni = QStringLiteral(" AND DataDocumento >= :") + ParametroAnni;
        } else {
            // With n = 0 there is no clause and no date, so caricaNodo binds no years value.
            m_dataFiltro = QDate();
            FiltroAnni.clear();
        }
    });
}

// Reads the company flag VisualizzaDispComplMenu: a non-zero value gives the caption Ricevute
// fiscali, while zero, NULL or no value gives Fatture accompagnatorie.
QString CaptionFatAcc(QN7Form& form) {
    const QVariant v =
        form.GetValore(QStringLiteral("SELECT VisualizzaDispComplMenu FROM TAB_ParametriAzienda"),
                       QStringLiteral("VisualizzaDispComplMenu"));
    return v.isValid() && !v.isNull() && v.toInt() != 0 ? QStringLiteral("Ricevute fiscali")
                                                        : QStringLiteral("Fatture accompagnatorie");
}

bool Principale::parametroVero(const QString& campo) {
    // campo is one of the fixed parameter names of this window.
    const QVariant v =
        objForm().GetValore(QStringLiteral("SELECT %1 FROM TAB_ParametriAzienda").arg(campo), campo);
    // True only for a value that exists, is not NULL and is not zero, so a missing row counts as
    // false.
    return v.isValid() && !v.isNull() && v.toInt() != 0;
}

QTreeWidgetItem* Principale::aggiungiNodo(QTreeWidgetItem* padre, const QString& chiave,
                                          const QString& caption, int immagine) {
    // A duplicate key adds nothing and returns nullptr, which every caller here accepts.
    if (Nodo(chiave))
        return nullptr; // keys are unique in the tree
    auto* n = new QTreeWidgetItem(QStringList{caption});
    // The key is stored apart from the caption, so Nodo finds a node even when its caption varies,
    // as the accompanying-invoice one does.
    n->setData(0, RuoloChiave, chiave);
    impostaImmagine(n, immagine);
    if (padre)
        padre->addChild(n);
    else
        TreeView1->addTopLevelItem(n);
    return n;
}

void Principale::impostaImmagine(QTreeWidgetItem* nodo, int immagine) {
    // The index is stored beside the icon, which is drawn from the current style.
    nodo->setData(0, RuoloImmagine, immagine);
    nodo->setIcon(0, iconaImmagine(style(), immagine));
}

QTreeWidgetItem* Principale::Nodo(const QString& chiave) const {
    // Walks every item depth-first and returns the first one with that key, or nullptr when none
    // has it.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, RuoloChiave).toString() == chiave)
            return *it;
    return nullptr;
}

void Principale::costruisciAlbero() {
    // Cleared first, so a rebuild never doubles the nodes.
    TreeView1->clear();
    for (const VoceAlbero& v : Albero) {
        QString caption;
        if (v.caption) {
            caption = QString::fromUtf8(v.caption);
        } else {
            // The free function, called with :: because the member CaptionFatAcc hides it. The
            // member keeps the result, and trova uses it to match this node.
            CaptionFatAcc = ::CaptionFatAcc(objForm());
            caption = CaptionFatAcc;
        }
        // The parent is found by key; Albero lists parents first, so it already exists.
        QTreeWidgetItem* padre = v.padre ? Nodo(QString::fromLatin1(v.padre)) : nullptr;
        if (QTreeWidgetItem* n = aggiungiNodo(padre, QString::fromLatin1(v.chiave), caption, v.immagine))
            n->setExpanded(false);
    }
    // The warehouse nodes go while the company keeps no manual stock movements.
    if (parametroVero(QStringLiteral("CreaAutomPC"))) {
        // Deleting a QTreeWidgetItem takes it out of the tree; when Nodo finds nothing, deleting
        // nullptr does nothing.
        delete Nodo(QStringLiteral("MovMag"));
        delete Nodo(QStringLiteral("DisArt"));
    }
}

void Principale::InsNumerazioneAnno(const QString& Anno) {
    bool ok = false;
    // Surrounding spaces are trimmed before parsing, and text that is not a whole number raises
    // error 13.
    const int anno = Anno.trimmed().toInt(&ok);
    if (!ok)
        throw ErroreApplicazione(13, QStringLiteral("Type mismatch"));
    InsNumerazioneAnno(anno);
}

void Principale::InsNumerazioneAnno(int anno) {
    // Checked by QN7Form before either query runs.
    QN7Form::verificaAnnoNumerazione(anno);
    // Read first: the year's row is there nearly always, and a write would wait for another
    // workstation's save on the embedded engine at every date shown.
    if (objForm()
            .GetValore(QStringLiteral("SELECT Anno FROM TAB_Numerazioni WHERE Anno = :Anno"), QStringLiteral("Anno"),
                       {{QStringLiteral("Anno"), anno}})
            .isValid())
        return;
    // One atomic statement: two workstations creating the same year never collide.
    objForm().EseguiQuery(
        QStringLiteral(
            "INSERT INTO TAB_Numerazioni (Anno,\"1_Offerte\",\"2_OrdiniDaCliente\",\"3_DDTEmessi\","
            "\"4_FattureEmesse\",\"22_FattureAccompagnatorie\",\"5_NoteCredito\","
            "\"11_OrdiniAFornitore\",\"13_DDTAFornitore\",MovMagCar,MovMagScar,MovMagScon,MovMagCPF,"
            "Protocollo,Utente,UltimaModifica) "
            "VALUES (:Anno,0,0,0,0,0,0,0,0,0,0,0,0,0,NULL,NULL) ON CONFLICT (Anno) DO NOTHING"),
        {{QStringLiteral("Anno"), anno}});
}

// ---- keyboard toggle of the warehouse nodes ----

bool Principale::eventFilter(QObject* o, QEvent* e) {
    // Qt sends ShowToParent and HideToParent when code shows or hides Fg1, so every show() or
    // hide() of the list swaps it with the logo.
    if (o == Fg1 && (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)) {
        // The picture fills the list area while no list is shown.
        Image1->setVisible(e->type() == QEvent::HideToParent);
    } else if (e->type() == QEvent::Show && !e->spontaneous() && o->isWidgetType()) {
        // Every window shown while this one is open belongs to it, kept above it.
        auto* w = static_cast<QWidget*>(o);
        if (w->isWindow())
            PosizioneFinestra::appartieneAllaPrincipale(w, this);
    } else if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(o);
        auto* k = static_cast<QKeyEvent*>(e);
        // Handles only keys sent to a widget of this window. The keypad flag is masked out, so
        // Alt+F11 counts with or without it, but not with any other modifier added.
        if (w && w->window() == this && k->key() == Qt::Key_F11 &&
            (k->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            Form_KeyDown(122, 4);
            // The key is consumed here, so the controls never see Alt+F11.
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void Principale::Form_KeyDown(int KeyCode, int Shift) {
    // Only the pair that eventFilter passes for Alt+F11 goes on.
    if (KeyCode != 122 || Shift != 4)
        return;
    // Each step goes on whatever the previous one did.
    auto passo = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    // If the read throws, attivo stays false and the branch that removes the nodes runs.
    bool attivo = false;
    passo([&] { attivo = parametroVero(QStringLiteral("CreaAutomPC")); });
    // Works as a toggle: with CreaAutomPC set, the two nodes come back and the flag is cleared;
    // with it clear, they go and the flag is set. costruisciAlbero follows the same flag at the
    // next start.
    if (attivo) {
        passo([&] {
            // aggiungiNodo appends, so a restored node goes to the end of its group rather than to
            // its place in Albero.
            aggiungiNodo(Nodo(QStringLiteral("Sta")), QStringLiteral("DisArt"),
                         QStringLiteral("Disponibilità articoli"), 3);
        });
        passo([&] {
            aggiungiNodo(Nodo(QStringLiteral("Ope")), QStringLiteral("MovMag"),
                         QStringLiteral("Movimenti magazzino"), 3);
        });
        passo([&] {
            objForm().EseguiQuery(QStringLiteral("UPDATE TAB_ParametriAzienda SET CreaAutomPC = 0"));
        });
    } else {
        passo([&] { delete Nodo(QStringLiteral("MovMag")); });
        passo([&] { delete Nodo(QStringLiteral("DisArt")); });
        passo([&] {
            // With the nodes gone, the heading tells whether the list shown is one of theirs; if
            // it is, that list is unhooked and hidden and the heading is cleared.
            if (Text1->text() == QLatin1String("Movimenti magazzino") ||
                Text1->text() == QLatin1String("Disponibilità articoli")) {
                m_elencoColorato = nullptr;
                Fg1->scollega();
                Fg1->hide();
                Text1->clear();
            }
        });
        passo([&] {
            objForm().EseguiQuery(QStringLiteral("UPDATE TAB_ParametriAzienda SET CreaAutomPC = 1"));
        });
    }
}

// ---- the tree and the lists ----

void Principale::TreeView1_DblClick() {
    ErroreTrappola::esegui(mittente(), QStringLiteral("TreeView1_DblClick"), [this] {
        // Group icons follow the state the double-click left: 1 while open, 2 while closed.
        for (const char* gruppo : {"Tab", "Ope", "Sta"})
            if (QTreeWidgetItem* g = Nodo(QString::fromLatin1(gruppo)))
                impostaImmagine(g, g->isExpanded() ? 1 : 2);
        QTreeWidgetItem* scelto = TreeView1->currentItem();
        if (!scelto)
            return;
        // The root node closes all three groups.
        if (scelto->data(0, RuoloChiave).toString() == QLatin1String("Principale"))
            for (const char* gruppo : {"Tab", "Ope", "Sta"})
                if (QTreeWidgetItem* g = Nodo(QString::fromLatin1(gruppo)))
                    g->setExpanded(false);
        const QString caption = scelto->text(0);
        // Kept so it can be put back when the node leaves the list unchanged.
        const QString prima = OpzioneAttiva;
        // A root or group caption keeps the previous OpzioneAttiva, so caricaNodo below runs again
        // for the option chosen before it.
        if (!nodoRadiceOGruppo(caption))
            OpzioneAttiva = caption;
        // Lets the tree show its new expansion and icons before the load.
        QCoreApplication::processEvents();
        // The heading changes with the list: a node that could not load leaves the list shown
        // under its own heading and node, or, when it changed the list, no list and no heading.
        switch (caricaNodo()) {
        case EsitoNodo::Caricato:
            Text1->setText(caption);
            break;
        case EsitoNodo::Invariato:
            // The record tools pick their window by OpzioneAttiva, so it goes back to the option
            // whose rows are still shown.
            OpzioneAttiva = prima;
            break;
        case EsitoNodo::Tolto:
            break;
        }
    });
}

void Principale::caricaLista(const QString& sql, const QString& colonne, const QVariantMap& parametri) {
    // Cleared first, so the new list is painted only if ColoraChiusi is called for it.
    m_elencoColorato = nullptr;
    TABSQL = sql;
    TABColsName = colonne;
    TABParametri = parametri;
    // LoadTable is handed this window right after the three members are set.
    objTab().LoadTable(this);
}

void Principale::nascondiLista() {
    // Hiding Fg1 brings back the logo through eventFilter.
    m_elencoColorato = nullptr;
    Fg1->hide();
}

void Principale::EVENTITreeView() {
    // Called by record windows after a save or delete and by the Aggiorna tool. The result is not
    // needed here because caricaNodo itself hides the list and clears the heading when the rows
    // changed.
    caricaNodo();
}

Principale::EsitoNodo Principale::caricaNodo() {
    Clessidra clessidra;
    // The list shown before, to be kept whole when the node fails before changing it.
    ElencoPaginato* const elencoPrima = Fg1->elenco();
    const bool vistaPrima = !Fg1->isHidden();
    const QString sqlPrima = TABSQL, colonnePrima = TABColsName;
    const QVariantMap parametriPrima = TABParametri;
    const QPointer<QObject> coloratoPrima = m_elencoColorato;
    const bool riuscito = ErroreTrappola::esegui(mittente(), QStringLiteral("EVENTITreeView"), [this] {
        // Liste is searched first, then Finestre, then the Documenti node. A caption found in none
        // of them, an empty one included, changes nothing and counts as loaded.
        if (const VoceLista* l = trova(Liste, OpzioneAttiva, CaptionFatAcc)) {
            QVariantMap parametri;
            QString sql = QString::fromUtf8(l->sql);
            const QString colonne = QString::fromUtf8(l->colonne);
            switch (l->tipo) {
            case TipoLista::Tabella:
                caricaLista(sql, colonne);
                break;
            case TipoLista::DocVendita:
            case TipoLista::DocAcquisto:
                // Runs before the read, so the list shows the Chiuso flags as they are now.
                if (l->chiudiDocumenti)
                    ChiudiDocumenti();
                // Example for Offerte with a years clause: the base ending in
                // (VEN_Head.TipoDocumento = 1)) gains " AND DataDocumento >= :DataInizioAnni" and
                // then the newest-first order.
                sql += FiltroAnni;
                sql += l->tipo == TipoLista::DocVendita
                           ? QStringLiteral(
                                 " ORDER BY VEN_Head.DataDocumento DESC, VEN_Head.NumeroDocumento DESC")
                           : QStringLiteral(
                                 " ORDER BY ACQ_Head.DataDocumento DESC, ACQ_Head.NumeroDocumento DESC");
                // The date is bound only when the clause names it.
                if (!FiltroAnni.isEmpty())
                    parametri.insert(ParametroAnni, m_dataFiltro);
                caricaLista(sql, colonne, parametri);
                // Hidden after the load, with the column found through its caption in the list's
                // names.
                if (l->evidenza)
                    Fg1->setColHidden(Fg1->ColIndex(QStringLiteral("IdNoteArticoli")), true);
                // Painting is set up after the load; rows read later are painted through the model
                // signals hooked in costruisciControlli.
                if (l->colora)
                    ColoraChiusi(l->evidenza);
                break;
            case TipoLista::Movimenti: {
                // The same years on the movement date.
                QString anni = FiltroAnni;
                anni.remove(QStringLiteral("umento"));
                sql += anni + QStringLiteral(" ORDER BY DataDoc DESC,NumDoc DESC");
                if (!FiltroAnni.isEmpty())
                    parametri.insert(ParametroAnni, m_dataFiltro);
                caricaLista(sql, colonne, parametri);
                break;
            }
            case TipoLista::PrimaNota:
                // IDPrimaNota DESC orders entries that share a date and a number.
                sql += FiltroAnni +
                       QStringLiteral(" ORDER BY DataDocumento DESC, NumeroDocumento DESC, IDPrimaNota DESC");
                if (!FiltroAnni.isEmpty())
                    parametri.insert(ParametroAnni, m_dataFiltro);
                caricaLista(sql, colonne, parametri);
                break;
            case TipoLista::Scadenzario1:
            case TipoLista::Scadenzario2:
                caricaLista(sql, colonne);
                // Rows() < 2 leaves only the heading, meaning no open instalment, so the schedule
                // window opens on the first party of that role instead.
                if (Fg1->Rows() < 2) {
                    if (l->tipo == TipoLista::Scadenzario1)
                        apriScadenzario(QStringLiteral("ScadenzarioAttivo"), QStringLiteral("Cliente"));
                    else
                        apriScadenzario(QStringLiteral("ScadenzarioPassivo"), QStringLiteral("Fornitore"));
                }
                break;
            }
        } else if (const VoceFinestra* f = trova(Finestre, OpzioneAttiva, CaptionFatAcc)) {
            // A window node hides the list and clears OpzioneAttiva, so the list tools and the
            // record handlers find no entry for it.
            apriFinestraNodo(QString::fromLatin1(f->finestra), f->chiudiPrima,
                             f->tipo ? QString::fromUtf8(f->tipo) : QString());
            nascondiLista();
            OpzioneAttiva.clear();
        } else if (OpzioneAttiva == QLatin1String("Documenti")) {
            // The folder comes from the Documenti setting, and whether it actually opens is not
            // checked.
            const QString cartella = Impostazioni::percorso(QStringLiteral("Documenti"));
            if (g_apriCartella)
                g_apriCartella(cartella);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(cartella));
            OpzioneAttiva.clear();
        }
    });
    if (riuscito) {
        // The new list is unfiltered, so the quick-filter box is emptied to match.
        svuotaFiltro();
        return EsitoNodo::Caricato;
    }
    // The same list object means the node failed before replacing it; a different one means rows
    // were already replaced.
    if (Fg1->elenco() == elencoPrima) {
        // Nothing of the list changed (its query was refused before it read a row): it stays as it
        // was, with its query, so its tools act on it as before.
        Fg1->setHidden(!vistaPrima);
        TABSQL = sqlPrima;
        TABColsName = colonnePrima;
        TABParametri = parametriPrima;
        m_elencoColorato = coloratoPrima;
        return EsitoNodo::Invariato;
    }
    // The rows on screen are not wholly the node's: its tools must not reach them under this node's
    // caption (an invoice deleted through the credit notes' window). The heading names the list
    // shown: none.
    nascondiLista();
    Text1->clear();
    return EsitoNodo::Tolto;
}

void Principale::apriFinestraNodo(const QString& nome, bool chiudiPrima, const QString& tipo) {
    if (chiudiPrima) {
        // An open instance is asked to close first, and when it refuses no window opens.
        if (QPointer<QWidget> aperta = RegistroFinestre::aperta(nome)) {
            if (!aperta->close())
                return; // the window keeps itself open
            // Deleted at once after closing; deleting through a null pointer does nothing.
            delete aperta.data();
        }
    }
    QWidget* w = RegistroFinestre::finestra(nome);
    // When the registry gives no window for the name, nothing opens.
    if (!w)
        return;
    // Set before show, so the window already holds Tipo while it shows.
    if (!tipo.isEmpty())
        w->setProperty("Tipo", tipo);
    w->show();
    w->raise();
    w->activateWindow();
}

void Principale::apriScadenzario(const QString& finestra, const QString& ruolo) {
    FinestraRecord* w = finestraRecord(finestra);
    if (!w)
        return;
    // ruolo is one of the two role flags of the parties.
    const QString id = objForm().GetTesto(
        QStringLiteral("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE %1 = 1 ORDER BY IDAnagrafica")
            .arg(ruolo),
        QStringLiteral("IDAnagrafica"));
    if (id.isEmpty())
        return;
    // Passes the party's name query with :ID bound to that key, and the key again as the last
    // argument.
    objForm().RSxModifica(
        w, QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID"),
        {{QStringLiteral("ID"), id}}, id);
}

void Principale::svuotaFiltro() {
    // The quick-filter box of the list toolbar; emptying it here starts no filter.
    if (auto* filtro = ActiveBar22->findChild<QLineEdit*>(QStringLiteral("Filtra"))) {
        // clear() emits textChanged but not textEdited; the blocker keeps every signal of the box
        // quiet during the clear.
        const QSignalBlocker blocco(filtro);
        filtro->clear();
    }
}

// ---- filters and export of the list ----

void Principale::caricaFiltrata(const QString& sql, const QVariantMap& parametri) {
    // The list query changes for this one load only; the columns hidden by the node stay hidden.
    QStringList nascoste;
    // Hidden columns are noted by key because the load rebuilds the columns; keys no longer
    // present are skipped when hiding again.
    for (int c = 0; c < Fg1->Cols(); ++c)
        if (Fg1->ColHidden(c))
            nascoste << Fg1->ColKey(c);
    const QString sqlNodo = TABSQL;
    const QVariantMap parametriNodo = TABParametri;
    // Only the query and its values change. TABColsName stays the node's, so the filtered query
    // must return the node's columns in the same order.
    TABSQL = sql;
    TABParametri = parametri;
    try {
        objTab().LoadTable(this);
    } catch (...) {
        // Restored on failure too, then rethrown to the caller.
        TABSQL = sqlNodo;
        TABParametri = parametriNodo;
        throw;
    }
    TABSQL = sqlNodo;
    TABParametri = parametriNodo;
    for (const QString& chiave : std::as_const(nascoste)) {
        const int c = Fg1->ColIndex(chiave);
        if (c >= 0)
            Fg1->setColHidden(c, true);
    }
}

void Principale::ActiveBar22_TextChange() {
    // Nothing is filtered without a shown list and its paged source.
    if (!Fg1->isVisible() || !Fg1->elenco())
        return;
    // Any failure leaves the list as it was; the node's query is kept in every case.
    const QString sqlNodo = TABSQL;
    const QString colonneNodo = TABColsName;
    const QVariantMap parametriNodo = TABParametri;
    try {
        const int c = Fg1->Col();
        // The field of the grid's current column, as the engine names the list query's result.
        const QString campo = Fg1->elenco()->nomiMotore().value(c);
        if (campo.isEmpty())
            return;
        const int tipo = Fg1->elenco()->tipoCampo(c).id();
        // QDate and QDateTime fields are matched through their dd/mm/yyyy text.
        const bool data = tipo == QMetaType::QDate || tipo == QMetaType::QDateTime;
        // Any double quote in the name is doubled, so a name such as Data"X becomes
        // filtro."Data""X".
        const QString nome = QStringLiteral("filtro.\"%1\"")
                                 .arg(QString(campo).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
        // The node's query, without its order, becomes a subquery aliased filtro, so the condition
        // names the result column whatever table it came from. Example, typing ro on
        // RagioneSociale: SELECT * FROM (…) filtro WHERE LOWER(CAST(filtro."RagioneSociale" AS
        // TEXT)) LIKE LOWER(:ValoreFiltro) ESCAPE '!' ORDER BY filtro."RagioneSociale" ASC, with
        // ro% bound.
        const QString sql = QStringLiteral("SELECT * FROM (%1) filtro WHERE %2 ORDER BY %3 ASC")
                                .arg(senzaOrdine(TABSQL), condizioneFiltro(nome, data), nome);
        caricaFiltrata(sql, parametriFiltro(TABParametri, campo, Filtra->text(), data));
        // The filtered column: its heading is the current cell, in light yellow.
        Fg1->setCol(c);
        Fg1->setRow(0);
        Fg1->setCellBackColor(0, c, FlexGrid::coloreVB(0x80FFFF));
    } catch (...) {
    }
    // Reached both after success and after a failure caught above; that failure is dropped without
    // a message.
    TABSQL = sqlNodo;
    TABColsName = colonneNodo;
    TABParametri = parametriNodo;
}

bool Principale::filtroDatiDisponibile() const {
    // The 13 captions for which FiltroDati opens. The accompanying-invoice caption is tested
    // apart, because it depends on a company parameter.
    static const char* const Elenchi[] = {
        "Movimenti magazzino",       "DDT a Cliente",        "DDT a Fornitore",
        "DDT da Fornitore",          "Fatture a Cliente",    "Note Credito a Cliente",
        "Note Credito da Fornitore", "Fatture da Fornitore", "Offerte",
        "Ordini da Cliente",         "Ordini a Fornitore",   "Scadenzario Clienti",
        "Scadenzario Fornitori"};
    // An empty option, as at start or after a window node, never qualifies.
    if (OpzioneAttiva.isEmpty())
        return false;
    if (OpzioneAttiva == CaptionFatAcc)
        return true;
    for (const char* l : Elenchi)
        if (OpzioneAttiva == QString::fromUtf8(l))
            return true;
    return false;
}

void Principale::FiltraColonna(const QString& campo, const QString& testo) {
    // The field is accepted only as a column of the current list's tables; anything else,
    // including any field of a Tabella list, raises error 207 to the caller.
    const VoceLista* l = trova(Liste, OpzioneAttiva, CaptionFatAcc);
    bool data = false;
    const QString nome = l ? campoDellaLista(l->tipo, campo, &data) : QString();
    if (nome.isEmpty())
        throw ErroreDatabase(207, QStringLiteral("Invalid column name '%1'.").arg(campo));
    // Unlike the quick filter, the condition joins the node's own WHERE with AND and names the
    // table column, which relies on the query, once cut, still ending inside its WHERE. Example:
    // datadocumento with 05/ on a sales list adds the date-text condition, orders by that field
    // and binds %05/%.
    const QString sql = senzaOrdine(TABSQL) + QStringLiteral(" AND ") + condizioneFiltro(nome, data) +
                        QStringLiteral(" ORDER BY ") + nome + QStringLiteral(" ASC");
    caricaFiltrata(sql, parametriFiltro(TABParametri, nome, testo, data));
}

void Principale::esportaLista() {
    ElencoPaginato* elenco = Fg1->elenco();
    if (!elenco)
        return;
    // Every row and field of the list in the grid's order, under the field names of its query.
    {
        Clessidra clessidra;
        // Every page is read first, under the hourglass, so the export holds all rows and not only
        // those fetched so far.
        elenco->caricaTutto();
    }
    EsportaInExcel(*elenco, QStringLiteral("CorvellaGridData"), -4143, true);
}

// ---- closed documents ----

void Principale::ChiudiDocumenti() {
    ErroreTrappola::esegui(mittente(), QStringLiteral("ChiudiDocumenti"), [this] {
        // The purchase branch is chosen by OpzioneAttiva, so this must run after caricaNodo has
        // set it. Every other caption checks the sales types 1, 2 and 3 together.
        const bool acquisti = OpzioneAttiva == QLatin1String("Ordini a Fornitore") ||
                              OpzioneAttiva == QLatin1String("DDT da Fornitore");
        // A document is closed when its rows' quantities and carried quantities add up to the
        // same total; one without rows (or only NULL quantities) stays open. Only the flags that
        // change are written, each with the head's next version: a window holding that document in
        // edit (its flag, its rows' carried quantities shown as they were) finds it changed at its
        // save and stores nothing over it. Each head is written on its own, by key: this never holds
        // one head while it waits for another that a save holds (a save takes its own head, then its
        // sources'), so the two never wait on each other in a circle.
        const QString testa = acquisti ? QStringLiteral("ACQ_Head") : QStringLiteral("VEN_Head");
        const QString righe = acquisti ? QStringLiteral("ACQ_Rows") : QStringLiteral("VEN_Rows");
        const QString tipi = acquisti ? QStringLiteral("(11, 12)") : QStringLiteral("(1, 2, 3)");
        // Example: rows with Qta 5 and 3 and QtaFatturata 5 and 3 add up to 8 and 8, so the
        // document is closed. With QtaFatturata 5 and 0 the sums are 8 against 5, so it stays
        // open.
        const QString chiusi =
            QStringLiteral("(SELECT IDDoc FROM %1 GROUP BY IDDoc HAVING SUM(Qta) = SUM(QtaFatturata))")
                .arg(righe);
        QList<std::pair<qlonglong, int>> cambiati;
        {
            // The first half lists heads to close and the second heads to reopen; only flags that
            // differ appear, in key order (ORDER BY 1). All of them are read and the recordset
            // closed before the first write.
            RecordsetPtr rs = objForm().GetRecordset(
                QStringLiteral(
                    "SELECT IDDoc, 1 AS Chiuso FROM %1 WHERE TipoDocumento IN %2 AND COALESCE(Chiuso, 0) "
                    "<> 1 AND IDDoc IN %3 UNION ALL SELECT IDDoc, 0 AS Chiuso FROM %1 WHERE "
                    "TipoDocumento IN %2 AND (Chiuso IS NULL OR Chiuso <> 0) AND IDDoc NOT IN %3 "
                    "ORDER BY 1")
                    .arg(testa, tipi, chiusi));
            for (; !rs->Eof(); rs->MoveNext())
                cambiati.append({rs->Field(0).toLongLong(), rs->Field(1).toInt()});
            rs->Close();
        }
        // Each change checked again as it is written: a save may have moved the rows since.
        const QString saldato =
            QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE IDDoc = :id GROUP BY IDDoc HAVING SUM(Qta) = "
                           "SUM(QtaFatturata))")
                .arg(righe);
        // Each update repeats the balance test for its own :id together with the current flag, so
        // a document that a save changed in the meantime is left as the save left it.
        for (const auto& [id, chiuso] : std::as_const(cambiati))
            objForm().EseguiQuery(
                chiuso ? QStringLiteral(
                             "UPDATE %1 SET Chiuso = 1, Versione = Versione + 1 WHERE IDDoc = :id AND "
                             "COALESCE(Chiuso, 0) <> 1 AND %2")
                             .arg(testa, saldato)
                       : QStringLiteral(
                             "UPDATE %1 SET Chiuso = 0, Versione = Versione + 1 WHERE IDDoc = :id AND "
                             "(Chiuso IS NULL OR Chiuso <> 0) AND NOT %2")
                             .arg(testa, saldato),
                {{QStringLiteral("id"), id}});
    });
    // Outside the trap, so it runs even when the body failed.
    QCoreApplication::processEvents();
}

void Principale::ColoraChiusi(bool InEvidenza) {
    ErroreTrappola::esegui(mittente(), QStringLiteral("ColoraChiusi"), [&] {
        // Remembers which list is painted, so rows it reads later and re-reads are painted too,
        // through the model signals in costruisciControlli.
        m_elencoColorato = Fg1->elenco();
        m_coloraEvidenza = InEvidenza;
        dipingiRighe(1, Fg1->Rows() - 1);
    });
}

void Principale::dipingiRighe(int prima, int ultima) {
    // An empty range, such as 1 to 0 for a list with only its heading, paints nothing.
    if (prima > ultima)
        return;
    const int colChiuso = Fg1->ColIndex(QStringLiteral("Chiuso"));
    const int colEvidenza = m_coloraEvidenza ? Fg1->ColIndex(QStringLiteral("InEvidenza")) : -1;
    // Without the needed columns the automatic painting stops before error 381 is raised.
    if (colChiuso < 0 || (m_coloraEvidenza && colEvidenza < 0)) {
        m_elencoColorato = nullptr;
        throw ErroreApplicazione(381, QStringLiteral("Invalid Col value"));
    }
    const int ultimaColonna = Fg1->Cols() - 1;
    // The evidence colour is laid after the closed one, so a row that is both closed and in
    // evidence ends in the evidence colour, the same value the quick filter gives its heading.
    for (int r = prima; r <= ultima; ++r) {
        if (Fg1->ValueMatrix(r, colChiuso) != 0)
            Fg1->setCellBackColor(r, 0, r, ultimaColonna, FlexGrid::coloreVB(0xC0FFC0));
        if (m_coloraEvidenza && Fg1->ValueMatrix(r, colEvidenza) != 0)
            Fg1->setCellBackColor(r, 0, r, ultimaColonna, FlexGrid::coloreVB(0x80FFFF));
    }
}

// ---- records of the list rows ----

FinestraRecord* Principale::finestraRecord(const QString& nome) const {
    // nullptr when the registry has no window of that name or the window is not a FinestraRecord.
    return qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(nome));
}

void Principale::Fg1_DblClick() {
    Clessidra clessidra;
    ErroreTrappola::esegui(mittente(), QStringLiteral("Fg1_DblClick"), [this] {
        // Needs at least one data row below the heading.
        if (Fg1->Rows() < 2)
            return;
        // With the heading current, the first data row is used.
        if (Fg1->Row() < 1)
            Fg1->setRow(1);
        const VoceRecord* v = trova(Record, OpzioneAttiva, CaptionFatAcc);
        if (!v)
            return;
        FinestraRecord* w = finestraRecord(QString::fromUtf8(v->finestra));
        if (!w)
            return;
        const QString query = QString::fromUtf8(v->query);
        // CaricaID takes the key from the list column named in the entry, and the query below is
        // bound with w->ID as CaricaID leaves it.
        objForm().CaricaID(this, w, QString::fromLatin1(v->colonna));
        // A query without :ID, as for Parametri azienda, runs with no values bound.
        objForm().RSxModifica(w, query,
                              query.contains(QLatin1String(":ID")) ? Parametri{{QStringLiteral("ID"), w->ID}}
                                                                   : Parametri());
        // The accompanying-invoice window takes the caption currently in use.
        if (!v->caption)
            w->setWindowTitle(CaptionFatAcc);
    });
}

void Principale::RichiamaNUOVO() {
    Clessidra clessidra;
    ErroreTrappola::esegui(mittente(), QStringLiteral("RichiamaNUOVO"), [this] {
        const VoceRecord* v = trova(Record, OpzioneAttiva, CaptionFatAcc);
        // Niente entries do nothing, and so does a caption with no entry.
        if (!v || v->nuovo == Nuovo::Niente)
            return;
        FinestraRecord* w = finestraRecord(QString::fromUtf8(v->finestra));
        if (!w)
            return;
        if (w->inModifica()) {
            // A record being edited is not dropped without a question: the window comes forward.
            w->show();
            w->raise();
            w->activateWindow();
            return;
        }
        if (v->pulizia) {
            // The row an earlier "Nuovo" of the window reserved and nobody saved; only a numeric
            // key can name one.
            bool numero = false;
            // Quotes are dropped before parsing, so an ID of '42' cleans row 42, while a key that
            // is not numeric is never cleaned.
            const qlonglong k = w->ID.toString().remove(QLatin1Char('\'')).toLongLong(&numero);
            if (numero)
                objForm().EseguiQuery(QString::fromLatin1(v->pulizia), {{QStringLiteral("K"), k}});
        }
        // Semplice calls NUOVO() directly. Otherwise NUOVO(bool) is invoked by name, with true for
        // ConVero and false for ConFalso, and NUOVO() runs when the window has no such invokable
        // method.
        if (v->nuovo == Nuovo::Semplice ||
            !QMetaObject::invokeMethod(w, "NUOVO", Qt::DirectConnection,
                                       Q_ARG(bool, v->nuovo == Nuovo::ConVero)))
            w->NUOVO();
        if (!v->caption)
            w->setWindowTitle(CaptionFatAcc);
    });
}

void Principale::EliminaRECORD() {
    Clessidra clessidra;
    ErroreTrappola::esegui(mittente(), QStringLiteral("EliminaRECORD"), [this] {
        // Needs at least one data row below the heading.
        if (Fg1->Rows() < 2)
            return;
        if (Fg1->Row() < 1)
            Fg1->setRow(1);
        const VoceRecord* v = trova(Record, OpzioneAttiva, CaptionFatAcc);
        // Entries with elimina false (the schedules, the numbering and the parameters) do nothing.
        if (!v || !v->elimina)
            return;
        FinestraRecord* w = finestraRecord(QString::fromUtf8(v->finestra));
        if (!w)
            return;
        if (w->inModifica()) {
            // The window holds a record being edited, not the chosen row: nothing is deleted.
            w->show();
            w->raise();
            w->activateWindow();
            return;
        }
        // The window takes the current row's key before ELIMINA acts on it.
        objForm().CaricaID(this, w, QString::fromLatin1(v->colonna));
        w->ELIMINA();
    });
}

// ---- side band and exit ----

void Principale::ActiveBar21_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(mittente(), QStringLiteral("ActiveBar21_ToolClick"), [this, Tool] {
        const QString nome = Tool->Name();
        QString aperto, titolo;
        if (nome == QLatin1String("Tabelle")) {
            aperto = QStringLiteral("Tab");
            titolo = QStringLiteral("Area Tabelle");
        } else if (nome == QLatin1String("Gestione")) {
            aperto = QStringLiteral("Ope");
            titolo = QStringLiteral("Area Gestione");
        } else if (nome == QLatin1String("Stampe")) {
            aperto = QStringLiteral("Sta");
            titolo = QStringLiteral("Area Stampe");
        } else {
            return;
        }
        // Only the chosen group stays open. The current item moves to it and the heading names the
        // area, while the list and OpzioneAttiva are left as they are.
        for (const char* gruppo : {"Tab", "Ope", "Sta"})
            if (QTreeWidgetItem* g = Nodo(QString::fromLatin1(gruppo)))
                g->setExpanded(g->data(0, RuoloChiave).toString() == aperto);
        TreeView1->setCurrentItem(Nodo(aperto));
        Text1->setText(titolo);
    });
}

void Principale::closeEvent(QCloseEvent* e) {
    bool chiudi = true;
    ErroreTrappola::esegui(mittente(), QStringLiteral("Form_Unload"), [&] {
        // Answering Annulla keeps the program open, and the event is ignored below.
        if (objForm().MSGYesNO(QStringLiteral("Confermi la chiusura del programma?"), NomeProdotto) ==
            Messaggi::Annulla) {
            chiudi = false;
            return;
        }
        // Every other window closes with its own closing steps; a record window whose user
        // chooses to keep editing keeps the program open.
        QList<QPointer<QWidget>> finestre;
        // Popups and tooltips are skipped, and hidden windows count only when they have no parent.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
                (w->isVisible() || !w->parentWidget()))
                finestre << w;
        // Held as QPointers because closing one window may destroy others in the list, and a
        // window already gone is skipped. The first refusal stops the loop, and the windows closed
        // so far stay closed.
        for (const QPointer<QWidget>& w : std::as_const(finestre)) {
            if (w && !w->close()) {
                chiudi = false;
                return;
            }
        }
        // The shared library objects are released only once every other window has closed, tab
        // before form.
        rilasciaOggetti();
    });
    // An error inside the body leaves chiudi true, so the window still closes.
    if (!chiudi) {
        e->ignore();
        return;
    }
    e->accept();
}

void Principale::ActiveBar24_ToolClick(Strumento* Tool) {
    Clessidra clessidra;
    ErroreTrappola::esegui(mittente(), QStringLiteral("ActiveBar24_ToolClick"), [&] {
        const QString nome = Tool->Name();
        // Help opens the first-use video guide.
        if (nome == QLatin1String("Help")) {
            Modulo::ApriGuidaVideo();
            return;
        }
        // Maps tool names to window names in RegistroFinestre; a name outside the table does
        // nothing.
        static const QHash<QString, QString> finestre{
            {QStringLiteral("Nuova"), QStringLiteral("NuovoDB")},
            {QStringLiteral("Backup"), QStringLiteral("BackupDatabase")},
            {QStringLiteral("Restore"), QStringLiteral("Restore")},
            {QStringLiteral("Elimina"), QStringLiteral("DropDatabase")}};
        const auto it = finestre.constFind(nome);
        if (it == finestre.cend())
            return;
        // The backup runs in its factory and shows nothing; the restore window gives nothing when
        // it has no backup to offer (it has already said so).
        if (QWidget* w = RegistroFinestre::finestra(*it)) {
            w->show();
            w->raise();
            w->activateWindow();
        }
    });
}

void Principale::ActiveBar22_ToolClick(Strumento* Tool) {
    // The tools act only on a list that a node has loaded.
    if (!Fg1->isVisible())
        return;
    ErroreTrappola::esegui(mittente(), QStringLiteral("ActiveBar22_ToolClick"), [&] {
        const QString nome = Tool->Name();
        // Nuovo does nothing for the company parameters and the two schedules. Otherwise the
        // current row's record is opened first, as Proprieta does, and then a new record is asked
        // for. On a list with only its heading, Fg1_DblClick returns at once and RichiamaNUOVO
        // still runs.
        if (nome == QLatin1String("Nuovo")) {
            if (OpzioneAttiva == QLatin1String("Parametri azienda") ||
                OpzioneAttiva == QLatin1String("Scadenzario Clienti") ||
                OpzioneAttiva == QLatin1String("Scadenzario Fornitori"))
                return;
            Fg1_DblClick();
            RichiamaNUOVO();
        } else if (nome == QLatin1String("Proprieta")) {
            Fg1_DblClick();
        } else if (nome == QLatin1String("Elimina")) {
            EliminaRECORD();
        } else if (nome == QLatin1String("Precedente")) {
            // MoveGrid is given the direction as the fixed words precedente and successivo.
            objTab().MoveGrid(this, QStringLiteral("precedente"));
        } else if (nome == QLatin1String("Successivo")) {
            objTab().MoveGrid(this, QStringLiteral("successivo"));
        } else if (nome == QLatin1String("A-Z")) {
            // Sorts the current column in ascending order.
            Fg1->Sort(Fg1->Col(), true);
        } else if (nome == QLatin1String("Facilita")) {
            objTab().VistaAlternata(this);
        } else if (nome == QLatin1String("Aggiorna")) {
            // Reloads the node; on success the quick-filter box is also emptied.
            EVENTITreeView();
        } else if (nome == QLatin1String("FiltroDati")) {
            if (!filtroDatiDisponibile()) {
                Messaggi::avviso(
                    QStringLiteral("La funzionalità Filtro Dati è disponibile solo per la sezione Gestione"),
                    QStringLiteral("Filtro Dati"));
                return;
            }
            // A local object, destroyed when this branch ends, so Mostra runs before that.
            FiltroDati finestra(this);
            finestra.Mostra();
        } else if (nome == QLatin1String("Excel")) {
            esportaLista();
        }
    });
}
