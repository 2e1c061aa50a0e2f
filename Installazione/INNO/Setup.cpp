/*
 * Builds a launcher window with an icon, a heading, two explanatory labels and one button per
 * installation step. Each button's slot resolves a file under Corvella_Files/ in the folder given
 * to the constructor and starts it through the replaceable launch function m_avvio, then closes
 * the window. A missing file or a failed start is reported in an error box and also closes the
 * window, and the button states are left untouched. By default the installer runs detached, with
 * its own folder as the working directory.
 */
#include "Setup.h"

#include "Messaggi.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shared by the window title and the error box, so both carry the same caption.
const QString kTitolo = QStringLiteral("Installazione di Corvella");

// Every label gets word wrap and an object name, and is owned by `padre`, so Qt deletes it with
// the window.
QLabel* etichetta(const QString& nome, const QString& testo, QWidget* padre) {
    auto* l = new QLabel(testo, padre);
    l->setObjectName(nome);
    l->setWordWrap(true);
    return l;
}

// Buttons are built like the labels: named, given a tooltip and owned by `padre`.
QPushButton* pulsante(const QString& nome, const QString& testo, const QString& suggerimento,
                      QWidget* padre) {
    auto* b = new QPushButton(testo, padre);
    b->setObjectName(nome);
    b->setToolTip(suggerimento);
    return b;
}

} // namespace

Setup::Setup(const QString& cartella, QWidget* parent)
    : QWidget(parent), m_cartella(cartella),
      m_avvio([](const QString& programma, const QStringList& argomenti) {
          // The working directory is the installer's own folder, so a script that uses relative
          // paths finds its files wherever the launcher was started from.
          return QProcess::startDetached(programma, argomenti, QFileInfo(programma).absolutePath());
      }) {
    setObjectName(QStringLiteral("Setup"));
    setWindowTitle(kTitolo);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The current style's computer icon, rendered at 64x64 pixels.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));

    Label1 = etichetta(QStringLiteral("Label1"), QStringLiteral("Benvenuti nell'installazione di Corvella."),
                       this);
    QFont grande = Label1->font();
    grande.setBold(true);
    // The heading is 1.3 times the default size, so a 9 pt font becomes 11.7 pt.
    grande.setPointSizeF(grande.pointSizeF() * 1.3);
    Label1->setFont(grande);

    // What the two scripts of Corvella_Files/ do on this system: step 1 installs the missing
    // Debian packages, step 2 builds the program from its sources and installs it.
    Label2 = etichetta(
        QStringLiteral("Label2"),
        QStringLiteral(
            "Il processo di installazione richiede 2 passaggi. Al punto 1) vengono verificati i pacchetti "
            "Debian necessari a compilare e ad avviare Corvella e vengono installati con apt-get quelli "
            "mancanti. Al punto 2) Corvella viene compilato dai sorgenti e installato nella cartella "
            "/opt/quintaris. Non occorre riavviare il computer."),
        this);
    Label4 = etichetta(
        QStringLiteral("Label4"),
        QStringLiteral("ATTENZIONE! Eseguire il punto 2) dopo il punto 1): la compilazione richiede i "
                       "pacchetti che vi vengono installati. Entrambi i passaggi possono chiedere la "
                       "password di amministratore."),
        this);
    QFont grassetto = Label4->font();
    grassetto.setBold(true);
    Label4->setFont(grassetto);

    Command1 = pulsante(QStringLiteral("Command1"), QStringLiteral("1) Verifica e Installa Pacchetti Debian"),
                        QStringLiteral("Installa con apt-get i pacchetti Debian mancanti"), this);
    Command2 = pulsante(QStringLiteral("Command2"), QStringLiteral("2) Compila e Installa Corvella"),
                        QStringLiteral("Compila Corvella dai sorgenti e lo installa in /opt/quintaris"), this);
    connect(Command1, &QPushButton::clicked, this, &Setup::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Setup::Command2_Click);

    // The icon stays at the top while the heading takes stretch 1 and fills the remaining width.
    auto* intestazione = new QHBoxLayout;
    intestazione->addWidget(Image1, 0, Qt::AlignTop);
    intestazione->addWidget(Label1, 1);
    // Passing `this` installs the layout on the window, and it takes ownership of the nested
    // header layout.
    auto* principale = new QVBoxLayout(this);
    principale->addLayout(intestazione);
    principale->addWidget(Label2);
    principale->addWidget(Label4);
    principale->addWidget(Command1);
    principale->addWidget(Command2);
    resize(480, 320);
}

// Only launches made after this call use the new function; the window holds no other reference to
// the old one.
void Setup::impostaAvvio(AvvioProcesso avvio) {
    m_avvio = std::move(avvio);
}

QString Setup::fileInstallazione(const QString& nome) const {
    // Cleans the path, so a folder "/a/b/" with "prerequisiti" gives
    // "/a/b/Corvella_Files/prerequisiti". A relative folder is resolved against the current
    // directory.
    return QDir::cleanPath(QDir(m_cartella).absoluteFilePath(QStringLiteral("Corvella_Files/") + nome));
}

bool Setup::avvia(const QString& nome) {
    const QString file = fileInstallazione(nome);
    QString errore;
    // A file that is missing or is not a regular file is reported before the launcher is called.
    // The installer is started with an empty argument list.
    if (!QFileInfo(file).isFile())
        errore = QStringLiteral("Impossibile trovare il file di installazione:\n%1").arg(file);
    else if (!m_avvio(file, {}))
        errore = QStringLiteral("Impossibile avviare il file di installazione:\n%1").arg(file);
    // `errore` stays empty only when both the file check and the start succeeded.
    if (errore.isEmpty())
        return true;
    // As when the installer cannot be found: the user is told and the launcher ends.
    Messaggi::avviso(errore, kTitolo, Messaggi::Tipo::Errore);
    // Returning false tells the slot that the window is already closing, so it leaves the buttons
    // alone.
    close();
    return false;
}

void Setup::Command1_Click() {
    if (!avvia(QStringLiteral("prerequisiti")))
        return;
    // Step 1 disables only its own button before closing.
    Command1->setEnabled(false);
    close();
}

void Setup::Command2_Click() {
    if (!avvia(QStringLiteral("corvella")))
        return;
    // Step 2 disables both buttons, since step 1 must come before it.
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    close();
}
