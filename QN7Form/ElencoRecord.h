#pragma once

#include "Connessioni.h"

#include <QString>
#include <QHash>
#include <QStringList>
#include <QVector>

#include <optional>

// A record window's ordered list query ("SELECT ... FROM table [JOIN ...] [WHERE ...] ORDER BY
// ...") taken apart so one record, the first one and the neighbour of a record are read by key
// and by a keyset condition on the list's own order, never by reading the whole list. The key
// column closes the order, so every row has one place. NULLs take the place each engine gives
// them in ORDER BY (SQLite first when ascending, PostgreSQL last), so stepping follows the list
// exactly as the engine orders it.
//
// Only fixed SQL built by the program passes here; every value is bound (":qg_..." names, beside
// the list's own bound values).
class ElencoRecord {
public:
    // nullopt when the query has no ORDER BY or is grouped, distinct, a union or limited: such a
    // list is stepped by reading it whole.
    static std::optional<ElencoRecord> analizza(const QString& lista, const QString& campoChiave);

    struct Termine {
        QString espressione;
        bool discendente = false;
    };
    const QVector<Termine>& termini() const { return m_termini; }
    QString espressioneChiave() const { return m_chiave; }

    // The row whose key is :qg_k.
    QString queryChiave() const;
    // The first row of the list.
    QString queryPrimo() const;
    // The order values of the row whose key is :qg_k, as columns qg_0, qg_1, ...
    QString queryValori() const;

    // One step from a row whose order values are `valori`: the statements to try in turn (each
    // gives at most one row); the first row found is the neighbour. verso la fine = the next row
    // of the query, otherwise the previous one.
    struct Passo {
        QString sql;
        Parametri parametri;
    };
    QVector<Passo> passi(const QVariantList& valori, bool versoLaFine, bool nullPrimiAscendente) const;
    // One step from the row whose key is :qg_k in one statement, that row's order values read
    // inside it: the neighbour when they are all known and it is the nearest candidate of passi
    // (the usual step). No row when there is none of that kind, or when one of the values is NULL
    // or the row is not in the list: the step then reads the values and tries passi, first one
    // left out when every value is known.
    QString passoDiretto(bool versoLaFine, bool nullPrimiAscendente) const;

private:
    // The statements of a step depend only on its direction, the engine and which order values
    // are NULL: built once for each, then only bound.
    struct Modello {
        QString sql;
        QVector<int> valori; // the term of each bound value qg_<term>
    };
    QVector<Modello> modelli(const QVariantList& valori, bool versoLaFine, bool nullPrimiAscendente) const;
    mutable QHash<QString, QVector<Modello>> m_modelli;
    mutable QHash<int, QString> m_passiDiretti;
    QString m_queryChiave, m_queryPrimo, m_queryValori;

    QString m_selezione;  // SELECT ... FROM ... (without WHERE)
    QString m_da;         // FROM ... (without WHERE)
    QString m_condizione; // the list's own WHERE condition, or empty
    QVector<Termine> m_termini;
    QString m_chiave;

    QString dove(const QStringList& altro) const;
    QString ordine(bool rovescia) const;
};
