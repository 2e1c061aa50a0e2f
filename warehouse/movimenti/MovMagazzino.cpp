/*
 * Edits warehouse movements: a head bound to MAG_Head (reason, number, date, party, price list,
 * warehouse, comment, total) and a grid of rows bound to MAG_Rows through Adodc1. FinestraRecord
 * drives the record cycle, and this class fills in the read (LOADxLettura), the new record
 * (preparaNuovo), the checks (CheckCAMPI) and the save (SalvaDati). The movement rules themselves,
 * such as party labels, checks, row pricing, stock warnings and ownership, come from
 * RegoleMovimenti. Grid events (BeforeEdit, AfterEdit, KeyDown, CellButtonClick) feed GetArticolo
 * and ricalcola, which refill a row and end in Totali, which refreshes the head total. Pricing,
 * stock checks and the cell-button lists all read the reason in Text1, so the reason is expected
 * before the rows.
 */
#include "MovMagazzino.h"

#include "Caselle.h"

#include "ActiveBar.h"
#include "Box.h"
#include "Browser.h"
#include "Disponibilita.h"
#include "FinestraRecord.h"
#include "CalcoloRighe.h"
#include "CasellaData.h"
#include "Caselle.h"
#include "CodeLookupField.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ListiniArticolo.h"
#include "Lotti.h"
#include "Messaggi.h"
#include "Modulo.h"
#include "Principale.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RegistrazioneMagazzino.h"
#include "RegistroFinestre.h"
#include "RegoleMovimenti.h"
#include "RicercaArticoli.h"
#include "RigheGriglia.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString Finestra = QStringLiteral("MovMagazzino");
const QString Caption = QStringLiteral("Movimenti Magazzino");
const QString TitoloMotivi = QStringLiteral("Movimenti magazzino");
const QString FormatoImporto = QStringLiteral("€ 0#.00");
// One name per field of QueryRighe, in the same order (16 each), so Nr shows IDRiga and col()
// finds every field by these names.
const QString ColonneRighe = QStringLiteral(
    "Nr,Articolo,Descrizione,UnMis,Lotto,Variante,Qta,ValUnit,Sconto1 %,Sconto2 %,CodIVA,Imponibile,Imposta,"
    "Totale,FattoreConversione,IDMovMag");
// :ID is bound by legaRighe to chiave(); ordering by IDRiga makes the Nr column follow the row
// order.
const QString QueryRighe = QStringLiteral(
    "SELECT IDRiga,CodArt,Descrizione,CodUnMis,CodLotto,CodVariante,Qta,ValUnit,PercSconto1,PercSconto2,CodIVA,"
    "ImpRiga,Imposta,Totale,FattoreConversione,IDMovMag FROM MAG_Rows WHERE IDMovMag = :ID ORDER BY IDRiga");
// Tools of the record band past the record tools.
constexpr int StrumentoEti = 9;
constexpr int StrumentoHelp = 10;

// Column keys are compared case-insensitively, so a key read back as "qta" still matches "Qta".
bool chiaveColonna(const QString& chiave, const char* nome) {
    return chiave.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0;
}

// A cell read as a number: empty or non-numeric text is 0.
double numeroCella(const QString& testo) {
    return FlexGrid::numero(testo).value_or(0);
}

} // namespace

