#include "EditorDocumento.h"

#include "ActiveBar.h"
#include "CasellaData.h"
#include "Caselle.h"
#include "CodeLookupField.h"
#include "DatiGriglia.h"
#include "DescrizioneSpec.h"
#include "DocumentiVendita.h"
#include "EliminazioneDocumento.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "Modulo.h"
#include "ParametriAzienda.h"
#include "Principale.h"
#include "QN7Form.h"
#include "QN7Tab.h"
#include "QuantitaEvase.h"
#include "RegistroFinestre.h"
#include "Report.h"
#include "RigheDocumento.h"
#include "RigheGriglia.h"
#include "RigheTemporanee.h"
#include "SalvataggioDocumento.h"
#include "TotaliDocumento.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using C = CampoDocumento;

namespace {

const QString FormatoImporto = QStringLiteral("€ 0#.00");
const QString FormatoPercentuale = QStringLiteral("% 0#.00");

// Column keys of the rows grid the editor reads (the rest is the rows controller's).
const QString ColTipo = QStringLiteral("Tipo");
const QString ColQta = QStringLiteral("Qta");
const QString ColCodIVA = QStringLiteral("CodIVA");
const QString ColCodConto = QStringLiteral("CodConto");
const QString ColImponibile = QStringLiteral("Imponibile");
const QString ColImposta = QStringLiteral("Imposta");
const QString ColTotale = QStringLiteral("Totale");
const QString ColIDDoc = QStringLiteral("IDDoc");
const QString ColLinkDocHead = QStringLiteral("LinkDocHead");

// Row kinds with an account: item, service, free goods; a text row (3) has none.
constexpr int RigaArticolo = 1, RigaServizio = 2, RigaNota = 3, RigaOmaggio = 4;

QVariant chiaveONull(const QString& t) {
    const qlonglong k = DocumentiVendita::chiave(t);
    return k == 0 ? QVariant() : QVariant(k);
}

Parametri chiaveParametro(const QString& nome, const QString& t) {
    return {{nome, DocumentiVendita::chiave(t)}};
}

double numeroTesto(const QString& t) {
    return FlexGrid::numero(t).value_or(0);
}

} // namespace

QString EditorDocumento::formatoImporto(double v) {
    return FlexGrid::formattaNumero(v, FormatoImporto);
}

QString EditorDocumento::formatoPercentuale(double v) {
    return FlexGrid::formattaNumero(v, FormatoPercentuale);
}

EditorDocumento::EditorDocumento(QN7Form& form, ProfiloDocumento profilo, QWidget* parent)
    : FinestraRecord(form, profilo.nomeFinestra, parent), m_profilo(std::move(profilo)) {
    setWindowTitle(m_profilo.caption);
    TitoloMessaggi = m_profilo.titoloMessaggi;
    CampoChiave = QStringLiteral("IDDoc");
    QueryLista = DocumentiVendita::queryElenco(famiglia());
    resize(1000, 700);
    costruisciBarra();
    costruisci();
    collega();
    QN7Form::ButtonDefault(this);
    ActiveBar21->Tools(6).setEnabled(true);
    strumentiDopoModifica(false);
    QN7Form::AbilitaControlli(this, false);
    ErroreTrappola::esegui(trappola(), QStringLiteral("Form_Load"), [this] { caricaElencoLayout(); });
    m_giaImportati.clear();
}

EditorDocumento::~EditorDocumento() {
    // The rows controller goes first: the grid's last signals must not reach a host half gone.
    delete m_righe;
}

// ---- construction ----

void EditorDocumento::costruisciBarra() {
    // The record tools 0 to 8 come with the base; the kind's own follow, as its profile lists them.
    auto importazioni = [this](bool secondaBanda) {
        for (const FonteImportazione& f : std::as_const(m_profilo.importazioni))
            if (f.secondaBanda == secondaBanda)
                ActiveBar21->aggiungiStrumento(f.strumento, f.nome, f.caption, f.tooltip);
    };
    using T = StrumentoDocumento::Tipo;
    for (const StrumentoDocumento& s : std::as_const(m_profilo.strumenti)) {
        switch (s.tipo) {
        case T::Separatore:
            ActiveBar21->addSeparator();
            break;
        case T::Importazioni:
            importazioni(false);
            break;
        case T::ImportazioniSecondaBanda:
            if (std::any_of(m_profilo.importazioni.cbegin(), m_profilo.importazioni.cend(),
                            [](const FonteImportazione& f) { return f.secondaBanda; })) {
                ActiveBar21->addSeparator();
                importazioni(true);
            }
            break;
        case T::Layout: {
            // The layout combo: the combo on the band follows its tool's state.
            Strumento* layout = ActiveBar21->creaStrumento(s.id, s.nome, s.caption, s.tooltip);
            fincati = new QComboBox(ActiveBar21);
            fincati->setObjectName(QStringLiteral("fincati"));
            fincati->setToolTip(s.tooltip);
            fincati->setMinimumContentsLength(16);
            QAction* sullaBarra = ActiveBar21->addWidget(fincati);
            fincati->setEnabled(layout->isEnabled());
            connect(layout, &QAction::enabledChanged, fincati, &QWidget::setEnabled);
            connect(layout, &QAction::visibleChanged, sullaBarra,
                    [layout, sullaBarra] { sullaBarra->setVisible(layout->isVisible()); });
            break;
        }
        case T::Strumento:
            if (ActiveBar21->esiste(s.id)) {
                // A record tool moves here, with the separator that stood before it.
                Strumento* t = &ActiveBar21->Tools(s.id);
                const QList<QAction*> azioni = ActiveBar21->actions();
                const qsizetype i = azioni.indexOf(t);
                if (i > 0 && azioni.at(i - 1)->isSeparator())
                    ActiveBar21->removeAction(azioni.at(i - 1));
                ActiveBar21->removeAction(t);
                ActiveBar21->addAction(t);
                // Named with its texts: the kind gives the tool its own caption and tip.
                if (!s.nome.isEmpty()) {
                    t->setCaption(s.caption);
                    t->setToolTipText(s.tooltip);
                }
            } else {
                ActiveBar21->aggiungiStrumento(s.id, s.nome, s.caption, s.tooltip);
            }
            break;
        }
    }
    if (!fincati) {
        fincati = new QComboBox(this);
        fincati->hide();
    }
}

QLabel* EditorDocumento::nuovaEtichetta(const QString& testo) {
    if (testo.isEmpty())
        return nullptr;
    // The captions are one control array: every label is a "Label1", told apart by its Index.
    auto* l = new QLabel(testo, this);
    l->setObjectName(QStringLiteral("Label1"));
    l->setProperty("Index", m_etichette++);
    return l;
}

QLabel* EditorDocumento::nuovaEtichetta(CampoDocumento c) {
    return nuovaEtichetta(m_profilo.controlli.value(c).etichetta);
}

void EditorDocumento::registraCampo(CampoDocumento c, QWidget* w) {
    w->setObjectName(m_profilo.nome(c));
    m_campi.insert(c, w);
}

QLineEdit* EditorDocumento::nuovaCasella(QFormLayout* modulo, CampoDocumento c, bool input, int massimo) {
    if (!m_profilo.ha(c))
        return nullptr;
    auto* t = new QLineEdit(this);
    registraCampo(c, t);
    // The references and the goods' appearance hold 40 characters, the comment 200, in every kind.
    if (massimo == 0)
        massimo = c == C::Commento ? 200 : (c == C::NostroRif || c == C::VostroRif || c == C::Aspetto) ? 40 : 0;
    if (massimo > 0)
        Caselle::limitaTesto(t, massimo);
    if (input) {
        segnaCampoInput(t);
    } else {
        t->setReadOnly(true);
    }
    t->setEnabled(false);
    modulo->addRow(nuovaEtichetta(c), t);
    return t;
}

CodeLookupField* EditorDocumento::nuovaRicerca(QFormLayout* modulo, CampoDocumento codice,
                                               CampoDocumento pulsante, CampoDocumento descrizione) {
    if (!m_profilo.ha(codice))
        return nullptr;
    auto* r = new CodeLookupField(m_profilo.nome(codice), m_profilo.nome(pulsante),
                                  m_profilo.nome(descrizione), this);
    m_ricerche.insert(codice, r);
    m_campi.insert(codice, r->codice());
    if (r->pulsante())
        m_campi.insert(pulsante, r->pulsante());
    if (r->descrizione())
        m_campi.insert(descrizione, r->descrizione());
    modulo->addRow(nuovaEtichetta(codice), r);
    return r;
}

CasellaCodici* EditorDocumento::nuovaCombo(QFormLayout* modulo, CampoDocumento c, CampoDocumento descrizione,
                                           const QList<CasellaCodici::Codice>& codici) {
    if (!m_profilo.ha(c))
        return nullptr;
    auto* riga = new QWidget(this);
    auto* l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    // A code can be typed as well as chosen; a typed text is read when the box is left.
    auto* combo = new CasellaCodici(codici, riga);
    registraCampo(c, combo);
    segnaCampoInput(combo);
    combo->setEnabled(false);
    l->addWidget(combo);
    if (m_profilo.ha(descrizione)) {
        auto* d = new QLineEdit(riga);
        registraCampo(descrizione, d);
        d->setReadOnly(true);
        d->setEnabled(false);
        l->addWidget(d, 1);
    }
    modulo->addRow(nuovaEtichetta(c), riga);
    return combo;
}

CasellaData* EditorDocumento::nuovaData(QFormLayout* modulo, CampoDocumento c) {
    if (!m_profilo.ha(c))
        return nullptr;
    auto* d = new CasellaData(this);
    registraCampo(c, d);
    segnaCampoInput(d);
    d->setEnabled(false);
    modulo->addRow(nuovaEtichetta(c), d);
    return d;
}

QCheckBox* EditorDocumento::nuovaSpunta(QFormLayout* modulo, CampoDocumento c) {
    if (!m_profilo.ha(c))
        return nullptr;
    auto* s = new QCheckBox(m_profilo.controlli.value(c).etichetta, this);
    registraCampo(c, s);
    segnaCampoInput(s);
    s->setEnabled(false);
    modulo->addRow(s);
    return s;
}

QFormLayout* EditorDocumento::nuovoGruppo(QFormLayout* modulo, CampoDocumento c) {
    if (!m_profilo.ha(c))
        return modulo;
    auto* g = new QGroupBox(m_profilo.controlli.value(c).etichetta, this);
    registraCampo(c, g);
    auto* f = new QFormLayout(g);
    modulo->addRow(g);
    return f;
}

