#pragma once

#include "Connessioni.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class ActiveBar;
class DatiGriglia;
class FlexGrid;
class QStatusBar;

// The shared lookup window: the caller sets the query (with its bound values) and the
// comma-separated column keys, which are also the headings, then calls LoadTable with a
// caption, a target control and a column key. The list is modal; choosing a row (double
// click, or Enter) copies that row's cell in the named column into the target: the text of a
// line edit (its change handlers run) or of a combo box, or the current cell of a grid (no edit
// event). Closing the window any other way leaves the target as it was.
class Browser : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)

public:
    explicit Browser(QWidget* parent = nullptr);

    QString TABFormSQL;
    QString TABColsFormName;
    Parametri TABFormParametri;

    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22;
    QStatusBar* ActiveBar23;

    // Fills the list and shows it modal; returns once it has closed. A query the database
    // refuses is reported (procedure "LoadTable") and the window is not shown.
    void LoadTable(const QString& CaptionForm, QObject* AssegnaA, const QString& Mycolonna);

    // Tests: instead of the modal loop, LoadTable shows the window and calls this, which acts
    // as the user would (keys, clicks); a window still open afterwards is closed by its close
    // box. An empty function restores the modal loop.
    using AzioneModale = std::function<void(Browser&)>;
    static void impostaAzioneModale(AzioneModale azione);

private:
    void scegli(const QString& procedura);
    void assegna(const QString& testo);

    QPointer<QObject> m_destinazione;
    QString m_colonna;
};
