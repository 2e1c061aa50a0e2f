#pragma once

#include "Connessioni.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

// A read-only list over one query that reads its rows a page at a time, as a view scrolls
// (canFetchMore/fetchMore): a list of a million rows shows its first screen as fast as one of
// ten. The rows stay in order of the query; a sort asks the database again.
//
// The reading runs on a connection of its own, so a list left open never holds the locks or
// the transaction of the window's saves: on SQLite a stepping statement, on PostgreSQL a
// server-side cursor declared with bound values. A query over the connection's private scratch
// tables (Temp_..., Report_...) reads them on the shared connection, all at once.
class ElencoPaginato : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int Pagina = 200;
    // The largest page a fast scroll reads at once.
    static constexpr int PaginaMassima = 25600;

    // Runs the query and reads its first page. Throws ErroreDatabase when the engine refuses it.
    static std::shared_ptr<ElencoPaginato> apri(const ParametriConnessione& conn, const QString& sql,
                                                const Parametri& parametri = {});
    ~ElencoPaginato() override;
    // Opens the first connection the lists of company `azienda` read on, ready for a first
    // query, so the first list of a session waits for no connection (on PostgreSQL a new
    // server process). The company connection does it as it opens.
    static void preparaConnessione(const ParametriConnessione& azienda);

    // The fields as the query writes them (headings, exports).
    QStringList nomiCampi() const { return m_campi; }
    // The fields as the engine names them: a query wrapped around this list's reaches them
    // quoted by these names.
    QStringList nomiMotore() const { return m_campiMotore; }
    QMetaType tipoCampo(int i) const { return m_tipi.value(i); }
    QVariant valore(int riga, int campo) const;
    int righeCaricate() const { return m_nRighe; }
    bool completo() const;
    // Reads further pages until row `riga` (0-based) is loaded or the rows end.
    void caricaFinoA(int riga);
    void caricaTutto();
    // Number of rows of the whole query, counted by the database without reading them.
    int conteggio();
    // Orders the list by a column (nulls first when ascending), reading it again from the
    // database. Throws on failure and then keeps the current rows.
    void ordina(int colonna, bool crescente);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    class Lettore;

    // The cells of the rows read, kept compact: a type byte per cell, eight bytes of value for
    // each cell that is not NULL (numbers, dates, flags; a text's place in one buffer of
    // characters), other values apart, in blocks of a fixed number of rows. A list of 200,000
    // rows of 80 mostly empty columns so takes a fraction of the memory of one value object per
    // cell, and reading it allocates per block, not per row or per text.
    class Celle {
    public:
        static constexpr int RigheBlocco = 512;
        explicit Celle(int colonne = 0) : m_colonne(colonne) {}
        int righe() const { return m_righe; }
        // Appends a row of `colonne` values.
        void aggiungiRiga(const QVariant* valori);
        QVariant valore(int riga, int colonna) const;
        // Drops the rows from `righe` on.
        void tronca(int righe);

    private:
        struct Blocco {
            std::unique_ptr<quint8[]> tipi;
            std::unique_ptr<quint32[]> inizio; // per row, its first value in `dati`
            std::vector<quint64> dati;         // the values of the cells not NULL, row after row
        };
        int m_colonne = 0;
        int m_righe = 0;
        std::vector<Blocco> m_blocchi;
        std::vector<char16_t> m_testi; // the characters of the texts, one after the other
        QVector<QVariant> m_altri;     // values of other types
    };

signals:
    // A page asked for by the view could not be read; the list stops where it was.
    void erroreLettura(int numero, const QString& testo);

private:
    ElencoPaginato() = default;
    std::unique_ptr<Lettore> nuovoLettore(const QString& sql) const;
    void leggiPagina(int quante = Pagina);

    ParametriConnessione m_conn;
    QString m_sql;
    Parametri m_parametri;
    QStringList m_campi;
    QStringList m_campiMotore;
    QVector<QMetaType> m_tipi;
    Celle m_celle;
    int m_nRighe = 0; // the rows the view has been told of
    std::unique_ptr<Lettore> m_lettore;
    int m_conteggio = -1;
    int m_pagina = Pagina;
    QElapsedTimer m_ultimaLettura;
};

using ElencoPaginatoPtr = std::shared_ptr<ElencoPaginato>;
