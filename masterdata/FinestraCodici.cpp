/*
 * Turns a Definizione into a code-table window. The constructor builds the list, load and delete
 * queries from the definition's table, key and extra columns, and creates the code and description
 * boxes. Each check returns a reason ending in "\r\n" or an empty string, and CheckCAMPI joins
 * them for verificaMotivi. The duplicate check reuses QuerySalva as a lookup by key. salvaRighe
 * and eliminaConRighe serve the windows with a grid of rows: salvaRighe moves the rows under the
 * typed code before writing them, and eliminaConRighe removes the record and its rows in one
 * transaction.
 */
#include "FinestraCodici.h"

#include "DatiGriglia.h"
#include "FlexGrid.h"
#include "QN7Form.h"
#include "Transazione.h"

#include <QLineEdit>

FinestraCodici::FinestraCodici(QN7Form& form, const Definizione& d, QWidget* parent)
    : FinestraTabella(form, d.finestra, d.caption, d.titolo, d.guida, parent), m_def(d) {
    // Table and column names come from the window's definition, never from input.
    const QString colonne = d.chiave + QStringLiteral(",Descrizione") + d.altreColonne;
    CampoChiave = d.chiave;
    // The version read with the record: an edit of what the window shows checks it.
    QueryLista = QStringLiteral("SELECT %1,Versione FROM %2 ORDER BY %3").arg(colonne, d.tabella, d.chiave);
    QuerySalva = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(colonne, d.tabella, d.chiave);
    QueryElimina = QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(d.tabella, d.chiave);

    // Ruolo::Codice makes Text1 the key box. It is bound with no writer, so SalvaDati takes the
    // key from it only when it adds a row, and NUOVO gives it focus.
    Text1 = casella(QStringLiteral("Text1"), d.etichettaCodice, d.chiave, d.lunghezzaCodice, Ruolo::Codice);
    Text2 =
        casella(QStringLiteral("Text2"), QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 40);
}

QString FinestraCodici::motivoCodice() const {
    return seVuota(Text1, QStringLiteral("Necessario il Codice identificativo")) +
           motivoCodiceRiservato(Text1->text());
}

QString FinestraCodici::motivoDescrizione() const {
    return seVuota(Text2, QStringLiteral("Necessaria la Descrizione"));
}

QString FinestraCodici::motivoDuplicato() const {
    // A disabled Text1 shows an existing record, whose stored code would match its own row. An
    // empty code is already reported by motivoCodice. In both cases the query is skipped.
    if (!Text1->isEnabled() || Text1->text().isEmpty())
        return {};
    const QVariant trovato =
        form().GetValore(QuerySalva, CampoChiave, {{QStringLiteral("ID"), Text1->text()}});
    // A valid value means some row already holds the typed key.
    return trovato.isValid() ? m_def.motivoDuplicato + QStringLiteral("\r\n") : QString();
}

bool FinestraCodici::CheckCAMPI() {
    return verificaMotivi(motivoCodice() + motivoDescrizione() + motivoDuplicato());
}

bool FinestraCodici::CheckBeforeDELETE() {
    return nessunRiferimento(m_def.riferimenti, m_def.intestazioneRifiuto, m_def.testoRifiuto);
}

bool FinestraCodici::usatoNeiDocumenti(const QString& colonna) const {
    // Column names come from the windows, never from input.
    const Parametri p{{QStringLiteral("K"), ID}};
    // Each header table is probed in turn, and the loop stops at the first hit. The column is both
    // selected and filtered on, because %1 appears twice.
    for (const char* tabella : {"VEN_Head", "ACQ_Head"})
        if (form()
                .GetValore(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :K LIMIT 1")
                               .arg(colonna, QLatin1String(tabella)),
                           colonna, p)
                .isValid())
            return true;
    return false;
}

void FinestraCodici::salvaRighe(FlexGrid* griglia, DatiGriglia* righe, const QString& colonna) {
    // FinishEditing runs first, so a cell still being edited reaches the recordset before the
    // codes are rewritten.
    griglia->FinishEditing();
    if (RecordsetPtr rs = righe->Recordset()) {
        const QString codice = Text1->text();
        const int col = rs->indiceCampo(colonna);
        // The loop runs only when the column exists. Only cells that differ from the code are set:
        // with code "A1", a row already holding "A1" is left as it is.
        for (int i = 0; i < rs->RecordCount() && col >= 0; ++i)
            if (rs->valore(i, col).toString() != codice)
                rs->impostaValore(i, col, codice);
        righe->UpdateBatch();
    }
}

void FinestraCodici::eliminaConRighe(const QString& tabellaRighe, const QString& colonnaRighe) {
    // Both deletes run under one Transazione, which is confirmed only after the second.
    Transazione t(form().parametri());
    form().EseguiQuery(QueryElimina, parametriID());
    form().EseguiQuery(QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(tabellaRighe, colonnaRighe),
                       parametriID());
    t.conferma();
}
