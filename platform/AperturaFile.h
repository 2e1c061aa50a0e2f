#pragma once

#include <QString>

#include <functional>

// Opening a file with the desktop's application for its type.
namespace AperturaFile {

// Hands the file to the desktop's opener and returns at once. On a Linux desktop that is xdg-open,
// whose answer comes when it ends: `nonAperto` runs then (in the event loop) when it found no
// application for the file or failed; an application it keeps running counts as opened. Without
// xdg-open, or elsewhere, Qt's own opener says at once whether it handed the file on. `nonAperto`
// runs at most once.
void apri(const QString& file, std::function<void()> nonAperto);

} // namespace AperturaFile