// Builds the head, the two tabs, the grid with its right-click band and the status bar, wires the
// grid events and the function keys, and leaves the window in its consultation tools.
MovMagazzino::MovMagazzino(QN7Form& form, QWidget* parent) : FinestraRecord(form, Finestra, parent) {
    setWindowTitle(Caption);
    resize(1000, 650);
    TitoloMessaggi = TitoloMotivi;
    // chiave() parses the record's ID, which is this field's value, and every row of the movement
    // is tied to it through its IDMovMag column.
    CampoChiave = QStringLiteral("IDMovMag");
    // Newest first; the key closes the order, so stepping never skips or repeats a movement.
    // The reason's and warehouse's descriptions come with the head, in the same read.
    QueryLista = RegoleMovimenti::listaMovimenti();
    // QuerySalva reads the one head being saved, by key; QueryChiavi lists every key of the head
    // table.
    QuerySalva = QStringLiteral("SELECT * FROM MAG_Head WHERE IDMovMag = :ID");
    QueryChiavi = QStringLiteral("SELECT IDMovMag FROM MAG_Head");
    // The delete matches only while CodCausale is NULL, so a head already saved with a reason is
    // never removed by this query.
    QueryRigaRiservata = QStringLiteral("DELETE FROM MAG_Head WHERE IDMovMag = :ID AND CodCausale IS NULL");

    // The record band: tooltips with the function keys, then labels and help.
    ActiveBar21->Tools(0).setToolTip(QStringLiteral("Aggiungi Nuovo - F2"));
    ActiveBar21->Tools(1).setToolTip(QStringLiteral("Modifica - F3"));
    ActiveBar21->Tools(3).setToolTip(QStringLiteral("Salva Dati - F10"));
    ActiveBar21->Tools(6).setToolTip(QStringLiteral("Stampe Magazzino"));
    // The two extra tools get ids 9 and 10, but ActiveBar21_ToolClick tells them apart by name
    // ("Eti", "Help").
    ActiveBar21->aggiungiStrumento(StrumentoEti, QStringLiteral("Eti"), QStringLiteral("Eti"),
                                   QStringLiteral("Stampa etichette"));
    ActiveBar21->aggiungiStrumento(StrumentoHelp, QStringLiteral("Help"), QStringLiteral("Help"),
                                   QStringLiteral("Help"));

    // ---- head ----
    auto* testa = new QFormLayout;
    layoutFinestra->addLayout(testa);
    IdMovMag = new QLineEdit(this);
    IdMovMag->setObjectName(QStringLiteral("IdMovMag"));
    // The key is only shown and is never typed: preparaNuovo and LOADxLettura write it.
    IdMovMag->setReadOnly(true);
    IdMovMag->setEnabled(false);

    // The reason lookup: code in Text1, search button Command1, description Text2, which is read
    // from MAG_CausaliMagazzino by the code.
    auto* causale = new CodeLookupField(QStringLiteral("Text1"), QStringLiteral("Command1"),
                                        QStringLiteral("Text2"), this);
    Text1 = causale->codice();
    Command1 = causale->pulsante();
    Text2 = causale->descrizione();
    causale->impostaBackspace(false);
    causale->impostaDescrizione([this](const QString& c) {
        return this->form().GetTesto(QStringLiteral("SELECT Descrizione FROM MAG_CausaliMagazzino WHERE CodCausale = :c"),
                                     QStringLiteral("Descrizione"), {{QStringLiteral("c"), c}});
    });
    // The search goes through Command1_Click, which may refuse it while the grid has rows.
    connect(causale, &CodeLookupField::ricercaRichiesta, this, [this] { Command1_Click(); });
    connect(causale, &CodeLookupField::codiceCambiato, this, [this] {
        // Any exception from the relabelling is reported under the name "Text1_Change".
        ErroreTrappola::esegui(nome(), QStringLiteral("Text1_Change"), [this] { Text1_Change(); });
    });

    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    segnaCampoInput(Text3);
    Text3->setEnabled(false);
    Cal1 = new CasellaData(this);
    Cal1->setObjectName(QStringLiteral("Cal1"));
    segnaCampoInput(Cal1);
    Cal1->setEnabled(false);

    // The party: its key box, its lookup, its name; the label follows the reason.
    auto* parte = new CodeLookupField(QStringLiteral("TextIDAnag"), QStringLiteral("Command2"),
                                      QStringLiteral("Text4"), this);
    TextIDAnag = parte->codice();
    Command2 = parte->pulsante();
    Text4 = parte->descrizione();
    TextIDAnag->setMaximumWidth(80);
    // The party key is numeric: a key that does not parse gives an empty name without querying,
    // e.g. "12a" yields "".
    parte->impostaDescrizione([this](const QString& c) {
        bool ok = false;
        const qlonglong k = c.trimmed().toLongLong(&ok);
        if (!ok)
            return QString();
        return this->form().GetTesto(QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :c"),
                                     QStringLiteral("RagioneSociale"), {{QStringLiteral("c"), k}});
    });
    connect(parte, &CodeLookupField::ricercaRichiesta, this, [this] { Command2_Click(); });
    connect(parte, &CodeLookupField::codiceCambiato, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("TextIDAnag_Change"), [this] { TextIDAnag_Change(); });
    });
    // The name box takes F4 (customer card) and Backspace (no party): it keeps the focus it needs.
    Text4->setEnabled(true);
    Text4->installEventFilter(this);
    Text5 = new QLineEdit(this);
    Text5->setObjectName(QStringLiteral("Text5"));
    // Text5 is filled by CaricaCampoAnag in TextIDAnag_Change and is never typed.
    Text5->setReadOnly(true);
    Text6 = new QLineEdit(this);
    Text6->setObjectName(QStringLiteral("Text6"));
    segnaCampoInput(Text6);
    Text6->setEnabled(false);
    Text7 = new QLineEdit(this);
    Text7->setObjectName(QStringLiteral("Text7"));
    Text7->setReadOnly(true);
    // The movement total, written only by Totali and LOADxLettura and parsed back by SalvaDati.
    Text7->setAlignment(Qt::AlignRight);

    // The captions are one label array; the party's is Label1(0).
    m_etichettaParte = etichetta(QStringLiteral("Cliente"));
    // Label order matters: each call to etichetta takes the next Index, so adding or moving a
    // label before these shifts every index after it.
    testa->addRow(etichetta(QStringLiteral("IDMovMag")), IdMovMag);
    testa->addRow(etichetta(QStringLiteral("Codice Causale")), causale);
    auto* numeroData = new QHBoxLayout;
    numeroData->addWidget(Text3);
    numeroData->addWidget(etichetta(QStringLiteral("Documento del")));
    numeroData->addWidget(Cal1);
    testa->addRow(etichetta(QStringLiteral("Numero")), numeroData);
    testa->addRow(m_etichettaParte, parte);
    testa->addRow(QString(), Text5);
    testa->addRow(etichetta(QStringLiteral("Totale movimento")), Text7);

    // ---- tabs ----
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Stretch factor 1 gives the tabs all the height the head and the status bar leave.
    layoutFinestra->addWidget(SSTab1, 1);

    auto* generale = new QWidget(SSTab1);
    auto* moduloGenerale = new QFormLayout(generale);
    auto* listino = new CodeLookupField(QStringLiteral("Text33"), QStringLiteral("Command6"),
                                        QStringLiteral("Text34"), generale);
    Text33 = listino->codice();
    Command6 = listino->pulsante();
    Text34 = listino->descrizione();
    listino->impostaDescrizione([this](const QString& c) {
        // The price list's failure is told in a plain box, as its handler always did.
        try {
            // The price list's description is looked up by code in TAB_Listini.
            return this->form().GetTesto(QStringLiteral("SELECT Descrizione FROM TAB_Listini WHERE CodListino = :c"),
                                         QStringLiteral("Descrizione"), {{QStringLiteral("c"), c}});
        } catch (const std::exception& e) {
            if (!ErroreTrappola::trattato(e, nome()))
                Messaggi::avviso(ErroreTrappola::testo(e, QStringLiteral("Text33_Change"), nome()).remove(
                                 QStringLiteral(" line: 0")),
                             nome(), Messaggi::Tipo::Errore);
            // On failure the box keeps the description it already had, since its own current text
            // is returned.
            return Text34->text();
        }
    });
    connect(listino, &CodeLookupField::ricercaRichiesta, this, [this] { Command6_Click(); });
    moduloGenerale->addRow(etichetta(QStringLiteral("Codice Listino")), listino);
    auto* deposito = new CodeLookupField(QStringLiteral("Text42"), QStringLiteral("Command7"),
                                         QStringLiteral("Text43"), generale);
    Text42 = deposito->codice();
    Command7 = deposito->pulsante();
    Text43 = deposito->descrizione();
    deposito->impostaDescrizione([this](const QString& c) {
        return this->form().GetTesto(QStringLiteral("SELECT Descrizione FROM MAG_Depositi WHERE CodDep = :c"),
                                     QStringLiteral("Descrizione"), {{QStringLiteral("c"), c}});
    });
    connect(deposito, &CodeLookupField::ricercaRichiesta, this, [this, deposito] {
        // The warehouse search has no handler of its own: it is opened here, trapped under the
        // name "Command7_Click".
        ErroreTrappola::esegui(nome(), QStringLiteral("Command7_Click"), [deposito] {
            deposito->apriRicerca(QStringLiteral("Depositi"),
                                  QStringLiteral("SELECT CodDep,Descrizione,Predefinito FROM MAG_Depositi ORDER BY CodDep"),
                                  QStringLiteral("Codice,Descrizione,Predefinito"), QStringLiteral("Codice"));
        });
    });
    moduloGenerale->addRow(etichetta(QStringLiteral("Deposito")), deposito);
    moduloGenerale->addRow(etichetta(QStringLiteral("Commento")), Text6);
    SSTab1->addTab(generale, QStringLiteral("Generale"));

    auto* dettaglio = new QWidget(SSTab1);
    auto* layoutDettaglio = new QVBoxLayout(dettaglio);
    Label2 = new QLabel(QStringLiteral("<a href=\"#\">? Guida alle funzionalità rapide della Griglia</a>"), dettaglio);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The link only opens the grid help; the "#" target is never followed.
    connect(Label2, &QLabel::linkActivated, this, [] { Modulo::ApriHelpGriglia(); });
    layoutDettaglio->addWidget(Label2);
    Fg1 = new FlexGrid(dettaglio);
    Fg1->setObjectName(QStringLiteral("Fg1"));
    Fg1->setToolTip(QStringLiteral("Tasto Destro sulla griglia per il Menù Rapido"));
    layoutDettaglio->addWidget(Fg1, 1);
    SSTab1->addTab(dettaglio, QStringLiteral("Dettaglio"));
    // The window opens on the Dettaglio tab, index 1.
    SSTab1->setCurrentIndex(1);
    // Adodc1 holds the rows' pending changes: UpdateBatch in SalvaDati writes them and CancelBatch
    // in scartaModificheRighe drops them.
    Adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::Modifica);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    Adodc1->setGriglia(Fg1);
    // The grid stays locked until Modifica or preparaNuovo unlocks it.
    RigheGriglia::blocca(Fg1, true);

    // The rows band, shown only as the grid's right-click menu while it is editable.
    ActiveBar22 = new ActiveBar(this);
    ActiveBar22->setObjectName(QStringLiteral("ActiveBar22"));
    ActiveBar22->aggiungiStrumento(0, QStringLiteral("Aggiungi"), QStringLiteral("Aggiungi"),
                                   QStringLiteral("Aggiungi riga"));
    ActiveBar22->aggiungiStrumento(1, QStringLiteral("Elimina"), QStringLiteral("Elimina"),
                                   QStringLiteral("Elimina riga selezionata"));
    ActiveBar22->aggiungiStrumento(2, QStringLiteral("Listini"), QStringLiteral("Listini"),
                                   QStringLiteral("Listini Articolo"));
    ActiveBar22->hide();
    auto* menu = new QMenu(this);
    // The menu holds the band's own tools, not copies, so the menu entries are the band's tools
    // and ActiveBar22_ToolClick serves both.
    for (int id : {0, 1, 2})
        menu->addAction(&ActiveBar22->Tools(id));
    Fg1->setMenuRapido(menu);
    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* t) { ActiveBar22_ToolClick(t); });

    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    layoutFinestra->addWidget(ActiveBar23);

    connect(
        Fg1, &FlexGrid::BeforeEdit, this, [this](int Row, int Col, bool& Cancel) { Fg1_BeforeEdit(Row, Col, Cancel); },
        Qt::DirectConnection);
    connect(Fg1, &FlexGrid::AfterEdit, this, [this](int Row, int Col) { Fg1_AfterEdit(Row, Col); });
    connect(
        Fg1, &FlexGrid::KeyDown, this, [this](int& KeyCode, int) { Fg1_KeyDown(KeyCode); }, Qt::DirectConnection);
    connect(Fg1, &FlexGrid::CellButtonClick, this, [this](int Row, int Col) { Fg1_CellButtonClick(Row, Col); });

    // F2, F3 and F10 wherever the focus is in the window.
    for (const auto& [tasto, codice] : {std::pair{Qt::Key_F2, 113}, {Qt::Key_F3, 114}, {Qt::Key_F10, 121}}) {
        auto* s = new QShortcut(QKeySequence(tasto), this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, c = codice] { Form_KeyDown(c); });
    }
    // Consultation state: the print tool is enabled from the start.
    strumentiConsultazione();
}

