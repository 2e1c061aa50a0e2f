#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The single instance of each window of the program, by window name ("AnagraficaClienti",
// "IVA", "ParametriAzienda", ...). Windows are created on first reference and live until
// they close. Each window's folder registers its factory once, in registraFinestre()
// (app/RegistrazioneFinestre.cpp); the main window and the other windows only ask for a name.
namespace RegistroFinestre {

using Fabbrica = std::function<QWidget*()>;

void registra(const QString& nome, Fabbrica f);
bool registrata(const QString& nome);
// The names registered, as registered.
QStringList nomi();
// The open instance, or a new one from the factory; nullptr for a name nobody registered, and for
// a window whose construction trapped an error (told by its trap; the window is dropped).
QWidget* finestra(const QString& nome);
// The open instance only, without creating one.
QWidget* aperta(const QString& nome);
// Forgets every factory and instance (tests).
void azzera();

} // namespace RegistroFinestre
