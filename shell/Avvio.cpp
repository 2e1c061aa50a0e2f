#include "Avvio.h"

#include "Box.h"
#include "Connessioni.h"
#include "CreazioneDatabase.h"
#include "DatabaseImpostazioni.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "QN7Tab.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace Avvio {

namespace {
std::function<void()> g_principale;
std::function<void(const QString&)> g_nuovoDB;
std::function<void()> g_termina;
} // namespace

QString versione() {
    const QStringList p = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    return QStringLiteral("%1.%2.%3")
        .arg(p.value(0, QStringLiteral("1")), p.value(1, QStringLiteral("0")),
             p.value(2, QStringLiteral("0")));
}

QString versioneBreve() {
    return versione().section(QLatin1Char('.'), 0, 1);
}

void puntaImpostazioni() {
    DatabaseImpostazioni::creaSeManca();
    const ParametriConnessione p = DatabaseImpostazioni::parametri();
    objForm().TipoConn = p.tipo;
    objForm().NomeDB = p.database;
    objForm().IDAccesso = p.utente;
    objForm().PasswordDB = p.password;
}

void impostaApriPrincipale(std::function<void()> f) {
    g_principale = std::move(f);
}
void impostaApriNuovoDB(std::function<void(const QString&)> f) {
    g_nuovoDB = std::move(f);
}
void impostaTermina(std::function<void()> f) {
    g_termina = std::move(f);
}

void apriPrincipale() {
    if (g_principale)
        g_principale();
}

void apriNuovoDB(const QString& dittaDaCollegare) {
    if (g_nuovoDB) {
        g_nuovoDB(dittaDaCollegare);
        return;
    }
    termina();
}

void termina() {
    if (g_termina)
        g_termina();
    else
        QCoreApplication::quit();
}

} // namespace Avvio

// ---- Splash ----

