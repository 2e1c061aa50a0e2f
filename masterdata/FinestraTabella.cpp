/*
 * Base of the table windows. It builds the common layout, which is a form layout for the fields,
 * then a stretch, then a status bar, and adds optional help tools. Its box and check-box factories
 * register bindings (Legame) from a column to a reader and an optional writer. LOADxLettura runs
 * every reader against the loaded recordset, and SalvaDati runs every writer against the save
 * recordset, so a field is written back only when it has a writer. chiaveRiservata sets the
 * queries for numbered keys, and nessunRiferimento with rifiuta guard deletes.
 */
#include "FinestraTabella.h"

#include "Caselle.h"
#include "DatiGriglia.h"
#include "ErroreTrappola.h"
#include "FlexGrid.h"
#include "Messaggi.h"
#include "Modulo.h"
#include "QN7Form.h"
#include "RigheGriglia.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

FinestraTabella::FinestraTabella(QN7Form& form, const QString& nomeFinestra, const QString& caption,
                                 const QString& titoloMessaggi, Guida guida, QWidget* parent)
    : FinestraRecord(form, nomeFinestra, parent) {
    setWindowTitle(caption);
    TitoloMessaggi = titoloMessaggi;
    // With Guida::Si the bar gets tool 19 and a "Help" tool, which ActiveBar21_ToolClick handles.
    if (guida == Guida::Si) {
        ActiveBar21->aggiungiStrumento(19, QStringLiteral("Tool19"), QString(), QString());
        ActiveBar21->aggiungiStrumento(9, QStringLiteral("Help"), QStringLiteral("Help"),
                                       QStringLiteral("Help"));
    }
    moduloCampi = new QFormLayout;
    layoutFinestra->addLayout(moduloCampi);
    // Fields added later go into moduloCampi above the stretch, which keeps the status bar at the
    // bottom.
    layoutFinestra->addStretch();
    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    layoutFinestra->addWidget(ActiveBar23);
}

void FinestraTabella::chiaveRiservata(const QString& tabella, const QString& chiave,
                                      const QString& colonnaNome, const QString& lista) {
    // Names come from the window's constructor, never from input.
    CampoChiave = chiave;
    QueryLista = lista;
    QuerySalva = QStringLiteral("SELECT * FROM %1 WHERE %2 = :ID").arg(tabella, chiave);
    QueryElimina = QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(tabella, chiave);
    QueryChiavi = QStringLiteral("SELECT %1 FROM %2").arg(chiave, tabella);
    // This deletes ID's row only while colonnaNome is NULL, so a row whose name column has been
    // written is left untouched.
    QueryRigaRiservata =
        QStringLiteral("DELETE FROM %1 WHERE %2 = :ID AND %3 IS NULL").arg(tabella, chiave, colonnaNome);
}

QLineEdit* FinestraTabella::casella(const QString& nome, const QString& etichetta, const QString& colonna,
                                    int massimo, Ruolo ruolo, QFormLayout* modulo) {
    auto* c = new QLineEdit(this);
    c->setObjectName(nome);
    // A limit of 0 or less leaves the box without a length limit.
    if (massimo > 0)
        Caselle::limitaTesto(c, massimo);
    c->setEnabled(false);
    (modulo ? modulo : moduloCampi)->addRow(etichetta, c);
    // Only Dato boxes are marked as input fields; code and number boxes are not.
    if (ruolo == Ruolo::Dato)
        segnaCampoInput(c);
    // With an empty column the box is placed but bound to nothing, so it is neither loaded nor
    // saved.
    if (colonna.isEmpty())
        return c;
    switch (ruolo) {
    case Ruolo::Dato:
        lega(
            colonna, [c](const QVariant& v) { c->setText(v.toString()); },
            [c] { return QVariant(c->text()); });
        break;
    // Codice and Numero boxes get a reader only. Their value reaches the record only through the
    // key set by SalvaDati's AddNew branch.
    case Ruolo::Codice:
        // A later Codice box replaces this one as the key box.
        casellaChiave = c;
        lega(colonna, [c](const QVariant& v) { c->setText(v.toString()); }, {});
        break;
    case Ruolo::Numero:
        m_casellaNumero = c;
        lega(colonna, [c](const QVariant& v) { c->setText(v.toString()); }, {});
        break;
    }
    return c;
}

QCheckBox* FinestraTabella::spunta(const QString& nome, const QString& caption, const QString& colonna,
                                   QFormLayout* modulo) {
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(nome);
    c->setEnabled(false);
    segnaCampoInput(c);
    (modulo ? modulo : moduloCampi)->addRow(QString(), c);
    m_spunte << c;
    lega(
        colonna, [c](const QVariant& v) { c->setChecked(!v.isNull() && v.toInt() != 0); },
        [c] { return QVariant(c->isChecked() ? 1 : 0); });
    return c;
}

