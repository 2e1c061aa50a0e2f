#pragma once

#include "FinestraRecordSingolo.h"

#include <QList>
#include <QString>

class DatiGriglia;
class FlexGrid;
class QTabWidget;

// The five code tables that classify items and document rows, one tab each (families, item
// classes, item natures, merchandise categories, variants), edited in place. "Modifica" opens
// the five grids together; "Salva" writes what is pending in all five in one transaction (a
// row the database refuses stores nothing and keeps the window in edit mode); "Annulla" drops
// it. Rows are added and removed through each grid's quick menu.
class SpecificheArticolo : public FinestraRecordSingolo {
    Q_OBJECT

public:
    explicit SpecificheArticolo(QN7Form& form, QWidget* parent = nullptr);

    void LOADxLettura(RecordsetPtr) override {}
    void SalvaDati(RecordsetPtr, RecordsetPtr = {}) override {}
    // Edit mode, as "Modifica".
    void NUOVO() override;
    // Loads the five grids.
    void CaricaGriglie();

    QTabWidget* SSTab1;
    FlexGrid *Fg1, *Fg2, *Fg3, *Fg4, *Fg5;
    DatiGriglia *Adodc1, *Adodc2, *Adodc3, *Adodc4, *Adodc5;

protected:
    void Modifica() override;
    void Salva() override;
    void Annulla() override;
    void scartaModificheRighe() override;
    void statoIniziale() override;

private:
    struct Tabella {
        FlexGrid* griglia;
        DatiGriglia* dati;
        ActiveBar* barra;
        QString sql;
        QString colonne;
        int lunghezzaCodice;
    };
    void aggiungiTabella(int numero, const QString& scheda, const char* barra, const QString& sql,
                         const QString& colonne, int lunghezzaCodice);
    void formatta(int i);
    void quickMenu(int i, Strumento* Tool);
    void blocca(bool bloccate);

    QList<Tabella> m_tabelle;
};
