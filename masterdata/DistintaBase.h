#pragma once

#include "FinestraTabella.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class ActiveBar;
class DatiGriglia;
class FlexGrid;
class QLineEdit;
class QPushButton;

// One component line as the bill's total sees it.
struct RigaTotaleDistinta {
    double qta = 0;
    double prezzo = 0;
    QString variante;
};
// The total of a bill: the sum of quantity × purchase price over the lines without a variant,
// rounded half-up to cents.
double totaleDistinta(const QList<RigaTotaleDistinta>& righe);

// The bills of materials: one head per finished product (Distinta_Head, keyed by its item code)
// and its component lines (Distinta_Child) in the rows grid Fg1. The finished product is chosen
// with the lookup button of a new bill (an item that has a bill already is refused); the code
// of a stored bill never changes. The rows of a new bill stay in the window until the first
// save, which writes head and rows under the chosen code in one transaction. The total is
// recomputed after every change of the rows and at every save. "Duplica" copies the bill shown
// into a new, unsaved bill; "Stampa" prints the bill shown.
class DistintaBase : public FinestraTabella {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)

public:
    explicit DistintaBase(QN7Form& form, QWidget* parent = nullptr);

    QString TABFormSQL;
    QString TABColsFormName;
    QVariantMap TABFormParametri;

    void LOADxLettura(RecordsetPtr RS) override;
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2 = {}) override;
    void NUOVO() override;
    void ELIMINA() override;
    void FormatGRID() override;
    void NumeraRighe();
    void Fg1_AfterEdit(int Row, int Col);

    QLineEdit* Text1;      // finished product code
    QPushButton* Command1; // its lookup
    QLineEdit* Text2;      // its description
    QLineEdit* Text3;      // notes
    QLineEdit* Text4;      // total
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22; // rows: "Aggiungi", "Elimina"

protected:
    bool CheckCAMPI() override;
    bool CheckBeforeDELETE() override;
    void eliminaRecord() override;
    void ActiveBar21_ToolClick(Strumento* Tool) override;
    void Modifica() override;
    void Salva() override;
    void strumentiDopoSalvataggio() override;
    void Annulla() override;
    void scartaModificheRighe() override;
    void statoIniziale() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void nuovo(bool svuota);
    void DuplicaDocumento();
    void Stampa();
    void Command1_Click();
    void legaRighe(const QString& codice);
    void aggiungiRiga(bool tipoArticolo);
    void ActiveBar22_ToolClick(Strumento* Tool);
    void Fg1_KeyDown(int& KeyCode);
    void Fg1_BeforeEdit(int Row, int Col, bool& Cancel);
    void Fg1_CellButtonClick(int Row, int Col);
    void ricalcolaTotale();
    double totale() const;
    bool movimentato() const;
    bool gestitoALotti(const QString& codice) const;
    int col(const char* chiave) const;
    QString chiaveRighe() const;
    void strumentiConsultazione();
};
