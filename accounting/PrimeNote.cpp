/*
 * A record window for manual journal entries. It pairs a head (reason code, registration and
 * document dates, protocol, comment, reference) with a grid of debit and credit lines from
 * PrimaNota_Cont. FinestraRecord drives the cycle through this class's overrides: LOADxLettura
 * shows a stored entry with its lines locked, preparaNuovo opens an unlocked grid with one line,
 * CheckCAMPI validates, and SalvaDati writes the batched lines and then the head. Each grid change
 * reruns Totali, FormatGRID and NumeraRighe. The rules for reasons, balance and protocols come
 * from RegolePrimaNota. While m_caricamento is set, code is writing the dates and the date
 * handlers stay quiet.
 */
#include "PrimeNote.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "CasellaData.h"
#include "CodeLookupField.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "Principale.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "RigheGriglia.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace RegolePrimaNota;

namespace {

const QString Titolo = QStringLiteral("Prima nota");

// The manual entries, newest first; the key makes the order total on both engines. The
// reserved rows (no reason yet) and the generated entries fail the condition.
const QString Lista = QStringLiteral(
    "SELECT IDPrimaNota,CodCausale,DataRegistrazione,DataDocumento,NumeroDocumento,Protocollo,Commento,"
    "Riferimento,Versione FROM PrimaNota_Head WHERE CodCausale <> 'FE' AND CodCausale <> 'FA' AND "
    "CodCausale <> 'FR' AND CodCausale <> 'NE' AND CodCausale <> 'NR' "
    "ORDER BY DataRegistrazione DESC, DataDocumento DESC, NumeroDocumento DESC, IDPrimaNota DESC");

// ColonneRighe names the selected fields position by position: IDRiga shows as Nr, TipoRiga as
// Tipo, and ImportoDare and ImportoAvere as Dare and Avere. The rest of this code looks columns up
// by these keys.
const QString Righe = QStringLiteral(
    "SELECT IDRiga,TipoRiga,Descrizione,CodConto,ImportoDare,ImportoAvere,Annotazioni,IDCliFor,IDPrimaNota "
    "FROM PrimaNota_Cont WHERE IDPrimaNota = :ID ORDER BY IDRiga");
const QString ColonneRighe =
    QStringLiteral("Nr,Tipo,Descrizione,CodConto,Dare,Avere,Annotazioni,IDCliFor,IDPrimaNota");

// A 16×16 badge, a rounded square of the colour with a white centred letter. It serves as the
// picture of a line kind in FormatGRID.
QPixmap immagine(const QColor& colore, const QString& lettera) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(colore);
    g.setPen(Qt::NoPen);
    g.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, lettera);
    return p;
}

// Input boxes are registered as record fields and start disabled. Display-only boxes are read-only
// instead.
QLineEdit* casella(QWidget* padre, const char* nome, bool input) {
    auto* t = new QLineEdit(padre);
    t->setObjectName(QString::fromLatin1(nome));
    if (input) {
        FinestraRecord::segnaCampoInput(t);
        t->setEnabled(false);
    } else {
        t->setReadOnly(true);
    }
    return t;
}

} // namespace

