/*
 * A modal editor for one document row's long text that either writes the text to Note itself or
 * hands it back to its caller. Both static entry points build an editor on the stack, seed it with
 * mostraTesto and block in Mostra. Command1_Click then reads m_restituisce to choose between
 * keeping the text in m_testo and running the UPDATE. g_azione is shared by every instance and
 * passed to eseguiModale at each Mostra. mostraTesto must run before Mostra, so that the modified
 * flag starts clear and testoConfermato can tell typed text from the text shown.
 */
#include "DescrizioneSpec.h"

#include "ErroreTrappola.h"
#include "Globali.h"
#include "Modale.h"
#include "QN7Form.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One action for every editor in the process, set through impostaAzioneModale and read at each
// Mostra.
DescrizioneSpec::AzioneModale g_azione;
const QString NomeFinestra = QStringLiteral("DescrizioneSpec");

// A key as the windows hold it ("'12'" or "12") as the value to bind.
QVariant chiave(const QString& testo) {
    // Quotes are stripped anywhere in the text, not only at its ends. So "'12'" binds the number
    // 12, while " x " binds the text "x".
    const QString t = QString(testo).remove(QLatin1Char('\'')).trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(t);
}
} // namespace

void DescrizioneSpec::impostaAzioneModale(AzioneModale azione) {
    g_azione = std::move(azione);
}

DescrizioneSpec::DescrizioneSpec(QWidget* parent) : QDialog(parent) {
    setObjectName(NomeFinestra);
    setWindowTitle(QStringLiteral("Descrizione Specifica Articolo"));
    setModal(true);
    resize(520, 300);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1, 1);
    layout->addLayout(pulsanti);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void DescrizioneSpec::Mostra() {
    // Focus goes to the text box before the window blocks, so typing starts there.
    Text1->setFocus();
    eseguiModale(*this, g_azione);
}

void DescrizioneSpec::apri(const QVariant& id, const QString& idRiga, int tipoTab, const QString& testo,
                           QWidget* parent) {
    // The editor lives on the stack and is destroyed when apri returns, which is after Mostra has
    // returned.
    DescrizioneSpec editor(parent);
    editor.ID = id;
    editor.IDRiga = idRiga;
    editor.TipoTab = tipoTab;
    editor.mostraTesto(testo);
    editor.Mostra();
}

std::optional<QString> DescrizioneSpec::modifica(const QString& testo, QWidget* parent) {
    DescrizioneSpec editor(parent);
    // Set before Mostra, because Command1_Click reads it once the user presses OK.
    editor.m_restituisce = true;
    editor.mostraTesto(testo);
    editor.Mostra();
    // Only the accept in Command1_Click gives Accepted; closing by the close box leaves the dialog
    // rejected, so nothing comes back.
    if (editor.result() != QDialog::Accepted)
        return std::nullopt;
    return editor.m_testo;
}

void DescrizioneSpec::mostraTesto(const QString& testo) {
    m_iniziale = testo;
    Text1->setPlainText(testo);
    // Cleared after setPlainText, so loading the text does not count as typing; testoConfermato
    // depends on this.
    Text1->document()->setModified(false);
}

QString DescrizioneSpec::testoConfermato() const {
    // The box gives its lines back joined by LF: a text it only showed keeps the line breaks it came
    // with (CR LF in older data).
    QString testo = Text1->document()->isModified() ? Text1->toPlainText() : m_iniziale;
    // A default-constructed m_iniziale is a null QString and would bind as NULL.
    if (testo.isNull())
        testo = QStringLiteral(""); // an emptied box stores an empty text, not NULL
    return testo;
}

void DescrizioneSpec::Command1_Click() {
    if (m_restituisce) {
        m_testo = testoConfermato();
        accept();
        return;
    }
    // accept runs only when esegui reports that the lambda completed.
    const bool fatto = ErroreTrappola::esegui(NomeFinestra, QStringLiteral("Command1_Click"), [this] {
        const QString testo = testoConfermato();
        // ID goes through toString first, so a numeric key and a quoted key both reach chiave as
        // text.
        objForm().EseguiQuery(QStringLiteral("UPDATE Note SET NoteArticoli = :testo WHERE IDDoc = :id AND "
                                             "IDRiga = :riga AND TipoTab = :tipo"),
                              {{QStringLiteral("testo"), testo},
                               {QStringLiteral("id"), chiave(ID.toString())},
                               {QStringLiteral("riga"), chiave(IDRiga)},
                               {QStringLiteral("tipo"), TipoTab}});
    });
    // A failed store keeps the window open with the text typed.
    if (fatto)
        accept();
}
