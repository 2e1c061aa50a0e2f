#pragma once

#include "ConnettoreDati.h"
#include "Recordset.h"

#include <QObject>
#include <QString>
#include <QVariant>

class QWidget;

// The record and data-access class every window reaches the company database through.
// One instance lives for the whole run (objForm). Every operation reads the five connection
// fields at the moment it runs, so changing NomeDB between two calls switches database.
// Values are bound parameters, never part of the SQL text.
class QN7Form : public QObject {
    Q_OBJECT

public:
    explicit QN7Form(QObject* parent = nullptr) : QObject(parent) {}

    // Connection fields.
    Tipo_C TipoConn = ACCESS;
    QString NomeServer;
    QString NomeDB;
    QString IDAccesso;
    QString PasswordDB;

    ParametriConnessione parametri() const;
    void impostaParametri(const ParametriConnessione& p);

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

    // Numbering per year and series (series names as the numbering table's columns, e.g.
    // "4_FattureEmesse", "MovMagCar", "Protocollo").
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

private:
    QString m_postazione;
};
