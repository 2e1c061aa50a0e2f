/*
 * Builds the carriers window on the generic table window. It reserves the key of TAB_Anagrafiche,
 * lists only parties flagged Vettore, binds boxes to the party columns and writes the flag on
 * every save. CheckCAMPI gathers every reason for refusing the save before passing them on
 * together: a missing name, and a VAT number or tax code that another carrier already uses.
 * CheckBeforeDELETE refuses while a document footer names the carrier. Deletion and the record
 * condition both rest on the carrier role as defined in Anagrafiche.
 */
#include "AnagraficaVettori.h"

#include "QN7Form.h"
#include "RuoliAnagrafica.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

AnagraficaVettori::AnagraficaVettori(QN7Form& form, QWidget* parent)
    : FinestraTabella(form, QStringLiteral("AnagraficaVettori"), QStringLiteral("Anagrafica Vettori"),
                      QStringLiteral("Anagrafica Vettori"), Guida::Si, parent) {
    // The key IDAnagrafica, described by RagioneSociale; the list query shows only rows with the
    // carrier flag, sorted by name.
    chiaveRiservata(
        QStringLiteral("TAB_Anagrafiche"), QStringLiteral("IDAnagrafica"), QStringLiteral("RagioneSociale"),
        QStringLiteral("SELECT * FROM TAB_Anagrafiche WHERE Vettore = 1 ORDER BY RagioneSociale"));
    // Parties are checked before the question.
    controlloPrimaDellaDomanda = true;

    // The ID box shows the key column and carries the Numero role, unlike the data boxes below.
    Text5 = casella(QStringLiteral("Text5"), QStringLiteral("ID"), QStringLiteral("IDAnagrafica"), 0,
                    Ruolo::Numero);
    Text1 = casella(QStringLiteral("Text1"), QStringLiteral("Ragione sociale"),
                    QStringLiteral("RagioneSociale"), 40);
    Text2 = casella(QStringLiteral("Text2"), QStringLiteral("Ragione sociale aggiuntiva"),
                    QStringLiteral("RagioneSociale2"), 40);
    Text3 = casella(QStringLiteral("Text3"), QStringLiteral("Partita IVA"), QStringLiteral("PartitaIva"), 11);
    Text4 = casella(QStringLiteral("Text4"), QStringLiteral("Codice fiscale"),
                    QStringLiteral("CodiceFiscale"), 16);

    // The contact boxes take the group's form layout r as their last argument, so they sit inside
    // "Recapito" and not directly in moduloCampi.
    auto* recapito = new QGroupBox(QStringLiteral("Recapito"), this);
    auto* r = new QFormLayout(recapito);
    moduloCampi->addRow(recapito);
    Text6 = casella(QStringLiteral("Text6"), QStringLiteral("Indirizzo"), QStringLiteral("Indirizzo"), 40,
                    Ruolo::Dato, r);
    Text7 = casella(QStringLiteral("Text7"), QStringLiteral("CAP"), QStringLiteral("Cap"), 6, Ruolo::Dato, r);
    Text10 = casella(QStringLiteral("Text10"), QStringLiteral("Città"), QStringLiteral("Citta"), 40,
                     Ruolo::Dato, r);
    Text11 = casella(QStringLiteral("Text11"), QStringLiteral("Prov."), QStringLiteral("Provincia"), 2,
                     Ruolo::Dato, r);
    Text8 = casella(QStringLiteral("Text8"), QStringLiteral("Telefono"), QStringLiteral("Telefono"), 15,
                    Ruolo::Dato, r);
    Text9 = casella(QStringLiteral("Text9"), QStringLiteral("Altro Telefono"), QStringLiteral("telefono2"),
                    15, Ruolo::Dato, r);
    Text12 = casella(QStringLiteral("Text12"), QStringLiteral("Cellulare"), QStringLiteral("Portatile"), 15,
                     Ruolo::Dato, r);
    Text13 =
        casella(QStringLiteral("Text13"), QStringLiteral("Fax"), QStringLiteral("Fax"), 15, Ruolo::Dato, r);
    Text14 = casella(QStringLiteral("Text14"), QStringLiteral("Indirizzo @ e-mail"), QStringLiteral("E_mail"),
                     40, Ruolo::Dato, r);
    Text15 = casella(QStringLiteral("Text15"), QStringLiteral("Indirizzo web"), QStringLiteral("Internet"),
                     40, Ruolo::Dato, r);
    // The "Caricatore" tick is stored in the column Contatto, not in a column of that name.
    Check1 = spunta(QStringLiteral("Check1"), QStringLiteral("Caricatore"), QStringLiteral("Contatto"));
    // Saving makes the party a carrier.
    lega(QStringLiteral("Vettore"), {}, [] { return QVariant(1); });
}

bool AnagraficaVettori::CheckCAMPI() {
    // Another carrier with the same VAT number or tax code; an empty one is no duplicate.
    auto doppio = [this](const QString& colonna, const QLineEdit* c) {
        if (c->text().isEmpty())
            return false;
        // The row being edited is left out by IDAnagrafica <> :ID, so a carrier never counts as
        // its own duplicate. The column name goes into the text through arg, while the typed value
        // is bound as :v. A found row gives a valid value. For example, editing carrier 7 with a
        // VAT number that carrier 12 already has returns true.
        return form()
            .GetValore(
                QStringLiteral("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE Vettore = 1 AND %1 = :v "
                               "AND IDAnagrafica <> :ID LIMIT 1")
                    .arg(colonna),
                QStringLiteral("IDAnagrafica"),
                {{QStringLiteral("v"), c->text()}, {QStringLiteral("ID"), ID.toLongLong()}})
            .isValid();
    };
    // All three checks always run, so a single message can list a missing name and both duplicates
    // at once.
    QString motivi = seVuota(Text1, QStringLiteral("Necessaria la ragione sociale"));
    if (doppio(QStringLiteral("PartitaIva"), Text3))
        motivi += QStringLiteral("Un Vettore con la Partita IVA indicata è già presente in anagrafica\r\n");
    if (doppio(QStringLiteral("CodiceFiscale"), Text4))
        motivi +=
            QStringLiteral("Un Vettore con il Codice fiscale indicato è già presente in anagrafica\r\n");
    return verificaMotivi(motivi);
}

// The columns are given as table.column, and the heading and text are those shown when the
// deletion is refused.
bool AnagraficaVettori::CheckBeforeDELETE() {
    // The carrier of a footer, and the loader of a delivery note.
    return nessunRiferimento({QStringLiteral("VEN_Footer.IDVettore1"),
                              QStringLiteral("ACQ_Footer.IDVettore1"),
                              QStringLiteral("VEN_Footer.IdVettore3")},
                             QStringLiteral("Non è possibile eliminare il vettore:"),
                             QStringLiteral("Risulta essere utilizzato nel ciclo attivo o passivo"));
}

void AnagraficaVettori::eliminaRecord() {
    // The party row goes only when it holds no other role; otherwise it just stops being a carrier.
    RuoliAnagrafica::eliminaRuolo(form(), Anagrafiche::Ruolo::Vettore, ID.toLongLong());
}

QString AnagraficaVettori::condizioneRecord() const {
    // Carriers have no role table, so this is the flag condition "TAB_Anagrafiche.Vettore = 1".
    return Anagrafiche::condizioneRuolo(Anagrafiche::Ruolo::Vettore);
}
