/*
 * Edits the single company-parameters record across five tabs. m_testi and m_flag pair each text
 * box and check box with a column of TAB_ParametriAzienda, and both LOADxLettura and SalvaDati
 * walk those pairs. The VAT periodicity is kept apart in SCAD_ParametriIVA, and the bank rows sit
 * in the Fg1 grid, which Adodc1 saves as a batch. The constructor builds the widgets, then fills
 * the maps, then connects the signals, so the pointers exist before they are used. Modifica
 * unlocks editing, and Salva validates with CheckCAMPI, stores through form().RSxSalvare and reads
 * everything back.
 */
#include "ParametriAzienda.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "Caselle.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "Modulo.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RigheGriglia.h"
#include "SportelliBancari.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString NomeFinestra = QStringLiteral("ParametriAzienda");

// Ordered by RagioneSociale, the same column the constructor sets as CampoChiave.
const QString QueryParametri = QStringLiteral("SELECT * FROM TAB_ParametriAzienda ORDER BY RagioneSociale");
// The thirteen selected columns line up one to one with the thirteen headers in ColonneBanche, so
// adding or moving a column means changing both lists in the same order.
const QString QueryBanche = QStringLiteral(
    "SELECT IDBanca,Descrizione,Agenzia,Indirizzo,Cap,Citta,provincia,NumeroCC,IBAN,ABI,CAB,CodiceCIN,"
    "BancaDefault FROM TAB_BancheAzienda ORDER BY IDBanca ASC");
// "Nr" and "Descrizione" are looked up by name through ColIndex in the grid handlers, FormatGRID
// and ActiveBar22_ToolClick, so renaming either header breaks those lookups.
const QString ColonneBanche = QStringLiteral(
    "Nr,Descrizione,Agenzia,Indirizzo,CAP,Città,Provincia,NumeroCC,IBAN,ABI,CAB,CodiceCIN,Default");

// Every box made here starts disabled and marked as an input field. A massimo of 0 skips the
// length limit, which is how Text5 gets no limit.
QLineEdit* casella(QWidget* padre, const char* nome, int massimo) {
    auto* t = new QLineEdit(padre);
    t->setObjectName(QString::fromLatin1(nome));
    if (massimo > 0)
        Caselle::limitaTesto(t, massimo);
    FinestraRecord::segnaCampoInput(t);
    t->setEnabled(false);
    return t;
}

// The check-box counterpart of casella: marked as input and disabled until editing is switched on.
QCheckBox* spunta(QWidget* padre, const char* nome, const QString& caption) {
    auto* c = new QCheckBox(caption, padre);
    c->setObjectName(QString::fromLatin1(nome));
    FinestraRecord::segnaCampoInput(c);
    c->setEnabled(false);
    return c;
}

// The item-code length: a whole number above zero (the box takes two characters).
bool lunghezzaValida(const QString& testo) {
    // The \z anchor means the whole text must be digits, with no trailing newline. With the test
    // below, "7" and "07" pass, while "", "0", "-3" and "7a" fail.
    static const QRegularExpression cifre(QStringLiteral("^[0-9]+\\z"));
    return cifre.match(testo).hasMatch() && testo.toInt() > 0;
}

} // namespace

// CampoChiave and QueryLista are set before costruisci runs, so they are already in place when the
// widgets and connections are created.
ParametriAzienda::ParametriAzienda(QN7Form& form, QWidget* parent)
    : FinestraRecordSingolo(form, NomeFinestra, parent) {
    setWindowTitle(QStringLiteral("Parametri Azienda"));
    TitoloMessaggi = QStringLiteral("Parametri Azienda");
    CampoChiave = QStringLiteral("RagioneSociale");
    QueryLista = QueryParametri;
    costruisci();
}

