#pragma once

#include <QChar>
#include <QString>

// Typing an account code against the company's account-code structure (TAB_ParametriAzienda
// .MaskConto, e.g. "#.##.###": "#" a digit, "." between two segments).
namespace StrutturaConto {

// The code box: its text and the caret position in it.
struct Stato {
    QString testo;
    int cursore = 0;
    bool operator==(const Stato&) const = default;
};

// One key typed into the box: a character, or '\b' for Backspace. Only digits and Backspace
// reach the box; any other key is dropped. Before the key is applied, when the text is as long
// as the position of one of the structure's first four dots (a dot at the very start excepted)
// and the key is not Backspace, that dot is appended and the caret moves to the end. A digit then
// goes in at the caret unless the text already has the structure's length; Backspace deletes
// the character before the caret. An empty structure inserts no dots and sets no limit.
Stato tasto(const Stato& s, QChar tasto, const QString& struttura);

// The level of an account code by the separators it holds: none 2 "Mastro", one 1 "Gruppo",
// two or more 0 "Sottoconto".
int livello(const QString& codice);

} // namespace StrutturaConto
