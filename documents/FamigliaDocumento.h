#pragma once

#include <QString>

// The two families of documents: sales (VEN_Head, VEN_Footer, VEN_Rows, with the rows' long
// texts in Note under TipoTab 1) and purchases (ACQ_Head, ACQ_Footer, ACQ_Rows, no long texts).
// The keys of the two families overlap: a statement on a document names its family's tables,
// and a purchase document never touches Note.
enum class FamigliaDocumento { Vendite, Acquisti };

struct TabelleDocumento {
    QString testa;
    QString piede;
    QString righe;
    bool note = false;     // the rows have long texts in Note (TipoTab 1)
    bool suffisso = false; // the head has a number suffix (Suffisso)
};

// Fixed table names only: they are placed in statements as names, never taken from input.
inline TabelleDocumento tabelle(FamigliaDocumento f) {
    if (f == FamigliaDocumento::Acquisti)
        return {QStringLiteral("ACQ_Head"), QStringLiteral("ACQ_Footer"), QStringLiteral("ACQ_Rows"), false,
                false};
    return {QStringLiteral("VEN_Head"), QStringLiteral("VEN_Footer"), QStringLiteral("VEN_Rows"), true, true};
}