void ParametriAzienda::costruisci() {
    ActiveBar21->aggiungiStrumento(9, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help"));

    // The tabs are added in a fixed order, 0 to 4, and apri(scheda) selects a tab by that index.
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layoutFinestra->addWidget(SSTab1, 1);

    // Tab 0: registered office.
    auto* sede = new QWidget(SSTab1);
    auto* lSede = new QVBoxLayout(sede);
    auto* fSede = new QFormLayout;
    lSede->addLayout(fSede);
    Text1 = casella(sede, "Text1", 40);
    Text2 = casella(sede, "Text2", 40);
    Text3 = casella(sede, "Text3", 16);
    Text4 = casella(sede, "Text4", 16);
    fSede->addRow(QStringLiteral("Ragione sociale"), Text1);
    fSede->addRow(QStringLiteral("Ragione sociale aggiuntiva"), Text2);
    fSede->addRow(QStringLiteral("Partita IVA"), Text3);
    fSede->addRow(QStringLiteral("Codice fiscale"), Text4);
    auto* recapito = new QGroupBox(QStringLiteral("Recapito"), sede);
    auto* fRecapito = new QFormLayout(recapito);
    Text6 = casella(recapito, "Text6", 40);
    Text7 = casella(recapito, "Text7", 6);
    Text10 = casella(recapito, "Text10", 40);
    Text11 = casella(recapito, "Text11", 2);
    Text8 = casella(recapito, "Text8", 15);
    Text9 = casella(recapito, "Text9", 15);
    Text13 = casella(recapito, "Text13", 15);
    Text14 = casella(recapito, "Text14", 40);
    Text15 = casella(recapito, "Text15", 40);
    fRecapito->addRow(QStringLiteral("Indirizzo"), Text6);
    fRecapito->addRow(QStringLiteral("CAP"), Text7);
    fRecapito->addRow(QStringLiteral("Città"), Text10);
    fRecapito->addRow(QStringLiteral("Prov."), Text11);
    fRecapito->addRow(QStringLiteral("Telefono"), Text8);
    fRecapito->addRow(QStringLiteral("Altro Telefono"), Text9);
    fRecapito->addRow(QStringLiteral("Fax"), Text13);
    fRecapito->addRow(QStringLiteral("Indirizzo @ e-mail"), Text14);
    fRecapito->addRow(QStringLiteral("Indirizzo web"), Text15);
    lSede->addWidget(recapito);
    lSede->addStretch();
    SSTab1->addTab(sede, QStringLiteral("Sede legale"));

    // Tab 1: VAT.
    auto* iva = new QWidget(SSTab1);
    auto* lIva = new QVBoxLayout(iva);
    auto* parametriIva = new QGroupBox(QStringLiteral("Parametri IVA"), iva);
    auto* lParIva = new QVBoxLayout(parametriIva);
    // Both radio buttons share parametriIva as their parent, so they behave as one exclusive pair.
    Option1 = new QRadioButton(QStringLiteral("IVA  Trimestrale"), parametriIva);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("IVA mensile"), parametriIva);
    Option2->setObjectName(QStringLiteral("Option2"));
    for (QRadioButton* o : {Option1, Option2}) {
        segnaCampoInput(o);
        o->setEnabled(false);
        lParIva->addWidget(o);
    }
    // Monthly VAT is the default until LOADxLettura reads the stored periodicity.
    Option2->setChecked(true);
    auto* rigaBolli = new QHBoxLayout;
    Text5 = casella(parametriIva, "Text5", 0);
    Text5->setReadOnly(true); // filled only by the lookup
    // Paired with eventFilter, which handles Backspace on this box.
    Text5->installEventFilter(this);
    Command2 = new QPushButton(QStringLiteral("..."), parametriIva);
    Command2->setObjectName(QStringLiteral("Command2"));
    segnaCampoInput(Command2);
    Command2->setEnabled(false);
    // Text12 only shows the description of the code in Text5. It is neither marked as input nor
    // listed in m_testi, so it is never saved.
    Text12 = new QLineEdit(parametriIva);
    Text12->setObjectName(QStringLiteral("Text12"));
    Text12->setReadOnly(true);
    rigaBolli->addWidget(Text5);
    rigaBolli->addWidget(Command2);
    rigaBolli->addWidget(Text12, 1);
    auto* fBolli = new QFormLayout;
    fBolli->addRow(QStringLiteral("Aliquota IVA su Spese incasso/trasporto"), rigaBolli);
    lParIva->addLayout(fBolli);
    Check5 =
        spunta(parametriIva, "Check5", QStringLiteral("Abilita Valore Unitario Ivato in Fatture Emesse"));
    Check2 = spunta(parametriIva, "Check2", QStringLiteral("Abilita Valore Unitario Ivato in Scontrino"));
    lParIva->addWidget(Check5);
    lParIva->addWidget(Check2);
    lIva->addWidget(parametriIva);
    lIva->addStretch();
    SSTab1->addTab(iva, QStringLiteral("Parametri IVA"));

    // Tab 2: settings.
    auto* impostazioni = new QWidget(SSTab1);
    auto* lImp = new QVBoxLayout(impostazioni);
    auto* numerazione = new QGroupBox(QStringLiteral("Numerazione Fattura"), impostazioni);
    auto* fNum = new QFormLayout(numerazione);
    Text16 = casella(numerazione, "Text16", 6);
    Text17 = casella(numerazione, "Text17", 6);
    fNum->addRow(QStringLiteral("Prefisso"), Text16);
    fNum->addRow(QStringLiteral("Suffisso"), Text17);
    lImp->addWidget(numerazione);
    auto* fLun = new QFormLayout;
    // With room for two characters, lunghezzaValida accepts values from 1 to 99.
    Text18 = casella(impostazioni, "Text18", 2);
    Text18->setAlignment(Qt::AlignRight);
    fLun->addRow(QStringLiteral("Lunghezza Max Codice Articolo/BarCode"), Text18);
    lImp->addLayout(fLun);
    auto* struttura = new QGroupBox(QStringLiteral("Struttura Codice Conto"), impostazioni);
    auto* fStr = new QFormLayout(struttura);
    Text19 = casella(struttura, "Text19", 15);
    fStr->addRow(QStringLiteral("Codice Conto"), Text19);
    fStr->addRow(new QLabel(QStringLiteral("Utilizzare i caratteri # e ."), struttura));
    lImp->addWidget(struttura);
    auto* fAnni = new QFormLayout;
    // The selected index is what gets stored as AnniInLinea: "Tutti" is 0, and "1" to "3" match
    // their index.
    Combo2 = new QComboBox(impostazioni);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->addItems(
        {QStringLiteral("Tutti"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    Combo2->setCurrentIndex(0);
    segnaCampoInput(Combo2);
    Combo2->setEnabled(false);
    fAnni->addRow(QStringLiteral("Anni in linea (per data documento)"), Combo2);
    lImp->addLayout(fAnni);
    Check8 =
        spunta(impostazioni, "Check8", QStringLiteral("Gestione Variante di Distinta da CPF di magazzino"));
    Check7 = spunta(impostazioni, "Check7",
                    QStringLiteral("Attiva descrizione \"Ricevute Fiscali\" in \"Fatture Accompagnatorie\""));
    Check1 = spunta(impostazioni, "Check1", QStringLiteral("Abilita 4 decimali in valore unitario"));
    Check3 = spunta(impostazioni, "Check3", QStringLiteral("Nr. colli automatico"));
    Check4 = spunta(impostazioni, "Check4", QStringLiteral("Abilita Variante in righe documento"));
    Check6 = spunta(impostazioni, "Check6", QStringLiteral("Calcolo imponibile su peso in righe documento"));
    for (QCheckBox* c : {Check8, Check7, Check1, Check3, Check4, Check6})
        lImp->addWidget(c);
    lImp->addStretch();
    SSTab1->addTab(impostazioni, QStringLiteral("Impostazioni"));

    // Tab 3: company banks.
    auto* banche = new QWidget(SSTab1);
    auto* lBanche = new QVBoxLayout(banche);
    lBanche->addWidget(new QLabel(QStringLiteral("Banche preferenziali del cliente"), banche));
    Fg1 = new FlexGrid(banche);
    Fg1->setObjectName(QStringLiteral("Fg1"));
    Fg1->setToolTip(QStringLiteral("Tasto destro per il Menù rapido / Click nel campo Descrizione per "
                                   "selezionare una banca dall'Anagrafica Banche"));
    lBanche->addWidget(Fg1, 1);
    // Adodc1 holds the grid's pending bank rows. SalvaDati commits them with UpdateBatch, and
    // scartaModificheRighe drops them with CancelBatch.
    Adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::Modifica);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    Adodc1->setGriglia(Fg1);
    // The grid tools: a band shown only as the grid's shortcut menu.
    ActiveBar22 = RigheGriglia::creaMenuRapido(this, Fg1, QStringLiteral("ActiveBar22"));
    SSTab1->addTab(banche, QStringLiteral("Banche Ditta"));

    // Tab 4: operating site.
    auto* operativa = new QWidget(SSTab1);
    auto* lOp = new QVBoxLayout(operativa);
    auto* fOp = new QFormLayout;
    lOp->addLayout(fOp);
    Text20 = casella(operativa, "Text20", 40);
    Text21 = casella(operativa, "Text21", 40);
    fOp->addRow(QStringLiteral("Ragione sociale sede operativa"), Text20);
    fOp->addRow(QStringLiteral("Ragione sociale aggiuntiva sede operativa"), Text21);
    auto* recapitoOp = new QGroupBox(QStringLiteral("Recapito sede operativa"), operativa);
    auto* fRecOp = new QFormLayout(recapitoOp);
    Text22 = casella(recapitoOp, "Text22", 40);
    Text23 = casella(recapitoOp, "Text23", 6);
    Text26 = casella(recapitoOp, "Text26", 40);
    Text27 = casella(recapitoOp, "Text27", 2);
    Text24 = casella(recapitoOp, "Text24", 15);
    Text25 = casella(recapitoOp, "Text25", 15);
    Text28 = casella(recapitoOp, "Text28", 15);
    Text29 = casella(recapitoOp, "Text29", 40);
    fRecOp->addRow(QStringLiteral("Indirizzo"), Text22);
    fRecOp->addRow(QStringLiteral("CAP"), Text23);
    fRecOp->addRow(QStringLiteral("Città"), Text26);
    fRecOp->addRow(QStringLiteral("Prov."), Text27);
    fRecOp->addRow(QStringLiteral("Telefono"), Text24);
    fRecOp->addRow(QStringLiteral("Altro Telefono"), Text25);
    fRecOp->addRow(QStringLiteral("Fax"), Text28);
    fRecOp->addRow(QStringLiteral("Indirizzo @ e-mail"), Text29);
    lOp->addWidget(recapitoOp);
    lOp->addStretch();
    SSTab1->addTab(operativa, QStringLiteral("Sede operativa"));

    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    layoutFinestra->addWidget(ActiveBar23);

    // Text5 is in this list, so it is saved with the others, but LOADxLettura skips it and loads
    // it on its own. Text12 is deliberately absent.
    m_testi = {{Text1, QStringLiteral("RagioneSociale")},
               {Text2, QStringLiteral("RagioneSociale2")},
               {Text3, QStringLiteral("PartitaIva")},
               {Text4, QStringLiteral("CodiceFiscale")},
               {Text6, QStringLiteral("Indirizzo")},
               {Text7, QStringLiteral("Cap")},
               {Text10, QStringLiteral("Citta")},
               {Text11, QStringLiteral("Provincia")},
               {Text8, QStringLiteral("Telefono")},
               {Text9, QStringLiteral("telefono2")},
               {Text13, QStringLiteral("Fax")},
               {Text14, QStringLiteral("E_mail")},
               {Text15, QStringLiteral("Internet")},
               {Text5, QStringLiteral("CodIVABolli")},
               {Text16, QStringLiteral("PrefNumFattura")},
               {Text17, QStringLiteral("SufNumFattura")},
               {Text18, QStringLiteral("LUNCODICEARTICOLO")},
               {Text19, QStringLiteral("MaskConto")},
               {Text20, QStringLiteral("Ragionesociale1")},
               {Text21, QStringLiteral("RagioneSociale21")},
               {Text22, QStringLiteral("Indirizzo1")},
               {Text23, QStringLiteral("Cap1")},
               {Text26, QStringLiteral("Citta1")},
               {Text27, QStringLiteral("Provincia1")},
               {Text24, QStringLiteral("telefono1")},
               {Text25, QStringLiteral("telefono21")},
               {Text28, QStringLiteral("Fax1")},
               {Text29, QStringLiteral("E_mail1")}};
    // Each flag is stored as 1 or 0 and read back as checked when the value is non-null and
    // nonzero.
    m_flag = {{Check5, QStringLiteral("GestisceGerarchiaArticoli")},
              {Check2, QStringLiteral("ScontrinoIvato")},
              {Check8, QStringLiteral("FlagNumerazioneDistinteEFFAuto")},
              {Check7, QStringLiteral("VisualizzaDispComplMenu")},
              {Check1, QStringLiteral("Decimali4ValUnit")},
              {Check3, QStringLiteral("NrColliAutomatico")},
              {Check4, QStringLiteral("AbilitaVariante")},
              {Check6, QStringLiteral("ControlliFattoConv")}};

    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Text5, &QLineEdit::textChanged, this, [this] { Text5_Change(); });
    connect(Text19, &QLineEdit::textChanged, this, [this] { Text19_Change(); });
    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* t) { ActiveBar22_ToolClick(t); });
    // The direct connection makes the handler run before the grid goes on. Setting Cancel through
    // the reference only has an effect while the emitter is still waiting.
    connect(
        Fg1, &FlexGrid::BeforeEdit, this,
        [this](int, int Col, bool& Cancel) {
            ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_BeforeEdit"), [&] {
                // The account number is given by the window.
                if (Col == Fg1->ColIndex(QStringLiteral("Nr")))
                    Cancel = true;
            });
        },
        Qt::DirectConnection);
    // When a Descrizione cell is finished, compilaSportello may turn a typed bank number into the
    // branch data.
    connect(Fg1, &FlexGrid::AfterEdit, this, [this](int Row, int Col) {
        ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_AfterEdit"), [&] {
            if (Col == Fg1->ColIndex(QStringLiteral("Descrizione")))
                compilaSportello(Row);
        });
    });
    // The cell button lets the user pick a branch with SportelliBancari::scegli; the current row
    // is then completed the same way a typed number would be.
    connect(Fg1, &FlexGrid::CellButtonClick, this, [this](int, int) {
        ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_CellButtonClick"), [&] {
            SportelliBancari::scegli(this, Fg1);
            compilaSportello(Fg1->Row());
        });
    });
}

