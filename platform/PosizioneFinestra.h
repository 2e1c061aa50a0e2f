#pragma once

#include <QRect>
#include <QString>

class QWidget;

// Where and how large a record window opens. The first time a window of a name is shown it
// opens centred on the main window, wide enough for its whole toolbar and tall enough for at
// least a given number of rows of its grid Fg1, within the screen; afterwards it opens with
// the size and position the user last gave it (Active/Finestre.ini, per window name).
namespace PosizioneFinestra {

// Rows of the grid a window opens with, at the least, when the screen has room.
constexpr int RigheMinime = 15;

// Places w before it is shown: the remembered geometry of `nome`, or the default one.
void colloca(QWidget* w, const QString& nome);
// Remembers w's size and position under `nome`.
void ricorda(const QWidget* w, const QString& nome);

// The default geometry of w within the screen area `area`, centred on `centro` (the area's
// centre when empty): its own size, widened to show every tool of its toolbars and heightened
// to show `righe` rows of its grid Fg1, never beyond the area. Lays w out at that size.
QRect geometriaPredefinita(QWidget* w, const QRect& area, const QRect& centro, int righe = RigheMinime);

} // namespace PosizioneFinestra
