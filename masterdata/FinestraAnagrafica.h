#pragma once

#include "Anagrafiche.h"
#include "FinestraRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <utility>

class ActiveBar;
class BancheAnagrafica;
class DatiGriglia;
class FlexGrid;
class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QVBoxLayout;
class RigheAnagrafica;

// The window of one party in one role (customer, supplier): the party row of TAB_Anagrafiche
// with its role flag, the role row, the bank accounts in Fg1, and the tools that act on the
// party shown (receivables or payables schedule, copy into the other role, card print, help).
// A new party reserves its key at "Nuovo" (a row holding only the key, its name NULL until the
// first save); a save writes the grids, the party row and the role row in one transaction.
// Deleting removes the role with its rows, and the party unless it holds another role.
//
// The derived windows add their own fields (caricaRuolo, scriviRuolo, nuovoRuolo), grids
// (righe) and validation (CheckCAMPI).
class FinestraAnagrafica : public FinestraRecord {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)

public:
    FinestraAnagrafica(QN7Form& form, Anagrafiche::Ruolo ruolo, QWidget* parent = nullptr);

    // Query, column keys and bound key of the bank grid (QN7Tab reads them by name).
    QString TABFormSQL;
    QString TABColsFormName;
    QVariantMap TABFormParametri;

    void LOADxLettura(RecordsetPtr RS) override;
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr RS2 = {}) override;
    void NUOVO() override;
    void FormatGRID() override;

    // The party's rows in the role, its key bound as :ID ("SELECT * FROM TAB_Anagrafiche INNER
    // JOIN <role table> ... WHERE TAB_Anagrafiche.IDAnagrafica = :ID").
    QString queryParte() const;

    QTabWidget* SSTab1;
    // Header.
    QLineEdit *Text5, *Text1, *Text2, *Text3, *Text4;
    // "Generale", "Sede legale".
    QLineEdit *Text6, *Text7, *Text10, *Text11, *Text8, *Text9, *Text12, *Text13, *Text14, *Text15;
    QLineEdit *Text17, *Text16, *Text18, *Text20, *Text19, *Text21;
    QPushButton *Command1, *Command2;
    // Price list and payment terms ("Parametri"), fixed due day, end of validity.
    QLineEdit *Text23, *Text22, *Text26, *Text27, *Text28;
    QPushButton *Command3, *Command4;
    QCheckBox* Check3;
    // "Banche".
    BancheAnagrafica* banche;
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22;
    QStatusBar* ActiveBar23;

protected:
    // What sets one role's window apart (texts, tables, the other role).
    struct DatiRuolo {
        Anagrafiche::Ruolo ruolo;
        const char* nomeFinestra;     // "AnagraficaClienti"
        const char* caption;          // "Anagrafica Clienti"
        const char* etichettaNazione; // label of Text17
        const char* schedaParametri;  // second tab
        const char* tabellaBanche;
        bool bancaDefault; // the bank grid has the default-account column
        const char* titoloBanche;
        const char* contoNuovo;       // account proposed by "Nuovo"
        const char* tabellaDocumenti; // documents that keep the party from being deleted
        const char* intestazioneElimina;
        const char* testoElimina;
        int tipoListino; // 1 sales, 2 purchase price lists
        const char* finestraScadenzario;
        const char* tooltipScadenzario;
        Anagrafiche::Ruolo altroRuolo;
        const char* finestraAltroRuolo;
        const char* contoAltroRuolo;
        const char* strumentoAltroRuolo;
        const char* tooltipAltroRuolo;
        const char* domandaAltroRuolo;
        const char* giaPresenteAltroRuolo;
        const char* report;
        const char* titoloReport;
        const char* criterioReport;
        const char* ragioneSocialeMancante;
        const char* partitaIvaDuplicata;
        const char* codiceFiscaleDuplicato;
    };
    static const DatiRuolo& datiRuolo(Anagrafiche::Ruolo ruolo);
    const DatiRuolo& m_dati;

    // Fields of the derived window: loaded from the row, written into the party row (rs1) and
    // the role row (RS2), given their defaults by "Nuovo".
    virtual void caricaRuolo(const RecordsetPtr&) {}
    virtual void scriviRuolo(const RecordsetPtr&, const RecordsetPtr&) {}
    virtual void nuovoRuolo() {}
    // The detail grids, written and discarded with the record.
    virtual QList<RigheAnagrafica*> righe() const;

    // The reasons against the VAT number and tax code: another party in this role has them.
    QString motiviDuplicati() const;
    bool CheckBeforeDELETE() override;
    // The role goes with its rows, and the party unless it holds another role.
    void eliminaRecord() override;

    void ActiveBar21_ToolClick(Strumento* Tool) override;
    void Modifica() override;
    void strumentiDopoSalvataggio() override;
    void scartaModificheRighe() override;
    void statoIniziale() override;
    // A party that lost this window's role is, for it, deleted.
    QString condizioneRecord() const override { return Anagrafiche::condizioneRuolo(m_dati.ruolo); }
    bool eventFilter(QObject* o, QEvent* e) override;

    // Controls as the party windows build them: an edit-mode box of at most massimo characters
    // (0: no limit); a code box filled only by its lookup; a locked description box; a "..."
    // lookup button; a code row.
    QLineEdit* casella(QWidget* padre, const char* nome, int massimo);
    QLineEdit* casellaCodice(QWidget* padre, const char* nome);
    QLineEdit* casellaDescrizione(QWidget* padre, const char* nome);
    QPushButton* pulsanteRicerca(QWidget* padre, const char* nome);
    static QLayout* rigaCodice(QLineEdit* codice, QPushButton* pulsante, QLineEdit* descrizione);
    // A code box whose description box follows it: descrizione holds the "Descrizione" read by
    // sql (binding the code as :c). A failed read is shown by the window's trap, or with
    // inAvviso by the plain trap in the standard message box.
    void collegaDescrizione(QLineEdit* codice, QLineEdit* descrizione, const QString& sql,
                            bool inAvviso = false);
    // A box that Backspace empties as a whole (and azione runs after).
    void svuotaConBackspace(QLineEdit* casella, std::function<void()> azione = {});
    // Opens the lookup window on a box.
    void ricerca(const QString& sql, const QString& colonne, const QString& caption, QLineEdit* destinazione,
                 const QString& colonna, const QVariantMap& parametri = {});

    // Texts of the boxes written as they stand, by column.
    QList<std::pair<QLineEdit*, QString>> m_campiParte;
    QList<std::pair<QLineEdit*, QString>> m_campiRuolo;
    QVBoxLayout* layoutParametri; // the second tab, where the derived window adds its frames
    QFormLayout* moduloParametri;

private:
    void costruisci();
    void Scadenzario();
    void InserisciAltroRuolo();
    void Stampa();
    void Text28_Change();
    bool recordPresente() const;

    QHash<QLineEdit*, std::function<void()>> m_backspace;
};
