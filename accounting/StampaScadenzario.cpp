/*
 * FormulaScadenzario::stampa turns a schedule Selezione into the report file, title,
 * record-selection formula and criterion text. StampaScadenzario is the window that fills that
 * Selezione. The constructor only builds rows; carica() sets the side (m_tipo), the party, the
 * dates and the checkboxes. Handlers keep "Tutti" and a chosen party apart, and "only open" and
 * "only closed" apart. anteprima() refuses to print when neither a party nor "Tutti" is given, and
 * otherwise hands the formula's result to the viewer.
 */
#include "StampaScadenzario.h"

#include "CasellaData.h"
#include "CodeLookupField.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "RicercheStampa.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace FormulaScadenzario {

SelezioneStampa::Stampa stampa(const Selezione& s) {
    // Only side 1 or 2 produces a print. Any other side returns an empty Stampa, whose empty file
    // tells anteprima to print nothing.
    if (s.tipo != 1 && s.tipo != 2)
        return {};
    SelezioneStampa::Formula f;
    // Quotes are stripped from the key, so "'42'" yields {TAB_Anagrafiche.IDAnagrafica}=42.
    if (!s.tutti)
        f << QStringLiteral("{TAB_Anagrafiche.IDAnagrafica}=") + QString(s.idParte).remove(QLatin1Char('\''));
    // Both bounds are inclusive.
    f << QStringLiteral("{Scadenze.DataScadenza}>=") + SelezioneStampa::data(s.dal) +
             QStringLiteral(" AND {Scadenze.DataScadenza}<=") + SelezioneStampa::data(s.al);
    // If both flags are set, soloAperte wins. Open means debit and credit still differ.
    if (s.soloAperte)
        f << QStringLiteral("{Scadenze.ImportoDare}<>{Scadenze.ImportoAvere}");
    else if (s.soloChiuse)
        f << QStringLiteral("{Scadenze.ImportoDare}={Scadenze.ImportoAvere}");
    f << QStringLiteral("{Scadenze.TipoAnagrafica}=") + QString::number(s.tipo);
    QString criterio = QStringLiteral("Data scadenza dal ") + SelezioneStampa::dataTesto(s.dal) +
                       QStringLiteral(" al ") + SelezioneStampa::dataTesto(s.al);
    // The agent applies only to receivables. The filter is added only for a non-empty key, but the
    // criterion always gets " - Agente: " followed by the name, even when the name is empty.
    if (s.tipo == 1) {
        if (!s.idAgente.isEmpty())
            f << QStringLiteral("{VEN_Footer.IDAgente}=") + QString(s.idAgente).remove(QLatin1Char('\''));
        criterio += QStringLiteral(" - Agente: ") + s.agente;
    }
    // Both sides use the same report file and differ only in the title and in the TipoAnagrafica
    // term.
    return {QStringLiteral("\\Rpt\\Contabilita\\Scadenzario.rpt"),
            s.tipo == 1 ? QStringLiteral("Stampa Scadenzario Clienti") : QStringLiteral("Stampa Scadenzario Fornitori"),
            f.testo(), criterio};
}

} // namespace FormulaScadenzario

namespace {

// The party and agent look-ups of this window: active parties of one role.
QString ricercaParti(const char* ruolo) {
    // %1 is the role's flag column. For example, "Agente" gives WHERE Agente = 1, listing only
    // active agents.
    return QStringLiteral("SELECT TAB_Anagrafiche.RagioneSociale,TAB_Anagrafiche.PartitaIva,"
                          "TAB_Anagrafiche.CodiceFiscale,TAB_Anagrafiche.Indirizzo,TAB_Anagrafiche.Citta,"
                          "TAB_Anagrafiche.Cap,TAB_Anagrafiche.Provincia,TAB_Anagrafiche.Telefono,"
                          "TAB_Anagrafiche.IdAnagrafica FROM TAB_Anagrafiche WHERE %1 = 1 AND FineValidita=0 "
                          "ORDER BY RagioneSociale")
        .arg(QLatin1String(ruolo));
}
// The column headings shared by both look-ups. IDAnagrafica comes last and is the key column.
const QString ColonneParti =
    QStringLiteral("RagioneSociale,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,Provincia,Telefono,IDAnagrafica");

} // namespace

