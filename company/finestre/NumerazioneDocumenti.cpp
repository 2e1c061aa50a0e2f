/*
 * Implements the numbering editor over one row of TAB_Numerazioni, keyed by Anno, on top of
 * FinestraRecordSingolo. The constructor builds a grid of caption and box pairs and records each
 * counter box with its column in m_contatori, which LOADxLettura, CheckCAMPI and SalvaDati all
 * walk. LOADxLettura fills the boxes and relabels Text14 from the company parameters, CheckCAMPI
 * accepts digits only, and SalvaDati writes each counter back as an integer.
 */
#include "NumerazioneDocumenti.h"

#include "ActiveBar.h"
#include "Caselle.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "Modulo.h"
#include "QN7Form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStatusBar>

namespace {

// Shared by the constructor and LOADxLettura, so the caption reverts when the parameter is off.
const QString CaptionAccompagnatorie = QStringLiteral("FattureAccomp.");

} // namespace

NumerazioneDocumenti::NumerazioneDocumenti(QN7Form& form, QWidget* parent)
    : FinestraRecordSingolo(form, QStringLiteral("NumerazioneDocumenti"), parent) {
    setWindowTitle(QStringLiteral("Numerazione Documenti"));
    TitoloMessaggi = QStringLiteral("Numerazione Documenti");
    CampoChiave = QStringLiteral("Anno");
    // Lists years newest first; QuerySalva reopens only the row whose Anno equals the bound :ID.
    QueryLista = QStringLiteral("SELECT * FROM TAB_Numerazioni ORDER BY Anno DESC");
    QuerySalva = QStringLiteral("SELECT * FROM TAB_Numerazioni WHERE Anno = :ID");

    ActiveBar21->aggiungiStrumento(9, QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help"));

    auto* griglia = new QGridLayout;
    layoutFinestra->addLayout(griglia);
    // A caption over its box; the caption above TextN is Label1_<N-1>.
    auto coppia = [&](int numero, const QString& caption, int riga, int colonna) {
        auto* etichetta = new QLabel(caption, this);
        etichetta->setObjectName(QStringLiteral("Label1_%1").arg(numero - 1));
        auto* casella = new QLineEdit(this);
        casella->setObjectName(QStringLiteral("Text%1").arg(numero));
        Caselle::limitaTesto(casella, 6);
        casella->setEnabled(false);
        griglia->addWidget(etichetta, riga * 2, colonna);
        griglia->addWidget(casella, riga * 2 + 1, colonna);
        return std::pair{etichetta, casella};
    };
    Text1 = coppia(1, QStringLiteral("Anno"), 0, 0).second; // not an edit-mode control: never editable
    Text2 = coppia(2, QStringLiteral("Offerte"), 1, 0).second;
    Text3 = coppia(3, QStringLiteral("OrdiniDaCliente"), 1, 1).second;
    Text4 = coppia(4, QStringLiteral("DDTEmessi"), 1, 2).second;
    Text5 = coppia(5, QStringLiteral("FattureEmesse"), 1, 3).second;
    // Text14's caption is kept in Label1_13 because LOADxLettura rewrites it.
    std::tie(Label1_13, Text14) = coppia(14, CaptionAccompagnatorie, 1, 4);
    Text6 = coppia(6, QStringLiteral("NoteCredito"), 2, 0).second;
    Text7 = coppia(7, QStringLiteral("OrdiniAFornitore"), 2, 1).second;
    Text12 = coppia(12, QStringLiteral("DDTAFornitore"), 2, 2).second;
    Text8 = coppia(8, QStringLiteral("MovMagCar"), 2, 3).second;
    Text9 = coppia(9, QStringLiteral("MovMagScar"), 2, 4).second;
    Text10 = coppia(10, QStringLiteral("MovMagScon"), 3, 0).second;
    Text13 = coppia(13, QStringLiteral("MovMagCPF"), 3, 1).second;
    Text11 = coppia(11, QStringLiteral("Protocollo"), 3, 2).second;
    Text1->setReadOnly(true);

    Label2 = new QLabel(QStringLiteral("Per la gestione automatica della numerazione, immetttere il numero "
                                       "dell'ultimo documento caricato."),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    layoutFinestra->addWidget(Label2);
    layoutFinestra->addStretch();

    ActiveBar23 = new QStatusBar(this);
    ActiveBar23->setObjectName(QStringLiteral("ActiveBar23"));
    layoutFinestra->addWidget(ActiveBar23);

    // Text1 (Anno) is absent here, so it is neither loaded as a counter, checked, saved nor passed
    // to segnaCampoInput. The column names differ from the captions and must match TAB_Numerazioni
    // exactly.
    m_contatori = {{Text2, QStringLiteral("1_Offerte")},
                   {Text3, QStringLiteral("2_OrdiniDaCliente")},
                   {Text4, QStringLiteral("3_DDTEmessi")},
                   {Text5, QStringLiteral("4_FattureEmesse")},
                   {Text14, QStringLiteral("22_FattureAccompagnatorie")},
                   {Text6, QStringLiteral("5_NoteCredito")},
                   {Text7, QStringLiteral("11_OrdiniAFornitore")},
                   {Text8, QStringLiteral("MovMagCar")},
                   {Text9, QStringLiteral("MovMagScar")},
                   {Text10, QStringLiteral("MovMagScon")},
                   {Text11, QStringLiteral("Protocollo")},
                   {Text12, QStringLiteral("13_DDTAFornitore")},
                   {Text13, QStringLiteral("MovMagCPF")}};
    for (const auto& c : std::as_const(m_contatori))
        segnaCampoInput(c.first);
}

void NumerazioneDocumenti::LOADxLettura(RecordsetPtr rs) {
    ErroreTrappola::esegui(nome(), QStringLiteral("LOADxLettura"), [&] {
        // Controls are disabled first, so a freshly loaded row is shown read-only.
        QN7Form::AbilitaControlli(this, false);
        ID = rs->Field(QStringLiteral("Anno"));
        Text1->setText(rs->testo(QStringLiteral("Anno")));
        for (const auto& [casella, colonna] : std::as_const(m_contatori))
            casella->setText(rs->testo(colonna));
        // The recordset is closed once every box has its text, before the parameter query below
        // runs.
        rs->Close();
        for (int id : {7, 8, 0, 2})
            ActiveBar21->Tools(id).setEnabled(false);
        const QVariant ricevute =
            form().GetValore(QStringLiteral("SELECT VisualizzaDispComplMenu FROM TAB_ParametriAzienda"),
                             QStringLiteral("VisualizzaDispComplMenu"));
        // An invalid, NULL or zero value counts as off; any nonzero integer, for example 1,
        // switches the caption to "Ricevute fiscali".
        const bool vero = ricevute.isValid() && !ricevute.isNull() && ricevute.toInt() != 0;
        Label1_13->setText(vero ? QStringLiteral("Ricevute fiscali") : CaptionAccompagnatorie);
    });
}

bool NumerazioneDocumenti::CheckCAMPI() {
    // A counter is a whole number (an empty box stands for 0).
    static const QRegularExpression cifre(QStringLiteral("^[0-9]*\\z"));
    for (const auto& c : std::as_const(m_contatori))
        if (!cifre.match(c.first->text().trimmed()).hasMatch())
            return verificaMotivi(QStringLiteral("I campi possono contenere solo valori numerici\r\n"));
    return true;
}

void NumerazioneDocumenti::SalvaDati(RecordsetPtr rs, RecordsetPtr) {
    // With no current row to write, it raises error 3021 with the recordset's EOF message.
    if (rs->Eof())
        throw ErroreApplicazione(3021,
                                 QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                                "deleted. Requested operation requires a current record."));
    for (const auto& [casella, colonna] : std::as_const(m_contatori)) {
        const QString testo = casella->text().trimmed();
        // An empty box becomes 0; otherwise toInt is used, so "0042" is stored as 42. Text too
        // large for int converts to 0.
        rs->setField(colonna, testo.isEmpty() ? 0 : testo.toInt());
    }
    // One Update writes every counter together, then the recordset is closed.
    rs->Update();
    rs->Close();
}
