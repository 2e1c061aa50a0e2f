/*
 * Builds the agent window on FinestraTabella. The party row is reserved by key, and QuerySalva2
 * selects the matching agent row. The boxes bound to party columns save through the base. The
 * agent-row boxes are only loaded through lega and are written explicitly by SalvaDati into the
 * second recordset. Tool 6 is enabled in the browse states and disabled while editing: each state
 * override re-sets it after calling the base. Deleting passes through CheckBeforeDELETE, then
 * eliminaRecord.
 */
#include "AnagraficaAgenti.h"

#include "Caselle.h"
#include "ErroreTrappola.h"
#include "FlexGrid.h"
#include "QN7Form.h"
#include "Report.h"
#include "RuoliAnagrafica.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

AnagraficaAgenti::AnagraficaAgenti(QN7Form& form, QWidget* parent)
    : FinestraTabella(form, QStringLiteral("AnagraficaAgenti"), QStringLiteral("Anagrafica Agenti"),
                      QStringLiteral("Anagrafica Agenti"), Guida::Si, parent) {
    // Saved agents only (a reserved row has no agent row yet), by code.
    chiaveRiservata(QStringLiteral("TAB_Anagrafiche"), QStringLiteral("IDAnagrafica"),
                    QStringLiteral("RagioneSociale"),
                    QStringLiteral("SELECT * FROM TAB_Anagrafiche INNER JOIN TAB_AnagAgenti ON "
                                   "TAB_Anagrafiche.IDAnagrafica = TAB_AnagAgenti.IDAnagrafica WHERE "
                                   "TAB_Anagrafiche.Agente = 1 ORDER BY TAB_Anagrafiche.RagioneSociale"));
    // The agent row for the current key. A new agent has none yet, which is why SalvaDati adds one
    // when this recordset is at Eof.
    QuerySalva2 = QStringLiteral("SELECT * FROM TAB_AnagAgenti WHERE IDAnagrafica = :ID");
    // The reference check comes before the question.
    controlloPrimaDellaDomanda = true;

    // The agent code is stored in the party's name column, so the duplicate check in CheckCAMPI
    // searches RagioneSociale.
    Text1 = casella(QStringLiteral("Text1"), QStringLiteral("Codice Agente"),
                    QStringLiteral("RagioneSociale"), 40);
    // The agent row's fields: loaded from the joined row, written by SalvaDati into the agent row.
    Text2 = casella(QStringLiteral("Text2"), QStringLiteral("Descrizione"), QString(), 40);
    Text16 = casella(QStringLiteral("Text16"), QStringLiteral("Subagente"), QString(), 40);
    Text3 = casella(QStringLiteral("Text3"), QStringLiteral("Percentuale 1"), QString(), 8);
    Text4 = casella(QStringLiteral("Text4"), QStringLiteral("Percentuale 2"), QString(), 8);
    // These bindings have no writer. Any agent-row field that SalvaDati does not set explicitly
    // would be lost on save.
    lega(QStringLiteral("Descrizione"), [this](const QVariant& v) { Text2->setText(v.toString()); }, {});
    lega(QStringLiteral("SubAgente"), [this](const QVariant& v) { Text16->setText(v.toString()); }, {});
    // A NULL percentage converts to 0, so a missing value shows as a formatted zero.
    lega(QStringLiteral("Perc1"),
         [this](const QVariant& v) { Text3->setText(formattaPercentuale(v.toDouble())); }, {});
    lega(QStringLiteral("Perc2"),
         [this](const QVariant& v) { Text4->setText(formattaPercentuale(v.toDouble())); }, {});

    // Boxes created with r go into this group; the others stay directly on moduloCampi.
    auto* recapito = new QGroupBox(QStringLiteral("Recapito"), this);
    recapito->setObjectName(QStringLiteral("Frame1"));
    auto* r = new QFormLayout(recapito);
    moduloCampi->addRow(recapito);
    Text6 = casella(QStringLiteral("Text6"), QStringLiteral("Indirizzo"), QStringLiteral("Indirizzo"), 40,
                    Ruolo::Dato, r);
    Text8 = casella(QStringLiteral("Text8"), QStringLiteral("Telefono"), QStringLiteral("Telefono"), 15,
                    Ruolo::Dato, r);
    Text9 = casella(QStringLiteral("Text9"), QStringLiteral("Altro Telefono"), QStringLiteral("telefono2"),
                    15, Ruolo::Dato, r);
    Text7 = casella(QStringLiteral("Text7"), QStringLiteral("CAP"), QStringLiteral("Cap"), 6, Ruolo::Dato, r);
    Text10 = casella(QStringLiteral("Text10"), QStringLiteral("Città"), QStringLiteral("Citta"), 40,
                     Ruolo::Dato, r);
    Text11 = casella(QStringLiteral("Text11"), QStringLiteral("Prov."), QStringLiteral("Provincia"), 2,
                     Ruolo::Dato, r);
    Text12 = casella(QStringLiteral("Text12"), QStringLiteral("Cellulare"), QStringLiteral("Portatile"), 15,
                     Ruolo::Dato, r);
    Text13 =
        casella(QStringLiteral("Text13"), QStringLiteral("Fax"), QStringLiteral("Fax"), 15, Ruolo::Dato, r);
    Text14 = casella(QStringLiteral("Text14"), QStringLiteral("Indirizzo @ e-mail"), QStringLiteral("E_mail"),
                     40, Ruolo::Dato, r);
    Text15 = casella(QStringLiteral("Text15"), QStringLiteral("Indirizzo web"), QStringLiteral("Internet"),
                     40, Ruolo::Dato, r);
    // The key is shown last and never takes the focus.
    Text5 = casella(QStringLiteral("Text5"), QStringLiteral("ID"), QStringLiteral("IDAnagrafica"), 0,
                    Ruolo::Numero);
    Text5->setFocusPolicy(Qt::NoFocus);
    // Saving makes the party an agent.
    lega(QStringLiteral("Agente"), {}, [] { return QVariant(1); });

    // c is captured by value, so each lambda validates its own box.
    for (QLineEdit* c : {Text3, Text4})
        connect(c, &QLineEdit::editingFinished, this, [this, c] { percentuale_Validate(c); });
    // The tool starts enabled, matching the browse state the window opens in.
    ActiveBar21->Tools(6).setEnabled(true);
}