// Loads the record for editing through QueryLista. A negative scheda leaves the current tab
// selected.
void ParametriAzienda::apri(int scheda) {
    form().RSxModifica(this, QueryLista);
    if (scheda >= 0)
        SSTab1->setCurrentIndex(scheda);
}

void ParametriAzienda::caricaParametri() {
    LOADxLettura(form().GetRecordset(QueryLista));
}

// Controls are disabled first, so the record is shown in browse mode. The recordset is closed
// before the other queries run, and the bank grid is loaded last.
void ParametriAzienda::LOADxLettura(RecordsetPtr rs) {
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [&] {
        QN7Form::AbilitaControlli(this, false);
        // Text5 is skipped here so its description lookup runs once, under the signal blocker
        // below.
        for (const auto& [casella, colonna] : std::as_const(m_testi))
            if (casella != Text5)
                casella->setText(rs->testo(colonna));
        {
            // Text12 follows the code once, even when the code is the one already shown.
            const QSignalBlocker b(Text5);
            Text5->setText(rs->testo(QStringLiteral("CodIVABolli")));
        }
        // If the lookup fails, mostraErroreRiga reports it inside Text5_Change, and the rest of
        // the load continues.
        Text5_Change();
        for (const auto& [spunta, colonna] : std::as_const(m_flag)) {
            const QVariant v = rs->Field(colonna);
            spunta->setChecked(!v.isNull() && v.toInt() != 0);
        }
        const QVariant anni = rs->Field(QStringLiteral("AnniInLinea"));
        // A null value, or an index outside the combo's range, falls back to 0 ("Tutti"). For
        // example, 5 and -1 both select "Tutti".
        const int posizione = anni.isNull() ? 0 : anni.toInt();
        Combo2->setCurrentIndex(posizione >= 0 && posizione < Combo2->count() ? posizione : 0);
        rs->Close();

        const QVariant trimestrale = form().GetValore(
            QStringLiteral("SELECT IVATrimestrale FROM SCAD_ParametriIVA"), QStringLiteral("IVATrimestrale"));
        // If there is no row or the value is null, the result is false, which means monthly VAT.
        const bool vero = trimestrale.isValid() && !trimestrale.isNull() && trimestrale.toInt() != 0;
        Option1->setChecked(vero);
        // Whatever setChecked(false) did to an exclusive button, this makes sure one of the pair
        // ends up checked.
        if (!Option1->isChecked())
            Option2->setChecked(true);

        for (int id : {7, 8, 0, 2})
            ActiveBar21->Tools(id).setEnabled(false);

        // Both values must be set before LoadFormTable, which receives this window.
        TABFormSQL = QueryBanche;
        TABColsFormName = ColonneBanche;
        objTab().LoadFormTable(this, false);
        // The Descrizione column setup is applied again after every grid load, here and after
        // adding or removing rows.
        FormatGRID();
        // Browse mode: the grid is editable only after "Modifica".
        objTab().BloccoRighe(this);
    });
}