PrimeNote::PrimeNote(QN7Form& form, QWidget* parent) : FinestraRecord(form, QStringLiteral("PrimeNote"), parent) {
    setWindowTitle(QStringLiteral("Prima Nota"));
    TitoloMessaggi = Titolo;
    CampoChiave = QStringLiteral("IDPrimaNota");
    QueryLista = Lista;
    QuerySalva = QStringLiteral("SELECT * FROM PrimaNota_Head WHERE IDPrimaNota = :ID");
    QueryChiavi = QStringLiteral("SELECT IDPrimaNota FROM PrimaNota_Head");
    // The delete matches only while DataDocumento is NULL. CheckCAMPI refuses an entry without
    // dates, so a saved entry never matches and only an unsaved reservation goes.
    QueryRigaRiservata =
        QStringLiteral("DELETE FROM PrimaNota_Head WHERE IDPrimaNota = :ID AND DataDocumento IS NULL");
    resize(900, 620);
    Image1 = immagine(QColor(0x2e, 0x6d, 0xb4), QStringLiteral("C"));
    Image2 = immagine(QColor(0xb4, 0x6d, 0x2e), QStringLiteral("F"));
    Image3 = immagine(QColor(0x5a, 0x5a, 0x5a), QStringLiteral("A"));

    auto* testa = new QGridLayout;
    layoutFinestra->addLayout(testa);
    // The reason is a code, Text1, with its description in Text2, read from SCAD_CausaliContabili.
    // Amounts cannot be edited while the code is empty.
    causale = new CodeLookupField(QStringLiteral("Text1"), QStringLiteral("Command1"), QStringLiteral("Text2"), this);
    Text1 = causale->codice();
    Command1 = causale->pulsante();
    Text2 = causale->descrizione();
    causale->impostaDescrizione([this](const QString& codice) {
        return this->form().GetTesto(
            QStringLiteral("SELECT Descrizione FROM SCAD_CausaliContabili WHERE CodCausale = :c"),
            QStringLiteral("Descrizione"), {{QStringLiteral("c"), codice}});
    });
    connect(causale, &CodeLookupField::ricercaRichiesta, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Command1_Click"), [this] {
            causale->apriRicerca(QStringLiteral("Causali contabili"),
                                 QStringLiteral("SELECT CodCausale,Descrizione FROM SCAD_CausaliContabili "
                                                "ORDER BY CodCausale"),
                                 QStringLiteral("CodiceCausale,Descrizione"), QStringLiteral("CodiceCausale"));
        });
    });
    testa->addWidget(new QLabel(QStringLiteral("Codice Causale"), this), 0, 0);
    testa->addWidget(causale, 0, 1, 1, 3);

    // Cal2 is the registration date and Cal1 the document date. Both start disabled like the other
    // input fields.
    Cal2 = new CasellaData(this);
    Cal2->setObjectName(QStringLiteral("Cal2"));
    Cal1 = new CasellaData(this);
    Cal1->setObjectName(QStringLiteral("Cal1"));
    for (CasellaData* c : {Cal1, Cal2}) {
        segnaCampoInput(c);
        c->setEnabled(false);
    }
    Text3 = casella(this, "Text3", true);
    Text3->setMaxLength(6);
    testa->addWidget(new QLabel(QStringLiteral("Data registrazione"), this), 1, 0);
    testa->addWidget(Cal2, 1, 1);
    testa->addWidget(new QLabel(QStringLiteral("Documento del"), this), 1, 2);
    testa->addWidget(Cal1, 1, 3);
    testa->addWidget(new QLabel(QStringLiteral("Protocollo"), this), 2, 0);
    testa->addWidget(Text3, 2, 1);
    Text5 = casella(this, "Text5", true);
    Text6 = casella(this, "Text6", true);
    testa->addWidget(new QLabel(QStringLiteral("Commento"), this), 3, 0);
    testa->addWidget(Text5, 3, 1, 1, 3);
    testa->addWidget(new QLabel(QStringLiteral("Riferimento"), this), 4, 0);
    testa->addWidget(Text6, 4, 1, 1, 3);

    auto* frame = new QGroupBox(QStringLiteral("Righe registrazione"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* lFrame = new QVBoxLayout(frame);
    Fg1 = new FlexGrid(frame);
    Fg1->setObjectName(QStringLiteral("Fg1"));
    // A line is typed cell after cell: Enter goes on to the next one.
    Fg1->setInvioAvanti(true);
    lFrame->addWidget(Fg1);
    layoutFinestra->addWidget(frame, 1);
    // In Modifica mode, line changes are held in the recordset. UpdateBatch in SalvaDati stores
    // them, and CancelBatch in scartaModificheRighe drops them.
    Adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::Modifica);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    Adodc1->setGriglia(Fg1);
    RigheGriglia::blocca(Fg1, true);

    auto* piede = new QHBoxLayout;
    layoutFinestra->addLayout(piede);
    Text7 = casella(this, "Text7", false);
    Text8 = casella(this, "Text8", false);
    Text9 = casella(this, "Text9", false);
    piede->addWidget(new QLabel(QStringLiteral("Totale Dare"), this));
    piede->addWidget(Text7);
    piede->addWidget(new QLabel(QStringLiteral("Totale Avere"), this));
    piede->addWidget(Text8);
    piede->addWidget(new QLabel(QStringLiteral("Scostamento"), this));
    piede->addWidget(Text9);
    piede->addStretch();
    Command2 = new QPushButton(QStringLiteral("Scadenzario"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    piede->addWidget(Command2);
    connect(Command2, &QPushButton::clicked, this,
            [this] { ErroreTrappola::esegui(nome(), QStringLiteral("Command2_Click"), [this] { Command2_Click(); }); });

    // The quick menu offers Aggiungi and Elimina, which map to aggiungiRiga and eliminaRiga.
    ActiveBar22 = RigheGriglia::creaMenuRapido(this, Fg1, QStringLiteral("ActiveBar22"));
    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* t) {
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar22_ToolClick"), [&] {
            if (t->Name() == QLatin1String("Aggiungi"))
                aggiungiRiga();
            else if (t->Name() == QLatin1String("Elimina"))
                eliminaRiga();
        });
    });

    // A direct connection lets Cancel, set by reference, reach the grid before the edit begins. A
    // queued call would run after the reference was gone.
    connect(
        Fg1, &FlexGrid::BeforeEdit, this,
        [this](int Row, int Col, bool& Cancel) {
            ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_BeforeEdit"), [&] { Fg1_BeforeEdit(Row, Col, Cancel); });
        },
        Qt::DirectConnection);
    // KeyAscii is changed in place. For example, typing "12.5" in Dare arrives as "12,5".
    connect(
        Fg1, &FlexGrid::KeyPressEdit, this,
        [this](int, int Col, int& KeyAscii) {
            // Only the amounts: an account code such as "5.001" keeps its point.
            if (KeyAscii == '.' && (Col == colonna("Dare") || Col == colonna("Avere")))
                KeyAscii = ',';
        },
        Qt::DirectConnection);
    connect(Fg1, &FlexGrid::AfterEdit, this, [this](int Row, int Col) {
        ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_AfterEdit"), [&] { Fg1_AfterEdit(Row, Col); });
    });
    connect(Fg1, &FlexGrid::CellButtonClick, this, [this](int Row, int Col) {
        ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_CellButtonClick"),
                               [&] { Fg1_CellButtonClick(Row, Col); });
    });
    connect(
        Fg1, &FlexGrid::KeyDown, this,
        [this](int& KeyCode, int) {
            ErroreTrappola::esegui(nome(), QStringLiteral("Fg1_KeyDown"), [&] {
                // 40 is the Down arrow key code. Pressing it on the last line while the grid is
                // editable appends a new line.
                if (KeyCode == 40 && Fg1->Editable() != FlexGrid::flexEDNone && Fg1->Row() == Fg1->Rows() - 1)
                    aggiungiRiga();
            });
        },
        Qt::DirectConnection);

    // Dates set by code during loading or resetting must not run the change handlers, which would
    // re-propose the protocol.
    connect(Cal2, &CasellaData::valoreCambiato, this, [this] {
        if (!m_caricamento)
            ErroreTrappola::esegui(nome(), QStringLiteral("Cal2_Change"), [this] { Cal2_Change(); });
    });
    connect(Cal1, &CasellaData::valoreCambiato, this, [this] {
        if (!m_caricamento)
            ErroreTrappola::esegui(nome(), QStringLiteral("Cal1_Change"), [this] { Cal1_Change(); });
    });

    // On the empty grid the footer shows zeros. Tool 6 is the print tool, which is also enabled
    // again after saving, cancelling and resetting.
    Totali();
    ActiveBar21->Tools(6).setEnabled(true);
}

