#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QTableView>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class ElencoPaginato;
class QMenu;
class QTimer;
class Recordset;

// The grid of the windows, on QTableView. Row 0 is the heading row: TextMatrix(0, c) is the
// heading of column c and data rows start at 1, as the windows count them. It shows either its
// own cells (unbound) or a source it is bound to: a Recordset (rows editable, changes pending in
// the recordset) or an ElencoPaginato (a read-only list read a page at a time).
//
// Cell texts: TextMatrix gives a cell's value as text (dates dd/mm/yyyy, numbers with the
// decimal comma, NULL as ""); a column's format and combo list change only what is shown.
// Writing a text into a bound cell converts it to the column's type (Italian numbers, "€ " and
// "% " prefixes allowed, dates dd/mm/yyyy); a text that does not convert is refused with error
// 13 "Type mismatch". Writing from code raises no edit event.
//
// A value typed in a cell editor is checked when the editor closes (Enter, Tab, a click
// elsewhere, FinishEditing): ValidateEdit may refuse it (its handler tells why), and a text that
// is no number (or no whole number, or beyond NumeroMassimo) in a numeric column, or no existing
// date in a date column, is refused with one message "Valore non valido" titled with the
// window's caption. A refused value is dropped: the cell keeps what it held and stays current,
// with the focus on the grid. While the window's edit is being abandoned
// (UscitaCasella::Abbandono) the editor stays open when it loses the focus, and an edit ending
// then is dropped unread.
//
// A click always acts on the cell that was under the pointer: a click while a cell is being
// edited first ends the edit (its AfterEdit handlers run before the click moves the current
// cell), and columns never move under the pointer: a row whose cells an edit wrote widens the
// columns too narrow for it only once the row is left, and, when a click leaves it, once that
// click (or double click) is over.
//
// Events are signals named as the windows handle them; arguments passed by reference
// (Cancel, KeyCode, KeyAscii) may be changed by a handler connected directly.
class FlexGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(int Rows READ Rows WRITE setRows)
    Q_PROPERTY(int Cols READ Cols WRITE setCols)
    Q_PROPERTY(int Row READ Row WRITE setRow)
    Q_PROPERTY(int Col READ Col WRITE setCol)
    Q_PROPERTY(int Editable READ Editable WRITE setEditable)
    Q_PROPERTY(int SelectionMode READ SelectionMode WRITE setSelectionMode)
    Q_PROPERTY(uint BackColorAlternate READ BackColorAlternate WRITE setBackColorAlternate)
    Q_PROPERTY(int EditMaxLength READ EditMaxLength WRITE setEditMaxLength)

