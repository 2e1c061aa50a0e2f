/*
 * Drives the rows grid of a document window. It loads the stored rows, lays out and decorates the
 * columns from the host's rules and the company switches, and checks and completes each edit: the
 * importable residue, the stock, the amounts, the item defaults and the price list. It also
 * handles keys, cell buttons and the rows toolbar. The host (OspiteRighe) supplies the rules, the
 * document key and family, the totals and the long-text editor. Row numbers (Nr) are recomputed by
 * NumeraRighe after adds and removals, keeping numbers that later documents point at and moving
 * the long texts with their rows. On a read-only grid the Insert key stores a text row in its own
 * transaction and reloads.
 */
#include "RigheDocumento.h"

#include "Lotti.h"

#include "ActiveBar.h"
#include "Arrotondamento.h"
#include "Box.h"
#include "Browser.h"
#include "CalcoloRighe.h"
#include "Connessioni.h"
#include "DatiGriglia.h"
#include "Dialetto.h"
#include "Disponibilita.h"
#include "DocumentiVendita.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FinestraRecord.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ListiniArticolo.h"
#include "Lotti.h"
#include "Messaggi.h"
#include "NoteRighe.h"
#include "OspiteRighe.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "Recordset.h"
#include "RegistroFinestre.h"
#include "RicercaArticoli.h"
#include "Transazione.h"
#include "VersioniRecord.h"

#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <functional>

using CalcoloRighe::RigaNumerata;

namespace {

// Row kinds (TipoRiga).
constexpr int Articolo = 1, Servizio = 2, Nota = 3, Omaggio = 4;

// Each entry pairs a kind number with its name, "#n;Name", separated by "|"; the second list
// leaves out free goods where they are not offered.
const QString ListaTipi = QStringLiteral("#1;Articolo|#2;Servizio|#3;Nota|#4;Omaggio");
const QString ListaTipiSenzaOmaggi = QStringLiteral("#1;Articolo|#2;Servizio|#3;Nota");
// Free goods may be items or services; every other kind lists the items of its own kind.
QString condizioneTipo(int tipoRiga) {
    // The free-goods condition binds no :k, so callers bind k only for the other kinds;
    // sfogliaArticoli checks for ":k", and the item button checks the kind.
    return tipoRiga == Omaggio ? QStringLiteral("(TipoArticolo = 1 OR TipoArticolo = 2)")
                               : QStringLiteral("TipoArticolo = :k");
}
// Set as a column's combo list, it gives the column its look-up button, which Fg1_CellButtonClick
// handles.
const QString Pulsante = QStringLiteral("...");
// The description column shows at least this many characters, however short its texts.
constexpr int CaratteriDescrizione = 40;
// ColonneArticoli below names these seven fields in the same order for the look-up list.
const QString SelectArticoli =
    QStringLiteral("SELECT CodArt, Descrizione, CodUnMisBase,CodIVA,Lotto,NoMovMag,CodCategoria FROM "
                   "MAG_AnagArticoli WHERE ");
const QString ColonneArticoli =
    QStringLiteral("Codice,Descrizione,UnMis,CodIVA,Lotti,NoMovMag,CodCatMerceologica");
// Items out of production are never offered (a NULL flag keeps the item out too).
const QString InProduzione = QStringLiteral("FuoriProduzione <> 1");

// Invalid (no row) and NULL both read false; any non-zero number reads true.
bool vero(const QVariant& v) {
    return v.isValid() && !v.isNull() && v.toDouble() != 0;
}

// The row kind as a number; a row without a kind is an item row, as a new row is.
int tipoIntero(const QString& testo) {
    // Blank text or spaces alone mean an item row.
    if (testo.trimmed().isEmpty())
        return Articolo;
    bool ok = false;
    const int k = testo.trimmed().toInt(&ok);
    // Text that is not a number raises application error 13, which the calling error trap reports.
    if (!ok)
        throw ErroreApplicazione(13, QStringLiteral("Type mismatch"));
    return k;
}

// The company switches of the layout pass, in one read: with no parameters row each is invalid
// (false), a NULL reads as neither.
struct ParametriGriglia {
    // Each field stays an invalid QVariant when the parameters table has no row.
    QVariant abilitaVariante, controlliFattoConv, decimali4ValUnit;
};

ParametriGriglia parametriGriglia(QN7Form& form) {
    RecordsetPtr rs = form.GetRecordset(
        QStringLiteral("SELECT AbilitaVariante, ControlliFattoConv, Decimali4ValUnit FROM TAB_ParametriAzienda"));
    ParametriGriglia p;
    // Only the first parameters row is read.
    if (!rs->Eof())
        p = {rs->Field(0), rs->Field(1), rs->Field(2)};
    rs->Close();
    return p;
}

// "Error <n> (<description>) in procedure <dove>" of an exception.
QString erroreIn(const std::exception& e, const QString& dove) {
    // The number used for any exception that is not an ErroreApplicazione, whose text then comes
    // from what().
    int numero = -2147467259;
    QString descrizione = QString::fromUtf8(e.what());
    if (const auto* a = dynamic_cast<const ErroreApplicazione*>(&e)) {
        numero = a->numero();
        descrizione = a->testo();
    }
    // ErroreApplicazione 13 "Type mismatch" with "GetArticolo of Form X" gives "Error 13 (Type
    // mismatch) in procedure GetArticolo of Form X".
    return QStringLiteral("Error %1 (%2) in procedure %3").arg(numero).arg(descrizione, dove);
}

QString testoErrore(const std::exception& e, const QString& procedura, const QString& finestra) {
    return erroreIn(e, procedura + QStringLiteral(" of Form ") + finestra);
}

// A 16×16 transparent canvas, antialiased, that f draws on.
QPixmap disegna(const std::function<void(QPainter&)>& f) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    f(g);
    return p;
}

} // namespace

// Drawn once on the first call and shared afterwards; an unknown kind gets the default QHash
// value, a null pixmap.
QPixmap RigheDocumento::immagineTipo(int tipoRiga) {
    static const QHash<int, QPixmap> immagini = [] {
        QHash<int, QPixmap> h;
        // Item: a closed box.
        h.insert(Articolo, disegna([](QPainter& g) {
                     g.setPen(QPen(QColor(90, 60, 20), 1));
                     g.setBrush(QColor(205, 150, 80));
                     g.drawRect(2, 5, 12, 9);
                     g.setBrush(QColor(230, 185, 120));
                     g.drawRect(1, 2, 14, 3);
                     g.drawLine(8, 2, 8, 14);
                 }));
        // Service: a gear wheel.
        h.insert(Servizio, disegna([](QPainter& g) {
                     g.setPen(QPen(QColor(40, 70, 120), 2.5));
                     for (int i = 0; i < 4; ++i) {
                         g.save();
                         g.translate(8, 8);
                         // Four strokes 45° apart through the centre, which show as eight teeth
                         // around the hub drawn next.
                         g.rotate(45.0 * i);
                         g.drawLine(0, -7, 0, 7);
                         g.restore();
                     }
                     g.setPen(QPen(QColor(40, 70, 120), 1));
                     g.setBrush(QColor(100, 140, 200));
                     g.drawEllipse(QPointF(8, 8), 4.5, 4.5);
                     g.setBrush(Qt::white);
                     g.drawEllipse(QPointF(8, 8), 1.8, 1.8);
                 }));
        // Text row: a written sheet.
        h.insert(Nota, disegna([](QPainter& g) {
                     g.setPen(QPen(QColor(110, 110, 110), 1));
                     g.setBrush(QColor(255, 255, 235));
                     g.drawRect(3, 1, 10, 14);
                     g.setPen(QPen(QColor(60, 60, 160), 1));
                     // Writing lines at y 4, 7 and 10.
                     for (int y = 4; y <= 12; y += 3)
                         g.drawLine(5, y, 11, y);
                 }));
        // Free goods: a wrapped present.
        h.insert(Omaggio, disegna([](QPainter& g) {
                     g.setPen(QPen(QColor(130, 20, 20), 1));
                     g.setBrush(QColor(215, 50, 50));
                     g.drawRect(2, 6, 12, 9);
                     g.setPen(QPen(QColor(250, 210, 60), 2));
                     g.drawLine(8, 6, 8, 15);
                     g.drawLine(2, 9, 14, 9);
                     g.setBrush(Qt::NoBrush);
                     g.drawEllipse(QPointF(6, 4), 2, 1.5);
                     g.drawEllipse(QPointF(10, 4), 2, 1.5);
                 }));
        return h;
    }();
    return immagini.value(tipoRiga);
}