void ParametriAzienda::FormatGRID() {
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [&] {
        // The "..." list marks the Descrizione column for the cell button, whose clicks the
        // CellButtonClick connection handles.
        Fg1->setColComboList(Fg1->ColIndex(QStringLiteral("Descrizione")), QStringLiteral("..."));
    });
}

// The order is: buttons to edit mode, controls enabled, grid rows unlocked, and only then Text19
// possibly disabled again.
void ParametriAzienda::Modifica() {
    QN7Form::ButtonModifica(this);
    QN7Form::AbilitaControlli(this, true);
    objTab().UnlockRighe(this);
    // Once the chart of accounts holds an account, the account-code structure is fixed.
    if (!form()
             .GetTesto(QStringLiteral("SELECT CodConto FROM TAB_PianoDeiConti LIMIT 1"),
                       QStringLiteral("CodConto"))
             .isEmpty())
        Text19->setEnabled(false);
}

void ParametriAzienda::Salva() {
    bool valido = false;
    // valido stays false if CheckCAMPI throws, so an error during validation stops the save just
    // as a failed check does.
    ErroreTrappola::esegui(nome(), QStringLiteral("CheckCAMPI"), [&] { valido = CheckCAMPI(); });
    if (!valido)
        return;
    // Head row, VAT periodicity and bank rows in one transaction: on failure nothing is stored,
    // the window stays in edit mode with what was typed and the grid keeps its pending rows.
    const bool salvato = ErroreTrappola::esegui(nome(), QStringLiteral("SalvaDati"), [this] {
        form().RSxSalvare(this, QStringLiteral("SELECT * FROM TAB_ParametriAzienda"));
    });
    // If the save fails, the method stops here, before the buttons and controls go back to browse
    // mode.
    if (!salvato)
        return;
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    // If the reread does not succeed, the tree refresh and the restart notice are skipped.
    if (!rileggiDopoConferma([this] { caricaParametri(); }, QStringLiteral("Impostazioni salvate"),
                             Rilettura::Finestra))
        return;
    EVENTITreeView();
    Messaggi::avviso(QStringLiteral("Impostazioni modificate correttamente.\r\nPer rendere attive le nuove "
                                    "impostazioni può essere necessario riavviare il software."),
                     QStringLiteral("Parametri azienda"), Messaggi::Tipo::Avviso);
}