// Callers treat a negative index as a missing column and check for it before use.
int PrimeNote::colonna(const char* chiave) const {
    return Fg1->ColIndex(QString::fromLatin1(chiave));
}

// Row 0 is the header. It and any row out of range give 0, and a blank cell also gives 0 through
// toInt.
int PrimeNote::tipoRiga(int riga) const {
    if (riga < 1 || riga >= Fg1->Rows())
        return 0;
    return Fg1->TextMatrix(riga, colonna("Tipo")).trimmed().toInt();
}

qlonglong PrimeNote::chiave() const {
    // Quotes are stripped before parsing; text that is not a number gives 0.
    return ID.toString().remove(QLatin1Char('\'')).toLongLong();
}

// ---- grid ----

void PrimeNote::caricaRighe(const QVariant& id) {
    // The grid reads its query, its column names and the :ID value from these fields, so all three
    // must be set before LoadFormTable.
    TABFormSQL = Righe;
    TABColsFormName = ColonneRighe;
    TABFormParametri = {{QStringLiteral("ID"), id}};
    objTab().LoadFormTable(this, false);
}

void PrimeNote::bloccaRighe(bool bloccata) {
    RigheGriglia::blocca(Fg1, bloccata);
}

void PrimeNote::FormatGRID() {
    ErroreTrappola::esegui(nome(), QStringLiteral("FormatGRID"), [this] {
        const int descr = colonna("Descrizione");
        // The "..." list gives Descrizione a cell button, whose click goes to Fg1_CellButtonClick.
        if (descr >= 0)
            Fg1->setColComboList(descr, QStringLiteral("..."));
        for (const char* nascosta : {"IDPrimaNota", "IDCliFor"})
            if (colonna(nascosta) >= 0)
                Fg1->setColHidden(colonna(nascosta), true);
        const int tipo = colonna("Tipo");
        if (tipo < 0)
            return;
        // Each item is "#value;caption", so the cell stores 1, 2 or 3 and shows Cliente, Fornitore
        // or Altro. tipoRiga reads that stored number.
        Fg1->setColComboList(tipo, QStringLiteral("#1;Cliente|#2;Fornitore|#3;Altro"));
        for (int r = 1; r < Fg1->Rows(); ++r) {
            switch (tipoRiga(r)) {
            case Cliente:
                Fg1->setCellPicture(r, tipo, Image1);
                break;
            case Fornitore:
                Fg1->setCellPicture(r, tipo, Image2);
                break;
            case Altro:
                Fg1->setCellPicture(r, tipo, Image3);
                break;
            default:
                // An unknown kind clears the picture, so a changed kind never keeps a stale badge.
                Fg1->setCellPicture(r, tipo, QPixmap());
            }
        }
    });
}

