#pragma once

#include <QAction>
#include <QMap>
#include <QString>
#include <QToolBar>

class QMenu;

// One tool of an ActiveBar: an action with the identifier the windows address it by and the
// name the click handlers dispatch on.
class Strumento : public QAction {
    Q_OBJECT

public:
    Strumento(int id, const QString& nome, QObject* parent = nullptr);

    int ID() const { return m_id; }
    QString Name() const { return objectName(); }
    QString Caption() const { return text(); }
    void setCaption(const QString& c) { setText(c); }
    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString& t) { setToolTip(t); }
    bool Enabled() const { return isEnabled(); }
    bool Visible() const { return isVisible(); }

    // The tool's pop-up menu (created on first use): tools added under this tool go in it.
    QMenu* menuStrumento();

private:
    int m_id;
    QMenu* m_menu = nullptr;
};

// The toolbar of the windows. Tools are addressed by identifier (Tools(i)); every click of a
// tool, on the band or in a tool's menu, comes out as ToolClick with the tool, and handlers
// dispatch on its name. A grid cell of the window being edited, and the box being typed into,
// are ended first (as a click elsewhere ends them), so the tool acts on the value typed in the
// same click; a value the grid or the box refuses (it tells why) stops the click there. A tool
// that abandons the edit ("Annulla", UscitaCasella::segnaAbbandono) reads neither: it acts at
// once, under UscitaCasella::Abbandono, and once it has left the edit (the tool is then off)
// what the cell or the box still held of it is dropped.
class ActiveBar : public QToolBar {
    Q_OBJECT

public:
    explicit ActiveBar(QWidget* parent = nullptr);

    // The tool with this identifier; throws ErroreApplicazione when there is none.
    Strumento& Tools(int id) const;
    bool esiste(int id) const { return m_strumenti.contains(id); }
    QList<int> identificativi() const { return m_strumenti.keys(); }

    // Whether each tool is enabled and visible, by identifier: taken before an operation and put
    // back with ripristina when the operation must leave the toolbar as it was.
    struct StatoStrumento {
        bool abilitato;
        bool visibile;
        bool operator==(const StatoStrumento&) const = default;
    };
    using Stato = QMap<int, StatoStrumento>;
    Stato stato() const;
    void ripristina(const Stato& s);

    // Creates a tool and puts it at the end of the band (or of the menu of `menu`).
    Strumento* aggiungiStrumento(int id, const QString& nome, const QString& caption, const QString& tooltip,
                                 Strumento* menu = nullptr);
    // Creates a tool that is addressable but not on the band (until mostraSullaBarra).
    Strumento* creaStrumento(int id, const QString& nome, const QString& caption, const QString& tooltip);
    void mostraSullaBarra(int id);

    // The record tools 0 to 8 of every record window ("Nuovo" ... "Successivo") in the band's
    // usual order with separators, "Annulla" (4) marked as abandoning the edit; sullaBarraStampa
    // = false keeps "Stampa" off the band (it still exists). Window-specific tools follow from
    // identifier 9.
    void aggiungiStrumentiRecord(bool sullaBarraStampa = true);

signals:
    void ToolClick(Strumento* Tool);

private:
    // Ends every cell edit in progress in the window, and the typing in its focused box; false
    // when a typed value was refused.
    bool chiudiModifiche();
    // Runs a tool that abandons the edit, as the class comment says.
    void abbandonaModifiche(Strumento* s);

    QMap<int, Strumento*> m_strumenti;
};
