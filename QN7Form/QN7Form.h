#pragma once

#include "CampiConnessione.h"
#include "ConnettoreDati.h"
#include "Recordset.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;
class FinestraRecord;

// Dynamic property that marks the controls edit mode enables (AbilitaControlli); set it with
// QN7Form::segnaCampoInput, which also lists the control for AbilitaControlli.
inline constexpr char ProprietaCampoInput[] = "inputField";

// The record and data-access class every window reaches the company database through.
// One instance lives for the whole run (objForm). Every operation reads the five connection
// fields at the moment it runs, so changing NomeDB between two calls switches database.
// Values are bound parameters, never part of the SQL text.
class QN7Form : public QObject, public CampiConnessione {
    Q_OBJECT

public:
    explicit QN7Form(QObject* parent = nullptr) : QObject(parent) {}

    // Value of a column in the first row of the query. No row gives an invalid QVariant (the
    // "empty" value); a database NULL gives a valid, null QVariant.
    QVariant GetValore(const QString& sql, const QString& campo, const Parametri& p = {});
    // Text of GetValore as the windows concatenate it: no row and NULL both give "".
    QString GetTesto(const QString& sql, const QString& campo, const Parametri& p = {});
    RecordsetPtr GetRecordset(const QString& sql, const Parametri& p = {},
                              Recordset::Modo modo = Recordset::Modo::Immediato);
    // Runs one statement; returns the rows it touched.
    int EseguiQuery(const QString& sql, const Parametri& p = {});

    // OK/Cancel question: 1 for OK, 2 for Cancel (closing the box is Cancel).
    int MSGYesNO(const QString& messaggio, const QString& titolo);

    // dd/mm/yyyy (a date or its text) to m/d/y and to yyyymmdd, parts neither padded nor
    // checked; empty input gives "".
    static QString FormatDate(const QVariant& data);
    static QString FormatDateISO(const QVariant& data);

    // Fills a text control with the address block of a party; nothing when idAnag is empty.
    void CaricaCampoAnag(QWidget* form, const QString& idAnag, QWidget* campoAnag);
    // The address block CaricaCampoAnag writes, from the party's VAT number and address, and its
    // writing into a text control (line, rich or plain text box).
    static QString bloccoAnagrafica(const QString& partitaIva, const QString& indirizzo, const QString& cap,
                                    const QString& citta, const QString& provincia);
    static void scriviCampoAnag(QWidget* campoAnag, const QString& blocco);

    // Numbering per year and series (series names as the numbering table's columns, e.g.
    // "4_FattureEmesse", "MovMagCar", "Protocollo"). A year outside 1900-9999 (the year of an
    // empty date is 0) is refused with an ErroreApplicazione: no numbering row is created for it.
    static void verificaAnnoNumerazione(int anno);
    // Next number of the year without taking it; creates a missing year row with empty counters.
    int ProssimoNumero(int anno, const QString& serie);
    // Writes the proposed number, six digits, into the window's Text3.
    void SetNumeroDoc(int anno, const QString& serie, QWidget* form);
    // Takes the next number atomically and returns it (call inside the save's transaction).
    int RegNumeroDoc(const QString& serie, int anno);
    static QString NumeroSeiCifre(int numero);
    // The canonical column of a series (case-insensitive match against the fixed list);
    // throws for an unknown series.
    static QString colonnaSerie(const QString& serie);

    // ---- record binding: the operations every record window is saved, loaded and stepped
    // through. Queries are SQL with bound Parametri; the window's ID is a value, bound too.

    // Copies the key of the list window's current row (its grid "Fg1", column whose key is
    // NomeCol, which becomes the grid's current column) into the target's ID; nothing when the
    // target is in edit mode.
    void CaricaID(QWidget* FormID, FinestraRecord* FormAssegnaID, const QString& NomeCol);
    // Opens the record of NewSQL in the window and shows it modeless, its ID set to chiave when one
    // is given. A window in edit mode is only brought forward: its ID and pending edit stay, so its
    // next save still writes the record it was editing. No row shows nothing and changes nothing.
    // The record is filled through FinestraRecord::caricaRecord, as MoveRecord's: with the version
    // read in the same statement, when the query reads one.
    void RSxModifica(FinestraRecord* FormDaAprire, const QString& NewSQL, const Parametri& p = {},
                     const QVariant& chiave = QVariant());
    // Steps the window through its ordered list MoveSql: "successivo" one row towards the start,
    // "precedente" one row towards the end, "reload" (or any other word) stays on the row whose
    // CampoID equals the window's ID, or on the first row when none does. Past either end the
    // window keeps its record; an empty list closes the window. The record is read by its key
    // and its neighbour by the list's order (ElencoRecord), never the whole list; only a list
    // without a plain ORDER BY is read whole.
    void MoveRecord(const QString& CampoID, FinestraRecord* NomeForm, const QString& direzione,
                    const QString& MoveSql, const Parametri& p = {});
    // Opens the record's recordsets (MySQL2 optional) and hands them to the window's SalvaDati,
    // all in one transaction. On failure nothing is stored, the window's controls, toolbar and
    // ID are put back as they were (edit mode, typed values) and the exception reaches the caller.
    void RSxSalvare(FinestraRecord* FormDaAprire, const QString& MySQL1, const Parametri& p1 = {},
                    const QString& MySQL2 = {}, const Parametri& p2 = {});
    // Reserves the next numeric key: MAX(CampoDB)+1 (1 on an empty table) of the table that
    // MiaSQL ("SELECT <key> FROM <table>") lists, inserted as a row holding only the key, in one
    // transaction, retried on a key taken meanwhile; the window's ID becomes the number.
    void IDxNuovo(FinestraRecord* FormDaAprire, const QString& MiaSQL, const QString& CampoDB);
    // Enables or disables the window's controls marked with the property "inputField".
    static void AbilitaControlli(QWidget* Form, bool Abilita);
    // Marks (or unmarks) a control as one edit mode enables.
    static void segnaCampoInput(QWidget* w, bool input = true);
    // Empties the window's text boxes and editable combo boxes (other controls stay). `senzaGestori`:
    // without running their change handlers (the look-ups that follow a code), as a window going
    // back to its designed state needs nothing from the database.
    static void SvuotaCampi(QWidget* Form, bool senzaGestori = false);
    // What the user sees of a record window's controls: its ID, the text of its boxes, combos, date
    // boxes and text areas, its check boxes, which controls and record tools are enabled. The
    // function returned puts them back without running their change handlers.
    static std::function<void()> fotografia(FinestraRecord* finestra);
    // Toolbar in edit mode (only Salva and Annulla enabled) or browse mode. Entering edit mode the
    // window first starts its edit (FinestraRecord::iniziaModifica), then keeps what it shows
    // (FinestraRecord::fotografaPrimaDellaModifica).
    static void ButtonModifica(FinestraRecord* FormName);
    static void ButtonDefault(FinestraRecord* FormName);

private:
    void MoveRecordLeggendoTutto(const QString& CampoID, FinestraRecord* NomeForm, const QString& direzione,
                                 const QString& MoveSql, const Parametri& p);
};
