/*
 * Holds a sales document's row long texts during an edit in two maps, the texts as read and as
 * they stand, and writes back only the rows that differ. carica or inizia starts an edit, imposta,
 * rimuovi and sposta change the current map by row number, and scrivi compares the two maps row by
 * row. chiudi drops both maps.
 */
#include "NoteRighe.h"

#include "Connessioni.h"
#include "QN7Form.h"
#include "Sql.h"

#include <QSqlQuery>

#include <algorithm>

NoteRighe::Testi NoteRighe::leggi(QN7Form& form, qlonglong documento) {
    Testi testi;
    // Kept prepared on the connection: every "Modifica" of a sales document reads it.
    const std::shared_ptr<Sql::IstruzioneRiusata> istruzione = Sql::preparataRiusata(
        Connessioni::apri(form.parametri()),
        QStringLiteral("SELECT IDRiga, NoteArticoli FROM Note WHERE IDDoc = :ID AND TipoTab = 1"),
        {{QStringLiteral("ID"), documento}});
    QSqlQuery* q = &istruzione->query;
    while (q->next())
        testi.insert(q->value(0).toInt(), q->value(1).toString());
    // Ends the active result so the kept statement can be executed again by the next read.
    q->finish();
    return testi;
}

void NoteRighe::carica(QN7Form& form, qlonglong documento) {
    Testi lette = leggi(form, documento);
    // Copied before the move below, so both maps start equal and scrivi finds no change until the
    // edit makes one.
    m_testi = lette;
    m_lette = std::move(lette);
    m_attive = true;
}

void NoteRighe::inizia(const Testi& testi) {
    // With nothing read, scrivi treats every held text as new: it deletes that row's note and
    // inserts the text.
    m_lette.clear();
    m_testi = testi;
    m_attive = true;
}

void NoteRighe::chiudi() {
    m_lette.clear();
    m_testi.clear();
    m_attive = false;
}

std::optional<QString> NoteRighe::nota(int riga) const {
    const auto it = m_testi.constFind(riga);
    if (it == m_testi.cend())
        return std::nullopt;
    return *it;
}

void NoteRighe::imposta(int riga, const QString& testo) {
    m_testi.insert(riga, testo);
}

void NoteRighe::rimuovi(int riga) {
    m_testi.remove(riga);
}

void NoteRighe::sposta(const QVector<QPair<int, int>>& spostamenti) {
    // Example: pairs (1,2),(2,3) collect {2: text of 1, 3: text of 2}; rows 1, 2 and 3 are
    // emptied, then the collected texts go back, so row 1 ends without a note.
    Testi spostate;
    for (const auto& [da, a] : spostamenti) {
        const auto it = m_testi.constFind(da);
        if (it != m_testi.cend())
            spostate.insert(a, *it);
    }
    for (const auto& [da, a] : spostamenti) {
        m_testi.remove(da);
        m_testi.remove(a);
    }
    for (auto it = spostate.cbegin(); it != spostate.cend(); ++it)
        m_testi.insert(it.key(), it.value());
}

void NoteRighe::scrivi(QN7Form& form, qlonglong documento) const {
    // Every row either map holds: a row only read was removed, a row only held is new.
    QList<int> righe = m_lette.keys() + m_testi.keys();
    std::sort(righe.begin(), righe.end());
    righe.erase(std::unique(righe.begin(), righe.end()), righe.end());
    for (int riga : std::as_const(righe)) {
        const std::optional<QString> prima =
            m_lette.contains(riga) ? std::optional<QString>(m_lette.value(riga)) : std::nullopt;
        const std::optional<QString> ora = nota(riga);
        // Compared to the letter here: the text columns ignore case.
        if (prima == ora)
            continue;
        const Parametri p{{QStringLiteral("ID"), documento}, {QStringLiteral("Riga"), riga}};
        // Deleted first even for a changed text, so the row ends with exactly one stored note.
        form.EseguiQuery(QStringLiteral("DELETE FROM Note WHERE IDDoc = :ID AND IDRiga = :Riga AND TipoTab = 1"),
                         p);
        if (!ora)
            continue;
        Parametri testo = p;
        // An emptied text is stored empty, not NULL.
        testo.insert(QStringLiteral("Testo"), ora->isNull() ? QStringLiteral("") : *ora);
        form.EseguiQuery(QStringLiteral("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) "
                                        "VALUES (:ID, :Riga, 1, :Testo)"),
                         testo);
    }
}
