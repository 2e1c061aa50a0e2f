/*
 * Builds and runs the record window for one party in a customer or supplier role. All
 * role-specific texts, tables and reports come from one of two static DatiRuolo tables, picked in
 * the constructor. costruisci lays out the header, three tabs and the status band. It also records
 * which boxes map to columns of the party row and of the role row, and wires lookups, description
 * reads and Backspace clearing. The FinestraRecord base drives the overrides: LOADxLettura fills
 * the boxes from a joined recordset, SalvaDati writes them back into two recordsets, and NUOVO
 * reserves a key before clearing the form. Toolbar clicks for schedule, other role, print and help
 * are handled here; all other tools go to the base class.
 */
#include "FinestraAnagrafica.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "Caselle.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "Modulo.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "Report.h"
#include "RigheAnagrafica.h"
#include "RuoliAnagrafica.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using Anagrafiche::Ruolo;

// One pixel is 15 twips.
constexpr int Twip = 15;

} // namespace

// Returns a reference to one of two function-local statics, built on first use and kept until
// program exit, so the m_dati reference member stays valid for the window's whole life. Any role
// other than Fornitore gets the customer data. The braced lists fill DatiRuolo in declaration
// order, so a field added to the struct must go in at the same position in both lists.
const FinestraAnagrafica::DatiRuolo& FinestraAnagrafica::datiRuolo(Ruolo ruolo) {
    static const DatiRuolo cliente{
        Ruolo::Cliente,
        "AnagraficaClienti",
        "Anagrafica Clienti",
        "Codice Nazione",
        "Fatturazione",
        "TAB_BancheClienti",
        true,
        "Banche d'appoggio del cliente",
        "1.001",
        "VEN_Head",
        "Non è possibile eliminare il cliente:",
        "Risulta essere movimentato nel ciclo attivo",
        1,
        "ScadenzarioAttivo",
        "Scadenzario attivo",
        Ruolo::Fornitore,
        "AnagraficaFornitori",
        "2.001",
        "InserisciFornitore",
        "Inserisci in Anagrafica fornitori",
        "Si desidera inserire il cliente corrente nell'Anagrafica fornitori?",
        "Il Cliente corrente è già presente anche in Anagrafica Fornitori",
        "\\Rpt\\Tabelle\\SchedaCli.rpt",
        "Scheda Cliente",
        "Cliente: ",
        "Necessaria la Ragione sociale",
        "Un cliente con la Partita IVA indicata è già presente in anagrafica",
        "Un cliente con il Codice fiscale indicato è già presente in anagrafica",
    };
    // Mirrors the customer data with the roles swapped. Each names the other as altroRuolo, with
    // that window's name and proposed account, so each window's insert tool points at the other
    // window.
    static const DatiRuolo fornitore{
        Ruolo::Fornitore,
        "AnagraficaFornitori",
        "Anagrafica Fornitori",
        "Nazione",
        "Documenti",
        "TAB_BancheFornitori",
        false,
        "Banche d'appoggio del fornitore",
        "2.001",
        "ACQ_Head",
        "Non è possibile eliminare il fornitore:",
        "Risulta essere movimentato nel ciclo passivo",
        2,
        "ScadenzarioPassivo",
        "Scadenzario passivo",
        Ruolo::Cliente,
        "AnagraficaClienti",
        "1.001",
        "InserisciCliente",
        "Inserisci in Anagrafica clienti",
        "Si desidera inserire il fornitore corrente nell'Anagrafica clienti?",
        "Il Fornitore corrente è già presente anche in Anagrafica Clienti",
        "\\Rpt\\Tabelle\\SchedaFor.rpt",
        "Scheda Fornitore",
        "Fornitore: ",
        "Necessaria la ragione sociale",
        "Un fornitore con la Partita IVA indicata è già presente in anagrafica",
        "Un fornitore con il Codice fiscale indicato è già presente in anagrafica",
    };
    return ruolo == Ruolo::Fornitore ? fornitore : cliente;
}