// Drops only the grid's pending bank-row edits. The text fields are handled elsewhere.
void ParametriAzienda::scartaModificheRighe() {
    Adodc1->CancelBatch();
}

// Every problem is gathered into one text, so the user sees all reasons together. An empty Text19
// is allowed, but a non-empty one must contain '#': "##.###" passes, while "..." fails.
bool ParametriAzienda::CheckCAMPI() {
    QString motivi;
    if (Text1->text().trimmed().isEmpty())
        motivi += QStringLiteral("Necessaria la ragione sociale\r\n");
    if (!lunghezzaValida(Text18->text())) {
        motivi += QStringLiteral("La Lunghezza Max Codice Articolo deve contenere un valore numerico\r\n");
        // The invalid length is replaced with 25, so the next Conferma passes this check unless
        // the user changes the value again.
        Text18->setText(QStringLiteral("25"));
    }
    if (!Text19->text().isEmpty() && !Text19->text().contains(QLatin1Char('#')))
        motivi +=
            QStringLiteral("La Struttura Codice Conto deve necessariamente contenere il carattere #\r\n");
    return verificaMotivi(motivi);
}

void ParametriAzienda::SalvaDati(RecordsetPtr rs, RecordsetPtr) {
    // Without a current row there is nothing to update, so the save fails with an application
    // error instead of writing.
    if (rs->Eof())
        throw ErroreApplicazione(3021,
                                 QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                                "deleted. Requested operation requires a current record."));
    // Every mapped box is written as text, Text5 included. An empty box stores an empty string.
    for (const auto& [casella, colonna] : std::as_const(m_testi))
        rs->setField(colonna, casella->text());
    for (const auto& [spunta, colonna] : std::as_const(m_flag))
        rs->setField(colonna, spunta->isChecked() ? 1 : 0);
    // The index goes back to AnniInLinea, which LOADxLettura maps to the same entry: "Tutti"
    // stores 0 and "2" stores 2.
    rs->setField(QStringLiteral("AnniInLinea"), Combo2->currentIndex());
    rs->Update();
    rs->Close();
    // The statement has no WHERE, so it sets IVATrimestrale on every row of SCAD_ParametriIVA,
    // using 1 for quarterly and 0 for monthly.
    form().EseguiQuery(QStringLiteral("UPDATE SCAD_ParametriIVA SET IVATrimestrale = :v"),
                       {{QStringLiteral("v"), Option1->isChecked() ? 1 : 0}});
    // The bank rows pending in the grid, as part of the same transaction.
    Adodc1->UpdateBatch();
}

