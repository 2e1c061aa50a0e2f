#pragma once

#include "CasellaCodici.h"
#include "DatiDocumento.h"
#include "DocumentiVendita.h"
#include "ErroreTrappola.h"
#include "FinestraRecord.h"
#include "ImportazioneRighe.h"
#include "NoteRighe.h"
#include "OspiteRighe.h"
#include "ProfiloDocumento.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <optional>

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
class RigheDocumento;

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
// The rows grid's behaviour (layout, keys, cell buttons, edits, row numbers, the rows toolbar and
// its right-click menu) is the RigheDocumento controller's; the editor is its host (OspiteRighe).
//
// The window protocol that other windows and the libraries call by name: ID, TABFormSQL,
// TABColsFormName, IVABoleInc, dataDocXChange, LOADxLettura, SalvaDati, NUOVO(bool), ELIMINA,
// CheckCAMPI, Totali, FormatGRID, NumeraRighe, UpdateAgente.
class EditorDocumento : public FinestraRecord, public OspiteRighe, public DestinazioneImportazione {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)
    Q_PROPERTY(double IVABoleInc MEMBER IVABoleInc)
    Q_PROPERTY(QString dataDocXChange MEMBER dataDocXChange)

public:
    EditorDocumento(QN7Form& form, ProfiloDocumento profilo, QWidget* parent = nullptr);
    ~EditorDocumento() override;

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
    Q_INVOKABLE void Totali() override;
    // What follows an edit of a row cell (amounts, checks, totals).
    Q_INVOKABLE void Fg1_AfterEdit(int Row, int Col);
    Q_INVOKABLE void UpdateAgente();

    // The control of a role (nullptr when the kind has none), and its text.
    QWidget* campo(CampoDocumento c) const { return m_campi.value(c); }
    QLineEdit* casella(CampoDocumento c) const;
    QString testo(CampoDocumento c) const;
    void impostaTesto(CampoDocumento c, const QString& t);
    // The look-up whose code box plays the role.
    CodeLookupField* ricerca(CampoDocumento codice) const { return m_ricerche.value(codice); }

    ActiveBar* ActiveBar22; // rows toolbar, shown as the grid's right-click menu
    QStatusBar* ActiveBar23;
    QTabWidget* SSTab1;
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    QComboBox* fincati = nullptr; // the print layouts (the profile's layout tool)

    // The rows grid controller.
    RigheDocumento* righe() const { return m_righe; }

    // ---- OspiteRighe ----
    QVariant chiaveDocumento() const override { return ID; }
    QString chiaveCliente() const override;
    QString codiceListino() const override;
    QString codiceDeposito() const override;
    std::optional<QString> contoTipoRiga(int tipoRiga) const override;
    bool inModifica() const override { return FinestraRecord::inModifica(); }
    QString nomeFinestra() const override { return trappola().finestra; }
    QString titoloMessaggi() const override { return m_profilo.titoloMessaggi; }
    QString finestraScheda(int tipoRiga) const override;
    bool pesoDaParametri() const override { return m_profilo.pesoEColliDaParametri; }
    bool righeConPeso() const override { return m_profilo.righeConPeso; }
    // Only sales rows have long texts: a purchase key names another document's notes.
    bool noteRighe() const override { return m_profilo.noteRighe && tabelle().note; }
    FamigliaDocumento famiglia() const override { return m_profilo.regole.famiglia; }
    TabelleDocumento tabelle() const { return ::tabelle(famiglia()); }
    RegoleRighe regoleRighe() const override { return m_profilo.righe; }
    QStringList causaliMagazzino() const override;
    NoteRighe* noteInModifica() override { return m_note.attive() && inModifica() ? &m_note : nullptr; }
    std::optional<qlonglong> versioneMostrata() const override { return FinestraRecord::versioneMostrata(); }
    void versioneScritta(qlonglong versione) override { mostraVersione(versione); }
    std::optional<QString> descrizioneRiga(const QString& testo) override;

    // Amount and percentage formats of the boxes.
    static QString formatoImporto(double v);
    static QString formatoPercentuale(double v);

    // ---- DestinazioneImportazione: what the import window writes into ----
    QString nomeDestinazione() const override { return nome(); }
    qlonglong chiaveDestinazione() const override;
    QString chiaveParteDestinazione() const override { return testo(CampoDocumento::CodiceCliente); }
    FlexGrid* righeDestinazione() const override { return Fg1; }
    void bloccaParte() override;
    void scriviTesta(CampoDocumento ruolo, const QVariant& valore) override;
    void applicaColonneRighe() override;
    void ricalcolaImportiRighe() override;
    QString& giaImportati() override { return m_giaImportati; }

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
    // "Duplica": the document on screen becomes a new, unsaved document with the same head and
    // the stored rows (their links to earlier documents cut); nothing is stored until "Salva".
    virtual void DuplicaDocumento();
    // An import tool with the party chosen: opens the import window on this document.
    virtual void importa(const FonteImportazione& fonte);
    // Defaults a chosen party brings (payment terms, price list, agent).
    virtual void predefinitiParte(const QString& chiaveParte);

    void ActiveBar21_ToolClick(Strumento* Tool) override;
    void Modifica() override;
    // The row notes of the edit.
    void leggiPerModifica() override;
    void ricarica() override { ricaricaDocumento(); }
    void Salva() override;
    void strumentiDopoSalvataggio() override;
    void Annulla() override;
    void Naviga(const QString& direzione) override;
    void scartaModificheRighe() override;
    std::function<void()> fotografiaPropria() override;
    // A new document abandoned: its reserved head, never saved, goes.
    void eliminaRigaRiservata() override;
    Istruzione istruzioneRigaRiservata() const override;
    void statoIniziale() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // Titles that follow the caption (profile) change with it.
    void changeEvent(QEvent* e) override;
    QString titoloDomande() const override;
    QString titoloChiusura() const override;
    QString tabellaRecord(QString* colonnaChiave) const override;
    QVariant chiaveRecord() const override;
    QString soggettoRecord() const override { return QStringLiteral("Il documento"); }
    // Title and window name of the error reports.
    ErroreTrappola::Mittente trappola() const override;

    // Adds an item row at the end of the grid (number, key, kind, account).
    void aggiungiRiga();
    // Binds the grid to the document's rows (ID) and lays it out.
    void caricaRighe();
    void ricaricaDocumento(const QString& direzione = QStringLiteral("reload"));
    // Import tools that follow edit mode.
    void strumentiDopoModifica(bool modifica);
    // Enables the profile's "Duplica" tool, when it has one.
    void abilitaDuplica(bool abilita);

