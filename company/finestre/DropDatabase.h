#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

// "Cancella database ditta": drops a registered company database on the server recorded for
// it, then removes its row from the settings database. The open company is refused.
class DropDatabase : public QWidget {
    Q_OBJECT

public:
    explicit DropDatabase(QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QComboBox* Combo2;
    QLineEdit* Text2;
    QLineEdit* Text4;
    QLabel* Label3;
    QPlainTextEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
    QStatusBar* ActiveBar23;

    void Form_Load();
    void Combo2_Click();
    void Command1_Click();
    void Command2_Click();

private:
    void aggiungi(const QString& testo);
};
