/*
 * Import window: it lists the source documents of one kind, filtered by the target document's
 * party key, and shows the open rows of the document picked in the upper grid in the lower grid.
 * LoadTesta must run first: it binds the target window, which has to implement
 * DestinazioneImportazione, and the source, then fills both grids. A double-click runs the
 * duplicate checks against the target's list of imported keys, the database and the target's grid,
 * then appends the rows, a reference row and head values to the target, which redoes numbering,
 * layout and totals. On activation the window closes itself when both windows of the matching
 * sales or purchase pair are open in edit mode.
 */
#include "ImportaDoc.h"

#include "Box.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FinestraRecord.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace ImportazioneRighe;

namespace {
// Used as the object name and as the window name in every ErroreTrappola report.
const QString NomeFinestra = QStringLiteral("ImportaDoc");
} // namespace

ImportaDoc::ImportaDoc(QN7Form& form, QWidget* parent) : QWidget(parent), m_form(form) {
    setObjectName(NomeFinestra);
    resize(760, 520);
    auto* l = new QVBoxLayout(this);
    Fg1 = new FlexGrid(this);
    Fg1->setObjectName(QStringLiteral("Fg1"));
    Adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::SolaLettura);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    Adodc1->setGriglia(Fg1);
    Label1 = new QLabel(QStringLiteral("Righe documento"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Fg2 = new FlexGrid(this);
    Fg2->setObjectName(QStringLiteral("Fg2"));
    Adodc2 = new DatiGriglia(this, DatiGriglia::Tipo::SolaLettura);
    Adodc2->setObjectName(QStringLiteral("Adodc2"));
    Adodc2->setGriglia(Fg2);
    // Neither grid is edited; selection is by whole rows, so Row() always names one document or
    // one row.
    for (FlexGrid* g : {Fg1, Fg2}) {
        g->setEditable(FlexGrid::flexEDNone);
        g->setSelectionMode(FlexGrid::flexSelectionByRow);
    }
    l->addWidget(Fg1, 1);
    l->addWidget(Label1);
    l->addWidget(Fg2, 1);

    // A click reloads the lower grid for the document now current, with any error reported under
    // LoadRighe.
    connect(Fg1, &QAbstractItemView::clicked, this, [this] {
        ErroreTrappola::esegui(NomeFinestra, QStringLiteral("LoadRighe"), [this] { LoadRighe(); });
    });
    connect(Fg1, &FlexGrid::DblClick, this, [this] { Fg1_DblClick(); });
}

// The list of imported keys lives on the target, so it outlasts this window; with no target bound
// the getter gives an empty string and the setter does nothing.
QString ImportaDoc::GiaImportati() const {
    DestinazioneImportazione* d = destinazione();
    return d ? d->giaImportati() : QString();
}

void ImportaDoc::setGiaImportati(const QString& v) {
    if (DestinazioneImportazione* d = destinazione())
        d->giaImportati() = v;
}

// Null until LoadTesta binds a target and whenever m_finestraDestinazione is empty; every use of
// the target goes through here.
DestinazioneImportazione* ImportaDoc::destinazione() const {
    return m_finestraDestinazione ? m_destinazione : nullptr;
}

// A target without the import interface sets m_destinazione to null and throws 438; an invalid
// kind throws 5 with the target already bound and the previous source kept.
void ImportaDoc::LoadTesta(QWidget* FormDestinazione, int TipoDocDaImportare) {
    m_destinazione = dynamic_cast<DestinazioneImportazione*>(FormDestinazione);
    if (!m_destinazione)
        throw ErroreApplicazione(438, QStringLiteral("Object doesn't support this property or method"));
    m_finestraDestinazione = FormDestinazione;
    const FonteDocumenti f = ImportazioneRighe::fonte(TipoDocDaImportare);
    if (!f.valida())
        throw ErroreApplicazione(5, QStringLiteral("Invalid procedure call or argument"));
    m_fonte = f;
    setWindowTitle(f.caption);
    TABSQL = queryElenco(f);
    TABColsName = colonneElenco(f);
    TABParametri = parametriElenco(f, m_destinazione->chiaveParteDestinazione());
    objTab().LoadTable(this);
    // Row 0 holds the headings, so row 1 is the first document; with an empty list the row is left
    // alone and LoadRighe loads with key 0.
    if (Fg1->Rows() > 1)
        Fg1->setRow(1);
    QCoreApplication::processEvents();
    LoadRighe();
}

// With no document selected, for example an empty list, the key stays 0 and the rows query runs
// with ID 0.
void ImportaDoc::LoadRighe() {
    qlonglong chiave = 0;
    if (Fg1->Rows() >= 2 && Fg1->Row() >= 1)
        chiave = Fg1->TextMatrix(Fg1->Row(), Fg1->ColIndex(QStringLiteral("IDDoc"))).toLongLong();
    // Query, headings and parameter are set on the window before it is handed to LoadFormTable2.
    TABFormSQL2 = queryRigheAperte(m_fonte);
    TABColsFormName2 = colonneRigheAperte();
    TABFormParametri2 = {{QStringLiteral("ID"), chiave}};
    objTab().LoadFormTable2(this, false);
    QCoreApplication::processEvents();
}

void ImportaDoc::Fg1_DblClick() {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("Fg1_DblClick"), [this] {
        if (Fg1->Rows() < 2 || Fg1->Row() < 1)
            return;
        const int riga = Fg1->Row();
        // The document double-clicked stays marked, refused or not, until the list is loaded again.
        Fg1->setCellBackColor(riga, 0, riga, Fg1->Cols() - 1, QColor(255, 0, 0));
        const qlonglong chiave = Fg1->TextMatrix(riga, Fg1->ColIndex(QStringLiteral("IDDoc"))).toLongLong();
        DestinazioneImportazione* d = destinazione();
        if (!d)
            return;
        // The key is appended to the list before the two checks that follow, so a document they
        // refuse is refused by the list check from then on; for example "-12-15" with key 20
        // becomes "-12-15-20".
        const QString nome = m_fonte.nomeTipo;
        auto giaImportatoQui = [&] {
            Box::ShowMe(QStringLiteral("Importazione ") + nome,
                        QStringLiteral("Documento ") + nome + QStringLiteral(" già importato:"),
                        QStringLiteral("Il documento selezionato è stato già importato"));
        };
        if (giaImportato(d->giaImportati(), chiave)) {
            giaImportatoQui();
            return;
        }
        d->giaImportati() += QLatin1Char('-') + QString::number(chiave);
        // Already registered in the database for another target document: only deleting that
        // document allows a new import with other quantities.
        if (giaRegistrato(m_form, m_fonte, d->chiaveDestinazione(), chiave)) {
            Box::ShowMe(
                QStringLiteral("Importazione ") + nome, nome + QStringLiteral(" non importabile:"),
                QStringLiteral(
                    "Il documento è stato già importato precedentemente.\r\nPer variare le quantità è "
                    "necessario cancellare il documento in ") +
                    d->nomeDestinazione() + QStringLiteral(" e ripetere l'operazione."));
            return;
        }
        // Rows of the source already in the grid (the list of this edit lost meanwhile).
        if (inGriglia(d->righeDestinazione(), chiave)) {
            giaImportatoQui();
            return;
        }
        importa(chiave, riga);
    });
}