void PrimeNote::cursoreSulTipo() {
    if (colonna("Tipo") >= 0)
        Fg1->setCol(colonna("Tipo"));
}

void PrimeNote::NumeraRighe() {
    ErroreTrappola::esegui(nome(), QStringLiteral("NumeraRighe"), [this] {
        const int nr = colonna("Nr");
        for (int r = 1; r < Fg1->Rows() && nr >= 0; ++r)
            if (Fg1->TextMatrix(r, nr) != QString::number(r))
                Fg1->setValueMatrix(r, nr, r);
    });
}

RegolePrimaNota::Totali PrimeNote::totali() const {
    RegolePrimaNota::Totali t;
    const int dare = colonna("Dare");
    const int avere = colonna("Avere");
    // Without both amount columns, the totals stay empty and righe stays 0.
    if (dare < 0 || avere < 0)
        return t;
    for (int r = 1; r < Fg1->Rows(); ++r)
        t.aggiungi(Fg1->ValueMatrix(r, dare), Fg1->ValueMatrix(r, avere));
    return t;
}

void PrimeNote::Totali() {
    ErroreTrappola::esegui(nome(), QStringLiteral("Totali"), [this] {
        const RegolePrimaNota::Totali t = totali();
        QPalette p = Text9->palette();
        // With no lines, the boxes show plain zeros instead of formatted amounts.
        if (t.righe == 0) {
            Text7->setText(QStringLiteral("0"));
            Text8->setText(QStringLiteral("0"));
            Text9->setText(QStringLiteral("0"));
        } else {
            const QString formato = QStringLiteral("€ 0#.00");
            Text7->setText(FlexGrid::formattaNumero(t.totaleDare(), formato));
            Text8->setText(FlexGrid::formattaNumero(t.totaleAvere(), formato));
            Text9->setText(QLatin1Char(' ') + FlexGrid::formattaNumero(t.scostamento(), formato));
        }
        // Red while the entry does not balance, a fixed dark blue otherwise.
        p.setColor(QPalette::Text, t.bilanciata() ? QColor(0x00, 0x00, 0x80) : QColor(0xff, 0x00, 0x00));
        Text9->setPalette(p);
    });
}