// Without a parent the object is owned by the grid, so it goes when the grid goes.
RigheDocumento::RigheDocumento(OspiteRighe& ospite, QN7Form& form, FlexGrid* Fg1, DatiGriglia* Adodc1,
                               ActiveBar* ActiveBar22, QObject* parent)
    : QObject(parent ? parent : Fg1), m_ospite(ospite), m_form(form), m_fg1(Fg1), m_adodc1(Adodc1),
      m_barra(ActiveBar22) {
    // When the host gives no toolbar, a hidden one is built beside the grid; it still owns the
    // tools that the quick menu shows.
    if (!m_barra) {
        m_barra = new ActiveBar(Fg1->parentWidget());
        m_barra->setObjectName(QStringLiteral("ActiveBar22"));
        m_barra->hide();
    }
    struct DatiStrumento {
        int id;
        const char* nome;
        const char* caption;
    };
    // The price-list tool (id 2) is skipped unless the rules ask for it.
    const DatiStrumento strumenti[] = {{0, "Aggiungi", "Aggiungi riga"},
                                       {1, "Elimina", "Elimina riga selezionata"},
                                       {2, "Listini", "Listini Articolo"}};
    m_menu = new QMenu(Fg1);
    const bool listini = m_ospite.regoleRighe().strumentoListini;
    for (const DatiStrumento& s : strumenti) {
        if (s.id == 2 && !listini)
            continue;
        // A toolbar from the host may already hold a tool with that id; it is reused, not added
        // twice.
        if (!m_barra->esiste(s.id)) {
            const QString caption = QString::fromUtf8(s.caption);
            m_barra->aggiungiStrumento(s.id, QString::fromLatin1(s.nome), caption, caption);
        }
        // The quick menu holds the toolbar's own tool actions, the same objects, so both lead to
        // the same tool handling.
        m_menu->addAction(&m_barra->Tools(s.id));
    }
    Fg1->setMenuRapido(m_menu);
    Fg1->setToolTip(QStringLiteral("Tasto Destro sulla griglia per il Menù Rapido"));

    // A direct connection, so a Cancel set in the handler reaches the grid before the signal
    // returns; KeyDown and KeyPressEdit below rely on the same for their reference arguments.
    connect(
        Fg1, &FlexGrid::BeforeEdit, this,
        [this](int Row, int Col, bool& Cancel) { Fg1_BeforeEdit(Row, Col, Cancel); }, Qt::DirectConnection);
    connect(Fg1, &FlexGrid::AfterEdit, this, [this](int Row, int Col) { Fg1_AfterEdit(Row, Col); });
    connect(
        Fg1, &FlexGrid::KeyDown, this, [this](int& KeyCode, int Shift) { Fg1_KeyDown(KeyCode, Shift); },
        Qt::DirectConnection);
    connect(
        Fg1, &FlexGrid::KeyPressEdit, this,
        [this](int Row, int Col, int& KeyAscii) { Fg1_KeyPressEdit(Row, Col, KeyAscii); },
        Qt::DirectConnection);
    connect(Fg1, &FlexGrid::CellButtonClick, this,
            [this](int Row, int Col) { Fg1_CellButtonClick(Row, Col); });
    // A cell the edit rules refuse shows no button. A rule that cannot be read hides it as well;
    // the editor, opened on the cell, reports the error.
    Fg1->setFiltroPulsante([this](int Row, int Col) {
        try {
            return !cellaRifiutata(Row, Col);
        } catch (const std::exception&) {
            return false;
        }
    });
    connect(m_barra, &ActiveBar::ToolClick, this, [this](Strumento* t) { ActiveBar22_ToolClick(t); });
}

RigheDocumento::~RigheDocumento() {
    // The filter lambda captures this, so it is cleared before the object goes while the grid may
    // still call it.
    if (m_fg1)
        m_fg1->setFiltroPulsante({});
}

FlexGrid* RigheDocumento::griglia() const {
    return m_fg1;
}

ActiveBar* RigheDocumento::barraRighe() const {
    return m_barra;
}

// ---- cells ----

int RigheDocumento::righe() const {
    // With no grid there are 0 rows. Row 0 is the header: the loops here start data at row 1.
    return m_fg1 ? m_fg1->Rows() : 0;
}

// -1 when the grid has no column with that key; testo, valore and scrivi check for it.
int RigheDocumento::col(const char* chiave) const {
    return m_fg1->ColIndex(QString::fromUtf8(chiave));
}

QString RigheDocumento::testo(int riga, const char* chiave) const {
    const int c = col(chiave);
    // A missing column reads as empty text or 0, and scrivi ignores it, so optional columns such
    // as Peso or Lotto need no check at the call sites.
    return c < 0 ? QString() : m_fg1->TextMatrix(riga, c);
}

double RigheDocumento::valore(int riga, const char* chiave) const {
    const int c = col(chiave);
    return c < 0 ? 0.0 : m_fg1->ValueMatrix(riga, c);
}

void RigheDocumento::scrivi(int riga, const char* chiave, const QVariant& v) {
    const int c = col(chiave);
    if (c < 0)
        return;
    // A string goes in as text; anything else, including an invalid QVariant, goes in as a value.
    if (v.typeId() == QMetaType::QString)
        m_fg1->setTextMatrix(riga, c, v.toString());
    else
        m_fg1->setValueMatrix(riga, c, v);
}

QString RigheDocumento::chiaveColonna(int c) const {
    // An out-of-range column gives an empty key, so colonnaE is false for it.
    return c >= 0 && c < m_fg1->Cols() ? m_fg1->ColKey(c) : QString();
}

bool RigheDocumento::colonnaE(int c, const char* chiave) const {
    // Keys are compared without regard to case.
    return chiaveColonna(c).compare(QString::fromUtf8(chiave), Qt::CaseInsensitive) == 0;
}

qlonglong RigheDocumento::idDoc() const {
    return DocumentiVendita::chiave(m_ospite.chiaveDocumento());
}

bool RigheDocumento::importata(int r) const {
    // A row with a source document head (LinkDocHead) counts as imported; 0 or an empty cell means
    // it was typed here.
    return valore(r, "LinkDocHead") != 0;
}

bool RigheDocumento::gestitaALotti(const QString& codArt) const {
    // No such item, or a NULL flag, reads false.
    return vero(m_form.GetValore(QStringLiteral("SELECT Lotto FROM MAG_AnagArticoli WHERE CodArt = :art"),
                                 QStringLiteral("Lotto"), {{QStringLiteral("art"), codArt}}));
}

bool RigheDocumento::ripresaDaDocumentoSuccessivo(int r) const {
    // Goes by the row's present Nr in the grid.
    return CalcoloRighe::rigaRipresa(m_form, idDoc(), int(valore(r, "Nr")), m_ospite.famiglia());
}

// Empty when no stored row carries that source; otherwise the code of the lowest stored row
// number.
QString RigheDocumento::articoloImportatoDaStessaFonte(double linkDocHead) const {
    // The stored rows of this document already hold one taken from the same source document.
    return m_form.GetTesto(
        QStringLiteral("SELECT CodArt FROM %1 WHERE IDDoc = :ID AND LinkDocHead = :link "
                       "ORDER BY IDRiga")
            .arg(tabelle(m_ospite.famiglia()).righe),
        QStringLiteral("CodArt"),
        {{QStringLiteral("ID"), idDoc()}, {QStringLiteral("link"), qlonglong(linkDocHead)}});
}

// ---- loading and layout ----

void RigheDocumento::CaricaRighe() {
    // The rows query and the column set both depend on whether the family shows weight.
    const bool peso = m_ospite.righeConPeso();
    // Only the rows of this document, bound by its key; the layout follows in FormatGRID.
    objTab().caricaGriglia(m_fg1, m_adodc1, DocumentiVendita::queryRighe(peso, m_ospite.famiglia()),
                           {{QStringLiteral("ID"), idDoc()}}, DocumentiVendita::colonneRighe(peso), false);
    FormatGRID();
}