void EditorDocumento::costruisci() {
    // Head, above the tabs, in three columns (party; date and number; terms and price list), so
    // that a 1366x768 screen leaves room for the rows.
    auto* testa = new QHBoxLayout;
    auto* parte = new QFormLayout;
    auto* numero = new QFormLayout;
    QFormLayout* data = numero;
    auto* condizioni = new QFormLayout;
    QFormLayout* spunte = condizioni;
    if (m_profilo.testaOrdine) {
        // Each label above its box: the party; date and number side by side over the terms; the
        // flags in a column of their own.
        data = new QFormLayout;
        spunte = new QFormLayout;
        for (QFormLayout* f : {parte, data, numero, condizioni})
            f->setRowWrapPolicy(QFormLayout::WrapAllRows);
        auto* mezzo = new QVBoxLayout;
        auto* affiancati = new QHBoxLayout;
        affiancati->addLayout(data, 1);
        affiancati->addLayout(numero, 1);
        mezzo->addLayout(affiancati);
        mezzo->addLayout(condizioni);
        mezzo->addStretch(1);
        testa->addLayout(parte, 5);
        testa->addLayout(mezzo, 4);
        testa->addLayout(spunte, 2);
    } else {
        testa->addLayout(parte, 5);
        testa->addLayout(numero, 2);
        testa->addLayout(condizioni, 4);
    }
    nuovaRicerca(parte, C::CodiceCliente, C::PulsanteCliente, C::NomeCliente);
    if (auto* r = ricerca(C::CodiceCliente)) {
        // The party key is set only by its look-up, loading and imports.
        r->impostaBackspace(false);
        if (m_profilo.codiceParteNascosto)
            r->codice()->hide();
        if (QLineEdit* nomeParte = r->descrizione()) {
            nomeParte->setEnabled(true); // reachable for F4, never typed into
            nomeParte->setToolTip(QStringLiteral("F4 per Inserimento Rapido"));
            nomeParte->installEventFilter(this);
        }
    }
    if (m_profilo.ha(C::IndirizzoCliente)) {
        auto* indirizzo = new QPlainTextEdit(this);
        registraCampo(C::IndirizzoCliente, indirizzo);
        indirizzo->setReadOnly(true);
        indirizzo->setMaximumHeight(48);
        parte->addRow(nuovaEtichetta(C::IndirizzoCliente), indirizzo);
    }
    if (CasellaData* d = nuovaData(data, C::Data))
        d->installEventFilter(this);
    nuovaCasella(numero, C::Numero, true, m_profilo.lunghezzaNumero);
    nuovaCasella(numero, C::Suffisso);
    nuovaCasella(numero, C::IdDocumento, false);
    if (CodeLookupField* pagamento =
            nuovaRicerca(condizioni, C::Pagamento, C::PulsantePagamento, C::DescrizionePagamento);
        pagamento && m_profilo.pagamentoNascosto) {
        // Kept as a stored value: neither shown nor ever opened.
        condizioni->setRowVisible(pagamento, false);
        if (QWidget* pulsante = pagamento->pulsante())
            segnaCampoInput(pulsante, false);
    }
    if (!m_profilo.listinoInParametri)
        nuovaRicerca(condizioni, C::Listino, C::PulsanteListino, C::DescrizioneListino);
    // The names of the party, the terms and the price list stay readable on a narrow window:
    // the long captions of the terms' column go above their boxes instead.
    if (!m_profilo.testaOrdine)
        condizioni->setRowWrapPolicy(QFormLayout::WrapLongRows);
    for (C c : {C::CodiceCliente, C::Pagamento, C::Listino})
        if (CodeLookupField* r = ricerca(c); r && r->descrizione())
            r->descrizione()->setMinimumWidth(
                fontMetrics().horizontalAdvance(QStringLiteral("Rimessa diretta 30")));
    if (QCheckBox* chiuso = nuovaSpunta(spunte, C::Chiuso); chiuso && !m_profilo.domandaChiusura.isEmpty())
        chiuso->installEventFilter(this);
    nuovaSpunta(spunte, C::InEvidenza);
    if (m_profilo.ha(C::IdNoteArticoli)) {
        auto* nascosta = new QLineEdit(this);
        registraCampo(C::IdNoteArticoli, nascosta);
        nascosta->hide();
    }
    layoutFinestra->addLayout(testa);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layoutFinestra->addWidget(SSTab1, 1);
    // Every page is built; the profile's tabs are shown in its order and under its titles.
    QHash<SchedaDocumento, QWidget*> pagine;
    auto scheda = [this, &pagine](SchedaDocumento s) {
        auto* w = new QWidget(SSTab1);
        pagine.insert(s, w);
        return new QFormLayout(w);
    };

    // "Dettaglio": rows grid and totals; the grid's caption shares its line with the guide.
    QFormLayout* dettaglio = scheda(SchedaDocumento::Dettaglio);
    Fg1 = new FlexGrid(this);
    Fg1->setObjectName(QStringLiteral("Fg1"));
    Fg1->verticalHeader()->setDefaultSectionSize(Fg1->fontMetrics().height() + 8);
    auto* sopraRighe = new QHBoxLayout;
    sopraRighe->addWidget(nuovaEtichetta(QStringLiteral("Righe documento")));
    sopraRighe->addStretch(1);
    dettaglio->addRow(sopraRighe);
    dettaglio->addRow(Fg1);
    Adodc1 = new DatiGriglia(this, DatiGriglia::Tipo::Modifica);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    Adodc1->setGriglia(Fg1);
    RigheGriglia::blocca(Fg1, true);
    // The rows toolbar is shown only as the grid's right-click menu; the controller fills it
    // and handles the grid's events.
    ActiveBar22 = new ActiveBar(this);
    ActiveBar22->setObjectName(QStringLiteral("ActiveBar22"));
    ActiveBar22->hide();
    m_righe = new RigheDocumento(*this, form(), Fg1, Adodc1, ActiveBar22, this);
    if (m_profilo.ha(C::GuidaGriglia)) {
        auto* guida =
            new QLabel(QStringLiteral("<a href=\"#\">") +
                           m_profilo.controlli.value(C::GuidaGriglia).etichetta + QStringLiteral("</a>"),
                       this);
        registraCampo(C::GuidaGriglia, guida);
        connect(guida, &QLabel::linkActivated, this, [this] {
            ErroreTrappola::esegui(trappola(), QStringLiteral("Label2_Click"),
                                   [] { Modulo::ApriHelpGriglia(); });
        });
        sopraRighe->addWidget(guida);
    }
    // The totals on one line under the rows.
    auto* totali = new QHBoxLayout;
    for (C c : {C::TotImponibile, C::TotImposta, C::TotDocumento, C::TotDaPagare}) {
        auto* totale = new QFormLayout;
        if (QLineEdit* t = nuovaCasella(totale, c, false)) {
            t->setAlignment(Qt::AlignRight);
            totali->addLayout(totale, 1);
        } else {
            delete totale;
        }
    }
    dettaglio->addRow(totali);

    // "Generale".
    QFormLayout* generale = scheda(SchedaDocumento::Generale);
    if (CodeLookupField* dep =
            nuovaRicerca(generale, C::Deposito, C::PulsanteDeposito, C::DescrizioneDeposito))
        dep->impostaBackspace(false);
    nuovaRicerca(generale, C::DepositoDest, C::PulsanteDepositoDest, C::DescrizioneDepositoDest);
    nuovaCasella(generale, C::NostroRif);
    nuovaCasella(generale, C::VostroRif);
    nuovaCasella(generale, C::Commento);
    nuovaData(generale, C::DataFineVal);
    if (m_profilo.ha(C::BancaDitta)) {
        auto* b = new QPushButton(m_profilo.controlli.value(C::BancaDitta).etichetta, this);
        registraCampo(C::BancaDitta, b);
        connect(b, &QPushButton::clicked, this, [this] {
            ErroreTrappola::esegui(trappola(), QStringLiteral("Command9_Click"),
                                   [this] { apriBancheDitta(); });
        });
        generale->addRow(b);
    }
    QFormLayout* parametri = nuovoGruppo(generale, C::GruppoParametri);
    if (m_profilo.listinoInParametri)
        nuovaRicerca(parametri, C::Listino, C::PulsanteListino, C::DescrizioneListino);
    nuovaSpunta(parametri, C::ScadenzeInFattura);
    nuovaSpunta(parametri, C::StampaNoteArticoli);

    // "Spese/Sconti".
    QFormLayout* spese = scheda(SchedaDocumento::Spese);
    for (C c : {C::SpeseBolli, C::SpeseIncasso, C::Acconto, C::SpeseSped})
        if (QLineEdit* t = nuovaCasella(spese, c))
            t->setAlignment(Qt::AlignRight);
    QFormLayout* sconto = nuovoGruppo(spese, C::GruppoSconto);
    for (C c : {C::PercSconto, C::ImportoSconto})
        if (QLineEdit* t = nuovaCasella(sconto, c))
            t->setAlignment(Qt::AlignRight);
    QFormLayout* agente = nuovoGruppo(spese, C::GruppoAgente);
    nuovaRicerca(agente, C::Agente, C::PulsanteAgente, C::CodiceAgente);
    nuovaCasella(agente, C::Perc1, true, 8);
    nuovaCasella(agente, C::Perc2, true, 8);

    // "Trasporto".
    QFormLayout* trasporto = scheda(SchedaDocumento::Trasporto);
    nuovaCasella(trasporto, C::Aspetto);
    nuovaCombo(trasporto, C::Porto, C::DescrizionePorto,
               {{QStringLiteral("01"), QStringLiteral("Franco")}, {QStringLiteral("02"), QStringLiteral("Assegnato")}});
    nuovaCombo(trasporto, C::Trasporto, C::DescrizioneTrasporto,
               {{QStringLiteral("01"), QStringLiteral("Mittente")},
                {QStringLiteral("02"), QStringLiteral("Destinatario")},
                {QStringLiteral("03"), QStringLiteral("Vettore")}});
    nuovaRicerca(trasporto, C::Causale, C::PulsanteCausale, C::DescrizioneCausale);
    nuovaCasella(trasporto, C::OraTrasporto);
    nuovaData(trasporto, C::DataTrasporto);
    for (C c : {C::Colli, C::PesoNetto, C::PesoLordo, C::Cubaggio})
        if (QLineEdit* t = nuovaCasella(trasporto, c))
            t->setAlignment(Qt::AlignRight);
    nuovaRicerca(trasporto, C::Vettore, C::PulsanteVettore, C::NomeVettore);
    nuovaData(trasporto, C::DataEvasione);

    // "Indirizzi".
    QFormLayout* indirizzi = scheda(SchedaDocumento::Indirizzi);
    nuovaRicerca(indirizzi, C::IndirizzoMerce, C::PulsanteIndirizzo, C::DescrizioneIndirizzo);
    QFormLayout* sped = nuovoGruppo(indirizzi, C::GruppoSpedizione);
    for (C c : {C::RagSocSped, C::IndirizzoSped, C::CapSped, C::CittaSped, C::ProvSped})
        nuovaCasella(sped, c);

    // "Spedizione": loader and the dispatch details.
    QFormLayout* spedizione = scheda(SchedaDocumento::Spedizione);
    nuovaRicerca(spedizione, C::Caricatore, C::PulsanteCaricatore, C::NomeCaricatore);
    for (C c : {C::NomeCompilatore, C::LuogoCompilaz, C::LuogoCarico, C::PropMerce, C::BancaliATerra})
        nuovaCasella(spedizione, c);

    QList<SchedaProfilo> schede = m_profilo.schede;
    if (schede.isEmpty())
        schede = {{SchedaDocumento::Dettaglio, QStringLiteral("Dettaglio")},
                  {SchedaDocumento::Generale, QStringLiteral("Generale")},
                  {SchedaDocumento::Spese, QStringLiteral("Spese/Sconti")},
                  {SchedaDocumento::Trasporto, QStringLiteral("Trasporto")},
                  {SchedaDocumento::Indirizzi, QStringLiteral("Indirizzi")}};
    for (const SchedaProfilo& s : std::as_const(schede))
        if (QWidget* w = pagine.take(s.scheda))
            SSTab1->addTab(w, s.titolo);
    // A page the kind does not show goes, and with it any role placed on it.
    for (QWidget* pagina : std::as_const(pagine)) {
        for (auto it = m_campi.begin(); it != m_campi.end();)
            it = pagina->isAncestorOf(it.value()) ? m_campi.erase(it) : std::next(it);
        for (auto it = m_ricerche.begin(); it != m_ricerche.end();)
            it = pagina->isAncestorOf(it.value()) ? m_ricerche.erase(it) : std::next(it);
        delete pagina;
    }

    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    for (const QString& pannello : m_profilo.pannelliStato) {
        auto* l = new QLabel(pannello, ActiveBar23);
        l->setObjectName(pannello);
        ActiveBar23->addPermanentWidget(l);
    }
    layoutFinestra->addWidget(ActiveBar23);
}