// datiRuolo is called twice because the base is built before m_dati is bound, so m_dati cannot be
// used in the base initialiser.
FinestraAnagrafica::FinestraAnagrafica(QN7Form& form, Ruolo ruolo, QWidget* parent)
    : FinestraRecord(form, QString::fromUtf8(datiRuolo(ruolo).nomeFinestra), parent),
      m_dati(datiRuolo(ruolo)) {
    // The role table name is needed by the list query and by the role-row save query below.
    const QString tabellaRuolo = Anagrafiche::tabellaRuolo(ruolo);
    setWindowTitle(QString::fromUtf8(m_dati.caption));
    TitoloMessaggi = QString::fromUtf8(m_dati.caption);
    CampoChiave = QStringLiteral("IDAnagrafica");
    // The role row's table name comes from the fixed role list.
    QueryLista =
        QStringLiteral("SELECT * FROM TAB_Anagrafiche INNER JOIN %1 ON (TAB_Anagrafiche.IdAnagrafica = "
                       "%1.IdAnagrafica) ORDER BY RagioneSociale, TAB_Anagrafiche.IDAnagrafica")
            .arg(tabellaRuolo);
    // QuerySalva and QuerySalva2 select the party row and the role row separately by :ID: the two
    // rows SalvaDati writes through rs1 and RS2.
    QuerySalva = QStringLiteral("SELECT * FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID");
    QuerySalva2 = QStringLiteral("SELECT * FROM %1 WHERE IDAnagrafica = :ID").arg(tabellaRuolo);
    QueryChiavi = QStringLiteral("SELECT IDAnagrafica FROM TAB_Anagrafiche");
    // Deletes only a row whose RagioneSociale is still NULL, the key-only reservation, so a saved
    // party with the same key is never removed by it.
    QueryRigaRiservata =
        QStringLiteral("DELETE FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID AND RagioneSociale IS NULL");
    controlloPrimaDellaDomanda = true;
    // Runs last because costruisci reads m_dati for labels, tab titles, the bank table and the
    // toolbar tooltips.
    costruisci();
}

// InserisciAltroRuolo calls this on the other role's window. The role table therefore follows that
// window's own m_dati.ruolo, and the party is loaded joined to the target role's table. It is the
// list join of QueryLista narrowed to one key.
QString FinestraAnagrafica::queryParte() const {
    return QStringLiteral("SELECT * FROM TAB_Anagrafiche INNER JOIN %1 ON (TAB_Anagrafiche.IdAnagrafica = "
                          "%1.IdAnagrafica) WHERE TAB_Anagrafiche.IDAnagrafica = :ID")
        .arg(Anagrafiche::tabellaRuolo(m_dati.ruolo));
}

// ---- controls ----

QLineEdit* FinestraAnagrafica::casella(QWidget* padre, const char* nome, int massimo) {
    // Every input box starts disabled and is passed to segnaCampoInput. A massimo of 0 or less
    // leaves the length unlimited; for example, Text3 gets 11 and Text4 gets 16.
    auto* t = new QLineEdit(padre);
    t->setObjectName(QString::fromLatin1(nome));
    if (massimo > 0)
        Caselle::limitaTesto(t, massimo);
    segnaCampoInput(t);
    t->setEnabled(false);
    return t;
}

// The box is read-only with no length limit, so only a lookup or code calling setText fills it;
// typing cannot. Its width is capped at 120 pixels.
QLineEdit* FinestraAnagrafica::casellaCodice(QWidget* padre, const char* nome) {
    QLineEdit* t = casella(padre, nome, 0);
    t->setReadOnly(true);
    t->setMaximumWidth(120);
    return t;
}

// Unlike casella and casellaCodice, this box is not passed to segnaCampoInput; it is created
// read-only and disabled.
QLineEdit* FinestraAnagrafica::casellaDescrizione(QWidget* padre, const char* nome) {
    auto* t = new QLineEdit(padre);
    t->setObjectName(QString::fromLatin1(nome));
    t->setReadOnly(true);
    t->setEnabled(false);
    return t;
}

// The button is 28 pixels wide, is passed to segnaCampoInput like the input boxes, and starts
// disabled.
QPushButton* FinestraAnagrafica::pulsanteRicerca(QWidget* padre, const char* nome) {
    auto* b = new QPushButton(QStringLiteral("..."), padre);
    b->setObjectName(QString::fromLatin1(nome));
    b->setFixedWidth(28);
    segnaCampoInput(b);
    b->setEnabled(false);
    return b;
}

// A null pulsante or descrizione is simply left out. The description gets stretch factor 1, so it
// takes the spare width while the code box keeps its capped width. The layout is returned
// unparented, for addRow to take over.
QLayout* FinestraAnagrafica::rigaCodice(QLineEdit* codice, QPushButton* pulsante, QLineEdit* descrizione) {
    auto* riga = new QHBoxLayout;
    riga->addWidget(codice);
    if (pulsante)
        riga->addWidget(pulsante);
    if (descrizione)
        riga->addWidget(descrizione, 1);
    return riga;
}

void FinestraAnagrafica::collegaDescrizione(QLineEdit* codice, QLineEdit* descrizione, const QString& sql,
                                            bool inAvviso) {
    // Every text change reruns the read. An empty code clears the description without a query. The
    // procedure name handed to the trap is the box name plus "_Change", for example
    // "Text17_Change". sql is captured by value, so a temporary argument is fine.
    connect(codice, &QLineEdit::textChanged, this,
            [this, codice, descrizione, sql, inAvviso](const QString& testo) {
                const QString procedura = codice->objectName() + QStringLiteral("_Change");
                const auto leggi = [&] {
                    descrizione->setText(testo.isEmpty() ? QString()
                                                         : form().GetTesto(sql, QStringLiteral("Descrizione"),
                                                                           {{QStringLiteral("c"), testo}}));
                };
                if (inAvviso)
                    ErroreTrappola::eseguiInAvviso(nome(), procedura, leggi);
                else
                    ErroreTrappola::esegui(nome(), procedura, leggi);
            });
}