// Every caption is named Label1 and gets the next Index, counted in m_etichette; the party's
// label, made first, is index 0.
QLabel* MovMagazzino::etichetta(const QString& testo) {
    auto* l = new QLabel(testo, this);
    l->setObjectName(QStringLiteral("Label1"));
    l->setProperty("Index", m_etichette++);
    return l;
}

// Looks a grid column up by its key, that is by one of the names in ColonneRighe.
int MovMagazzino::col(const char* chiave) const {
    return Fg1->ColIndex(QString::fromLatin1(chiave));
}

QString MovMagazzino::causale() const {
    return Text1->text();
}

qlonglong MovMagazzino::chiave() const {
    // The ID may be held as quoted text: quotes are removed before parsing, e.g. "'125'" gives
    // 125; text that does not parse gives 0.
    return ID.toString().remove(QLatin1Char('\'')).toLongLong();
}

void MovMagazzino::strumentiConsultazione() {
    // Tool 6 opens the printouts; it is set again after each read, save, cancel and reset.
    ActiveBar21->Tools(6).setEnabled(true);
}

// ---- head ----

void MovMagazzino::Text1_Change() {
    // The label also steers TextIDAnag_Change, which copies a price list only while the label
    // reads "Cliente".
    m_etichettaParte->setText(RegoleMovimenti::etichettaParte(causale()));
}

void MovMagazzino::Command1_Click() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Command1_Click"), [this] {
        // A movement with rows keeps its reason: the rows were typed for it.
        if (Fg1->Rows() >= 2 && !Text1->text().isEmpty()) {
            Messaggi::avviso(QStringLiteral("E' necessario eliminare tutte le righe prima di variare la causale"),
                             Caption, Messaggi::Tipo::Attenzione);
            return;
        }
        if (auto* r = qobject_cast<CodeLookupField*>(Text1->parentWidget()))
            r->apriRicerca(QStringLiteral("Causali di magazzino"),
                           QStringLiteral("SELECT CodCausale,Descrizione FROM MAG_CausaliMagazzino WHERE "
                                          "CodBollettario=1 OR CodBollettario=2 ORDER BY CodCausale"),
                           QStringLiteral("CodiceCausale,Descrizione"), QStringLiteral("CodiceCausale"));
        // The numbering year is the document date's year, or the current year when the date is not
        // valid.
        const int anno = (Cal1->valore().isValid() ? Cal1->valore() : QDate::currentDate()).year();
        if (Principale* p = Principale::istanza())
            p->InsNumerazioneAnno(anno);
        // The number is set again only when a reason is chosen and the number box already holds
        // one, with the reason's series.
        if (!Text1->text().isEmpty() && !Text3->text().isEmpty())
            form().SetNumeroDoc(anno, RegoleMovimenti::serie(Text1->text()), this);
        // The party is cleared whatever the lookup returned, because the reason decides whether
        // suppliers or customers are listed.
        Text4->clear();
        Text5->clear();
        TextIDAnag->clear();
    });
}

void MovMagazzino::Command2_Click() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Command2_Click"), [this] {
        // Load reasons list suppliers and every other reason lists customers; only records with
        // FineValidita = 0 appear.
        const bool fornitori = RegoleMovimenti::causaleCarico(causale());
        const QString sql =
            QStringLiteral("SELECT RagioneSociale,RagioneSociale2,PartitaIva,CodiceFiscale,Indirizzo,Citta,CAP,Provincia,"
                           "Telefono,IDAnagrafica FROM TAB_Anagrafiche WHERE %1 = 1 AND FineValidita=0 ORDER BY "
                           "RagioneSociale")
                .arg(fornitori ? QStringLiteral("Fornitore") : QStringLiteral("Cliente"));
        if (auto* r = qobject_cast<CodeLookupField*>(TextIDAnag->parentWidget()))
            r->apriRicerca(fornitori ? QStringLiteral("Anagrafica Fornitori") : QStringLiteral("Anagrafica Clienti"),
                           sql,
                           QStringLiteral("RagioneSociale,RagioneSocialeAgg,PartitaIva,CodiceFiscale,Indirizzo,Città,"
                                          "CAP,Provincia,Telefono,IDAnagrafica"),
                           QStringLiteral("IDAnagrafica"));
    });
}

void MovMagazzino::Command6_Click() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Command6_Click"), [this] {
        // The price list can be picked only for the SCON reason; for any other reason the button
        // does nothing.
        if (causale() != QLatin1String("SCON"))
            return;
        // Only price lists of type 1 that are not locked are offered.
        if (auto* r = qobject_cast<CodeLookupField*>(Text33->parentWidget()))
            r->apriRicerca(QStringLiteral("Listini"),
                           QStringLiteral("SELECT CodListino,Descrizione,ConIVA,ListinoBloccato,UltimaModifica FROM "
                                          "TAB_Listini WHERE TipoListino=1 AND ListinoBloccato<>1 ORDER BY CodListino"),
                           QStringLiteral("Codice,Descrizione,ListinoIvato,ListinoBloccato,UltimaVariazione"),
                           QStringLiteral("Codice"));
    });
}

void MovMagazzino::TextIDAnag_Change() {
    const QString k = TextIDAnag->text();
    // Loads the party's name into Text5; an empty or blank key leaves Text5 empty.
    form().CaricaCampoAnag(this, k, Text5);
    if (k.trimmed().isEmpty())
        Text5->clear();
    // A customer brings its price list.
    if (m_etichettaParte->text() == QLatin1String("Cliente") && !k.trimmed().isEmpty()) {
        bool ok = false;
        const qlonglong n = k.trimmed().toLongLong(&ok);
        Text33->setText(ok ? form().GetTesto(QStringLiteral("SELECT CodListino FROM TAB_AnagClienti WHERE IDAnagrafica = :k"),
                                             QStringLiteral("CodListino"), {{QStringLiteral("k"), n}})
                           : QString());
    }
}

