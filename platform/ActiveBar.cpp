#include "ActiveBar.h"

#include "Caselle.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "UscitaCasella.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <QMenu>
#include <QToolButton>

Strumento::Strumento(int id, const QString& nome, QObject* parent) : QAction(parent), m_id(id) {
    setObjectName(nome);
}

QMenu* Strumento::menuStrumento() {
    if (!m_menu) {
        m_menu = new QMenu(qobject_cast<QWidget*>(parent()));
        setMenu(m_menu);
    }
    return m_menu;
}

ActiveBar::ActiveBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("ActiveBar21"));
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

Strumento& ActiveBar::Tools(int id) const {
    Strumento* s = m_strumenti.value(id, nullptr);
    if (!s)
        throw ErroreApplicazione(35601, QStringLiteral("Element not found"));
    return *s;
}

ActiveBar::Stato ActiveBar::stato() const {
    Stato s;
    for (auto i = m_strumenti.cbegin(); i != m_strumenti.cend(); ++i)
        s.insert(i.key(), {i.value()->isEnabled(), i.value()->isVisible()});
    return s;
}

void ActiveBar::ripristina(const Stato& s) {
    for (auto i = s.cbegin(); i != s.cend(); ++i)
        if (Strumento* t = m_strumenti.value(i.key(), nullptr)) {
            t->setEnabled(i.value().abilitato);
            t->setVisible(i.value().visibile);
        }
}

Strumento* ActiveBar::creaStrumento(int id, const QString& nome, const QString& caption,
                                    const QString& tooltip) {
    if (m_strumenti.contains(id))
        throw ErroreApplicazione(35602, QStringLiteral("Key is not unique in collection"));
    auto* s = new Strumento(id, nome, this);
    s->setText(caption);
    s->setToolTip(tooltip);
    connect(s, &QAction::triggered, this, [this, s] {
        // One action: a failure told while the open cell or box is left is not told again by the
        // tool's own steps.
        const ErroreTrappola::Procedura azione;
        if (UscitaCasella::abbandona(s))
            abbandonaModifiche(s);
        else if (chiudiModifiche())
            emit ToolClick(s);
    });
    m_strumenti.insert(id, s);
    return s;
}

bool ActiveBar::chiudiModifiche() {
    QWidget* finestra = window();
    if (!finestra)
        return true;
    const QList<FlexGrid*> griglie = finestra->findChildren<FlexGrid*>();
    for (const QPointer<FlexGrid> g : griglie)
        if (g && g->inModifica() && !g->FinishEditing())
            return false;
    // The tools take no focus: the box being typed into is left as a click elsewhere leaves it,
    // so its handlers read what was typed before the tool acts.
    QWidget* fuoco = QApplication::focusWidget();
    if (UscitaCasella* uscita = UscitaCasella::di(fuoco))
        return fuoco->window() != finestra || uscita->conferma();
    auto* casella = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (casella && casella->window() == finestra && casella->isModified() && !casella->isReadOnly()) {
        Caselle::rifiutoSegnato(casella);
        emit casella->editingFinished();
        if (Caselle::rifiutoSegnato(casella))
            return false;
    }
    return true;
}

void ActiveBar::abbandonaModifiche(Strumento* s) {
    const QPointer<QWidget> finestra = window();
    const QPointer<QWidget> fuoco = QApplication::focusWidget();
    const QPointer<Strumento> strumento(s);
    UscitaCasella::Abbandono abbandono(finestra);
    emit ToolClick(s);
    // The tool is on only while there is an edit to abandon: still on, the edit goes on (the
    // question answered Cancel) with the box and the cell as they were. Once it is off, what they
    // still hold of the edit, if the window did not show its record again, goes unread.
    if (!finestra || !strumento || strumento->isEnabled())
        return;
    const QList<FlexGrid*> griglie = finestra->findChildren<FlexGrid*>();
    for (const QPointer<FlexGrid> g : griglie)
        if (g && g->inModifica())
            g->FinishEditing(true);
    if (fuoco && fuoco->window() == finestra)
        if (const UscitaCasella* uscita = UscitaCasella::di(fuoco))
            uscita->scarta();
}

void ActiveBar::mostraSullaBarra(int id) {
    Strumento& s = Tools(id);
    addAction(&s);
    if (s.menu())
        if (auto* b = qobject_cast<QToolButton*>(widgetForAction(&s)))
            b->setPopupMode(QToolButton::InstantPopup);
}

Strumento* ActiveBar::aggiungiStrumento(int id, const QString& nome, const QString& caption,
                                        const QString& tooltip, Strumento* menu) {
    Strumento* s = creaStrumento(id, nome, caption, tooltip);
    if (menu) {
        menu->menuStrumento()->addAction(s);
        // The band's button opens its menu on a plain click, also when the band was placed on
        // the bar before it had a menu.
        if (auto* b = qobject_cast<QToolButton*>(widgetForAction(menu)))
            b->setPopupMode(QToolButton::InstantPopup);
    } else {
        mostraSullaBarra(id);
    }
    return s;
}

void ActiveBar::aggiungiStrumentiRecord(bool sullaBarraStampa) {
    struct Riga {
        int id;
        const char* nome;
        const char* tooltip;
    };
    static const Riga righe[] = {{0, "Nuovo", "Aggiungi Nuovo"},
                                 {1, "Modifica", "Modifica"},
                                 {2, "Elimina", "Elimina"},
                                 {3, "Salva", "Salva Dati"},
                                 {4, "Annulla", "Annulla operazione"},
                                 {5, "Filtro", "Ricerca"},
                                 {6, "Stampa", "Stampa"},
                                 {7, "Precedente", "Record precedente"},
                                 {8, "Successivo", "Record successivo"}};
    for (const Riga& r : righe)
        creaStrumento(r.id, QString::fromUtf8(r.nome), QString::fromUtf8(r.nome),
                      QString::fromUtf8(r.tooltip));
    // "Annulla" throws the edit away: it asks at once, whatever the box or cell being typed holds.
    UscitaCasella::segnaAbbandono(&Tools(4));
    // Band order: Nuovo, Modifica, Elimina | Salva, Annulla | Filtro | Precedente, Successivo | Stampa.
    for (int id : {0, 1, 2})
        mostraSullaBarra(id);
    addSeparator();
    for (int id : {3, 4})
        mostraSullaBarra(id);
    addSeparator();
    mostraSullaBarra(5);
    addSeparator();
    for (int id : {7, 8})
        mostraSullaBarra(id);
    if (sullaBarraStampa) {
        addSeparator();
        mostraSullaBarra(6);
    }
    // Designed state: browse mode; "Filtro" and "Stampa" start disabled.
    for (int id : {3, 4, 5, 6})
        Tools(id).setEnabled(false);
}