void ImportaDoc::importa(qlonglong chiave, int riga) {
    // Only reached from Fg1_DblClick after destinazione() was found non-null.
    DestinazioneImportazione& d = *destinazione();
    FlexGrid* g = d.righeDestinazione();
    const qlonglong idDestinazione = d.chiaveDestinazione();
    // A cell still in edit is committed first, so the blank-row test and the appended rows see its
    // value.
    if (g->inModifica())
        g->FinishEditing();
    // A blank last row (no item, no description) gives way to the imported rows.
    if (g->Rows() >= 2) {
        const int ultima = g->Rows() - 1;
        g->setRow(ultima);
        if (g->TextMatrix(ultima, g->ColIndex(QStringLiteral("Articolo"))).isEmpty() &&
            g->TextMatrix(ultima, g->ColIndex(QStringLiteral("Descrizione"))).isEmpty())
            g->RemoveItem(ultima);
    }
    // A heading missing from the list gives an empty text instead of reading column -1.
    auto cella = [this, riga](const char* chiaveColonna) {
        const int c = Fg1->ColIndex(QString::fromLatin1(chiaveColonna));
        return c < 0 ? QString() : Fg1->TextMatrix(riga, c);
    };
    // The rows and the reference row after them, in one step.
    QList<RigaGriglia> righe = righeDaImportare(m_form, m_fonte, chiave, idDestinazione);
    righe << rigaRiferimento(testoRiferimento(m_fonte, cella("NumeroDocumento"), cella("Suffisso"),
                                              cella("DataDocumento")),
                             chiave, idDestinazione);
    // After the rows are in, the target redoes columns, numbering, format and row amounts in that
    // order, then runs bloccaParte; totals come last, after the head values are written.
    aggiungiRighe(g, righe);
    QCoreApplication::processEvents();
    d.applicaColonneRighe();
    d.NumeraRighe();
    d.FormatGRID();
    d.ricalcolaImportiRighe();
    d.bloccaParte();
    const auto valori = valoriTesta(m_form, m_fonte, chiave);
    // The warning does not stop the import: head values and totals still follow.
    if (const auto avviso = avvisoSaldata(m_form, m_fonte, chiave))
        Messaggi::avviso(avviso->testo, avviso->titolo);
    // Each head value on its own: one the target refuses does not stop the others.
    for (const auto& [ruolo, valore] : valori) {
        try {
            d.scriviTesta(ruolo, valore);
        } catch (const std::exception&) {
        }
    }
    d.Totali();
}