void MovMagazzino::Text4_F4() {
    // Errors are reported under "Text4_KeyDown", the name of the key handler this replaces in the
    // event filter.
    ErroreTrappola::esegui(nome(), QStringLiteral("Text4_KeyDown"), [this] {
        if (causale() != QLatin1String("SCON"))
            return;
        QString id = TextIDAnag->text().trimmed();
        // With no party chosen, the customer with the lowest IDAnagrafica is opened; with no
        // customers at all the box below is shown.
        if (id.isEmpty())
            id = form().GetTesto(QStringLiteral("SELECT IDAnagrafica FROM TAB_AnagClienti ORDER BY IDAnagrafica LIMIT 1"),
                                 QStringLiteral("IDAnagrafica"));
        if (id.isEmpty()) {
            Messaggi::mostra({Messaggi::Tipo::Box, QStringLiteral("Nessun record"),
                              QStringLiteral("E' necessario almeno un record in anagrafica"),
                              QStringLiteral("Funzione F4:")});
            return;
        }
        auto* clienti = qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(QStringLiteral("AnagraficaClienti")));
        if (!clienti)
            return;
        // The customer card window is given the joined query of the party and its customer data,
        // with the key as parameter and as record key.
        form().RSxModifica(clienti,
                           QStringLiteral("SELECT * FROM TAB_Anagrafiche INNER JOIN TAB_AnagClienti ON "
                                          "(TAB_Anagrafiche.IdAnagrafica = TAB_AnagClienti.IdAnagrafica) WHERE "
                                          "TAB_Anagrafiche.IDAnagrafica = :ID"),
                           {{QStringLiteral("ID"), id.toLongLong()}}, id.toLongLong());
    });
}

bool MovMagazzino::eventFilter(QObject* o, QEvent* e) {
    if (o == Text4 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // F4 on the name box is always consumed, in consultation too; Text4_F4 itself stops unless
        // the reason is SCON.
        if (k == Qt::Key_F4) {
            Text4_F4();
            return true;
        }
        // Backspace removes the party only while editing; outside editing it reaches the box
        // normally.
        if (k == Qt::Key_Backspace && inModifica()) {
            TextIDAnag->clear();
            Text4->clear();
            Text5->clear();
            return true;
        }
    }
    return FinestraRecord::eventFilter(o, e);
}

bool MovMagazzino::event(QEvent* e) {
    // Every activation of the window, not only the first, runs Form_Activate before the base
    // handling.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return FinestraRecord::event(e);
}

void MovMagazzino::Form_Activate() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Form_Activate"),
                           [this] { RegistrazioneMagazzino::eliminaRigheNonMovimentabili(form()); });
}

void MovMagazzino::Form_KeyDown(int KeyCode) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Form_KeyDown"), [&] {
        const int strumento = KeyCode == 113 ? 0 : KeyCode == 114 ? 1 : KeyCode == 121 ? 3 : -1;
        // A shortcut does nothing while its tool is disabled, so the keys cannot bypass the record
        // state.
        if (strumento < 0 || !ActiveBar21->Tools(strumento).isEnabled())
            return;
        if (strumento == 3) {
            // An OK button alone: the save follows whatever the answer.
            Messaggi::avviso(QStringLiteral("Confermi salvataggio?"), nome());
        }
        // F2, F3 and F10 act exactly as clicking tools 0, 1 and 3.
        ActiveBar21->Tools(strumento).trigger();
    });
}

// ---- record ----

void MovMagazzino::legaRighe() {
    // Binds the grid to the rows of the current key through QueryRighe and ColonneRighe; called
    // when a movement is read and when a new one is prepared.
    TABFormSQL = QueryRighe;
    TABColsFormName = ColonneRighe;
    TABFormParametri = {{QStringLiteral("ID"), chiave()}};
    objTab().LoadFormTable(this, false);
}

// Fills the head from the read, closes it, binds the rows, formats the grid and locks it in
// consultation.
void MovMagazzino::LOADxLettura(RecordsetPtr RS) {
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [&] {
        QN7Form::AbilitaControlli(this, false);
        auto testo = [&](const char* campo) {
            const QVariant v = RS->Field(QString::fromLatin1(campo));
            // A NULL field reads as an empty string.
            return v.isNull() ? QString() : v.toString();
        };
        Caselle::impostaTesto(IdMovMag, testo("IDMovMag"));
        Cal1->impostaValore(RS->Field(QStringLiteral("DataDoc")).toDate());
        Caselle::impostaTesto(Text3, testo("NumDoc"));
        // A head read with its descriptions (the window's list) needs no look-up of them.
        auto codiceConDescrizione = [&](QLineEdit* codice, const char* campo, QLineEdit* descrizione,
                                        const char* campoDescrizione) {
            const QString d = QString::fromLatin1(campoDescrizione);
            // Without the description field, or when the code box already holds the value, the
            // code is written the usual way and nothing more is done.
            if (!RS->haCampo(d) || codice->text() == testo(campo)) {
                Caselle::impostaTesto(codice, testo(campo));
                return false;
            }
            {
                // Signals of the code box are blocked, so this write raises no change signal; the
                // description comes from the same read instead.
                const QSignalBlocker blocco(codice);
                codice->setText(testo(campo));
            }
            Caselle::impostaTesto(descrizione, codice->text().isEmpty() ? QString() : testo(campoDescrizione));
            // True tells the caller to run by hand what the blocked signal would have done, for
            // the reason its relabelling of the party.
            return true;
        };
        if (codiceConDescrizione(Text1, "CodCausale", Text2, "DescrizioneCausale"))
            Text1_Change();
        Caselle::impostaTesto(TextIDAnag, testo("IDAnagrafica"));
        Caselle::impostaTesto(Text6, testo("Commento"));
        // The stored price list stays, whatever the party brought.
        Caselle::impostaTesto(Text33, testo("CodListino"));
        codiceConDescrizione(Text42, "CodDep", Text43, "DescrizioneDeposito");
        // Text7 takes the stored total, formatted like the one Totali computes.
        Caselle::impostaTesto(Text7, FlexGrid::formattaNumero(RS->Field(QStringLiteral("Totale")).toDouble(), FormatoImporto));
        // The grid parameters are taken from the read before it is closed; when absent they are
        // read again by FormatGRID.
        const std::optional<RegoleMovimenti::Parametri> parametri = RegoleMovimenti::parametriGriglia(*RS);
        RS->Close();
        legaRighe();
        if (parametri)
            formattaGriglia(*parametri);
        else
            FormatGRID();
        // Rows locked: a read movement is shown only.
        objTab().BloccoRighe(this);
        strumentiConsultazione();
    });
}

// Prepares a new movement: shows its key, binds the still empty rows, unlocks them, adds the first
// row and sets today's date, the default warehouse (Predefinito = 1) and an empty number.
void MovMagazzino::preparaNuovo() {
    IdMovMag->setText(QString::number(chiave()));
    legaRighe();
    objTab().UnlockRighe(this);
    aggiungiRiga();
    FormatGRID();
    // With the single new row, whose Totale is empty and reads as 0, the head total starts at 0.
    Totali();
    Cal1->impostaValore(QDate::currentDate());
    Text42->setText(form().GetTesto(QStringLiteral("SELECT CodDep FROM MAG_Depositi WHERE Predefinito = 1"),
                                    QStringLiteral("CodDep")));
    Text3->clear();
    Text3->setEnabled(false);
    // The party label is reset to the one for an empty reason.
    m_etichettaParte->setText(RegoleMovimenti::etichettaParte(QString()));
}

