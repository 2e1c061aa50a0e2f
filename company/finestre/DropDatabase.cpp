/*
 * Builds the delete-company window. The combo lists the companies of the settings database, and
 * choosing one shows its description and server. Command1 drops that database on its recorded
 * server through a ConnessioneAmministrazione guard, then removes its row from the settings
 * database. Each handler runs inside ErroreTrappola under the window name, except Command2, which
 * only closes the window. The progress box grows through aggiungi as each step completes.
 */
#include "DropDatabase.h"

#include "AmministrazioneDatabase.h"
#include "Box.h"
#include "ConnessioneAmministrazione.h"
#include "CreazioneDatabase.h"
#include "DatabaseImpostazioni.h"
#include "ErroreTrappola.h"
#include "Globali.h"
#include "Messaggi.h"
#include "QN7Form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
const QString Finestra = QStringLiteral("DropDatabase");
}

DropDatabase::DropDatabase(QWidget* parent) : QWidget(parent) {
    setObjectName(Finestra);
    setWindowTitle(QStringLiteral("Cancella database ditta"));

    auto nome = [](QWidget* w, const char* n) { w->setObjectName(QString::fromLatin1(n)); };
    Frame1 = new QGroupBox(QStringLiteral("Selezionare il database da eliminare"), this);
    nome(Frame1, "Frame1");
    Combo2 = new QComboBox(Frame1);
    nome(Combo2, "Combo2");
    Text2 = new QLineEdit(Frame1);
    nome(Text2, "Text2");
    Text2->setReadOnly(true);
    Text4 = new QLineEdit(Frame1);
    nome(Text4, "Text4");
    Text4->setReadOnly(true);
    auto* scelta = new QFormLayout(Frame1);
    scelta->addRow(Combo2);
    scelta->addRow(QStringLiteral("Dati"), Text2);
    scelta->addRow(QStringLiteral("Server"), Text4);

    Label3 =
        new QLabel(QStringLiteral("L'eliminazione dei dati di un database è definitiva. I dati non possono "
                                  "essere ripristinati in assenza di backup."),
                   this);
    nome(Label3, "Label3");
    Label3->setWordWrap(true);
    const auto avanzamento =
        AmministrazioneFinestre::creaAvanzamento(this, QStringLiteral("Cancella database"));
    Text1 = avanzamento.stato;
    Command1 = avanzamento.conferma;
    Command2 = avanzamento.annulla;
    ActiveBar23 = avanzamento.barra;

    auto* stato = new QFormLayout;
    stato->addRow(QStringLiteral("Stato"), Text1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Frame1);
    l->addWidget(Label3);
    l->addLayout(stato, 1);
    l->addLayout(avanzamento.pulsanti);
    l->addWidget(ActiveBar23);
    resize(500, 400);

    // activated fires only on a user choice, not on setCurrentIndex, which is why Form_Load calls
    // Combo2_Click itself after preselecting the first entry.
    connect(Combo2, &QComboBox::activated, this, [this] {
        ErroreTrappola::esegui(Finestra, QStringLiteral("Combo2_Click"), [this] { Combo2_Click(); });
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        ErroreTrappola::esegui(Finestra, QStringLiteral("Command1_Click"), [this] { Command1_Click(); });
    });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    ErroreTrappola::esegui(Finestra, QStringLiteral("Form_Load"), [this] { Form_Load(); });
}

void DropDatabase::Form_Load() {
    Combo2->clear();
    for (const auto& d : DatabaseImpostazioni::databases())
        Combo2->addItem(d.nome);
    // An empty list leaves the combo text, description and server boxes blank.
    if (Combo2->count() > 0) {
        Combo2->setCurrentIndex(0);
        ErroreTrappola::esegui(Finestra, QStringLiteral("Combo2_Click"), [this] { Combo2_Click(); });
    }
}

void DropDatabase::Combo2_Click() {
    const QString nome = Combo2->currentText();
    // Matches the exact spelling from the list. When no row matches, for example because the row
    // has gone since the list was loaded, both boxes are cleared.
    for (const auto& d : DatabaseImpostazioni::databases()) {
        if (d.nome == nome) {
            Text2->setText(d.descrizione);
            Text4->setText(d.server);
            return;
        }
    }
    Text2->clear();
    Text4->clear();
}

void DropDatabase::Command2_Click() {
    close();
}

void DropDatabase::aggiungi(const QString& testo) {
    // Appends to the whole text, so callers start each later step with "\n" to begin a new line.
    Text1->setPlainText(Text1->toPlainText() + testo);
}

void DropDatabase::Command1_Click() {
    using AmministrazioneFinestre::cedi;
    const QString nome = Combo2->currentText();
    // The comparison is case-sensitive. The database objForm is connected to is refused before any
    // name check or confirmation.
    if (nome == objForm().NomeDB) {
        Box::ShowMe(
            QStringLiteral("Elimina database"), QStringLiteral("Impossibile eliminare"),
            QStringLiteral("Il database che si vuole eliminare e in uso.\r\nEffettuare l'accesso su un altro "
                           "database ditta e ripetere l'operazione."));
        return;
    }
    // The name reaches the server only when it is a plain one.
    AmministrazioneDatabase::controllaNome(nome);
    // The removal cannot be undone: Enter answers "No".
    const int risposta = Messaggi::domandaSiNo(
        QStringLiteral(
            "ELIMINAZIONE DEFINITIVA DATI.\r\nI dati del database ditta '%1' sul SERVER SQL '%2' saranno "
            "eliminati definitivamente.\r\n Non sarà possibile ripristinarli se non si dispone di un "
            "backup precedente.\r\nPROCEDERE CON L'ELIMINAZIONE DEFINITIVA?")
            .arg(nome, Text4->text()),
        QStringLiteral("ATTENZIONE!"), Messaggi::No);
    // Any answer other than Si stops here, before any connection to the server is opened.
    if (risposta != Messaggi::Si)
        return;
    {
        // The server comes from Text4, the one recorded for this company, so the drop happens
        // where the row says the database lives.
        ConnessioneAmministrazione amministrazione(Text4->text());
        cedi();
        Text1->setPlainText(QStringLiteral("--> Avvio eliminazione dati ditta '%1'").arg(nome));
        cedi();
        // A company whose database is already gone (removed by hand, dropped on the server) still
        // leaves the login's list: only its row is left to remove.
        const bool eliminato = AmministrazioneDatabase::elimina(amministrazione.database(nome));
        cedi();
        aggiungi(eliminato ? QStringLiteral("\n--> Eliminazione dati ditta completa")
                           : QStringLiteral("\n--> Il database non si trova più sul server"));
        cedi();
        aggiungi(QStringLiteral("\n--> Eliminazione riferimenti database '%1' in corso").arg(nome));
        cedi();
        // Removes only the first row of this name, in the table's order.
        DatabaseImpostazioni::rimuoviDatabase(nome);
        // The final message tells a real drop apart from a row whose database was already gone
        // from the server.
        if (eliminato)
            Messaggi::avviso(QStringLiteral("Database ditta '%1' eliminato con successo.").arg(nome),
                             QStringLiteral("Database ditta eliminato"));
        else
            Messaggi::avviso(
                QStringLiteral("Il database della ditta '%1' non si trovava più sul server '%2': "
                               "la ditta è stata tolta dall'elenco delle ditte della "
                               "finestra di accesso.")
                    .arg(nome, Text4->text()),
                QStringLiteral("Elimina database"));
    }
    // Runs after the guard has put objForm back, so the window closes with the open company's
    // connection fields restored.
    cedi();
    close();
}
