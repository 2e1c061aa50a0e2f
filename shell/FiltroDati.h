#pragma once

#include <QDialog>

#include <functional>

class ActiveBar;
class Principale;
class QLineEdit;
class QPushButton;
class QStatusBar;
class Strumento;

// The column filter of the main list ("Filtro dati"): the user names a database field of the
// document or schedule list shown (Text1, with the field picker Command1) and the text it must
// begin with (Text2); the tool "Anteprima" loads the main list once filtered, and the window
// stays open for another try. Each filter starts from the node's own query.
class FiltroDati : public QDialog {
    Q_OBJECT

public:
    explicit FiltroDati(Principale* principale);

    QLineEdit* Text1;      // "Campo da Filtrare"
    QPushButton* Command1; // field picker
    QLineEdit* Text2;      // "Dati che iniziano Per "
    ActiveBar* ActiveBar22;
    QStatusBar* ActiveBar23;

    // Shows the window modal; returns once it has closed.
    void Mostra();

    void Command1_Click();
    void ActiveBar22_ToolClick(Strumento* Tool);

    // Tests: instead of the modal loop, Mostra shows the window and calls this, which acts as
    // the user would; a window still open afterwards is closed. An empty function restores the
    // modal loop.
    using AzioneModale = std::function<void(FiltroDati&)>;
    static void impostaAzioneModale(AzioneModale azione);

private:
    Principale* m_principale;
};
