#pragma once

#include "ErroreTrappola.h"

#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <exception>

class ActiveBar;
class DatiGriglia;
class FlexGrid;
class OspiteRighe;
class QMenu;
class QN7Form;
class Strumento;

// The rows grid of a sales document window, as one controller every document window embeds.
// It works on the window's grid Fg1, bound in batch mode through its data control Adodc1 to
// the document's VEN_Rows rows (columns keyed Nr, Tipo, Articolo, ... IDDoc), and on the rows
// toolbar ActiveBar22 ("Aggiungi", "Elimina", "Listini"), shown as the grid's right-click menu
// while the grid is editable.
//
// It holds the grid's behaviour: the layout pass (FormatGRID), the cell buttons (VAT code,
// item, variant look-ups; the lot-availability list), the item defaults of a chosen item
// (GetArticolo), the keys (Insert, Down, F7 barcode, F4 card, Enter code, F5 description search,
// F12 long text), the edit rules (BeforeEdit) and what follows an edit (AfterEdit: imported
// quantity, stock warnings, row amounts, totals), and the row numbers (NumeraRighe). Row numbers
// that a later document points at never change, and each row's long text (Note) follows its row.
// Everything it writes into cells, and every long text typed, removed or moved with its row (the
// host's NoteRighe of the edit), stays pending until the window saves; only the Insert key
// (browse mode) acts on the database at once.
//
// The window supplies what differs between documents through OspiteRighe.
class RigheDocumento : public QObject {
    Q_OBJECT

public:
    // Connects to the grid and the toolbar; the toolbar's three tools are created when missing.
    RigheDocumento(OspiteRighe& ospite, QN7Form& form, FlexGrid* Fg1, DatiGriglia* Adodc1,
                   ActiveBar* ActiveBar22, QObject* parent = nullptr);
    ~RigheDocumento() override;

    FlexGrid* griglia() const;
    ActiveBar* barraRighe() const;

    // Binds the grid to the rows of the host's document (in row order) and applies the layout
    // pass; a query the database refuses throws ErroreDatabase.
    void CaricaRighe();
    // Re-applies the column keys and headings to the rows the grid holds.
    void applicaColonne();

    void FormatGRID();
    void NumeraRighe();
    void GetArticolo();
    // Appends an item row on the row account and lays the grid out again ("Aggiungi" without
    // the totals and the renumbering that follow it; a new document's first row).
    void AggiungiRiga();

    // The grid's events (connected by the constructor; callable by the window).
    void Fg1_BeforeEdit(int Row, int Col, bool& Cancel);
    void Fg1_AfterEdit(int Row, int Col);
    void Fg1_KeyDown(int& KeyCode, int Shift);
    void Fg1_KeyPressEdit(int Row, int Col, int& KeyAscii);
    void Fg1_CellButtonClick(int Row, int Col);
    void ActiveBar22_ToolClick(Strumento* Tool);

    // The text of the plain error box some procedures show instead of the trap's message window:
    // "Error <n> (<description>) in procedure <procedure> of Form <window>".
    static QString testoErroreSemplice(const std::exception& e, const QString& procedura,
                                       const QString& finestra);

    // The picture of a row kind in the Tipo cell (1 item, 2 service, 3 text, 4 free goods).
    static QPixmap immagineTipo(int tipoRiga);

private:
    // Title and window name of the trap's error reports, as the host window gives them.
    ErroreTrappola::Mittente mittente() const;
    // Title of the notices on imported rows.
    QString titoloImportate() const;
    int col(const char* chiave) const;
    QString testo(int riga, const char* chiave) const;
    double valore(int riga, const char* chiave) const;
    void scrivi(int riga, const char* chiave, const QVariant& v);
    QString chiaveColonna(int c) const;
    bool colonnaE(int c, const char* chiave) const;
    qlonglong idDoc() const;
    bool rigaDati(int r) const { return r >= 1 && r < righe(); }
    int righe() const;
    bool importata(int r) const;
    bool gestitaALotti(const QString& codArt) const;
    // The edit rules: the cell may be neither edited nor changed through its button.
    bool cellaRifiutata(int Row, int Col) const;
    QString articoloImportatoDaStessaFonte(double linkDocHead) const;

    // The document's price list applied to the current row's price and discounts.
    void ARTLISTINO();
    void SHOWQtaLOTTI();
    // The item's lots window, which writes the lot picked into the row.
    void scegliLotto(int r);
    void controllaGiacenza(int r, bool importataDaFonte);
    // A later document took goods from this row (its number stands in a row linking the document).
    bool ripresaDaDocumentoSuccessivo(int r) const;
    // F12 on the quantity: the row as stored is closed at once.
    void chiudiRiga();
    void calcolaImporti(int r, bool prezzoDigitato);
    // The description column as wide as its texts shown, and never narrower than a
    // comfortable reading width.
    void misuraDescrizione();

    void inserisciRigaNota();
    void aggiungiRiga(int tipo, bool conConto);
    void eliminaRiga();
    void apriListini();
    void codiceDaBarre();
    void apriScheda();
    void cercaPerCodice();
    void cercaPerDescrizione();
    // Enter found no item: asks to create one in the item window (modeless).
    void offriNuovoArticolo();
    void notaRiga();
    void sfogliaArticoli(const QString& condizione, const QVariant& tipoArticolo, const QString& testo);
    int prossimoNumero(int dopo) const;
    void spostaNote(const QVector<QPair<int, int>>& spostamenti);

    OspiteRighe& m_ospite;
    QN7Form& m_form;
    QPointer<FlexGrid> m_fg1;
    QPointer<DatiGriglia> m_adodc1;
    QPointer<ActiveBar> m_barra;
    QMenu* m_menu = nullptr;
};