private:
    void costruisci();
    void costruisciBarra();
    void collega();
    void caricaElencoLayout();
    void caricaFincati();

    // Control factories: a control is built only when the profile names its role.
    QLineEdit* nuovaCasella(QFormLayout* modulo, CampoDocumento c, bool input = true, int massimo = 0);
    CodeLookupField* nuovaRicerca(QFormLayout* modulo, CampoDocumento codice, CampoDocumento pulsante,
                                  CampoDocumento descrizione);
    CasellaCodici* nuovaCombo(QFormLayout* modulo, CampoDocumento c, CampoDocumento descrizione,
                              const QList<CasellaCodici::Codice>& codici);
    CasellaData* nuovaData(QFormLayout* modulo, CampoDocumento c);
    QCheckBox* nuovaSpunta(QFormLayout* modulo, CampoDocumento c);
    QFormLayout* nuovoGruppo(QFormLayout* modulo, CampoDocumento c);
    // The caption of a control (nullptr when it has none), one more item of the label array.
    QLabel* nuovaEtichetta(const QString& testo);
    QLabel* nuovaEtichetta(CampoDocumento c);
    void registraCampo(CampoDocumento c, QWidget* w);

    // Head handlers.
    void cambioParte(const QString& chiave);
    void cambioData();
    void cambioIndirizzoMerce(const QString& chiave);
    // The click of the carriage (Porto) or transport (Trasporto) combo, run by a choice from its
    // list, by a typed code taken when the box is left and by the load: the code in the box
    // shows its meaning beside it; any other text empties both.
    void sceltaCombo(CampoDocumento combo);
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
    // Prints the document shown on a layout, as the profile passes documents to the reports.
    void stampaReport(const QString& percorso, const QString& caption);
    void etichette();
    void scadenzario();

    double numeroDi(CampoDocumento c) const;
    // The instalment side the paid-instalments guards read.
    int latoRate() const;
    bool rateIncassate() const;
    // The kind numbers its documents from a counter series (otherwise the number is typed).
    bool numerazione() const;
    QDate dataDocumento() const;

    ProfiloDocumento m_profilo;
    QHash<CampoDocumento, QWidget*> m_campi;
    QHash<CampoDocumento, CodeLookupField*> m_ricerche;
    RigheDocumento* m_righe = nullptr;
    bool m_caricamento = false;
    QString m_giaImportati; // sources imported in this edit ("-12-40")
    // The row notes of the edit under way, written by its save (none outside an edit, and in
    // kinds without notes).
    NoteRighe m_note;
    // The number the last date change proposed (empty: none); the save takes the year's own
    // number in its place.
    QString m_numeroProposto;
    int m_etichette = 0; // labels of the Label1 array built so far
    // The columns of the last record loaded, and the index of each column the loader has read
    // from them (by the loader's own column name).
    QStringList m_colonneLette;
    QHash<const char*, int> m_indiciColonne;
};