void PrimeNote::ProponiSaldo(int riga) {
    const Saldo s = proponiSaldo(totali());
    // The proposal is computed from every line, including the new one while it still holds 0 on
    // both sides. It goes on whichever side proponiSaldo names.
    Fg1->setValueMatrix(riga, colonna(s.lato == Lato::Avere ? "Avere" : "Dare"), s.importo);
}

void PrimeNote::aggiungiRiga() {
    // Lines change only while the entry is being edited.
    if (Fg1->Editable() == FlexGrid::flexEDNone || !Fg1->recordset())
        return;
    const int nr = colonna("Nr");
    // The next number is the last line's Nr plus 1, or 1 when only the header exists. For example,
    // a last Nr of 3 gives 4.
    const int numero = Fg1->Rows() < 2 ? 1 : Fg1->TextMatrix(Fg1->Rows() - 1, nr).toInt() + 1;
    Fg1->AddItem(QString());
    const int riga = Fg1->Rows() - 1;
    Fg1->setRow(riga);
    Fg1->setValueMatrix(riga, nr, numero);
    // A new line starts as kind Altro with 0 on both sides and carries the entry's key.
    Fg1->setValueMatrix(riga, colonna("Tipo"), Altro);
    Fg1->setValueMatrix(riga, colonna("Dare"), 0);
    Fg1->setValueMatrix(riga, colonna("Avere"), 0);
    Fg1->setValueMatrix(riga, colonna("IDPrimaNota"), chiave());
    ProponiSaldo(riga);
    objTab().LoadFormTable(this, true);
    Totali();
    FormatGRID();
    NumeraRighe();
    // The cursor moves to Tipo so that the kind is chosen first, since it decides the description
    // list and which sides can be edited.
    cursoreSulTipo();
}

void PrimeNote::eliminaRiga() {
    if (Fg1->Editable() == FlexGrid::flexEDNone || !Fg1->recordset())
        return;
    // Only an existing line below the header is removed. With no line selected, the grid is just
    // refreshed.
    if (Fg1->Rows() >= 2 && Fg1->Row() >= 1)
        Fg1->RemoveItem(Fg1->Row());
    objTab().LoadFormTable(this, true);
    Totali();
    FormatGRID();
    NumeraRighe();
    cursoreSulTipo();
}

void PrimeNote::Fg1_BeforeEdit(int Row, int Col, bool& Cancel) {
    // The kind before the edit, which Fg1_AfterEdit compares with the new value.
    if (Col == colonna("Tipo"))
        m_tipoPrima = Fg1->TextMatrix(Row, Col);
    if (Col == colonna("Descrizione")) {
        Fg1->setEditMaxLength(50);
        return;
    }
    if (Col == colonna("Nr") || Col == colonna("IDPrimaNota")) {
        Cancel = true;
        return;
    }
    const bool dare = Col == colonna("Dare");
    if (!dare && Col != colonna("Avere"))
        return;
    if (Text1->text().isEmpty()) {
        Cancel = true;
        Messaggi::avviso(QStringLiteral("Necessario il Codice causale per modificare le righe documento"),
                         Titolo);
        return;
    }
    // Whether Dare or Avere may be edited depends on the reason, the line's kind and the side.
    if (!latoModificabile(Text1->text(), tipoRiga(Row), dare ? Lato::Dare : Lato::Avere))
        Cancel = true;
}

void PrimeNote::Fg1_AfterEdit(int Row, int Col) {
    // A new kind starts the line's description and account afresh; the same kind confirmed
    // leaves them as they are.
    if (Col == colonna("Tipo") && Row >= 1 && Fg1->TextMatrix(Row, Col) != m_tipoPrima) {
        Fg1->setTextMatrix(Row, colonna("Descrizione"), QString());
        Fg1->setTextMatrix(Row, colonna("CodConto"), QString());
    }
    Totali();
    FormatGRID();
}

