/*
 * Selection window for the agents' situation: a document-date range, an optional customer and an
 * optional agent, each picked through a lookup, and a choice between customer orders and issued
 * invoices. selezione() reads these controls into one FormuleAnalisi selection, which anteprima()
 * turns into a report and excel() into an export query, so both outputs always use the same
 * filters. Handlers run inside trappola under their event names.
 */
#include "SituazioneAgenti.h"

#include "CasellaData.h"
#include "CodeLookupField.h"
#include "EsportaExcel.h"
#include "QN7Form.h"
#include "RicercheStampa.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

SituazioneAgenti::SituazioneAgenti(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("SituazioneAgenti"), QStringLiteral("Situazione Agenti"), true, parent),
      m_form(form) {
    using namespace RicercheStampa;
    Cal1 = casellaData(QStringLiteral("Cal1"), QStringLiteral("Da data documento"));
    Cal2 = casellaData(QStringLiteral("Cal2"), QStringLiteral("A data documento"));

    m_cliente = ricerca(QStringLiteral("Cliente"), QStringLiteral("TextIDAnag"), QStringLiteral("Command1"),
                        QStringLiteral("Text1"));
    // Only the name is shown; the key stays in a hidden field that selezione() reads.
    TextIDAnag = m_cliente->codice();
    TextIDAnag->hide();
    Text1 = m_cliente->descrizione();
    // The lookup's own backspace is off and replaced below, so erasing the name also empties the
    // hidden key.
    m_cliente->impostaBackspace(false);
    m_cliente->impostaDescrizione(nomeParte(m_form));
    connect(m_cliente, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command1_Click"), [this] { apri(m_cliente, RicercheStampa::Clienti); });
    });
    backspace(Text1, [this] {
        Text1->clear();
        TextIDAnag->clear();
    });

    m_agente = ricerca(QStringLiteral("Agente"), QStringLiteral("Text3"), QStringLiteral("Command2"),
                       QStringLiteral("Text2"));
    Text3 = m_agente->codice();
    Text3->hide();
    Text2 = m_agente->descrizione();
    m_agente->impostaBackspace(false);
    m_agente->impostaDescrizione(nomeParte(m_form));
    connect(m_agente, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command2_Click"), [this] { apri(m_agente, RicercheStampa::Agenti); });
    });
    backspace(Text2, [this] {
        Text2->clear();
        Text3->clear();
    });

    auto* frame = new QGroupBox(QStringLiteral("Tipo documento"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto* opzioni = new QVBoxLayout(frame);
    Option3 = new QRadioButton(QStringLiteral("Ordini da cliente"), frame);
    Option3->setObjectName(QStringLiteral("Option3"));
    Option2 = new QRadioButton(QStringLiteral("Fatture emesse"), frame);
    Option2->setObjectName(QStringLiteral("Option2"));
    opzioni->addWidget(Option3);
    opzioni->addWidget(Option2);
    riga(QString(), frame);

    trappola(QStringLiteral("Form_Load"), [this] {
        const QDate oggi = SelezioneStampa::oggi();
        // Default range runs from 1 January of the current year to today.
        Cal1->impostaValore(QDate(oggi.year(), 1, 1));
        Cal2->impostaValore(oggi);
        // The hidden keys start as "ID" and "IDAg"; selezione() passes a key on only while the
        // matching name is not empty.
        TextIDAnag->setText(QStringLiteral("ID"));
        Text3->setText(QStringLiteral("IDAg"));
        Option3->setChecked(true);
    });
}

FormuleAnalisi::SelezioneAgenti SituazioneAgenti::selezione() const {
    FormuleAnalisi::SelezioneAgenti s;
    // A customer or an agent counts as chosen while its name shows.
    s.cliente = Text1->text();
    if (!s.cliente.isEmpty())
        s.idCliente = TextIDAnag->text();
    s.agente = Text2->text();
    if (!s.agente.isEmpty())
        s.idAgente = Text3->text();
    // Both radio buttons share one group box, so they exclude each other; Option3, checked at
    // load, leaves fatture false.
    s.fatture = Option2->isChecked();
    s.dal = Cal1->valore();
    s.al = Cal2->valore();
    return s;
}

void SituazioneAgenti::anteprima() {
    stampa(FormuleAnalisi::situazioneAgenti(selezione()));
}

void SituazioneAgenti::excel() {
    const FormuleAnalisi::Query q = FormuleAnalisi::esportazioneAgenti(selezione());
    // The export gets the SQL and its parameters separately, together with the form.
    EsportaQuery(m_form, q.sql, q.parametri);
}