public:
    enum ModoModifica { flexEDNone = 0, flexEDKbd = 1, flexEDKbdMouse = 2 };
    enum ModoSelezione { flexSelectionFree = 0, flexSelectionByRow = 1 };
    // Cell alignments; 4 centres both ways (the headings).
    enum Allineamento {
        flexAlignLeftTop = 0,
        flexAlignLeftCenter = 1,
        flexAlignLeftBottom = 2,
        flexAlignCenterTop = 3,
        flexAlignCenterCenter = 4,
        flexAlignCenterBottom = 5,
        flexAlignRightTop = 6,
        flexAlignRightCenter = 7,
        flexAlignRightBottom = 8,
        flexAlignGeneral = 9
    };
    // Colour values as the windows give them (0x00BBGGRR, or 0x800000nn for a system colour).
    static constexpr uint ColoreSistemaEvidenziazione = 0x80000014u; // button highlight
    static constexpr uint ColoreVerde = 65280u;

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Binding. Binding (or unbinding) starts afresh: keys, headings, formats, lists, hidden
    // columns and cell attributes are cleared; the current cell is the first data cell.
    void associa(std::shared_ptr<Recordset> rs);
    void associa(std::shared_ptr<ElencoPaginato> elenco);
    void scollega();
    // The bound recordset is about to read its rows again in place: the grid's columns and first
    // cell start again as after a new binding, without binding the source afresh.
    void primaDiRileggere();
    // The bound recordset has read its rows again in place (Recordset::rileggi): cell formats
    // dropped, every column shown, the current cell on the first row, as after a reset.
    void dopoRilettura();
    Recordset* recordset() const { return m_rs; }
    ElencoPaginato* elenco() const { return m_elenco; }
    // How the grid shows its rows: the columns (keys, headings, formats, lists, hidden, widths), the
    // cells' colours, pictures, alignment and bold, the current cell, whether it is editable and its
    // selection mode, taken to be put back by ripristinaAspetto over the same rows (once its source
    // has put them back).
    struct Aspetto;
    std::shared_ptr<const Aspetto> aspetto() const;
    void ripristinaAspetto(const Aspetto& aspetto);

    int Rows() const;
    void setRows(int righe);
    int Cols() const;
    void setCols(int colonne);
    // Current cell. Row is 0 while the heading cell is current, -1 when there is no current row.
    int Row() const;
    void setRow(int riga);
    int Col() const;
    void setCol(int colonna);
    int Editable() const { return m_editable; }
    void setEditable(int modo);
    int SelectionMode() const { return m_modoSelezione; }
    void setSelectionMode(int modo);
    uint BackColorAlternate() const { return m_coloreAlternato; }
    void setBackColorAlternate(uint colore);
    // Longest text the next cell editor accepts (0: no limit); cleared before every BeforeEdit.
    int EditMaxLength() const { return m_lunghezzaMassima; }
    void setEditMaxLength(int n) { m_lunghezzaMassima = n; }

    Q_INVOKABLE QString TextMatrix(int row, int col) const;
    Q_INVOKABLE void setTextMatrix(int row, int col, const QString& testo);
    // The numeric value of a cell: 0 when it is empty or not a number.
    double ValueMatrix(int row, int col) const;
    // Writes a typed value (a number, a date) into a cell, without going through its text.
    void setValueMatrix(int row, int col, const QVariant& valore);
    // The current cell's text.
    QString Text() const;
    void setText(const QString& testo);

    // Column keys are found without regard to case; -1 when no column has the key.
    Q_INVOKABLE int ColIndex(const QString& key) const;
    QString ColKey(int col) const;
    void setColKey(int col, const QString& key);
    bool ColHidden(int col) const;
    void setColHidden(int col, bool nascosta);
    // Display format of numbers, e.g. "#,###.####", "€ 0#.00", "% 0#.00".
    QString ColFormat(int col) const;
    void setColFormat(int col, const QString& formato);
    // "#1;Contanti|#2;Bonifico|": the cell stores the first value and shows the second;
    // "A|B": a plain list; "...": a button in the cell (CellButtonClick), the cell stays typeable.
    QString ColComboList(int col) const;
    void setColComboList(int col, const QString& lista);

    // Cell attributes; row 0 addresses the heading. The range forms paint rows r1..r2, columns c1..c2.
    QColor CellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& colore);
    void setCellBackColor(int r1, int c1, int r2, int c2, const QColor& colore);
    QColor CellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor& colore);
    QPixmap CellPicture(int row, int col) const;
    void setCellPicture(int row, int col, const QPixmap& immagine);
    int CellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, int allineamento);
    bool CellFontBold(int row, int col) const;
    void setCellFontBold(int row, int col, bool grassetto);

    // Adds a row (tab-separated cell texts) at grid row `row`, at the end when -1. On a bound
    // recordset the row is a pending new record.
    void AddItem(const QString& item = {}, int row = -1);
    // Appends rows at the end in one step, each given as its cell values by column (an invalid
    // or null value, or a column past the grid, leaves the cell empty); the last one becomes
    // the current row. The rows AddItem, Row and ValueMatrix would give one by one, inserted
    // at once: the view lays out once, not once per row. On a bound recordset they are pending
    // new records.
    void aggiungiRighe(const QList<QVector<QVariant>>& righe);
    // Removes a data row; on a bound recordset its record is deleted (at the next batch update).
    void RemoveItem(int row);
    // Sizes columns col1..col2 to their heading and the rows shown, a column of names to its
    // widest name.
    void AutoSize(int col1, int col2 = -1);
    // Orders the rows by a column: a paged list asks its database again.
    void Sort(int col, bool crescente = true);
    // Widens the columns too narrow for a data row's cells (row 0-based among the data rows), at
    // once; a window calls it when it fills a row by code at a moment no click is under way
    // (after a look-up). The rows edited in the grid widen by themselves once they are left.
    void allargaPerRiga(int riga);
    // Ends the edit in progress: its value is written (AfterEdit follows), or dropped. False
    // when the value typed was refused (told to the user; the cell keeps its value).
    bool FinishEditing(bool annulla = false);
    // Opens the editor on the current cell (BeforeEdit may refuse it).
    void EditCell();
    bool inModifica() const { return state() == EditingState; }
    // Whether Enter ending an edit (or a choice in a list cell), or pressed on a cell not being
    // edited of an editable grid, moves the cursor on to the next visible cell of the row (false:
    // it stays on the cell).
    bool InvioAvanti() const { return m_invioAvanti; }
    void setInvioAvanti(bool avanti) { m_invioAvanti = avanti; }
    // The text in the cell editor while a cell is being edited ("" otherwise).
    QString EditText() const;

    // While one lives, changes of the heading row reach the view once, when it goes, instead of one
    // by one (a grid's columns named, aligned and made bold in a loop).
    class RinvioIntestazioni {
    public:
        explicit RinvioIntestazioni(FlexGrid* g);
        ~RinvioIntestazioni();
        RinvioIntestazioni(const RinvioIntestazioni&) = delete;
        RinvioIntestazioni& operator=(const RinvioIntestazioni&) = delete;

    private:
        QPointer<FlexGrid> m_g;
    };

    // Pop-up menu shown by a right click while the grid is editable.
    void setMenuRapido(QMenu* menu) { m_menu = menu; }
    // Where the button of a "..." cell is drawn (viewport coordinates); empty when it is not shown.
    QRect rettangoloPulsante(int row, int col) const;
    // Whether the current "..." cell shows its button (true: shown), as the window's edit rules
    // decide; asked again once the current cell, the mode or any cell changed. Without it every
    // "..." cell shows its button while the grid is editable.
    using FiltroPulsante = std::function<bool(int row, int col)>;
    void setFiltroPulsante(FiltroPulsante filtro);

    static QColor coloreVB(uint valore);
    // A value as TextMatrix gives it.
    static QString testoValore(const QVariant& valore);
    // A number with a display format.
    static QString formattaNumero(double numero, const QString& formato);
    // A number typed or written by the windows: Italian form first ("1.234,5"), then a point
    // as decimal separator; "€", "%" and blanks are ignored. Only digits, sign and separators
    // count: "inf", "nan" and exponents are no number, nor is anything beyond NumeroMassimo
    // either way (the widest value a NUMERIC(19,4) column holds with all its digits on both
    // engines). A negative zero reads as 0.
    static std::optional<double> numero(const QString& testo);
    static constexpr double NumeroMassimo = 99999999999.9999;
    // Whether numero() refuses the text only for its size: digits, sign and separators beyond
    // NumeroMassimo either way (also too many digits to be read at all).
    static bool numeroFuoriMisura(const QString& testo);
    // The range of the numbers taken, as a message names it ("-99.999.999.999,9999 e ...").
    static QString testoLimiteNumeri();

