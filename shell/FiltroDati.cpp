/*
 * Builds the modal column-filter dialog of the main list and runs its two actions. Command1
 * collects the column names of the tables tied to the list currently shown and lets the user pick
 * one into Text1 through a Browser lookup. The Anteprima tool passes Text1 and Text2 to
 * Principale::FiltraColonna. Both handlers run under ErroreTrappola with the window's name, and
 * Mostra hands the modal loop to eseguiModale, which a test can replace through
 * impostaAzioneModale.
 */
#include "FiltroDati.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "Connessioni.h"
#include "Dialetto.h"
#include "ErroreTrappola.h"
#include "Globali.h"
#include "Messaggi.h"
#include "Modale.h"
#include "Principale.h"
#include "QN7Form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString NomeFinestra = QStringLiteral("FiltroDati");

// Test action passed to eseguiModale by Mostra; empty unless set.
FiltroDati::AzioneModale g_azione;

// The tables whose columns the field picker offers for a list; none for the other lists.
QStringList tabelleScelta(const QString& lista) {
    // Compared exactly with the list's option text; a list not named here gets no tables, so
    // Command1 does nothing for it.
    if (lista == QLatin1String("Movimenti magazzino"))
        return {QStringLiteral("MAG_Head")};
    for (const char* c : {"DDT a Cliente", "DDT da Fornitore", "Fatture a Cliente", "Note Credito a Cliente",
                          "Fatture da Fornitore", "Offerte", "Ordini da Cliente", "Ordini a Fornitore"})
        if (lista == QString::fromUtf8(c))
            return {QStringLiteral("VEN_Head"), QStringLiteral("VEN_Footer")};
    if (lista == QLatin1String("Scadenzario Clienti") || lista == QLatin1String("Scadenzario Fornitori"))
        return {QStringLiteral("Scadenze")};
    return {};
}

} // namespace

void FiltroDati::impostaAzioneModale(AzioneModale azione) {
    g_azione = std::move(azione);
}

// m_principale must stay valid for the dialog's life, since both handlers read it.
FiltroDati::FiltroDati(Principale* principale) : QDialog(principale), m_principale(principale) {
    setObjectName(NomeFinestra);
    setWindowTitle(QStringLiteral("Filtro dati"));
    setModal(true);

    ActiveBar22 = new ActiveBar(this);
    ActiveBar22->setObjectName(QStringLiteral("ActiveBar22"));
    ActiveBar22->setMovable(false);
    ActiveBar22->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Tool id 0 carries the name Anteprima, the only one ActiveBar22_ToolClick acts on.
    ActiveBar22->aggiungiStrumento(0, QStringLiteral("Anteprima"), QStringLiteral("Filtra"),
                                   QStringLiteral("Filtra i dati"));

    auto* corpo = new QWidget(this);
    auto* griglia = new QGridLayout(corpo);
    auto* etichetta1 = new QLabel(QStringLiteral("Campo da Filtrare"), corpo);
    Text1 = new QLineEdit(corpo);
    Text1->setObjectName(QStringLiteral("Text1"));
    etichetta1->setBuddy(Text1);
    Command1 = new QPushButton(QStringLiteral("..."), corpo);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Not auto-default, so Enter in a text box does not open the picker.
    Command1->setAutoDefault(false);
    auto* etichetta2 = new QLabel(QStringLiteral("Dati che iniziano Per "), corpo);
    Text2 = new QLineEdit(corpo);
    Text2->setObjectName(QStringLiteral("Text2"));
    etichetta2->setBuddy(Text2);
    griglia->addWidget(etichetta1, 0, 0);
    griglia->addWidget(Text1, 0, 1);
    griglia->addWidget(Command1, 0, 2);
    griglia->addWidget(etichetta2, 1, 0);
    griglia->addWidget(Text2, 1, 1, 1, 2);
    griglia->setColumnStretch(1, 1);

    // Status band: keyboard indicators.
    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    ActiveBar23->setSizeGripEnabled(false);
    for (const char* indicatore : {"INS", "CAPS", "NUM", "SCRL"})
        ActiveBar23->addPermanentWidget(new QLabel(QString::fromLatin1(indicatore), ActiveBar23));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ActiveBar22);
    layout->addWidget(corpo, 1);
    layout->addWidget(ActiveBar23);
    resize(460, 150);

    connect(ActiveBar22, &ActiveBar::ToolClick, this, [this](Strumento* s) { ActiveBar22_ToolClick(s); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void FiltroDati::Mostra() {
    eseguiModale(*this, g_azione);
}

void FiltroDati::Command1_Click() {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("Command1_Click"), [this] {
        // The list shown in the main window selects the tables; a list without tables ends here
        // with no message.
        const QStringList tabelle = tabelleScelta(m_principale->OpzioneAttiva);
        if (tabelle.isEmpty())
            return;
        // The column names of the tables, as a list the lookup window reads (each a bound value).
        QSqlDatabase db = Connessioni::apri(objForm().parametri());
        QStringList nomi;
        for (const QString& t : tabelle)
            for (const QString& c : Dialetto::colonne(db, t))
                if (!nomi.contains(c, Qt::CaseInsensitive))
                    nomi << c;
        if (nomi.isEmpty())
            return;
        QStringList parti;
        Parametri valori;
        // One SELECT of a bound value per name, later joined by UNION and sorted; e.g. two names
        // give "SELECT CAST(:c0 AS TEXT) AS CampoDatabase UNION SELECT CAST(:c1 AS TEXT) AS
        // CampoDatabase ORDER BY 1", with c0 and c1 bound, so the names never enter the SQL text.
        for (int i = 0; i < nomi.size(); ++i) {
            const QString p = QStringLiteral("c%1").arg(i);
            parti << QStringLiteral("SELECT CAST(:%1 AS TEXT) AS CampoDatabase").arg(p);
            valori.insert(p, nomi[i]);
        }
        Browser scelta(this);
        scelta.TABFormSQL = parti.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY 1");
        scelta.TABFormParametri = valori;
        scelta.TABColsFormName = QStringLiteral("CampoDatabase");
        // The chosen CampoDatabase value is written into Text1.
        scelta.LoadTable(QStringLiteral("Selezione Campo Database"), Text1, QStringLiteral("CampoDatabase"));
    });
}

void FiltroDati::ActiveBar22_ToolClick(Strumento* Tool) {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("ActiveBar22_ToolClick"), [&] {
        if (Tool->Name() != QLatin1String("Anteprima"))
            return;
        // A standard exception from FiltraColonna becomes a plain notice here instead of reaching
        // the outer trap; the dialog stays open either way.
        try {
            m_principale->FiltraColonna(Text1->text(), Text2->text());
        } catch (const std::exception&) {
            Messaggi::avviso(QStringLiteral("Selezione non possibile su questo campo per i valori immessi"),
                             QStringLiteral("Filtro Dati"));
        }
    });
}
