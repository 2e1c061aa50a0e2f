/*
 * Restores a backup file into a company database, either a new one that is registered afterwards
 * or an existing registered one. The constructor builds the widgets and routes every button and
 * option click through ErroreTrappola::esegui under the handler's name, then runs Form_Load to
 * list servers and backup files. apri discards the window when Form_Load found no file.
 * Command1_Click runs its checks in order (fields, the company open in this program, name, file,
 * name or use, confirmation) before any copy. It then restores through ripristina, which writes
 * the outcome to the progress box and rethrows, so close is reached only on success.
 */
#include "Restore.h"

#include "AmministrazioneDatabase.h"
#include "Box.h"
#include "ConnessioneAmministrazione.h"
#include "CreazioneDatabase.h"
#include "DatabaseImpostazioni.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "Globali.h"
#include "Messaggi.h"
#include "NomiServer.h"
#include "QN7Form.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Object name of the window and the key the error trap reports handlers under.
const QString Finestra = QStringLiteral("Restore");
const QString TitoloRestore = QStringLiteral("Restore database ditta");
} // namespace

Restore::Restore(QWidget* parent) : QWidget(parent) {
    setObjectName(Finestra);
    setWindowTitle(TitoloRestore);

    // Gives each widget the name its member has, so the widgets can be found by name.
    auto nome = [](QWidget* w, const char* n) { w->setObjectName(QString::fromLatin1(n)); };
    Option1 = new QRadioButton(QStringLiteral("Nuova ditta"), this);
    nome(Option1, "Option1");
    Option2 = new QRadioButton(QStringLiteral("Ditta esistente"), this);
    nome(Option2, "Option2");
    Frame1 = new QGroupBox(QStringLiteral("SQL Server"), this);
    nome(Frame1, "Frame1");
    Label1 = new QLabel(QStringLiteral("Server"), Frame1);
    nome(Label1, "Label1");
    Combo1 = new QComboBox(Frame1);
    nome(Combo1, "Combo1");
    Label2 = new QLabel(Frame1);
    nome(Label2, "Label2");
    auto* server = new QFormLayout(Frame1);
    server->addRow(Label1, Combo1);
    server->addRow(Label2);

    Combo2 = new QComboBox(this);
    nome(Combo2, "Combo2");
    Combo3 = new QComboBox(this);
    nome(Combo3, "Combo3");
    Text3 = new QLineEdit(this);
    nome(Text3, "Text3");
    Text2 = new QLineEdit(this);
    nome(Text2, "Text2");
    // The shared progress block supplies the status box, the Confirm and Cancel buttons, their
    // layout and the status bar.
    const auto avanzamento = AmministrazioneFinestre::creaAvanzamento(this, QStringLiteral("Conferma"));
    Text1 = avanzamento.stato;
    Command1 = avanzamento.conferma;
    Command2 = avanzamento.annulla;
    ActiveBar23 = avanzamento.barra;

    auto* opzioni = new QHBoxLayout;
    opzioni->addWidget(Option1);
    opzioni->addWidget(Option2);
    opzioni->addStretch();
    auto* dati = new QFormLayout;
    dati->addRow(QStringLiteral("File di Backup"), Combo2);
    dati->addRow(QStringLiteral("Ditte esistenti"), Combo3);
    dati->addRow(QStringLiteral("Nome nuovo database"), Text3);
    dati->addRow(QStringLiteral("Descrizione"), Text2);
    dati->addRow(QStringLiteral("Stato"), Text1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(opzioni);
    l->addWidget(Frame1);
    l->addLayout(dati, 1);
    l->addLayout(avanzamento.pulsanti);
    l->addWidget(ActiveBar23);
    resize(540, 440);

    // A click handler that throws is reported by the trap under its own name instead of escaping
    // the event loop.
    connect(Option1, &QRadioButton::clicked, this, [this] {
        ErroreTrappola::esegui(Finestra, QStringLiteral("Option1_Click"), [this] { Option1_Click(); });
    });
    connect(Option2, &QRadioButton::clicked, this, [this] {
        ErroreTrappola::esegui(Finestra, QStringLiteral("Option2_Click"), [this] { Option2_Click(); });
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        ErroreTrappola::esegui(Finestra, QStringLiteral("Command1_Click"), [this] { Command1_Click(); });
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        ErroreTrappola::esegui(Finestra, QStringLiteral("Command2_Click"), [this] { Command2_Click(); });
    });

    // setChecked does not emit clicked, so Option1_Click does not run here; Form_Load disables
    // Combo3 to match the new-company mode.
    Option1->setChecked(true);
    Form_Load();
}

// Form_Load has already filled Combo2 and warned the user when it stayed empty, so an empty list
// means there is nothing to restore and the window is freed.
QWidget* Restore::apri() {
    auto* w = new Restore();
    if (w->Combo2->count() == 0) {
        delete w;
        return nullptr;
    }
    return w;
}

void Restore::Form_Load() {
    // The window opens in new-company mode, where the list of existing companies is not used.
    Combo3->setEnabled(false);
    // The list of instances is a courtesy: a failure leaves the local server alone.
    try {
        Combo1->addItems(AmministrazioneDatabase::istanze());
    } catch (...) {
    }
    // When no instance was listed, "(local)" is the only entry, and the label says that the local
    // server will be used.
    ErroreTrappola::esegui(Finestra, QStringLiteral("Form_Load"), [this] {
        if (Combo1->count() == 0)
            Combo1->addItem(QStringLiteral("(local)"));
        if (Combo1->count() == 1 &&
            Combo1->itemText(0).startsWith(QLatin1String("(local)"), Qt::CaseInsensitive))
            Label2->setText(QStringLiteral("Sarà utilizzato il server locale"));
        Combo1->setCurrentIndex(0);

        // Files come from the data folder first and then the backup folder. Each item shows
        // "folder/name" and keeps the full path as its data. For example, x.bak in Data shows as
        // "Data/x.bak".
        for (const QString& cartella :
             {AmministrazioneDatabase::cartellaDati(), AmministrazioneDatabase::cartellaBackup()}) {
            const QString nomeCartella = QFileInfo(cartella).fileName();
            for (const QString& file : AmministrazioneDatabase::fileBackup(cartella))
                Combo2->addItem(nomeCartella + QLatin1Char('/') + QFileInfo(file).fileName(), file);
        }
        if (Combo2->count() == 0) {
            Messaggi::avviso(
                QStringLiteral("Non è possibile effettuare il restore:\r\nNon è stato individuato alcun file "
                               "con estensione .bak nella directory %1/ né nella directory %2/")
                    .arg(AmministrazioneDatabase::cartellaDati(), AmministrazioneDatabase::cartellaBackup()),
                Finestra, Messaggi::Tipo::Attenzione);
        } else {
            Combo2->setCurrentIndex(0);
        }
    });
}

// New company: the name and description are typed in, and the list of existing companies is
// emptied and disabled.
void Restore::Option1_Click() {
    Combo3->setEnabled(false);
    Text3->setEnabled(true);
    Text2->setEnabled(true);
    Combo3->clear();
}

void Restore::Option2_Click() {
    Text3->setEnabled(false);
    Text2->setEnabled(false);
    Combo3->setEnabled(true);
    Combo3->clear();
    // The list is read again from the registered databases on every click, so it follows companies
    // added meanwhile.
    for (const auto& d : DatabaseImpostazioni::databases())
        Combo3->addItem(d.nome);
    Combo3->setCurrentIndex(0);
}

void Restore::Command2_Click() {
    close();
}

// Each message carries its own leading "\n", so lines pile up in the order of the steps.
void Restore::aggiungi(const QString& testo) {
    Text1->setPlainText(Text1->toPlainText() + testo);
}

// Appends why the restore ended, then rethrows so that Command1_Click stops before any
// registration or success message and the trap reports the error.
void Restore::ripristina(const ParametriConnessione& p, const QString& file,
                         AmministrazioneDatabase::Destinazione destinazione) {
    try {
        AmministrazioneDatabase::ripristina(p, file, destinazione);
    } catch (const std::exception& e) {
        // The progress box ends with what became of the company; the trap tells why.
        const bool nuova = destinazione == AmministrazioneDatabase::Destinazione::Nuovo;
        const auto* d = dynamic_cast<const ErroreDatabase*>(&e);
        // When the outcome is unknown (an EsitoIgnoto, or a database error flagged as unknown with
        // an interrupted server named), no claim is made about the company's state. Otherwise the
        // message tells whether the server refused, and says that the new company was not created
        // or that the existing one's data were left as they were.
        if (dynamic_cast<const EsitoIgnoto*>(&e) ||
            (d && d->esitoIgnoto() && !d->serverInterrotto().isEmpty()))
            aggiungi(QStringLiteral("\n--> Il server non ha risposto alla fine del restore: non è possibile "
                                    "sapere se è stato completato"));
        else
            aggiungi(QStringLiteral("\n--> %1: %2")
                         .arg(Connessioni::rifiutoServer(e) ? QStringLiteral("Il server non risponde")
                                                            : QStringLiteral("Restore non riuscito"),
                              nuova ? QStringLiteral("la ditta '%1' non è stata creata").arg(p.database)
                                    : QStringLiteral("i dati della ditta '%1' non sono stati modificati")
                                          .arg(p.database)));
        throw;
    }
}

void Restore::Command1_Click() {
    using AmministrazioneFinestre::cedi;
    // Option1 means a new company named in Text3, Option2 an existing one chosen in Combo3.
    const bool nuova = Option1->isChecked();
    if (nuova && (Text3->text().isEmpty() || Text2->text().isEmpty())) {
        Messaggi::avviso(QStringLiteral("Inserire un nome database e descrizione validi"), TitoloRestore,
                         Messaggi::Tipo::Attenzione);
        return;
    }
    if (!nuova && Combo3->currentText() == objForm().NomeDB) {
        // In an office with one company there is no other to log into: it is made first.
        const auto ditte = DatabaseImpostazioni::databases();
        // True when any registered company other than the open one exists, compared without regard
        // to case; it picks which of the two instructions is shown.
        const bool altra =
            std::any_of(ditte.begin(), ditte.end(), [](const DatabaseImpostazioni::VoceDatabase& d) {
                return d.nome.compare(objForm().NomeDB, Qt::CaseInsensitive) != 0;
            });
        Box::ShowMe(
            Finestra, QStringLiteral("Non è possibile effettuare il Restore:"),
            QStringLiteral("Non è possibile effettuare il restore poichè il database su cui salvare i dati è "
                           "in uso: è la ditta aperta in questo programma.\r\n") +
                (altra ? QStringLiteral("Accedere prima a un'altra ditta (uscire dal programma e, al login, "
                                        "scegliere un'altra ditta), poi ripetere il restore.")
                       : QStringLiteral("Non c'è un'altra ditta a cui accedere: crearne prima una con "
                                        "\"Strumenti\", \"Crea nuovo database\", opzione \"Nuovo database "
                                        "locale\", con un nome qualsiasi; poi uscire dal programma, al login "
                                        "scegliere la nuova ditta e ripetere il restore.")));
        return;
    }
    const QString db = nuova ? Text3->text() : Combo3->currentText();
    // The name is checked in both modes, including one taken from the registered list.
    if (!CreazioneDatabase::nomeValido(db)) {
        Messaggi::avviso(
            QStringLiteral("Il nome database '%1' non è valido: usare solo lettere, cifre e \"_\", "
                           "iniziando con una lettera.")
                .arg(db),
            TitoloRestore, Messaggi::Tipo::Attenzione);
        return;
    }
    // The full path kept in the item data is what gets restored; the visible "folder/name" text is
    // used only in messages.
    const QString file = Combo2->currentData().toString();
    const QString nomeFile = Combo2->currentText();
    if (file.isEmpty())
        return;
    const QString server = NomiServer::normalizza(Combo1->currentText());
    if (nuova)
        AmministrazioneFinestre::rifiutaNomeRegistrato(db, QStringLiteral("Non è possibile creare la ditta:"));
    else
        // A company another workstation has open is refused before anything is copied; the restore
        // checks again before the copy takes its place, as someone may log in meanwhile.
        AmministrazioneDatabase::controllaNonInUso(ConnessioneAmministrazione::parametri(server, db),
                                                   AmministrazioneDatabase::Operazione::Restore);
    // Replacing a company's data is asked first; Enter keeps it.
    if (!nuova && Messaggi::domandaSiNo(
                      QStringLiteral("I dati della ditta '%1' saranno sostituiti con quelli del file di "
                                     "backup '%2'.\r\nProseguire con il restore?")
                          .arg(db, nomeFile),
                      TitoloRestore, Messaggi::No) != Messaggi::Si)
        return;

    QString messaggio;
    QString titolo;
    {
        // The administration connection lives only inside this block and is destroyed before the
        // final cedi and close.
        ConnessioneAmministrazione amministrazione(server);
        cedi();
        if (nuova) {
            Text1->setPlainText(QStringLiteral("--> Avvio creazione nuova ditta '%1'").arg(db));
            cedi();
            // The new database is registered only after ripristina returns, since a failure
            // rethrows and skips registration; the description from Text2 is stored with it.
            ripristina(amministrazione.database(db), file, AmministrazioneDatabase::Destinazione::Nuovo);
            aggiungi(QStringLiteral("\n--> Creazione nuova ditta completa"));
            cedi();
            aggiungi(QStringLiteral("\n--> Inserimento dati in database '%1'").arg(db));
            cedi();
            aggiungi(QStringLiteral("\n--> Creazione dei riferimenti database '%1' in corso").arg(db));
            cedi();
            DatabaseImpostazioni::registraDatabase(db, Text2->text(), server, QStringLiteral("sa"));
            messaggio = QStringLiteral("Creazione nuova ditta '%1' completata con successo.").arg(db);
            titolo = QStringLiteral("Nuovo database ditta");
        } else {
            Text1->setPlainText(QStringLiteral("--> Avvio restore database ditta '%1'").arg(nomeFile));
            cedi();
            aggiungi(QStringLiteral("\n--> Restore in corso"));
            cedi();
            // An existing company is already registered, so nothing is added to the registry.
            ripristina(amministrazione.database(db), file, AmministrazioneDatabase::Destinazione::Esistente);
            messaggio = QStringLiteral("Restore database '%1' completato con successo.").arg(nomeFile);
            titolo = TitoloRestore;
        }
        Messaggi::avviso(messaggio, titolo);
    }
    cedi();
    // Reached only when every step succeeded; after a failure the window stays open with the
    // progress text.
    close();
}
