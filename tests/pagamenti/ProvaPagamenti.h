#pragma once

#include "AmbienteProva.h"

#include <QString>

class FinestraRecord;
class FlexGrid;
class QLineEdit;
class QWidget;

// The payment-terms and agents windows on a fresh company database: objForm and objTab point
// at it, the agent card template is beside the program, and the main list's refreshes are
// counted.
class ProvaPagamenti : public ProvaDatabase {
protected:
    void SetUp() override;
    void TearDown() override;

    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // One value of the database (NULL and no row as "<null>"), and a row count.
    QString valore(const QString& s, const Parametri& p = {});
    int conta(const QString& s, const Parametri& p = {});

    static void premi(FinestraRecord& f, int id);
    static QLineEdit* casella(QWidget& f, const char* nome);
    // Types into a box as a user does (what it held is replaced) and leaves it.
    static void scrivi(QWidget& f, const char* casella, const QString& testo);
    // Types into a grid cell: the first key opens the editor, Enter ends it.
    static void scriviCella(FlexGrid* g, int riga, const QString& colonna, const QString& testo);
    static QString cella(FlexGrid* g, int riga, const QString& colonna);

    int aggiornamentiLista = 0;
};
