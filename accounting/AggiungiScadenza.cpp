/*
 * Builds the modal "Aggiungi scadenza" window, fills its payment types on apri, checks the typed
 * fields and stores one manual instalment through RegoleScadenzario::inserisciManuale. Control
 * runs apri, then Form_Load, then eseguiModale; "Conferma" runs CheckCAMPI, then the insert, then
 * asks the opening Scadenzario to re-read before closing. Each step runs inside
 * ErroreTrappola::esegui under this window's name, so an error there stops only that step.
 * TipoScadenzario decides which amount must be non-zero and which side the instalment is stored
 * on.
 */
#include "AggiungiScadenza.h"

#include "Box.h"
#include "CasellaData.h"
#include "Caselle.h"
#include "ErroreTrappola.h"
#include "FlexGrid.h"
#include "Messaggi.h"
#include "Modale.h"
#include "QN7Form.h"
#include "RegoleScadenzario.h"
#include "Scadenzario.h"
#include "Sql.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

namespace {
// One action for every instance, kept between openings; apri hands it to eseguiModale each time.
AggiungiScadenza::AzioneModale g_azione;
const QString NomeFinestra = QStringLiteral("AggiungiScadenza");

// An amount box: empty stays empty (not written), anything else as a number (letters 0).
QVariant importo(const QLineEdit* box) {
    if (box->text().trimmed().isEmpty())
        return {};
    return FlexGrid::numero(box->text()).value_or(0);
}
} // namespace

void AggiungiScadenza::impostaAzioneModale(AzioneModale azione) {
    g_azione = std::move(azione);
}

AggiungiScadenza::AggiungiScadenza(QN7Form& form, Scadenzario* scadenzario)
    : QDialog(scadenzario), m_form(form), m_scadenzario(scadenzario) {
    // Object names equal the member names, so code that looks controls up by name finds them.
    setObjectName(NomeFinestra);
    setWindowTitle(QStringLiteral("Aggiungi scadenza"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    const auto casella = [this](const char* nome) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nome));
        return t;
    };
    const auto data = [this](const char* nome) {
        auto* d = new CasellaData(this);
        d->setObjectName(QString::fromLatin1(nome));
        return d;
    };
    Text5 = casella("Text5");
    Text4 = casella("Text4");
    Cal1 = data("Cal1");
    Cal2 = data("Cal2");
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Text1 = casella("Text1");
    Text2 = casella("Text2");
    Text3 = casella("Text3");
    f->addRow(QStringLiteral("Numero Documento"), Text5);
    f->addRow(QStringLiteral("Nr Rata"), Text4);
    f->addRow(QStringLiteral("Data scadenza"), Cal1);
    f->addRow(QStringLiteral("Data documento"), Cal2);
    f->addRow(QStringLiteral("Tipo pagamento"), Combo1);
    f->addRow(QStringLiteral("Importo Dare"), Text1);
    f->addRow(QStringLiteral("Importo Avere"), Text2);
    f->addRow(QStringLiteral("Annotazioni"), Text3);
    l->addLayout(f);
    auto* pulsanti = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Conferma"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Annulla"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    pulsanti->addStretch();
    pulsanti->addWidget(Command1);
    pulsanti->addWidget(Command2);
    l->addLayout(pulsanti);
    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    l->addWidget(ActiveBar23);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { close(); });
    // Text4 is checked on every change, the amounts only when editing ends, so a half-typed amount
    // is never reformatted.
    connect(Text4, &QLineEdit::textChanged, this, [this] { Text4_Change(); });
    connect(Text1, &QLineEdit::editingFinished, this, [this] { importoValidate(Text1, "Text1_Validate"); });
    connect(Text2, &QLineEdit::editingFinished, this, [this] { importoValidate(Text2, "Text2_Validate"); });
    // A typed "." becomes the decimal comma.
    for (QLineEdit* t : {Text1, Text2})
        connect(t, &QLineEdit::textEdited, this, [t](const QString& s) {
            if (s.contains(QLatin1Char('.'))) {
                // setText moves the cursor to the end; since "." and "," have the same length the
                // saved position is still valid, e.g. typing "12." leaves the cursor after "12,".
                const int pos = t->cursorPosition();
                t->setText(QString(s).replace(QLatin1Char('.'), QLatin1Char(',')));
                t->setCursorPosition(pos);
            }
        });
}

void AggiungiScadenza::apri() {
    // Form_Load must run before the modal loop so the dates and payment types are in place when
    // the user first sees the window.
    Form_Load();
    eseguiModale(*this, g_azione);
}

void AggiungiScadenza::Form_Load() {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("Form_Load"), [&] {
        Cal1->impostaValore(QDate::currentDate());
        Cal2->impostaValore(QDate::currentDate());
        Combo1->clear();
        // Each item keeps its key, so the stored type never depends on the description.
        QSqlQuery q = Sql::esegui(Connessioni::apri(m_form.parametri()),
                                  QStringLiteral("SELECT IDTipologiaPagamento, Descrizione FROM "
                                                 "TAB_TipologiePagamento ORDER BY IDTipologiaPagamento"));
        while (q.next())
            Combo1->addItem(q.value(1).toString(), q.value(0));
        if (Combo1->count() > 0)
            Combo1->setCurrentIndex(0);
    });
}