// QHash::insert replaces an earlier action for the same box, so the last registration wins.
void FinestraAnagrafica::svuotaConBackspace(QLineEdit* casella, std::function<void()> azione) {
    m_backspace.insert(casella, std::move(azione));
    casella->installEventFilter(this);
}

// Only Backspace presses on registered boxes are consumed. The box is cleared, a non-empty action
// runs, and returning true stops QLineEdit from also deleting a character. For the read-only code
// boxes this is the only keyboard way to empty them. The clear fires textChanged, so
// collegaDescrizione then empties the linked description without a query.
bool FinestraAnagrafica::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* casella = qobject_cast<QLineEdit*>(o);
        const auto it = casella ? m_backspace.constFind(casella) : m_backspace.constEnd();
        if (it != m_backspace.constEnd() && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace) {
            casella->clear();
            if (*it)
                (*it)();
            return true;
        }
    }
    return FinestraRecord::eventFilter(o, e);
}

// Builds the Browser on the stack and hands it the query, the column keys and the bound
// parameters. LoadTable then receives the caption, the target box and the column name.
void FinestraAnagrafica::ricerca(const QString& sql, const QString& colonne, const QString& caption,
                                 QLineEdit* destinazione, const QString& colonna,
                                 const QVariantMap& parametri) {
    Browser b(this);
    b.TABFormSQL = sql;
    b.TABColsFormName = colonne;
    b.TABFormParametri = parametri;
    b.LoadTable(caption, destinazione, colonna);
}

