#include "StatoOrdinativi.h"

#include "CodeLookupField.h"
#include "Messaggi.h"
#include "RicercheStampa.h"

#include <QCheckBox>
#include <QLineEdit>

StatoOrdinativi::StatoOrdinativi(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("StatoOrdinativi"), QStringLiteral("Proposta Ord. Fornitore"), false, parent),
      m_form(form) {
    using namespace RicercheStampa;
    const auto codice = [this](const char* etichetta, const char* box, const char* pulsante, const char* desc,
                               const Ricerca& r) {
        CodeLookupField* c = ricerca(QString::fromUtf8(etichetta), QString::fromLatin1(box),
                                     QString::fromLatin1(pulsante), QString::fromLatin1(desc));
        const QString procedura = QString::fromLatin1(pulsante) + QStringLiteral("_Click");
        connect(c, &CodeLookupField::ricercaRichiesta, this,
                [this, c, &r, procedura] { trappola(procedura, [c, &r] { apri(c, r); }); });
        return c;
    };
    Text2 = codice("Articolo", "Text2", "Command2", "", Articoli)->codice();
    Check2 = new QCheckBox(QStringLiteral("Distinta base articolo"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    riga(QString(), Check2);
    CodeLookupField* fornitore = codice("Fornitore preferenziale", "Text21", "Command4", "Text20", Fornitori);
    fornitore->impostaDescrizione(nomeParte(m_form));
    Text21 = fornitore->codice();
    Text20 = fornitore->descrizione();
    const struct {
        const char *etichetta, *box, *pulsante, *desc;
        const Ricerca& r;
        const char* sql;
        QLineEdit** codice;
        QLineEdit** descrizione;
    } specifiche[] = {
        {"Categoria merceologica", "Text3", "Command3", "Text5", Categorie,
         "SELECT Descrizione FROM Mag_CategorieMerceologiche WHERE CodCatMerc = :Codice", &Text3, &Text5},
        {"Famiglia", "Text26", "Command6", "Text27", Famiglie,
         "SELECT Descrizione FROM MAG_Famiglie WHERE CodFamiglia = :Codice", &Text26, &Text27},
        {"Classe articolo", "Text24", "Command5", "Text25", Classi,
         "SELECT Descrizione FROM MAG_ClasseArticoli WHERE CodClasse = :Codice", &Text24, &Text25},
        {"Natura articolo", "Text28", "Command7", "Text29", Nature,
         "SELECT Descrizione FROM MAG_NaturaArticoli WHERE CodNatura = :Codice", &Text28, &Text29},
    };
    for (const auto& s : specifiche) {
        CodeLookupField* c = codice(s.etichetta, s.box, s.pulsante, s.desc, s.r);
        c->impostaDescrizione(descrizione(m_form, s.sql));
        *s.codice = c->codice();
        *s.descrizione = c->descrizione();
    }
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
    if (PropostaOrdini::vuota(s)) {
        Messaggi::avviso(QStringLiteral("Necessario almeno un valore per effettuare il filtro di selezione"), titolo);
        return;
    }
    if (s.distinta && s.codArt.isEmpty()) {
        Messaggi::avviso(QStringLiteral("Necessario il codice articolo per la distinta base"), titolo);
        return;
    }
    PropostaOrdini::calcola(m_form, s, SelezioneStampa::oggi());
    stampa({QStringLiteral("\\Rpt\\Acquisti\\PrOrdFor.rpt"), QStringLiteral("Stampa Proposta Ord. Fornitore"), QString(),
            PropostaOrdini::criterio(s, Text20->text())});
}