void EditorDocumento::collega() {
    // Descriptions that follow their codes (the code bound as :c; no row gives "").
    // A failed read is reported under the window's trap ("<code box>_Change"; the price list's
    // in a plain box) and leaves the description as it was.
    auto descrizione = [this](C codice, const QString& sql, const QString& colonna,
                              bool chiaveNumerica = false) {
        if (CodeLookupField* r = ricerca(codice))
            r->impostaDescrizione(
                [this, r, codice, sql, colonna, chiaveNumerica](const QString& c) {
                    // No key names no row: nothing to read (the boxes emptied as a window closes,
                    // also with the server gone).
                    if (chiaveNumerica && DocumentiVendita::chiave(c) == 0)
                        return QString();
                    const QString procedura = m_profilo.nome(codice) + QStringLiteral("_Change");
                    try {
                        return form().GetTesto(
                            sql, colonna,
                            {{QStringLiteral("c"),
                              chiaveNumerica ? QVariant(DocumentiVendita::chiave(c)) : QVariant(c)}});
                    } catch (const std::exception& e) {
                        if (codice == C::Listino)
                            Messaggi::avviso(
                                RigheDocumento::testoErroreSemplice(e, procedura, trappola().finestra),
                                QString());
                        else
                            ErroreTrappola::mostra(e, procedura, trappola());
                    }
                    return r->descrizione() ? r->descrizione()->text() : QString();
                },
                chiaveNumerica);
    };
    descrizione(C::CodiceCliente,
                QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :c"),
                QStringLiteral("RagioneSociale"), true);
    descrizione(C::Pagamento,
                QStringLiteral("SELECT Descrizione FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = :c"),
                QStringLiteral("Descrizione"));
    descrizione(C::Causale,
                QStringLiteral("SELECT Descrizione FROM TAB_CausaliTrasporto WHERE CodCauTrasporto = :c"),
                QStringLiteral("Descrizione"));
    descrizione(C::Vettore,
                QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :c"),
                QStringLiteral("RagioneSociale"), true);
    descrizione(C::Listino, QStringLiteral("SELECT Descrizione FROM TAB_Listini WHERE CodListino = :c"),
                QStringLiteral("Descrizione"));
    descrizione(C::Deposito, QStringLiteral("SELECT Descrizione FROM MAG_Depositi WHERE CodDep = :c"),
                QStringLiteral("Descrizione"));
    descrizione(C::DepositoDest, QStringLiteral("SELECT Descrizione FROM MAG_Depositi WHERE CodDep = :c"),
                QStringLiteral("Descrizione"));
    descrizione(C::Caricatore,
                QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :c"),
                QStringLiteral("RagioneSociale"), true);

    if (CodeLookupField* r = ricerca(C::CodiceCliente)) {
        connect(r, &CodeLookupField::codiceCambiato, this, [this](const QString& k) {
            ErroreTrappola::esegui(trappola(), m_profilo.nome(C::CodiceCliente) + QStringLiteral("_Change"),
                                   [&] { cambioParte(k); });
        });
        connect(r, &CodeLookupField::ricercaRichiesta, this, [this] {
            ErroreTrappola::esegui(trappola(), QStringLiteral("Command1_Click"), [this] { ricercaParte(); });
        });
    }
    if (CodeLookupField* r = ricerca(C::Pagamento))
        connect(r, &CodeLookupField::ricercaRichiesta, this, [this] {
            ErroreTrappola::esegui(trappola(), QStringLiteral("Command2_Click"),
                                   [this] { ricercaPagamento(); });
        });
    if (CodeLookupField* r = ricerca(C::Causale))
        connect(r, &CodeLookupField::ricercaRichiesta, this, [r] {
            r->apriRicerca(QStringLiteral("Causali Trasporto"),
                           QStringLiteral("SELECT CodCauTrasporto,descrizione FROM TAB_CausaliTrasporto"),
                           QStringLiteral("CodiceCausale,Descrizione"), QStringLiteral("CodiceCausale"));
        });
    // Carriers, and loaders (carriers marked Contatto = 1); the profile's filter is a fixed
    // fragment of its own.
    const QString vettori = QStringLiteral(
        "SELECT RagioneSociale,Indirizzo,Cap,Citta,Provincia,IDAnagrafica FROM TAB_Anagrafiche WHERE ");
    if (CodeLookupField* r = ricerca(C::Vettore))
        connect(r, &CodeLookupField::ricercaRichiesta, this, [this, r, vettori] {
            r->apriRicerca(QStringLiteral("Anagrafica Vettori"), vettori + m_profilo.filtroVettori,
                           QStringLiteral("RagioneSociale,Indirizzo,CAP,Città,Provincia,IDAnagrafica"),
                           QStringLiteral("IDAnagrafica"));
        });
    if (CodeLookupField* r = ricerca(C::Caricatore))
        connect(r, &CodeLookupField::ricercaRichiesta, this, [this, r, vettori] {
            ErroreTrappola::esegui(trappola(), QStringLiteral("Command9_Click"), [&] {
                r->apriRicerca(QStringLiteral("Anagrafica Caricatori"),
                               vettori + QStringLiteral("Vettore = 1 AND Contatto = 1"),
                               QStringLiteral("RagioneSociale,Indirizzo,CAP,Città,Provincia,IDAnagrafica"),
                               QStringLiteral("IDAnagrafica"));
            });
        });
    if (CodeLookupField* r = ricerca(C::IndirizzoMerce)) {
        connect(r, &CodeLookupField::ricercaRichiesta, this, [this] {
            ErroreTrappola::esegui(trappola(), QStringLiteral("Command5_Click"),
                                   [this] { ricercaIndirizzo(); });
        });
        connect(r, &CodeLookupField::codiceCambiato, this, [this](const QString& k) {
            ErroreTrappola::esegui(trappola(), m_profilo.nome(C::IndirizzoMerce) + QStringLiteral("_Change"),
                                   [&] { cambioIndirizzoMerce(k); });
        });
    }
    if (CodeLookupField* r = ricerca(C::Listino))
        connect(r, &CodeLookupField::ricercaRichiesta, this, [this, r] {
            r->apriRicerca(
                QStringLiteral("Listini"),
                QStringLiteral("SELECT CodListino,Descrizione,ConIVA,ListinoBloccato,UltimaModifica FROM "
                               "TAB_Listini WHERE TipoListino = :Tipo AND ListinoBloccato <> 1 "
                               "ORDER BY CodListino"),
                QStringLiteral("Codice,Descrizione,ListinoIvato,ListinoBloccato,UltimaVariazione"),
                QStringLiteral("Codice"), {{QStringLiteral("Tipo"), m_profilo.tipoListino}});
        });
    if (CodeLookupField* r = ricerca(C::Agente)) {
        r->impostaBackspace(true, [this] {
            impostaTesto(C::Perc1, QStringLiteral("0"));
            impostaTesto(C::Perc2, QStringLiteral("0"));
            impostaTesto(C::CodiceAgente, QString());
        });
        connect(r, &CodeLookupField::ricercaRichiesta, this, [this] {
            ErroreTrappola::esegui(trappola(), QStringLiteral("Command7_Click"), [this] { ricercaAgente(); });
        });
    }
    for (C deposito : {C::Deposito, C::DepositoDest})
        if (CodeLookupField* r = ricerca(deposito))
            connect(r, &CodeLookupField::ricercaRichiesta, this, [r] {
                r->apriRicerca(
                    QStringLiteral("Depositi"),
                    QStringLiteral("SELECT CodDep,Descrizione,Predefinito FROM MAG_Depositi ORDER BY CodDep"),
                    QStringLiteral("Codice,Descrizione,Predefinito"), QStringLiteral("Codice"));
            });

    if (auto* data = qobject_cast<CasellaData*>(campo(C::Data)))
        connect(data, &CasellaData::valoreCambiato, this, [this] {
            ErroreTrappola::esegui(trappola(), QStringLiteral("Cal2_Change"), [this] { cambioData(); });
        });

    // A document stored as closed stays closed: unticking its flag ticks it again.
    if (auto* chiuso = qobject_cast<QCheckBox*>(campo(C::Chiuso)))
        connect(chiuso, &QCheckBox::toggled, this, [this, chiuso](bool spuntato) {
            if (spuntato || m_caricamento)
                return;
            ErroreTrappola::esegui(trappola(), chiuso->objectName() + QStringLiteral("_Click"), [&] {
                if (form()
                        .GetValore(
                            QStringLiteral("SELECT Chiuso FROM %1 WHERE IDDoc = :ID").arg(tabelle().testa),
                            QStringLiteral("Chiuso"), {{QStringLiteral("ID"), DocumentiVendita::chiave(ID)}})
                        .toInt() != 0)
                    chiuso->setChecked(true);
            });
        });

    // Carriage and transport: a choice from the list (or by the arrow keys) and a typed code
    // taken when the box is left show the code's meaning (an emptied box, none).
    for (C c : {C::Porto, C::Trasporto})
        if (auto* cb = qobject_cast<CasellaCodici*>(campo(c))) {
            connect(cb, &QComboBox::activated, this, [this, c] { sceltaCombo(c); });
            connect(cb, &CasellaCodici::codiceDigitato, this, [this, c] { sceltaCombo(c); });
        }

    // Amounts and percentages: checked and formatted when left, then the totals follow.
    const QList<std::pair<C, bool>> importi = {{C::SpeseBolli, false},    {C::SpeseIncasso, false},
                                               {C::Acconto, false},       {C::SpeseSped, false},
                                               {C::ImportoSconto, false}, {C::PercSconto, true}};
    for (const auto& [c, percentuale] : importi)
        if (QLineEdit* t = casella(c))
            connect(t, &QLineEdit::editingFinished, this, [this, c, percentuale, t] {
                ErroreTrappola::esegui(trappola(), t->objectName() + QStringLiteral("_Validate"),
                                       [&] { validaImporto(c, percentuale); });
                ErroreTrappola::esegui(trappola(), t->objectName() + QStringLiteral("_LostFocus"),
                                       [this] { Totali(); });
            });
    for (C c : {C::Perc1, C::Perc2})
        if (QLineEdit* t = casella(c))
            connect(t, &QLineEdit::editingFinished, this, [this, c, t] {
                ErroreTrappola::esegui(trappola(), t->objectName() + QStringLiteral("_Validate"),
                                       [&] { validaProvvigione(c); });
            });
    for (C c : {C::Colli, C::PesoNetto, C::PesoLordo, C::Cubaggio})
        if (QLineEdit* t = casella(c)) {
            connect(t, &QLineEdit::textChanged, this, [this, c, t] {
                ErroreTrappola::esegui(trappola(), t->objectName() + QStringLiteral("_Change"),
                                       [&] { soloNumero(c); });
            });
            connect(t, &QLineEdit::editingFinished, this,
                    [this, t] { Caselle::numeroDigitato(t, windowTitle()); });
        }
}

// ---- controls by role ----

QLineEdit* EditorDocumento::casella(CampoDocumento c) const {
    return qobject_cast<QLineEdit*>(campo(c));
}

QString EditorDocumento::testo(CampoDocumento c) const {
    QWidget* w = campo(c);
    if (auto* t = qobject_cast<QLineEdit*>(w))
        return t->text();
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->currentText();
    if (auto* pt = qobject_cast<QPlainTextEdit*>(w))
        return pt->toPlainText();
    return QString();
}

void EditorDocumento::impostaTesto(CampoDocumento c, const QString& t) {
    QWidget* w = campo(c);
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        // A box already showing the text (nothing typed since) is not laid out again: a step
        // through the documents sets most boxes to what they show.
        Caselle::impostaTesto(le, t);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        const int i = cb->findText(t);
        cb->setCurrentIndex(i < 0 ? 0 : i);
        if (cb->isEditable())
            cb->setEditText(t);
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        pt->setPlainText(t);
    }
}

double EditorDocumento::numeroDi(CampoDocumento c) const {
    return numeroTesto(testo(c));
}

QDate EditorDocumento::dataDocumento() const {
    auto* d = qobject_cast<CasellaData*>(campo(C::Data));
    return d ? d->valore() : QDate();
}