QString AnagraficaAgenti::formattaPercentuale(double valore) {
    return FlexGrid::formattaNumero(valore, QStringLiteral("% 0#.00"));
}

double AnagraficaAgenti::valorePercentuale(const QLineEdit* casella) {
    // Example: "% 12,50" loses the '%' and reads as 12.5. A text with no number is stored as 0.
    return FlexGrid::numero(QString(casella->text()).remove(QLatin1Char('%'))).value_or(0);
}

void AnagraficaAgenti::percentuale_Validate(QLineEdit* casella) {
    // A text that is not a number becomes 0; the box shows the percentage format. A number too
    // large to store is refused.
    const Caselle::NumeroDigitato n = Caselle::numeroDigitato(casella, windowTitle());
    // A refused number keeps the text the user typed.
    if (!n.rifiutato)
        casella->setText(formattaPercentuale(n.valore.value_or(0)));
}

void AnagraficaAgenti::LOADxLettura(RecordsetPtr RS) {
    FinestraTabella::LOADxLettura(RS);
    // Loading while in edit mode leaves the tool disabled.
    if (!inModifica())
        ActiveBar21->Tools(6).setEnabled(true);
}

void AnagraficaAgenti::NUOVO() {
    // A reserved row this window still holds is given up first.
    if (inModifica())
        ErroreTrappola::esegui(nome(), QStringLiteral("NUOVO"), [this] { eliminaRigaRiservata(); });
    FinestraTabella::NUOVO();
    // When the base does not enter edit mode, the boxes and the tool are left unchanged.
    if (!inModifica())
        return;
    Text3->setText(formattaPercentuale(0));
    Text4->setText(formattaPercentuale(0));
    ActiveBar21->Tools(6).setEnabled(false);
}

void AnagraficaAgenti::SalvaDati(RecordsetPtr rs1, RecordsetPtr RS2) {
    // An empty second recordset makes the base write only the party row; the agent row is handled
    // below.
    FinestraTabella::SalvaDati(rs1, {});
    // At Eof there is no agent row yet, so one is added under the party key; otherwise the
    // existing row is overwritten.
    if (RS2->Eof()) {
        RS2->AddNew();
        RS2->setField(QStringLiteral("IDAnagrafica"), ID.toLongLong());
    }
    RS2->setField(QStringLiteral("Descrizione"), Text2->text());
    RS2->setField(QStringLiteral("SubAgente"), Text16->text());
    RS2->setField(QStringLiteral("Perc1"), valorePercentuale(Text3));
    RS2->setField(QStringLiteral("Perc2"), valorePercentuale(Text4));
    RS2->Update();
    // Closed here after its single update.
    RS2->Close();
}

