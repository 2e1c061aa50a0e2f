/*
 * Defines the accounting reasons window entirely through a code-window definition. The only
 * addition is a refusal of the reserved codes, checked alongside the inherited code, description
 * and duplicate checks.
 */
#include "CausaliContabili.h"

#include <QLineEdit>

namespace {

// Codes are at most four characters long and have no extra head columns. The only reference
// checked before a delete is PrimaNota_Head.CodCausale, and the window has no guide.
const FinestraCodici::Definizione Def{
    .finestra = QStringLiteral("CausaliContabili"),
    .caption = QStringLiteral("Causali contabili"),
    .titolo = QStringLiteral("Causali Contabili"),
    .tabella = QStringLiteral("SCAD_CausaliContabili"),
    .chiave = QStringLiteral("CodCausale"),
    .altreColonne = {},
    .etichettaCodice = QStringLiteral("Codice Causale"),
    .lunghezzaCodice = 4,
    .motivoDuplicato = QStringLiteral("Il codice per la causale contabile esiste già."),
    .riferimenti = {QStringLiteral("PrimaNota_Head.CodCausale")},
    .intestazioneRifiuto = QStringLiteral("Non è possibile eliminare la Causale contabile:"),
    .testoRifiuto = QStringLiteral("Risulta essere utilizzata in Prime note"),
    .guida = FinestraTabella::Guida::No,
};

} // namespace

CausaliContabili::CausaliContabili(QN7Form& form, QWidget* parent) : FinestraCodici(form, Def, parent) {}

bool CausaliContabili::codiceRiservato(const QString& codice) {
    static const QStringList riservati{QStringLiteral("FE"), QStringLiteral("FR"), QStringLiteral("NE"),
                                       QStringLiteral("NR"), QStringLiteral("FA")};
    // The code is upper-cased first, so "fe" or "Fr" is refused just like "FE".
    return riservati.contains(codice.toUpper());
}

bool CausaliContabili::CheckCAMPI() {
    QString motivi = motivoCodice();
    if (codiceRiservato(Text1->text()))
        motivi += QStringLiteral("Non è possibile utilizzare questo Codice Causale\r\n");
    // The reasons join in a fixed order, and the reserved-code reason sits between those for the
    // code and the description.
    return verificaMotivi(motivi + motivoDescrizione() + motivoDuplicato());
}