// Handles "Aggiungi" and "Elimina" from the grid's shortcut menu. Any other tool returns without
// reloading the grid.
void ParametriAzienda::ActiveBar22_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar22_ToolClick"), [&] {
        // The rows change only while the grid is being edited.
        if (Fg1->Editable() == FlexGrid::flexEDNone)
            return;
        const QString n = Tool->Name();
        if (n == QLatin1String("Aggiungi")) {
            // The new number is one more than the Nr of the last row, not of the highest one. If
            // the rows are numbered 1, 2 and 5, the new row gets 6. A grid with only the header
            // row starts at 1.
            int nuovo = 1;
            if (Fg1->Rows() >= 2) {
                Fg1->setRow(Fg1->Rows() - 1);
                nuovo = int(Fg1->ValueMatrix(Fg1->Row(), Fg1->ColIndex(QStringLiteral("Nr")))) + 1;
            }
            Fg1->AddItem(QString::number(nuovo));
            Fg1->setRow(Fg1->Rows() - 1);
        } else if (n == QLatin1String("Elimina")) {
            // Row 0 is the header, so it is never removed, and nothing happens while the grid has
            // no data rows.
            if (Fg1->Rows() >= 2 && Fg1->Row() >= 1)
                Fg1->RemoveItem(Fg1->Row());
        } else {
            return;
        }
        // After a change the grid is loaded again with true and then reformatted, so the cell
        // button comes back.
        objTab().LoadFormTable(this, true);
        FormatGRID();
    });
}

