#pragma once

#include "FinestraTabella.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class ActiveBar;
class DatiGriglia;
class FlexGrid;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class Strumento;

// One of the two code grids of an item or service: the equivalent codes (Fg1, Adodc1,
// Mag_ArticoliEquivalenti.CodArtEquiv, band ActiveBar22) or the barcodes (Fg2, Adodc2,
// Mag_BarCodeArticoli.TextCode, band ActiveBar24). Every added, changed or removed row stays
// pending until the window's save writes them, in its transaction and under the code saved.
// A code already stored for any item is refused as soon as it is typed; the row's own stored
// value is not a duplicate of itself.
class CodiciArticolo : public QObject {
    Q_OBJECT

public:
    CodiciArticolo(FinestraRecord* finestra, int numero, QWidget* contenitore);

    FlexGrid* griglia;
    DatiGriglia* dati;
    ActiveBar* barra;

    // Binds the grid to the rows of the code held in the window's ID.
    void carica();
    // Hides the key column (FormatGRID).
    void formatta();
    // Read-only with whole-row selection, or editable with free selection.
    void blocca(bool bloccata);
    // "Il Codice ... alla riga <n> non può essere nullo." for each empty code cell.
    QString motiviVuoti() const;
    // Puts every row under the code being saved, then writes the pending changes (inside the
    // save's transaction).
    void scrivi(const QString& codice);
    void scarta();

    void aggiungi();
    void elimina();

    // Limits the code cell while it is edited (0: no limit).
    std::function<int()> lunghezzaMassima;

private:
    void ToolClick(Strumento* Tool);
    void dopoModifica(int riga);
    void riformatta();
    QString colonnaCodice() const;
    QString intestazioneCodice() const;

    FinestraRecord* m_finestra;
    int m_numero;
};

// The item window and the services window: one window of MAG_AnagArticoli in two profiles.
// Items (TipoArticolo 1) have every field, the stock and order summary, the tool "Listini" and
// F4 into the classification tables; services (TipoArticolo 2) keep code, description, base
// unit, VAT code, category, the amounts, the additional description and the two code grids,
// and write only those columns. Items and services share one code space. A new record's grid
// rows stay in the window until its first save, which writes the record and its rows together.
class FinestraArticolo : public FinestraTabella {
    Q_OBJECT

public:
    enum class Profilo { Articolo, Servizio };

    FinestraArticolo(QN7Form& form, Profilo profilo, QWidget* parent = nullptr);

    void LOADxLettura(RecordsetPtr RS) override;
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2 = {}) override;
    void NUOVO() override;
    void FormatGRID() override;

    Profilo profilo() const { return m_profilo; }

    QTabWidget* SSTab2;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text8, *Text9, *Text10;
    QLineEdit *Text19, *Text23;
    QPlainTextEdit* Text15;
    QPushButton *Command1, *Command2, *Command3;
    // Items only (null in the services window).
    QLineEdit *Text11 = nullptr, *Text12 = nullptr, *Text13 = nullptr, *Text14 = nullptr, *Text16 = nullptr,
              *Text17 = nullptr, *Text18 = nullptr, *Text20 = nullptr, *Text21 = nullptr, *Text22 = nullptr,
              *Text24 = nullptr, *Text25 = nullptr, *Text26 = nullptr, *Text27 = nullptr, *Text28 = nullptr,
              *Text29 = nullptr, *Text30 = nullptr, *Text31 = nullptr, *Text32 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr, *Check4 = nullptr;
    QPushButton *Command4 = nullptr, *Command5 = nullptr, *Command6 = nullptr, *Command7 = nullptr,
                *Command8 = nullptr;

    CodiciArticolo* equivalenti; // Fg1
    CodiciArticolo* barcode;     // Fg2
    FlexGrid *Fg1, *Fg2;
    DatiGriglia *Adodc1, *Adodc2;

protected:
    bool CheckCAMPI() override;
    bool CheckBeforeDELETE() override;
    // The delete itself refuses an item moved in stock meanwhile (another workstation's save
    // between the check and the delete): no movement row is left with a code that is no item.
    void eliminaRecord() override;
    void ActiveBar21_ToolClick(Strumento* Tool) override;
    void Modifica() override;
    void Salva() override;
    void Annulla() override;
    void scartaModificheRighe() override;
    void statoIniziale() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool articolo() const { return m_profilo == Profilo::Articolo; }
    QLineEdit* descrizione(const char* nome, QWidget* genitore);
    QPushButton* pulsante(const char* nome, QWidget* genitore);
    QLineEdit* importo(const QString& nome, const QString& etichetta, const QString& colonna, bool nulloZero,
                       QFormLayout* modulo);
    // A picked code: locked box (Backspace empties it) whose every change fills its description.
    QLineEdit* codiceScelto(const QString& nome, const QString& etichetta, const QString& colonna,
                            QLineEdit* descrizione, QPushButton* pulsante, const QString& sqlDescrizione,
                            const QString& colonnaDescrizione, QFormLayout* modulo);
    void ricerca(QPushButton* pulsante, const QString& procedura, const QString& sql, const QString& colonne,
                 const QString& caption, QLineEdit* destinazione, const QString& colonna);
    QString formatoImporto();
    void validaImporto(QLineEdit* c, const QString& procedura);
    void riepilogo();
    void formattaImporti();
    void bloccaGriglie(bool bloccate);
    void caricaGriglie();
    void Listini();
    void apriSpecifiche(QLineEdit* casella);

    Profilo m_profilo;
    QHash<QLineEdit*, int> m_schedeF4; // box -> tab of the classification window (-1 none)
    QList<QLineEdit*> m_codiciScelti;
    QList<QLineEdit*> m_importi;
};

class AnagraficaArticoli : public FinestraArticolo {
    Q_OBJECT

public:
    explicit AnagraficaArticoli(QN7Form& form, QWidget* parent = nullptr)
        : FinestraArticolo(form, Profilo::Articolo, parent) {}
};

class AnagraficaServizi : public FinestraArticolo {
    Q_OBJECT

public:
    explicit AnagraficaServizi(QN7Form& form, QWidget* parent = nullptr)
        : FinestraArticolo(form, Profilo::Servizio, parent) {}
};
