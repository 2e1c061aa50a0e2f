/*
 * Builds the supplier order proposal window from lookups laid out in group boxes, and prints
 * PrOrdFor.rpt after PropostaOrdini::calcola has run for the current selection. The codice helper
 * creates each lookup, places it with its label in a grid and wires its button to a search; the
 * voci table drives the four classification lookups, each with a query fetching its description by
 * code. selezione() reads the code boxes only; of the descriptions, just the supplier name reaches
 * the criterion.
 */
#include "StatoOrdinativi.h"

#include "CodeLookupField.h"
#include "Messaggi.h"
#include "RicercheStampa.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

StatoOrdinativi::StatoOrdinativi(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("StatoOrdinativi"), QStringLiteral("Proposta Ord. Fornitore"), false, parent),
      m_form(form) {
    using namespace RicercheStampa;
    // A lookup in `genitore`, its label in column 0 of `griglia`'s row `r`.
    const auto codice = [this](QGridLayout* griglia, int r, const char* etichetta, const char* box,
                               const char* pulsante, const char* desc, const Ricerca& ricerca) {
        // The lookup and its label are created in the layout's own widget, so they belong to the
        // frame, not to the window.
        QWidget* genitore = griglia->parentWidget();
        CodeLookupField* c = nuovaRicerca(QString::fromLatin1(box), QString::fromLatin1(pulsante),
                                          QString::fromLatin1(desc), genitore);
        griglia->addWidget(new QLabel(QString::fromUtf8(etichetta), genitore), r, 0);
        griglia->addWidget(c, r, 1);
        // The trap name follows the button, e.g. "Command4" gives "Command4_Click".
        const QString procedura = QString::fromLatin1(pulsante) + QStringLiteral("_Click");
        connect(c, &CodeLookupField::ricercaRichiesta, this,
                [this, c, &ricerca, procedura] { trappola(procedura, [c, &ricerca] { apri(c, ricerca); }); });
        return c;
    };
    const auto cornice = [this](const char* nome, const char* titolo) {
        auto* f = new QGroupBox(QString::fromUtf8(titolo), this);
        f->setObjectName(QString::fromLatin1(nome));
        // The frame becomes an unlabelled row of the window before the grid inside it is returned.
        riga(QString(), f);
        return new QGridLayout(f);
    };

    QGridLayout* articolo = cornice("Frame1", "Articolo");
    Text2 = codice(articolo, 0, "Codice Articolo", "Text2", "Command2", "", Articoli)->codice();
    // Placed in row 1, column 1, the check sits under the item code box.
    Check2 = new QCheckBox(QStringLiteral("Distinta base articolo"), articolo->parentWidget());
    Check2->setObjectName(QStringLiteral("Check2"));
    articolo->addWidget(Check2, 1, 1);
    articolo->setColumnStretch(2, 1); // the code box keeps its own width

    // The preferred supplier outside the frames, labelled beside its boxes.
    auto* sulFornitore = new QWidget(this);
    auto* lFornitore = new QGridLayout(sulFornitore);
    // Zero margins keep this container from adding its own padding around the supplier row.
    lFornitore->setContentsMargins(0, 0, 0, 0);
    riga(QString(), sulFornitore);
    CodeLookupField* fornitore =
        codice(lFornitore, 0, "Fornitore preferenziale", "Text21", "Command4", "Text20", Fornitori);
    fornitore->impostaDescrizione(nomeParte(m_form));
    Text21 = fornitore->codice();
    Text20 = fornitore->descrizione();

    QGridLayout* specifiche = cornice("Frame6", "Specifiche articolo");
    const struct {
        const char *etichetta, *box, *pulsante, *desc;
        const Ricerca& r;
        const char* sql;
        QLineEdit** codice;
        QLineEdit** descrizione;
    } voci[] = {
        {"Categoria merceologica", "Text3", "Command3", "Text5", Categorie,
         "SELECT Descrizione FROM Mag_CategorieMerceologiche WHERE CodCatMerc = :Codice", &Text3, &Text5},
        {"Famiglia", "Text26", "Command6", "Text27", Famiglie,
         "SELECT Descrizione FROM MAG_Famiglie WHERE CodFamiglia = :Codice", &Text26, &Text27},
        {"Classe articolo", "Text24", "Command5", "Text25", Classi,
         "SELECT Descrizione FROM MAG_ClasseArticoli WHERE CodClasse = :Codice", &Text24, &Text25},
        {"Natura articolo", "Text28", "Command7", "Text29", Nature,
         "SELECT Descrizione FROM MAG_NaturaArticoli WHERE CodNatura = :Codice", &Text28, &Text29},
    };
    int r = 0;
    // Rows are numbered in table order, so the classifications appear as category, family, class
    // and nature, and each member pointer receives the code and description boxes of its lookup.
    for (const auto& v : voci) {
        CodeLookupField* c = codice(specifiche, r++, v.etichetta, v.box, v.pulsante, v.desc, v.r);
        c->impostaDescrizione(descrizione(m_form, v.sql));
        *v.codice = c->codice();
        *v.descrizione = c->descrizione();
    }
    specifiche->setColumnStretch(1, 1);
    lFornitore->setColumnStretch(1, 1);
    // Room left over goes below the frames.
    griglia()->setRowStretch(griglia()->rowCount(), 1);
}

PropostaOrdini::Selezione StatoOrdinativi::selezione() const {
    PropostaOrdini::Selezione s;
    s.idFornitore = Text21->text();
    s.codArt = Text2->text();
    s.categoria = Text3->text();
    s.famiglia = Text26->text();
    s.classe = Text24->text();
    s.natura = Text28->text();
    s.distinta = Check2->isChecked();
    return s;
}

void StatoOrdinativi::anteprima() {
    const PropostaOrdini::Selezione s = selezione();
    const QString titolo = QStringLiteral("Necessario valore");
    // Printing needs at least one filled selection, as PropostaOrdini::vuota judges it, and a
    // bill-of-materials request needs an item code; either failure warns and stops before any
    // calculation.
    if (PropostaOrdini::vuota(s)) {
        Messaggi::avviso(QStringLiteral("Necessario almeno un valore per effettuare il filtro di selezione"), titolo);
        return;
    }
    if (s.distinta && s.codArt.isEmpty()) {
        Messaggi::avviso(QStringLiteral("Necessario il codice articolo per la distinta base"), titolo);
        return;
    }
    // The proposal is calculated with today's date before the report is requested; the print has
    // no selection formula, and its criterion adds the supplier name shown in Text20.
    PropostaOrdini::calcola(m_form, s, SelezioneStampa::oggi());
    stampa({QStringLiteral("\\Rpt\\Acquisti\\PrOrdFor.rpt"), QStringLiteral("Stampa Proposta Ord. Fornitore"), QString(),
            PropostaOrdini::criterio(s, Text20->text())});
}
