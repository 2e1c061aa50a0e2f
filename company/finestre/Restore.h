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
struct ParametriConnessione;
namespace AmministrazioneDatabase {
enum class Destinazione;
}

// "Restore database ditta": restores a backup file into a new company database, which it then
// registers, or over a registered one (never the one the program has open). Backups are listed
// from the program's Data/ folder and from the default backup folder Backup/.
class Restore : public QWidget {
    Q_OBJECT

public:
    explicit Restore(QWidget* parent = nullptr);

    // The window as the tools menu opens it: nullptr when no backup file was found (the load
    // has already told the user why).
    static QWidget* apri();

    QRadioButton* Option1;
    QRadioButton* Option2;
    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* Combo1;
    QLabel* Label2;
    QComboBox* Combo2;
    QComboBox* Combo3;
    QLineEdit* Text3;
    QLineEdit* Text2;
    QPlainTextEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
    QStatusBar* ActiveBar23;

    void Form_Load();
    void Option1_Click();
    void Option2_Click();
    void Command1_Click();
    void Command2_Click();

private:
    void aggiungi(const QString& testo);
    // AmministrazioneDatabase::ripristina; when it fails, the progress box says so first.
    void ripristina(const ParametriConnessione& p, const QString& file,
                    AmministrazioneDatabase::Destinazione destinazione);
};