// For Altro, the list is the chart of accounts and returns CodConto. For Cliente and Fornitore, it
// lists the parties flagged as such with FineValidita=0 and returns IDAnagrafica.
void PrimeNote::Fg1_CellButtonClick(int Row, int Col) {
    if (Col != colonna("Descrizione") || Row < 1)
        return;
    const int tipo = tipoRiga(Row);
    if (tipo != Cliente && tipo != Fornitore && tipo != Altro)
        return;
    Browser b(this);
    // The choice lands in a box of its own: a closed list leaves the line as it was.
    QLineEdit scelta;
    QString colonnaScelta;
    if (tipo == Altro) {
        b.TABFormSQL =
            QStringLiteral("SELECT CodConto,Descrizione,TipoConto FROM TAB_PianoDeiConti ORDER BY CodConto,Descrizione");
        b.TABColsFormName = QStringLiteral("CodConto,Descrizione,TipoConto");
        colonnaScelta = QStringLiteral("CodConto");
        b.LoadTable(QStringLiteral("Piano dei Conti"), &scelta, colonnaScelta);
    } else {
        b.TABFormSQL = QStringLiteral(
                           "SELECT RagioneSociale,RagioneSociale2,PartitaIva,CodiceFiscale,Indirizzo,Citta,CAP,"
                           "Provincia,Telefono,IDAnagrafica FROM TAB_Anagrafiche WHERE %1 = 1 AND FineValidita=0 "
                           "ORDER BY RagioneSociale")
                           .arg(tipo == Cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornitore"));
        b.TABColsFormName = QStringLiteral(
            "RagioneSociale,RagioneSocialeAgg,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,Provincia,Telefono,"
            "IDAnagrafica");
        colonnaScelta = QStringLiteral("IDAnagrafica");
        b.LoadTable(tipo == Cliente ? QStringLiteral("Anagrafica Clienti") : QStringLiteral("Anagrafica Fornitori"),
                    &scelta, colonnaScelta);
    }
    // An empty value means the list closed without a choice, so the line stays as it was.
    const QString valore = scelta.text();
    if (!valore.isEmpty()) {
        if (tipo == Altro) {
            Fg1->setTextMatrix(Row, colonna("CodConto"), valore);
            Fg1->setTextMatrix(Row, colonna("Descrizione"),
                               form().GetTesto(QStringLiteral("SELECT Descrizione FROM TAB_PianoDeiConti WHERE "
                                                              "CodConto = :c"),
                                               QStringLiteral("Descrizione"), {{QStringLiteral("c"), valore}}));
        } else {
            // A party fills three cells: IDCliFor with its key, Descrizione with its name, and
            // CodConto from the customer or supplier table.
            const Parametri p{{QStringLiteral("ID"), valore.toLongLong()}};
            Fg1->setValueMatrix(Row, colonna("IDCliFor"), valore.toLongLong());
            Fg1->setTextMatrix(Row, colonna("Descrizione"),
                               form().GetTesto(QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE "
                                                              "IDAnagrafica = :ID"),
                                               QStringLiteral("RagioneSociale"), p));
            Fg1->setTextMatrix(
                Row, colonna("CodConto"),
                form().GetTesto(tipo == Cliente
                                    ? QStringLiteral("SELECT CodConto FROM TAB_AnagClienti WHERE IDAnagrafica = :ID")
                                    : QStringLiteral("SELECT CodConto FROM TAB_AnagFornitori WHERE IDAnagrafica = :ID"),
                                QStringLiteral("CodConto"), p));
        }
    }
    // The cursor goes back to the clicked cell, because the browser may have moved the focus away.
    Fg1->setRow(Row);
    Fg1->setCol(Col);
    Totali();
    FormatGRID();
}

// ---- head ----

void PrimeNote::Cal2_Change() {
    // The document date follows the registration date; it can then be changed on its own.
    Cal1->impostaValore(Cal2->valore());
    Cal1_Change();
}

