#include "Box.h"

#include "Globali.h"
#include "Impostazioni.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "Riservazioni.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QUrlQuery>

Box::Box(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Box"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont grassetto = Label1->font();
    grassetto.setBold(true);
    Label1->setFont(grassetto);
    Label1->setWordWrap(true);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);

    auto* griglia = new QGridLayout(this);
    griglia->addWidget(Image1, 0, 0, 2, 1);
    griglia->addWidget(Label1, 0, 1);
    griglia->addWidget(Text1, 1, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(Command1);
    griglia->addLayout(pulsanti, 2, 0, 1, 2);
    resize(420, 240);

    // "OK": the pointer of the program's windows goes back to the default (they show the
    // hourglass during long operations), then the window closes.
    connect(Command1, &QPushButton::clicked, this, [this] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        accept();
    });
}

void Box::ShowMe(const QString& CaptionForm, const QString& TitoloForm, const QString& Messaggio) {
    Messaggi::mostra({Messaggi::Tipo::Box, CaptionForm, Messaggio, TitoloForm});
}

void Box::installa() {
    Messaggi::impostaFinestraBox(&Box::mostraFinestra);
    Messaggi::impostaPreparazioneBox([](const Messaggi::Richiesta& r) { preparazione(r.testo); });
}

void Box::mostraFinestra(const QString& caption, const QString& titolo, const QString& messaggio) {
    // Above the window the message comes from, which has the keyboard back afterwards.
    Box b(Messaggi::finestraDiProvenienza());
    b.setWindowTitle(caption);
    b.Label1->setText(titolo);
    b.Text1->setPlainText(messaggio);
    // The message shows the normal pointer even while the program shows the hourglass.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    b.exec();
    QApplication::restoreOverrideCursor();
}

void Box::preparazione(const QString& messaggio) {
    // Only an error text (with this exact case) reports and cleans up; each step that fails is
    // skipped and the message is shown all the same.
    if (!messaggio.contains(QLatin1String("Error"), Qt::CaseSensitive))
        return;
    try {
        inviaSegnalazione(messaggio);
    } catch (...) {
    }
    rimuoviAnagraficheOrfane();
}

QUrl Box::indirizzoSegnalazione(const QString& Messaggio) {
    const QString base = Impostazioni::indirizzoSegnalazioni().trimmed();
    if (base.isEmpty())
        return {};
    QUrl url = QUrl::fromUserInput(base);
    if (!url.isValid())
        return {};
    url.setPath(QStringLiteral("/Velurionasta/e-mail-msg.aspx"));

    const QStringList versione = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    const QString software = NomeProdotto + versione.value(0, QStringLiteral("0")) + QLatin1Char('.') +
                             versione.value(1, QStringLiteral("0"));
    QString nomeUtente = qEnvironmentVariable("USER");
    if (nomeUtente.isEmpty())
        nomeUtente = qEnvironmentVariable("USERNAME");
    const QString utente = QString() /* e-mail: none known */ + QStringLiteral(" (") + nomeUtente +
                           QStringLiteral(" - NomePC:") + QSysInfo::machineHostName() + QLatin1Char(')');

    // Every value percent-encoded in full, so "&", "=", "+" and "#" in a message stay text.
    auto codifica = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("msg"), codifica(Messaggio));
    q.addQueryItem(QStringLiteral("software"), codifica(software));
    q.addQueryItem(QStringLiteral("utente"), codifica(utente));
    q.addQueryItem(QStringLiteral("InfoSistema"), codifica(InfoSistema));
    url.setQuery(q);
    return url;
}

void Box::inviaSegnalazione(const QString& messaggio) {
    const QUrl url = indirizzoSegnalazione(messaggio);
    if (url.isEmpty())
        return;
    static QNetworkAccessManager* rete = nullptr;
    if (!rete)
        rete = new QNetworkAccessManager(QCoreApplication::instance());
    // Any answer is ignored; the message does not wait for it.
    QNetworkReply* risposta = rete->get(QNetworkRequest(url));
    QObject::connect(risposta, &QNetworkReply::finished, risposta, &QObject::deleteLater);
}

void Box::rimuoviAnagraficheOrfane() {
    QN7Form& f = objForm();
    if (!f.parametri().aziendale() || f.NomeDB.isEmpty())
        return;
    // Parties flagged in a role without its role row; then parties reserved by "Nuovo" and never
    // named, but only this workstation's reservations and those no running workstation holds:
    // another workstation may be typing its new party. A window of this workstation whose
    // reservation goes writes its row again at its save (the key stays its own).
    static const char* const istruzioni[] = {
        "DELETE FROM TAB_Anagrafiche WHERE Cliente = 1 AND IDAnagrafica NOT IN "
        "(SELECT IDAnagrafica FROM TAB_AnagClienti)",
        "DELETE FROM TAB_Anagrafiche WHERE Fornitore = 1 AND IDAnagrafica NOT IN "
        "(SELECT IDAnagrafica FROM TAB_AnagFornitori)",
        "DELETE FROM TAB_Anagrafiche WHERE Agente = 1 AND IDAnagrafica NOT IN "
        "(SELECT IDAnagrafica FROM TAB_AnagAgenti)"};
    for (const char* sql : istruzioni) {
        try {
            f.EseguiQuery(QString::fromLatin1(sql));
        } catch (...) {
        }
    }
    try {
        Riservazioni::pulisci(f, QStringLiteral("TAB_Anagrafiche"), QStringLiteral("RagioneSociale"), true);
    } catch (...) {
    }
}