int EditorDocumento::latoRate() const {
    return m_profilo.latoRate != 0 ? m_profilo.latoRate : m_profilo.regole.tipoAnagraficaScadenze;
}

bool EditorDocumento::rateIncassate() const {
    return m_profilo.guardiaRateIncassate &&
           EliminazioneDocumento::haRateSaldate(form(), int(DocumentiVendita::chiave(ID)), latoRate());
}

bool EditorDocumento::numerazione() const {
    return !m_profilo.regole.serieNumerazione.isEmpty();
}

// ---- head handlers ----

void EditorDocumento::cambioParte(const QString& chiave) {
    if (QWidget* indirizzo = campo(C::IndirizzoCliente))
        form().CaricaCampoAnag(this, chiave, indirizzo);
    // A stored document shows the terms, price list and agent it stored: the party's defaults
    // are for a party picked by the user (or a new document), never for one being shown.
    if (!m_caricamento)
        predefinitiParte(chiave);
}

void EditorDocumento::predefinitiParte(const QString& chiave) {
    if (m_profilo.tabellaParte.isEmpty())
        return;
    // The defaults of the party's role row; a NULL or missing row empties the box.
    const Parametri p = chiaveParametro(QStringLiteral("k"), chiave);
    auto predefinito = [&](C c, const QString& colonna) {
        if (campo(c) && !(m_profilo.predefinitiSoloVuoti && !testo(c).isEmpty()))
            impostaTesto(c, chiave.trimmed().isEmpty()
                                ? QString()
                                : form().GetTesto(QStringLiteral("SELECT %1 FROM %2 WHERE IDAnagrafica = :k")
                                                      .arg(colonna, m_profilo.tabellaParte),
                                                  colonna, p));
    };
    predefinito(C::Pagamento, QStringLiteral("CodPagamento"));
    predefinito(C::Listino, QStringLiteral("CodListino"));
    if (campo(C::Agente)) {
        predefinito(C::Agente, QStringLiteral("IDAgente"));
        QCoreApplication::processEvents();
        UpdateAgente();
        QCoreApplication::processEvents();
    }
}

void EditorDocumento::UpdateAgente() {
    ErroreTrappola::esegui(trappola(), QStringLiteral("UpdateAgente"), [this] {
        if (testo(C::Agente).trimmed().isEmpty()) {
            // No agent: nothing to read.
            for (C c : {C::CodiceAgente, C::Perc1, C::Perc2})
                impostaTesto(c, QString());
            return;
        }
        const Parametri p = chiaveParametro(QStringLiteral("a"), testo(C::Agente));
        impostaTesto(C::CodiceAgente,
                     form().GetTesto(
                         QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :a"),
                         QStringLiteral("RagioneSociale"), p));
        const QList<std::pair<C, QString>> perc = {{C::Perc1, QStringLiteral("Perc1")},
                                                   {C::Perc2, QStringLiteral("Perc2")}};
        for (const auto& [c, colonna] : perc) {
            const QString t = form().GetTesto(
                QStringLiteral("SELECT %1 FROM TAB_AnagAgenti WHERE IdAnagrafica = :a").arg(colonna), colonna,
                p);
            impostaTesto(c, t.isEmpty() ? QString() : formatoPercentuale(numeroTesto(t)));
        }
    });
}

void EditorDocumento::cambioData() {
    const QDate data = dataDocumento();
    // A kind without numbering holds the number its party gave: no year row, no proposal.
    if (!data.isValid() || !numerazione())
        return;
    if (Principale* p = Principale::istanza())
        p->InsNumerazioneAnno(data.year());
    // A document being shown proposes nothing, and is painted once its load is done.
    if (m_caricamento)
        return;
    QCoreApplication::processEvents();
    // A document moved into another year is offered that year's next number; the save takes
    // the year's number from the counter in its place (or keeps the stored one when the
    // document is dated back into its year).
    if (!testo(C::Numero).isEmpty() && QString::number(data.year()) != dataDocXChange) {
        m_numeroProposto =
            QN7Form::NumeroSeiCifre(form().ProssimoNumero(data.year(), m_profilo.regole.serieNumerazione));
        impostaTesto(C::Numero, m_numeroProposto);
    }
}

void EditorDocumento::cambioIndirizzoMerce(const QString& chiave) {
    if (chiave.isEmpty() || testo(C::CodiceCliente).trimmed().isEmpty())
        return;
    const Parametri p{{QStringLiteral("a"), DocumentiVendita::chiave(testo(C::CodiceCliente))},
                      {QStringLiteral("i"), DocumentiVendita::chiave(chiave)}};
    const QString indirizzo = form().GetTesto(
        QStringLiteral(
            "SELECT Indirizzo FROM TAB_AnagIndirizzi WHERE IDAnagrafica = :a AND IDIndirizzo = :i"),
        QStringLiteral("Indirizzo"), p);
    const QString citta = form().GetTesto(
        QStringLiteral("SELECT Citta FROM TAB_AnagIndirizzi WHERE IDAnagrafica = :a AND IDIndirizzo = :i"),
        QStringLiteral("Citta"), p);
    impostaTesto(C::DescrizioneIndirizzo, indirizzo + QStringLiteral(" - ") + citta);
}

void EditorDocumento::sceltaCombo(CampoDocumento combo) {
    auto* cb = qobject_cast<CasellaCodici*>(campo(combo));
    if (!cb)
        return;
    ErroreTrappola::esegui(trappola(), m_profilo.nome(combo) + QStringLiteral("_Click"), [&] {
        const C descrizione = combo == C::Porto ? C::DescrizionePorto : C::DescrizioneTrasporto;
        // Entry 0 is the empty one; the codes follow.
        const int i = cb->findText(cb->currentText());
        if (i >= 1) {
            cb->setCurrentIndex(i);
            impostaTesto(descrizione, cb->significato(cb->itemText(i)));
        } else {
            cb->setCurrentIndex(0);
            cb->setEditText(QString());
            impostaTesto(descrizione, QString());
        }
    });
}

void EditorDocumento::validaImporto(CampoDocumento c, bool percentuale) {
    // Text that is no number becomes 0; a number too large to store is refused and the box
    // keeps its value.
    const Caselle::NumeroDigitato n = Caselle::numeroDigitato(casella(c), windowTitle());
    if (n.rifiutato)
        return;
    const double v = n.valore.value_or(0);
    impostaTesto(c, percentuale ? formatoPercentuale(v) : formatoImporto(v));
}

void EditorDocumento::validaProvvigione(CampoDocumento c) {
    // A number is written formatted; any other text (an already formatted one too) stays, and
    // the validation before saving refuses it. A number outside 0..100 is refused before it is
    // formatted (its format would not fit the box): the box is emptied.
    const QString t = testo(c).trimmed();
    bool ok = false;
    const double v = QLocale().toDouble(t, &ok);
    if (!ok)
        return;
    if (!std::isfinite(v) || v < 0 || v > 100) {
        impostaTesto(c, QString());
        Messaggi::avviso(QStringLiteral("La percentuale di provvigione deve essere compresa tra 0 e 100."),
                         m_profilo.titoloMessaggi, Messaggi::Tipo::Attenzione);
        return;
    }
    impostaTesto(c, formatoPercentuale(v == 0 ? 0.0 : v));
}

void EditorDocumento::soloNumero(CampoDocumento c) {
    const QString t = testo(c).trimmed();
    // A number too large is refused when the box is left, not turned into other text as it is
    // typed.
    if (FlexGrid::numeroFuoriMisura(t))
        return;
    // A number as the save reads it (an exponent, "1e5", is none); a decimal separator just
    // typed ("2,") is a number being written.
    const bool separatore = t.size() > 1 && t.endsWith(QLocale().decimalPoint());
    if (!FlexGrid::numero(separatore ? t.chopped(1) : t) &&
        (!t.isEmpty() || !m_profilo.colliNonNumerici.isEmpty()))
        impostaTesto(c, m_profilo.colliNonNumerici);
}

void EditorDocumento::ricercaParte() {
    // A document holding rows carried from earlier documents keeps its party.
    if (m_profilo.parteBloccataDaImportate && Fg1->Rows() > 2) {
        const int col = Fg1->ColIndex(ColLinkDocHead);
        double somma = 0;
        for (int r = 1; r < Fg1->Rows() && col >= 0; ++r)
            somma += Fg1->ValueMatrix(r, col);
        if (somma != 0)
            return;
    }
    if (CodeLookupField* r = ricerca(C::CodiceCliente))
        r->apriRicerca(m_profilo.ricercaParte.caption, m_profilo.ricercaParte.sql,
                       m_profilo.ricercaParte.colonne, m_profilo.ricercaParte.colonna);
}

void EditorDocumento::ricercaPagamento() {
    if (rateIncassate()) {
        Messaggi::mostra(
            {Messaggi::Tipo::Box, m_profilo.titoloMessaggi,
             QStringLiteral("Alcune rate del documento sono chiuse.\r\nE' possibile utilizzare lo "
                            "scadenziario %1 per riaprire le rate.")
                 .arg(latoRate() == 2 ? QStringLiteral("passivo") : QStringLiteral("attivo")),
             QStringLiteral("Non è possibile modificare la condizione di pagamento:")});
        return;
    }
    if (CodeLookupField* r = ricerca(C::Pagamento))
        r->apriRicerca(
            QStringLiteral("Condizioni di pagamento"),
            QStringLiteral("SELECT CodPagamento,Descrizione,NrRate FROM TAB_CondizioniPagamentoHead "
                           "ORDER BY CodPagamento"),
            QStringLiteral("CodicePagamento,Descrizione,NumeroRate"), QStringLiteral("CodicePagamento"));
    // The collection costs of the terms now chosen.
    if (campo(C::SpeseIncasso) && m_profilo.pagamentoSpeseIncasso) {
        const QVariant v = form().GetValore(
            QStringLiteral("SELECT SpeseIncasso FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = :c"),
            QStringLiteral("SpeseIncasso"), {{QStringLiteral("c"), testo(C::Pagamento)}});
        impostaTesto(C::SpeseIncasso,
                     (!v.isValid() || v.isNull()) ? QString() : formatoImporto(v.toDouble()));
        // The totals follow the new costs, as when they are typed.
        Totali();
    }
}

void EditorDocumento::ricercaIndirizzo() {
    const QString parte = testo(C::CodiceCliente);
    if (parte.isEmpty())
        return;
    impostaTesto(C::IndirizzoMerce, QString());
    impostaTesto(C::DescrizioneIndirizzo, QString());
    if (CodeLookupField* r = ricerca(C::IndirizzoMerce))
        r->apriRicerca(
            QStringLiteral("Indirizzi spedizione merce"),
            QStringLiteral("SELECT IDIndirizzo,RagioneSociale,RagioneSociale2,Indirizzo,Cap,Citta,provincia "
                           "FROM TAB_AnagIndirizzi WHERE IDAnagrafica = :a ORDER BY IDIndirizzo"),
            QStringLiteral("Nr,RagioneSociale,RagioneSociale2,Indirizzo,Cap,Citta,provincia"),
            QStringLiteral("Nr"), {{QStringLiteral("a"), DocumentiVendita::chiave(parte)}});
}

void EditorDocumento::ricercaAgente() {
    if (CodeLookupField* r = ricerca(C::Agente))
        r->apriRicerca(
            QStringLiteral("AnagraficaAgenti"),
            QStringLiteral("SELECT TAB_Anagrafiche.RagioneSociale,TAB_AnagAgenti.Descrizione,"
                           "TAB_AnagAgenti.SubAgente,TAB_AnagAgenti.Perc1,TAB_AnagAgenti.Perc2,"
                           "TAB_Anagrafiche.IdAnagrafica FROM TAB_Anagrafiche INNER JOIN TAB_AnagAgenti ON "
                           "(TAB_Anagrafiche.IDanagrafica=TAB_AnagAgenti.IDAnagrafica) WHERE Agente = 1 "
                           "ORDER BY TAB_Anagrafiche.Ragionesociale"),
            QStringLiteral("CodAgente,Descrizione,SubAgente,Perc1,Perc2,IdAnagrafica"),
            QStringLiteral("IDAnagrafica"));
    QCoreApplication::processEvents();
    UpdateAgente();
}

