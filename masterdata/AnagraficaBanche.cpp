/*
 * Builds the bank branch window on FinestraTabella. chiaveRiservata names TAB_AbiCab with its
 * reserved key, the description as the name column, and a browse query ordered by key. Each box is
 * bound directly to a branch column. Only the description is required to save.
 */
#include "AnagraficaBanche.h"

#include <QApplication>
#include <QLineEdit>

AnagraficaBanche::AnagraficaBanche(QN7Form& form, QWidget* parent)
    : FinestraTabella(form, QStringLiteral("AnagraficaBanche"), QStringLiteral("Anagrafica Banche"),
                      QStringLiteral("Anagrafica Banche"), Guida::No, parent) {
    chiaveRiservata(QStringLiteral("TAB_AbiCab"), QStringLiteral("IDAbiCab"), QStringLiteral("Descrizione"),
                    QStringLiteral("SELECT * FROM TAB_AbiCab ORDER BY IDAbiCab"));

    Text1 = casella(QStringLiteral("Text1"), QStringLiteral("Descrizione Banca"),
                    QStringLiteral("Descrizione"), 40);
    Text3 = casella(QStringLiteral("Text3"), QStringLiteral("CodABI"), QStringLiteral("CodABI"), 5);
    Text2 = casella(QStringLiteral("Text2"), QStringLiteral("Filiale"), QStringLiteral("Citta"), 30);
    Text4 = casella(QStringLiteral("Text4"), QStringLiteral("CodCab"), QStringLiteral("CodCAB"), 5);
    Text6 = casella(QStringLiteral("Text6"), QStringLiteral("Indirizzo"), QStringLiteral("Indirizzo"), 40);
    // Width 0 and the Numero role mark this as the displayed key rather than an editable field.
    Text5 =
        casella(QStringLiteral("Text5"), QStringLiteral("ID"), QStringLiteral("IDAbiCab"), 0, Ruolo::Numero);
}

bool AnagraficaBanche::CheckCAMPI() {
    // Only a missing description blocks the save; the ABI and CAB codes may be empty.
    return verificaMotivi(seVuota(Text1, QStringLiteral("Necessaria la Descrizione Banca")));
}

void AnagraficaBanche::ActiveBar21_ToolClick(Strumento* Tool) {
    // The hourglass is pushed before the base handler runs and popped after it returns, whichever
    // tool was clicked.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FinestraTabella::ActiveBar21_ToolClick(Tool);
    QApplication::restoreOverrideCursor();
}