void RigheDocumento::applicaColonne() {
    QN7Tab::applicaColonne(m_fg1, DocumentiVendita::colonneRighe(m_ospite.righeConPeso()));
}

void RigheDocumento::FormatGRID() {
    // Any error is reported through the trap under this procedure's name instead of reaching the
    // grid.
    ErroreTrappola::esegui(mittente(), QStringLiteral("FormatGRID"), [this] {
        // Before the first load there are no columns to lay out.
        if (!m_fg1 || m_fg1->Cols() == 0)
            return;
        const RegoleRighe regole = m_ospite.regoleRighe();
        const bool lotti = regole.lottiEVarianti;
        // With lots and variants on, those columns get their look-up buttons as well.
        QList<const char*> pulsanti = lotti ? QList<const char*>{"Articolo", "Lotto", "Variante", "CodIVA"}
                                            : QList<const char*>{"Articolo", "CodIVA"};
        if (regole.pulsanteConto)
            pulsanti << "CodConto";
        for (const char* c : pulsanti)
            if (col(c) >= 0)
                m_fg1->setColComboList(col(c), Pulsante);
        // A switch that reads false, or no parameters row, hides its column; NULL hides nothing.
        const ParametriGriglia parametri = parametriGriglia(m_form);
        const auto nascondi = [this](const char* chiave, const QVariant& v) {
            if (col(chiave) >= 0)
                m_fg1->setColHidden(col(chiave), !v.isValid() || (!v.isNull() && v.toDouble() == 0));
        };
        if (lotti) {
            nascondi("Variante", parametri.abilitaVariante);
            // The rules can hide the lot column whatever the company switches say.
            if (regole.lottoNascosto && col("Lotto") >= 0)
                m_fg1->setColHidden(col("Lotto"), true);
        } else {
            for (const char* c : {"Lotto", "Variante"})
                if (col(c) >= 0)
                    m_fg1->setColHidden(col(c), true);
        }
        // Only the host that takes weight from the parameters lets the switch decide; otherwise
        // the weight column is always hidden.
        if (m_ospite.pesoDaParametri())
            nascondi("Peso", parametri.controlliFattoConv);
        else if (col("Peso") >= 0)
            m_fg1->setColHidden(col("Peso"), true);
        // Link and factor columns are data for the code and are never shown.
        for (const char* c : {"LinkDocHead", "LinkDocRow", "FattoreConversione"})
            if (col(c) >= 0)
                m_fg1->setColHidden(col(c), true);
        // The four-decimal format applies only when the switch is set; NULL and 0 keep the
        // column's format.
        if (vero(parametri.decimali4ValUnit))
            m_fg1->setColFormat(col("ValoreUnitario"), QStringLiteral("#,###.####"));
        const int tipo = col("Tipo");
        // Free goods are never offered on purchase documents, even when the rules allow them.
        const bool omaggi = regole.omaggi && m_ospite.famiglia() != FamigliaDocumento::Acquisti;
        m_fg1->setColComboList(tipo, omaggi ? ListaTipi : ListaTipiSenzaOmaggi);
        // With a data row and a current row, the cursor moves to the kind column.
        if (righe() > 1 && m_fg1->Row() >= 1)
            m_fg1->setCol(tipo);
        const int colConto = col("CodConto");
        for (int r = 1; r < righe(); ++r) {
            // A kind outside the four, or free goods where they are not offered, gets no picture
            // and no account.
            const double k = m_fg1->ValueMatrix(r, tipo);
            if (k != Articolo && k != Servizio && k != Nota && (k != Omaggio || !omaggi))
                continue;
            m_fg1->setCellPicture(r, tipo, immagineTipo(int(k)));
            // Only a different account is written, so an unchanged row stays unchanged.
            const std::optional<QString> conto = m_ospite.contoTipoRiga(int(k));
            if (conto && colConto >= 0 && m_fg1->TextMatrix(r, colConto) != *conto)
                m_fg1->setTextMatrix(r, colConto, *conto);
        }
        // The kinds show by name and picture only now.
        m_fg1->AutoSize(tipo);
        misuraDescrizione();
    });
}

// Sized to its content first, then widened to 40 average characters when narrower: at 7 px per
// character the column is at least 280 px.
void RigheDocumento::misuraDescrizione() {
    const int c = col("Descrizione");
    if (c < 0)
        return;
    m_fg1->AutoSize(c);
    const int minima = m_fg1->fontMetrics().averageCharWidth() * CaratteriDescrizione;
    if (m_fg1->columnWidth(c) < minima)
        m_fg1->setColumnWidth(c, minima);
}

// ---- row numbers ----

void RigheDocumento::NumeraRighe() {
    ErroreTrappola::esegui(mittente(), QStringLiteral("NumeraRighe"), [this] {
        // Nothing to renumber without at least one data row.
        if (!m_fg1 || m_fg1->Cols() == 0 || righe() < 2)
            return;
        const int nr = col("Nr");
        // The numbers that later documents point at.
        const QSet<int> collegate = CalcoloRighe::righeCollegate(m_form, idDoc(), m_ospite.famiglia());
        // The recordset keeps each row's values as stored; grid row r is record r - 1.
        Recordset* rs = m_fg1->recordset();
        const int campo = rs ? rs->indiceCampo(QStringLiteral("IDRiga")) : -1;
        QVector<RigaNumerata> righeGriglia;
        QVector<int> attuali;
        for (int r = 1; r < righe(); ++r) {
            const int attuale = int(m_fg1->ValueMatrix(r, nr));
            RigaNumerata riga{attuale, false};
            // A stored row a later document points at keeps the number it was stored with.
            if (campo >= 0) {
                // The row's number as stored; a row added since has none and keeps its present
                // number.
                const QVariant originale = rs->valoreOriginale(r - 1, campo);
                if (originale.isValid() && !originale.isNull() && collegate.contains(originale.toInt()))
                    riga = {originale.toInt(), true};
            }
            righeGriglia.append(riga);
            attuali.append(attuale);
        }
        // The new number of each grid row, in grid order, as CalcoloRighe assigns them around the
        // fixed ones.
        const QVector<int> nuovi = CalcoloRighe::numeraRighe(righeGriglia, collegate);
        // The long texts are stored under the rows' present numbers: each moves with its row.
        QVector<QPair<int, int>> spostamenti;
        QSet<int> visti;
        for (int i = 0; i < attuali.size(); ++i) {
            // A row without a number has no text; a number held by two rows is moved only once,
            // with its first row.
            if (attuali[i] <= 0 || visti.contains(attuali[i]))
                continue;
            visti.insert(attuali[i]);
            if (attuali[i] != nuovi[i])
                spostamenti.append({attuali[i], nuovi[i]});
        }
        // Texts are moved before the numbers change, since they are found under the numbers they
        // hold now.
        spostaNote(spostamenti);
        // A number is written only where it changes or the cell is empty, so an unchanged row is
        // not touched.
        for (int i = 0; i < nuovi.size(); ++i)
            if (m_fg1->TextMatrix(i + 1, nr).isEmpty() || attuali[i] != nuovi[i])
                m_fg1->setValueMatrix(i + 1, nr, nuovi[i]);
    });
}

void RigheDocumento::spostaNote(const QVector<QPair<int, int>>& spostamenti) {
    // Nothing when no long-text editor is open or nothing moves.
    if (NoteRighe* note = m_ospite.noteInModifica(); note && !spostamenti.isEmpty())
        note->sposta(spostamenti);
}

// Grid rows 1, 2, 3 with number 4 linked: dopo 3 tries 4, finds it taken and gives 5.
int RigheDocumento::prossimoNumero(int dopo) const {
    QSet<int> occupati = CalcoloRighe::righeCollegate(m_form, idDoc(), m_ospite.famiglia());
    const int nr = col("Nr");
    for (int r = 1; r < righe(); ++r)
        occupati.insert(int(m_fg1->ValueMatrix(r, nr)));
    int n = dopo + 1;
    while (occupati.contains(n))
        ++n;
    return n;
}

// ---- edits ----