StampaScadenzario::StampaScadenzario(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("StampaScadenzario"), QStringLiteral("Stampa Scadenzario"), false, parent),
      m_form(form) {
    // This must be the first row the window adds, because its label is read from grid cell (0, 0).
    m_parte = ricerca(QStringLiteral("Cliente/Fornitore"), QStringLiteral("TextIDAnag"), QStringLiteral("Command1"),
                      QStringLiteral("Text1"));
    Label1 = qobject_cast<QLabel*>(griglia()->itemAtPosition(0, 0)->widget());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("Index", 0);
    TextIDAnag = m_parte->codice();
    TextIDAnag->hide();
    Text1 = m_parte->descrizione();
    m_parte->impostaBackspace(false);
    // Both look-ups take their names from RicercheStampa::nomeParte, given the key.
    m_parte->impostaDescrizione(RicercheStampa::nomeParte(m_form));
    connect(m_parte, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command1_Click"), [this] {
            // The role is chosen when the list is opened, so it follows the side last set by
            // carica.
            m_parte->apriRicerca(QStringLiteral("Anagrafica"), ricercaParti(m_tipo == 2 ? "Fornitore" : "Cliente"),
                                 ColonneParti, QStringLiteral("IDAnagrafica"));
        });
    });
    Check1 = new QCheckBox(QStringLiteral("Tutti i clienti/fornitori"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    riga(QString(), Check1);
    // Choosing a party drops "Tutti"; ticking "Tutti" drops the party.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!t.isEmpty())
            Check1->setChecked(false);
    });
    connect(Check1, &QCheckBox::toggled, this, [this](bool spuntato) {
        if (spuntato) {
            Text1->clear();
            TextIDAnag->clear();
        }
    });

    Cal1 = casellaData(QStringLiteral("Cal1"), QStringLiteral("Da data scadenza"));
    Cal2 = casellaData(QStringLiteral("Cal2"), QStringLiteral("A data scadenza"));

    auto* frame = new QGroupBox(QStringLiteral("Considera"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* opzioni = new QVBoxLayout(frame);
    Check2 = new QCheckBox(QStringLiteral("Solo rate aperte"), frame);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check3 = new QCheckBox(QStringLiteral("Solo rate chiuse"), frame);
    Check3->setObjectName(QStringLiteral("Check3"));
    opzioni->addWidget(Check2);
    opzioni->addWidget(Check3);
    riga(QString(), frame);
    // toggled also fires when code calls setChecked, so carica's resets and the mutual unchecking
    // in Check2_Click and Check3_Click run these handlers too.
    connect(Check2, &QCheckBox::toggled, this,
            [this] { trappola(QStringLiteral("Check2_Click"), [this] { Check2_Click(); }); });
    connect(Check3, &QCheckBox::toggled, this,
            [this] { trappola(QStringLiteral("Check3_Click"), [this] { Check3_Click(); }); });

    m_agente = ricerca(QStringLiteral("Agente"), QStringLiteral("TextIDAg"), QStringLiteral("Command2"),
                       QStringLiteral("Text2"));
    // The agent's label is read from the grid's last row, so this must follow the agent ricerca
    // directly.
    LabelAgente = qobject_cast<QLabel*>(griglia()->itemAtPosition(griglia()->rowCount() - 1, 0)->widget());
    LabelAgente->setObjectName(QStringLiteral("Label1"));
    LabelAgente->setProperty("Index", 3);
    TextIDAg = m_agente->codice();
    TextIDAg->hide();
    Text2 = m_agente->descrizione();
    m_agente->impostaBackspace(false);
    m_agente->impostaDescrizione(RicercheStampa::nomeParte(m_form));
    connect(m_agente, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command2_Click"), [this] {
            m_agente->apriRicerca(QStringLiteral("Anagrafica Agenti"), ricercaParti("Agente"), ColonneParti,
                                  QStringLiteral("IDAnagrafica"));
        });
    });
    // Backspace in the agent's name empties its hidden key too, so the agent filter is dropped.
    backspace(Text2, [this] {
        Text2->clear();
        TextIDAg->clear();
    });
}

