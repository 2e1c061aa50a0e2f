/*
 * Holds the rows of a SELECT in memory, reached by a cursor (`MoveNext`, `Find`, `Field`,
 * `setField`) and shown as a flat Qt table model. Rows are read at once in `carica`; the result's
 * shape, including the one table it can be written back to, is cached with the prepared statement.
 * Each row keeps its current and original values and a state (unchanged, modified, new). In
 * `Modo::Immediato` a changed row is written as soon as the cursor leaves it. In `Modo::Batch`
 * changes and deletions wait for `UpdateBatch`, which drops them only after the enclosing
 * transaction commits. `m_versione` counts every change, so a late commit callback can tell that
 * the rows have moved on.
 */
#include "Recordset.h"

#include "Dialetto.h"
#include "Errori.h"
#include "NomiCampi.h"
#include "Sql.h"
#include "Transazione.h"
#include "ValoriSql.h"

#include <algorithm>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QPointer>

namespace {

using ValoriSql::nullo;

// Loose equality used by `Find`: a null matches only a null, numbers of any of these types compare
// as doubles, and a date on either side compares as dates; anything else compares as text ignoring
// case, so "abc" matches "ABC".
bool uguali(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const int ta = a.typeId(), tb = b.typeId();
    const bool na = ta == QMetaType::Int || ta == QMetaType::LongLong || ta == QMetaType::Double ||
                    ta == QMetaType::UInt || ta == QMetaType::ULongLong || ta == QMetaType::Short;
    const bool nb = tb == QMetaType::Int || tb == QMetaType::LongLong || tb == QMetaType::Double ||
                    tb == QMetaType::UInt || tb == QMetaType::ULongLong || tb == QMetaType::Short;
    // For example Int 5 and Double 5.0 both become 5.0 and match.
    if (na && nb)
        return a.toDouble() == b.toDouble();
    if (ta == QMetaType::QDate || tb == QMetaType::QDate)
        return a.toDate() == b.toDate();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

bool virgolaMobile(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

} // namespace

// The recordset is loaded before it is returned, so an error from the statement propagates out of
// `apri` itself.
RecordsetPtr Recordset::apri(const ParametriConnessione& conn, const QString& sql, const Parametri& parametri,
                             Modo modo) {
    RecordsetPtr rs(new Recordset());
    rs->m_conn = conn;
    rs->m_modo = modo;
    rs->carica(sql, parametri);
    return rs;
}

namespace {
// The columns of a statement's result and what follows from them, worked out at its first run
// and kept with the prepared statement.
struct FormaRisultato {
    // Field names as the select list spells them, in result order; every other per-column vector
    // here is indexed the same way.
    QStringList campi;
    QVector<QMetaType> tipi;
    QVector<QByteArray> dichiarati; // SQLite: declared types
    QString tabella;                // the one table it reads, when it can be written back
    // For each field, whether it is a column of `tabella`; only those fields are written by INSERT
    // and UPDATE or matched when there is no key.
    QVector<bool> colonnaTabella;
    QStringList chiavi;
    // The position in `campi` of each primary-key column, in `chiavi` order; -1 marks a key column
    // the select list lacks.
    QVector<int> indiciChiave;
    // Only true when `tabella` is set and every key column is among the fields.
    bool aggiornabile = false;
};

// Case-insensitive position of `nome` in `campi`, or -1 when absent.
int indice(const QStringList& campi, const QString& nome) {
    for (int i = 0; i < campi.size(); ++i)
        if (campi[i].compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The columns, from the statement just run (no other statement may run before its rows are read:
// PostgreSQL hands them over one by one).
std::shared_ptr<FormaRisultato> colonneRisultato(const QSqlQuery& q, bool sqlite, const QString& sql) {
    auto f = std::make_shared<FormaRisultato>();
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        f->campi << rec.fieldName(i);
    // The engine's names are replaced by the spelling in the statement, so a heading reads
    // "CodIVA" on both PostgreSQL and SQLite.
    f->campi = NomiCampi::comeScritti(sql, f->campi);
    if (sqlite)
        f->dichiarati = ValoriSql::tipiDichiaratiSQLite(q, rec.count());
    // On SQLite the declared column types feed the type detection; elsewhere `dichiarati` is left
    // empty.
    f->tipi = ValoriSql::tipiColonne(q, f->dichiarati);
    return f;
}

// The table behind the result, once its rows are read.
void tabellaRisultato(const QSqlDatabase& db, FormaRisultato* f, const QString& sql) {

    // Updatable when the query reads one table (no join, grouping or union) that has a primary key.
    static const QRegularExpression unaTabella(
        QStringLiteral("^\\s*SELECT\\s+(?!DISTINCT\\b)(.+?)\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*|\"[^\"]+\")"
                       "(\\s+(?:WHERE|ORDER|LIMIT)\\b.*)?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A join, grouping or union anywhere in the text, including a subquery in the WHERE, rules the
    // result out even when the outer shape matches.
    static const QRegularExpression vietate(QStringLiteral("\\b(JOIN|GROUP\\s+BY|UNION)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // "SELECT * FROM Clienti WHERE Cod = 1" matches with capture 2 "Clienti"; "FROM a, b" and
    // DISTINCT do not match, so the result stays read-only.
    const QRegularExpressionMatch m = unaTabella.match(sql);
    if (m.hasMatch() && !vietate.match(sql).hasMatch()) {
        QString t = m.captured(2);
        // A quoted name loses its two quotes before it is looked up.
        if (t.startsWith(QLatin1Char('"')))
            t = t.mid(1, t.size() - 2);
        const Dialetto::StrutturaTabella struttura = Dialetto::struttura(db, t);
        const QStringList& colonne = struttura.colonne;
        // A table the dialect reports no columns for leaves `tabella` empty, so
        // `verificaAggiornabile` refuses writes.
        if (!colonne.isEmpty()) {
            f->tabella = t;
            f->colonnaTabella.resize(f->campi.size());
            for (int i = 0; i < f->campi.size(); ++i)
                f->colonnaTabella[i] = colonne.contains(f->campi[i], Qt::CaseInsensitive);
            // A table without a key leaves the loop below empty, so `chiaviPresenti` stays true
            // and the table is still updatable.
            f->chiavi = struttura.chiavi;
            bool chiaviPresenti = true;
            for (const QString& k : std::as_const(f->chiavi)) {
                const int i = indice(f->campi, k);
                if (i < 0)
                    chiaviPresenti = false;
                // The -1 entry is still appended, so `indiciChiave` stays aligned with `chiavi`.
                f->indiciChiave << i;
            }
            // A table without a key (the single-row parameter tables) is written back by
            // matching the row's original values.
            f->aggiornabile = chiaviPresenti;
        }
    }
}
} // namespace

// The version bump voids any `UpdateBatch` commit callback still waiting, so stale rows cannot
// overwrite the fresh ones.
void Recordset::leggiDiNuovo(const Parametri& parametri) {
    m_righe.clear();
    m_caricate.clear();
    m_eliminate.clear();
    m_dopoEliminazione = false;
    ++m_versione;
    carica(m_sql, parametri);
}

void Recordset::Requery(const Parametri& parametri) {
    // The reset is ended even when loading throws, so the view never stays inside an unfinished
    // reset.
    beginResetModel();
    try {
        leggiDiNuovo(parametri);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void Recordset::rileggi(const Parametri& parametri) {
    // Re-reads while telling views only what changed, keeping their selection and scroll where
    // possible.
    const QList<Riga> vecchie = m_righe;
    const QStringList campiPrima = m_campi;
    const QVector<QMetaType> tipiPrima = m_tipi;
    try {
        leggiDiNuovo(parametri);
    } catch (...) {
        // Nothing read: the view is told the rows are gone, as a reset would.
        m_righe = vecchie;
        // The old rows were put back just before, so the reset starts from the row count the views
        // last saw.
        beginResetModel();
        m_righe.clear();
        endResetModel();
        throw;
    }
    // The views see the old rows until they are told of each change.
    QList<Riga> nuove = m_righe;
    // The old rows are put back so each begin/end pair below runs against the count the views
    // still hold.
    m_righe = vecchie;
    // A different column list cannot be reported row by row: the old columns are restored for
    // `beginResetModel`, then the new shape is installed.
    if (m_campi != campiPrima) {
        const QStringList campi = m_campi;
        const QVector<QMetaType> tipi = m_tipi;
        m_campi = campiPrima;
        m_tipi = tipiPrima;
        beginResetModel();
        m_campi = campi;
        m_tipi = tipi;
        m_righe = nuove;
        endResetModel();
        return;
    }
    const int prima = int(vecchie.size()), dopo = int(nuove.size());
    // With 10 old rows and 7 new ones, rows 7–9 are removed and rows 0–6 are reported as changed;
    // with 7 old and 10 new, rows 7–9 are inserted.
    if (dopo < prima) {
        beginRemoveRows({}, dopo, prima - 1);
        m_righe.resize(dopo);
        endRemoveRows();
    } else if (dopo > prima) {
        beginInsertRows({}, prima, dopo - 1);
        m_righe = nuove;
        endInsertRows();
    }
    m_righe = nuove;
    // Rows both old and new may hold new values, so all their cells are reported changed.
    if (qMin(prima, dopo) > 0 && !m_campi.isEmpty())
        emit dataChanged(index(0, 0), index(qMin(prima, dopo) - 1, int(m_campi.size()) - 1));
}

void Recordset::carica(const QString& sql, const Parametri& p) {
    m_sql = sql;
    // The cached INSERT texts depend on the field list, which a new statement may change.
    m_inserimenti.clear();
    QSqlDatabase db = Connessioni::apri(m_conn);
    const bool sqlite = Dialetto::motore(db) == Motore::SQLite;
    // The rows are read at once: the statement stays prepared for the next read of the same
    // text, with the shape of its result.
    const std::shared_ptr<Sql::IstruzioneRiusata> istruzione = Sql::preparataRiusata(db, sql, p);
    QSqlQuery& q = istruzione->query;
    std::shared_ptr<FormaRisultato> nuova;
    // Only the first run of this statement text works out the shape; later runs reuse the one
    // stored with the prepared statement.
    if (!istruzione->forma)
        nuova = colonneRisultato(q, sqlite, sql);
    const auto* f = nuova ? nuova.get() : static_cast<const FormaRisultato*>(istruzione->forma.get());
    m_campi = f->campi;
    m_tipi = f->tipi;
    const int n = m_campi.size();
    while (q.next()) {
        Riga r;
        r.valori.resize(n);
        for (int i = 0; i < n; ++i)
            r.valori[i] = ValoriSql::leggi(q, i, sqlite, f->dichiarati);
        r.originali = r.valori;
        m_righe << r;
    }
    // The statement is finished before `tabellaRisultato` queries the table structure, as no other
    // statement may run while this one still holds rows.
    q.finish();
    // The shape is stored only once the table facts are filled in, so a reused shape always
    // carries them.
    if (nuova) {
        tabellaRisultato(db, nuova.get(), sql);
        istruzione->forma = nuova;
    }
    m_caricate = m_righe;
    // The cursor starts on the first row, which is also the end when there are no rows.
    m_pos = 0;
    m_aperto = true;
    m_tabella = f->tabella;
    m_colonnaTabella = f->colonnaTabella;
    m_chiavi = f->chiavi;
    m_indiciChiave = f->indiciChiave;
    m_aggiornabile = f->aggiornabile;
}

// An empty recordset is at both ends; otherwise -1 is before the first row and `size()` is after
// the last.
bool Recordset::Bof() const { return m_righe.isEmpty() || m_pos < 0; }
bool Recordset::Eof() const { return m_righe.isEmpty() || m_pos >= m_righe.size(); }

void Recordset::salvaCorrenteSeInSospeso() {
    // Leaving a changed row in immediate mode writes it first; `Update` itself does nothing in
    // batch mode.
    if (m_modo == Modo::Immediato && m_pos >= 0 && m_pos < m_righe.size() &&
        m_righe[m_pos].stato != Stato::Invariata)
        Update();
}

void Recordset::MoveFirst() {
    salvaCorrenteSeInSospeso();
    m_dopoEliminazione = false;
    m_pos = 0;
}
void Recordset::MoveLast() {
    salvaCorrenteSeInSospeso();
    m_dopoEliminazione = false;
    m_pos = m_righe.isEmpty() ? 0 : m_righe.size() - 1;
}
// With rows A, B, C and the cursor on B, `Delete` leaves A, C with C at the same index, and this
// call stays on C.
void Recordset::MoveNext() {
    if (Eof())
        throw ErroreApplicazione(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    salvaCorrenteSeInSospeso();
    if (m_dopoEliminazione)
        m_dopoEliminazione = false; // the row after the deleted one is already current
    else
        ++m_pos;
}
void Recordset::MovePrevious() {
    if (Bof())
        throw ErroreApplicazione(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    salvaCorrenteSeInSospeso();
    m_dopoEliminazione = false;
    --m_pos;
}

void Recordset::vaiA(int indice) {
    salvaCorrenteSeInSospeso();
    m_dopoEliminazione = false;
    // The cursor can be put before the first row (-1) or after the last (`size()`), never further
    // out.
    m_pos = qBound(-1, indice, int(m_righe.size()));
}

bool Recordset::Find(const QString& campo, const QVariant& valore) {
    const int c = indiceCampo(campo);
    if (c < 0)
        throw ErroreApplicazione(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    salvaCorrenteSeInSospeso();
    m_dopoEliminazione = false;
    // The search includes the current row and goes forward; from before the start it begins at row
    // 0.
    for (int i = qMax(0, m_pos); i < m_righe.size(); ++i) {
        if (uguali(m_righe[i].valori[c], valore)) {
            m_pos = i;
            return true;
        }
    }
    // No match leaves the cursor at the end, so `Eof` is then true.
    m_pos = m_righe.size();
    return false;
}

int Recordset::indiceCampo(const QString& nome) const {
    for (int i = 0; i < m_campi.size(); ++i)
        if (m_campi[i].compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A closed recordset fails first with 3704; a cursor off the rows fails with 3021.
void Recordset::controllaPosizione() const {
    if (!m_aperto)
        throw ErroreApplicazione(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    if (m_pos < 0 || m_pos >= m_righe.size())
        throw ErroreApplicazione(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

QVariant Recordset::Field(const QString& nome) const {
    const int i = indiceCampo(nome);
    if (i < 0)
        throw ErroreApplicazione(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal. (%1)").arg(nome));
    return Field(i);
}

QVariant Recordset::Field(int indice) const {
    controllaPosizione();
    if (indice < 0 || indice >= m_campi.size())
        throw ErroreApplicazione(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return m_righe[m_pos].valori[indice];
}

QString Recordset::testo(const QString& nome) const {
    return testoValore(Field(nome));
}

QString Recordset::testo(int indice) const {
    return testoValore(Field(indice));
}

// Null gives an empty string, a date gives day/month/year, and a double is written with the
// default locale's separators and up to 15 significant digits.
QString Recordset::testoValore(const QVariant& v) {
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::Double)
        return QLocale().toString(v.toDouble(), 'g', 15);
    return v.toString();
}

void Recordset::setField(const QString& nome, const QVariant& valore) {
    const int i = indiceCampo(nome);
    if (i < 0)
        throw ErroreApplicazione(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal. (%1)").arg(nome));
    setField(i, valore);
}

void Recordset::setField(int indice, const QVariant& valore) {
    controllaPosizione();
    impostaValore(m_pos, indice, valore);
}

QVariant Recordset::valore(int riga, int campo) const {
    if (riga < 0 || riga >= m_righe.size() || campo < 0 || campo >= m_campi.size())
        return {};
    return m_righe[riga].valori[campo];
}

QVariant Recordset::valoreOriginale(int riga, int campo) const {
    if (riga < 0 || riga >= m_righe.size() || campo < 0 || campo >= m_campi.size())
        return {};
    return m_righe[riga].originali[campo];
}

void Recordset::impostaValore(int riga, int campo, const QVariant& v) {
    if (riga < 0 || riga >= m_righe.size() || campo < 0 || campo >= m_campi.size())
        throw ErroreApplicazione(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    Riga& r = m_righe[riga];
    // An invalid variant stores the typed null; any other value is converted into the form bound
    // to SQL.
    r.valori[campo] = v.isValid() ? Sql::valoreDaLegare(v) : nullo();
    // A new row stays new, so it is later inserted rather than updated.
    if (r.stato == Stato::Invariata)
        r.stato = Stato::Modificata;
    // Every edit bumps the version, which voids a pending commit callback.
    ++m_versione;
    emit dataChanged(index(riga, campo), index(riga, campo));
}

void Recordset::verificaAggiornabile() const {
    if (!m_aperto)
        throw ErroreApplicazione(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    if (m_tabella.isEmpty() || !m_aggiornabile)
        throw ErroreApplicazione(3251, QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."));
}

// The row is all nulls and exists only in memory until `Update` or `UpdateBatch` inserts it.
int Recordset::inserisciRiga(int indice) {
    verificaAggiornabile();
    indice = qBound(0, indice, int(m_righe.size()));
    Riga r;
    r.valori.fill(nullo(), m_campi.size());
    r.originali = r.valori;
    r.stato = Stato::Nuova;
    beginInsertRows({}, indice, indice);
    m_righe.insert(indice, r);
    ++m_versione;
    endInsertRows();
    return indice;
}

int Recordset::inserisciRighe(int indice, const QList<QVector<QVariant>>& valori) {
    verificaAggiornabile();
    indice = qBound(0, indice, int(m_righe.size()));
    if (valori.isEmpty())
        return indice;
    QVector<Riga> nuove(valori.size());
    for (int i = 0; i < valori.size(); ++i) {
        Riga& r = nuove[i];
        r.valori.fill(nullo(), m_campi.size());
        r.originali = r.valori;
        r.stato = Stato::Nuova;
        const QVector<QVariant>& v = valori[i];
        // Values beyond the field count are dropped, and invalid ones leave the cell null.
        for (int c = 0; c < v.size() && c < m_campi.size(); ++c)
            if (v[c].isValid())
                r.valori[c] = Sql::valoreDaLegare(v[c]);
    }
    beginInsertRows({}, indice, indice + int(nuove.size()) - 1);
    // Default rows make room, and the prepared rows are then moved in, so a single insert signal
    // covers the whole block.
    m_righe.insert(indice, nuove.size(), Riga{});
    std::move(nuove.begin(), nuove.end(), m_righe.begin() + indice);
    ++m_versione;
    endInsertRows();
    return indice;
}

void Recordset::AddNew() {
    salvaCorrenteSeInSospeso();
    m_dopoEliminazione = false;
    // The pending row is saved before the append, because the new row becomes current and the old
    // one would otherwise be left unsaved.
    m_pos = inserisciRiga(m_righe.size());
}

void Recordset::Update() {
    // Checked before anything else, so even a batch-mode call fails on a read-only recordset.
    verificaAggiornabile();
    if (m_pos < 0 || m_pos >= m_righe.size())
        return;
    if (m_modo == Modo::Batch)
        return; // stays pending until UpdateBatch
    Riga& r = m_righe[m_pos];
    if (r.stato == Stato::Invariata)
        return;
    Sql::Preparate istruzioni(Connessioni::apri(m_conn));
    scriviRiga(istruzioni, r);
    // The loaded copy now reflects the write, so `CancelBatch` returns to this state rather than
    // to the values before it.
    m_caricate = m_righe;
}

void Recordset::eliminaRiga(int indice) {
    verificaAggiornabile();
    if (indice < 0 || indice >= m_righe.size())
        throw ErroreApplicazione(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    const Riga r = m_righe[indice];
    // A new row never reached the database, so removing it from memory is enough.
    if (r.stato != Stato::Nuova) {
        if (m_modo == Modo::Immediato) {
            Sql::Preparate istruzioni(Connessioni::apri(m_conn));
            cancellaRiga(istruzioni, r);
        } else {
            m_eliminate << r;
        }
    }
    beginRemoveRows({}, indice, indice);
    m_righe.removeAt(indice);
    ++m_versione;
    endRemoveRows();
    // The first loaded row with the same original values is dropped as well, so `CancelBatch` does
    // not bring back a row already deleted in the database.
    if (m_modo == Modo::Immediato) {
        for (int i = 0; i < m_caricate.size(); ++i)
            if (m_caricate[i].originali == r.originali) {
                m_caricate.removeAt(i);
                break;
            }
    }
}

void Recordset::Delete() {
    controllaPosizione();
    eliminaRiga(m_pos);
    m_dopoEliminazione = true; // the next MoveNext stays on the row that took its place
}

// True when any deletion waits or any row is new or modified.
bool Recordset::modificheInSospeso() const {
    if (!m_eliminate.isEmpty())
        return true;
    for (const Riga& r : m_righe)
        if (r.stato != Stato::Invariata)
            return true;
    return false;
}

// The row is located by its original values, so a key the user changed still finds the stored row;
// the parameters are added to `p` under names k0, k1 and so on.
QString Recordset::condizioneChiave(const Riga& r, Parametri& p) const {
    QStringList parti;
    if (!m_chiavi.isEmpty()) {
        for (int k = 0; k < m_chiavi.size(); ++k) {
            const QString nomeP = QStringLiteral("k%1").arg(k);
            parti << Dialetto::nome(m_chiavi[k]) + QStringLiteral(" = :") + nomeP;
            // Keys are bound from `originali`, via their positions in `indiciChiave`.
            p.insert(nomeP, r.originali[m_indiciChiave[k]]);
        }
    } else {
        // No key: match the row by its original values (floating values are left out, as
        // they may not round-trip exactly).
        for (int i = 0; i < m_campi.size(); ++i) {
            if (!m_colonnaTabella.value(i))
                continue;
            const QVariant& o = r.originali[i];
            if (o.isNull()) {
                parti << Dialetto::nome(m_campi[i]) + QStringLiteral(" IS NULL");
            } else if (!virgolaMobile(o)) {
                const QString nomeP = QStringLiteral("k%1").arg(i);
                parti << Dialetto::nome(m_campi[i]) + QStringLiteral(" = :") + nomeP;
                p.insert(nomeP, o);
            }
        }
    }
    // With Codice "A", Note null and Prezzo 1.5 this yields "Codice = :k0 AND Note IS NULL"; with
    // nothing usable it is "1 = 1", which matches every row.
    return parti.isEmpty() ? QStringLiteral("1 = 1") : parti.join(QStringLiteral(" AND "));
}

void Recordset::scriviRiga(Sql::Preparate& istruzioni, Riga& r) {
    Parametri p;
    QString sql;
    if (r.stato == Stato::Nuova) {
        // The table's columns the row holds a value for; rows with the same ones share the
        // statement's text, built once.
        QByteArray scritte(m_campi.size(), '0');
        QVector<QVariant> valori;
        valori.reserve(m_campi.size());
        for (int i = 0; i < m_campi.size(); ++i) {
            if (!m_colonnaTabella.value(i) || r.valori[i].isNull())
                continue;
            scritte[i] = '1';
            valori << r.valori[i];
        }
        // A new row with no table value to write is refused rather than inserting an empty row.
        if (valori.isEmpty())
            throw ErroreApplicazione(3219, QStringLiteral("Operation is not allowed in this context."));
        // The mask marks the written fields: with three fields and values in the first and third
        // it is "101", giving columns with placeholders :v0 and :v2.
        auto ins = m_inserimenti.constFind(scritte);
        if (ins == m_inserimenti.cend()) {
            Inserimento nuovo;
            QStringList colonne;
            for (int i = 0; i < m_campi.size(); ++i)
                if (scritte[i] == '1') {
                    colonne << Dialetto::nome(m_campi[i]);
                    nuovo.segnaposto << QStringLiteral(":v%1").arg(i);
                }
            nuovo.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Dialetto::nome(m_tabella), colonne.join(QStringLiteral(", ")),
                                 nuovo.segnaposto.join(QStringLiteral(", ")));
            ins = m_inserimenti.insert(scritte, nuovo);
        }
        // The values follow the placeholders in field order, as both were built skipping the same
        // fields.
        istruzioni.esegui(ins->sql, ins->segnaposto, valori);
    } else if (r.stato == Stato::Modificata) {
        QStringList assegnazioni;
        for (int i = 0; i < m_campi.size(); ++i) {
            const QVariant& a = r.valori[i];
            const QVariant& o = r.originali[i];
            // A change is a switch between null and non-null, or unequal non-null values;
            // unchanged fields are left out of the SET list.
            const bool cambiato = a.isNull() != o.isNull() || (!a.isNull() && !(a == o));
            if (!m_colonnaTabella.value(i) || !cambiato)
                continue;
            const QString nomeP = QStringLiteral("v%1").arg(i);
            assegnazioni << Dialetto::nome(m_campi[i]) + QStringLiteral(" = :") + nomeP;
            // A null is bound as an invalid QVariant; the v and k prefixes keep SET and WHERE
            // parameters apart.
            p.insert(nomeP, r.valori[i].isNull() ? QVariant() : r.valori[i]);
        }
        if (!assegnazioni.isEmpty()) {
            const QString dove = condizioneChiave(r, p);
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(Dialetto::nome(m_tabella), assegnazioni.join(QStringLiteral(", ")), dove);
            // No row matched the original values, so the error is raised before the row is marked
            // saved and the change stays pending.
            if (istruzioni.esegui(sql, p).numRowsAffected() == 0)
                throw ErroreDatabase(-2147217864,
                                     QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
        }
    }
    // A modified row with nothing to assign is also marked saved here.
    r.stato = Stato::Invariata;
    r.originali = r.valori;
}

void Recordset::cancellaRiga(Sql::Preparate& istruzioni, const Riga& r) {
    Parametri p;
    const QString dove = condizioneChiave(r, p);
    istruzioni.esegui(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Dialetto::nome(m_tabella), dove), p);
}

// The writes are applied to a copy, so until the commit `m_righe` still shows the changes as
// pending.
void Recordset::UpdateBatch() {
    verificaAggiornabile();
    if (!modificheInSospeso())
        return;
    // Deletions go first, then updates, then inserts, so a freed key value can be reused by an
    // insert.
    QVector<Riga> righe = m_righe;
    {
        // All writes of one call share this transaction and the one prepared-statement set.
        Transazione t(m_conn);
        Sql::Preparate istruzioni(Connessioni::apri(m_conn));
        for (const Riga& r : std::as_const(m_eliminate))
            cancellaRiga(istruzioni, r);
        // Updates of existing rows first, so a renumbered key frees its value before an insert takes it.
        for (Riga& r : righe)
            if (r.stato == Stato::Modificata)
                scriviRiga(istruzioni, r);
        for (Riga& r : righe)
            if (r.stato == Stato::Nuova)
                scriviRiga(istruzioni, r);
        t.conferma();
    }
    // The changes stop being pending only when they are really stored: inside a save's
    // transaction, when that commits. If it rolls back they stay pending, so the next save
    // writes them again instead of losing them.
    QPointer<Recordset> questo(this);
    // The version taken after the writes: any later edit, insert, delete, reload or cancel changes
    // it, and the callback then leaves the rows alone.
    const int versione = m_versione;
    Transazione::dopoConferma(m_conn, [questo, versione, righe] {
        if (!questo || questo->m_versione != versione)
            return;
        questo->m_righe = righe;
        questo->m_eliminate.clear();
        questo->m_caricate = righe;
    });
}

// Rows return to the last loaded or saved state with their original values, and batch deletions
// are forgotten.
void Recordset::CancelBatch() {
    beginResetModel();
    ++m_versione;
    m_righe = m_caricate;
    for (Riga& r : m_righe) {
        r.valori = r.originali;
        r.stato = Stato::Invariata;
    }
    m_eliminate.clear();
    // The cursor is clamped to the first row up to the end position; a cursor before the first row
    // becomes 0.
    m_pos = qBound(0, m_pos, int(m_righe.size()));
    m_dopoEliminazione = false;
    endResetModel();
}

// The snapshot covers rows, loaded rows, deletions and cursor, but not the fields or the table.
std::shared_ptr<const Recordset::Istantanea> Recordset::istantanea() const {
    return std::make_shared<const Istantanea>(
        Istantanea{m_righe, m_caricate, m_eliminate, m_pos, m_dopoEliminazione});
}

// Restoring bumps the version, so a commit callback from before the snapshot cannot overwrite the
// restored rows.
void Recordset::ripristina(const Istantanea& i) {
    beginResetModel();
    ++m_versione;
    m_righe = i.righe;
    m_caricate = i.caricate;
    m_eliminate = i.eliminate;
    m_pos = i.pos;
    m_dopoEliminazione = i.dopoEliminazione;
    endResetModel();
}

// The field list is kept, so `columnCount` still reports it with no rows, while cursor calls fail
// with 3704.
void Recordset::Close() {
    beginResetModel();
    ++m_versione;
    m_aperto = false;
    m_righe.clear();
    m_caricate.clear();
    m_eliminate.clear();
    m_pos = -1;
    endResetModel();
}

// A flat table: any valid parent has no children.
int Recordset::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_righe.size(); }
int Recordset::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_campi.size(); }

QVariant Recordset::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = valore(index.row(), index.column());
    // A stored null comes back invalid, so views show an empty cell.
    return v.isNull() ? QVariant() : v;
}

// An out-of-range index throws from `impostaValore` instead of returning false.
bool Recordset::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    impostaValore(index.row(), index.column(), value);
    return true;
}

// Columns show the field names as the statement spells them; rows show 1-based numbers.
QVariant Recordset::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_campi.value(section);
    return section + 1;
}

Qt::ItemFlags Recordset::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Every column is editable on an updatable recordset, including fields outside the table,
    // which `scriviRiga` does not write.
    if (m_aggiornabile)
        f |= Qt::ItemIsEditable;
    return f;
}
