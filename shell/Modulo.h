#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Module procedures: help pages in the desktop's browser and the folder picker.
namespace Modulo {

// Opens the help page on grid features.
void ApriHelpGriglia();
// Opens the first-use video guide.
void ApriGuidaVideo();
// Address of a help page: the help site (a setting) followed by the page name.
QUrl indirizzoGuida(const QString& pagina);

// Shows the folder dialog on the initial folder; returns the chosen folder, or "" when the
// user cancels.
QString BrowseForFolder(QWidget* proprietario, const QString& cartellaIniziale, const QString& titolo,
                        bool includiFile = false, bool nuovoStile = false);

// Replacements for tests: what opens a web address, and what answers the folder dialog.
void impostaApriIndirizzo(std::function<void(const QUrl&)> f);
void impostaSceltaCartella(std::function<QString(const QString& iniziale, const QString& titolo)> f);

} // namespace Modulo