void AggiungiScadenza::Text4_Change() {
    static const QRegularExpression cifre(QStringLiteral("^[0-9]+$"));
    // Any non-digit clears the whole box, e.g. "12a" becomes empty; the clear fires textChanged
    // again with empty text, which passes.
    if (!Text4->text().isEmpty() && !cifre.match(Text4->text()).hasMatch())
        Text4->clear();
}

void AggiungiScadenza::importoValidate(QLineEdit* box, const char* procedura) {
    ErroreTrappola::esegui(NomeFinestra, QString::fromLatin1(procedura), [&] {
        // Text that is no number is 0; a number too large to store is refused.
        const Caselle::NumeroDigitato v = Caselle::numeroDigitato(box, windowTitle());
        // A refused entry keeps the text as typed; otherwise the value, 0 for text that is no
        // number, is rewritten in the "€ 0#.00" pattern.
        if (!v.rifiutato)
            box->setText(FlexGrid::formattaNumero(v.valore.value_or(0), QStringLiteral("€ 0#.00")));
    });
}

std::optional<int> AggiungiScadenza::nrRata() const {
    bool ok = false;
    // toInt fails on empty text and on text beyond int, e.g. "3000000000"; CheckCAMPI tests empty
    // first, so nothing there means too large.
    const int n = Text4->text().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool AggiungiScadenza::CheckCAMPI() {
    // Every failing rule adds a line, so the user sees all reasons in one box rather than one at a
    // time.
    QString motivi;
    if (Text5->text().isEmpty())
        motivi += QStringLiteral("Necessario il Numero documento\r\n");
    if (Text4->text().isEmpty())
        motivi += QStringLiteral("Necessario il Numero rata\r\n");
    else if (!nrRata())
        motivi += QStringLiteral("Numero rata troppo grande (al massimo %1)\r\n").arg(INT_MAX);
    // Only the side named by TipoScadenzario needs a non-zero amount; any other value skips both
    // checks, and the other amount may stay blank.
    if (TipoScadenzario == QLatin1String("Attivo") && importo(Text1).toDouble() == 0)
        motivi += QStringLiteral("Necessario un valore diverso da 0 in Importo Dare\r\n");
    if (TipoScadenzario == QLatin1String("Passivo") && importo(Text2).toDouble() == 0)
        motivi += QStringLiteral("Necessario un valore diverso da 0 in Importo Avere\r\n");
    // An instalment is listed and settled by its dates: neither may be left out.
    if (Cal1->vuota())
        motivi += QStringLiteral("Necessaria la Data scadenza\r\n");
    if (Cal2->vuota())
        motivi += QStringLiteral("Necessaria la Data documento\r\n");
    if (motivi.isEmpty())
        return true;
    Box::ShowMe(windowTitle(), QStringLiteral("Non è possibile inserire la nuova scadenza a causa dei seguenti motivi:"),
                motivi);
    return false;
}

void AggiungiScadenza::Command1_Click() {
    bool valido = false;
    // An error thrown inside CheckCAMPI leaves valido false, so nothing is inserted.
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("CheckCAMPI"), [&] { valido = CheckCAMPI(); });
    if (!valido)
        return;
    const bool salvato = ErroreTrappola::esegui(NomeFinestra, QStringLiteral("Command1_Click"), [&] {
        RegoleScadenzario::ScadenzaManuale s;
        // Any TipoScadenzario other than "Passivo" is stored as 1.
        s.tipoAnagrafica = TipoScadenzario == QLatin1String("Passivo") ? 2 : 1;
        s.idAnagrafica = m_scadenzario ? m_scadenzario->ID : QVariant();
        s.numeroDocumento = Text5->text();
        // CheckCAMPI has already refused a missing or oversized number, so the 0 fallback is not
        // reached after a successful check.
        s.nrRata = nrRata().value_or(0);
        s.dataScadenza = Cal1->valore();
        s.dataDoc = Cal2->valore();
        s.idTipologiaPagamento = Combo1->currentData();
        s.importoDare = importo(Text1);
        s.importoAvere = importo(Text2);
        s.annotazioni = Text3->text();
        RegoleScadenzario::inserisciManuale(m_form, s);
    });
    // A failed insert returns before close, leaving the window open with the data still typed.
    if (!salvato)
        return;
    // The schedule shows the instalment stored; a re-read that fails says so in its place.
    const bool riletto =
        !m_scadenzario || m_scadenzario->rileggiDopoConferma([s = m_scadenzario] { s->ricaricaParte(); },
                                                             QStringLiteral("Scadenza inserita"),
                                                             FinestraRecord::Rilettura::Finestra);
    // The window closes whether or not the re-read worked; only the confirmation message depends
    // on it.
    close();
    if (!riletto)
        return;
    Messaggi::avviso(QStringLiteral("La scadenza manuale è stata inserita correttamente"), windowTitle(),
                     Messaggi::Tipo::Avviso);
}
