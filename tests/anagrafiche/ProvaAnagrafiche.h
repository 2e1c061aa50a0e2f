#pragma once

#include "AmbienteProva.h"

#include "FinestraAnagrafica.h"

#include <QString>
#include <QVariant>

class FlexGrid;
class QLineEdit;

// The party windows on a fresh company database: objForm and objTab point at it, the windows
// are registered by name as the program registers them, the card templates are beside the
// program, and the main list's refreshes are counted.
class ProvaAnagrafiche : public ProvaDatabase {
protected:
    void SetUp() override;
    void TearDown() override;

    // A party holding the given roles; customers and suppliers get their role row (account
    // 1.001 or 2.001).
    void parte(int id, const QString& nome, bool cliente, bool fornitore = false, const QString& piva = {});
    void sportello(int id, const QString& abi, const QString& cab, const QString& banca,
                   const QString& indirizzo, const QString& citta);

    // One value of the database (NULL and no row as "<null>"), and a row count.
    QString valore(const QString& sql, const Parametri& p = {});
    int conta(const QString& sql, const Parametri& p = {});

    // The window on a stored party, as the main window opens it.
    static void apri(FinestraAnagrafica& f, int id);
    static void premi(FinestraRecord& f, int id);
    // Types into a box as a user does (what it held is replaced).
    static void scrivi(QWidget& f, const char* casella, const QString& testo);
    static QLineEdit* casella(QWidget& f, const char* nome);
    // Types into a grid cell: the first key opens the editor, Enter ends it.
    static void scriviCella(FlexGrid* g, int riga, const QString& colonna, const QString& testo);
    static QString cella(FlexGrid* g, int riga, const QString& colonna);

    int aggiornamentiLista = 0;
};
