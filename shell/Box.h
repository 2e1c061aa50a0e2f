#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The program's one message window: a heading and a text under a caption, modal, closed by
// "OK". Every request goes through Messaggi (Tipo::Box), so tests answer it. When the text
// contains "Error" it also removes half-created party rows from the company database and, when
// a report address is configured, sends the error report.
class Box : public QDialog {
    Q_OBJECT

public:
    explicit Box(QWidget* parent = nullptr);

    QLabel* Label1;
    QPlainTextEdit* Text1;
    QLabel* Image1;
    QPushButton* Command1;

    // Shows Messaggio under the heading TitoloForm in a modal window captioned CaptionForm.
    static void ShowMe(const QString& CaptionForm, const QString& TitoloForm, const QString& Messaggio);

    // Installs the window and its housekeeping into Messaggi (once, at program start).
    static void installa();

    // The error report request of a message; an empty URL when no report address is configured.
    static QUrl indirizzoSegnalazione(const QString& Messaggio);

private:
    static void mostraFinestra(const QString& caption, const QString& titolo, const QString& messaggio);
    static void preparazione(const QString& messaggio);
    static void inviaSegnalazione(const QString& messaggio);
    static void rimuoviAnagraficheOrfane();
};