void RigheDocumento::Fg1_BeforeEdit(int Row, int Col, bool& Cancel) {
    ErroreTrappola::esegui(mittente(), QStringLiteral("Fg1_BeforeEdit"), [&] {
        if (!rigaDati(Row))
            return;
        // While editing, a description takes at most 50 characters.
        if (colonnaE(Col, "Descrizione"))
            m_fg1->setEditMaxLength(50);
        if (cellaRifiutata(Row, Col))
            Cancel = true;
    });
}

// Cells outside data rows are never refused here.
bool RigheDocumento::cellaRifiutata(int Row, int Col) const {
    if (!rigaDati(Row))
        return false;
    // The document key and the row number are never typed.
    if (colonnaE(Col, "IDDoc") || colonnaE(Col, "Nr"))
        return true;
    // A text row allows only its description and its kind.
    if (valore(Row, "Tipo") == Nota && !colonnaE(Col, "Descrizione") && !colonnaE(Col, "Tipo"))
        return true;
    const RegoleRighe regole = m_ospite.regoleRighe();
    const bool imp = importata(Row);
    // On an imported row the item and the kind are fixed, and the lot is fixed too unless the
    // rules leave it editable.
    if (imp && ((colonnaE(Col, "Lotto") && !regole.lottoImportateModificabile) || colonnaE(Col, "Articolo") ||
                colonnaE(Col, "Tipo")))
        return true;
    if (regole.bloccoRigheRiprese && ripresaDaDocumentoSuccessivo(Row))
        return true;
    // An imported row's quantity is refused whenever a stored row of this document carries the
    // same source document head.
    if (imp && colonnaE(Col, "Qta") && !articoloImportatoDaStessaFonte(valore(Row, "LinkDocHead")).isEmpty())
        return true;
    // A lot-managed item takes its lot before its quantity.
    return regole.lottiEVarianti && !regole.lottoNascosto && colonnaE(Col, "Qta") && testo(Row, "Lotto").isEmpty() &&
           gestitaALotti(testo(Row, "Articolo"));
}

void RigheDocumento::Fg1_KeyPressEdit(int, int Col, int& KeyAscii) {
    // The decimal comma everywhere but in the description, where a point is a point.
    if (KeyAscii == '.' && !colonnaE(Col, "Descrizione"))
        KeyAscii = ',';
}

void RigheDocumento::Fg1_AfterEdit(int, int) {
    ErroreTrappola::esegui(mittente(), QStringLiteral("Fg1_AfterEdit"), [this] {
        const int r = m_fg1->Row();
        const int c = m_fg1->Col();
        if (!rigaDati(r))
            return;
        const bool imp = importata(r);
        // An imported row's quantity is capped at what its source still has to import: with a
        // residue of 3, typing 5 shows the message and writes 3.
        if (colonnaE(c, "Qta") && imp) {
            const double residuo =
                CalcoloRighe::residuoImportabile(m_form, qlonglong(valore(r, "LinkDocHead")),
                                                 int(valore(r, "LinkDocRow")), m_ospite.famiglia(), idDoc());
            if (valore(r, "Qta") > residuo) {
                const RegoleRighe regole = m_ospite.regoleRighe();
                Box::ShowMe(titoloImportate(),
                            regole.intestazioneImportabile.isEmpty()
                                ? QStringLiteral("Superata la quantità importabile")
                                : regole.intestazioneImportabile,
                            (regole.testoImportabile.isEmpty()
                                 ? QStringLiteral("La riga è stata importata:\r\n- La quantità importabile è di ")
                                 : regole.testoImportabile) +
                                CalcoloRighe::numeroMessaggio(residuo) + QStringLiteral(" unità"));
                scrivi(r, "Qta", residuo);
            }
        }
        // The stock check runs only for an item row with a code, after its quantity was edited.
        if (valore(r, "Tipo") == Articolo && colonnaE(c, "Qta") && !testo(r, "Articolo").isEmpty())
            controllaGiacenza(r, imp);
        // Amounts are recalculated after every edit; the price counts as typed only when the unit
        // price column itself was edited.
        calcolaImporti(r, colonnaE(c, "ValoreUnitario"));
        m_ospite.Totali();
        // Clears every column after the kind up to the fourth-last: with 14 columns and the kind
        // at 2, columns 3 to 11 are cleared.
        if (colonnaE(c, "Tipo")) {
            // A new kind: the row is filled again, keeping its number, kind, source document and key.
            for (int k = col("Tipo") + 1; k <= m_fg1->Cols() - 3; ++k)
                m_fg1->setValueMatrix(r, k, QVariant());
            FormatGRID();
            // The totals above still counted the row's former amounts.
            m_ospite.Totali();
        }
        // What was typed, and what the edit wrote (an item's description, the amounts), is read whole.
        m_fg1->AutoSize(0, m_fg1->Cols() - 1);
        misuraDescrizione();
    });
}

// Compares the need with the stored movements, less those of this document's own reasons.
void RigheDocumento::controllaGiacenza(int r, bool importataDaFonte) {
    const RegoleRighe regole = m_ospite.regoleRighe();
    if (regole.giacenza == RegoleRighe::Giacenza::Nessuna)
        return;
    const QString articolo = testo(r, "Articolo");
    const QString lotto = testo(r, "Lotto");
    // The need in base units (an empty factor needs nothing), or as typed.
    const double qta =
        regole.giacenzaInUnitaBase ? valore(r, "Qta") * valore(r, "FattoreConversione") : valore(r, "Qta");
    // What the stored document already moved is not counted against it a second time.
    const CalcoloRighe::MovimentoProprio proprio{idDoc(), m_ospite.causaliMagazzino()};
    // Without a lot the item (or its warehouse) is checked; with a lot, only the lot.
    if (lotto.isEmpty()) {
        // Imported rows are skipped unless the rules say they are checked too.
        if (importataDaFonte && !regole.giacenzaAncheImportate)
            return;
        // An item that does not move stock is never checked.
        if (vero(m_form.GetValore(QStringLiteral("SELECT NoMovMag FROM MAG_AnagArticoli WHERE CodArt = :art"),
                                  QStringLiteral("NoMovMag"), {{QStringLiteral("art"), articolo}})))
            return;
        const bool perDeposito = regole.giacenza == RegoleRighe::Giacenza::PerDeposito;
        const QString deposito = m_ospite.codiceDeposito();
        const auto g = perDeposito ? CalcoloRighe::giacenzaDeposito(m_form, articolo, deposito, proprio)
                                   : CalcoloRighe::giacenzaArticolo(m_form, articolo, proprio);
        // Rounded to 4 decimals, so a residue of float noise is not reported: 10 loaded, 7
        // unloaded, 3.00001 needed gives no message, while 3.5 needed gives -0.5 and the message.
        if (arrotonda(g.caricato - (g.scaricato + qta), 4) < 0)
            Box::ShowMe(
                QStringLiteral("Magazzino"), QStringLiteral("Quantità non disponibile:"),
                QStringLiteral("E' stata superata la quantità disponibile dell'articolo selezionato\r\n"
                               "Sono disponibili ") +
                    CalcoloRighe::numeroMessaggio(g.disponibile()) +
                    QStringLiteral(" unità dell'articolo selezionato") +
                    (perDeposito ? QStringLiteral(" nel deposito ") + deposito : QString()));
    } else if (!importataDaFonte || regole.lottoAncheImportate) {
        // The lot's stock across all warehouses; for an imported row this runs only when the rules
        // ask for it.
        const auto g = CalcoloRighe::giacenzaLotto(m_form, articolo, lotto, proprio);
        if (arrotonda(g.caricato - (g.scaricato + qta), 4) < 0)
            Box::ShowMe(QStringLiteral("Gestione Lotti"),
                        QStringLiteral("Quantità non disponibile nel lotto:"),
                        QStringLiteral("E' stata superata la quantità disponibile per il lotto.\r\n"
                                       "Nel lotto sono disponibili ") +
                            CalcoloRighe::numeroMessaggio(g.disponibile()) +
                            QStringLiteral(" unità dell'articolo selezionato"));
    }
}

