#pragma once

#include "Connessioni.h"
#include "Sql.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// A client-side cursor over the rows of one query: first/last/next/previous, begin and end
// tests, forward find, fields by name (without regard to case) or by position, and, when the
// query reads one table that has a primary key, add/edit/delete written back with bound
// values. It keeps working after the connector that opened it is gone, and doubles as the
// model of a bound grid.
//
// A NULL column reads as a QVariant that is valid and null; an unknown field throws.
class Recordset : public QAbstractTableModel {
    Q_OBJECT

public:
    // Immediato: Update and Delete write at once. Batch: every change stays pending until
    // UpdateBatch (one transaction) or CancelBatch.
    enum class Modo { Immediato, Batch };

    static std::shared_ptr<Recordset> apri(const ParametriConnessione& conn, const QString& sql,
                                           const Parametri& parametri = {}, Modo modo = Modo::Immediato);

    // Navigation. Bof/Eof are true before the first and after the last row (both on no row).
    bool Bof() const;
    bool Eof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int RecordCount() const { return m_righe.size(); }
    // 0-based index of the current row; -1 before the first, RecordCount() after the last.
    int posizione() const { return m_pos; }
    void vaiA(int indice);
    // Searches from the current row forward for the first row whose field equals the value
    // (text compares without regard to case). Leaves the cursor at the end when none matches.
    bool Find(const QString& campo, const QVariant& valore);

    // Fields.
    int FieldCount() const { return m_campi.size(); }
    QString FieldName(int i) const { return m_campi.value(i); }
    // The type of a field as read (on SQLite from the column's declared type).
    QMetaType tipoCampo(int i) const { return m_tipi.value(i); }
    QStringList nomiCampi() const { return m_campi; }
    int indiceCampo(const QString& nome) const; // -1 when missing
    bool haCampo(const QString& nome) const { return indiceCampo(nome) >= 0; }
    QVariant Field(const QString& nome) const;
    QVariant Field(int indice) const;
    QVariant operator[](const QString& nome) const { return Field(nome); }
    // Text of a field with NULL as "" (as the windows concatenate it).
    QString testo(const QString& nome) const;
    QString testo(int indice) const;
    // A value as testo gives it.
    static QString testoValore(const QVariant& v);
    void setField(const QString& nome, const QVariant& valore);
    void setField(int indice, const QVariant& valore);

    // Changes.
    void AddNew();
    void Update();
    void Delete();
    // Writes every pending change in one transaction. Inside an open transaction of the same
    // connection (a window's save) the changes stay pending until that one commits.
    void UpdateBatch();
    void CancelBatch();
    // Reads the rows of the same query again with new values, pending changes dropped; a bound
    // grid sees a reset of its rows.
    void Requery(const Parametri& parametri);
    // As Requery, but a bound grid sees the rows change in place (rows removed or added at the
    // end, the others' values changed) when the columns stay the same, which costs a view much
    // less than a reset: its columns keep their widths, its current cell stays where it is.
    void rileggi(const Parametri& parametri);
    QString sql() const { return m_sql; }
    void Close();
    // The rows as they stand (pending changes included) and the cursor, taken to be put back by
    // ripristina: a bound grid sees a reset. Needs nothing of the database.
    struct Istantanea;
    std::shared_ptr<const Istantanea> istantanea() const;
    void ripristina(const Istantanea& istantanea);
    bool isOpen() const { return m_aperto; }
    bool aggiornabile() const { return m_aggiornabile; }
    bool modificheInSospeso() const;
    QString tabella() const { return m_tabella; }
    Modo modo() const { return m_modo; }
    void impostaModo(Modo m) { m_modo = m; }
    const ParametriConnessione& connessione() const { return m_conn; }

    // Value of any row (for grids), without moving the cursor.
    QVariant valore(int riga, int campo) const;
    // The value a row held when last read or written (null for a row added since).
    QVariant valoreOriginale(int riga, int campo) const;
    void impostaValore(int riga, int campo, const QVariant& v);
    // Inserts a new pending row at an index (grids); returns its index.
    int inserisciRiga(int indice);
    // Inserts new pending rows at an index in one step, each holding its values by field (an
    // invalid value, or a field past the list, is NULL): the same rows as inserisciRiga and
    // impostaValore one by one, with one insertion for a bound grid. Returns the first index.
    int inserisciRighe(int indice, const QList<QVector<QVariant>>& valori);
    void eliminaRiga(int indice);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Recordset() = default;
    enum class Stato { Invariata, Nuova, Modificata };
    struct Riga {
        QVector<QVariant> valori;
        QVector<QVariant> originali;
        Stato stato = Stato::Invariata;
    };

public:
    struct Istantanea {
        QVector<Riga> righe, caricate, eliminate;
        int pos = -1;
        bool dopoEliminazione = false;
    };

private:
    void carica(const QString& sql, const Parametri& p);
    // The same query read again with new values, pending changes dropped; tells no view.
    void leggiDiNuovo(const Parametri& parametri);
    void verificaAggiornabile() const;
    // Statements go through `istruzioni`, so a batch prepares each distinct text once.
    void scriviRiga(Sql::Preparate& istruzioni, Riga& r);
    void cancellaRiga(Sql::Preparate& istruzioni, const Riga& r);
    QString condizioneChiave(const Riga& r, Parametri& p) const;
    void salvaCorrenteSeInSospeso();
    void controllaPosizione() const;

    ParametriConnessione m_conn;
    QString m_sql;
    QStringList m_campi;
    QVector<QMetaType> m_tipi;
    QVector<Riga> m_righe;
    QVector<Riga> m_caricate;   // rows as last read or written, for CancelBatch
    QVector<Riga> m_eliminate;  // deletions pending in batch mode
    int m_pos = -1;
    bool m_dopoEliminazione = false;
    bool m_aperto = false;
    bool m_aggiornabile = false;
    QString m_tabella;
    QStringList m_chiavi;        // primary-key columns of the table, as field indexes below
    QVector<int> m_indiciChiave;
    QVector<bool> m_colonnaTabella; // field is a real column of the table (not an expression)
    Modo m_modo = Modo::Immediato;
    // The INSERT of a new row, by the columns it writes: its text and placeholders, built once.
    struct Inserimento {
        QString sql;
        QStringList segnaposto;
    };
    QHash<QByteArray, Inserimento> m_inserimenti;
    int m_versione = 0; // counts every change of the rows, so a late confirmation can tell
};

using RecordsetPtr = std::shared_ptr<Recordset>;
