#pragma once

#include "EditorDocumento.h"

// The credit note issued to a customer ("Note Credito a Cliente"): document kind 5 on the sales
// tables, numbered per year on the series "5_NoteCredito". Its VAT total is stored negative; its
// payment terms are a hidden value taken from the customer. The rows are the invoice's without
// free goods, price lists, weights or long texts; the totals count collection costs and stamp
// duty only.
class NoteCredito : public EditorDocumento {
    Q_OBJECT

public:
    explicit NoteCredito(QN7Form& form, QWidget* parent = nullptr);

    static ProfiloDocumento profilo();
    // What both credit notes share on top of their family's profile.
    static void regoleNotaCredito(ProfiloDocumento& p);
    // An import tool of invoices (the party named "cliente" or "fornitore" in its refusal).
    static FonteImportazione fonteFattura(int strumento, const QString& nome, const QString& caption,
                                          bool secondaBanda, int tipoDocumento, const QString& titolo,
                                          const QString& parte);
};
