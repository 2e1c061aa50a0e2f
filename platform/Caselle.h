#pragma once

#include <optional>

class QApplication;
class QString;
class QLineEdit;

// How the text boxes of the program behave beyond what a QLineEdit does by itself.
namespace Caselle {

// Stops typing into the box at `massimo` characters without ever cutting a longer text that is
// already there (read from the database or set by code): such a text is shown and stored whole,
// and typing never makes it longer than it came. Typed or pasted text beyond the limit is
// dropped at the cursor, as a maximum length does. 0 lifts the limit.
void limitaTesto(QLineEdit* casella, int massimo);
// The limit set by limitaTesto (0 for none).
int limiteTesto(const QLineEdit* casella);

// Sets the box's text, unless it already shows exactly that text untouched by the user: a
// record loaded after another often shows the same codes and descriptions again, and laying
// their text out anew is most of what setting them costs.
void impostaTesto(QLineEdit* casella, const QString& testo);

// Puts back the text the box held before the user typed into it (the text last set by code).
void ripristinaTesto(QLineEdit* casella);

// The number typed in a box, read as FlexGrid::numero reads it. A number too large for the
// columns that store amounts is refused: a message titled `titolo` under "Valore non valido"
// names it, the box shows again what it held before the typing and takes the focus back, and
// `rifiutato` is set. Text that is no number at all gives no value and no message: what it
// means (often 0) is the caller's rule.
struct NumeroDigitato {
    std::optional<double> valore;
    bool rifiutato = false;
};
NumeroDigitato numeroDigitato(QLineEdit* casella, const QString& titolo);
// A box's handler marks what it refused when the box was left (numeroDigitato does); the
// toolbar asks, to stop a click whose box refused its text. Asking clears the mark.
void segnaRifiuto(QLineEdit* casella);
bool rifiutoSegnato(QLineEdit* casella);

// Read-only boxes, and a record window's boxes while it is not in edit mode, keep dark text on
// a neutral background, also while disabled, so what they show stays readable; other disabled
// controls are greyed as usual. Installed once on the application; boxes follow as they are
// shown or change their read-only state.
void installaStileSolaLettura(QApplication& app);

} // namespace Caselle