void EditorDocumento::apriScheda() {
    if (m_profilo.finestraParte.isEmpty())
        return;
    auto* w = qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(m_profilo.finestraParte));
    if (!w)
        return;
    // A card being edited is only brought forward: its key and its edit stay as they are.
    if (w->inModifica()) {
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    QVariant chiave = chiaveONull(testo(C::CodiceCliente));
    if (chiave.isNull())
        chiave = form().GetValore(
            QStringLiteral("SELECT IDAnagrafica FROM %1 ORDER BY IDAnagrafica").arg(m_profilo.tabellaParte),
            QStringLiteral("IDAnagrafica"));
    if (!chiave.isValid() || chiave.isNull()) {
        Messaggi::mostra({Messaggi::Tipo::Box, QStringLiteral("Nessun record"),
                          QStringLiteral("E' necessario almeno un record in anagrafica"),
                          QStringLiteral("Funzione F4:")});
        return;
    }
    form().RSxModifica(
        w,
        QStringLiteral("SELECT * FROM TAB_Anagrafiche INNER JOIN %1 ON (TAB_Anagrafiche.IdAnagrafica = "
                       "%1.IdAnagrafica) WHERE TAB_Anagrafiche.IDAnagrafica = :ID")
            .arg(m_profilo.tabellaParte),
        {{QStringLiteral("ID"), chiave}}, chiave);
}

void EditorDocumento::apriBancheDitta() {
    if (auto* p =
            qobject_cast<ParametriAzienda*>(RegistroFinestre::finestra(QStringLiteral("ParametriAzienda"))))
        p->apri(ParametriAzienda::BancheDitta);
}

void EditorDocumento::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowTitleChange && m_profilo.titoliDallaCaption)
        TitoloMessaggi = m_profilo.titoloMessaggi = windowTitle();
    FinestraRecord::changeEvent(e);
}

QString EditorDocumento::titoloDomande() const {
    return m_profilo.titoliDallaCaption ? windowTitle() : nome();
}

QString EditorDocumento::titoloChiusura() const {
    return m_profilo.chiusuraColNome ? nome() : titoloDomande();
}

ErroreTrappola::Mittente EditorDocumento::trappola() const {
    const QString finestra = m_profilo.nomeErrori.isEmpty() ? nome() : m_profilo.nomeErrori;
    return {m_profilo.titoliDallaCaption ? windowTitle() : nome(), finestra};
}

bool EditorDocumento::eventFilter(QObject* o, QEvent* e) {
    if (o == campo(C::Data) && e->type() == QEvent::FocusIn) {
        const QDate d = dataDocumento();
        dataDocXChange = d.isValid() ? QString::number(d.year()) : QString();
    } else if (o == campo(C::Chiuso) && !static_cast<QCheckBox*>(o)->isChecked() &&
               (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick ||
                (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space))) {
        // Closing asks first; the press itself never ticks the box.
        if (Messaggi::domandaSiNo(m_profilo.domandaChiusura, titoloDomande()) == Messaggi::Si)
            static_cast<QCheckBox*>(o)->setChecked(true);
        return true;
    } else if (o == campo(C::NomeCliente) && e->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) {
        ErroreTrappola::esegui(trappola(), QStringLiteral("Text1_KeyDown"), [this] { apriScheda(); });
        return true;
    }
    return FinestraRecord::eventFilter(o, e);
}

// ---- window load: print layouts ----

void EditorDocumento::caricaElencoLayout() {
    // A kind without a layout combo (or without a default-layout column) lists nothing.
    if (fincati && !m_profilo.colonnaLayout.isEmpty())
        caricaFincati();
    for (const FonteImportazione& f : std::as_const(m_profilo.importazioni))
        if (!f.soloInModifica)
            ActiveBar21->Tools(f.strumento).setEnabled(true);
}

void EditorDocumento::caricaFincati() {
    fincati->clear();
    const QStringList cartella = DocumentiVendita::fincati(m_profilo.cartellaLayout);
    QString predefinito = DocumentiVendita::layoutPredefinito(form(), m_profilo.colonnaLayout);
    // Nothing remembered yet: the kind's own layout, as the folder spells it, when it has it.
    if (predefinito.isEmpty() && !m_profilo.layoutProprio.isEmpty())
        for (const QString& f : cartella)
            if (f.compare(m_profilo.layoutProprio, Qt::CaseInsensitive) == 0)
                predefinito = f;
    if (!predefinito.isEmpty())
        fincati->addItem(predefinito);
    // The folder's other files; a name containing the default is the default itself (or a copy).
    const QString confronto = predefinito.isEmpty() ? QStringLiteral("Null") : predefinito;
    for (const QString& f : cartella)
        if (!f.contains(confronto, Qt::CaseInsensitive))
            fincati->addItem(f);
    fincati->setCurrentIndex(fincati->count() > 0 ? 0 : -1);
}

void EditorDocumento::abilitaDuplica(bool abilita) {
    for (const StrumentoDocumento& s : std::as_const(m_profilo.strumenti))
        if (s.tipo == StrumentoDocumento::Tipo::Strumento && s.nome == QLatin1String("Duplica"))
            ActiveBar21->Tools(s.id).setEnabled(abilita);
}

void EditorDocumento::strumentiDopoModifica(bool modifica) {
    for (const FonteImportazione& f : std::as_const(m_profilo.importazioni))
        if (f.soloInModifica)
            ActiveBar21->Tools(f.strumento).setEnabled(modifica);
}

// ---- rows grid ----

void EditorDocumento::caricaRighe() {
    // The protocol members stay set: the import window re-applies the keys through QN7Tab.
    TABFormSQL = DocumentiVendita::queryRighe(m_profilo.righeConPeso, famiglia());
    TABColsFormName = DocumentiVendita::colonneRighe(m_profilo.righeConPeso);
    TABFormParametri = {{QStringLiteral("ID"), DocumentiVendita::chiave(ID)}};
    m_righe->CaricaRighe();
}

void EditorDocumento::aggiungiRiga() {
    m_righe->AggiungiRiga();
}

void EditorDocumento::FormatGRID() {
    m_righe->FormatGRID();
}

void EditorDocumento::NumeraRighe() {
    m_righe->NumeraRighe();
}

void EditorDocumento::Fg1_AfterEdit(int Row, int Col) {
    m_righe->Fg1_AfterEdit(Row, Col);
}

// ---- rows grid host ----

QString EditorDocumento::chiaveCliente() const {
    return testo(C::CodiceCliente);
}

QString EditorDocumento::codiceListino() const {
    return testo(C::Listino);
}

QString EditorDocumento::codiceDeposito() const {
    return testo(C::Deposito);
}

QStringList EditorDocumento::causaliMagazzino() const {
    QStringList c;
    for (const QString& s : {m_profilo.regole.causaleMagazzino, m_profilo.regole.causaleUscitaTrasferimento,
                             m_profilo.regole.causaleEntrataTrasferimento})
        if (!s.isEmpty())
            c << s;
    return c;
}

std::optional<QString> EditorDocumento::contoTipoRiga(int tipoRiga) const {
    switch (tipoRiga) {
    case RigaArticolo:
    case RigaServizio:
    case RigaOmaggio:
        return m_profilo.contoRighe;
    case RigaNota:
        return QString();
    default:
        return std::nullopt;
    }
}

QString EditorDocumento::finestraScheda(int tipoRiga) const {
    // The item and service cards every sales document opens with F4.
    if (tipoRiga == RigaArticolo)
        return QStringLiteral("AnagraficaArticoli");
    if (tipoRiga == RigaServizio)
        return QStringLiteral("AnagraficaServizi");
    return QString();
}

std::optional<QString> EditorDocumento::descrizioneRiga(const QString& testo) {
    return DescrizioneSpec::modifica(testo, this);
}

void EditorDocumento::Totali() {
    ErroreTrappola::esegui(trappola(), QStringLiteral("Totali"), [this] {
        TotaliDocumento::Ingressi in;
        in.righeDati = qMax(0, Fg1->Rows() - 1);
        auto somma = [this](const QString& k) {
            const int c = Fg1->ColIndex(k);
            double s = 0;
            for (int r = 1; r < Fg1->Rows() && c >= 0; ++r)
                s += Fg1->ValueMatrix(r, c);
            return s;
        };
        in.sommaImponibile = somma(ColImponibile);
        in.sommaImposta = somma(ColImposta);
        in.sommaTotale = somma(ColTotale);
        in.sommaQta = somma(ColQta);
        in.speseIncasso = TotaliDocumento::leggiCasella(testo(C::SpeseIncasso));
        in.speseSpedizione = TotaliDocumento::leggiCasella(testo(C::SpeseSped));
        in.speseBolli = TotaliDocumento::leggiCasella(testo(C::SpeseBolli));
        in.importoSconto = TotaliDocumento::leggiCasella(testo(C::ImportoSconto)).value_or(0);
        in.percSconto = TotaliDocumento::leggiCasella(testo(C::PercSconto)).value_or(0);
        in.acconto = TotaliDocumento::leggiCasella(testo(C::Acconto));
        in.parametri = TotaliDocumento::leggiParametri(form(), famiglia(), DocumentiVendita::chiave(ID));
        in.parametri.colliAutomatico = in.parametri.colliAutomatico && m_profilo.colliAutomatici;
        const TotaliDocumento::Totali t = TotaliDocumento::calcola(in);
        if (t.senzaRighe) {
            for (C c : {C::TotImponibile, C::TotImposta, C::TotDocumento, C::TotDaPagare})
                impostaTesto(c, QStringLiteral("0"));
            return;
        }
        IVABoleInc = t.ivaSpese;
        impostaTesto(C::TotImponibile, formatoImporto(t.imponibile));
        impostaTesto(C::TotImposta, formatoImporto(t.imposta));
        impostaTesto(C::TotDocumento, formatoImporto(t.totale));
        impostaTesto(C::TotDaPagare, formatoImporto(t.daPagare));
        if (t.acconto)
            impostaTesto(C::Acconto, formatoImporto(*t.acconto));
        if (t.numColli)
            impostaTesto(C::Colli, QLocale().toString(*t.numColli));
    });
}

// ---- loading ----