void FinestraAnagrafica::costruisci() {
    resize(920, 640);

    // Record toolbar: the record tools, then the party's own, "Stampa" among them.
    ActiveBar21->removeAction(&ActiveBar21->Tools(6));
    // The tool names given here are the ones ActiveBar21_ToolClick compares against. Renaming
    // strumentoAltroRuolo in DatiRuolo therefore changes both the tool and its dispatch. Tool19
    // and Tool22 get no caption or tooltip.
    ActiveBar21->aggiungiStrumento(21, QStringLiteral("Scadenzario"), QStringLiteral("Scadenzario"),
                                   QString::fromUtf8(m_dati.tooltipScadenzario));
    const QString altro = QString::fromUtf8(m_dati.strumentoAltroRuolo);
    ActiveBar21->aggiungiStrumento(23, altro, altro, QString::fromUtf8(m_dati.tooltipAltroRuolo));
    ActiveBar21->aggiungiStrumento(19, QStringLiteral("Tool19"), QString(), QString());
    ActiveBar21->mostraSullaBarra(6);
    ActiveBar21->aggiungiStrumento(22, QStringLiteral("Tool22"), QString(), QString());
    ActiveBar21->aggiungiStrumento(9, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help"));
    // The card can be printed whenever a party is shown.
    ActiveBar21->Tools(6).setEnabled(true);

    // Header: key and names.
    auto* testa = new QFormLayout;
    // The key is shown in a description box, never editable; it is filled only by LOADxLettura and
    // NUOVO.
    Text5 = casellaDescrizione(this, "Text5");
    Text5->setMaximumWidth(120);
    // The names take up to 40 characters, the VAT number 11 and the tax code 16.
    Text1 = casella(this, "Text1", 40);
    Text2 = casella(this, "Text2", 40);
    Text3 = casella(this, "Text3", 11);
    Text4 = casella(this, "Text4", 16);
    testa->addRow(QStringLiteral("ID"), Text5);
    testa->addRow(QStringLiteral("Ragione sociale"), Text1);
    testa->addRow(QStringLiteral("Ragione sociale aggiuntiva"), Text2);
    testa->addRow(QStringLiteral("Partita IVA"), Text3);
    testa->addRow(QStringLiteral("Codice fiscale"), Text4);
    layoutFinestra->addLayout(testa);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Stretch factor 1 gives the tabs all the height the header and status band leave.
    layoutFinestra->addWidget(SSTab1, 1);

    // "Generale": the registered office and the role's account and contact.
    auto* generale = new QWidget(SSTab1);
    auto* lGenerale = new QVBoxLayout(generale);
    auto* sede = new QGroupBox(QStringLiteral("Sede legale"), generale);
    auto* fSede = new QFormLayout(sede);
    Text6 = casella(sede, "Text6", 40);
    Text7 = casella(sede, "Text7", 5);
    Text10 = casella(sede, "Text10", 40);
    Text11 = casella(sede, "Text11", 2);
    Text8 = casella(sede, "Text8", 15);
    Text9 = casella(sede, "Text9", 15);
    Text12 = casella(sede, "Text12", 15);
    Text13 = casella(sede, "Text13", 15);
    Text14 = casella(sede, "Text14", 60);
    Text15 = casella(sede, "Text15", 40);
    Text17 = casella(sede, "Text17", 2);
    Text17->setMaximumWidth(60);
    Text16 = casellaDescrizione(sede, "Text16");
    Command1 = pulsanteRicerca(sede, "Command1");
    Text18 = casella(sede, "Text18", 40);
    Text20 = casellaCodice(sede, "Text20");
    Text19 = casellaDescrizione(sede, "Text19");
    Command2 = pulsanteRicerca(sede, "Command2");
    Text21 = casella(sede, "Text21", 40);
    fSede->addRow(QStringLiteral("Indirizzo"), Text6);
    fSede->addRow(QStringLiteral("CAP"), Text7);
    fSede->addRow(QStringLiteral("Città"), Text10);
    fSede->addRow(QStringLiteral("Prov."), Text11);
    fSede->addRow(QStringLiteral("Telefono"), Text8);
    fSede->addRow(QStringLiteral("Altro Telefono"), Text9);
    fSede->addRow(QStringLiteral("Cellulare"), Text12);
    fSede->addRow(QStringLiteral("Fax"), Text13);
    fSede->addRow(QStringLiteral("Indirizzo @ e-mail"), Text14);
    fSede->addRow(QStringLiteral("Indirizzo web"), Text15);
    // The label is "Codice Nazione" for customers and "Nazione" for suppliers. Text17 is a plain
    // two-character input, so the nation code can be typed as well as picked with Command1.
    fSede->addRow(QString::fromUtf8(m_dati.etichettaNazione), rigaCodice(Text17, Command1, Text16));
    fSede->addRow(QStringLiteral("Riferimento interno"), Text18);
    fSede->addRow(QStringLiteral("Conto"), rigaCodice(Text20, Command2, Text19));
    fSede->addRow(QStringLiteral("Contatto"), Text21);
    lGenerale->addWidget(sede);
    lGenerale->addStretch();
    SSTab1->addTab(generale, QStringLiteral("Generale"));

    // The second tab: price list, payment terms, fixed due day, end of validity.
    auto* parametri = new QWidget(SSTab1);
    // Rows a derived window appends to moduloParametri appear below Fine validità. Frames added to
    // layoutParametri appear below that whole form.
    layoutParametri = new QVBoxLayout(parametri);
    auto* gruppo = new QGroupBox(QStringLiteral("Parametri"), parametri);
    auto* fParametri = new QFormLayout(gruppo);
    Text26 = casellaCodice(gruppo, "Text26");
    Text27 = casellaDescrizione(gruppo, "Text27");
    Command4 = pulsanteRicerca(gruppo, "Command4");
    Text23 = casellaCodice(gruppo, "Text23");
    Text22 = casellaDescrizione(gruppo, "Text22");
    Command3 = pulsanteRicerca(gruppo, "Command3");
    fParametri->addRow(QStringLiteral("Condizione di pagamento"), rigaCodice(Text26, Command4, Text27));
    fParametri->addRow(QStringLiteral("Codice Listino"), rigaCodice(Text23, Command3, Text22));
    layoutParametri->addWidget(gruppo);
    moduloParametri = new QFormLayout;
    // Two characters at most, so the fixed due day is bounded to 99; Text28_Change rejects
    // non-digits.
    Text28 = casella(parametri, "Text28", 2);
    Text28->setMaximumWidth(60);
    moduloParametri->addRow(QStringLiteral("Giorno scadenza"), Text28);
    Check3 = new QCheckBox(QStringLiteral("Fine validità"), parametri);
    Check3->setObjectName(QStringLiteral("Check3"));
    segnaCampoInput(Check3);
    Check3->setEnabled(false);
    moduloParametri->addRow(Check3);
    layoutParametri->addLayout(moduloParametri);
    SSTab1->addTab(parametri, QString::fromUtf8(m_dati.schedaParametri));

    // "Banche": the bank accounts.
    auto* schedaBanche = new QWidget(SSTab1);
    auto* lBanche = new QVBoxLayout(schedaBanche);
    lBanche->addWidget(new QLabel(QString::fromUtf8(m_dati.titoloBanche), schedaBanche));
    // The grid is built on the customer or supplier bank table; bancaDefault is true only for
    // customers. Its grid, data source and bar are exposed as Fg1, Adodc1 and ActiveBar22.
    banche = new BancheAnagrafica(this, schedaBanche, QString::fromUtf8(m_dati.tabellaBanche),
                                  m_dati.bancaDefault);
    Fg1 = banche->griglia;
    Adodc1 = banche->dati;
    ActiveBar22 = banche->barra;
    SSTab1->addTab(schedaBanche, QStringLiteral("Banche"));

    // Status band: keyboard indicators.
    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    ActiveBar23->setSizeGripEnabled(false);
    // The four indicator labels are fixed text; nothing in this file updates them.
    for (const char* indicatore : {"INS", "CAPS", "NUM", "SCRL"})
        ActiveBar23->addPermanentWidget(new QLabel(QString::fromLatin1(indicatore), ActiveBar23));
    layoutFinestra->addWidget(ActiveBar23);

    // Both lists are loaded as text and saved verbatim: m_campiParte into TAB_Anagrafiche (rs1),
    // m_campiRuolo into the role table (RS2). Text21, Text28 and Check3 are left out because each
    // is read or written by hand in LOADxLettura and SalvaDati.
    m_campiParte = {{Text1, QStringLiteral("RagioneSociale")}, {Text2, QStringLiteral("RagioneSociale2")},
                    {Text3, QStringLiteral("PartitaIva")},     {Text4, QStringLiteral("CodiceFiscale")},
                    {Text6, QStringLiteral("Indirizzo")},      {Text7, QStringLiteral("Cap")},
                    {Text10, QStringLiteral("Citta")},         {Text11, QStringLiteral("Provincia")},
                    {Text8, QStringLiteral("Telefono")},       {Text9, QStringLiteral("telefono2")},
                    {Text12, QStringLiteral("Portatile")},     {Text13, QStringLiteral("Fax")},
                    {Text14, QStringLiteral("E_mail")},        {Text15, QStringLiteral("Internet")},
                    {Text17, QStringLiteral("CodNazione")}};
    m_campiRuolo = {{Text18, QStringLiteral("RifInterno")},
                    {Text20, QStringLiteral("CodConto")},
                    {Text26, QStringLiteral("CodPagamento")},
                    {Text23, QStringLiteral("CodListino")}};

    collegaDescrizione(Text17, Text16,
                       QStringLiteral("SELECT Descrizione FROM TAB_Nazioni WHERE CodNazione = :c"));
    collegaDescrizione(Text20, Text19,
                       QStringLiteral("SELECT Descrizione FROM TAB_PianoDeiConti WHERE CodConto = :c"));
    // The price list's look-up and description report a failure in the standard message box.
    collegaDescrizione(Text23, Text22,
                       QStringLiteral("SELECT Descrizione FROM TAB_Listini WHERE CodListino = :c"), true);
    collegaDescrizione(
        Text26, Text27,
        QStringLiteral("SELECT Descrizione FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = :c"));
    // No extra action is given, since the cleared text already empties the description. Text20 is
    // not registered here.
    svuotaConBackspace(Text17);
    svuotaConBackspace(Text23);
    svuotaConBackspace(Text26);
    // Every edit, pasted text included, is checked at once.
    connect(Text28, &QLineEdit::textChanged, this, [this] { Text28_Change(); });

    // The picked CodNazione lands in Text17, whose textChanged then reads the nation's
    // description.
    connect(Command1, &QPushButton::clicked, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Command1_Click"), [this] {
            ricerca(
                QStringLiteral("SELECT CodNazione,Descrizione,CodISO FROM TAB_Nazioni ORDER BY CodNazione"),
                QStringLiteral("CodNazione,Descrizione,CodISO"), QStringLiteral("Nazioni"), Text17,
                QStringLiteral("CodNazione"));
        });
    });
    // The account is the one proposed or stored: its button has no action.
    connect(Command3, &QPushButton::clicked, this, [this] {
        // :tipo is bound to tipoListino (1 for customers, 2 for suppliers). Lists with
        // ListinoBloccato = 1 are never offered. Failures go through the same plain trap as the
        // price list's description.
        ErroreTrappola::eseguiInAvviso(nome(), QStringLiteral("Command3_Click"), [this] {
            ricerca(QStringLiteral("SELECT CodListino,Descrizione,ConIVA,ListinoBloccato,UltimaModifica FROM "
                                   "TAB_Listini WHERE TipoListino = :tipo AND ListinoBloccato <> 1 ORDER BY "
                                   "CodListino"),
                    QStringLiteral("Codice,Descrizione,ListinoIvato,ListinoBloccato,UltimaVariazione"),
                    QStringLiteral("Listini"), Text23, QStringLiteral("Codice"),
                    {{QStringLiteral("tipo"), m_dati.tipoListino}});
        });
    });
    connect(Command4, &QPushButton::clicked, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Command4_Click"), [this] {
            // Unlike the other lookups, the caption here is the window's name from nome(), not a
            // fixed text.
            ricerca(QStringLiteral("SELECT CodPagamento,Descrizione,NrRate FROM TAB_CondizioniPagamentoHead "
                                   "ORDER BY CodPagamento"),
                    QStringLiteral("CodicePagamento,Descrizione,NumeroRate"), nome(), Text26,
                    QStringLiteral("CodicePagamento"));
        });
    });
}

