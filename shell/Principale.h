#pragma once

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class ActiveBar;
class DatiGriglia;
class FinestraRecord;
class FlexGrid;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QN7Form;
class Strumento;

// The caption of the accompanying invoices, read afresh from the company parameter: "Ricevute
// fiscali" when TAB_ParametriAzienda.VisualizzaDispComplMenu is set, "Fatture accompagnatorie"
// otherwise. It labels the main window's node and captions the accompanying invoice window.
QString CaptionFatAcc(QN7Form& form);

// The main window "principale": the navigation tree, the list of the chosen node in Fg1, the
// way into the record windows (open, new, delete), the closing of fulfilled documents, the side
// band and the end of the program.
//
// Record and report windows are reached by window name through RegistroFinestre: a window that
// nobody registered is simply not opened. A window opened from a list row is a FinestraRecord;
// a document window whose "Nuovo" takes the duplicate switch declares
// `Q_INVOKABLE void NUOVO(bool DuplicaDoc)`, and the main window calls it with the switch of
// its node. Report windows that work for two sides read their public text "Tipo" (a property)
// when they are shown.
class Principale : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(QString TABSQL MEMBER TABSQL)
    Q_PROPERTY(QString TABColsName MEMBER TABColsName)
    Q_PROPERTY(QVariantMap TABParametri MEMBER TABParametri)

public:
    explicit Principale(QWidget* parent = nullptr);
    ~Principale() override;

    // The open main window, if any (the windows that number documents call InsNumerazioneAnno).
    static Principale* istanza();

    // Caption of the node chosen last, and the query, column keys and bound values of its list.
    QString OpzioneAttiva;
    QString TABSQL;
    QString TABColsName;
    QVariantMap TABParametri;

    // Controls.
    QTreeWidget* TreeView1;
    FlexGrid* Fg1;
    DatiGriglia* adodc1;
    QLineEdit* Text1;       // caption box
    ActiveBar* ActiveBar21; // side band "Menù"
    ActiveBar* ActiveBar22; // list toolbar (its tools act on Fg1)
    QLineEdit* Filtra;      // the quick-filter box of the list toolbar
    ActiveBar* ActiveBar23; // status band
    ActiveBar* ActiveBar24; // tools menu
    QWidget* Picture1;
    QLabel* Image1;

    // Re-runs the list of the current node, or opens its window. Every record window calls it
    // after a save or delete.
    void EVENTITreeView();
    // Creates the numbering row of a year (its digits) when it is missing, every counter 0.
    void InsNumerazioneAnno(const QString& Anno);
    void InsNumerazioneAnno(int anno);

    // Recomputes the closed flag of the document family of the current node.
    void ChiudiDocumenti();
    // Paints the closed rows of the list light green and, with InEvidenza, the highlighted
    // rows light yellow; rows the list reads later are painted as they arrive.
    void ColoraChiusi(bool InEvidenza);

    // The list row's record: open it, start a new one in its window, delete it.
    void Fg1_DblClick();
    void RichiamaNUOVO();
    void EliminaRECORD();

    void TreeView1_DblClick();
    void ActiveBar21_ToolClick(Strumento* Tool);
    void ActiveBar22_ToolClick(Strumento* Tool);
    // The user changed the text of the quick filter "Filtra": the list is loaded once with the
    // rows whose field in the grid's current column begins with the text (contains it, for a
    // date field), ordered by that field; the node's query stays as it was. Failures are ignored.
    void ActiveBar22_TextChange();
    // The column filter of the window FiltroDati: the list is loaded once with the rows whose
    // field `campo` (a column of the list's tables, optionally "Tabella.Campo") begins with
    // `testo` (contains it, for a date field), ordered by that field, under the node's column
    // keys. Throws when the field is not one of the list's or the database refuses the query;
    // the node's query is put back in every case.
    void FiltraColonna(const QString& campo, const QString& testo);
    // Whether the column filter window serves the list of the current node.
    bool filtroDatiDisponibile() const;
    void ActiveBar24_ToolClick(Strumento* Tool);

    // A node of the tree by key; nullptr when it is not there.
    QTreeWidgetItem* Nodo(const QString& chiave) const;
    // Caption of the accompanying-invoice node ("Ricevute fiscali" or "Fatture accompagnatorie").
    QString captionFatAcc() const { return CaptionFatAcc; }
    // The document-date clause of the document lists and the date it binds (empty/invalid when
    // every year is listed).
    QString filtroAnni() const { return FiltroAnni; }
    QDate dataFiltroAnni() const { return m_dataFiltro; }

    // Replacement for tests: what opens a folder in the desktop's file manager.
    static void impostaApriCartella(std::function<void(const QString& cartella)> f);

    // Data role of the tree items holding the node key, and the one holding the image number
    // (1 open group, 2 group, 3 item, 4 root).
    static constexpr int RuoloChiave = Qt::UserRole;
    static constexpr int RuoloImmagine = Qt::UserRole + 1;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void costruisciControlli();
    void Form_Load();
    void costruisciAlbero();
    void Form_KeyDown(int KeyCode, int Shift);
    QTreeWidgetItem* aggiungiNodo(QTreeWidgetItem* padre, const QString& chiave, const QString& caption,
                                  int immagine);
    void impostaImmagine(QTreeWidgetItem* nodo, int immagine);
    bool parametroVero(const QString& campo);
    // EVENTITreeView's work, and what it left in the list area: the node's list (or window)
    // shown; the list shown before, untouched, after a failure; or no list after a failure that
    // changed it.
    enum class EsitoNodo { Caricato, Invariato, Tolto };
    EsitoNodo caricaNodo();
    void caricaLista(const QString& sql, const QString& colonne, const QVariantMap& parametri = {});
    void nascondiLista();
    void apriFinestraNodo(const QString& nome, bool chiudiPrima, const QString& tipo);
    void apriScadenzario(const QString& finestra, const QString& ruolo);
    void dipingiRighe(int prima, int ultima);
    void svuotaFiltro();
    void caricaFiltrata(const QString& sql, const QVariantMap& parametri);
    void esportaLista();
    FinestraRecord* finestraRecord(const QString& nome) const;

    QString FiltroAnni;
    QString CaptionFatAcc;
    QDate m_dataFiltro;
    // Colouring of the rows as the list reads them: the list painted, and whether highlighted
    // rows are painted too.
    QPointer<QObject> m_elencoColorato;
    bool m_coloraEvidenza = false;
};
