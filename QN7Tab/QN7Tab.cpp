/*
 * Loads and manages the grids of table windows: the grid and its data control are found by name,
 * without regard to case, among the window's children; the query, column list and bound values are
 * read from the window's properties the same way; then the grid is bound and refreshed and its
 * header is laid out from the column list. LoadTable, LoadFormTable and LoadFormTable2 differ only
 * in the child and property names they read. A missing child or a required property that is absent
 * raises error 438. Both name lookups are cached in function-local hashes that are emptied when
 * they reach 1024 entries.
 */
#include "QN7Tab.h"

#include "ConnettoreDati.h"
#include "DatiGriglia.h"
#include "Errori.h"
#include "FlexGrid.h"

#include <QHash>
#include <QMetaProperty>
#include <QPointer>
#include <QWidget>

namespace {

[[noreturn]] void membroMancante() {
    throw ErroreApplicazione(438, QStringLiteral("Object doesn't support this property or method"));
}

// The first descendant of o, parents before their children (as findChildren lists them), named
// `nome` without regard to case and of type T.
template <class T> T* primoFiglio(const QObject* o, const char* nome) {
    for (QObject* c : o->children()) {
        // A child with the right name but of another type does not end the search: its own subtree
        // is still searched before the next sibling.
        if (c->objectName().compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            if (T* t = qobject_cast<T*>(c))
                return t;
        if (T* t = primoFiglio<T>(c, nome))
            return t;
    }
    return nullptr;
}

// Only proper ancestors count, so an object is never its own descendant.
bool discendente(const QObject* o, const QObject* antenato) {
    for (const QObject* p = o->parent(); p; p = p->parent())
        if (p == antenato)
            return true;
    return false;
}

// A child of the window by name, without regard to case. The one found last for the window and
// name is taken again while it is still there under that name (every read of a grid asks).
template <class T> T* figlio(QWidget* finestra, const char* nome) {
    if (!finestra)
        membroMancante();
    // QPointer turns a deleted child into null, so a stale entry simply falls through to a new
    // search.
    static QHash<QPair<const QObject*, QByteArray>, QPointer<QObject>> trovati;
    const QPair<const QObject*, QByteArray> chiave(finestra, QByteArray(nome));
    const QPointer<QObject> ultimo = trovati.value(chiave);
    // A child renamed or moved under another window since the last search is not reused.
    if (ultimo && ultimo->objectName().compare(QLatin1String(nome), Qt::CaseInsensitive) == 0 &&
        discendente(ultimo, finestra))
        if (T* f = qobject_cast<T*>(ultimo.data()))
            return f;
    if (T* f = primoFiglio<T>(finestra, nome)) {
        // Emptying the whole cache bounds its size; the lookups that follow just search again.
        if (trovati.size() >= 1024)
            trovati.clear();
        trovati.insert(chiave, f);
        return f;
    }
    membroMancante();
}

// A property of the window by name, without regard to case; invalid when it has none.
QVariant proprieta(const QObject* o, const char* nome) {
    // A class's own properties are fixed: the place of the name among them is looked up once
    // (every load of a grid asks for several).
    const QMetaObject* m = o->metaObject();
    // A miss is cached as -1 too, so a class is scanned once per name, while dynamic properties
    // are still checked on every call.
    static QHash<QPair<const QMetaObject*, QByteArray>, int> posti;
    const QPair<const QMetaObject*, QByteArray> chiave(m, QByteArray(nome));
    auto posto = posti.constFind(chiave);
    if (posto == posti.constEnd()) {
        int trovato = -1;
        // The lowest index wins when two static properties differ only in case.
        for (int i = 0; i < m->propertyCount() && trovato < 0; ++i)
            if (qstricmp(m->property(i).name(), nome) == 0)
                trovato = i;
        if (posti.size() >= 1024)
            posti.clear();
        posto = posti.insert(chiave, trovato);
    }
    if (*posto >= 0)
        return m->property(*posto).read(o);
    for (const QByteArray& d : o->dynamicPropertyNames())
        if (qstricmp(d.constData(), nome) == 0)
            return o->property(d.constData());
    return {};
}

// An absent property or a missing object throws 438; any property that exists is turned into text
// with toString.
QString testoRichiesto(const QObject* o, const char* nome) {
    if (!o)
        membroMancante();
    const QVariant v = proprieta(o, nome);
    if (!v.isValid())
        membroMancante();
    return v.toString();
}

} // namespace

// Grid data always connects as SQLServer, whatever type the company's parameters hold.
ParametriConnessione QN7Tab::parametriGriglie() const {
    ParametriConnessione p = parametri();
    p.tipo = SQLServer;
    return p;
}

// Example: "ID,Nome" on a two-column grid makes both the keys and the header text "ID" and "Nome",
// centred and bold. Extra entries are ignored; too few throw error 9 after the earlier columns
// have been set. An empty list leaves the header as it is.
void QN7Tab::applicaColonne(FlexGrid* griglia, const QString& colonne) {
    if (colonne.isEmpty())
        return;
    const QStringList voci = colonne.split(QLatin1Char(','));
    {
        // The scope ends before AutoSize runs, and also when error 9 leaves the loop.
        const FlexGrid::RinvioIntestazioni rinvio(griglia);
        for (int i = 0; i < griglia->Cols(); ++i) {
            if (i >= voci.size())
                throw ErroreApplicazione(9, QStringLiteral("Subscript out of range"));
            griglia->setColKey(i, voci[i]);
            griglia->setTextMatrix(0, i, voci[i]);
            griglia->setCellAlignment(0, i, FlexGrid::flexAlignCenterCenter);
            griglia->setCellFontBold(0, i, true);
        }
    }
    if (griglia->Cols() > 0)
        griglia->AutoSize(0, griglia->Cols() - 1);
}

// With soloFormat set, the grid is not bound or refreshed; only its header is laid out again.
void QN7Tab::caricaGriglia(FlexGrid* griglia, DatiGriglia* dati, const QString& sql, const Parametri& p,
                           const QString& colonne, bool soloFormat) {
    if (!griglia || !dati)
        membroMancante();
    if (!soloFormat) {
        dati->setGriglia(griglia);
        dati->impostaConnessione(parametriGriglie());
        dati->setRecordSource(sql, p);
        dati->Refresh();
    }
    applicaColonne(griglia, colonne);
}

void QN7Tab::LoadTable(QWidget* NomeForm) {
    FlexGrid* fg1 = figlio<FlexGrid>(NomeForm, "Fg1");
    DatiGriglia* adodc1 = figlio<DatiGriglia>(NomeForm, "adodc1");
    const QString sql = testoRichiesto(NomeForm, "TABSQL");
    const QString colonne = testoRichiesto(NomeForm, "TABColsName");
    // TABParametri is optional: without it the query runs with no bound values.
    const Parametri p = proprieta(NomeForm, "TABParametri").toMap();
    fg1->setVisible(true);
    caricaGriglia(fg1, adodc1, sql, p, colonne, false);
}

void QN7Tab::caricaFormTable(QWidget* finestra, bool soloFormat, const char* griglia, const char* dati,
                             const char* sql, const char* colonne, const char* parametri) {
    FlexGrid* fg = figlio<FlexGrid>(finestra, griglia);
    const QString keys = testoRichiesto(finestra, colonne);
    // Formatting alone never looks up the data control, but it still requires the column property.
    if (soloFormat) {
        applicaColonne(fg, keys);
        return;
    }
    DatiGriglia* adodc = figlio<DatiGriglia>(finestra, dati);
    caricaGriglia(fg, adodc, testoRichiesto(finestra, sql), proprieta(finestra, parametri).toMap(), keys,
                  false);
}

void QN7Tab::LoadFormTable(QWidget* NomeForm, bool SoloFormat) {
    caricaFormTable(NomeForm, SoloFormat, "Fg1", "adodc1", "TABFormSQL", "TABColsFormName",
                    "TABFormParametri");
}

void QN7Tab::LoadFormTable2(QWidget* NomeForm, bool SoloFormat) {
    caricaFormTable(NomeForm, SoloFormat, "Fg2", "adodc2", "TABFormSQL2", "TABColsFormName2",
                    "TABFormParametri2");
}

void QN7Tab::MoveGrid(QWidget* NomeForm, const QString& direzione) {
    FlexGrid* fg1 = figlio<FlexGrid>(NomeForm, "Fg1");
    // Row 0 is the header, so "successivo" stops at row 1 and "precedente" stops at the last row;
    // any other word moves nothing.
    if (direzione == QLatin1String("successivo")) {
        if (fg1->Row() > 1)
            fg1->setRow(fg1->Row() - 1);
    } else if (direzione == QLatin1String("precedente")) {
        if (fg1->Row() < fg1->Rows() - 1)
            fg1->setRow(fg1->Row() + 1);
    }
}

void QN7Tab::VistaAlternata(QWidget* FormID) {
    FlexGrid* fg1 = figlio<FlexGrid>(FormID, "Fg1");
    // Any colour other than the system highlight switches to it, so the first call on a grid may
    // not turn it green.
    fg1->setBackColorAlternate(fg1->BackColorAlternate() == FlexGrid::ColoreSistemaEvidenziazione
                                   ? FlexGrid::ColoreVerde
                                   : FlexGrid::ColoreSistemaEvidenziazione);
}

namespace {
// A locked grid cannot be edited and selects whole rows; an unlocked one edits by keyboard and
// mouse and selects freely.
void blocca(FlexGrid* g, bool bloccata) {
    g->setEditable(bloccata ? FlexGrid::flexEDNone : FlexGrid::flexEDKbdMouse);
    g->setSelectionMode(bloccata ? FlexGrid::flexSelectionByRow : FlexGrid::flexSelectionFree);
}
} // namespace

void QN7Tab::BloccoRighe(QWidget* NomeForm) {
    blocca(figlio<FlexGrid>(NomeForm, "Fg1"), true);
}
void QN7Tab::UnlockRighe(QWidget* NomeForm) {
    blocca(figlio<FlexGrid>(NomeForm, "Fg1"), false);
}
void QN7Tab::BloccoRighe2(QWidget* NomeForm) {
    blocca(figlio<FlexGrid>(NomeForm, "Fg2"), true);
}
void QN7Tab::UnlockRighe2(QWidget* NomeForm) {
    blocca(figlio<FlexGrid>(NomeForm, "Fg2"), false);
}

QString QN7Tab::LoadGRIDList(const QString& MySQL, const QString& CampoDB1, const QString& CampoDB2,
                             const Parametri& p) {
    ConnettoreDati c;
    c.impostaParametri(parametri());
    c.SQLString(MySQL);
    c.ApriConn();
    RecordsetPtr rs = c.ApriRS(p);
    QString lista;
    // Example: rows (1,"Rossi") and (2,"Bianchi") give "#1;Rossi|#2;Bianchi|", and no rows gives
    // "". Values are not escaped, so a '#', ';' or '|' inside them stays as it is.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        lista += QLatin1Char('#') + FlexGrid::testoValore(rs->Field(CampoDB1)) + QLatin1Char(';') +
                 FlexGrid::testoValore(rs->Field(CampoDB2)) + QLatin1Char('|');
    rs->Close();
    return lista;
}

// Uses the company's own connection type, not the grids' SQLServer one, and returns the recordset
// without closing it, unlike LoadGRIDList.
RecordsetPtr QN7Tab::RSxRighe(QWidget* /*FormDaAprire*/, const QString& MiaSQL, const Parametri& p) {
    ConnettoreDati c;
    c.impostaParametri(parametri());
    c.SQLString(MiaSQL);
    c.ApriConn();
    return c.ApriRS(p);
}
