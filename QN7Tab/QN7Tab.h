#pragma once

#include "Connessioni.h"

#include <QObject>
#include <QString>

// The grid class every window fills its lists and detail grids through. One instance lives
// for the whole run (objTab), with its own copy of the five connection fields.
class QN7Tab : public QObject {
    Q_OBJECT

public:
    explicit QN7Tab(QObject* parent = nullptr) : QObject(parent) {}

    Tipo_C TipoConn = ACCESS;
    QString NomeServer;
    QString NomeDB;
    QString IDAccesso;
    QString PasswordDB;

    ParametriConnessione parametri() const { return {TipoConn, NomeServer, NomeDB, IDAccesso, PasswordDB, m_postazione}; }
    void impostaParametri(const ParametriConnessione& p);

private:
    QString m_postazione;
};