// A Descrizione made only of digits is read as a bank number. For example, "123" fills row riga
// through SportelliBancari::compila with id 123, while "Banca Uno" is left alone.
void ParametriAzienda::compilaSportello(int riga) {
    if (riga < 1 || riga >= Fg1->Rows())
        return;
    const QString testo = Fg1->TextMatrix(riga, Fg1->ColIndex(QStringLiteral("Descrizione"))).trimmed();
    static const QRegularExpression cifre(QStringLiteral("^[0-9]+\\z"));
    if (!cifre.match(testo).hasMatch())
        return; // a bank name stays as typed
    bool ok = false;
    const qlonglong id = testo.toLongLong(&ok);
    // ok is false when the digits do not fit in a qlonglong, so an overly long number is ignored.
    if (!ok)
        return;
    SportelliBancari::compila(form(), Fg1, riga, id);
}

// ErroreTrappola::trattato gets the first chance at the exception. Otherwise the message uses the
// number and text of an ErroreApplicazione, or a fixed number with what() for any other exception.
void ParametriAzienda::mostraErroreRiga(const std::exception& e, const QString& procedura) {
    if (ErroreTrappola::trattato(e, nome()))
        return;
    int numero = -2147467259;
    QString descrizione = QString::fromLocal8Bit(e.what());
    if (const auto* a = dynamic_cast<const ErroreApplicazione*>(&e)) {
        numero = a->numero();
        descrizione = a->testo();
    }
    Messaggi::avviso(QStringLiteral("Error %1 (%2) RIGA: 0 in procedure %3 of Form %4")
                         .arg(QString::number(numero), descrizione, procedura, nome()),
                     NomeProdotto, Messaggi::Tipo::Errore);
}