namespace {
QPixmap immagineSplash() {
    QPixmap p(420, 220);
    p.fill(QColor(0x1f, 0x4e, 0x79));
    QPainter g(&p);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setPointSize(28);
    f.setBold(true);
    g.setFont(f);
    g.drawText(p.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Corvella"));
    f.setPointSize(11);
    f.setBold(false);
    g.setFont(f);
    g.drawText(p.rect().adjusted(0, 90, 0, 0), Qt::AlignCenter, QStringLiteral("Gestionale"));
    return p;
}
} // namespace

Splash::Splash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Splash"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(immagineSplash());
    Text1 = new QLabel(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAlignment(Qt::AlignRight);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 6);
    l->addWidget(Image1);
    l->addWidget(Text1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(6000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &Splash::Timer1_Timer);
    Form_Load();
    Timer1->start();
}

Splash::~Splash() = default;

void Splash::Form_Load() {
    ErroreTrappola::esegui(QStringLiteral("Splash"), QStringLiteral("Form_Load"), [&] {
        Avvio::puntaImpostazioni();
        Text1->setText(QStringLiteral("Versione ") + Avvio::versione());
        NomeProdotto = QStringLiteral("Corvella");
        m_login = new Login();
        m_login->setAttribute(Qt::WA_DeleteOnClose);
    });
}

void Splash::Timer1_Timer() {
    ErroreTrappola::esegui(QStringLiteral("Splash"), QStringLiteral("Timer1_Timer"), [&] {
        // The login shows before the splash closes, so the program never has no window open.
        if (m_login)
            m_login->show();
        close();
        QCoreApplication::processEvents();
    });
}

// ---- Login ----

Login::Login(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Login"));
    auto nuovaCasella = [this](const char* nome, bool solaLettura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(solaLettura);
        return e;
    };
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Text1 = nuovaCasella("Text1", true);
    Text3 = nuovaCasella("Text3", false);
    Text3->setEchoMode(QLineEdit::Password);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setToolTip(QStringLiteral("Seleziona il Database"));
    Text2 = nuovaCasella("Text2", true);
    Text4 = nuovaCasella("Text4", true);
    Command1 = new QPushButton(QStringLiteral("Conferma"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("Click per entrare nel programma"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Annulla"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto* Frame1 = new QGroupBox(QStringLiteral("Selezionare la sorgente dati a cui accedere"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* form = new QFormLayout(Frame1);
    auto* utente = new QHBoxLayout;
    utente->addWidget(Combo1, 1);
    utente->addWidget(Text1, 2);
    form->addRow(QStringLiteral("Utente"), utente);
    form->addRow(QStringLiteral("Password"), Text3);
    auto* db = new QHBoxLayout;
    db->addWidget(Combo2, 1);
    db->addWidget(Text2, 2);
    form->addRow(QStringLiteral("Database"), db);
    form->addRow(QStringLiteral("Server"), Text4);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(Command1);
    pulsanti->addWidget(Command2);
    auto* ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    ActiveBar23->setSizeGripEnabled(false);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Frame1);
    l->addLayout(pulsanti);
    l->addWidget(ActiveBar23);
    resize(520, 260);

    connect(Combo1, &QComboBox::activated, this, [this] {
        ErroreTrappola::esegui(QStringLiteral("Login"), QStringLiteral("Combo1_Click"),
                               [this] { Combo1_Click(); });
    });
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void Login::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Offscreen and on some window managers the window is shown without being activated.
    if (!isActiveWindow())
        Form_Activate();
}

void Login::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

// "Conferma" is the default button: Enter, wherever the focus is, logs in as clicking it does
// (a plain window, unlike a dialog, does not press its default button by itself).
void Login::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Command1->isEnabled()) {
        Command1->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Login::Form_Activate() {
    if (m_inAttivazione)
        return;
    m_inAttivazione = true;
    try {
        Avvio::puntaImpostazioni();
        setWindowTitle(NomeProdotto + QLatin1Char(' ') + Avvio::versioneBreve() +
                       QStringLiteral(" - Avvio applicazione"));

        Combo1->clear();
        for (const auto& u : DatabaseImpostazioni::utenti())
            Combo1->addItem(u.nome);
        if (Combo1->count() == 0)
            throw ErroreApplicazione(380, QStringLiteral("Invalid property value"));
        Combo1->setCurrentIndex(0);
        Combo1_Click();

        const auto databases = DatabaseImpostazioni::databases();
        if (databases.isEmpty()) {
            close();
            const int r = Messaggi::domandaSiNo(
                QStringLiteral("Il programma non presenta database disponibili.\r\n"
                               "Verrà avviata l'utilità di creazione nuovo database ditta. Procedere?\r\n"
                               "Al termine riavviare il programma."),
                QStringLiteral("Quintaris Software"));
            if (r == Messaggi::Si) {
                // The local server of this installation is the embedded engine.
                objForm().TipoConn = SQLServer;
                objForm().NomeServer = QStringLiteral("(local)\\QUINTARIS");
                objForm().NomeDB = QStringLiteral("Master");
                objForm().IDAccesso = QStringLiteral("sa");
                objForm().PasswordDB = Impostazioni::passwordSQL();
                Avvio::apriNuovoDB();
            } else {
                Avvio::termina();
            }
            return;
        }
        Combo2->clear();
        for (const auto& d : databases)
            Combo2->addItem(d.nome);
        Combo2->setCurrentIndex(0);
        Combo2_Click();
        GETVarConn(SQLServer, Text4->text(), Combo2->currentText(), m_uid, m_passwordSQL);
    } catch (const std::exception& e) {
        // The activation's trap reminds how the installation must be set up.
        Box::ShowMe(
            QStringLiteral("Login"), ErroreTrappola::intestazione(),
            ErroreTrappola::testo(e, QStringLiteral("Form_Activate"), QStringLiteral("Login")) +
                QStringLiteral("\r\n\r\nATTENZIONE!\r\nPER POTER INSTALLARE IL PROGRAMMA E' NECESSARIO "
                               "IMPOSTARE LA PASSWORD NULL DELL'UTENTE SA DI SQL"));
    }
    m_inAttivazione = false;
}

void Login::Combo1_Click() {
    Avvio::puntaImpostazioni();
    Text1->setText(objForm().GetTesto(QStringLiteral("SELECT UserDescri FROM Users WHERE UserName = :u"),
                                      QStringLiteral("UserDescri"),
                                      {{QStringLiteral("u"), Combo1->currentText()}}));
}

void Login::Combo2_Click() {
    ErroreTrappola::esegui(QStringLiteral("Login"), QStringLiteral("Combo2_Click"),
                           [&] { leggiDatabaseScelto(); });
}

void Login::leggiDatabaseScelto() {
    Avvio::puntaImpostazioni();
    RecordsetPtr rs =
        objForm().GetRecordset(QStringLiteral("SELECT * FROM Databases WHERE DataBaseName = :d"),
                               {{QStringLiteral("d"), Combo2->currentText()}});
    if (!rs->Eof()) {
        Text2->setText(rs->testo(QStringLiteral("DBDescrizione")));
        Text4->setText(rs->testo(QStringLiteral("Server")));
        m_uid = rs->testo(QStringLiteral("UID"));
    } else {
        Text2->clear();
        Text4->clear();
        m_uid.clear();
    }
    m_passwordSQL = Impostazioni::passwordSQL();
    rs->Close();
}

void Login::Command1_Click() {
    bool errata = false;
    bool rifiutata = false;
    QString database;
    QString nonRisponde; // the refusal of a company server that does not answer
    bool occupata = false; // the company could not be brought up to date: another workstation holds it
    QString assente; // the refusal of a company database that is not on its server
    bool inAggiornamento = false; // another workstation is bringing it up to date
    ErroreTrappola::esegui(QStringLiteral("Login"), QStringLiteral("Command1_Click"), [&] {
        // The row and the settings file may have changed while the window was open (a company
        // linked again, the SQL password corrected): what is used is what they hold now.
        leggiDatabaseScelto();
        // What the user chose, read before pending events may reload the lists.
        const QString utente = Combo1->currentText();
        database = Combo2->currentText();
        const QString server = Text4->text();
        const QString password = Text3->text();
        const QString uid = m_uid;
        const QString passwordSQL = m_passwordSQL;
        Avvio::puntaImpostazioni();
        // The chosen database is listed first next time, whatever the password check says.
        DatabaseImpostazioni::segnaDatabaseScelto(database);
        QCoreApplication::processEvents();
        if (DatabaseImpostazioni::verificaPassword(utente, password)) {
            GETVarConn(SQLServer, server, database, uid, passwordSQL);
            // The company is opened before the main window: a server that refuses the program
            // or cannot be reached is told once here, and the login stays open.
            // A company made by an earlier version gets the columns added since.
            try {
                Connessioni::controllaPresenza(objForm().parametri());
                Connessioni::apri(objForm().parametri());
                // The first login after an update fills older rows for a few seconds.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                const auto cursore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
                CreazioneDatabase::aggiorna(objForm().parametri());
            } catch (const ServerInRiavvio&) {
                // The right server, restarting: told as it is, with nothing to link again.
                rifiutata = true;
                throw;
            } catch (const ServerIrraggiungibile& s) {
                nonRisponde = s.intestazione() + QStringLiteral("\r\n") + s.testo();
                return;
            } catch (const DatabaseAssente& d) {
                assente = d.intestazione() + QStringLiteral("\r\n") + d.testo();
                return;
            } catch (const CreazioneDatabase::AggiornamentoInCorso&) {
                Connessioni::chiudi(objForm().parametri());
                inAggiornamento = true;
                return;
            } catch (const StrutturaOccupata&) {
                // The program never runs on a company without its columns: it stays closed, and
                // the update is made at a later login.
                Connessioni::chiudi(objForm().parametri());
                occupata = true;
                return;
            } catch (...) {
                rifiutata = true;
                throw;
            }
            Avvio::apriPrincipale();
            close();
            QCoreApplication::processEvents();
        } else {
            errata = true;
        }
    });
    if (!nonRisponde.isEmpty()) {
        // With this company as the workstation's only one the main window's tools are out of reach:
        // the login offers the window that links the company again, with the right server.
        const int r = Messaggi::domandaSiNo(
            nonRisponde +
                QStringLiteral("\r\n\r\nSe la ditta \"%1\" si trova ora su un altro server, la si collega di "
                               "nuovo a quel server con la finestra \"Crea nuovo database ditta\", opzione "
                               "\"Collegamento a Database esistente (Installazione CLIENT)\".\r\nAprire "
                               "ora la finestra?")
                    .arg(database),
            QStringLiteral("Login"), Messaggi::No);
        if (r == Messaggi::Si)
            Avvio::apriNuovoDB(database);
        Form_Activate();
        return;
    }
    if (!assente.isEmpty()) {
        // As for a server that does not answer: the window that links the company again is offered.
        if (Messaggi::domandaSiNo(assente +
                                      QStringLiteral("\r\n\r\nAprire ora la finestra \"Crea nuovo database "
                                                     "ditta\" per collegare di nuovo la ditta?"),
                                  QStringLiteral("Login"), Messaggi::No) == Messaggi::Si)
            Avvio::apriNuovoDB(database);
        Form_Activate();
        return;
    }
    if (inAggiornamento) {
        Box::ShowMe(
            QStringLiteral("Login"), QStringLiteral("Non è possibile effettuare l'accesso:"),
            QStringLiteral("La ditta \"%1\" viene aggiornata in questo momento da un'altra postazione alla "
                           "versione nuova del programma. Nulla è stato modificato.\r\nAttendere qualche "
                           "istante, poi premere di nuovo \"Conferma\".")
                .arg(database));
        Form_Activate();
        return;
    }
    if (occupata) {
        Box::ShowMe(QStringLiteral("Login"), QStringLiteral("Non è possibile effettuare l'accesso:"),
                    QStringLiteral(
                        "La ditta \"%1\" è aperta in un'altra postazione, che ne sta leggendo o salvando i "
                        "documenti: questa versione del programma deve aggiornare la struttura della "
                        "ditta e non può farlo finché l'altra postazione la usa. Nulla è stato "
                        "modificato.\r\nChiudere la ditta (o l'elenco dei documenti aperto) nelle altre "
                        "postazioni, poi premere di nuovo \"Conferma\": la ditta sarà aggiornata e "
                        "aperta.")
                        .arg(database));
        Form_Activate();
        return;
    }
    if (rifiutata) {
        // Back from the message window the login reloads its lists, as on every activation.
        Form_Activate();
        return;
    }
    if (errata) {
        Box::ShowMe(QStringLiteral("Login Applicazione"),
                    QStringLiteral("Non è possibile effettuare l'accesso:"),
                    QStringLiteral("Password errata"));
        // Back from the message window the login reloads its lists, as on every activation.
        Form_Activate();
    }
}

void Login::Command2_Click() {
    ErroreTrappola::esegui(QStringLiteral("Login"), QStringLiteral("Command2_Click"), [&] {
        close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible())
                return;
        Avvio::termina();
    });
}

void Login::GETVarConn(int tipo, const QString& server, const QString& database, const QString& utente,
                       const QString& password) {
    ErroreTrappola::esegui(QStringLiteral("Login"), QStringLiteral("GETVarConn"), [&] {
        objForm().TipoConn = Tipo_C(tipo);
        objForm().NomeServer = server;
        objForm().NomeDB = database;
        objForm().IDAccesso = utente;
        objForm().PasswordDB = password;
        objTab().TipoConn = Tipo_C(tipo);
        objTab().NomeServer = server;
        objTab().NomeDB = database;
        objTab().IDAccesso = utente;
        objTab().PasswordDB = password;
    });
}
