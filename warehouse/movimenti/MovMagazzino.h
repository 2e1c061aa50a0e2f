#pragma once

#include "FinestraRecord.h"
#include "RegoleMovimenti.h"

#include <QString>
#include <QVariantMap>

class CasellaData;
class CodeLookupField;
class DatiGriglia;
class FlexGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

// The stock movement window "Movimenti Magazzino": the manual movements "CAR", "CPF", "SCAR"
// and "SCON" (MAG_Head, rows MAG_Rows in the grid Fg1), newest first. "Nuovo" reserves the key
// and starts with one row; the number is taken at the first save from the reason's series of
// the movement's year. "Salva" writes rows, head, number, standard costs and, for a
// finished-product load, its raw-material unload in one transaction (RegoleMovimenti). A
// movement a document or a load owns opens read-only: "Modifica" and "Elimina" refuse it.
class MovMagazzino : public FinestraRecord {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)

public:
    explicit MovMagazzino(QN7Form& form, QWidget* parent = nullptr);

    QString TABFormSQL;
    QString TABColsFormName;
    QVariantMap TABFormParametri;

    void LOADxLettura(RecordsetPtr RS) override;
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2 = {}) override;
    void preparaNuovo() override;
    void ELIMINA() override;
    void FormatGRID() override;
    void NumeraRighe();
    void Totali();
    // The grid's edit of a cell: the row recomputed as the edited column asks.
    void Fg1_AfterEdit(int Row, int Col);
    // Another step changed the row (an item, a lot, a VAT code): its amounts again, without
    // converting its quantity a second time.
    void ricalcolaRiga(int riga);
    // F2, F3, F10: the tools "Nuovo", "Modifica", "Salva" while they are enabled.
    void Form_KeyDown(int KeyCode);
    // Rows of items flagged NoMovMag, or no longer items, leave every movement.
    void Form_Activate();

    QLineEdit* IdMovMag;
    QLineEdit *Text1, *Text2; // reason
    QPushButton* Command1;
    QLineEdit* Text3; // number
    CasellaData* Cal1;
    QLineEdit *TextIDAnag, *Text4, *Text5; // party key, name, VAT number and address
    QPushButton* Command2;
    QLineEdit* Text6; // comment
    QLineEdit* Text7; // total
    QLineEdit *Text33, *Text34; // price list
    QPushButton* Command6;
    QLineEdit *Text42, *Text43; // warehouse
    QPushButton* Command7;
    QLabel* Label2;
    QTabWidget* SSTab1;
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22; // rows: "Aggiungi", "Elimina", "Listini"
    QStatusBar* ActiveBar23;

    QLabel* etichettaParte() const { return m_etichettaParte; }

protected:
    bool CheckCAMPI() override;
    void ActiveBar21_ToolClick(Strumento* Tool) override;
    void Modifica() override;
    void Salva() override;
    void strumentiDopoSalvataggio() override;
    void Annulla() override;
    void scartaModificheRighe() override;
    void statoIniziale() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    QLabel* etichetta(const QString& testo);
    void legaRighe();
    // FormatGRID with the company's switches already read.
    void formattaGriglia(const RegoleMovimenti::Parametri& p);
    void aggiungiRiga();
    void ActiveBar22_ToolClick(Strumento* Tool);
    void Fg1_BeforeEdit(int Row, int Col, bool& Cancel);
    void Fg1_KeyDown(int& KeyCode);
    void Fg1_CellButtonClick(int Row, int Col);
    // The row filled from the item in its "Articolo" cell, priced, its quantity recomputed.
    void GetArticolo(int riga);
    void ARTLISTINO(int riga, const QString& codArt);
    // The shortage warning of a row of an unload or till sale; never changes the row.
    void verificaScorta(int riga);
    void sfogliaArticoli(const QString& condizione, const QString& testo);
    void SHOWQtaLOTTI(int riga);
    void Command1_Click();
    void Command2_Click();
    void Command6_Click();
    void Text1_Change();
    void TextIDAnag_Change();
    void Text4_F4();
    void ricalcola(int riga, const QString& colonna);
    void strumentiConsultazione();
    bool rifiutaSeDiProprieta(const QString& intestazione);
    int col(const char* chiave) const;
    QString causale() const;
    qlonglong chiave() const;

    QLabel* m_etichettaParte = nullptr;
    int m_etichette = 0;
};
