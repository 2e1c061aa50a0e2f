#pragma once

#include "DatiDocumento.h"
#include "FinestraRecord.h"
#include "ProfiloDocumento.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

class ActiveBar;
class CasellaData;
class CodeLookupField;
class DatiGriglia;
class FlexGrid;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;

// The document editor every sales document window is built on: the head with its look-ups,
// the tabs of totals, references, expenses, agent, transport and addresses, the rows grid Fg1
// (bound through Adodc1, its changes pending until "Salva"), the record toolbar and the life
// cycle of a document (new with a reserved key, edit, save, cancel, delete with its guards,
// navigation, print on a chosen layout, the party's instalments, help).
//
// What differs between kinds comes from the ProfiloDocumento the window is given: names and
// titles, numbering series, print layouts, import tools, postings and guards, and which control
// plays each role (CampoDocumento). A kind's window adds only its own behaviour through the
// virtual steps below.
//
// The window protocol that other windows and the libraries call by name: ID, TABFormSQL,
// TABColsFormName, IVABoleInc, dataDocXChange, LOADxLettura, SalvaDati, NUOVO(bool), ELIMINA,
// CheckCAMPI, Totali, FormatGRID, NumeraRighe, UpdateAgente.
class EditorDocumento : public FinestraRecord {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)
    Q_PROPERTY(double IVABoleInc MEMBER IVABoleInc)
    Q_PROPERTY(QString dataDocXChange MEMBER dataDocXChange)

public:
    EditorDocumento(QN7Form& form, ProfiloDocumento profilo, QWidget* parent = nullptr);

    // Rows grid query, column keys and bound key (QN7Tab reads them by name).
    QString TABFormSQL;
    QString TABColsFormName;
    QVariantMap TABFormParametri;
    // VAT on the collection and shipping costs, as the last run of the totals found it.
    double IVABoleInc = 0;
    // Year of the document date when its picker got the focus.
    QString dataDocXChange;

    const ProfiloDocumento& profilo() const { return m_profilo; }

    void LOADxLettura(RecordsetPtr RS) override;
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2 = {}) override;
    void NUOVO() override { NUOVO(false); }
    // Starts a new document; DuplicaDoc keeps what the head and footer show.
    Q_INVOKABLE virtual void NUOVO(bool DuplicaDoc);
    Q_INVOKABLE void ELIMINA() override;
    Q_INVOKABLE bool CheckCAMPI() override;
    Q_INVOKABLE void FormatGRID() override;
    Q_INVOKABLE virtual void NumeraRighe();
    Q_INVOKABLE virtual void Totali();
    Q_INVOKABLE void UpdateAgente();

    // The control of a role (nullptr when the kind has none), and its text.
    QWidget* campo(CampoDocumento c) const { return m_campi.value(c); }
    QLineEdit* casella(CampoDocumento c) const;
    QString testo(CampoDocumento c) const;
    void impostaTesto(CampoDocumento c, const QString& t);
    // The look-up whose code box plays the role.
    CodeLookupField* ricerca(CampoDocumento codice) const { return m_ricerche.value(codice); }

    ActiveBar* ActiveBar22; // rows toolbar
    QStatusBar* ActiveBar23;
    QTabWidget* SSTab1;
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    QComboBox* fincati; // the print layouts (tool 30)

    // Amount and percentage formats of the boxes.
    static QString formatoImporto(double v);
    static QString formatoPercentuale(double v);

protected:
    // ---- steps a kind may replace ----
    // The values of the head and footer as typed, for the save.
    virtual DocumentoDaSalvare documentoDaSalvare() const;
    // Writes head and footer (number taken first when the document has none) inside the save's
    // transaction, after the rows; returns the number stored.
    virtual QString registraDocumento(const DocumentoDaSalvare& doc);
    // Deletes the document with everything that hangs on it, in one transaction.
    virtual void eliminaDocumento();
    // The reasons against saving (each followed by a line break).
    virtual QString motiviCheckCAMPI() const;
    // "Duplica": a kind that duplicates replaces this.
    virtual void DuplicaDocumento() {}
    // An import tool with the party chosen: opens the import window on this document.
    virtual void importa(const FonteImportazione& fonte);
    // Defaults a chosen party brings (payment terms, price list, agent).
    virtual void predefinitiParte(const QString& chiaveParte);

    void ActiveBar21_ToolClick(Strumento* Tool) override;
    void Modifica() override;
    void Salva() override;
    void Annulla() override;
    void Naviga(const QString& direzione) override;
    void scartaModificheRighe() override;
    void statoIniziale() override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // Adds an item row at the end of the grid (number, key, kind, account).
    void aggiungiRiga();
    void caricaRighe();
    void ricaricaDocumento(const QString& direzione = QStringLiteral("reload"));
    // Import tools that follow edit mode.
    void strumentiDopoModifica(bool modifica);

private:
    void costruisci();
    void costruisciBarra();
    void collega();
    void caricaElencoLayout();

    // Control factories: a control is built only when the profile names its role.
    QLineEdit* nuovaCasella(QFormLayout* modulo, CampoDocumento c, bool input = true, int massimo = 0);
    CodeLookupField* nuovaRicerca(QFormLayout* modulo, CampoDocumento codice, CampoDocumento pulsante,
                                  CampoDocumento descrizione);
    QComboBox* nuovaCombo(QFormLayout* modulo, CampoDocumento c, CampoDocumento descrizione,
                          const QStringList& voci);
    CasellaData* nuovaData(QFormLayout* modulo, CampoDocumento c);
    QCheckBox* nuovaSpunta(QFormLayout* modulo, CampoDocumento c);
    QFormLayout* nuovoGruppo(QFormLayout* modulo, CampoDocumento c);
    void registraCampo(CampoDocumento c, QWidget* w);

    // Head handlers.
    void cambioParte(const QString& chiave);
    void cambioData();
    void cambioIndirizzoMerce(const QString& chiave);
    void descrizioneCombo(CampoDocumento combo, CampoDocumento descrizione, const QStringList& significati);
    void validaImporto(CampoDocumento c, bool percentuale);
    void validaProvvigione(CampoDocumento c);
    void soloNumero(CampoDocumento c);
    void ricercaParte();
    void ricercaPagamento();
    void ricercaIndirizzo();
    void ricercaAgente();
    void apriScheda();
    void apriBancheDitta();
    void stampa();
    void scadenzario();

    double numeroDi(CampoDocumento c) const;
    bool rateIncassate() const;
    QDate dataDocumento() const;

    ProfiloDocumento m_profilo;
    QHash<CampoDocumento, QWidget*> m_campi;
    QHash<CampoDocumento, CodeLookupField*> m_ricerche;
    bool m_caricamento = false;
};
