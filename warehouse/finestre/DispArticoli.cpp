/*
 * Builds the availability print window with item-range, category, family, class and nature
 * lookups, four report options in a 2×2 frame, date, causale, deposit, variant and quantity-state
 * boxes, a customer and a supplier lookup, and three cost and summary check boxes. Every button
 * click runs inside a trap named after the button ("CommandN_Click", "OptionN_Click"). opzione()
 * applies the per-option enable rules, and the Form_Load trap sets the defaults through it.
 * anteprima() empties the scratch tables, completes the item range, computes the rows the chosen
 * report needs through Disponibilita, and prints the selection that selezione() reads back from
 * the boxes.
 */
#include "DispArticoli.h"

#include "CasellaData.h"
#include "CodeLookupField.h"
#include "Disponibilita.h"
#include "RicercheStampa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using FormuleStampa::TipoDisponibilita;

DispArticoli::DispArticoli(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("DispArticoli"), QStringLiteral("Disponibilità articoli"), false, parent),
      m_form(form) {
    using namespace RicercheStampa;
    // Creates a lookup in grid column `colonna` and connects its search request to a trap called
    // "<button>_Click" that opens the Ricerca r. r is captured by reference, so it must outlive
    // the window.
    const auto codice = [this](const char* etichetta, const char* box, const char* pulsante, const char* desc,
                               const Ricerca& r, int colonna) {
        CodeLookupField* c = ricerca(QString::fromUtf8(etichetta), QString::fromLatin1(box),
                                     QString::fromLatin1(pulsante), QString::fromLatin1(desc), colonna);
        const QString procedura = QString::fromLatin1(pulsante) + QStringLiteral("_Click");
        connect(c, &CodeLookupField::ricercaRichiesta, this,
                [this, c, &r, procedura] { trappola(procedura, [c, &r] { apri(c, r); }); });
        return c;
    };
    // The item range boxes have no description box, so only their code boxes are kept.
    Text1 = codice("Dall'articolo", "Text1", "Command1", "", Articoli, 0)->codice();
    Text2 = codice("All'articolo", "Text2", "Command2", "", Articoli, 0)->codice();
    // Each row pairs a lookup's widget names and search with the query that resolves its
    // description from :Codice. Row i fills codici[i] and descrizioni[i], so the three arrays must
    // stay in the same order.
    const struct {
        const char *etichetta, *box, *pulsante, *desc;
        const Ricerca& r;
        const char* sql;
    } specifiche[] = {
        {"Categoria merceologica", "Text3", "Command3", "Text5", Categorie,
         "SELECT Descrizione FROM Mag_CategorieMerceologiche WHERE CodCatMerc = :Codice"},
        {"Famiglia", "Text26", "Command6", "Text27", Famiglie,
         "SELECT Descrizione FROM MAG_Famiglie WHERE CodFamiglia = :Codice"},
        {"Classe articolo", "Text24", "Command5", "Text25", Classi,
         "SELECT Descrizione FROM MAG_ClasseArticoli WHERE CodClasse = :Codice"},
        {"Natura articolo", "Text28", "Command7", "Text29", Nature,
         "SELECT Descrizione FROM MAG_NaturaArticoli WHERE CodNatura = :Codice"},
    };
    QLineEdit** codici[] = {&Text3, &Text26, &Text24, &Text28};
    QLineEdit** descrizioni[] = {&Text5, &Text27, &Text25, &Text29};
    for (int i = 0; i < 4; ++i) {
        const auto& s = specifiche[i];
        CodeLookupField* c = codice(s.etichetta, s.box, s.pulsante, s.desc, s.r, 0);
        c->impostaDescrizione(descrizione(m_form, s.sql));
        *codici[i] = c->codice();
        *descrizioni[i] = c->descrizione();
    }
    // The loop keeps only the code and description boxes, so the category button is fetched back
    // by its object name for opzione().
    Command3 = findChild<QWidget*>(QStringLiteral("Command3"));

    auto* frame = new QGroupBox(QStringLiteral("Tipo stampa"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* opzioni = new QGridLayout(frame);
    const char* titoli[] = {"Valorizzazione magazzino", "Movimenti di magazzino", "Disponibilità lotti",
                            "Inventario"};
    QRadioButton** bottoni[] = {&Option1, &Option2, &Option3, &Option4};
    for (int i = 0; i < 4; ++i) {
        *bottoni[i] = new QRadioButton(QString::fromUtf8(titoli[i]), frame);
        (*bottoni[i])->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        // Two options per row. For example, i=0 goes to (0,0), i=1 to (0,1), i=2 to (1,0) and i=3
        // to (1,1).
        opzioni->addWidget(*bottoni[i], i / 2, i % 2);
        // Option numbers are 1-based: button i calls opzione(i + 1) inside the trap
        // "Option<i+1>_Click".
        connect(*bottoni[i], &QRadioButton::clicked, this, [this, i] {
            trappola(QStringLiteral("Option%1_Click").arg(i + 1), [this, i] { opzione(i + 1); });
        });
    }
    // The frame sits at row 0, column 2 and spans two rows and two columns, beside the first
    // column of lookups.
    griglia()->addWidget(frame, 0, 2, 2, 2);
    // The boxes of the frame, in the second column below the options.
    for (int i = 0; i < 2; ++i)
        riga(QString(), new QWidget(this), 1);
    Cal1 = casellaData(QStringLiteral("Cal1"), QStringLiteral("Da data"), 1);
    Cal2 = casellaData(QStringLiteral("Cal2"), QStringLiteral("A data"), 1);
    // A lookup in the second column with no description box. Its search calls apriRicerca with a
    // caption, a query, the list of columns shown and the column returned. The captured pointers
    // are string literals, so they stay valid.
    const auto tabella = [&](const char* etichetta, const char* box, const char* pulsante, const char* caption,
                             const char* sql, const char* colonne, const char* colonna) {
        CodeLookupField* c = ricerca(QString::fromUtf8(etichetta), QString::fromLatin1(box),
                                     QString::fromLatin1(pulsante), {}, 1);
        const QString procedura = QString::fromLatin1(pulsante) + QStringLiteral("_Click");
        connect(c, &CodeLookupField::ricercaRichiesta, this, [this, c, caption, sql, colonne, colonna, procedura] {
            trappola(procedura, [=] {
                c->apriRicerca(QString::fromUtf8(caption), QString::fromUtf8(sql), QString::fromUtf8(colonne),
                               QString::fromUtf8(colonna));
            });
        });
        return c;
    };
    CodeLookupField* causale = tabella("Causale", "Text4", "Command4", "Causali di magazzino",
                                       "SELECT CodCausale,Descrizione FROM MAG_CausaliMagazzino ORDER BY CodCausale",
                                       "CodiceCausale,Descrizione", "CodiceCausale");
    Text4 = causale->codice();
    // The causale button is kept so that opzione() can enable or disable it along with Text4.
    Command4 = causale->pulsante();
    // The deposit's button is not kept, so no option ever disables the deposit lookup.
    Text42 = tabella("Deposito", "Text42", "Command8", "Depositi",
                     "SELECT CodDep,Descrizione,Predefinito FROM MAG_Depositi ORDER BY CodDep",
                     "Codice,Descrizione,Predefinito", "Codice")
                 ->codice();
    CodeLookupField* variante =
        tabella("Variante", "Text6", "Command9", "Varianti Articolo",
                "SELECT CodVariante,Descrizione FROM MAG_Varianti ORDER BY CodVariante", "CodVariante,Descrizione",
                "CodVariante");
    Text6 = variante->codice();
    // Only the variant button is switched by opzione(); the Text6 box itself stays enabled.
    Command9 = variante->pulsante();
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Combo1's choices are added in Form_Load, and selezione() copies the current text as it is.
    riga(QStringLiteral("Stato Quantità disponibile"), Combo1, 1);

    // Customer and supplier: the key in a hidden box, the name beside it; never both.
    const auto parte = [&](const char* etichetta, const char* chiave, const char* pulsante, const char* nome,
                           const Ricerca& r, QLineEdit*& altro) {
        // `altro` is a reference to the other party's name pointer. That pointer is assigned only
        // after both lookups exist, so the search reads it at click time, not here.
        CodeLookupField* c = ricerca(QString::fromUtf8(etichetta), QString::fromLatin1(chiave),
                                     QString::fromLatin1(pulsante), QString::fromLatin1(nome), 1);
        c->codice()->hide();
        c->impostaDescrizione(nomeParte(m_form));
        const QString procedura = QString::fromLatin1(pulsante) + QStringLiteral("_Click");
        connect(c, &CodeLookupField::ricercaRichiesta, this, [this, c, &r, &altro, procedura] {
            trappola(procedura, [c, &r, &altro] {
                // The search opens only while the other party's name box is empty, so a customer
                // and a supplier are never picked together.
                if (altro->text().isEmpty())
                    apri(c, r);
            });
        });
        QLineEdit* k = c->codice();
        // Backspace on the name box clears the hidden key; selezione() also ignores a key whose
        // name box is empty.
        backspace(c->descrizione(), [k] { k->clear(); });
        return c;
    };
    // The customer passes the supplier's name box Text7 as its other party, and the supplier
    // passes the customer's Text8.
    CodeLookupField* cliente = parte("Cliente", "IDAnagCliente", "Command11", "Text8", Clienti, Text7);
    CodeLookupField* fornitore = parte("Fornitore", "IDAnagFornitore", "Command10", "Text7", Fornitori, Text8);
    IDAnagCliente = cliente->codice();
    Text8 = cliente->descrizione();
    Command11 = cliente->pulsante();
    IDAnagFornitore = fornitore->codice();
    Text7 = fornitore->descrizione();
    Command10 = fornitore->pulsante();

    Check1 = new QCheckBox(QStringLiteral("Ultimo costo"), this);
    Check2 = new QCheckBox(QStringLiteral("Costo medio"), this);
    Check3 = new QCheckBox(QStringLiteral("Stampa sintetica"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check2->setObjectName(QStringLiteral("Check2"));
    Check3->setObjectName(QStringLiteral("Check3"));
    for (QCheckBox* c : {Check1, Check2, Check3})
        riga(QString(), c, 1);
    // Ticking one cost clears the other; "Da data" serves the average only.
    connect(Check1, &QCheckBox::clicked, this, [this](bool spuntata) {
        // The check boxes exclude each other and move Cal1 only while the valuation (Option1) is
        // chosen.
        if (!Option1->isChecked())
            return;
        if (spuntata)
            Check2->setChecked(false);
        // Ticking or unticking the last cost always disables "Da data".
        Cal1->setEnabled(false);
    });
    connect(Check2, &QCheckBox::clicked, this, [this](bool spuntata) {
        if (!Option1->isChecked())
            return;
        if (spuntata)
            Check1->setChecked(false);
        // "Da data" is enabled exactly while the average cost is ticked.
        Cal1->setEnabled(spuntata);
    });

    // opzione(1) enables Check1 and Check2 and ticks Check1. The loop that follows disables them
    // again, so at opening the check boxes are greyed out and Check1 stays ticked.
    trappola(QStringLiteral("Form_Load"), [this] {
        const QDate oggi = SelezioneStampa::oggi();
        Cal1->impostaValore(oggi);
        Cal2->impostaValore(oggi);
        Option1->setChecked(true);
        opzione(1);
        for (QWidget* w : std::initializer_list<QWidget*>{Check1, Check2, Check3, Text7, Text8, Command10, Command11})
            w->setEnabled(false);
        IDAnagCliente->clear();
        IDAnagFornitore->clear();
        // The first item, "Qualunque", is chosen at load and reaches the selection as that text.
        Combo1->addItems({QStringLiteral("Qualunque"), QStringLiteral(">0"), QStringLiteral("=0"),
                          QStringLiteral("<0")});
        Combo1->setCurrentIndex(0);
    });
}

// Worked case n=1: Cal1 is disabled; Text4 and its button are disabled and Text4 is cleared; the
// variant button is disabled and Text6 cleared; category enabled; Check1 enabled and ticked;
// Check2 enabled and unticked; Check3 and both parties disabled, with their keys cleared. For n=4,
// causale and category are left as they were.
void DispArticoli::opzione(int n) {
    // The enable table of the four options; a control an option leaves alone keeps its state.
    Cal1->setEnabled(n == 2);
    // Only the movements option enables Cal2; the other options leave its state unchanged.
    if (n == 2)
        Cal2->setEnabled(true);
    if (n != 4) {
        Text4->setEnabled(n == 2);
        Command4->setEnabled(n == 2);
        if (n != 2)
            Text4->clear();
    }
    Command9->setEnabled(n == 2 || n == 4);
    // Valuation and lots drop the variant; movements and variants keep it.
    if (n == 1 || n == 3)
        Text6->clear();
    if (n != 4) {
        // The lots report takes no category: for n=3 the box and button are disabled and the code
        // is cleared.
        Text3->setEnabled(n != 3);
        Command3->setEnabled(n != 3);
        if (n == 3)
            Text3->clear();
    }
    Check1->setEnabled(n == 1);
    Check1->setChecked(n == 1);
    Check2->setEnabled(n == 1);
    Check2->setChecked(false);
    Check3->setEnabled(n == 2);
    for (QWidget* w : std::initializer_list<QWidget*>{Text7, Text8, Command10, Command11})
        w->setEnabled(n == 2);
    // Outside movements only the hidden keys are emptied; the name boxes keep their text.
    if (n != 2) {
        IDAnagCliente->clear();
        IDAnagFornitore->clear();
    }
}

// Empties the four scratch tables on the form's connection, one DELETE each, before every preview.
void DispArticoli::DELTMPTab() {
    for (const char* tabella : {"Report_DispArt", "TEMP_MAG_ValoriFinali1", "TEMP_MAG_ValoriFinali2", "Temp_SituazLotti"})
        m_form.EseguiQuery(QStringLiteral("DELETE FROM ") + QLatin1String(tabella));
}

FormuleStampa::SelezioneDisponibilita DispArticoli::selezione() const {
    FormuleStampa::SelezioneDisponibilita s;
    // The first checked option among 2, 3 and 4 decides the type. When none of them is checked,
    // the type is the valuation.
    s.tipo = Option2->isChecked()   ? TipoDisponibilita::Movimenti
             : Option3->isChecked() ? TipoDisponibilita::Lotti
             : Option4->isChecked() ? TipoDisponibilita::Varianti
                                    : TipoDisponibilita::Valorizzazione;
    s.daArticolo = Text1->text();
    s.aArticolo = Text2->text();
    s.categoria = Text3->text();
    s.famiglia = Text26->text();
    s.classe = Text24->text();
    s.natura = Text28->text();
    s.dal = Cal1->valore();
    s.al = Cal2->valore();
    // Records whether Cal1 was enabled, which depends on the option and on the average-cost box,
    // alongside its value.
    s.dalAttivo = Cal1->isEnabled();
    s.causale = Text4->text();
    s.deposito = Text42->text();
    s.variante = Text6->text();
    s.qta = Combo1->currentText();
    // A party key is read only while its name box holds text.
    if (!Text8->text().isEmpty())
        s.idCliente = IDAnagCliente->text();
    if (!Text7->text().isEmpty())
        s.idFornitore = IDAnagFornitore->text();
    s.ultimoCosto = Check1->isChecked();
    s.costoMedio = Check2->isChecked();
    s.sintetica = Check3->isChecked();
    return s;
}

void DispArticoli::anteprima() {
    // The scratch tables are emptied before anything is computed, so rows from an earlier preview
    // never mix in.
    DELTMPTab();
    // The range is empty or complete: either box fills the other.
    if (Text1->text().isEmpty())
        Text1->setText(Text2->text());
    if (Text2->text().isEmpty())
        Text2->setText(Text1->text());
    const FormuleStampa::SelezioneDisponibilita s = selezione();
    // The scratch computation gets only the item range, the deposit and the end date; the other
    // filters reach the print through s.
    const Disponibilita::Selezione scelta{s.daArticolo, s.aArticolo, s.deposito, s.al};
    switch (s.tipo) {
    case TipoDisponibilita::Valorizzazione:
        // The valuation computes the variant situation too, then the costs with the chosen method.
        // s.dal is passed whatever Cal1's enabled state.
        Disponibilita::situazioneVarianti(m_form, scelta);
        if (s.costoMedio)
            Disponibilita::costi(m_form, Disponibilita::Costo::Medio, s.dal, s.al);
        else
            Disponibilita::costi(m_form, Disponibilita::Costo::Ultimo, s.dal, s.al);
        break;
    case TipoDisponibilita::Lotti:
        Disponibilita::situazioneLotti(m_form, scelta);
        break;
    case TipoDisponibilita::Varianti:
        Disponibilita::situazioneVarianti(m_form, scelta);
        break;
    // The movements report needs no scratch rows.
    case TipoDisponibilita::Movimenti:
        break;
    }
    stampa(FormuleStampa::disponibilita(s));
}