// The check runs on every activation, not only the first, so opening the pair later still closes
// this window.
bool ImportaDoc::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        guardiaAttivazione();
    return QWidget::event(e);
}

// Only two sources are guarded: sales sources of kind 2 against the sales invoice and
// delivery-note pair, and kind 11 against the received pair; any other source returns at once.
void ImportaDoc::guardiaAttivazione() {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("Form_Activate"), [this] {
        QStringList coppia;
        QString testo;
        if (m_fonte.tipo == 2 && m_fonte.vendita()) {
            coppia = {QStringLiteral("FattureEmesse"), QStringLiteral("DDTEmessi")};
            testo = QStringLiteral(
                "L'operazione di IMPORT non è consentita se le finestre di Fatture Emesse e D.d.t. "
                "Emessi sono aperte in modifica.");
        } else if (m_fonte.tipo == 11) {
            coppia = {QStringLiteral("FattureRicevute"), QStringLiteral("DDTRicevuti")};
            testo = QStringLiteral(
                "L'operazione di IMPORT non è consentita se le finestre di Fatture Ricevute e D.d.t. "
                "Ricevuti sono aperte in modifica.");
        } else {
            return;
        }
        // Both windows of the pair open and being edited: the order could be carried twice.
        for (const QString& nome : std::as_const(coppia)) {
            // A window of the pair missing, hidden or not in edit ends the check with no message.
            auto* w = qobject_cast<FinestraRecord*>(RegistroFinestre::aperta(nome));
            if (!w || !w->isVisible() || !w->inModifica())
                return;
        }
        Messaggi::avviso(testo + QStringLiteral("\r\nChiudere uno dei documenti aperti e riprovare"),
                         windowTitle());
        // Closed through a queued call, so the window is not closed from inside its own activation
        // event.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
}