bool MovMagazzino::rifiutaSeDiProprieta(const QString& intestazione) {
    // With no current record nothing is refused.
    if (!ID.isValid() || ID.isNull())
        return false;
    const std::optional<Rifiuto> r = RegoleMovimenti::verificaProprietario(form(), chiave(), intestazione);
    if (!r)
        return false;
    // When RegoleMovimenti reports an owner, the reason is shown in a box and the caller stops.
    Messaggi::mostra({Messaggi::Tipo::Box, Caption, r->testo(), r->intestazione()});
    return true;
}

// Edits only movements nobody else owns; after the base call the rows open and the reason stays
// locked.
void MovMagazzino::Modifica() {
    if (rifiutaSeDiProprieta(RegoleMovimenti::intestazioneModifica()))
        return;
    FinestraRecord::Modifica();
    objTab().UnlockRighe(this);
    // A saved movement keeps its reason.
    Command1->setEnabled(false);
    Text1->setEnabled(false);
}

void MovMagazzino::Salva() {
    // The cell being typed counts; a value it refuses stops the save (it has told why).
    if (!Fg1->FinishEditing())
        return;
    // The current cell is moved to column 1 before the base save runs.
    if (Fg1->Cols() > 1)
        Fg1->setCol(1);
    FinestraRecord::Salva();
}

void MovMagazzino::strumentiDopoSalvataggio() {
    strumentiConsultazione();
}

void MovMagazzino::Annulla() {
    FinestraRecord::Annulla();
    // When the cancel left editing, rows are locked again and the consultation tools restored; if
    // the window is still editing, nothing more happens.
    if (!inModifica()) {
        objTab().BloccoRighe(this);
        strumentiConsultazione();
    }
}

void MovMagazzino::scartaModificheRighe() {
    // Pending row changes are dropped only when the grid is bound to a recordset.
    if (Fg1->recordset())
        Adodc1->CancelBatch();
}

void MovMagazzino::statoIniziale() {
    FinestraRecord::statoIniziale();
    // The grid is unbound and locked until a movement is read or prepared.
    Fg1->scollega();
    RigheGriglia::blocca(Fg1, true);
    strumentiConsultazione();
}

bool MovMagazzino::CheckCAMPI() {
    // One RigaControllo per data row, holding the item code and VAT code, empty when the column is
    // not found; e.g. two rows give two checks.
    QList<RegoleMovimenti::RigaControllo> righe;
    const int art = col("Articolo"), iva = col("CodIVA");
    for (int r = 1; r < Fg1->Rows(); ++r)
        righe.append({art >= 0 ? Fg1->TextMatrix(r, art) : QString(), iva >= 0 ? Fg1->TextMatrix(r, iva) : QString()});
    QString motivi = RegoleMovimenti::motiviSalvataggio(causale(), righe);
    // A movement without its date would drop out of the dated stock figures and of its year.
    if (Cal1->vuota())
        motivi += QStringLiteral("Necessaria la data del movimento\r\n");
    // verificaMotivi decides from the collected reasons, each ending in CRLF, whether the save
    // goes on.
    return verificaMotivi(motivi);
}

void MovMagazzino::SalvaDati(RecordsetPtr rs1, RecordsetPtr) {
    // The rows first, under this movement's key, then head, number, costs and unload: all in
    // the save's transaction.
    const int id = col("IDMovMag");
    // Each row whose IDMovMag differs from the key is stamped with it; if the column is not found
    // the loop does not run.
    for (int r = 1; r < Fg1->Rows() && id >= 0; ++r)
        if (Fg1->TextMatrix(r, id) != QString::number(chiave()))
            Fg1->setValueMatrix(r, id, chiave());
    Adodc1->UpdateBatch();
    if (rs1)
        rs1->Close();

    RegistrazioneMagazzino::TestaManuale t;
    t.idMovMag = chiave();
    t.causale = causale();
    t.data = Cal1->valore();
    t.numero = Text3->text();
    bool ok = false;
    const qlonglong parte = TextIDAnag->text().trimmed().toLongLong(&ok);
    // A blank or non-numeric party is saved as NULL, and then tipoCliFor is left unset.
    t.idAnagrafica = ok ? QVariant(parte) : QVariant();
    if (ok)
        t.tipoCliFor = RegoleMovimenti::causaleCarico(t.causale) ? 2 : 1;
    t.commento = Text6->text();
    t.codListino = Text33->text();
    t.codDep = Text42->text();
    if (!Text7->text().isEmpty())
        t.totale = numeroCella(QString(Text7->text()).remove(QStringLiteral("€")).trimmed());
    RegoleMovimenti::salva(form(), t);
}

void MovMagazzino::ELIMINA() {
    ErroreTrappola::esegui(nome(), QStringLiteral("ELIMINA"), [this] {
        // Another owner stops the deletion before the question is asked.
        if (rifiutaSeDiProprieta(RegoleMovimenti::intestazioneEliminazione()))
            return;
        const bool conferma =
            form().MSGYesNO(QStringLiteral("Confermi la cancellazione?"), TitoloMotivi) == Messaggi::OK;
        if (conferma)
            RegoleMovimenti::elimina(form(), chiave());
        // Told whether the deletion was confirmed, and given how to reload the list.
        rileggiDopoEliminazione(conferma, [this] { ricarica(); });
    });
}

void MovMagazzino::ActiveBar21_ToolClick(Strumento* Tool) {
    const QString n = Tool->Name();
    ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"), [&] {
        // Tools are told apart by name: the print tool opens the item availability window.
        if (n == QLatin1String("Stampa")) {
            if (QWidget* w = RegistroFinestre::finestra(QStringLiteral("DispArticoli"))) {
                w->show();
                w->raise();
            }
        } else if (n == QLatin1String("Eti")) {
            if (QWidget* w = RegistroFinestre::finestra(QStringLiteral("StampaEtichette"))) {
                w->show();
                // The label window receives this movement's key in its Text1 and has its Option2
                // checked.
                if (auto* t = w->findChild<QLineEdit*>(QStringLiteral("Text1")))
                    t->setText(IdMovMag->text());
                if (auto* o = w->findChild<QRadioButton*>(QStringLiteral("Option2")))
                    o->setChecked(true);
            }
        } else if (n == QLatin1String("Help")) {
            Modulo::ApriGuidaVideo();
        } else {
            // Any other tool is a record tool handled by the base class.
            strumentoRecord(n);
        }
    });
}

// ---- rows ----

void MovMagazzino::FormatGRID() {
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [this] {
        // Skipped while the grid has no columns, i.e. while it is unbound.
        if (Fg1->Cols() > 0)
            formattaGriglia(RegoleMovimenti::leggiParametri(form()));
    });
}

void MovMagazzino::formattaGriglia(const RegoleMovimenti::Parametri& p) {
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [&] {
        if (Fg1->Cols() == 0)
            return;
        // The "..." list puts a button on these four columns; its clicks reach
        // Fg1_CellButtonClick.
        for (const char* c : {"Articolo", "CodIVA", "Lotto", "Variante"})
            Fg1->setColComboList(col(c), QStringLiteral("..."));
        // The unit value shows four decimals only when the parameter asks for it; otherwise the
        // column keeps its format.
        if (p.decimali4ValUnit)
            Fg1->setColFormat(col("ValUnit"), QStringLiteral("#,###.####"));
        // The Variante column is visible only when variants are enabled.
        Fg1->setColHidden(col("Variante"), !p.abilitaVariante);
    });
}