void RigheDocumento::calcolaImporti(int r, bool prezzoDigitato) {
    // The company parameters are read afresh on every call.
    CalcoloRighe::ParametriRighe parametri = CalcoloRighe::leggiParametri(m_form);
    const RegoleRighe regole = m_ospite.regoleRighe();
    // Weight billing and VAT-inclusive typed prices apply only where the kind takes them.
    if (!regole.importiDaParametri || !regole.importiAPeso)
        parametri.controlliFattoConv = false;
    if (!regole.importiDaParametri || !regole.prezziDigitatiIvati)
        parametri.prezziIvati = false;
    const double aliquota = CalcoloRighe::aliquotaIVA(m_form, testo(r, "CodIVA"));
    double prezzo = valore(r, "ValoreUnitario");
    // Only a price typed in its own column is converted; item defaults and list prices are taken
    // as they are.
    if (prezzoDigitato && parametri.prezziIvati) {
        // The price was typed with its VAT: the row keeps it net.
        prezzo = CalcoloRighe::prezzoNetto(prezzo, aliquota);
        scrivi(r, "ValoreUnitario", prezzo);
    }
    CalcoloRighe::Riga riga;
    riga.tipo = int(valore(r, "Tipo"));
    riga.qta = valore(r, "Qta");
    riga.peso = valore(r, "Peso");
    riga.valoreUnitario = prezzo;
    riga.sconto1 = valore(r, "Sconto1 %");
    riga.sconto2 = valore(r, "Sconto2 %");
    riga.aliquota = aliquota;
    // The row's taxable amount, tax and total come from CalcoloRighe and are written back into
    // their cells.
    const CalcoloRighe::ImportiRiga importi = CalcoloRighe::importi(riga, parametri);
    scrivi(r, "Imponibile", importi.imponibile);
    scrivi(r, "Imposta", importi.imposta);
    scrivi(r, "Totale", importi.totale);
}

// ---- item defaults and look-ups ----

void RigheDocumento::GetArticolo() {
    // An error is reported as a message and returns at once, so AfterEdit does not run.
    try {
        const int r = m_fg1->Row();
        if (!rigaDati(r))
            return;
        // The item's own data and sale price first; the price list is applied after.
        const bool unitaVendita = m_ospite.regoleRighe().unitaVendita;
        // A purchase document takes the purchase defaults; the others take the sale defaults for
        // the document's customer.
        const CalcoloRighe::DefaultArticolo a =
            m_ospite.famiglia() == FamigliaDocumento::Acquisti
                ? CalcoloRighe::articoloAcquisto(m_form, testo(r, "Articolo"), QString(),
                                                 m_ospite.regoleRighe().prezzoVenditaAcquisti)
                : CalcoloRighe::articolo(m_form, testo(r, "Articolo"), m_ospite.chiaveCliente(), QString(),
                                         unitaVendita);
        // The item was found: description, VAT code and unit are filled, the lot is cleared, the
        // default quantity and price are written, and then the price list overrides the price and
        // discounts.
        if (a.trovato) {
            scrivi(r, "Descrizione", a.descrizione);
            scrivi(r, "CodIVA", a.codIVA);
            scrivi(r, "UnMis", a.unMis);
            // A purchase row, or a row without sales units, keeps the factor cell as it is.
            if (!a.mantieniFattore && unitaVendita)
                scrivi(r, "FattoreConversione",
                       a.fattoreConversione ? QVariant(*a.fattoreConversione) : QVariant());
            scrivi(r, "Lotto", QVariant());
            scrivi(r, "Qta", a.qta);
            scrivi(r, "ValoreUnitario", a.valoreUnitario);
            ARTLISTINO();
        } else if (m_ospite.regoleRighe().articoloIgnotoFerma) {
            return;
        }
        m_fg1->setCol(col("Qta"));
    } catch (const std::exception& e) {
        Messaggi::avviso(testoErrore(e, QStringLiteral("GetArticolo"), m_ospite.nomeFinestra()), QString());
        return;
    }
    // Runs the edit checks and amounts as if the current cell had just been edited.
    Fg1_AfterEdit(m_fg1->Row(), m_fg1->Col());
}

void RigheDocumento::ARTLISTINO() {
    // Its own report: the message window under the window's object name, with the text
    // "... in procedure ARTLISTINO: <line> of <window>"; the row keeps what it holds.
    const auto* finestra = dynamic_cast<const QObject*>(&m_ospite);
    // The object name when the host is a QObject, else the window name the host reports.
    const QString nome = finestra ? finestra->objectName() : m_ospite.nomeFinestra();
    try {
        const int r = m_fg1->Row();
        const auto listino =
            CalcoloRighe::prezzoListino(m_form, m_ospite.codiceListino(), testo(r, "Articolo"));
        // No list price: the row keeps the item's own price and discounts.
        if (!listino)
            return;
        scrivi(r, "ValoreUnitario", listino->valoreUnitario);
        scrivi(r, "Sconto1 %", listino->sconto1);
        scrivi(r, "Sconto2 %", listino->sconto2);
    } catch (const std::exception& e) {
        Messaggi::mostra({Messaggi::Tipo::Box, nome, erroreIn(e, QStringLiteral("ARTLISTINO: 0 of ") + nome),
                          ErroreTrappola::intestazione()});
    }
}

QString RigheDocumento::testoErroreSemplice(const std::exception& e, const QString& procedura,
                                            const QString& finestra) {
    return testoErrore(e, procedura, finestra);
}

void RigheDocumento::sfogliaArticoli(const QString& condizione, const QVariant& tipoArticolo,
                                     const QString& testo) {
    // LoadTable is given the grid and the list column whose value is picked; the callers then read
    // the row's item code in GetArticolo.
    Browser b(m_fg1->window());
    b.TABFormSQL = SelectArticoli + condizione + QStringLiteral(" ORDER BY CodArt");
    b.TABColsFormName = ColonneArticoli;
    b.TABFormParametri = {{QStringLiteral("p"), RicercaArticoli::modelloInizio(testo)}};
    // :k is bound only when the condition uses it, which is never for free goods.
    if (condizione.contains(QLatin1String(":k")))
        b.TABFormParametri.insert(QStringLiteral("k"), tipoArticolo);
    b.LoadTable(QStringLiteral("Anagrafica articoli"), m_fg1, QStringLiteral("Codice"));
}

void RigheDocumento::Fg1_CellButtonClick(int, int) {
    ErroreTrappola::esegui(mittente(), QStringLiteral("Fg1_CellButtonClick"), [this] {
        const int r = m_fg1->Row();
        const int c = m_fg1->Col();
        if (!rigaDati(r))
            return;
        // A cell the edit rules refuse cannot be changed through its look-up either.
        bool rifiutata = false;
        Fg1_BeforeEdit(r, c, rifiutata);
        if (rifiutata)
            return;
        if (colonnaE(c, "CodIVA")) {
            {
                Browser b(m_fg1->window());
                b.TABFormSQL = QStringLiteral(
                    "SELECT CodIVa,Descrizione,PercIVA FROM TAB_IVA ORDER BY CodIVa,Descrizione");
                b.TABColsFormName = QStringLiteral("CodiceIVA,Descrizione,PercentualeIVA");
                b.LoadTable(QStringLiteral("Aliquote IVA"), m_fg1, QStringLiteral("CodiceIVA"));
            }
            // AfterEdit recalculates the amounts with the chosen VAT code.
            Fg1_AfterEdit(m_fg1->Row(), m_fg1->Col());
        } else if (colonnaE(c, "Articolo")) {
            const int k = tipoIntero(testo(r, "Tipo"));
            const QString tipi = condizioneTipo(k);
            {
                Browser b(m_fg1->window());
                b.TABFormSQL = SelectArticoli + tipi + QStringLiteral(" AND ") + InProduzione +
                               QStringLiteral(" ORDER BY CodArt");
                b.TABColsFormName = ColonneArticoli;
                // Free goods list items and services, with no :k to bind.
                if (k != Omaggio)
                    b.TABFormParametri = {{QStringLiteral("k"), k}};
                b.LoadTable(QStringLiteral("Anagrafiche"), m_fg1, QStringLiteral("Codice"));
            }
            // Fills the row from the chosen code, exactly as a typed code would.
            GetArticolo();
        } else if (colonnaE(c, "CodConto")) {
            if (!m_ospite.regoleRighe().pulsanteConto)
                return;
            // Posting accounts only.
            Browser b(m_fg1->window());
            // Only accounts with TipoConto 0 are offered.
            b.TABFormSQL =
                QStringLiteral("SELECT CodConto,Descrizione,TipoConto,tipoCliFor FROM TAB_PianoDeiConti "
                               "WHERE TipoConto = 0 ORDER BY CodConto,Descrizione");
            b.TABColsFormName = QStringLiteral("CodiceConto,Descrizione,TipoConto,TipoCliFor");
            b.LoadTable(QStringLiteral("Piano dei Conti"), m_fg1, QStringLiteral("CodiceConto"));
        } else if (colonnaE(c, "Variante")) {
            Browser b(m_fg1->window());
            b.TABFormSQL = QStringLiteral("SELECT CodVariante,Descrizione FROM MAG_Varianti");
            b.TABColsFormName = QStringLiteral("CodVariante,Descrizione");
            b.LoadTable(QStringLiteral("Varianti Articolo"), m_fg1, QStringLiteral("CodVariante"));
        } else if (colonnaE(c, "Lotto")) {
            const QString articolo = testo(r, "Articolo");
            if (articolo.isEmpty())
                return;
            // No such item reads false; a NULL flag counts as set.
            const QVariant lotto =
                m_form.GetValore(QStringLiteral("SELECT Lotto FROM MAG_AnagArticoli WHERE CodArt = :art"),
                                 QStringLiteral("Lotto"), {{QStringLiteral("art"), articolo}});
            if (!lotto.isValid() || (!lotto.isNull() && lotto.toDouble() == 0))
                return;
            // The rules choose the lot register window or the quantity-per-lot list.
            if (m_ospite.regoleRighe().lottiDaAnagrafica)
                scegliLotto(r);
            else
                SHOWQtaLOTTI();
        }
    });
}

