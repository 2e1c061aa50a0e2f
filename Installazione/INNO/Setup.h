#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The setup launcher's window: one button per installation step, each starting its installer
// file from Corvella_Files/ beside the launcher and then closing the window.
class Setup : public QWidget {
    Q_OBJECT

public:
    // Starts a program detached (not waited for); false when it could not be started.
    using AvvioProcesso = std::function<bool(const QString& programma, const QStringList& argomenti)>;

    // cartella: the launcher's own folder, which holds Corvella_Files/.
    explicit Setup(const QString& cartella, QWidget* parent = nullptr);

    // Replaces the way the installers are started (tests); QProcess::startDetached by default.
    void impostaAvvio(AvvioProcesso avvio);

    // Path of an installer file under the launcher's folder.
    QString fileInstallazione(const QString& nome) const;

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label4;
    QPushButton* Command1;
    QPushButton* Command2;

public slots:
    void Command1_Click();
    void Command2_Click();

private:
    // Starts the installer; on failure tells the user which file and closes the launcher.
    bool avvia(const QString& nome);

    QString m_cartella;
    AvvioProcesso m_avvio;
};
