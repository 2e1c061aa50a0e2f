/*
 * Builds the print window for the rows of issued delivery notes: two date boxes, a customer
 * lookup, a document-number box and two state options in a frame, each given a fixed object name.
 * The customer's key sits in a hidden box next to its visible name. The Form_Load trap fills in
 * the defaults. selezione() reads the boxes into a SelezioneDDT, which anteprima() passes to
 * FormuleStampa::dettaglioDDT and then prints.
 */
#include "DettaglioDDT.h"

#include "CasellaData.h"
#include "CodeLookupField.h"
#include "RicercheStampa.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DettaglioDDT::DettaglioDDT(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("DettaglioDDT"), QStringLiteral("Dettaglio DDT Emessi"), false, parent),
      m_form(form) {
    Cal1 = casellaData(QStringLiteral("Cal1"), QStringLiteral("Da data documento"));
    Cal2 = casellaData(QStringLiteral("Cal2"), QStringLiteral("A data documento"));
    m_cliente = ricerca(QStringLiteral("Cliente"), QStringLiteral("TextIDAnag"), QStringLiteral("Command1"),
                        QStringLiteral("Text1"));
    // The lookup's code box holds the customer key and stays hidden; only the name box Text1 is
    // visible.
    TextIDAnag = m_cliente->codice();
    TextIDAnag->hide();
    Text1 = m_cliente->descrizione();
    // The name shown beside the key comes from RicercheStampa::nomeParte on this form.
    m_cliente->impostaDescrizione(RicercheStampa::nomeParte(m_form));
    connect(m_cliente, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command1_Click"), [this] { RicercheStampa::apri(m_cliente, RicercheStampa::Clienti); });
    });
    // Backspace empties only the name box. The stale key in TextIDAnag is then ignored, because
    // selezione() reads the key only while Text1 holds text.
    backspace(Text1, [this] { Text1->clear(); });
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    riga(QStringLiteral("Numero Documento"), Text2);

    auto* frame = new QGroupBox(QStringLiteral("Stato DDT"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto* opzioni = new QVBoxLayout(frame);
    Option1 = new QRadioButton(QStringLiteral("Da Fatturare"), frame);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Fatturati"), frame);
    Option2->setObjectName(QStringLiteral("Option2"));
    opzioni->addWidget(Option1);
    opzioni->addWidget(Option2);
    riga(QString(), frame);

    trappola(QStringLiteral("Form_Load"), [this] {
        const QDate oggi = SelezioneStampa::oggi();
        Cal2->impostaValore(oggi);
        // The start date is whatever giornoNelMese returns for the previous month number. In
        // January that number is 0, and it is passed on unchanged.
        Cal1->impostaValore(SelezioneStampa::giornoNelMese(oggi, oggi.month() - 1));
        // The hidden key starts as the literal "ID". It takes effect only once a name is in Text1.
        TextIDAnag->setText(QStringLiteral("ID"));
        Option1->setChecked(true);
    });
}

FormuleStampa::SelezioneDDT DettaglioDDT::selezione() const {
    FormuleStampa::SelezioneDDT s;
    s.dal = Cal1->valore();
    s.al = Cal2->valore();
    // The customer filter is set only when a name is shown, so an empty name means every customer.
    if (!Text1->text().isEmpty())
        s.idCliente = TextIDAnag->text();
    s.numero = Text2->text();
    // Option1 is checked at load. When neither option is checked, fatturati is false, the same as
    // "Da Fatturare".
    s.fatturati = Option2->isChecked();
    return s;
}

void DettaglioDDT::anteprima() {
    stampa(FormuleStampa::dettaglioDDT(selezione()));
}
