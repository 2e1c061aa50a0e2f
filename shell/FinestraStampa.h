#pragma once

#include "SelezioneStampa.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class ActiveBar;
class CasellaData;
class CodeLookupField;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStatusBar;
class Strumento;

// Base of the report selection windows: a modeless window with the toolbar ActiveBar22
// (tool 6 "Anteprima", optionally tool 26 "Excel" with the tip "Esporta in Excel"), the
// selection boxes of the window in a grid, and the status bar ActiveBar23 with its standard
// panes, which no code drives.
//
// A window lays its boxes out with riga(), ricerca() and casellaData(), and implements
// anteprima() (and excel() when it has the tool): each builds its Stampa or export from the
// boxes through plain functions and throws on failure. The base runs them with the hourglass
// and tool 6 disabled, puts both back also after an error, and shows the error through the
// trap with the window's name ("ActiveBar22_ToolClick").
class FinestraStampa : public QWidget {
    Q_OBJECT

public:
    ActiveBar* ActiveBar22 = nullptr;
    QStatusBar* ActiveBar23 = nullptr;

    // The last print handed to the viewer (empty before the first).
    const SelezioneStampa::Stampa& ultimaStampa() const { return m_ultima; }

protected:
    FinestraStampa(const QString& nome, const QString& caption, bool conExcel, QWidget* parent = nullptr);

    virtual void anteprima() = 0;
    virtual void excel() {}

    // Hands a print to the report viewer (which reports its own errors).
    void stampa(const SelezioneStampa::Stampa& s);

    // Runs f under the window's error trap; false when an error was shown.
    bool trappola(const QString& procedura, const std::function<void()>& f);

    // Layout helpers: a labelled row of the grid (label in column 0, the control beside it),
    // the next free row, a lookup (code box, "..." button, description; any name may be
    // empty) and a date picker. The returned controls carry the names given.
    QGridLayout* griglia() const { return m_griglia; }
    QLabel* riga(const QString& etichetta, QWidget* controllo, int colonna = 0);
    CodeLookupField* ricerca(const QString& etichetta, const QString& codice, const QString& pulsante,
                             const QString& descrizione, int colonna = 0);
    // The same lookup, not placed: for a frame of the window, inside `genitore`.
    CodeLookupField* nuovaRicerca(const QString& codice, const QString& pulsante, const QString& descrizione,
                                  QWidget* genitore);
    CasellaData* casellaData(const QString& nome, const QString& etichetta, int colonna = 0);
    // Backspace in `box` runs `azione` (a read-only box the user empties that way).
    void backspace(QLineEdit* box, std::function<void()> azione);

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void toolClick(Strumento* t);

    QGridLayout* m_griglia = nullptr;
    int m_righe[4] = {0, 0, 0, 0};
    QHash<QObject*, std::function<void()>> m_backspace;
    SelezioneStampa::Stampa m_ultima;
};