void RigheDocumento::scegliLotto(int r) {
    // No Lotti window registered: nothing happens.
    auto* lotti = qobject_cast<Lotti*>(RegistroFinestre::finestra(QStringLiteral("Lotti")));
    if (!lotti)
        return;
    lotti->Text1->setText(testo(r, "Articolo"));
    lotti->Text2->setText(testo(r, "Descrizione"));
    lotti->LoadGRID(m_fg1, QStringLiteral("CodLotto"));
    lotti->Mostra();
}

void RigheDocumento::SHOWQtaLOTTI() {
    ErroreTrappola::esegui(mittente(), QStringLiteral("SHOWQtaLOTTI"), [this] {
        const int r = m_fg1->Row();
        const QString articolo = testo(r, "Articolo");
        // The scratch table is private to a connection: it is filled on the one the list reads.
        QN7Form elenco;
        elenco.impostaParametri(objTab().parametriGriglie());
        Disponibilita::situazioneLottiArticolo(elenco, articolo);
        {
            Browser b(m_fg1->window());
            b.TABFormSQL = QStringLiteral(
                "SELECT MAG_AnagLotti.CodLotto,MAG_AnagLotti.DataProduzione,MAG_AnagLotti.DataScadenza,"
                "Temp_SituazLotti.Qta,Temp_SituazLotti.QtaOrdinata,Temp_SituazLotti.QtaImpegnata FROM "
                "MAG_AnagLotti "
                "INNER JOIN Temp_SituazLotti ON MAG_AnagLotti.CodLotto = Temp_SituazLotti.CodLotto AND "
                "MAG_AnagLotti.CodArt = Temp_SituazLotti.CodArt WHERE MAG_AnagLotti.CodArt = :art AND "
                "COALESCE(MAG_AnagLotti.Escludi, 0) = 0 ORDER BY MAG_AnagLotti.CodLotto");
            b.TABColsFormName = QStringLiteral(
                "CodLotto,DataProduzione,DataScadenza,QtaDisponibile,QtaAcquistata,QtaVenduta");
            b.TABFormParametri = {{QStringLiteral("art"), articolo}};
            b.LoadTable(QStringLiteral("Situazione Lotti"), m_fg1, QStringLiteral("CodLotto"));
        }
        // This item's rows are removed after the list closes, so the next list is built from
        // scratch.
        elenco.EseguiQuery(QStringLiteral("DELETE FROM Temp_SituazLotti WHERE CodArt = :art"),
                           {{QStringLiteral("art"), articolo}});
        // Back to the row and its quantity, so AfterEdit checks the quantity against the lot just
        // chosen.
        m_fg1->setRow(r);
        m_fg1->setCol(col("Qta"));
        Fg1_AfterEdit(r, m_fg1->Col());
    });
}

// ---- keys ----

void RigheDocumento::Fg1_KeyDown(int& KeyCode, int) {
    ErroreTrappola::esegui(mittente(), QStringLiteral("Fg1_KeyDown"), [&] {
        if (!m_fg1 || m_fg1->Cols() == 0)
            return;
        const int r = m_fg1->Row();
        const int c = m_fg1->Col();
        const bool modificabile = m_fg1->Editable() != FlexGrid::flexEDNone;
        switch (KeyCode) {
        // Insert works only while the grid is not being edited; a stored text row is written at
        // once.
        case 45: // Insert
            if (!modificabile)
                inserisciRigaNota();
            break;
        case 40: // Down
            // Down on the last data row while editing appends an item row and leaves the cursor on
            // row r.
            if (modificabile && rigaDati(r) && r == righe() - 1) {
                aggiungiRiga(Articolo, false);
                m_fg1->setRow(r);
                applicaColonne();
                FormatGRID();
            }
            break;
        case 118: // F7
            // F7 reads the description cell as a barcode.
            if (rigaDati(r))
                codiceDaBarre();
            break;
        case 115: // F4
            if (rigaDati(r) && colonnaE(c, "Articolo"))
                apriScheda();
            break;
        case 13: // Enter
            if (rigaDati(r) && colonnaE(c, "Descrizione") && !testo(r, "Descrizione").isEmpty())
                cercaPerCodice();
            break;
        case 116: // F5
            if (rigaDati(r) && colonnaE(c, "Descrizione"))
                cercaPerDescrizione();
            break;
        case 123: // F12
            // F12 closes the row when the rules allow and the cursor is on the quantity;
            // otherwise, while editing with long texts, it opens the row's text from the item
            // cell.
            if (m_ospite.regoleRighe().chiusuraRiga && rigaDati(r) && colonnaE(c, "Qta"))
                chiudiRiga();
            else if (modificabile && m_ospite.noteRighe() && rigaDati(r) && colonnaE(c, "Articolo") &&
                     !testo(r, "Articolo").isEmpty())
                notaRiga();
            break;
        default:
            break;
        }
    });
}

void RigheDocumento::chiudiRiga() {
    const int r = m_fg1->Row();
    Messaggi::avviso(QStringLiteral("La riga verrà chiusa e non sarà possibile importarla successivamente."),
                     QStringLiteral("Chiusura riga"), Messaggi::Tipo::Avviso);
    // The row as it was stored, under the number it was stored with: a quantity typed since and
    // not saved could carry forward more than the row holds, and a renumbered row would close
    // another one. A row never stored has nothing to close.
    Recordset* rs = m_fg1->recordset();
    // Record r - 1 holds row r's stored values.
    const int campo = rs ? rs->indiceCampo(QStringLiteral("IDRiga")) : -1;
    const QVariant memorizzata = campo >= 0 ? rs->valoreOriginale(r - 1, campo) : QVariant();
    // An unsaved document, or a row with no stored number, leaves nothing to close.
    if (idDoc() == 0 || !memorizzata.isValid() || memorizzata.isNull())
        return;
    CalcoloRighe::chiudiRiga(m_form, idDoc(), memorizzata.toInt(), m_ospite.famiglia());
}

void RigheDocumento::codiceDaBarre() {
    const int r = m_fg1->Row();
    // Without a match a message is shown, but GetArticolo still runs on what the row holds.
    if (const auto a = RicercaArticoli::daCodiceABarre(m_form, testo(r, "Descrizione"))) {
        scrivi(r, "Articolo", a->codArt);
        scrivi(r, "Descrizione", a->descrizione);
        scrivi(r, "CodIVA", a->codIVA);
        scrivi(r, "UnMis", a->unMisBase);
        // The quantity is reset here and then replaced by GetArticolo's default when the item is
        // found.
        scrivi(r, "Qta", 0);
        scrivi(r, "Lotto", QVariant());
    } else {
        Messaggi::avviso(QStringLiteral("Nessun articolo associato al codice inserito."),
                         QStringLiteral("ArticoliBarCode"), Messaggi::Tipo::Avviso);
    }
    GetArticolo();
}