void MovMagazzino::NumeraRighe() {
    ErroreTrappola::esegui(nome(), QStringLiteral("NumeraRighe"), [this] {
        const int nr = col("Nr");
        // Only cells that differ are written; e.g. after deleting the second of three rows, the
        // third becomes 2.
        for (int r = 1; r < Fg1->Rows(); ++r)
            if (Fg1->TextMatrix(r, nr) != QString::number(r))
                Fg1->setValueMatrix(r, nr, r);
    });
}

void MovMagazzino::Totali() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Totali"), [this] {
        // With no data rows the total is a plain "0", not formatted.
        if (Fg1->Rows() < 2) {
            Text7->setText(QStringLiteral("0"));
            return;
        }
        double totale = 0;
        const int c = col("Totale");
        for (int r = 1; r < Fg1->Rows(); ++r)
            totale += numeroCella(Fg1->TextMatrix(r, c));
        Text7->setText(FlexGrid::formattaNumero(totale, FormatoImporto));
    });
}

void MovMagazzino::aggiungiRiga() {
    int numero = 1;
    // The new Nr follows the last row's, e.g. last Nr 3 gives 4; an empty grid starts at 1.
    if (Fg1->Rows() >= 2) {
        Fg1->setRow(Fg1->Rows() - 1);
        numero = int(Fg1->ValueMatrix(Fg1->Row(), col("Nr"))) + 1;
    }
    Fg1->AddItem(QString::number(numero));
    Fg1->setRow(Fg1->Rows() - 1);
    // The new row is tied to this movement's key at once.
    Fg1->setValueMatrix(Fg1->Row(), col("IDMovMag"), chiave());
    objTab().LoadFormTable(this, true);
    FormatGRID();
}

void MovMagazzino::ActiveBar22_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar22_ToolClick"), [&] {
        const QString n = Tool->Name();
        // The item's price lists, of both customer and supplier kind, open even outside editing; a
        // row without an item opens nothing.
        if (n == QLatin1String("Listini")) {
            if (Fg1->Rows() < 2 || Fg1->Row() < 1)
                return;
            const QString articolo = Fg1->TextMatrix(Fg1->Row(), col("Articolo"));
            if (!articolo.trimmed().isEmpty())
                ListiniArticolo::apri(articolo, ListiniArticolo::TipoListino::Cliente |
                                                    ListiniArticolo::TipoListino::Fornitore);
            return;
        }
        // Rows change only while the movement is edited.
        if (Fg1->Editable() == FlexGrid::flexEDNone || !Fg1->recordset())
            return;
        if (n == QLatin1String("Aggiungi")) {
            aggiungiRiga();
        } else if (n == QLatin1String("Elimina")) {
            if (Fg1->Rows() < 2 || Fg1->Row() < 1)
                return;
            // The current row is removed, then the grid is reloaded and formatted again.
            Fg1->RemoveItem(Fg1->Row());
            objTab().LoadFormTable(this, true);
            FormatGRID();
        } else {
            // An unknown tool returns without touching totals or numbering.
            return;
        }
        Totali();
        NumeraRighe();
    });
}

void MovMagazzino::Fg1_KeyDown(int& KeyCode) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_KeyDown"), [&] {
        const int r = Fg1->Row();
        // Nothing happens on the header row or when the grid has no columns.
        if (Fg1->Cols() == 0 || r < 1 || r >= Fg1->Rows())
            return;
        const QString c = Fg1->ColKey(Fg1->Col());
        const bool modificabile = Fg1->Editable() == FlexGrid::flexEDKbdMouse;
        switch (KeyCode) {
        case 40: // Down on the last row: a new row
            if (modificabile && r == Fg1->Rows() - 1) {
                aggiungiRiga();
                // Swallowing the key works only because KeyDown is connected directly and KeyCode
                // is a reference.
                KeyCode = 0; // the cursor is in the new row already
            }
            break;
        case 118: { // F7: the barcode read into the description
            if (!modificabile)
                break;
            // A code found by barcode fills the row with quantity 0 and no lot; GetArticolo then
            // runs in both cases and does nothing for an unknown code.
            if (const auto a = RicercaArticoli::daCodiceABarre(form(), Fg1->TextMatrix(r, col("Descrizione")))) {
                Fg1->setTextMatrix(r, col("Articolo"), a->codArt);
                Fg1->setTextMatrix(r, col("Descrizione"), a->descrizione);
                Fg1->setTextMatrix(r, col("CodIVA"), a->codIVA);
                Fg1->setTextMatrix(r, col("UnMis"), a->unMisBase);
                Fg1->setValueMatrix(r, col("Qta"), 0);
                Fg1->setTextMatrix(r, col("Lotto"), QString());
            } else {
                Messaggi::avviso(QStringLiteral("Nessun articolo associato al codice inserito."),
                                 QStringLiteral("ArticoliBarCode"), Messaggi::Tipo::Avviso);
            }
            GetArticolo(r);
            break;
        }
        case 115: { // F4: the item card
            // The item card opens from the Articolo column in any mode, when the code leads to a
            // card.
            if (!chiaveColonna(c, "Articolo"))
                break;
            const QString codice = RicercaArticoli::codiceScheda(form(), Fg1->TextMatrix(r, col("Articolo")));
            if (codice.isEmpty())
                break;
            auto* w = qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(QStringLiteral("AnagraficaArticoli")));
            if (!w)
                break;
            form().RSxModifica(w, QStringLiteral("SELECT * FROM MAG_AnagArticoli WHERE CodArt = :ID"),
                               {{QStringLiteral("ID"), codice}}, codice);
            break;
        }
        case 13: { // Enter: the code typed into the description completed
            const QString testo = Fg1->TextMatrix(r, col("Descrizione"));
            if (!modificabile || !chiaveColonna(c, "Descrizione") || testo.isEmpty())
                break;
            // Zero or one matching code: primoCodice's result is written directly; two or more
            // open the list of codes beginning with the text.
            if (RicercaArticoli::contaCodici(form(), testo) < 2) {
                Fg1->setTextMatrix(r, col("Articolo"), RicercaArticoli::primoCodice(form(), testo));
                Fg1->setCol(col("Articolo"));
            } else {
                Fg1->setCol(col("Articolo"));
                sfogliaArticoli(RicercaArticoli::condizioneInizio(QStringLiteral("CodArt")), testo);
            }
            // The row is selected again because the list may have moved the cursor; GetArticolo
            // then loads the chosen item.
            Fg1->setRow(r);
            GetArticolo(r);
            break;
        }
        case 116: { // F5: the search by description
            // F5 searches by the beginning of the description instead of the code, then loads the
            // choice like Enter.
            if (!modificabile || !chiaveColonna(c, "Descrizione"))
                break;
            const QString testo = Fg1->TextMatrix(r, col("Descrizione"));
            Fg1->setCol(col("Articolo"));
            sfogliaArticoli(RicercaArticoli::condizioneInizio(QStringLiteral("Descrizione")), testo);
            Fg1->setRow(r);
            GetArticolo(r);
            break;
        }
        default:
            break;
        }
    });
}

