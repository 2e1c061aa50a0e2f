/*
 * Builds a window of five tabbed code-table grids, each kept in m_tabelle with its data control,
 * quick-menu band, query, column keys and code length, and drives them through one edit cycle.
 * Tables 0 and 1 load through QN7Tab's grid 1 and grid 2 loaders, reading the window's TAB
 * properties; tables 2 to 4 are bound by their own data control on a copy of the form's connection
 * parameters. Modifica unlocks all five, Salva writes every pending batch in one Transazione and
 * reloads, Annulla cancels the batches and reloads. Quick-menu row changes and the code-length
 * limit on edits work per table by its index.
 */
#include "SpecificheArticolo.h"

#include "ActiveBar.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Messaggi.h"
#include "Modulo.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "RigheGriglia.h"
#include "Transazione.h"

#include <QTabWidget>
#include <QVBoxLayout>

SpecificheArticolo::SpecificheArticolo(QN7Form& form, QWidget* parent)
    : FinestraRecordSingolo(form, QStringLiteral("SpecificheArticolo"), parent) {
    setWindowTitle(QStringLiteral("Specifiche Articolo"));
    resize(560, 460);
    ActiveBar21->aggiungiStrumento(9, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help"));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layoutFinestra->addWidget(SSTab1, 1);

    // The last argument caps the code column: 4 characters for these four tables, 5 for variants.
    aggiungiTabella(1, QStringLiteral("Famiglie"), "ActiveBar22",
                    QStringLiteral("SELECT CodFamiglia,Descrizione FROM MAG_Famiglie ORDER BY CodFamiglia"),
                    QStringLiteral("CodFamiglia,Descrizione"), 4);
    aggiungiTabella(2, QStringLiteral("Classi articolo"), "ActiveBar24",
                    QStringLiteral("SELECT CodClasse,Descrizione FROM MAG_ClasseArticoli ORDER BY CodClasse"),
                    QStringLiteral("CodClasse,Descrizione"), 4);
    aggiungiTabella(3, QStringLiteral("Nature articolo"), "ActiveBar25",
                    QStringLiteral("SELECT CodNatura,Descrizione FROM MAG_NaturaArticoli ORDER BY CodNatura"),
                    QStringLiteral("CodNatura,Descrizione"), 4);
    aggiungiTabella(4, QStringLiteral("Categorie merceologiche"), "ActiveBar26",
                    QStringLiteral("SELECT CodCatMerc,Descrizione FROM Mag_CategorieMerceologiche ORDER BY "
                                   "CodCatMerc"),
                    QStringLiteral("CodCatMerc,Descrizione"), 4);
    aggiungiTabella(5, QStringLiteral("Varianti"), "ActiveBar27",
                    QStringLiteral("SELECT CodVariante,Descrizione FROM MAG_Varianti ORDER BY CodVariante"),
                    QStringLiteral("CodVariante,Descrizione"), 5);
    // Public aliases of the m_tabelle entries, in the order the tables were added.
    Fg1 = m_tabelle[0].griglia;
    Fg2 = m_tabelle[1].griglia;
    Fg3 = m_tabelle[2].griglia;
    Fg4 = m_tabelle[3].griglia;
    Fg5 = m_tabelle[4].griglia;
    Adodc1 = m_tabelle[0].dati;
    Adodc2 = m_tabelle[1].dati;
    Adodc3 = m_tabelle[2].dati;
    Adodc4 = m_tabelle[3].dati;
    Adodc5 = m_tabelle[4].dati;

    // Form_Load.
    ErroreTrappola::esegui(nome(), QStringLiteral("Form_Load"), [this] {
        QN7Form::AbilitaControlli(this, false);
        CaricaGriglie();
    });
}

void SpecificheArticolo::aggiungiTabella(int numero, const QString& scheda, const char* barra,
                                         const QString& sql, const QString& colonne, int lunghezzaCodice) {
    auto* pagina = new QWidget(SSTab1);
    auto* l = new QVBoxLayout(pagina);
    auto* g = new FlexGrid(pagina);
    g->setObjectName(QStringLiteral("Fg%1").arg(numero));
    g->setToolTip(QStringLiteral("Tasto Destro per Menù Rapido"));
    l->addWidget(g);
    SSTab1->addTab(pagina, scheda);
    auto* d = new DatiGriglia(this, DatiGriglia::Tipo::Modifica);
    d->setObjectName(QStringLiteral("Adodc%1").arg(numero));
    d->setGriglia(g);

    auto* b = RigheGriglia::creaMenuRapido(this, g, QString::fromLatin1(barra));

    // The lambdas capture the index, not a reference, and look the entry up on each call, since
    // appending to m_tabelle may move its entries.
    const int i = int(m_tabelle.size());
    m_tabelle.append({g, d, b, sql, colonne, lunghezzaCodice});
    connect(b, &ActiveBar::ToolClick, this, [this, i](Strumento* t) { quickMenu(i, t); });
    // The editor takes at most the code's length in the code column, 20 characters elsewhere.
    connect(
        g, &FlexGrid::BeforeEdit, this,
        [this, i](int, int Col, bool&) {
            const Tabella& t = m_tabelle[i];
            // E.g. in Varianti the code column takes 5 characters and any other column 20.
            t.griglia->setEditMaxLength(Col == 0 ? t.lunghezzaCodice : 20);
        },
        Qt::DirectConnection);
    // Each grid starts read-only with whole-row selection until Modifica.
    g->setEditable(FlexGrid::flexEDNone);
    g->setSelectionMode(FlexGrid::flexSelectionByRow);
}

void SpecificheArticolo::formatta(int i) {
    const Tabella& t = m_tabelle[i];
    QN7Tab::applicaColonne(t.griglia, t.colonne);
}

void SpecificheArticolo::CaricaGriglie() {
    for (int id : {0, 2, 7, 8})
        ActiveBar21->Tools(id).setEnabled(false);
    for (int i = 0; i < m_tabelle.size(); ++i) {
        Tabella& t = m_tabelle[i];
        // The first two tables get their column keys through TABColsFormName and TABColsFormName2,
        // so formatta runs only for the others here.
        if (i == 0) {
            setProperty("TABFormSQL", t.sql);
            setProperty("TABColsFormName", t.colonne);
            objTab().LoadFormTable(this, false);
        } else if (i == 1) {
            setProperty("TABFormSQL2", t.sql);
            setProperty("TABColsFormName2", t.colonne);
            objTab().LoadFormTable2(this, false);
        } else {
            // The window's own data controls, on the connection fields of QN7Form read now.
            ParametriConnessione p = form().parametri();
            p.tipo = SQLServer;
            t.dati->impostaConnessione(p);
            t.dati->setRecordSource(t.sql);
            t.dati->Refresh();
            formatta(i);
        }
    }
}

void SpecificheArticolo::blocca(bool bloccate) {
    for (const Tabella& t : std::as_const(m_tabelle)) {
        RigheGriglia::blocca(t.griglia, bloccate);
    }
}

void SpecificheArticolo::quickMenu(int i, Strumento* Tool) {
    ErroreTrappola::esegui(nome(), m_tabelle[i].barra->objectName() + QStringLiteral("_ToolClick"), [&] {
        FlexGrid* g = m_tabelle[i].griglia;
        // Rows change only while the grid is editable and bound.
        if (g->Editable() == FlexGrid::flexEDNone || !g->recordset())
            return;
        if (Tool->Name() == QLatin1String("Aggiungi")) {
            // The new row is appended empty, with no code filled in.
            g->AddItem();
            g->setRow(g->Rows() - 1);
        } else if (Tool->Name() == QLatin1String("Elimina")) {
            // The header row 0 is never removed.
            if (g->Rows() >= 2 && g->Row() >= 1)
                g->RemoveItem(g->Row());
        }
        formatta(i);
    });
}

void SpecificheArticolo::NUOVO() {
    ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [this] { Modifica(); });
}