// The Browser lists TAB_IVA and receives Text5 as its target box. Any change to Text5 then reaches
// Text5_Change through textChanged, which refreshes Text12.
void ParametriAzienda::Command2_Click() {
    try {
        Browser b(this);
        b.TABFormSQL = QStringLiteral("Select CodIva,Descrizione FROM TAB_IVA ORDER BY CodIVA");
        b.TABColsFormName = QStringLiteral("CodiceIVA,Descrizione");
        b.LoadTable(QStringLiteral("Aliquote IVA"), Text5, QStringLiteral("CodiceIVA"));
    } catch (const std::exception& e) {
        mostraErroreRiga(e, QStringLiteral("Command2_Click"));
    }
}

// Text12 shows whatever GetTesto returns for the code, so it follows Text5 even when the code is
// empty or unknown.
void ParametriAzienda::Text5_Change() {
    try {
        Text12->setText(form().GetTesto(QStringLiteral("SELECT Descrizione FROM TAB_IVA WHERE CodIVA = :c"),
                                        QStringLiteral("Descrizione"),
                                        {{QStringLiteral("c"), Text5->text()}}));
    } catch (const std::exception& e) {
        mostraErroreRiga(e, QStringLiteral("Text5_Change"));
    }
}

// Everything except '#' and '.' counts as invalid. For example, "##.#x" leaves "x", so the user is
// warned and the box is cleared. That clear triggers this handler again with an empty text, which
// returns at once.
void ParametriAzienda::Text19_Change() {
    QString resto = Text19->text();
    resto.remove(QLatin1Char('#')).remove(QLatin1Char('.'));
    if (resto.isEmpty())
        return;
    Messaggi::avviso(
        QStringLiteral(
            "Nella definizione struttura Codice Conto sono consentiti esclusivamente i caratteri # e ."),
        NomeProdotto, Messaggi::Tipo::Attenzione);
    Text19->clear();
}

// Only Backspace on Text5 is taken and consumed. Clearing the box fires textChanged, which empties
// or refreshes the description, and every other event goes to the base class.
bool ParametriAzienda::eventFilter(QObject* o, QEvent* e) {
    // Backspace empties the VAT code of expenses, which is otherwise only chosen.
    if (o == Text5 && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace) {
        Text5->clear();
        return true;
    }
    return FinestraRecordSingolo::eventFilter(o, e);
}