// The list of Enter and F5: items beginning with the text, NoMovMag items included.
void MovMagazzino::sfogliaArticoli(const QString& condizione, const QString& testo) {
    Browser b(this);
    // The condition is spliced in and its :p parameter is given the pattern built from the typed
    // text.
    b.TABFormSQL = QStringLiteral("SELECT CodArt, Descrizione, CodUnMisBase,CodIVA,Lotto,NoMovMag,CodCategoria FROM "
                                  "MAG_AnagArticoli WHERE TipoArticolo = 1 AND ") +
                   condizione + QStringLiteral(" AND FuoriProduzione <> 1 ORDER BY CodArt");
    b.TABColsFormName = QStringLiteral("Codice,Descrizione,UnMis,CodIVA,Lotti,NoMovMag,CodCatMerceologica");
    b.TABFormParametri = {{QStringLiteral("p"), RicercaArticoli::modelloInizio(testo)}};
    // The browser is given the grid and the Codice column of its list; callers read the grid back
    // afterwards.
    b.LoadTable(QStringLiteral("Anagrafica articoli"), Fg1, QStringLiteral("Codice"));
}

void MovMagazzino::Fg1_CellButtonClick(int, int) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_CellButtonClick"), [this] {
        const int r = Fg1->Row();
        // Cell buttons act only on data rows and only when the grid is fully editable.
        if (r < 1 || r >= Fg1->Rows() || Fg1->Editable() != FlexGrid::flexEDKbdMouse)
            return;
        if (causale().isEmpty()) {
            Messaggi::avviso(QStringLiteral("Necessario il Codice Causale per proseguire"), Caption,
                             Messaggi::Tipo::Attenzione);
            return;
        }
        const QString c = Fg1->ColKey(Fg1->Col());
        if (chiaveColonna(c, "Articolo")) {
            {
                Browser b(this);
                // A finished-product load offers the products its save can explode.
                b.TABFormSQL =
                    RegoleMovimenti::causaleProdottoFinito(causale())
                        ? QStringLiteral("SELECT MAG_AnagArticoli.CodArt,MAG_AnagArticoli.Descrizione,"
                                         "MAG_AnagArticoli.CodUnMisBase,MAG_AnagArticoli.CodIVA,MAG_AnagArticoli.Lotto,"
                                         "MAG_AnagArticoli.CodCategoria FROM MAG_AnagArticoli INNER JOIN Distinta_Head ON "
                                         "MAG_AnagArticoli.CodArt = Distinta_Head.CodDistinta WHERE "
                                         "MAG_AnagArticoli.NoMovMag = 0 AND MAG_AnagArticoli.TipoArticolo = 1 AND "
                                         "MAG_AnagArticoli.TipoArticoloProduzione = 0 AND "
                                         "MAG_AnagArticoli.FuoriProduzione <> 1 ORDER BY MAG_AnagArticoli.CodArt")
                        : QStringLiteral("SELECT CodArt, Descrizione, CodUnMisBase,CodIVA,Lotto,CodCategoria FROM "
                                         "MAG_AnagArticoli WHERE NoMovMag = 0 AND TipoArticolo = 1 AND "
                                         "FuoriProduzione <> 1 ORDER BY CodArt");
                b.TABColsFormName = QStringLiteral("Codice,Descrizione,UnMis,CodIVA,Lotti,CodCatMerceologica");
                b.LoadTable(QStringLiteral("Anagrafiche"), Fg1, QStringLiteral("Codice"));
            }
            GetArticolo(r);
        } else if (chiaveColonna(c, "CodIVA")) {
            {
                Browser b(this);
                b.TABFormSQL = QStringLiteral("SELECT CodIVa,Descrizione,PercIVA FROM TAB_IVA ORDER BY CodIVa,Descrizione");
                b.TABColsFormName = QStringLiteral("CodiceIVA,Descrizione,PercentualeIVA");
                b.LoadTable(QStringLiteral("Aliquote IVA"), Fg1, QStringLiteral("CodiceIVA"));
            }
            // A new VAT code recomputes the whole row.
            ricalcola(r, QString());
        } else if (chiaveColonna(c, "Variante")) {
            Browser b(this);
            b.TABFormSQL = QStringLiteral("SELECT CodVariante,Descrizione FROM MAG_Varianti ORDER BY CodVariante");
            b.TABColsFormName = QStringLiteral("CodVariante,Descrizione");
            b.LoadTable(QStringLiteral("Varianti Articolo"), Fg1, QStringLiteral("CodVariante"));
        } else if (chiaveColonna(c, "Lotto")) {
            const QString articolo = Fg1->TextMatrix(r, col("Articolo"));
            if (articolo.isEmpty())
                return;
            const QVariant lotto = form().GetValore(QStringLiteral("SELECT Lotto FROM MAG_AnagArticoli WHERE CodArt = :c"),
                                                    QStringLiteral("Lotto"), {{QStringLiteral("c"), articolo}});
            // Items whose Lotto is NULL or 0 have no lot to choose.
            if (!lotto.isValid() || lotto.isNull() || lotto.toDouble() == 0)
                return;
            if (causale() == QLatin1String("CAR")) {
                // A load may create its lot: the lot window writes the choice into the cell.
                Lotti w(this);
                w.Text1->setText(articolo);
                w.Text2->setText(Fg1->TextMatrix(r, col("Descrizione")));
                w.LoadGRID(Fg1, QStringLiteral("CodLotto"));
                w.Mostra();
            } else {
                // Other reasons pick among existing lots with their quantities.
                SHOWQtaLOTTI(r);
            }
        }
    });
}

void MovMagazzino::SHOWQtaLOTTI(int riga) {
    const QString articolo = Fg1->TextMatrix(riga, col("Articolo"));
    // The scratch table is private to a connection: it is filled on the one the list reads.
    QN7Form elenco;
    elenco.impostaParametri(objTab().parametriGriglie());
    Disponibilita::situazioneLottiArticolo(elenco, articolo);
    const QString prima = Fg1->TextMatrix(riga, col("Lotto"));
    {
        Browser b(this);
        b.TABFormSQL = QStringLiteral(
            "SELECT MAG_AnagLotti.CodLotto,MAG_AnagLotti.DataProduzione,MAG_AnagLotti.DataScadenza,"
            "Temp_SituazLotti.Qta,Temp_SituazLotti.QtaOrdinata,Temp_SituazLotti.QtaImpegnata FROM MAG_AnagLotti "
            "INNER JOIN Temp_SituazLotti ON MAG_AnagLotti.CodLotto = Temp_SituazLotti.CodLotto AND "
            "MAG_AnagLotti.CodArt = Temp_SituazLotti.CodArt WHERE MAG_AnagLotti.CodArt = :art AND "
            "COALESCE(MAG_AnagLotti.Escludi, 0) = 0 ORDER BY MAG_AnagLotti.CodLotto");
        b.TABColsFormName = QStringLiteral("CodLotto,DataProduzione,DataScadenza,QtaDisponibile,QtaAcquistata,QtaVenduta");
        b.TABFormParametri = {{QStringLiteral("art"), articolo}};
        b.LoadTable(QStringLiteral("Situazione Lotti"), Fg1, QStringLiteral("CodLotto"));
    }
    // The item's scratch rows are removed once the list is closed.
    elenco.EseguiQuery(QStringLiteral("DELETE FROM Temp_SituazLotti WHERE CodArt = :art"),
                       {{QStringLiteral("art"), articolo}});
    Fg1->setRow(riga);
    Fg1->setCol(col("Qta"));
    // The quantity is in the base unit already: recomputed and checked, never converted again.
    if (Fg1->TextMatrix(riga, col("Lotto")) != prima)
        ricalcola(riga, QString());
    // The stock is checked again whether or not the lot changed.
    verificaScorta(riga);
}