void EditorDocumento::LOADxLettura(RecordsetPtr RS) {
    ErroreTrappola::esegui(trappola(), QStringLiteral("LOADxLettura"), [&] {
        QN7Form::AbilitaControlli(this, false);
        m_caricamento = true;
        const auto fine = qScopeGuard([this] { m_caricamento = false; });
        m_numeroProposto.clear();
        ID = DocumentiVendita::chiave(RS->Field(QStringLiteral("IDDoc")));
        // A column the family's tables do not have reads as NULL (its role is not in the kind).
        // Each column is looked up by name once for as long as the records come with the same
        // columns (every step reads the same list).
        if (RS->nomiCampi() != m_colonneLette) {
            m_colonneLette = RS->nomiCampi();
            m_indiciColonne.clear();
        }
        auto indice = [&](const char* colonna) {
            auto it = m_indiciColonne.constFind(colonna);
            if (it == m_indiciColonne.cend())
                it = m_indiciColonne.insert(colonna, RS->indiceCampo(QString::fromLatin1(colonna)));
            return it.value();
        };
        auto campoDi = [&](const char* colonna) {
            const int i = indice(colonna);
            return i >= 0 ? RS->Field(i) : QVariant(QMetaType(QMetaType::QString));
        };
        auto testoDi = [&](const char* colonna) {
            const int i = indice(colonna);
            return i >= 0 ? RS->testo(i) : QString();
        };
        auto importoDi = [&](const char* colonna, bool nulloVuoto = false) {
            const QVariant v = campoDi(colonna);
            if (v.isNull() && nulloVuoto)
                return QString();
            return formatoImporto(v.isNull() ? 0.0 : v.toDouble());
        };
        auto data = [&](C c, const char* colonna) {
            if (auto* d = qobject_cast<CasellaData*>(campo(c))) {
                const QVariant v = campoDi(colonna);
                d->impostaValore(v.isNull() ? QDate() : v.toDate());
            }
        };
        auto spunta = [&](C c, const char* colonna) {
            if (auto* s = qobject_cast<QCheckBox*>(campo(c))) {
                const QVariant v = campoDi(colonna);
                s->setChecked(!v.isNull() && v.toInt() != 0);
            }
        };
        // The party first. A document read from the window's list carries its party's name and
        // address, shown as they are; otherwise the party's look-ups fill them as its key changes.
        // Either way a document being shown keeps its own terms, price list and agent (the
        // party's defaults run only for a party the user picks). The date before the number, so
        // a number proposed for the date gives way to the stored one.
        const QString parte = testoDi("IDAnagrafica");
        CodeLookupField* ricercaParte = ricerca(C::CodiceCliente);
        if (ricercaParte && !parte.trimmed().isEmpty() && !campoDi("ParteTrovata").isNull()) {
            ricercaParte->mostra(parte, testoDi("ParteRagioneSociale"));
            if (QWidget* indirizzo = campo(C::IndirizzoCliente))
                QN7Form::scriviCampoAnag(indirizzo, QN7Form::bloccoAnagrafica(
                                                        testoDi("PartePartitaIVA"), testoDi("ParteIndirizzo"),
                                                        testoDi("ParteCap"), testoDi("ParteCitta"),
                                                        testoDi("ParteProvincia")));
        } else {
            impostaTesto(C::CodiceCliente, parte);
        }
        data(C::Data, "DataDocumento");
        impostaTesto(C::Numero, testoDi("NumeroDocumento"));
        impostaTesto(C::Suffisso, testoDi("Suffisso"));
        impostaTesto(C::IdDocumento, testoDi("IDDoc"));
        impostaTesto(C::Pagamento, testoDi("CodPagamento"));
        impostaTesto(C::TotImponibile, importoDi("TotImponibile", m_profilo.totaliNulliVuoti));
        if (m_profilo.ivaNegativa) {
            // Stored negative: shown as the positive VAT of the note.
            const QVariant iva = campoDi("TotImposta");
            impostaTesto(C::TotImposta, iva.isNull() ? QString() : formatoImporto(-iva.toDouble()));
        } else {
            impostaTesto(C::TotImposta, importoDi("TotImposta", m_profilo.totaliNulliVuoti));
        }
        impostaTesto(C::TotDocumento, importoDi("TotDocumento", m_profilo.totaliNulliVuoti));
        impostaTesto(C::NostroRif, testoDi("NostroRif"));
        impostaTesto(C::VostroRif, testoDi("VostroRif"));
        impostaTesto(C::Commento, testoDi("Commento"));
        impostaTesto(C::SpeseBolli, importoDi("SpeseBolli", m_profilo.speseNulleVuote));
        impostaTesto(C::SpeseIncasso, importoDi("SpeseIncasso", m_profilo.speseNulleVuote));
        impostaTesto(C::SpeseSped, importoDi("SpeseSped", m_profilo.speseNulleVuote));
        impostaTesto(C::ImportoSconto, importoDi("ImportoSconto"));
        {
            const QVariant v = campoDi("PercSconto");
            impostaTesto(C::PercSconto, formatoPercentuale(v.isNull() ? 0.0 : v.toDouble()));
        }
        impostaTesto(C::Aspetto, testoDi("aspetto"));
        impostaTesto(C::Porto, testoDi("CodPorto"));
        sceltaCombo(C::Porto);
        impostaTesto(C::Causale, testoDi("CausaleTrasporto"));
        // The transport date and time: the receipt's columns in a purchase footer.
        const bool vendite = famiglia() == FamigliaDocumento::Vendite;
        impostaTesto(C::OraTrasporto, testoDi(vendite ? "OraTrasporto" : "OraRic"));
        data(C::DataTrasporto, vendite ? "Datatrasporto" : "DataRic");
        impostaTesto(C::Trasporto, testoDi("CodTrasporto"));
        sceltaCombo(C::Trasporto);
        for (const auto& [c, colonna] :
             {std::pair{C::Colli, "TotNumColli"}, std::pair{C::PesoNetto, "TotPesoNetto"},
              std::pair{C::PesoLordo, "TotPesoLordo"}, std::pair{C::Cubaggio, "TotCubaggio"}}) {
            const QVariant v = campoDi(colonna);
            impostaTesto(c, v.isNull() ? QString() : QLocale().toString(v.toDouble()));
        }
        impostaTesto(C::Vettore, testoDi("IDVettore1"));
        impostaTesto(C::RagSocSped, testoDi("RagSocSped"));
        impostaTesto(C::IndirizzoSped, testoDi("IndirizzoSped"));
        impostaTesto(C::CapSped, testoDi("CapSped"));
        impostaTesto(C::CittaSped, testoDi("CittaSped"));
        impostaTesto(C::ProvSped, testoDi("ProvSped"));
        impostaTesto(C::IndirizzoMerce, testoDi("IDIndirizzoMerce"));
        impostaTesto(C::Listino, testoDi("CodListino"));
        impostaTesto(C::Deposito, testoDi("CodDep"));
        impostaTesto(C::DepositoDest, testoDi("CodDepDest"));
        impostaTesto(C::Caricatore, testoDi("IdVettore3"));
        impostaTesto(C::NomeCompilatore, testoDi("NomeCompilatore"));
        impostaTesto(C::LuogoCompilaz, testoDi("LuogoCompilaz"));
        impostaTesto(C::LuogoCarico, testoDi("LuogoCarico"));
        impostaTesto(C::PropMerce, testoDi("PropMerce"));
        impostaTesto(C::BancaliATerra, testoDi("BancaliATerra"));
        spunta(C::StampaNoteArticoli, "StampaNoteArticoli");
        spunta(C::ScadenzeInFattura, "ScadenzeInFattura");
        spunta(C::Chiuso, "Chiuso");
        spunta(C::InEvidenza, "InEvidenza");
        data(C::DataEvasione, "DataEvasione");
        data(C::DataFineVal, "DataFineVal");
        impostaTesto(C::IdNoteArticoli, testoDi("IdNoteArticoli"));
        impostaTesto(C::TotDaPagare, m_profilo.daPagareNulloVuoto && campoDi("TotDaPagare").isNull()
                                         ? QString()
                                         : importoDi("TotDaPagare"));
        impostaTesto(C::Acconto, importoDi("Acconto", m_profilo.speseNulleVuote));
        impostaTesto(C::CodiceAgente, QString());
        impostaTesto(C::Agente, testoDi("IDagente"));
        for (const auto& [c, colonna] : {std::pair{C::Perc1, "Perc1"}, std::pair{C::Perc2, "Perc2"}}) {
            const QVariant v = campoDi(colonna);
            impostaTesto(c, formatoPercentuale(v.isNull() ? 0.0 : v.toDouble()));
        }
        // The agent's name, read with the document when it comes from the list.
        if (!testo(C::Agente).isEmpty())
            impostaTesto(
                C::CodiceAgente,
                indice("AgenteRagioneSociale") >= 0
                    ? testoDi("AgenteRagioneSociale")
                    : form().GetTesto(
                          QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :a"),
                          QStringLiteral("RagioneSociale"), chiaveParametro(QStringLiteral("a"), testo(C::Agente))));
        // No repaint halfway: the head and its rows are painted together once the load is done.
        RS->Close();
        caricaRighe(); // laid out by the controller
        if (!inModifica())
            RigheGriglia::blocca(Fg1, true);
    });
}

// ---- life cycle ----

void EditorDocumento::ActiveBar21_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(trappola(), QStringLiteral("ActiveBar21_ToolClick"), [this, Tool] {
        const QString n = Tool->Name();
        for (const FonteImportazione& f : std::as_const(m_profilo.importazioni))
            if (n == f.nome) {
                if (testo(C::NomeCliente).isEmpty())
                    Messaggi::mostra(
                        {Messaggi::Tipo::Box, f.titoloRifiuto, f.testoRifiuto, f.intestazioneRifiuto});
                else
                    importa(f);
                return;
            }
        if (strumentoRecord(n)) {
            if (n == QLatin1String("Nuovo") && m_profilo.duplicaSpentaInModifica)
                abilitaDuplica(false);
            return;
        }
        for (const ReportFisso& r : std::as_const(m_profilo.reportFissi))
            if (n == r.strumento) {
                stampaReport(m_profilo.percorsoLayout(r.file), r.caption);
                return;
            }
        if (n == QLatin1String("Duplica"))
            DuplicaDocumento();
        else if (n == QLatin1String("Eti"))
            etichette();
        else if (n == QLatin1String("Scadenzario"))
            scadenzario();
        else if (n == QLatin1String("Stampa"))
            stampa();
        else if (n == QLatin1String("Help"))
            Modulo::ApriGuidaVideo();
    });
}

void EditorDocumento::NUOVO(bool DuplicaDoc) {
    ErroreTrappola::esegui(trappola(), QStringLiteral("NUOVO"), [this, DuplicaDoc] {
        if (!isVisible())
            show();
        // The key first: if it cannot be reserved the window stays in browse mode on the
        // document it shows, so no later "Salva" can write over that document. A set-up the server
        // cuts off after it leaves no half-prepared document (nuovoRiservato).
        nuovoRiservato(QStringLiteral("SELECT IDDoc FROM %1").arg(tabelle().testa), QStringLiteral("IDDoc"),
                       [this, DuplicaDoc] {
            // A new key holds no notes yet.
            if (noteRighe())
                m_note.inizia();
            else
                m_note.chiudi();
            m_numeroProposto.clear();
            Adodc1->CancelBatch();
            QN7Form::ButtonModifica(this);
            QN7Form::AbilitaControlli(this, true);
            caricaRighe();
            RigheGriglia::blocca(Fg1, false);
            if (!DuplicaDoc) {
                QN7Form::SvuotaCampi(this);
                for (C c : {C::Porto, C::Trasporto})
                    impostaTesto(c, QString());
            }
            for (C c : {C::Data, C::DataTrasporto, C::DataEvasione})
                if (auto* d = qobject_cast<CasellaData*>(campo(c)))
                    d->impostaValore(QDate::currentDate());
            if (auto* d = qobject_cast<CasellaData*>(campo(C::DataFineVal)))
                d->impostaValore(QDate::currentDate().addDays(m_profilo.giorniValidita));
            for (C c : {C::Chiuso, C::InEvidenza})
                if (auto* s = qobject_cast<QCheckBox*>(campo(c)))
                    s->setChecked(false);
            impostaTesto(C::Deposito,
                         form().GetTesto(QStringLiteral("SELECT CodDep FROM MAG_Depositi WHERE Predefinito = 1"),
                                         QStringLiteral("CodDep")));
            if (auto* s = qobject_cast<QCheckBox*>(campo(C::ScadenzeInFattura)))
                s->setChecked(true);
            strumentiDopoModifica(true);
            aggiungiRiga();
            if (!DuplicaDoc && m_profilo.nuovoImportiAZero) {
                for (C c : {C::SpeseBolli, C::SpeseIncasso, C::Acconto, C::SpeseSped, C::ImportoSconto})
                    if (campo(c))
                        impostaTesto(c, formatoImporto(numeroTesto(QStringLiteral("0") + testo(c))));
                if (campo(C::PercSconto))
                    impostaTesto(C::PercSconto,
                                 formatoPercentuale(numeroTesto(QStringLiteral("0") + testo(C::PercSconto))));
            }
            // A new document's number is taken by its first save; a kind without numbering has its
            // number typed.
            if (QWidget* numero = campo(C::Numero))
                numero->setEnabled(!numerazione());
            impostaTesto(C::IdDocumento, ID.toString());
            if (!DuplicaDoc || m_profilo.riformattaProvvigioniDuplicando)
                for (C c : {C::Perc1, C::Perc2})
                    if (campo(c))
                        impostaTesto(c, formatoPercentuale(numeroTesto(QStringLiteral("0") + testo(c))));
            Totali();
        });
    });
}

