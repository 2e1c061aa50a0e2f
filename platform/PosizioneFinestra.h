#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

// Where, how large and above what a record window (and the report viewer) opens. The first time
// a window of a name is shown it opens centred on the main window, wide enough for its whole
// toolbar and tall enough for at least a given number of rows of its grid Fg1; afterwards it
// opens with the size and position the user last gave it (Active/Finestre.ini, per window name).
// Either way the window is placed by its frame, the title bar and borders the window manager
// adds: the whole frame lies within the screen's available area (the screen less its panels).
//
// While the main window is open, every window shown belongs to it: a separate window of its own
// that the window manager keeps above the main window (a click on the main window, maximised,
// does not hide it), as it keeps a dialog above its parent.
namespace PosizioneFinestra {

// Rows of the grid a window opens with, at the least, when the screen has room.
constexpr int RigheMinime = 15;

// Places w before it is shown: the remembered geometry of `nome`, or the default one, the frame
// within the available area of the screen. Call it before w is shown the first time.
void colloca(QWidget* w, const QString& nome);
// Remembers w's size and position under `nome`.
void ricorda(const QWidget* w, const QString& nome);

// Makes w, a window being shown while the main window `principale` is open, belong to it, so
// that the window manager keeps it above: a free window (no parent widget) gets the main window
// as its transient parent (a free modal window the window it is opened from, the active one); a
// window with a parent widget keeps that one; a plain window becomes of the dialog type, with a
// plain window's title buttons (X11 marks only dialog-type windows as transient). Menus, tips
// and tool windows are left as they are; modality, closing and deletion are unchanged. The main
// window calls it for every window shown while it is open (its application event filter).
void appartieneAllaPrincipale(QWidget* w, QWidget* principale);

// The frame the window manager puts around the program's windows: the main window's, or the one
// a window placed here was last shown with; none where nothing decorates the windows.
QMargins cornice();
// Replacement for tests: the frame every window is taken to have (nullopt: as shown).
void impostaCornice(std::optional<QMargins> cornice);

// The default geometry of w's client area (without its frame `cornice`) whose frame lies within
// the screen area `disponibile`, centred on `centro` (the area's centre when empty). Lays w out
// at that size.
QRect collocazione(QWidget* w, const QRect& disponibile, const QMargins& cornice, const QRect& centro,
                   int righe = RigheMinime);

// The client geometry `geometria` moved, and shrunk if it must, so that with its frame `cornice`
// it lies within `disponibile`.
QRect dentro(const QRect& geometria, const QMargins& cornice, const QRect& disponibile);

// The default geometry of w within the screen area `area`, centred on `centro` (the area's
// centre when empty): its own size, widened to show every tool of its toolbars and heightened
// to show `righe` rows of its grid Fg1, never beyond the area. Lays w out at that size.
QRect geometriaPredefinita(QWidget* w, const QRect& area, const QRect& centro, int righe = RigheMinime);

} // namespace PosizioneFinestra