void MovMagazzino::GetArticolo(int riga) {
    ErroreTrappola::esegui(nome(), QStringLiteral("GetArticolo"), [&] {
        if (riga < 1 || riga >= Fg1->Rows())
            return;
        const QString codArt = Fg1->TextMatrix(riga, col("Articolo"));
        // The item is resolved for the reason and the price list in Text33; an unknown code leaves
        // the row as it is.
        const RegoleMovimenti::ArticoloRiga a = RegoleMovimenti::articolo(form(), causale(), codArt, Text33->text());
        if (!a.trovato)
            return;
        Fg1->setTextMatrix(riga, col("Descrizione"), a.descrizione);
        Fg1->setTextMatrix(riga, col("CodIVA"), a.codIVA);
        Fg1->setTextMatrix(riga, col("UnMis"), a.unMis);
        Fg1->setValueMatrix(riga, col("FattoreConversione"), a.fattoreConversione);
        Fg1->setValueMatrix(riga, col("Qta"), a.qta);
        Fg1->setTextMatrix(riga, col("Lotto"), QString());
        // A price list value, when present, is written after and overrides the plain unit value.
        if (a.valUnit)
            Fg1->setValueMatrix(riga, col("ValUnit"), *a.valUnit);
        if (a.listino) {
            Fg1->setValueMatrix(riga, col("ValUnit"), a.listino->valoreUnitario);
            Fg1->setValueMatrix(riga, col("Sconto1 %"), a.listino->sconto1);
            Fg1->setValueMatrix(riga, col("Sconto2 %"), a.listino->sconto2);
        }
        Fg1->setRow(riga);
        Fg1->setCol(col("Qta"));
        // Full recompute: the row's amounts and the head total follow the new item.
        ricalcola(riga, QString());
        // The item's code and description read whole.
        Fg1->allargaPerRiga(riga - 1);
        verificaScorta(riga);
    });
}

void MovMagazzino::verificaScorta(int riga) {
    const QString articolo = Fg1->TextMatrix(riga, col("Articolo"));
    // Load reasons, an empty reason or an empty item never warn.
    if (articolo.isEmpty() || RegoleMovimenti::causaleCarico(causale()) || causale().isEmpty())
        return;
    const QString lotto = Fg1->TextMatrix(riga, col("Lotto"));
    // The grid's other rows of the same stock: the same lot, or the item in this warehouse.
    double altre = 0;
    for (int r = 1; r < Fg1->Rows(); ++r)
        if (r != riga && Fg1->TextMatrix(r, col("Articolo")) == articolo &&
            (lotto.isEmpty() || Fg1->TextMatrix(r, col("Lotto")) == lotto))
            altre += numeroCella(Fg1->TextMatrix(r, col("Qta")));
    const auto avviso = RegoleMovimenti::verificaScorta(form(), causale(), chiave(), articolo, lotto, Text42->text(),
                                                        numeroCella(Fg1->TextMatrix(riga, col("Qta"))), altre);
    if (avviso)
        Box::ShowMe(avviso->titolo, avviso->intestazione, avviso->testo);
}

void MovMagazzino::Fg1_BeforeEdit(int Row, int Col, bool& Cancel) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_BeforeEdit"), [&] {
        const QString c = Fg1->ColKey(Col);
        // Descriptions take at most 50 characters; other columns are given 0.
        Fg1->setEditMaxLength(chiaveColonna(c, "Descrizione") ? 50 : 0);
        // Nr and IDMovMag are never typed: NumeraRighe and the key set them.
        if (chiaveColonna(c, "Nr") || chiaveColonna(c, "IDMovMag")) {
            Cancel = true;
            return;
        }
        // A lot-managed item takes its lot before its quantity.
        if (chiaveColonna(c, "Qta") && Fg1->TextMatrix(Row, col("Lotto")).isEmpty()) {
            const QVariant lotto = form().GetValore(QStringLiteral("SELECT Lotto FROM MAG_AnagArticoli WHERE CodArt = :c"),
                                                    QStringLiteral("Lotto"),
                                                    {{QStringLiteral("c"), Fg1->TextMatrix(Row, col("Articolo"))}});
            // For such an item the quantity cell refuses editing until a lot is chosen with the
            // cell button.
            if (lotto.isValid() && !lotto.isNull() && lotto.toInt() != 0)
                Cancel = true;
        }
    });
}

void MovMagazzino::Fg1_AfterEdit(int Row, int Col) {
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_AfterEdit"), [&] {
        // The grid's current row and column win; the event's are used only when the current one is
        // not valid.
        const int riga = Fg1->Row() >= 1 ? Fg1->Row() : Row;
        const QString colonna = Fg1->ColKey(Fg1->Col() >= 0 ? Fg1->Col() : Col);
        // The edited column's key tells RegoleMovimenti what was changed.
        ricalcola(riga, colonna);
        if (chiaveColonna(colonna, "Qta"))
            verificaScorta(riga);
    });
}

void MovMagazzino::ricalcolaRiga(int riga) {
    // A full recompute reported under the name "Fg1_AfterEdit".
    ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_AfterEdit"), [&] { ricalcola(riga, QString()); });
}

void MovMagazzino::ricalcola(int riga, const QString& colonna) {
    if (riga < 1 || riga >= Fg1->Rows())
        return;
    RegoleMovimenti::Riga r;
    r.qta = numeroCella(Fg1->TextMatrix(riga, col("Qta")));
    r.valUnit = numeroCella(Fg1->TextMatrix(riga, col("ValUnit")));
    r.sconto1 = numeroCella(Fg1->TextMatrix(riga, col("Sconto1 %")));
    r.sconto2 = numeroCella(Fg1->TextMatrix(riga, col("Sconto2 %")));
    const QString fattore = Fg1->TextMatrix(riga, col("FattoreConversione"));
    // An empty factor counts as 1, e.g. "" gives 1 and "12" gives 12; non-numeric text gives 0.
    r.fattoreConversione = fattore.trimmed().isEmpty() ? 1 : numeroCella(fattore);
    r.aliquota = CalcoloRighe::aliquotaIVA(form(), Fg1->TextMatrix(riga, col("CodIVA")));
    const RegoleMovimenti::Ricalcolo esito =
        RegoleMovimenti::ricalcola(causale(), colonna, r, RegoleMovimenti::leggiParametri(form()));
    // A converted quantity is written back and the user is told the factor was applied.
    if (esito.qtaConvertita) {
        Fg1->setValueMatrix(riga, col("Qta"), esito.qta);
        Messaggi::avviso(QStringLiteral("La quantità è stata convertita utilizzando il fattore di conversione"),
                         QStringLiteral("Conversione unità di misura"));
    }
    // When the rules net the unit value, the new value replaces the typed one.
    if (esito.valUnitNettato)
        Fg1->setValueMatrix(riga, col("ValUnit"), esito.valUnit);
    Fg1->setValueMatrix(riga, col("Imponibile"), esito.importi.imponibile);
    Fg1->setValueMatrix(riga, col("Imposta"), esito.importi.imposta);
    Fg1->setValueMatrix(riga, col("Totale"), esito.importi.totale);
    // Each recompute ends by refreshing the head total.
    Totali();
}
