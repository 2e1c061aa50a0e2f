#include "QuantitaEvase.h"

#include "Errori.h"
#include "QN7Form.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QSqlQuery>

#include <algorithm>

using namespace RegistrazioniComuni;

namespace QuantitaEvase {

namespace {

// Quantities carry four decimals: the margin absorbs the binary remainder of sums on SQLite.
constexpr double Margine = 0.00005;

QString margine() {
    return QString::number(Margine, 'f', 5);
}

// Rows of document :idN linked to source :sorgenteN that carry their quantity (%2: the rows table).
const char* const RigheCollegate =
    "FROM %2 r WHERE r.IDDoc = :id%1 AND r.LinkDocHead = :sorgente%1 AND COALESCE(r.TipoRiga, 0) <> 3";

QString righeCollegate(int n, const QString& righe) {
    return QString::fromLatin1(RigheCollegate).arg(QString::number(n), righe);
}

// Moves the quantities of the document's rows linked to one source, in one statement: segno
// +1 carries them, -1 takes them back.
void sposta(const QSqlDatabase& db, const QString& righe, int idDoc, int sorgente, int segno) {
    Sql::esegui(db,
                QStringLiteral("UPDATE %4 SET QtaFatturata = COALESCE(QtaFatturata, 0) %1 "
                               "(SELECT COALESCE(SUM(r.Qta), 0) %2 AND r.LinkDocRow = %4.IDRiga) "
                               "WHERE %4.IDDoc = :sorgente AND %4.IDRiga IN (SELECT r.LinkDocRow %3)")
                    .arg(segno > 0 ? QStringLiteral("+") : QStringLiteral("-"), righeCollegate(1, righe),
                         righeCollegate(2, righe), righe),
                {{QStringLiteral("sorgente"), sorgente},
                 {QStringLiteral("id1"), idDoc},
                 {QStringLiteral("sorgente1"), sorgente},
                 {QStringLiteral("id2"), idDoc},
                 {QStringLiteral("sorgente2"), sorgente}});
}

// The source document as the refusal names it, with its article ("dell'Ordine").
QString nomeSorgente(int tipo) {
    switch (tipo) {
    case 1:
        return QStringLiteral("dell'Offerta");
    case 2:
    case 11:
        return QStringLiteral("dell'Ordine");
    case 3:
    case 12:
        return QStringLiteral("del DDT");
    case 22:
        return QStringLiteral("della Fattura Acc.");
    case 4:
    case 13:
        return QStringLiteral("della Fattura");
    default:
        return QStringLiteral("del documento");
    }
}

// Refuses a carry that took a source row beyond its quantity, when `q` (queryEccedenza) finds
// one: another document took the quantity meanwhile (two workstations imported the same open
// row), or the row was imported twice. Names the source document and row; the save's
// transaction then stores nothing.
void rifiutaEccedenza(QSqlQuery& q) {
    if (!q.next()) {
        q.finish();
        return;
    }
    const QString testo =
        QStringLiteral("La riga %1 %2 N° %3%4 è stata evasa nel frattempo da un altro documento")
            .arg(q.value(3).toString(), nomeSorgente(q.value(0).toInt()), q.value(1).toString(),
                 q.value(2).toString());
    q.finish();
    throw Rifiuto(QStringLiteral("Documento non salvato:"), testo);
}

// The source rows of :sorgente that `righe` selects and that carry more than their quantity,
// with the head that names them: kind, number, suffix, row.
QString queryEccedenza(const TabelleDocumento& tab, const QString& righe) {
    return QStringLiteral(
               "SELECT h.TipoDocumento, h.NumeroDocumento, %3, s.IDRiga FROM %1 s "
               "INNER JOIN %2 h ON h.IDDoc = s.IDDoc "
               "WHERE s.IDDoc = :sorgente AND COALESCE(s.QtaFatturata, 0) > COALESCE(s.Qta, 0) + %4 "
               "AND %5 ORDER BY s.IDRiga")
        .arg(tab.righe, tab.testa, tab.suffisso ? QStringLiteral("h.Suffisso") : QStringLiteral("''"),
             margine(), righe);
}

void controllaEccedenza(const QSqlDatabase& db, const TabelleDocumento& tab, int idDoc, int sorgente) {
    QSqlQuery q = Sql::esegui(
        db,
        queryEccedenza(
            tab, QStringLiteral("s.IDRiga IN (SELECT r.LinkDocRow %1)").arg(righeCollegate(1, tab.righe))),
        {{QStringLiteral("sorgente"), sorgente},
         {QStringLiteral("id1"), idDoc},
         {QStringLiteral("sorgente1"), sorgente}});
    rifiutaEccedenza(q);
}

// The quantities the stored linked rows of the document (text rows aside) hold, by source row;
// `chiusa`: the source row was closed explicitly. F12 and the close flag of the source document
// both write QtaFatturata = Qta, so a closed row has nothing open and counts more than the
// linked rows of every document carry from it (read through the links' index, also by the plan
// made without the values: "c.LinkDocHead > 0", see EliminazioneDocumento::haDocumentiCollegati).
// A row carried whole has nothing open too, but counts exactly what they carry: it is not closed,
// and each document moves it by what it changes. A source row no longer there counts as closed.
RigheEvase perRigaSorgente(const QSqlDatabase& db, const QString& righe, int idDoc) {
    RigheEvase l;
    QSqlQuery q = Sql::esegui(
        db,
        QStringLiteral(
            "SELECT a.LinkDocHead, a.LinkDocRow, a.Qta, CASE WHEN s.IDRiga IS NULL OR "
            "(COALESCE(s.QtaFatturata, 0) >= COALESCE(s.Qta, 0) - %2 AND COALESCE(s.QtaFatturata, 0) > "
            "(SELECT COALESCE(SUM(c.Qta), 0) FROM %1 c WHERE c.LinkDocHead = s.IDDoc AND c.LinkDocHead > 0 "
            "AND c.LinkDocRow = s.IDRiga AND COALESCE(c.TipoRiga, 0) <> 3) + %2) THEN 1 ELSE 0 END "
            "FROM (SELECT r.LinkDocHead, r.LinkDocRow, SUM(r.Qta) AS Qta FROM %1 r WHERE r.IDDoc = :id AND "
            "COALESCE(r.LinkDocHead, 0) <> 0 AND COALESCE(r.TipoRiga, 0) <> 3 "
            "GROUP BY r.LinkDocHead, r.LinkDocRow) a "
            "LEFT JOIN %1 s ON s.IDDoc = a.LinkDocHead AND s.IDRiga = a.LinkDocRow")
            .arg(righe, margine()),
        {{QStringLiteral("id"), idDoc}});
    while (q.next())
        l.insert({q.value(0).toInt(), q.value(1).toInt()}, {numero(q.value(2)), q.value(3).toInt() != 0});
    return l;
}

// The heads of the source documents whose rows a carry moves take their next version, before those
// rows: a window holding one of them in edit finds it changed at its save (which of its rows are
// taken, and how much, moved under it) and stores nothing over it. Heads before rows and in key
// order, as every save takes its own head before its rows: two saves never wait on each other in a
// circle.
void avanzaVersioni(const QSqlDatabase& db, const TabelleDocumento& tab, QList<int> documenti) {
    std::sort(documenti.begin(), documenti.end());
    documenti.erase(std::unique(documenti.begin(), documenti.end()), documenti.end());
    Sql::Preparate istruzioni(db);
    for (int documento : std::as_const(documenti))
        istruzioni.esegui(
            QStringLiteral("UPDATE %1 SET Versione = Versione + 1 WHERE IDDoc = :sorgente").arg(tab.testa),
            {{QStringLiteral("sorgente"), documento}});
}

QList<int> sorgenti(const QSqlDatabase& db, const QString& righe, int idDoc) {
    QList<int> l;
    QSqlQuery q = Sql::esegui(db,
                              QStringLiteral("SELECT DISTINCT LinkDocHead FROM %1 WHERE IDDoc = :id AND "
                                             "COALESCE(LinkDocHead, 0) <> 0 AND COALESCE(TipoRiga, 0) <> 3")
                                  .arg(righe),
                              {{QStringLiteral("id"), idDoc}});
    while (q.next())
        l << q.value(0).toInt();
    return l;
}

} // namespace

QSet<int> documentiEvasi(QN7Form& form, int idDoc, FamigliaDocumento f) {
    const QList<int> l = sorgenti(connessione(form), tabelle(f).righe, idDoc);
    return QSet<int>(l.begin(), l.end());
}

void registra(QN7Form& form, int idDoc, const QSet<int>& giaEvasi, FamigliaDocumento f) {
    const TabelleDocumento tab = tabelle(f);
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    QList<int> daEvadere;
    for (int sorgente : sorgenti(db, tab.righe, idDoc))
        if (!giaEvasi.contains(sorgente))
            daEvadere << sorgente;
    avanzaVersioni(db, tab, daEvadere);
    for (int sorgente : std::as_const(daEvadere)) {
        sposta(db, tab.righe, idDoc, sorgente, +1);
        controllaEccedenza(db, tab, idDoc, sorgente);
    }
    t.conferma();
}

RigheEvase righeEvase(QN7Form& form, int idDoc, FamigliaDocumento f) {
    return perRigaSorgente(connessione(form), tabelle(f).righe, idDoc);
}

void aggiorna(QN7Form& form, int idDoc, const RigheEvase& prima, FamigliaDocumento f) {
    const TabelleDocumento tab = tabelle(f);
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    const RigheEvase ora = perRigaSorgente(db, tab.righe, idDoc);
    QSet<int> giaPresenti;
    for (auto it = prima.cbegin(); it != prima.cend(); ++it)
        giaPresenti.insert(it.key().first);
    // The source rows in key order, so that two workstations take their locks in the same order.
    QList<std::pair<int, int>> righe = prima.keys();
    for (auto it = ora.cbegin(); it != ora.cend(); ++it)
        if (!prima.contains(it.key()))
            righe.append(it.key());
    std::sort(righe.begin(), righe.end());
    // What moves: a source the stored rows never named is carried whole; a row of one they named moves
    // by what changed, unless it was closed.
    struct Spostamento {
        int sorgente = 0;
        bool intera = false; // the whole source, in one statement
        int riga = 0;
        double differenza = 0;
    };
    QVector<Spostamento> spostamenti;
    for (const auto& chiave : std::as_const(righe)) {
        const auto [sorgente, riga] = chiave;
        if (!giaPresenti.contains(sorgente)) {
            if (spostamenti.isEmpty() || spostamenti.last().sorgente != sorgente)
                spostamenti.append({sorgente, true});
            continue;
        }
        const RigaEvasa p = prima.value(chiave);
        if (p.chiusa)
            continue;
        const double differenza = ora.value(chiave).qta - p.qta;
        if (qAbs(differenza) >= Margine)
            spostamenti.append({sorgente, false, riga, differenza});
    }
    QList<int> mosse;
    for (const Spostamento& s : std::as_const(spostamenti))
        mosse << s.sorgente;
    avanzaVersioni(db, tab, mosse);
    Sql::Preparate istruzioni(db);
    for (const auto& [sorgente, intera, riga, differenza] : std::as_const(spostamenti)) {
        if (intera) {
            sposta(db, tab.righe, idDoc, sorgente, +1);
            controllaEccedenza(db, tab, idDoc, sorgente);
            continue;
        }
        const Parametri k{{QStringLiteral("sorgente"), sorgente}, {QStringLiteral("riga"), riga}};
        Parametri spostamento = k;
        spostamento.insert(QStringLiteral("differenza"), differenza);
        istruzioni.esegui(
            QStringLiteral("UPDATE %1 SET QtaFatturata = COALESCE(QtaFatturata, 0) + :differenza "
                           "WHERE IDDoc = :sorgente AND IDRiga = :riga")
                .arg(tab.righe),
            spostamento);
        if (differenza > 0)
            rifiutaEccedenza(istruzioni.esegui(queryEccedenza(tab, QStringLiteral("s.IDRiga = :riga")), k));
    }
    t.conferma();
}

void restituisci(QN7Form& form, int idDoc, FamigliaDocumento f) {
    const QString righe = tabelle(f).righe;
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    const QList<int> daRestituire = sorgenti(db, righe, idDoc);
    avanzaVersioni(db, tabelle(f), daRestituire);
    for (int sorgente : daRestituire)
        sposta(db, righe, idDoc, sorgente, -1);
    t.conferma();
}

} // namespace QuantitaEvase
