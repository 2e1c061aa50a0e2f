#pragma once

#include <QMainWindow>
#include <QString>

// The main window: navigation tree and the list of the chosen node.
class Principale : public QMainWindow {
    Q_OBJECT

public:
    explicit Principale(QWidget* parent = nullptr);

    // Caption of the node chosen last, and the query and column keys of its list.
    QString OpzioneAttiva;
    QString TABSQL;
    QString TABColsName;

    // Re-runs the current node's query, so the list shows the stored state.
    void EVENTITreeView();
};