void RigheDocumento::apriScheda() {
    const int r = m_fg1->Row();
    const int k = int(valore(r, "Tipo"));
    // A kind with no card window opens nothing.
    const QString finestra = m_ospite.finestraScheda(k);
    if (finestra.isEmpty())
        return;
    // Uses the current cell's text (the item cell, since F4 acts only there), not cut to the code
    // length.
    const QString codice = RicercaArticoli::codiceScheda(m_form, m_fg1->Text(), k);
    if (codice.isEmpty())
        return;
    auto* w = qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(finestra));
    if (!w)
        return;
    m_form.RSxModifica(
        w, QStringLiteral("SELECT * FROM MAG_AnagArticoli WHERE TipoArticolo = :k AND CodArt = :ID"),
        {{QStringLiteral("k"), k}, {QStringLiteral("ID"), codice}}, codice);
}

void RigheDocumento::cercaPerCodice() {
    const int r = m_fg1->Row();
    const QString descrizione = testo(r, "Descrizione");
    const int articolo = col("Articolo");
    // With 0 or 1 matching codes the code is written directly, empty when there is none; an empty
    // result can then offer a new item.
    if (RicercaArticoli::contaCodici(m_form, descrizione) < 2) {
        scrivi(r, "Articolo", RicercaArticoli::primoCodice(m_form, descrizione));
        if (m_ospite.regoleRighe().offriNuovoArticolo && testo(r, "Articolo").isEmpty())
            offriNuovoArticolo();
        m_fg1->setCol(articolo);
    } else {
        const int k = tipoIntero(testo(r, "Tipo"));
        m_fg1->setCol(articolo);
        sfogliaArticoli(condizioneTipo(k) + QStringLiteral(" AND ") +
                            RicercaArticoli::condizioneInizio(QStringLiteral("CodArt")) +
                            QStringLiteral(" AND ") + InProduzione,
                        k, descrizione);
    }
    // Back to the row before its defaults are read.
    m_fg1->setRow(r);
    GetArticolo();
}

void RigheDocumento::offriNuovoArticolo() {
    if (Messaggi::domandaSiNo(
            QStringLiteral("Articolo non esistente.\r\nSi desidera inserire un nuovo articolo "
                           "in Anagrafica?"),
            QStringLiteral("Anagrafica Articoli"), Messaggi::Si) != Messaggi::Si)
        return;
    // The item window needs an existing item of kind 1 to open on before it starts a new one.
    const QVariant primo = m_form.GetValore(
        QStringLiteral("SELECT CodArt FROM MAG_AnagArticoli WHERE TipoArticolo = 1 ORDER BY CodArt"),
        QStringLiteral("CodArt"));
    if (!primo.isValid() || primo.isNull()) {
        Messaggi::avviso(
            QStringLiteral("E' neccessario almeno un articolo in Anagrafica Articoli per questa operazione"),
            QStringLiteral("Anagrafica articoli"), Messaggi::Tipo::Avviso);
        return;
    }
    auto* w = qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(m_ospite.finestraScheda(Articolo)));
    if (!w)
        return;
    // An item window being edited is only brought forward: its key and pending edit stay.
    const bool inModifica = w->inModifica();
    if (!inModifica)
        w->ID = primo.toString();
    m_form.RSxModifica(
        w, QStringLiteral("SELECT * FROM MAG_AnagArticoli WHERE TipoArticolo = 1 AND CodArt = :ID"),
        {{QStringLiteral("ID"), w->ID}});
    // A new item is started only when the window was not already editing.
    if (!inModifica)
        w->NUOVO();
}

void RigheDocumento::cercaPerDescrizione() {
    const int r = m_fg1->Row();
    const int k = tipoIntero(testo(r, "Tipo"));
    const QString descrizione = testo(r, "Descrizione");
    m_fg1->setCol(col("Articolo"));
    sfogliaArticoli(condizioneTipo(k) + QStringLiteral(" AND ") +
                        RicercaArticoli::condizioneInizio(QStringLiteral("Descrizione")) +
                        QStringLiteral(" AND ") + InProduzione,
                    k, descrizione);
    m_fg1->setRow(r);
    GetArticolo();
}

void RigheDocumento::notaRiga() {
    NoteRighe* note = m_ospite.noteInModifica();
    if (!note)
        return;
    const int r = m_fg1->Row();
    const int nr = int(valore(r, "Nr"));
    const QString articolo = testo(r, "Articolo");
    // The row's long text, or empty when it has none.
    QString nota = note->nota(nr).value_or(QString());
    if (nota.isEmpty()) {
        // A row without its long text starts from the item's additional description, which
        // the row keeps even when the editor is closed without confirming.
        nota =
            m_form.GetTesto(QStringLiteral("SELECT DescrizioneAgg FROM MAG_AnagArticoli WHERE CodArt = :art"),
                            QStringLiteral("DescrizioneAgg"), {{QStringLiteral("art"), articolo}});
        note->imposta(nr, nota);
    }
    // A text returned by the host replaces the one just set; nothing returned keeps it.
    if (const std::optional<QString> scritta = m_ospite.descrizioneRiga(nota))
        note->imposta(nr, *scritta);
}

// ---- rows toolbar ----

void RigheDocumento::ActiveBar22_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(mittente(), QStringLiteral("ActiveBar22_ToolClick"), [&] {
        if (!Tool || !m_fg1 || m_fg1->Cols() == 0)
            return;
        const QString nome = Tool->Name();
        // Price lists open whether or not the document is being edited.
        if (nome == QLatin1String("Listini")) {
            apriListini();
            return;
        }
        // Rows are added and removed only while the document is edited: outside an edit nothing
        // would ever store the change.
        if (m_fg1->Editable() == FlexGrid::flexEDNone || !m_fg1->recordset())
            return;
        if (nome == QLatin1String("Aggiungi")) {
            AggiungiRiga();
            // Totals, then numbers, after the row is added.
            m_ospite.Totali();
            NumeraRighe();
        } else if (nome == QLatin1String("Elimina")) {
            // Needs a data row under the cursor.
            if (righe() < 2 || !rigaDati(m_fg1->Row()))
                return;
            eliminaRiga();
        }
    });
}

void RigheDocumento::AggiungiRiga() {
    aggiungiRiga(Articolo, true);
    applicaColonne();
    FormatGRID();
}

void RigheDocumento::aggiungiRiga(int tipo, bool daBarra) {
    // On an empty grid numbering starts after 0.
    int dopo = 0;
    if (righe() >= 2) {
        // From the toolbar the cursor first goes to the last row, so the new row follows it.
        if (daBarra)
            m_fg1->setRow(righe() - 1);
        // A last Nr of 7 makes the new row 8, unless a later document already points at 8.
        dopo = int(valore(righe() - 1, "Nr"));
    }
    // The next free number: never one a later document points at.
    const int numero = prossimoNumero(dopo);
    // The new row is added carrying its number as its text.
    m_fg1->AddItem(QString::number(numero));
    const int nuova = righe() - 1;
    scrivi(nuova, "IDDoc", idDoc());
    scrivi(nuova, "Tipo", tipo);
    if (daBarra) {
        // Only a row added from the toolbar gets its kind's account and becomes the current row.
        if (const std::optional<QString> conto = m_ospite.contoTipoRiga(tipo))
            scrivi(nuova, "CodConto", *conto);
        m_fg1->setRow(nuova);
        m_fg1->scrollTo(m_fg1->currentIndex());
    }
}