// The document's year is passed to Principale's InsNumerazioneAnno. A new protocol is proposed
// only when the box already holds one. The proposal uses the registration date and the stored date
// and protocol in m_salvato.
void PrimeNote::Cal1_Change() {
    const QDate documento = Cal1->valore();
    if (documento.isValid() && Principale::istanza())
        Principale::istanza()->InsNumerazioneAnno(documento.year());
    if (Text3->text().isEmpty())
        return;
    m_proposto = protocolloProposto(form(), m_salvato, Cal2->valore());
    Text3->setText(m_proposto);
}

// Finds the first line with a party (IDCliFor not "0") and opens its customer or supplier
// schedule. It stops at that first line even when the kind is neither customer nor supplier.
void PrimeNote::Command2_Click() {
    const int id = colonna("IDCliFor");
    if (id < 0)
        return;
    for (int r = 1; r < Fg1->Rows(); ++r) {
        const QString parte = Fg1->TextMatrix(r, id);
        if (parte == QLatin1String("0"))
            continue;
        const int tipo = tipoRiga(r);
        if (tipo != Cliente && tipo != Fornitore)
            return;
        auto* w = qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(
            tipo == Cliente ? QStringLiteral("ScadenzarioAttivo") : QStringLiteral("ScadenzarioPassivo")));
        if (!w)
            return;
        form().RSxModifica(w, QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID"),
                           {{QStringLiteral("ID"), parte.toLongLong()}}, parte.toLongLong());
        return;
    }
}

// ---- record ----

void PrimeNote::LOADxLettura(RecordsetPtr RS) {
    // m_caricamento stays set while the head is filled so the date handlers do not fire. m_salvato
    // then keeps the stored date and protocol, which the protocol rules compare against.
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [&] {
        QN7Form::AbilitaControlli(this, false);
        m_caricamento = true;
        ID = RS->Field(QStringLiteral("IDPrimaNota")).toLongLong();
        Cal1->impostaValore(RS->Field(QStringLiteral("DataDocumento")).toDate());
        Cal2->impostaValore(RS->Field(QStringLiteral("DataRegistrazione")).toDate());
        Text3->setText(RS->testo(QStringLiteral("Protocollo")));
        causale->impostaTesto(RS->testo(QStringLiteral("CodCausale")));
        Text5->setText(RS->testo(QStringLiteral("Commento")));
        Text6->setText(RS->testo(QStringLiteral("Riferimento")));
        m_caricamento = false;
        m_salvato = {Cal2->valore(), Text3->text()};
        m_proposto.clear();
        RS->Close();
        caricaRighe(ID);
        bloccaRighe(true);
        FormatGRID();
        cursoreSulTipo();
        Totali();
    });
    // Cleared here too, because an error caught inside esegui would otherwise leave it set.
    m_caricamento = false;
}

void PrimeNote::NUOVO() {
    // A reservation this window still holds is given up first.
    if (inModifica())
        ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [this] { eliminaRigaRiservata(); });
    FinestraRecord::NUOVO();
    m_caricamento = false;
}

// The lines are loaded for the current key, so the grid opens empty and unlocked. One line is
// added, and the protocol box stays empty and disabled.
void PrimeNote::preparaNuovo() {
    m_caricamento = true;
    const QDate oggi = QDate::currentDate();
    Cal1->impostaValore(oggi);
    Cal2->impostaValore(oggi);
    m_caricamento = false;
    m_salvato = {};
    m_proposto.clear();
    Text3->clear();
    Text3->setEnabled(false);
    caricaRighe(chiave());
    bloccaRighe(false);
    aggiungiRiga();
    Totali();
}

void PrimeNote::Modifica() {
    FinestraRecord::Modifica();
    // After the base call, the grid is unlocked for editing the lines.
    bloccaRighe(false);
    // The reason of a saved entry stays as it is.
    Text1->setEnabled(false);
    Command1->setEnabled(false);
}

void PrimeNote::Salva() {
    // What is being typed counts, as when the cell is left; a value the cell refuses stops here.
    if (!Fg1->FinishEditing())
        return;
    cursoreSulTipo();
    FinestraRecord::Salva();
    // The grid is locked again only when saving has left edit mode. A save that fails keeps the
    // lines editable.
    if (!inModifica())
        bloccaRighe(true);
}

void PrimeNote::strumentiDopoSalvataggio() {
    // A saved entry can be printed.
    ActiveBar21->Tools(6).setEnabled(true);
}

