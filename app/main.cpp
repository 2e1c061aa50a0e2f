/*
 * The program's entry point. It runs in one of two modes. With --imposta-password or
 * --crea-azienda it starts a display-free QCoreApplication, performs that single command and exits
 * with its code. Otherwise it starts the GUI: Italian locale and Qt translations, the read-only
 * style, window registration, the main-window and new-database callbacks, and a splash, then runs
 * the event loop. The password prompt turns terminal echo off and restores it on normal return or
 * on SIGINT/SIGTERM, through the shared g_terminale and g_ecoSpento.
 */
#include "Avvio.h"
#include "Box.h"
#include "Globali.h"
#include "NuovoDB.h"
#include "Principale.h"
#include "RegistrazioneFinestre.h"
#include "RegistroFinestre.h"

#include "Caselle.h"
#include "Connessioni.h"
#include "CreazioneDatabase.h"
#include "DatabaseImpostazioni.h"
#include "Errori.h"
#include "Impostazioni.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Terminal state while a password is typed without echo, put back on any exit.
termios g_terminale;
// volatile sig_atomic_t because the signal handler reads and writes it.
volatile std::sig_atomic_t g_ecoSpento = 0;

// Restores the terminal only if echo was turned off, and only once.
void ripristinaTerminale() {
    if (g_ecoSpento) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_terminale);
        g_ecoSpento = 0;
    }
}

// After restoring, the default action is reinstated and the signal raised again, so the process
// ends as the signal would have ended it.
void interrotto(int segnale) {
    ripristinaTerminale();
    std::signal(segnale, SIG_DFL);
    std::raise(segnale);
}

// One line from standard input without its line end; nothing at end of input.
std::optional<QString> leggiRiga() {
    std::string riga;
    if (!std::getline(std::cin, riga))
        return std::nullopt;
    // A trailing CR from CRLF input is dropped, so "abc\r" becomes "abc".
    if (!riga.empty() && riga.back() == '\r')
        riga.pop_back();
    return QString::fromLocal8Bit(riga);
}

// Asks on the terminal with echo off; without a terminal reads the next line of input.
std::optional<QString> chiediPassword(const char* domanda) {
    // Piped input gets no prompt and keeps echo untouched. The same happens when the terminal
    // settings cannot be read.
    if (!isatty(STDIN_FILENO))
        return leggiRiga();
    std::fputs(domanda, stderr);
    std::fflush(stderr);
    if (tcgetattr(STDIN_FILENO, &g_terminale) != 0)
        return leggiRiga();
    termios senzaEco = g_terminale;
    // Only echo is cleared. Line input stays canonical, so getline still ends at Enter.
    senzaEco.c_lflag &= ~tcflag_t(ECHO);
    // The flag is set before the handlers and tcsetattr, so a signal in between still restores the
    // saved settings.
    g_ecoSpento = 1;
    std::signal(SIGINT, interrotto);
    std::signal(SIGTERM, interrotto);
    // TCSAFLUSH discards anything typed ahead before echo goes off.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &senzaEco);
    const std::optional<QString> risposta = leggiRiga();
    ripristinaTerminale();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // The user's Enter was not echoed, so the newline is printed here.
    std::fputs("\n", stderr);
    return risposta;
}

void errore(const QString& testo) {
    std::cerr << testo.toLocal8Bit().constData() << std::endl;
}

int impostaPassword(const QString& utente) {
    // An empty name, or a following option taken as the name (for example "--cartella-programma"),
    // is a usage error with code 2. Failed input returns 1.
    if (utente.trimmed().isEmpty() || utente.startsWith(QLatin1String("--"))) {
        errore(QStringLiteral("Indicare il nome dell'utente: --imposta-password UTENTE"));
        return 2;
    }
    const std::optional<QString> prima = chiediPassword("Nuova password: ");
    // The second prompt is shown only if the first produced a line.
    const std::optional<QString> seconda = prima ? chiediPassword("Ripetere la password: ") : std::nullopt;
    if (!prima || !seconda) {
        errore(QStringLiteral("Password non inserita: nessuna modifica."));
        return 1;
    }
    if (*prima != *seconda) {
        errore(QStringLiteral("Le due password non coincidono: nessuna modifica."));
        return 1;
    }
    DatabaseImpostazioni::impostaPassword(utente, *prima);
    std::cout << QStringLiteral("Password impostata per l'utente %1.")
                     .arg(utente.trimmed())
                     .toLocal8Bit()
                     .constData()
              << std::endl;
    return 0;
}

