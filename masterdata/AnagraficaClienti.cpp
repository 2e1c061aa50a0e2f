/*
 * Builds the customer window on FinestraAnagrafica with the customer role. The constructor adds a
 * declaration-of-intent group and a default VAT code to the base's billing tab, a tab for shipping
 * addresses, and a tab for the agent and the memo. The three plain text fields go through
 * m_campiRuolo. caricaRuolo, scriviRuolo and nuovoRuolo handle the memo, dates, agent and
 * commissions. righe exposes the bank and address row sets. CheckCAMPI only warns and never blocks
 * a save.
 */
#include "AnagraficaClienti.h"

#include "CasellaData.h"
#include "Caselle.h"
#include "ErroreTrappola.h"
#include "FlexGrid.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "RigheAnagrafica.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Memo length cap in characters, enforced by the textChanged handler below.
constexpr int LunghezzaMemo = 3000;

CasellaData* casellaData(QWidget* padre, const char* nome) {
    auto* c = new CasellaData(padre);
    c->setObjectName(QString::fromLatin1(nome));
    // Marked as an input field and disabled, like the other fields in browse mode.
    FinestraRecord::segnaCampoInput(c);
    c->setEnabled(false);
    return c;
}

} // namespace

AnagraficaClienti::AnagraficaClienti(QN7Form& form, QWidget* parent)
    : FinestraAnagrafica(form, Anagrafiche::Ruolo::Cliente, parent) {
    // "Fatturazione": the declaration of intent and the default VAT code.
    auto* dichiarazione = new QGroupBox(QStringLiteral("Dichiarazione d'intento"));
    auto* fDichiarazione = new QFormLayout(dichiarazione);
    Text25 = casella(dichiarazione, "Text25", 15);
    Cal1 = casellaData(dichiarazione, "Cal1");
    Text24 = casella(dichiarazione, "Text24", 15);
    Cal2 = casellaData(dichiarazione, "Cal2");
    fDichiarazione->addRow(QStringLiteral("N° autorizzazione"), Text25);
    fDichiarazione->addRow(QStringLiteral("Data autorizzazione"), Cal1);
    fDichiarazione->addRow(QStringLiteral("N° Ns autorizzazione"), Text24);
    fDichiarazione->addRow(QStringLiteral("Data Ns autorizzazione"), Cal2);
    // Placed second in the parameters layout; the stretch added later keeps the rows at the top.
    layoutParametri->insertWidget(1, dichiarazione);
    QWidget* fatturazione = SSTab1->widget(1);
    Text34 = casellaCodice(fatturazione, "Text34");
    Command5 = pulsanteRicerca(fatturazione, "Command5");
    Text35 = casellaDescrizione(fatturazione, "Text35");
    // Inserted as the second row of the parameters form.
    moduloParametri->insertRow(1, QStringLiteral("IVA"), rigaCodice(Text34, Command5, Text35));
    layoutParametri->addStretch();

    // "Spedizione merce": the shipping addresses.
    auto* spedizione = new QWidget(SSTab1);
    auto* lSpedizione = new QVBoxLayout(spedizione);
    lSpedizione->addWidget(
        new QLabel(QStringLiteral("Indirizzi di spedizione merce del cliente"), spedizione));
    indirizzi = new IndirizziAnagrafica(this, spedizione);
    Fg2 = indirizzi->griglia;
    Adodc2 = indirizzi->dati;
    ActiveBar24 = indirizzi->barra;
    // Browse mode shows the addresses disabled; edit mode opens them.
    segnaCampoInput(Fg2);
    Fg2->setEnabled(false);
    SSTab1->addTab(spedizione, QStringLiteral("Spedizione merce"));

    // "Altri dati": the agent with the customer's commissions, and the memo.
    auto* altri = new QWidget(SSTab1);
    auto* lAltri = new QVBoxLayout(altri);
    auto* agente = new QGroupBox(QStringLiteral("Agente di vendita"), altri);
    auto* fAgente = new QFormLayout(agente);
    Text33 = casellaCodice(agente, "Text33");
    Command6 = pulsanteRicerca(agente, "Command6");
    Text32 = casellaDescrizione(agente, "Text32");
    Text31 = casella(agente, "Text31", 8);
    Text30 = casella(agente, "Text30", 8);
    for (QLineEdit* p : {Text31, Text30}) {
        p->setMaximumWidth(120);
        p->setAlignment(Qt::AlignRight);
    }
    fAgente->addRow(QStringLiteral("Agente"), rigaCodice(Text33, Command6, Text32));
    fAgente->addRow(QStringLiteral("Perc 1"), Text31);
    fAgente->addRow(QStringLiteral("Perc 2"), Text30);
    lAltri->addWidget(agente);
    lAltri->addWidget(new QLabel(QStringLiteral("Memo"), altri));
    Text29 = new QPlainTextEdit(altri);
    Text29->setObjectName(QStringLiteral("Text29"));
    segnaCampoInput(Text29);
    Text29->setEnabled(false);
    lAltri->addWidget(Text29, 1);
    SSTab1->addTab(altri, QStringLiteral("Altri dati"));

    // Only these three boxes map directly to role columns; dates, agent, commissions and memo go
    // through scriviRuolo.
    m_campiRuolo << std::pair{Text25, QStringLiteral("NrAutorizz")}
                 << std::pair{Text24, QStringLiteral("NsNrAutorizz")}
                 << std::pair{Text34, QStringLiteral("CodIVADefault")};

    collegaDescrizione(Text34, Text35, QStringLiteral("SELECT Descrizione FROM TAB_IVA WHERE CodIVA = :c"));
    svuotaConBackspace(Text34);
    // Clearing the agent code also clears the agent name and resets both commissions to "0".
    svuotaConBackspace(Text33, [this] {
        Text32->clear();
        Text31->setText(QStringLiteral("0"));
        Text30->setText(QStringLiteral("0"));
    });
    collegaPercentuale(Text31);
    collegaPercentuale(Text30);
    connect(Text29, &QPlainTextEdit::textChanged, this, [this] {
        // The truncating setPlainText fires textChanged again, and that call stops because the
        // text is now within the cap.
        if (Text29->toPlainText().size() > LunghezzaMemo)
            Text29->setPlainText(Text29->toPlainText().left(LunghezzaMemo));
    });

    connect(Command5, &QPushButton::clicked, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Command5_Click"), [this] {
            // The chosen row's CodiceIVA column is written into Text34.
            ricerca(QStringLiteral("SELECT CodIva,Descrizione FROM TAB_IVA ORDER BY CodIVA"),
                    QStringLiteral("CodiceIVA,Descrizione"), QStringLiteral("Aliquote IVA"), Text34,
                    QStringLiteral("CodiceIVA"));
        });
    });
    connect(Command6, &QPushButton::clicked, this, [this] {
        ErroreTrappola::esegui(nome(), QStringLiteral("Command6_Click"), [this] {
            ricerca(QStringLiteral(
                        "SELECT "
                        "TAB_Anagrafiche.RagioneSociale,TAB_AnagAgenti.Descrizione,TAB_AnagAgenti.SubAgente,"
                        "TAB_AnagAgenti.Perc1,TAB_AnagAgenti.Perc2,TAB_Anagrafiche.IdAnagrafica FROM "
                        "TAB_Anagrafiche INNER JOIN TAB_AnagAgenti ON "
                        "(TAB_Anagrafiche.IDanagrafica=TAB_AnagAgenti.IDAnagrafica) WHERE Agente=1 ORDER BY "
                        "TAB_Anagrafiche.Ragionesociale"),
                    QStringLiteral("CodAgente,Descrizione,SubAgente,Perc1,Perc2,IdAnagrafica"),
                    QStringLiteral("AnagraficaAgenti"), Text33, QStringLiteral("IDAnagrafica"));
            QCoreApplication::processEvents();
            // The agent in the box (chosen now or already there) gives the name and commissions.
            caricaAgente();
        });
    });
}