bool AnagraficaAgenti::CheckCAMPI() {
    QString motivi = seVuota(Text1, QStringLiteral("Necessario il Codice agente"));
    // Another agent with the same code, in any letter case: the text columns compare so by
    // themselves, and through the index on RagioneSociale (LOWER() would read every party).
    if (!Text1->text().isEmpty() &&
        form()
            .GetValore(
                QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE Agente = 1 AND "
                               "RagioneSociale = :codice AND IDAnagrafica <> :ID LIMIT 1"),
                QStringLiteral("RagioneSociale"),
                {{QStringLiteral("codice"), Text1->text()}, {QStringLiteral("ID"), ID.toLongLong()}})
            .isValid())
        motivi += QStringLiteral("Il Codice Agente inserito esiste già.\r\n");
    return verificaMotivi(motivi);
}

bool AnagraficaAgenti::CheckBeforeDELETE() {
    // Only sales document footers are checked for references to the agent.
    return nessunRiferimento({QStringLiteral("VEN_Footer.IDAgente")},
                             QStringLiteral("Non è possibile eliminare l'Agente:"),
                             QStringLiteral("Risulta essere utilizzato nel ciclo attivo"));
}

void AnagraficaAgenti::eliminaRecord() {
    // The agent row and the party row, unless the party holds another role.
    RuoliAnagrafica::eliminaRuolo(form(), Anagrafiche::Ruolo::Agente, ID.toLongLong());
}

void AnagraficaAgenti::ActiveBar21_ToolClick(Strumento* Tool) {
    if (Tool->Name() == QLatin1String("Stampa"))
        ErroreTrappola::esegui(nome(), QStringLiteral("ActiveBar21_ToolClick"), [this] { Stampa(); });
    else
        FinestraTabella::ActiveBar21_ToolClick(Tool);
}

void AnagraficaAgenti::Modifica() {
    FinestraTabella::Modifica();
    // Disabled after the base has entered edit mode.
    ActiveBar21->Tools(6).setEnabled(false);
}

void AnagraficaAgenti::Salva() {
    // What is being typed in a percentage counts, as when the box is left.
    if (inModifica())
        for (QLineEdit* c : {Text3, Text4})
            percentuale_Validate(c);
    // The base save then reads the boxes as just reformatted.
    FinestraTabella::Salva();
}

void AnagraficaAgenti::strumentiDopoSalvataggio() {
    // Re-enabled once a save has completed.
    ActiveBar21->Tools(6).setEnabled(true);
}

void AnagraficaAgenti::Annulla() {
    FinestraTabella::Annulla();
    // A cancel that leaves edit mode re-enables the tool; one that stays in edit mode does not.
    if (!inModifica())
        ActiveBar21->Tools(6).setEnabled(true);
}

void AnagraficaAgenti::statoIniziale() {
    FinestraTabella::statoIniziale();
    // Every return to the initial state re-enables the tool.
    ActiveBar21->Tools(6).setEnabled(true);
}

void AnagraficaAgenti::Stampa() {
    // The card of the stored agent, selected by the bare key.
    bool numero = false;
    // The key may be held with quotes, which are stripped before parsing. Example: "'42'" becomes
    // 42. A key that does not parse prints nothing.
    const qlonglong chiave = ID.toString().remove(QLatin1Char('\'')).toLongLong(&numero);
    if (!numero)
        return;
    // The report is filtered by a selection formula on the party key built from that number.
    Report::istanza()->LoadReport(QStringLiteral("\\Rpt\\Tabelle\\SchedaAgenti.rpt"),
                                  QStringLiteral("Scheda Agenti"),
                                  QStringLiteral("{TAB_Anagrafiche.IDAnagrafica}=%1").arg(chiave),
                                  QStringLiteral("Cod. Agente: ") + Text1->text());
}

QString AnagraficaAgenti::condizioneRecord() const {
    // Restricts the window's records to parties that hold the agent role.
    return Anagrafiche::condizioneRuolo(Anagrafiche::Ruolo::Agente);
}
