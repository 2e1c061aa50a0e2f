/*
 * Builds the turnover print window on FinestraStampa's rows: a party lookup, an all-parties check,
 * a category lookup, all-categories and summary checks, and two document dates. impostaTipo
 * switches the title and texts, while fornitore() also picks the list searched and, in
 * FormuleAnalisi, the tables read. selezione gathers the controls into one SelezioneFatturato,
 * which anteprima turns into a report through FormuleAnalisi::fatturato and excel into a query
 * through esportazioneFatturato. Check3 keeps the category controls in line with the summary
 * report, which ignores the category.
 */
#include "FatturatoCliente.h"

#include "CasellaData.h"
#include "CodeLookupField.h"
#include "EsportaExcel.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "Report.h"
#include "RicercheStampa.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FatturatoCliente::FatturatoCliente(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("FatturatoCliente"), QStringLiteral("Stampa fatturato per cliente"), true,
                     parent),
      m_form(form) {
    using namespace RicercheStampa;
    m_parte = ricerca(QStringLiteral("Cliente"), QStringLiteral("TextIDAnag"), QStringLiteral("Command1"),
                      QStringLiteral("Text1"));
    // The label of the first row, the party lookup's; impostaTipo rewrites it, so it must be found
    // before impostaTipo runs at the end of the constructor.
    Label1 = qobject_cast<QLabel*>(griglia()->itemAtPosition(0, 0)->widget());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("Index", 0);
    TextIDAnag = m_parte->codice();
    // The key stays hidden and feeds selezione; Text1 shows the party's name.
    TextIDAnag->hide();
    Text1 = m_parte->descrizione();
    // The party is only replaced by another, never emptied.
    m_parte->impostaBackspace(false);
    m_parte->impostaDescrizione(nomeParte(m_form));
    connect(m_parte, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command1_Click"), [this] {
            // The list searched follows the current Tipo, read at each click rather than at
            // construction.
            apri(m_parte, fornitore() ? RicercheStampa::Fornitori : RicercheStampa::Clienti);
        });
    });
    Check1 = new QCheckBox(QStringLiteral("Tutti i clienti"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    riga(QString(), Check1);

    m_categoria = ricerca(QStringLiteral("Categoria merceologica"), QStringLiteral("Text2"),
                          QStringLiteral("Command2"), {});
    Text2 = m_categoria->codice();
    m_categoria->impostaBackspace(false);
    connect(m_categoria, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command2_Click"), [this] { apri(m_categoria, RicercheStampa::Categorie); });
    });
    Check2 = new QCheckBox(QStringLiteral("Tutte le categorie"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    riga(QString(), Check2);
    Check3 = new QCheckBox(QStringLiteral("Report sintetico"), this);
    Check3->setObjectName(QStringLiteral("Check3"));
    riga(QString(), Check3);
    connect(Check3, &QCheckBox::toggled, this,
            [this] { trappola(QStringLiteral("Check3_Click"), [this] { Check3_Click(); }); });

    Cal1 = casellaData(QStringLiteral("Cal1"), QStringLiteral("Da data documento"));
    Cal2 = casellaData(QStringLiteral("Cal2"), QStringLiteral("A data documento"));

    trappola(QStringLiteral("Form_Load"), [this] {
        TextIDAnag->setText(QStringLiteral("ID"));
        const QDate oggi = SelezioneStampa::oggi();
        // Thirty days back; by the rule below only on 31 July does the start (1 July) stay in
        // today's month, giving an end of 31 August, and on any other day the end is today.
        Cal1->impostaValore(oggi.addDays(-30));
        // The end date is today moved into the month after the start's (today when that month
        // lacks the day or the start is in December).
        Cal2->impostaValore(SelezioneStampa::giornoNelMese(oggi, Cal1->valore().month() + 1));
        // All categories by default, so a first Anteprima needs no category chosen.
        Check2->setChecked(true);
    });
    // Applied last, after Label1 and Check1 exist; a later Tipo set by the main window calls it
    // again.
    impostaTipo(QStringLiteral("Cliente"));
}

void FatturatoCliente::impostaTipo(const QString& t) {
    m_tipo = t;
    setWindowTitle(fornitore() ? QStringLiteral("Stampa fatturato per fornitore")
                               : QStringLiteral("Stampa fatturato per cliente"));
    Label1->setText(fornitore() ? QStringLiteral("Fornitore") : QStringLiteral("Cliente"));
    Check1->setText(fornitore() ? QStringLiteral("Tutti i fornitori") : QStringLiteral("Tutti i clienti"));
}

void FatturatoCliente::Check3_Click() {
    const bool sintetico = Check3->isChecked();
    // The summary report takes no category, so the box is emptied and "all" forced before the
    // controls are disabled; unticking re-enables them but leaves "all" ticked.
    if (sintetico) {
        Text2->clear();
        Check2->setChecked(true);
    }
    Check2->setEnabled(!sintetico);
    Text2->setEnabled(!sintetico);
    m_categoria->pulsante()->setEnabled(!sintetico);
}

FormuleAnalisi::SelezioneFatturato FatturatoCliente::selezione() const {
    FormuleAnalisi::SelezioneFatturato s;
    s.fornitore = fornitore();
    s.tutteLeParti = Check1->isChecked();
    s.idParte = TextIDAnag->text();
    s.tutteLeCategorie = Check2->isChecked();
    s.categoria = Text2->text();
    s.sintetico = Check3->isChecked();
    s.dal = Cal1->valore();
    s.al = Cal2->valore();
    return s;
}

void FatturatoCliente::anteprima() {
    if (Report* r = Report::aperta())
        r->close();
    // Lets the closed viewer go before the new print opens.
    QCoreApplication::processEvents();
    const auto attenzione = [](const QString& testo) {
        Messaggi::avviso(testo, QStringLiteral("FatturatoCliente"), Messaggi::Tipo::Attenzione);
    };
    // The category is tested before the party, so with both missing only the category message
    // appears.
    if (!Check2->isChecked() && Text2->text().isEmpty()) {
        attenzione(QStringLiteral("Selezionare la categoria merceologica"));
        return;
    }
    if (!Check1->isChecked() && Text1->text().isEmpty()) {
        attenzione(fornitore() ? QStringLiteral("Selezionare il fornitore")
                               : QStringLiteral("Selezionare il cliente"));
        return;
    }
    stampa(FormuleAnalisi::fatturato(selezione()));
}

void FatturatoCliente::excel() {
    // Only the party is required: the export lists documents without any category filter.
    if (!Check1->isChecked() && Text1->text().isEmpty()) {
        Messaggi::avviso(QStringLiteral("Selezionare il ") + m_tipo, QStringLiteral("FatturatoCliente"),
                         Messaggi::Tipo::Attenzione);
        return;
    }
    const FormuleAnalisi::Query q = FormuleAnalisi::esportazioneFatturato(selezione());
    EsportaQuery(m_form, q.sql, q.parametri);
}
