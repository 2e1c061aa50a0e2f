#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class ActiveBar;
class DatiGriglia;
class FinestraRecord;
class FlexGrid;
class QWidget;
class Strumento;

// A detail grid of a party window: the grid (Fg1 or Fg2) bound through its data control
// (Adodc1, Adodc2) to the party's rows, every added, changed or removed row pending until the
// window's save writes them in its transaction (scrivi) or "Annulla" drops them (scarta). The
// tools "Aggiungi" and "Elimina" of its band (ActiveBar22, ActiveBar24) are the grid's shortcut
// menu while it is editable. Rows are numbered within the party ("Nr": 1, then the last row's
// number + 1) and carry the party's key ("IDAnagrafica"); neither cell is typed.
//
// The grid is reached by QN7Tab through the window's properties TABFormSQL/TABColsFormName/
// TABFormParametri (grid 1) or their "2" forms (grid 2).
class RigheAnagrafica : public QObject {
    Q_OBJECT

public:
    // numero 1: Fg1, Adodc1, ActiveBar22; numero 2: Fg2, Adodc2, ActiveBar24. The grid is created
    // in contenitore; the window's ID gives the rows' key.
    RigheAnagrafica(FinestraRecord* finestra, int numero, QWidget* contenitore);

    FlexGrid* griglia;
    DatiGriglia* dati;
    ActiveBar* barra;

    // Binds the grid to the rows of the party whose key is the window's ID.
    void carica();
    // Column set-up after loading or after adding or removing a row (FormatGRID).
    virtual void formatta() {}
    // Read-only with whole-row selection, or editable with free selection.
    void blocca(bool bloccata);
    void scrivi();
    void scarta();

    void aggiungi();
    void elimina();

protected:
    // The query of the party's rows (binding :ID) and its column keys.
    virtual QString query() const = 0;
    virtual QString colonne() const = 0;
    // After a cell edit (and after a lookup into a cell).
    virtual void dopoModifica(int, int) {}
    // Runs f under the window's error trap, naming the procedure after the control.
    template <class F> void trappola(const QString& controllo, const char* evento, F&& f);

    FinestraRecord* m_finestra;
    int m_numero;
    // The cell editor of the postcode column ("Cap") takes at most 50 characters, a limit that
    // stays for the cells edited afterwards (the customer's grids; the supplier's has none).
    bool m_capLimitato = true;

private:
    void ToolClick(Strumento* Tool);
};

// The bank accounts of a party: TAB_BancheClienti (with the default-account column "Default"
// and the postcode limit) or TAB_BancheFornitori. A number typed in "Descrizione", or a branch chosen with
// its cell button from the archive TAB_AbiCab, fills the bank's name, address, town, ABI and CAB.
class BancheAnagrafica : public RigheAnagrafica {
    Q_OBJECT

public:
    BancheAnagrafica(FinestraRecord* finestra, QWidget* contenitore, const QString& tabella, bool conDefault);

    void formatta() override;
    // Fills a row from the branch whose archive number its "Descrizione" cell holds; a bank
    // name is left as typed.
    void compilaDaSportello(int riga);

protected:
    QString query() const override;
    QString colonne() const override;
    void dopoModifica(int riga, int col) override;

private:
    void sceltaSportello();

    QString m_tabella;
    bool m_conDefault;
};

// The shipping addresses of a customer (TAB_AnagIndirizzi).
class IndirizziAnagrafica : public RigheAnagrafica {
    Q_OBJECT

public:
    IndirizziAnagrafica(FinestraRecord* finestra, QWidget* contenitore);

protected:
    QString query() const override;
    QString colonne() const override;
};
