/*
 * Builds the label-print window and turns its boxes into an Etichette::Richiesta. The document key
 * in Text1 and the single item in Text3 are kept apart: typing a key clears the item, and opening
 * the item search clears the key. anteprima() runs Etichette::prepara first and prints
 * Etichette::stampa() only when no Rifiuto is thrown.
 */
#include "StampaEtichette.h"

#include "Box.h"
#include "CodeLookupField.h"
#include "Errori.h"
#include "Messaggi.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

StampaEtichette::StampaEtichette(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("StampaEtichette"), QStringLiteral("Stampa etichette"), false, parent),
      m_form(form) {
    auto* frame1 = new QGroupBox(QStringLiteral("Stampa righe documento"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* l1 = new QVBoxLayout(frame1);
    Option1 = new QRadioButton(QStringLiteral("Fattura ricevuta o DDT"), frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Movimento di  magazzino"), frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Label1 = new QLabel(QStringLiteral("IDDoc"), frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("Index", 0);
    Text1 = new QLineEdit(frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    for (QWidget* w : {static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2),
                       static_cast<QWidget*>(Label1), static_cast<QWidget*>(Text1)})
        l1->addWidget(w);
    riga(QString(), frame1);

    auto* frame2 = new QGroupBox(QStringLiteral("Stampa singolo articolo"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* l2 = new QVBoxLayout(frame2);
    m_articolo = new CodeLookupField(QStringLiteral("Text3"), QStringLiteral("Command1"), QString(), frame2);
    Text3 = m_articolo->codice();
    Text3->setReadOnly(true);
    // The field's own backspace handling is switched off, so the read-only code box is cleared
    // only by this window's handler.
    m_articolo->impostaBackspace(false);
    backspace(Text3, [this] { Text3->clear(); });
    Text4 = new QLineEdit(QStringLiteral("1"), frame2);
    Text4->setObjectName(QStringLiteral("Text4"));
    l2->addWidget(new QLabel(QStringLiteral("Articolo"), frame2));
    l2->addWidget(m_articolo);
    l2->addWidget(new QLabel(QStringLiteral("N° copie"), frame2));
    l2->addWidget(Text4);
    riga(QString(), frame2);

    Text2 = new QLineEdit(QStringLiteral("0"), this);
    Text2->setObjectName(QStringLiteral("Text2"));
    riga(QStringLiteral("N° etichette da saltare"), Text2);

    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Label1->setText(QStringLiteral("IDDoc"));
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Label1->setText(QStringLiteral("IDMovMag"));
    });
    // A key typed drops the item; only digits stay.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) {
        trappola(QStringLiteral("Text1_Change"), [this, t] {
            Text3->clear();
            Text4->setText(QStringLiteral("1"));
            // Any character that is not a digit clears the whole key, e.g. "12a" leaves the box
            // empty; that clear fires this handler again with empty text, which resets the item
            // and copies once more and then stops.
            for (const QChar c : t)
                if (!c.isDigit()) {
                    Text1->clear();
                    return;
                }
        });
    });
    connect(m_articolo, &CodeLookupField::ricercaRichiesta, this, [this] {
        trappola(QStringLiteral("Command1_Click"), [this] {
            // Clearing the key fires Text1's change handler when the box held text, which also
            // empties Text3 and resets the copies to 1 before the search opens.
            Text1->clear();
            m_articolo->apriRicerca(
                QStringLiteral("Anagrafica Articoli"),
                QStringLiteral("SELECT DISTINCT MAG_AnagArticoli.CodArt,Mag_BarCodeArticoli.TextCode FROM "
                               "MAG_AnagArticoli LEFT JOIN Mag_BarCodeArticoli ON MAG_AnagArticoli.CodArt = "
                               "Mag_BarCodeArticoli.CodArt ORDER BY MAG_AnagArticoli.CodArt"),
                QStringLiteral("Codice Articolo,BarCode"), QStringLiteral("Codice Articolo"));
        });
    });
    // Checked after the connections, so the toggled handler sets the caption to match.
    Option1->setChecked(true);
}

// Values are passed as typed: key, copies and skipped labels stay strings, and any choice other
// than Option2 means a received document.
Etichette::Richiesta StampaEtichette::richiesta() const {
    Etichette::Richiesta r;
    r.chiave = Text1->text();
    r.origine = Option2->isChecked() ? Etichette::Origine::Movimento : Etichette::Origine::DocumentoRicevuto;
    r.articolo = Text3->text();
    r.copie = Text4->text();
    r.salta = Text2->text();
    return r;
}

void StampaEtichette::anteprima() {
    try {
        Etichette::prepara(m_form, richiesta());
    } catch (const Rifiuto& e) {
        // A document-not-found refusal opens a dedicated box; other refusals with a heading show a
        // warning under that heading, and those without one a plain warning. In every case nothing
        // is printed.
        if (e.intestazione() == QLatin1String("Documento non trovato"))
            Box::ShowMe(QStringLiteral("Documento inesistente"), e.intestazione(), e.testo());
        else if (!e.intestazione().isEmpty())
            Messaggi::avviso(e.testo(), e.intestazione(), Messaggi::Tipo::Attenzione);
        else
            Messaggi::avviso(e.testo(), QString());
        return;
    }
    stampa(Etichette::stampa());
}
