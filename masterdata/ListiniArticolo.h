#pragma once

#include "FinestraTabella.h"

#include <QFlags>
#include <QString>
#include <QVariantMap>

class ActiveBar;
class DatiGriglia;
class FlexGrid;
class QGroupBox;
class QLineEdit;

// One item or service and its rows in the price lists of the kinds the caller asks for, blocked
// lists left out: prices and discounts are edited, the item is added to further lists or removed
// from lists. The window writes TAB_ListiniRows only; the rows' changes stay pending in Adodc1
// until "Salva", which writes them in one transaction.
//
// Callers: ID = the item code (bare), TypeListino = the kinds wanted, then LOADxLettura() and
// show; or apri(), which does all of it.
class ListiniArticolo : public FinestraTabella {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)

public:
    // Kinds of list: customer (sales) lists and supplier (purchase) lists.
    enum class TipoListino { Cliente = 0x1, Fornitore = 0x2 };
    Q_DECLARE_FLAGS(TipiListino, TipoListino)

    explicit ListiniArticolo(QN7Form& form, QWidget* parent = nullptr);

    // The registered window on an item's rows, shown modeless; nothing for an empty code.
    static ListiniArticolo* apri(const QString& codiceArticolo, TipiListino tipi);

    TipiListino TypeListino = TipoListino::Cliente;

    QString TABFormSQL;
    QString TABColsFormName;
    QVariantMap TABFormParametri;

    // Loads the item named by ID and its rows; RS is not used. The mode stays as it is: a window
    // reloaded while editing keeps edit mode and drops its pending row edits.
    void LOADxLettura(RecordsetPtr RS = {}) override;
    // The window has no head record.
    void SalvaDati(RecordsetPtr, RecordsetPtr = {}) override {}
    void FormatGRID() override;

    QLineEdit* Text1; // item code
    QLineEdit* Text2; // item description
    QGroupBox* Frame1;
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22; // the grid's quick menu: "Aggiungi", "Elimina"

protected:
    void ActiveBar21_ToolClick(Strumento* Tool) override;
    void scartaModificheRighe() override;
    void statoIniziale() override;
    // Writes the rows in one transaction; a price or discount that is no number refuses it.
    void Salva() override;
    void strumentiDopoSalvataggio() override;

private:
    // "TipoListino IN (...)" over the kinds asked for, their values bound in p.
    QString condizioneTipi(Parametri& p) const;
    void bloccaRighe(bool bloccata);
    void strumentiRecordSpenti();
    void modifica();
    bool annulla();
    void aggiungiRiga();
    void eliminaRiga();
    void Fg1_CellButtonClick(int Row, int Col);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ListiniArticolo::TipiListino)