signals:
    void BeforeEdit(int Row, int Col, bool& Cancel);
    void ValidateEdit(int Row, int Col, bool& Cancel);
    void AfterEdit(int Row, int Col);
    // Keys on the grid while no cell is being edited; KeyCode is the key's code (13 Enter,
    // 40 Down, 45 Insert, 112..123 F1..F12, ...); Shift: 1 Shift, 2 Ctrl, 4 Alt. A handler that
    // sets KeyCode (or KeyAscii) to 0 takes the key away from the grid.
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    // A character typed in a cell editor; a handler may replace it (or drop it with 0). A "."
    // typed in a numeric column arrives already turned into ",".
    void KeyPressEdit(int Row, int Col, int& KeyAscii);
    void CellButtonClick(int Row, int Col);
    void AfterRowColChange(int OldRow, int OldCol, int NewRow, int NewCol);
    void DblClick();
    // Button: 1 left, 2 right, 4 middle; position in the grid's viewport.
    void MouseDown(int Button, int Shift, int X, int Y);

protected:
    void changeEvent(QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Modello;
    class Libero;
    class Delegato;
    class Intestazione;

    struct Colonna {
        QString chiave;
        std::optional<QString> intestazione;
        QString formato;
        QString lista;
        QVector<QPair<QString, QString>> voci; // stored value, shown text
        bool pulsante = false;
        bool nascosta = false;
    };
    struct Cella {
        QColor sfondo, testo;
        QPixmap immagine;
        int allineamento = -1;
        bool grassetto = false;
    };

public:
    struct Aspetto {
        QVector<Colonna> colonne;
        QMap<int, QHash<int, Cella>> celle;
        QHash<int, Cella> celleIntestazione;
        QVector<int> larghezze;
        int riga = -1, col = 0;
        int editable = flexEDNone, selezione = flexSelectionFree;
    };

private:
    void collega(std::shared_ptr<QAbstractItemModel> sorgente);
    void azzera();
    QModelIndex indice(int row, int col) const; // checks and maps a data cell
    void controllaColonna(int col) const;
    const Colonna* colonna(int col) const;
    Colonna& colonnaScrivibile(int col);
    const Cella* cella(int row, int col) const;
    Cella& cellaScrivibile(int row, int col);
    QVariant valoreSorgente(int riga, int col) const;
    QMetaType tipoColonna(int col) const;
    bool colonnaNumerica(int col) const;
    QString intestazione(int col) const;
    QString testoVisualizzato(int riga, int col) const;
    void scriviValore(int riga, int col, const QVariant& valore);
    void scriviTesto(int riga, int col, const QString& testo);
    void scriviDaEditor(const QModelIndex& index, const QString& testo);
    // The code of a list column's entry named by a typed text (its name or its code).
    std::optional<QString> voceLista(int col, const QString& testo) const;
    // Why a typed text does not fit a bound column (empty: it fits).
    QString motivoRifiuto(int col, const QString& testo) const;
    // Enter goes on from the cell to the next shown cell of its row; the last one keeps it.
    void cellaSeguente(const QModelIndex& cella);
    bool pulsanteVisibile(const QModelIndex& index) const;
    QRect rettangoloPulsanteIn(const QRect& cella) const;
    void righeInserite(int prima, int ultima);
    void righeRimosse(int prima, int ultima);
    void segnalaSpostamento();
    void primaCellaCorrente();
    void intestazioneCambiata(int col);
    // Width of a text in one of the fonts AutoSize measures with, kept per font: a grid read
    // again measures the same headings and codes.
    int larghezzaTesto(int font, const QFontMetricsF& metrica, const QFont& f, const QString& testo) const;
    // The fonts AutoSize measures with (cell, bold cell, heading, bold heading) and the margins.
    struct Misura {
        QFont fonti[4];
        std::optional<QFontMetricsF> metriche[4];
        int margine = 0;
        int margineTestata = 0;
    };
    Misura misura() const;
    // Width a data row's cell needs, its picture included (the widest picture goes to `immagine`).
    int larghezzaCella(const Misura& m, int riga, int col, int& immagine) const;
    // Widens the columns for the rows edited and left, unless a click is under way: then once
    // it, and the double click it may start, are over.
    void allargaRigheLasciate();

    std::shared_ptr<QAbstractItemModel> m_sorgente;
    Recordset* m_rs = nullptr;
    ElencoPaginato* m_elenco = nullptr;
    Libero* m_libero = nullptr;
    Modello* m_modello = nullptr;
    Delegato* m_delegato = nullptr;

    QVector<Colonna> m_colonne;
    QMap<int, QHash<int, Cella>> m_celle; // by data row (0-based), then column
    QHash<int, Cella> m_celleIntestazione;

    int m_editable = flexEDNone;
    int m_modoSelezione = flexSelectionFree;
    uint m_coloreAlternato = ColoreSistemaEvidenziazione;
    int m_lunghezzaMassima = 0;
    bool m_suIntestazione = false;
    // Between primaDiRileggere and dopoRilettura: rows come and go without moving the current cell.
    bool m_rilettura = false;
    int m_col = 0;
    int m_rigaSegnalata = -1, m_colSegnalata = -1;
    QMenu* m_menu = nullptr;
    FiltroPulsante m_filtroPulsante;
    // The filter's answer for the current cell, until something changes.
    mutable std::optional<bool> m_pulsanteConsentito;

    int m_rinvioIntestazioni = 0;
    int m_intestazionePrima = -1, m_intestazioneUltima = -1;
    struct Larghezze {
        QFont font;
        QHash<QString, int> testi;
    };
    mutable Larghezze m_larghezze[4];

    // Rows an edit wrote, to widen the columns for once they are left.
    QList<QPersistentModelIndex> m_righeDaAllargare;
    QTimer* m_attesaClic = nullptr;

    QPersistentModelIndex m_inModifica;
    QPointer<QWidget> m_editor;
    bool m_modificaRifiutata = false;
    bool m_modificaScritta = false;
    bool m_convalida = false; // a typed value is being checked and written
    QString m_motivoRifiuto;  // the grid's own reason for the value refused, told at closing
    bool m_invioAvanti = false;
};