// Holds only the bank rows. Derived windows override this to add grids, and every loop in load,
// save, new, edit and reset then covers them.
QList<RigheAnagrafica*> FinestraAnagrafica::righe() const {
    return {banche};
}

// Runs on each change. A value with any non-digit, such as "1a" or "-5", raises the warning and is
// cleared. The clear re-enters with empty text and returns early; \z anchors the match to the
// whole string.
void FinestraAnagrafica::Text28_Change() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Text28_Change"), [this] {
        static const QRegularExpression cifre(QStringLiteral("^[0-9]+\\z"));
        if (Text28->text().isEmpty() || cifre.match(Text28->text()).hasMatch())
            return;
        Messaggi::avviso(QStringLiteral("Giorno Scadenza deve contenere un valore numerico"), NomeProdotto,
                         Messaggi::Tipo::Attenzione);
        Text28->clear();
    });
}

// ---- record ----

void FinestraAnagrafica::LOADxLettura(RecordsetPtr RS) {
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [&] {
        // The controls are locked first: a loaded record is shown read-only until Modifica.
        QN7Form::AbilitaControlli(this, false);
        // ID keeps the field's QVariant as read; Text5 shows its text form.
        ID = RS->Field(QStringLiteral("IDAnagrafica"));
        Text5->setText(RS->testo(QStringLiteral("IDAnagrafica")));
        for (const auto& [casella, colonna] : std::as_const(m_campiParte))
            casella->setText(RS->testo(colonna));
        for (const auto& [casella, colonna] : std::as_const(m_campiRuolo))
            casella->setText(RS->testo(colonna));
        // The joined row has the party's Contatto (the carriers' flag) first and the role
        // row's contact person last: the window shows the contact person.
        int contatto = -1;
        // The loop does not stop at the first match, so contatto ends as the last "Contatto"
        // column in field order. With none found, c is null and the box is emptied.
        for (int i = 0; i < RS->FieldCount(); ++i)
            if (RS->FieldName(i).compare(QLatin1String("Contatto"), Qt::CaseInsensitive) == 0)
                contatto = i;
        const QVariant c = contatto >= 0 ? RS->Field(contatto) : QVariant();
        Text21->setText(c.isNull() ? QString() : c.toString());
        Text28->setText(RS->testo(QStringLiteral("GGFissoScadenza")));
        const QVariant fine = RS->Field(QStringLiteral("FineValidita"));
        // A null or zero FineValidita leaves the box unchecked; any other integer checks it.
        Check3->setChecked(!fine.isNull() && fine.toInt() != 0);
        // Runs before Close, so derived windows read the same open recordset.
        caricaRuolo(RS);
        RS->Close();

        // Each grid reloads for the new ID and is locked. Printing is re-enabled only when the
        // window is not in edit mode.
        for (RigheAnagrafica* r : righe()) {
            r->carica();
            r->blocca(true);
        }
        if (!inModifica())
            ActiveBar21->Tools(6).setEnabled(true);
    });
}