void EditorDocumento::Modifica() {
    if (rateIncassate() && form().MSGYesNO(QStringLiteral("Il documento presenta rate chiuse. Proseguire?"),
                                           m_profilo.titoloMessaggi) != Messaggi::OK)
        return;
    // Rows a later document took cannot change; the edit starts all the same.
    const AvvisoDocumento& avviso = m_profilo.avvisoImportato;
    if (!avviso.titolo.isEmpty() &&
        EliminazioneDocumento::haDocumentiCollegati(form(), int(DocumentiVendita::chiave(ID)), famiglia()))
        Messaggi::mostra({Messaggi::Tipo::Box, avviso.titolo, avviso.testo, avviso.intestazione});
    // The edit starts from the document as stored, its notes included (leggiPerModifica): the
    // window reads it again first when it moved since it was read. An edit refused there starts
    // nothing.
    try {
        QN7Form::ButtonModifica(this);
    } catch (...) {
        m_note.chiudi();
        throw;
    }
    QN7Form::AbilitaControlli(this, true);
    objTab().UnlockRighe(this);
    strumentiDopoModifica(true);
    if (m_profilo.duplicaSpentaInModifica)
        abilitaDuplica(false);
}

void EditorDocumento::leggiPerModifica() {
    // Read before the version the edit checks: they belong to the rows the window shows.
    if (noteRighe())
        m_note.carica(form(), DocumentiVendita::chiave(ID));
}

void EditorDocumento::Salva() {
    // A value the open cell refuses stops the save (the grid has told why).
    if (!Fg1->FinishEditing())
        return;
    if (Fg1->Cols() > 1)
        Fg1->setCol(1);
    // The totals the save stores, the journal line and the instalments read the boxes: they
    // follow every amount of the edit, also one a look-up wrote. A package count typed over the
    // automatic one stays as typed.
    {
        const QString colli = testo(C::Colli);
        Totali();
        if (campo(C::Colli))
            impostaTesto(C::Colli, colli);
    }
    if (!convalida())
        return;
    // One transaction: rows, head, footer and postings, or nothing; on failure the window stays in
    // edit mode with what was typed.
    const bool salvato = ErroreTrappola::esegui(trappola(), QStringLiteral("SalvaDati"), [this] {
        const Parametri p{{QStringLiteral("ID"), DocumentiVendita::chiave(ID)}};
        form().RSxSalvare(this, QStringLiteral("SELECT * FROM %1 WHERE IDDoc = :ID").arg(tabelle().testa), p,
                          QStringLiteral("SELECT * FROM %1 WHERE IDDoc = :ID").arg(tabelle().piede), p);
    });
    if (!salvato)
        return;
    m_giaImportati.clear();
    m_note.chiudi();
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    RigheGriglia::blocca(Fg1, true);
    if (rileggiDopoConferma([this] { ricaricaDocumento(); },
                               QStringLiteral("Documento salvato con il numero %1").arg(testo(C::Numero))))
        EVENTITreeView();
}

void EditorDocumento::strumentiDopoSalvataggio() {
    // Only a stored document can be printed or duplicated; the edit-only imports go off.
    ActiveBar21->Tools(6).setEnabled(true);
    strumentiDopoModifica(false);
    abilitaDuplica(true);
}

void EditorDocumento::SalvaDati(RecordsetPtr, RecordsetPtr) {
    // The rows first, under this document's key and in their grid order; they stay pending
    // until the save's transaction commits.
    NumeraRighe();
    const int colDoc = Fg1->ColIndex(ColIDDoc);
    const qlonglong k = DocumentiVendita::chiave(ID);
    for (int r = 1; r < Fg1->Rows() && colDoc >= 0; ++r)
        if (qlonglong(Fg1->ValueMatrix(r, colDoc)) != k)
            Fg1->setValueMatrix(r, colDoc, k);
    DocumentoDaSalvare doc = documentoDaSalvare();
    // What the stored rows carried, read before this edit's rows are written: the save moves each
    // source row by what changed, whatever the kind of the linked rows, and leaves one closed by
    // F12 or its document's close flag closed (a row carried whole is not closed).
    doc.righeEvase = QuantitaEvase::righeEvase(form(), int(k), famiglia());
    // The costs' VAT of a footer an earlier version saved is read from the totals of the stored rows.
    doc.codiceSpese = IvaSpese::delDocumento(Connessioni::apri(form().parametri()), tabelle().piede, k);
    Adodc1->UpdateBatch();
    // The row notes under the rows' numbers as just written.
    if (m_note.attive())
        m_note.scrivi(form(), k);
    impostaTesto(C::Numero, registraDocumento(doc));
}

void EditorDocumento::Annulla() {
    if (form().MSGYesNO(QStringLiteral("Si desidera annullare l'operazione?"), titoloDomande()) !=
        Messaggi::OK)
        return;
    // The database first: when it fails the window stays in edit mode as it was, and "Annulla" can
    // be pressed again.
    if (abbandona() == FineAbbandono::Salvata)
        return;
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    ActiveBar21->Tools(6).setEnabled(true);
    strumentiDopoModifica(false);
    abilitaDuplica(true);
    objTab().BloccoRighe(this);
    rileggiDopoAbbandono([this] { ricaricaDocumento(); });
}

std::function<void()> EditorDocumento::fotografiaPropria() {
    // The rows with their pictures (the base's), and what the window keeps of the document shown.
    std::function<void()> righe = FinestraRecord::fotografiaPropria();
    const double ivaSpese = IVABoleInc;
    const QString numeroProposto = m_numeroProposto, annoData = dataDocXChange;
    return [this, righe = std::move(righe), ivaSpese, numeroProposto, annoData] {
        righe();
        IVABoleInc = ivaSpese;
        m_numeroProposto = numeroProposto;
        dataDocXChange = annoData;
    };
}

QString EditorDocumento::tabellaRecord(QString* colonnaChiave) const {
    if (colonnaChiave)
        *colonnaChiave = QStringLiteral("IDDoc");
    return tabelle().testa;
}

QVariant EditorDocumento::chiaveRecord() const {
    return DocumentiVendita::chiave(ID);
}

void EditorDocumento::ricaricaDocumento(const QString& direzione) {
    form().MoveRecord(CampoChiave, this, direzione, QueryLista,
                      DocumentiVendita::parametriElenco(m_profilo.regole.tipoDocumento));
}

void EditorDocumento::Naviga(const QString& direzione) {
    ricaricaDocumento(direzione);
}

void EditorDocumento::ELIMINA() {
    ErroreTrappola::esegui(trappola(), QStringLiteral("ELIMINA"), [this] {
        if (rateIncassate()) {
            Messaggi::mostra({Messaggi::Tipo::Box, m_profilo.titoloMessaggi, m_profilo.testoRateChiuse,
                              m_profilo.intestazioneRateChiuse});
            return;
        }
        if (EliminazioneDocumento::haDocumentiCollegati(form(), int(DocumentiVendita::chiave(ID)),
                                                        famiglia())) {
            Messaggi::mostra(
                {Messaggi::Tipo::Box,
                 m_profilo.titoloCollegato.isEmpty() ? m_profilo.titoloMessaggi : m_profilo.titoloCollegato,
                 m_profilo.testoCollegato, m_profilo.intestazioneCollegato});
            return;
        }
        const bool conferma =
            form().MSGYesNO(QStringLiteral("Confermi la cancellazione?"), m_profilo.titoloMessaggi) == Messaggi::OK;
        if (conferma)
            eliminaDocumento();
        rileggiDopoEliminazione(conferma, [this] { ricaricaDocumento(); });
    });
}

void EditorDocumento::scartaModificheRighe() {
    // The edit's rows and notes were never stored: they just go.
    Adodc1->CancelBatch();
    m_note.chiudi();
    m_giaImportati.clear();
}

void EditorDocumento::eliminaRigaRiservata() {
    DocumentiVendita::rimuoviTestataAbbandonata(form(), ID, famiglia());
}

FinestraRecord::Istruzione EditorDocumento::istruzioneRigaRiservata() const {
    const qlonglong chiave = DocumentiVendita::chiave(ID);
    if (chiave == 0)
        return {};
    return {DocumentiVendita::testoRimozioneTestata(famiglia()), {{QStringLiteral("ID"), chiave}}};
}

void EditorDocumento::statoIniziale() {
    FinestraRecord::statoIniziale();
    m_note.chiudi();
    ActiveBar21->Tools(6).setEnabled(true);
    strumentiDopoModifica(false);
    RigheGriglia::blocca(Fg1, true);
}

bool EditorDocumento::CheckCAMPI() {
    return verificaMotivi(motiviCheckCAMPI());
}

QString EditorDocumento::motiviCheckCAMPI() const {
    const QString a = QStringLiteral("\r\n");
    QString motivi;
    if (campo(C::NomeCliente) && testo(C::NomeCliente).isEmpty())
        motivi += m_profilo.titoloParteMancante + a;
    // The document's date decides its year, number and postings: it cannot be left out.
    if (campo(C::Data) && !dataDocumento().isValid())
        motivi += QStringLiteral("Inserire la data del documento") + a;
    if (!m_profilo.motivoNumeroMancante.isEmpty() && campo(C::Numero) && testo(C::Numero).trimmed().isEmpty())
        motivi += m_profilo.motivoNumeroMancante + a;
    if (campo(C::Pagamento) && !m_profilo.pagamentoNascosto && testo(C::Pagamento).isEmpty())
        motivi += QStringLiteral("Necessaria la Condizione di pagamento") + a;
    // A number typed from the party's document (no series to take one from) cannot be left out;
    // a kind with its own reason for it has said so above.
    if (m_profilo.regole.serieNumerazione.isEmpty() && m_profilo.motivoNumeroMancante.isEmpty() && campo(C::Numero) &&
        testo(C::Numero).trimmed().isEmpty())
        motivi += QStringLiteral("Inserire il numero documento") + a;
    if (testo(C::OraTrasporto).size() >= 6)
        motivi += QStringLiteral("Impostare correttamente l'ora trasporto") + a;
    for (C c : {C::Perc1, C::Perc2})
        if (campo(c) && !testo(c).trimmed().isEmpty()) {
            const std::optional<double> v = FlexGrid::numero(testo(c));
            if (!v || *v < 0 || *v > 100)
                motivi += QStringLiteral("Impostare correttamente la percentuale di provvigione") + a;
        }
    if (Fg1->Rows() < 2)
        motivi += QStringLiteral("Inserire almeno una riga nel documento") + a;
    const int tipo = Fg1->ColIndex(ColTipo), iva = Fg1->ColIndex(ColCodIVA),
              conto = Fg1->ColIndex(ColCodConto);
    for (int r = 1; r < Fg1->Rows() && tipo >= 0; ++r) {
        if (Fg1->TextMatrix(r, tipo) == QLatin1String("3"))
            continue;
        if (iva >= 0 && Fg1->TextMatrix(r, iva).isEmpty())
            motivi += QStringLiteral("Inserire il Codice IVA alla riga %1").arg(r) + a;
        if (conto >= 0 && Fg1->TextMatrix(r, conto).isEmpty())
            motivi += QStringLiteral("Inserire la Contropartita alla riga %1").arg(r) + a;
    }
    return motivi;
}

// ---- tools ----

