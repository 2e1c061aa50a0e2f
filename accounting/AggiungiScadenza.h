#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class CasellaData;
class QComboBox;
class QLineEdit;
class QN7Form;
class QPushButton;
class QStatusBar;
class Scadenzario;

// "Aggiungi scadenza": one manual instalment (TipoRata 3, no document) for the party shown in
// the schedule window that opens it, on the side of TipoScadenzario ("Attivo" receivables,
// "Passivo" payables). Modal; a confirmed instalment is stored under a new key, the schedule
// is reloaded and the window closes, so a second "Conferma" cannot store a copy.
class AggiungiScadenza : public QDialog {
    Q_OBJECT

public:
    AggiungiScadenza(QN7Form& form, Scadenzario* scadenzario);

    QString TipoScadenzario; // "Attivo" or "Passivo"

    // Form_Load, then shown modal until it closes.
    void apri();

    // Tests: instead of the modal loop, apri shows the window and calls this, which acts as the
    // user would; a window still open afterwards is closed. An empty function restores the loop.
    using AzioneModale = std::function<void(AggiungiScadenza&)>;
    static void impostaAzioneModale(AzioneModale azione);

    QLineEdit *Text5, *Text4, *Text1, *Text2, *Text3;
    CasellaData *Cal1, *Cal2;
    QComboBox* Combo1;
    QPushButton *Command1, *Command2;
    QStatusBar* ActiveBar23;

private:
    void Form_Load();
    void Command1_Click();
    void Text4_Change();
    void importoValidate(QLineEdit* box, const char* procedura);
    bool CheckCAMPI();
    // "Nr Rata" as a number; nothing when it does not fit the column.
    std::optional<int> nrRata() const;

    QN7Form& m_form;
    Scadenzario* m_scadenzario;
};