QList<RigheAnagrafica*> AnagraficaClienti::righe() const {
    // Both row sets belong to this window: the bank accounts and the shipping addresses.
    return {banche, indirizzi};
}

QString AnagraficaClienti::formatoPercentuale(double valore) {
    return FlexGrid::formattaNumero(valore, QStringLiteral("% 0#.00"));
}

std::optional<double> AnagraficaClienti::numeroPercentuale(const QString& testo) {
    return FlexGrid::numero(testo);
}

void AnagraficaClienti::collegaPercentuale(QLineEdit* casella) {
    // A text that is not a number becomes "0" at once; leaving the box shows the format.
    connect(casella, &QLineEdit::textChanged, this, [this, casella](const QString& testo) {
        // Capturing [&] is enough because esegui runs the lambda before the handler returns.
        ErroreTrappola::esegui(nome(), casella->objectName() + QStringLiteral("_Change"), [&] {
            // A number too large is refused when the box is left.
            if (!numeroPercentuale(testo) && !FlexGrid::numeroFuoriMisura(testo))
                casella->setText(QStringLiteral("0"));
        });
    });
    connect(casella, &QLineEdit::editingFinished, this, [this, casella] {
        ErroreTrappola::esegui(nome(), casella->objectName() + QStringLiteral("_Validate"), [&] {
            const Caselle::NumeroDigitato n = Caselle::numeroDigitato(casella, windowTitle());
            // A refused number keeps the text the user typed.
            if (!n.rifiutato)
                casella->setText(formatoPercentuale(n.valore.value_or(0)));
        });
    });
}