void FinestraAnagrafica::SalvaDati(RecordsetPtr rs1, RecordsetPtr RS2) {
    // The grids' pending rows first, inside the save's transaction.
    for (RigheAnagrafica* r : righe())
        r->scrivi();

    // The party row reserved by "Nuovo" is written again if something removed it meanwhile.
    if (rs1->Eof())
        rs1->AddNew();
    // The role flag column is set to 1 on every save, so the party is marked in this role even
    // when its row was re-added above.
    rs1->setField(QStringLiteral("IDAnagrafica"), ID);
    rs1->setField(Anagrafiche::colonnaRuolo(m_dati.ruolo), 1);
    for (const auto& [casella, colonna] : std::as_const(m_campiParte))
        rs1->setField(colonna, casella->text());
    // FineValidita is written as 1 or 0, never NULL.
    rs1->setField(QStringLiteral("FineValidita"), Check3->isChecked() ? 1 : 0);

    // The role row is created on the party's first save in this role; only then is its key set.
    if (RS2->Eof()) {
        RS2->AddNew();
        RS2->setField(QStringLiteral("IDAnagrafica"), ID);
    }
    for (const auto& [casella, colonna] : std::as_const(m_campiRuolo))
        RS2->setField(colonna, casella->text());
    RS2->setField(QStringLiteral("Contatto"), Text21->text());
    // An emptied fixed due day is removed, not kept.
    RS2->setField(QStringLiteral("GGFissoScadenza"),
                  Text28->text().isEmpty() ? QVariant() : QVariant(Text28->text().toInt()));
    // Runs after the base fields, so a derived window can overwrite any value set above before
    // Update.
    scriviRuolo(rs1, RS2);

    // The party row is updated before the role row, and each recordset is closed after its update.
    rs1->Update();
    rs1->Close();
    RS2->Update();
    RS2->Close();
}

