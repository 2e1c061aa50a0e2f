#include "FinestraRecord.h"

#include "ErroreTrappola.h"
#include "Messaggi.h"
#include "PosizioneFinestra.h"
#include "QN7Form.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
std::function<void()> g_aggiornaLista;

QString intestazioneMotivi() {
    return QStringLiteral("Non è possibile salvare a causa dei seguenti motivi:");
}
} // namespace

FinestraRecord::FinestraRecord(QN7Form& form, const QString& nomeFinestra, QWidget* parent)
    : QWidget(parent), m_form(form) {
    setObjectName(nomeFinestra);
    setWindowFlag(Qt::Window);
    layoutFinestra = new QVBoxLayout(this);
    ActiveBar21 = new ActiveBar(this);
    ActiveBar21->aggiungiStrumentiRecord();
    layoutFinestra->addWidget(ActiveBar21);
    connect(ActiveBar21, &ActiveBar::ToolClick, this, [this](Strumento* t) { ActiveBar21_ToolClick(t); });
}

bool FinestraRecord::inModifica() const {
    return !ActiveBar21->Tools(1).isEnabled();
}

void FinestraRecord::segnaCampoInput(QWidget* w, bool input) {
    w->setProperty(ProprietaCampoInput, input);
}

QWidget* FinestraRecord::controllo(const QString& nome) const {
    const QList<QWidget*> figli = findChildren<QWidget*>();
    for (QWidget* w : figli)
        if (w->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

void FinestraRecord::impostaAggiornamentoLista(std::function<void()> f) {
    g_aggiornaLista = std::move(f);
}

void FinestraRecord::EVENTITreeView() {
    if (g_aggiornaLista)
        g_aggiornaLista();
}

bool FinestraRecord::verificaMotivi(const QString& motivi) {
    if (motivi.isEmpty())
        return true;
    Messaggi::mostra({Messaggi::Tipo::Box, TitoloMessaggi, motivi, intestazioneMotivi()});
    return false;
}

void FinestraRecord::ricarica() {
    m_form.MoveRecord(CampoChiave, this, QStringLiteral("reload"), QueryLista);
}

void FinestraRecord::eliminaRigaRiservata() {
    if (chiaveNumerica() && !QueryRigaRiservata.isEmpty() && ID.isValid() && !ID.isNull())
        m_form.EseguiQuery(QueryRigaRiservata, parametriID());
}

void FinestraRecord::NUOVO() {
    ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [this] {
        if (!isVisible())
            show();
        scartaModificheRighe();
        QN7Form::ButtonModifica(this);
        QN7Form::AbilitaControlli(this, true);
        if (chiaveNumerica()) {
            QN7Form::SvuotaCampi(this);
            m_form.IDxNuovo(this, QueryChiavi, CampoChiave);
        } else {
            ID = NuovoCodice();
            QN7Form::SvuotaCampi(this);
            if (casellaChiave)
                casellaChiave->setEnabled(true);
        }
    });
}

void FinestraRecord::ELIMINA() {
    ErroreTrappola::esegui(nome(), QStringLiteral("ELIMINA"), [this] {
        auto controllo = [this] {
            bool ok = false;
            ErroreTrappola::esegui(nome(), QStringLiteral("CheckBeforeDELETE"),
                                   [&] { ok = CheckBeforeDELETE(); });
            return ok;
        };
        auto domanda = [this] {
            return m_form.MSGYesNO(QStringLiteral("Confermi la cancellazione?"), TitoloMessaggi) ==
                   Messaggi::OK;
        };
        const bool procedi =
            controlloPrimaDellaDomanda ? (controllo() && domanda()) : (domanda() && controllo());
        if (procedi)
            eliminaRecord();
        ricarica();
        EVENTITreeView();
    });
}

void FinestraRecord::eliminaRecord() {
    m_form.EseguiQuery(QueryElimina, parametriID());
}

void FinestraRecord::ActiveBar21_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"),
                           [this, Tool] { strumentoRecord(Tool->Name()); });
}

bool FinestraRecord::strumentoRecord(const QString& n) {
    if (n == QLatin1String("Nuovo"))
        NUOVO();
    else if (n == QLatin1String("Modifica"))
        Modifica();
    else if (n == QLatin1String("Elimina"))
        ELIMINA();
    else if (n == QLatin1String("Salva"))
        Salva();
    else if (n == QLatin1String("Annulla"))
        Annulla();
    else if (n == QLatin1String("Precedente"))
        Naviga(QStringLiteral("precedente"));
    else if (n == QLatin1String("Successivo"))
        Naviga(QStringLiteral("successivo"));
    else
        return false;
    return true;
}

void FinestraRecord::Modifica() {
    QN7Form::ButtonModifica(this);
    QN7Form::AbilitaControlli(this, true);
}

void FinestraRecord::Salva() {
    bool valido = false;
    ErroreTrappola::esegui(nome(), QStringLiteral("CheckCAMPI"), [&] { valido = CheckCAMPI(); });
    if (!valido)
        return;
    // One transaction: on failure nothing is stored and the window stays in edit mode with
    // what was typed (RSxSalvare puts the controls back); the error is shown.
    const bool salvato = ErroreTrappola::esegui(nome(), QStringLiteral("SalvaDati"), [this] {
        const Parametri p = parametriID();
        m_form.RSxSalvare(this, QuerySalva, p, QuerySalva2, QuerySalva2.isEmpty() ? Parametri() : p);
    });
    if (!salvato)
        return;
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    if (casellaChiave)
        casellaChiave->setEnabled(false);
    ricarica();
    EVENTITreeView();
}

void FinestraRecord::Annulla() {
    if (m_form.MSGYesNO(QStringLiteral("Si desidera annullare l'operazione?"), titoloDomande()) !=
        Messaggi::OK)
        return;
    scartaModificheRighe();
    eliminaRigaRiservata();
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    if (casellaChiave)
        casellaChiave->setEnabled(false);
    ricarica();
}

void FinestraRecord::Naviga(const QString& direzione) {
    m_form.MoveRecord(CampoChiave, this, direzione, QueryLista);
}

void FinestraRecord::statoIniziale() {
    QN7Form::ButtonDefault(this);
    QN7Form::AbilitaControlli(this, false);
    QN7Form::SvuotaCampi(this);
    if (casellaChiave)
        casellaChiave->setEnabled(false);
    ID = QVariant();
}

void FinestraRecord::setVisible(bool visibile) {
    if (visibile && !m_collocata && isWindow()) {
        m_collocata = true;
        PosizioneFinestra::colloca(this, nome());
    }
    QWidget::setVisible(visibile);
}

void FinestraRecord::hideEvent(QHideEvent* e) {
    if (m_collocata && isWindow() && !e->spontaneous())
        PosizioneFinestra::ricorda(this, nome());
    QWidget::hideEvent(e);
}

void FinestraRecord::closeEvent(QCloseEvent* e) {
    if (inModifica()) {
        if (m_form.MSGYesNO(QStringLiteral("Si desidera abbandonare la registrazione?"), titoloDomande()) !=
            Messaggi::OK) {
            e->ignore();
            return;
        }
        ErroreTrappola::esegui(nome(), QStringLiteral("Form_Unload"), [this] {
            scartaModificheRighe();
            eliminaRigaRiservata();
        });
    }
    e->accept();
    statoIniziale();
}
