/*
 * Builds the "Scheda Contabile" selection window: a date range, look-ups for account, reason and
 * party, and a customers/suppliers choice. Each look-up fills its description by querying the
 * company database through m_form. The party list depends on which side is checked, and switching
 * side empties the party. At opening the dates cover the month of today and "Clienti" is checked.
 * anteprima() closes any open viewer, then prints what selezione() collects through
 * SchedaContabile::stampa.
 */
#include "SituazioneConti.h"

#include "CasellaData.h"
#include "CodeLookupField.h"
#include "QN7Form.h"
#include "Report.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

SituazioneConti::SituazioneConti(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("SituazioneConti"), QStringLiteral("Scheda Contabile"), false, parent),
      m_form(form) {
    Cal1 = casellaData(QStringLiteral("Cal1"), QStringLiteral("Da data documento"));
    Cal2 = casellaData(QStringLiteral("Cal2"), QStringLiteral("A data documento"));

    // The account look-up provides two boxes: Text1 for the code and Text19 for its description.
    m_conto = ricerca(QStringLiteral("Conto"), QStringLiteral("Text1"), QStringLiteral("Command1"),
                      QStringLiteral("Text19"));
    Text1 = m_conto->codice();
    Text19 = m_conto->descrizione();
    // The description is read by code from TAB_PianoDeiConti, with the code passed as the bound
    // parameter :c, not pasted into the SQL.
    m_conto->impostaDescrizione([this](const QString& codice) {
        return m_form.GetTesto(QStringLiteral("SELECT Descrizione FROM TAB_PianoDeiConti WHERE CodConto = :c"),
                               QStringLiteral("Descrizione"), {{QStringLiteral("c"), codice}});
    });
    // trappola runs the click handler under the name "Command1_Click". The list shows every
    // account, ordered by code.
    connect(m_conto, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command1_Click"), [this] {
            m_conto->apriRicerca(QStringLiteral("Piano dei conti"),
                                 QStringLiteral("SELECT CodConto,Descrizione FROM TAB_PianoDeiConti ORDER BY CodConto"),
                                 QStringLiteral("CodConto,Descrizione"), QStringLiteral("CodConto"));
        });
    });

    m_causale = ricerca(QStringLiteral("Causale"), QStringLiteral("Text2"), QStringLiteral("Command2"),
                        QStringLiteral("Text3"));
    Text2 = m_causale->codice();
    Text3 = m_causale->descrizione();
    m_causale->impostaDescrizione([this](const QString& codice) {
        return m_form.GetTesto(QStringLiteral("SELECT Descrizione FROM SCAD_CausaliContabili WHERE CodCausale = :c"),
                               QStringLiteral("Descrizione"), {{QStringLiteral("c"), codice}});
    });
    connect(m_causale, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command2_Click"), [this] {
            m_causale->apriRicerca(QStringLiteral("Causali contabili"),
                                   QStringLiteral("SELECT CodCausale,Descrizione FROM SCAD_CausaliContabili "
                                                  "ORDER BY CodCausale"),
                                   QStringLiteral("CodiceCausale,Descrizione"), QStringLiteral("CodiceCausale"));
        });
    });

    // Frame1 holds the two side buttons in a row, and the stretch keeps them at the left. riga
    // with an empty caption adds the frame as a row of its own.
    auto* frame = new QGroupBox(QStringLiteral("Clienti/Fornitori"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* opzioni = new QHBoxLayout(frame);
    Option1 = new QRadioButton(QStringLiteral("Clienti"), frame);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Fornitori"), frame);
    Option2->setObjectName(QStringLiteral("Option2"));
    opzioni->addWidget(Option1);
    opzioni->addWidget(Option2);
    opzioni->addStretch();
    riga(QString(), frame);

    // The party: its key (never shown) and its name, filled by the look-up.
    m_parte = ricerca(QStringLiteral("Cliente"), QStringLiteral("TextIDAnag"), QStringLiteral("Command3"),
                      QStringLiteral("Text4"));
    TextIDAnag = m_parte->codice();
    TextIDAnag->hide();
    Text4 = m_parte->descrizione();
    // The party row's label is taken from column 0 of the grid's last row, so this must run right
    // after the party ricerca and before any other row is added. If that cell is empty or holds no
    // QLabel, Label1_4 stays null and sceltaParte leaves the caption alone.
    QLayoutItem* etichetta = griglia()->itemAtPosition(griglia()->rowCount() - 1, 0);
    Label1_4 = etichetta ? qobject_cast<QLabel*>(etichetta->widget()) : nullptr;
    if (Label1_4) {
        Label1_4->setObjectName(QStringLiteral("Label1"));
        Label1_4->setProperty("Index", 4);
    }
    // The key is IDAnagrafica as text. A key that does not parse as a number, such as an empty
    // box, gives an empty name without any query. "42" looks up the RagioneSociale of id 42.
    m_parte->impostaDescrizione([this](const QString& chiave) {
        bool numero = false;
        const qlonglong id = chiave.toLongLong(&numero);
        if (!numero)
            return QString();
        return m_form.GetTesto(QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID"),
                               QStringLiteral("RagioneSociale"), {{QStringLiteral("ID"), id}});
    });
    connect(m_parte, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command3_Click"), [this] {
            // The list holds only active parties (FineValidita=0) of the checked side. %1 becomes
            // the flag column, e.g. "Fornitore = 1" when Option2 is checked. IDAnagrafica is the
            // key column that goes back into TextIDAnag.
            m_parte->apriRicerca(
                QStringLiteral("Anagrafica"),
                QStringLiteral("SELECT TAB_Anagrafiche.RagioneSociale,TAB_Anagrafiche.PartitaIva,"
                               "TAB_Anagrafiche.CodiceFiscale,TAB_Anagrafiche.Indirizzo,TAB_Anagrafiche.Citta,"
                               "TAB_Anagrafiche.Cap,TAB_Anagrafiche.Provincia,TAB_Anagrafiche.Telefono,"
                               "TAB_Anagrafiche.IdAnagrafica FROM TAB_Anagrafiche WHERE %1 = 1 AND "
                               "FineValidita=0 ORDER BY RagioneSociale")
                    .arg(Option2->isChecked() ? QStringLiteral("Fornitore") : QStringLiteral("Cliente")),
                QStringLiteral("RagioneSociale,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,Provincia,Telefono,"
                               "IDAnagrafica"),
                QStringLiteral("IDAnagrafica"));
        });
    });
    // Backspace in the name empties the hidden key as well, so no key is left behind a name that
    // is no longer shown.
    backspace(Text4, [this] {
        Text4->clear();
        TextIDAnag->clear();
    });

    // Only clicks are handled, not toggled, so setting a button from code does not empty the
    // party.
    connect(Option1, &QRadioButton::clicked, this, [this] { trappola(QStringLiteral("Option1_Click"), [this] { sceltaParte(); }); });
    connect(Option2, &QRadioButton::clicked, this, [this] { trappola(QStringLiteral("Option2_Click"), [this] { sceltaParte(); }); });

    // Checking Option1 from code emits no clicked, so sceltaParte is called directly to set the
    // caption to "Cliente".
    trappola(QStringLiteral("Form_Load"), [this] {
        const QDate oggi = SelezioneStampa::oggi();
        Cal1->impostaValore(SchedaContabile::primoGiorno(oggi));
        Cal2->impostaValore(SchedaContabile::ultimoGiorno(oggi));
        Option1->setChecked(true);
        sceltaParte();
    });
}

// A party found in one side's list does not belong to the other side, so the name and key are
// dropped along with the relabelling.
void SituazioneConti::sceltaParte() {
    if (Label1_4)
        Label1_4->setText(Option2->isChecked() ? QStringLiteral("Fornitore") : QStringLiteral("Cliente"));
    Text4->clear();
    TextIDAnag->clear();
}

// Values are taken as shown. idParte is empty when no party is chosen, and the side comes from
// Option2 alone.
SchedaContabile::Selezione SituazioneConti::selezione() const {
    SchedaContabile::Selezione s;
    s.dal = Cal1->valore();
    s.al = Cal2->valore();
    s.conto = Text1->text();
    s.causale = Text2->text();
    s.idParte = TextIDAnag->text();
    s.nomeParte = Text4->text();
    s.fornitori = Option2->isChecked();
    return s;
}

void SituazioneConti::anteprima() {
    // The viewer starts afresh with this card.
    if (Report* r = Report::aperta()) {
        r->close();
        QApplication::processEvents();
    }
    stampa(SchedaContabile::stampa(selezione()));
}