void AnagraficaClienti::caricaAgente() {
    bool numero = false;
    const qlonglong id = Text33->text().toLongLong(&numero);
    // An empty or non-numeric code binds NULL, which matches no row in SQL, so the name and both
    // percentages come from whatever the lookups return for a missing row.
    const Parametri p{{QStringLiteral("id"), numero ? QVariant(id) : QVariant()}};
    Text32->setText(
        form().GetTesto(QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :id"),
                        QStringLiteral("RagioneSociale"), p));
    Text31->setText(formatoPercentuale(
        form()
            .GetValore(QStringLiteral("SELECT Perc1 FROM TAB_AnagAgenti WHERE IDAnagrafica = :id"),
                       QStringLiteral("Perc1"), p)
            .toDouble()));
    Text30->setText(formatoPercentuale(
        form()
            .GetValore(QStringLiteral("SELECT Perc2 FROM TAB_AnagAgenti WHERE IDAnagrafica = :id"),
                       QStringLiteral("Perc2"), p)
            .toDouble()));
}

void AnagraficaClienti::caricaRuolo(const RecordsetPtr& RS) {
    Text29->setPlainText(RS->testo(QStringLiteral("Memo")));
    // Cleared first so that an empty agent code leaves no stale name.
    Text32->clear();
    Text33->setText(RS->testo(QStringLiteral("IDagente")));
    Text31->setText(formatoPercentuale(RS->Field(QStringLiteral("Perc1")).toDouble()));
    Text30->setText(formatoPercentuale(RS->Field(QStringLiteral("Perc2")).toDouble()));
    if (!Text33->text().isEmpty())
        Text32->setText(form().GetTesto(
            QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :id"),
            QStringLiteral("RagioneSociale"),
            {{QStringLiteral("id"), RS->Field(QStringLiteral("IDagente"))}}));
    // A date never given stays empty.
    Cal1->impostaValore(RS->Field(QStringLiteral("DataAutorizz")).toDate());
    Cal2->impostaValore(RS->Field(QStringLiteral("NsDataAutorizz")).toDate());
}

void AnagraficaClienti::scriviRuolo(const RecordsetPtr& rs1, const RecordsetPtr& RS2) {
    rs1->setField(QStringLiteral("Memo"), Text29->toPlainText());
    // An empty date box is written as NULL.
    auto data = [](const CasellaData* c) { return c->vuota() ? QVariant() : QVariant(c->valore()); };
    RS2->setField(QStringLiteral("DataAutorizz"), data(Cal1));
    RS2->setField(QStringLiteral("NsDataAutorizz"), data(Cal2));
    bool numero = false;
    const qlonglong agente = Text33->text().toLongLong(&numero);
    // A non-numeric or empty agent code is stored as NULL.
    RS2->setField(QStringLiteral("IDagente"), numero ? QVariant(agente) : QVariant());
    // An unparsable commission is stored as 0.
    RS2->setField(QStringLiteral("Perc1"), numeroPercentuale(Text31->text()).value_or(0));
    RS2->setField(QStringLiteral("Perc2"), numeroPercentuale(Text30->text()).value_or(0));
}

void AnagraficaClienti::nuovoRuolo() {
    // A new customer starts with no dates and with zero commissions.
    Cal1->svuota();
    Cal2->svuota();
    Text31->setText(formatoPercentuale(0));
    Text30->setText(formatoPercentuale(0));
}

bool AnagraficaClienti::CheckCAMPI() {
    // Warnings only: the customer is saved anyway.
    QString motivi;
    if (Text1->text().isEmpty())
        motivi += QString::fromUtf8(m_dati.ragioneSocialeMancante) + QStringLiteral("\r\n");
    motivi += motiviDuplicati();
    if (!motivi.isEmpty())
        Messaggi::mostra(
            {Messaggi::Tipo::Box, TitoloMessaggi, motivi, QStringLiteral("Dati già esistenti:")});
    // MsgCAMPI's result is ignored, so CheckCAMPI returns true whatever is missing.
    ErroreTrappola::esegui(nome(), QStringLiteral("MsgCAMPI"), [this] { MsgCAMPI(); });
    return true;
}

bool AnagraficaClienti::MsgCAMPI() {
    const std::pair<QLineEdit*, const char*> dati[] = {
        {Text3, "Partita IVA"},
        {Text4, "Codice Fiscale"},
        {Text6, "Indirizzo"},
        {Text7, "CAP"},
        {Text10, "Città"},
        {Text11, "Provincia"},
        {Text19, "Codice conto"}, // the account's description: a missing or unknown account
        {Text26, "Condizione di pagamento"}};
    QString mancanti;
    // Each empty box adds its label on its own line, in the order of the table.
    for (const auto& [casella, etichetta] : dati)
        if (casella->text().isEmpty())
            mancanti += QString::fromUtf8(etichetta) + QStringLiteral("\r\n");
    if (mancanti.isEmpty())
        return true;
    Messaggi::mostra(
        {Messaggi::Tipo::Box, TitoloMessaggi,
         mancanti + QStringLiteral("\r\nL'anagrafica sarà salvata comunque"),
         QStringLiteral(
             "Ti ricordiamo che le seguenti informazioni sull'anagrafica non sono state inserite:")});
    // False means something was missing, but CheckCAMPI does not act on it.
    return false;
}
