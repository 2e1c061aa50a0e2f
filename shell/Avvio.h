#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Start-up: the splash window, then the login window, then the main window (or, on a first
// start without company databases, the new-database window).
namespace Avvio {

// Program version as "major.minor.revision" and "major.minor".
QString versione();
QString versioneBreve();

// Points objForm at the settings database.
void puntaImpostazioni();

// What the login opens: the main window after a successful login; the new-database window on a
// first start, or, given a registered company whose server does not answer, to link that company
// again; and what ends the program when no window remains. Set by the program (and by tests); the
// defaults open nothing and quit the application.
void impostaApriPrincipale(std::function<void()> f);
void impostaApriNuovoDB(std::function<void(const QString& dittaDaCollegare)> f);
void impostaTermina(std::function<void()> f);
void apriPrincipale();
void apriNuovoDB(const QString& dittaDaCollegare = {});
void termina();

} // namespace Avvio

class Login;

class Splash : public QWidget {
    Q_OBJECT

public:
    explicit Splash(QWidget* parent = nullptr);
    ~Splash() override;

    QLabel* Image1;
    QLabel* Text1;
    QTimer* Timer1;

    // The login window, loaded hidden while the splash shows.
    Login* login() const { return m_login; }

private:
    void Form_Load();
    void Timer1_Timer();
    Login* m_login = nullptr;
};

class Login : public QWidget {
    Q_OBJECT

public:
    explicit Login(QWidget* parent = nullptr);

    QComboBox* Combo1;
    QLineEdit* Text1;
    QLineEdit* Text3;
    QComboBox* Combo2;
    QLineEdit* Text2;
    QLineEdit* Text4;
    QPushButton* Command1;
    QPushButton* Command2;

    // Runs every time the window becomes the active window: reloads users and databases.
    void Form_Activate();
    void Combo1_Click();
    void Combo2_Click();
    // "Conferma": the chosen company's row and the SQL password are read again from the settings as
    // they are now. A company whose server does not answer is told, with the offer to link it again.
    void Command1_Click();
    void Command2_Click();
    // Points both library instances at a database.
    void GETVarConn(int tipo, const QString& server, const QString& database, const QString& utente,
                    const QString& password);

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Description, server and UID of the chosen company, and the SQL password, from the settings.
    void leggiDatabaseScelto();
    QString m_uid;
    QString m_passwordSQL;
    bool m_inAttivazione = false;
};
