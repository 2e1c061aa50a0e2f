/*
 * Builds the order-situation window: a party lookup, four date boxes, item, lot, variant and agent
 * lookups, an open/closed choice and a summary check, all added as rows of the base print window.
 * selezione() reads these widgets into a FormuleStampa::SelezioneOrdini, which anteprima() turns
 * into a print and excel() into an export query. The Tipo property, set through impostaTipo,
 * switches between customer and supplier mode. The party lookup reads fornitore() when clicked, so
 * a later change of mode takes effect without rebuilding the window.
 */
#include "SituazioneOrdini.h"

#include "ActiveBar.h"
#include "CasellaData.h"
#include "CodeLookupField.h"
#include "EsportaExcel.h"
#include "RicercheStampa.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SituazioneOrdini::SituazioneOrdini(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("SituazioneOrdini"), QStringLiteral("Situazione Ordini "), true, parent),
      m_form(form) {
    using namespace RicercheStampa;
    m_parte = ricerca(QStringLiteral("Cliente"), QStringLiteral("TextIDAnag"), QStringLiteral("Command1"),
                      QStringLiteral("Text1"));
    // The label is taken from cell 0,0 of the grid, so the party lookup must stay the first row
    // added; another row placed before it would make this cast yield a different widget or null.
    Label1 = qobject_cast<QLabel*>(griglia()->itemAtPosition(0, 0)->widget());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("Index", 0);
    TextIDAnag = m_parte->codice();
    TextIDAnag->hide();
    Text1 = m_parte->descrizione();
    m_parte->impostaDescrizione(nomeParte(m_form));
    // The mode is read at click time, so the list shown matches the mode set after construction.
    connect(m_parte, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command1_Click"),
                 [this] { apri(m_parte, fornitore() ? RicercheStampa::Fornitori : RicercheStampa::Clienti); });
    });
    // The name goes; the key stays, unused while the name is empty.
    backspace(Text1, [this] { Text1->clear(); });

    Cal1 = casellaData(QStringLiteral("Cal1"), QStringLiteral("Da data documento"));
    Cal2 = casellaData(QStringLiteral("Cal2"), QStringLiteral("A data documento"));
    Cal3 = casellaData(QStringLiteral("Cal3"), QStringLiteral("Da data prevista consegna"));
    Cal4 = casellaData(QStringLiteral("Cal4"), QStringLiteral("A data prevista consegna"));

    const auto codice = [this](const char* etichetta, const char* box, const char* pulsante) {
        return ricerca(QString::fromUtf8(etichetta), QString::fromLatin1(box), QString::fromLatin1(pulsante), {});
    };
    CodeLookupField* daArticolo = codice("Dall'articolo", "Text2", "Command2");
    CodeLookupField* aArticolo = codice("All'articolo", "Text3", "Command3");
    CodeLookupField* lotto = codice("Lotto", "Text5", "Command5");
    CodeLookupField* variante = codice("Variante", "Text4", "Command4");
    Text2 = daArticolo->codice();
    Text3 = aArticolo->codice();
    Text5 = lotto->codice();
    Text4 = variante->codice();
    connect(daArticolo, &CodeLookupField::ricercaRichiesta, this, [this, daArticolo] {
        trappola(QStringLiteral("Command2_Click"), [daArticolo] { apri(daArticolo, RicercheStampa::Articoli); });
    });
    connect(aArticolo, &CodeLookupField::ricercaRichiesta, this, [this, aArticolo] {
        trappola(QStringLiteral("Command3_Click"), [aArticolo] { apri(aArticolo, RicercheStampa::Articoli); });
    });
    connect(lotto, &CodeLookupField::ricercaRichiesta, this, [this, lotto] {
        // Opening the lot list empties Text3 first and lists only the lots not excluded of the
        // item in Text2.
        trappola(QStringLiteral("Command5_Click"), [this, lotto] {
            Text3->clear();
            lotto->apriRicerca(QStringLiteral("Lotti"),
                               QStringLiteral("SELECT MAG_AnagLotti.CodLotto,MAG_AnagLotti.DataProduzione,"
                                              "MAG_AnagLotti.DataScadenza FROM MAG_AnagLotti WHERE "
                                              "MAG_AnagLotti.CodArt = :CodArt AND MAG_AnagLotti.Escludi=0"),
                               QStringLiteral("CodLotto,DataProduzione,DataScadenza"), QStringLiteral("CodLotto"),
                               {{QStringLiteral("CodArt"), Text2->text()}});
        });
    });
    connect(variante, &CodeLookupField::ricercaRichiesta, this, [this, variante] {
        // As with lots, Text3 is emptied before the variant list, which is not restricted to any
        // item.
        trappola(QStringLiteral("Command4_Click"), [this, variante] {
            Text3->clear();
            variante->apriRicerca(QStringLiteral("Varianti Articolo"),
                                  QStringLiteral("SELECT CodVariante,Descrizione FROM MAG_Varianti"),
                                  QStringLiteral("CodVariante,Descrizione"), QStringLiteral("CodVariante"));
        });
    });

    m_agente = ricerca(QStringLiteral("Agente"), QStringLiteral("Text7"), QStringLiteral("Command6"),
                       QStringLiteral("Text6"));
    Text7 = m_agente->codice();
    Text7->hide();
    Text6 = m_agente->descrizione();
    // The agent's description comes from the same nomeParte lookup as the party's.
    m_agente->impostaDescrizione(nomeParte(m_form));
    connect(m_agente, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command6_Click"), [this] { apri(m_agente, RicercheStampa::Agenti); });
    });
    // Unlike the party box, the agent's backspace clears both the name and the hidden key.
    backspace(Text6, [this] {
        Text6->clear();
        Text7->clear();
    });

    auto* frame = new QGroupBox(QStringLiteral("Stato Ordini"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto* opzioni = new QVBoxLayout(frame);
    Option1 = new QRadioButton(QStringLiteral("Aperti"), frame);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option3 = new QRadioButton(QStringLiteral("Chiusi"), frame);
    Option3->setObjectName(QStringLiteral("Option3"));
    opzioni->addWidget(Option1);
    opzioni->addWidget(Option3);
    riga(QString(), frame);
    Check2 = new QCheckBox(QStringLiteral("Sintetico"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    riga(QString(), Check2);

    // Defaults are set inside the trap: both start dates to the first day of this year, both end
    // dates to the day giornoNelMese gives for today and the next month number, and open orders
    // selected.
    trappola(QStringLiteral("Form_Load"), [this] {
        const QDate oggi = SelezioneStampa::oggi();
        const QDate inizio(oggi.year(), 1, 1);
        const QDate fine = SelezioneStampa::giornoNelMese(oggi, oggi.month() + 1);
        Cal1->impostaValore(inizio);
        Cal3->impostaValore(inizio);
        Cal2->impostaValore(fine);
        Cal4->impostaValore(fine);
        Option1->setChecked(true);
    });
    // Customer mode is applied at construction, setting the title, Label1 and the agent controls
    // before any Tipo is set from outside.
    impostaTipo(QStringLiteral("da Cliente"));
}

void SituazioneOrdini::impostaTipo(const QString& t) {
    m_tipo = t;
    setWindowTitle(QStringLiteral("Situazione Ordini ") + t);
    QString etichetta = t;
    // Both prefixes are stripped for the caption: "da Cliente" gives "Cliente" and "a Fornitore"
    // gives "Fornitore".
    Label1->setText(etichetta.remove(QStringLiteral("da ")).remove(QStringLiteral("a ")));
    // In supplier mode the agent box, its button and toolbar tool 26 are disabled, in line with
    // the formula, which ignores the agent for supplier orders.
    ActiveBar22->Tools(26).setEnabled(!fornitore());
    Text6->setEnabled(!fornitore());
    m_agente->pulsante()->setEnabled(!fornitore());
}

FormuleStampa::SelezioneOrdini SituazioneOrdini::selezione() const {
    FormuleStampa::SelezioneOrdini s;
    s.fornitore = fornitore();
    // The hidden keys are used only when their visible names are filled, so a name cleared by
    // backspace drops the party or agent from the selection.
    if (!Text1->text().isEmpty())
        s.idParte = TextIDAnag->text();
    s.docDal = Cal1->valore();
    s.docAl = Cal2->valore();
    s.consDal = Cal3->valore();
    s.consAl = Cal4->valore();
    s.daArticolo = Text2->text();
    s.aArticolo = Text3->text();
    s.lotto = Text5->text();
    s.variante = Text4->text();
    if (!Text6->text().isEmpty())
        s.idAgente = Text7->text();
    s.chiusi = Option3->isChecked();
    s.sintetico = Check2->isChecked();
    return s;
}

void SituazioneOrdini::anteprima() {
    stampa(FormuleStampa::situazioneOrdini(selezione()));
}

void SituazioneOrdini::excel() {
    // The export query covers customer orders only, so supplier mode exports nothing.
    if (fornitore())
        return;
    const FormuleStampa::Query q = FormuleStampa::esportazioneOrdini(selezione());
    EsportaQuery(m_form, q.sql, q.parametri);
}