void SpecificheArticolo::Modifica() {
    QN7Form::ButtonModifica(this);
    QN7Form::AbilitaControlli(this, true);
    blocca(false);
    for (const Tabella& t : std::as_const(m_tabelle))
        t.griglia->setEnabled(true);
}

void SpecificheArticolo::Salva() {
    // The five tables in one transaction: a row the database refuses stores nothing, and the
    // window stays in edit mode with what was typed, pending.
    try {
        // The transaction uses the grids' connection parameters, so all five batches commit or
        // none does.
        Transazione tr(objTab().parametriGriglie());
        for (const Tabella& t : std::as_const(m_tabelle))
            t.dati->UpdateBatch();
        tr.conferma();
    } catch (const std::exception& e) {
        // The server gone: the save tells it, once.
        if (Connessioni::Salvataggio::trattieni(e))
            return;
        Messaggi::mostra({Messaggi::Tipo::Box, nome(),
                          ErroreTrappola::testo(e, QStringLiteral("ActiveBar21_ToolClick"),
                                                QStringLiteral("Specifichearticolo")) +
                              QStringLiteral(".\r\n\r\nAccertarsi che nelle righe non sia stato inserito un "
                                             "valore doppio o già esistente."),
                          ErroreTrappola::intestazione()});
        return;
    }
    // Reached only after a successful commit, so a failure leaves edit mode untouched.
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    blocca(true);
    // The grids are reloaded so they show what the database now holds.
    rileggiDopoConferma([this] { CaricaGriglie(); }, QStringLiteral("Tabelle salvate"), Rilettura::Finestra);
    for (const Tabella& t : std::as_const(m_tabelle))
        t.griglia->setEnabled(false);
}

void SpecificheArticolo::Annulla() {
    // Any answer but OK keeps edit mode and the pending rows.
    if (form().MSGYesNO(QStringLiteral("Si desidera annullare l'operazione?"), nome()) != Messaggi::OK)
        return;
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    blocca(true);
    // Pending rows are cancelled before the reload so none survives it.
    scartaModificheRighe();
    rileggiDopoAbbandono([this] { CaricaGriglie(); });
    for (const Tabella& t : std::as_const(m_tabelle))
        t.griglia->setEnabled(false);
}

void SpecificheArticolo::scartaModificheRighe() {
    for (const Tabella& t : std::as_const(m_tabelle))
        if (t.griglia->recordset())
            t.dati->CancelBatch();
}

void SpecificheArticolo::statoIniziale() {
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    blocca(true);
    // Unlike Salva and Annulla, the grids stay enabled, though locked read-only.
    for (const Tabella& t : std::as_const(m_tabelle))
        t.griglia->setEnabled(true);
}