void EditorDocumento::stampa() {
    const QString layout = fincati->currentText();
    const QString cartella = QStringLiteral("Rpt\\Fincati\\") + m_profilo.cartellaLayout;
    const auto rifiuta = [this](const QString& testo) {
        Messaggi::mostra({Messaggi::Tipo::Box, m_profilo.titoloMessaggi, testo,
                          QStringLiteral("Impossibile stampare il documento:")});
    };
    // Only a file of the layout folder: a name that could lead outside it is refused, and not
    // kept as the default.
    if (layout.trimmed().isEmpty()) {
        rifiuta(QStringLiteral("Nessun fincato disponibile nella cartella %1.").arg(cartella));
        return;
    }
    if (layout.contains(QLatin1Char('/')) || layout.contains(QLatin1Char('\\')) ||
        layout.contains(QLatin1String(".."))) {
        rifiuta(
            QStringLiteral("Il nome del fincato \"%1\" non è valido: deve essere un file della cartella %2.")
                .arg(layout, cartella));
        return;
    }
    // The layout chosen is the default next time, even when the viewer cannot open it.
    DocumentiVendita::impostaLayoutPredefinito(form(), m_profilo.colonnaLayout, layout);
    if (!QFileInfo(Impostazioni::percorso(QStringLiteral("Rpt/Fincati/") + m_profilo.cartellaLayout +
                                          QLatin1Char('/') + layout))
             .isFile()) {
        rifiuta(QStringLiteral("Il fincato \"%1\" non si trova nella cartella %2.").arg(layout, cartella));
        return;
    }
    stampaReport(m_profilo.percorsoLayout(layout), m_profilo.captionStampa);
}

void EditorDocumento::stampaReport(const QString& percorso, const QString& caption) {
    const qlonglong chiave = DocumentiVendita::chiave(ID);
    QString formula;
    if (m_profilo.formulaStampa.isEmpty() || m_profilo.elencoConFormula) {
        // Written again, on a form of its own, when the connection's session is replaced before the
        // print reads the list.
        const ParametriConnessione p = form().parametri();
        const QString testa = tabelle().testa;
        RigheTemporanee::riempi(p, {QStringLiteral("Report_IdFatture")}, [p, testa, chiave] {
            QN7Form f;
            f.impostaParametri(p);
            f.EseguiQuery(QStringLiteral("DELETE FROM Report_IdFatture"));
            f.EseguiQuery(
                QStringLiteral("INSERT INTO Report_IdFatture (IDDoc) SELECT IDDoc FROM %1 WHERE IDDoc = :ID").arg(testa),
                {{QStringLiteral("ID"), chiave}});
        });
    }
    if (!m_profilo.formulaStampa.isEmpty())
        formula = m_profilo.formulaStampa.arg(chiave);
    Report::istanza()->LoadReport(percorso, caption, formula, QString());
}

void EditorDocumento::etichette() {
    // The labels window, on the items of the document shown.
    QWidget* w = RegistroFinestre::finestra(QStringLiteral("StampaEtichette"));
    if (!w)
        return;
    w->show();
    if (auto* t = w->findChild<QLineEdit*>(QStringLiteral("Text1")))
        t->setText(QString::number(DocumentiVendita::chiave(ID)));
}

void EditorDocumento::scadenzario() {
    if (testo(C::NomeCliente).isEmpty() || m_profilo.finestraScadenzario.isEmpty())
        return;
    auto* w = qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(m_profilo.finestraScadenzario));
    if (!w)
        return;
    const QVariant chiave = chiaveONull(testo(C::CodiceCliente));
    form().RSxModifica(w,
                       QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID"),
                       {{QStringLiteral("ID"), chiave}}, chiave);
}

void EditorDocumento::importa(const FonteImportazione& fonte) {
    // The import window, once it exists, prepares itself for this document and the source kind.
    QWidget* w = RegistroFinestre::finestra(QStringLiteral("ImportaDoc"));
    if (!w)
        return;
    QMetaObject::invokeMethod(w, "LoadTesta", Qt::DirectConnection, Q_ARG(QWidget*, this),
                              Q_ARG(int, fonte.tipoDocumento));
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
}

// ---- save and delete ----

DocumentoDaSalvare EditorDocumento::documentoDaSalvare() const {
    auto opzionale = [this](C c) -> std::optional<double> {
        if (!campo(c) || testo(c).isEmpty())
            return std::nullopt;
        return numeroDi(c);
    };
    auto data = [this](C c) {
        auto* d = qobject_cast<CasellaData*>(campo(c));
        return d ? d->valore() : QDate();
    };
    auto spunta = [this](C c) {
        auto* s = qobject_cast<QCheckBox*>(campo(c));
        return s && s->isChecked();
    };
    DocumentoDaSalvare d;
    TestaDocumento& t = d.testa;
    t.idDoc = int(DocumentiVendita::chiave(ID));
    t.idAnagrafica = chiaveONull(testo(C::CodiceCliente));
    t.dataDocumento = data(C::Data);
    t.numeroDocumento = testo(C::Numero);
    t.numeroProposto = m_numeroProposto;
    t.suffisso = testo(C::Suffisso);
    t.codPagamento = testo(C::Pagamento);
    t.codListino = testo(C::Listino);
    t.codDep = testo(C::Deposito);
    t.codDepDest = testo(C::DepositoDest);
    t.totImponibile = opzionale(C::TotImponibile);
    t.totImpostaMostrata = numeroDi(C::TotImposta);
    t.totDocumentoMostrato = numeroDi(C::TotDocumento);
    t.totDaPagare = numeroDi(C::TotDaPagare);
    // Where stored NULL expenses show empty, an empty advance box leaves the stored advance alone.
    t.acconto =
        m_profilo.speseNulleVuote ? opzionale(C::Acconto) : std::optional<double>(numeroDi(C::Acconto));
    t.stampaNoteArticoli = spunta(C::StampaNoteArticoli);
    t.scadenzeInFattura = spunta(C::ScadenzeInFattura);
    t.nostroRif = testo(C::NostroRif);
    t.vostroRif = testo(C::VostroRif);
    t.commento = testo(C::Commento);
    t.dataEvasione = data(C::DataEvasione);
    t.dataFineVal = data(C::DataFineVal);
    t.inEvidenza = spunta(C::InEvidenza);
    t.idNoteArticoli = testo(C::IdNoteArticoli);
    t.chiudi = spunta(C::Chiuso);
    d.colonne = {
        m_profilo.ha(C::Suffisso),       m_profilo.ha(C::Deposito),     m_profilo.ha(C::ScadenzeInFattura),
        m_profilo.ha(C::SpeseSped),      m_profilo.ha(C::DataEvasione), m_profilo.ha(C::InEvidenza),
        m_profilo.ha(C::IdNoteArticoli), m_profilo.ha(C::TotDaPagare),  m_profilo.ha(C::Acconto),
        m_profilo.ha(C::DepositoDest),   m_profilo.ha(C::DataFineVal)};

    PiedeDocumento& p = d.piede;
    p.speseBolli = opzionale(C::SpeseBolli);
    p.speseIncasso = opzionale(C::SpeseIncasso);
    p.speseSped = opzionale(C::SpeseSped);
    p.importoSconto = numeroDi(C::ImportoSconto);
    p.percSconto = numeroDi(C::PercSconto);
    p.aspetto = testo(C::Aspetto);
    p.codPorto = testo(C::Porto);
    p.causaleTrasporto = testo(C::Causale);
    p.oraTrasporto = testo(C::OraTrasporto);
    p.dataTrasporto = data(C::DataTrasporto);
    p.codTrasporto = testo(C::Trasporto);
    p.totNumColli = opzionale(C::Colli);
    p.totPesoNetto = opzionale(C::PesoNetto);
    p.totPesoLordo = opzionale(C::PesoLordo);
    p.totCubaggio = opzionale(C::Cubaggio);
    p.idVettore1 = chiaveONull(testo(C::Vettore));
    p.ragSocSped = testo(C::RagSocSped);
    p.indirizzoSped = testo(C::IndirizzoSped);
    p.capSped = testo(C::CapSped);
    p.cittaSped = testo(C::CittaSped);
    p.provSped = testo(C::ProvSped);
    p.idIndirizzoMerce = chiaveONull(testo(C::IndirizzoMerce));
    p.idAgente = chiaveONull(testo(C::Agente));
    p.perc1 = opzionale(C::Perc1);
    p.perc2 = opzionale(C::Perc2);
    p.idVettore3 = chiaveONull(testo(C::Caricatore));
    p.nomeCompilatore = testo(C::NomeCompilatore);
    p.luogoCompilaz = testo(C::LuogoCompilaz);
    p.luogoCarico = testo(C::LuogoCarico);
    p.propMerce = testo(C::PropMerce);
    p.bancaliATerra = testo(C::BancaliATerra);
    return d;
}

QString EditorDocumento::registraDocumento(const DocumentoDaSalvare& doc) {
    return SalvataggioDocumento::salva(form(), doc, m_profilo.regole);
}

void EditorDocumento::eliminaDocumento() {
    EliminazioneDocumento::elimina(form(), int(DocumentiVendita::chiave(ID)), m_profilo.regole);
}

// ---- duplication ----

void EditorDocumento::DuplicaDocumento() {
    // The duplication reports under the window's name in every kind.
    ErroreTrappola::esegui(nome(), QStringLiteral("DuplicaDocumento"), [this] {
        const qlonglong origine = DocumentiVendita::chiave(ID);
        if (origine == 0)
            throw ErroreApplicazione(13, QStringLiteral("Type mismatch"));
        // A document never saved gives way: its reserved head must not stay behind.
        const bool abbandonata = DocumentiVendita::rimuoviTestataAbbandonata(form(), ID, famiglia());
        // No number: the copy takes the year's next one at its first save.
        impostaTesto(C::Numero, QString());
        NUOVO(true);
        const qlonglong nuovo = DocumentiVendita::chiave(ID);
        if ((nuovo == origine && !abbandonata) || !inModifica())
            return; // no new key: NUOVO has said why
        // The copy's rows start without long texts; the notes of an edit of the first document
        // were never stored and go with it, so the first stays as stored.
        if (noteRighe())
            m_note.inizia();
        if (Fg1->Rows() >= 2)
            Fg1->RemoveItem(1);
        ImportazioneRighe::aggiungiRighe(Fg1, ImportazioneRighe::righeCopiate(form(), origine, nuovo));
        applicaColonneRighe();
        FormatGRID();
        // The stored prices are net already: the amounts follow them as they stand.
        ricalcolaImportiRighe();
        Totali();
        abilitaDuplica(false);
    });
}

// ---- import target ----

qlonglong EditorDocumento::chiaveDestinazione() const {
    return DocumentiVendita::chiave(ID);
}

void EditorDocumento::bloccaParte() {
    if (QWidget* pulsante = campo(C::PulsanteCliente))
        pulsante->setEnabled(false);
}

void EditorDocumento::scriviTesta(CampoDocumento ruolo, const QVariant& valore) {
    if (!campo(ruolo))
        return;
    switch (ruolo) {
    case C::SpeseBolli:
    case C::SpeseIncasso:
    case C::SpeseSped:
    case C::ImportoSconto:
        impostaTesto(ruolo, formatoImporto(valore.toDouble()));
        break;
    case C::PercSconto:
    case C::Perc1:
    case C::Perc2:
        impostaTesto(ruolo, formatoPercentuale(valore.toDouble()));
        break;
    default:
        impostaTesto(ruolo, valore.isNull() ? QString() : valore.toString());
    }
    // The agent's name follows its key, as when the document is loaded.
    if (ruolo == C::Agente)
        impostaTesto(C::CodiceAgente,
                     form().GetTesto(
                         QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :a"),
                         QStringLiteral("RagioneSociale"),
                         chiaveParametro(QStringLiteral("a"), testo(C::Agente))));
}

void EditorDocumento::applicaColonneRighe() {
    objTab().LoadFormTable(this, true);
}

void EditorDocumento::ricalcolaImportiRighe() {
    ImportazioneRighe::ricalcolaImporti(form(), Fg1);
}