void StampaScadenzario::carica(int tipoScadenzario, const QString& idParte) {
    trappola(QStringLiteral("Form_Load"), [&] {
        m_tipo = tipoScadenzario;
        // Any side other than 2 gets the customer captions and an enabled agent row, although
        // stampa prints only sides 1 and 2.
        const bool clienti = m_tipo != 2;
        Label1->setText(clienti ? QStringLiteral("Cliente") : QStringLiteral("Fornitore"));
        Check1->setText(clienti ? QStringLiteral("Tutti i clienti") : QStringLiteral("Tutti i fornitori"));
        setWindowTitle(clienti ? QStringLiteral("Selezione stampa Scadenzario Clienti")
                               : QStringLiteral("Selezione stampa Scadenzario Fornitori"));
        // Agents apply to receivables only, so the whole agent row is disabled for suppliers.
        LabelAgente->setEnabled(clienti);
        Text2->setEnabled(clienti);
        m_agente->pulsante()->setEnabled(clienti);
        // Unchecking Check2 here runs Check2_Click, which moves Cal1 to today. Cal1 is set again
        // below anyway.
        Check1->setChecked(false);
        Check2->setChecked(false);
        Check3->setChecked(false);
        // The schedule's key may arrive between quotes.
        TextIDAnag->setText(QString(idParte).remove(QLatin1Char('\'')));
        const QDate oggi = SelezioneStampa::oggi();
        Cal1->impostaValore(oggi);
        Cal2->impostaValore(SelezioneStampa::giornoNelMese(oggi, oggi.month() + 1));
        TextIDAg->clear();
        Text2->clear();
    });
}

// "Only open" moves the start date back to 1 January 2000 so that older unpaid instalments are
// included. Unticking it brings the start back to today.
void StampaScadenzario::Check2_Click() {
    if (Check2->isChecked()) {
        Check3->setChecked(false);
        Cal1->impostaValore(QDate(2000, 1, 1));
    } else {
        Cal1->impostaValore(SelezioneStampa::oggi());
    }
}

void StampaScadenzario::Check3_Click() {
    if (Check3->isChecked())
        Check2->setChecked(false);
}

// Every field is read as shown. The quote-stripping happens in anteprima and stampa.
FormulaScadenzario::Selezione StampaScadenzario::selezione() const {
    FormulaScadenzario::Selezione s;
    s.tipo = m_tipo;
    s.tutti = Check1->isChecked();
    s.idParte = TextIDAnag->text();
    s.dal = Cal1->valore();
    s.al = Cal2->valore();
    s.soloAperte = Check2->isChecked();
    s.soloChiuse = Check3->isChecked();
    s.idAgente = TextIDAg->text();
    s.agente = Text2->text();
    return s;
}

void StampaScadenzario::anteprima() {
    const FormulaScadenzario::Selezione s = selezione();
    // Without a party the report engine would refuse the empty key: say what is missing.
    if (!s.tutti && QString(s.idParte).remove(QLatin1Char('\'')).trimmed().isEmpty()) {
        Messaggi::avviso(m_tipo == 2 ? QStringLiteral("Selezionare il fornitore") : QStringLiteral("Selezionare il cliente"),
                         QStringLiteral("StampaScadenzario"));
        return;
    }
    // An empty file means a side outside 1 and 2, and then nothing is printed.
    const SelezioneStampa::Stampa p = FormulaScadenzario::stampa(s);
    if (!p.file.isEmpty())
        stampa(p);
}