void FinestraTabella::lega(const QString& colonna, std::function<void(const QVariant&)> leggi,
                           std::function<QVariant()> scrivi) {
    m_legami.append({colonna, std::move(leggi), std::move(scrivi)});
}

void FinestraTabella::LOADxLettura(RecordsetPtr RS) {
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [&] {
        QN7Form::AbilitaControlli(this, false);
        // Bindings without a reader are skipped. The recordset is closed once every column has
        // been read.
        for (const Legame& l : std::as_const(m_legami))
            if (l.leggi)
                l.leggi(RS->Field(l.colonna));
        RS->Close();
    });
}

void FinestraTabella::SalvaDati(RecordsetPtr rs1, RecordsetPtr) {
    // Eof means QuerySalva found no row for ID.
    if (rs1->Eof()) {
        // A new code; or a reserved number whose row is gone (removed by the housekeeping of an
        // error shown meanwhile): the record is written under it all the same.
        rs1->AddNew();
        // The key is the key box's text when there is one, otherwise ID as a number: an ID of "42"
        // is written as 42.
        rs1->setField(CampoChiave,
                      casellaChiave ? QVariant(casellaChiave->text()) : QVariant(ID.toLongLong()));
    }
    for (const Legame& l : std::as_const(m_legami))
        if (l.scrivi) {
            const QVariant v = l.scrivi();
            // A writer returning an invalid QVariant leaves that column unchanged.
            if (v.isValid())
                rs1->setField(l.colonna, v);
        }
    rs1->Update();
    rs1->Close();
    // After the save ID follows the typed code, so the record is found under it from then on.
    if (casellaChiave)
        ID = casellaChiave->text();
}

void FinestraTabella::NUOVO() {
    FinestraRecord::NUOVO();
    for (QCheckBox* c : std::as_const(m_spunte))
        c->setChecked(false);
    // The number box shows ID as FinestraRecord::NUOVO left it.
    if (m_casellaNumero)
        m_casellaNumero->setText(ID.toString());
    if (casellaChiave)
        casellaChiave->setFocus();
}

QString FinestraTabella::seVuota(const QLineEdit* c, const QString& motivo) {
    // Each reason ends in "\r\n", so the reasons join into one line apiece.
    return c->text().isEmpty() ? motivo + QStringLiteral("\r\n") : QString();
}

void FinestraTabella::rifiuta(const QString& intestazione, const QString& testo) {
    Messaggi::mostra({Messaggi::Tipo::Box, TitoloMessaggi, testo, intestazione});
}

bool FinestraTabella::nessunRiferimento(const QStringList& colonne, const QString& intestazione,
                                        const QString& testo) {
    // Each entry is split at '.', so "T.C" probes table T on column C for ID. The first hit shows
    // the refusal once and returns false; true means no listed column holds ID.
    for (const QString& c : colonne) {
        // "Table.Column" from the window's own list, never from input.
        const QString sql = QStringLiteral("SELECT 1 AS Trovato FROM %1 WHERE %2 = :K LIMIT 1")
                                .arg(c.section(QLatin1Char('.'), 0, 0), c.section(QLatin1Char('.'), 1, 1));
        if (form().GetValore(sql, QStringLiteral("Trovato"), {{QStringLiteral("K"), ID}}).isValid()) {
            rifiuta(intestazione, testo);
            return false;
        }
    }
    return true;
}

void FinestraTabella::ActiveBar21_ToolClick(Strumento* Tool) {
    // "Help" opens the video guide under ErroreTrappola; every other tool goes to the base class.
    if (Tool->Name() == QLatin1String("Help"))
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"),
                               [] { Modulo::ApriGuidaVideo(); });
    else
        FinestraRecord::ActiveBar21_ToolClick(Tool);
}

FinestraTabella::GrigliaRighe FinestraTabella::aggiungiGrigliaRighe(const QString& titolo,
                                                                    const QString& tooltip) {
    GrigliaRighe g;
    g.frame = new QGroupBox(titolo, this);
    // The frame, grid and data get the names Frame1, Fg1 and Adodc1 whatever the title.
    g.frame->setObjectName(QStringLiteral("Frame1"));
    auto* layout = new QVBoxLayout(g.frame);
    g.griglia = new FlexGrid(g.frame);
    g.griglia->setObjectName(QStringLiteral("Fg1"));
    if (!tooltip.isEmpty())
        g.griglia->setToolTip(tooltip);
    layout->addWidget(g.griglia);
    moduloCampi->addRow(g.frame);
    g.dati = new DatiGriglia(this, DatiGriglia::Tipo::Modifica);
    g.dati->setObjectName(QStringLiteral("Adodc1"));
    g.dati->setGriglia(g.griglia);
    // The grid starts locked; the data source works in Modifica mode.
    RigheGriglia::blocca(g.griglia, true);
    return g;
}
