#pragma once

#include "Connessioni.h"
#include "ElencoPaginato.h"
#include "Recordset.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FlexGrid;

// The data control of a grid (adodc1, adodc2): a connection, a query with bound values, and
// the grid it fills. Refresh runs the query and binds the grid.
//
// Kinds, as the window designs it:
// - Modifica: the rows are editable and every addition, change and removal stays pending in
//   the recordset until UpdateBatch (a save) writes them all or CancelBatch drops them.
// - Immediata: each edited row is written as soon as the edit and its handlers are done, and
//   a removed row is deleted at once.
// - SolaLettura: a list (main list, lookup) read a page at a time as the user scrolls.
class DatiGriglia : public QObject {
    Q_OBJECT

public:
    enum class Tipo { Modifica, Immediata, SolaLettura };

    explicit DatiGriglia(QObject* parent = nullptr, Tipo tipo = Tipo::Modifica);

    Tipo tipo() const { return m_tipo; }
    void impostaTipo(Tipo tipo) { m_tipo = tipo; }
    void setGriglia(FlexGrid* griglia);
    FlexGrid* griglia() const { return m_griglia; }

    // The connection (the original's connection string) and the query (record source).
    void impostaConnessione(const ParametriConnessione& p) { m_conn = p; }
    const ParametriConnessione& connessione() const { return m_conn; }
    void setRecordSource(const QString& sql, const Parametri& parametri = {});
    QString RecordSource() const { return m_sql; }
    const Parametri& parametri() const { return m_parametri; }

    // Runs the query and binds the grid (its edit in progress is dropped). Throws
    // ErroreDatabase when the engine refuses the query; the grid then keeps what it showed.
    void Refresh();

    // The rows: the bound recordset of an editable control; for a list, a recordset of the
    // whole query in its order, read on first request (an export). Null before Refresh.
    RecordsetPtr Recordset();
    ElencoPaginatoPtr elenco() const { return m_elenco; }

    // Ends the grid's edit in progress so its value is part of the batch, then writes every
    // pending change in one transaction (inside a save's open transaction: as part of it).
    void UpdateBatch();
    // Drops the grid's edit in progress and every pending change: the rows as last loaded or
    // stored come back.
    void CancelBatch();
    // Writes the current grid row now (Immediata).
    void Update();
    // What the grid of a Modifica control shows, as it stands: its rows (pending changes included) and
    // their look (FlexGrid::aspetto). The function returned puts it back, needing nothing of the
    // database; none for the other kinds, whose rows are the database's.
    std::function<void()> fotografia();

private:
    void scriviRiga(int rigaGriglia);

    Tipo m_tipo;
    QPointer<FlexGrid> m_griglia;
    ParametriConnessione m_conn;
    QString m_sql;
    Parametri m_parametri;
    RecordsetPtr m_rs;
    ElencoPaginatoPtr m_elenco;
    RecordsetPtr m_copiaElenco;
};
