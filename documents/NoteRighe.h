#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

class QN7Form;

// The row long texts (table Note, TipoTab 1) of a sales document being edited. The window holds
// them in memory for the whole edit, as it holds its rows: read by the document's key when the
// edit starts (none for a new document), changed by row number as the user types a text, removes
// a row or the rows are renumbered, and written by the document's save inside the save's
// transaction. Abandoning the edit just drops them, so it needs nothing of the server, and an edit
// never writes over notes another workstation saved meanwhile: the save that would do it is
// refused by the head's version check, which every save of the document passes.
class NoteRighe {
public:
    // The texts by row number.
    using Testi = QMap<int, QString>;

    // The stored notes of one document, by its key (one statement, kept prepared).
    static Testi leggi(QN7Form& form, qlonglong documento);

    // Starts an edit on the stored notes of `documento`; a failed read throws and starts nothing.
    void carica(QN7Form& form, qlonglong documento);
    // Starts an edit of a document with nothing stored yet, holding `testi` (a copy's, or none).
    void inizia(const Testi& testi = {});
    // Ends the edit: nothing is held any more.
    void chiudi();
    bool attive() const { return m_attive; }

    // A row's text; none when the row has no note.
    std::optional<QString> nota(int riga) const;
    void imposta(int riga, const QString& testo);
    void rimuovi(int riga);
    // Each pair (from, to) moves the note of row `from` to row `to`, all at once, so a chain of
    // moves never mixes two rows' texts; a note left under a target number whose row moved away
    // belongs to no row any more and goes.
    void sposta(const QVector<QPair<int, int>>& spostamenti);
    const Testi& testi() const { return m_testi; }

    // Writes the edit's notes as those of document `documento`, on the form's connection (inside
    // the caller's transaction): only the rows whose text differs from what the edit started
    // from, to the letter, are deleted or written; a note the edit left alone is not touched.
    void scrivi(QN7Form& form, qlonglong documento) const;

private:
    bool m_attive = false;
    // As the edit found them, and as they stand.
    Testi m_lette;
    Testi m_testi;
};
