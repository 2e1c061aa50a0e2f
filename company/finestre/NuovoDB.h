#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

// "Crea nuovo database ditta": creates a company database on the chosen server and registers
// it in the settings database, or only registers one that already exists on a server.
class NuovoDB : public QWidget {
    Q_OBJECT

public:
    explicit NuovoDB(QWidget* parent = nullptr);

    // Shows the program's instance; given a registered company, ready to link it again with
    // "Collegamento a Database esistente": its name, description and server filled in, the
    // server selected for a correction.
    static void apri(const QString& dittaDaCollegare = {});

    QRadioButton* Option1;
    QRadioButton* Option2;
    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* Combo1;
    QLabel* Label2;
    QLineEdit* Text4;
    QLabel* Label3;
    QLineEdit* Text3;
    QLabel* Label4;
    QLineEdit* Text2;
    QLabel* Labe5;
    QPlainTextEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
    QStatusBar* ActiveBar23;

    void Form_Load();
    void Combo1_Click();
    void Option1_Click();
    void Option2_Click();
    // "Conferma" and "Annulla", each under the window's error trap.
    void Command1_Click();
    void Command2_Click();

private:
    void preparaCollegamento(const QString& ditta);
    void conferma();
    void aggiungi(const QString& testo);
};