void FinestraAnagrafica::NUOVO() {
    ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [this] {
        // NUOVO can be called on a hidden window, which is shown before the form is reset.
        if (!isVisible())
            show();
        // A reserved row this window still holds is given up first.
        if (inModifica())
            eliminaRigaRiservata();
        scartaModificheRighe();
        // The key first: if it cannot be reserved the window stays as it was.
        nuovoRiservato(QueryChiavi, CampoChiave, [this] {
            // Order matters. The form is cleared after entering edit mode and before the defaults,
            // otherwise SvuotaCampi would wipe them. nuovoRuolo runs last, so derived defaults are
            // not overwritten.
            QN7Form::ButtonModifica(this);
            QN7Form::AbilitaControlli(this, true);
            QN7Form::SvuotaCampi(this);
            for (RigheAnagrafica* r : righe()) {
                r->carica();
                r->blocca(false);
            }
            Text5->setText(ID.toString());
            // Proposes "1.001" for customers or "2.001" for suppliers, which fires the account's
            // description read.
            Text20->setText(QString::fromUtf8(m_dati.contoNuovo));
            Check3->setChecked(false);
            nuovoRuolo();
        });
    });
}

bool FinestraAnagrafica::CheckBeforeDELETE() {
    // The check treats an empty concatenation as no references. For example, with no document or
    // journal header but one journal line whose IDCliFor equals the key, riferimenti is non-empty
    // and deletion is refused.
    const Parametri p = parametriID();
    // The documents table is one of the two fixed names of the role data.
    const QString riferimenti =
        form().GetTesto(QStringLiteral("SELECT IDAnagrafica FROM %1 WHERE IDAnagrafica = :ID")
                            .arg(QString::fromUtf8(m_dati.tabellaDocumenti)),
                        QStringLiteral("IDAnagrafica"), p) +
        form().GetTesto(QStringLiteral("SELECT IDAnagrafica FROM PrimaNota_Head WHERE IDAnagrafica = :ID"),
                        QStringLiteral("IDAnagrafica"), p) +
        // The lines of the journal name their party themselves (the manual ones only there).
        form().GetTesto(QStringLiteral("SELECT IDCliFor FROM PrimaNota_Cont WHERE IDCliFor = :ID LIMIT 1"),
                        QStringLiteral("IDCliFor"), p);
    if (riferimenti.isEmpty())
        return true;
    // The box shows the role's explanation under its "cannot delete" heading, titled with the
    // window caption.
    Messaggi::mostra({Messaggi::Tipo::Box, TitoloMessaggi, QString::fromUtf8(m_dati.testoElimina),
                      QString::fromUtf8(m_dati.intestazioneElimina)});
    return false;
}

void FinestraAnagrafica::eliminaRecord() {
    // The rule for keeping the party when it holds another role lives in RuoliAnagrafica; only the
    // role and key are passed.
    RuoliAnagrafica::eliminaRuolo(form(), m_dati.ruolo, ID);
}

void FinestraAnagrafica::FormatGRID() {
    // Formatting is delegated to the bank rows, inside the window's trap.
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [this] { banche->formatta(); });
}

QString FinestraAnagrafica::motiviDuplicati() const {
    QString motivi;
    // Only parties in this role count; an empty value is never a duplicate.
    const QString ruolo = Anagrafiche::colonnaRuolo(m_dati.ruolo);
    // The role column (for example, the customer flag) restricts the search to parties in this
    // role, and IDAnagrafica <> :ID skips the party itself. A non-empty lookup result means
    // another party uses the same value.
    auto duplicato = [&](QLineEdit* casella, const QString& colonna) {
        return !casella->text().isEmpty() &&
               !form()
                    .GetTesto(QStringLiteral("SELECT %1 FROM TAB_Anagrafiche WHERE %2 = 1 AND %1 = :v AND "
                                             "IDAnagrafica <> :ID")
                                  .arg(colonna, ruolo),
                              colonna, {{QStringLiteral("v"), casella->text()}, {QStringLiteral("ID"), ID}})
                    .isEmpty();
    };
    // Each reason ends in "\r\n"; an empty result means neither value is duplicated.
    if (duplicato(Text3, QStringLiteral("PartitaIva")))
        motivi += QString::fromUtf8(m_dati.partitaIvaDuplicata) + QStringLiteral("\r\n");
    if (duplicato(Text4, QStringLiteral("CodiceFiscale")))
        motivi += QString::fromUtf8(m_dati.codiceFiscaleDuplicato) + QStringLiteral("\r\n");
    return motivi;
}

// ---- toolbar ----