bool PrimeNote::CheckCAMPI() {
    // The totals afresh: a line added with the Down arrow left them as they were.
    Totali();
    // The account codes of all lines, in line order, for motiviCheckCAMPI.
    QVector<QString> conti;
    for (int r = 1; r < Fg1->Rows(); ++r)
        conti << Fg1->TextMatrix(r, colonna("CodConto"));
    QString motivi = motiviCheckCAMPI(Text1->text(), conti, totali());
    // An entry without dates could never be listed again and would pass for a reservation.
    if (Cal2->vuota() || Cal1->vuota())
        motivi += (motivi.isEmpty() ? QString() : QStringLiteral("\r\n")) +
                  QStringLiteral("Inserire la data di registrazione e la data del documento");
    // All reasons are joined with CRLF, and verificaMotivi decides on the whole list.
    return verificaMotivi(motivi);
}

void PrimeNote::SalvaDati(RecordsetPtr rs1, RecordsetPtr) {
    // Lines, head and protocol in the save's one transaction: all are stored or nothing is.
    if (RecordsetPtr rs = Adodc1->Recordset()) {
        // Each batched line takes the entry's current key, so lines added before the key was known
        // still point to this head.
        const int col = rs->indiceCampo(QStringLiteral("IDPrimaNota"));
        for (int i = 0; i < rs->RecordCount() && col >= 0; ++i)
            if (rs->valore(i, col).toLongLong() != chiave())
                rs->impostaValore(i, col, chiave());
        Adodc1->UpdateBatch();
    }
    // An empty recordset means a new entry: a head row is added with the key.
    if (rs1->Eof()) {
        rs1->AddNew();
        rs1->setField(QStringLiteral("IDPrimaNota"), chiave());
    }
    // The stored protocol comes from protocolloDaSalvare, which weighs the typed text, the
    // registration date, the stored values and the last proposal.
    const QString protocollo = protocolloDaSalvare(form(), Text3->text(), Cal2->valore(), m_salvato, m_proposto);
    rs1->setField(QStringLiteral("DataDocumento"), Cal1->valore());
    rs1->setField(QStringLiteral("DataRegistrazione"), Cal2->valore());
    rs1->setField(QStringLiteral("Protocollo"), protocollo);
    rs1->setField(QStringLiteral("CodCausale"), Text1->text());
    rs1->setField(QStringLiteral("Commento"), Text5->text());
    rs1->setField(QStringLiteral("Riferimento"), Text6->text());
    rs1->Update();
}

void PrimeNote::Annulla() {
    FinestraRecord::Annulla();
    // If the window is still in edit mode after the base call, the state is left as it is.
    if (inModifica())
        return;
    bloccaRighe(true);
    ActiveBar21->Tools(6).setEnabled(true);
}

void PrimeNote::scartaModificheRighe() {
    // Ends the cell being edited with true, then drops all held line changes.
    Fg1->FinishEditing(true);
    Adodc1->CancelBatch();
}

void PrimeNote::statoIniziale() {
    FinestraRecord::statoIniziale();
    // The dates are emptied with m_caricamento set so no handler runs, and the remembered protocol
    // values are reset.
    m_caricamento = true;
    Cal1->svuota();
    Cal2->svuota();
    m_caricamento = false;
    m_salvato = {};
    m_proposto.clear();
    bloccaRighe(true);
    ActiveBar21->Tools(6).setEnabled(true);
}

void PrimeNote::eliminaRecord() {
    // Removal of the entry with this key is left to RegolePrimaNota::elimina.
    RegolePrimaNota::elimina(form(), chiave());
}

void PrimeNote::ActiveBar21_ToolClick(Strumento* Tool) {
    // The Stampa tool opens the SituazioneConti window when it is registered. Every other tool
    // goes to the base class.
    if (Tool->Name() == QLatin1String("Stampa")) {
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"), [] {
            if (QWidget* w = RegistroFinestre::finestra(QStringLiteral("SituazioneConti"))) {
                w->show();
                w->raise();
            }
        });
        return;
    }
    FinestraRecord::ActiveBar21_ToolClick(Tool);
}
