#pragma once

#include "CampiConnessione.h"
#include "Connessioni.h"
#include "Recordset.h"

#include <QObject>
#include <QString>

class DatiGriglia;
class FlexGrid;
class QWidget;

// The grid class every window fills its lists and detail grids through. One instance lives
// for the whole run (objTab), with its own copy of the five connection fields.
//
// Like QN7Form it works on whatever window it is given and reaches the window's members by
// name, without regard to case: the grids "Fg1"/"Fg2" (FlexGrid), their data controls
// "adodc1"/"adodc2" (DatiGriglia), and the window's properties holding the queries and column
// keys: "TABSQL"/"TABColsName" (list windows), "TABFormSQL"/"TABColsFormName" and
// "TABFormSQL2"/"TABColsFormName2" (record and lookup windows). The values a query binds are
// in the optional properties "TABParametri", "TABFormParametri", "TABFormParametri2"
// (QVariantMap, name -> value for ":name"). A missing member fails with error 438.
//
// Column keys: a comma-separated text with one entry per grid column from column 0; each
// entry is both the column's key and its heading, written as the user reads it.
class QN7Tab : public QObject, public CampiConnessione {
    Q_OBJECT

public:
    explicit QN7Tab(QObject* parent = nullptr) : QObject(parent) {}

    // The connection of the grids' data controls: server, login, password and database, on
    // the company server whatever the connection kind says.
    ParametriConnessione parametriGriglie() const;

    // Shows Fg1, binds it through adodc1 to TABSQL and applies TABColsName.
    void LoadTable(QWidget* NomeForm);
    // Binds Fg1 through adodc1 to TABFormSQL (unless SoloFormat), then applies TABColsFormName;
    // SoloFormat re-applies keys and headings to the grid's current rows without a query.
    void LoadFormTable(QWidget* NomeForm, bool SoloFormat);
    // The same on Fg2, adodc2, TABFormSQL2, TABColsFormName2.
    void LoadFormTable2(QWidget* NomeForm, bool SoloFormat);
    // "successivo" moves Fg1's current row one up while it is below row 1, "precedente" one
    // down while it is above the last row; any other text does nothing.
    void MoveGrid(QWidget* NomeForm, const QString& direzione);
    // Switches Fg1's alternate row colour between the system's button highlight and green.
    void VistaAlternata(QWidget* FormID);
    // Read-only with whole-row selection / editable with free selection; "2" forms on Fg2.
    void BloccoRighe(QWidget* NomeForm);
    void UnlockRighe(QWidget* NomeForm);
    void BloccoRighe2(QWidget* NomeForm);
    void UnlockRighe2(QWidget* NomeForm);
    // The code list of a drop-down column: "#<CampoDB1>;<CampoDB2>|" for every row of the
    // query, e.g. "#1;Contanti|#2;Bonifico|"; "" when the query returns no row.
    QString LoadGRIDList(const QString& MySQL, const QString& CampoDB1, const QString& CampoDB2,
                         const Parametri& p = {});
    // The open recordset of the query on its first row (as QN7Form::GetRecordset).
    RecordsetPtr RSxRighe(QWidget* FormDaAprire, const QString& MiaSQL, const Parametri& p = {});

    // The binding step on explicit members: the data control takes the query (unless
    // soloFormat) and fills the grid, then the keys are applied.
    void caricaGriglia(FlexGrid* griglia, DatiGriglia* dati, const QString& sql, const Parametri& p,
                       const QString& colonne, bool soloFormat);
    // Keys and bold centred headings from a keys text, then every column sized to its content.
    // Nothing for an empty text. A text with fewer entries than columns fails (error 9) at the
    // first missing entry, the headings before it already set; extra entries are ignored.
    static void applicaColonne(FlexGrid* griglia, const QString& colonne);

private:
    void caricaFormTable(QWidget* finestra, bool soloFormat, const char* griglia, const char* dati,
                         const char* sql, const char* colonne, const char* parametri);
};