void FinestraAnagrafica::ActiveBar21_ToolClick(Strumento* Tool) {
    // The hourglass while the tool runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every exit, the early return, the base-class path and a
    // thrown exception included.
    const auto ripristina = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QString n = Tool->Name();
    // The other-role tool is matched by its name in m_dati, for example "InserisciFornitore" in
    // the customer window. Any name not listed falls through to the base class.
    if (n == QLatin1String("Scadenzario") || n == QLatin1String(m_dati.strumentoAltroRuolo) ||
        n == QLatin1String("Stampa") || n == QLatin1String("Help")) {
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"), [&] {
            if (n == QLatin1String("Scadenzario"))
                Scadenzario();
            else if (n == QLatin1String("Stampa"))
                Stampa();
            else if (n == QLatin1String("Help"))
                Modulo::ApriGuidaVideo();
            else
                InserisciAltroRuolo();
        });
        return;
    }
    FinestraRecord::ActiveBar21_ToolClick(Tool);
}

void FinestraAnagrafica::Modifica() {
    // The grids are unlocked only after the base class has entered edit mode.
    FinestraRecord::Modifica();
    for (RigheAnagrafica* r : righe())
        r->blocca(false);
}

void FinestraAnagrafica::strumentiDopoSalvataggio() {
    // Printing is re-enabled after a save, as after a load outside edit mode and in the initial
    // state.
    ActiveBar21->Tools(6).setEnabled(true);
}

void FinestraAnagrafica::scartaModificheRighe() {
    // Also called by NUOVO before a key is reserved, so pending grid rows of the previous party
    // are dropped.
    for (RigheAnagrafica* r : righe())
        r->scarta();
}

void FinestraAnagrafica::statoIniziale() {
    FinestraRecord::statoIniziale();
    // The grids are locked again with the rest of the form.
    for (RigheAnagrafica* r : righe())
        r->blocca(true);
    ActiveBar21->Tools(6).setEnabled(true);
}

bool FinestraAnagrafica::recordPresente() const {
    // A default QVariant fails the first test, a null one the second, and an empty string the
    // third.
    return ID.isValid() && !ID.isNull() && !ID.toString().isEmpty();
}

void FinestraAnagrafica::Scadenzario() {
    // Nothing happens without a name or a key.
    if (Text1->text().isEmpty() || !recordPresente())
        return;
    // The schedule window is reached by name; nothing happens while the program has none.
    auto* w = qobject_cast<FinestraRecord*>(
        RegistroFinestre::finestra(QString::fromUtf8(m_dati.finestraScadenzario)));
    if (!w)
        return;
    // The key is parsed from Text5; text that is not a number gives 0.
    const qlonglong chiave = Text5->text().toLongLong();
    form().RSxModifica(w,
                       QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID"),
                       {{QStringLiteral("ID"), chiave}}, chiave);
}

void FinestraAnagrafica::InserisciAltroRuolo() {
    // Copying is refused in edit mode, so the unsaved state of this window is never copied.
    if (inModifica()) {
        Messaggi::avviso(QStringLiteral("Questa funzionalità non è disponibile in modalità Modifica"),
                         windowTitle(), Messaggi::Tipo::Avviso);
        return;
    }
    if (!recordPresente())
        return;
    if (form().MSGYesNO(QString::fromUtf8(m_dati.domandaAltroRuolo), TitoloMessaggi) != Messaggi::OK)
        return;
    // aggiungiRuolo returning false is reported as the party already being in the other role.
    if (!RuoliAnagrafica::aggiungiRuolo(form(), m_dati.altroRuolo, ID,
                                        QString::fromUtf8(m_dati.contoAltroRuolo))) {
        Messaggi::avviso(QString::fromUtf8(m_dati.giaPresenteAltroRuolo), windowTitle(),
                         Messaggi::Tipo::Attenzione);
        return;
    }
    auto* w = qobject_cast<FinestraAnagrafica*>(
        RegistroFinestre::finestra(QString::fromUtf8(m_dati.finestraAltroRuolo)));
    if (!w)
        return;
    // The party is loaded in the other window through that window's own join, bound to this
    // window's ID.
    form().RSxModifica(w, w->queryParte(), {{QStringLiteral("ID"), ID}}, ID);
    // The offsets are integer pixel values: 500 / 15 = 33 and 400 / 15 = 26.
    w->move(500 / Twip, 400 / Twip);
}

void FinestraAnagrafica::Stampa() {
    // The card is selected by the bare key.
    bool numero = false;
    // Single quotes are stripped before parsing; for example, "'42'" gives 42 and the selection
    // "{TAB_Anagrafiche.IDAnagrafica}=42". Text that is not a number prints nothing.
    const qlonglong chiave = ID.toString().remove(QLatin1Char('\'')).toLongLong(&numero);
    if (!numero)
        return;
    // The criterion line reads "Cliente: " or "Fornitore: " followed by the current Ragione
    // sociale.
    Report::istanza()->LoadReport(QString::fromUtf8(m_dati.report), QString::fromUtf8(m_dati.titoloReport),
                                  QStringLiteral("{TAB_Anagrafiche.IDAnagrafica}=%1").arg(chiave),
                                  QString::fromUtf8(m_dati.criterioReport) + Text1->text());
}
