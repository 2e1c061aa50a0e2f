#pragma once

#include "FinestraRecord.h"

// Base of the single-record windows (company parameters, numbering, item specifications):
// their toolbar only edits, saves, cancels, prints (windows that print override Stampa) and
// opens the help; no new, delete or navigation.
class FinestraRecordSingolo : public FinestraRecord {
    Q_OBJECT

public:
    using FinestraRecord::FinestraRecord;

protected:
    void ActiveBar21_ToolClick(Strumento* Tool) override;
    virtual void Stampa() {}
};