void RigheDocumento::eliminaRiga() {
    const int r = m_fg1->Row();
    const double link = valore(r, "LinkDocHead");
    // Removal is refused when a stored row of this document carries the same source document head.
    if (link != 0 && !articoloImportatoDaStessaFonte(link).isEmpty()) {
        Box::ShowMe(titoloImportate(), QStringLiteral("Non è possibile eliminare la riga:"),
                    m_ospite.regoleRighe().testoRigaImportataPrecedente);
        return;
    }
    const int nr = int(valore(r, "Nr"));
    const RegoleRighe regole = m_ospite.regoleRighe();
    if (regole.bloccoRigheRiprese && ripresaDaDocumentoSuccessivo(r)) {
        Messaggi::avviso(
            QStringLiteral("Non è possibile modificare o eliminare la riga %1 poichè gli articoli "
                           "sono stati già importati.\r\n")
                    .arg(nr) +
                regole.rigaRipresaSeconda,
            QStringLiteral("Riga importata"), Messaggi::Tipo::Avviso);
        return;
    }
    // The row's long text is removed before the row itself goes.
    if (NoteRighe* note = m_ospite.noteInModifica(); note && nr > 0)
        note->rimuovi(nr);
    m_fg1->RemoveItem(r);
    applicaColonne();
    FormatGRID();
    m_ospite.Totali();
    // The rows after it close up, and their long texts follow them.
    NumeraRighe();
}

void RigheDocumento::apriListini() {
    const QString articolo = testo(m_fg1->Row(), "Articolo");
    if (articolo.isEmpty())
        return;
    // A purchase document shows the item's purchase and customer lists together.
    ListiniArticolo::apri(articolo, m_ospite.famiglia() == FamigliaDocumento::Acquisti
                                        ? ListiniArticolo::TipiListino(ListiniArticolo::TipoListino::Fornitore) |
                                              ListiniArticolo::TipoListino::Cliente
                                        : ListiniArticolo::TipiListino(ListiniArticolo::TipoListino::Cliente));
}

// ---- Insert key: a text row stored at once ----

void RigheDocumento::inserisciRigaNota() {
    const qlonglong id = idDoc();
    Recordset* righeGriglia = m_fg1->recordset();
    // Needs a stored document, a grid with a recordset, and the data control.
    if (id == 0 || !righeGriglia || !m_adodc1)
        return;
    const int r = m_fg1->Row();
    // The current row's number, or 0 when there is none, in which case the text row goes first.
    const int n = rigaDati(r) ? int(valore(r, "Nr")) : 0;

    // Everything on the grid's own connection, in one transaction.
    QN7Form dati;
    dati.impostaParametri(righeGriglia->connessione());
    Transazione t(dati.parametri());
    const TabelleDocumento tab = tabelle(m_ospite.famiglia());
    // The rows and notes change below: an edit of the document started before, on any workstation,
    // finds it changed at its save (the head's version) and stores nothing over it. The head first,
    // as every save of the document takes it, so that the two never wait on each other. When nothing
    // was saved since this window read the document, the rows it shows afterwards are those of the
    // next version, and its own next edit starts from them.
    std::optional<qlonglong> versione;
    // The version is advanced only when the head table has a Versione column.
    if (Dialetto::haColonna(Connessioni::apri(dati.parametri()), tab.testa, QStringLiteral("Versione"))) {
        const QString avanza =
            QStringLiteral("UPDATE %1 SET Versione = Versione + 1 WHERE IDDoc = :ID").arg(tab.testa);
        const std::optional<qlonglong> mostrata = m_ospite.versioneMostrata();
        // The database gives the head a version never handed out before (VersioniRecord): the one
        // it holds now, read back inside this transaction, is what the window shows from now on.
        if (mostrata && dati.EseguiQuery(avanza + QStringLiteral(" AND Versione = :v"),
                                         {{QStringLiteral("ID"), id}, {QStringLiteral("v"), *mostrata}}) == 1)
            versione = VersioniRecord::leggi(Connessioni::apri(dati.parametri()), tab.testa,
                                             QStringLiteral("IDDoc"), id);
        else
            dati.EseguiQuery(avanza, {{QStringLiteral("ID"), id}});
    }
    // What the keys changed in the rows meanwhile is stored with them.
    m_adodc1->UpdateBatch();
    // Texts move only when the host keeps long texts and the family has a notes table.
    const bool note = m_ospite.noteRighe() && tab.note;
    const QSet<int> collegate = CalcoloRighe::righeCollegate(dati, id, m_ospite.famiglia());
    QVector<RigaNumerata> memorizzate;
    int posizione = 0;
    {
        RecordsetPtr rs = dati.GetRecordset(
            QStringLiteral("SELECT IDRiga FROM %1 WHERE IDDoc = :ID ORDER BY IDRiga").arg(tab.righe),
            {{QStringLiteral("ID"), id}});
        // Stored rows 1, 2, 3, 5 with n = 3 give posizione 3: the new row goes fourth, after row
        // 3.
        for (; !rs->Eof(); rs->MoveNext()) {
            const int numero = rs->Field(0).toInt();
            memorizzate.append({numero, collegate.contains(numero)});
            if (numero <= n)
                posizione = memorizzate.size();
        }
        rs->Close();
    }
    // The new row is a placeholder: number 0, not fixed.
    memorizzate.insert(posizione, RigaNumerata{0, false});
    const QVector<int> nuovi = CalcoloRighe::numeraRighe(memorizzate, collegate);
    const int numeroNuova = nuovi[posizione];

    // The stored rows after it move up, each with its long text; through negative numbers, so
    // that no two rows ever share a key on the way.
    QVector<QPair<int, int>> spostamenti;
    // Every stored row except the new one whose number changes is moved.
    for (int i = 0; i < memorizzate.size(); ++i)
        if (i != posizione && memorizzate[i].numero != nuovi[i])
            spostamenti.append({memorizzate[i].numero, nuovi[i]});
    const auto esegui = [&](const QString& sql, int riga, int nuova) {
        dati.EseguiQuery(
            sql,
            {{QStringLiteral("ID"), id}, {QStringLiteral("riga"), riga}, {QStringLiteral("nuova"), nuova}});
    };
    const QString righeSql =
        QStringLiteral("UPDATE %1 SET IDRiga = :nuova WHERE IDDoc = :ID AND IDRiga = :riga").arg(tab.righe);
    const QString noteSql = QStringLiteral(
        "UPDATE Note SET IDRiga = :nuova WHERE IDDoc = :ID AND IDRiga = :riga AND TipoTab = 1");
    // Two passes: with 4→5 and 5→6, the rows first become -4 and -5, then 5 and 6. A direct 4→5
    // would meet the row still numbered 5.
    for (const auto& [da, a] : spostamenti) {
        esegui(righeSql, da, -da);
        if (note)
            esegui(noteSql, da, -da);
    }
    for (const auto& [da, a] : spostamenti) {
        esegui(righeSql, -da, a);
        if (note)
            esegui(noteSql, -da, a);
    }
    // A text left under the new row's number belonged to no row.
    if (note)
        dati.EseguiQuery(
            QStringLiteral("DELETE FROM Note WHERE IDDoc = :ID AND IDRiga = :nuova AND TipoTab = 1"),
            {{QStringLiteral("ID"), id}, {QStringLiteral("nuova"), numeroNuova}});
    // The text row is stored with only its document key, its number and its kind.
    dati.EseguiQuery(
        QStringLiteral("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga) VALUES (:ID, :nuova, :tipo)").arg(tab.righe),
        {{QStringLiteral("ID"), id},
         {QStringLiteral("nuova"), numeroNuova},
         {QStringLiteral("tipo"), int(Nota)}});
    t.conferma();

    // The new version is passed on only when the increment matched the version shown.
    if (versione)
        m_ospite.versioneScritta(*versione);
    // Reloaded from the database, then the cursor is set on the new row, found by its number.
    CaricaRighe();
    const int nr = col("Nr");
    for (int i = 1; i < righe(); ++i)
        if (int(m_fg1->ValueMatrix(i, nr)) == numeroNuova) {
            m_fg1->setRow(i);
            break;
        }
}

QString RigheDocumento::titoloImportate() const {
    // The rules' title, or else the host's message title.
    const QString t = m_ospite.regoleRighe().titoloImportate;
    return t.isEmpty() ? m_ospite.titoloMessaggi() : t;
}

ErroreTrappola::Mittente RigheDocumento::mittente() const {
    return {m_ospite.titoloMessaggi(), m_ospite.nomeFinestra()};
}
