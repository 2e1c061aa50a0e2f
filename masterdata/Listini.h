#pragma once

#include "FinestraCodici.h"

#include <QPixmap>
#include <QString>
#include <QVariantMap>

class ActiveBar;
class DatiGriglia;
class FlexGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

// The price lists: the head row of TAB_Listini (code, description, kind 1 customer / 2
// supplier, prices with VAT, blocked, day of the last change) and its rows in the grid Fg1
// (TAB_ListiniRows: kind of row, item or service, description, price, two discounts).
//
// The grid's added, changed and removed rows stay pending in Adodc1 until "Salva", which writes
// them with the head in one transaction; the rows of a new list exist only in the window until
// then and are written straight under the typed code. A price or discount that is not a number
// is refused in the cell and again at "Salva", before anything is written.
class Listini : public FinestraCodici {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)

public:
    explicit Listini(QN7Form& form, QWidget* parent = nullptr);

    // Query, column keys and bound key of the rows grid (QN7Tab reads them by name).
    QString TABFormSQL;
    QString TABColsFormName;
    QVariantMap TABFormParametri;

    void LOADxLettura(RecordsetPtr RS) override;
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2 = {}) override;
    void NUOVO() override;
    // Hides "CodListino", the lookup button of "Articolo", the kinds of "Tipo" and their pictures.
    void FormatGRID() override;

    QComboBox* Combo1; // kind of list "1", "2"
    QLineEdit* Text4;  // meaning of the kind, never editable
    QLineEdit* Text5;  // day of the last change, never editable
    QCheckBox* Check1; // "Listino Ivato"
    QCheckBox* Check2; // "Listino bloccato"
    QGroupBox* Frame1; // "Dettaglio Articoli"
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22; // the grid's quick menu: "Aggiungi", "Elimina"
    QPixmap Image1;         // row of an item
    QPixmap Image2;         // row of a service

protected:
    bool CheckCAMPI() override;
    void eliminaRecord() override;
    void ActiveBar21_ToolClick(Strumento* Tool) override;
    void Modifica() override;
    void Salva() override;
    void strumentiDopoSalvataggio() override;
    void Annulla() override;
    void scartaModificheRighe() override;
    void statoIniziale() override;

private:
    void caricaRighe(const QString& codice);
    void bloccaRighe(bool bloccata);
    void aggiungiRiga();
    void eliminaRiga();
    void Combo1_Click();
    void Combo1_Validate();
    void Stampa();

    // The grid's events.
    void Fg1_AfterEdit(int Row, int Col);
    void Fg1_ValidateEdit(int Row, int Col, bool& Cancel);
    void Fg1_CellButtonClick(int Row, int Col);
    void Fg1_KeyDown(int KeyCode);
    void GetArticolo();
    void apriArticolo();
    void cercaPerCodice();
    void cercaPerDescrizione();
    // The item lookup on the row's kind, filtered by `condizione` (a fixed fragment, its values
    // in `p`), writing the chosen code into the current cell.
    void sfoglia(const QString& caption, const QString& condizione, Parametri p);
    // The kind of the current row: 1 item, 2 service, 0 none.
    int tipoRiga() const;
    int colonna(const QString& chiave) const;
};
