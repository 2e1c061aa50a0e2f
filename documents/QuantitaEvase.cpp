#include "QuantitaEvase.h"

#include "Errori.h"
#include "QN7Form.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QSqlQuery>

using namespace RegistrazioniComuni;

namespace QuantitaEvase {

namespace {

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

// Refuses a carry that took a source row beyond its quantity: another document took the
// quantity meanwhile (two workstations imported the same open row), or the row was imported
// twice. Names the source document and row; the save's transaction then stores nothing. The
// small margin absorbs the binary remainder of sums on SQLite.
void controllaEccedenza(const QSqlDatabase& db, const TabelleDocumento& tab, int idDoc, int sorgente) {
    QSqlQuery q = Sql::esegui(
        db,
        QStringLiteral("SELECT h.TipoDocumento, h.NumeroDocumento, %4, s.IDRiga FROM %2 s "
                       "INNER JOIN %3 h ON h.IDDoc = s.IDDoc "
                       "WHERE s.IDDoc = :sorgente AND COALESCE(s.QtaFatturata, 0) > COALESCE(s.Qta, 0) + "
                       "0.00005 AND s.IDRiga IN (SELECT r.LinkDocRow %1) ORDER BY s.IDRiga")
            .arg(righeCollegate(1, tab.righe), tab.righe, tab.testa,
                 tab.suffisso ? QStringLiteral("h.Suffisso") : QStringLiteral("''")),
        {{QStringLiteral("sorgente"), sorgente},
         {QStringLiteral("id1"), idDoc},
         {QStringLiteral("sorgente1"), sorgente}});
    if (!q.next())
        return;
    throw Rifiuto(QStringLiteral("Documento non salvato:"),
                  QStringLiteral("La riga %1 %2 N° %3%4 è stata evasa nel frattempo da un altro documento")
                      .arg(q.value(3).toString(), nomeSorgente(q.value(0).toInt()), q.value(1).toString(),
                           q.value(2).toString()));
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
    for (int sorgente : sorgenti(db, tab.righe, idDoc))
        if (!giaEvasi.contains(sorgente)) {
            sposta(db, tab.righe, idDoc, sorgente, +1);
            controllaEccedenza(db, tab, idDoc, sorgente);
        }
    t.conferma();
}

void restituisci(QN7Form& form, int idDoc, FamigliaDocumento f) {
    const QString righe = tabelle(f).righe;
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    for (int sorgente : sorgenti(db, righe, idDoc))
        sposta(db, righe, idDoc, sorgente, -1);
    t.conferma();
}

} // namespace QuantitaEvase
