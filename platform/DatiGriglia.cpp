/*
 * Binds a FlexGrid to a query on a connection. A SolaLettura control opens a paged list; the other
 * kinds open a recordset, in batch mode for Modifica and immediate mode for Immediata. Refresh
 * either rebuilds that binding or re-reads the bound recordset in place. The save and cancel calls
 * close the grid's edit before passing on to the recordset. Immediata rows are written through
 * scriviRiga when the grid reports a finished edit.
 */
#include "DatiGriglia.h"

#include "ErroreTrappola.h"
#include "FlexGrid.h"

#include <QWidget>

DatiGriglia::DatiGriglia(QObject* parent, Tipo tipo) : QObject(parent), m_tipo(tipo) {}

void DatiGriglia::setGriglia(FlexGrid* griglia) {
    // Setting the same grid again returns early, so AfterEdit is never connected twice.
    if (m_griglia == griglia)
        return;
    // Cutting the old grid's signals stops its edits from writing rows through this control.
    if (m_griglia)
        disconnect(m_griglia, nullptr, this, nullptr);
    m_griglia = griglia;
    if (!m_griglia)
        return;
    // Written after every handler of the edit has run, so the row goes out complete.
    connect(
        m_griglia, &FlexGrid::AfterEdit, this,
        [this](int riga, int) {
            // The kind is read when the queued signal arrives, so an impostaTipo call after
            // setGriglia still takes effect.
            if (m_tipo == Tipo::Immediata)
                scriviRiga(riga);
        },
        Qt::QueuedConnection);
}

void DatiGriglia::setRecordSource(const QString& sql, const Parametri& parametri) {
    m_sql = sql;
    m_parametri = parametri;
}

namespace {
// The same fields lead to the same connection; other fields may still (the key says).
bool stessaConnessione(const ParametriConnessione& a, const ParametriConnessione& b) {
    return (a.tipo == b.tipo && a.server == b.server && a.database == b.database && a.utente == b.utente &&
            a.postazione == b.postazione) ||
           a.chiave() == b.chiave();
}
} // namespace

void DatiGriglia::Refresh() {
    if (m_griglia)
        m_griglia->FinishEditing(true);
    if (m_tipo == Tipo::SolaLettura) {
        // m_elenco is replaced only after apri returns, so a refused query leaves the previous
        // list bound.
        ElencoPaginatoPtr elenco = ElencoPaginato::apri(m_conn, m_sql, m_parametri);
        m_elenco = elenco;
        // Resetting the copy makes the next Recordset() call read the new query.
        m_rs.reset();
        m_copiaElenco.reset();
        if (m_griglia)
            m_griglia->associa(elenco);
        return;
    }
    const ::Recordset::Modo modo = m_tipo == Tipo::Modifica ? ::Recordset::Modo::Batch : ::Recordset::Modo::Immediato;
    // The same query on the same connection, bound to the same grid: its rows are read again in
    // place instead of binding a new recordset to the grid.
    if (m_rs && m_griglia && m_griglia->recordset() == m_rs.get() && m_rs->isOpen() && m_rs->sql() == m_sql &&
        m_rs->modo() == modo && stessaConnessione(m_rs->connessione(), m_conn)) {
        m_elenco.reset();
        m_copiaElenco.reset();
        // dopoRilettura also runs before a failure is rethrown, so the grid never stays in its
        // pre-reread state.
        m_griglia->primaDiRileggere();
        try {
            m_rs->rileggi(m_parametri);
        } catch (...) {
            m_griglia->dopoRilettura();
            throw;
        }
        m_griglia->dopoRilettura();
        return;
    }
    // The new recordset is kept only if it opens, so a failure leaves m_rs and the grid as they
    // were.
    RecordsetPtr rs =
        ::Recordset::apri(m_conn, m_sql, m_parametri,
                          m_tipo == Tipo::Modifica ? ::Recordset::Modo::Batch : ::Recordset::Modo::Immediato);
    m_rs = rs;
    m_elenco.reset();
    m_copiaElenco.reset();
    if (m_griglia)
        m_griglia->associa(rs);
}

RecordsetPtr DatiGriglia::Recordset() {
    if (m_tipo != Tipo::SolaLettura)
        return m_rs;
    if (!m_elenco)
        return nullptr;
    // The copy is opened once and reused until a Refresh or a restore clears it.
    if (!m_copiaElenco)
        m_copiaElenco = ::Recordset::apri(m_conn, m_sql, m_parametri);
    return m_copiaElenco;
}

void DatiGriglia::UpdateBatch() {
    // FinishEditing without true keeps the edited value, unlike the dropping call in CancelBatch.
    if (m_griglia)
        m_griglia->FinishEditing();
    if (m_rs)
        m_rs->UpdateBatch();
}

void DatiGriglia::CancelBatch() {
    if (m_griglia)
        m_griglia->FinishEditing(true);
    if (m_rs)
        m_rs->CancelBatch();
}

void DatiGriglia::Update() {
    if (m_griglia)
        m_griglia->FinishEditing();
    if (m_griglia && m_griglia->Row() > 0)
        scriviRiga(m_griglia->Row());
}

std::function<void()> DatiGriglia::fotografia() {
    // The function is empty for the other kinds or before Refresh, so callers must check it before
    // calling.
    if (m_tipo != Tipo::Modifica || !m_rs)
        return {};
    // A restore that runs after the control is destroyed does nothing.
    const QPointer<DatiGriglia> questo(this);
    const RecordsetPtr rs = m_rs;
    const std::shared_ptr<const ::Recordset::Istantanea> righe = rs->istantanea();
    const QPointer<FlexGrid> griglia = m_griglia;
    const std::shared_ptr<const FlexGrid::Aspetto> aspetto = griglia ? griglia->aspetto() : nullptr;
    return [questo, rs, righe, griglia, aspetto] {
        if (!questo)
            return;
        questo->m_rs = rs;
        questo->m_elenco.reset();
        questo->m_copiaElenco.reset();
        if (griglia) {
            griglia->FinishEditing(true);
            // The grid is rebound only when it now shows another recordset, for example after a
            // Refresh.
            if (griglia->recordset() != rs.get())
                griglia->associa(rs);
        }
        rs->ripristina(*righe);
        if (griglia && aspetto)
            griglia->ripristinaAspetto(*aspetto);
    };
}

void DatiGriglia::scriviRiga(int rigaGriglia) {
    // Grid rows start at 1, so grid row 3 is record index 2. Rows outside 1..RecordCount are
    // ignored.
    if (!m_rs || m_tipo != Tipo::Immediata || rigaGriglia < 1 || rigaGriglia > m_rs->RecordCount())
        return;
    const QString finestra = m_griglia && m_griglia->window() ? m_griglia->window()->objectName() : QString();
    // The write runs under a label built from the window name and
    // objectName()+"_WillChangeRecord".
    ErroreTrappola::esegui(finestra, objectName() + QStringLiteral("_WillChangeRecord"), [&] {
        m_rs->vaiA(rigaGriglia - 1);
        m_rs->Update();
    });
}