int creaAzienda(const QString& nome, const QString& descrizione, bool dimostrativa) {
    if (!CreazioneDatabase::nomeValido(nome)) {
        errore(QStringLiteral(
                   "Nome database non valido: %1 (lettere, cifre e \"_\", iniziando con una lettera).")
                   .arg(nome));
        return 2;
    }
    ParametriConnessione p;
    // Fixed local SQL Server instance and "sa" user, with the password from Impostazioni.
    p.tipo = SQLServer;
    p.server = QStringLiteral("(local)\\QUINTARIS");
    p.database = nome;
    p.utente = QStringLiteral("sa");
    p.password = Impostazioni::passwordSQL();
    // An existing database is not recreated, but demo data are still added to it when asked. The
    // database is registered in either case.
    if (!CreazioneDatabase::esiste(p)) {
        CreazioneDatabase::crea(p);
        CreazioneDatabase::tabelleDiBase(p);
    }
    if (dimostrativa)
        CreazioneDatabase::datiDimostrativi(p);
    DatabaseImpostazioni::registraDatabase(nome, descrizione.isEmpty() ? nome : descrizione, p.server,
                                           p.utente);
    std::cout << QStringLiteral("Database %1 pronto.").arg(nome).toLocal8Bit().constData() << std::endl;
    return 0;
}

// The command-line tasks that run without a window; nothing when the program should start.
std::optional<int> eseguiComando(const QStringList& argomenti) {
    // If both commands are given, --imposta-password wins.
    const qsizetype i = argomenti.indexOf(QStringLiteral("--imposta-password"));
    const qsizetype j = argomenti.indexOf(QStringLiteral("--crea-azienda"));
    if (i < 0 && j < 0)
        return std::nullopt;
    try {
        int esito = 0;
        if (i >= 0)
            esito = impostaPassword(argomenti.value(i + 1));
        else if (argomenti.value(j + 1).isEmpty() || argomenti.value(j + 1).startsWith(QLatin1String("--"))) {
            errore(QStringLiteral(
                "Indicare il nome del database: --crea-azienda NOME [DESCRIZIONE] [--dati-dimostrativi]"));
            esito = 2;
        } else {
            // "--crea-azienda ACME --dati-dimostrativi" gives no description, because the next
            // value starts with "--". The name ACME is then used as the description.
            const QString descrizione = argomenti.value(j + 2);
            esito = creaAzienda(argomenti.value(j + 1),
                                descrizione.startsWith(QLatin1String("--")) ? QString() : descrizione,
                                argomenti.contains(QStringLiteral("--dati-dimostrativi")));
        }
        // Connections are closed on both success and error paths.
        Connessioni::chiudiTutte();
        return esito;
    } catch (const ErroreApplicazione& e) {
        errore(e.testo());
    } catch (const std::exception& e) {
        errore(QString::fromLocal8Bit(e.what()));
    }
    Connessioni::chiudiTutte();
    return 1;
}

// "--cartella-programma DIR" puts Active/, Data/ and Rpt/ in DIR instead of the executable's
// folder.
void applicaCartella(const QStringList& argomenti) {
    const qsizetype k = argomenti.indexOf(QStringLiteral("--cartella-programma"));
    // A flag with no value after it is ignored.
    if (k >= 0 && !argomenti.value(k + 1).isEmpty())
        Impostazioni::impostaCartellaProgramma(argomenti.value(k + 1));
}

// Scans the raw argv before any application object exists, to choose between QCoreApplication and
// QApplication. It tests the same two exact flags as eseguiComando, which is what lets main
// dereference that result.
bool comandoSenzaFinestra(int argc, char* argv[]) {
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--imposta-password" || a == "--crea-azienda")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    // What the program creates (databases, backups, settings, logs of the client programs) is
    // for its owner and group only.
    ::umask(027);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    if (comandoSenzaFinestra(argc, argv)) {
        // No window: needs no display.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("QuintarisGestionale"));
        const QStringList argomenti = QCoreApplication::arguments();
        // The folder is set before the command runs, so the command's paths follow the flag.
        applicaCartella(argomenti);
        return *eseguiComando(argomenti);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuintarisGestionale"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    // Qt's own dialogs (message box buttons, file dialogs) speak Italian too.
    QTranslator traduzioneQt;
    if (traduzioneQt.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduzioneQt);
    applicaCartella(QApplication::arguments());
    Caselle::installaStileSolaLettura(app);

    Box::installa();
    // Registration precedes the event loop, so every name can be opened once windows start.
    registraFinestre();
    Avvio::impostaApriPrincipale([] {
        auto* principale = new Principale();
        // The main window deletes itself when closed.
        principale->setAttribute(Qt::WA_DeleteOnClose);
        principale->show();
    });
    // First start without company databases, or a company to link again with another server: the
    // login opens the new-database window.
    Avvio::impostaApriNuovoDB(&NuovoDB::apri);
    Splash splash;
    splash.show();
    const int esito = app.exec();
    // Shared objects are released only after the event loop returns, and the loop's exit code is
    // passed on.
    rilasciaOggetti();
    return esito;
}
