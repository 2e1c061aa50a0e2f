/*
 * Implements the new-company window. Option1 creates a database on a server picked from Combo1,
 * and Option2 links a database that already exists on a server typed in Text4. Command1 runs
 * conferma, which validates the name, then refuses a registered name or checks the linked database
 * as the option requires. When creating, it makes the database and its base tables through a
 * ConnessioneAmministrazione guard, and in both cases it finally registers or repoints the row in
 * the settings database. apri reaches the registered window instance and can preload it to relink
 * a company.
 */
#include "NuovoDB.h"

#include "AmministrazioneDatabase.h"
#include "ConnessioneAmministrazione.h"
#include "Connessioni.h"
#include "CreazioneDatabase.h"
#include "DatabaseImpostazioni.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "Globali.h"
#include "Messaggi.h"
#include "NomiServer.h"
#include "QN7Form.h"
#include "RegistroFinestre.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

namespace {
const QString Finestra = QStringLiteral("NuovoDB");
// Combo1's first entry; while it is chosen, Label1 shows ServerLocale instead of "Server".
const QString Locale = QStringLiteral("(local)");
const QString ServerLocale = QStringLiteral("Sarà utilizzato il server locale");
} // namespace

NuovoDB::NuovoDB(QWidget* parent) : QWidget(parent) {
    setObjectName(Finestra);
    setWindowTitle(QStringLiteral("Crea nuovo database ditta"));

    auto nome = [](QWidget* w, const char* n) {
        w->setObjectName(QString::fromLatin1(n));
        return w;
    };
    Option1 = new QRadioButton(QStringLiteral("Nuovo database locale"), this);
    nome(Option1, "Option1");
    Option1->setToolTip(QStringLiteral("Opzione di Default, Opzione consigliata per Utenti NON Esperti"));
    Option2 =
        new QRadioButton(QStringLiteral("Collegamento a Database esistente (Installazione CLIENT)"), this);
    nome(Option2, "Option2");
    Option2->setToolTip(
        QStringLiteral("Opzione per Utenti Esperti, occorre un'istanza di Database SQL esistente"));

    Frame1 = new QGroupBox(QStringLiteral("SQL Server"), this);
    nome(Frame1, "Frame1");
    Label1 = new QLabel(QStringLiteral("Selezionare il Server"), Frame1);
    nome(Label1, "Label1");
    Combo1 = new QComboBox(Frame1);
    nome(Combo1, "Combo1");
    Combo1->setToolTip(QStringLiteral("Selezionare (local) di Default"));
    Label2 = new QLabel(QStringLiteral("Inserire il nome del Server SQL"), Frame1);
    nome(Label2, "Label2");
    Text4 = new QLineEdit(Frame1);
    nome(Text4, "Text4");
    Text4->setToolTip(QStringLiteral("Inserire il nome del Database SQL remoto"));
    auto* server = new QGridLayout(Frame1);
    server->addWidget(Option1, 0, 0, 1, 2);
    server->addWidget(Label1, 1, 0);
    server->addWidget(Combo1, 1, 1);
    server->addWidget(Option2, 2, 0, 1, 2);
    server->addWidget(Label2, 3, 0);
    server->addWidget(Text4, 3, 1);

    Label3 = new QLabel(QStringLiteral("Nome database"), this);
    nome(Label3, "Label3");
    Text3 = new QLineEdit(this);
    nome(Text3, "Text3");
    Text3->setToolTip(QStringLiteral("Inserire il nome del database da creare (es. RossiSrl)"));
    Label4 = new QLabel(QStringLiteral("Descrizione"), this);
    nome(Label4, "Label4");
    Text2 = new QLineEdit(this);
    nome(Text2, "Text2");
    Text2->setToolTip(QStringLiteral("Testo di Descrizione del Database come promemoria"));
    Labe5 = new QLabel(QStringLiteral("Stato di avanzamento procedura:"), this);
    nome(Labe5, "Labe5");
    const auto avanzamento = AmministrazioneFinestre::creaAvanzamento(this, QStringLiteral("Conferma"));
    Text1 = avanzamento.stato;
    Command1 = avanzamento.conferma;
    Command1->setToolTip(QStringLiteral("Click per avviare la creazione del Nuovo Database"));
    Command2 = avanzamento.annulla;
    ActiveBar23 = avanzamento.barra;

    auto* dati = new QGridLayout;
    dati->addWidget(Label3, 0, 0);
    dati->addWidget(Text3, 0, 1);
    dati->addWidget(Label4, 1, 0);
    dati->addWidget(Text2, 1, 1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Frame1);
    l->addLayout(dati);
    l->addWidget(Labe5);
    l->addWidget(Text1, 1);
    l->addLayout(avanzamento.pulsanti);
    l->addWidget(ActiveBar23);
    resize(520, 460);

    connect(Combo1, &QComboBox::activated, this, [this] {
        ErroreTrappola::esegui(Finestra, QStringLiteral("Combo1_Click"), [this] { Combo1_Click(); });
    });
    connect(Option1, &QRadioButton::clicked, this, [this] {
        ErroreTrappola::esegui(Finestra, QStringLiteral("Option1_Click"), [this] { Option1_Click(); });
    });
    connect(Option2, &QRadioButton::clicked, this, [this] {
        ErroreTrappola::esegui(Finestra, QStringLiteral("Option2_Click"), [this] { Option2_Click(); });
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // setChecked does not emit clicked, so Option1_Click is called directly to set which controls
    // are enabled; Form_Load then fills Combo1.
    Option1->setChecked(true);
    Option1_Click();
    Form_Load();
}

void NuovoDB::apri(const QString& dittaDaCollegare) {
    // Works only when the registry returns a NuovoDB; otherwise nothing is shown.
    auto* w = qobject_cast<NuovoDB*>(RegistroFinestre::finestra(Finestra));
    if (!w)
        return;
    if (!dittaDaCollegare.isEmpty())
        w->preparaCollegamento(dittaDaCollegare);
    w->show();
    w->raise();
    w->activateWindow();
}

void NuovoDB::preparaCollegamento(const QString& ditta) {
    Option2->setChecked(true);
    // Called directly because setChecked emits no clicked signal, and this call is what enables
    // Text4 and disables Combo1.
    Option2_Click();
    Text3->setText(ditta);
    Text2->clear();
    Text4->clear();
    // A case-insensitive match on the first listed row fills the form with the server the name
    // points at now; with no match, description and server stay empty for typing.
    for (const auto& d : DatabaseImpostazioni::databases()) {
        if (d.nome.compare(ditta, Qt::CaseInsensitive) == 0) {
            Text2->setText(d.descrizione);
            Text4->setText(d.server);
            break;
        }
    }
    Text1->clear();
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    // Focus goes to the server box, the field expected to change when relinking.
    Text4->setFocus();
    Text4->selectAll();
}

void NuovoDB::Form_Load() {
    // The list of instances is a courtesy: a failure leaves "(local)" alone.
    Combo1->clear();
    Combo1->addItem(Locale);
    try {
        // Instances found are appended after "(local)", which stays at index 0.
        Combo1->addItems(AmministrazioneDatabase::serverPostgreSQL());
    } catch (...) {
    }
    Combo1->setCurrentIndex(0);
    Label1->setText(ServerLocale);
}

void NuovoDB::Combo1_Click() {
    // Only the label changes; the chosen text is read again when confirming.
    Label1->setText(Combo1->currentText() == Locale ? ServerLocale : QStringLiteral("Server"));
}

void NuovoDB::Option1_Click() {
    Label2->setEnabled(false);
    Text4->setEnabled(false);
    Label1->setEnabled(true);
    Combo1->setEnabled(true);
}

void NuovoDB::Option2_Click() {
    Label2->setEnabled(true);
    Text4->setEnabled(true);
    Label1->setEnabled(false);
    Combo1->setEnabled(false);
}

// The trap is written out here so that Command2 is re-enabled before the error shows. Command1
// stays as conferma left it, which is re-enabled only after a refusal of the name or the link.
void NuovoDB::Command1_Click() {
    try {
        conferma();
    } catch (const std::exception& e) {
        Command2->setEnabled(true);
        ErroreTrappola::mostra(e, QStringLiteral("Command1_Click"), Finestra);
    } catch (...) {
        Command2->setEnabled(true);
        ErroreTrappola::mostraSconosciuto(QStringLiteral("Command1_Click"), Finestra);
    }
}

void NuovoDB::Command2_Click() {
    ErroreTrappola::esegui(Finestra, QStringLiteral("Command2_Click"), [this] { close(); });
}

void NuovoDB::aggiungi(const QString& testo) {
    Text1->setPlainText(Text1->toPlainText() + testo);
}

void NuovoDB::conferma() {
    using AmministrazioneFinestre::cedi;
    // Nothing of the company created or linked stays open in this program, which has not logged
    // into it: another workstation may restore or delete it at once.
    QString raggiunta;
    // exchange empties raggiunta, so of the explicit call before the message and the scope guard's
    // call, only the first closes anything. The open company's database (any case) is skipped, and
    // closing errors are ignored.
    const auto chiudi = [&raggiunta] {
        const QString db = std::exchange(raggiunta, QString());
        if (db.isEmpty() || db.compare(objForm().NomeDB, Qt::CaseInsensitive) == 0)
            return;
        try {
            Connessioni::chiudiDatabase(db);
        } catch (...) {
        }
    };
    // After a failure too.
    const auto chiusura = qScopeGuard(chiudi);
    // Both buttons are disabled while the work runs; each early return below re-enables them.
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    const QString titolo = QStringLiteral("Creazione nuovo database ditta");
    const QString digitato = Text3->text();
    if (digitato.isEmpty() || Text2->text().isEmpty()) {
        Messaggi::avviso(QStringLiteral("Inserire un nome database e descrizione validi"), titolo,
                         Messaggi::Tipo::Attenzione);
        Command1->setEnabled(true);
        Command2->setEnabled(true);
        return;
    }
    // Quotes are dropped; what remains must be a plain name before it reaches the server.
    const QString db = QString(digitato).remove(QLatin1Char('\''));
    if (!CreazioneDatabase::nomeValido(db)) {
        Messaggi::avviso(
            QStringLiteral("Il nome database '%1' non è valido: usare solo lettere, cifre e \"_\", "
                           "iniziando con una lettera.")
                .arg(digitato),
            titolo, Messaggi::Tipo::Attenzione);
        Command1->setEnabled(true);
        Command2->setEnabled(true);
        return;
    }
    // Both options go through normalizza: "srv1" becomes "SRV1" with the fixed suffix appended,
    // and "(local)" becomes "(LOCAL)" with it.
    const QString server =
        NomiServer::normalizza(Option1->isChecked() ? Combo1->currentText() : Text4->text());
    // Set before any server work, so the scope guard closes the new database's connection even if
    // a later step throws.
    raggiunta = db;
    if (Option1->isChecked()) {
        // Only a creation is refused for a registered name; a link may reuse one, and
        // registraOAggiorna then repoints its row.
        try {
            AmministrazioneFinestre::rifiutaNomeRegistrato(db, QStringLiteral("Non è possibile creare la ditta:"));
        } catch (const Rifiuto&) {
            Command1->setEnabled(true);
            throw;
        }
    }
    if (Option2->isChecked()) {
        // A link registers only a database the server holds and lets this workstation in; a refusal
        // leaves the window as it was, for a correction.
        try {
            // Checks with the fields the guard would set, without changing objForm; Label2's
            // caption goes into the refusal text.
            Connessioni::controllaDatabase(
                ConnessioneAmministrazione::parametri(server, db),
                QStringLiteral("Il server è quello scritto nella casella \"%1\".").arg(Label2->text()));
        } catch (const Rifiuto&) {
            Command1->setEnabled(true);
            throw;
        }
    }

    if (Option1->isChecked()) {
        // objForm points at the server's master database until this block ends, after the base
        // tables are made.
        ConnessioneAmministrazione amministrazione(server);
        cedi();
        Text1->setPlainText(QStringLiteral("--> Avvio creazione nuova ditta '%1'").arg(digitato));
        cedi();
        // crea makes the database on the server first; tabelleDiBase then runs on it with its own
        // connection fields.
        AmministrazioneDatabase::crea(amministrazione.database(db));
        aggiungi(QStringLiteral("\n--> Creazione nuova ditta completa"));
        cedi();
        aggiungi(QStringLiteral("\n--> Inserimento dati in database '%1' \n").arg(digitato));
        cedi();
        // Not a login: none of the scratch copies and lists' connections a company connection sets up.
        ParametriConnessione nuova = amministrazione.database(db);
        nuova.copieTemporanee = false;
        CreazioneDatabase::tabelleDiBase(nuova);
    }
    cedi();
    aggiungi(QStringLiteral("--> Creazione dei riferimenti database '%1' in corso").arg(digitato));
    cedi();
    // A name already registered (only a link gets this far with one) keeps its one row, pointed at
    // this server.
    const std::optional<QString> precedente =
        DatabaseImpostazioni::registraOAggiorna(db, Text2->text(), server, QStringLiteral("sa"));
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    // Closes the reached database before the message, so the scope guard later finds nothing left
    // to close.
    chiudi();
    Messaggi::avviso(
        precedente
            ? QStringLiteral("Il database '%1' era già registrato in questa postazione con il server %2: "
                             "ora è collegato al server %3.")
                  .arg(digitato, *precedente, server)
            : QStringLiteral("Inserimento nuovo database '%1' completato con successo.").arg(digitato),
        QStringLiteral("Nuovo database ditta"));
    close();
}
