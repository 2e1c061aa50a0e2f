#pragma once

#include "Connessioni.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class ActiveBar;
class DatiGriglia;
class FlexGrid;
class QLineEdit;
class QStatusBar;
class Strumento;

// The lots of one item (MAG_AnagLotti) and the lot picker of the rows grids. The caller sets
// Text1 (item code) and Text2 (its description), calls LoadGRID with its target (a grid, whose
// current cell receives the choice, or a text box) and the key of the column to hand back, then
// Mostra. The grid writes every lot added, edited or removed at once; Enter or a double click
// hands the current row's value back and closes the window. A lot that a sales, purchase or
// stock-movement row carries can be neither renamed nor removed. Closing removes the lots left
// without a code.
class Lotti : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)

public:
    explicit Lotti(QWidget* parent = nullptr);

    QString TABFormSQL;
    QString TABColsFormName;
    Parametri TABFormParametri;

    QLineEdit* Text1; // item code
    QLineEdit* Text2; // item description
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22; // quick menu: "Aggiungi", "Elimina"
    QStatusBar* ActiveBar23;

    void LoadGRID(QObject* AssegnaA, const QString& Mycolonna);
    // Shows the window modal; returns once it has closed.
    void Mostra();

    // Tests: instead of the modal loop, Mostra shows the window and calls this, which acts as the
    // user would; a window still open afterwards is closed by its close box. An empty function
    // restores the modal loop.
    using AzioneModale = std::function<void(Lotti&)>;
    static void impostaAzioneModale(AzioneModale azione);

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void RiportaValore();
    void ToolClick(Strumento* Tool);
    void Aggiungi();
    void Elimina();
    // The lot code of the current row is carried by no document or movement row; otherwise the
    // refusal is shown with the given heading.
    bool lottoLibero(const QString& intestazione);
    bool CheckBeforeDELETE();

    QPointer<QObject> m_assegnaA;
    QString m_colonna;
};
